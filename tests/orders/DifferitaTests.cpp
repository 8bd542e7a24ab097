// Deferred invoicing: delivery documents waiting for their invoice copied into the document
// form, line by line or summarised.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/Differita.h"
#include "orders/DifferitaDati.h"
#include "orders/RicDocFat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "warehouse/ApriDocumento.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, which for QString means the global
// namespace; inside namespace test it would not be found. With it a failed comparison shows
// readable text. Being static, it cannot clash with a like function in another test source.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {
namespace {

// Customer 10 has three delivery notes (model DT, causale VEN) waiting: 31 and 32 of 5 and 6
// March with 2 "Dado" at 4 each, 32 also with a transfer line (causale TRA), and 33, already
// invoiced. The invoice form opens on model FT.
class DifferitaTest : public ArchivioTest {
protected:
    // The notes get their number and day from the loop: n = 31 gives number 1 of 5 March, 32
    // number 2 of the 6th, 33 number 3 of the 7th. Only 33 refers to an invoice, 99, which is what
    // keeps it out of the waiting documents.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, REGISTRADIFFERITA) VALUES "
            "('DT', 'Documento di trasporto', 'DDT', 'VEN', 'S')"));
        Exec(QStringLiteral("UPDATE MODELLI SET TIPO = 'Fattura', CAUSALE = 'VEN', RICHIAMADOCUMENTI = 'S' "
                            "WHERE CODICE = 'FT'"));
        // A second invoice model with the same type and causale as FT, so that a test can change
        // the model of an invoice already filled.
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES "
                            "('FA', 'Fattura accompagnatoria', 'Fattura', 'VEN')"));
        // No article asks for batch details by default; the test about batches turns this on again
        // for article 101.
        Exec(QStringLiteral("UPDATE ARTICOLI SET DETTAGLI = 'N'"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FT"));
        // The search period covers the whole of 2026, so all the March notes fall within it
        // whatever the day the tests run.
        Profile(QStringLiteral("Inizio_Ric"), QDate(2026, 1, 1));
        Profile(QStringLiteral("Fine_Ric"), QDate(2026, 12, 31));
        for (int n : {31, 32, 33}) {
            Registra(Doc{.protocollo = n,
                         .serieprima = n,
                         .tipoDoc = QStringLiteral("DDT"),
                         .documento = QStringLiteral("DT"),
                         .numDoc = n - 30,
                         .data = QDate(2026, 3, n - 26),
                         .riferimentoFattura = n == 33 ? 99 : 0});
            Exec(QStringLiteral("UPDATE FATTURE SET DIFFERITA = 'S' WHERE SERIEPRIMA = ?"), {n});
            Registra(Mov{.seriemag = n,
                         .serieprima = n,
                         .codArt = 101,
                         .colli = 2,
                         .unitario = 4,
                         .rigoLibero = QStringLiteral("Dado")});
        }
        Registra(Mov{.seriemag = 40,
                     .serieprima = 32,
                     .idMag = QStringLiteral("TRA"),
                     .unitario = 3,
                     .rigoLibero = QStringLiteral("Vite")});
        m_dati->Modelli->Refresh();
        // The document form reaches the deferred window through this hook, which is shared by the
        // whole program. It is set for each test and emptied in TearDown, so that it does not
        // outlive the test.
        documents::Richiami::Differita = [](TFDocumenti &documento, const QString &tipo) {
            orders::ApriDifferita(documento, tipo);
        };
        m_owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        documents::Richiami::Differita = {};
        // Destroys the invoice forms still open, which are children of this widget, before the
        // base fixture is taken down. A test that stops at a failed ASSERT therefore leaves no
        // form behind.
        m_owner.reset();
        ArchivioTest::TearDown();
    }
    // Opens a new invoice and posts customer 10 in its heading, the customer of the waiting notes.
    // The form belongs to m_owner, but a test may delete it earlier, since a deleted QObject
    // leaves its parent's list.
    TFDocumenti *Fattura()
    {
        auto *form = new TFDocumenti(m_owner.get());
        form->show();
        EXPECT_TRUE(test::Activated(form));
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(10);
        t->Post();
        return form;
    }
    // The invoice numbered as given and registered by a click on "Registra", its question
    // answered "Sì"; the form, which the registration may close, is gone afterwards.
    static void RegistraConNumero(TFDocumenti *form, int numero)
    {
        db::Table *testa = form->Intestazione();
        testa->Edit();
        testa->FieldByName(QStringLiteral("Numero")).SetAsInteger(numero);
        testa->Post();
        // The registration may destroy the form, and the QPointer then turns null. The delete at
        // the end thus either closes a form still open or does nothing.
        QPointer<TFDocumenti> registrata(form);
        {
            ui::DialogScript script;
            script.Answer(ui::mrYes);
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            QApplication::processEvents();
            // A failed ASSERT returns from this helper only, not from the test, so callers wrap
            // the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(script.Errors().isEmpty()) << script.Errors().join('|').toStdString();
        }
        delete registrata.data();
    }

    // Writes each invoice line as description, packs x pieces per pack, price and originating
    // note: "Dado 4x1 4 32" is 4 packs of 1 at 4 from note 32. A line that only cites a note has
    // zero quantities and no origin, so its text ends with a blank. The walk moves the table's
    // cursor to the end.
    static QStringList Righe(TFDocumenti &form)
    {
        QStringList righe;
        db::Table &mov = *form.Righe();
        for (mov.First(); !mov.Eof(); mov.Next())
            righe << QStringLiteral("%1 %2x%3 %4 %5")
                         .arg(mov.FieldByName(QStringLiteral("Descrizione")).AsString())
                         .arg(mov.FieldByName(QStringLiteral("Colli")).AsString())
                         .arg(mov.FieldByName(QStringLiteral("Confezione")).AsString())
                         .arg(mov.FieldByName(QStringLiteral("UnitarioIE")).AsString())
                         .arg(mov.FieldByName(QStringLiteral("SerieFat")).AsString());
        return righe;
    }
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(DifferitaTest, SummaryMergesTwoNotesIntoOneLineOfTheLaterNote)
{
    // Makes the window save its choices when it closes; the last check of this test reads them
    // back.
    Setting(QStringLiteral("DifferitaSalva"), QStringLiteral("S"));
    TFDocumenti *form = Fattura();
    ASSERT_TRUE(form->Button5->isEnabled());
    ui::ModalDriver driver;
    int elencate = 0;
    // The expectation is set before the click because the window is modal: the click does not
    // return until it closes, and the lambda works it in the meantime. Its findings come out
    // through variables captured by reference.
    driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
        ASSERT_TRUE(test::Activated(&d));
        elencate = d.Query1->RecordCount();
        d.PageControl1->setCurrentIndex(1);
        QTest::mouseClick(d.Sintetico, Qt::LeftButton);
        QTest::mouseClick(d.Riferimenti, Qt::LeftButton);
        d.PageControl1->setCurrentIndex(0);
        d.DBGrid1->setFocus();
        // Ctrl+Home goes to the first note and Shift+Down extends the selection to the second. The
        // grid needs the focus first, and its page must be in front again after the options were
        // set on the other one.
        QTest::keyClick(d.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(d.DBGrid1, Qt::Key_Down, Qt::ShiftModifier); // both notes chosen
        QTest::mouseClick(d.Contabilizza, Qt::LeftButton);
    });
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(elencate, 2) << "the invoiced note is filtered out";
    // The two lines agree in article, price and the rest, so 2 + 2 packs become one line of 4 that
    // carries the later note, 32. The citations of both notes follow it. The transfer line "Vite"
    // of note 32 is not copied.
    EXPECT_EQ(Righe(*form),
              (QStringList{QStringLiteral("Dado 4x1 4 32"), QStringLiteral("DDT nr.1 del 05/03/2026 0x0 0 "),
                           QStringLiteral("DDT nr.2 del 06/03/2026 0x0 0 ")}));
    // "Salva impostazioni in uscita" stored the choices.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DIFFERITAANALITICA || DIFFERITARIFERIMENTI FROM PUNTATORI")).toString(),
        QStringLiteral("NS"));
    delete form;
}

