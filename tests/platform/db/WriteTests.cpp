#include "ScratchDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QProcess>

#include <cmath>
#include <limits>

using namespace db;

namespace {

QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.Message();
    }
    return QStringLiteral("<nessun errore>");
}

const QString ChangedByOther = QStringLiteral(
    "Il record è stato modificato da un altro utente: rileggere i dati e ripetere la modifica.");

// ARTICOLI has a key, a trigger that keeps TOTALE = QTA * PREZZO, a nullable text and a single
// precision float; DOPPI has no key.
class WriteTest : public test::ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        m_db->ExecSQL(QStringLiteral("CREATE TABLE ARTICOLI (COD INTEGER NOT NULL PRIMARY KEY, QTA INTEGER, "
                                     "PREZZO DOUBLE PRECISION, TOTALE DOUBLE PRECISION, NOTE VARCHAR(20), "
                                     "PESO FLOAT)"));
        m_db->ExecSQL(QStringLiteral("CREATE TABLE DOPPI (A INTEGER, B VARCHAR(10))"));
        if (IsFirebird())
            m_db->ExecSQL(
                QStringLiteral("CREATE TRIGGER ARTICOLI_TOTALE FOR ARTICOLI BEFORE INSERT OR UPDATE AS\n"
                               "BEGIN NEW.TOTALE = NEW.QTA * NEW.PREZZO; END"));
        else
            m_db->ExecSQL(
                QStringLiteral("CREATE TRIGGER ARTICOLI_TOTALE AFTER UPDATE ON ARTICOLI BEGIN "
                               "UPDATE ARTICOLI SET TOTALE = NEW.QTA * NEW.PREZZO WHERE COD = NEW.COD; "
                               "END"));
        for (int cod = 1; cod <= 4; ++cod)
            m_db->ExecSQL(
                QStringLiteral("INSERT INTO ARTICOLI (COD, QTA, PREZZO, PESO) VALUES (?, 1, 2.5, 0.1)"),
                {cod});
        m_other = Connect(QStringLiteral("System"));
    }

    QVariant Stored(const QString &column, int cod)
    {
        return m_other->SelectValue(QStringLiteral("SELECT %1 FROM ARTICOLI WHERE COD = ?").arg(column),
                                    {cod});
    }

    std::unique_ptr<Database> m_other; // another workstation on the same database
};

TEST_P(WriteTest, StaleEditIsRefusedFreshEditAcceptedAndOptOutLastWriterWins)
{
    Table articoli(m_db.get(), QStringLiteral("ARTICOLI"));
    articoli.Open();
    articoli.RecordCount(); // SQLite lets no other connection write while a cursor reads
    m_other->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET QTA = 99, NOTE = 'altrui' WHERE COD = 1"));

    // Both a changed value and a value that was null when read are compared.
    for (const char *column : {"QTA", "NOTE"}) {
        articoli.Edit();
        articoli.FieldByName(QLatin1String(column)).SetAsString(QStringLiteral("2"));
        EXPECT_EQ(ErrorOf([&] { articoli.Post(); }), ChangedByOther) << column;
        EXPECT_EQ(articoli.State(), DataSetState::Edit); // the edit stays open
        articoli.Cancel();
    }
    EXPECT_EQ(Stored("QTA", 1).toInt(), 99);

    // Read again, the same edit goes through; the float read back compares equal, and the
    // column the trigger sets is read back with the row.
    articoli.Refresh();
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(3);
    articoli.FieldByName(QStringLiteral("PESO")).SetAsFloat(0.2);
    articoli.Post();
    EXPECT_EQ(Stored("QTA", 1).toInt(), 3);
    EXPECT_DOUBLE_EQ(articoli.FieldByName(QStringLiteral("TOTALE")).AsFloat(), 7.5);
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(4);
    articoli.Post(); // PESO, a single precision float, was read back and still finds the row
    EXPECT_EQ(Stored("QTA", 1).toInt(), 4);

    // Where last writer wins, the opt-out overwrites the other workstation's change.
    articoli.SetUpdateMode(UpdateMode::WhereKeyOnly);
    articoli.RecordCount();
    m_other->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET QTA = 50 WHERE COD = 1"));
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(5);
    articoli.Post();
    EXPECT_EQ(Stored("QTA", 1).toInt(), 5);

    // A row deleted meanwhile is told apart from a changed one.
    articoli.RecordCount();
    m_other->ExecSQL(QStringLiteral("DELETE FROM ARTICOLI WHERE COD = 1"));
    articoli.SetUpdateMode(UpdateMode::WhereChanged);
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(6);
    EXPECT_EQ(ErrorOf([&] { articoli.Post(); }),
              "Il record non esiste più: è stato eliminato da un altro utente.");
}

