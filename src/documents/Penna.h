#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <functional>
#include <optional>

namespace db {
class Database;
class Table;
} // namespace db

namespace documents {

class Prezzi;
class RigheDocumento;
class TabelleDocumento;

// Start of the description of a line whose code matched nothing; the code follows.
extern const QString kCodiceNonTrovato;
// Start of the warning that lists the lines of a reader file whose quantity could not be read
// (a file cut in transfer ends so) and was taken as 999; the file name and the lines follow.
extern const QString kQuantitaIlleggibile;

// --- Lines read from files ------------------------------------------------------------------------

// What every file reader of the document form does to its lines: appending article lines,
// free-text lines and lines of unknown codes, finding the line an article already has. The
// readers parse their files and feed these; pricing goes through Prezzi::LavorazioneArticolo,
// the same path a code typed in the grid takes. The readers check a whole file before they
// write its first line, so that a file they refuse adds none.
class RigheDaFile {
public:
    RigheDaFile(TabelleDocumento &tabelle, RigheDocumento &righe, Prezzi &prezzi, db::Database &main);

    // The workstation's VAT code for articles whose department has none.
    int aliquotaStandard = 0;
    // Set: an article whose department has no VAT code stops the reading with an error naming
    // the department instead (a receipt's lines must keep the rates the till charged).
    bool ivaDelReparto = false;

    // The article row (upper-case columns), or none.
    std::optional<QVariantHash> Articolo(int codArt);
    // The first supplier-code row whose column `colonna` (a name chosen by the program) holds
    // `valore`, optionally of one code kind ("EAN", "PLU") or of one supplier; none when absent.
    std::optional<QVariantHash> CodiceFornitore(const QString &colonna, const QVariant &valore,
                                                const QString &tipo = QString(),
                                                std::optional<int> fornitore = std::nullopt);
    // Interno, Descrizione, Cod_Mis, Cod_Rep of the current line from the article, and the VAT
    // code of its department (the workstation's standard one when it has none, unless
    // ivaDelReparto).
    void DatiArticolo(const QVariantHash &articolo);
    // Appends and posts a text line (codes 0, no quantity).
    void RigaTesto(const QString &descrizione);
    // Appends and posts the line of a code that matched nothing: "Codice non trovato: " + code,
    // Colli 1, the quantity as Confezione.
    void RigaNonTrovata(const QString &codice, double quantita);
    // Colli × Confezione of the article's visible line, 0 when it has none; the line stays as it is.
    double QuantitaArticolo(int codArt);
    // The current line on the visible line of the article (true), else on a new appended one.
    bool VaiArticolo(int codArt);
    // Runs a whole reading with its header and line writes in one transaction of the local store
    // (one write to disk instead of one per line). A reading that fails is rolled back whole: the
    // header, the lines and so the totals stay as they were before it.
    void Blocco(const std::function<void()> &lettura);
    // Where a value of a file comes from: the file and its line (from 1).
    struct Posizione {
        QString file;
        int riga = 0;
    };
    // `valore` as column `campo` of `tabella` would store it; a value the column cannot hold
    // throws ErroreCaricamento naming the field, the line and the file, before anything is written.
    static QVariant Controllato(db::Table &tabella, const QString &campo, const QVariant &valore,
                                const Posizione &dove);
    // The price without VAT of the current line; with "Prezzi iva compresa" the saving rule
    // works from the price with VAT, so that one follows.
    void PrezzoIE(double prezzo);

