// The transmission of queued changes through the forms, as a user does it: "&Trasmetti" writes
// the till file, marks the rows and starts the driver with the till mask; the register re-sends
// a batch without marking anything and deletes it.

#include "support/Archivio.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Dati.h"
#include "app/ProcedureEsterne.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Transaction.h"
#include "pos/Trasmissione.h"

#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"
#include "pos/Trasmetti.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Gives each test a queue of four waiting changes, three for EAN codes and one for a PLU, and a
// shell script that plays the till's driver. The till file, the script and what the script records
// share one temporary folder, so a test can check the bytes written, the arguments passed and
// whether the program ran at all.
class TrasmettiTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        pos::RegisterPosForms();
        ASSERT_TRUE(m_cartella.isValid());
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, REPARTO) VALUES (7, '22', 22, 4)"));
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 7 WHERE COD_REP = 1"));
        Coda(QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("I"), 100,
             QStringLiteral("VITE"), 1.5);
        Coda(QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("V"), 100,
             QStringLiteral("VITE"), 1.6);
        Coda(QStringLiteral("12345670"), QStringLiteral("EAN"), QStringLiteral("C"), 101,
             QStringLiteral("DADO"), 0.2);
        Coda(QStringLiteral("00042"), QStringLiteral("PLU"), QStringLiteral("I"), 100, QStringLiteral("VITE"),
             9);

        // The driver: writes its arguments, one a line, beside itself.
        m_driver = m_cartella.filePath(QStringLiteral("driver cassa.sh"));
        // The space in the file name checks that the program path is passed whole. In the script
        // the quoted "$@" keeps each argument intact on its own line, so argomenti.txt shows how
        // the parameters were split.
        QFile driver(m_driver);
        ASSERT_TRUE(driver.open(QIODevice::WriteOnly));
        driver.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
        // Linux refuses to run a file that is still open for writing, so it is closed before a
        // test can start it.
        driver.close();
        driver.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SAREMA XT Monitor"));
        Profile(QStringLiteral("PosInput"), m_cartella.filePath(QStringLiteral("variazioni.txt")));
        Profile(QStringLiteral("PosTxDati"), m_driver);
        Profile(QStringLiteral("PosBatch"), true);
        // Five tills mean five arguments for the driver, one flag for each till.
        Profile(QStringLiteral("PosNrCasse"), 5);
    }

    void Coda(const QString &codice, const QString &tipo, const QString &azione, int art, const QString &des,
              double prezzo)
    {
        // The bound values follow the placeholders, not the parameters of Coda: the article goes
        // in before the action. The 'N' is the waiting state that the tests later look for in
        // STATOTX.
        Exec(QStringLiteral(
                 "EXECUTE PROCEDURE REGISTROVARIAZIONI(NULL, 'N', '2026-12-14', '08:00:00', ?, ?, 1, ?, "
                 "?, 0, 1, '', ?, ?, 'PZ', '', 'EUR', 22, 4, 'NO')"),
             {codice, tipo, art, azione, des, prezzo});
    }

    // A missing file reads the same as an empty one, so the test that needs to know whether the
    // program ran asks QFile::exists instead.
    QByteArray Leggi(const QString &nome)
    {
        QFile file(m_cartella.filePath(nome));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The driver window: waits for the program to end and closes it.
    static void ChiudiProgramma(pos::TFProgrammi &form)
    {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Trasmissione Manutenzione"));
        // qWaitFor keeps the event loop running, which the window needs to notice the end of its
        // program. Once the button is enabled argomenti.txt is complete, so the checks after the
        // click can read it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    // Removed with its contents when the fixture is destroyed. Each test has a fixture of its own,
    // so no till file or argomenti.txt carries over.
    QTemporaryDir m_cartella;
    QString m_driver;
};

const QByteArray kFileCassa = "DISP,:- LOAD -;\r\n"
                              "LOAD,@B,N1,C0000012345670,:DADO      ,P00000020,R04,K1;\r\n"
                              "LOAD,@B,N1,C8001234567890,:VITE      ,P00000150,R04;\r\n"
                              "LOAD,@E,N1,C8001234567890,K1;\r\n"
                              "LOAD,@B,N1,C8001234567890,:VITE      ,P00000160,R04;\r\n"
                              "LOAD,@E,N1,C8001234567890,K1;\r\n"
                              "CLEA;\r\n";

TEST_F(TrasmettiTest, TransmitsTheTillChangesThenTheRegisterResendsAndDeletesTheBatch)
{
    {
        // The form has its own block so that it is gone before the register opens another of the
        // same class below.
        pos::TFTrasmetti form(nullptr);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.Query1->RecordCount(), 3); // the till page lists the EAN rows only
        // The range of tills 2 to 4: the first bound typed, the last lowered.
        form.SpinDalla->selectAll();
        // With the old value selected the typed digit replaces it; otherwise it would join the
        // digits already there.
        QTest::keyClicks(form.SpinDalla, QStringLiteral("2"));
        form.SpinAlla->selectAll();
        QTest::keyClicks(form.SpinAlla, QStringLiteral("4"));
        ui::ModalDriver driver;
        // The expectation is set before the click because the window opens inside mouseClick,
        // which returns only after the window has closed.
        driver.Expect<pos::TFProgrammi>(ChiudiProgramma);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().empty());
    }
    EXPECT_EQ(Leggi(QStringLiteral("variazioni.txt")), kFileCassa);
    // One line per till from 1 to 5: tills 2, 3 and 4 are in the chosen range and get 1, tills 1
    // and 5 get 0.
    EXPECT_EQ(Leggi(QStringLiteral("argomenti.txt")), QByteArray("0\n1\n1\n1\n0\n"));
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'S' AND TIPO = 'EAN'")), 3);
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'N' AND TIPO = 'PLU'")), 1);
    // Kept to check, after the batch is sent again, that the rows still carry their first
    // transmission time.
    const QString ora =
        Value(QStringLiteral("SELECT FIRST 1 ORATX FROM VARIAZIONI WHERE STATOTX = 'S'")).toString();

    // The register re-sends the batch: the same file, nothing marked again.
    QFile::remove(m_cartella.filePath(QStringLiteral("variazioni.txt")));
    pos::TFRManut registro(nullptr);
    registro.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&registro));
    ASSERT_EQ(registro.Query1->RecordCount(), 1);
    EXPECT_EQ(registro.Query1->FieldByName(QStringLiteral("PERIFERICA")).AsString(), QStringLiteral("Casse"));
    {
        ui::ModalDriver driver;
        // Both windows open within the single click below: the register opens the transmission
        // form, whose button opens the driver window. Both expectations are therefore registered
        // beforehand, in the order of opening.
        driver.Expect<pos::TFTrasmetti>([](pos::TFTrasmetti &form) {
            EXPECT_TRUE(form.Ritrasmissione());
            EXPECT_EQ(form.Query1->RecordCount(), 3);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            // The click on ButtonDettagli cannot return while this form is open, so it is closed
            // once the batch is sent.
            form.reject();
        });
        driver.Expect<pos::TFProgrammi>(ChiudiProgramma);
        QTest::mouseClick(registro.ButtonDettagli, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().empty());
    }
    // The first file was removed before the register opened, so equal content means that it was
    // written again.
    EXPECT_EQ(Leggi(QStringLiteral("variazioni.txt")), kFileCassa);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM VARIAZIONI WHERE STATOTX = 'S' AND ORATX = ?"), {ora})
            .toInt(),
        3);

    // "&Cancella", confirmed: the batch goes, the waiting scale change stays.
    ui::DialogScript script;
    // The answer must be ready before the click, since the question is asked and answered inside
    // it.
    script.Answer(ui::mrYes);
    QTest::mouseClick(registro.ButtonCancella, Qt::LeftButton);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown().front().text,
              QStringLiteral("Sei sicuro di voler procedere nella cancellazione delle "
                             "trasmissioni selezionate?"));
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI")), 1);
    EXPECT_EQ(registro.Query1->RecordCount(), 0);
}

