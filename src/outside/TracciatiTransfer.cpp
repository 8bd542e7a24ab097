/*
 * Turns sales documents into the fixed-width text files that manufacturers accept, with one writer
 * function per layout. LeggiDocumentoTransfer loads a document with the codes the manufacturer
 * uses for the customer, and TracciatoTransfer picks the writer from kTracciati by the type name
 * and returns paths with contents, writing nothing to disk itself. Each writer chains calls on a
 * Record, which remembers a value that does not fit until Chiudi throws, so one bad field refuses
 * the whole set of files. CercaTransfer and RigheRiepilogo only query, for the list of documents
 * with its totals and for the lines of one document.
 */
#include "outside/TracciatiTransfer.h"

#include "outside/FileEsterni.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace outside {

namespace {

using Writer = void (*)(const Mandante &, const QList<DocumentoTransfer> &, QList<QByteArray> &);

// The date parts as the layouts take them from "dd/mm/yyyy".
struct Data {
    // The parts are cut from the text by position: 5 March 2024 is "05/03/2024" and gives
    // "240305", "20240305" or "05032024". The date must be valid, because an invalid one formats
    // as empty text and its parts would take no room in the record.
    explicit Data(const QDate &d) : testo(d.toString(QStringLiteral("dd/MM/yyyy"))) {}
    QString yymmdd() const { return testo.mid(8, 2) + testo.mid(3, 2) + testo.left(2); }
    QString yyyymmdd() const { return testo.mid(6, 4) + testo.mid(3, 2) + testo.left(2); }
    QString ddmmyyyy() const { return testo.left(2) + testo.mid(3, 2) + testo.mid(6, 4); }
    QString yyyy() const { return testo.mid(6, 4); }
    QString testo;
};

// A record and the document (and line) it belongs to, so that a value wider than its field names
// them and the field: a manufacturer reading a cut code would book another article or customer.
class Record {
public:
    // Keeps references to the document and the line, so a Record must not outlive them; the
    // writers build it and close it within a single expression.
    explicit Record(const DocumentoTransfer &d) : m_documento(d) {}
    Record(const DocumentoTransfer &d, const RigaTransfer &r) : m_documento(d), m_riga(&r) {}

    // A code written whole: a wider one refuses the file.
    Record &Codice(const QString &valore, int larghezza, const QString &campo)
    {
        // A value that is too wide does not throw here. The inner record notes the field and
        // Chiudi raises the error, so the chain always runs to its end.
        m_record.Code(valore, larghezza, campo);
        return *this;
    }
    // A description, cut to its field.
    Record &Testo(const QString &valore, int larghezza)
    {
        m_record.Text(valore, larghezza);
        return *this;
    }
    Record &Cifre(qint64 valore, int larghezza, const QString &campo)
    {
        m_record.Digits(valore, larghezza, campo);
        return *this;
    }
    // A quantity × 10^decimali, rounded, with leading zeros; a return line's negative quantity
    // keeps its minus in the field's first position.
    Record &Quantita(double valore, int decimali, int larghezza, const QString &campo)
    {
        // The scaled number carries no decimal point: 2.5 with 3 decimals in a field of 9 is 2500,
        // written "000002500".
        const std::optional<qint64> n = RoundedToUnits(valore, decimali);
        if (!n) {
            Rifiuta(campo);
            // Zeros fill the field so that the record keeps its width, although Chiudi will refuse
            // it anyway.
            m_record.Fill('0', larghezza);
            return *this;
        }
        m_record.Signed(*n, larghezza, campo);
        return *this;
    }
    // The quantity with `interi` digits, the separator and `decimali` decimals.
    Record &Decimale(double valore, int interi, QChar separatore, int decimali, const QString &campo)
    {
        // Ten to the power of decimali. For 12.5 with 7 digits, a point and 2 decimals, n is 1250,
        // split by 100 into 12 and 50, which gives "0000012.50".
        qint64 scala = 1;
        for (int i = 0; i < decimali; ++i)
            scala *= 10;
        // A quantity that cannot be rounded becomes -1 and so falls into the refusal of negative
        // numbers below.
        const qint64 n = RoundedToUnits(valore, decimali).value_or(-1);
        const QString intera = QString::number(std::llabs(n) / scala);
        // This format has no place for a sign, so a negative quantity is refused, unlike in
        // Quantita; so is a whole part with more digits than interi.
        if (n < 0 || intera.size() > interi) Rifiuta(campo);
        m_record.Code(intera.rightJustified(interi, u'0').right(interi) + separatore +
                          QString::number(std::llabs(n) % scala).rightJustified(decimali, u'0'),
                      interi + 1 + decimali, campo);
        return *this;
    }
    Record &Spazi(int n)
    {
        m_record.Fill(' ', n);
        return *this;
    }
    Record &Fisso(const QString &testo)
    {
        // The width is the text's own length, so nothing is padded or checked. The caller must
        // pass exactly as many characters as the layout reserves.
        m_record.Code(testo, int(testo.size()), testo);
        return *this;
    }

