#pragma once

#include <QString>
#include <optional>

// Display masks in the old style ("###,###,##0.00", "########0.000", "##0.00", "000",
// "#,##0.00;-#,##0.00"): '0' a digit always shown, '#' a digit shown when significant,
// ',' thousands grouping, '.' the decimal point; any other character, or text in "..." or '...',
// is shown as written. Sections are "positive;negative;zero": a negative section shows its own
// sign (without one a negative value gets a leading '-'), the zero section serves any value that
// rounds to zero (which never shows a sign); an empty section stands for the first.
// The value rounds to the shown decimals halves to even, on the decimal text the double stands
// for, as Money does. The output always uses Italian separators (dot thousands, comma decimals).
// An empty mask gives the old general format: up to 15 significant digits, comma decimals, no
// grouping, an exponent ("1,5E20") only beyond 15 integer digits or below 0,00001.
// NaN and infinities show as "NAN", "INF", "-INF".
QString FormatFloat(const QString &mask, double value);

// Reads text written with a mask or typed by a user: Italian separators, optional
// thousands dots (only in groups of three: "1.5" is refused), optional sign, blanks around.
// Returns nothing for text that is not a number.
std::optional<double> ParseFloat(const QString &text);

// Number of decimals a mask shows ("###,##0.00" -> 2, "000" -> 0).
int MaskDecimals(const QString &mask);
