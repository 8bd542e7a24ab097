#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Dataset;
class Field;
class StoredProc;
class Table;
} // namespace db

// The rules of the article master: the code of a new article, the EAN codes, the pairs of
// prices with and without VAT, the net cost of a code row and the margins of a sale row, and
// the article record with its code rows and sale rows as the article form edits them.
namespace masterdata {

extern const QString kDescrizioneMancante;   // "La descrizione non è stata indicata."
extern const QString kRepartoMancante;       // "Il reparto non è stato indicato."
extern const QString kFornitoreMancante;     // "Non è stato specificato nessun Fornitore ..."
extern const QString kMovimentiCollegati;    // "Impossibile cancellare questo codice. ..."
extern const QString kCheckDigitErrato;      // "Check Digit non corretto."
extern const QString kEanEsistente;          // "Codice Ean esistente!"
extern const QString kConfezioneNonPositiva; // "La confezione deve essere maggiore di zero."
extern const QString kConfezioneEccessiva;   // "La confezione non può superare 1.000.000."
extern const QString kScortaNegativa;        // "La scorta minima non può essere negativa."

// Throws db::Error with the message above when a package or a minimum stock cannot be an
// article's; an empty value passes.
void ControllaConfezione(const QVariant &valore);
void ControllaScorta(const QVariant &valore);

// The visible code of a new article: the prefix, then zeros up to `cifre` digits after the prefix
// (never more than nine), then the counter's decimal digits.
QString CreaCodice(const QString &prefisso, int cifre, int contatore);

// An EAN code as typed, completed: a trailing "?" becomes the check digit, an in-store code "2"
// plus five digits gets six zeros and its check digit. Throws db::Error(kCheckDigitErrato) when
// the result is not an EAN-8 or EAN-13 with a right check digit.
QString CompletaEan(const QString &codice);

// The purchase conditions of a code row, on the side the workstation enters (IC or IE).
struct CondizioniAcquisto {
    double prezzoIE = 0, prezzoIC = 0;
    double scontoSoldiIE = 0, scontoSoldiIC = 0;
    double sconto1 = 0, sconto2 = 0;
    double lottoMin = 0, qntOmaggio = 0, spese = 0;
};
// Net unit cost: discounts, value discount, free goods spread over the lot, expenses; with VAT
// when the workstation buys with VAT.
double CostoNetto(const CondizioniAcquisto &riga, bool acqConIva, double aliquota);

struct CondizioniVendita {
    double prezzoIE = 0, prezzoIC = 0;
    double valoreIE = 0, valoreIC = 0;
    double sconto1 = 0, sconto2 = 0;
    double nxm = 0, qntOmaggio = 0;
};
// Net sale price without VAT: discounts, then the N-for-M offer with its value discount.
double PrezzoNetto(const CondizioniVendita &riga, bool vendConIva, double aliquota);
// Margin in percent of a net price over a cost; none for a cost that is not above 0.
std::optional<double> Margine(double netto, double costo);
// The price that puts `percentuale` on the cost, to four decimals.
double PrezzoDaRicarico(double costo, double percentuale);
// A value to four decimals, as the form's currency costs keep it.
double QuattroDecimali(double valore);

// The article form's data: the articles (Table1), the code rows of the current article (Table2)
// and all its sale rows (Table3), with the events that give new rows their defaults, derive the
// other side of each price pair, check EAN codes, enforce the locks of the profile and compute
// costs and margins. Edits run in the shared editing transaction of the main connection.
class ArchivioArticoli : public QObject {
    Q_OBJECT
public:
    explicit ArchivioArticoli(QObject *parent = nullptr);
    ~ArchivioArticoli() override;

    db::Table *Table1 = nullptr; // ARTICOLI, by description
    db::Table *Table2 = nullptr; // LISTFOR of the current article
    db::Table *Table3 = nullptr; // LISTCLI of the current article

    // The computed fields of Table2 and Table3 are worked out only while it is true.
    bool CalcoloAttivo = true;
    // Unit costs of the current article in the currency of the current sale row.
    double CostoScorte = 0;
    double UltimoCosto = 0;
    double CostoGruppo = 0;

    // Opens the tables and starts the editing transaction when none is open.
    void Apri();
    // VAT rate in percent of the current article's department.
    double Aliquota() const;
    // The three costs of the current article (whenever it changes).
    void CalcolaCosti();
    // The supplier catalogue's description of the current code row; empty when the settings do
    // not ask for it or the catalogue is not connected.
    QString DescrizioneSupporto() const;

    // SenzaCodice: the article has no Id_Art ("Codice Interno"), which is required; the counter
    // gives one only with CreaCodice "S". Nothing is written.
    enum class Esito { Confermato, SenzaDescrizione, SenzaReparto, SenzaCodice, SenzaFornitore };
    // "&Conferma": posts and commits the article and its rows, then creates the code, sale and
    // EAN rows the settings ask for. The closing steps run also when a step fails (the failure
    // then propagates). With SenzaFornitore the article is committed, the rows created for it
    // stay pending in the open transaction and the current code row is left in edit.
    Esito Conferma();
    // "&Annulla": cancels the edits, rolls back, reads the rows again, starts a transaction.
    void Annulla();
    // "&Esci": cancels the edits and rolls back what is pending.
    void Esci();
    // Rolls back and reads the articles again on `codArt` (0: where they are), the first code
    // row and sale row current, in a new transaction.
    void Ricarica(int codArt = 0);
    // Orders the articles: 0 Cod_Art, 1 Descriz, 2 Id_Art, 3 Descriz2.
    void Ordina(int criterio);
    // After the department changed: every code row and sale row is posted again, so that each
    // price pair is derived with the new VAT rate.
    void CambiaReparto();
    // "Genera Codice EAN Interno": the current code row gets a fresh internal EAN.
    void GeneraEanInterno();
    // "Ric.% Ultimo" and "Ric.% Scorte": the sale row's PrezzoIE from a markup over the cost.
    void Ricarico(double costo, double percentuale);
    // Leaving "Prezzo Iva E." or "Prezzo Iva C." of the sale panel while the row is edited.
    void PrezzoIEUscita();
    void PrezzoICUscita();

private:
    void Dichiara();
    void ArticoloNuovo(db::Dataset &ds);
    void CodiceNuovo(db::Dataset &ds);
    void VenditaNuova(db::Dataset &ds);
    void CodicePrima(db::Dataset &ds);
    void VenditaPrima(db::Dataset &ds);
    void CalcolaCodice(db::Dataset &ds);
    void CalcolaVendita(db::Dataset &ds);
    void CalcolaArticolo(db::Dataset &ds);
    void ArticoloCancella(db::Dataset &ds);
    void CodiceCancella(db::Dataset &ds);
    void ControllaEan(const QString &codice, const QString &tipo, db::Field &campo);
    void ChiusuraConferma();
    void Rileggi();
    bool ArticoloBloccato() const;
    bool ListiniBloccati() const;

    db::StoredProc *m_acquisti = nullptr;
    db::StoredProc *m_prezzoGruppo = nullptr;
    db::StoredProc *m_descrizioneSupporto = nullptr;
    QString m_eanCompletato; // the code the EAN rules made of the value being stored
    bool m_riapriCodice = false;
};

// The article record of the article form last opened (null when none is open): the article
// list report prints its articles.
extern ArchivioArticoli *ArchivioAperto;

} // namespace masterdata
