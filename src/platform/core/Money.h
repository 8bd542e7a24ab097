#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// A money amount: a signed 64-bit count of ten-thousandths. Every value that enters a Money
// (from a double, a string or a product) is rounded to the nearest ten-thousandth with halves
// to even, so that amounts compare and add exactly. A double rounds as the decimal text it stands
// for (its shortest round-trip form), so 2.50015 gives 2,5002 although its binary value is below.
//
// Limits: an amount beyond +-922.337.203.685.477,5807, a NaN or an infinity cannot be held;
// creating one (from a double, a product, a quotient, a sum) throws std::overflow_error with the
// message "Importo fuori dai limiti consentiti". Division by zero gives zero instead of failing,
// so that a share of an empty base (a unit price over a zero quantity) shows nothing rather than
// stopping the caller.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money FromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static Money FromDouble(double value);
    // Parses an Italian amount ("1.234,56", "-0,5", "12"; thousands dots optional, decimals beyond
    // the fourth round halves to even); ok is false, and the result zero, for anything else or
    // for an amount out of range.
    static Money FromString(const QString &text, bool *ok = nullptr);

    constexpr qint64 Units() const { return m_units; }
    double ToDouble() const;
    constexpr bool IsZero() const { return m_units == 0; }

    // Rounded to the given number of decimals (0..4; 4 or more changes nothing), halves to even.
    Money Rounded(int decimals) const;
    // Italian text with the given decimals and thousands separators: "1.234,50". Fewer than four
    // decimals round halves to even; more pad with zeros.
    QString ToString(int decimals = 2, bool thousands = true) const;

    constexpr Money operator-() const { return Money(0) - *this; }
    constexpr Money operator+(Money o) const
    {
        qint64 sum = 0;
        if (__builtin_add_overflow(m_units, o.m_units, &sum)) ThrowOutOfRange();
        return Money(sum);
    }
    constexpr Money operator-(Money o) const
    {
        qint64 difference = 0;
        if (__builtin_sub_overflow(m_units, o.m_units, &difference)) ThrowOutOfRange();
        return Money(difference);
    }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // Products and quotients are computed exactly on the factor's decimal text, then rounded
    // halves to even. A divisor of zero gives zero.
    Money operator*(double factor) const;
    Money operator/(double divisor) const;

    constexpr auto operator<=>(const Money &) const = default;

    // Throws the overflow_error described above (shared by the inline operators).
    [[noreturn]] static void ThrowOutOfRange();

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// Rounds a double to the given decimals (0 or more), halves to even, on the decimal text the double
// stands for, as Money does. NaN and infinities come back unchanged.
double RoundHalfEven(double value, int decimals);
// The rounding of every amount and quantity the system shows, stores or sends: to the given
// decimals (below 0 counts as 0), halves away from zero, on the decimal text the double stands
// for, so 1,005 as stored gives 1,01 although its binary value lies below. NaN and infinities come
// back unchanged.
double RoundHalfAwayFromZero(double value, int decimals);
// The same rounding as a whole count of 10^-decimals (2,195 with 2 decimals gives 220): what a file
// writes with implied decimals. Nothing when the value is not finite or the count lies beyond 64
// bits.
std::optional<qint64> RoundedToUnits(double value, int decimals);
