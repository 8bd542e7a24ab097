// The receipt after a registration, end to end: a document registered through "&Registra" on a
// till model reaches the serial till or the driver's command file; a receipt that fails keeps the
// registration.

#include "Terminali.h"
#include "support/ActiveWindow.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include "app/Cassa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/EmissioneScontrino.h"
#include "pos/Monitor.h"
#include "pos/Programmi.h"
#include "pos/Scontrini.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Owner of the document forms of these tests; deleted in TearDown ahead of the data module.
class Proprietario : public QWidget {};

using test::AttendiFile;

// Prepares a company in which an invoice can be registered and a receipt issued. Each test picks
// the till model and the delivery path, opens a one-line sale and registers it or calls a receipt
// hook directly; results are read back from the database, the serial line or a file written by a
// driver script.
class ScontrinoDocumentoTest : public test::DataFolderTest {
protected:
    // Seeding comes before the shared datasets are opened, and the preferences are opened before
    // Profile writes to them.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        // REPARTO 3 of the VAT row is the department that later appears in the receipts. The model
        // FAT asks for the receipt and the till handling, and its accounts 100 and 101 are the two
        // SOTTOCONTI rows inserted above it.
        for (const char *sql : {
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
                 "'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, REPARTO) VALUES (1, '22', 'Iva 22%', "
                 "22, 3)",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fattura', 7)",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (30, 'Conti', 'Sottoconti')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
                 "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (101, 30, 'Iva')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
                 "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1) VALUES (1, '30 gg', 'N', 30)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, NUMERAZIONE, "
                 "INTESTAZIONE, "
                 "TOTALI, SCADENZE, REGISTRACONTABILI, IMPONIBILE, IMPOSTA, STAMPASCONTRINO, GESTIONECASSA) "
                 "VALUES ('FAT', 'Fattura', 'Fattura', 'VEN', 'Fattura', 'S', 'S', 'S', 'S', 'S', 100, 101, "
                 "'S', "
                 "'S')",
             })
            m_observer.varnetica->ExecSQL(QLatin1String(sql));
        m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIVISA = 'EUR'"));
        // Reads the row again after the change made through the other connection.
        m_dati->Puntatori->Refresh();
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
              static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
              static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Divise),
              static_cast<db::Dataset *>(m_dati->Sottoconti), static_cast<db::Dataset *>(m_dati->Clienti),
              static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Agenti),
              static_cast<db::Dataset *>(m_dati->Pagamenti)})
            TDati::OpenShared(shared);
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        // The payment window shows this setting as its checked detail box.
        Profile(QStringLiteral("DettaglioScontrino"), true);
        Profile(QStringLiteral("Timeout"), 1);
        // Port 1 is the one the serial tests map to a device, and the one named COM1 in the error
        // text.
        Profile(QStringLiteral("PortaCassa"), 1);
        Profile(QStringLiteral("BaudCassa"), 9600);
        pos::RegisterPosForms();
        m_owner = new Proprietario;
    }
    // The forms are destroyed while the data module they use still exists.
    void TearDown() override
    {
        delete m_owner.data();
        test::CloseTopLevelWindows();
        // These hooks are static and would outlive the test. One of them is replaced by a lambda
        // that refers to a local list, so they are emptied before the next test starts.
        app::Cassa::Pagamento = {};
        app::Cassa::ScontrinoDocumento = {};
        app::Cassa::ScontrinoAcconto = {};
        m_dati.reset();
        Dati = nullptr;
        DataFolderTest::TearDown();
    }

    // The column name goes into the SQL text, as it cannot be bound, and the refresh brings the
    // change to the open dataset.
    void Profile(const QString &column, const QVariant &value)
    {
        m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(column), {value});
        m_dati->Preferiti->Refresh();
    }
    // Asks through the observer's database object, so the answer is what the tables hold and not
    // what a form shows.
    QVariant Value(const QString &sql) { return m_observer.varnetica->SelectValue(sql); }

    // A sale of one "Vite, zincata" at 100 + VAT to customer 1, ready to register.
    TFDocumenti *Documento()
    {
        auto *form = new TFDocumenti(m_owner);
        form->show();
        // Pending show events are handled before the header is edited.
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        // The first element names the pair type and the other braces follow it. The fields are
        // posted one by one, in this order.
        for (const auto &[campo, valore] : {std::pair<const char *, QVariant>{"Codice", 1},
                                            {"Pagamento", 1},
                                            {"DataRiferimento", QDate(2026, 3, 2)}}) {
            // A post puts the table back in browse state, so each further field needs a new edit;
            // a table already being edited is left as it is.
            if (t->State() == db::DataSetState::Browse) t->Edit();
            t->FieldByName(QLatin1String(campo)).SetValue(valore);
            t->Post();
        }
        // The line goes straight into the form's working table with its amounts worked out: 100
        // without VAT, 122 with 22%.
        m_dati->Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, UnitarioIC, Cod_Iva, "
                "Aliquota, Descrizione, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, "
                "Id_Mag) VALUES (1, 1, 1, 100, 122, 1, 22, 'Vite, zincata', 1, 100, 100, 122, 122, 1, "
                "'VEN')")
                .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)));
        // The row was inserted behind the form's back; without this the line dataset would not
        // show it.
        form->Righe()->Refresh();
        return form;
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    QPointer<QWidget> m_owner;
};

