#include "platform/core/DecimalText.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Accepts ASCII digits only, which is what makes the casts to char in FromItalian() lossless.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Thousands dots are accepted only where they belong: "1.234.567", never "1.5" or "12.34".
bool ValidGrouping(QStringView integerPart)
{
    const auto groups = integerPart.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype length = groups[i].size();
        // "1234.567" fails on its first group and "1." on its empty second one.
        if (i == 0 ? (length < 1 || length > 3) : length != 3) return false;
    }
    return true;
}

} // namespace

std::optional<DecimalText> DecimalText::FromDouble(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    // Scientific form with no precision is the shortest text that reads back as the same double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, result.ptr - buffer);

    DecimalText decimal;
    std::size_t pos = 0;
    if (text[pos] == '-') {
        decimal.negative = true;
        ++pos;
    }
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; pos < text.size() && text[pos] != 'e'; ++pos) {
        if (text[pos] == '.') {
            afterPoint = true;
            continue;
        }
        decimal.digits.push_back(text[pos]);
        if (afterPoint) ++fractionDigits;
    }
    int exponent = 0;
    const char *expBegin = text.data() + pos + 1;
    // std::from_chars() accepts a minus sign but not a plus, so the plus has to be skipped.
    if (*expBegin == '+') ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    // Digits after the point move into the exponent: 1500 is written "1.5e+03", which gives digits
    // "15" and exponent 3 - 1 = 2.
    decimal.exponent = exponent - fractionDigits;
    decimal.Normalize();
    return decimal;
}

std::optional<DecimalText> DecimalText::FromItalian(QStringView text)
{
    text = text.trimmed();
    DecimalText decimal;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        decimal.negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const QStringView integerPart = comma < 0 ? text : text.left(comma);
    const QStringView fractionPart = comma < 0 ? QStringView() : text.mid(comma + 1);
    // A lone sign or comma is refused, while ",5" and "5," pass with one side empty.
    if (integerPart.isEmpty() && fractionPart.isEmpty()) return std::nullopt;
    if (integerPart.contains(QLatin1Char('.')) && !ValidGrouping(integerPart)) return std::nullopt;

    for (QChar c : integerPart) {
        if (c == QLatin1Char('.')) continue;
        if (!IsDigit(c)) return std::nullopt;
        decimal.digits.push_back(static_cast<char>(c.unicode()));
    }
    for (QChar c : fractionPart) {
        if (!IsDigit(c)) return std::nullopt;
        decimal.digits.push_back(static_cast<char>(c.unicode()));
    }
    // "1.234,5" becomes digits "12345" with exponent -1.
    decimal.exponent = -static_cast<int>(fractionPart.size());
    decimal.Normalize();
    return decimal;
}

void DecimalText::RoundHalfEven(int decimals)
{
    // 2.125 at two decimals has exponent -3, so one digit is dropped and the even 2 stays: 2.12.
    // RoundHalfAwayFromZero() gives 2.13.
    if (exponent < -decimals) DropDigits(-decimals - exponent);
}

void DecimalText::RoundHalfAwayFromZero(int decimals)
{
    if (exponent < -decimals) DropDigits(-decimals - exponent, true);
}

void DecimalText::RoundSignificant(int count)
{
    if (static_cast<int>(digits.size()) > count) DropDigits(static_cast<int>(digits.size()) - count);
}

// Removes the last count digits and rounds the rest. Callers pass a count of at least 1. The sign
// plays no part, so -2.125 rounds like 2.125.
void DecimalText::DropDigits(int count, bool halvesAway)
{
    const int size = static_cast<int>(digits.size());
    exponent += count;
    if (count > size) {
        // Everything dropped is below a tenth of the new last place: less than half of it.
        digits.clear();
        Normalize();
        return;
    }
    const std::string dropped = digits.substr(size - count);
    digits.resize(size - count);

    bool up = dropped[0] > '5';
    if (dropped[0] == '5' && halvesAway) {
        up = true;
    } else if (dropped[0] == '5') {
        // A 5 is an exact half only if zeros alone follow it. With no digits left, the last one
        // counts as even, so 0.05 at one decimal becomes zero.
        const bool beyondHalf = dropped.find_first_not_of('0', 1) != std::string::npos;
        const bool lastOdd = !digits.empty() && (digits.back() - '0') % 2 == 1;
        up = beyondHalf || lastOdd;
    }
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        // The carry runs through the nines: 9.99 at one decimal leaves "99", which turns to "00"
        // and then "100" with exponent -1, that is 10.
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    Normalize();
}

// Strips zeros at both ends and moves the trailing ones into the exponent: "00120" becomes "12"
// with exponent raised by 1. Zero loses its sign, so no "-0" is ever shown.
void DecimalText::Normalize()
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        exponent = 0;
        negative = false;
        return;
    }
    digits.erase(0, first);
    const auto last = digits.find_last_not_of('0');
    exponent += static_cast<int>(digits.size() - 1 - last);
    digits.resize(last + 1);
}

std::string DecimalText::IntegerDigits() const
{
    const int point = PointPosition();
    if (digits.empty() || point <= 0) return {};
    if (exponent >= 0) return digits + std::string(exponent, '0');
    return digits.substr(0, point);
}

std::string DecimalText::FractionDigits(int decimals) const
{
    std::string fraction;
    if (!digits.empty() && exponent < 0) {
        const int point = PointPosition();
        // Restores the zeros between the point and the first digit: 0.0012 has digits "12" and
        // point position -2, giving "0012".
        if (point < 0) fraction.assign(-point, '0');
        fraction += digits.substr(point > 0 ? point : 0);
    }
    // This cuts extra digits without rounding, so a caller who wants rounding must do it first.
    fraction.resize(decimals > 0 ? decimals : 0, '0');
    return fraction;
}

std::optional<double> DecimalText::ToDouble() const
{
    if (digits.empty()) return 0.0;
    const std::string text = (negative ? "-" : "") + digits + 'e' + std::to_string(exponent);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The same error covers both ends of the range, so the point position tells a tiny value from
    // a huge one.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double is zero; too large has no double.
        if (PointPosition() <= 0) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    return value;
}

std::string GroupThousands(std::string_view digits)
{
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in when the digits left are a multiple of three; i > 0 keeps "123" from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back('.');
        grouped.push_back(digits[i]);
    }
    return grouped;
}
