// The print manager: header and footer from the settings, the registry, the calling
// protocols, the checks of "&OK", the outbox and upload exports and what reaches the printer.

#include "PrintFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Error.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Counts pages with the external pdfinfo program. If the program is missing, takes longer than 30
// seconds or prints no "Pages:" line, the result is -1, which matches no expected count and so
// fails the test.
int PdfPages(const QString &path)
{
    QProcess process;
    process.start("pdfinfo", {path});
    process.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(PrintTest, HeaderAndFooterAreBuiltBeforeTheReportFormExists)
{
    SetSetting("User_Name", "Ferramenta Rossi Srl");
    SetSetting("User_Iva", "01234567890");
    SetSetting("User_Web", "www.rossi.it");
    SetSetting("Testata", "Ragione Sociale\r\nPartita Iva");
    SetSetting("Coda", "Internet");
    // Only "S" switches the lines on; "N" and an empty setting both leave them empty.
    for (const char *stampaLogo : {"S", "N", ""}) {
        TQRDialog dialog(nullptr);
        dialog.CodiceReport = CodiceProva;
        // Changed after the dialog is constructed, so the test passes only if Inizializzazione
        // reads the setting itself.
        SetSetting("StampaLogo", stampaLogo);
        dialog.Inizializzazione();
        const bool on = QString(stampaLogo) == "S";
        EXPECT_EQ(dialog.TestoTestata, on ? " Ferramenta Rossi Srl Partita Iva: 01234567890" : "")
            << stampaLogo;
        EXPECT_EQ(dialog.TestoCoda, on ? " Internet: www.rossi.it" : "") << stampaLogo;
        // The form copies the lines while it is being constructed, so equality here shows that
        // they were ready before the opener ran. In the second pass the empty lines must also
        // replace those left by the first.
        EXPECT_EQ(CreatedHeader(), dialog.TestoTestata);
        EXPECT_EQ(CreatedFooter(), dialog.TestoCoda);
        EXPECT_EQ(dialog.Label1->text(), "Elenco v.2/2006");
        EXPECT_EQ(dialog.Label2->text(), "Note di prova");
        // Asking for the line directly ignores StampaLogo: the footer text comes back in all three
        // passes.
        EXPECT_EQ(dialog.ImpostaPagina("Coda"), " Internet: www.rossi.it");
    }
}

TEST_F(PrintTest, CodesWithoutFormOutputNothing)
{
    // A code can be registered once only, which is why RegisterTestReports checks before it
    // registers.
    EXPECT_THROW(
        app::RegisterReport(CodiceProva, [](const app::ReportContext &) { return app::ReportJob{}; }),
        std::logic_error);
    // Neither code has an opener, so the labels keep their default captions, and "&OK" still
    // closes the dialog as accepted although nothing is printed.
    for (int code : {0, 142}) {
        ui::DialogScript script;
        ui::ModalDriver driver;
        // The handler is queued first because StampaReport does not return until the dialog is
        // closed; the handler runs inside that call.
        driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
            Record(dialog);
            EXPECT_EQ(dialog.Label1->text(), "Descrizione del report da stampare");
            EXPECT_EQ(dialog.Label2->text(), "Note Aggiuntive");
            dialog.BitBtn2->click(); // no preview: the driver has no form left to drive
            EXPECT_TRUE(dialog.isVisible());
            dialog.BitBtn1->click();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        });
        printing::StampaReport(nullptr, code);
        EXPECT_TRUE(script.Shown().empty()) << code;
        EXPECT_TRUE(driver.Errors().isEmpty()) << code;
    }
    EXPECT_TRUE(m_prints.empty());
    EXPECT_TRUE(Files(m_outbox).isEmpty());
}

