#pragma once

#include "platform/db/Alias.h"
#include "platform/db/Schema.h"

#include <memory>

namespace db {
class Database;
}

namespace test {

// A company database as the program opens it: "Varnetica" (main connection) and "System"
// (second connection) on the one embedded file of the default aliases, in the current data
// folder.
struct Company {
    std::unique_ptr<db::Database> varnetica;
    std::unique_ptr<db::Database> system;
};

// Creates db/Varnetica.fdb in the current data folder (use a DataFolderTest) with the given
// schema and opens both connections. The database with its schema is built once per schema
// and copied afterwards (cached beside the test program), so a fresh company is cheap.
Company MakeCompany(const QList<db::SchemaScript> &scripts);

// Puts a database with the given schema at the path of an embedded alias, copied from the
// schema's cached template as MakeCompany does.
void MakeEmbeddedDatabase(const db::Alias &alias, const QList<db::SchemaScript> &scripts);

// The workstation's SQLite "Local" database of the default alias, open.
std::unique_ptr<db::Database> MakeLocal();

// The Firebird server that scripts/test starts for tests of several workstations, named by
// V2K_FB_SERVER ("127.0.0.1/<port>"), V2K_FB_SERVER_USER and V2K_FB_SERVER_PASSWORD. Tests that
// need it skip when it is not there:
//     if (!test::HasTestServer()) GTEST_SKIP() << "no test server";
bool HasTestServer();
// An alias (named "Varnetica") of the server reaching the given file path on this machine.
db::Alias ServerAlias(const QString &path);
// Puts a database with the given schema in the current data folder under fileName and returns
// the server alias that reaches it; each workstation of a test opens its own Database on it.
db::Alias MakeServerDatabase(const QString &fileName, const QList<db::SchemaScript> &scripts);

} // namespace test