// Both notes of a merged line are invoiced by the invoice's registration: neither is listed
// again among the documents to invoice.
TEST_F(DifferitaTest, TheRegisteredSummaryInvoicesEveryNoteOfAMergedLine)
{
    TFDocumenti *form = Fattura();
    {
        ui::ModalDriver driver;
        driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
            ASSERT_TRUE(test::Activated(&d));
            d.PageControl1->setCurrentIndex(1);
            QTest::mouseClick(d.Sintetico, Qt::LeftButton);
            d.PageControl1->setCurrentIndex(0);
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(d.DBGrid1, Qt::Key_Down, Qt::ShiftModifier); // both notes chosen
            QTest::mouseClick(d.Contabilizza, Qt::LeftButton);
        });
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        ASSERT_EQ(driver.Errors(), QStringList());
    }
    // The merged line names note 32 alone. That note 31 went into it cannot be read from the line,
    // which is why the checks after the registration look at both notes.
    ASSERT_EQ(Righe(*form), QStringList{QStringLiteral("Dado 4x1 4 32")});
    // Another invoice model chosen in the window, the lines' causale adapted: the merged line
    // still invoices both notes.
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->ComboModello, Qt::LeftButton);
        QAbstractItemView *lista = form->ComboModello->view();
        ASSERT_TRUE(lista->isVisible());
        // The model is picked by its description in the open list and confirmed with Return, as a
        // clerk does, so that the form's own handling of the change runs, with its question about
        // the causale.
        const QModelIndexList trovati = lista->model()->match(lista->model()->index(0, 0), Qt::DisplayRole,
                                                              QStringLiteral("Fattura accompagnatoria"));
        ASSERT_EQ(trovati.size(), 1);
        lista->setCurrentIndex(trovati.first());
        QTest::keyClick(lista, Qt::Key_Return);
        // Lets the work queued by the choice run before the heading is read.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        ASSERT_EQ(form->Intestazione()->FieldByName(QStringLiteral("Documento")).AsString().trimmed(),
                  QStringLiteral("FA"));
        ASSERT_EQ(script.Texts().size(), 1) << "the causale question";
    }
    ASSERT_NO_FATAL_FAILURE(RegistraConNumero(form, 7));
    // The invoice is looked up by model FA, which no other document here uses, and the count then
    // asks that notes 31 and 32 both point to its number.
    const int fattura =
        Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE DOCUMENTO = 'FA'")).toInt();
    ASSERT_GT(fattura, 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA IN (31, 32) AND "
                                   "RIFERIMENTOFATTURA = ?"),
                    {fattura})
                  .toInt(),
              2);

    // The first form is gone after the registration, so a new invoice is opened to see what is
    // still offered.
    form = Fattura();
    // Starts at -1, so that a window that never opened cannot pass for an empty list.
    int elencate = -1;
    ui::ModalDriver driver;
    driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
        ASSERT_TRUE(test::Activated(&d));
        elencate = d.Query1->RecordCount();
        // Closes the window without copying anything; only the count was wanted.
        d.reject();
    });
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(elencate, 0) << "a note of the merged line is still waiting";
    delete form;
}

