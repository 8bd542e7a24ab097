#pragma once

#include <QString>

class QDate;
class QLocale;

// The program formats and parses every number and date the Italian way, whatever the machine's
// locale.
const QLocale &ItalianLocale();
// Makes the Italian locale the default of every QLocale() of the program; called at start-up.
void InstallItalianLocale();

// "dd/MM/yyyy"; an empty text for an invalid date.
QString FormatDate(const QDate &date);
// Reads "dd/MM/yyyy", "d/M/yy" (day and month of one or two digits, years of two or four) and
// "ddMMyyyy"; blanks around are ignored. A two-digit year 00-49 means 2000-2049, 50-99 means
// 1950-1999. Anything else, or a day that does not exist, gives an invalid date.
QDate ParseDate(const QString &text);
