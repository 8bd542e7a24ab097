/*
 * Checks the fixed-point amount type, which stores a signed 64-bit count of ten-thousandths, so
 * 1234.56 is 12345600 units. Amounts come in from doubles, Italian text or raw units, and are
 * compared by their units so that no binary error hides in the result. Conversions, products and
 * quotients round halves to even, and a result outside the 64-bit range throws
 * std::overflow_error. The free rounding functions at the end work on plain doubles, in a
 * half-even and a half-away-from-zero form.
 */
#include "platform/core/Money.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

// The largest count an amount can hold, written as 922.337.203.685.477,5807.
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();

// Builds an amount straight from its count, so the tests of arithmetic and formatting do not
// depend on parsing or on rounding a double.
Money Units(qint64 units)
{
    return Money::FromUnits(units);
}

TEST(Money, FromDoubleRoundsTheWrittenValueHalfToEven)
{
    // The tie is judged on the decimal digits: 0.00015 is 1.5 units and goes to the even 2, and
    // 0.00025 is 2.5 units and also goes to 2. 1.23456 is 12345.6 units, no tie, and becomes
    // 12346.
    const struct {
        double value;
        qint64 units;
    } cases[] = {
        {0.00005, 0},
        {0.00015, 2},
        {0.00025, 2},
        {-0.00005, 0},
        {-0.00015, -2},
        {2.50005, 25000},
        {2.50015, 25002},
        {-2.50015, -25002},
        {1.00005, 10000},
        {19.99995, 200000},
        {1.23456, 12346},
        {0.1 + 0.2, 3000},
        {1234567.89, 12345678900},
        {-0.0, 0},
        {922337203685.4775, 9223372036854775},
        {922337203685477.5, 9223372036854775000},
        {1e-300, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Money::FromDouble(c.value).Units(), c.units);
    }
}

TEST(Money, FromDoubleRefusesWhatNoAmountCanHold)
{
    // 1e15 would need 1e19 units, above the 64-bit limit of about 9.22e18.
    for (double value : {1e15, -1e15, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(Money::FromDouble(value), std::overflow_error);
    }
}

TEST(Money, ToDoubleReadsBackAsTheSameAmount)
{
    // Each value has at most four decimals, so no digit is lost in units and the same double must
    // come back.
    for (double value : {1234.5678, -0.0001, 0.1, 99999999.9999, 12345678901.2345}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Money::FromDouble(value).ToDouble(), value);
    }
}

TEST(Money, FromStringReadsItalianText)
{
    // Digits beyond the fourth decimal still decide the rounding: "0,00005" is exactly half a unit
    // and goes to 0, while "0,000050001" lies just above half and gives 1.
    const struct {
        const char *text;
        qint64 units;
    } cases[] = {
        {"1.234,56", 12345600},
        {"1234,56", 12345600},
        {"-0,5", -5000},
        {"+12", 120000},
        {"  12 ", 120000},
        {",5", 5000},
        {"5,", 50000},
        {"0,00005", 0},
        {"0,000050001", 1},
        {"0,00015", 2},
        {"-0,00025", -2},
        {"1.234.567,8901", 12345678901},
        {"2,50005", 25000},
        {"922.337.203.685.477,5807", MaxUnits},
        {"-922.337.203.685.477,5807", -MaxUnits},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at the opposite of the expected outcome, so a call that leaves the flag untouched
        // fails the test.
        bool ok = false;
        EXPECT_EQ(Money::FromString(QString::fromUtf8(c.text), &ok).Units(), c.units);
        EXPECT_TRUE(ok);
    }
}

