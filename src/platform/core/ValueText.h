#pragma once

#include <QString>

class QDateTime;
class QVariant;

// One way to turn a value into text, used by fields (AsString, DisplayText, EditText), grids and
// reports alike, so that a value reads the same in a detail line, a group footer and a cell.
// - numbers: the number mask ("###,##0.00"); without one, integers as they are and decimals in
//   the general format of FormatFloat ("12,345");
// - dates, times and timestamps: the date mask in the old notation ("dd/mm/yyyy hh:nn"); without
//   one a date reads "dd/MM/yyyy", a timestamp adds " HH:mm:ss" unless it is midnight, a time
//   reads "HH:mm:ss";
// - booleans "True"/"False", anything else its own text.
QString ValueText(const QVariant &value, const QString &mask = QString());
// As ValueText, but a timestamp reads as its day alone ("dd/MM/yyyy"): the dates of lists, text
// files and captions never show a time.
QString DayText(const QVariant &value);

// A date and time with a date mask of the old notation: d dd ddd dddd, m mm mmm mmmm (minutes
// right after an hour), yy yyyy, h hh, n nn (minutes), s ss, z zzz, text in quotes as written.
QString FormatDateTime(const QDateTime &value, const QString &mask);

// Whether the value holds a number (any integer or floating-point type; not a boolean).
bool IsNumberValue(const QVariant &value);
