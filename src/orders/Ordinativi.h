#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TDati;

namespace orders {

// The open customer commitments and supplier orders that hold a line of one article, as the
// orders-in-progress window lists them (parameter "Prodotto": ARTICOLI.Cod_Art).
QStringList SqlImpegnativi();
QStringList SqlOrdini();

// "1 Impegnativo", "0 Impegnativi", "2 Ordini": the count with its word.
QString TestoConteggio(int quante, bool ordini);
// The net final unit price over all pieces: 0 when the quantity, at four decimals, is 0.
double NettoUnitario(double valore, double quantita);
// The reorder level as the window shows it: 1 when the article has none.
double ScortaMostrata(const QVariant &scortaMin);
// A quantity typed with thousands dots: "1.250" reads 1250, "2,5" two and a half.
std::optional<double> LeggiQuantita(const QString &testo);

// Whether the article has any line in an order or a commitment: the request form is shown at
// once when it has none, else behind the orders-in-progress window.
bool HaOrdinativi(TDati &dati, int codArt);

// The line that "Taglia" removes from the orders-in-progress window, with what its history row
// keeps.
struct TaglioSegnalazione {
    int seriemag = 0;
    int serieprima = 0;
    bool ordine = false; // a supplier order's line; else a customer commitment's
    int segnalante = 0;  // the customer (commitment)
    int fornitore = 0;   // the supplier (order)
    QString stato;       // the order's FATTURE.Inoltrato
    QDate dataDocumento;
    QDate oggi;
    bool storia = true; // the history row under ConservaSegnalazioni (not for "Ordini in corso")
};
// Removes the line (TAGLIAORDINE), the emptied document's header, journal line and unused
// registration, and keeps the history row under ConservaSegnalazioni, in one transaction of
// the main connection (what was pending is discarded first), run again while another workstation
// changes the same document (app::Contesa). Returns the lines left; throws
// "Record movimento non trovato!" or the server's error having rolled everything back.
int TagliaSegnalazione(TDati &dati, const TaglioSegnalazione &taglio);

// "&Accetta ": the order line becomes one pack of `quantita` without free goods, in its own
// transaction, only while its quantity (pieces and free goods) is still `letta`, the QUANTITA its
// list showed. Throws db::Error naming the document when the line changed since, "Record
// segnalazione interna non trovato!" when it is gone (warehouse::giacenze::RigaCambiata).
void RettificaQuantita(TDati &dati, int seriemag, double letta, double quantita);

// "Non Disponibile": the commitment line no longer counts in the requirement, in its own
// transaction. Throws "Record segnalazione interna non trovato!" when the line is gone.
void SegnaNonDisponibile(TDati &dati, int seriemag);

} // namespace orders
