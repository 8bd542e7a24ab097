#pragma once

#include <QString>

#include <limits>
#include <optional>

// What a number field or column holds, and the reading of a number as the user typed it, without
// widgets: the fields, the grid cells and the tests share one reading.

struct NumberLimits {
    bool whole = false;
    // At most this many decimals; -1 for as many as typed.
    int decimals = -1;
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();

    static NumberLimits SmallInt();
    static NumberLimits Integer();
    // NUMERIC(precision, scale).
    static NumberLimits Numeric(int precision, int scale);
    // A decimal number kept as a double (amounts, rates).
    static NumberLimits Decimal();
    // Only values from `low` to `high`.
    NumberLimits Between(double low, double high) const;
};

// A typed number: empty text, a value, or the refusal to show (naming the field by `caption`).
struct TypedNumber {
    bool empty = false;
    double value = 0.0;
    QString refusal;

    bool Refused() const { return !refusal.isEmpty(); }
};

// Italian notation only: digits, one sign, thousands dots in groups of three and a decimal comma.
// A dot anywhere else ("80.00", "10.5") is refused, never dropped: the number it would give is not
// the one typed. A whole-number field refuses a fraction or text, and every field what its limits
// cannot hold.
TypedNumber ReadTypedNumber(const QString &text, const NumberLimits &limits, const QString &caption);

// The refusal of a number past what Money holds, naming the field by `caption` and the number as
// `typed` (as written from the value when empty); empty when Money holds it. Amounts are read and
// summed as Money everywhere, so a decimal field or grid column refuses such a number before it is
// stored, where every window and report reading it would fail.
QString RefusalPastMoney(double value, const QString &caption, const QString &typed = {});
