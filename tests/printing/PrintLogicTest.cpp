// The logic units of the print manager and the parameter dialog, without forms: header and
// footer lines, export file names, e-mail targets, periods and date checks.

#include "PrintFixture.h"

#include "platform/db/Error.h"
#include "platform/report/Error.h"
#include "platform/ui/Dialogs.h"
#include "printing/ExportFiles.h"
#include "printing/PageTexts.h"
#include "printing/Periodo.h"
#include "printing/Recipient.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace printing;

namespace {

// All the values differ, so a keyword tied to the wrong field shows up in the expected line.
const CompanyHeading Ditta{
    "Ferramenta Rossi Srl", "Via Roma 1",  "Verona", "01234567890", "VR-123", "045 111", "045 222",
    "info@rossi.it",        "www.rossi.it"};

// Each recognised keyword adds a blank and then its text, which is why every non-empty result
// starts with a blank. Name, street and city come bare, the other fields behind a label. Both
// kinds of line ending are accepted, and a repeated keyword is repeated in the result.
TEST(PageTextsTest, KeywordLinesBuildOneLineInTheirOrder)
{
    const struct {
        const char *keywords;
        const char *line;
    } cases[] = {
        {"Ragione Sociale\nPartita Iva\nTelefono",
         " Ferramenta Rossi Srl Partita Iva: 01234567890 Telefono: 045 111"},
        {"Indirizzo\r\nCitta\r\nCCIAA\r\nFax\r\nEmail",
         " Via Roma 1 Verona CCIAA: VR-123 Fax: 045 222 Email: info@rossi.it"},
        {"Internet", " Internet: www.rossi.it"},
        {"Telefono\nTelefono", " Telefono: 045 111 Telefono: 045 111"},
        // Only exact lines count: other letter case, a trailing blank, unknown words.
        {"ragione sociale\nTelefono \nLogo\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImpostaPagina(QString::fromUtf8(c.keywords), Ditta), QString::fromUtf8(c.line))
            << c.keywords;
}

TEST(ExportFilesTest, KindsAndJobNames)
{
    EXPECT_EQ(ExportKindOf("Acrobat (PDF)"), ExportKind::Pdf);
    EXPECT_EQ(ExportKindOf("Word (RTF)"), ExportKind::Rtf);
    EXPECT_EQ(ExportKindOf("Standard (QRP)"), ExportKind::Qrp);
    // The match is exact, letter case included; anything else, the empty setting too, gives None,
    // which the file name functions below refuse.
    for (const char *other : {"", "acrobat (pdf)", "Documento Word", "Posta Elettronica"})
        EXPECT_EQ(ExportKindOf(other), ExportKind::None) << other;

    EXPECT_EQ(JobName("Elenco v.2/2006"), "Elenco v_2_2006");
    EXPECT_EQ(JobName("Fattura nr. 15 del 03/02/2006"), "Fattura nr_ 15 del 03_02_2006");
    // Characters are replaced one for one, never merged: the six of "..\..\" give six underscores,
    // the colon gives one, and the seven after "x", the tab among them, give seven.
    EXPECT_EQ(JobName("..\\..\\C:x*?\"<>|\t"), "______C_x_______");
}

TEST(ExportFilesTest, OutboxNamesStayInTheOutbox)
{
    const QString outbox = QStringLiteral("/srv/posta/");
    // Only the description goes through the cleaning; the address keeps its dots and its marker.
    EXPECT_EQ(OutboxFile(outbox, "mario@rossi.it#C#", "Fattura nr. 15 del 03/02/2006", ExportKind::Pdf),
              "/srv/posta/mario@rossi.it#C#Fattura nr_ 15 del 03_02_2006.pdf");
    // A folder given without its final slash gets one, so the name does not run into the folder's.
    EXPECT_EQ(OutboxFile("/srv/posta", "ordini@fornitore.it#F#", "Ordine/7", ExportKind::Qrp),
              "/srv/posta/ordini@fornitore.it#F#Ordine_7.qrp");
    // A hostile description line is cleaned, not refused.
    const QString hostile = OutboxFile(outbox, "a@b.it#C#", "../../../etc/passwd", ExportKind::Rtf);
    // The nine characters of "../../../" become underscores, leaving no separator that could lead
    // out of the folder.
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), "/srv/posta");

    // A target is refused where a description would be cleaned, since a changed address would be a
    // different recipient. The cases cover separators, a colon, a double dot, a missing "@", a
    // missing or unknown marker, a control character, a stray "#" and the empty target.
    for (const char *target :
         {"../../etc/x@y.it#C#", "a/b@c.it#C#", "C:\\x@y.it#C#", "x@y..it#C#", "mario#C#", "mario@rossi.it",
          "mario@rossi.it#X#", "ma\nrio@rossi.it#C#", "a#b@c.it#C#", ""}) {
        try {
            OutboxFile(outbox, QString::fromUtf8(target), "Fattura", ExportKind::Pdf);
            ADD_FAILURE() << "accepted " << target;
        } catch (const rep::Error &error) {
            EXPECT_EQ(error.Message(), "Indirizzo di posta non valido!") << target;
        }
    }
    EXPECT_THROW(OutboxFile(outbox, "a@b.it#C#", "Fattura", ExportKind::None), rep::Error);
    EXPECT_THROW(OutboxFile("", "a@b.it#C#", "Fattura", ExportKind::Pdf), rep::Error);
}

TEST(ExportFilesTest, UploadNamesComeFromTheTitle)
{
    const QString upload = QStringLiteral("/srv/upload/");
    EXPECT_EQ(UploadFile(upload, "Lista Articoli Inviati", "x", ExportKind::Pdf),
              "/srv/upload/Lista Articoli Inviati.pdf");
    // Dots stay in an upload name, whereas JobName would turn "v.2" into "v_2".
    EXPECT_EQ(UploadFile(upload, "Riepilogo v.2", "x", ExportKind::Rtf), "/srv/upload/Riepilogo v.2.rtf");
    // Only the separators are replaced here; the dots that remain are harmless to the path because
    // no slash follows them.
    EXPECT_EQ(UploadFile(upload, "../../etc/cron.d/x", "x", ExportKind::Qrp),
              "/srv/upload/.._.._etc_cron.d_x.qrp");
    // A title of dots alone comes down to nothing, so it shares the name ".pdf" with the empty
    // title.
    EXPECT_EQ(UploadFile(upload, "..", "x", ExportKind::Pdf), "/srv/upload/.pdf");
    // An empty title uploads under the extension alone, whatever the description line says.
    EXPECT_EQ(UploadFile(upload, "", "Elenco v.2/2006", ExportKind::Pdf), "/srv/upload/.pdf");
    EXPECT_EQ(UploadFile(upload, " ", "", ExportKind::Rtf), "/srv/upload/.rtf");
    EXPECT_THROW(UploadFile(upload, "Lista", "x", ExportKind::None), rep::Error);
}

TEST(RecipientTest, AddressesAndTheBoxRule)
{
    // The flag picks the marker: "#C#" for true, "#F#" for false. OutboxFile accepts no target
    // without one of the two.
    EXPECT_EQ(DestinatarioOf("mario@rossi.it", true), "mario@rossi.it#C#");
    EXPECT_EQ(DestinatarioOf("ordini@f.it", false), "ordini@f.it#F#");
    EXPECT_TRUE(IsValidAddress("mario.rossi@rossi.it"));
    // An address may not contain "#", because that character sets off the marker in the target.
    for (const char *bad :
         {"", "mario.rossi", "a/b@c.it", "a\\b@c.it", "c:a@b.it", "a..b@c.it", "a#b@c.it", "a\tb@c.it"})
        EXPECT_FALSE(IsValidAddress(QString::fromUtf8(bad))) << bad;

    // (current, fromBox, ticked, boxTarget) -> next
    const struct {
        // fromBox is the target the box gave last time. With the box unticked, a current target
        // equal to it is cleared, while one that differs came from the caller and is kept. An
        // unticked box with no address still offers the bare marker "#C#", which must not be taken
        // over.
        const char *current, *fromBox;
        bool ticked;
        const char *boxTarget, *next;
    } cases[] = {
        {"", "", true, "a@b.it#C#", "a@b.it#C#"},              // the box gives the target
        {"a@b.it#C#", "a@b.it#C#", false, "#C#", ""},          // ... and takes it back when unticked
        {"doc@cli.it#C#", "", false, "#C#", "doc@cli.it#C#"},  // the caller's target stays
        {"doc@cli.it#C#", "", true, "x@y.it#F#", "x@y.it#F#"}, // a ticked box overrides it
        {"", "", false, "#C#", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextDestinatario(c.current, c.fromBox, c.ticked, c.boxTarget), QString::fromUtf8(c.next))
            << c.current << " / " << c.fromBox;
}

TEST(PeriodoTest, AllMovementsEndOpenAndPeriodsReadTheFields)
{
    // With the flag off the two texts are not read at all, so "garbage" raises nothing and the
    // widest range comes back.
    const Periodo tutti = CalcolaPeriodo(false, "garbage", "");
    EXPECT_EQ(tutti.inizio.date(), QDate(1900, 1, 1));
    EXPECT_EQ(tutti.fine.date(), QDate(9999, 12, 31));
    EXPECT_GE(tutti.fine.date(), QDate(2021, 6, 30)); // a document of 2021 falls inside

    const Periodo periodo = CalcolaPeriodo(true, "01/03/2024", "31/03/2024");
    EXPECT_EQ(periodo.inizio, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The end is midnight at the start of the last day, just like the start, not the last moment
    // of that day.
    EXPECT_EQ(periodo.fine, QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    try {
        CalcolaPeriodo(true, "31/02/2024", "31/03/2024");
        ADD_FAILURE() << "31/02 accepted";
    } catch (const db::Error &error) {
        // The message quotes the text as typed, so the user can recognise which date was meant.
        EXPECT_EQ(error.Message(), "'31/02/2024' non è una data valida");
    }
    EXPECT_THROW(CalcolaPeriodo(true, "01/03/2024", "//"), db::Error);
}

// The fields of a shown window: leaving either for the other says nothing, whatever they hold
// (a new workstation's empty dates, a half-typed one, a reversed period); the check made on
// confirming names the field at fault and puts the focus there.
TEST(PeriodoTest, APeriodIsCheckedOnConfirmingNeverOnLeavingAField)
{
    const struct {
        const char *dal, *al;
        const char *messaggio; // empty: the period is good
        int campo;             // the field the focus goes to: 0 the start, 1 the end
    } cases[] = {
        {"10/03/2024", "09/03/2024", "Data maggiore di fine periodo.", 0},
        {"09/03/2024", "10/03/2024", "", 0},
        {"10/03/2024", "10/03/2024", "", 0},
        {"31/02/2024", "09/03/2024", "'31/02/2024' non è una data valida", 0},
        {"10/03/2024", "", "'' non è una data valida", 1},
        {"", "", "'' non è una data valida", 0},
    };
    for (const auto &c : cases) {
        // A new script for each case, so the messages counted below belong to that case alone.
        ui::DialogScript script;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *dal = new QLineEdit;
        auto *al = new QLineEdit;
        // Adding the fields in this order hands them to the window, which then deletes them, and
        // makes Tab go from start to end.
        for (QLineEdit *campo : {dal, al})
            layout->addWidget(campo);
        window.show();
        // Qt reports hasFocus only inside the active window, so the focus checks would fail
        // without this.
        ASSERT_TRUE(test::Activated(&window));
        dal->setFocus();
        QTest::keyClicks(dal, QString::fromLatin1(c.dal));
        QTest::keyClick(dal, Qt::Key_Tab);
        EXPECT_TRUE(al->hasFocus()) << c.dal << " " << c.al;
        QTest::keyClicks(al, QString::fromLatin1(c.al));
        QTest::keyClick(al, Qt::Key_Backtab);
        EXPECT_TRUE(dal->hasFocus()) << c.dal << " " << c.al;
        EXPECT_TRUE(script.Shown().empty()) << c.dal << " " << c.al;

        // Focus is put on the end field first, so a fault in the start date has to move it, and an
        // unmoved focus cannot pass for a right one.
        al->setFocus();
        const bool buono = *c.messaggio == 0;
        EXPECT_EQ(ControllaPeriodo(dal, al), buono) << c.dal << " " << c.al;
        if (buono) {
            EXPECT_TRUE(script.Shown().empty());
            continue;
        }
        // One message even when both fields are wrong: with two empty dates only the start is
        // reported.
        ASSERT_EQ(script.Shown().size(), 1u) << c.dal << " " << c.al;
        EXPECT_EQ(script.Last().text, QString::fromUtf8(c.messaggio));
        // Asks the window for its own focus child, which does not depend on the window still being
        // active after the message.
        EXPECT_EQ(window.focusWidget(), c.campo == 0 ? dal : al) << c.dal << " " << c.al;
    }
}

} // namespace
