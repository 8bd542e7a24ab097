// "Richiama Scontrino" of the document form, end to end: the dialog is filled and continued, a
// fake driver started through the external-programs window writes the receipt file, and the
// receipt's items become document lines with the reference line; leaving, a future date and a
// driver that leaves no file change nothing.

#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/FScontrino.h"
#include "pos/Programmi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A bare widget handed to the document forms as their owner. The unnamed namespace keeps it apart
// from the class of the same name in the other document test.
class Proprietario : public QWidget {};

// Builds a small company and a data module for each test. A test then sets the till model, writes
// a driver script, queues what the user does in the dialogs and triggers the action; the outcome
// is read from the form's line table and from the files the driver leaves.
class RichiamoScontrinoTest : public test::DataFolderTest {
protected:
    // The order matters: the data module must be connected and its preferences open before Profile
    // can be used, and the rows must be in the tables before the shared datasets are opened.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The global pointer and m_dati name the same object; m_dati owns it, and TearDown clears
        // the global.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        // The rows form a chain: code 8001234567897 in LISTFOR leads to article 7, whose
        // department 1 has VAT code 1. No row carries the code 999, which the tests use for an
        // item of no article.
        for (const char *sql : {
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
                 "'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
                 "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (7, 'A7', 'Vite', 1)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (70, 7, '8001234567897', "
                 "'EAN')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, NUMERAZIONE, "
                 "INTESTAZIONE, TOTALI) VALUES ('FAT', 'Fattura', 'Fattura', 'VEN', 'Fattura', 'S', 'S', "
                 "'S')",
             })
            m_observer.varnetica->ExecSQL(QLatin1String(sql));
        m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIVISA = 'EUR'"));
        // The row was changed through the other connection, so the dataset has to read it again.
        m_dati->Puntatori->Refresh();
        // The casts give the list one element type; pointers to different dataset classes would
        // not let the compiler deduce it.
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
              static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Divise),
              static_cast<db::Dataset *>(m_dati->Clienti), static_cast<db::Dataset *>(m_dati->Fornitori)})
            TDati::OpenShared(shared);
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        // The value is a COD_IVA, not a percentage: 1 is the row at 22%.
        Profile(QStringLiteral("AliquotaIvaStandard"), 1);
        Profile(QStringLiteral("PosNrCasse"), 3);
        // The profile and the driver script share this path: the script puts the receipt where the
        // recall will look for it.
        m_fileScontrino = m_cartella.filePath(QStringLiteral("scontrino.txt"));
        Profile(QStringLiteral("PosScontrino"), m_fileScontrino);
        pos::RegisterPosForms();
        m_owner = new Proprietario;
    }
    // The forms go first, while the datasets they show still exist; the data module follows, and
    // the base class comes last.
    void TearDown() override
    {
        delete m_owner.data();
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        DataFolderTest::TearDown();
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text while the value is
    // bound. The refresh makes the open preferences dataset show the new value.
    void Profile(const QString &column, const QVariant &value)
    {
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(column), {value});
        m_dati->Preferiti->Refresh();
    }
    // A driver script that copies the command file it was given (if any) beside the receipt, writes
    // `receipt` as the receipt file and records its arguments.
    void Driver(const QByteArray &receipt)
    {
        // The receipt waits in ricevuta.txt and reaches the expected path just when the script
        // runs, so a receipt found there proves that the driver was started.
        const QString script = m_cartella.filePath(QStringLiteral("driver.sh"));
        QFile ricevuta(m_cartella.filePath(QStringLiteral("ricevuta.txt")));
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(ricevuta.open(QIODevice::WriteOnly));
        ricevuta.write(receipt);
        ricevuta.close();
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The quotes protect paths with blanks from the shell. The echo ends with a newline even
        // without arguments, so argomenti.txt is not empty once the script has run.
        file.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\ncp '%2' '%3'\n")
                       .arg(m_cartella.filePath(QStringLiteral("argomenti.txt")), ricevuta.fileName(),
                            m_fileScontrino)
                       .toUtf8());
        file.close();
        // A file created by QFile has no execute permission, and without it the script could not
        // be started.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile(QStringLiteral("PosRxScontrino"), script);
    }
    // A missing file reads as empty, which lets a test ask in one step whether the driver has run.
    QByteArray Letto(const QString &nome)
    {
        QFile file(m_cartella.filePath(nome));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TFDocumenti *Documento()
    {
        auto *form = new TFDocumenti(m_owner);
        form->show();
        // Lets the events of showing the form be handled before a test acts on it.
        QApplication::processEvents();
        return form;
    }
    // "Descrizione|CodiceArticolo|Interno|Cod_Iva|Confezione|UnitarioIC|Prodotto" of the lines.
    QStringList Righe(TFDocumenti &form)
    {
        QStringList righe;
        // The lines are read from the form's own working table, whose name depends on the form,
        // and not from registered documents. Sorting by IdRiga makes the positions in the result
        // dependable.
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("SELECT Descrizione, CodiceArticolo, Interno, Cod_Iva, Confezione, UnitarioIC, "
                           "Prodotto FROM \"%1\" ORDER BY IdRiga")
                .arg(form.Tabelle()->NomeCopia(documents::Copia::Mov)));
        while (q.next()) {
            QStringList valori;
            // The bound is the number of selected columns. A NULL becomes an empty text, so a line
            // can end with a bare separator.
            for (int i = 0; i < 7; ++i)
                valori << q.value(i).toString();
            righe << valori.join(QLatin1Char('|'));
        }
        return righe;
    }
    // Expected to be 0 after a recall that succeeds as well as after one that is refused.
    int Plu() { return m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM plu")).toInt(); }
    // The dialog continued as the user does; the driver's window closed once it has run.
    void Continua(ui::ModalDriver &driver, const QString &numero, bool driverAtteso = true)
    {
        // Expectations are queued before the action is triggered, because the trigger does not
        // return until the modal dialogs are closed.
        driver.Expect<pos::TFScontrino>([numero](pos::TFScontrino &dialogo) {
            QTest::keyClick(dialogo.SpinEdit1, Qt::Key_Up); // till 2
            // The number is typed just where the dialog shows its field. Selecting the text first
            // makes the digits replace what is there instead of joining it.
            if (dialogo.Edit1->isVisible()) {
                dialogo.Edit1->selectAll();
                QTest::keyClicks(dialogo.Edit1, numero);
            }
            QTest::mouseClick(dialogo.Button1, Qt::LeftButton);
        });
        if (driverAtteso)
            driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &programmi) {
                EXPECT_EQ(programmi.windowTitle(), QStringLiteral("Ricezione Scontrino"));
                // The button is enabled when the program has ended. Waiting this way keeps the
                // event loop running, so the end of the process can be noticed; a click on a
                // disabled button would do nothing.
                EXPECT_TRUE(QTest::qWaitFor([&] { return programmi.Button1->isEnabled(); }, 10000));
                programmi.Button1->click();
            });
    }

    QTemporaryDir m_cartella;
    QString m_fileScontrino;
    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    // Turns null by itself if the widget is destroyed elsewhere, so the delete in TearDown cannot
    // hit it twice.
    QPointer<QWidget> m_owner;
};

