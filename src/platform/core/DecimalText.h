#pragma once

#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

// An exact decimal number, value = (negative ? -1 : 1) * digits * 10^exponent. Money, masks and
// RoundHalfEven round on this decimal value, so that a double rounds as the text it stands for
// (2.50015 -> 2.5002) and not as its binary neighbour (2.500149999...).
struct DecimalText {
    bool negative = false;
    std::string digits; // '0'..'9', no leading zeros; empty for zero
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }

    // The shortest decimal text that reads back as the same double; nothing for NaN and infinities.
    static std::optional<DecimalText> FromDouble(double value);
    // Italian number text: optional sign, digits with optional thousands dots (groups of three),
    // optional comma and decimals; blanks around it are ignored. Nothing for anything else.
    static std::optional<DecimalText> FromItalian(QStringView text);

    // Keeps at most `decimals` fraction digits, halves to even.
    void RoundHalfEven(int decimals);
    // Keeps at most `decimals` fraction digits, halves away from zero.
    void RoundHalfAwayFromZero(int decimals);
    // Keeps at most `count` significant digits, halves to even.
    void RoundSignificant(int count);

    // Digits before the decimal point, without leading zeros ("" below 1).
    std::string IntegerDigits() const;
    // The first `decimals` digits after the decimal point, padded with zeros.
    std::string FractionDigits(int decimals) const;
    // Position of the decimal point counted from the first significant digit.
    int PointPosition() const { return static_cast<int>(digits.size()) + exponent; }
    // The nearest double; nothing when out of the double range.
    std::optional<double> ToDouble() const;

private:
    void DropDigits(int count, bool halvesAway = false);
    void Normalize();
};

// "1234567" -> "1.234.567".
std::string GroupThousands(std::string_view digits);
