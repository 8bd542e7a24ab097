// Named counters and document numbering: the values handed out, what stays taken, failures,
// and uniqueness when several connections (threads) and several processes take at once.

#include "DatiFixture.h"

#include "app/Contesa.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "support/LimiteContesa.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <semaphore>
#include <thread>

namespace {

// Tests that share m_dati, where takes run on connection Database1 and the main transaction of a
// test on Database2. The counters are read back from their table, apart from the value a take
// returned.
class CounterTest : public test::DatiTest {
protected:
    int Counter(const char *column)
    {
        // toInt turns NULL into 0, so this helper cannot tell an empty counter from one at zero.
        return Value(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(QLatin1String(column))).toInt();
    }
};

// Takes `count` values of one counter on a connection of its own to `alias`.
std::vector<int> TakeCounters(const db::Alias &alias, int count)
{
    // Built here so that the connection is opened and used in the calling thread, as Qt's SQL
    // connections require.
    TDati dati;
    dati.Database1->SetAlias(alias);
    dati.Database1->Open();
    std::vector<int> values;
    values.reserve(count);
    // Other connections may take in between, so the values of one caller can have gaps.
    for (int i = 0; i < count; ++i)
        values.push_back(dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")));
    return values;
}

// Every value from 1 to the number of values, once.
void ExpectConsecutive(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    // Ends only this helper, before front() and back() would read an empty vector.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 1);
    // The three checks need each other: 1, 1, 3 has the right first and last value and fails only
    // here, while 1, 2, 4 fails only on its last value, 4 against a size of 3.
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end())
        << "a value was handed out twice";
    EXPECT_EQ(values.back(), int(values.size()));
}

TEST_F(CounterTest, TakesFollowEachOtherAndOnlyModeWTakes)
{
    m_dati->OpenPuntatori();
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("articoli"), QStringLiteral("W")), 1);
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("articoli"), QStringLiteral("W")), 2);
    for (const char *mode : {"R", "w", ""})
        EXPECT_EQ(m_dati->Puntatore(QStringLiteral("articoli"), QLatin1String(mode)), -1) << mode;
    // Still 2 after the three refused modes: a refusal returns -1 and writes nothing.
    EXPECT_EQ(Counter("ARTICOLI"), 2);
}

TEST_F(CounterTest, EmptyCounterCountsAsZero)
{
    // The first settings row leaves "barcode" and "distinta" empty.
    m_dati->OpenPuntatori();
    // Read with Value, because Counter would show NULL as 0 and the precondition would go
    // unchecked.
    ASSERT_TRUE(Value(QStringLiteral("SELECT BARCODE FROM PUNTATORI")).isNull());
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("barcode"), QStringLiteral("W")), 1);
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("distinta"), QStringLiteral("W")), 1);
}

TEST_F(CounterTest, ValueTakenInsideRolledBackMainTransactionStaysTaken)
{
    m_dati->OpenPuntatori();
    m_dati->Database2->StartTransaction();
    const int taken = m_dati->Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    m_dati->Database2->Rollback();
    EXPECT_EQ(Counter("PROTOCOLLO"), taken);
    // The number taken before the rollback is not handed out again: the numbering goes on after
    // it.
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("protocollo"), QStringLiteral("W")), taken + 1);
}

TEST_F(CounterTest, FailedTakeRollsBackItsTransaction)
{
    m_dati->OpenPuntatori();
    EXPECT_THROW(m_dati->Puntatore(QStringLiteral("nessuno"), QStringLiteral("W")), db::Error);
    // A transaction left open here could keep the counter row locked against other connections.
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("seriemag"), QStringLiteral("W")), 1);
}

TEST_F(CounterTest, DocumentNumbersReadAndTaken)
{
    // SERIEB is left NULL to show that an empty series reads as 0 and hands out 1 first.
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB) VALUES ('FATTURE', 41, NULL)"));
    const QString key = QStringLiteral("FATTURE");
    struct Case {
        const char *serie;
        int before, taken;
    };
    // Reading twice before the take shows that mode R does not advance the number: SerieA reads
    // 41, 41, is taken as 42, then reads 42.
    for (const Case &c : {Case{"SerieA", 41, 42}, Case{"SerieB", 0, 1}}) {
        const QString serie = QLatin1String(c.serie);
        EXPECT_EQ(m_dati->Progressivo(key, serie, QStringLiteral("R")), c.before) << c.serie;
        EXPECT_EQ(m_dati->Progressivo(key, serie, QStringLiteral("R")), c.before) << c.serie;
        EXPECT_EQ(m_dati->Progressivo(key, serie, QStringLiteral("W")), c.taken) << c.serie;
        EXPECT_EQ(m_dati->Progressivo(key, serie, QStringLiteral("R")), c.taken) << c.serie;
    }
    EXPECT_FALSE(m_dati->Database1->InTransaction());
}

