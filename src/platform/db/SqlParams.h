#pragma once
// The one reader of ":name" parameters in SQL text, for Database and Query.

#include <QString>
#include <QStringList>

namespace db::detail {

// SQL with its ":name" placeholders written as "?", and for each "?" of the result the name it
// stands for (as written), or an empty name for a "?" that was written as such.
struct PositionalSql {
    QString sql;
    QStringList names;
};

// Placeholders are ":" followed by a letter or "_" and then letters, digits, "_" or "$", where
// the ":" does not follow a letter, digit, "_", "$" or another ":". Quoted text and names
// (with doubled quotes inside) and comments are copied unchanged.
PositionalSql ToPositional(const QString &sql);

} // namespace db::detail