    QByteArray Chiudi() const
    {
        // A refusal noted by Rifiuta is reported before an overflow noted by the inner record,
        // even if the overflow came earlier in the chain.
        const QString campo = !m_campo.isEmpty() ? m_campo : m_record.Overflow();
        if (campo.isEmpty()) return m_record.Bytes() + "\r\n";
        const QString documento = QStringLiteral("documento n.%1 del %2")
                                      .arg(m_documento.numDoc)
                                      .arg(m_documento.dataDoc.toString(QStringLiteral("dd/MM/yyyy")));
        // With a line the message names the article and its document; a header record can name the
        // document alone.
        if (m_riga)
            throw FileEsternoRifiutato(io::FieldTooWide(
                campo, QStringLiteral("dell'articolo %1 del %2").arg(m_riga->idFor, documento)));
        throw FileEsternoRifiutato(io::FieldTooWide(campo, QStringLiteral("del ") + documento));
    }

private:
    void Rifiuta(const QString &campo)
    {
        // Only the first refused field is kept, since the message names one.
        if (m_campo.isEmpty()) m_campo = campo;
    }

    const DocumentoTransfer &m_documento;
    const RigaTransfer *m_riga = nullptr;
    io::FixedRecord m_record;
    // Empty as long as no quantity has been refused.
    QString m_campo;
};

// These names reach the user inside the message of a refused file, so they are worded as the
// fields the user knows.
const QString kNumero = QStringLiteral("numero documento");
const QString kQuantita = QStringLiteral("quantità");
const QString kColli = QStringLiteral("colli");
const QString kCodice = QStringLiteral("codice ditta");
const QString kArticolo = QStringLiteral("codice articolo");
const QString kConsegna = QStringLiteral("codice consegna");
const QString kFattura = QStringLiteral("codice fattura");
const QString kNegozio = QStringLiteral("punto vendita");
const QString kMisura = QStringLiteral("unità di misura");

// One record of 72 characters per line, with no header. The quantity is in thousandths, so 2
// pieces read "000002000", and lines at zero or below are left out.
void Plada(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            file[0] += Record(d, r)
                           .Spazi(3)
                           .Cifre(d.numDoc, 5, kNumero)
                           .Codice(m.idCli, 6, kCodice)
                           .Codice(d.consegna, 6, kConsegna)
                           .Fisso(r.omaggio ? QStringLiteral("S") : QStringLiteral("V"))
                           .Codice(r.idFor, 13, kArticolo)
                           .Spazi(2)
                           .Quantita(r.qnt, 3, 9, kQuantita)
                           .Fisso(Data(d.dataDoc).yyyymmdd())
                           .Spazi(19)
                           .Chiudi();
        }
}

// A header of type 1 and its lines of type 2 go into the same file, and both are 40 characters
// wide. Each line repeats the document number, which ties it to its header.
void Bonduelle(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti) {
        // Written before the lines are examined, so a document whose lines are all skipped still
        // leaves its header.
        file[0] += Record(d)
                       .Fisso(QStringLiteral("1"))
                       .Codice(m.idCli, 8, kCodice)
                       .Codice(d.consegna, 8, kConsegna)
                       .Cifre(d.numDoc, 6, kNumero)
                       .Fisso(Data(d.dataDoc).yymmdd())
                       .Spazi(11)
                       .Chiudi();
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            file[0] += Record(d, r)
                           .Fisso(QStringLiteral("2"))
                           .Cifre(d.numDoc, 6, kNumero)
                           .Codice(r.idFor, 20, kArticolo)
                           .Quantita(r.qnt, 0, 8, kQuantita)
                           .Fisso(QStringLiteral("PZ"))
                           .Spazi(3)
                           .Chiudi();
        }
    }
}

