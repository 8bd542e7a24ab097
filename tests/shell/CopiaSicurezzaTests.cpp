// The backup procedure that comes with the program: the company's databases copied while they
// are open and in use, embedded and on a server, into a new dated folder named after the company;
// each copy read back with Firebird's own restore. Also the procedure started on its own, and a
// disk that fills up.

#include "StartupFixture.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/TestPaths.h"

#include "platform/db/Alias.h"
#include "platform/db/Backup.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Why a copy failed, in Italian: the engine's words for a missing file, an account the server
// refuses and a server out of reach, and the reason a folder could not be made.
TEST_F(CopiaSicurezzaTest, AFailedCopySaysWhyInItalian)
{
    const QString inizio = QStringLiteral("Copia di sicurezza del database Supporto non riuscita: ");
    const auto motivo = [](const db::Alias &alias, const QString &cartella) {
        try {
            shell::CopiaSicurezza({alias}, QStringLiteral("Varnetica"), cartella,
                                  QDateTime::currentDateTime());
        } catch (const db::Error &errore) {
            return errore.Message();
        }
        return QStringLiteral("copiato");
    };
    db::Alias alias;
    alias.name = QStringLiteral("Supporto");
    alias.database = QDir(m_copie.path()).filePath(QStringLiteral("manca/Supporto.fdb"));
    EXPECT_EQ(motivo(alias, m_copie.path()),
              inizio + QStringLiteral("impossibile usare il file del database %1: il file o il dispositivo "
                                      "non esiste.")
                           .arg(alias.database));
    // Nothing listens on port 1.
    alias.database = QStringLiteral("127.0.0.1/1:/dati/Supporto.fdb");
    EXPECT_EQ(motivo(alias, m_copie.path()),
              inizio + QStringLiteral("impossibile collegarsi al server del database 127.0.0.1: verificare "
                                      "che il server sia acceso e raggiungibile in rete."));
    if (test::HasTestServer()) {
        alias = test::MakeServerDatabase(QStringLiteral("password.fdb"), kSchema);
        alias.name = QStringLiteral("Supporto");
        alias.password = QStringLiteral("sbagliata");
        EXPECT_EQ(motivo(alias, m_copie.path()),
                  inizio + QStringLiteral("il server non ha riconosciuto l'utente e la password dell'alias: "
                                          "verificarli nel file degli alias."));
    }

    test::Company azienda = test::MakeCompany(kSchema);
    const QString file = QDir(m_copie.path()).filePath(QStringLiteral("file"));
    QFile ingombro(file);
    ASSERT_TRUE(ingombro.open(QIODevice::WriteOnly));
    EXPECT_EQ(
        motivo(azienda.varnetica->GetAlias(), file),
        QStringLiteral("Impossibile creare la cartella %1: esiste un file con lo stesso nome.").arg(file));
    EXPECT_EQ(motivo(azienda.varnetica->GetAlias(), QDir(file).filePath(QStringLiteral("copie"))),
              QStringLiteral("Impossibile creare la cartella %1: %2 è un file, non una cartella.")
                  .arg(QDir(file).filePath(QStringLiteral("copie")), file));
    const QString chiusa = QDir(m_copie.path()).filePath(QStringLiteral("chiusa"));
    ASSERT_TRUE(QDir().mkdir(chiusa, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Root writes anywhere: the case holds for the users the program runs as.
    if (!QFileInfo(chiusa).isWritable()) {
        EXPECT_EQ(motivo(azienda.varnetica->GetAlias(), QDir(chiusa).filePath(QStringLiteral("copie"))),
                  QStringLiteral("Impossibile creare la cartella %1: permesso negato.")
                      .arg(QDir(chiusa).filePath(QStringLiteral("copie"))));
    }
}

// The folder is named after the company as the company list shows it; no name leads outside the
// copies' folder or hides the copy.
TEST_F(CopiaSicurezzaTest, TheFolderIsNamedAfterTheCompanyAndStaysInside)
{
    test::Company azienda = test::MakeCompany(kSchema);
    const QDateTime quando(QDate(2026, 12, 16), QTime(10, 39, 8));
    const struct {
        QString nome, cartella;
    } casi[] = {
        {QStringLiteral("Ferramenta Rossi S.r.l."), QStringLiteral("Ferramenta Rossi S.r.l.")},
        {QStringLiteral("../../etc"), QStringLiteral("_.._etc")},
        {QStringLiteral("Rossi/Bianchi: \\soci\""), QStringLiteral("Rossi_Bianchi_ _soci_")},
        {QStringLiteral("..."), QStringLiteral("Azienda")},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome.toStdString());
        const QString cartella =
            shell::CopiaSicurezza({azienda.varnetica->GetAlias()}, caso.nome, m_copie.path(), quando);
        EXPECT_EQ(QFileInfo(cartella).fileName().toStdString(),
                  caso.cartella.toStdString() + " 2026-12-16 10.39.08");
        EXPECT_EQ(QFileInfo(cartella).absolutePath(), QFileInfo(m_copie.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(QDir(cartella).filePath(QStringLiteral("Varnetica.fbk"))));
    }
}

// A copy that cannot take the lock of its folder ends at once with the reason; only a lock held
// by another copy of the same second sends it on to the next number. A name too long for the disk
// happens to anyone; a folder that cannot be written only to users other than root.
TEST_F(CopiaSicurezzaTest, ACopyThatCannotTakeItsLockEndsAtOnceSayingWhy)
{
    test::Company azienda = test::MakeCompany(kSchema);
    const QDateTime quando(QDate(2026, 12, 17), QTime(6, 5, 0));
    const auto motivo = [&](const QString &nome, const QString &cartella) {
        try {
            shell::CopiaSicurezza({azienda.varnetica->GetAlias()}, nome, cartella, quando);
        } catch (const db::Error &errore) {
            return errore.Message();
        }
        return QStringLiteral("copiato");
    };
    // The folder's name would fit; the lock's, a few characters longer, does not.
    const QString lunga(230, QLatin1Char('x'));
    EXPECT_EQ(motivo(lunga, m_copie.path()),
              QStringLiteral("Impossibile iniziare la copia di sicurezza nella cartella %1: il nome \"%2 "
                             "2026-12-17 06.05.00\" è troppo lungo.")
                  .arg(m_copie.path(), lunga));
    EXPECT_EQ(QDir(m_copie.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());

    const QString chiusa = QDir(m_copie.path()).filePath(QStringLiteral("chiusa"));
    ASSERT_TRUE(QDir().mkdir(chiusa, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (!QFileInfo(chiusa).isWritable()) {
        EXPECT_EQ(motivo(QStringLiteral("Varnetica"), chiusa),
                  QStringLiteral("Impossibile iniziare la copia di sicurezza: la cartella %1 non è "
                                 "scrivibile.")
                      .arg(chiusa));
    }
    // The words of the causes root never meets here.
    const QString cartella = QStringLiteral("/media/chiavetta");
    for (const int codice : {EACCES, EROFS})
        EXPECT_EQ(
            shell::CopiaNonIniziata(cartella, QStringLiteral("Varnetica"), codice),
            QStringLiteral("Impossibile iniziare la copia di sicurezza: la cartella /media/chiavetta non "
                           "è scrivibile."));
    EXPECT_EQ(shell::CopiaNonIniziata(cartella, QStringLiteral("Varnetica"), ENOSPC),
              QStringLiteral("Impossibile iniziare la copia di sicurezza nella cartella /media/chiavetta: il "
                             "disco è pieno."));
}

// A disk that fills up during the copy is named as such, not as an unknown error.
TEST_F(CopiaSicurezzaTest, AFullDiskIsSaidSo)
{
    test::Company azienda = test::MakeCompany(kSchema);
    QFile pieno(QStringLiteral("/dev/full"));
    ASSERT_TRUE(pieno.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    try {
        db::BackupDatabase(azienda.varnetica->GetAlias(), pieno);
        ADD_FAILURE() << "copied";
    } catch (const db::Error &errore) {
        EXPECT_EQ(errore.Message(),
                  QStringLiteral("Copia di sicurezza del database Varnetica non riuscita: "
                                 "impossibile scrivere il file /dev/full: il disco è pieno."));
    }
}

// The program started with "--backup" alone, as a scheduler or a terminal starts the profile's
// line: no window and no display, the company the program opens at start copied into the user's
// documents, the folder written out; a copy that fails says why and ends with a failure status.
class CopiaDaRigaComandoTest : public test::DataFolderTest {
protected:
    // Starts the program with "--backup" and waits for its end.
    void Avvia()
    {
        Parti();
        ASSERT_TRUE(m_programma.waitForFinished(120000));
        m_uscita = QString::fromLocal8Bit(m_programma.readAllStandardOutput());
        m_errori = QString::fromLocal8Bit(m_programma.readAllStandardError());
    }
    // Starts the program with "--backup".
    void Parti()
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char *nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ambiente.remove(QLatin1String(nome));
        ambiente.insert(QStringLiteral("HOME"), m_casa.path());
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), m_casa.filePath(QStringLiteral(".config")));
        // Tells whether the program shut the database engine down before it ended: ended with
        // the engine's threads still running, it crashed now and then instead of giving its status.
        ambiente.insert(QStringLiteral("LD_PRELOAD"), test::EngineShutdownProbePath());
        m_programma.setProcessEnvironment(ambiente);
        m_programma.start(test::ProgramPath(), {QStringLiteral("--backup")});
    }
    QString Copie() const
    {
        return m_casa.filePath(QStringLiteral("Documents/Varnetica2000 Copie di Sicurezza"));
    }

    QTemporaryDir m_casa;
    QProcess m_programma;
    QString m_uscita, m_errori;
};

TEST_F(CopiaDaRigaComandoTest, CopiesTheCompanyOpenedAtStart)
{
    {
        test::Company azienda = test::MakeCompany(kSchema);
        azienda.varnetica->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (1, 'Vite a legno')"));
    }
    db::Database supporto(QStringLiteral("Supporto"));
    supporto.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Supporto")));
    db::EnsureDatabase(supporto, kSchema);
    supporto.Close();
    test::AddCompanyToList(QStringLiteral("Negozio in centro"), QStringLiteral("Altrove"), false);
    test::AddCompanyToList(QStringLiteral("Ferramenta Rossi/Bianchi"), QString(), true);

    Avvia();
    EXPECT_EQ(m_programma.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_programma.exitCode(), shell::ExitOk) << m_errori.toStdString();
    const QStringList cartelle = QDir(Copie()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(cartelle.size(), 1) << m_uscita.toStdString() << m_errori.toStdString();
    EXPECT_TRUE(cartelle.first().startsWith(QStringLiteral("Ferramenta Rossi_Bianchi 2")))
        << cartelle.first().toStdString();
    const QString cartella = QDir(Copie()).filePath(cartelle.first());
    EXPECT_EQ(m_uscita, shell::CopiaCompletata(cartella) + QLatin1Char('\n'));
    EXPECT_TRUE(m_errori.contains(QStringLiteral("V2K-ENGINE-SHUT-DOWN"))) << m_errori.toStdString();
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files),
              (QStringList{QStringLiteral("Supporto.fbk"), QStringLiteral("Varnetica.fbk")}));
    EXPECT_EQ(Ripristinato(QDir(cartella).filePath(QStringLiteral("Varnetica.fbk"))),
              QStringList{QStringLiteral("Vite a legno")});
}

TEST_F(CopiaDaRigaComandoTest, AFailedCopySaysWhyAndEndsWithAFailureStatus)
{
    test::AddCompanyToList(QStringLiteral("Varnetica"), QString(), true);
    const struct {
        const char *caso;
        bool aperta;
        QString motivo;
    } casi[] = {
        {"the company was never made on this workstation", false,
         QStringLiteral("impossibile usare il file del database ")},
        {"the company is open in another program", true,
         QStringLiteral("il database è aperto da un altro programma su questo computer: fare la copia con "
                        "\"Sicurezza Dati\" dal programma aperto, oppure chiuderlo e ripetere la copia.\n")},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.caso);
        std::optional<test::Company> azienda;
        if (caso.aperta) azienda = test::MakeCompany(kSchema); // this process's engine holds it
        Avvia();
        EXPECT_EQ(m_programma.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_programma.exitCode(), shell::ExitBackupFailed);
        const QString inizio =
            QStringLiteral("Varnetica2000: Copia di sicurezza del database Varnetica non riuscita: ");
        EXPECT_TRUE(m_errori.contains(inizio + caso.motivo)) << m_errori.toStdString();
        EXPECT_TRUE(m_errori.endsWith(QStringLiteral("V2K-ENGINE-SHUT-DOWN\n"))) << m_errori.toStdString();
        EXPECT_EQ(m_uscita, QString());
        EXPECT_TRUE(QDir(Copie()).isEmpty());
    }
}

// A copy whose lock cannot be taken ends within seconds with the failure status and its reason:
// never a run without end.
TEST_F(CopiaDaRigaComandoTest, ACopyThatCannotBeginEndsWithAFailureStatus)
{
    {
        test::Company azienda = test::MakeCompany(kSchema);
    }
    test::AddCompanyToList(QString(240, QLatin1Char('x')), QString(), true);
    Avvia();
    EXPECT_EQ(m_programma.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_programma.exitCode(), shell::ExitBackupFailed);
    EXPECT_TRUE(m_errori.contains(
        QStringLiteral(
            "Varnetica2000: Impossibile iniziare la copia di sicurezza nella cartella %1: il nome \"")
            .arg(Copie())))
        << m_errori.toStdString();
    EXPECT_TRUE(m_errori.contains(QStringLiteral("\" è troppo lungo.\n"))) << m_errori.toStdString();
    EXPECT_EQ(m_uscita, QString());
    EXPECT_TRUE(QDir(Copie()).isEmpty());
}

// A server on this computer that takes connections and never answers.
class ServerMuto {
public:
    ServerMuto()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in indirizzo{};
        indirizzo.sin_family = AF_INET;
        indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t lunghezza = sizeof indirizzo;
        if (bind(m_socket, reinterpret_cast<sockaddr *>(&indirizzo), sizeof indirizzo) == 0 &&
            listen(m_socket, 4) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&indirizzo), &lunghezza) == 0)
            m_porta = ntohs(indirizzo.sin_port);
    }
    ~ServerMuto() { close(m_socket); }
    ServerMuto(const ServerMuto &) = delete;
    ServerMuto &operator=(const ServerMuto &) = delete;

    int Porta() const { return m_porta; }
    // Whether a client connected within the time given.
    bool AttendiConnessione(int millisecondi) const
    {
        pollfd attesa{m_socket, POLLIN, 0};
        return poll(&attesa, 1, millisecondi) == 1;
    }