// A detail row moved to another master by another workstation (a code row moved to another
// article) since it was read: its edit and its delete are refused, and the row stays the other
// master's as it is.
TEST_P(WriteTest, ADetailRowMovedToAnotherMasterElsewhereIsNotWritten)
{
    m_db->ExecSQL(
        QStringLiteral("CREATE TABLE CODICI (COD_ALT INTEGER NOT NULL PRIMARY KEY, COD_ART INTEGER, "
                       "COSTO DOUBLE PRECISION)"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO CODICI (COD_ALT, COD_ART, COSTO) VALUES (10, 1, 5)"));
    Table articoli(m_db.get(), QStringLiteral("ARTICOLI"));
    articoli.Open();
    Table codici(m_db.get(), QStringLiteral("CODICI"));
    codici.SetMasterSource(&articoli, QStringLiteral("COD"), QStringLiteral("COD_ART"));
    codici.Open();
    ASSERT_EQ(codici.RecordCount(), 1);
    articoli.RecordCount();
    m_other->ExecSQL(QStringLiteral("UPDATE CODICI SET COD_ART = 2 WHERE COD_ALT = 10"));
    const auto stato = [this] {
        return m_other
            ->SelectValue(QStringLiteral("SELECT COD_ART || '/' || CAST(COSTO AS INTEGER) FROM CODICI"))
            .toString();
    };
    codici.Edit();
    codici.FieldByName(QStringLiteral("COSTO")).SetAsFloat(7);
    EXPECT_EQ(ErrorOf([&] { codici.Post(); }), ChangedByOther);
    codici.Cancel();
    EXPECT_EQ(stato(), QStringLiteral("2/5"));
    EXPECT_NE(ErrorOf([&] { codici.Delete(); }), QStringLiteral("<nessun errore>"));
    EXPECT_EQ(stato(), QStringLiteral("2/5"));
}

TEST_P(WriteTest, KeylessRowsAreWrittenOneAtATime)
{
    for (int i = 0; i < 2; ++i)
        m_db->ExecSQL(QStringLiteral("INSERT INTO DOPPI (A, B) VALUES (1, 'uguale')"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO DOPPI (A, B) VALUES (2, 'unico')"));
    const QString refused =
        QStringLiteral("Il record non si distingue da altri uguali della tabella: la modifica "
                       "toccherebbe più righe ed è stata annullata.");
    Table doppi(m_db.get(), QStringLiteral("DOPPI"));
    doppi.SetIndexFieldNames(QStringLiteral("A"));
    doppi.Open();
    for (bool inTransaction : {false, true}) {
        std::optional<Transaction> transaction;
        if (inTransaction) {
            transaction.emplace(*m_db);
            m_db->ExecSQL(QStringLiteral("INSERT INTO DOPPI (A, B) VALUES (3, 'prima')"));
        }
        doppi.First();
        doppi.Edit();
        doppi.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("cambiato"));
        EXPECT_EQ(ErrorOf([&] { doppi.Post(); }), refused);
        EXPECT_EQ(doppi.State(), DataSetState::Edit);
        doppi.Cancel();
        EXPECT_EQ(ErrorOf([&] { doppi.Delete(); }), refused);
        EXPECT_EQ(Count(QStringLiteral("DOPPI"), QStringLiteral("B = 'uguale'")), 2);
        // The transaction's earlier work survives the refused statement.
        if (inTransaction) {
            EXPECT_EQ(Count(QStringLiteral("DOPPI"), QStringLiteral("A = 3")), 1);
            transaction->Commit();
        }
    }
    // A row that is unique is written as before.
    doppi.Last();
    doppi.Edit();
    doppi.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("ultimo"));
    doppi.Post();
    EXPECT_EQ(Count(QStringLiteral("DOPPI"), QStringLiteral("B = 'ultimo'")), 1);
    doppi.Delete();
    EXPECT_EQ(Count(QStringLiteral("DOPPI")), 3);
}

TEST_P(WriteTest, RowsPostedInATransactionShowTheDatabaseWhenItEnds)
{
    Table articoli(m_db.get(), QStringLiteral("ARTICOLI"));
    articoli.Open();
    articoli.RecordCount();
    auto codes = [&] {
        QList<int> result;
        articoli.RecordCount();
        for (int row = 0; row < articoli.FetchedCount(); ++row)
            result << articoli.ValueAt(row, articoli.FieldByName(QStringLiteral("COD")).Index()).toInt();
        return result;
    };

    Transaction rolledBack(*m_db);
    articoli.Locate(QStringLiteral("COD"), 2);
    articoli.Delete();
    articoli.Append();
    articoli.FieldByName(QStringLiteral("COD")).SetAsInteger(9);
    articoli.Post();
    articoli.Locate(QStringLiteral("COD"), 3);
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("provvisoria"));
    articoli.Post();
    EXPECT_EQ(codes(), (QList<int>{1, 3, 4, 9}));
    m_db->Rollback(); // as another editor's "Annulla" does
    EXPECT_EQ(codes(), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(articoli.FieldByName(QStringLiteral("NOTE")).IsNull());
    EXPECT_EQ(articoli.FieldByName(QStringLiteral("COD")).AsInteger(), 3); // still on its row

    // Committed, the rows stay as posted; a row posted and then deleted by another workstation
    // after the commit is not kept alive by the re-reading.
    {
        Transaction committed(*m_db);
        articoli.Locate(QStringLiteral("COD"), 4);
        articoli.Edit();
        articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(2);
        articoli.Post();
        committed.Commit();
    }
    EXPECT_EQ(articoli.FieldByName(QStringLiteral("QTA")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(articoli.FieldByName(QStringLiteral("TOTALE")).AsFloat(), 5.0);
    EXPECT_EQ(codes(), (QList<int>{1, 2, 3, 4}));

    // A posted row that a statement of the same transaction changed afterwards shows that change;
    // one that no statement touched since keeps what it was read back as.
    {
        Transaction committed(*m_db);
        articoli.Locate(QStringLiteral("COD"), 1);
        articoli.Edit();
        articoli.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("dalla scheda"));
        articoli.Post();
        articoli.Locate(QStringLiteral("COD"), 3);
        articoli.Edit();
        articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(4);
        articoli.Post();
        m_db->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET NOTE = 'dal calcolo' WHERE COD = 1"));
        committed.Commit();
    }
    articoli.Locate(QStringLiteral("COD"), 1);
    EXPECT_EQ(articoli.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("dal calcolo"));
    articoli.Locate(QStringLiteral("COD"), 3);
    EXPECT_EQ(articoli.FieldByName(QStringLiteral("QTA")).AsInteger(), 4);
    EXPECT_TRUE(articoli.FieldByName(QStringLiteral("NOTE")).IsNull());
}

// A long run of rows appended in one transaction (more than one read's worth of keys, the last
// read not full) shows what the database holds when the transaction ends: the rows a later
// statement changed with that change, a row it deleted gone, the others as posted.
TEST_P(WriteTest, ALongRunOfPostedRowsShowsTheDatabaseWhenTheTransactionEnds)
{
    Table articoli(m_db.get(), QStringLiteral("ARTICOLI"));
    articoli.Open();
    articoli.RecordCount();
    QList<int> expected{1, 2, 3, 4};
    {
        Transaction committed(*m_db);
        for (int cod = 100; cod < 250; ++cod) {
            articoli.Append();
            articoli.FieldByName(QStringLiteral("COD")).SetAsInteger(cod);
            articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(cod % 7);
            articoli.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(2);
            articoli.Post();
            if (cod != 200) expected << cod;
        }
        m_db->ExecSQL(
            QStringLiteral("UPDATE ARTICOLI SET NOTE = 'ricalcolata' WHERE COD IN (100, 163, 164, 249)"));
        m_db->ExecSQL(QStringLiteral("DELETE FROM ARTICOLI WHERE COD = 200"));
        committed.Commit();
    }
    QList<int> codes;
    for (articoli.First(); !articoli.Eof(); articoli.Next()) {
        const int cod = articoli.FieldByName(QStringLiteral("COD")).AsInteger();
        codes << cod;
        if (cod < 100) continue;
        const bool changed = cod == 100 || cod == 163 || cod == 164 || cod == 249;
        EXPECT_EQ(articoli.FieldByName(QStringLiteral("NOTE")).AsString(),
                  changed ? QStringLiteral("ricalcolata") : QString())
            << cod;
        EXPECT_EQ(articoli.FieldByName(QStringLiteral("QTA")).AsInteger(), cod % 7) << cod;
        if (IsFirebird()) { // its trigger also runs on an insert
            EXPECT_DOUBLE_EQ(articoli.FieldByName(QStringLiteral("TOTALE")).AsFloat(), 2.0 * (cod % 7))
                << cod;
        }
    }
    EXPECT_EQ(codes, expected);
}

// Values are refused where they enter, with the messages typed text gets; sizes and types are
// the database's, whatever a form declared.
TEST_P(WriteTest, BadValuesAreRefusedWhereTheyEnter)
{
    m_db->ExecSQL(QStringLiteral("CREATE TABLE VALORI (ID INTEGER NOT NULL PRIMARY KEY, PICCOLO SMALLINT, "
                                 "INTERO INTEGER, GRANDE BIGINT, IMPORTO DOUBLE PRECISION, GIORNO DATE, "
                                 "MOMENTO TIMESTAMP, CODICE VARCHAR(5))"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO VALORI (ID) VALUES (1)"));
    Table valori(m_db.get(), QStringLiteral("VALORI"));
    valori.AddField(QStringLiteral("CODICE"), FieldType::String, 10); // a stale restated size
    valori.AddField(QStringLiteral("IMPORTO"), FieldType::Float).SetEditFormat(QStringLiteral("###,##0.00"));
    valori.Open();
    valori.Edit();

    struct Case {
        const char *field;
        QVariant input;
        bool typed; // through SetAsString
        QVariant stored;
        QString error;
    };
    const QString intRange =
        QStringLiteral("Il valore %1 non è valido per il campo '%2'. L'intervallo consentito va da %3 a %4");
    const QList<Case> cases = {
        {"INTERO", "22,5", true, {}, "'22,5' non è un numero intero valido"},
        {"INTERO", "22,5", false, {}, "'22,5' non è un numero intero valido"},
        {"INTERO", "abc", true, {}, "'abc' non è un numero intero valido"},
        {"INTERO", "1.250", true, 1250, {}},
        {"INTERO", " -7 ", true, -7, {}},
        {"INTERO", 5.0e9, false, {}, intRange.arg("5000000000", "INTERO", "-2147483648", "2147483647")},
        {"PICCOLO", 40000, false, {}, intRange.arg("40000", "PICCOLO", "-32768", "32767")},
        {"PICCOLO", "40.000", true, {}, intRange.arg("40000", "PICCOLO", "-32768", "32767")},
        {"GRANDE", "9.000.000.000", true, qint64(9000000000), {}},
        {"GRANDE", "1,5", true, {}, "'1,5' non è un numero intero valido"},
        {"IMPORTO", "1.234,50", true, 1234.5, {}},
        {"IMPORTO", "12a", true, {}, "'12a' non è un valore numerico valido"},
        {"IMPORTO",
         "100.000.000.000.000.000.000",
         true,
         {},
         "Il valore 100.000.000.000.000.000.000 non è valido per il campo 'IMPORTO': è fuori dai limiti "
         "consentiti."},
        {"IMPORTO",
         std::numeric_limits<double>::quiet_NaN(),
         false,
         {},
         "'nan' non è un valore numerico valido"},
        {"GIORNO", "31/02/2024", false, {}, "'31/02/2024' non è una data valida"},
        {"GIORNO", "31/02/2024", true, {}, "'31/02/2024' non è una data valida"},
        {"GIORNO", "29/02/2024", false, QDate(2024, 2, 29), {}},
        {"MOMENTO", "31/12/2024 10:30", true, QDateTime(QDate(2024, 12, 31), QTime(10, 30)), {}},
        {"MOMENTO", "31/12/2024 25:00", true, {}, "'31/12/2024 25:00' non è una data valida"},
        {"CODICE",
         "abcdef",
         false,
         {},
         "Il testo 'abcdef' è troppo lungo per il campo 'CODICE': al massimo 5 caratteri."},
        {"CODICE", "abcde", true, "abcde", {}},
    };
    for (const Case &c : cases) {
        Field &field = valori.FieldByName(QLatin1String(c.field));
        field.Clear();
        const QString error = ErrorOf([&] {
            if (c.typed)
                field.SetAsString(c.input.toString());
            else
                field.SetValue(c.input);
        });
        if (c.error.isEmpty()) {
            EXPECT_EQ(error, "<nessun errore>") << c.field << " " << c.input.toString().toStdString();
            EXPECT_EQ(field.Value(), c.stored) << c.field << " " << c.input.toString().toStdString();
        } else {
            EXPECT_EQ(error, c.error) << c.field << " " << c.input.toString().toStdString();
            EXPECT_TRUE(field.IsNull()) << c.field; // nothing stored, nothing cut
        }
    }
    // What an edit format shows reads back as the same value.
    Field &importo = valori.FieldByName(QStringLiteral("IMPORTO"));
    importo.SetAsFloat(1234567.891);
    importo.SetAsString(importo.EditText());
    EXPECT_DOUBLE_EQ(importo.AsFloat(), 1234567.89);
    valori.Cancel();
}

// The failures a user can cause reach the user in Italian.
TEST_P(WriteTest, ServerErrorsAreItalian)
{
    m_db->ExecSQL(QStringLiteral("CREATE TABLE DEPOSITI (NUM_MAG INTEGER NOT NULL PRIMARY KEY, "
                                 "DES_MAG VARCHAR(5) NOT NULL)"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, DES_MAG) VALUES (1, 'uno')"));
    struct Case {
        QString sql;
        QVariantList params;
        ServerFault fault;
        QString firebird, sqlite; // the message on each engine (empty: not a fault there)
    };
    const QList<Case> cases = {
        {"INSERT INTO DEPOSITI (NUM_MAG, DES_MAG) VALUES (?, ?)",
         {1, "due"},
         ServerFault::Duplicate,
         "Esiste già un record con lo stesso valore di NUM_MAG (1).",
         "Esiste già un record con lo stesso valore di NUM_MAG."},
        {"INSERT INTO DEPOSITI (NUM_MAG) VALUES (?)",
         {2},
         ServerFault::Required,
         "Il campo 'DES_MAG' deve avere un valore.",
         "Il campo 'DES_MAG' deve avere un valore."},
        {"INSERT INTO DEPOSITI (NUM_MAG, DES_MAG) VALUES (?, ?)",
         {3, "troppo lungo"},
         ServerFault::TooLong,
         "Un testo è troppo lungo per il suo campo: al massimo 5 caratteri.",
         {}},
    };
    for (const Case &c : cases) {
        const QString expected = IsFirebird() ? c.firebird : c.sqlite;
        if (expected.isEmpty()) continue;
        try {
            m_db->ExecSQL(c.sql, c.params);
            ADD_FAILURE() << c.sql.toStdString();
        } catch (const Error &error) {
            EXPECT_EQ(error.Message(), expected);
            EXPECT_EQ(error.Fault(), c.fault);
        }
    }
    // Posted through a dataset, the duplicate key is named by the field's label.
    {
        Table depositi(m_db.get(), QStringLiteral("DEPOSITI"));
        depositi.AddField(QStringLiteral("NUM_MAG")).SetDisplayLabel(QStringLiteral("Magazzino"));
        depositi.AddField(QStringLiteral("DES_MAG"));
        depositi.Open();
        depositi.Append();
        depositi.FieldByName(QStringLiteral("NUM_MAG")).SetAsInteger(1);
        depositi.FieldByName(QStringLiteral("DES_MAG")).SetAsString(QStringLiteral("bis"));
        try {
            depositi.Post();
            ADD_FAILURE() << "a duplicate key was posted";
        } catch (const Error &error) {
            EXPECT_EQ(error.Message(), IsFirebird()
                                           ? "Esiste già un record con lo stesso valore di Magazzino (1)."
                                           : "Esiste già un record con lo stesso valore di Magazzino.");
        }
        depositi.Cancel();
    }
    if (!IsFirebird()) return; // SQLite waits for its lock instead
    // A row another workstation is changing.
    Transaction holding(*m_other);
    m_other->ExecSQL(QStringLiteral("UPDATE DEPOSITI SET DES_MAG = 'altro' WHERE NUM_MAG = 1"));
    Table depositi(m_db.get(), QStringLiteral("DEPOSITI"));
    depositi.Open();
    depositi.Edit();
    depositi.FieldByName(QStringLiteral("DES_MAG")).SetAsString(QStringLiteral("mio"));
    try {
        depositi.Post();
        ADD_FAILURE() << "posted over a locked row";
    } catch (const Error &error) {
        EXPECT_EQ(error.Message(),
                  "Il record è in corso di modifica da un'altra postazione: riprovare più tardi.");
        EXPECT_EQ(error.Fault(), ServerFault::Conflict);
    }
    EXPECT_EQ(depositi.State(), DataSetState::Edit);
}

// Two workstations as two processes on the test server: the other workstation is this program
// run again as the worker below, which sets QTA of row 1 and ends.
// A row another workstation holds fails the fetch that would lock it: the read says so, instead
// of answering as if the row were not there.
TEST_P(WriteTest, AReadThatCannotLockItsRowIsRefusedNotEmpty)
{
    if (!IsFirebird()) GTEST_SKIP() << "SQLite locks the whole file, not a row";
    Transaction holding(*m_other);
    m_other->ExecSQL(QStringLiteral("UPDATE ARTICOLI SET QTA = 7 WHERE COD = 1"));
    EXPECT_THROW(m_db->SelectValue(QStringLiteral("SELECT QTA FROM ARTICOLI WHERE COD = 1 WITH LOCK")),
                 Error);
}

TEST(EditWorkerProcess, SetQuantity)
{
    const QString file = qEnvironmentVariable("V2K_EDIT_WORKER_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of StaleEditsBetweenProcessesOnTheServer";
    Database other(QStringLiteral("Varnetica"));
    other.SetAlias(test::ServerAlias(file));
    other.Open();
    other.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET QTA = ? WHERE COD = 1"),
                  {qEnvironmentVariableIntValue("V2K_EDIT_WORKER_QTA")});
}

TEST(EditProcesses, StaleEditsBetweenProcessesOnTheServer)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const Alias alias = test::MakeServerDatabase(
        QStringLiteral("edits.fdb"),
        {{QStringLiteral("001_articoli.sql"),
          QStringLiteral("CREATE TABLE ARTICOLI (COD INTEGER NOT NULL PRIMARY KEY, QTA INTEGER);\nCOMMIT;\n"
                         "INSERT INTO ARTICOLI (COD, QTA) VALUES (1, 1);\n")}});
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    auto otherWorkstationSets = [&](int qta) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("V2K_EDIT_WORKER_FILE"), file);
        env.insert(QStringLiteral("V2K_EDIT_WORKER_QTA"), QString::number(qta));
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=EditWorkerProcess.SetQuantity")});
        ASSERT_TRUE(worker.waitForFinished(60000));
        ASSERT_EQ(worker.exitCode(), 0) << worker.readAllStandardOutput().toStdString();
    };
    Database mine(QStringLiteral("Varnetica"));
    mine.SetAlias(alias);
    mine.Open();
    Table articoli(&mine, QStringLiteral("ARTICOLI"));
    articoli.Open();
    auto stored = [&] {
        return mine.SelectValue(QStringLiteral("SELECT QTA FROM ARTICOLI WHERE COD = 1")).toInt();
    };

    otherWorkstationSets(99);
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(2);
    EXPECT_EQ(ErrorOf([&] { articoli.Post(); }), ChangedByOther);
    EXPECT_EQ(articoli.State(), DataSetState::Edit);
    articoli.Cancel();
    EXPECT_EQ(stored(), 99);

    articoli.Refresh();
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(3);
    articoli.Post();
    EXPECT_EQ(stored(), 3);

    articoli.SetUpdateMode(UpdateMode::WhereKeyOnly);
    otherWorkstationSets(50);
    articoli.Edit();
    articoli.FieldByName(QStringLiteral("QTA")).SetAsInteger(5);
    articoli.Post();
    EXPECT_EQ(stored(), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteTest, ::testing::Values(Engine::Firebird, Engine::SQLite),
                         test::EngineName);

} // namespace
