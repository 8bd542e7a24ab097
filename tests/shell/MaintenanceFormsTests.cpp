// The maintenance forms over the checks: what they show, the link check run without being
// shown, its lost-links report, and the clean-up form.

#include "DatiFixture.h"

#include "app/ReportRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/CMagazzino.h"
#include "shell/LocalCleanup.h"
#include "shell/Pulizia.h"
#include "shell/Puntatori.h"
#include "shell/QRConcatena.h"
#include "shell/VerMag.h"
#include "shell/Verifica.h"

#include "support/ActiveWindow.h"
#include "support/LayoutCheck.h"
#include "support/Registrations.h"
#include "support/TestPaths.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the maintenance forms the way a user or a calling routine would, then checks what they
// display and what they leave in the database. A test writes its rows first, builds a form, clicks
// its buttons or calls its handlers, and reads the results back from labels, lists and tables. The
// fixture opens the settings row before the test and puts the registrations back after it.
// Questions and messages go to a ui::DialogScript, which has to be in scope before the click that
// raises them.
class MaintenanceFormTest : public test::DatiTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the next line already works through m_dati.
        DatiTest::SetUp();
        m_dati->OpenPuntatori();
    }
    // The hooks and reports a test sets go with it: the suites after it meet them as they were.
    void TearDown() override
    {
        // Put back before the base tear-down, in the reverse order of SetUp.
        m_before.Restore();
        DatiTest::TearDown();
    }

    // GoogleTest builds a new fixture object for each test, so this member exists before SetUp and
    // the test body run, and what it restores is the state from before them.
    test::Registrations m_before;
};

// The register holds protocol 3 while the counter still stands at 0, so the first row is KO;
// nothing was stored against the second counter, so its row is OK.
TEST_F(MaintenanceFormTest, CounterFormMarksEachRow)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (3)"));
    TVPuntatori form(nullptr);
    form.BitBtn1->click();
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(form.Esiti.size(), 8);
    EXPECT_EQ(form.Esiti[0]->text(), QStringLiteral("KO"));
    EXPECT_EQ(form.Esiti[1]->text(), QStringLiteral("OK"));
    EXPECT_FALSE(form.BitBtn1->isEnabled());
}

