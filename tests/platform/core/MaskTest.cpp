/*
 * Checks number masks in both directions: a double goes through a mask to Italian text, and typed
 * text comes back as a double or as no value. Formatting rounds halves away from zero, groups
 * thousands with dots and writes a decimal comma. A mask may hold up to three sections split by
 * semicolons, for positive, negative and zero values. Reading is strict about where dots may
 * stand, yet it accepts what the grouped mask writes.
 */
#include "platform/core/Mask.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Mask, FormatFloatShowsItalianText)
{
    // The section is chosen after rounding: -0.004 becomes 0.00 and so takes the 'zero' section,
    // while 0.01 stays positive. Digits fill the placeholders from the right across literals, so
    // 12345 in "000-000" gives "012-345".
    const struct {
        const char *mask;
        double value;
        const char *text;
    } cases[] = {
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", -1234.5, "-1.234,50"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", 0.5, "0,50"},
        {"###,###,##0.00", -0.001, "0,00"},
        // halves away from zero on the written value, whatever its binary neighbour
        {"###,###,##0.00", 2.675, "2,68"},
        {"###,###,##0.00", 2.665, "2,67"},
        {"###,###,##0.00", 0.125, "0,13"},
        {"###,###,##0.00", 6.125, "6,13"},
        {"###,###,##0.00", 1.005, "1,01"},
        {"###,###,##0.00", -0.135, "-0,14"},
        {"###,###,##0.00", -0.125, "-0,13"},
        {"###,###,##0", 1234.5, "1.235"},
        {"###,###,##0", 1235.5, "1.236"},
        {"###,###,##0", 999999999999.0, "999.999.999.999"},
        {"########0.000", 1234567.8915, "1234567,892"},
        {"########0.000", 5, "5,000"},
        {"########0.000000000", 0.1, "0,100000000"},
        {"##0.00", 12345.678, "12345,68"},
        {"000", 7, "007"},
        {"000", -7, "-007"},
        {"000", 1234, "1234"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"#", 0, ""},
        {"#,##0.00;-#,##0.00", -5, "-5,00"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)"},
        {"#,##0.00;(#,##0.00);'zero'", 0, "zero"},
        {"#,##0.00;(#,##0.00);'zero'", -0.004, "zero"},
        {"#,##0.00;(#,##0.00);'zero'", 0.01, "0,01"},
        {"#,##0.00;;\"nulla\"", -3, "-3,00"},
        {"0.00 %", 12.5, "12,50 %"},
        {"€ #,##0.00", 1234.5, "€ 1.234,50"},
        {"€ #,##0.00", -2, "-€ 2,00"},
        {"\"Tot. \"0.00", 3, "Tot. 3,00"},
        {"000-000", 12345, "012-345"},
        {".00", 12.5, "12,50"},
        {"", 1234567.891, "1234567,891"},
        {"", -0.5, "-0,5"},
        {"", 0, "0"},
        {"", 0.1 + 0.2, "0,3"},
        {"", 1e20, "1E20"},
        {"", 1.5e-7, "1,5E-7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " / " << c.value);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::nan("")), QStringLiteral("NAN"));
}

TEST(Mask, ParseFloatReadsTypedAndFormattedText)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56},
        {"1234,56", 1234.56},
        {"-5", -5},
        {"  12 ", 12},
        {"+3,5", 3.5},
        {",5", 0.5},
        {"1.234.567", 1234567},
        {"0,1", 0.1},
        {"-1.234.567,89", -1234567.89},
        {"007", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ParseFloat(QString::fromUtf8(c.text));
        // Stops the test on a refused text, because reading an empty optional on the next line
        // would be undefined.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
    // A dot only groups thousands and needs exactly three digits after it, so "1.5" is refused
    // rather than read as 15 or 1.5.
    for (const char *text : {"abc", "1,2,3", "", "  ", "-", ",", "1.5", "12.34", "1..234", "1,5-", "5e3",
                             "1 234", "1.234,5.6", "12a"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseFloat(QString::fromUtf8(text)).has_value());
    }
}

TEST(Mask, FormattedTextReadsBack)
{
    // These values have at most two decimals, so the mask drops nothing and the comparison can be
    // exact.
    for (double value : {1234567.89, -0.05, 0.0, 999999999.99}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ParseFloat(FormatFloat(QStringLiteral("###,###,##0.00"), value)), value);
    }
}

TEST(Mask, MaskDecimalsCountsTheFirstSection)
{
    // Only the part before the first semicolon counts, a quoted dot is plain text, and an optional
    // # after the point counts like a 0.
    const struct {
        const char *mask;
        int decimals;
    } cases[] = {
        {"###,##0.00", 2}, {"000", 0},    {"########0.000", 3}, {"#,##0.00;-#,##0.000", 2},
        {"", 0},           {"0.00 %", 2}, {"\"a.b\"0", 0},      {"0.#", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(MaskDecimals(QString::fromUtf8(c.mask)), c.decimals);
    }
}

} // namespace
