/*
 * Turns text into the bytes of fixed-width records and back, and puts sets of finished files on
 * disk. For reading, ReadLines splits a file into lines and FixedFields picks columns out of one
 * line. For writing, FixedRecord appends each field to the same byte buffer, so the order of the
 * calls is the order of the columns. A value that does not fit still fills exactly its width, and
 * the record only remembers the field's name, so the caller has to ask Overflow() before using the
 * bytes. WriteFilesTogether writes all contents to temporary files before it renames the first
 * one.
 */
#include "platform/io/FixedWidth.h"

#include "platform/core/NumeroEsterno.h"
#include "platform/io/Sostituisci.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace io {

namespace {

Q_LOGGING_CATEGORY(lcFiles, "v2k.io.files")

// 0x80-0x9F of code page 1252; 0 marks the five positions it leaves undefined.
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and 0xA0-0xFF have the same number in Unicode and in the code page; the rest is looked up
// by position. U+2019 stands at index 18 of the table, so it becomes 0x80 + 18 = 0x92.
char Windows1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return char(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == codePoint) return char(0x80 + i);
    return '?';
}

QString ErrorMessage(const QString &path)
{
    return QStringLiteral("Errore durante la creazione del file %1.").arg(path);
}

} // namespace

QByteArray ToWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // UCS-4 joins surrogate pairs, so a character outside the basic plane gives one "?" and not
    // two.
    for (char32_t codePoint : text.toUcs4())
        bytes.append(Windows1252(codePoint));
    return bytes;
}

QString FromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // A plain char may be signed, which would make bytes from 0x80 up negative and break both
        // the comparison and the table index.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0)
            text.append(kHighControls[b - 0x80] != 0 ? QChar(kHighControls[b - 0x80]) : QChar(u'?'));
        else
            text.append(QChar(char16_t(b)));
    }
    return text;
}

QString FixedFields::Text(int first, int last) const
{
    // Columns become a zero-based start and a byte count: columns 3 to 5 give from 2 and width 3,
    // and on the line "ABCD" the result is "CD" and one blank.
    const int from = qMax(1, first) - 1;
    const int width = last - from;
    if (width <= 0) return {};
    QByteArray bytes = from < m_line.size() ? m_line.mid(from, width) : QByteArray();
    bytes.append(QByteArray(width - bytes.size(), ' '));
    return FromWindows1252(bytes);
}

std::optional<qint64> FixedFields::Integer(int first, int last) const
{
    const QString text = Text(first, last);
    // The blank test comes before the strict parser, so a field past the end of the line, which
    // Text returns as spaces, counts as 0.
    if (TestoVuoto(text)) return 0;
    return LeggiIntero(text);
}

QList<QByteArray> ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Impossibile aprire il file %1: %2").arg(path, file.errorString()).toStdString());
    // Empty lines in the middle stay in the list, so positions still match the file's line
    // numbers. An empty file splits into one empty piece, which is removed below, and gives no
    // lines.
    QList<QByteArray> lines = file.readAll().split('\n');
    // The last line end leaves an empty piece, which is no line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QByteArray Encode(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : ToWindows1252(text);
}

QByteArray CutToWidth(const QString &text, int width, Encoding encoding)
{
    QByteArray bytes;
    // Stops at the first character that does not fit, even if a narrower one follows. In UTF-8
    // "caffè" takes 6 bytes, so a width of 5 gives the 4 bytes of "caff"; in Windows-1252 all 5
    // characters fit. The result can therefore be shorter than the width, and callers pad it.
    for (char32_t codePoint : text.toUcs4()) {
        const QByteArray character = Encode(QString::fromUcs4(&codePoint, 1), encoding);
        if (bytes.size() + character.size() > width) break;
        bytes.append(character);
    }
    return bytes;
}

FixedRecord &FixedRecord::Code(const QString &value, int width, const QString &field)
{
    QByteArray bytes = Encode(value, m_encoding);
    // Only the blanks beyond the width are dropped. A space is one byte in both encodings and
    // never part of a longer character, so chopping bytes here cannot split one.
    while (bytes.size() > width && bytes.endsWith(' '))
        bytes.chop(1);
    if (bytes.size() > width) {
        MarkOverflow(field);
        // The field keeps its width so that the rest of the record stays in place; the record is
        // refused anyway.
        bytes = CutToWidth(value, width, m_encoding);
    }
    bytes.append(QByteArray(width - bytes.size(), ' '));
    m_bytes.append(bytes);
    return *this;
}

