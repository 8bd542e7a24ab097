#include "platform/db/Schema.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/FirebirdStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <optional>

#include <algorithm>

namespace db {

namespace {

QString Quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// isql commands that set up its own session rather than the database.
bool IsClientCommand(const QString &statement)
{
    static const QRegularExpression command(QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return command.match(statement).hasMatch();
}

bool IsCommit(const QString &statement)
{
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return commit.match(statement).hasMatch();
}

// Firebird: the count of the schema's changes that each connection reads at the start of its
// transactions, so that it prepares its kept statements again after a change that any client of
// the server committed (Database::CheckSchemaChanges). The count is the sum of the table's rows: a
// trigger on every DDL statement inserts a row of its own in that statement's transaction, so the
// count moves for everyone exactly when the change is committed, and two attachments changing
// the schema at once never meet on a row (a single row updated by every change would lock out
// every other attachment's DDL until the first transaction ended). Rows are summed rather than
// their highest key read because changes commit in any order: a key taken by a transaction still
// open would be lower than the highest one already seen. Recomputing an index's statistics
// changes no statement's meaning and is left out, as every workstation does it daily.
const QString SchemaChangeTrigger =
    QStringLiteral("AS\n"
                   "BEGIN\n"
                   "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT') = 'ALTER INDEX') THEN\n"
                   "    IF (UPPER(RDB$GET_CONTEXT('DDL_TRIGGER', 'SQL_TEXT')) SIMILAR TO\n"
                   "        '[[:WHITESPACE:]]*SET[[:WHITESPACE:]]+STATISTICS[[:WHITESPACE:]]%') THEN EXIT;\n"
                   "  INSERT INTO SCHEMA_CHANGES (CHANGES) VALUES (1);\n"
                   "END");

// Brings the count's table and trigger to the form above whenever either is missing, disabled or
// of another form (a database made before this form had one row that every change updated: it
// stays, as the first row of the sum).
void EnsureSchemaChangeCount(Database &database)
{
    if (database.GetEngine() != Engine::Firebird) return;
    bool hasTable = false, triggerInPlace = false;
    {
        // Released before any DDL below, which closes the attachment it reads on.
        QSqlQuery state = database.Run(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCHEMA_CHANGES'), "
            "t.RDB$TRIGGER_SOURCE, COALESCE(t.RDB$TRIGGER_INACTIVE, 0) FROM RDB$DATABASE "
            "LEFT JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = 'SCHEMA_CHANGED'"));
        if (!Avanti(state)) return;
        hasTable = state.value(0).toInt() > 0;
        triggerInPlace = !state.value(1).isNull() &&
                         QString::fromUtf8(state.value(1).toByteArray()) == SchemaChangeTrigger &&
                         state.value(2).toInt() == 0;
    }
    if (!hasTable) {
        // A new table is usable only once its creation is committed.
        Transaction transaction(database);
        database.ExecSQL(QStringLiteral("CREATE TABLE SCHEMA_CHANGES (CHANGES BIGINT NOT NULL)"));
        transaction.Commit();
    }
    if (!triggerInPlace) {
        Transaction transaction(database);
        database.ExecSQL(
            QStringLiteral("CREATE OR ALTER TRIGGER SCHEMA_CHANGED ACTIVE AFTER ANY DDL STATEMENT ") +
            SchemaChangeTrigger);
        transaction.Commit();
    }
}

// Folds the count's rows into one, keeping their sum, so that reading it stays one short scan.
// Another workstation folding them at the same moment meets the same rows: this one then leaves
// them to it.
void FoldSchemaChanges(Database &database)
{
    if (database.GetEngine() != Engine::Firebird ||
        database.SelectValue(QStringLiteral("SELECT COUNT(*) FROM SCHEMA_CHANGES")).toInt() <= 1)
        return;
    try {
        Transaction transaction(database);
        // The rows summed are exactly those deleted, whatever commits meanwhile.
        database.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE TOTAL BIGINT = 0; DECLARE N BIGINT; BEGIN "
                           "FOR SELECT CHANGES FROM SCHEMA_CHANGES INTO :N AS CURSOR FOLDED DO BEGIN "
                           "DELETE FROM SCHEMA_CHANGES WHERE CURRENT OF FOLDED; TOTAL = TOTAL + N; END "
                           "INSERT INTO SCHEMA_CHANGES (CHANGES) VALUES (:TOTAL); END"));
        transaction.Commit();
    } catch (const Error &error) {
        if (error.Fault() != ServerFault::Conflict) throw;
    }
}