// The record is 76 characters plus the length of the VAT number, which goes in unpadded, so every
// field after it moves when that length changes: with 11 characters the record is 87 wide.
void Gis(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            file[0] += Record(d, r)
                           .Fisso(QStringLiteral("02"))
                           .Fisso(m.partitaIva) // as stored, whatever its length
                           .Fisso(QStringLiteral("*"))
                           .Spazi(9)
                           .Fisso(QStringLiteral("*"))
                           .Spazi(10)
                           .Codice(d.consegna, 10, kConsegna)
                           .Fisso(QStringLiteral("B"))
                           .Cifre(d.numDoc, 5, kNumero)
                           .Fisso(Data(d.dataDoc).ddmmyyyy())
                           .Codice(r.idFor, 13, kArticolo)
                           .Quantita(r.qnt, 0, 9, kQuantita)
                           .Spazi(4)
                           .Fisso(QStringLiteral("UV"))
                           .Fisso(r.omaggio ? QStringLiteral("*") : QStringLiteral(" "))
                           .Chiudi();
        }
}

// Each record is 46 characters wide and carries the document date in two consecutive fields.
void Agritech(const Mandante &, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            // The filter looks at the pieces while the field written below holds the packages,
            // colli; the two differ whenever a package contains more than one piece.
            if (r.qnt <= 0) continue;
            const QString data = Data(d.dataDoc).yymmdd();
            file[0] += Record(d, r)
                           .Cifre(d.numDoc, 10, kNumero)
                           .Fisso(data)
                           .Fisso(data)
                           .Codice(d.consegna, 10, kConsegna)
                           .Codice(r.idFor, 6, kArticolo)
                           .Quantita(r.colli, 0, 6, kColli)
                           .Fisso(r.omaggio ? QStringLiteral("OM") : QStringLiteral("  "))
                           .Chiudi();
        }
}

// Headers go to the first file and lines to the second, 100 and 55 characters wide. Both start
// with the customer code, the date and the document number, which let the lines be matched to
// their header.
void Valsoia(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti) {
        const QString data = Data(d.dataDoc).yymmdd();
        file[0] += Record(d)
                       .Fisso(QStringLiteral("01"))
                       .Codice(m.idCli, 6, kCodice)
                       .Fisso(data)
                       .Cifre(d.numDoc, 6, kNumero)
                       .Fisso(QStringLiteral("001E"))
                       .Codice(d.consegna, 6, kConsegna)
                       .Codice(d.consegna, 6, kConsegna)
                       .Codice(d.fatturazione, 6, kFattura)
                       .Fisso(data)
                       .Cifre(d.numDoc, 6, kNumero)
                       .Spazi(46)
                       .Chiudi();
        // No line is skipped here, because the number comes from the position and the last
        // position carries the "E". With three lines they read 001, 002 and 003, and the third is
        // marked; a filter on the quantity would leave gaps or lose the mark.
        for (int n = 0; n < d.righe.size(); ++n) {
            const RigaTransfer &r = d.righe.at(n);
            file[1] += Record(d, r)
                           .Fisso(QStringLiteral("02"))
                           .Codice(m.idCli, 6, kCodice)
                           .Fisso(data)
                           .Cifre(d.numDoc, 6, kNumero)
                           .Cifre(n + 1, 3, QStringLiteral("numero riga"))
                           .Fisso(n + 1 == d.righe.size() ? QStringLiteral("E") : QStringLiteral(" "))
                           .Codice(d.consegna, 6, kConsegna)
                           .Codice(r.idFor, 5, kArticolo)
                           .Quantita(r.qnt, 0, 5, kQuantita)
                           .Fisso(QStringLiteral("0000000"))
                           .Fisso(r.commentoIva.left(1).leftJustified(1))
                           .Spazi(7)
                           .Chiudi();
        }
    }
}

