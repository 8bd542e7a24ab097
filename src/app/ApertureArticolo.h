#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace app {

// What the master-data forms hand to the order-request window of the orders folder ("Segnala..."
// > "Ordini" / "Impegnativi").
struct RichiestaArticolo {
    bool ordine = true; // a supplier order; false: a customer commitment
    int codArt = 0;
    int codAlt = 0; // LISTFOR.Cod_Alt of the code row; 0 when none
    QString descrizione;
    // The preset subject: the code row's supplier for an order, the workstation's ClienteInterno
    // for a commitment; 0 leaves the list unset.
    int soggetto = 0;
    double quantitaProposta = 0; // an order's minimum lot; 0 proposes nothing
    // How open requests are signalled first: the orders-in-progress window (the article form and
    // the catalogue explorer) or the question "Articolo già presente in ..." (the price-list view).
    enum class Avviso { Situazione, Domanda } avviso = Avviso::Situazione;
};

// One article for the label work list: the article and how many labels.
struct Etichetta {
    int codArt = 0;
    int quantita = 1;
    QString riferimento; // the document the labels come from, when they come from one
    QString prodotto;    // the supplier code of the document's line
};

// A card of the catalogue explorer, taken by the profitability window and by a new document as
// its first line.
struct ArticoloEsplorato {
    int codArt = 0;
    int codAlt = 0;
    QString idArt, idFor, descrizione;
    int codMis = 0, codIva = 0, codRep = 0;
    double prezzoIC = 0; // PREZZO, VAT included
    double prezzoIE = 0; // PREZZO2, VAT excluded
    QString formatoPrezzo;
};

// Windows on one article that the master-data forms open in later folders. Each folder sets its
// hooks once, in its Register...Forms(); while a hook is empty its callers keep the command
// disabled. The owner is the calling form: a window opened from it belongs to it.
struct ApertureArticolo {
    // The article information window, captioned `titolo` (warehouse).
    static inline std::function<void(QWidget *owner, int codArt, const QString &titolo)> InfoArticolo;
    // The purchase guide for the article, labelled with its code and description, with the
    // quantity asked for (0 when the caller has none) (orders).
    static inline std::function<void(QWidget *owner, int codArt, const QString &codice,
                                     const QString &descrizione, double quantita)>
        Confronta;
    // The order or commitment request for the article (orders).
    static inline std::function<void(QWidget *owner, const RichiestaArticolo &richiesta)> Segnala;
    // The information box of a picker row: an article (`codArt` above 0, `codice` its Id_Art) or a
    // supplier-catalogue row (`codArt` 0, `codice` its product code, `fornitore` the catalogue's
    // supplier as the row names it, FORNITRICE) (orders).
    static inline std::function<void(QWidget *owner, int codArt, const QString &codice,
                                     const QString &descrizione, const QString &fornitore)>
        InformazioniInterne;
    // The information box listing the article's open orders (orders).
    static inline std::function<void(QWidget *owner, int codArt, const QString &descrizione)> OrdiniInCorso;
    // The orders-in-progress window of the article, labelled with its code and description (orders).
    static inline std::function<void(QWidget *owner, int codArt, const QString &codice,
                                     const QString &descrizione)>
        SituazioneOrdini;
    // The label and shelf-tag window, shown modeless with these articles in its list (pos).
    static inline std::function<void(QWidget *owner, const QList<Etichetta> &articoli)> Etichette;
    // The profitability of one explored article (documents).
    static inline std::function<void(QWidget *owner, const ArticoloEsplorato &articolo)> Redditivita;
    // A new document, modeless, whose first line is the explored article. An owner with an
    // invokable DocumentoChiuso(int codiceArticolo) hears of its close (documents).
    static inline std::function<void(QWidget *owner, const ArticoloEsplorato &articolo)> NuovoDocumento;
};

} // namespace app
