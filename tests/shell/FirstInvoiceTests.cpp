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
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "shell/Forms.h"
#include "shell/Main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabBar>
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

// Types into a cell of the current row as the user does: a click on the cell, the keys to the
// widget with the focus, Enter to leave.
void TypeCell(ui::DBGrid *grid, const QString &campo, const QString &text)
{
    const auto *model = qobject_cast<const db::DatasetModel *>(grid->model());
    ASSERT_NE(model, nullptr);
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->FieldNameAt(c).compare(campo, Qt::CaseInsensitive) == 0) column = c;
    ASSERT_GE(column, 0) << "no column " << campo.toStdString();
    const QRect cell = grid->visualRect(model->index(grid->currentIndex().row(), column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    grid->setFocus();
    Type(text);
    ASSERT_NE(QApplication::focusWidget(), grid) << "typing opened no editor";
    Press(Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

QString PdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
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

    // A form left open by a failed step goes as the user closes it, before the program ends.
    void TearDown() override
    {
        if (auto *documento = ShownWindow<TFDocumenti>()) {
            ui::DialogScript script;
            for (int i = 0; i < 3; ++i)
                script.Answer(ui::mrNo);
            QTest::mouseClick(documento->Button4, Qt::LeftButton);
            QApplication::processEvents();
        }
        StartupTest::TearDown();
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
    ClickInto(clienti->PartitaIva);
    Type(QStringLiteral("01234567897"));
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
    // "Documento": the list of models opened with Alt+Down, "Fattura" taken with the arrows.
    {
        ClickInto(documento->ComboModello);
        Press(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *list = documento->ComboModello->view();
        const QModelIndexList fattura = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                             QStringLiteral("Fattura"), 1, Qt::MatchExactly);
        ASSERT_EQ(fattura.size(), 1);
        QTest::keyClick(list, Qt::Key_Home);
        for (int row = 0; row < fattura.first().row(); ++row)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(documento->Intestazione()->FieldByName(QStringLiteral("Documento")).AsString(),
              QStringLiteral("FT"));
    // The customer, by the start of the name.
    ClickInto(documento->ComboSoggetto->CodeEdit());
    Type(QStringLiteral("Bianchi"));
    Press(Qt::Key_Return);
    const int codCli = Value(QStringLiteral("SELECT COD_CLI FROM CLIENTI WHERE ID_CLI = 'C1'")).toInt();
    ASSERT_EQ(documento->Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger(), codCli);

    // "Distinta": two lines typed in the grid, the code then the quantity.
    QTabBar *pages = documento->PageControl1->tabBar();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Distinta"))
            QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(i).center());
    ui::DBGrid *grid = documento->DBGrid1;
    ASSERT_TRUE(grid->isVisible());
    // Two packages of one, then one package of two and a half.
    for (const auto &[campo, quantita] : {std::pair{"Colli", "2"}, std::pair{"Confezione", "2,5"}}) {
        SCOPED_TRACE(campo);
        grid->setFocus();
        Press(Qt::Key_Insert);
        ASSERT_EQ(documento->Righe()->State(), db::DataSetState::Insert);
        TypeCell(grid, QStringLiteral("Interno"), QStringLiteral("1001"));
        EXPECT_EQ(documento->Righe()->FieldByName(QStringLiteral("Descrizione")).AsString(),
                  QStringLiteral("Vite a legno"));
        TypeCell(grid, QLatin1String(campo), QLatin1String(quantita));
    }
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();

    // "&Registra": the Part's question, then the print manager the model asks for, on a PDF file;
    // the form closes once the document is registered.
    const QString pdf = QDir(db::DataFolder()).filePath(QStringLiteral("fattura.pdf"));
    QPointer<TFDocumenti> chiuso(documento);
    {
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([](TQRDialog &dialog) {
            dialog.ComboBox1->setFocus();
            const int pdfTarget = dialog.ComboBox1->findText(rep::PdfTargetName());
            ASSERT_GE(pdfTarget, 0);
            while (dialog.ComboBox1->currentIndex() < pdfTarget)
                QTest::keyClick(dialog.ComboBox1, Qt::Key_Down);
            while (dialog.ComboBox1->currentIndex() > pdfTarget)
                QTest::keyClick(dialog.ComboBox1, Qt::Key_Up);
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        });
        script.Answer(ui::mrYes); // "Confermi la registrazione del documento?"
        script.Type(pdf);         // the PDF file's name
        QTest::mouseClick(documento->Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_TRUE(chiuso.isNull() || !chiuso->isVisible());
    if (chiuso && chiuso->isVisible()) QTest::mouseClick(chiuso->Button4, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Fattura' AND CODICE = ?"),
                    {codCli})
                  .toInt(),
              1);

    // What the registration wrote and what was printed.
    EXPECT_NEAR(Value(QStringLiteral("SELECT IMPONIBILE FROM FATTURE WHERE CODICE = ?"), {codCli}).toDouble(),
                56.25, 0.001);
    EXPECT_NEAR(Value(QStringLiteral("SELECT IMPOSTA FROM FATTURE WHERE CODICE = ?"), {codCli}).toDouble(),
                12.38, 0.001);
    EXPECT_NEAR(Value(QStringLiteral("SELECT SUM(IMPORTO) FROM PRIMANOTA WHERE SEGNO = 'D'")).toDouble(),
                Value(QStringLiteral("SELECT SUM(IMPORTO) FROM PRIMANOTA WHERE SEGNO = 'A'")).toDouble(),
                0.001);
    EXPECT_GT(Value(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA")).toInt(), 0);
    // "Rimessa diretta" is paid at once: no due dates stay open.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SCADENZE")).toInt(), 0);
    EXPECT_NEAR(Value(QStringLiteral("SELECT SUM(m.COLLI * m.CONFEZIONE) FROM MAGAZZINO m JOIN ARTICOLI a ON "
                                     "a.COD_ART = m.CODICEARTICOLO WHERE a.ID_ART = '1001'"))
                    .toDouble(),
                4.5, 0.001);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Bianchi Mario"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Vite a legno"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("68,63"))) << text.toStdString();

    // No message but the registration's question (and the PDF file's name); no working copy left.
    QStringList messages;
    for (const ui::ShownDialog &shown : script.Shown())
        if (shown.kind == ui::ShownDialog::Kind::Message) messages << shown.text;
    EXPECT_EQ(messages, QStringList{QStringLiteral("Confermi la registrazione del documento?")});
    QStringList copies;
    {
        QSqlQuery tables =
            Dati->Database3->Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        const QRegularExpression copy(QStringLiteral("^(Int|Mov|Iva|Scad|Tot|Det)[0-9]+$"),
                                      QRegularExpression::CaseInsensitiveOption);
        while (tables.next())
            if (copy.match(tables.value(0).toString()).hasMatch()) copies << tables.value(0).toString();
    }
    EXPECT_TRUE(copies.isEmpty()) << copies.join(QLatin1Char(' ')).toStdString();
}

} // namespace
