/*
 * Starts two processes that settle one due date of a server database at the same time, then checks
 * that the open amount agrees with the payments stored. The same test program plays both sides:
 * the parent test builds the database and runs the program again, filtered to the worker test,
 * with the database file, the payment count and a result path in the environment. Each worker
 * leaves its count in its own file, and the parent adds the counts and compares them with REGISTRO
 * and with the RATA left.
 */
#include "PrimanotaFixture.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace test {
namespace {

// The INSERT statements and the final query below repeat 1000 and 900000 as literals, so they have
// to change together with these constants. The amount must stay above processes * payments (2 * 15
// = 30), so that the due date is never settled in full.
constexpr int kRata = 1000;
constexpr int kSeriescad = 900000;

// One workstation: `payments` registrations of 1 each, every one settling the same due date as
// the clerk last read it. A registration refused (a conflict, or the due date settled elsewhere
// since it was read) is registered again on the due date read anew, as the user would, up to a
// limit. Returns how many were stored.
int PagaUnoAllaVolta(const db::Alias &server, int payments)
{
    db::Alias system = server;
    // Database1 and Database2 both open the server database; only the alias name differs.
    system.name = QStringLiteral("System");
    TDati dati;
    Dati = &dati;
    dati.Database1->SetAlias(system);
    dati.Database2->SetAlias(server);
    dati.Database3->SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
    dati.Database1->SetLockTimeout(5);
    dati.Database1->Open();
    dati.Database2->Open();
    db::EnsureDatabase(*dati.Database3, LocalSchemaScripts());
    dati.OpenPuntatori();
    dati.OpenPreferiti();
    // Reads the open amount from the database at each call, so a retry sees what the other process
    // has committed since.
    const auto rataLetta = [&dati] {
        return dati.Database2
            ->SelectValue(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = ?"), {kSeriescad})
            .toDouble();
    };
    int stored = 0;
    for (int i = 0; i < payments; ++i) {
        bookkeeping::Primanota p(dati);
        p.Crea();
        p.Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        p.Table1->Post();
        Riga(p, QStringLiteral("A"), 1, 1, 10);
        p.Table5->Append();
        p.Table5->FieldByName(QStringLiteral("Rifscad")).SetAsInteger(kSeriescad);
        // Rata carries the whole open amount as read, not the payment: the first registration on
        // 1000 writes 1000 here and pays the 1 of its line, leaving 999.
        p.Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(rataLetta());
        p.Table5->Post();
        Riga(p, QStringLiteral("D"), 1, 6, 601);
        // The same entry is tried again with only its Rata refreshed, nothing else being typed
        // anew. After 200 refusals the payment is given up uncounted and the loop goes on to the
        // next one. Only PrimanotaError is retried; another exception ends the worker's test as a
        // failure.
        for (int attempt = 0; attempt < 200; ++attempt) {
            try {
                p.Registra();
                ++stored;
                break;
            } catch (const bookkeeping::PrimanotaError &) {
                QThread::msleep(5);
                p.Table5->First();
                p.Table5->Edit();
                p.Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(rataLetta());
                p.Table5->Post();
            }
        }
    }
    // The global pointer refers to a local object, so it is cleared before that object is
    // destroyed.
    Dati = nullptr;
    return stored;
}

// The worker side of TwoWorkstationsSettleOneDueDate, started as a process of its own with the
// database in the environment; skipped in ordinary runs.
TEST(PrimanotaWorkerProcess, Pay)
{
    const QString file = qEnvironmentVariable("V2K_JOURNAL_WORKER_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of TwoWorkstationsSettleOneDueDate";
    test::TempDataFolder folder;
    const int stored =
        PagaUnoAllaVolta(test::ServerAlias(file), qEnvironmentVariableIntValue("V2K_JOURNAL_PAYMENTS"));
    // Written only after the last payment: a worker that throws earlier leaves no file, and the
    // parent then fails on opening it.
    QFile out(qEnvironmentVariable("V2K_JOURNAL_WORKER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(QByteArray::number(stored));
}

// Two workstations settle one due date at once: each stored payment lowers it by its amount, none
// from an amount read before the other's payment was committed.
TEST(PrimanotaProcesses, TwoWorkstationsSettleOneDueDate)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("journal.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("Varnetica"));
    setup.SetAlias(alias);
    setup.Open();
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (1, 'Crediti v/clienti', 'Clienti')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (6, 'Cassa', 'Sottoconti')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (601, 6, 'Cassa contanti')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Bianchi Mario')",
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (9000, 'EUR', 'Documento')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES "
             "(90000, 9000, 1, "
             "10, 'D', 1000)",
             "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, RATA) VALUES (900000, 9000, 90000, "
             "1000)",
         })
        setup.ExecSQL(QString::fromUtf8(sql));
    // Cuts the alias down to the file path, from which the worker rebuilds its own alias:
    // "host:/data/journal.fdb" becomes "/data/journal.fdb". Without a colon indexOf gives -1, the
    // cut starts at 0 and the text stays whole.
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    constexpr int processes = 2, payments = 15;
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < processes; ++w) {
        auto worker = std::make_unique<QProcess>();
        // Starts from the parent's environment, so the test server setting reaches the worker too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("V2K_JOURNAL_WORKER_FILE"), file);
        env.insert(QStringLiteral("V2K_JOURNAL_PAYMENTS"), QString::number(payments));
        env.insert(QStringLiteral("V2K_JOURNAL_WORKER_OUT"), outputs.filePath(QString::number(w)));
        worker->setProcessEnvironment(env);
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both workers are started before either is waited for; waiting inside this loop would run
        // them one after the other, with no contention to test.
        worker->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=PrimanotaWorkerProcess.Pay")});
        workers.push_back(std::move(worker));
    }
    int stored = 0;
    for (int w = 0; w < processes; ++w) {
        ASSERT_TRUE(workers[w]->waitForFinished(240000));
        EXPECT_EQ(workers[w]->exitCode(), 0);
        QFile out(outputs.filePath(QString::number(w)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly | QIODevice::Text));
        stored += out.readAll().toInt();
    }
    // Rules out an empty run, where both comparisons below would hold with 0 payments. The full 30
    // are not demanded, because a worker may give up on a payment.
    EXPECT_GT(stored, 0);
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE TIPOREG = 'Pagamento'"))
                  .toInt(),
              stored);
    // With all 30 stored, 970 must be left. Two payments both computed from 1000 would leave 999
    // instead of 998, and the difference would show here.
    EXPECT_DOUBLE_EQ(
        setup.SelectValue(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = 900000")).toDouble(),
        kRata - stored);
}

} // namespace
} // namespace test