TEST_F(PrintTest, CallerWindowAndCursorComeBackWhateverHappens)
{
    QWidget caller;
    caller.show();
    {
        // The braces end the driver before the state of the caller is checked and before the next
        // one is set up.
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
            EXPECT_EQ(QRDialog, &dialog);
            EXPECT_EQ(dialog.parentWidget(), &caller);
            EXPECT_TRUE(caller.windowState() & Qt::WindowMinimized);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr); // lifted while the dialog is up
            EXPECT_EQ(dialog.CodiceReport, CodiceProva);
            dialog.BitBtn3->click();
        });
        printing::StampaReport(&caller, CodiceProva);
    }
    EXPECT_EQ(caller.windowState(), Qt::WindowNoState);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The global is set only while a manager exists, so code that reads QRDialog must run within
    // the call.
    EXPECT_EQ(QRDialog, nullptr);

    {
        ui::ModalDriver driver;
        // The exception leaves from inside the modal dialog and passes through StampaReport, which
        // must restore the window and the cursor on the way out and not only after a normal close.
        driver.Then([](QDialog &) { throw std::runtime_error("guasto"); });
        EXPECT_THROW(printing::StampaReport(&caller, CodiceProva), std::runtime_error);
    }
    EXPECT_EQ(caller.windowState(), Qt::WindowNoState);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A report form that cannot be created: shown as an error, nothing is output.
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
            // The recorder is in place so that a print after the failed creation would be noticed
            // in m_prints.
            Record(dialog);
            dialog.BitBtn1->click();
        });
        printing::StampaReport(&caller, CodiceGuasto);
        EXPECT_EQ(script.Texts(), QStringList{"Archivio del report non disponibile."});
    }
    // With no dialog on show the error is not turned into a message; it reaches the caller, who
    // has to handle it.
    EXPECT_THROW(printing::StampaDiretta(&caller, CodiceGuasto), rep::Error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(m_prints.empty());
}

TEST_F(PrintTest, SilentDocumentPrintWritesTheOutboxFileOnly)
{
    const struct {
        const char *tipo, *extension;
    } kinds[] = {{"Acrobat (PDF)", ".pdf"}, {"Word (RTF)", ".rtf"}, {"Standard (QRP)", ".qrp"}};
    for (const auto &kind : kinds) {
        SetSetting("TipoMessaggio", kind.tipo);
        ui::DialogScript script;
        // The callback takes the place of the user: it sets up the dialog, which then prints
        // without being shown.
        printing::StampaDiretta(nullptr, CodiceProva, [&](TQRDialog &dialog) {
            Record(dialog);
            dialog.DestinatarioPosta = "cliente@rossi.it#C#";
            // Ticked, this box means the message replaces the print, so the recorder must stay
            // empty.
            dialog.CheckBox3->setChecked(true);
            dialog.SetTabVisible(dialog.TabSheet4, true); // notes asked for, but never on show
        });
        // The description "Elenco v.2/2006" has its dot and slash replaced, while the recipient in
        // front is kept as it stands.
        const QString name = QString("cliente@rossi.it#C#Elenco v_2_2006") + kind.extension;
        EXPECT_TRUE(Files(m_outbox).contains(name)) << Files(m_outbox).join(", ").toStdString();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, "Messaggio nella cartella Posta in uscita.");
        EXPECT_EQ(script.Last().type, ui::DialogType::Information);
    }
    EXPECT_EQ(PdfPages(m_outbox + "cliente@rossi.it#C#Elenco v_2_2006.pdf"), 1);
    EXPECT_TRUE(m_prints.empty());
    // A silent print leaves the stored bin alone; here it was never set and must still be null.
    EXPECT_TRUE(Profile("Alimentazione").isNull());

    // No export kind: an error and no message, where the message used to claim success.
    SetSetting("TipoMessaggio", "Documento Word");
    ui::DialogScript script;
    EXPECT_THROW(printing::StampaDiretta(nullptr, CodiceProva,
                                         [&](TQRDialog &dialog) {
                                             Record(dialog);
                                             dialog.DestinatarioPosta = "altro@rossi.it#C#";
                                             dialog.CheckBox3->setChecked(true);
                                         }),
                 rep::Error);
    EXPECT_TRUE(script.Shown().empty());
    // These are the three files of the loop above, so the refused export left nothing behind.
    EXPECT_EQ(Files(m_outbox).size(), 3);
}

TEST_F(PrintTest, RefusedChecksKeepTheDialogOpen)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        Record(dialog);
        dialog.CheckBox2->setChecked(true);
        // Each address is refused before anything is written, and the dialog stays open so that it
        // can be corrected.
        for (const char *address : {"mario.rossi", "", "../x@y.it", "a/b@c.it"}) {
            dialog.Edit1->setText(address);
            dialog.BitBtn1->click();
            EXPECT_TRUE(dialog.isVisible()) << address;
            EXPECT_EQ(script.Last().text, "Indirizzo di posta non valido!");
            EXPECT_EQ(script.Last().type, ui::DialogType::Error);
        }
        dialog.Edit1->setText("mario@rossi.it");
        // Once the notes page is visible its text is required, so a good address is no longer
        // enough.
        dialog.SetTabVisible(dialog.TabSheet4, true);
        dialog.PageControl1->setCurrentWidget(dialog.TabSheet4);
        dialog.BitBtn1->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(script.Last().text, "Inserire annotazioni documento");
        dialog.BitBtn2->click(); // the preview asks for the notes too
        // Four refused addresses, one request for notes from "&OK" and one from the preview make
        // six.
        EXPECT_EQ(script.Shown().size(), 6u);
        dialog.BitBtn3->click();
    });
    printing::StampaReport(nullptr, CodiceProva);
    EXPECT_TRUE(m_prints.empty());
    EXPECT_TRUE(Files(m_outbox).isEmpty());
}