TEST_F(TrasmettiTest, AFileThatCannotBeWrittenMarksNothingAndStartsNothing)
{
    // The folder manca is not created, so opening the file for writing fails.
    Profile(QStringLiteral("PosInput"), m_cartella.filePath(QStringLiteral("manca/variazioni.txt")));
    pos::TFTrasmetti form(nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ui::DialogScript script;
    ui::ModalDriver driver; // no driver window expected
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(driver.Errors().empty());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown().front().text.contains(QStringLiteral("variazioni.txt")))
        << script.Shown().front().text.toStdString();
    // The file comes before the marking. With the order turned round, a failed write would leave
    // changes marked as sent that no till has received.
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'S'")), 0);
    EXPECT_FALSE(QFile::exists(m_cartella.filePath(QStringLiteral("argomenti.txt"))));
}

TEST_F(TrasmettiTest, ScalePageAndDeletingTheFirstRowOfACode)
{
    pos::TFTrasmetti form(nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Ctrl+Del on the first row, the code queued twice: only its first row goes.
    form.DBGrid1->setFocus();
    form.Query1->Locate(QStringLiteral("CODICE"), QStringLiteral("8001234567890"));
    form.Query1->Next(); // the second row of the code
    QTest::keyClick(form.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT AZIONE FROM VARIAZIONI WHERE CODICE = '8001234567890'")).toString(),
        QStringLiteral("V"));
    EXPECT_EQ(form.Query1->RecordCount(), 2);

    // tabRect gives coordinates within the tab bar, as mouseClick expects, so the page changes as
    // it would for a user.
    QTest::mouseClick(form.PageControl1, Qt::LeftButton, {}, form.PageControl1->tabRect(1).center());
    ASSERT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.Query1->RecordCount(), 1);
    EXPECT_EQ(form.Query1->FieldByName(QStringLiteral("CODICE")).AsString(), QStringLiteral("00042"));
    // A disabled button ignores clicks, so this check makes sure that the click below reaches the
    // handler.
    EXPECT_TRUE(form.Button1->isEnabled());
    // A scale page without a scale model writes nothing and starts nothing.
    ui::ModalDriver driver;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(driver.Errors().empty());
    // Four changes were queued and one was deleted above, which leaves the V row, DADO and the PLU
    // row waiting.
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'N'")), 3);
}

