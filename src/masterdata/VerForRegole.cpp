/*
 * Finds articles without a standard supplier, tells which suppliers an article was bought from,
 * and records the supplier chosen for it. An article counts as done once listfor holds a
 * '<Standard>' row with a non-zero supplier for it; the list and the write both test this same
 * condition, so they must change together. The write claims the article first, then fills a
 * supplier-less row or adds a new one, all within one transaction.
 */
#include "masterdata/VerForRegole.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

namespace masterdata {

// A standard row whose supplier is 0 does not count, so such an article is still listed.
QString SqlArticoliSenzaFornitore()
{
    return QStringLiteral("select cod_art,id_art,descriz from articoli a\n"
                          "where not exists(select cod_art from listfor where tipocodice='<Standard>' and "
                          "cod_for<>0 and cod_art=a.cod_art)");
}

// Several purchases from one supplier collapse into one entry through distinct. The query returns
// name then code, the reverse of the order in which the result is filled.
QList<FornitoreAcquisto> FornitoriAcquisto(db::Database &main, int codArt)
{
    QList<FornitoreAcquisto> fornitori;
    QSqlQuery query =
        main.Run(QStringLiteral("select distinct n.nominativo,n.cod_cli "
                                "from fornitori n,fatture f,magazzino m,codmag c "
                                "where n.cod_cli=f.codice and f.serieprima=m.serieprima and "
                                "m.codicearticolo=? and c.causale='Acquisto' and m.id_mag=c.id_mag"),
                 {codArt});
    while (db::Avanti(query))
        fornitori << FornitoreAcquisto{query.value(1).toInt(), query.value(0).toString()};
    return fornitori;
}

// The same purchase joins as FornitoriAcquisto, as a condition on the supplier table. Its single
// placeholder is the article number, which the caller must bind.
QString CondizioneFornitoriAcquisto()
{
    return QStringLiteral("cod_cli in (select f.codice from fatture f,magazzino m,codmag c "
                          "where f.serieprima=m.serieprima and m.codicearticolo=? and "
                          "c.causale='Acquisto' and m.id_mag=c.id_mag)");
}

void RegistraFornitore(db::Database &main, const ArticoloSenzaFornitore &articolo,
                       const QString &codiceProdotto, int codFor, const QString &divisa, const QDate &oggi)
{
    const int codArt = articolo.codArt;
    // Straight to the main connection: into its open transaction, or one of its own.
    db::Transaction transazione(main);
    // The article is held as the list showed it, still without a standard supplier: a second
    // workstation giving it one at the same moment, or later from a list not read again, is
    // refused instead of adding a second standard row.
    db::Claim(
        main,
        QStringLiteral("update articoli set cod_art=cod_art where cod_art=? and id_art=? and not "
                       "exists(select cod_art from listfor where tipocodice='<Standard>' and cod_for<>0 "
                       "and cod_art=?)"),
        {codArt, articolo.idArt, codArt}, 1,
        QStringLiteral("L'articolo %1 ha già un fornitore standard o è stato cambiato da un'altra "
                       "postazione: aggiornare la lista.")
            .arg(articolo.idArt.trimmed()));
    // A row holding this product code with supplier 0 is reused, so the code does not end up with
    // both an unassigned row and a new one.
    QSqlQuery libero = main.Run(
        QStringLiteral("select first 1 cod_alt from listfor where id_for=? and cod_for=0"), {codiceProdotto});
    const bool trovato = db::Avanti(libero);
    // A reused row keeps its cod_alt; only a new row draws a number from the counter.
    const int codAlt = trovato ? libero.value(0).toInt()
                               : Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
    libero.finish();
    // The order serves both statements. The insert takes the 13 values as they are; in the update
    // the first 12 fill the set list and codAlt, last, falls on the where clause. A new column
    // must therefore go before codAlt here and in both statements.
    const QVariantList valori{codiceProdotto,
                              codFor,
                              codArt,
                              0.0,
                              0.0,
                              1.0,
                              divisa,
                              QDateTime(oggi, QTime(0, 0)),
                              QStringLiteral("<Standard>"),
                              QStringLiteral("Manuale"),
                              QString(),
                              QStringLiteral("N"),
                              codAlt};
    // The product code is appended as a fourteenth value for the closing id_for test, so a row
    // whose code or supplier has changed is not overwritten.
    if (trovato)
        // The supplier-less row as just read: one another workstation gave a supplier meanwhile
        // keeps it.
        db::Claim(
            main,
            QStringLiteral("update listfor set id_for=?, cod_for=?, cod_art=?, prezzoie=?, prezzoic=?, "
                           "lottomin=?, divisa=?, ultvar=?, tipocodice=?, periferica=?, manutenzione=?, "
                           "flagpresente=? where cod_alt=? and cod_for=0 and id_for=?"),
            valori + QVariantList{codiceProdotto}, 1,
            QStringLiteral("Il codice %1 senza fornitore è stato preso da un'altra postazione: "
                           "riprovare.")
                .arg(codiceProdotto.trimmed()));
    else
        main.Run(
            QStringLiteral("insert into listfor (id_for, cod_for, cod_art, prezzoie, prezzoic, lottomin, "
                           "divisa, ultvar, tipocodice, periferica, manutenzione, flagpresente, cod_alt) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            valori);
    // Reached only when the article's claim and the supplier row have both gone through; an
    // exception from either skips it.
    transazione.Commit();
}

} // namespace masterdata
