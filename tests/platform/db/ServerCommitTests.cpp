// Workstations on the test server: a change of the schema that another client commits, and a
// commit that the server refuses. What a workstation runs next must behave as the database now
// is, and nothing it writes afterwards may land in a transaction that never ends.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "platform/db/SchemaCount.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using db::Database;
using db::Transaction;

namespace {

const db::SchemaScript kSchema{
    QStringLiteral("001_prova.sql"),
    QStringLiteral("CREATE TABLE MOVIMENTI (ID INTEGER NOT NULL PRIMARY KEY, QUANTITA INTEGER, "
                   "NOTE VARCHAR(20));\n"
                   "CREATE TABLE REGISTRATI (ID INTEGER NOT NULL);\n"
                   "CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20));\n"
                   "CREATE TABLE TESTI (ID INTEGER NOT NULL PRIMARY KEY);\n"
                   "CREATE EXCEPTION E_RIFIUTO 'conferma rifiutata';\n"
                   "SET TERM ^ ;\n"
                   "CREATE PROCEDURE PREZZO (ARTICOLO INTEGER) RETURNS (VALORE INTEGER) AS\n"
                   "BEGIN VALORE = 1; END^\n"
                   "SET TERM ; ^\n"
                   "COMMIT;\n"
                   "INSERT INTO RIGHE (ID, NOTE) VALUES (1, 'uno');\n")};

class ServerWorkstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        const QString file =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_alias = test::MakeServerDatabase(file + QStringLiteral(".fdb"), {kSchema});
    }

    std::unique_ptr<Database> Workstation(const QString &name) const
    {
        auto database = std::make_unique<Database>(name);
        database->SetAlias(m_alias);
        database->Open();
        return database;
    }

    // Another client of the server, not this program: Firebird's own isql.
    void Isql(const QString &sql) const
    {
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), m_alias.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), m_alias.password);
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-bail"), m_alias.database});
        ASSERT_TRUE(isql.waitForStarted());
        isql.write((sql + QStringLiteral("\nCOMMIT;\n")).toUtf8());
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(60000));
        ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();
    }

    test::TempDataFolder m_folder;
    db::Alias m_alias;
};

// `write` fails as a commit the server refused, for the cause `messaggio` tells (not as a record
// being edited).
void ExpectCommitRefused(const std::function<void()> &write, const char *messaggio)
{
    try {
        write();
        ADD_FAILURE() << "the commit was not refused";
    } catch (const db::Error &error) {
        const QString message = error.Message();
        EXPECT_TRUE(message.startsWith(QLatin1String("Il database ha rifiutato la conferma")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(messaggio))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("in corso di modifica"))) << message.toStdString();
    }
}

// One registration of a workstation: a stock movement and the price the procedure gives, read
// through a kept statement and through a cached one, in one transaction.
struct Registrazione {
    int prezzo = 0;
    int prezzoCached = 0;
};

Registrazione Registra(Database &database, int id)
{
    Registrazione fatta;
    Transaction transaction(database);
    database.ExecSQL(QStringLiteral("INSERT INTO MOVIMENTI (ID, QUANTITA, NOTE) VALUES (?, ?, ?)"),
                     {id, 1, QStringLiteral("nota")});
    fatta.prezzo = database.SelectValue(QStringLiteral("EXECUTE PROCEDURE PREZZO(?)"), {id}).toInt();
    QSqlQuery &prezzo = database.Cached(QStringLiteral("EXECUTE PROCEDURE PREZZO(?)"));
    db::Exec(prezzo, {id});
    fatta.prezzoCached = prezzo.next() ? prezzo.value(0).toInt() : -1;
    prezzo.finish();
    transaction.Commit();
    return fatta;
}

