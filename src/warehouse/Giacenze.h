#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class Database;
}

// The stock detail of one article: its stock (per article, or per supplier code under advanced
// code management), its stock per batch or serial number, its movements per causale with their
// average prices, and the purchase costs those are compared with. No widget here.
namespace warehouse::giacenze {

// The three queries of the stock window. `avanzata`: PUNTATORI.GestioneAvanzataCodici = "S".
struct Modo {
    bool avanzata = false;
    bool media = false; // PUNTATORI.Media = "S": movements without a unit price are left out
};

// Stock rows, parameter Articolo. Per article: QUANTITA, ID_ART, CONFEZIONE; per supplier code:
// QUANTITA, ID_FOR, COD_ALT, CONFEZIONE. Transfers never count.
QString SqlGiacenza(const Modo &modo);

// Movements per causale over the article's movements (estraimov): QUANTITA, VALORE (free goods in the
// quantity, not in the value), NUMERO, DES_MAG, ID_MAG, CAUSALE. With `periodo` the parameters Inizio and
// Fine (registration dates, both included; bind Fine through FineGiornata); under advanced codes
// the parameter Prodotto restricts them to one supplier code (the stock row's Cod_Alt).
QString SqlMovimenti(const Modo &modo, bool periodo);
// The rows of the server's selectable estraimov(:Articolo) as a derived table named estraimov,
// with the movement's currency (DIVISA) in place of its rate; with `datareg` its registration date.
QString Estraimov(bool datareg);

// Stock per detail, parameter prodotto: DETTAGLIO, GIACENZA (and COD_ALT under advanced codes,
// restricted to the parameter codalt), ordered by detail. Details netting to 0 are left out.
QString SqlDettagli(const Modo &modo);

// The movements of one causale (TFMovimenti), parameters Articolo and Causale; with `periodo`
// also Inizio and Fine on the registration date.
QString SqlMovimentiCausale(bool media, bool periodo);

// The end of the day `fine`, so that registrations timed during it are included.
QVariant FineGiornata(const QDate &fine);

// The two unit costs every movement row is compared with, from ACQUISTI over the current stock.
struct Costi {
    double ultimo = 0; // |ULT|, the last purchase's unit cost
    double scorta = 0; // |LIFO / QUA|, the stock's unit cost; the last cost when QUA is 0
    QDate data;        // GIO, the last purchase's date
};
Costi CalcolaCosti(double lifo, double qua, double ult, const QDate &gio);
// Runs ACQUISTI for the article with the stock quantity at the date.
Costi LeggiCosti(db::Database &main, int codArt, double giacenza, const QDate &data);

// The calculated columns of a movement row.
struct Prezzi {
    std::optional<double> media;  // "Medio": |VALORE / QUANTITA|, blank for a quantity of 0
    std::optional<double> lifo;   // purchases: the stock cost; sales: the markup % over it
    std::optional<double> ultimo; // purchases: the last cost; sales: the markup % over it
    QDate data;                   // purchases: the last purchase's date
};
Prezzi CalcolaPrezzi(const QString &causale, double valore, double quantita, const Costi &costi);

// The quantity typed for a correction: thousands dots dropped, Italian decimals; nothing when it
// does not read as a number. Formatted back as "#######0.00".
std::optional<double> LeggiQuantita(const QString &testo);
QString FormatoQuantita(double quantita);

// "Rettifica Quantità": the movement becomes 1 × `quantita` without free goods, in one transaction
// of its own on the main connection (whatever the editors left pending there is discarded), only
// while it still moves the pieces and free goods its list showed (`pezzi`, `omaggio`: the
// list's QUANTITA and OMAGGIO). Throws when the movement is gone, changed since (RigaCambiata)
// or the write fails; nothing is kept then.
void RettificaQuantita(db::Database &main, int serieMag, double pezzi, double omaggio, double quantita);

// The refusal of a correction whose stock line another workstation changed or deleted after its
// list was read: "<kind> nr. <number> del <date>: " and db::ChangedByOther, or "Record
// segnalazione interna non trovato!" for a line that is gone.
QString RigaCambiata(db::Database &main, int serieMag);
// The document a stock line belongs to, "<kind> nr. <number> del <date>"; empty when it is gone.
QString DocumentoDellaRiga(db::Database &main, int serieMag);
// What a correction of that line names when another workstation holds it past the bound.
QString RigaContesa(db::Database &main, int serieMag);

} // namespace warehouse::giacenze
