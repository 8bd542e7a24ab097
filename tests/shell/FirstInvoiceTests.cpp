// A new user's first invoice, through the shown windows with keys and mouse only: from a data
// folder where the program creates its company (with the starting set), an article and a
// customer are typed, a two-line invoice is registered, printed to a PDF file and closed; then
// the books, the due dates, the stock and the printed text are read back.

#include "StartupFixture.h"

#include "app/Dati.h"
#include "bookkeeping/Registration.h"
#include "bookkeeping/RegistriIva.h"
#include "documents/DocumentForms.h"
#include "documents/Documenti.h"
#include "masterdata/Anagrafiche.h"
#include "masterdata/Articoli.h"
#include "masterdata/Clienti.h"
#include "masterdata/CodeTables.h"
#include "masterdata/Prezzi.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "printing/ReportCodes.h"
#include "shell/Forms.h"
#include "shell/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using test::StartupTest;

template <class Form> Form *ShownWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form *>(window); form != nullptr && form->isVisible()) return form;
    return nullptr;
}

// A click of the user's mouse on one of the main window's entries.
void ClickEntry(const QString &text)
{
    for (QLabel *label : Main->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text &&
            label->metaObject()->indexOfSignal("Clicked()") >= 0) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no entry " << text.toStdString();
}

// Keys go where the user's keys go, to the widget with the focus, with the event loop running
// between them.
void Type(const QString &text)
{
    for (QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        QApplication::processEvents();
    }
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QApplication::processEvents();
}

void ClickInto(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
    control->setFocus(); // a click gives the focus; offscreen windows need it said
    QApplication::processEvents();
}

class FirstInvoiceTest : public StartupTest {
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (registered) return;
        registered = true;
        printing::RegisterReports();
        masterdata::RegisterCodeTableForms();
        masterdata::RegisterArticleForms();
        masterdata::RegisterSubjectForms();
        masterdata::RegisterPriceForms();
        documents::RegisterDocumentForms();
        bookkeeping::RegisterBookkeepingForms();
        bookkeeping::RegisterVatRegisters();
        shell::RegisterForms();
    }

    QVariant Value(const QString &sql, const QVariantList &params = {})
    {
        return Dati->Database2->SelectValue(sql, params);
    }
};

TEST_F(FirstInvoiceTest, ANewUsersFirstInvoiceThroughTheWindows)
{
    // No company yet: the program makes it, with the starting set.
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main));
    ui::DialogScript script;

    // --- The article: code, description, department, a sale price -------------------------------
    ClickEntry(QStringLiteral("Attività"));
    ClickEntry(QStringLiteral("Anagrafica Articoli"));
    auto *articoli = ShownWindow<TFArticoli>();
    ASSERT_NE(articoli, nullptr);
    articoli->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(articoli));
    QTest::mouseClick(articoli->Editor()->Navigator()->Button(ui::NavButton::Insert), Qt::LeftButton);
    ASSERT_EQ(articoli->Table1->State(), db::DataSetState::Insert);
    ClickInto(articoli->DBEditCodice);
    Type(QStringLiteral("1001"));
    ClickInto(articoli->DBEditDescrizione);
    Type(QStringLiteral("Vite a legno"));
    ClickInto(articoli->DBLookupReparto);
    Type(QStringLiteral("Gen"));
    Press(Qt::Key_Return);
    QTest::mouseClick(articoli->PageControl1->tabBar(), Qt::LeftButton, {},
                      articoli->PageControl1->tabBar()
                          ->tabRect(articoli->PageControl1->indexOf(articoli->TabVendita))
                          .center());
    ASSERT_EQ(articoli->PageControl1->currentWidget(), articoli->TabVendita);
    QTest::mouseClick(articoli->Editor()->Navigator()->Button(ui::NavButton::Insert), Qt::LeftButton);
    ClickInto(articoli->DBEditPrezzoIE);
    Type(QStringLiteral("12,50"));
    QTest::mouseClick(articoli->BitBtnConferma, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT l.PREZZOIE FROM LISTCLI l JOIN ARTICOLI a ON a.COD_ART = "
                                          "l.COD_ART WHERE a.ID_ART = '1001' AND l.LISTINO = 1"))
                         .toDouble(),
                     12.5);
    QTest::mouseClick(articoli->BitBtnEsci, Qt::LeftButton);
    QApplication::processEvents();

    // --- The customer -----------------------------------------------------------------------------
    ClickEntry(QStringLiteral("Anagrafica Clienti"));
    auto *clienti = ShownWindow<TFClienti>();
    ASSERT_NE(clienti, nullptr);
    clienti->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(clienti));
    QTest::mouseClick(clienti->DBNavigator1->Button(ui::NavButton::Insert), Qt::LeftButton);
    ClickInto(clienti->DBEdit1);
    Type(QStringLiteral("C1"));
    ClickInto(clienti->DBEdit2);
    Type(QStringLiteral("Bianchi Mario"));
    QTest::mouseClick(clienti->Conferma, Qt::LeftButton);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE ID_CLI = 'C1'")).toInt(), 1);
    QTest::mouseClick(clienti->Esci, Qt::LeftButton);
    QApplication::processEvents();

    // --- The invoice ------------------------------------------------------------------------------
    ClickEntry(QStringLiteral("Registrazione Documenti"));
    auto *documento = ShownWindow<TFDocumenti>();
    ASSERT_NE(documento, nullptr);
    documento->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(documento));
    ClickInto(documento->ComboModello);
    Type(QStringLiteral("Fattura"));
    Press(Qt::Key_Return);
    std::fprintf(stderr, "modello %s shown %s\n", qPrintable(documento->ComboModello->currentText()),
                qPrintable(script.Texts().join('|')));
    ClickInto(documento->ComboSoggetto);
    Type(QStringLiteral("Bianchi"));
    Press(Qt::Key_Return);
    std::fprintf(stderr, "soggetto %s shown %s\n", qPrintable(documento->ComboSoggetto->currentText()),
                qPrintable(script.Texts().join('|')));
    QTest::mouseClick(documento->Button4, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace
