// The program's start as the user meets it: a fresh data folder, the failures that end the start,
// the login through its dialog, connecting to another company, the promotion reminder and
// closing the main window.

#include "StartupFixture.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/CompanyDialog.h"
#include "shell/Main.h"
#include "shell/Password.h"
#include "shell/PasswordDialog.h"
#include "shell/Present.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using test::ExpectWelcome;
using test::StartupTest;

// The table name is joined into the text because an SQL parameter can stand for a value but not
// for a table. The callers pass fixed names, so nothing needs quoting.
int Count(db::Database *database, const QString &table)
{
    return database->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The settings row of a company prepared before the start, with the given columns set.
QString SettingsRow(const QString &columns, const QString &values)
{
    // Both arguments are comma lists that must match in order and length. "DECIMALI,
    // DECIMALIPREZZO" with "3, 0" gives (PROTOCOLLO, DECIMALI, DECIMALIPREZZO) VALUES (0, 3, 0).
    // The text goes in as it is, so a string value brings its own quotes, as in "'S'".
    return QStringLiteral("INSERT INTO PUNTATORI (PROTOCOLLO, %1) VALUES (0, %2)").arg(columns, values);
}

TEST_F(StartupTest, EmptyDataFolderStartsAndASecondStartAddsNothing)
{
    // Both passes use the fixture's one data folder, so the second start finds the databases the
    // first one made. If it inserted its rows again, the counts of 1 below would become 2.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // The date is set back between the two starts, so the later check of MIN(OGGI) against
        // today passes on the second run only if that start writes the date again. MIN also
        // catches a single row left behind.
        if (run == 2) ExecOnCompany(QStringLiteral("UPDATE SEGNI SET OGGI = '2020-01-01'"));
        ui::DialogScript script;
        ui::ModalDriver driver;
        QStringList statuses;
        // The handler connects to StatusShown before it calls Timer1Timer, because the start's
        // work reports its steps from there; connecting afterwards would lose the first status.
        // Calling the timer's method directly avoids waiting for the timer.
        driver.Expect<TPresent>([&](TPresent &present) {
            QObject::connect(&present, &TPresent::StatusShown,
                             [&](const QString &text) { statuses << text; });
            present.Timer1Timer();
        });
        // This one is an ASSERT because what follows reads Dati and Main, which are usable only
        // after a successful start.
        ASSERT_EQ(Start(driver), shell::ExitOk);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
        // The databases are made on the first start only, and the welcome window says so.
        ASSERT_FALSE(statuses.isEmpty());
        // Two truth values are compared: on run 1 the first status must be the creation text, on
        // run 2 it must be something else. One line so covers both runs.
        EXPECT_EQ(statuses.first() == QStringLiteral("Creazione archivi in corso......"), run == 1)
            << statuses.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(statuses.last(), QStringLiteral("Apertura movimenti magazzino ......"));

        // The default company row, marked default and in use.
        EXPECT_EQ(Dati->Database->RecordCount(), 1);
        EXPECT_EQ(Dati->Database->FieldByName(QStringLiteral("Database")).AsString(),
                  QStringLiteral("Varnetica"));
        EXPECT_TRUE(Dati->Database->FieldByName(QStringLiteral("Predefinito")).AsBoolean());
        EXPECT_TRUE(Dati->Database->FieldByName(QStringLiteral("Attivo")).AsBoolean());
        EXPECT_EQ(Dati->Database->FieldByName(QStringLiteral("Descrizione")).AsString(),
                  QStringLiteral("Varnetica   (Predefinito)"));
        // One settings row with its counters at zero, one workstation profile row.
        EXPECT_EQ(Count(Dati->Database1, QStringLiteral("PUNTATORI")), 1);
        // Adding the ten counters lets one query check them all.
        EXPECT_EQ(Dati->Database1
                      ->SelectValue(QStringLiteral("SELECT PROTOCOLLO + SERIEPRIMA + SERIEPROVV + SERIEMAG "
                                                   "+ SERIESCAD + ARTICOLI + ALTERNATIVI + COD_SCHEMA + "
                                                   "NUMEROORDINE + CATALOGO FROM PUNTATORI"))
                      .toInt(),
                  0);
        EXPECT_EQ(Count(Dati->Database3, QStringLiteral("Preferiti")), 1);
        EXPECT_EQ(Dati->Database1->SelectValue(QStringLiteral("SELECT MIN(OGGI) FROM SEGNI")).toDate(),
                  QDate::currentDate());
        // Each entry pairs a dataset with the status text shown for it, so a failure prints which
        // step left its dataset closed.
        for (const TDati::SharedDataset &shared : Dati->StartSequence())
            EXPECT_TRUE(shared.dataset->Active()) << shared.status.toStdString();

        // No profile yet: nothing restricted, the full layout on the home view.
        EXPECT_FALSE(app::CurrentSession().flags.bloccoMag);
        // The company made here has the starting set: amounts with two decimals.
        EXPECT_EQ(app::CurrentSession().formats.display, QStringLiteral("###,###,##0.00"));
        // ... the euro's own symbol, the usual units and packaging (the first is a new article's),
        // and the model of the inventory causale with its numbering key, which the stock zeroings
        // need.
        auto value = [](const char *sql) { return Dati->Database2->SelectValue(QString::fromUtf8(sql)); };
        EXPECT_EQ(value("SELECT SIMBOLO FROM DIVISE WHERE DIV = 'EUR'").toString(), QStringLiteral("€"));
        EXPECT_EQ(value("SELECT FIRST 1 ID_MIS FROM MISURE ORDER BY COD_MIS").toString(),
                  QStringLiteral("PZ"));
        EXPECT_GT(value("SELECT COUNT(*) FROM IMBALLI").toInt(), 0);
        // The inner joins follow the chain from the settings row's CAUSALEINV to the model with
        // that CAUSALE, and from the model's PUNTATORE to the numbering row with that TIPO. A
        // missing link drops the row and gives 0, a duplicate gives 2 or more, so 1 means the
        // chain is whole and unique.
        EXPECT_EQ(value("SELECT COUNT(*) FROM MODELLI m JOIN PUNTATORI p ON m.CAUSALE = p.CAUSALEINV JOIN "
                        "PROGRESSIVI g ON g.TIPO = m.PUNTATORE")
                      .toInt(),
                  1);
        // A new workstation searches the current year.
        const int anno = QDate::currentDate().year();
        EXPECT_EQ(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate(), QDate(anno, 1, 1));
        EXPECT_EQ(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate(), QDate(anno, 12, 31));
        Main->show();
        EXPECT_TRUE(Main->isVisible());
        EXPECT_EQ(Main->windowTitle(), QStringLiteral("Varnetica2000 (Varnetica)"));
        EXPECT_EQ(Main->CurrentView(), TMain::View::Home);
        EXPECT_TRUE(Main->MenuBarRemoved());
        Stop();
    }
    // Checked after the last Stop, so the private folder has to outlast the program. The first
    // failure case below puts a plain file at this same path.
    EXPECT_TRUE(QFile::exists(QDir(db::DataFolder()).filePath(QStringLiteral("PRIV"))));
    // The folder holds the server passwords of the aliases: its owner's only.
    EXPECT_EQ(QFileInfo(db::DataFolder()).permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::Permissions());
}

