/*
 * Turns the choices of the article dialog into SQL and into a report number. PreparaQuery starts
 * from a base join of articles, departments and VAT rates, and each filter in use adds its table,
 * its condition and its bound value together. ApplicaQuery then copies the finished lines and
 * values into a query, which it leaves closed for the caller to open. CodiceReport reads the same
 * choices but touches no query, so it can be called on its own.
 */
#include "masterdata/SListiniQuery.h"

#include "platform/db/Dataset.h"

namespace masterdata {

namespace {

using S = SelezioneArticoli;

// The PLU order yields an empty line here because it needs the listaplu join; PreparaQuery settles
// that case itself.
QString RigaOrdine(S::Ordine ordine)
{
    switch (ordine) {
    case S::Ordine::Descrizione:
        return QStringLiteral("order by descriz");
    case S::Ordine::CodiceInterno:
        return QStringLiteral("order by id_art");
    case S::Ordine::CodiceProdotto:
        return QStringLiteral("order by id_for");
    case S::Ordine::RepartoDescrizione:
        return QStringLiteral("order by id_rep,descriz");
    case S::Ordine::RepartoCodice:
        return QStringLiteral("order by id_rep,id_art");
    case S::Ordine::RepartoFamiglia:
        return QStringLiteral("order by id_rep,id_sub,descriz");
    case S::Ordine::CodicePlu:
        break;
    }
    return QString();
}

} // namespace

// The where line starts with the two base joins, so each later piece can simply append " and ...".
// A table added to the from line with a comma must bring its join condition along, or the articles
// would be multiplied by its rows.
QuerySelezione PreparaQuery(const SelezioneArticoli &s, const QString &ordinePrecedente)
{
    QuerySelezione q;
    QString select = QStringLiteral(
        "select distinct "
        "a.descriz,a.cod_art,a.confezione,a.formato,a.blindato,a.cod_rep,a.id_art,m.id_mis,r.id_rep,"
        "i.id_iva,i.ali_iva,i.des_iva,a.subimballo,a.descriz2,r.des_rep,a.estesa,a.id_sub,a.marca,a.foto,n."
        "id_imb,"
        "a.ctstrato,a.nrstrati,a.altezza,m.rap_mis,m.rif_mis");
    // The unit of measure and the packaging are optional on an article (the article form
    // requires neither): an article without them is still selected, with an empty unit and
    // packaging. The department gives the VAT rate, which every job here needs.
    QString from =
        QStringLiteral("from articoli a left join misure m on m.cod_mis=a.cod_mis left join imballi n "
                       "on n.cod_imb=a.cod_imb,reparti r,iva i");
    QString where = QStringLiteral("where a.cod_rep=r.cod_rep and r.cod_iva=i.cod_iva");
    QString order = s.ordine == S::Ordine::CodicePlu ? ordinePrecedente : RigaOrdine(s.ordine);

    // These are inner joins, so an article with no listfor row drops out, even when only the order
    // by product code asked for the table. The conditions on f below rely on this join being
    // present.
    if (!s.dalProdotto.isEmpty() || !s.alProdotto.isEmpty() || s.fornitore > 0 ||
        s.ordine == S::Ordine::CodiceProdotto) {
        from += QStringLiteral(",listfor f");
        where += QStringLiteral(" and a.cod_art=f.cod_art");
    }
    if (s.codice == S::Codice::Plu) {
        select += QStringLiteral(",p.plu");
        from += QStringLiteral(",listaplu p");
        where += QStringLiteral(" and a.cod_art=p.cod_art");
        // Only here is p.plu in the select list; with another code shown, the order line stays
        // ordinePrecedente.
        if (s.ordine == S::Ordine::CodicePlu) order = QStringLiteral("order by plu");
    }
    // One join serves both the price list and the promotion, so when both are chosen the same
    // listcli row must satisfy both conditions.
    if (s.listino == S::Listino::VenditaParziale || s.promozione > 0) {
        from += QStringLiteral(",listcli c");
        where += QStringLiteral(" and c.cod_art=a.cod_art");
    }

    // The parameter name appears twice, in the condition and as the map key, and the two must
    // match. For example dalCodice "A10" adds " and a.id_art>=:dal_codice" and stores dal_codice =
    // "A10"; an empty text adds neither.
    auto filtro = [&](const QString &testo, const char *condizione, const char *parametro) {
        if (testo.isEmpty()) return;
        where += QLatin1String(condizione);
        q.parametri.insert(QLatin1String(parametro), testo);
    };
    filtro(s.dalCodice, " and a.id_art>=:dal_codice", "dal_codice");
    filtro(s.alCodice, " and a.id_art<=:al_codice", "al_codice");
    filtro(s.dallaDescrizione, " and a.descriz>=:dalla_descrizione", "dalla_descrizione");
    filtro(s.allaDescrizione, " and a.descriz<=:alla_descrizione", "alla_descrizione");
    filtro(s.dalProdotto, " and f.id_for>=:dal_prodotto", "dal_prodotto");
    filtro(s.alProdotto, " and f.id_for<=:al_prodotto", "al_prodotto");
    filtro(s.dalReparto, " and r.id_rep>=:dal_reparto", "dal_reparto");
    filtro(s.alReparto, " and r.id_rep<=:al_reparto", "al_reparto");
    filtro(s.posizione, " and a.posizione=:posizione", "posizione");
    filtro(s.marca, " and a.marca=:marca", "marca");
    if (s.fornitore > 0) {
        where += QStringLiteral(" and f.cod_for=:fornitore");
        q.parametri.insert(QStringLiteral("fornitore"), s.fornitore);
    }
    if (s.soloBlindati) where += QStringLiteral(" and a.blindato='S'");
    // An empty flag counts as "N", as everywhere else.
    if (s.escludiCespiti) where += QStringLiteral(" and coalesce(r.cespiti,'N')<>'S'");
    if (s.listino == S::Listino::VenditaParziale) {
        // Text that is not a whole number falls back to list 1: " 3 " gives 3, while "" and "abc"
        // give 1.
        bool ok = false;
        int numero = s.numeroListino.trimmed().toInt(&ok);
        if (!ok) numero = 1;
        where += QStringLiteral(" and c.listino=:listino");
        q.parametri.insert(QStringLiteral("listino"), numero);
    }
    if (s.promozione > 0) {
        where += QStringLiteral(" and c.cod_per=:promozione");
        q.parametri.insert(QStringLiteral("promozione"), s.promozione);
    }
    if (s.reparto > 0) {
        where += QStringLiteral(" and a.cod_rep=:reparto");
        q.parametri.insert(QStringLiteral("reparto"), s.reparto);
        // The sub-family counts only within a chosen department; with reparto at 0 it is ignored
        // even if filled.
        if (!s.subFamiglia.isEmpty()) {
            where += QStringLiteral(" and a.id_sub=:sub_famiglia");
            q.parametri.insert(QStringLiteral("sub_famiglia"), s.subFamiglia);
        }
    }
    if (!s.editore.isEmpty()) {
        where += QStringLiteral(" and a.cod_edi=:editore");
        q.parametri.insert(QStringLiteral("editore"), s.editore);
    }
    // ApplicaQuery writes by position, so this order is fixed and the order line keeps its place
    // even when empty.
    q.righe = QStringList{select, from, where, order};
    return q;
}

void ApplicaQuery(const QuerySelezione &query, db::Query &destinazione)
{
    // The query is closed before its text changes, and values are bound last because the parameter
    // names come from the new lines.
    destinazione.Close();
    for (int i = 0; i < query.righe.size(); ++i)
        destinazione.SetSQLLine(i, query.righe.at(i));
    for (auto it = query.parametri.constBegin(); it != query.parametri.constEnd(); ++it)
        destinazione.ParamByName(it.key()).SetValue(it.value());
}

int CodiceReport(const SelezioneArticoli &s)
{
    // The first match wins, so the order of the tests matters. A partial sales list with layoutGdo
    // and GiacenzaRete gives 156; without layoutGdo it gives 157. Catalogo with Anagrafica gives
    // 151, as the list is tested before the 79 of a plain Anagrafica.
    if (s.listino == S::Listino::VenditaParziale && s.layoutGdo &&
        (s.tipo == S::Tipo::Anagrafica || s.tipo == S::Tipo::GiacenzaRete))
        return 156;
    if (s.tipo == S::Tipo::GiacenzaRete) return 157;
    if (s.listino == S::Listino::Catalogo) return 151;
    if (s.listino == S::Listino::Acquisto) return 98;
    if (s.listino == S::Listino::VenditaDoppio) return 93;
    if (s.tipo == S::Tipo::Anagrafica) return 79;
    return 48;
}

} // namespace masterdata