TEST(Money, FromStringRefusesWhatIsNotAnAmount)
{
    // "922.337.203.685.477,5808" is well formed but one unit above the maximum, so it is refused
    // through the flag and not by an exception.
    for (const char *text : {"", "  ", "-", ",", "abc", "1,2,3", "1.5", "12.34,5", "1..234", ".5", "1 234",
                             "5e3", "1,5-", "--1", "922.337.203.685.477,5808", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        bool ok = true;
        EXPECT_EQ(Money::FromString(QString::fromUtf8(text), &ok), Money());
        EXPECT_FALSE(ok);
    }
}

TEST(Money, RoundedKeepsHalvesEven)
{
    // Rounding to two decimals drops the last two digits of the count: 12350 is 123.5 hundredths
    // and goes to 124, giving 12400, while 12250 is 122.5 and goes to 122. Four decimals or more
    // change nothing, and -1 acts like 0.
    const struct {
        qint64 units;
        int decimals;
        qint64 expected;
    } cases[] = {
        {12345, 2, 12300}, {12350, 2, 12400}, {12250, 2, 12200},  {-12350, 2, -12400}, {-12250, 2, -12200},
        {12351, 2, 12400}, {25000, 0, 20000}, {35000, 0, 40000},  {-25000, 0, -20000}, {15001, 0, 20000},
        {12345, 4, 12345}, {12345, 9, 12345}, {12345, -1, 10000}, {45, 3, 40},         {55, 3, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " to " << c.decimals);
        EXPECT_EQ(Units(c.units).Rounded(c.decimals).Units(), c.expected);
    }
    // The maximum ends in ,5807, so rounding to a whole amount goes up to a count that no longer
    // fits.
    EXPECT_THROW(Units(MaxUnits).Rounded(0), std::overflow_error);
}

TEST(Money, ToStringWritesItalianText)
{
    // A value that rounds to zero loses its minus sign: -49 units with two decimals is "0,00".
    // Decimals beyond the fourth are padded with zeros, as in "0,000100".
    const struct {
        qint64 units;
        int decimals;
        bool thousands;
        const char *text;
    } cases[] = {
        {12345000, 2, true, "1.234,50"},
        {-12345000, 2, true, "-1.234,50"},
        {12345000, 2, false, "1234,50"},
        {12345678900000, 2, true, "1.234.567.890,00"},
        {-49, 2, true, "0,00"},
        {25000, 0, true, "2"},
        {1, 6, true, "0,000100"},
        {12355, 3, true, "1,236"},
        {0, 2, true, "0,00"},
        {MaxUnits, 4, true, "922.337.203.685.477,5807"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Units(c.units).ToString(c.decimals, c.thousands), QString::fromUtf8(c.text));
    }
}

TEST(Money, ProductsAndQuotientsRoundHalfToEven)
{
    // Operands are plain numbers, not amounts: 3 units times 0.5 is 1.5 and goes to 2, while 1
    // unit times 0.5 goes to 0. Dividing by zero of either sign gives zero instead of throwing, so
    // callers get no signal from it.
    const struct {
        qint64 units;
        char op;
        double operand;
        qint64 expected;
    } cases[] = {
        {100000, '*', 1.22, 122000},
        {1, '*', 0.5, 0},
        {3, '*', 0.5, 2},
        {1, '*', 1.5, 2},
        {-3, '*', 0.5, -2},
        {10000, '*', -0.00005, 0},
        {199900, '*', 0.1, 19990},
        {1000000, '*', 1.0 / 3.0, 333333},
        {12345, '*', 1e6, 12345000000},
        {10000, '*', 1e-300, 0},
        {0, '*', 1e300, 0},
        {100000, '/', 3, 33333},
        {20000, '/', 3, 6667},
        {1, '/', 2, 0},
        {3, '/', 2, 2},
        {-100000, '/', 4, -25000},
        {100000, '/', 1.1, 90909},
        {10000, '/', 0.0001, 100000000},
        {10000, '/', 0, 0},
        {10000, '/', -0.0, 0},
        {MaxUnits, '/', 1e30, 0},
        {10000, '/', std::numeric_limits<double>::infinity(), 0},
        {MaxUnits, '/', 1, MaxUnits},
        {5, '/', 1e-1, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << ' ' << c.op << ' ' << c.operand);
        const Money result = c.op == '*' ? Units(c.units) * c.operand : Units(c.units) / c.operand;
        EXPECT_EQ(result.Units(), c.expected);
    }
}

TEST(Money, OverflowThrowsInsteadOfWrapping)
{
    EXPECT_THROW(Units(MaxUnits) + Units(1), std::overflow_error);
    // The lowest 64-bit value is -MaxUnits - 1, so subtracting 2 is the first step that leaves the
    // range.
    EXPECT_THROW(Units(-MaxUnits) - Units(2), std::overflow_error);
    // The lowest 64-bit value has no positive counterpart, so negating it cannot be represented.
    EXPECT_THROW(-Units(std::numeric_limits<qint64>::min()), std::overflow_error);
    EXPECT_THROW(Units(MaxUnits) * 1.5, std::overflow_error);
    EXPECT_THROW(Units(10000) * 1e20, std::overflow_error);
    EXPECT_THROW(Units(10000) / 1e-20, std::overflow_error);
    EXPECT_THROW(Units(10000) * std::nan(""), std::overflow_error);
    EXPECT_THROW(Units(10000) / std::nan(""), std::overflow_error);

    // Landing exactly on the limit is still allowed; only going past it throws.
    Money sum = Units(MaxUnits - 1);
    sum += Units(1);
    EXPECT_EQ(sum.Units(), MaxUnits);
}

TEST(Money, RoundHalfEvenOfDoublesFollowsTheWrittenValue)
{
    // 2.675 goes up to 2.68 because 7 is odd, and 2.665 stays at 2.66 because 6 is even. Negative
    // decimals act like 0, so 0.5 with -1 gives 0.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.675, 2, 2.68},
        {2.665, 2, 2.66},
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {1.005, 2, 1.0},
        {1.015, 2, 1.02},
        {-2.5, 0, -2.0},
        {3.5, 0, 4.0},
        {1e20, 2, 1e20},
        {-0.0004, 3, 0.0},
        {123.456789, 9, 123.456789},
        {0.5, -1, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected);
    }
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
}

