#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QtGlobal>

// Calculations that forms of every subsystem share: currency conversion arithmetic, number
// formats by decimals, EAN check digits and internal EAN-13 codes, the Italian VAT-number test
// and the GS1-128 text for a Code 128 barcode font. Nothing here reads the database: the data
// module looks up rates, decimals, settings and counters and passes them in.
// Failures throw db::Error with an Italian message.
namespace app {

// ---- Number formats ------------------------------------------------------------------------

// Decimal part of a mask: "." and `decimals` zeros (at most nine); empty for 0 or less.
QString DecimalPart(int decimals);
// "###,###,##0" + DecimalPart: amounts shown with thousands separators.
QString DisplayMask(int decimals);
// "########0" + DecimalPart: the matching edit format, without separators.
QString EditMask(int decimals);

// The one rounding of amounts and quantities (platform/core), also reached from here.
using ::RoundHalfAwayFromZero;

// A stock figure formatted "#####0.00" and read back: two decimals, halves away from zero.
double RoundStock(double value);

// ---- Currency conversion -------------------------------------------------------------------

// What a conversion needs of a DIVISE row: `cambio` is the value of one unit in the common base
// unit, `decimali` the decimals its amounts are rounded to.
struct Divisa {
    QString div;
    double cambio = 1;
    int decimali = 0;
};

// amount x source rate / target rate, unrounded. A target rate of zero cannot convert and throws.
double Converti(double amount, const Divisa &from, const Divisa &to);
// Converted and rounded to the target's decimals, halves away from zero: what formatting with
// EditMask(target decimals) and reading back gave on the old platform.
double Cambia(double amount, const Divisa &from, const Divisa &to);
// Converted, rounded as Cambia and written with DisplayMask(target decimals): "1.234.567,89".
QString Cambia3(double amount, const Divisa &from, const Divisa &to);
// Converted, then formatted with the caller's mask and read back, so that the mask's decimals
// decide the rounding (halves away from zero, as Cambia). Throws when the mask writes something
// that is not a number.
double Cambia2(double amount, const Divisa &from, const Divisa &to, const QString &format);

// ---- EAN codes -----------------------------------------------------------------------------

// True for a text whose trimmed length is 8 or 13, whose first that-many characters (untrimmed)
// are digits and whose last one is the EAN check digit of the others.
bool EanCheck(const QString &text);
// Check digit of a code written at full length with its check position present (callers put a
// "0" there): positions 1..12 are weighted, a thirteenth never. Throws on a non-digit.
int EanDigit(const QString &text);
// Throws unless a prefix and a serial of `serialDigits` digits fit in the twelve-digit body.
void CheckEanLength(const QString &prefix, int serialDigits);
// Internal EAN-13: the trimmed prefix, zeros up to twelve digits, the serial, the check digit.
// Throws when prefix and serial together exceed twelve digits.
QString GeneraEAN(const QString &prefix, qint64 serial);

// ---- Italian VAT number --------------------------------------------------------------------

// True when the first eleven characters form a valid partita IVA (a non-digit counts as 0;
// characters after the eleventh are ignored); false for a text shorter than eleven characters.
bool PartitaIvaValida(const QString &text);
// The inverted test callers use: True when the text is NOT a valid partita IVA.
inline bool PartitaIva(const QString &text)
{
    return !PartitaIvaValida(text);
}

// ---- GS1-128 for a Code 128 barcode font ---------------------------------------------------

// True for a one-character text "0".."9".
bool IsNumeric(const QString &character);
// Expands escapes: "\\" a backslash, "\ddd" the character ddd modulo 256 ("\000" the character
// 240); any other backslash stays as it is.
QString SpecialChar(const QString &text);
// The font's glyph for each Code 128 value 0..105, indexed by value.
QString Code128MappingSet();
// Text to print with the font for a GS1-128 element string (escapes allowed; the character 199
// marks an FNC1): Start C, FNC1, the digit pairs, the check glyph, stop and end characters.
QString EAN128(const QString &text);

} // namespace app