TEST_F(CounterTest, NumberTakenInsideRolledBackMainTransactionStaysTaken)
{
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('DDT', 7)"));
    m_dati->Database2->StartTransaction();
    EXPECT_EQ(m_dati->Progressivo(QStringLiteral("DDT"), QStringLiteral("SerieA"), QStringLiteral("W")), 8);
    m_dati->Database2->Rollback();
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'DDT'")).toInt(), 8);
}

TEST_F(CounterTest, ConnectionsInThreadsNeverShareAValue)
{
    m_dati->OpenPuntatori();
    // Fetched before the threads start, so that no worker touches m_dati.
    const db::Alias alias = m_dati->Database1->GetAlias();
    constexpr int threads = 4, takes = 250;
    // Sized in advance: each thread writes only its own element, so no lock is needed and nothing
    // is reallocated under a running thread.
    std::vector<std::vector<int>> results(threads);
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // An exception leaving a thread's function would end the whole process, so the message
            // is kept and checked after the join.
            try {
                results[t] = TakeCounters(alias, takes);
            } catch (const db::Error &error) {
                failures[t] = error.Message().toStdString();
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    std::vector<int> all;
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], "");
        all.insert(all.end(), results[t].begin(), results[t].end());
    }
    // ExpectConsecutive compares with the size of the vector it gets, so missing values at the
    // end, say 750 instead of 1000, would show only here.
    EXPECT_EQ(all.size(), size_t(threads * takes));
    ExpectConsecutive(all);
}

// Another workstation holds the counter row in a transaction of its own (a connection in a
// thread of its own), for `holdMs` or, with kUntilReleased, until Release(); it commits when
// `commit` is set, else rolls back.
class RowHolder {
public:
    static constexpr int kUntilReleased = -1;

    // Returns only once the row is held: the thread signals m_holding after its update, and the
    // constructor waits for that signal.
    RowHolder(const db::Alias &alias, int holdMs, bool commit)
        : m_thread([this, alias, holdMs, commit] {
              db::Database other(QStringLiteral("Altra"));
              other.SetAlias(alias);
              other.StartTransaction();
              // The uncommitted update is what locks the row. The value 41 makes the next take 42
              // after a commit, while a rollback leaves no trace of it.
              other.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SERIEPRIMA = 41"));
              m_holding.release();
              // Tests the captured holdMs, not m_untilReleased, which is initialised only after
              // the thread has started.
              if (holdMs == kUntilReleased)
                  m_release.acquire();
              else
                  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              if (commit)
                  other.Commit();
              else
                  other.Rollback();
          }),
          m_untilReleased(holdMs == kUntilReleased)
    {
        m_holding.acquire();
    }
    ~RowHolder()
    {
        // Must come before the join, which would otherwise wait forever for a thread blocked on
        // m_release.
        Release();
        m_thread.join();
    }
    void Release()
    {
        // A binary semaphore must not be released beyond one, and a test may call Release before
        // the destructor does, so only the first call counts.
        if (m_untilReleased && !m_released) m_release.release();
        m_released = true;
    }

private:
    // Both semaphores are declared before m_thread because members are initialised in that order
    // and the thread uses them at once.
    std::binary_semaphore m_holding{0};
    std::binary_semaphore m_release{0};
    std::thread m_thread;
    bool m_untilReleased = false;
    bool m_released = false;
};

