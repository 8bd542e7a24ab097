/*
 * Checks the calculation functions of app directly, with currencies passed as Divisa values, so
 * that no database or session is needed. The cases cover currency conversion and its number
 * formats, EAN codes, the check of the partita IVA, escape sequences and the text for Code 128
 * barcodes. Most tests run a table of inputs and expected results, with a trace naming the failing
 * row. The tests share only constants, so their order does not matter.
 */
#include "app/Calcoli.h"

#include "platform/db/Error.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using app::Divisa;

// The members are the code, the rate and the number of decimals. An amount is multiplied by the
// rate of its source and divided by that of its target.
const Divisa Lira{QStringLiteral("LIT"), 1936.27, 0};
const Divisa Euro{QStringLiteral("EUR"), 1, 2};
// A target that DIVISE does not hold counts with rate 1 and no decimals.
const Divisa Missing{QStringLiteral("XYZ"), 1, 0};

// Turns text into character codes, so that glyphs outside ASCII can be written as numbers in the
// expected lists and are readable when a comparison fails.
QList<int> Codes(const QString &text)
{
    QList<int> codes;
    for (QChar c : text)
        codes.append(c.unicode());
    return codes;
}

TEST(Calcoli, FormatsFollowTheDecimals)
{
    // The decimals are held between 0 and 9: -2 gives the mask of 0, and 12 that of 9.
    const struct {
        int decimals;
        const char *display;
        const char *edit;
    } cases[] = {
        {3, "###,###,##0.000", "########0.000"},
        {0, "###,###,##0", "########0"},
        {-2, "###,###,##0", "########0"},
        {9, "###,###,##0.000000000", "########0.000000000"},
        {12, "###,###,##0.000000000", "########0.000000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.decimals);
        EXPECT_EQ(app::DisplayMask(c.decimals), QString::fromUtf8(c.display));
        EXPECT_EQ(app::EditMask(c.decimals), QString::fromUtf8(c.edit));
    }
}

TEST(Calcoli, CambiaRoundsToTheTargetDecimalsHalvesAwayFromZero)
{
    const Divisa base{QStringLiteral("B"), 1, 2};
    // Rounding happens once, after the conversion, with the decimals of the target; those of the
    // source play no part, as 99.995 into a currency without decimals shows.
    const struct {
        double amount;
        Divisa from, to;
        double expected;
    } cases[] = {
        {1, Lira, Euro, 1936.27},
        {1, Lira, Missing, 1936},
        {10, Lira, Missing, 19363},                                    // 19362.7
        {10000, Euro, Divisa{QStringLiteral("L2"), 1936.27, 2}, 5.16}, // 5.1645...
        {0.125, base, base, 0.13},                                     // a tie goes up, not to the even 0.12
        {-0.125, base, base, -0.13},
        {2.675, base, base, 2.68}, // rounds the decimal text, not the binary value below it
        {0.0049, base, base, 0},
        {99.995, base, Missing, 100},
        {1, base, Divisa{QStringLiteral("Z"), 1, 20}, 1}, // decimals beyond nine count as nine
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.amount << " " << c.from.div.toStdString() << " -> " << c.to.div.toStdString());
        EXPECT_DOUBLE_EQ(app::Cambia(c.amount, c.from, c.to), c.expected);
    }
}