// Headers and lines go to separate files, 48 and 33 characters wide, matched by the customer code
// and the document number at the start of both.
void Milkon(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti) {
        const QString data = Data(d.dataDoc).yyyymmdd();
        // After the full customer code its second and third characters are written again on their
        // own: "123" gives "23". A code of one character gives two spaces, so the width holds.
        file[0] += Record(d)
                       .Codice(m.idCli, 3, kCodice)
                       .Cifre(d.numDoc, 6, kNumero)
                       .Fisso(data)
                       .Codice(d.consegna, 6, kConsegna)
                       .Fisso(QStringLiteral("0 "))
                       .Fisso(m.idCli.mid(1, 2).leftJustified(2))
                       .Spazi(13)
                       .Fisso(data)
                       .Chiudi();
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            // The quantity takes 10 characters, with its point written out: 12.5 reads
            // "0000012.50".
            file[1] += Record(d, r)
                           .Codice(m.idCli, 3, kCodice)
                           .Cifre(d.numDoc, 6, kNumero)
                           .Fisso(r.omaggio ? QStringLiteral("2") : QStringLiteral("0"))
                           .Codice(r.idFor, 6, kArticolo)
                           .Decimale(r.qnt, 7, u'.', 2, kQuantita)
                           .Fisso(QStringLiteral("0000000"))
                           .Chiudi();
        }
    }
}

// One record of 168 characters per line with no header, so the customer's codes are repeated on
// each. The quantity takes 15 characters, 12.5 being "00000000012,500", and the date appears twice
// in full besides the year alone.
void Regnoli(const Mandante &, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            const Data data(d.dataDoc);
            file[0] += Record(d, r)
                           .Fisso(r.omaggio ? QStringLiteral("4") : QStringLiteral("1"))
                           .Codice(d.consegna, 6, kConsegna)
                           .Codice(d.consegna, 6, kConsegna)
                           .Codice(d.fatturazione, 6, kFattura)
                           .Codice(r.idFor, 15, kArticolo)
                           .Testo(r.descriz, 30)
                           // The workstation's separator, which is the Italian comma.
                           .Decimale(r.qnt, 11, u',', 3, kQuantita)
                           .Fisso(data.yyyy())
                           .Spazi(2)
                           .Cifre(d.numDoc, 7, kNumero)
                           .Fisso(data.ddmmyyyy())
                           .Spazi(60)
                           .Fisso(data.ddmmyyyy())
                           .Chiudi();
        }
}

// A single header opens the file and states how many lines follow, so the lines are counted in a
// first loop and written in a second. Both loops must select the same lines, those above zero, or
// the count would not match the file.
void Gelma(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    int righe = 0;
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe)
            if (r.qnt > 0) ++righe;
    // The header needs a first and a last document; without any the content stays empty.
    if (documenti.isEmpty()) return;
    // The two dates are those of the first and the last document in the list, so they bound the
    // period only if the caller passes the documents in date order. A field too wide here is
    // reported under the first document.
    file[0] += Record(documenti.first())
                   .Fisso(QStringLiteral("DDT"))
                   .Codice(m.idCli, 15, kCodice)
                   .Cifre(righe, 9, QStringLiteral("numero righe"))
                   .Fisso(Data(documenti.first().dataDoc).yyyymmdd())
                   .Fisso(Data(documenti.last().dataDoc).yyyymmdd())
                   .Chiudi();
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            // The packages are written twice, in thousandths and as a whole number: 3 gives
            // "000000003000" and then "00003". The pieces serve only to decide whether the line is
            // written.
            file[0] += Record(d, r)
                           .Cifre(d.numDoc, 6, kNumero)
                           .Spazi(2)
                           .Fisso(Data(d.dataDoc).yyyymmdd())
                           .Codice(d.fatturazione, 15, kFattura)
                           .Codice(d.consegna, 5, kConsegna)
                           .Codice(r.idFor, 20, kArticolo)
                           .Spazi(20)
                           .Quantita(r.colli, 3, 12, kColli)
                           .Quantita(r.colli, 0, 5, kColli)
                           .Chiudi();
        }
}

