/*
 * Turns typed Italian text into a double, or into a refusal to show the user. ReadTypedNumber
 * parses through DecimalText, then checks whole number, decimals and range in that order, and the
 * first failure ends the reading. The NumberLimits factories supply the limits it checks.
 * RefusalPastMoney is a separate test that ReadTypedNumber does not run, so callers make it
 * themselves.
 */
#include "platform/core/TypedNumber.h"

#include "platform/core/DecimalText.h"
#include "platform/core/Money.h"

#include <cmath>

namespace {

QString Shown(double value)
{
    // Fifteen significant digits keep a bound such as 99999999,99 readable, where Qt's default of
    // six would give 1e+08.
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Trimmed(QString text)
{
    // Without a comma the zeros belong to the number, so 100 stays 100, while 12,50 becomes 12,5
    // and 12,00 becomes 12.
    if (text.endsWith(QLatin1Char(',')) || !text.contains(QLatin1Char(','))) return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    return text;
}

} // namespace

NumberLimits NumberLimits::SmallInt()
{
    return NumberLimits{true, 0, -32768, 32767};
}

NumberLimits NumberLimits::Integer()
{
    return NumberLimits{true, 0, -2147483648.0, 2147483647.0};
}

NumberLimits NumberLimits::Numeric(int precision, int scale)
{
    // NUMERIC(10, 2) gives 10^8 - 0.01 = 99999999.99, the largest value of ten digits with two
    // decimals.
    const double bound = std::pow(10.0, precision - scale) - std::pow(10.0, -scale);
    return NumberLimits{scale == 0, scale, -bound, bound};
}

NumberLimits NumberLimits::Decimal()
{
    return NumberLimits{};
}

NumberLimits NumberLimits::Between(double low, double high) const
{
    NumberLimits limits = *this;
    limits.min = low;
    limits.max = high;
    return limits;
}

TypedNumber ReadTypedNumber(const QString &text, const NumberLimits &limits, const QString &caption)
{
    TypedNumber result;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        result.empty = true;
        return result;
    }
    const std::optional<DecimalText> decimal = DecimalText::FromItalian(typed);
    const std::optional<double> value = decimal ? decimal->ToDouble() : std::nullopt;
    if (!value) {
        result.refusal =
            limits.whole
                ? QStringLiteral("'%1' non è un numero intero valido per il campo '%2'").arg(typed, caption)
                : QStringLiteral("'%1' non è un valore numerico valido per il campo '%2'")
                      .arg(typed, caption);
        return result;
    }
    // decimal is set once value is. An exponent of -2 means two decimals; zero or more means none.
    const int decimals = decimal->exponent < 0 ? -decimal->exponent : 0;
    // Tested before the decimals limit, or an integer field would refuse 1,5 with "at most 0
    // decimals".
    if (limits.whole && decimals > 0) {
        result.refusal =
            QStringLiteral("'%1' non è un numero intero valido per il campo '%2'").arg(typed, caption);
        return result;
    }
    if (limits.decimals >= 0 && decimals > limits.decimals) {
        result.refusal =
            QStringLiteral("Il campo '%1' ammette al massimo %2 decimali").arg(caption).arg(limits.decimals);
        return result;
    }
    if (*value < limits.min || *value > limits.max) {
        result.refusal =
            QStringLiteral("Il valore %1 non è valido per il campo '%2'. L'intervallo consentito va da "
                           "%3 a %4")
                .arg(Trimmed(typed), caption, Shown(limits.min), Shown(limits.max));
        return result;
    }
    result.value = *value;
    return result;
}

QString RefusalPastMoney(double value, const QString &caption, const QString &typed)
{
    constexpr double kLargest = double(std::numeric_limits<qint64>::max() / Money::Scale);
    // NaN and the infinities are refused too.
    if (std::isfinite(value) && std::fabs(value) <= kLargest) return {};
    return QStringLiteral("Il valore %1 non è valido per il campo '%2': è fuori dai limiti consentiti.")
        .arg(typed.isEmpty() ? Shown(value) : typed, caption);
}
