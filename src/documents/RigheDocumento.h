#pragma once

#include "documents/Arrotondamenti.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace db {
class Dataset;
class Table;
} // namespace db

namespace documents {

class Prezzi;
class TabelleDocumento;

// --- Line arithmetic ------------------------------------------------------------------------------

struct PrezziRiga {
    double prezzo = 0;        // unit price, with or without VAT as ivaCompresa says
    double valoreOmaggio = 0; // value discount, same form
    double colli = 0, confezione = 0;
    std::array<double, 4> sconti{};
    double aliquota = 0;
    bool ivaCompresa = false;
};
// The two amounts of a line, in ten-thousandths, each step rounded halves to even: the price
// times the packages and their content (free goods are not charged), the four discounts in
// cascade, less the value discount, then the VAT split. Throws std::overflow_error ("Importo
// fuori dai limiti consentiti") beyond Money's limits.
struct ImportiRiga {
    Money ie, ic;
};
ImportiRiga CalcolaImporti(const PrezziRiga &riga);

// --- Codes ----------------------------------------------------------------------------------------

// A variable-measure EAN-13 (in-store prefix "2", valid check digit): the amount it carries
// (characters 8-12 / 100) and the article code it stands for (characters 1-6, six zeros and the
// check digit). Nothing for any other text.
struct EanVariabile {
    QString codice;
    double importo = 0;
};
std::optional<EanVariabile> LeggiEanVariabile(const QString &testo);

// The last ten codes an article search started from, newest first, and the browsing of them
// with F3, Up and Down in the code cell.
class StoriaCodici {
public:
    static constexpr int Dimensione = 10;
    // A search starts on `testo`: it becomes entry 0 unless it already is.
    void Aggiungi(const QString &testo);
    // F3: browsing starts on entry 0, which is returned.
    QString Inizia();
    // Up / Down while browsing: the entry before / after (wrapping), staying put when that entry
    // is empty; returns the entry the index is on.
    QString Precedente();
    QString Successiva();
    void Termina() { m_scorri = false; }
    bool Scorre() const { return m_scorri; }
    int Indice() const { return m_indice; }
    const QString &Voce(int i) const { return m_voci[size_t(i)]; }

private:
    QString Sposta(int passo);
    std::array<QString, Dimensione> m_voci;
    int m_indice = 0;
    bool m_scorri = false;
};

// The article an article search chose (0: none), and whether the user had to choose in the
// search window.
struct SceltaArticolo {
    int codArt = 0;
    int codAlt = 0;
    bool mostrata = false;
};
using RicercaArticolo = std::function<SceltaArticolo(const QString &testo)>;
// The article search of the program on a text: run without showing it, and shown modally (owned
// by `owner`) only when the user must choose.
RicercaArticolo RicercaConSelettore(QWidget *owner);

// What entering a code did: the line it went to (Rigo), whether it was an article already among
// the lines, and a warning to show.
struct EsitoCodice {
    int rigo = 0;
    int codArt = 0; // the article chosen; 0 when none
    bool ripetuto = false;
    bool emulazione = false; // a keyboard-wedge scan: the next line is wanted at once
    QString avviso;
};

// Shown when a free-text line is asked for on an article line.
extern const QString kRigoLiberoNonAmmesso;
// Shown when "Trova Articolo" finds the article on no line.
extern const QString kCorrispondenzaNonTrovata;
// Shown when a variable-measure code's article has no VAT-included price.
extern const QString kPesoVariabileSenzaPrezzo;

// The rules of the lines copy while the grid edits it: new-line defaults, the VAT rate that
// follows the VAT code, the calculated amounts, the saving rule and what follows a save. The
// form keeps the options in step with its controls.
class RigheDocumento : public QObject {
    Q_OBJECT
public:
    RigheDocumento(TabelleDocumento &tabelle, QObject *parent = nullptr);

    struct Opzioni {
        bool calcoloAutomatico = true; // "Calcolo automatico (F7)"
        bool ivaCompresa = false;      // "Prezzi iva compresa"
        bool arrotonda = false;        // "Arrotonda importi calcolati"
        double cambioDocumento = 1;    // document currency into the second currency
        int decimali = 2;              // the company's amount decimals
        int magazzinoRiferimento = 0;
        bool soloTotaleQuantita = false;
        QString causale;               // the header's Causale
        int aliquotaStandard = 0;      // the workstation's standard VAT code
        bool acquistoDaGruppo = false; // purchase from the group's head office
        QDate data;                    // the document date
    } opzioni;

    // The official group price of an article on a date (purchases from the head office).
    std::function<double(int codiceArticolo, const QDate &data)> Ufficiale;
    // Runs after a line is saved while automatic calculation is on: the document totals.
    std::function<void()> CalcDoc;

    // F2 in the code column: a free-text line. False (with the reason) on an article line.
    bool RigaLibera(QString *errore);
    // The first visible line of an article, by Rigo; 0 when none.
    int RigaArticolo(int codiceArticolo);
    // Moves to the line of Rigo `rigo`.
    bool VaiARigo(int rigo);
    // The quantity of a variable-measure line from the amount scanned: Colli 1 and Confezione the
    // amount over the VAT-included unit price (four decimals), posted. An article without such a
    // price gets quantity 0 and the warning kPesoVariabileSenzaPrezzo is returned.
    QString QuantitaDaImporto(double importo);
    // A code typed (or scanned) in the code column of the current line: the history takes it, a
    // variable-measure EAN is read, the search finds the article and the line is filled (or,
    // with `cercaRipetizione`, the line already holding the article is shown instead). The
    // keyboard wedge is the model's, unless the search window had to be shown.
    EsitoCodice InserisciCodice(const QString &testo, Prezzi &prezzi, const RicercaArticolo &ricerca,
                                bool cercaRipetizione, bool emulazioneModello);
    StoriaCodici storia;

    // The VAT rate of a VAT code (a code that is not a number takes the standard one's).
    int AliquotaDi(const QVariant &codIva);

private:
    void NuovaRiga(db::Dataset &ds);
    void CampiCalcolati(db::Dataset &ds);
    void PrimaDelSalvataggio(db::Dataset &ds);
    void DopoIlSalvataggio();
    ImportiRiga Importi(db::Dataset &ds, bool ivaCompresa) const;

    TabelleDocumento &m_tabelle;
    QString m_indicizzata; // the lines copy that has its article index
};

} // namespace documents
