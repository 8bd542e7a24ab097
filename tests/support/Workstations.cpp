/*
 * Runs parts of a test in separate processes that share one server database. The parent starts
 * this same executable with a filter and extra variables, then waits for the processes. In the
 * child, the filtered test calls ComeAltraPostazione, which reads its variable, opens a data
 * module and hands it to the test's body.
 */
#include "Workstations.h"

#include "DataFolder.h"
#include "TestDatabases.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace test {

std::unique_ptr<QProcess> AvviaPostazione(const QString &filter,
                                          const std::vector<std::pair<QString, QString>> &variabili,
                                          QProcess::ProcessChannelMode canali)
{
    auto postazione = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[nome, valore] : variabili)
        env.insert(nome, valore);
    postazione->setProcessEnvironment(env);
    postazione->setProcessChannelMode(canali);
    // Returns without waiting, so several workstations can run at once.
    postazione->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return postazione;
}

void AttendiPostazioni(const std::vector<std::unique_ptr<QProcess>> &postazioni)
{
    // Failed expectations don't stop the loop, so the remaining processes are still waited for, up
    // to four minutes each.
    for (const auto &postazione : postazioni) {
        EXPECT_TRUE(postazione->waitForFinished(240000));
        EXPECT_EQ(postazione->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(postazione->exitCode(), 0);
    }
}

void ApriPostazioneSuServer(TDati &dati, const QString &server)
{
    // Database1 and Database2 both point at the server's company; only Database3 is local to the
    // workstation.
    dati.Database1->SetAlias(ServerAlias(server));
    dati.Database2->SetAlias(ServerAlias(server));
    dati.Database3->SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
    dati.Database1->Open();
    dati.Database2->Open();
    db::EnsureDatabase(*dati.Database3, LocalSchemaScripts());
    dati.OpenPuntatori();
}

void ComeAltraPostazione(const char *file, const char *di, const std::function<void(TDati &)> &agisce)
{
    const QString server = qEnvironmentVariable(file);
    if (server.isEmpty()) GTEST_SKIP() << "runs only as the other workstation of " << di;
    TempDataFolder cartella;
    app::CurrentSession().Reset();
    {
        // The inner block destroys the data module before the global pointer is cleared and before
        // the temporary folder goes.
        TDati dati;
        Dati = &dati;
        ApriPostazioneSuServer(dati, server);
        dati.OpenPreferiti();
        agisce(dati);
    }
    Dati = nullptr;
}

} // namespace test
