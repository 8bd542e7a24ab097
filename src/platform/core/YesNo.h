#pragma once

#include <QString>

// Yes/no settings are stored as "S"/"N". Only "S" means yes; blanks around it (padded CHAR
// columns) and lower case are tolerated; anything else, empty included, means no.
inline bool IsYes(const QString &value)
{
    return value.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

inline QString YesNo(bool yes)
{
    return yes ? QStringLiteral("S") : QStringLiteral("N");
}
