#include "Workstations.h"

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
    postazione->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return postazione;
}

void AttendiPostazioni(const std::vector<std::unique_ptr<QProcess>> &postazioni)
{
    for (const auto &postazione : postazioni) {
        EXPECT_TRUE(postazione->waitForFinished(240000));
        EXPECT_EQ(postazione->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(postazione->exitCode(), 0);
    }
}

} // namespace test
