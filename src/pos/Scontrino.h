#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The lines of a fiscal receipt, per till model, from what a registered document holds. Nothing
// here reaches a device or the database: the callers read the document and the settings, then
// send or write the lines.
namespace pos {

// One line of the document (a DocMov row).
struct RigaDocumento {
    double colli = 0;
    double confezione = 0;
    double unitarioIC = 0;
    double importoIC = 0;
    double sc1 = 0;
    QString interno;     // the article's visible code
    QString descrizione; // the line's description
    QVariant reparto;    // IVA.Reparto of the line's VAT code, as stored (null when none)
};

// One row of the VAT summary (a DocIva row).
struct RigaIva {
    double imponibileNetto = 0;
    double imposta = 0;
    QVariant repIva; // the till department of the VAT code, as stored
};

struct DocumentoScontrino {
    QString documento; // the model code
    int numero = 0;
    double arrotondamento = 0;
    double crediti = 0; // deposit already paid
    QList<RigaDocumento> righe;
    QList<RigaIva> iva;
};

// The workstation's receipt settings and the company currency's decimals.
struct OpzioniScontrino {
    bool testoCodice = false; // InformazioniScontrino = "Codice": the code instead of the description
    bool idScontrino = false; // the transaction line
    int decimali = 2;         // DIVISE.Decimali of the company currency (0 when it has none)
    QVariant repartoStandard; // IVA.Reparto of AliquotaIvaStandard, for deposit lines
};

// ---- Field encodings ---------------------------------------------------------------------------

// Rounded to the currency's decimals, written with exactly that many and no separator, without
// leading zeros (12.5 -> "1250" with two decimals, 12 -> "12" with none).
QString ImportoCifre(double valore, int decimali);
// As above with a point before the decimals ("12.50").
QString ImportoPunto(double valore, int decimali);
// The value x 100 rounded to a whole number, in `cifre` digits with leading zeros.
QString Centesimi(double valore, int cifre);
// The value x 100 rounded to a whole number, at least two digits.
QString CentesimiLiberi(double valore);
// Up to two decimals, only those that are not zero, a point as separator ("2.5", "3").
QString NumeroBreve(double valore);
// A discount: up to two decimals, a point, no zero before the point (".5", "10").
QString Sconto(double valore);

// Colli x Confezione rounded to four decimals.
double Quantita(const RigaDocumento &riga);
// The department of a line: IVA.Reparto as a number, 1 when empty or not a number.
int Reparto(const QVariant &reparto);
// The department total of a VAT row: ImponibileNetto + Imposta rounded to four decimals.
double TotaleReparto(const RigaIva &riga);

// ---- Receipts of a document --------------------------------------------------------------------

// "IBM Entry 01": the lines written one after the other to the serial port, without line ends.
// Empty (nothing to send) when not confirmed or when no sale line was collected.
QList<QByteArray> RigheIbm(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                           bool analitico);
// "SID Smart", "Host System", "DITRON DS-280": the lines of the command file (without line ends).
QStringList RigheSid(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                     bool analitico);
QStringList RigheHost(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                      bool analitico);
QStringList RigheDitron(const DocumentoScontrino &doc, const OpzioniScontrino &opzioni, bool confermato,
                        bool analitico);

// ---- Receipts of a deposit ---------------------------------------------------------------------

// "IBM Entry 01": the deposit line and the closing.
QList<QByteArray> RigheAccontoIbm(double importo, const QVariant &repartoStandard);
// "Host System": the one line of the command file.
QString RigaAccontoHost(double importo);

// A command file: every line in the Windows code page followed by carriage return and line feed.
QByteArray FileComandi(const QStringList &righe);

} // namespace pos
