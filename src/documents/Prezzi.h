#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace db {
class Database;
class Table;
} // namespace db

namespace documents {

class TabelleDocumento;

// What the pricing of a line reads of the document: the causale's registry, the lists, the
// subject and the switches of the form.
struct DocumentoPrezzi {
    QString arkRif;          // "Clienti" for a sale, "Fornitori" for a purchase
    int listinoCorrente = 1; // the sale list of the subject (or of the model)
    bool senzaVendiUltimo = false;
    bool documentoEsente = false;
    bool costoDaAcquisti = true; // last cost from the purchases, else from the code row
    bool ivaCompresa = false;    // "Prezzi iva compresa": rules write UnitarioIC
    QDate data;                  // the document date
    int soggetto = 0;            // the header's Codice; chosen when above 0
    QString divisa;              // the document currency
    QString modello;             // the model code
    QString formatoPrezzo;       // edit format of the line's UnitarioIE, the rounding of conversions

    bool Vendita() const { return arkRif == QLatin1String("Clienti"); }
    bool Acquisto() const { return arkRif == QLatin1String("Fornitori"); }
};

// One row of the sale price lists as the list walk reads it.
struct RigaListino {
    int listino = 0;
    int codAlt = 0;
    bool periodo = false; // the row names a period found in the calendar
    QDate inizio, fine;   // that period, both days included; no end when fine is null
    QVariant prezzoIE, prezzoIC, divisa, sconto1, sconto2, premio, provv;
};

// The rows the sale price-list walk applies, in order (rows come by list, id_for, period). Rows of
// lower lists are applied and overwritten by later ones; among the rows of the current list the
// last valid one wins unless a valid promotion row ends the walk; with no valid row in the
// current list the first valid row of a higher list is taken. With advanced lists only the rows
// of the line's code count.
QList<int> PercorriListini(const QList<RigaListino> &righe, int listinoCorrente, int codiceProdotto,
                           bool gestioneAvanzata, const QDate &data);

// Of an article's sale rows, given as (list, holds for the line's code), the ones a line reads: a
// row linked to another code of the article is read only in a list that has no row for every code
// and none for the line's own code, so such a list still prices the line.
QList<int> RigheDelCodice(const QList<std::pair<int, bool>> &righe);

// The sale price-list rows the walk reads for a line of article `codiceArticolo` found by the code
// row `codiceProdotto` (0 for none), in the walk's order, each with its period, chosen by
// RigheDelCodice. Only the current list's rows when the list is locked (BloccaListino).
struct ListiniLetti {
    QList<QVariantHash> rows;
    QList<RigaListino> righe;
};
ListiniLetti LeggiListiniVendita(db::Database &main, int codiceArticolo, int codiceProdotto,
                                 int listinoCorrente);

// Whole packages: the number of packages of `confezioneArticolo` that hold `colli` x
// `confezione`, rounded up; nothing (nullopt) when the package size is 0.
std::optional<int> ColliInteri(double colli, double confezione, double confezioneArticolo);

// Fills document lines from their articles (description, units, VAT, deposit, eco-contribution,
// last cost, price and discounts for a sale or a purchase, kits) and re-prices them. Works on
// the lines and details copies of the form; reads the company tables on `main`.
class Prezzi {
public:
    Prezzi(TabelleDocumento &tabelle, db::Database &main);
    ~Prezzi();

    // The form keeps this in step with its header before every call.
    DocumentoPrezzi documento;
    // The list in use: starts as the current list and follows the row a price came from.
    int listinoInUso = 1;
    // Opens the line-details window of the current line (articles that move by details).
    std::function<void()> ApriDettagli;
    // The grid's controls are disabled while a kit is expanded and while a whole document is
    // re-priced; progress of the latter goes to `Avanzamento` (done, total).
    std::function<void(int, int)> Avanzamento;

    // Fills the current line of the lines copy from the article and posts it; a kit also
    // appends its components after it. An article key of 0 changes nothing.
    void LavorazioneArticolo(int codiceArticolo, int codiceProdotto, bool emulazioneTastiera);
    // Re-price every article line for the current subject (sale / purchase rules).
    void RicalcolaPrezziCliente();
    void RicalcolaPrezziFornitore();
    // Rounds the quantity of every article line up to whole packages of the article.
    void AdeguaQuantitaConfezione();
    // A price-list row chosen for the current line ("Listino Vendita"): both unit prices from
    // the row's currency into the document's, and the row's two discounts. Leaves the line in
    // edit.
    void ApplicaListino(const QVariant &prezzoIE, const QVariant &prezzoIC, const QVariant &divisa,
                        const QVariant &sconto1, const QVariant &sconto2);

    // The official group purchase price of an article on a date (support catalogue's price
    // history by the article's "Gruppo" code); 0 when there is none or no catalogue.
    double Ufficiale(int codiceArticolo, const QDate &data);
    // VAT rate of a VAT code (0 when not found).
    int Aliquota(int codIva);
    // Last purchase cost of an article in the document currency (ACQUISTI, absolute, four
    // decimals).
    double UltimoCostoAcquisti(int codiceArticolo, QDate *data = nullptr);

private:
    bool RegolaVendiUltimo(bool conProvv);
    void RegolaListiniVendita();
    void RegolaCodiceFornitore(bool trovato, const QVariantHash &codice);
    bool RegolaListiniFornitore(bool conScontoSoldi);
    void FallBackPrezzoZero();
    void RegolaEccezioni(int riferimento);
    bool EccezioniAperte(int riferimento);
    void Distinta(int codiceArticolo, const QVariantHash &articolo);
    void ImpostaIva(int codIva);
    void Prezzo(const QVariant &ie, const QVariant &ic, const QVariant &divisa);
    double Converti2(const QVariant &importo, const QVariant &divisa);
    double Converti(const QVariant &importo, const QVariant &divisa);

    TabelleDocumento &m_tabelle;
    db::Database &m_main;
    QList<QVariantHash> m_eccezioni;
};

} // namespace documents