// Another client creates a trigger, alters a procedure and drops a column while this workstation
// keeps registering: its next transaction fires the trigger, runs the new body, and no longer
// writes the column.
TEST_F(ServerWorkstations, ASchemaChangeOfAnotherClientIsObeyedFromTheNextTransaction)
{
    auto workstation = Workstation(QStringLiteral("Varnetica"));
    auto counters = Workstation(QStringLiteral("System"));
    const auto registrati = [&](int id) {
        return counters->SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRATI WHERE ID = ?"), {id})
            .toInt();
    };
    int id = 0;
    Registrazione prima = Registra(*workstation, ++id);
    EXPECT_EQ(prima.prezzo, 1);
    EXPECT_EQ(prima.prezzoCached, 1);
    Registra(*workstation, ++id);

    Isql(QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER T_MOVIMENTI FOR MOVIMENTI AFTER INSERT AS "
                        "BEGIN INSERT INTO REGISTRATI (ID) VALUES (NEW.ID); END^\nSET TERM ; ^"));
    Registra(*workstation, ++id);
    EXPECT_EQ(registrati(id), 1) << "the new trigger did not fire";

    Isql(QStringLiteral("SET TERM ^ ;\nALTER PROCEDURE PREZZO (ARTICOLO INTEGER) RETURNS (VALORE INTEGER) AS "
                        "BEGIN VALORE = 2; END^\nSET TERM ; ^"));
    const Registrazione dopo = Registra(*workstation, ++id);
    EXPECT_EQ(dopo.prezzo, 2);
    EXPECT_EQ(dopo.prezzoCached, 2);
    EXPECT_EQ(registrati(id), 1);

    Isql(QStringLiteral("ALTER TABLE MOVIMENTI DROP NOTE;"));
    ++id;
    try {
        Registra(*workstation, id);
        ADD_FAILURE() << "a dropped column was written";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message().toStdString(),
                  "Il campo NOTE non esiste più: è stato eliminato da un'altra postazione.");
    }
    EXPECT_EQ(
        counters->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTI WHERE ID = ?"), {id}).toInt(),
        0);
    // The workstation goes on with the table as it is now.
    {
        Transaction transaction(*workstation);
        workstation->ExecSQL(QStringLiteral("INSERT INTO MOVIMENTI (ID, QUANTITA) VALUES (?, ?)"), {id, 1});
        transaction.Commit();
    }
    EXPECT_EQ(registrati(id), 1);
}

// Another client drops a procedure that this workstation calls: its next transaction that calls
// it is refused in Italian, naming the procedure, and what it calls no more still works.
TEST_F(ServerWorkstations, AProcedureDroppedByAnotherClientIsToldByName)
{
    auto workstation = Workstation(QStringLiteral("Varnetica"));
    Registra(*workstation, 1);
    Isql(QStringLiteral("DROP PROCEDURE PREZZO;"));
    try {
        Registra(*workstation, 2);
        ADD_FAILURE() << "a dropped procedure was called";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message().toStdString(),
                  "La procedura PREZZO non esiste più: è stata eliminata da un'altra postazione.");
    }
    Transaction transaction(*workstation);
    workstation->ExecSQL(QStringLiteral("INSERT INTO MOVIMENTI (ID, QUANTITA) VALUES (?, ?)"), {3, 1});
    transaction.Commit();
    EXPECT_EQ(workstation->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTI")).toInt(), 2);
}

// Outside a transaction: a procedure another client alters is obeyed by the reads kept
// prepared on the workstation (the stock that forms show is read so), before each read on a
// thread without an event loop, and from the next pass of a running event loop, that is from
// the user's next action.
TEST_F(ServerWorkstations, AKeptReadOutsideATransactionObeysASchemaChangeFromTheNextAction)
{
    auto workstation = Workstation(QStringLiteral("Varnetica"));
    int price = 1;
    const auto alter = [&] {
        Isql(
            QStringLiteral("SET TERM ^ ;\nALTER PROCEDURE PREZZO (ARTICOLO INTEGER) RETURNS (VALORE INTEGER) "
                           "AS BEGIN VALORE = %1; END^\nSET TERM ; ^")
                .arg(++price));
    };
    const auto read = [&] {
        QSqlQuery &prezzo = workstation->CachedRead(QStringLiteral("EXECUTE PROCEDURE PREZZO(?)"));
        db::Exec(prezzo, {1});
        const int value = prezzo.next() ? prezzo.value(0).toInt() : -1;
        prezzo.finish();
        return value;
    };
    EXPECT_EQ(read(), 1);
    alter();
    EXPECT_EQ(read(), 2);

    std::vector<int> seen;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        seen.push_back(read());
        alter();
        seen.push_back(read()); // the same action
        // A long job that handles events after each row (a progress bar) is still that action.
        QCoreApplication::processEvents();
        seen.push_back(read());
        QTimer::singleShot(0, &loop, [&] {
            seen.push_back(read());
            loop.quit();
        });
    });
    loop.exec();
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 2, 3}));
}

