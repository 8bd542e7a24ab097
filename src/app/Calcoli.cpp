/*
 * Does arithmetic on amounts and codes. Currency amounts pass through Converti and are then
 * rounded, to the target's decimals or to a mask's. EAN and VAT tests sum weighted digits and
 * share CheckDigitOf; digits are read through DigitAt, whose -1 lets each caller reject, throw or
 * count zero. EAN128 expands the escapes, turns the text into symbol values, then maps these to
 * glyphs while it sums the checksum.
 */
#include "app/Calcoli.h"

#include "platform/core/DecimalText.h"
#include "platform/core/Mask.h"
#include "platform/db/Error.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int MaxMaskDecimals = 9;
constexpr int EanBodyLength = 12;

int DigitAt(const QString &text, qsizetype index)
{
    // Tests the ASCII range, so a digit of another script also gives -1.
    const QChar c = text.at(index);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

int CheckDigitOf(int weightedSum)
{
    // The outer modulo covers a sum that is already a multiple of ten: 50 gives 0 and not 10,
    // while 57 gives 3.
    return (10 - weightedSum % 10) % 10;
}

// The old platform's text-to-number conversion error.
[[noreturn]] void ThrowNotAnInteger(const QString &text)
{
    throw db::Error(QStringLiteral("'%1' non è un valore intero valido").arg(text));
}

int MaskDecimalsOf(int decimals)
{
    return std::clamp(decimals, 0, MaxMaskDecimals);
}

} // namespace

// ---- Number formats ------------------------------------------------------------------------

QString DecimalPart(int decimals)
{
    if (decimals <= 0) return QString();
    return QLatin1Char('.') + QString(MaskDecimalsOf(decimals), QLatin1Char('0'));
}

QString DisplayMask(int decimals)
{
    return QStringLiteral("###,###,##0") + DecimalPart(decimals);
}

QString EditMask(int decimals)
{
    return QStringLiteral("########0") + DecimalPart(decimals);
}

double RoundStock(double value)
{
    // If the formatted text cannot be read back, the value returns unrounded.
    return ParseFloat(FormatFloat(QStringLiteral("#####0.00"), value)).value_or(value);
}

// ---- Currency conversion -------------------------------------------------------------------

double Converti(double amount, const Divisa &from, const Divisa &to)
{
    if (to.cambio == 0)
        throw db::Error(
            QStringLiteral("Impossibile convertire nella divisa \"%1\": il cambio è zero.").arg(to.div));
    // 100 at a rate of 2, converted to a currency whose rate is 4, gives 100 * 2 / 4 = 50.
    return amount * from.cambio / to.cambio;
}

double Cambia(double amount, const Divisa &from, const Divisa &to)
{
    // Formatting with EditMask(n) and reading back is exactly this rounding.
    return RoundHalfAwayFromZero(Converti(amount, from, to), MaskDecimalsOf(to.decimali));
}

QString Cambia3(double amount, const Divisa &from, const Divisa &to)
{
    return FormatFloat(DisplayMask(to.decimali), Cambia(amount, from, to));
}

double Cambia2(double amount, const Divisa &from, const Divisa &to, const QString &format)
{
    // Rounding first, away from zero, leaves the mask nothing to round.
    const double rounded = RoundHalfAwayFromZero(Converti(amount, from, to), MaskDecimals(format));
    const QString text = FormatFloat(format, rounded);
    const auto value = ParseFloat(text);
    if (!value) throw db::Error(QStringLiteral("'%1' non è un valore numerico valido").arg(text));
    return *value;
}

// ---- EAN codes -----------------------------------------------------------------------------

bool EanCheck(const QString &text)
{
    const qsizetype length = text.trimmed().size();
    if (length != 8 && length != 13) return false;
    int odd = 0;
    int even = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int digit = DigitAt(text, i);
        if (digit < 0) return false;
        if (i == length - 1) break;
        // Position i + 1 counted from 1.
        (i % 2 == 0 ? odd : even) += digit;
    }
    // The weight 3 falls on the digit just before the check digit, which has an even position in a
    // code of 13 and an odd one in a code of 8. For 1234567890128 the sums are odd 26 and even 22;
    // 3 * 22 + 26 = 92 gives check digit 8.
    const int weighted = length == 13 ? 3 * even + odd : 3 * odd + even;
    return CheckDigitOf(weighted) == DigitAt(text, length - 1);
}

int EanDigit(const QString &text)
{
    const qsizetype length = text.trimmed().size();
    int odd = 0;
    int even = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int digit = DigitAt(text, i);
        if (digit < 0) ThrowNotAnInteger(text.at(i));
        // The skip comes after the digit test, so a thirteenth character must be a digit though it
        // carries no weight. With eight digits the check position is summed, hence the "0" callers
        // put there.
        if (i >= EanBodyLength) continue;
        (i % 2 == 0 ? odd : even) += digit;
    }
    return CheckDigitOf(length == 13 ? 3 * even + odd : 3 * odd + even);
}

