/*
 * Fixes the Italian locale for the program and converts dates to and from text.
 */
#include "platform/core/Italian.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

const QLocale &ItalianLocale()
{
    // Built on first use, so it is ready whenever the first caller needs it.
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

void InstallItalianLocale()
{
    QLocale::setDefault(ItalianLocale());
}

QString FormatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate ParseDate(const QString &text)
{
    static const QRegularExpression separated(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    static const QRegularExpression compact(QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{4})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = separated.match(trimmed);
    // The form without separators needs all eight digits, as in "05032024".
    if (!match.hasMatch()) match = compact.match(trimmed);
    if (!match.hasMatch()) return QDate();

    int year = match.captured(3).toInt();
    if (match.capturedLength(3) == 2) year += year < 50 ? 2000 : 1900;
    // QDate itself rejects impossible days, so "31/02/2024" passes the pattern but returns an
    // invalid date.
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}
