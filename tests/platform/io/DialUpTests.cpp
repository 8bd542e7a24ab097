// Dial-up through small scripts standing in for pon and poff: the entries are the peers' files,
// a link that comes up connects, a program that fails or a link that never comes up is an error.

#include "platform/io/DialUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folders and programs used by DialUp are plain members, so each test points them into its own
// temporary folder and no real line is touched.
class DialUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("peers"));
        // The loopback interface is there from the start and must not count as a connection.
        QDir(m_dir.path()).mkpath(QStringLiteral("net/lo"));
        m_dial.cartellaPeers = m_dir.filePath(QStringLiteral("peers"));
        m_dial.cartellaInterfacce = m_dir.filePath(QStringLiteral("net"));
    }
    // It uses EXPECT and not ASSERT because it returns a value. The file is closed before it is
    // made executable, so the whole script is on disk when it runs.
    QString Script(const QString &nome, const QString &corpo)
    {
        const QString percorso = m_dir.filePath(nome);
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n%1\n").arg(corpo).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return percorso;
    }
    QTemporaryDir m_dir;
    io::DialUp m_dial;
};

TEST_F(DialUpTest, EntriesAreThePeersFiles)
{
    EXPECT_TRUE(m_dial.Voci().isEmpty());
    // The names are created in the opposite order to the one expected, so the list has to come
    // back sorted.
    for (const char *nome : {"provider", "Albanet"}) {
        QFile file(m_dir.filePath(QStringLiteral("peers/") + QLatin1String(nome)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(m_dial.Voci(), (QStringList{"Albanet", "provider"}));
    // A missing folder gives an empty list, the same as an empty one, and not an error.
    m_dial.cartellaPeers = m_dir.filePath(QStringLiteral("manca"));
    EXPECT_TRUE(m_dial.Voci().isEmpty());
}

TEST_F(DialUpTest, ConnectsWhenTheLinkComesUpAndHangsUp)
{
    const QString net = m_dial.cartellaInterfacce;
    // The script fails unless its first argument is the entry name. It then creates the ppp0
    // folder with the state "unknown", which has to count as up: Linux commonly reports it for
    // point-to-point links.
    m_dial.programmaPon = Script(QStringLiteral("pon"), QStringLiteral("[ \"$1\" = provider ] || exit 3\n"
                                                                       "mkdir -p '%1/ppp0'\n"
                                                                       "echo unknown > '%1/ppp0/operstate'")
                                                            .arg(net));
    // Removing the folder is how the link goes down, and Connesso must notice it.
    m_dial.programmaPoff = Script(QStringLiteral("poff"), QStringLiteral("rm -r '%1/ppp0'").arg(net));
    // Only lo exists at this point.
    EXPECT_FALSE(m_dial.Connesso());
    m_dial.Componi(QStringLiteral("provider"), 5000);
    EXPECT_TRUE(m_dial.Connesso());
    m_dial.Riaggancia(QStringLiteral("provider"));
    EXPECT_FALSE(m_dial.Connesso());
}

TEST_F(DialUpTest, AFailedProgramOrNoLinkInTimeIsAnError)
{
    // The text goes to the error output, and the exception must carry it so that the user learns
    // why the call failed.
    m_dial.programmaPon = Script(QStringLiteral("pon"), QStringLiteral("echo 'nessun modem' >&2; exit 1"));
    try {
        m_dial.Componi(QStringLiteral("provider"), 5000);
        ADD_FAILURE() << "dialled";
    } catch (const std::runtime_error &errore) {
        EXPECT_TRUE(QString::fromUtf8(errore.what()).contains(QStringLiteral("nessun modem")));
    }
    // The link never comes up: the time-out is what is tested, so it is short.
    m_dial.programmaPon = Script(QStringLiteral("pon2"), QStringLiteral("exit 0"));
    EXPECT_THROW(m_dial.Componi(QStringLiteral("provider"), 200), std::runtime_error);
    // A program that does not exist must fail at once as an error of the same type.
    m_dial.programmaPon = m_dir.filePath(QStringLiteral("manca"));
    EXPECT_THROW(m_dial.Componi(QStringLiteral("provider"), 5000), std::runtime_error);
    EXPECT_THROW(m_dial.Componi(QStringLiteral("-opzione"), 5000), std::runtime_error);
    // No failed attempt may leave a link behind or be remembered as connected.
    EXPECT_FALSE(m_dial.Connesso());
}

} // namespace