// Runs the whole serial path: the registration asks for confirmation, the payment window takes the
// cash, and the bytes sent to port 1 are read at the far end of a terminal pair.
TEST_F(ScontrinoDocumentoTest, ARegisteredSaleIsPaidAndItsReceiptReachesTheSerialTill)
{
    test::CoppiaTerminali pty;
    if (!pty.Pronta()) GTEST_SKIP() << "socat is not available";
    // The program writes to end A under the name of port 1, and the test listens at end B.
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, pty.A()));
    QSerialPort cassa(pty.B());
    // Opened before the sale is registered, so the listener is there when the first byte arrives.
    ASSERT_TRUE(cassa.open(QIODevice::ReadOnly));
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("IBM Entry 01"));

    QList<int> contatore;
    // The observer refers to the local list, so it is removed as soon as the registration is over.
    pos::OsservaContatore = [&](int passo) { contatore << passo; };
    TFDocumenti *form = Documento();
    ui::DialogScript script;
    // Answers the question asked when the document is registered.
    script.Answer(ui::mrYes);
    ui::ModalDriver driver;
    driver.Expect<pos::TFMonitor>([&](pos::TFMonitor &f) {
        // Key events depend on the focus, so the window must be active before Return is sent.
        ASSERT_TRUE(test::BecameActive(&f));
        EXPECT_EQ(f.LabelTotale->text(), QStringLiteral("Totale Scontrino 122,00"));
        EXPECT_TRUE(f.CheckAnalitico->isChecked());
        // Return in the cash field without typing an amount pays the full total: 122 is then found
        // in CONTANTI.
        QTest::keyClick(f.Importi[pos::Contanti], Qt::Key_Return);
    });
    form->Button1->click();
    pos::OsservaContatore = {};
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT CONTANTI FROM FATTURE")).toDouble(), 122.0);
    // The steps 1 and 2 are expected twice in a row.
    EXPECT_EQ(contatore, (QList<int>{1, 2, 1, 2}));

    // The description is in capitals and cut to ten characters, "VITE, ZINC"; 12200 is 122.00 in
    // hundredths and 3 is the department of the VAT row. The control byte is joined as a separate
    // character.
    const QByteArray atteso = QByteArray("\"VITE, ZINC\"1*12200H3R=") + '\x17';
    QByteArray ricevuto;
    QDeadlineTimer deadline(5000);
    // Serial data can arrive in pieces, so reading goes on until the expected length is reached or
    // five seconds have passed. A short reply then fails the comparison instead of blocking the
    // test.
    while (ricevuto.size() < atteso.size() && !deadline.hasExpired())
        if (cassa.waitForReadyRead(100)) ricevuto += cassa.readAll();
    EXPECT_EQ(ricevuto, atteso);
}