TEST_F(PrintTest, NotesPageComesForwardWhenShown)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        // The callback passed to StampaReport below runs before the dialog is shown, so the page
        // it made visible is already in front here.
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet4);
        EXPECT_TRUE(dialog.TabVisible(dialog.TabSheet3));
        // With the notes filled in, the check that kept the dialog open in the previous test lets
        // the print through.
        dialog.Edit2->setText("Consegnare al mattino");
        dialog.BitBtn1->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    printing::StampaReport(nullptr, CodiceProva, [&](TQRDialog &dialog) {
        Record(dialog);
        dialog.SetTabVisible(dialog.TabSheet4, true);
    });
    EXPECT_EQ(m_prints.size(), 1u);
}

// The first page of a plain report's manager holds only text: it opens with the keyboard on
// "&OK", its default button, not on the tab bar, so Return prints at once.
TEST_F(PrintTest, APlainReportsManagerOpensOnItsOkButton)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        // Without an active window Qt has no focus widget to report, so this has to come before
        // the focus check.
        ASSERT_TRUE(test::BecameActive(&dialog));
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet1);
        EXPECT_EQ(QApplication::focusWidget(), dialog.BitBtn1);
        dialog.BitBtn3->click();
    });
    printing::StampaReport(nullptr, CodiceProva);
    EXPECT_TRUE(m_prints.empty());
}

TEST_F(PrintTest, RecipientListFillsTheAddress)
{
    Exec("INSERT INTO CLIENTI (NOMINATIVO, ESTREMI) VALUES ('Bianchi Mario', 'bianchi@mail.it')");
    // "nessuno" is not an address, so this customer must be missing from the list, which is why
    // one entry is expected from two rows.
    Exec("INSERT INTO CLIENTI (NOMINATIVO, ESTREMI) VALUES ('Senza Posta', 'nessuno')");
    Exec("INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, POSTAELETTRONICA) VALUES ('F1', 'Ferro Spa', "
         "'ordini@ferro.it')");
    TQRDialog dialog(nullptr);
    EXPECT_TRUE(dialog.CheckBox1->isHidden()); // no affiliate network
    EXPECT_TRUE(dialog.GroupBox1->isHidden());
    dialog.show();
    const int height = dialog.height();

    dialog.CheckBox2->setChecked(true);
    EXPECT_FALSE(dialog.GroupBox1->isHidden());
    // The new height is applied while events are processed, so it cannot be measured straight
    // after the click.
    QCoreApplication::processEvents();
    EXPECT_GT(dialog.height(), height); // room for the recipient
    EXPECT_TRUE(dialog.CheckBox3->isChecked());
    dialog.DBLookupComboBox1->LoadList(); // as the list drops down
    ASSERT_EQ(dialog.DBLookupComboBox1->count(), 1);
    EXPECT_EQ(dialog.DBLookupComboBox1->itemText(0), "Bianchi Mario");
    // Qt emits activated only when a user picks an entry, so the choice is imitated by emitting
    // it.
    Q_EMIT dialog.DBLookupComboBox1->activated(0);
    EXPECT_EQ(dialog.Edit1->text(), "bianchi@mail.it");
    QTest::keyClicks(dialog.Edit1, "x");
    // Typing breaks the link to the chosen customer, because the text is no longer the address on
    // record; the text itself is kept.
    EXPECT_TRUE(dialog.DBLookupComboBox1->KeyValue().isNull());
    EXPECT_EQ(dialog.Edit1->text(), "bianchi@mail.itx");

    // The second button switches the list to the suppliers, which come from another table with its
    // own address column.
    dialog.RadioButton2->click();
    dialog.DBLookupComboBox1->LoadList();
    ASSERT_EQ(dialog.DBLookupComboBox1->count(), 1);
    Q_EMIT dialog.DBLookupComboBox1->activated(0);
    EXPECT_EQ(dialog.Edit1->text(), "ordini@ferro.it");

    // Ticking this box clears the e-mail boxes, hides the recipient group and empties the address,
    // so no target is left over from the earlier choice.
    dialog.CheckBox1->setChecked(true); // intranet and e-mail exclude each other
    EXPECT_FALSE(dialog.CheckBox2->isChecked());
    EXPECT_FALSE(dialog.CheckBox3->isChecked());
    EXPECT_TRUE(dialog.GroupBox1->isHidden());
    EXPECT_TRUE(dialog.Edit1->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.height(), height); // and given back

    SetSetting("GestioneAffiliati", "S");
    // The setting is looked up when a dialog is constructed, so a new one is needed to see the
    // change.
    EXPECT_FALSE(TQRDialog(nullptr).CheckBox1->isHidden());
}