// Registered, then reloaded from "Ricerca Documenti", the invoice lists the notes it invoices,
// whichever page of the form is in front, and its reprint cites them.
TEST_F(DifferitaTest, AReloadedInvoiceListsAndReprintsTheNotesItInvoices)
{
    if (!app::IsRegistered(63)) printing::RegisterReports();
    Exec(QStringLiteral("UPDATE MODELLI SET MODULO = 'Standard' WHERE CODICE = 'FT'"));
    m_dati->Modelli->Refresh();
    TFDocumenti *form = Fattura();
    {
        ui::ModalDriver driver;
        driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
            ASSERT_TRUE(test::Activated(&d));
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(d.DBGrid1, Qt::Key_Down, Qt::ShiftModifier); // both notes chosen
            QTest::mouseClick(d.Contabilizza, Qt::LeftButton);
        });
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        ASSERT_EQ(driver.Errors(), QStringList());
    }
    const QStringList note{QStringLiteral("DDT nr.1 del 05/03/2026"),
                           QStringLiteral("DDT nr.2 del 06/03/2026")};
    ASSERT_NO_FATAL_FAILURE(RegistraConNumero(form, 7));
    // Joins each note to the invoice it refers to: two rows mean that both notes are tied to
    // invoice 7.
    ASSERT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE f JOIN FATTURE n ON n.RIFERIMENTOFATTURA = "
                                   "f.SERIEPRIMA WHERE f.NUMDOC = 7 AND f.DOCUMENTO = 'FT'"))
                  .toInt(),
              2);

    auto ricerca = std::make_unique<TRicDoc>(nullptr);
    ricerca->show();
    ASSERT_TRUE(test::Activated(ricerca.get()));
    ricerca->ComboBox2->setFocus();
    // Searching for the type "Fattura" leaves out the notes, whose type is "DDT", so the one row
    // found is the invoice.
    QTest::keyClicks(ricerca->ComboBox2, QStringLiteral("Fattura"));
    QTest::mouseClick(ricerca->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(ricerca->Query1->RecordCount(), 1);
    {
        ui::DialogScript script;
        ricerca->DBGrid1->setFocus();
        QTest::keyClick(ricerca->DBGrid1, Qt::Key_Return);
        // Reloading the invoice must not raise any message.
        ASSERT_TRUE(script.Texts().isEmpty()) << script.Texts().join('|').toStdString();
    }
    // The reloaded form is a child of the search form, which finds it here and destroys it at the
    // end of the test.
    const QList<TFDocumenti *> aperte = ricerca->findChildren<TFDocumenti *>();
    ASSERT_EQ(aperte.size(), 1);
    TFDocumenti &ripresa = *aperte.first();
    QStringList elencate;
    for (int i = 0; i < ripresa.ListDocumentiDistinta->count(); ++i)
        elencate << ripresa.ListDocumentiDistinta->item(i)->text();
    EXPECT_EQ(elencate, note);

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("fattura.pdf"));
    {
        ui::DialogScript script;
        // Both answers are laid down before the click: the script types the file name when asked
        // for it, and the driver works the print dialog.
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        QTest::mouseClick(ripresa.Button8, Qt::LeftButton);
        EXPECT_EQ(driver.Errors(), QStringList());
    }
    // The citations are looked for in the text of the PDF, so they must have been printed and not
    // just listed on the form.
    const QString testo = TestoPdf(pdf);
    for (const QString &nota : note)
        EXPECT_TRUE(testo.contains(nota)) << nota.toStdString() << "\n" << testo.toStdString();
}

