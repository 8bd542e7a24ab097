// Fixed-width records in Windows-1252 and the writing of a set of files as one step.

#include "platform/io/FixedWidth.h"
#include "support/ValoriLimite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(FixedWidth, CodeIsOneBytePerCharacterPaddedAndNeverCut)
{
    struct Case {
        QString value;
        int width;
        QByteArray bytes;
        bool fits;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), 5, "abc  ", true},
        {QStringLiteral("abcd"), 4, "abcd", true},
        // One more than the field: refused, the field keeping its width.
        {QStringLiteral("abcde"), 4, "abcd", false},
        {QString(), 2, "  ", true},
        // Blanks that end a value are padding, not text the field would lose.
        {QStringLiteral("ab   "), 2, "ab", true},
        {QStringLiteral(" ab"), 2, " a", false},
        // An accented letter is one byte of the code page, as the reader counts it.
        {QStringLiteral("Città €"), 7, "Citt\xE0 \x80", true},
        {QStringLiteral("Nicolò"), 5, "Nicol", false},
        // Outside the code page: one "?" each, a surrogate pair included, so the width holds.
        {QStringLiteral("Łódź ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("x"), 7,
         "?\xF3"
         "d? ?x",
         true},
    };
    for (const Case &c : cases) {
        io::FixedRecord record;
        record.Code(c.value, c.width, QStringLiteral("Campo"));
        EXPECT_EQ(record.Bytes(), c.bytes) << qPrintable(c.value);
        EXPECT_EQ(record.Overflow(), c.fits ? QString() : QStringLiteral("Campo")) << qPrintable(c.value);
    }
    io::FixedRecord record;
    record.Code(QStringLiteral("abc"), 2, QStringLiteral("Primo"))
        .Code(QStringLiteral("abc"), 2, QStringLiteral("Secondo"));
    EXPECT_EQ(record.Overflow(), QStringLiteral("Primo")) << "the first field that does not fit is named";
}

// A descriptive text is cut to its field in the file's bytes, never refused, and a character is
// never split: in UTF-8 a letter of two bytes that would cross the field's end is left out whole
// and its place padded.
TEST(FixedWidth, TextIsCutToItsFieldInTheFileBytesWithoutSplittingACharacter)
{
    struct Case {
        QString value;
        int width;
        io::Encoding encoding;
        QByteArray bytes;
    };
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {
        {QStringLiteral("abc"), 5, io::Encoding::Windows1252, "abc  "},
        {QStringLiteral("Società Cooperativa"), 7, io::Encoding::Windows1252, "Societ\xE0"},
        {QStringLiteral("Nicolò"), 5, io::Encoding::Windows1252, "Nicol"},
        {QString(), 3, io::Encoding::Windows1252, "   "},
        // A surrogate pair is one character of the code page ("?"), not two.
        {smile + smile + QStringLiteral("xyz"), 3, io::Encoding::Windows1252, "??x"},
        {QStringLiteral("Caffè"), 5, io::Encoding::Utf8, "Caff "},
        {QStringLiteral("Caffè"), 6, io::Encoding::Utf8, "Caff\xC3\xA8"},
        {QStringLiteral("a") + smile, 4, io::Encoding::Utf8, "a   "},
        {QStringLiteral("a") + smile, 5, io::Encoding::Utf8, "a\xF0\x9F\x98\x80"},
    };
    for (const Case &c : cases) {
        io::FixedRecord record(c.encoding);
        record.Text(c.value, c.width).Literal("|");
        EXPECT_EQ(record.Bytes(), c.bytes + "|") << qPrintable(c.value) << " " << c.width;
        EXPECT_TRUE(record.Overflow().isEmpty()) << qPrintable(c.value);
    }
    // A code in UTF-8 is counted in bytes too, and its kept width is whole characters.
    io::FixedRecord codice(io::Encoding::Utf8);
    codice.Code(QStringLiteral("Caffè"), 5, QStringLiteral("Codice")).Literal("|");
    EXPECT_EQ(codice.Bytes(), "Caff |");
    EXPECT_EQ(codice.Overflow(), QStringLiteral("Codice"));
}

// A negative number keeps its minus in the field's first position, and is refused only when its
// digits do not fit the rest.
TEST(FixedWidth, SignedNumbersCarryTheirMinusInTheFirstPosition)
{
    struct Case {
        qint64 value;
        int width;
        QByteArray bytes;
        bool fits;
    };
    const Case cases[] = {
        {-3, 5, "-0003", true},      {3, 5, "00003", true},
        {0, 3, "000", true},         {-9999, 5, "-9999", true},
        {-10000, 5, "-0000", false}, {99999, 5, "99999", true},
        {-1, 1, "0", false},         {std::numeric_limits<qint64>::min(), 20, "-9223372036854775808", true},
    };
    for (const Case &c : cases) {
        io::FixedRecord record;
        record.Signed(c.value, c.width, QStringLiteral("Quantità"));
        EXPECT_EQ(record.Bytes(), c.bytes) << c.value;
        EXPECT_EQ(record.Overflow(), c.fits ? QString() : QStringLiteral("Quantità")) << c.value;
    }
}

TEST(FixedWidth, DigitsThatDoNotFitMarkTheFirstOverflowingField)
{
    io::FixedRecord record;
    record.Digits(42, 5, QStringLiteral("A")).Digits(99999, 5, QStringLiteral("B"));
    EXPECT_EQ(record.Bytes(), "0004299999");
    EXPECT_TRUE(record.Overflow().isEmpty());
    record.Digits(100000, 5, QStringLiteral("C")).Digits(-1, 3, QStringLiteral("D"));
    EXPECT_EQ(record.Overflow(), QStringLiteral("C"));
    EXPECT_EQ(record.Length(), 18); // every field keeps its width
}

TEST(FixedWidth, FilesAreReplacedTogetherOrNotAtAll)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("UNO")), second = dir.filePath(QStringLiteral("DUE"));
    io::WriteFilesTogether({{first, "vecchio"}});
    io::WriteFilesTogether({{first, "nuovo 1"}, {second, "nuovo 2"}});
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "nuovo 1");
    EXPECT_EQ(b.readAll(), "nuovo 2");
    a.close();

    // The second file cannot be written: the first keeps its content and no temporary is left.
    const QString missing = dir.filePath(QStringLiteral("manca/TRE"));
    try {
        io::WriteFilesTogether({{first, "terzo"}, {missing, "x"}});
        FAIL() << "no error";
    } catch (const io::WriteError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Errore durante la creazione del file %1.").arg(missing));
    }
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "nuovo 1");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("DUE"), QStringLiteral("UNO")}));
}

// Reading back: positions count from 1, past the end of a short line they read as blanks (a
// blank number is 0), a field that is not a whole number reads as nothing, and the code page
// comes back as written.
TEST(FixedWidth, FieldsReadByPositionWithBlanksPastTheEnd)
{
    const io::FixedFields f(io::ToWindows1252(QStringLiteral("AB-0150 12x Città €")));
    struct Case {
        int first, last;
        QString text;
        std::optional<qint64> integer;
    };
    const Case cases[] = {
        {1, 2, QStringLiteral("AB"), {}},        {3, 7, QStringLiteral("-0150"), -150},
        {8, 10, QStringLiteral(" 12"), 12},      {9, 11, QStringLiteral("12x"), {}},
        {13, 19, QStringLiteral("Città €"), {}}, {18, 22, QStringLiteral(" €   "), {}},
        {40, 42, QStringLiteral("   "), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.Text(c.first, c.last), c.text) << c.first;
        EXPECT_EQ(f.Integer(c.first, c.last), c.integer) << c.first;
    }
    EXPECT_EQ(f.Trimmed(40, 42), QString());
}

// The shared edge values as whole-number fields of a line: read as the one reader reads them, a
// blank field as 0.
TEST(FixedWidth, WholeNumberFieldsReadTheEdgeValuesStrictly)
{
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        SCOPED_TRACE(v.testo.toStdString());
        const io::FixedFields f(io::ToWindows1252(QStringLiteral("X") + v.testo.leftJustified(9)));
        const std::optional<qint64> letto = f.Integer(2, 10);
        ASSERT_EQ(letto.has_value(), v.intero.has_value() || v.vuoto);
        if (letto) {
            EXPECT_EQ(double(*letto), v.vuoto ? 0.0 : *v.intero);
        }
    }
}

TEST(FixedWidth, LinesReadWithEitherLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("righe.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("uno\r\ndue\n\r\ntre");
    file.close();
    EXPECT_EQ(io::ReadLines(path), (QList<QByteArray>{"uno", "due", "", "tre"}));
    EXPECT_THROW(io::ReadLines(dir.filePath(QStringLiteral("manca.txt"))), std::runtime_error);
}

} // namespace
