#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>

// A money amount: a signed 64-bit count of ten-thousandths. Every value that enters a Money
// (from a double, a string or a product) is rounded to the nearest ten-thousandth with halves
// to even, so that amounts compare and add exactly.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money FromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static Money FromDouble(double value);
    // Parses an Italian amount ("1.234,56", "-0,5", "12"); ok is false for anything else.
    static Money FromString(const QString &text, bool *ok = nullptr);

    constexpr qint64 Units() const { return m_units; }
    double ToDouble() const;
    constexpr bool IsZero() const { return m_units == 0; }

    // Rounded to the given number of decimals (0..4), halves to even.
    Money Rounded(int decimals) const;
    // Italian text with the given decimals and thousands separators: "1.234,50".
    QString ToString(int decimals = 2, bool thousands = true) const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Products and quotients round halves to even.
    Money operator*(double factor) const;
    Money operator/(double divisor) const;

    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// Rounds a double to the given decimals, halves to even, through the same scaled arithmetic.
double RoundHalfEven(double value, int decimals);