TEST_F(DifferitaTest, OnlyTheCurrentNoteAndTheCausaleFilter)
{
    // Sets the mode for the window opened at the end of the test; the direct calls before it take
    // their options as arguments.
    Setting(QStringLiteral("DifferitaAnalitica"), QStringLiteral("S"));
    TFDocumenti *form = Fattura();
    orders::OpzioniDifferita analitico;
    analitico.tipoSoggetto = QStringLiteral("Clienti");
    orders::Contabilizza(*form, {32}, analitico);
    // Note 32 has two lines, "Dado" under VEN and "Vite" under TRA. With the filter on causale
    // left at its default only the first is copied.
    EXPECT_EQ(Righe(*form), QStringList{QStringLiteral("Dado 2x1 4 32")}) << "the transfer line is left out";
    orders::OpzioniDifferita tutte = analitico;
    tutte.soloCausali = false;
    orders::Contabilizza(*form, {32}, tutte);
    // A recall adds to the invoice and does not replace what is there: the earlier "Dado" stays,
    // and note 32 now brings "Dado" and "Vite", 1 + 2 = 3 lines.
    EXPECT_EQ(Righe(*form).size(), 3);
    EXPECT_EQ(Righe(*form).last(), QStringLiteral("Vite 1x1 3 32"));
    // The list of notes grows with each recall as well, even though both were of note 32.
    EXPECT_EQ(form->ListDocumentiDistinta->count(), 2);

    ui::ModalDriver driver;
    driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        // Without Shift the key moves the current row and selects nothing, so Return confirms the
        // one note under the cursor. It brings one more line, 3 + 1 = 4.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down); // the current row only: note 2
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    form->Button5Click();
    EXPECT_EQ(Righe(*form).size(), 4);
    EXPECT_EQ(Righe(*form).last(), QStringLiteral("Dado 2x1 4 32"))
        << Righe(*form).join(QLatin1Char('|')).toStdString();
    delete form;
}