// The count of schema changes broken by another client, in each way it can be: the workstation's
// next opening restores it, keeping what it had counted, and a procedure another client alters
// afterwards is obeyed from the workstation's next transaction.
TEST_F(ServerWorkstations, TheSchemaChangeCountIsRestoredAtTheNextOpening)
{
    // Each step on a client of its own: the trigger compiled by one statement keeps the table in
    // use for the rest of its session.
    const QString dropTrigger = QStringLiteral("DROP TRIGGER SCHEMA_CHANGED;");
    const struct {
        const char *name;
        QStringList breaks;
        qint64 kept; // the count it keeps at least
    } cases[] = {
        {"trigger dropped", {dropTrigger}, 0},
        {"trigger inactive", {QStringLiteral("ALTER TRIGGER SCHEMA_CHANGED INACTIVE;")}, 0},
        {"table and trigger dropped", {dropTrigger, QStringLiteral("DROP TABLE SCHEMA_CHANGES;")}, 0},
        {"one row updated by every change",
         {dropTrigger, QStringLiteral("DELETE FROM SCHEMA_CHANGES;\n"
                                      "INSERT INTO SCHEMA_CHANGES (CHANGES) VALUES (1000);\n"
                                      "SET TERM ^ ;\n"
                                      "CREATE TRIGGER SCHEMA_CHANGED ACTIVE AFTER ANY DDL STATEMENT AS "
                                      "BEGIN UPDATE SCHEMA_CHANGES SET CHANGES = CHANGES + 1; END^\n"
                                      "SET TERM ; ^")},
         1000},
    };
    int price = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &step : c.breaks)
            Isql(step);
        auto workstation = Workstation(QStringLiteral("Varnetica"));
        db::EnsureDatabase(*workstation, {kSchema});
        EXPECT_EQ(Registra(*workstation, price * 10).prezzo, price);
        const auto changes = [&] {
            return workstation->SelectValue(QStringLiteral("SELECT SUM(CHANGES) FROM SCHEMA_CHANGES"))
                .toLongLong();
        };
        const qint64 restored = changes();
        EXPECT_GE(restored, c.kept);
        // Once restored, an opening changes nothing: no workstation prepares its statements again.
        db::EnsureDatabase(*workstation, {kSchema});
        EXPECT_EQ(changes(), restored);

        ++price;
        Isql(
            QStringLiteral("SET TERM ^ ;\nALTER PROCEDURE PREZZO (ARTICOLO INTEGER) RETURNS (VALORE INTEGER) "
                           "AS BEGIN VALORE = %1; END^\nSET TERM ; ^")
                .arg(price));
        const Registrazione dopo = Registra(*workstation, price * 10 + 1);
        EXPECT_EQ(dopo.prezzo, price);
        EXPECT_EQ(dopo.prezzoCached, price);
    }
}