// Each failure shows its message (none for the private folder), ends the start with its own
// status and leaves the main window unused.
TEST_F(StartupTest, FailuresShowTheirMessageAndEndWithNonZeroStatus)
{
    // In each case "prepare" arranges the data folder before the start and "drive" queues the
    // windows expected during it. An empty message means that no dialog may appear. The fixture is
    // passed in as an argument because the lambdas of the table capture nothing.
    struct Case {
        const char *name;
        std::function<void(StartupTest &)> prepare;
        std::function<void(ui::ModalDriver &)> drive;
        QString message;
        int status;
    };
    const QString unavailable = shell::FilesUnavailableMessage();
    const auto welcome = [](ui::ModalDriver &driver) { ExpectWelcome(driver); };
    const Case cases[] = {
        {"private folder cannot be made",
         [](StartupTest &) {
             // A plain file takes the name PRIV, so a folder of that name cannot be made. This
             // does not depend on the rights of the user who runs the tests, as removing write
             // permission would.
             QDir().mkpath(db::DataFolder());
             QFile blocker(QDir(db::DataFolder()).filePath(QStringLiteral("PRIV")));
             // A failed ASSERT leaves only this lambda, not the test. The failure is recorded and
             // the loop still goes on to the start.
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         [](ui::ModalDriver &) {}, QString(), shell::ExitPrivateFolder},
        {"company database cannot be reached",
         [](StartupTest &) {
             // "bloccato" is a plain file, while the alias path below uses it as a folder. The
             // database at "bloccato/Varnetica.fdb" can therefore be neither opened nor created.
             QDir().mkpath(db::DataFolder());
             QFile blocker(QDir(db::DataFolder()).filePath(QStringLiteral("bloccato")));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             db::AliasRegistry registry = db::AliasRegistry::Load();
             for (const char *name : {"Varnetica", "System"}) {
                 // The alias is a local copy: changing its path has no effect on the registry
                 // until Set puts it back, and none on the file until Save, after the loop.
                 db::Alias alias = registry.Find(QLatin1String(name));
                 alias.database = QStringLiteral("bloccato/Varnetica.fdb");
                 registry.Set(alias);
             }
             registry.Save();
         },
         welcome, unavailable, shell::ExitStartFailed},
        {"a shared table is missing",
         [](StartupTest &t) { t.PrepareCompany({QStringLiteral("DROP TABLE LAVORI")}); }, welcome,
         unavailable, shell::ExitStartFailed},
        {"login refused",
         [](StartupTest &t) {
             // The question mark takes the value from the second list, the hash of "giusta". The
             // dialog handler below types "sbagliata", which does not match it.
             t.PrepareCompany(
                 {QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, PSWRD) VALUES ('Mario', 'S', ?)")},
                 {{shell::HashPassword(QStringLiteral("giusta"))}});
             // This makes Mario the last user of the workstation, so the dialog opens with his
             // name filled in and the handler has only the password to type.
             t.PrepareWorkstation(QStringLiteral("Mario"));
         },
         [](ui::ModalDriver &driver) {
             // The expectations are queued in the order the windows appear: the welcome window
             // first, then the password dialog.
             ExpectWelcome(driver);
             driver.Expect<TFPassword>([](TFPassword &dialog) {
                 dialog.Edit2->setText(QStringLiteral("sbagliata"));
                 dialog.Button1->click();
             });
         },
         shell::LoginRefusedMessage(), shell::ExitLoginRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared ahead of the script and the driver, so it is destroyed after them, and after
        // the Stop that ends the case. The program must have let go of its databases before the
        // folder goes.
        test::TempDataFolder folder; // each case in a data folder of its own
        c.prepare(*this);
        ui::DialogScript script;
        ui::ModalDriver driver;
        c.drive(driver);
        // The capture starts after the preparation and ends before the checks, so it holds what
        // the start itself writes and the test's own failure messages stay visible.
        testing::internal::CaptureStderr();
        const int status = Start(driver);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        // The error line is required in every case, also for the private folder, where no dialog
        // tells the user anything.
        EXPECT_NE(errors.find("Varnetica2000: "), std::string::npos);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(script.Shown().empty());
        } else {
            // The count is an ASSERT because Last needs at least one dialog to have been shown.
            ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(script.Last().text, c.message);
            EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        }
        // A start that fails early may not have made the main window, so the pointer is tested
        // before the window is asked whether it is visible.
        if (m_program.main) {
            EXPECT_FALSE(m_program.main->isVisible());
        }
        Stop();
    }
}

// A write at start that the database refuses is told by its cause, not as a missing file.
TEST_F(StartupTest, AWriteRefusedAtStartShowsItsCause)
{
    // The triggers work as a pair. An update of SEGNI sets a flag in the context of its
    // transaction, and the commit trigger raises the exception only where that flag is '1'. The
    // update itself thus succeeds and its commit fails, while transactions that leave SEGNI alone
    // commit as usual. X is there only to take the function's result.
    PrepareCompany(
        {QStringLiteral("CREATE EXCEPTION E_OGGI 'scrittura non consentita'"),
         QStringLiteral("CREATE TRIGGER T_SEGNI FOR SEGNI AFTER UPDATE AS DECLARE X INTEGER; BEGIN "
                        "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'SEGNI', '1'); END"),
         QStringLiteral(
             "CREATE TRIGGER T_CONFERMA ON TRANSACTION COMMIT AS BEGIN "
             "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'SEGNI') = '1') THEN EXCEPTION E_OGGI; END")});
    ui::DialogScript script;
    ui::ModalDriver driver;
    ExpectWelcome(driver);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(driver), shell::ExitStartFailed);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('\n')).toStdString();
    // Only the beginning is fixed text; the rest comes from the database, so the next check looks
    // for the exception's own words anywhere in the message.
    EXPECT_TRUE(script.Last().text.startsWith(
        QStringLiteral("Il database ha rifiutato la conferma delle modifiche, che sono state annullate: ")))
        << script.Last().text.toStdString();
    EXPECT_TRUE(script.Last().text.contains(QStringLiteral("scrittura non consentita")))
        << script.Last().text.toStdString();
    Stop();
}