// A note recalled, then cut elsewhere from 2 pieces to 1, and recalled again while the line of
// the first recall stays in the invoice: that line stands for the 2 pieces, so the registration
// is refused naming the note and nothing is invoiced. With the lines of the note removed, a new
// recall takes the note as it stands, and the invoice takes it.
TEST_F(DifferitaTest, ANoteRecalledAgainAfterAChangeIsNotInvoicedWithItsEarlierLine)
{
    Setting(QStringLiteral("DifferitaAnalitica"), QStringLiteral("S"));
    TFDocumenti *form = Fattura();
    orders::OpzioniDifferita analitico;
    analitico.tipoSoggetto = QStringLiteral("Clienti");
    orders::Contabilizza(*form, {31}, analitico);
    // Changes the note in the archive only; the line already copied into the invoice keeps its 2
    // pieces.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COLLI = 1 WHERE SERIEMAG = 31"));
    orders::Contabilizza(*form, {31}, analitico);
    // The two recalls now disagree about the same note, 2 pieces against 1.
    ASSERT_EQ(Righe(*form), (QStringList{QStringLiteral("Dado 2x1 4 31"), QStringLiteral("Dado 1x1 4 31")}));
    db::Table *testa = form->Intestazione();
    testa->Edit();
    testa->FieldByName(QStringLiteral("Numero")).SetAsInteger(7);
    testa->Post();
    {
        // The registration is done by hand here: RegistraConNumero would delete the form, which is
        // needed again after the refusal. The refusal is expected among the ordinary messages and
        // not among the errors.
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(script.Errors().isEmpty()) << script.Errors().join('|').toStdString();
        EXPECT_TRUE(script.Texts().contains(
            QStringLiteral("Il documento DDT nr. 1 del 05/03/2026 è stato modificato da un'altra postazione "
                           "dopo il richiamo: richiamare di nuovo i documenti da contabilizzare.")))
            << script.Texts().join('|').toStdString();
    }
    // The refusal must leave no trace, neither an invoice in the archive nor a reference on the
    // note.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE DOCUMENTO = 'FT'")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = 31")).toInt(),
              0);

    // Removed as the grid removes a line: hidden, the delete itself dropped.
    db::Table &mov = *form->Righe();
    // Each pass takes the first line out of view although Delete ends in Abort, which is therefore
    // caught and dropped. The loop ends when no line is left on show, so it relies on the hidden
    // lines no longer being counted.
    while (!mov.IsEmpty()) {
        mov.First();
        try {
            mov.Delete();
        } catch (const db::Abort &) {
        }
    }
    orders::Contabilizza(*form, {31}, analitico);
    ASSERT_EQ(Righe(*form), QStringList{QStringLiteral("Dado 1x1 4 31")});
    ASSERT_NO_FATAL_FAILURE(RegistraConNumero(form, 7));
    const int fattura =
        Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE DOCUMENTO = 'FT'")).toInt();
    ASSERT_GT(fattura, 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = 31")).toInt(),
              fattura);
    // Only the last recall may be written: 1 pack of 1 makes 1 piece. Had the hidden lines been
    // saved as well, the sum would be 2 + 1 + 1 = 4.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SUM(COLLI * CONFEZIONE) FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {fattura})
            .toDouble(),
        1.0);
}