// One record per line with no header. The document number goes in as text through Codice, not as
// digits. A blank billing code is replaced by the delivery code, and the field name changes with
// it, so that a refusal names the code that was really written.
void Unilever(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            file[0] += Record(d, r)
                           .Codice(m.idCli, 10, kCodice)
                           .Fisso(QStringLiteral("00130001"))
                           .Codice(QString::number(d.numDoc), 16, kNumero)
                           .Fisso(Data(d.dataDoc).yyyymmdd())
                           .Codice(d.consegna, 10, kConsegna)
                           .Codice(d.fatturazione.trimmed().isEmpty() ? d.consegna : d.fatturazione, 10,
                                   d.fatturazione.trimmed().isEmpty() ? kConsegna : kFattura)
                           .Spazi(43)
                           .Codice(r.idFor, 18, kArticolo)
                           .Quantita(r.qnt, 0, 8, kQuantita)
                           .Chiudi();
        }
}

// Headers and lines share one file and are both 128 characters wide. The lines carry no document
// number; the sequence number in the last five characters, equal on a header and its lines, joins
// them.
void Emmi(const Mandante &m, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    // Counts the documents of this file from 1 and restarts at each call, so it does not identify
    // a document across files.
    int sequenza = 0;
    const QString kSequenza = QStringLiteral("progressivo documento");
    for (const DocumentoTransfer &d : documenti) {
        ++sequenza;
        file[0] += Record(d)
                       .Fisso(QStringLiteral("01"))
                       .Spazi(17)
                       .Cifre(d.numDoc, 6, kNumero)
                       .Fisso(Data(d.dataDoc).yymmdd())
                       .Codice(m.idCli, 15, kCodice)
                       .Spazi(1)
                       .Codice(d.consegna, 15, kConsegna)
                       .Spazi(31)
                       .Fisso(QStringLiteral("BE"))
                       .Spazi(28)
                       .Cifre(sequenza, 5, kSequenza)
                       .Chiudi();
        // Lines at zero and returns are written too. With two decimals in a field of 7, a return
        // of 1.5 is -150 and reads "-000150".
        for (const RigaTransfer &r : d.righe)
            file[0] += Record(d, r)
                           .Fisso(QStringLiteral("02"))
                           .Spazi(5)
                           .Codice(r.idFor, 12, kArticolo)
                           .Spazi(3)
                           .Testo(r.descriz, 30)
                           .Codice(r.idMis, 2, kMisura)
                           .Quantita(r.qnt, 2, 7, kQuantita)
                           .Spazi(26)
                           .Fisso(QStringLiteral("1"))
                           .Spazi(35)
                           .Cifre(sequenza, 5, kSequenza)
                           .Chiudi();
    }
}

// One record per line, including those at zero and the returns, whose minus takes the first of the
// quantity's 9 positions. The last character tells free goods, "O", from sold ones, "V".
void Stuffer(const Mandante &, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe)
            file[0] += Record(d, r)
                           .Codice(d.consegna, 5, kConsegna)
                           .Codice(d.fatturazione, 5, kFattura)
                           .Spazi(2)
                           .Codice(QString::number(d.numDoc), 8, kNumero)
                           .Spazi(8)
                           .Fisso(Data(d.dataDoc).yymmdd())
                           .Fisso(QStringLiteral("0000"))
                           .Spazi(3)
                           .Codice(r.idFor, 6, kArticolo)
                           .Quantita(r.qnt, 2, 9, kQuantita)
                           .Fisso(QStringLiteral("00000000000000000"))
                           .Fisso(r.omaggio ? QStringLiteral("O") : QStringLiteral("V"))
                           .Chiudi();
}

// One record of 50 characters per line. The customer field holds the billing code or, when that is
// blank, the store of the document, and the name used in a refusal follows the choice.
void Fini(const Mandante &, const QList<DocumentoTransfer> &documenti, QList<QByteArray> &file)
{
    for (const DocumentoTransfer &d : documenti)
        for (const RigaTransfer &r : d.righe) {
            if (r.qnt <= 0) continue;
            file[0] += Record(d, r)
                           .Cifre(d.numDoc, 8, kNumero)
                           .Fisso(Data(d.dataDoc).yymmdd())
                           .Codice(d.fatturazione.trimmed().isEmpty() ? d.negozio : d.fatturazione, 10,
                                   d.fatturazione.trimmed().isEmpty() ? kNegozio : kFattura)
                           .Fisso(r.omaggio ? QStringLiteral("Z") : QStringLiteral("V"))
                           .Codice(r.idFor, 5, kArticolo)
                           .Quantita(r.qnt, 2, 9, kQuantita)
                           .Spazi(11)
                           .Chiudi();
        }
}