// Other windows take counters on the System connection while the settings row stays loaded: the
// form shows and checks the counters as they are stored, not as they were at start-up.
TEST_F(MaintenanceFormTest, CounterFormReadsTheCountersAsStoredNow)
{
    ASSERT_EQ(m_dati->Puntatori->FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger(), 0);
    // Taking a number moves the stored counter from 0 to 1 but leaves the row loaded in Puntatori
    // behind. A form reading that row would show 0 and, with protocol 1 in the register, mark the
    // row KO.
    ASSERT_EQ(m_dati->Puntatore(QStringLiteral("protocollo"), QStringLiteral("W")), 1);
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (1)"));
    TVPuntatori form(nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Relies on the order of the form's children: the first DBText has to be the protocol counter.
    // With none at all, value(0) gives a null pointer, which the next line catches.
    auto *registro = form.findChildren<ui::DBText *>().value(0);
    ASSERT_NE(registro, nullptr);
    EXPECT_EQ(registro->text().trimmed(), QStringLiteral("1"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.Esiti[0]->text(), QStringLiteral("OK"));
}

// Number 101 is recorded as taken but no FATTURE row carries it, so it is listed. The expected
// text also fixes the formatting: SERIEA becomes "serie A" and 2026-03-05 10:30:00 becomes
// 05/03/2026 10:30.
TEST_F(MaintenanceFormTest, CounterFormListsTheDocumentNumbersTakenAndNeverUsed)
{
    Exec(QStringLiteral(
        "INSERT INTO NUMERIPRESI (TIPO, SERIE, NUMERO, PRESO) VALUES ('FATTURE', 'SERIEA', 101, "
        "'2026-03-05 10:30:00')"));
    TVPuntatori form(nullptr);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(form.NumeriNonUsati->count(), 1);
    EXPECT_EQ(form.NumeriNonUsati->item(0)->text(),
              QStringLiteral("FATTURE serie A n. 101 preso il 05/03/2026 10:30"));
}

// The counter check opens on its correction box and Tab walks its buttons before the list of the
// unused numbers.
TEST_F(MaintenanceFormTest, CounterFormOpensOnItsCorrectionBox)
{
    TVPuntatori form(nullptr);
    form.show();
    // focusWidget() is null while no window of the application is active, and the key clicks below
    // would then have no target.
    ASSERT_TRUE(test::Activated(&form));
    // Starts with the widget focused on opening; each Tab then goes to whichever widget has the
    // focus at that moment. Three Tabs give the four entries compared below.
    QList<QWidget *> walk{QApplication::focusWidget()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << QApplication::focusWidget();
    }
    EXPECT_EQ(walk, (QList<QWidget *>{form.CheckBox1, form.BitBtn1, form.BitBtn2, form.NumeriNonUsati}));
}

// The shown link check says what it does, and its rows stand in the " Anomalie " group.
TEST_F(MaintenanceFormTest, LinkCheckFormExplainsItselfAboveItsAnomalies)
{
    TFVerifica form(nullptr);
    form.show();
    bool explained = false;
    // isVisible() holds for a label only once its window is shown, hence the show() above. The
    // double spaces in the text are part of the match.
    for (const QLabel *label : form.findChildren<QLabel *>())
        explained = explained || (label->isVisible() &&
                                  label->text().startsWith(QStringLiteral("Questa  procedura  consente")));
    EXPECT_TRUE(explained);
    const QGroupBox *anomalie = nullptr;
    for (const QGroupBox *box : form.findChildren<QGroupBox *>())
        if (box->title() == QStringLiteral(" Anomalie ")) anomalie = box;
    ASSERT_NE(anomalie, nullptr);
    EXPECT_TRUE(anomalie->isVisible());
    EXPECT_TRUE(anomalie->isAncestorOf(form.Risultati.first()));
}

// Two journal rows are stored, one pointing at protocol 1, which exists, and one at 9, which does
// not. The stock line names article 4, for which the test adds no ARTICOLI row. The run must
// correct the first fault and leave the second to be printed.
TEST_F(MaintenanceFormTest, LinkCheckRunsUnshownAndItsLostLinksPrint)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo) VALUES (1)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (1, 1)"));
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, protocollo) VALUES (2, 9)"));
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, soggetto, documento, tipodoc, datadoc, numdoc, serie) "
        "VALUES (1, 'C0001', 'FT', 'Fattura', '2026-03-05', 12, 'A')"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, Calcola, "
        "RigoLibero) VALUES (1, 1, 4, 40, 'N', 'Vite a brugola')"));

    // As the receiving of update packets runs it: correction ticked, never shown.
    TFVerifica form(nullptr);
    // Constructing the form is enough to set the global pointer; it need not be shown.
    EXPECT_EQ(FVerifica, &form);
    // Has to be ticked before the run, because the row count below depends on the correction being
    // made.
    form.CheckBox1->setChecked(true);
    form.BitBtn1Click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Risultati[0]->text(), QStringLiteral("0 su 1"));
    EXPECT_EQ(form.Risultati.last()->text(), QStringLiteral("1 su 1"));
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    // Of the two rows inserted, the one with protocol 9 is gone and the one with protocol 1
    // remains.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA")).toInt(), 1);

    if (!app::IsRegistered(108)) shell::RegisterMaintenanceReports();
    m_dati->Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET USER_LOGO = 'Ferramenta Rossi'"));
    // The UPDATE went straight to the database, so the loaded settings row has to be read again
    // before the report is built.
    m_dati->Puntatori->Refresh();
    form.Query5->Open();
    // Declared ahead of the context and the job, so it is destroyed after both.
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    context.headerText = QStringLiteral("Intestazione di prova");
    context.footerText = QStringLiteral("Piede di prova");
    const app::ReportJob job = app::OpenReport(108, context);
    ASSERT_NE(job.report, nullptr);
    EXPECT_EQ(job.report->Description(), (QStringList{"Concatenamenti Persi", "(Magazzino)"}));
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    QString text;
    for (int i = 0; i < prepared.PageCount(); ++i)
        text += rep::PageText(prepared.pages[size_t(i)]);
    const QString path = test::DataDir() + QStringLiteral("/report_108.txt");
    // With the variable set to 1 the expected file is rewritten and the test returns before
    // comparing, so such a run proves nothing about the text.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    // Neither open uses text mode, so line endings are compared exactly as stored in the file.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