// A workstation's alias file that lacks one of the company's aliases: the start names it, instead
// of sending the user to look for a network server.
TEST_F(StartupTest, AnAliasMissingFromTheFileIsNamed)
{
    // The alias file is written by hand so that Supporto can be left out. The folder is made first
    // because opening a file for writing does not create its parent folders.
    QDir().mkpath(db::DataFolder());
    QFile file(db::AliasRegistry::FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"aliases": [
        {"name": "Varnetica", "engine": "firebird", "database": "db/Varnetica.fdb", "user": "SYSDBA", "password": ""},
        {"name": "System", "engine": "firebird", "database": "db/Varnetica.fdb", "user": "SYSDBA", "password": ""}]})");
    // Closing flushes the text to disk. Without it the start could read an empty or partial file,
    // since the object lives until the end of the test.
    file.close();
    ui::DialogScript script;
    ui::ModalDriver driver;
    ExpectWelcome(driver);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(driver), shell::ExitStartFailed);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(script.Last().text, QStringLiteral("Alias non definito: Supporto (file degli alias %1).")
                                      .arg(db::AliasRegistry::FilePath()));
    Stop();
}

TEST_F(StartupTest, LoginThroughThePasswordDialog)
{
    // One profile row carries both the login and the preferences. Columns left out, such as the
    // one behind AcqConIva, must read as false below, which shows that each option is read on its
    // own.
    PrepareCompany(
        {QStringLiteral(
             "INSERT INTO PREFERITI (NOME, LOGIN, PSWRD, BLOCCOTX, VENDCONIVA, RICERCAA, ANNOCORRENTE, "
             "BUTT1) VALUES ('Mario', 'S', ?, 'S', 'S', 'Descrizione', 2024, 'S')"),
         SettingsRow(QStringLiteral("DECIMALI, DECIMALIPREZZO"), QStringLiteral("3, 0"))},
        {{shell::HashPassword(QStringLiteral("giusta"))}});
    PrepareWorkstation(QStringLiteral("Mario"));

    ui::ModalDriver driver;
    ExpectWelcome(driver);
    driver.Expect<TFPassword>([](TFPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Riconoscimento Utente"));
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("Mario")); // the last name used here
        EXPECT_EQ(dialog.Edit2->echoMode(), QLineEdit::Password);
        dialog.Edit2->setText(QStringLiteral("giusta"));
        dialog.Button1->click();
    });
    ASSERT_EQ(Start(driver), shell::ExitOk);

    EXPECT_TRUE(app::CurrentSession().flags.bloccoTx);
    EXPECT_FALSE(app::CurrentSession().flags.bloccoMag);
    // With DECIMALI 3 and DECIMALIPREZZO 0, the price format still has three decimals: a zero
    // there does not mean prices without decimals, and the general setting shows through.
    EXPECT_EQ(app::CurrentSession().formats.editPrezzo, QStringLiteral("########0.000"));
    EXPECT_EQ(app::CurrentSession().formats.display, QStringLiteral("###,###,##0.000"));
    const db::Table &profile = *Dati->Preferiti;
    EXPECT_TRUE(profile.FieldByName(QStringLiteral("VendConIva")).AsBoolean());
    EXPECT_FALSE(profile.FieldByName(QStringLiteral("AcqConIva")).AsBoolean());
    EXPECT_EQ(profile.FieldByName(QStringLiteral("RicercaA")).AsString(), QStringLiteral("Descrizione"));
    EXPECT_EQ(profile.FieldByName(QStringLiteral("AnnoCorrente")).AsInteger(), 2024);
    // The same start without a profile opens on Home, as the first test checks; here the 'S' in
    // BUTT1 changes the view.
    EXPECT_EQ(Main->CurrentView(), TMain::View::Programmi); // Butt1
}