// Three deliveries in turn: one that works, one whose command file cannot be written, and one
// whose driver does not exist.
TEST_F(ScontrinoDocumentoTest, CommandFilesGoToTheDriverAndAFailingReceiptKeepsTheRegistration)
{
    QTemporaryDir cartella;
    const QString fileScontrino = cartella.filePath(QStringLiteral("scontrino.txt"));
    const QString registro = cartella.filePath(QStringLiteral("driver.log"));
    const QString driver = cartella.filePath(QStringLiteral("driver.sh"));
    {
        // A driver that records how many arguments it got and the file it found.
        QFile script(driver);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The log is written under another name and moved when complete, so a reader waiting for
        // it does not find half a file. FINE marks where the copied command file ends.
        script.write(
            QStringLiteral("#!/bin/sh\n{ echo \"argomenti $#\"; cat '%1'; echo FINE; } > '%2.tmp' && mv "
                           "'%2.tmp' '%2'\n")
                .arg(fileScontrino, registro)
                .toUtf8());
        script.close();
        // Without the execute permission the script could not be started as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("DITRON DS-280"));
    Profile(QStringLiteral("PosScontrino"), fileScontrino);
    Profile(QStringLiteral("PosTxDati"), driver);
    {
        // The block ends the dialog script and the modal driver before the second registration
        // sets up its own.
        TFDocumenti *form = Documento();
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ui::ModalDriver modale;
        modale.Expect<pos::TFMonitor>([&](pos::TFMonitor &f) {
            ASSERT_TRUE(test::BecameActive(&f));
            QTest::mouseClick(f.ButtonContinua, Qt::LeftButton);
        });
        form->Button1->click();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    }
    // The comma of "Vite, zincata" is gone, in a format that separates its fields with commas. The
    // first line is written by echo and ends with a plain newline, unlike the command lines, hence
    // the replacement.
    EXPECT_EQ(AttendiFile(registro), QByteArray("argomenti 0\r\nCLEAR\r\nCHIAVE REG\r\n"
                                                "VEND REP=3,QTY=1,PREZZO=12200,DES='VITE ZINCATA'\r\n"
                                                "CHIUS T=1\r\nFINE\n")
                                         .replace("argomenti 0\r\n", "argomenti 0\n"));

    // An unwritable command file: the registration stands, the receipt reports its failure.
    Profile(QStringLiteral("PosScontrino"), cartella.filePath(QStringLiteral("manca/scontrino.txt")));
    // The folder "manca" does not exist, so the command file cannot be created there.
    TFDocumenti *form = Documento();
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    ui::ModalDriver modale;
    modale.Expect<pos::TFMonitor>(
        [&](pos::TFMonitor &f) { QTest::mouseClick(f.ButtonContinua, Qt::LeftButton); });
    form->Button1->click();
    EXPECT_EQ(script.Last().text,
              QStringLiteral("Errore durante la stampa dello scontrino. Stampa Annullata!"));
    // The first sale and this one: the failed receipt did not undo the registration.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), 2);

    // A driver that cannot be started is reported by name; the file is written all the same.
    Profile(QStringLiteral("PosScontrino"), fileScontrino);
    Profile(QStringLiteral("PosTxDati"), cartella.filePath(QStringLiteral("nessuno.sh")));
    // Removing the earlier file makes sure that what is read below was written by this delivery.
    QFile::remove(fileScontrino);
    ui::DialogScript manca;
    // The delivery is called directly with settings filled in by hand, so no document is
    // registered for this case.
    pos::ImpostazioniCassa impostazioni;
    impostazioni.fileScontrino = fileScontrino;
    impostazioni.programma = cartella.filePath(QStringLiteral("nessuno.sh"));
    pos::ConsegnaFile(impostazioni, {QStringLiteral("SBT")});
    // The message has to name the program that could not be started.
    EXPECT_TRUE(manca.Last().text.contains(QStringLiteral("nessuno.sh"))) << manca.Last().text.toStdString();
    QFile scritto(fileScontrino);
    ASSERT_TRUE(scritto.open(QIODevice::ReadOnly));
    // Each command becomes one line ended by CR and LF, the last one too.
    EXPECT_EQ(scritto.readAll(), QByteArray("SBT\r\n"));
}

// A port that cannot be opened leads to a question with Retry and Cancel, and cancelling must not
// count as an error.
TEST_F(ScontrinoDocumentoTest, ThePortQuestionRetriesAndAnnullaEndsTheReceiptSilently)
{
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, QStringLiteral("/nonexistent/ttyX")));
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("IBM Entry 01"));
    // The form may be destroyed when it closes, so a plain pointer could not be tested at the end.
    QPointer<TFDocumenti> form = Documento();
    ui::DialogScript script;
    // The answers are used in order: yes to the registration, retry at the first failure of the
    // port, cancel at the second.
    script.Answer(ui::mrYes).Answer(ui::mrRetry).Answer(ui::mrCancel);
    ui::ModalDriver modale;
    modale.Expect<pos::TFMonitor>(
        [&](pos::TFMonitor &f) { QTest::mouseClick(f.ButtonContinua, Qt::LeftButton); });
    form->Button1->click();
    EXPECT_TRUE(script.Errors().isEmpty()) << script.Errors().join(QLatin1Char('|')).toStdString();
    const QStringList testi = script.Texts();
    // Registration question, port question, and the same port question again after the retry.
    ASSERT_EQ(testi.size(), 3) << testi.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Error opening COM1: "))) << testi[1].toStdString();
    EXPECT_EQ(testi[2], testi[1]);
    EXPECT_EQ(script.Last().buttons, ui::Button::Retry | ui::Button::Cancel);
    // The registration went on as after a receipt: the form closed, the document stands.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), 1);
    // Closing may be finished by queued events; either a destroyed or a hidden form counts as
    // closed.
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
}

