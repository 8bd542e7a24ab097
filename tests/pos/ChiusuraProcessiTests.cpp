// Two workstations on the Firebird server confirm the closing of the same day at once: one
// closing is recorded, the other is refused and writes nothing.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "pos/Chiusura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

const QDate kGiorno(2026, 5, 4);

// A workstation: reads the chain, says "pronto", waits for "via" on its input (so that both have
// read the same chain before either writes), then confirms its closing and says how it went.
TEST(ChiusuraWorkerProcess, Conferma)
{
    const QString file = qEnvironmentVariable("V2K_CHIUSURA_WORKER_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of OneOfTwoWorkstationsClosesTheDay";
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(test::ServerAlias(file));
    main.Open();
    const pos::UltimaChiusura letta = pos::LeggiUltimaChiusura(main);
    const double resta = qEnvironmentVariableIntValue("V2K_CHIUSURA_WORKER_RESTA");
    std::cout << "pronto" << std::endl;
    std::string via;
    std::getline(std::cin, via);
    pos::Chiusura chiusura{kGiorno,       letta.contanti,
                           letta.assegni, Money::FromDouble(resta),
                           Money(),       Money::FromDouble(100 - resta)};
    try {
        pos::RegistraChiusura(main, chiusura, letta);
        std::cout << "registrata" << std::endl;
    } catch (const db::ItemTaken &presa) {
        // Told what was taken: the day another workstation closed first.
        std::cout << (presa.Message().contains(QStringLiteral("ora quella del 04/05/2026")) ? "annullata"
                                                                                            : "sbagliata")
                  << std::endl;
    } catch (const db::Error &errore) {
        std::cout << "errore " << errore.what() << std::endl;
    }
}

TEST(ChiusuraProcesses, OneOfTwoWorkstationsClosesTheDay)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("chiusure.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("Varnetica"));
    setup.SetAlias(alias);
    setup.Open();
    setup.ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DATACHIUSURA, CONTANTI, ASSEGNI) VALUES (?, 0, 0)"),
                  {kGiorno.addDays(-1)});
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);

    std::vector<std::unique_ptr<QProcess>> postazioni;
    for (int resta : {10, 20})
        postazioni.push_back(
            test::AvviaPostazione(QStringLiteral("ChiusuraWorkerProcess.Conferma"),
                                  {{QStringLiteral("V2K_CHIUSURA_WORKER_FILE"), file},
                                   {QStringLiteral("V2K_CHIUSURA_WORKER_RESTA"), QString::number(resta)}},
                                  QProcess::ForwardedErrorChannel));
    const auto attendi = [](QProcess &worker, const QByteArray &parola) {
        QByteArray letto;
        while (!letto.contains(parola)) {
            if (!worker.waitForReadyRead(120000)) return false;
            letto += worker.readAllStandardOutput();
        }
        return true;
    };
    for (auto &worker : postazioni)
        ASSERT_TRUE(attendi(*worker, "pronto"));
    // Written through at once: a QProcess sends its input only while it is waited on, so the
    // second workstation would otherwise start only once the first has finished.
    for (auto &worker : postazioni) {
        worker->write("via\n");
        ASSERT_TRUE(worker->waitForBytesWritten(10000));
    }
    int registrate = 0, annullate = 0;
    for (auto &worker : postazioni) {
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitCode(), 0);
        const QByteArray esito = worker->readAllStandardOutput();
        registrate += esito.contains("registrata");
        annullate += esito.contains("annullata");
    }
    EXPECT_EQ(registrate, 1);
    EXPECT_EQ(annullate, 1);
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM CHIUSURE")).toInt(), 1);
    // The settings record holds the winner's closing, whichever it was.
    const double prelevamento =
        setup.SelectValue(QStringLiteral("SELECT PRELEVAMENTO FROM CHIUSURE")).toDouble();
    EXPECT_EQ(setup.SelectValue(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), kGiorno);
    EXPECT_DOUBLE_EQ(setup.SelectValue(QStringLiteral("SELECT CONTANTI FROM PUNTATORI")).toDouble(),
                     100 - prelevamento);
}

} // namespace
