/*
 * Checks the query's error only when next() gives no row, to tell failure from end.
 */
#include "platform/db/Avanti.h"

#include "platform/db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace db {

bool Avanti(QSqlQuery &query)
{
    if (query.next()) return true;
    if (query.lastError().isValid()) throw ServerError(query.lastError());
    return false;
}

} // namespace db
