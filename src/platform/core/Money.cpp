/*
 * Amount arithmetic done on integers: a double or a text becomes decimal digits with a power of
 * ten, these become an unsigned 128-bit magnitude, and the sign is put back last. Every nonzero
 * result built from a magnitude goes through FromMagnitude, which enforces the 64-bit limit.
 * Parsing reports a bad or too large amount through its flag, while the conversion from a double
 * and the operators throw. The free rounding functions at the end work on the same decimal text
 * but build no Money.
 */
#include "platform/core/Money.h"

#include "platform/core/DecimalText.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Wide = unsigned __int128;

// The limit is the same for both signs, so negating a count that passed it cannot overflow.
constexpr Wide MaxUnits = static_cast<Wide>(std::numeric_limits<qint64>::max());

// Zero or a negative n gives 1. 10^38 is the largest power that fits in 128 bits, so callers bound
// n before calling.
Wide Pow10(int n)
{
    Wide result = 1;
    while (n-- > 0)
        result *= 10;
    return result;
}

// Expects ASCII digits only and does not check for overflow; up to 38 digits fit.
Wide DigitsValue(const std::string &digits)
{
    Wide value = 0;
    for (char digit : digits)
        value = value * 10 + static_cast<unsigned>(digit - '0');
    return value;
}

// quotient of numerator / denominator, halves to even.
Wide DivideHalfEven(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    // Doubling the remainder compares it with one half without fractions: 25 / 10 leaves 5,
    // doubled equal to 10, and the even quotient 2 stays, while 35 / 10 goes from 3 to 4. The
    // doubled value must fit in 128 bits too, which holds for denominators up to 10^38.
    const Wide twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1)) ++quotient;
    return quotient;
}

Money FromMagnitude(bool negative, Wide magnitude)
{
    if (magnitude > MaxUnits) Money::ThrowOutOfRange();
    const auto units = static_cast<qint64>(magnitude);
    return Money::FromUnits(negative ? -units : units);
}

// A decimal already rounded to four decimals, as ten-thousandths; nothing when out of range.
std::optional<Wide> UnitsOf(const DecimalText &decimal)
{
    const int zeros = decimal.exponent + 4;
    if (decimal.IsZero()) return Wide(0);
    // The length test comes first so that the multiplication below stays under 10^19 and cannot
    // wrap; the exact limit is then checked on the product. For 12.5, digits 125 with exponent -1
    // take three zeros and give 125000 units.
    if (static_cast<int>(decimal.digits.size()) + zeros > 19) return std::nullopt;
    const Wide units = DigitsValue(decimal.digits) * Pow10(zeros);
    if (units > MaxUnits) return std::nullopt;
    return units;
}

DecimalText FiniteDecimal(double value)
{
    auto decimal = DecimalText::FromDouble(value);
    if (!decimal) Money::ThrowOutOfRange();
    return *decimal;
}

// A sum or difference can reach the lowest 64-bit value, whose negation does not fit in qint64.
// Widening first and subtracting in 128 bits gives 2^63 for it.
Wide Magnitude(qint64 units)
{
    return units < 0 ? Wide(0) - static_cast<Wide>(units) : static_cast<Wide>(units);
}

} // namespace

void Money::ThrowOutOfRange()
{
    throw std::overflow_error("Importo fuori dai limiti consentiti");
}

Money Money::FromDouble(double value)
{
    DecimalText decimal = FiniteDecimal(value);
    decimal.RoundHalfEven(4);
    const auto units = UnitsOf(decimal);
    if (!units) ThrowOutOfRange();
    return FromMagnitude(decimal.negative, *units);
}

// Does not throw for bad input: UnitsOf has already applied the limit when FromMagnitude is
// reached. The ok pointer may be null, and then a failure looks the same as a real zero.
Money Money::FromString(const QString &text, bool *ok)
{
    auto decimal = DecimalText::FromItalian(text);
    std::optional<Wide> units;
    if (decimal) {
        decimal->RoundHalfEven(4);
        units = UnitsOf(*decimal);
    }
    if (ok) *ok = units.has_value();
    if (!units) return Money();
    return FromMagnitude(decimal->negative, *units);
}

double Money::ToDouble() const
{
    // Exact below 2^53 units, and one correctly rounded division: the nearest double to the amount.
    return static_cast<double>(m_units) / Scale;
}

Money Money::Rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    const Wide step = Pow10(4 - (decimals < 0 ? 0 : decimals));
    // Rounds to a whole number of steps, then scales back to ten-thousandths. Rounding up can
    // cross the limit and throw: the largest amount, 922337203685477,5807, has no whole-number
    // rounding that fits.
    return FromMagnitude(m_units < 0, DivideHalfEven(Magnitude(m_units), step) * step);
}

QString Money::ToString(int decimals, bool thousands) const
{
    if (decimals < 0) decimals = 0;
    const Money shown = Rounded(decimals);
    const Wide magnitude = Magnitude(shown.m_units);
    std::string integer = std::to_string(static_cast<quint64>(magnitude / Scale));
    if (thousands) integer = GroupThousands(integer);
    // Adding Scale puts a 1 in front that substr removes, which keeps the leading zeros: 50
    // becomes 10050 and then "0050". The resize drops only digits that the rounding made zero, or
    // pads beyond four decimals.
    std::string fraction = std::to_string(static_cast<quint64>(magnitude % Scale + Scale)).substr(1);
    fraction.resize(decimals, '0');

    // The sign comes from the rounded amount, so -0,0010 at two decimals shows "0,00" without a
    // minus.
    std::string text = shown.m_units < 0 ? "-" : "";
    text += integer;
    if (decimals > 0) text += ',' + fraction;
    return QString::fromLatin1(text);
}

