#pragma once

#include <QDate>
#include <QString>

namespace db {
class Database;
}

// Batches of an article (LOTTI): their expiry, their GS1 texts and what a batch needs before it
// is registered. No widget here: the batch window, the pallet report and the stock detail use it.
namespace warehouse::lotti {

// The expiry of a batch produced on `produzione` that keeps `mesi` months (PUNTATORI.DurataMedia):
// the same day `mesi` months later, or the last day of that month when it has no such day.
QDate Scadenza(const QDate &produzione, int mesi);

// The GS1 texts of a packaging unit: the GTIN-14 ("0" + the 13-digit EAN), the expiry (15) and
// the batch number (10, last, so it needs no separator).
struct TestiGs1 {
    QString ean128;   // human-readable: "(01)…(15)YYMMDD(10)…"
    QString code128;  // barcode data without brackets: "01…15YYMMDD10…"
    QString elementi; // the element string as the barcode encoder takes it: "[01]…[15]…[10]…"
};
// Empty texts when the article is unknown (`articoloTrovato` false) or the expiry is missing.
TestiGs1 Gs1(const QString &ean, const QDate &scadenza, const QString &numeroLotto,
             bool articoloTrovato = true);

// What "&Registra" checks, in its order; the first failure names its message and the field the
// window focuses.
enum class CampoLotto { Nessuno, Provenienza, Prodotto, Produzione, Colli };
struct DatiLotto {
    int provenienza = 0;
    int codiceArticolo = 0;
    QString ean;
    QString dettagliArticolo; // ARTICOLI.Dettagli of the batch's article
    QDate produzione;
    int colli = 0;
    double confezione = 0;
};
struct EsitoControllo {
    CampoLotto campo = CampoLotto::Nessuno;
    QString messaggio; // empty: the batch can be registered
    bool Valido() const { return messaggio.isEmpty(); }
};
EsitoControllo Controlla(const DatiLotto &lotto);

// The zone and expiry of batch `numeroLotto` of an article, as the pallet contents show them:
// "n/d" for both when the register does not hold it (an expiry missing from a batch that exists
// shows empty).
struct ZonaScadenza {
    bool trovato = false;
    QString zona;
    QString scadenza; // dd/MM/yyyy
};
ZonaScadenza Cerca(db::Database &main, const QString &numeroLotto, int codiceArticolo);

// The refusal of deleting a batch that the details of a stock line name: those lines would name a
// batch the register no longer holds.
inline const QString kLottoMovimentato =
    QStringLiteral("Impossibile cancellare il lotto. Esistono movimenti collegati.");
// Throws db::Error(kLottoMovimentato) when a stock line's details name batch `numeroLotto` of the
// article.
void ControllaEliminazione(db::Database &main, const QString &numeroLotto, int codiceArticolo);

// "Informazioni lotto non censite.": whether the register holds the batch of the article.
bool Esiste(db::Database &main, const QString &numeroLotto, int codiceArticolo);

} // namespace warehouse::lotti
