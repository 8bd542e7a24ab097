/*
 * Composes the query that lists dated supplier code rows and takes the offer off one such row.
 * ComponiOfferte touches no database: it returns statement lines and named values for the caller
 * to bind. EliminaOfferta first asks AltraRiga for a sibling row, then in one transaction claims
 * the row with the date and price it was listed with, and either blanks its offer columns or
 * passes both rows to UNIFICA.
 */
#include "orders/Offerte.h"

#include "app/Contesa.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace orders {

// Each value is appended together with the condition naming it, so text and parameters stay in
// step: expired offers of supplier 12 bind both `oggi` and `fornitore`, all offers of every
// supplier bind nothing.
ComandoOfferte ComponiOfferte(bool scadute, int fornitore, const QDate &oggi)
{
    ComandoOfferte c;
    QString where = QStringLiteral("where l.cod_art=a.cod_Art");
    if (scadute) {
        where += QStringLiteral(" and l.dataval<:oggi");
        c.parametri << qMakePair(QStringLiteral("oggi"), QVariant(oggi));
    } else {
        where += QStringLiteral(" and l.dataval is not null");
    }
    if (fornitore > 0) {
        where += QStringLiteral(" and l.cod_for=:fornitore");
        c.parametri << qMakePair(QStringLiteral("fornitore"), QVariant(fornitore));
    }
    // COD_ART and COD_ALT identify the row for a later removal, so they must stay in the select
    // even where a list doesn't show them.
    c.sql = {QStringLiteral("select a.cod_art,l.cod_alt,a.id_art,l.id_for,l.tipocodice,a.descriz,l.cod_for,"
                            "l.dataval,l.ultvar,l.divisa,l.prezzoie,l.sconto1,l.sconto2,l.scontosoldiie,"
                            "l.qntomaggio,l.lottomin"),
             QStringLiteral("from listfor l,articoli a"), where,
             QStringLiteral("order by dataval,cod_for,descriz")};
    return c;
}

std::optional<QPair<int, int>> AltraRiga(db::Database &main, const RigaOfferta &riga, bool codiceEsatto)
{
    QString sql =
        QStringLiteral("select l.cod_art,l.cod_alt from listfor l,articoli a "
                       "where l.cod_art=a.cod_art and l.cod_art=? and l.cod_for=? and l.cod_alt<>?");
    QVariantList valori{riga.codArt, riga.codFor, riga.codAlt};
    if (codiceEsatto) {
        sql += QStringLiteral(" and l.id_for=?");
        // Values are bound by position, so this one must follow the first three, just as its
        // condition closes the statement.
        valori << riga.idFor;
    }
    QSqlQuery q = main.Run(sql, valori);
    std::optional<QPair<int, int>> altra;
    if (db::Avanti(q)) altra = qMakePair(q.value(0).toInt(), q.value(1).toInt());
    q.finish();
    return altra;
}

void EliminaOfferta(db::Database &main, const RigaOfferta &riga, bool codiceEsatto)
{
    const std::optional<QPair<int, int>> altra = AltraRiga(main, riga, codiceEsatto);
    db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
    // The update writes the date back unchanged; what counts is whether the row still matches. "is
    // not distinct from" lets a null price match a null price, which "=" would never do.
    app::Rivendica(
        main,
        QStringLiteral("update listfor set dataval=dataval where cod_art=? and cod_alt=? and dataval "
                       "is not distinct from ? and prezzoie is not distinct from ?"),
        {riga.codArt, riga.codAlt, riga.dataval, riga.prezzoie}, 1,
        QStringLiteral("L'offerta dell'articolo %1, codice prodotto %2, è stata modificata o "
                       "eliminata: aggiornare la lista.")
            .arg(riga.idArt, riga.idFor));
    const QString tipo = main.SelectValue(QStringLiteral("select tipocodice from listfor where cod_art=? and "
                                                         "cod_alt=?"),
                                          {riga.codArt, riga.codAlt})
                             .toString();
    // The sibling matters only for the remaining types: an EAN row is cleared even when another
    // row exists, while a row of another type is cleared only when it stands alone.
    const bool azzera = !altra || tipo == QLatin1String("EAN") || tipo == QLatin1String("PLU") ||
                        tipo == QLatin1String("Gruppo");
    if (azzera)
        main.ExecSQL(
            QStringLiteral("update listfor set dataval=null,sconto1=0,sconto2=0,qntomaggio=0,"
                           "scontosoldiic=0,scontosoldiie=0,spese=0,prezzoic=0,prezzoie=0,lottomin=1 "
                           "where cod_art=? and cod_alt=?"),
            {riga.codArt, riga.codAlt});
    else
        main.ExecSQL(QStringLiteral("execute procedure UNIFICA ?, ?, ?, ?"),
                     {riga.codArt, riga.codAlt, altra->first, altra->second});
    transazione.Commit();
}

} // namespace orders