// Describes one layout. The value of files sizes the list the writer receives, so it must cover
// every index the writer uses: a function that fills file[1] needs 2 here.
struct Tracciato {
    const char *nome;
    Writer scrivi;
    int files;
};

// The names are compared exactly with the type stored for the manufacturer, so they must keep this
// spelling, "Bonduell" included. A new layout needs its function and an entry here; one with two
// files also needs its rule in SecondoFile, where any type but "Valsoia" gets the "DET" name.
const Tracciato kTracciati[] = {
    {"Plada", Plada, 1},       {"Bonduell", Bonduelle, 1}, {"Gis", Gis, 1},         {"Agritech", Agritech, 1},
    {"Valsoia", Valsoia, 2},   {"Milkon", Milkon, 2},      {"Regnoli", Regnoli, 1}, {"Gelma", Gelma, 1},
    {"Unilever", Unilever, 1}, {"Emmi", Emmi, 1},          {"Stuffer", Stuffer, 1}, {"Fini", Fini, 1},
};

// The second file: "Valsoia" replaces the path's last character with "D", "Milkon" the three
// characters before its last eight with "DET".
QString SecondoFile(const QString &tipo, const QString &path)
{
    QString secondo = path;
    // "ORDINI.TXT" becomes "ORDINI.TXD". The empty path is handled apart because chopped must not
    // remove more characters than there are.
    if (tipo == QLatin1String("Valsoia")) return secondo.isEmpty() ? secondo : secondo.chopped(1) + u'D';
    // "TES0001.TXT" has 11 characters, so the three from position 0 are replaced and the result is
    // "DET0001.TXT". In a shorter path only what stands before the last eight characters is
    // replaced, and with eight or fewer "DET" is simply put in front.
    const qsizetype da = std::max<qsizetype>(0, secondo.size() - 11);
    return secondo.replace(da, std::min<qsizetype>(3, std::max<qsizetype>(0, secondo.size() - 8)),
                           QStringLiteral("DET"));
}

} // namespace

// Built from kTracciati on the first call and then shared, so the names offered are exactly those
// TracciatoTransfer can handle, in the order of the table.
const QStringList &TipiTransfer()
{
    static const QStringList tipi = [] {
        QStringList t;
        for (const Tracciato &tracciato : kTracciati)
            t << QLatin1String(tracciato.nome);
        return t;
    }();
    return tipi;
}

QList<io::OutputFile> TracciatoTransfer(const Mandante &mandante, const QList<DocumentoTransfer> &documenti)
{
    for (const Tracciato &t : kTracciati) {
        if (mandante.tipoOrdine != QLatin1String(t.nome)) continue;
        // One empty content per file, in place before the writer runs, because the writers append
        // by index.
        QList<QByteArray> contenuti(t.files);
        // A refused field throws out of here, so the caller receives either all the files or none.
        t.scrivi(mandante, documenti, contenuti);
        // The file is returned even when its content is empty, as happens without documents.
        QList<io::OutputFile> files{{mandante.pathOrdine, contenuti.at(0)}};
        if (t.files == 2)
            files.append({SecondoFile(mandante.tipoOrdine, mandante.pathOrdine), contenuti.at(1)});
        return files;
    }
    // Reached when no entry of the table has this name, an empty type included.
    throw FileEsternoRifiutato(QStringLiteral("Tracciato ") + mandante.tipoOrdine +
                               QStringLiteral(" non gestito."));
}

