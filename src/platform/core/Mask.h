#pragma once

#include <QString>
#include <optional>

// Display masks in the old style ("###,###,##0.00", "########0.000", "##0.00", "000",
// "#,##0.00;-#,##0.00"): '0' a digit always shown, '#' a digit shown when significant,
// ',' thousands grouping, '.' the decimal point; a ";" section gives the mask for negatives.
// The output always uses Italian separators (dot thousands, comma decimals). An empty mask
// formats like QString::number with Italian separators and no grouping.
QString FormatFloat(const QString &mask, double value);

// Reads text written with a mask or typed by a user: Italian separators, optional
// thousands dots, optional sign. Returns nothing for text that is not a number.
std::optional<double> ParseFloat(const QString &text);

// Number of decimals a mask shows ("###,##0.00" -> 2, "000" -> 0).
int MaskDecimals(const QString &mask);
