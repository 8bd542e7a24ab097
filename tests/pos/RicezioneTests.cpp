// The reception form's steps before the driver runs: the till models' parameter lines, the
// scale models' preparatory files, and a sales file that cannot be read.

#include "support/Archivio.h"

#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"
#include "pos/Rapporto.h"
#include "pos/Ricezione.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Checks how reception prepares its work and what it leaves behind, going from a pure function to
// whole forms. The parameter line is tested from plain values. The fixture then installs a small
// shell script as the external driver, and the script writes down the arguments it received, so a
// test can run the real reception forms and read the result from disk. The scale tests share one
// helper that walks through the forms and compare the files written for the driver. Two further
// tests open the sales report form directly on a prepared sales file, and the last one rewrites
// the script to capture the till's arguments.
TEST(ParametriRicezione, EachTillModelBuildsItsLine)
{
    struct Caso {
        const char *routine;
        bool batch;
        const char *attesa;
    };
    // The first two cases fill a template with the date: the rx one takes it twice, the tx one
    // once. The two fixed lines contain neither the date nor the numbers passed in, and RchServer
    // in batch keeps its %d marks unfilled.
    for (const Caso &c : {
             Caso{"NCRUnigalaxy", false, "rx 05/03/2024 05/03/2024"},
             Caso{"SwedaBrainPos", false, "tx 05/03/2024"},
             Caso{"Rch2000", true, " 0 1 1 1 0 "},
             Caso{"RchGlobe", true, " 0 1 1 1 0 "},
             Caso{"RchServer", true, "rx %d %d"},
             Caso{"", true, ""},
         }) {
        SCOPED_TRACE(c.routine);
        // The fields are filled by position, and the two templates are neighbours of the same
        // type: swapping them would still compile and would change which line each routine builds.
        pos::ParametriCasse p{QString::fromLatin1(c.routine),
                              QStringLiteral("rx %d %d"),
                              QStringLiteral("tx %d"),
                              c.batch,
                              5,
                              2,
                              4,
                              QStringLiteral("05/03/2024")};
        // The comparison is exact, so the leading and trailing spaces of the fixed lines count.
        EXPECT_EQ(pos::ParametriRicezione(p), QString::fromLatin1(c.attesa));
    }
}

class RicezioneTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        pos::RegisterPosForms();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(m_cartella.isValid());
        // The scale driver: records its arguments beside itself.
        m_driver = m_cartella.filePath(QStringLiteral("bilance.sh"));
        QFile script(m_driver);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The output path comes from the script's own location, so it does not depend on the
        // directory the program starts it from.
        script.write("#!/bin/sh\nprintf 'argomenti:%s\\n' \"$#\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
        // Closing writes the text to disk before anything runs it; a system may also refuse to
        // execute a file still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile(QStringLiteral("BilRxDati"), m_driver);
        // Parameters are set on purpose: if they reached the scale driver, the recorded count
        // would no longer be 0.
        Profile(QStringLiteral("BilParamRx"), QStringLiteral("/non usati"));
    }

    // A file that cannot be opened reads as empty, so a comparison with expected content fails for
    // a missing file too.
    QByteArray Leggi(const QString &percorso)
    {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // "&Ricevi" on the scale page, the driver waited for; no sales file comes back.
    void RiceviBilance()
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        // Both handlers are queued before the call at the end, which returns after the two forms
        // have been dealt with. The scale model must already be in the profile, since the label is
        // compared with it.
        driver.Expect<pos::TFRicevi>([](pos::TFRicevi &form) {
            EXPECT_EQ(form.LabelBilancia->text(),
                      QStringLiteral("Tipo Bilancia ") +
                          Dati->Preferiti->FieldByName(QStringLiteral("ModelloBilancia")).AsString());
            // The tab at index 1 is the scale page; Button1 would otherwise act on the page the
            // form opens with.
            QTest::mouseClick(form.PageControl1, Qt::LeftButton, {}, form.PageControl1->tabRect(1).center());
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &form) {
            // The wait keeps processing events, so the end of the driver can be noticed and the
            // button enabled, for up to ten seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        pos::RicezioneDatiVendita(nullptr);
        EXPECT_TRUE(driver.Errors().empty());
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Nessun file di chiusura ricevuto.")});
        // The scale driver never gets parameters.
        EXPECT_EQ(Leggi(m_cartella.filePath(QStringLiteral("argomenti.txt"))), QByteArray("argomenti:0\n"));
    }

    // Each test gets a new fixture object and so its own folder, which is deleted with its content
    // at the end.
    QTemporaryDir m_cartella;
    QString m_driver;
};

TEST_F(RicezioneTest, Berkel95AsksForTheTotalsFirst)
{
    Profile(QStringLiteral("ModelloBilancia"), QStringLiteral("Berkel XMA 95a"));
    // Building the path from the program's own mapping of drive C makes the test look where the
    // files are really written.
    const QString mx100 = io::CartellaUnitaC() + QStringLiteral("/MX100");
    ASSERT_TRUE(QDir().mkpath(mx100 + QStringLiteral("/Com-File")));
    RiceviBilance();
    EXPECT_EQ(Leggi(mx100 + QStringLiteral("/Com-File/Totalcom.012")),
              QByteArray("|12|\r\n|1|,|1|,|999999|\r\n"));
    // The control file names with a relative Windows path the same Totalcom.012 checked above, so
    // the two must agree.
    EXPECT_EQ(
        Leggi(mx100 + QStringLiteral("/Filedef.ctl")),
        QByteArray("Com-File\\Totalcom.012 Rec-File\\Total.012 CLEAR \r\nCSV LEADING CMDinHEADER 1 \r\n"));
}

TEST_F(RicezioneTest, Berkel137IsReloadedWithEveryPlu)
{
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (4, '22', 22)"));
    Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 4 WHERE COD_REP = 1"));
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (700, 100, '42', 'PLU')"));
    // PLU 7 goes to the later code, so sorting by PLU would put it first. The expected order,
    // 000042 and then 000007, shows that the codes decide.
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (701, 101, '7', 'PLU')"));
    const QString plu = m_cartella.filePath(QStringLiteral("arti.dat"));
    Profile(QStringLiteral("ModelloBilancia"), QStringLiteral("Berkel XMA 1.3.7"));
    Profile(QStringLiteral("BilInput"), plu);
    RiceviBilance();
    // Splitting at the line feed leaves the carriage return at the end of each record.
    const QList<QByteArray> righe = Leggi(plu).split('\n');
    ASSERT_EQ(righe.size(), 3); // two records and what follows the last line end
    // In code order; without a price in the label lists, six zeros.
    EXPECT_TRUE(righe.at(0).startsWith("0000420000220001")) << righe.at(0).constData();
    EXPECT_TRUE(righe.at(1).startsWith("0000070000220001")) << righe.at(1).constData();
    EXPECT_EQ(righe.at(0).size(), 799); // 798 and the carriage return
    EXPECT_EQ(righe.at(0).mid(49, 6), QByteArray("000000"));
    // The name is padded with spaces to 26 characters, then come A100 and five zeros, 35
    // characters in all. The check catches a shift in the fixed columns.
    EXPECT_EQ(righe.at(0).mid(69, 35), QByteArray("Vite                      A10000000"));
    // No companion file after a reload.
    EXPECT_FALSE(QFile::exists(m_cartella.filePath(QStringLiteral("AGG.DAT"))));
}

TEST_F(RicezioneTest, ASalesFileThatCannotBeReadIsReported)
{
    const QString vendite = m_cartella.filePath(QStringLiteral("vendite.dbf"));
    QFile file(vendite);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("non una tabella");
    file.close();
    Profile(QStringLiteral("PosOutput"), vendite);
    // The dialog script exists before the form is shown, since the error message comes up while
    // the form is opening.
    ui::DialogScript script;
    pos::TFRapporto form(nullptr, pos::Periferica::Casse);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Errore durante l'apertura del file ") + vendite +
                                          QStringLiteral(".Controllare i parametri di comunicazione e le "
                                                         "connessioni quindi riprovare.")});
    // The failure is reported once and the form stays open.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(RicezioneTest, ATillModelWithoutSalesFilesPostsNothing)
{
    const QString vendite = m_cartella.filePath(QStringLiteral("vendite.dbf"));
    // This table is well formed but has no rows, so it opens without the error of the previous
    // test.
    io::DbfWriter::Create(vendite,
                          {{QStringLiteral("MAG_VEND"), 'N', 3, 0}, {QStringLiteral("COD_EAN"), 'C', 20, 0}})
        ->Commit();
    Profile(QStringLiteral("PosOutput"), vendite);
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("IBM Entry 01"));
    ui::DialogScript script;
    pos::TFRapporto form(nullptr, pos::Periferica::Casse);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // After the click the form must look as before: Button3 enabled, Button1 disabled, no message,
    // no invoice, and the sales file still in its place.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_TRUE(form.Button3->isEnabled());
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
    EXPECT_TRUE(QFile::exists(vendite));
}

TEST_F(RicezioneTest, TheTillDriverGetsTodayAsTheProgramWritesDates)
{
    // A driver that writes each argument on its own line.
    QFile script(m_driver);
    // Rewriting the same file keeps the execute permission given in SetUp.
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // printf repeats its format for each argument and the quoted "$@" keeps them apart, so "/d %d"
    // must arrive as two arguments, the switch and the date.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
    script.close();
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("RCH S-2000"));
    Profile(QStringLiteral("PosRxDati"), m_driver);
    Profile(QStringLiteral("PosParamTx"), QStringLiteral("/d %d"));
    // With batch off, the tx template is the one filled in and sent.
    Profile(QStringLiteral("PosBatch"), false);
    ui::DialogScript dialoghi;
    ui::ModalDriver driver;
    driver.Expect<pos::TFRicevi>(
        [](pos::TFRicevi &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    pos::RicezioneDatiVendita(nullptr);
    EXPECT_TRUE(driver.Errors().empty());
    EXPECT_EQ(Leggi(m_cartella.filePath(QStringLiteral("argomenti.txt"))),
              QByteArray("/d\n" + FormatDate(QDate::currentDate()).toLatin1() + "\n"));
}

} // namespace
} // namespace test
