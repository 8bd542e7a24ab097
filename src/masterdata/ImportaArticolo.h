#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Dataset;
} // namespace db

// Import of supplier-catalogue products into the article master: an article is created or an
// existing one is used, the supplier code and the product's EAN codes become code rows and the
// suggested sale prices become sale rows.
namespace masterdata {

extern const QString kImportazioneAnnullata; // "Importazione anagrafica annullata."
extern const QString kBaseNonCollegata;      // "Base anagrafica non collegata al codice ..."
extern const QString kAgganciaBaseEsistente; // "E' possibile agganciare il codice selezionato ..."

// One product of the supplier catalogue (a PRODOTTI row of "Supporto").
struct ProdottoCatalogo {
    QString codice, idVendor;
    QString descrizione, descInterna, ean, editore, libro, divisa;
    QVariant confezione, lottoMin;
    double listino = 0, sc1Acq = 0, sc2Acq = 0;
    double offerta = 0, sc1Off = 0, sc2Off = 0;
    QDate dataVal;
    double pubblico = 0, tecnico = 0;
    double prezzo = 0, sc1List = 0, sc2List = 0;
};
// The product on the current row of a catalogue list (null prices read as 0).
ProdottoCatalogo LeggiProdotto(const db::Dataset &riga);

// The offer of a product is in force up to and including its last valid day; a product
// without that day has none.
bool OffertaInCorso(const QDate &dataVal, const QDate &oggi);
// Units per pack of a new article: the catalogue value when it is a whole number above 0, else 1.
int ConfezioneCatalogo(const QVariant &confezione);
// The sale price list that receives the supplier's own list price: FORNITORI.Listino, 99 when
// it is empty or no number.
int ListinoFornitore(const QVariant &listino);

// The prices the article picker shows on a catalogue row.
struct PrezziCatalogo {
    double prezzoA = 0, prezzoO = 0;              // list and offer purchase prices
    double costo = 0, sc1Cos = 0, sc2Cos = 0;     // the purchase price in force with its discounts
    double prezzoP = 0, prezzoT = 0, prezzoL = 0; // public, trade and supplier sale prices
    double sc1L = 0, sc2L = 0;
};
// `aliquota` is the VAT rate in percent; the purchase prices take it when the workstation buys
// with VAT, the sale prices when it sells with VAT.
PrezziCatalogo CalcolaPrezziCatalogo(const ProdottoCatalogo &prodotto, double aliquota, bool acquistoIC,
                                     bool venditaIC, const QDate &oggi);
// The VAT rate of a catalogue row: the department of books' rate for a book, else `standard`.
double AliquotaCatalogo(const ProdottoCatalogo &prodotto, double standard);
// True when the master data hold the product for its supplier on an article whose sale prices
// are locked.
bool ProdottoBlindato(const ProdottoCatalogo &prodotto);
// The computed fields of the picker's catalogue rows: BLINDATO, the prices (PREZZOA, PREZZOO,
// COSTO, SC1COS, SC2COS, PREZZOP, PREZZOT, PREZZOL, SC1L, SC2L: worked out unless the product is
// locked and `mostraPrezzi` is off) and ULT_LIST (the supplier's last catalogue, when the
// settings mark obsolete rows).
void CalcolaCatalogo(db::Dataset &riga, int aliquotaStandard, bool mostraPrezzi);

// The import of one or more catalogue products, in one transaction of the main connection
// (any transaction open there is rolled back first). The caller presets the choice: the
// article form presets its article and code row and sets `daArticolo`, so that the products are
// attached to that code row's article.
class ImportazioneArticolo {
public:
    bool daArticolo = false;
    int codArtScelto = 0;
    int codAltScelto = 0;
    // The VAT rate the rows were priced with (the article's department's).
    double aliquota = 0;

    // Asked when a code row to attach exists and CollegArticoli is "N": ui::mrYes attaches,
    // ui::mrNo creates a new article, anything else abandons the import.
    std::function<int()> chiediAggancio;
    // The department of a new article that is not a book; 0 abandons the import.
    std::function<int()> scegliReparto;
    // The day the import runs.
    QDate oggi = QDate::currentDate();

    // Imports `corrente`, or every product of `selezionati` when it holds two or more. Returns
    // false when the import was abandoned or failed: everything is rolled back, the choice is 0
    // and `errore` holds the message to show before kImportazioneAnnullata (empty for none).
    bool Importa(const ProdottoCatalogo &corrente, const QList<ProdottoCatalogo> &selezionati = {});
    QString errore;

private:
    void Esegui(const ProdottoCatalogo &corrente, const QList<ProdottoCatalogo> &righe);
};

} // namespace masterdata
