#pragma once

#include <QString>
#include <QStringList>

#include <ibase.h>

namespace db {

// The server's words for a failed client call: each message of the status vector, joined.
inline QString FirebirdStatusText(const ISC_STATUS *status)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        parts << QString::fromLocal8Bit(buffer);
    return parts.join(QStringLiteral(" - "));
}

} // namespace db