private:
    int m_socket = -1;
    int m_porta = 0;
};

// A copy ended halfway (killed, or the computer switched off) never looks like a finished one, and
// the next copy removes it.
TEST_F(CopiaDaRigaComandoTest, ACopyEndedHalfwayNeverLooksFinished)
{
    {
        test::Company azienda = test::MakeCompany(kSchema);
    }
    // "Supporto" on a server that takes the connection and never answers: the copy stays there,
    // "Varnetica" already complete in its folder.
    const ServerMuto muto;
    ASSERT_NE(muto.Porta(), 0);
    db::AliasRegistry registry = db::AliasRegistry::Load();
    db::Alias supporto = registry.Find(QStringLiteral("Supporto"));
    supporto.database = QStringLiteral("127.0.0.1/%1:/dati/Supporto.fdb").arg(muto.Porta());
    registry.Set(supporto);
    registry.Save();
    test::AddCompanyToList(QStringLiteral("Varnetica"), QString(), true);

    Parti();
    ASSERT_TRUE(muto.AttendiConnessione(120000));
    m_programma.kill();
    ASSERT_TRUE(m_programma.waitForFinished(60000));
    const QStringList lasciate = QDir(Copie()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(lasciate.size(), 1) << lasciate.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lasciate.first().endsWith(QStringLiteral(" (copia in corso)")))
        << lasciate.first().toStdString();

    const QString cartella =
        shell::CopiaSicurezza({registry.Find(QStringLiteral("Varnetica"))}, QStringLiteral("Varnetica"),
                              Copie(), QDateTime::currentDateTime());
    EXPECT_EQ(QDir(Copie()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(cartella).fileName()});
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