// An article kept by batch: the copied lines keep the notes' packs, and no batch-details window
// asks the clerk for them (answering it with no batch emptied the invoice line).
TEST_F(DifferitaTest, BatchArticlesAreCopiedWithoutAskingForTheirDetails)
{
    // Line by line, so each note keeps its own line of 2 packs; the summary would have made one
    // line of 4.
    Setting(QStringLiteral("DifferitaAnalitica"), QStringLiteral("S"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET DETTAGLI = 'S' WHERE COD_ART = 101"));
    TFDocumenti *form = Fattura();
    ui::ModalDriver driver;
    driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(d.DBGrid1, Qt::Key_Down, Qt::ShiftModifier);
        QTest::mouseClick(d.Contabilizza, Qt::LeftButton);
    });
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    // A details window would open from the event loop, once the copy has returned.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(driver.Errors(), QStringList());
    // The deferred window is the only form that may have been shown.
    EXPECT_EQ(driver.ShownForms().size(), 1) << driver.ShownForms().join(u' ').toStdString();
    EXPECT_EQ(Righe(*form), (QStringList{QStringLiteral("Dado 2x1 4 31"), QStringLiteral("Dado 2x1 4 32")}));
    delete form;
}

TEST_F(DifferitaTest, RemovedNotesAndThePeriodChecks)
{
    TFDocumenti *form = Fattura();
    ui::ModalDriver driver;
    ui::DialogScript script;
    // One answer is enough for the whole test: restoring the note asks a question, while taking it
    // out does not and the period warning has nothing to choose.
    script.Answer(ui::mrYes);
    QList<int> visti;
    driver.Expect<orders::TFDifferita>([&](orders::TFDifferita &d) {
        ASSERT_TRUE(test::Activated(&d));
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Delete, Qt::ControlModifier); // note 1 out of deferred invoicing
        // Note 31 has been taken out and 33 is invoiced, so only 32 remains.
        visti << d.Query1->RecordCount();
        d.PageControl1->setCurrentIndex(1);
        QTest::mouseClick(d.SoloDaContabilizzare, Qt::LeftButton);
        visti << d.Query1->RecordCount(); // also the invoiced and the removed ones
        // The query has just been run again, so the removed note is located anew before being
        // restored.
        ASSERT_TRUE(d.Query1->Locate(QStringLiteral("SERIEPRIMA"), 31));
        d.Ripristina1->trigger();
        // Going from one date to the other says nothing, whatever they hold; leaving the period
        // elsewhere with its start after its end warns and goes back.
        d.Dal->setFocus();
        d.Dal->selectAll();
        // Typed as digits alone over the selected text. The start becomes 1 January 2027 while the
        // end is still 31 December 2026, so the period is reversed.
        QTest::keyClicks(d.Dal, QStringLiteral("01012027"));
        d.Al->setFocus();
        QApplication::processEvents();
        // The one dialog so far is the question about restoring the note: the step from one date
        // to the other added none.
        EXPECT_EQ(script.Shown().size(), 1u);
        // Leaving for the grid is what triggers the check; the warning appears and the focus
        // returns to the end date.
        d.DBGrid1->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(d.Al->hasFocus());
        d.Dal->setText(QStringLiteral("01/03/2026"));
        d.Al->setFocus();
        d.Al->selectAll();
        QTest::keyClicks(d.Al, QStringLiteral("05032026"));
        d.DBGrid1->setFocus();
        QApplication::processEvents();
        // From 1 to 5 March only note 31 is left, as 32 and 33 are of the 6th and 7th. That it is
        // counted also shows that a corrected period is applied once the dates are left.
        visti << d.Query1->RecordCount();
        QTest::mouseClick(d.Esci, Qt::LeftButton);
    });
    form->Button5Click();
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(visti, (QList<int>{1, 3, 1}));
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Sei sicuro di volere ripristinare questo documento?"),
                           QStringLiteral("Data minore di inizio periodo.")}))
        << script.Texts().join(QLatin1Char('|')).toStdString();
    // The restored note refers to no invoice, as when it was seeded.
    EXPECT_EQ(Value(QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = 31")).toInt(),
              0);
    // Leaving through Esci copies no line.
    EXPECT_EQ(Righe(*form).size(), 0);
    delete form;
}