// The longest kinds of document, from a supplier, print whole in the lost-links list.
TEST_F(MaintenanceFormTest, LostLinksPrintTheLongestDocumentKindsWhole)
{
    const QStringList tipi = {QStringLiteral("Documento Trasporto"), QStringLiteral("Fattura Promozionale"),
                              QStringLiteral("Buono di Consegna")};
    // The number i + 1 ties each stock line to its own document: in the second statement both %1
    // markers take the same value.
    for (int i = 0; i < tipi.size(); ++i) {
        Exec(QStringLiteral("INSERT INTO FATTURE (serieprima, soggetto, documento, tipodoc, datadoc, numdoc, "
                            "serie) VALUES (%1, 'Fornitori', 'DDTA', '%2', '2026-12-28', 999999, 'B')")
                 .arg(i + 1)
                 .arg(tipi.at(i)));
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, "
                            "Calcola, RigoLibero) VALUES (%1, %1, 4, 40, 'N', 'Vite a brugola')")
                 .arg(i + 1));
    }
    if (!app::IsRegistered(108)) shell::RegisterMaintenanceReports();
    TFVerifica form(nullptr);
    // The check itself is never run here; opening the query is enough to give the report its rows.
    form.Query5->Open();
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    const app::ReportJob job = app::OpenReport(108, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    // Guarantees that the front page read below holds the whole list.
    ASSERT_EQ(prepared.PageCount(), 1);
    const QString text = rep::PageText(prepared.pages.front());
    // Fields are separated by tabs in the page text, so a kind cut short would no longer be
    // followed directly by the tab and the date.
    for (const QString &tipo : tipi)
        EXPECT_TRUE(text.contains(QStringLiteral("DDTA\t") + tipo + QStringLiteral("\t28/12/2026")))
            << qPrintable(text);
    EXPECT_EQ(test::LayoutFaults(prepared), QStringList());
}

TEST_F(MaintenanceFormTest, StockFormAsksThenWritesItsDetailsOnce)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (Cod_Art, Id_Art) VALUES (1, 'A1')"));
    TVMagazzino form(nullptr);
    {
        // Scoped so that this script is gone before the second one starts. Answering No must leave
        // the button enabled, or the run below could not begin.
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        form.BitBtn1->click();
        EXPECT_TRUE(form.BitBtn1->isEnabled());
    }
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    form.BitBtn1->click();
    EXPECT_EQ(script.Shown().front().text,
              QStringLiteral("Vuoi procedere alla verifica delle giacenze di magazzino.?"));
    EXPECT_FALSE(form.BitBtn1->isEnabled()) << "one run per opening";
    EXPECT_EQ(form.Articolo->text(), QStringLiteral("Fatto."));
    const QString memo = form.Memo1->toPlainText();
    EXPECT_TRUE(memo.startsWith(QStringLiteral("Inizio procedura: ")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Articoli controllati: 1\nErrori riscontrati: 0")));
    // The form is never shown, so isVisible() would be false in either state; isHidden() tells
    // whether the box itself was hidden.
    EXPECT_TRUE(form.GroupBox1->isHidden());
    form.BitBtn3->click();
    EXPECT_FALSE(form.GroupBox1->isHidden());
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral(" Dettagli "));
    EXPECT_EQ(form.BitBtn3->text(), QStringLiteral("&Generale"));
    form.BitBtn3->click();
    EXPECT_EQ(form.BitBtn3->text(), QStringLiteral("&Dettagli"));
}