// Follows one receipt through the whole path: dialog, command file, driver, receipt file, document
// lines. The TOTALE record between the two items must leave no line.
TEST_F(RichiamoScontrinoTest, SwedaReceiptBecomesLinesWithItsReference)
{
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SWEDA Pos50"));
    // The text is passed on to the driver, which records it in argomenti.txt.
    Profile(QStringLiteral("PosParamScontrino"), QStringLiteral("/p 1"));
    // An article found by its code, and a till code of no article at 10%.
    Driver(" 000   8001234567897    VITE                       1250            3 22.00\r\n"
           " 001   TOTALE\r\n"
           " 000   999              VARIE                       200            2 10.00\r\n");
    TFDocumenti *form = Documento();
    ui::ModalDriver driver;
    Continua(driver, QStringLiteral("123"));
    // Returns when the recall is over, so the checks below see its final state.
    form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    // Nothing pending means that both the dialog and the program window appeared.
    EXPECT_EQ(driver.Pending(), 0);
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList righe = Righe(*form);
    // Two items and the reference line; the assertion guards the indexes used next.
    ASSERT_EQ(righe.size(), 3);
    // The description is the article's "Vite", not the receipt's "VITE"; 1250 hundredths give
    // 12.5, and the VAT code 1 matches the department of article 7.
    EXPECT_EQ(righe[0], QStringLiteral("Vite|7|A7|1|3|12.5|8001234567897"));
    // With no article found, the receipt's own text and code are kept, the article number is 0 and
    // the VAT code is chosen by the rate: 10% is code 2. The 200 hundredths give the price 2.
    EXPECT_EQ(righe[1], QStringLiteral("VARIE|0|999|2|2|2|999"));
    // The reference line carries text and a VAT code but no quantity, price or article. Its date
    // is today because the test leaves the dialog's date as it was.
    EXPECT_EQ(righe[2], QStringLiteral("Rif.scontr.fisc.nr.123 del ") + oggi + QStringLiteral("|0||1|0|0|"))
        << righe[2].toStdString();
    EXPECT_TRUE(form->CheckIvaCompresa->isChecked());
    EXPECT_TRUE(form->CheckCalcolo->isChecked());
    EXPECT_EQ(Plu(), 0);
    // The driver got its parameter line; the command file names receipt, till and date.
    EXPECT_EQ(Letto(QStringLiteral("argomenti.txt")), QByteArray("/p 1\n"));
    // The DOS path of the command file is mapped to a local one, so the test looks where the
    // program wrote.
    QFile comando(io::PercorsoLocale(QStringLiteral("c:\\brainpos\\run\\__col.bat")));
    ASSERT_TRUE(comando.open(QIODevice::ReadOnly));
    EXPECT_EQ(comando.readAll(), QByteArray("\\brainpos\\run\\getsct /s123 /t2 /d") +
                                     QDate::currentDate().toString(QStringLiteral("ddMMyy")).toLatin1() +
                                     QByteArray(" /bdata.dc\r\n"));
}