// The same preparation is run for a sale and a purchase; the receipt data must carry the master
// account of the right subject kind and the matching sign.
TEST_F(ScontrinoDocumentoTest, TheSubjectsSignFollowsTheMovementKind)
{
    // The second movement is the mirror of VEN: it loads stock and refers to suppliers, whose
    // master account is 20.
    m_observer.varnetica->ExecSQL(QStringLiteral(
        "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('ACQ', "
        "'Acquisto', 'Carico', 'Fornitori', 'Acquisto', 'N')"));
    m_observer.varnetica->ExecSQL(
        QStringLiteral("INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (20, 'Fornitori', 'Fornitori')"));
    m_observer.varnetica->ExecSQL(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) "
                                                 "VALUES ('ACQ', 'Acquisto', 'Fattura', 'ACQ')"));
    // Both datasets were opened in SetUp, before these rows existed.
    m_dati->Modelli->Refresh();
    TDati::RefreshQuery(m_dati->CodMag);
    QStringList chiamate;
    // Takes the place of the real receipt, so the data can be recorded without a till or a driver.
    app::Cassa::ScontrinoDocumento = [&](QWidget *, const app::DatiScontrino &d) {
        chiamate << QStringLiteral("%1 %2 %3").arg(d.modello).arg(d.codMastro).arg(d.segno);
    };
    for (const char *modello : {"FAT", "ACQ"}) {
        Profile(QStringLiteral("Mod_Pref"), QLatin1String(modello));
        auto *form = new TFDocumenti(m_owner);
        form->show();
        // Called directly, with no registration: just the data handed to the hook matter here.
        form->PreparaScontrino();
        form->close();
    }
    // Unloading to customers gives account 10 and sign A, loading from suppliers account 20 and
    // sign D.
    EXPECT_EQ(chiamate, (QStringList{QStringLiteral("FAT 10 A"), QStringLiteral("ACQ 20 D")}));
}