    TabelleDocumento &tabelle;
    RigheDocumento &righe;
    Prezzi &prezzi;
    db::Database &main;

private:
    QHash<int, int> m_aliquote; // department → VAT code, read once per file
};

// --- The reader file layout -------------------------------------------------------------------

// The barcode-reader file: one code and one quantity per line, at configured positions.
struct TracciatoPenna {
    int inizioCodice = 1;
    int lunghezzaCodice = 13;
    int inizioQuantita = 14;
    int lunghezzaQuantita = 5;
    QString lettore = QStringLiteral("Generico"); // "Generico", "ASAC Tiddy", "Formula73x", "Formula734"
    bool importa = false;                         // 12-digit codes get a leading "0"
    bool ean2 = false;                            // in-store variable-measure codes carry an amount
    bool plu = false;                             // numeric codes of at most four characters are PLU codes
    bool valorizza = true;                        // lines read are priced
    bool tagliaEliminati = false;                 // codes marked deleted are dropped in order documents

    // The layout of the company's settings and the workstation's reader kind.
    static TracciatoPenna Impostazioni();
};

// The code and the quantity text cut from one line of a reader file.
struct LetturaPenna {
    QString codice;
    QString quantita;
};
LetturaPenna TagliaRigaPenna(const QString &riga, const TracciatoPenna &tracciato);

// The quantity of a reader line: "," or "." as decimal separator; 999 when it is not a number
// (so the line stands out; `leggibile` says false), 1 for 0.
double QuantitaPenna(const QString &testo, bool *leggibile = nullptr);

// A code after the rules that turn scanned codes into the codes kept in the supplier codes.
struct CodicePenna {
    QString codice; // the code to look up
    QString tipo;   // the code kind it is looked up as first ("PLU", "EAN"), empty for none
    double quantita = 0;
    bool pesoVariabile = false;
    double importo = 0; // the amount a variable-measure code carries, times the quantity
};
CodicePenna NormalizzaCodicePenna(const QString &codice, double quantita, const TracciatoPenna &tracciato);

// One line of a reader file for a document line, in the layout of the reader kind. Nothing
// (and the reason in `errore`) when the code or the quantity is wider than its field: a
// terminal would read a shifted line.
std::optional<QString> RigaFilePenna(const QString &codice, double totaleQuantita,
                                     const TracciatoPenna &tracciato, QString *errore);

// Writes the lines (code, total quantity) as a reader file. The file is written under a
// temporary name and takes its name only when complete; a line that does not fit refuses the
// whole file with a message naming the line and the field (std::runtime_error).
struct RigaEsportata {
    QString codice;
    double quantita = 0;
};
void ScriviFilePenna(const QString &percorso, const QList<RigaEsportata> &righe,
                     const TracciatoPenna &tracciato);

// Reads a reader file into the document lines: an article already among the lines gets the
// quantity added to its line, new articles and unknown codes become new lines.
class LettorePenna {
public:
    LettorePenna(RigheDaFile &righe, const TracciatoPenna &tracciato);

    // The document's model (codes marked deleted are dropped in commitments and orders).
    QString modello;
    // After each line: the number of lines read and the code.
    std::function<void(int, const QString &)> Avanzamento;

    // Reads the file; throws std::runtime_error naming the file when it cannot be read, before
    // any line is written, and ErroreCaricamento naming the file, the line and the field for a
    // value its column cannot hold, after which the lines are as they were before the reading. Returns the
    // warnings to show (variable-measure codes without a VAT-included price, the lines whose quantity was
    // read as 999).
    QStringList RecuperaFile(const QString &percorso);
    // One line of a reader file.
    void Leggi(const QString &riga, QStringList &avvisi);

private:
    // The Colli and Confezione a line of the article gets from the quantity read, added to the
    // `precedente` quantity of its line; throws the field's refusal when the line cannot hold them.
    struct QuantitaLetta {
        QVariant colli;
        double confezione = 0;
    };
    QuantitaLetta NuovaQuantita(const CodicePenna &codice, double confezione, double precedente) const;
    void Aggiungi(const CodicePenna &codice, const QVariantHash &fornitore, QStringList &avvisi);
    RigheDaFile &m_righe;
    TracciatoPenna m_tracciato;
    QString m_percorso;        // the file being read
    int m_rigo = 0;            // the file line being read, 1-based
    QStringList m_illeggibili; // lines whose quantity was read as 999
};

} // namespace documents