TEST(Calcoli, Cambia3WritesTheConvertedAmountWithSeparators)
{
    const Divisa base{QStringLiteral("B"), 1, 0};
    // The result always has a dot for thousands and a comma for decimals, the reverse of the
    // masks, where the comma groups and the point separates.
    EXPECT_EQ(app::Cambia3(1234567.891, base, Euro), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(app::Cambia3(1234567.5, base, Missing), QStringLiteral("1.234.568"));
    EXPECT_EQ(app::Cambia3(0.005, base, Euro), QStringLiteral("0,01"));
    EXPECT_EQ(app::Cambia3(1, Lira, Euro), QStringLiteral("1.936,27"));
}

TEST(Calcoli, Cambia2RoundsWithTheCallersFormat)
{
    EXPECT_DOUBLE_EQ(app::Cambia2(1, Lira, Euro, QStringLiteral("########0.00")), 1936.27);
    EXPECT_DOUBLE_EQ(app::Cambia2(1, Lira, Euro, QStringLiteral("########0.0")), 1936.3);
    EXPECT_DOUBLE_EQ(app::Cambia2(1, Lira, Euro, QStringLiteral("########0")), 1936);
    // The grouping commas of the mask must not disturb the number that comes back: 1000 * 1936.27
    // is 1936270.
    EXPECT_DOUBLE_EQ(app::Cambia2(1000, Lira, Euro, QStringLiteral("###,###,##0.00")), 1936270);
    EXPECT_DOUBLE_EQ(app::Cambia2(0.125, Euro, Euro, QStringLiteral("0.00")), 0.13);
    // A mask with literal text is refused with an error instead of yielding a number.
    EXPECT_THROW(app::Cambia2(1, Euro, Euro, QStringLiteral("0.00 \"EUR\"")), db::Error);
}

TEST(Calcoli, ConversionIntoAZeroRateFails)
{
    const Divisa zero{QStringLiteral("ZER"), 0, 2};
    EXPECT_THROW(app::Cambia(1, Euro, zero), db::Error);
    EXPECT_THROW(app::Cambia3(1, Euro, zero), db::Error);
    // Only the division by the target rate can fail. A zero rate at the source just multiplies: 5
    // * 0 / 1 = 0.
    EXPECT_DOUBLE_EQ(app::Cambia(5, zero, Euro), 0);
}

TEST(Calcoli, RoundStockKeepsTwoDecimals)
{
    EXPECT_DOUBLE_EQ(app::RoundStock(12.3456), 12.35);
    EXPECT_DOUBLE_EQ(app::RoundStock(-3.004), -3);
    EXPECT_DOUBLE_EQ(app::RoundStock(1234567.891), 1234567.89);
    EXPECT_DOUBLE_EQ(app::RoundStock(0), 0);
}

TEST(Calcoli, EanCheckAcceptsOnlyCodesWithTheirCheckDigit)
{
    // Codes of 13 and 8 digits are accepted, and trailing blanks are ignored. For 9638507 the
    // weights 3 and 1 alternate: 27+6+9+8+15+0+21 = 86, so the check digit is 4.
    for (const char *valid : {"4006381333931", "5901234123457", "96385074", "73513537", "00000000",
                              "8001234000004", "4006381333931  "}) {
        SCOPED_TRACE(valid);
        EXPECT_TRUE(app::EanCheck(QString::fromUtf8(valid)));
    }
    // Besides wrong check digits, these are leading or inner blanks, a letter, and lengths other
    // than 8 and 13. They give false, not an error.
    for (const char *invalid : {"4006381333932", "4006381333930", "96385075", " 96385074", "12345", "",
                                "400638133393", "40063813339311", "4006381A33931", "9638507 4"}) {
        SCOPED_TRACE(invalid);
        EXPECT_FALSE(app::EanCheck(QString::fromUtf8(invalid)));
    }
}

TEST(Calcoli, EanDigitIgnoresTheCheckPosition)
{
    // The last character stands for the check position and does not enter the sum, so codes ending
    // in 0 and in 9 both give 1. Empty text gives 0.
    const struct {
        const char *text;
        int digit;
    } cases[] = {
        {"4006381333930", 1}, {"4006381333939", 1}, {"5901234123450", 7},
        {"96385070", 4},      {"73513530", 7},      {"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::EanDigit(QString::fromUtf8(c.text)), c.digit);
    }
    // Unlike EanCheck, which answers false, EanDigit throws on a character that is not a digit, a
    // leading blank included.
    EXPECT_THROW(app::EanDigit(QStringLiteral("40063813X3930")), db::Error);
    EXPECT_THROW(app::EanDigit(QStringLiteral(" 9638507")), db::Error);
}

TEST(Calcoli, GeneraEanFillsTheBodyWithZeros)
{
    EXPECT_EQ(app::GeneraEAN(QStringLiteral("80012340"), 7), QStringLiteral("8001234000073"));
    // Blanks around the prefix are trimmed, so they don't count towards the twelve digits.
    EXPECT_EQ(app::GeneraEAN(QStringLiteral(" 80012340 "), 7), QStringLiteral("8001234000073"));
    EXPECT_EQ(app::GeneraEAN(QString(), 0), QStringLiteral("0000000000000"));
    EXPECT_EQ(app::GeneraEAN(QStringLiteral("80012340"), 1234), QStringLiteral("8001234012342"));
    // The two extremes of padding: one digit plus an eleven-digit serial fill the body exactly,
    // with a serial too large for 32 bits, while 8001 and 42 need six zeros between them.
    for (const QString &code :
         {app::GeneraEAN(QStringLiteral("2"), 98765432101), app::GeneraEAN(QStringLiteral("8001"), 42)}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(code.size(), 13);
        EXPECT_TRUE(app::EanCheck(code));
    }
}

TEST(Calcoli, GeneraEanRefusesAPrefixAndSerialBeyondTwelveDigits)
{
    // Eight digits plus five make thirteen, one more than the body holds. The code is refused, not
    // shortened, since a cut serial could repeat an earlier code.
    EXPECT_THROW(app::GeneraEAN(QStringLiteral("80012340"), 12345), db::Error);
    EXPECT_THROW(app::GeneraEAN(QStringLiteral("800123400000"), 1), db::Error);
    // Eleven digits plus one fill the twelve exactly and still pass.
    EXPECT_NO_THROW(app::CheckEanLength(QStringLiteral("80012340123"), 1));
    try {
        app::CheckEanLength(QStringLiteral("800123401234"), 1);
        FAIL() << "a twelve-digit prefix leaves no room for the serial";
    } catch (const db::Error &error) {
        // The message has to show the prefix at fault and the limit, so the user can tell which
        // setting to correct.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("800123401234")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("12 cifre")));
    }
}

TEST(Calcoli, PartitaIvaAnswersTrueForAnInvalidNumber)
{
    // For 0123456789 the digits in odd places add up to 20; those in even places, doubled and less
    // 9 when above 9, to 23. The total of 43 needs 7 to reach a multiple of ten.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"01234567897", true},
        {"00743110157", true},
        {"12345678903", true},
        {"01234567890", false}, // wrong check digit
        {"0123456789", false},  // ten characters
        {"", false},
        {"01234567897XYZ", true}, // characters after the eleventh are ignored
        {" 1234567897", true},    // a blank counts as 0 and is not trimmed
        {"0123456789A", false},   // a non-digit check position counts as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(app::PartitaIvaValida(text), c.valid);
        // PartitaIva answers the opposite question: true means the number is invalid, so callers
        // must not read it as a success.
        EXPECT_EQ(app::PartitaIva(text), !c.valid);
    }
}

TEST(Calcoli, SpecialCharExpandsEscapes)
{
    // A backslash takes three decimal digits, so \065 is character 65, 'A'. Values wrap at 256
    // (300 gives 44), but \000 gives 240. An incomplete escape stays as typed, and a doubled
    // backslash becomes one that does not start a new escape.
    const struct {
        const char *text;
        QList<int> codes;
    } cases[] = {
        {"a\\\\b", {'a', '\\', 'b'}},
        {"\\065", {'A'}},
        {"\\199", {199}},
        {"\\300", {300 % 256}},
        {"\\000", {240}},
        {"\\12x", {'\\', '1', '2', 'x'}},
        {"x\\", {'x', '\\'}},
        {"\\\\065", {'\\', '0', '6', '5'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Codes(app::SpecialChar(QString::fromUtf8(c.text))), c.codes);
    }
    // IsNumeric is about a single character, so two digits are refused.
    EXPECT_TRUE(app::IsNumeric(QStringLiteral("7")));
    EXPECT_FALSE(app::IsNumeric(QStringLiteral("a")));
    EXPECT_FALSE(app::IsNumeric(QStringLiteral("77")));
}

TEST(Calcoli, Code128GlyphTable)
{
    const QString glyphs = app::Code128MappingSet();
    // An assertion that ends the test, because the at() calls below need all 106 positions to
    // exist.
    ASSERT_EQ(glyphs.size(), 106);
    // The index is the Code 128 value. Value 0 has a glyph of its own, 1 to 94 lie 32 above their
    // value, and the points checked from 95 on lie 97 above: 95 gives 192, 105 gives 202.
    EXPECT_EQ(glyphs.at(0).unicode(), 204);
    EXPECT_EQ(glyphs.at(1).unicode(), 33);
    EXPECT_EQ(glyphs.at(94).unicode(), 126);
    EXPECT_EQ(glyphs.at(95).unicode(), 192);
    EXPECT_EQ(glyphs.at(102).unicode(), 199);
    EXPECT_EQ(glyphs.at(105).unicode(), 202);
}

TEST(Calcoli, Ean128BuildsStartFnc1PairsCheckAndStop)
{
    // The digits are coded in pairs, and parentheses are dropped. The start and FNC1 contribute
    // 105 + 102 = 207 to the checksum, so the first pair has weight 2. A last single digit is
    // filled up with a zero on its right: in "123" the 3 becomes 30, glyph 62, and 207 + 12*2 +
    // 30*3 = 321 leaves 12, glyph 44.
    const struct {
        const char *text;
        QList<int> codes;
    } cases[] = {
        // 01 01 23 45 67 89 01 28: checksum (207 + 1*2 + 1*3 + 23*4 + ...) mod 103 = 63.
        {"0101234567890128", {202, 199, 33, 33, 55, 77, 99, 121, 33, 60, 95, 203, 205}},
        {"(01)01234567890128", {202, 199, 33, 33, 55, 77, 99, 121, 33, 60, 95, 203, 205}},
        {"123", {202, 199, 44, 62, 44, 203, 205}},
        // An FNC1 escape between elements, a "00" pair (glyph 204) and a final odd digit.
        {"1012\\19921005", {202, 199, 42, 44, 199, 53, 204, 82, 193, 203, 205}},
        {"", {202, 199, 33, 203, 205}}, // checksum 207 mod 103 = 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Codes(app::EAN128(QString::fromUtf8(c.text))), c.codes);
    }
}

} // namespace
