#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

class QVariant;

// The one reading of a number that comes from a file from outside (a packet, a group table, a
// supplier or web-shop file). Every reader checks and stores the value read here, so that the
// number that is checked is the number that is merged. The text is read strictly: blanks (ASCII
// spaces) around it, one sign, ASCII digits and, for a decimal, the one separator its layout
// states. No exponent, no thousands separator, no other blank (a no-break space is no blank
// here), no hexadecimal, nothing after the digits. A whole number takes no fraction, not even
// ".0". Bounds are the caller's: they depend on where the value goes.

// Italiano: the comma, with thousands dots only where they belong ("1.234.567,5", never "1.5"),
// as files written with the Italian regional settings carry them.
enum class SeparatoreDecimale { Punto, Virgola, Italiano };

// Whether the text is nothing but ASCII spaces (a value not given).
bool TestoVuoto(QStringView testo);
// A whole number; nothing when the text is not one or lies beyond 64 bits.
std::optional<qint64> LeggiIntero(QStringView testo);
// A decimal number with the given separator (digits on both sides of it); nothing when the text
// is not one or lies beyond a double.
std::optional<double> LeggiDecimale(QStringView testo, SeparatoreDecimale separatore);

// The same for a cell of a table file, whose values come typed: null or blank text is no value;
// an integer is itself; a double is itself when finite (and whole, for a whole number); text is
// read as above; anything else is no number.
bool CellaVuota(const QVariant &cella);
std::optional<qint64> InteroDaCella(const QVariant &cella);
std::optional<double> DecimaleDaCella(const QVariant &cella, SeparatoreDecimale separatore);