FixedRecord &FixedRecord::Text(const QString &value, int width)
{
    const QByteArray bytes = CutToWidth(value, width, m_encoding);
    m_bytes.append(bytes);
    m_bytes.append(QByteArray(width - bytes.size(), ' '));
    return *this;
}

// Keeps the first name only. An empty string means that everything fitted, so callers must pass a
// field name that is not empty.
void FixedRecord::MarkOverflow(const QString &field)
{
    if (m_overflow.isEmpty()) m_overflow = field;
}

QString FieldTooWide(const QString &field, const QString &record)
{
    return QStringLiteral("Impossibile creare il file: il campo %1 %2 supera la lunghezza prevista.")
        .arg(field, record);
}

FixedRecord &FixedRecord::Digits(qint64 value, int width, const QString &field)
{
    // This field has no place for a sign: a negative value marks the record and is written as
    // zeros.
    if (value < 0) {
        MarkOverflow(field);
        value = 0;
    }
    const QByteArray digits = QByteArray::number(value);
    // With width 5, 42 becomes "00042". With width 3, 12345 marks the record and leaves its last
    // digits, "345".
    if (digits.size() > width) MarkOverflow(field);
    // An overflowing field keeps its width so that the rest of the record stays in place; the
    // record is refused anyway.
    m_bytes.append(digits.size() >= width ? digits.right(width)
                                          : QByteArray(width - digits.size(), '0') + digits);
    return *this;
}

FixedRecord &FixedRecord::Signed(qint64 value, int width, const QString &field)
{
    if (value >= 0) return Digits(value, width, field);
    // A sign and at least one digit need two positions; a narrower field is filled with zeros to
    // keep its width.
    if (width < 2) {
        MarkOverflow(field);
        return Fill('0', width);
    }
    // The magnitude as an unsigned number: the lowest value has no positive twin.
    const QByteArray digits = QByteArray::number(0 - quint64(value));
    // The sign takes one position. With width 5, -42 becomes "-0042", while -12345 has five digits
    // for four places, so it marks the record and writes "-2345".
    if (digits.size() > width - 1) MarkOverflow(field);
    m_bytes.append('-');
    m_bytes.append(digits.size() >= width - 1 ? digits.right(width - 1)
                                              : QByteArray(width - 1 - digits.size(), '0') + digits);
    return *this;
}

FixedRecord &FixedRecord::Fill(char character, int count)
{
    m_bytes.append(QByteArray(count, character));
    return *this;
}

FixedRecord &FixedRecord::Literal(const char *text)
{
    // The bytes go in without passing through Encode, so the literal must already be in the
    // record's encoding; plain ASCII is the same in both.
    m_bytes.append(text);
    return *this;
}

void WriteFilesTogether(const QList<OutputFile> &files)
{
    std::vector<std::unique_ptr<QTemporaryFile>> written;
    for (const OutputFile &file : files) {
        const QFileInfo target(file.path);
        if (!target.absoluteDir().exists()) {
            qCWarning(lcFiles) << "folder missing:" << target.absolutePath();
            throw WriteError(ErrorMessage(file.path), file.path);
        }
        // The temporary file sits in the target's own folder, so the later rename stays within one
        // file system.
        auto temporary =
            std::make_unique<QTemporaryFile>(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
        // Written data may still be in Qt's buffer, so a full disk can show up only at the flush;
        // both results are needed before the content counts as complete.
        if (!temporary->open() || temporary->write(file.content) != file.content.size() ||
            !temporary->flush()) {
            qCWarning(lcFiles) << "writing" << file.path << "failed:" << temporary->errorString();
            throw WriteError(ErrorMessage(file.path), file.path);
        }
        temporary->close();
        // QTemporaryFile creates its file for the owner alone; without this the renamed file would
        // be unreadable to other accounts.
        temporary->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The vector owns the temporaries until the function ends. If a later file throws, their
        // destructors remove them.
        written.push_back(std::move(temporary));
    }
    // Starts only once every content is written. The first loop adds one temporary per file in
    // order, so the same index serves both lists.
    for (size_t i = 0; i < written.size(); ++i) {
        const QString &path = files.at(qsizetype(i)).path;
        if (!SostituisciFile(written[i]->fileName(), path)) {
            qCWarning(lcFiles) << "renaming to" << path << "failed:" << qt_error_string(errno);
            throw WriteError(ErrorMessage(path), path);
        }
        // The file now belongs to its final name, so the object must no longer remove anything
        // when it is destroyed.
        written[i]->setAutoRemove(false);
    }
}

} // namespace io
