#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace db {
class Database;
class Query;
class Table;
} // namespace db

class QObject;

namespace documents {

// --- The side panel beside the lines ------------------------------------------------------------

// What the side panel shows for the current line and column.
enum class FacciaPannello : int { Nascosta, Giacenze, Prezzi };

struct StatoPannello {
    bool bloccaDistinta = false;    // the profile hides the panel altogether
    bool calcoloAutomatico = false; // "Calcolo automatico (F7)"
    bool pannelloGiacenze = false;  // the model's stock panel
    bool pannelloPrezzi = false;    // the model's price panel
    int codiceArticolo = 0;         // the line's article
    QString colonna;                // the field of the current grid column
};

// Stock in the quantity columns, the subject's price history in the unit-price columns.
FacciaPannello ScegliFaccia(const StatoPannello &stato);

// The causale kind the history asks for: the supplier-order model looks at purchases and the
// customer-commitment model at sales, whatever their own causale.
QString CausaleStoria(const QString &causaleMag, const QString &modello, const QString &modelloOrd,
                      const QString &modelloImp);

// The history query: customers' or suppliers' procedure, and a "rows" line unless the model
// asks for every movement (99).
QStringList SqlStoria(bool vendita, int maxMovimenti);

// Net unit price of a history row, rounded as the panel shows it: the gross price times the
// paid quantity, less the four discounts, less the value discount, over the whole quantity
// (free goods included). 0 for a zero quantity.
double NettoStoria(double prezzo, double quantita, double omaggio, const double sconti[4],
                   double valoreOmaggio);

// The two queries of the panel on the main connection, with the history's values in the
// document currency. The history is run again only when its article or subject changed.
class PannelloRighe {
public:
    PannelloRighe(db::Database &main, QObject *parent);

    db::Query *Giacenze() const { return m_giacenze; }
    db::Query *Storia() const { return m_storia; }

    // The history's prices are converted into this currency with these edit formats.
    QString divisaDocumento;
    QString formatoIE, formatoIC;

    // Opens the stock of the article (again only for another article). True when it has rows.
    bool ApriGiacenze(int articolo);
    // Opens the history of the article and subject (again only when one of them changed, or
    // the kind of document did). True when it has rows.
    bool ApriStoria(bool vendita, int maxMovimenti, const QString &causale, int articolo, int soggetto);
    // Forgets the parameters, so that the next call reads again (another document).
    void Dimentica();

    // Copies the current history row into the current line (prices, discounts, value
    // discounts) and posts it. False when there is no row to take.
    bool PrendiStoria(db::Table &righe) const;

private:
    void CalcolaStoria();

    db::Query *m_giacenze = nullptr;
    db::Query *m_storia = nullptr;
    int m_articoloGiacenze = 0;
    int m_articoloStoria = 0, m_soggettoStoria = 0;
    bool m_venditaStoria = false;
    bool m_storiaAperta = false;
};

// --- Warning icons of the line grid -------------------------------------------------------------

enum Icona : unsigned {
    IconaAumento = 1u,      // purchase price above the last cost, or a sale below it
    IconaDiminuzione = 2u,  // purchase price below the last cost
    IconaUfficiale = 4u,    // group purchase off the official price
    IconaGiacenza = 8u,     // no stock
    IconaInformazioni = 16u // the article has notes
};

enum class ColonnaIcone { Prezzo, Descrizione, Codice, Altra };
ColonnaIcone TipoColonnaIcone(const QString &campo);

// PUNTATORI.ValoreTolleranza and TipoTolleranza.
struct Tolleranza {
    double valore = 0;     // empty counts 0
    bool assoluta = false; // "Assoluta": an amount, otherwise a percentage
};

struct DocumentoIcone {
    bool avvisi = false;         // "Attiva segnalazioni visive"
    QString causaleMag;          // "Acquisto", "Vendita", ...
    QDate data;                  // the document date
    bool soggettoGruppo = false; // the subject is PUNTATORI.Gruppo
    Tolleranza tolleranza;
};

struct RigaIcone {
    int codiceArticolo = 0;
    double totaleQuantita = 0;
    double importoIE = 0;
    double ultimoPrezzo = 0;
    QDate ultimaData;
    double ufficiale = 0;
    double unitarioIE = 0;
    double giacenza = 0;
    bool info = false;
};

// The icons (Icona flags) a cell of a line shows.
unsigned IconeCella(const DocumentoIcone &documento, const RigaIcone &riga, ColonnaIcone colonna);

// --- Profitability of a sales line ("Calcolo Redditività Movimento") -----------------------------

// Every value scaled by 10000 (money and percentages alike).
struct Redditivita {
    qint64 prezzoVendita = 0;
    qint64 costoUltimo = 0;
    qint64 costoScorte = 0;
    qint64 speseAccessorie = 0;
    // " % Ric. " on the last and the stock cost, " % Ric. Sp. " with the accessory expenses;
    // 0 where the cost is 0.
    qint64 ricaricoUltimo = 0, ricaricoScorte = 0, ricaricoSpeseUltimo = 0, ricaricoSpeseScorte = 0;
};

qint64 Scala(double valore); // value x 10000, rounded half away from zero

// The unit sale price net of the header's two discounts; 0 for a zero quantity.
qint64 PrezzoVenditaNetto(double importoIE, double totaleQuantita, double sc1, double sc2);
// Fills the four percentages from the prices and the expenses.
void CalcolaRicarichi(Redditivita &r);
// The costs from ACQUISTI for the article and quantity, up to today: |ULT|, |LIFO / QUA|.
void CostiAcquisto(db::Database &main, int articolo, double quantita, Redditivita &r);
// ARTICOLI.Spese of the article (0 when empty).
double SpeseAccessorie(db::Database &main, int articolo);

} // namespace documents