// Runs two queries over the same period, manufacturer and document type: one row per document,
// then one total over their lines. In both, only lines whose VAT code has riepilogo 'S' take part.
RicercaTransfer CercaTransfer(db::Database &main, int codFor, const QString &tipo, const QDate &inizio,
                              const QDate &fine)
{
    RicercaTransfer ricerca;
    // Both statements bind this one list by position, so their placeholders must stay in the same
    // order: from, to, manufacturer, type. The last day is compared at its midnight, which
    // includes documents dated without a time.
    const QVariantList parametri{inizio.startOfDay(), fine.startOfDay(), codFor, tipo};
    QSqlQuery documenti = main.Run(
        QStringLiteral(
            "select "
            "f.datadoc,f.numdoc,f.serieprima,f.protocollo,f.documento,f.puntovendita,c.cod_cli,c.id_cli,"
            "c.nominativo,count(*) as qnt,f.inoltrato from clienti c,magazzino m,listfor l,fatture f,iva i "
            "where f.soggetto='Clienti' and f.serieprima=m.serieprima and f.codice=c.cod_cli and "
            "f.datadoc>=? and f.datadoc<=? and m.codicearticolo=l.cod_art and m.codiceprodotto=l.cod_alt "
            "and m.cod_iva=i.cod_iva and i.riepilogo='S' and l.cod_for=? and f.documento=? group by "
            "f.datadoc,f.numdoc,f.serieprima,f.puntovendita,c.cod_cli,c.id_cli,c.nominativo,f.protocollo,"
            "f.documento,f.inoltrato order by f.datadoc,f.numdoc"),
        parametri);
    while (db::Avanti(documenti)) {
        DocumentoTrovato d;
        d.dataDoc = documenti.value(0).toDate();
        d.numDoc = documenti.value(1).toInt();
        d.serieprima = documenti.value(2).toInt();
        d.protocollo = documenti.value(3).toInt();
        d.documento = documenti.value(4).toString();
        d.nominativo = documenti.value(8).toString();
        // The number of matching lines in the document, not a quantity of goods.
        d.qnt = documenti.value(9).toInt();
        d.inoltrato = documenti.value(10).toString();
        ricerca.documenti << d;
    }
    documenti.finish();
    // The four discounts apply one after the other: 100 less 10% and then 5% is 100 × 0.90 × 0.95
    // = 85.50, not 85. The value of free goods is then subtracted and the rate applied. Only lines
    // with calcola 'S' count here, so vendite can be lower than the sum of the documents' own
    // counts.
    QSqlQuery totali = main.Run(
        QStringLiteral(
            "select cast(sum(((((((m.colli*m.confezione*m.unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/"
            "100))*(1-m.sc4/100))-m.valoreomaggioie)*d.cambio) as numeric(15,2)) as valore,count(*) as qnt "
            "from fatture f,clienti c,magazzino m,listfor l,divise d,iva i where f.soggetto='Clienti' and "
            "f.codice=c.cod_cli and f.serieprima=m.serieprima and m.cod_iva=i.cod_iva and f.datadoc>=? and "
            "f.datadoc<=? and m.codicearticolo=l.cod_art and m.codiceprodotto=l.cod_alt and l.cod_for=? and "
            "f.documento=? and m.divisa=d.div and m.calcola='S' and i.riepilogo='S'"),
        parametri);
    // A sum without grouping gives one row even when nothing matches; its null value then reads as
    // 0 and the count is 0.
    if (db::Avanti(totali)) {
        ricerca.valore = totali.value(0).toDouble();
        ricerca.vendite = totali.value(1).toInt();
    }
    return ricerca;
}

