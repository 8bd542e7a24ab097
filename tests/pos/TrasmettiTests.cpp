// The transmission of queued changes through the forms, as a user does it: "&Trasmetti" writes
// the till file, marks the rows and starts the driver with the till mask; the register re-sends
// a batch without marking anything and deletes it.

#include "support/Archivio.h"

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
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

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
        QFile driver(m_driver);
        ASSERT_TRUE(driver.open(QIODevice::WriteOnly));
        driver.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
        driver.close();
        driver.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SAREMA XT Monitor"));
        Profile(QStringLiteral("PosInput"), m_cartella.filePath(QStringLiteral("variazioni.txt")));
        Profile(QStringLiteral("PosTxDati"), m_driver);
        Profile(QStringLiteral("PosBatch"), true);
        Profile(QStringLiteral("PosNrCasse"), 5);
    }

    void Coda(const QString &codice, const QString &tipo, const QString &azione, int art, const QString &des,
              double prezzo)
    {
        Exec(QStringLiteral(
                 "EXECUTE PROCEDURE REGISTROVARIAZIONI(NULL, 'N', '2026-12-14', '08:00:00', ?, ?, 1, ?, "
                 "?, 0, 1, '', ?, ?, 'PZ', '', 'EUR', 22, 4, 'NO')"),
             {codice, tipo, art, azione, des, prezzo});
    }

    QByteArray Leggi(const QString &nome)
    {
        QFile file(m_cartella.filePath(nome));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The driver window: waits for the program to end and closes it.
    static void ChiudiProgramma(pos::TFProgrammi &form)
    {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Trasmissione Manutenzione"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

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
        pos::TFTrasmetti form(nullptr);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.Query1->RecordCount(), 3); // the till page lists the EAN rows only
        // The range of tills 2 to 4: the first bound typed, the last lowered.
        form.SpinDalla->selectAll();
        QTest::keyClicks(form.SpinDalla, QStringLiteral("2"));
        form.SpinAlla->selectAll();
        QTest::keyClicks(form.SpinAlla, QStringLiteral("4"));
        ui::ModalDriver driver;
        driver.Expect<pos::TFProgrammi>(ChiudiProgramma);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().empty());
    }
    EXPECT_EQ(Leggi(QStringLiteral("variazioni.txt")), kFileCassa);
    EXPECT_EQ(Leggi(QStringLiteral("argomenti.txt")), QByteArray("0\n1\n1\n1\n0\n"));
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'S' AND TIPO = 'EAN'")), 3);
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("STATOTX = 'N' AND TIPO = 'PLU'")), 1);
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
        driver.Expect<pos::TFTrasmetti>([](pos::TFTrasmetti &form) {
            EXPECT_TRUE(form.Ritrasmissione());
            EXPECT_EQ(form.Query1->RecordCount(), 3);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            form.reject();
        });
        driver.Expect<pos::TFProgrammi>(ChiudiProgramma);
        QTest::mouseClick(registro.ButtonDettagli, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().empty());
    }
    EXPECT_EQ(Leggi(QStringLiteral("variazioni.txt")), kFileCassa);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM VARIAZIONI WHERE STATOTX = 'S' AND ORATX = ?"), {ora})
            .toInt(),
        3);

    // "&Cancella", confirmed: the batch goes, the waiting scale change stays.
    ui::DialogScript script;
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

    QTest::mouseClick(form.PageControl1, Qt::LeftButton, {}, form.PageControl1->tabRect(1).center());
    ASSERT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(form.Query1->RecordCount(), 1);
    EXPECT_EQ(form.Query1->FieldByName(QStringLiteral("CODICE")).AsString(), QStringLiteral("00042"));
    EXPECT_TRUE(form.Button1->isEnabled());
    // A scale page without a scale model writes nothing and starts nothing.
    ui::ModalDriver driver;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(driver.Errors().empty());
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

} // namespace
} // namespace test