TEST_F(CounterTest, TakeWaitsForTheRowAndCountsOnFromWhatWasCommitted)
{
    m_dati->OpenPuntatori();
    // A holder quicker than one lock wait, and one slower than a lock wait (a busy server): the
    // take goes on until the holder commits.
    for (const int holdMs : {300, (app::kAttesaBloccoSecondi + 1) * 1000 + 500}) {
        // Each round starts from 0, so a take that ignored the holder's 41 would give 1 instead of
        // 42.
        m_dati->Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SERIEPRIMA = 0"));
        // Its destructor joins the thread at the end of each round, so the row is free before the
        // next reset.
        RowHolder holder(m_dati->Database1->GetAlias(), holdMs, true);
        EXPECT_EQ(m_dati->Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")), 42) << holdMs;
    }
}

TEST_F(CounterTest, TakeGivesUpAtTheBoundWhenTheRowStaysHeldAndSaysWhy)
{
    m_dati->OpenPuntatori();
    const std::chrono::milliseconds limite(2000);
    {
        const test::LimiteContesa breve(limite);
        // Held until released, so a slow machine cannot let the take succeed by outliving a timed
        // hold.
        RowHolder holder(m_dati->Database1->GetAlias(), RowHolder::kUntilReleased, false);
        try {
            m_dati->Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
            ADD_FAILURE() << "the take outlasted the holder";
        } catch (const db::Error &error) {
            EXPECT_EQ(error.Message(),
                      app::Contesa::Messaggio(QStringLiteral("il contatore 'serieprima'"), limite));
        }
        holder.Release();
    }
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    // The holder has been joined and its 41 rolled back, and the failed take used up no number, so
    // the first value is 1.
    EXPECT_EQ(m_dati->Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")), 1);
}

// The other workstation of the test below: this program run again with the worker's settings in
// the environment. It is skipped in ordinary runs.
TEST(CounterWorkerProcess, TakeCounters)
{
    const QString file = qEnvironmentVariable("V2K_COUNTER_WORKER_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of ProcessesOnTheServerNeverShareAValue";
    const int takes = qEnvironmentVariableIntValue("V2K_COUNTER_WORKER_TAKES");
    QFile out(qEnvironmentVariable("V2K_COUNTER_WORKER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    // All the values are taken before the first is written, so writing the file does not slow the
    // contention between workers.
    for (int value : TakeCounters(test::ServerAlias(file), takes))
        out.write(QByteArray::number(value) + '\n');
}

// Eight workstations take the same counter at once, in two rounds: every take succeeds and
// the values of a round are exactly 1 to the number of takes.
TEST(CounterProcesses, ProcessesOnTheServerNeverShareAValue)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("counters.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("System"));
    setup.SetAlias(alias);
    setup.Open();
    // The workers never call OpenPuntatori, so the row they count on must exist before they start.
    setup.ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (SERIEPRIMA) VALUES (0)"));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    // Two rounds keep the test within the suite's time-out on a busy machine.
    constexpr int rounds = 2, processes = 8, takes = 1000;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        setup.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SERIEPRIMA = 0"));
        // A new folder for each round, so that a worker which wrote nothing cannot pass off the
        // values of the round before.
        QTemporaryDir outputs;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int p = 0; p < processes; ++p) {
            auto worker = std::make_unique<QProcess>();
            // Starts from this process's environment, so the worker inherits its settings and gets
            // only the three variables added.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("V2K_COUNTER_WORKER_FILE"), file);
            env.insert(QStringLiteral("V2K_COUNTER_WORKER_TAKES"), QString::number(takes));
            env.insert(QStringLiteral("V2K_COUNTER_WORKER_OUT"), outputs.filePath(QString::number(p)));
            worker->setProcessEnvironment(env);
            worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // start does not wait for the worker to end, so the eight run side by side; the
            // waiting is left to the second loop.
            worker->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=CounterWorkerProcess.TakeCounters")});
            workers.push_back(std::move(worker));
        }
        std::vector<int> all;
        for (int p = 0; p < processes; ++p) {
            ASSERT_TRUE(workers[p]->waitForFinished(240000));
            EXPECT_EQ(workers[p]->exitCode(), 0) << workers[p]->readAllStandardOutput().toStdString();
            QFile out(outputs.filePath(QString::number(p)));
            ASSERT_TRUE(out.open(QIODevice::ReadOnly | QIODevice::Text));
            // The text ends with a newline, so the split leaves an empty last piece, which toInt
            // would count as an extra 0.
            for (const QByteArray &line : out.readAll().split('\n'))
                if (!line.isEmpty()) all.push_back(line.toInt());
        }
        // Eight workers with 1000 takes each must give 8000 values, which the check below then
        // expects to be 1 to 8000.
        EXPECT_EQ(all.size(), size_t(processes * takes));
        ExpectConsecutive(all);
    }
}

} // namespace