TEST_F(PrintTest, EmailWithPrintAndUploadWithoutPrint)
{
    ui::DialogScript script;
    {
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
            Record(dialog);
            dialog.CheckBox2->setChecked(true);
            // Selects the supplier side, which shows up as the "#F#" marker in the file name
            // below. The extension follows from the PDF kind chosen in SetUp.
            dialog.RadioButton2->click();
            dialog.Edit1->setText("ordini@ferro.it");
            dialog.CheckBox3->setChecked(false); // send and print
            dialog.BitBtn1->click();
        });
        printing::StampaReport(nullptr, CodiceProva);
    }
    EXPECT_EQ(Files(m_outbox), QStringList{"ordini@ferro.it#F#Elenco v_2_2006.pdf"});
    EXPECT_EQ(m_prints.size(), 1u);
    EXPECT_EQ(script.Texts(), QStringList{"Messaggio nella cartella Posta in uscita."});

    {
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
            Record(dialog);
            dialog.CheckBox1->setChecked(true);
            dialog.BitBtn1->click();
        });
        printing::StampaReport(nullptr, CodiceProva);
    }
    // The upload takes its name from the report title, not from the description line used for the
    // outbox.
    EXPECT_EQ(Files(m_upload), QStringList{"Elenco Prove.pdf"});
    // The count is still that of the first half: an upload replaces the print, and the next line
    // shows that it gives no message either.
    EXPECT_EQ(m_prints.size(), 1u);
    EXPECT_EQ(script.Shown().size(), 1u);
}

TEST_F(PrintTest, RecipientFromTheBoxIsDroppedOnceUnticked)
{
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        Record(dialog);
        dialog.CheckBox2->setChecked(true);
        dialog.Edit1->setText("mario@rossi.it");
        // The preview opens inside this click, while the outer handler is still running; the
        // driver serves it with the second expectation queued below.
        dialog.BitBtn2->click();
        // The preview already takes the target over from the box, so "&OK" later finds it set and
        // has to tell it from one given by the caller.
        EXPECT_EQ(dialog.DestinatarioPosta, "mario@rossi.it#C#");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowState() & Qt::WindowMinimized, 0); // back after the preview
        dialog.CheckBox2->setChecked(false);
        // Unticked as well, so that the job goes to the printer.
        dialog.CheckBox3->setChecked(false);
        dialog.BitBtn1->click();
        EXPECT_TRUE(dialog.DestinatarioPosta.isEmpty());
    });
    driver.Expect<rep::Preview>([](rep::Preview &preview) { EXPECT_EQ(preview.PageCount(), 1); });
    printing::StampaReport(nullptr, CodiceProva);
    EXPECT_TRUE(driver.Errors().isEmpty());
    EXPECT_TRUE(Files(m_outbox).isEmpty());
    EXPECT_EQ(m_prints.size(), 1u);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(PrintTest, CopiesAndBinReachThePrinterAndTheBinIsKept)
{
    // The profile must be stored before the dialog is constructed, because the bin list is
    // positioned from it. Value 5 selects LargeCapacity.
    SetProfile("Alimentazione", 5);
    SetProfile("MenuDx", true);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file runs the real print path without a device and lets the copies be
    // counted as pages.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("stampa.pdf"));
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        EXPECT_EQ(dialog.ComboBox2->currentText(), "LargeCapacity");
        EXPECT_EQ(dialog.Alimentazioni[5], rep::Bin::LargeCapacity);
        EXPECT_TRUE(dialog.Label7->text().startsWith("Stampante: "));
        dialog.Stampante = [&](const rep::PreparedReport &report, const rep::PrintOptions &options) {
            return rep::PrintReport(report, printer, options);
        };
        dialog.SpinEdit1->setValue(3);
        // The entry number doubles as the stored value: 10 is Middle here, in the preview options,
        // on the printer and in the profile afterwards.
        dialog.ComboBox2->setCurrentIndex(10);
        dialog.BitBtn2->click();
        dialog.BitBtn1->click();
    });
    driver.Expect<rep::Preview>([](rep::Preview &preview) {
        EXPECT_TRUE(preview.ThumbnailsShown());
        EXPECT_EQ(preview.printOptions.copies, 3);
        EXPECT_EQ(preview.printOptions.bin, rep::Bin::Middle);
    });
    printing::StampaReport(nullptr, CodiceProva);
    EXPECT_EQ(printer.paperSource(), QPrinter::Middle);
    EXPECT_EQ(PdfPages(dir.filePath("stampa.pdf")), 3); // one page, three copies
    EXPECT_EQ(Profile("Alimentazione").toInt(), 10);
    EXPECT_EQ(TQRDialog(nullptr).ComboBox2->currentText(), "Middle");

    // A stored bin outside the list selects nothing and prints on the automatic bin.
    SetProfile("Alimentazione", 20);
    TQRDialog dialog(nullptr);
    EXPECT_EQ(dialog.ComboBox2->currentIndex(), -1);
    Record(dialog);
    // The code must be set before Inizializzazione, which opens the report registered under it.
    dialog.CodiceReport = CodiceProva;
    dialog.Inizializzazione();
    // Called directly because the dialog was never shown and there is no button for a user to
    // click.
    dialog.BitBtn1Click();
    ASSERT_EQ(m_prints.size(), 1u);
    EXPECT_EQ(m_prints[0].bin, int(rep::Bin::Auto));
    // With nothing selected there is no bin to keep, so the stored 20 is not overwritten.
    EXPECT_EQ(Profile("Alimentazione").toInt(), 20);
}