// Connecting to another company replaces the data under every shared dataset; choosing the
// company in use changes nothing.
TEST_F(StartupTest, ConnectsToAnotherCompanyAndNotToTheSameOne)
{
    PrepareCompany({SettingsRow(QStringLiteral("SALVADB"), QStringLiteral("'S'"))});
    // Only the other company has a client. The count going from empty to 1 proves that the
    // datasets read the new database and were not merely reopened on the old one.
    PrepareOtherCompany(QStringLiteral("Altra"),
                        {QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (1, 'Bianchi')")});
    ASSERT_EQ(Start(), shell::ExitOk);
    EXPECT_TRUE(Dati->Clienti->IsEmpty());
    AddCompanyRow(QStringLiteral("Altra"));
    // A reference to the live dataset, not a copy: when the dialog handlers move its current row
    // with Locate, the later reads through "list" see that row.
    db::Table &list = *Dati->Database;

    // Builds a dialog handler for one company. The dialog works on the current row of the shared
    // dataset, so Locate makes the choice and Button1 confirms it.
    auto choose = [](const char *company) {
        return [company](TFDatabase &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database Disponibili"));
            ASSERT_TRUE(Dati->Database->Locate(QStringLiteral("Database"), QLatin1String(company)));
            dialog.Button1->click();
        };
    };
    {
        ui::ModalDriver driver;
        driver.Expect<TFDatabase>(choose("Altra"));
        ExpectWelcome(driver);
        Main->Execute(app::Command::Connessione);
        // Nothing pending means that both the company dialog and the welcome window really
        // appeared; an expectation never met would otherwise go unnoticed here.
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_FALSE(Main->Terminated());
    // The alias names are the company's name followed by a fixed part: "Altra" gives
    // "AltraVarnetica" and "AltraSystem".
    EXPECT_EQ(Dati->Database2->GetAlias().name, QStringLiteral("AltraVarnetica"));
    EXPECT_EQ(Dati->Database1->GetAlias().name, QStringLiteral("AltraSystem"));
    EXPECT_TRUE(Dati->Database2->Connected());
    for (const TDati::SharedDataset &shared : Dati->StartSequence())
        EXPECT_TRUE(shared.dataset->Active()) << shared.status.toStdString();
    EXPECT_EQ(Dati->Clienti->RecordCount(), 1);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Varnetica2000 (Altra)"));
    // With "salvadb" the default company stays as it was.
    EXPECT_EQ(list.FieldByName(QStringLiteral("Database")).AsString(), QStringLiteral("Altra"));
    EXPECT_TRUE(list.FieldByName(QStringLiteral("Attivo")).AsBoolean());
    EXPECT_FALSE(list.FieldByName(QStringLiteral("Predefinito")).AsBoolean());
    EXPECT_EQ(
        list.Lookup(QStringLiteral("Database"), QStringLiteral("Varnetica"), QStringLiteral("Predefinito"))
            .toBool(),
        true);

    // The company in use again: the dialog closes and no dataset is closed.
    int closed = 0;
    // Counting closes is needed because Active alone proves little: a reconnection would close
    // Articoli and open it again, leaving it active at the end.
    Dati->Articoli->AfterClose = [&closed](db::Dataset &) { ++closed; };
    {
        ui::ModalDriver driver;
        driver.Expect<TFDatabase>(choose("Altra"));
        Main->Execute(app::Command::Connessione);
        // The list must hold the company dialog alone. A welcome window in it would mean that a
        // reconnection had begun.
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFDatabase")});
    }
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Dati->Articoli->Active());
    // The hook refers to the local "closed", so it is removed before that variable goes out of
    // scope; the dataset outlives the test body and may still close.
    Dati->Articoli->AfterClose = nullptr;

    // "&Predefinito" moves the default to the chosen row and leaves the company in use alone.
    {
        ui::ModalDriver driver;
        driver.Expect<TFDatabase>([](TFDatabase &dialog) {
            ASSERT_TRUE(Dati->Database->Locate(QStringLiteral("Database"), QStringLiteral("Altra")));
            // Button3 leaves the dialog open, which is why the new description can be read before
            // Button2 closes it without connecting.
            dialog.Button3->click();
            EXPECT_EQ(Dati->Database->FieldByName(QStringLiteral("Descrizione")).AsString(),
                      QStringLiteral("Altra   (Predefinito)"));
            dialog.Button2->click();
        });
        Main->Execute(app::Command::Connessione);
    }
    EXPECT_EQ(
        list.Lookup(QStringLiteral("Database"), QStringLiteral("Varnetica"), QStringLiteral("Predefinito"))
            .toBool(),
        false);
    EXPECT_EQ(Dati->Database2->GetAlias().name, QStringLiteral("AltraVarnetica"));
}

// Here the refusal comes with a company already open and the main window on screen, so the program
// has to end from inside a command and not from its start.
TEST_F(StartupTest, RefusedLoginDuringAReconnectionEndsTheProgram)
{
    PrepareCompany();
    PrepareOtherCompany(
        QStringLiteral("Protetta"),
        {QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, PSWRD) VALUES ('Capo', 'S', 'chiave')")});
    ASSERT_EQ(Start(), shell::ExitOk);
    // The window is shown first so that finding it hidden at the end means something.
    Main->show();
    AddCompanyRow(QStringLiteral("Protetta"));

    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TFDatabase>([](TFDatabase &dialog) {
        ASSERT_TRUE(Dati->Database->Locate(QStringLiteral("Database"), QStringLiteral("Protetta")));
        dialog.Button1->click();
    });
    ExpectWelcome(driver);
    driver.Expect<TFPassword>([](TFPassword &dialog) {
        // The name is typed as well, since no earlier user was prepared for this workstation.
        dialog.Edit1->setText(QStringLiteral("Capo"));
        dialog.Edit2->setText(QStringLiteral("sbagliata"));
        dialog.Button1->click();
    });
    testing::internal::CaptureStderr();
    Main->Execute(app::Command::Connessione);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(script.Texts(), QStringList{shell::LoginRefusedMessage()});
    // Execute returns to the test instead of leaving the process, so the outcome is read from the
    // window's Terminated and ExitStatus.
    EXPECT_TRUE(Main->Terminated());
    EXPECT_EQ(Main->ExitStatus(), shell::ExitLoginRefused);
    EXPECT_FALSE(Main->isVisible());
}

// The reminder asks about a promotion that starts today, or on Mondays also one that started on
// Sunday; its writes commit on their own, whatever the main connection's pending transaction does.
TEST_F(StartupTest, PromotionReminderOnMondayAndAnotherDay)
{
    struct Case {
        const char *name;
        QDate today;
        bool asked;
    };
    // 5 May 2024 is a Sunday, the start of Primavera. On Monday the 6th the day before still
    // counts, so the question comes; on Tuesday the 7th the start is two days old and nothing is
    // asked.
    const Case cases[] = {
        {"Monday after a Sunday start", QDate(2024, 5, 6), true},
        {"Tuesday", QDate(2024, 5, 7), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataFolder folder;
        // Primavera begins with AVVISO 'N', Ponte with 'S'. Ponte ends on 8 May, two days after
        // the Monday and one after the Tuesday, so its mark must turn to 'N' in both cases.
        PrepareCompany(
            {SettingsRow(QStringLiteral("AVVISAPROMOZIONI"), QStringLiteral("'S'")),
             QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE, AVVISO) VALUES "
                            "(1, 'Primavera', '2024-05-05', '2024-05-20', 'N')"),
             QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE, AVVISO) VALUES "
                            "(2, 'Ponte', '2024-04-20', '2024-05-08', 'S')")});
        ASSERT_EQ(Start(), shell::ExitOk);
        // The date must be replaced before the window is shown, because the reminder runs from
        // there and would otherwise use the real day.
        Main->Oggi = [&c] { return c.today; };

        // An editing form's pending work on the main connection, cancelled afterwards.
        Dati->Database2->StartTransaction();
        Dati->Database2->ExecSQL(
            QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (7, 'Rossi')"));
        ui::DialogScript script;
        // The answer is queued before the question can appear. On Tuesday none is queued, since no
        // dialog is expected.
        if (c.asked) script.Answer(ui::mrYes);
        Main->show();
        // Delivers the call queued for the main window at once. Without it the checks below would
        // run before the reminder had.
        QCoreApplication::sendPostedEvents(Main, QEvent::MetaCall); // asked once the window is shown
        // Comes after the reminder on purpose: had its writes joined this transaction, the
        // rollback would undo them and Ponte would still read 'S'.
        Dati->Database2->Rollback();

        if (c.asked) {
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Last().text,
                      QStringLiteral("Inizio promozione Primavera. Effettuo la manutenzione ora?"));
            EXPECT_EQ(script.Last().buttons, ui::mbYesNo);
            EXPECT_TRUE(Main->Folded()); // folded once, as a click on the bar
        } else {
            EXPECT_TRUE(script.Shown().empty());
        }
        auto avviso = [](int codPer) {
            return Dati->Database1
                ->SelectValue(QStringLiteral("SELECT AVVISO FROM CALENDARI WHERE COD_PER = ?"), {codPer})
                .toString();
        };
        // "Yes" opens no labels form while there is none: the promotion is reminded again.
        EXPECT_EQ(avviso(1), QStringLiteral("N"));
        EXPECT_EQ(avviso(2), QStringLiteral("N")); // ends within three days: to be reminded again
        // Rossi is gone, so the reminder did not commit the pending work of the main connection
        // along with its own.
        EXPECT_EQ(Count(Dati->Database2, QStringLiteral("CLIENTI")), 0);
        Stop();
    }
}

