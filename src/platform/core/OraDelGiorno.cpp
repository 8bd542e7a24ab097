/*
 * Converts times of day between text and minutes after midnight. MinutiDelGiorno is the one strict
 * check, and OraDaMemorizzare relies on it to rewrite only what it accepts.
 */
#include "platform/core/OraDelGiorno.h"

QString MascheraOra()
{
    return QStringLiteral("!90:00;1;_");
}

// Does not check the range: 1440 would give "24.00", which MinutiDelGiorno refuses.
QString TestoOra(int minuti)
{
    return QStringLiteral("%1.%2")
        .arg(minuti / 60, 2, 10, QLatin1Char('0'))
        .arg(minuti % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> MinutiDelGiorno(const QString &ora)
{
    const QString testo = ora.trimmed();
    if (testo.size() != 5) return std::nullopt;
    const QChar separatore = testo.at(2);
    if (separatore != QLatin1Char('.') && separatore != QLatin1Char(':')) return std::nullopt;
    int cifre[4] = {};
    for (int i = 0, k = 0; i < 5; ++i) {
        // Skips the separator while k keeps counting digits, so "08:30" fills 0, 8, 3, 0 and gives
        // 510.
        if (i == 2) continue;
        const QChar c = testo.at(i);
        // ASCII digits only: Qt's digit test takes the digits of every script.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        cifre[k++] = c.unicode() - u'0';
    }
    const int h = cifre[0] * 10 + cifre[1];
    const int m = cifre[2] * 10 + cifre[3];
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

bool OraVuota(const QString &ora)
{
    for (const QChar c : ora)
        if (!c.isSpace() && c != QLatin1Char(':') && c != QLatin1Char('.') && c != QLatin1Char('_'))
            return false;
    return true;
}

QString OraDaMemorizzare(const QString &ora)
{
    const std::optional<int> minuti = MinutiDelGiorno(ora);
    // Invalid text such as "25:00" comes back unchanged, so the result still needs checking.
    return minuti ? TestoOra(*minuti) : ora;
}