TEST_F(PrintTest, CompositeCopyRowsAndTextModeRoutes)
{
    ui::DialogScript script;
    // Composite: copies and printer only, no export even with e-mail ticked.
    printing::StampaDiretta(nullptr, CodiceComposito, [&](TQRDialog &dialog) {
        Record(dialog);
        dialog.SpinEdit1->setValue(2);
        dialog.ComboBox2->setCurrentIndex(10);
        dialog.DestinatarioPosta = "a@b.it#C#";
    });
    ASSERT_EQ(m_prints.size(), 1u);
    // Two lists of one page each come out as a single print of two pages; the copies are passed
    // along as a number, not multiplied into the pages.
    EXPECT_EQ(m_prints[0].pages, 2);
    EXPECT_EQ(m_prints[0].copies, 2);
    // Bin 10 was chosen above, yet a composite goes out on the automatic bin.
    EXPECT_EQ(m_prints[0].bin, int(rep::Bin::Auto));
    EXPECT_TRUE(Files(m_outbox).isEmpty());

    // One print per copy row; no rows, no print.
    Dati->Database3->ExecSQL("CREATE TABLE copie (Page INTEGER PRIMARY KEY, Italiano VARCHAR(30))");
    // The table exists but is empty, so the count stays at the one composite print.
    printing::StampaDiretta(nullptr, CodiceCopie, [&](TQRDialog &dialog) { Record(dialog); });
    EXPECT_EQ(m_prints.size(), 1u);
    for (int page : {1, 2, 3})
        Dati->Database3->ExecSQL("INSERT INTO copie VALUES (?, 'Copia')", {page});
    printing::StampaDiretta(nullptr, CodiceCopie, [&](TQRDialog &dialog) {
        Record(dialog);
        // The callback runs before the copy table is opened.
        EXPECT_FALSE(dialog.Table10->Active());
    });
    ASSERT_EQ(m_prints.size(), 2u);
    // The three rows give one page each, gathered in a single print: the recorder grew by one
    // entry, not by three.
    EXPECT_EQ(m_prints[1].pages, 3);

    // Text mode: "&OK" goes to its own printer and there is no preview.
    const int before = DirectPrints();
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialog) {
        EXPECT_FALSE(dialog.BitBtn2->isEnabled());
        EXPECT_EQ(dialog.Label1->text(), "Modello testo");
        dialog.BitBtn1->click();
    });
    printing::StampaReport(nullptr, CodiceTesto, [&](TQRDialog &dialog) { Record(dialog); });
    EXPECT_EQ(DirectPrints(), before + 1);
    // Text mode goes round the Stampante hook, so the recorder sees nothing of it.
    EXPECT_EQ(m_prints.size(), 2u);
    EXPECT_TRUE(script.Shown().empty());
}

} // namespace
