#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
} // namespace db

// The article form's commands that compute or write, without the form: picture size, label
// count, the inputs of the sale price-list update, the copy of an article, the lock of its sale
// prices and the transfer of a code row to another article.
namespace masterdata {

extern const QString kErroreImmagine;        // "Errore durante il caricamento dell'immagine."
extern const QString kConfermaTrasferimento; // "Confermi trasferimento codice prodotto?"
extern const QString kErroreTrasferimento;   // "Errore durante il trasferimento del prodotto."

// The size a picture is shown at: no wider than 600 and no higher than 230, proportions kept
// (the width is fitted first, then the height).
QSize DimensioneImmagine(QSize originale);

// Labels for an article: 1 for a code row marked "Etichetta singola ", else the stock rounded
// to a whole number, without its sign.
int NumeroEtichette(double giacenza, bool etichettaSingola);

// Quantity, value and last cost handed to the sale price-list update of one article.
struct CostoListino {
    double quantita = 1;
    double ultimoCosto = 0;
    double valore = 0;
};
// From the stock (a stock of 0 counts as one unit) and the article's last cost.
CostoListino CostoPerListino(double giacenza, double ultimoCosto);

// The article columns a copy takes over from the article it duplicates.
const QStringList &CampiDuplicati();
// Copies those columns from `origine` (the current article of another dataset) into the row
// `nuovo` is inserting.
void CopiaArticolo(const db::Dataset &origine, db::Dataset &nuovo);

// Locks or unlocks the sale prices of the current article: Blindato "S" or empty, DATAMAN
// cleared, posted.
void InvertiBlocco(db::Dataset &articoli);

// The transfer of a code row: with `unifica` the row (codArt, codAlt) is merged into the code
// row (codArtNuovo, codAltNuovo), else it moves to article codArtNuovo. Commits what the main
// connection had pending, runs the move in a transaction of its own and commits it; on failure
// it rolls back and throws db::Error(kErroreTrasferimento). A new transaction is open on return.
// Returns false, changing nothing, when the target article or code row is not set.
bool TrasferisciCodice(int codArt, int codAlt, int codArtNuovo, int codAltNuovo, bool unifica);

} // namespace masterdata
