// The backup procedure that comes with the program: the company's databases copied while they
// are open and in use, embedded and on a server, into a new dated folder; each copy read back
// with Firebird's own restore.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "shell/CopiaSicurezza.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QList<db::SchemaScript> kSchema{
    {QStringLiteral("001_articoli.sql"),
     QStringLiteral("CREATE TABLE ARTICOLI (COD_ART INTEGER NOT NULL PRIMARY KEY, DESCRIZ VARCHAR(40));")}};

// The rows of ARTICOLI in a copy, read after Firebird's restore made a database of it.
QStringList Ripristinato(const QString &copia)
{
    QTemporaryDir cartella;
    const QString database = cartella.filePath(QStringLiteral("ripristino.fdb"));
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), copia, database});
    EXPECT_TRUE(gbak.waitForFinished(60000));
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    db::Alias alias;
    alias.name = QStringLiteral("Ripristino");
    alias.database = database;
    db::Database letto(QStringLiteral("Ripristino"));
    letto.SetAlias(alias);
    letto.Open();
    QStringList righe;
    QSqlQuery query = letto.Run(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI ORDER BY COD_ART"));
    while (query.next())
        righe << query.value(0).toString();
    return righe;
}

class CopiaSicurezzaTest : public test::DataFolderTest {
protected:
    QTemporaryDir m_copie;
};

TEST_F(CopiaSicurezzaTest, AnOpenEmbeddedCompanyIsCopiedIntoADatedFolder)
{
    test::Company azienda = test::MakeCompany(kSchema);
    // Work in progress on the open connection: the copy holds what was committed.
    azienda.varnetica->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (1, 'Vite a legno')"));
    azienda.varnetica->StartTransaction();
    azienda.varnetica->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (2, 'Non confermato')"));

    const QDateTime quando(QDate(2026, 3, 2), QTime(18, 30, 5));
    const QList<db::Alias> aliases{azienda.varnetica->GetAlias(), azienda.system->GetAlias()};
    const QString cartella =
        shell::CopiaSicurezza(aliases, QStringLiteral("Varnetica"), m_copie.path(), quando);
    EXPECT_EQ(cartella, QDir(m_copie.path()).filePath(QStringLiteral("Varnetica 2026-03-02 18.30.05")));
    // "Varnetica" and "System" are one file here: one copy, under the first name.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList{QStringLiteral("Varnetica.fbk")});
    EXPECT_EQ(QFileInfo(cartella).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(Ripristinato(QDir(cartella).filePath(QStringLiteral("Varnetica.fbk"))),
              QStringList{QStringLiteral("Vite a legno")});
    azienda.varnetica->Rollback();

    // A second copy in the same second gets a folder of its own.
    EXPECT_EQ(shell::CopiaSicurezza(aliases, QStringLiteral("Varnetica"), m_copie.path(), quando),
              cartella + QStringLiteral(" (2)"));
}

TEST_F(CopiaSicurezzaTest, ACompanyOnTheServerIsCopiedHere)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server";
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("copia.fdb"), kSchema);
    db::Database aperto(QStringLiteral("Varnetica"));
    aperto.SetAlias(alias);
    aperto.ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (1, 'Rondella')"));
    const QString cartella = shell::CopiaSicurezza({alias}, QStringLiteral("Negozio"), m_copie.path(),
                                                   QDateTime::currentDateTime());
    EXPECT_EQ(Ripristinato(QDir(cartella).filePath(QStringLiteral("Varnetica.fbk"))),
              QStringList{QStringLiteral("Rondella")});
}

TEST_F(CopiaSicurezzaTest, AFailedCopyNamesTheDatabaseAndLeavesNoFolder)
{
    db::Alias mancante;
    mancante.name = QStringLiteral("Supporto");
    mancante.database = QDir(m_copie.path()).filePath(QStringLiteral("manca/Supporto.fdb"));
    try {
        shell::CopiaSicurezza({mancante}, QStringLiteral("Varnetica"), m_copie.path(),
                              QDateTime::currentDateTime());
        ADD_FAILURE() << "copied";
    } catch (const db::Error &errore) {
        EXPECT_TRUE(errore.Message().startsWith(
            QStringLiteral("Copia di sicurezza del database Supporto non riuscita: ")))
            << errore.Message().toStdString();
    }
    EXPECT_EQ(QDir(m_copie.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The procedure's own command, as a new workstation's profile names it, is recognised wherever the
// program is installed; any other program is not.
TEST(CopiaSicurezzaComando, TheProgramsOwnCommandIsRecognised)
{
    EXPECT_TRUE(shell::ECopiaSicurezzaInterna(shell::ComandoCopiaSicurezza()));
    const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(shell::ECopiaSicurezzaInterna(QStringLiteral("\"/opt/altrove/%1\" --backup").arg(nome)));
    for (const QString &altro : {QStringLiteral("/bin/true"), QStringLiteral("/bin/true --backup"),
                                 QStringLiteral("\"/opt/%1\"").arg(nome)})
        EXPECT_FALSE(shell::ECopiaSicurezzaInterna(altro)) << altro.toStdString();
}

} // namespace
