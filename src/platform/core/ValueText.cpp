/*
 * Writes a value as text, choosing the form by the type the QVariant holds. ValueText sends
 * decimals and masked integers to FormatFloat, and masked dates and times to FormatDateTime, which
 * rewrites the mask through QtFormatOf before the Italian locale applies it. DayText drops the
 * time of a timestamp and then follows the same path. IsNumberValue lists the same numeric types
 * as the switch in ValueText, so the two need to change together.
 */
#include "platform/core/ValueText.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"

#include <QDateTime>
#include <QLocale>
#include <QVariant>

namespace {

bool IsLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The mask in Qt's notation; text Qt would read as a format is quoted.
QString QtFormatOf(const QString &mask)
{
    QString result;
    QChar previous; // the last format letter, lower case
    for (int i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote left open takes the rest of the mask as text.
            const int end = mask.indexOf(c, i + 1);
            const QString text = mask.mid(i + 1, end < 0 ? -1 : end - i - 1);
            result += QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) +
                      QLatin1Char('\'');
            i = end < 0 ? int(mask.size()) : end + 1;
            continue;
        }
        if (!IsLetter(c)) {
            // previous is left alone here, so the colon in hh:mm does not hide the hour from the m
            // that follows.
            result += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < mask.size() && mask.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar letter = c.toLower();
        if (letter == QLatin1Char('m')) {
            // In dd/mm/yyyy hh:mm the first mm follows d and becomes MM, the month; the second
            // follows h and stays mm, the minutes.
            if (previous == QLatin1Char('h'))
                result += QString(std::min(run, 2), QLatin1Char('m'));
            else
                result += QString(run, QLatin1Char('M'));
        } else if (letter == QLatin1Char('n')) {
            result += QString(std::min(run, 2), QLatin1Char('m'));
        } else if (letter == QLatin1Char('h')) {
            result += QString(std::min(run, 2), QLatin1Char('H'));
        } else if (letter == QLatin1Char('d') || letter == QLatin1Char('y') || letter == QLatin1Char('s') ||
                   letter == QLatin1Char('z')) {
            result += QString(run, letter);
        } else {
            // Quoted so that Qt does not act on it: an unquoted t, for one, would print the time
            // zone.
            result += QLatin1Char('\'') + mask.mid(i, run) + QLatin1Char('\'');
        }
        previous = letter;
        i += run;
    }
    return result;
}

} // namespace

QString FormatDateTime(const QDateTime &value, const QString &mask)
{
    if (!value.isValid()) return QString();
    return ItalianLocale().toString(value, QtFormatOf(mask));
}

bool IsNumberValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString DayText(const QVariant &value)
{
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::QDateTime)
        return ValueText(value.toDateTime().date());
    return ValueText(value);
}

QString ValueText(const QVariant &value, const QString &mask)
{
    // Null is caught before the type switch, so a null number reads as blank and not as 0.
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(mask, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Without a mask the digits come straight from the integer, so a 64-bit value past 2^53 is
        // not rounded by passing through double.
        return mask.isEmpty() ? value.toString() : FormatFloat(mask, value.toDouble());
    case QMetaType::QDate:
        if (mask.isEmpty()) return FormatDate(value.toDate());
        return FormatDateTime(QDateTime(value.toDate(), QTime(0, 0)), mask);
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!mask.isEmpty()) return FormatDateTime(dateTime, mask);
        if (!dateTime.isValid()) return QString();
        // The comparison goes down to the millisecond, so half a second past midnight still shows
        // 00:00:00.
        if (dateTime.time() == QTime(0, 0)) return FormatDate(dateTime.date());
        return FormatDate(dateTime.date()) + dateTime.time().toString(QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid()) return QString();
        // FormatDateTime needs a date, so a fixed one goes with the time; it shows only if the
        // mask has day, month or year letters.
        if (!mask.isEmpty()) return FormatDateTime(QDateTime(QDate(1899, 12, 30), time), mask);
        return time.toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}