// The last purchase of "Dado" was 4 pieces at 2 on 1 March: a supplier's lines keep their
// prices and take its date; a customer's self-invoice takes its price, VAT added at the line's
// rate, and drops the discounts.
TEST_F(DifferitaTest, LastPurchaseForSuppliersAndSelfInvoices)
{
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, '22', 'Iva 22%', 22)"));
    // Gives the note's line a 22% rate and a 10% discount, so that the price with VAT and the fate
    // of the discount can be told apart in the results.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = 4, SC1 = 10 WHERE SERIEMAG = 31"));
    Registra(Doc{.protocollo = 50,
                 .serieprima = 50,
                 .soggetto = QStringLiteral("Fornitori"),
                 .codSub = 20,
                 .documento = QStringLiteral("FT"),
                 .numDoc = 50,
                 .data = QDate(2026, 3, 1)});
    Registra(Mov{.seriemag = 50,
                 .serieprima = 50,
                 .codArt = 101,
                 .idMag = QStringLiteral("ACQ"),
                 .colli = 4,
                 .unitario = 2});
    // The expected text is price without VAT, price with VAT, discount and date of the last
    // purchase. For the supplier the line's 4 stays, 4 x 1.22 = 4.88, with the discount of 10. For
    // the self-invoice the purchase price of 2 comes in, 2 x 1.22 = 2.44, and the discount falls
    // to 0.
    const struct {
        const char *soggetto, *tipo;
        const char *attesa;
    } casi[] = {{"Fornitori", "Fattura", "4/4,88/10/01/03/2026"},
                {"Clienti", "AutoFattura", "2/2,44/0/01/03/2026"}};
    for (const auto &c : casi) {
        // A new form for each case: none is registered, so note 31 is still waiting for the second
        // one.
        TFDocumenti *form = Fattura();
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Tipo")).SetAsString(QLatin1String(c.tipo));
        t->Post();
        orders::OpzioniDifferita o;
        // The kind of subject is taken from these options, so the supplier case works even though
        // the form's heading holds customer 10.
        o.tipoSoggetto = QLatin1String(c.soggetto);
        o.oggi = QDate::currentDate();
        orders::Contabilizza(*form, {31}, o);
        db::Table &mov = *form->Righe();
        mov.First();
        const QString riga = QStringLiteral("%1/%2/%3/%4")
                                 .arg(mov.FieldByName(QStringLiteral("UnitarioIE")).AsString(),
                                      mov.FieldByName(QStringLiteral("UnitarioIC")).AsString(),
                                      mov.FieldByName(QStringLiteral("Sc1")).AsString(),
                                      mov.FieldByName(QStringLiteral("UltimaData")).AsString());
        EXPECT_EQ(riga, QLatin1String(c.attesa)) << c.soggetto << ": " << riga.toStdString();
        delete form;
    }
}

TEST(Differita, SummaryKey)
{
    // Lines are merged when their keys are equal. Prices apart by 0.00001 share a key, so tiny
    // rounding differences do not split a summary line, while a different fourth argument keeps
    // the lines apart even at the same price.
    EXPECT_EQ(orders::ChiaveSintetica(1, 2, 3, 0, 4.00001), orders::ChiaveSintetica(1, 2, 3, 0, 4));
    EXPECT_NE(orders::ChiaveSintetica(1, 2, 3, 0, 4), orders::ChiaveSintetica(1, 2, 3, 1, 4));
}

} // namespace
} // namespace test
