#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TFDocumenti;

namespace db {
class Database;
} // namespace db

namespace documents {

class TabelleDocumento;
struct DocumentoPrezzi;

// --- What the document form hands to the order and warehouse forms -----------------------------

// "Ordini" (F8) and "Impegnativi" (F9): the current line's article signalled for a supplier order
// or a customer commitment.
struct Segnalazione {
    bool ordine = true; // a supplier order; false: a customer commitment
    int codiceArticolo = 0;
    int codiceProdotto = 0; // LISTFOR.Cod_Alt of the line
    QString interno, descrizione;
    QString archivio;            // the subject list: "Fornitori" or "Clienti"
    int soggetto = 0;            // preset subject (the code row's supplier, the in-house customer)
    double quantitaProposta = 0; // an order's minimum lot (1 when empty); 0: not set
    QString tipo;                // "Ordine" or "Impegnativo"
    QString fromDocumenti;       // the FROM line of the request's documents query
    QString fromRighe;           // the FROM line of its lines query
    bool ivaCompresa = false;    // "Prezzi iva compresa", for the orders-in-progress window
};

// Reads the line's supplier-code row (supplier, minimum lot) for an order.
Segnalazione PreparaSegnalazione(db::Database &main, bool ordine, int codiceArticolo, int codiceProdotto,
                                 const QString &interno, const QString &descrizione, int clienteInterno,
                                 bool ivaCompresa);

// Button "&Ordini": the cart of the items the subject ordered.
struct ConsegnaCarrello {
    QString sogg;        // "Clienti" or "Fornitori"
    int nome = 0;        // the subject's Cod_Cli
    QStringList modelli; // the models whose rows are copied, in order (orders, then quotes)
    QString condizione;  // appended to the third line of the cart's order query
    QString didascalia;  // "Articoli ordinati da ..." / "Articoli ordinati a ..."
    QString nomeSoggetto;
    QString segnoSoggetto; // "A" for a customer, "D" for a supplier
};

ConsegnaCarrello PreparaCarrello(const QString &arkRif, int codice, const QString &nome,
                                 const QString &modelloImp, const QString &modelloOrd,
                                 const QString &modelloPreventivo);

// The forms of the later layers open through these: each layer sets its hook when it registers
// its forms. While a hook is empty the document form keeps its command disabled.
struct Richiami {
    static inline std::function<void(TFDocumenti &documento, const Segnalazione &segnalazione)> Segnala;
    static inline std::function<void(TFDocumenti &documento, const ConsegnaCarrello &carrello)> Carrello;
    // `tipoSoggetto` is the document's registry ("Clienti" or "Fornitori").
    static inline std::function<void(TFDocumenti &documento, const QString &tipoSoggetto)> Differita;
    // "Richiama Negativi" ("Documenti": shown and analysed at once) and "Importa Giacenze"
    // ("Giacenze": the stock of one deposit); both stay open modeless.
    static inline std::function<void(TFDocumenti &documento, const QString &modalita)> Inventario;
    // "Info" F12: the article information window, captioned with the line's description.
    static inline std::function<void(TFDocumenti &documento, int codArt, const QString &titolo)> Info;
    // "Confronta" Ctrl+C: the purchase guide for the line's article.
    static inline std::function<void(TFDocumenti &documento, int codArt, const QString &interno,
                                     const QString &descrizione)>
        Confronta;
    // "Informazioni Lotto" Ctrl+L of the line details: the lot window on `lotto` (a DETTAGLI
    // Dettaglio) of the article, modeless and owned by the details window.
    static inline std::function<void(QWidget *owner, int codArt, const QString &lotto)> Lotto;
    // "Richiama Scontrino": a till receipt recalled into the document as its lines.
    static inline std::function<void(TFDocumenti &documento)> RichiamaScontrino;
    // "Ordinativi in corso..." of a typed line's article, modal, with both of its VAT-included
    // switches set to the document's "Prezzi iva compresa".
    static inline std::function<void(TFDocumenti &documento, int codArt, const QString &codice,
                                     const QString &descrizione, bool ivaCompresa)>
        Situazione;
};

// --- Open orders of a typed line -----------------------------------------------------------------

// The first line of an open commitment ("Impegnativo") or quote of the customer, or of an
// order ("Ordine") or quote of the supplier, that holds the article; a purchase that finds none
// looks at the orders of any supplier not yet sent (`altriFornitori`). Customers and suppliers
// number their codes apart: the subject is looked for in the document's registry (`archivio`,
// "Clienti" or "Fornitori") only, so that a supplier never meets a customer's quote.
struct OrdinativoAperto {
    int serieMag = 0; // the order line the typed line may fulfil
    int codice = 0;   // the subject of its document
    bool altriFornitori = false;
};
std::optional<OrdinativoAperto> CercaOrdinativoAperto(db::Database &main, bool acquisto, int codArt,
                                                      const QString &archivio, int soggetto);

// --- Stock offer ---------------------------------------------------------------------------------

// The first article that the customer has on commitments of the given model and that is in stock
// now (stock above 0 at four decimals); 0 when none.
int PrimoOrdinatoDisponibile(db::Database &main, const QString &arkRif, const QString &modelloImp,
                             int cliente, const std::function<double(int)> &giacenza);

// --- Adopted books -------------------------------------------------------------------------------

struct EsitoLibri {
    int aggiunti = 0;
    int saltati = 0; // books without a supplier code
};

// Appends one line per book (ARTICOLI.Cod_Art) that has a supplier code, a package of one, and
// prices it unless `valorizza` is false. Lines appended before a failure stay.
EsitoLibri AccodaLibri(TabelleDocumento &tabelle, db::Database &main, const QList<int> &libri,
                       const DocumentoPrezzi &documento, bool valorizza, int aliquotaStandard);

// The customer's school and class, in one committed write.
void SegnaClasse(db::Database &main, int cliente, const QString &istituto, const QString &classe);
// The header's additional line for the class, the school's name cut so that the class fits in
// `larghezza` characters (no limit when 0).
QString AggiuntivaClasse(const QString &istituto, const QString &classe, int larghezza = 0);

} // namespace documents