// The one rounding of amounts and quantities: halves away from zero, on the value as it is written
// (1,005 stored is 1,005, although its binary neighbour lies below).
TEST(Money, RoundHalfAwayFromZeroOfDoublesFollowsTheWrittenValue)
{
    // The last column counts steps of the last decimal kept: 2.195 to two decimals is 2.2 and 220
    // steps, and 41.5 to three is 41500 steps.
    const struct {
        double value;
        int decimals;
        double expected;
        qint64 units;
    } cases[] = {
        {0.5, 0, 1.0, 1},          {2.5, 0, 3.0, 3},        {-2.5, 0, -3.0, -3},
        {1.5, 0, 2.0, 2},          {0.005, 2, 0.01, 1},     {1.005, 2, 1.01, 101},
        {2.195, 2, 2.2, 220},      {2.675, 2, 2.68, 268},   {12.345, 2, 12.35, 1235},
        {10.245, 2, 10.25, 1025},  {-0.125, 2, -0.13, -13}, {6.125, 2, 6.13, 613},
        {0.995, 2, 1.0, 100},      {2.4999, 0, 2.0, 2},     {-0.004, 2, 0.0, 0},
        {1234.5, 0, 1235.0, 1235}, {0.5, -1, 1.0, 1},       {41.5, 3, 41.5, 41500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(RoundHalfAwayFromZero(c.value, c.decimals), c.expected);
        EXPECT_EQ(RoundedToUnits(c.value, c.decimals), c.units);
    }
    EXPECT_TRUE(std::isnan(RoundHalfAwayFromZero(std::nan(""), 2)));
    EXPECT_FALSE(RoundedToUnits(std::nan(""), 2));
    EXPECT_FALSE(RoundedToUnits(std::numeric_limits<double>::infinity(), 0));
    // 1e17 with three decimals would be 1e20 steps, beyond 64 bits, so there is no result.
    EXPECT_FALSE(RoundedToUnits(1e17, 3));
    EXPECT_EQ(RoundedToUnits(-1e18, 0), qint64(-1000000000000000000));
    // This is 2 to the power 63, exact as a double and one above the largest qint64.
    EXPECT_FALSE(RoundedToUnits(9223372036854775808.0, 0));
}

} // namespace