TEST_F(RichiamoScontrinoTest, RchReceiptByTillAndDate)
{
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("RCH S-2000"));
    // In the second line, eleven blanks bring the amount to column 12: 00010 and 00 are 10.00,
    // which for 0004 pieces makes 2.5 each. The first line's code gains the check digit 7 and so
    // finds article 7.
    Driver("31  800123456789\r\n           0001000000400\r\n");
    TFDocumenti *form = Documento();
    ui::ModalDriver driver;
    // No receipt number is given: the receipt is identified by till and date.
    Continua(driver, QString());
    form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    const QStringList righe = Righe(*form);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0], QStringLiteral("Vite|7|A7|1|4|2.5|8001234567897"));
    // The number is left blank in the reference line.
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("Rif.scontr.fisc.nr.      del ")));
    // With no parameter line set in the profile, the driver gets just the till number.
    EXPECT_EQ(Letto(QStringLiteral("argomenti.txt")), QByteArray("2\n"));
}

TEST_F(RichiamoScontrinoTest, LeavingAFutureDateAndAMissingFileChangeNothing)
{
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SWEDA Pos50"));
    // The driver would deliver a good receipt, so any step that wrongly went on would show up as a
    // document line.
    Driver(" 000   8001234567897    VITE                       1250            3 22.00\r\n");
    TFDocumenti *form = Documento();
    {
        // "&Esci".
        ui::ModalDriver driver;
        // Leaving at once means no program window is expected, and none is queued.
        driver.Expect<pos::TFScontrino>(
            [](pos::TFScontrino &dialogo) { QTest::mouseClick(dialogo.Button2, Qt::LeftButton); });
        form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
    }
    EXPECT_TRUE(Righe(*form).isEmpty());
    {
        // A receipt of tomorrow, then no number: refused before any program runs.
        ui::DialogScript script;
        ui::ModalDriver driver;
        // One handler serves both refusals, because the dialog stays open after a message. First
        // the number is good and the date is not, then the date is good and the number is 0; the
        // last click leaves.
        driver.Expect<pos::TFScontrino>([](pos::TFScontrino &dialogo) {
            dialogo.Edit1->setText(QStringLiteral("5"));
            dialogo.MaskEdit1->setText(
                QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
            QTest::mouseClick(dialogo.Button1, Qt::LeftButton);
            dialogo.MaskEdit1->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            dialogo.Edit1->setText(QStringLiteral("0"));
            QTest::mouseClick(dialogo.Button1, Qt::LeftButton);
            QTest::mouseClick(dialogo.Button2, Qt::LeftButton);
        });
        form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
        // The texts are compared in order, which also shows that each click brought up one
        // message.
        EXPECT_EQ(script.Texts(),
                  (QStringList{QStringLiteral("La data richiesta è maggiore di quella odierna."),
                               QStringLiteral("Non è stato specificato il numero dello scontrino.")}));
    }
    // Running the driver would have left at least a newline here.
    EXPECT_TRUE(Letto(QStringLiteral("argomenti.txt")).isEmpty());
    EXPECT_TRUE(Righe(*form).isEmpty());
    {
        // An old receipt and a driver that leaves none.
        QFile vecchio(m_fileScontrino);
        // A receipt from an earlier recall lies at the expected path. Unless it is removed before
        // the driver starts, its items would enter the document as if they were the new ones.
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write(" 000   8001234567897    VITE                       1250            3 22.00\r\n");
        vecchio.close();
        // The program "true" ends with success and writes nothing.
        Profile(QStringLiteral("PosRxScontrino"), QStringLiteral("true"));
        ui::DialogScript script;
        ui::ModalDriver driver;
        Continua(driver, QStringLiteral("9"));
        form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
        // The old file was there before the recall, so being told it is missing proves it was
        // removed and not read.
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("File ") + m_fileScontrino + QStringLiteral(" non trovato.")});
    }
    EXPECT_TRUE(Righe(*form).isEmpty());
    EXPECT_EQ(Plu(), 0);
}

