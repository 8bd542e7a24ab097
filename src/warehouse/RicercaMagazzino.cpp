/*
 * Searches stock movements either one by one or totalled by article. ComponiMovimenti turns the
 * filters into SQL lines plus named values without touching the database; ElencoMovimenti feeds
 * them to one of two queries and fills the calculated fields. Prepara must come before Apri: it
 * picks the mode, sets the statement and binds the values, and Apri then opens the query of that
 * mode. In detail mode Apri first loads the name and code maps that the calculated fields look up
 * for each row.
 */
#include "warehouse/RicercaMagazzino.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace warehouse {

namespace {

// The multiplier splits one quantity into two columns. With 3 packs of 12 and 1 free pack of 12
// the quantity is 48: a multiplier of -1 gives scarico 48 and carico 0, a multiplier of 1 the
// reverse. In importo the discounts apply one after another, not as a sum: 48 at 2.00, exchange 1,
// multiplier -1 is -96; 10% leaves -86.40 and a further 5% leaves -82.08, from which
// valoreomaggioie is then subtracted. Having m.seriemag in the list keeps distinct from merging
// movements whose seriemag differs.
const QString kSelectAnalitica = QStringLiteral(
    "select distinct "
    "r.datareg,p.descrizione,m.codicearticolo,m.codiceprodotto,m.id_mag,(((m.colli*m.confezione)+(m."
    "colliomaggio*"
    "m.confezioneomaggio))*(c.moltiplicatore-1)/-2) as "
    "scarico,(((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio))*(c.moltiplicatore+1)/2) as "
    "carico,f.serieprima,f.protocollo,f.soggetto,f.codice,c.des_mag,(((((((m.colli*m.confezione+m."
    "colliomaggio*m."
    "confezioneomaggio)*m.unitarioie*v.cambio*c.moltiplicatore*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/"
    "100))*(1-m."
    "sc4/100))-m.valoreomaggioie)) as "
    "importo,m.seriemag,n.magazzino,f.scheda,f.riferimentofattura,f.tracciabilita,f.datadoc,m.rigolibero,f."
    "inoltrato,"
    "f.documento");

// Same formulas as the detail list, summed per article. There is no distinct here, so a joined
// table that matched a movement twice would count it twice in the sums. The alias is quoted
// because COUNT is an SQL keyword.
const QString kSelectSintetica = QStringLiteral(
    "select "
    "a.cod_art,a.id_art,a.descriz,a.id_sub,sum((((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio))"
    "*"
    "(c.moltiplicatore-1)/-2)) as "
    "scarico,sum((((m.colli*m.confezione)+(m.colliomaggio*m.confezioneomaggio))*(c.moltiplicatore+1)/2)) as "
    "carico,sum((((((((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*m.unitarioie*v.cambio*c."
    "moltiplicatore)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/100))*(1-m.sc4/100))-m.valoreomaggioie)) as "
    "importo,count(m.seriemag) as \"COUNT\"");

// Text that arrives as raw bytes is decoded as UTF-8; a null value becomes an empty string.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

// Each filter step below appends its condition to `filtri` and binds its value under the same
// name, so the two must change together. The conditions start with "and", since they follow
// `where` in the statement. A filter left at its empty or zero value adds nothing.
ComandoMovimenti ComponiMovimenti(const FiltriMagazzino &f, int mastro)
{
    ComandoMovimenti c;
    QString from, where, filtri;
    auto lega = [&c](const char *nome, const QVariant &valore) {
        c.parametri << qMakePair(QLatin1String(nome), valore);
    };
    // Both ends are included and bound at midnight: 1 to 31 March becomes >= 1 March 00:00 and <=
    // 31 March 00:00.
    auto periodo = [&] {
        if (!f.periodo) return;
        filtri += f.dataFattura ? QStringLiteral(" and f.datadoc>=:inizio and f.datadoc<=:fine")
                                : QStringLiteral(" and r.datareg>=:inizio and r.datareg<=:fine");
        lega("inizio", QDateTime(f.dal, QTime(0, 0)));
        lega("fine", QDateTime(f.al, QTime(0, 0)));
        c.selezione = true;
    };
    auto articolo = [&] {
        if (f.codArt < 1) return;
        filtri += QStringLiteral(" and m.codicearticolo=:codart");
        lega("codart", f.codArt);
        c.selezione = true;
    };
    // Batches: a movement matches when any of its batch rows does, and is read once.
    auto dettagli = [&] {
        // Both tests share one exists, so a single batch row must satisfy the two together. A
        // typed "AB1" is bound as "AB1%" for the number and "%AB1%" for the reference.
        if (f.dettaglio.isEmpty() && f.riferimento.isEmpty()) return;
        filtri += QStringLiteral(" and exists(select d.seriemag from dettagli d where d.seriemag=m.seriemag");
        if (!f.dettaglio.isEmpty()) {
            filtri += QStringLiteral(" and d.dettaglio like :dettaglio");
            lega("dettaglio", QString(f.dettaglio + QLatin1Char('%')));
        }
        if (!f.riferimento.isEmpty()) {
            filtri += QStringLiteral(" and d.riferimenti like :riferimento");
            lega("riferimento", QString(QLatin1Char('%') + f.riferimento + QLatin1Char('%')));
        }
        filtri += QLatin1Char(')');
        c.selezione = true;
    };
    // The text only switches the condition on; the value compared is `mastro`, which the caller
    // must have looked up for that same text.
    auto soggetto = [&] {
        if (f.soggetto.isEmpty()) return;
        filtri += QStringLiteral(" and p.cod_mas=:mastro");
        lega("mastro", mastro);
        c.selezione = true;
    };
    auto partner = [&] {
        if (f.partner <= 0) return;
        filtri += QStringLiteral(" and p.cod_sub=:partner");
        lega("partner", f.partner);
        c.selezione = true;
    };
    // Leaves `selezione` alone: this filter is on by default, and would otherwise make an empty
    // search count as a selection.
    auto trasferimenti = [&] {
        if (f.escludiTrasferimenti) filtri += QStringLiteral(" and c.causale<>'Trasferimento'");
    };
    auto descrizione = [&] {
        if (f.descrizione.isEmpty()) return;
        filtri += QStringLiteral(" and m.rigolibero like :descrizione");
        lega("descrizione", QString(QLatin1Char('%') + f.descrizione + QLatin1Char('%')));
        c.selezione = true;
    };

    if (!f.sintetica) {
        from = QStringLiteral(
            "from registro r,fatture f,magazzino m,codmag c,divise v,depositi n,primanota p,articoli "
            "a,reparti t");
        where = QStringLiteral(
            "where r.protocollo=f.protocollo and p.serieprima=f.serieprima and "
            "m.serieprima=f.serieprima and m.calcola='S' and m.divisa=v.div and m.magazzino=n.num_mag "
            "and a.cod_art=m.codicearticolo and a.cod_rep=t.cod_rep");
        filtri = QStringLiteral("and m.id_mag=c.id_mag and t.escludi='N' and t.spese='N'");
        articolo();
        dettagli();
        soggetto();
        // Only handed on, for Prepara to apply to the rows read. Unlike in summary mode, it does
        // not set `selezione`.
        c.filtroCausale = f.causale;
        partner();
        trasferimenti();
        if (f.reparto > 0) {
            filtri += QStringLiteral(" and t.cod_rep=:reparto");
            lega("reparto", f.reparto);
            c.selezione = true;
        }
        if (f.promozione > 0) {
            // An article listed twice under the same promotion would double its rows; no promoter
            // column is selected, so distinct folds them back into one.
            from += QStringLiteral(",promoter o");
            filtri += QStringLiteral(" and o.cod_art=m.codicearticolo and o.cod_per=:promozione");
            lega("promozione", f.promozione);
            c.selezione = true;
        }
        periodo();
        descrizione();
        // Both possible sort columns are in the select list, as ordering a distinct select
        // requires.
        c.sql = {kSelectAnalitica, from, where, filtri,
                 f.dataFattura ? QStringLiteral("order by datadoc") : QStringLiteral("order by datareg")};
        return c;
    }
    from = QStringLiteral(
        "from registro r,fatture f,magazzino m,codmag c,divise v,articoli a,depositi n,primanota "
        "p,reparti t");
    where = QStringLiteral("where r.protocollo=f.protocollo and m.codicearticolo=a.cod_art and "
                           "p.serieprima=f.serieprima and m.serieprima=f.serieprima and m.calcola='S' and "
                           "m.divisa=v.div");
    filtri = QStringLiteral("and m.id_mag=c.id_mag and m.magazzino=n.num_mag and a.cod_rep=t.cod_rep and "
                            "t.escludi='N' and t.spese='N'");
    periodo();
    articolo();
    dettagli();
    soggetto();
    if (!f.causale.isEmpty()) {
        filtri += QStringLiteral(" and m.id_mag=:causale");
        lega("causale", f.causale);
        c.selezione = true;
    }
    partner();
    trasferimenti();
    if (f.reparto > 0) {
        filtri += QStringLiteral(" and t.cod_rep=:reparto");
        lega("reparto", f.reparto);
        // The subfamily counts only within a department: with `reparto` 0 it is ignored.
        if (!f.subFamiglia.isEmpty()) {
            filtri += QStringLiteral(" and a.id_sub=:subfamiglia");
            lega("subfamiglia", f.subFamiglia);
        }
        c.selezione = true;
    }
    descrizione();
    // The group by must name every selected column that is not aggregated.
    c.sql = {kSelectSintetica,
             from,
             where,
             filtri,
             QStringLiteral("group by a.cod_art,a.id_art,a.descriz,a.id_sub"),
             QStringLiteral("order by a.id_art")};
    return c;
}

ElencoMovimenti::ElencoMovimenti(TDati &dati, db::Query &analitica, db::Query &sintetica)
    : m_dati(dati), m_analitica(analitica), m_sintetica(sintetica)
{
    // Default filters give a statement without parameters, so each query has its columns before
    // the calculated fields are added. Later searches of a mode keep the same select list, so
    // these fields stay valid.
    m_analitica.SetSQL(ComponiMovimenti(FiltriMagazzino{}, 0).sql);
    m_analitica.AddCalcField(QStringLiteral("Nominativo"), db::FieldType::String, 40);
    m_analitica.AddCalcField(QStringLiteral("Aggiuntiva"), db::FieldType::String, 30);
    m_analitica.AddCalcField(QStringLiteral("ID_ART"), db::FieldType::String, 20);
    m_analitica.AddCalcField(QStringLiteral("DESCRIZ"), db::FieldType::String, 40);
    m_analitica.AddCalcField(QStringLiteral("ID_FOR"), db::FieldType::String, 20);
    m_analitica.AddCalcField(QStringLiteral("Car"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    m_analitica.AddCalcField(QStringLiteral("Sca"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    // The handler holds `this`, so the object must stay in place for as long as the query can
    // calculate rows.
    m_analitica.OnCalcFields = [this](db::Dataset &ds) { CalcolaMovimento(ds); };
    FiltriMagazzino totali;
    totali.sintetica = true;
    m_sintetica.SetSQL(ComponiMovimenti(totali, 0).sql);
    m_sintetica.AddCalcField(QStringLiteral("Car"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    m_sintetica.AddCalcField(QStringLiteral("Sca"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    // No maps are needed here: the summary statement already selects the article's code and
    // description.
    m_sintetica.OnCalcFields = [](db::Dataset &ds) { CalcolaQuantita(ds); };
}

// When several ledgers have the same FONTE, the lowest COD_MAS is taken.
int ElencoMovimenti::Mastro(const QString &soggetto)
{
    return m_dati.Database2
        ->SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"),
                      {soggetto})
        .toInt();
}

bool ElencoMovimenti::Prepara(const FiltriMagazzino &filtri)
{
    // Both are closed, so results of the other mode do not stay open after a switch.
    m_analitica.Close();
    m_sintetica.Close();
    m_sintetico = filtri.sintetica;
    const ComandoMovimenti comando =
        ComponiMovimenti(filtri, filtri.soggetto.isEmpty() ? 0 : Mastro(filtri.soggetto));
    db::Query &query = m_sintetico ? m_sintetica : m_analitica;
    query.SetSQL(comando.sql);
    // Binding follows SetSQL because the parameters belong to the statement just set.
    for (const auto &[nome, valore] : comando.parametri)
        query.ParamByName(nome).SetValue(valore);
    if (!m_sintetico) {
        const QString causale = comando.filtroCausale;
        // The causale is captured by value, since the filter runs on rows read after this method
        // has returned.
        m_analitica.Filter = [causale](db::Dataset &ds) {
            return ds.FieldByName(QStringLiteral("ID_MAG")).AsString() == causale;
        };
        // Switched off explicitly for an empty causale; a filter left on from the previous search
        // would keep only rows with an empty ID_MAG.
        m_analitica.SetFiltered(!causale.isEmpty());
    }
    return comando.selezione;
}

void ElencoMovimenti::Apri()
{
    db::Query &query = m_sintetico ? m_sintetica : m_analitica;
    // The maps must be filled before Open, because the calculated fields read them as rows arrive.
    if (!m_sintetico) Carica();
    query.Open();
    // Both select lists have IMPORTO, so one call serves either mode.
    m_dati.Display(query.FieldByName(QStringLiteral("IMPORTO")));
}

// Reads the whole tables whatever the filters, and clears first so that records deleted since the
// last search do not linger. For a repeated key the last row read wins.
void ElencoMovimenti::Carica()
{
    m_clienti.clear();
    m_fornitori.clear();
    m_articoli.clear();
    m_codici.clear();
    for (auto [tabella, mappa] : {std::pair{QStringLiteral("CLIENTI"), &m_clienti},
                                  std::pair{QStringLiteral("FORNITORI"), &m_fornitori}}) {
        QSqlQuery q = m_dati.Database2->Run(
            QStringLiteral("SELECT COD_CLI, NOMINATIVO, AGGIUNTIVA FROM %1").arg(tabella));
        while (db::Avanti(q))
            mappa->insert(q.value(0).toInt(), Soggetto{Testo(q.value(1)), Testo(q.value(2))});
    }
    QSqlQuery a = m_dati.Database2->Run(QStringLiteral("SELECT COD_ART, ID_ART, DESCRIZ FROM ARTICOLI"));
    while (db::Avanti(a))
        m_articoli.insert(a.value(0).toInt(), qMakePair(Testo(a.value(1)), Testo(a.value(2))));
    // Ends this result set before the next statement, as `a` stays in scope until the method
    // returns.
    a.finish();
    QSqlQuery l = m_dati.Database2->Run(QStringLiteral("SELECT COD_ALT, ID_FOR FROM LISTFOR"));
    while (db::Avanti(l))
        m_codici.insert(l.value(0).toInt(), Testo(l.value(1)));
}

// Serves both modes, whose statements both name these columns CARICO and SCARICO. An outgoing 48
// shows as 48.00 in Sca and leaves Car unset.
void ElencoMovimenti::CalcolaQuantita(db::Dataset &ds)
{
    // Zero quantities show blank.
    for (auto [origine, destinazione] : {std::pair{"CARICO", "Car"}, std::pair{"SCARICO", "Sca"}}) {
        const double valore = ds.FieldByName(QLatin1String(origine)).AsFloat();
        if (valore != 0) ds.FieldByName(QLatin1String(destinazione)).SetAsFloat(valore);
    }
}

void ElencoMovimenti::CalcolaMovimento(db::Dataset &ds)
{
    const int codice = ds.FieldByName(QStringLiteral("CODICE")).AsInteger();
    // A code of zero or less means no name is looked up. Any subject other than "Fornitori" is
    // searched among the customers, and a code not found leaves both fields unset.
    if (codice > 0) {
        const auto &mappa =
            ds.FieldByName(QStringLiteral("SOGGETTO")).AsString() == QLatin1String("Fornitori") ? m_fornitori
                                                                                                : m_clienti;
        const auto it = mappa.constFind(codice);
        if (it != mappa.constEnd()) {
            ds.FieldByName(QStringLiteral("Nominativo")).SetAsString(it->nominativo);
            ds.FieldByName(QStringLiteral("Aggiuntiva")).SetAsString(it->aggiuntiva);
        }
    }
    const auto articolo = m_articoli.constFind(ds.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger());
    if (articolo != m_articoli.constEnd()) {
        ds.FieldByName(QStringLiteral("ID_ART")).SetAsString(articolo->first);
        ds.FieldByName(QStringLiteral("DESCRIZ")).SetAsString(articolo->second);
    }
    // CODICEPRODOTTO is matched with COD_ALT of LISTFOR, not with the article's own code. A
    // missing entry leaves ID_FOR blank and the movement still listed.
    const auto codiceFornitore =
        m_codici.constFind(ds.FieldByName(QStringLiteral("CODICEPRODOTTO")).AsInteger());
    if (codiceFornitore != m_codici.constEnd())
        ds.FieldByName(QStringLiteral("ID_FOR")).SetAsString(*codiceFornitore);
    CalcolaQuantita(ds);
}

} // namespace warehouse
