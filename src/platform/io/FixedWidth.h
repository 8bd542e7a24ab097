#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Records of fixed-width fields for the text files that outside programs import, and the
// writing of a set of such files as one step.
namespace io {

// Text in the Windows code page 1252, one byte per character: a character the code page lacks
// becomes "?", so that every field keeps its width.
QByteArray ToWindows1252(const QString &text);

// The text of bytes in the Windows code page 1252 (its five undefined bytes become "?").
QString FromWindows1252(const QByteArray &bytes);

// One record of a fixed-width text file, read by position: columns count from 1, both ends
// included, one byte per character. Positions past the end of the line read as blanks, so a
// short line gives empty fields rather than failing.
class FixedFields {
public:
    explicit FixedFields(const QByteArray &line) : m_line(line) {}
    // The field as it stands, blanks included.
    QString Text(int first, int last) const;
    QString Trimmed(int first, int last) const { return Text(first, last).trimmed(); }
    // A whole number read strictly (platform/core/NumeroEsterno.h): blanks around it, one sign,
    // digits. A blank field (a short line) is 0; nothing when the field holds anything else, so
    // that the reader refuses it by name instead of taking it as 0.
    std::optional<qint64> Integer(int first, int last) const;
    int Length() const { return int(m_line.size()); }
    const QByteArray &Bytes() const { return m_line; }

private:
    QByteArray m_line;
};

// The lines of a text file without their line ends (CR LF or LF). Throws std::runtime_error
// naming the file when it cannot be read.
QList<QByteArray> ReadLines(const QString &path);

// The byte encodings of the fixed-width files: the Windows code page for the outside programs,
// UTF-8 for a peer that reads it.
enum class Encoding { Windows1252, Utf8 };

QByteArray Encode(const QString &text, Encoding encoding);

// The text in the encoding, cut to at most `width` bytes at a character's end: a character is
// never split, so the reader never finds half of one.
QByteArray CutToWidth(const QString &text, int width, Encoding encoding = Encoding::Windows1252);

// One record, built field by field from the left. Each field says what kind of value it holds,
// since the kinds meet a width differently: a code, an identifier, a date or a number that does
// not fit is neither cut nor written longer (the record remembers the first such field and the
// caller refuses it, since an outside program reading a cut code would take it for another one),
// while a descriptive text is cut to its field, as the layouts ask.
class FixedRecord {
public:
    explicit FixedRecord(Encoding encoding = Encoding::Windows1252) : m_encoding(encoding) {}

    // A code (article, customer, supplier, delivery or invoicing code, EAN, VAT number, fiscal
    // code, document number, date...) padded with blanks on the right to `width`. One wider than
    // that, counted in the file's bytes and without the blanks that end it, marks the record as
    // overflowing at `field`.
    FixedRecord &Code(const QString &value, int width, const QString &field);
    // A descriptive text (a name, an address, a city, a description, a note, a free line): cut to
    // `width` bytes of the file's encoding and padded with blanks. It never refuses the record.
    FixedRecord &Text(const QString &value, int width);
    // A whole number right-aligned with leading zeros. A negative number or one with more than
    // `width` digits marks the record as overflowing at `field`.
    FixedRecord &Digits(qint64 value, int width, const QString &field);
    // A whole number that may be negative: as Digits when it is not, otherwise "-" in the field's
    // first position and the digits with leading zeros in the rest. Only digits that do not fit
    // mark the record as overflowing at `field`.
    FixedRecord &Signed(qint64 value, int width, const QString &field);
    // `count` times the character.
    FixedRecord &Fill(char character, int count);
    // Fixed characters as they are.
    FixedRecord &Literal(const char *text);

    const QByteArray &Bytes() const { return m_bytes; }
    int Length() const { return int(m_bytes.size()); }
    // The first field that did not fit; empty when all did.
    const QString &Overflow() const { return m_overflow; }

private:
    void MarkOverflow(const QString &field);

    Encoding m_encoding;
    QByteArray m_bytes;
    QString m_overflow;
};

// The refusal of a file one of whose values is wider than its field: "Impossibile creare il file:
// il campo <field> <record> supera la lunghezza prevista.", where `record` names the row the
// clerk can mend ("del documento Fattura n.3 del 01/12/2026").
QString FieldTooWide(const QString &field, const QString &record);

// A file to write: its full path and its bytes.
struct OutputFile {
    QString path;
    QByteArray content;
};

// A file that could not be written; what() is the user's message naming the path.
class WriteError : public std::runtime_error {
public:
    WriteError(const QString &message, const QString &path)
        : std::runtime_error(message.toStdString()), m_message(message), m_path(path)
    {
    }
    const QString &Message() const { return m_message; }
    const QString &Path() const { return m_path; }

private:
    QString m_message;
    QString m_path;
};

// Writes every file under a temporary name in its own folder, and only when all of them are
// complete renames them over their final names; on any failure the temporary files are removed
// and the files already there stay as they were. Throws WriteError ("Errore durante la
// creazione del file <path>.") with the system's cause in the log.
void WriteFilesTogether(const QList<OutputFile> &files);

} // namespace io
