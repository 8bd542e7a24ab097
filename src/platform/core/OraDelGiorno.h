#pragma once

#include <QString>

#include <optional>

// Times of day kept as text (an attendance span's start and end): two digits of hours, the point,
// two digits of minutes ("08.30"), as their edit mask shows them. The forms that store them and
// the reports and statements that read them go through here, so that what one writes the others
// read.

// The edit mask of a time of day: "0800" typed reads as "08.00".
QString MascheraOra();
// A time of day as it is stored: "08.30" for 510 minutes after midnight.
QString TestoOra(int minuti);
// The minutes after midnight of a stored time of day; ":" is taken for the point too, as rows
// written by other programs have it. Nothing when the text is no time of day ("25.00", "08.75",
// "8.30", "ab.cd").
std::optional<int> MinutiDelGiorno(const QString &ora);
// A time left blank: nothing but blanks, the separator and the edit mask's placeholders ("  :  ").
bool OraVuota(const QString &ora);
// A time of day as it is to be stored: a time written with ":" takes the point; any other text
// is left as it is.
QString OraDaMemorizzare(const QString &ora);