// A department with no VAT code must refuse the entire receipt, including items that would be good
// by themselves.
TEST_F(RichiamoScontrinoTest, ADepartmentWithoutVatCodeStopsTheRecallNamingIt)
{
    for (const char *sql : {
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (2, 'BAN', 'Banco')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (8, 'A8', 'Olio', 2)",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (80, 8, '8001234567880', "
             "'EAN')",
         })
        m_observer.varnetica->ExecSQL(QLatin1String(sql));
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SWEDA Pos50"));
    // The faulty item stands between two good ones, so both a line written before the stop and one
    // written after it would be noticed.
    Driver(" 000   8001234567897    VITE                       1250            3 22.00\r\n"
           " 000   8001234567880    OLIO                        800            1 10.00\r\n"
           " 000   999              VARIE                       200            2 10.00\r\n");
    TFDocumenti *form = Documento();
    ui::DialogScript script;
    ui::ModalDriver driver;
    Continua(driver, QStringLiteral("123"));
    form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
    // Exactly one message is expected, and it must exist before its text is read.
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_TRUE(script.Texts().first().contains(QStringLiteral("Banco")))
        << script.Texts().first().toStdString();
    EXPECT_EQ(Righe(*form), QStringList{})
        << "the receipt is refused whole: neither the line before nor the 10 % item at the standard rate";
    EXPECT_EQ(Plu(), 0);
    // The calculation box has to be checked after a refusal just as after a successful recall.
    EXPECT_TRUE(form->CheckCalcolo->isChecked());
}

// No driver is prepared: the model is refused with a message before the dialog opens, so no form
// is shown.
TEST_F(RichiamoScontrinoTest, OtherTillsCannotRecall)
{
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("IBM Entry 01"));
    TFDocumenti *form = Documento();
    ui::DialogScript script;
    ui::ModalDriver driver;
    form->Azione(QStringLiteral("Richiama Scontrino"))->trigger();
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral(
                  "Funzionalità cassa non disponibile. Contattare il fornitore del prodotto.")});
    EXPECT_TRUE(driver.ShownForms().isEmpty());
}

} // namespace
