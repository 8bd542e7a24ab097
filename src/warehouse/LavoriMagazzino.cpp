/*
 * Runs two jobs over a list of article keys and words the outcome of the second. For reorder
 * levels, ImpostaScorte fixes one window of weeks, sums each article's sales in it and hands the
 * sum to ImpostaScorta, which commits article by article, so a failure leaves the earlier levels
 * in place. For zeroing, AzzeraGiacenze first reads the stocks into a document in memory and then
 * passes it whole to RegistraInventario. MessaggioAzzeramento turns the counts in that result into
 * the user's text.
 */
#include "warehouse/LavoriMagazzino.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

// Year times 100 leaves two digits for the week, so the numbers sort by time across a new year:
// week 52 of 2023 gives 202352, below 202401. The date is bound twice because the statement takes
// one parameter for each part. No row gives 0.
int Settimana(db::Database &main, const QDate &data)
{
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT CAST(DATETOSTR(CAST(? AS DATE), '%Y') AS INTEGER), "
                                "CAST(DATETOSTR(CAST(? AS DATE), '%W') AS INTEGER) FROM RDB$DATABASE"),
                 {data, data});
    if (!db::Avanti(q)) return 0;
    return q.value(0).toInt() * 100 + q.value(1).toInt();
}

// The parameters are, in order, the article, the lower week and the upper week. anno*100+rif must
// stay the same formula as in Settimana, or the bounds would no longer compare with the movements.
// The factor -1 makes a sum of -12 a sale of 12.
const QString kVenduto = QStringLiteral("select sum(quantita)*-1 from settmov(?) "
                                        "where anno>0 and anno*100+rif between ? and ?");

// One article's level in a transaction of its own, which waits for the row another workstation
// holds and runs again after a conflict (app::Contesa); past the bound the job stops with the
// article named.
void ImpostaScorta(db::Database &main, int articolo, double somma, const QDateTime &oggi)
{
    // Declared outside the loop so that one object sees the failures of successive attempts; made
    // inside it, the bound would start again each time.
    app::Contesa contesa(QStringLiteral("l'articolo %1").arg(articolo));
    for (;;) {
        try {
            // Lives only within the try block: when the update throws, this object is destroyed
            // before the handler below reads the article's code or the loop starts another
            // attempt.
            app::TransazioneInAttesa transazione(main);
            main.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = ?, ULT_VAR = ?, ULT_TX = NULL "
                                        "WHERE COD_ART = ?"),
                         {somma, oggi, articolo});
            transazione.Commit();
            return;
        } catch (const db::Error &errore) {
            bool ancora = false;
            try {
                ancora = contesa.Ancora(errore);
            } catch (const app::ContesaScaduta &) {
                // The message shows the code the user knows; when that is blank it falls back on
                // the numeric key.
                const QString codice =
                    main.SelectValue(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"),
                                     {articolo})
                        .toString()
                        .trimmed();
                throw app::ContesaScaduta(
                    QStringLiteral("L'articolo %1 è in corso di modifica da un'altra postazione: il "
                                   "suo livello sottoscorta non è stato impostato. Riprovare più tardi.")
                        .arg(codice.isEmpty() ? QString::number(articolo) : codice));
            }
            // Rethrows the server's own error when another attempt is not called for; otherwise
            // the loop goes round again.
            if (!ancora) throw;
        }
    }
}

} // namespace

// Both choices span N weeks. With N = 2 and today 20 March, the bounds are the weeks of 6 and 13
// March, or those of 13 and 20 March when the current week counts. An invalid date in the
// parameters means the current day.
FinestraSettimane Finestra(db::Database &main, const ParametriScorta &parametri)
{
    const QDate oggi = parametri.oggi.isValid() ? parametri.oggi : QDate::currentDate();
    const int n = parametri.settimane;
    const QDate alta = parametri.compresaUltima ? oggi : oggi.addDays(-7);
    const QDate bassa = parametri.compresaUltima ? oggi.addDays(-(n - 1) * 7) : oggi.addDays(-n * 7);
    return {Settimana(main, bassa), Settimana(main, alta)};
}

// An article without movements in the window gives a NULL sum, which reads as 0.
double VendutoFinestra(db::Database &main, int articolo, const FinestraSettimane &finestra)
{
    return RoundHalfEven(
        main.SelectValue(kVenduto, {articolo, finestra.inferiore, finestra.superiore}).toDouble(), 4);
}

int ImpostaScorte(db::Database &main, const QList<int> &articoli, const ParametriScorta &parametri,
                  const Avanzamento &avanzamento)
{
    // Worked out once before the loop, so the whole selection is measured over the same weeks.
    const FinestraSettimane finestra = Finestra(main, parametri);
    const QDateTime oggi(parametri.oggi.isValid() ? parametri.oggi : QDate::currentDate(), QTime(0, 0));
    // Prepared once and run again for each article with new bindings; the rounding below matches
    // VendutoFinestra, so both give the same figure.
    QSqlQuery venduto = main.Prepare(kVenduto);
    int aggiornati = 0, posizione = 0;
    for (int articolo : articoli) {
        venduto.bindValue(0, articolo);
        venduto.bindValue(1, finestra.inferiore);
        venduto.bindValue(2, finestra.superiore);
        if (!venduto.exec()) throw db::ServerError(venduto.lastError());
        const double somma = db::Avanti(venduto) ? RoundHalfEven(venduto.value(0).toDouble(), 4) : 0;
        // Closes the result before ImpostaScorta opens its own transaction on the same connection.
        venduto.finish();
        // With `tutti`, an article that sold nothing gets level 0; without it, its old level stays
        // and it is not counted.
        if (somma != 0 || parametri.tutti) {
            ImpostaScorta(main, articolo, somma, oggi);
            ++aggiornati;
        }
        // Skipped articles advance the progress too, so the position ends at the size of the list.
        if (avanzamento) avanzamento(++posizione, articolo);
    }
    return aggiornati;
}