TEST_F(StartupTest, ClosingSavesThePositionOnlyWhenTheSettingsAsk)
{
    for (const char *salva : {"S", "N"}) {
        SCOPED_TRACE(salva);
        test::TempDataFolder folder;
        PrepareCompany({SettingsRow(QStringLiteral("SALVAIMPOSTAZIONI"), QStringLiteral("'%1'").arg(salva))});
        ASSERT_EQ(Start(), shell::ExitOk);
        Main->show();
        // The window is moved before closing, and the saved values are compared with its actual x
        // and y, not with 40 and 30, because the window system may place it elsewhere.
        Main->move(40, 30);
        Main->Execute(app::Command::Esci);
        EXPECT_FALSE(Main->isVisible());
        // Closing the window leaves the data open until Stop, so the profile can still be read
        // here.
        const db::Table &profile = *Dati->Preferiti;
        if (QLatin1String(salva) == QLatin1String("S")) {
            EXPECT_EQ(profile.FieldByName(QStringLiteral("StartCol")).AsInteger(), Main->x());
            EXPECT_EQ(profile.FieldByName(QStringLiteral("StartRow")).AsInteger(), Main->y());
            EXPECT_EQ(profile.FieldByName(QStringLiteral("StartWidth")).AsInteger(), 796);
        } else {
            // Null is checked and not zero, because zero is a valid position; null shows that
            // nothing was written.
            EXPECT_TRUE(profile.FieldByName(QStringLiteral("StartCol")).IsNull());
            EXPECT_TRUE(profile.FieldByName(QStringLiteral("StartWidth")).IsNull());
        }
        Stop();
    }
}

} // namespace
