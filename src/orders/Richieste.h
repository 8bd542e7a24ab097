#pragma once

#include <QDate>
#include <QString>

#include <optional>

class TDati;
namespace db {
class Database;
}

namespace orders {

// One article requested on a supplier order or set aside on a customer commitment, as the
// request form posts it.
struct Richiesta {
    bool ordine = true; // a supplier order (PUNTATORI.ModelloOrd); false: a commitment (ModelloImp)
    int codAlt = 0;     // the LISTFOR row the request is for
    int soggetto = 0;   // the supplier's or customer's Cod_Cli
    double quantita = 1;
    double omaggio = 0; // the free quantity typed
    double prezzo = 0;  // 0: the price lists give it
    // The workstation's VendConIva (commitments) or AcqConIva (orders): a typed price includes VAT.
    bool prezzoConIva = false;
    QString note;
    // The reorder level read when the form showed and the one typed: ARTICOLI is written only
    // when they differ.
    double scortaMinLetta = 0;
    double scortaMin = 0;
    QDate oggi;
};

// What a posting wrote.
struct EsitoRichiesta {
    int serieprima = 0; // the document that holds the line
    int protocollo = 0; // 0 when the line went into an open document
    int numero = 0;     // the new document's number
    int seriemag = 0;   // the line
};

// The prices of a request line.
struct PrezziRiga {
    double unitarioIE = 0, unitarioIC = 0, sc1 = 0, sc2 = 0;
    double valoreOmaggioIE = 0, valoreOmaggioIC = 0;
    int colliOmaggio = 1;
    double confezioneOmaggio = 0;
};

// The line's prices by the three rules: a typed price; for a commitment the last applicable
// sales price row of the article up to the subject's list; for an order the supplier row's
// prices, discounts and free goods. `prezzi` holds the row's present values (zeros for a new
// row, the free quantity typed); what no rule sets keeps them. `listino` is the list in use,
// `aliquota` the VAT rate of the line's department, `divisa` the line's currency.
PrezziRiga PrezziRichiesta(TDati &dati, const Richiesta &r, int listino, double aliquota,
                           const QString &divisa, PrezziRiga prezzi);

// Shown when the request's article has no supplier code row (LISTFOR), which a request needs.
extern const QString kSenzaCodiceFornitore;
// Whether the code row `codAlt` exists.
bool HaCodiceFornitore(db::Database &main, int codAlt);

// "&Crea nuovo ordine": a new provisional document of the request's model with the article as
// its only line. An article without its code row is refused first (kSenzaCodiceFornitore), taking
// nothing. Its number is taken with the three counters in one committed transaction of
// the settings connection, then REGISTRO, FATTURE, PRIMANOTA, MAGAZZINO (and the article's new
// reorder level) are written in one transaction of the main connection, any pending one
// discarded first. Throws on failure, having rolled the rows back; the number and counters
// taken stay consumed.
EsitoRichiesta CreaDocumento(TDati &dati, const Richiesta &r);

// The open document the request form's list offered, as the list showed it.
struct DocumentoAperto {
    int serieprima = 0;
    QString inoltrato; // its state (empty: provisional)
    QString nome;      // "Ordine nr. 1 del 01/06/2026", for a refusal
};

// "&Aggiungi ad ordine esistente": the article added to the open document; with
// PUNTATORI.SommaOrdine = "S" a line of the same article and code grows instead. One transaction
// of the main connection that first claims the document as the list showed it (still there, same
// state): one forwarded or deleted elsewhere since is refused naming it (db::ItemTaken). Throws on
// failure, having rolled it back.
EsitoRichiesta AggiungiDocumento(TDati &dati, const Richiesta &r, const DocumentoAperto &documento);

// Whether the request form proposes adding to the open document on which its list stands:
// always for an order with an open document; for a commitment when that document is of today or
// PUNTATORI.ProponiGiorno is "N".
bool ProponiAggiunta(bool ordine, bool elencoVuoto, const QDate &dataDocumento, const QDate &oggi,
                     const QString &proponiGiorno);

// The price format of the request's model: "###,###,##0" and as many decimals as the model's
// CifreDecimali or, when that is empty or not a number, PUNTATORI.DecimaliPrezzo (9 at most).
QString FormatoPrezzoRichiesta(const QString &cifreModello, int decimaliPrezzo);

// The new-record default of the request's subject: for an order, the affiliate group's supplier
// (GestioneAffiliati "S", Gruppo and ModemId above 0); nothing otherwise.
std::optional<int> FornitoreAffiliato();

// A number typed in a request field: thousands dots dropped, decimal comma; nothing when it is
// not a number.
std::optional<double> LeggiNumero(const QString &testo);

} // namespace orders
