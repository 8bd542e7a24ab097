#pragma once

class QSqlQuery;

namespace db {

// The next row of a result being walked: false at its end. A fetch the server refused (a
// procedure that raised an exception at its Nth row, a row another workstation holds, a lost
// connection) ends QSqlQuery::next() as the last row does; here it throws the db::Error of the
// failure instead, so that a list, report, export or job that stopped early is never taken as
// complete. Every walk over a query's rows outside platform/db goes through it.
bool Avanti(QSqlQuery &query);

} // namespace db
