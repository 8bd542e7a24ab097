// A new installation has every table and column of the data model: the company database, the
// supplier catalogue, the workstation's local tables and the company list, compared with the
// list in data/expected_schema.txt.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/DataFolder.h"

#include "support/TestPaths.h"
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Columns = QMap<QString, QSet<QString>>; // upper-case table -> upper-case columns

// store -> tables of the fixture
QMap<QString, Columns> ExpectedSchema()
{
    QFile file(test::DataDir() + QStringLiteral("/expected_schema.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("expected_schema.txt missing");
    QMap<QString, Columns> stores;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // An entry reads as store, table, colon, columns: "company articoli: cod_art descriz"
        // gives stores["company"]["ARTICOLI"] = {COD_ART, DESCRIZ}. Both the colon and the two
        // words before it are required.
        const int colon = int(line.indexOf(QLatin1Char(':')));
        const QStringList head = line.left(colon).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The store keeps its case because the test looks it up by its exact lower-case name.
        // Indexing creates the entry, so a table listed without columns is still checked for
        // existence, and several lines for one table add up.
        QSet<QString> &columns = stores[head.at(0)][head.at(1).toUpper()];
        for (const QString &column : line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            columns.insert(column.toUpper());
    }
    return stores;
}

Columns FirebirdColumns(db::Database &database)
{
    Columns tables;
    // The system catalogue pads its names with blanks, so without TRIM no name would match the
    // fixture. The flag 0 keeps Firebird's own RDB$ relations out.
    QSqlQuery query = database.Run(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE R.RDB$SYSTEM_FLAG = 0"));
    while (query.next())
        tables[query.value(0).toString().toUpper()].insert(query.value(1).toString().toUpper());
    return tables;
}

Columns SqliteColumns(db::Database &database)
{
    Columns tables;
    QSqlQuery names = database.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (names.next()) {
        const QString table = names.value(0).toString();
        // The table is looked up under the name SQLite stores; only the map's keys and columns are
        // upper-cased for the comparison.
        const QSqlRecord record = database.Connection().record(table);
        for (int i = 0; i < record.count(); ++i)
            tables[table.toUpper()].insert(record.fieldName(i).toUpper());
    }
    return tables;
}

// "TABLE.COLUMN" for every expected column that is missing ("TABLE" for a missing table).
QStringList Missing(const Columns &expected, const Columns &actual)
{
    QStringList missing;
    for (auto table = expected.begin(); table != expected.end(); ++table) {
        if (!actual.contains(table.key())) {
            // A missing table is reported once, without repeating each of its columns.
            missing << table.key();
            continue;
        }
        // The check runs one way: a column the database has beyond the expected ones is not
        // reported.
        for (const QString &column : table.value())
            if (!actual[table.key()].contains(column)) missing << table.key() + QLatin1Char('.') + column;
    }
    // QSet has no fixed order, so sorting keeps the failure text the same from run to run.
    missing.sort();
    return missing;
}

class SchemaCoverageTest : public test::DataFolderTest {};

TEST_F(SchemaCoverageTest, NewStoresHaveEveryTableAndColumn)
{
    const QMap<QString, Columns> expected = ExpectedSchema();
    // QMap returns its keys sorted, hence the alphabetical list. Stopping here matters: a store
    // absent from the fixture would give an empty expectation below and pass with nothing
    // compared.
    ASSERT_EQ(expected.keys(), (QStringList{"company", "list", "local", "support"}));

    db::Alias listAlias;
    listAlias.name = QStringLiteral("Lista");
    listAlias.engine = db::Engine::SQLite;
    listAlias.database = QStringLiteral("Database.DB");
    struct Store {
        const char *name;
        QString alias;
        QList<db::SchemaScript> scripts;
        // Picks the catalogue reader, so it must agree with the engine of the store's alias.
        bool firebird;
    };
    const QList<Store> stores{
        {"company", QStringLiteral("Varnetica"), CompanySchemaScripts(), true},
        {"support", QStringLiteral("Supporto"), SupportSchemaScripts(), true},
        {"local", QStringLiteral("Local"), LocalSchemaScripts(), false},
        {"list", QString(), CompanyListSchemaScripts(), false},
    };
    for (const Store &store : stores) {
        db::Database database(QStringLiteral("Prova"));
        database.SetAlias(store.alias.isEmpty() ? listAlias : db::AliasRegistry::Load().Find(store.alias));
        db::EnsureDatabase(database, store.scripts);
        const Columns actual = store.firebird ? FirebirdColumns(database) : SqliteColumns(database);
        // Comparing the joined names with an empty string makes a failure print what is missing,
        // such as "ARTICOLI.COD_REP MODELLI", and EXPECT lets the remaining stores still be
        // checked.
        EXPECT_EQ(Missing(expected[QLatin1String(store.name)], actual).join(QLatin1Char(' ')), QString())
            << store.name;
    }
}

} // namespace
