/*
 * Builds the list of articles still to review, narrows it by search text, records one article's
 * review and gathers the figures for its price-list update. The list text and its filter are tied
 * by position: the search condition always sits on the fourth line, which is rewritten before the
 * list is opened again. Recording runs in a transaction of its own, repeated while the failure
 * counts as contention, and ends in a result value or an exception. The price-list figures are
 * only read, from the main database and the shared data module.
 */
#include "masterdata/VerArtRegole.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QSqlQuery>

#include <cmath>

namespace masterdata {

// Both variants keep five lines with the code condition at index 3, because
// PreparaVerificaArticoli replaces that line blindly. The joins are inner: an article without a
// matching department is missing from the short form.
QStringList SqlVerificaArticoli(bool nascondiCodici)
{
    if (nascondiCodici)
        return {QStringLiteral("select a.id_art,a.descriz,r.des_rep,a.cod_Art,a.cod_rep,a.blindato"),
                QStringLiteral("from articoli a,reparti r"),
                QStringLiteral("where a.cod_rep=r.cod_rep and (a.dataman is null or a.dataman<'01/01/1900')"),
                QStringLiteral("and id_art like 'ANAG%'"), QStringLiteral("order by id_art")};
    // One row comes back per supplier code, so an article with two rows in listfor is listed
    // twice, and one with none is not listed.
    return {QStringLiteral("select a.id_art,a.descriz,l.id_for,f.nominativo,a.cod_Art,a.cod_rep,a.blindato"),
            QStringLiteral("from articoli a,listfor l,fornitori f"),
            QStringLiteral("where a.cod_art=l.cod_art and l.cod_for=f.cod_cli and (a.dataman is null or "
                           "a.dataman<'01/01/1900')"),
            QStringLiteral("and id_art like 'ANAG%'"), QStringLiteral("order by id_art")};
}

void PreparaVerificaArticoli(db::Query &lista, const QString &ricerca, bool soloNonBloccati)
{
    lista.Close();
    QString riga = QStringLiteral("and id_art like :Ricerca");
    // The null test is needed because blindato<>'S' is not true for a null, which would drop
    // articles whose flag was never set.
    if (soloNonBloccati) riga += QStringLiteral(" and ((blindato<>'S') or (blindato is null))");
    lista.SetSQLLine(3, riga);
    // Bound after the line is replaced, since the starting text has no such parameter. "AB"
    // becomes "AB%"; an empty search becomes "%" and matches any code.
    lista.ParamByName(QStringLiteral("Ricerca")).SetValue(QString(ricerca + QLatin1Char('%')));
}

// Each pass of the loop takes the code's lock row, looks for another owner of the code, then
// updates the article. The order matters: checking before locking would let two workstations both
// find the code free.
EsitoRevisione RegistraRevisione(db::Database &main, int codArt, const QString &idArtLetto,
                                 const QString &nuovoCodice, int codRep, const QDate &oggi)
{
    if (nuovoCodice.trimmed().isEmpty()) return EsitoRevisione::CodiceMancante;
    app::Contesa contesa(QStringLiteral("il codice articolo ") + nuovoCodice.trimmed());
    for (;;) {
        try {
            // The review commits on its own. The new code's lock row first: a review giving the
            // same code elsewhere waits here, and then finds the code taken.
            app::TransazioneInAttesa guard(main, db::Transaction::Pending::Discard);
            try {
                main.ExecSQL(
                    QStringLiteral("update or insert into revisionecodici (id_art, cod_art) values (?, ?) "
                                   "matching (id_art)"),
                    {nuovoCodice, codArt});
            } catch (const db::Error &error) {
                // The code's lock row written, not yet committed, by a review under way elsewhere:
                // the server refuses the second insert of its key instead of waiting on it.
                if (error.Fault() != db::ServerFault::Duplicate) throw;
                // Thrown again as a conflict so that the outer handler can treat it as contention
                // instead of a plain duplicate key.
                throw db::Error(error.Message(), db::ServerFault::Conflict);
            }
            // The article itself is left out of the search, so a review may keep the current code.
            QSqlQuery altro =
                main.Run(QStringLiteral("select first 1 cod_art from articoli where id_art=? and cod_art<>?"),
                         {nuovoCodice, codArt});
            if (db::Avanti(altro)) return EsitoRevisione::CodiceEsistente;
            altro.finish();
            // Exactly one row must match the code as listed and the unreviewed state. A department
            // of 0 or less is stored as null.
            db::Claim(main,
                      QStringLiteral("update articoli set id_art=?, ult_var=?, dataman=?, cod_rep=? where "
                                     "cod_art=? and id_art=? and (dataman is null or "
                                     "dataman<'01/01/1900')"),
                      {nuovoCodice, QDateTime(oggi, QTime(0, 0)), QDateTime(oggi, QTime(0, 0)),
                       codRep > 0 ? QVariant(codRep) : QVariant(QMetaType(QMetaType::Int)), codArt,
                       idArtLetto},
                      1,
                      QStringLiteral("L'articolo %1 è stato verificato o cambiato da un'altra postazione: "
                                     "aggiornare la lista.")
                          .arg(idArtLetto.trimmed()));
            guard.Commit();
            return EsitoRevisione::Registrata;
        } catch (const db::ItemTaken &) {
            // Must stay ahead of the general handler: an article already changed elsewhere is
            // reported at once, as another pass could not succeed.
            throw;
        } catch (const db::Error &error) {
            // The guard is already destroyed here, so the failed pass holds no transaction of its
            // own while the next one is decided.
            if (!contesa.Ancora(error)) throw;
        }
    }
}

ProposteListino PreparaProposte(int codArt, const QDate &oggi)
{
    ProposteListino p;
    db::Database &main = *Dati->Database2;
    QSqlQuery articolo =
        main.Run(QStringLiteral("select a.id_art, a.descriz, a.cod_rep, r.cod_iva from articoli a "
                                "left join reparti r on r.cod_rep=a.cod_rep where a.cod_art=?"),
                 {codArt});
    if (!db::Avanti(articolo)) throw db::Error(QStringLiteral("Articolo %1 non trovato.").arg(codArt));
    p.idArt = articolo.value(0).toString();
    p.descriz = articolo.value(1).toString();
    // The standard VAT code stands in only when the article has no department. A department whose
    // row is missing gives a null code, and so a rate of 0.
    const QVariant codIva = articolo.value(2).isNull()
                                ? Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value()
                                : articolo.value(3);
    QSqlQuery iva = main.Run(QStringLiteral("select ali_iva from iva where cod_iva=?"), {codIva});
    // The conversion drops decimals: 5.5 becomes 5.
    p.aliquotaIva = db::Avanti(iva) ? int(iva.value(0).toDouble()) : 0;

    QSqlQuery codice = main.Run(
        QStringLiteral("select first 1 cod_alt from listfor where cod_art=? order by cod_alt"), {codArt});
    p.codAlt = db::Avanti(codice) ? codice.value(0).toInt() : 0;

    const double giacenza = Dati->Giacenza(codArt);
    // Only a stock of exactly 0 becomes 1; a negative stock is kept and makes the purchase value
    // negative too.
    p.quantita = giacenza == 0 ? 1 : giacenza;

    QSqlQuery acquisti =
        main.Run(QStringLiteral("execute procedure acquisti(?, ?, ?)"), {codArt, p.quantita, oggi});
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    if (db::Avanti(acquisti) && !divisa.isEmpty()) {
        const double lifo = acquisti.value(QStringLiteral("LIFO")).toDouble();
        const double ult = acquisti.value(QStringLiteral("ULT")).toDouble();
        const double qua = acquisti.value(QStringLiteral("QUA")).toDouble();
        // With LIFO -30 and QUA 12 the unit cost is 2.5. The test on QUA avoids a division by zero
        // and leaves the cost at its default.
        if (qua != 0) p.costoScorte = Money::FromDouble(Dati->Cambia(divisa, divisa, std::fabs(lifo / qua)));
        if (ult != 0) p.ultimoCosto = Money::FromDouble(Dati->Cambia(divisa, divisa, std::fabs(ult)));
    }
    const Money unitario = p.costoScorte.IsZero() ? p.ultimoCosto : p.costoScorte;
    p.valoreAcquisto = Money::FromDouble(unitario.ToDouble() * p.quantita);
    return p;
}

bool ListiniModificabili()
{
    return !app::CurrentSession().flags.bloccoListiniArticoli;
}

} // namespace masterdata