void CheckEanLength(const QString &prefix, int serialDigits)
{
    const QString trimmed = prefix.trimmed();
    if (trimmed.size() + serialDigits > EanBodyLength) {
        throw db::Error(
            QStringLiteral("Impossibile generare il codice EAN: il prefisso aziendale \"%1\" e il "
                           "progressivo superano le 12 cifre del codice.")
                .arg(trimmed));
    }
}

QString GeneraEAN(const QString &prefix, qint64 serial)
{
    const QString head = prefix.trimmed();
    const QString tail = QString::number(serial);
    // Must come before the padding, whose zero count could otherwise turn negative. Prefix "20"
    // and serial 42 give 200000000042, then check digit 8: 2000000000428.
    CheckEanLength(head, static_cast<int>(tail.size()));
    const QString body = head + QString(EanBodyLength - head.size() - tail.size(), QLatin1Char('0')) + tail;
    return body + QString::number(EanDigit(body + QLatin1Char('0')));
}

// ---- Italian VAT number --------------------------------------------------------------------

bool PartitaIvaValida(const QString &text)
{
    if (text.size() < 11) return false;
    int sum = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        const int digit = std::max(DigitAt(text, i), 0);
        if (i % 2 == 0) {
            sum += digit;
        } else {
            const int doubled = 2 * digit;
            // Subtracting 9 equals adding the two digits of the doubled value: 7 gives 14, then 5.
            // 12345678903 sums to 25 + 22 = 47 and needs a final 3.
            sum += doubled > 9 ? doubled - 9 : doubled;
        }
    }
    return CheckDigitOf(sum) == std::max(DigitAt(text, 10), 0);
}

// ---- GS1-128 for a Code 128 barcode font ---------------------------------------------------

namespace {

constexpr int StartC = 105;
constexpr int Fnc1 = 102;
// Also the glyph at index 102 of Code128MappingSet, so the input mark and the printed FNC1 are the
// same character.
const QChar Fnc1Mark(199);

} // namespace

bool IsNumeric(const QString &character)
{
    return character.size() == 1 && DigitAt(character, 0) >= 0;
}

QString SpecialChar(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            if (text.at(i + 1) == QLatin1Char('\\')) {
                result.append(c);
                ++i;
                continue;
            }
            // Three digits are required: "\065" becomes "A", while "\65" keeps its backslash.
            if (i + 3 < text.size() && DigitAt(text, i + 1) >= 0 && DigitAt(text, i + 2) >= 0 &&
                DigitAt(text, i + 3) >= 0) {
                const int code =
                    (100 * DigitAt(text, i + 1) + 10 * DigitAt(text, i + 2) + DigitAt(text, i + 3));
                result.append(code == 0 ? QChar(240) : QChar(code % 256));
                i += 3;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

QString Code128MappingSet()
{
    QString glyphs;
    glyphs.reserve(106);
    // Value 0 gets character 204; 33 to 126 fill indexes 1 to 94, and 192 to 202 fill 95 to 105.
    glyphs.append(QChar(204));
    for (int code = 33; code <= 126; ++code)
        glyphs.append(QChar(code));
    for (int code = 192; code <= 202; ++code)
        glyphs.append(QChar(code));
    return glyphs;
}

QString EAN128(const QString &text)
{
    const QString expanded = SpecialChar(text);
    QList<int> values;
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        if (expanded.at(i) == Fnc1Mark) {
            values.append(Fnc1);
            continue;
        }
        const int digit = DigitAt(expanded, i);
        if (digit < 0) continue;
        // Two digits make one value, so "1234" gives 12 and 34.
        const bool pair = i + 1 < expanded.size() && DigitAt(expanded, i + 1) >= 0;
        values.append(10 * digit + (pair ? DigitAt(expanded, i + 1) : 0));
        if (pair) ++i;
    }

    const QString glyphs = Code128MappingSet();
    int checksum = StartC + Fnc1;
    QString result;
    result.append(glyphs.at(StartC)).append(Fnc1Mark);
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The FNC1 after the start already holds weight 1, so the first value weighs 2. For "1234"
        // the sum is 207 + 12 * 2 + 34 * 3 = 333, and 333 % 103 = 24 picks the check glyph.
        checksum += values[i] * static_cast<int>(i + 2);
        result.append(values[i] == Fnc1 ? Fnc1Mark : glyphs.at(values[i]));
    }
    result.append(glyphs.at(checksum % 103)).append(QChar(203)).append(QChar(205));
    return result;
}

} // namespace app
