#pragma once

#include <QString>

namespace db {

// The placeholder of a typed text that a search compares with a column (=, LIKE, STARTING WITH).
// Bound as the column's own type, a text longer than the column is refused by the server, where it
// can only find nothing, and a pattern's wildcards count against the column's length as well; as
// a text as long as the server's longest, it compares by the column's own rules.
inline QString SearchParam(const QString &name)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(8000))").arg(name);
}

} // namespace db