EsitoInventario AzzeraGiacenze(TDati &dati, const QList<int> &articoli, int deposito, const QDate &data,
                               const Avanzamento &avanzamento)
{
    db::Database &main = *dati.Database2;
    // The model first: without it nothing is read.
    TrovaModelloInventario(main);
    const QString carico = app::Setting(QStringLiteral("CausaleInv"));
    const QString scarico = app::Setting(QStringLiteral("CausaleInv2"));
    DocumentoInventario documento;
    documento.data = data;
    // Gives one article's stock in a deposit at a date; the loop runs it again with new bindings.
    QSqlQuery giacenza = main.Prepare(QStringLiteral("EXECUTE PROCEDURE GIADEPSTO(?, ?, ?)"));
    int posizione = 0;
    int senzaCodice = 0;
    try {
        for (int articolo : articoli) {
            giacenza.bindValue(0, articolo);
            giacenza.bindValue(1, deposito);
            giacenza.bindValue(2, QDateTime(data, QTime(0, 0)));
            if (!giacenza.exec()) throw db::ServerError(giacenza.lastError());
            // No row counts as stock 0, which adds no line to the document.
            const double q = db::Avanti(giacenza) ? giacenza.value(0).toDouble() : 0;
            giacenza.finish();
            // The posting reads the stock again with the deposit's row held: another workstation
            // may be zeroing the same deposit, and what this read gave may be gone by then.
            // Articles without a code row are left alone, as the registration leaves their lines
            // out; they are counted so that the user is told why they still have stock.
            if (q != 0 && !HaCodiceFornitore(main, articolo))
                ++senzaCodice;
            else if (q != 0)
                documento.righe << RigaInventario{.articolo = articolo,
                                                  .deposito = deposito,
                                                  .quantita = std::abs(q),
                                                  .causale = scarico,
                                                  .azzera = true,
                                                  .allaData = true,
                                                  .causaleSottoZero = carico};
            // Reached for articles with no line as well, since progress follows the selection and
            // not the document.
            if (avanzamento) avanzamento(++posizione, articolo);
        }
    } catch (const db::Error &errore) {
        // A database error while reading becomes the same kind of error as a failed registration,
        // so the caller has one type to handle. Nothing has been posted at this point.
        throw ErroreInventario(false, RegistrazioneAnnullata, errore.Message());
    }
    // Nothing to zero: no document, no number taken.
    if (documento.righe.isEmpty())
        return EsitoInventario{.articoli = int(articoli.size()), .senzaCodice = senzaCodice};
    try {
        EsitoInventario esito = RegistraInventario(dati, documento);
        // The posting receives just the document's lines, so the size of the selection and the
        // count of articles without a code are filled in here for the message.
        esito.articoli = int(articoli.size());
        esito.senzaCodice = senzaCodice;
        return esito;
    } catch (const ErroreInventario &errore) {
        // A deposit's row held past the wait is a failed registration like any other for the job.
        if (errore.Message() != GiacenzaInModifica) throw;
        // Keeps the explanation about the held row but changes the outcome to a cancelled
        // registration.
        throw ErroreInventario(false, RegistrazioneAnnullata, errore.Message());
    }
}

QString MessaggioAzzeramento(const EsitoInventario &esito, int deposito, const QDate &data)
{
    // Why the articles not zeroed were left: no stock there at the date, or no supplier code.
    QStringList lasciati;
    // What remains after the zeroed and the uncoded articles: 10 selected, 6 lines and 1 without a
    // code leave 3 without stock. Articles whose stock was found at 0 during the posting fall in
    // here too. The floor of 0 keeps a negative count out of the text.
    const int senzaGiacenza = std::max(0, esito.articoli - esito.righe - esito.senzaCodice);
    if (senzaGiacenza > 0)
        lasciati << QStringLiteral("%1 senza giacenza nel deposito %2 al %3")
                        .arg(senzaGiacenza)
                        .arg(deposito)
                        .arg(FormatDate(data));
    if (esito.senzaCodice > 0) lasciati << QStringLiteral("%1 senza codice fornitore").arg(esito.senzaCodice);
    // Starts with a space because it is appended to a finished sentence, and stays empty when no
    // article was left out.
    const QString perche = lasciati.isEmpty() ? QString()
                                              : QStringLiteral(" Articoli non azzerati: ") +
                                                    lasciati.join(QStringLiteral("; ")) + QLatin1Char('.');
    // Number 0 marks a run that registered no document, as when AzzeraGiacenze returns before
    // posting.
    if (esito.numero == 0)
        return QStringLiteral(
                   "Nessun documento generato: nessuno dei %1 articoli selezionati è stato azzerato.")
                   .arg(esito.articoli) +
               perche;
    return QStringLiteral("Procedura completata. Il documento generato ha il protocollo numero %1. Articoli "
                          "azzerati: %2 su %3.")
               .arg(esito.generale)
               .arg(esito.righe)
               .arg(esito.articoli) +
           perche;
}

} // namespace warehouse