TEST_F(TrasmettiTest, NcrTillsGetTheirTableEmptiedAndRefilled)
{
    // The driver's table, with a row of an earlier transmission.
    const QString tabella = m_cartella.filePath(QStringLiteral("plu.dbf"));
    {
        auto file = io::DbfWriter::Create(tabella, {{QStringLiteral("DATA"), 'D', 8, 0},
                                                    {QStringLiteral("ORA"), 'C', 5, 0},
                                                    {QStringLiteral("PLUCOD"), 'C', 20, 0},
                                                    {QStringLiteral("DESC"), 'C', 30, 0},
                                                    {QStringLiteral("UNMIS"), 'C', 2, 0},
                                                    {QStringLiteral("SECTOR"), 'C', 2, 0},
                                                    {QStringLiteral("PRICE"), 'N', 9, 0},
                                                    {QStringLiteral("VATCOD"), 'C', 2, 0},
                                                    {QStringLiteral("ITEMTYPE"), 'C', 1, 0}});
        // VECCHIO must be missing from the rows read at the end; that shows the table was emptied
        // and not just extended.
        file->Append({{QStringLiteral("PLUCOD"), QStringLiteral("VECCHIO")}});
        file->Commit();
    }
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("NCR Unigalaxy"));
    Profile(QStringLiteral("PosInput"), tabella);
    Profile(QStringLiteral("PosParamTx"), QStringLiteral("/d %d"));
    {
        pos::TFTrasmetti form(nullptr);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ui::ModalDriver driver;
        driver.Expect<pos::TFProgrammi>(ChiudiProgramma);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().empty());
    }
    QStringList righe;
    io::DbfReader file(tabella);
    while (file.Next())
        righe << QStringList{file.Value(QStringLiteral("DATA")).toDate() == QDate::currentDate()
                                 ? QStringLiteral("oggi")
                                 : QStringLiteral("?"),
                             file.Text(QStringLiteral("ORA")),
                             file.Text(QStringLiteral("PLUCOD")),
                             file.Text(QStringLiteral("DESC")),
                             file.Text(QStringLiteral("UNMIS")),
                             file.Text(QStringLiteral("SECTOR")),
                             file.Text(QStringLiteral("PRICE")),
                             file.Text(QStringLiteral("VATCOD")),
                             file.Text(QStringLiteral("ITEMTYPE"))}
                     .join(QLatin1Char('|'));
    EXPECT_EQ(righe, (QStringList{QStringLiteral("oggi|0: 0|00000000000012345670|DADO|PZ|DD|20|22|0"),
                                  QStringLiteral("oggi|0: 0|00000008001234567890|VITE|PZ|00|150|22|0"),
                                  QStringLiteral("oggi|0: 0|00000008001234567890|VITE|PZ|00|160|22|0")}));
    // "%d" is today as the program writes dates: one argument, whatever the machine's locale.
    EXPECT_EQ(Leggi(QStringLiteral("argomenti.txt")),
              QByteArray("/d\n" + FormatDate(QDate::currentDate()).toLatin1() + "\n"));
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'S' AND TIPO = 'EAN'")), 3);
}