// Lists the lines of one document in their stored order, each with the manufacturer's code for the
// article or, when there is none, the company's own.
QList<RigaRiepilogo> RigheRiepilogo(db::Database &main, int serieprima, int codFor)
{
    QList<RigaRiepilogo> righe;
    QSqlQuery &q = main.CachedRead(QStringLiteral(
        "select coalesce((select first 1 l.id_for from listfor l where l.cod_art=a.cod_art and l.cod_for=?),"
        "a.id_art),a.descriz,(m.colli*m.confezione) as qnt from magazzino m,articoli a,iva i where "
        "m.codicearticolo=a.cod_art and m.cod_iva=i.cod_iva and i.riepilogo='S' and m.serieprima=? order by "
        "m.seriemag"));
    // The manufacturer comes first because its placeholder stands in the select list, ahead of the
    // one for the document.
    db::Exec(q, {codFor, serieprima});
    while (db::Avanti(q))
        righe << RigaRiepilogo{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    q.finish();
    return righe;
}

// Gathers what the writers need in three steps: the document and its customer, the codes under
// which the manufacturer knows that customer, and the lines. The second step depends on the store
// found in the first, so the order matters.
DocumentoTransfer LeggiDocumentoTransfer(db::Database &main, int serieprima, int codFor)
{
    DocumentoTransfer d;
    d.serieprima = serieprima;
    QSqlQuery &documento = main.CachedRead(QStringLiteral(
        "select f.numdoc,f.datadoc,f.puntovendita,c.cod_cli,c.id_cli from fatture f,clienti c where "
        "f.codice=c.cod_cli and f.serieprima=?"));
    db::Exec(documento, {serieprima});
    // Also thrown when the document exists but its customer does not, because the query joins the
    // two.
    if (!db::Avanti(documento)) throw std::runtime_error("documento non trovato");
    d.numDoc = documento.value(0).toInt();
    d.dataDoc = documento.value(1).toDate();
    d.negozio = documento.value(2).toString().trimmed();
    const int codCli = documento.value(3).toInt();
    const QString idCli = documento.value(4).toString();
    documento.finish();

    // A document without a store takes the first one listed for the customer in coditte. The
    // lookup ignores the manufacturer, so the store found may have no codes for this one. If the
    // customer has no row at all the store stays empty.
    if (d.negozio.isEmpty()) {
        QSqlQuery &primo = main.CachedRead(
            QStringLiteral("select first 1 id_cli from coditte where cod_cli=? order by id_cli,fornitore"));
        db::Exec(primo, {codCli});
        if (db::Avanti(primo)) d.negozio = primo.value(0).toString();
        primo.finish();
    }
    // The codes depend on the customer, the store and the manufacturer together, so one customer
    // can have different codes for each store.
    QSqlQuery &codici = main.CachedRead(QStringLiteral(
        "select cod_ditta,cod_fatt from coditte where cod_cli=? and id_cli=? and fornitore=?"));
    db::Exec(codici, {codCli, d.negozio, codFor});
    if (db::Avanti(codici)) {
        // These may be blank when the row exists but a code was not filled in, since the fallback
        // below covers only a missing row. This is the case Unilever and Fini handle by testing
        // the billing code themselves.
        d.consegna = codici.value(0).toString();
        d.fatturazione = codici.value(1).toString();
    } else {
        // With no codes agreed with the manufacturer, the customer's own code serves for both
        // delivery and billing.
        d.consegna = d.fatturazione = idCli;
    }
    codici.finish();

    QSqlQuery &righe = main.CachedRead(QStringLiteral(
        "select a.descriz,(m.colli*m.confezione) as qnt,i.omaggio,m.colli,n.id_mis,i.commento,"
        "coalesce((select first 1 l.id_for from listfor l where l.cod_art=a.cod_art and l.cod_for=?),"
        "a.id_art) from magazzino m,articoli a,iva i,misure n where m.codicearticolo=a.cod_art and "
        "m.cod_iva=i.cod_iva and a.cod_mis=n.cod_mis and i.riepilogo='S' and m.serieprima=? order by "
        "m.seriemag"));
    // As in RigheRiepilogo, the manufacturer's placeholder is in the select list and is bound
    // before the document's.
    db::Exec(righe, {codFor, serieprima});
    while (db::Avanti(righe)) {
        RigaTransfer r;
        r.descriz = righe.value(0).toString();
        // Pieces, computed as packages times pieces per package: 4 packages of 6 give 24 here and
        // 4 in colli. Each writer takes the one its layout asks for.
        r.qnt = righe.value(1).toDouble();
        // Free goods are recognised from the VAT code of the line, not from its price or quantity.
        r.omaggio = righe.value(2).toString() == QLatin1String("S");
        r.colli = righe.value(3).toDouble();
        r.idMis = righe.value(4).toString();
        // Read as bytes and decoded as UTF-8 explicitly. Valsoia writes the first character of
        // this text into its record.
        r.commentoIva = QString::fromUtf8(righe.value(5).toByteArray());
        r.idFor = righe.value(6).toString();
        d.righe << r;
    }
    righe.finish();
    return d;
}

} // namespace outside