Money Money::operator*(double factor) const
{
    // units * digits * 10^exponent: at most 19 + 17 digits, within 128 bits.
    const DecimalText decimal = FiniteDecimal(factor);
    const bool negative = (m_units < 0) != decimal.negative;
    Wide product = Magnitude(m_units) * DigitsValue(decimal.digits);
    // Leaving here on zero spares the loop below, where a zero product would never reach the limit
    // and stop early.
    if (product == 0) return Money();
    if (decimal.exponent >= 0) {
        for (int i = 0; i < decimal.exponent; ++i) {
            product *= 10;
            // Checked after each step, so the product stops just past the limit and cannot wrap,
            // however large the exponent is.
            if (product > MaxUnits) ThrowOutOfRange();
        }
        return FromMagnitude(negative, product);
    }
    // product < 10^37, so a divisor of 10^38 or more leaves less than half a unit.
    if (-decimal.exponent > 38) return Money();
    // For 1,5 times 2.5, 15000 units times the digits 25 make 375000, and dividing by 10^1 gives
    // 37500 units, or 3,75.
    return FromMagnitude(negative, DivideHalfEven(product, Pow10(-decimal.exponent)));
}

Money Money::operator/(double divisor) const
{
    if (divisor == 0) return Money();
    // Must come before FiniteDecimal, which throws for an infinity. NaN passes both tests and does
    // throw.
    if (std::isinf(divisor)) return Money();
    const DecimalText decimal = FiniteDecimal(divisor);
    const bool negative = (m_units < 0) != decimal.negative;
    const Wide mantissa = DigitsValue(decimal.digits); // below 10^17
    const Wide magnitude = Magnitude(m_units);

    if (decimal.exponent > 0) {
        // A denominator of 10^20 or more is over twice any amount: the quotient rounds to zero.
        if (static_cast<int>(decimal.digits.size()) + decimal.exponent > 20) return Money();
        return FromMagnitude(negative, DivideHalfEven(magnitude, mantissa * Pow10(decimal.exponent)));
    }
    // units * 10^k / mantissa by long division, one decimal digit at a time, so that nothing
    // overflows whatever k is.
    Wide quotient = magnitude / mantissa;
    // The remainder stays below the mantissa, so ten times it is below 10^18. For 1 / 0.3, 10000
    // units over 3 give 3333 remainder 1; one more digit gives 33333 remainder 1, which is under
    // half, so the result is 3,3333.
    Wide remainder = magnitude % mantissa;
    for (int i = 0; i < -decimal.exponent; ++i) {
        quotient = quotient * 10 + (remainder * 10) / mantissa;
        remainder = (remainder * 10) % mantissa;
        if (quotient > MaxUnits) ThrowOutOfRange();
    }
    if (quotient > MaxUnits) ThrowOutOfRange();
    const Wide twiceRemainder = 2 * remainder;
    if (twiceRemainder > mantissa || (twiceRemainder == mantissa && quotient % 2 == 1)) ++quotient;
    // The increment above can pass the limit by one; FromMagnitude catches that case.
    return FromMagnitude(negative, quotient);
}

double RoundHalfEven(double value, int decimals)
{
    auto decimal = DecimalText::FromDouble(value);
    if (!decimal) return value;
    decimal->RoundHalfEven(decimals < 0 ? 0 : decimals);
    return decimal->ToDouble().value_or(value);
}

double RoundHalfAwayFromZero(double value, int decimals)
{
    auto decimal = DecimalText::FromDouble(value);
    if (!decimal) return value;
    decimal->RoundHalfAwayFromZero(decimals < 0 ? 0 : decimals);
    // A small negative value that rounds to nothing returns plain 0.0, not a negative zero.
    if (decimal->IsZero()) return 0.0;
    return decimal->ToDouble().value_or(value);
}

std::optional<qint64> RoundedToUnits(double value, int decimals)
{
    auto decimal = DecimalText::FromDouble(value);
    if (!decimal) return std::nullopt;
    decimals = decimals < 0 ? 0 : decimals;
    decimal->RoundHalfAwayFromZero(decimals);
    if (decimal->IsZero()) return 0;
    // Digits followed by (exponent + decimals) zeros, counted negative so that the lowest value fits.
    const int zeros = decimal->exponent + decimals;
    qint64 units = 0;
    auto push = [&units](int digit) {
        // The division truncates towards zero, so the test refuses exactly those digits that would
        // take units below the lowest 64-bit value.
        if (units < (std::numeric_limits<qint64>::min() + digit) / 10) return false;
        units = units * 10 - digit;
        return true;
    };
    for (char c : decimal->digits)
        if (!push(c - '0')) return std::nullopt;
    // With digits 22, exponent -1 and two decimals, one zero is pushed and the count is 220.
    for (int i = 0; i < zeros; ++i)
        if (!push(0)) return std::nullopt;
    if (decimal->negative) return units;
    // 2^63 fits as a negative count but has no positive counterpart in 64 bits.
    if (units == std::numeric_limits<qint64>::min()) return std::nullopt;
    return -units;
}