// Another workstation on the test server acting on the queue while this one has written the
// till file and not yet marked the rows: it queues a change, or sends the same rows itself.
TEST(TrasmettiWorkerProcess, Altra)
{
    // The test below sets this variable when it starts this one as a second process; in an
    // ordinary run it is empty and the test is skipped.
    const QString server = qEnvironmentVariable("V2K_TRASMETTI_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(ServerAlias(server));
    main.Open();
    db::Transaction transazione(main);
    // The first round asks for coda, a new change in the queue. The second takes the other branch,
    // which marks the EAN rows as sent with a fixed time, so that the waiting test can recognise
    // them.
    if (qEnvironmentVariable("V2K_TRASMETTI_WORKER_AZIONE") == QLatin1String("coda"))
        main.ExecSQL(QStringLiteral(
            "EXECUTE PROCEDURE REGISTROVARIAZIONI(NULL, 'N', '2026-12-14', '09:00:00', '8009999999999', "
            "'EAN', 1, 100, 'V', 0, 1, '', 'VITE', 1.7, 'PZ', '', 'EUR', 22, 4, 'NO')"));
    else
        main.ExecSQL(QStringLiteral("UPDATE VARIAZIONI SET STATOTX = 'S', ORATX = '09:00:00' WHERE STATOTX = "
                                    "'N' AND TIPO = 'EAN'"));
    // The waiting process sees the change only once it is committed, and it goes on after this
    // process ends.
    transazione.Commit();
}

// The rows written to the till are marked sent, those and no others: a change the other
// workstation queued meanwhile waits for the next transmission; rows it sent meanwhile stop
// this transmission, naming a code, before its program runs.
TEST(TrasmettiDuePostazioni, OnlyTheRowsWrittenAreMarkedSent)
{
    if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    for (const bool coda : {true, false}) {
        SCOPED_TRACE(coda ? "coda" : "trasmesse");
        TempDataFolder cartellaDati;
        QTemporaryDir cartella;
        // Each round has a database of its own, so the second does not start with rows left by the
        // first.
        const db::Alias alias = MakeServerDatabase(coda ? QStringLiteral("trasmetti_coda.fdb")
                                                        : QStringLiteral("trasmetti_altra.fdb"),
                                                   CompanySchemaScripts());
        // Cuts the host before the first colon and keeps the path. Without a colon indexOf gives
        // -1, and mid(0) leaves the whole text.
        const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        app::CurrentSession().Reset();
        // The global Dati points at this local object during the round and is cleared at the end,
        // before the object is destroyed.
        TDati dati;
        Dati = &dati;
        ApriPostazioneSuServer(dati, file);
        db::Database &main = *dati.Database2;
        // The UPDATE of PUNTATORI needs a row to change, so the INSERT before it adds one if the
        // table is empty; RDB$DATABASE holds exactly one row, so exactly one is added.
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                 "FROM PUNTATORI)",
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, REPARTO) VALUES (7, '22', 22, 4)",
                 "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 7)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (100, 'A100', 'Vite', 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (101, 'A101', 'Dado', 1)",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        for (const auto &[codice, articolo] : {std::pair{"8001234567890", 100}, std::pair{"12345670", 101}})
            main.ExecSQL(
                QStringLiteral("EXECUTE PROCEDURE REGISTROVARIAZIONI(NULL, 'N', '2026-12-14', '08:00:00', ?, "
                               "'EAN', 1, ?, 'I', 0, 1, '', 'VITE', 1.5, 'PZ', '', 'EUR', 22, 4, 'NO')"),
                {QString::fromLatin1(codice), articolo});
        dati.Puntatori->Refresh();
        dati.OpenPreferiti();
        // A column name cannot be bound as a parameter, so it goes into the text from this fixed
        // list, while the value is bound.
        for (const auto &[colonna, valore] :
             {std::pair{"ModelloCassa", QVariant(QStringLiteral("SAREMA XT Monitor"))},
              std::pair{"PosInput", QVariant(cartella.filePath(QStringLiteral("variazioni.txt")))},
              std::pair{"PosTxDati", QVariant(QStringLiteral("/bin/true"))},
              std::pair{"PosBatch", QVariant(true)}, std::pair{"PosNrCasse", QVariant(5)}})
            dati.Database3->ExecSQL(
                QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(QString::fromLatin1(colonna)), {valore});
        // The settings were changed by SQL behind the dataset, which has to be read again to show
        // them.
        dati.Preferiti->Refresh();

        int programmi = 0;
        const auto esegui = app::ProcedureEsterne::Esegui;
        // Counts the calls and reports success without starting anything, so programmi tells
        // whether the transmission got as far as its program.
        app::ProcedureEsterne::Esegui = [&programmi](QWidget *, const QString &, const QString &) {
            ++programmi;
            return true;
        };
        // Trasmetti calls this between writing the till file and marking the rows. Starting the
        // other workstation here and waiting for it puts its change into that gap on every run,
        // without relying on timing.
        pos::DopoFileTrasmissione = [&] {
            std::vector<std::unique_ptr<QProcess>> altra;
            altra.push_back(AvviaPostazione(QStringLiteral("TrasmettiWorkerProcess.Altra"),
                                            {{QStringLiteral("V2K_TRASMETTI_WORKER_SERVER"), file},
                                             {QStringLiteral("V2K_TRASMETTI_WORKER_AZIONE"),
                                              coda ? QStringLiteral("coda") : QString()}}));
            AttendiPostazioni(altra);
        };
        // Ordered by ID, the rows come out as they were queued, so a change added by the other
        // workstation is the last.
        const auto stato = [&main] {
            QStringList righe;
            QSqlQuery q =
                main.Run(QStringLiteral("SELECT CODICE, STATOTX, ORATX FROM VARIAZIONI ORDER BY ID"));
            while (q.next())
                righe << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}
                             .join(QLatin1Char('|'));
            return righe;
        };
        if (coda) {
            EXPECT_TRUE(pos::Trasmetti(dati, nullptr, false, 1, 5, std::nullopt));
            const QStringList righe = stato();
            ASSERT_EQ(righe.size(), 3);
            EXPECT_TRUE(righe[0].startsWith(QStringLiteral("8001234567890|S|"))) << righe[0].toStdString();
            EXPECT_TRUE(righe[1].startsWith(QStringLiteral("12345670|S|"))) << righe[1].toStdString();
            // A waiting row has in ORATX the time it was queued, here the 09:00:00 given by the
            // other process, so a time there does not mean sent: STATOTX decides.
            EXPECT_EQ(righe[2], QStringLiteral("8009999999999|N|09:00:00"));
            EXPECT_EQ(programmi, 1);
        } else {
            try {
                pos::Trasmetti(dati, nullptr, false, 1, 5, std::nullopt);
                ADD_FAILURE() << "transmitted rows another workstation sent";
            } catch (const db::ItemTaken &presa) {
                // The code named is the first in code order, not the first queued: 12345670 comes
                // before 8001234567890.
                EXPECT_EQ(presa.Message(), QStringLiteral("La variazione del codice 12345670 è già stata "
                                                          "trasmessa o eliminata da un'altra postazione: "
                                                          "aggiornare l'elenco e ripetere la trasmissione."));
            }
            // 09:00:00 is the time set by the other process, so the transmission that stopped has
            // not overwritten it.
            EXPECT_EQ(stato(), (QStringList{QStringLiteral("8001234567890|S|09:00:00"),
                                            QStringLiteral("12345670|S|09:00:00")}));
            EXPECT_EQ(programmi, 0);
        }
        // The hook refers to variables that end with this round, so it is cleared before they go.
        // The saved Esegui is put back for the next round and for later tests.
        pos::DopoFileTrasmissione = {};
        app::ProcedureEsterne::Esegui = esegui;
        Dati = nullptr;
    }
}

} // namespace
} // namespace test