TEST_F(MaintenanceFormTest, MovementFormAttachesTheLineToTheArticleFound)
{
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, protocollo, documento, numdoc) VALUES (1, 7, 'OR', 5)"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, Calcola, "
        "UnitarioIE, RigoLibero) VALUES (1, 1, 0, 0, 'N', 10, 'Tassello 8mm')"));
    // Created on the heap because closing it makes it delete itself, which would be fatal for an
    // object on the stack.
    auto *form = new TVMovimenti(nullptr);
    form->show();
    EXPECT_EQ(form->Numero->text(), QStringLiteral("1"));
    form->CheckBox1->setChecked(true); // lines of orders and similar left out
    EXPECT_EQ(form->Numero->text(), QStringLiteral("0"));
    // Brings the order's line back into the list, since the searches below work on it.
    form->CheckBox1->setChecked(false);

    QString searched;
    // The hook is static and captures a local by reference, so it must not be called once this
    // test has ended; it is replaced further down.
    TVMovimenti::CercaArticolo = [&searched](QWidget *, const QString &text) {
        searched = text;
        return TVMovimenti::ArticleChoice{3, 0}; // an article without a code: nothing changes
    };
    form->TrovaArticolo1Click();
    EXPECT_EQ(searched, QStringLiteral("Tassello 8mm"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceArticolo FROM MAGAZZINO")).toInt(), 0);

    // Now the second value is 31 instead of 0, so the form asks for confirmation and, on Yes,
    // writes 31 into CodiceProdotto.
    TVMovimenti::CercaArticolo = [](QWidget *, const QString &) { return TVMovimenti::ArticleChoice{3, 31}; };
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        form->TrovaArticolo1Click();
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Vuoi realmente attribuire questo movimento all'articolo selezionato?"));
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceProdotto FROM MAGAZZINO")).toInt(), 31);
    EXPECT_EQ(form->Numero->text(), QStringLiteral("0")) << "the query runs again";
    {
        // Depends on the step above having emptied the list: with no line left, the form answers
        // with a message instead of opening a document.
        ui::DialogScript script;
        form->VisualizzaDocumento1Click();
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Nessun documento da visualizzare in questa posizione!"));
    }
    // QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<TVMovimenti> alive(form);
    form->close(); // frees itself
    // No event loop runs in the test, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A search refused by the server is told, and the check's window stays open with the line as it was.
TEST_F(MaintenanceFormTest, MovementFormTellsASearchThatFailed)
{
    Exec(QStringLiteral(
        "INSERT INTO FATTURE (serieprima, protocollo, documento, numdoc) VALUES (1, 7, 'DDT', 5)"));
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, CodiceProdotto, Calcola, "
        "UnitarioIE, RigoLibero) VALUES (1, 1, 0, 0, 'S', 10, 'Martello senza codice')"));
    auto *form = new TVMovimenti(nullptr);
    form->show();
    // The return type is spelled out because a body that just throws would be deduced as void and
    // would not fit the hook.
    TVMovimenti::CercaArticolo = [](QWidget *, const QString &) -> TVMovimenti::ArticleChoice {
        throw db::Error(QStringLiteral("Un testo è troppo lungo per il suo campo: al massimo 20 caratteri."));
    };
    {
        ui::DialogScript script;
        form->TrovaArticolo1Click();
        // Exactly one message: the handler has to catch the error itself and report it once.
        ASSERT_EQ(script.Texts().size(), 1);
        EXPECT_TRUE(script.Last().text.contains(QStringLiteral("troppo lungo")))
            << script.Last().text.toStdString();
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Numero->text(), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT CodiceArticolo FROM MAGAZZINO")).toInt(), 0);
    // This form was never closed, so it has not freed itself and the test deletes it.
    delete form;
}

// Of the three tables just Det3 goes, hence the count of 1: Lotto8 is reported as in use by the
// hook, and DET, without a number at its end, is left alone.
TEST_F(MaintenanceFormTest, CleanUpFormCountsTheTablesDropped)
{
    db::Database &local = *m_dati->Database3;
    for (const char *name : {"Det3", "Lotto8", "DET"})
        local.ExecSQL(QStringLiteral("CREATE TABLE \"%1\" (a INTEGER)").arg(QLatin1String(name)));
    shell::SetLocalTableInUse([](const QString &name) { return name == QLatin1String("Lotto8"); });
    TFPulizia form(nullptr);
    form.BitBtn1->click();
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Files temporanei eliminati: 1"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Terminato."));
    EXPECT_TRUE(local.TableExists(QStringLiteral("Lotto8")));
    EXPECT_TRUE(local.TableExists(QStringLiteral("DET")));
}

} // namespace