QString Excerpt(const QString &statement)
{
    const int limit = 300;
    return statement.size() <= limit ? statement : statement.left(limit) + QStringLiteral("...");
}

} // namespace

void CreateFirebirdDatabase(const Alias &alias)
{
    if (alias.engine != Engine::Firebird)
        throw Error(QStringLiteral("L'alias %1 non è un database Firebird").arg(alias.name));
    const QString path = alias.ResolvedDatabase();
    if (alias.IsEmbedded()) {
        if (QFileInfo::exists(path)) throw Error(QStringLiteral("Il database %1 esiste già").arg(path));
        const QString folder = QFileInfo(path).absolutePath();
        if (!MakeOwnerFolder(folder))
            throw Error(QStringLiteral("Impossibile creare la cartella %1").arg(folder));
    }
    // CREATE DATABASE takes no parameters: the path and the account are quoted literals.
    QString sql = QStringLiteral("CREATE DATABASE ") + Quoted(path) + QStringLiteral(" USER ") +
                  Quoted(alias.user.isEmpty() ? QStringLiteral("SYSDBA") : alias.user);
    if (!alias.password.isEmpty()) sql += QStringLiteral(" PASSWORD ") + Quoted(alias.password);
    sql += QStringLiteral(" PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8");

    ISC_STATUS_ARRAY status;
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    const QByteArray statement = sql.toUtf8();
    if (isc_dsql_execute_immediate(status, &database, &transaction, 0, statement.constData(), SQL_DIALECT_V6,
                                   nullptr))
        throw Error(
            QStringLiteral("Impossibile creare il database %1: %2").arg(path, FirebirdStatusText(status)));
    isc_detach_database(status, &database);
}

bool DatabaseExists(const Alias &alias)
{
    if (alias.engine == Engine::Firebird && !alias.IsEmbedded()) return true;
    return QFileInfo::exists(alias.ResolvedDatabase());
}

void SetForcedWrites(const Alias &alias, bool on)
{
    QByteArray options;
    options.append(char(isc_dpb_version1));
    const auto add = [&options](char item, const QByteArray &value) {
        options.append(item);
        options.append(char(value.size()));
        options.append(value);
    };
    add(isc_dpb_user_name, (alias.user.isEmpty() ? QStringLiteral("SYSDBA") : alias.user).toUtf8());
    if (!alias.password.isEmpty()) add(isc_dpb_password, alias.password.toUtf8());
    add(isc_dpb_force_write, QByteArray(1, on ? 1 : 0));

    ISC_STATUS_ARRAY status;
    isc_db_handle database = 0;
    const QByteArray path = alias.ResolvedDatabase().toUtf8();
    if (isc_attach_database(status, 0, path.constData(), &database, short(options.size()),
                            options.constData()))
        throw Error(QStringLiteral("Impossibile aprire il database %1: %2")
                        .arg(alias.ResolvedDatabase(), FirebirdStatusText(status)));
    isc_detach_database(status, &database);
}