// Calls the deposit hook three times: not confirmed, confirmed, and confirmed on a model that has
// no such receipt.
TEST_F(ScontrinoDocumentoTest, DepositReceiptsOnlyWhenConfirmed)
{
    QTemporaryDir cartella;
    const QString fileScontrino = cartella.filePath(QStringLiteral("scontrino.txt"));
    const QString registro = cartella.filePath(QStringLiteral("driver.log"));
    const QString driver = cartella.filePath(QStringLiteral("driver.sh"));
    QFile script(driver);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The move at the end makes the log appear complete, with FINE after the copied command file.
    script.write(QStringLiteral("#!/bin/sh\n{ cat '%1'; echo FINE; } > '%2.tmp' && mv '%2.tmp' '%2'\n")
                     .arg(fileScontrino, registro)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("Host System"));
    Profile(QStringLiteral("PosScontrino"), fileScontrino);
    Profile(QStringLiteral("PosTxDati"), driver);

    // Not confirmed: the file is not touched and no program starts.
    QFile vecchio(fileScontrino);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    // A recognisable old content: if the refused deposit wrote anything, these bytes would change.
    vecchio.write("precedente\r\n");
    vecchio.close();
    app::Cassa::ScontrinoAcconto(m_owner, false, false, Money::FromDouble(25));
    QFile letto(fileScontrino);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    EXPECT_EQ(letto.readAll(), QByteArray("precedente\r\n"));
    letto.close();
    // The driver creates this log when it runs, so its absence shows that no program was started.
    EXPECT_FALSE(QFileInfo::exists(registro));

    app::Cassa::ScontrinoAcconto(m_owner, true, false, Money::FromDouble(25));
    // The deposit of 25 is written in hundredths, padded with zeros to ten digits: 0000002500.
    EXPECT_EQ(AttendiFile(registro),
              QByteArray("PLUD,C[]:ACCONTO        ,Q000001,P0000002500,N01    \r\nFINE\n"));

    // A model without a deposit receipt prints nothing.
    QFile::remove(fileScontrino);
    Profile(QStringLiteral("ModelloCassa"), QStringLiteral("SID Smart"));
    app::Cassa::ScontrinoAcconto(m_owner, true, false, Money::FromDouble(25));
    EXPECT_FALSE(QFileInfo::exists(fileScontrino));
}

// The command file is replaced whole: a driver still reading the previous receipt reads it to its
// end, and a folder that is not there leaves nothing behind.
TEST(ConsegnaFileScontrino, ReplacesTheCommandFileWholeOrNotAtAll)
{
    QTemporaryDir cartella;
    // No fixture is needed: the delivery takes its paths from this structure, without database or
    // profile.
    pos::ImpostazioniCassa impostazioni;
    impostazioni.fileScontrino = cartella.filePath(QStringLiteral("scontrino.txt"));
    // A program that ends at once and does not touch the file, so the test alone decides when it
    // is read.
    impostazioni.programma = QStringLiteral("/bin/true");
    pos::ConsegnaFile(impostazioni, {QStringLiteral("VEND REP=1,QTY=1,PREZZO=100"), QStringLiteral("FINE")});
    QFile letto(impostazioni.fileScontrino);
    // Unbuffered reading is essential: a buffer would take in the short file whole at the first
    // read, and the rest would come from memory whatever happened to the file on disk.
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_EQ(letto.read(5), QByteArray("VEND "));

    // Set up before the second delivery to catch a message box it might show.
    ui::DialogScript script;
    pos::ConsegnaFile(impostazioni, {QStringLiteral("SBT")});
    // The open handle still reads the old file to its end. Rewriting the file in place would have
    // cut it short or mixed the two receipts.
    EXPECT_EQ(letto.readAll(), QByteArray("REP=1,QTY=1,PREZZO=100\r\nFINE\r\n"));
    // A new handle on the same path gets the new receipt.
    QFile nuovo(impostazioni.fileScontrino);
    ASSERT_TRUE(nuovo.open(QIODevice::ReadOnly));
    EXPECT_EQ(nuovo.readAll(), QByteArray("SBT\r\n"));
    // The file used while writing must not remain beside the finished one.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files), QStringList{QStringLiteral("scontrino.txt")});
    EXPECT_TRUE(script.Shown().empty());

    impostazioni.fileScontrino = cartella.filePath(QStringLiteral("manca/scontrino.txt"));
    try {
        pos::ConsegnaFile(impostazioni, {QStringLiteral("SBT")});
        // Records the failure and lets the test go on to the last check.
        ADD_FAILURE() << "no error";
    } catch (const db::Error &errore) {
        EXPECT_EQ(errore.Message(),
                  QStringLiteral("Impossibile scrivere il file scontrino \"%1\": il file o il "
                                 "dispositivo non esiste.")
                      .arg(impostazioni.fileScontrino));
    }
    // The missing folder is reported, not created.
    EXPECT_FALSE(QFileInfo::exists(cartella.filePath(QStringLiteral("manca"))));
}

} // namespace