// A commit the server refuses, for each of two causes: the transaction is rolled back (another
// workstation can update its rows at once), the refusal is told in Italian, and what the
// workstation writes next, through a cached statement and a statement prepared in the refused
// transaction too, is committed with its next transaction.
TEST_F(ServerWorkstations, ARefusedCommitRollsBackAndLosesNoLaterWrite)
{
    struct Causa {
        const char *name;
        std::function<void()> prima;           // before the workstations connect
        std::function<void(Database &)> nella; // inside it, after its writes
        const char *messaggio;                 // part of the message
        std::function<void()> dopo;            // takes the cause away
    };
    std::unique_ptr<Database> tiene; // a workstation that keeps a statement on TESTI
    const std::vector<Causa> cause{
        {"a trigger on commit",
         [this] {
             Isql(QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER RIFIUTA ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                                 "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'RIFIUTA') = '1') THEN "
                                 "EXCEPTION E_RIFIUTO; END^\nSET TERM ; ^"));
         },
         [](Database &database) {
             database.SelectValue(QStringLiteral(
                 "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'RIFIUTA', '1') FROM RDB$DATABASE"));
         },
         "conferma rifiutata", [this] { Isql(QStringLiteral("DROP TRIGGER RIFIUTA;")); }},
        {"a table another workstation uses",
         [&, this] {
             tiene = Workstation(QStringLiteral("Tiene"));
             tiene->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TESTI WHERE ID > ?"), {0});
         },
         [](Database &database) { database.ExecSQL(QStringLiteral("DROP TABLE TESTI")); },
         "TESTI è in uso da un'altra postazione", [&] { tiene.reset(); }},
    };
    const QString insert = QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)");
    int round = 0;
    for (const Causa &causa : cause) {
        SCOPED_TRACE(causa.name);
        ++round;
        causa.prima();
        auto workstation = Workstation(QStringLiteral("Varnetica"));
        auto other = Workstation(QStringLiteral("Altra"));
        std::optional<QSqlQuery> prepared;
        {
            Transaction transaction(*workstation);
            workstation->ExecSQL(QStringLiteral("UPDATE RIGHE SET NOTE = ? WHERE ID = 1"),
                                 {QStringLiteral("rifiutata")});
            db::Exec(workstation->Cached(insert), {round * 100 + 1, QStringLiteral("rifiutata")});
            prepared = workstation->Prepare(insert);
            db::Exec(*prepared, {round * 100 + 2, QStringLiteral("rifiutata")});
            causa.nella(*workstation);
            ExpectCommitRefused([&] { transaction.Commit(); }, causa.messaggio);
        }
        EXPECT_FALSE(workstation->InTransaction());
        // The refused transaction holds no lock: another workstation updates its row at once.
        EXPECT_EQ(other->ExecSQL(QStringLiteral("UPDATE RIGHE SET NOTE = ? WHERE ID = 1"),
                                 {QStringLiteral("altra")}),
                  1);
        // The next transaction's writes, through the statements kept from the refused one, are
        // committed with it.
        {
            Transaction transaction(*workstation);
            db::Exec(workstation->Cached(insert), {round * 100 + 3, QStringLiteral("dopo")});
            db::Exec(*prepared, {round * 100 + 4, QStringLiteral("dopo")});
            workstation->ExecSQL(insert, {round * 100 + 5, QStringLiteral("dopo")});
            transaction.Commit();
        }
        prepared.reset();
        const QString ids =
            QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM RIGHE WHERE ID BETWEEN ? "
                           "AND ? ORDER BY ID)");
        EXPECT_EQ(other->SelectValue(ids, {round * 100, round * 100 + 99}).toString(),
                  QStringLiteral("%1,%2,%3").arg(round * 100 + 3).arg(round * 100 + 4).arg(round * 100 + 5));
        EXPECT_EQ(other->SelectValue(QStringLiteral("SELECT NOTE FROM RIGHE WHERE ID = 1")).toString(),
                  QStringLiteral("altra"));
        causa.dopo();
    }
}

// A write run with no transaction open, whose commit the server refuses: a trigger on commit
// refuses rows and tables named "rifiutata", and a table another workstation uses cannot be
// dropped. Each way of writing tells the refusal, stores nothing, and leaves the workstation
// writing as before.
TEST_F(ServerWorkstations, AWriteOutsideATransactionWhoseCommitIsRefusedIsAnError)
{
    Isql(QStringLiteral(
        "SET TERM ^ ;\nCREATE TRIGGER RIFIUTA ACTIVE ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS (SELECT 1 FROM RIGHE WHERE NOTE = 'rifiutata') OR EXISTS (SELECT 1 FROM "
        "RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RIFIUTATA')) THEN EXCEPTION E_RIFIUTO; END^\n"
        "SET TERM ; ^"));
    auto workstation = Workstation(QStringLiteral("Varnetica"));
    auto other = Workstation(QStringLiteral("Altra"));
    auto tiene = Workstation(QStringLiteral("Tiene"));
    tiene->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TESTI WHERE ID > ?"), {0});
    const auto count = [&](const char *sql) { return other->SelectValue(QLatin1String(sql)).toInt(); };
    const QString rifiutata = QStringLiteral("rifiutata");
    struct Caso {
        const char *name;
        std::function<void()> write;
        const char *messaggio;
        std::function<bool()> stored;
    };
    const std::vector<Caso> casi{
        {"an INSERT",
         [&] {
             workstation->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?)"),
                                  {10, rifiutata});
         },
         "conferma rifiutata", [&] { return count("SELECT COUNT(*) FROM RIGHE WHERE ID = 10") > 0; }},
        {"an UPDATE of a query",
         [&] {
             db::Query query(workstation.get(), QStringLiteral("UPDATE RIGHE SET NOTE = :NOTE WHERE ID = 1"));
             query.ParamByName(QStringLiteral("NOTE")).SetValue(rifiutata);
             query.ExecSQL();
         },
         "conferma rifiutata",
         [&] { return count("SELECT COUNT(*) FROM RIGHE WHERE ID = 1 AND NOTE <> 'uno'") > 0; }},
        {"an INSERT returning its key",
         [&] {
             workstation->SelectValue(
                 QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, ?) RETURNING ID"), {11, rifiutata});
         },
         "conferma rifiutata", [&] { return count("SELECT COUNT(*) FROM RIGHE WHERE ID = 11") > 0; }},
        {"a row posted to a table",
         [&] {
             db::Table righe(workstation.get(), QStringLiteral("RIGHE"));
             righe.Open();
             righe.Append();
             righe.FieldByName(QStringLiteral("ID")).SetValue(12);
             righe.FieldByName(QStringLiteral("NOTE")).SetValue(rifiutata);
             righe.Post();
         },
         "conferma rifiutata", [&] { return count("SELECT COUNT(*) FROM RIGHE WHERE ID = 12") > 0; }},
        {"a table created like a dataset",
         [&] {
             db::Query layout(workstation.get(), QStringLiteral("SELECT ID, NOTE FROM RIGHE"));
             layout.Open();
             db::CreateTableLike(*workstation, rifiutata, layout);
         },
         "conferma rifiutata", [&] { return other->TableExists(QStringLiteral("RIFIUTATA")); }},
        {"a table another workstation uses, dropped",
         [&] { workstation->ExecSQL(QStringLiteral("DROP TABLE TESTI")); },
         "TESTI è in uso da un'altra postazione",
         [&] { return !other->TableExists(QStringLiteral("TESTI")); }},
    };
    int id = 100;
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.name);
        ExpectCommitRefused(caso.write, caso.messaggio);
        EXPECT_FALSE(caso.stored());
        EXPECT_FALSE(workstation->InTransaction());
        // The next write outside a transaction is stored.
        ++id;
        EXPECT_EQ(
            workstation->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, NOTE) VALUES (?, 'dopo')"), {id}), 1);
        EXPECT_EQ(other->SelectValue(QStringLiteral("SELECT NOTE FROM RIGHE WHERE ID = ?"), {id}).toString(),
                  QStringLiteral("dopo"));
    }
}

} // namespace