QStringList SplitStatements(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty() || IsClientCommand(statement)) return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements << statement;
    };

    const qsizetype length = script.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            qsizetype end = i + 1;
            while (end < length) {
                if (script.at(end) == c) {
                    if (end + 1 < length && script.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            current += QStringView(script).mid(i, std::min(end + 1, length) - i);
            i = end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < length && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? length : end;
        } else if (c == QLatin1Char('/') && i + 1 < length && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? length : end + 2;
            current += QLatin1Char(' ');
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    finish();
    return statements;
}

int ApplySchema(Database &database, const QList<SchemaScript> &scripts)
{
    if (database.InTransaction())
        throw Error(QStringLiteral("Lo schema non può essere aggiornato durante una transazione"));
    if (!database.TableExists(QStringLiteral("SCHEMA_VERSION")))
        database.ExecSQL(
            QStringLiteral("CREATE TABLE SCHEMA_VERSION (SCRIPT VARCHAR(100) NOT NULL PRIMARY KEY, "
                           "APPLIED TIMESTAMP NOT NULL)"));
    EnsureSchemaChangeCount(database);
    QSet<QString> applied;
    {
        QSqlQuery query = database.Run(QStringLiteral("SELECT SCRIPT FROM SCHEMA_VERSION"));
        while (Avanti(query))
            applied.insert(query.value(0).toString());
    }

    QList<SchemaScript> ordered = scripts;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SchemaScript &a, const SchemaScript &b) { return a.name < b.name; });
    int count = 0;
    for (const SchemaScript &script : std::as_const(ordered)) {
        if (applied.contains(script.name)) continue;
        // Firebird uses new metadata only after its commit: a script that fills a table it
        // creates commits in between with "COMMIT;".
        QString statement;
        try {
            std::optional<Transaction> transaction(std::in_place, database);
            for (const QString &each : SplitStatements(script.text)) {
                statement = each;
                if (IsCommit(each)) {
                    transaction->Commit();
                    transaction.emplace(database);
                } else {
                    database.ExecSQL(each);
                }
            }
            statement.clear();
            database.ExecSQL(
                QStringLiteral("INSERT INTO SCHEMA_VERSION (SCRIPT, APPLIED) VALUES (?, CURRENT_TIMESTAMP)"),
                {script.name});
            transaction->Commit();
        } catch (const Error &error) {
            // The guard has rolled the script's work back.
            QString message = QStringLiteral("Aggiornamento dello schema non riuscito (%1): %2")
                                  .arg(script.name, error.Message());
            if (!statement.isEmpty()) message += QStringLiteral("\n") + Excerpt(statement);
            throw Error(message);
        }
        applied.insert(script.name);
        ++count;
    }
    FoldSchemaChanges(database);
    return count;
}

namespace {

// Makes a new embedded database under a temporary name beside its final one and gives it the
// final name only after the last script: a creation cut short leaves no half-made database
// that the next start would take for a finished one.
void CreateEmbeddedDatabase(const QString &name, const Alias &alias, const QList<SchemaScript> &scripts)
{
    const QString path = alias.ResolvedDatabase();
    Alias building = alias;
    building.database = path + QStringLiteral(".nuovo");
    QFile::remove(building.database); // left by a creation cut short
    CreateFirebirdDatabase(building);
    try {
        // A whole schema writes thousands of metadata pages: waiting for the disk after each
        // takes most of the time, so a new database gets it without synchronous writes.
        SetForcedWrites(building, false);
        {
            Database database(name);
            database.SetAlias(building);
            database.Open();
            if (!scripts.isEmpty()) ApplySchema(database, scripts);
            database.Close();
        }
        SetForcedWrites(building, true);
        if (!QFile::rename(building.database, path))
            throw Error(QStringLiteral("Impossibile dare il nome %1 al nuovo database").arg(path));
    } catch (...) {
        QFile::remove(building.database);
        throw;
    }
}

} // namespace

void EnsureDatabase(Database &database, const QList<SchemaScript> &scripts)
{
    if (database.GetAlias().name.isEmpty()) database.SetAlias(AliasRegistry::Load().Find(database.Name()));
    const Alias alias = database.GetAlias();
    if (alias.engine == Engine::Firebird && alias.IsEmbedded() && !database.Connected() &&
        !DatabaseExists(alias))
        CreateEmbeddedDatabase(database.Name(), alias, scripts);
    database.Open();
    if (!scripts.isEmpty()) ApplySchema(database, scripts);
}

} // namespace db