namespace {

// Another workstation adds `rows` to the count of schema changes in one transaction, then folds
// the count's rows into one as the schema runner does, `rounds` times.
void AddAndFold(const db::Alias &alias, int rows, int rounds)
{
    Database other(QStringLiteral("Varnetica"));
    other.SetAlias(alias);
    for (int round = 0; round < rounds; ++round) {
        {
            Transaction transaction(other);
            other.ExecSQL(
                QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                               "WHILE (I < %1) DO BEGIN "
                               "INSERT INTO SCHEMA_CHANGES (CHANGES) VALUES (1); I = I + 1; END END")
                    .arg(rows));
            transaction.Commit();
        }
        Transaction transaction(other);
        other.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE TOTAL BIGINT = 0; DECLARE N BIGINT; BEGIN "
                           "FOR SELECT CHANGES FROM SCHEMA_CHANGES INTO :N AS CURSOR FOLDED DO BEGIN "
                           "DELETE FROM SCHEMA_CHANGES WHERE CURRENT OF FOLDED; TOTAL = TOTAL + N; END "
                           "INSERT INTO SCHEMA_CHANGES (CHANGES) VALUES (:TOTAL); END"));
        transaction.Commit();
    }
}

} // namespace

// While another workstation commits changes and folds of the count, every value this one reads
// is one the count had: base plus whole rounds. A read committed scan meeting a commit halfway
// counted part of the rows, or the old rows and their folded total.
TEST_F(ServerWorkstations, EveryReadOfTheSchemaChangeCountIsAValueItHad)
{
    auto workstation = Workstation(QStringLiteral("Varnetica"));
    db::SchemaCountReader count(workstation->Connection());
    qint64 base = -1;
    ASSERT_EQ(count.Read(base), db::SchemaCountReader::Outcome::Read);
    constexpr int kRows = 300, kRounds = 30;
    std::atomic<bool> done{false};
    std::thread other([&] {
        AddAndFold(m_alias, kRows, kRounds);
        done = true;
    });
    std::vector<qint64> neverHad;
    qint64 last = base;
    int reads = 0;
    while (!done) {
        qint64 value = -1;
        if (count.Read(value) != db::SchemaCountReader::Outcome::Read) {
            ADD_FAILURE() << "the count could not be read";
            break;
        }
        ++reads;
        if ((value - base) % kRows != 0 || value < last) neverHad.push_back(value);
        last = value;
    }
    other.join();
    EXPECT_EQ(neverHad, std::vector<qint64>()) << "of " << reads << " reads";
    qint64 final = -1;
    ASSERT_EQ(count.Read(final), db::SchemaCountReader::Outcome::Read);
    EXPECT_EQ(final, base + kRows * kRounds);
}
