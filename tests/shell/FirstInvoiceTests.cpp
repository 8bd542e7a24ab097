// A new user's first invoice, through the shown windows with keys and mouse only: from a data
// folder where the program creates its company (with the starting set), an article and a
// customer are typed, a two-line invoice is registered, printed to a PDF file and closed; then
// the books, the due dates, the stock and the printed text are read back.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Pdf.h"
#include "support/Registrations.h"

#include "app/Dati.h"
#include "bookkeeping/Registration.h"
#include "bookkeeping/RegistriIva.h"
#include "documents/DocumentForms.h"
#include "documents/Documenti.h"
#include "masterdata/Anagrafiche.h"
#include "masterdata/Articoli.h"
#include "masterdata/Clienti.h"
#include "masterdata/CodeTables.h"
#include "masterdata/Fornitori.h"
#include "masterdata/MListini.h"
#include "masterdata/Prezzi.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/SListini.h"
#include "orders/Orders.h"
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
#include "pos/Battenti.h"
#include "pos/ChiusuraG.h"
#include "pos/Programmi.h"
#include "pos/RepChiusura.h"
#include "pos/RepVenduto.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "service/FSchede.h"
#include "service/Prodotti.h"
#include "service/RProdotti.h"
#include "service/Service.h"
#include "shell/Configurazione.h"
#include "shell/Forms.h"
#include "shell/Main.h"
#include "shell/MaintenanceForms.h"
#include "warehouse/Info.h"
#include "warehouse/Selezione.h"
#include "warehouse/Warehouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>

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

// "Documento": the list of models opened with Alt+Down, the model taken with the arrows.
void ChooseModel(TFDocumenti *documento, const QString &descrizione)
{
    ClickInto(documento->ComboModello);
    Press(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *list = documento->ComboModello->view();
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, descrizione, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << descrizione.toStdString();
    QTest::keyClick(list, Qt::Key_Home);
    for (int row = 0; row < found.first().row(); ++row)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

void ShowLines(TFDocumenti *documento)
{
    QTabBar *pages = documento->PageControl1->tabBar();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Distinta"))
            QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(i).center());
    ASSERT_TRUE(documento->DBGrid1->isVisible());
}

// A new line as a user types it: Insert, the code where the cursor stands, Tab to leave the
// code cell, then the quantity in its column.
void TypeLine(TFDocumenti *documento, const QString &code, const QString &campo, const QString &quantita)
{
    ui::DBGrid *grid = documento->DBGrid1;
    grid->setFocus();
    Press(Qt::Key_Insert);
    ASSERT_EQ(documento->Righe()->State(), db::DataSetState::Insert);
    Type(code);
    Press(Qt::Key_Tab);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    TypeCell(grid, campo, quantita);
}

// The print manager set to a PDF file and confirmed; the file is named in the dialog that follows.
void PrintToPdf(TQRDialog &dialog)
{
    dialog.ComboBox1->setFocus();
    const int pdfTarget = dialog.ComboBox1->findText(rep::PdfTargetName());
    ASSERT_GE(pdfTarget, 0);
    while (dialog.ComboBox1->currentIndex() < pdfTarget)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Down);
    while (dialog.ComboBox1->currentIndex() > pdfTarget)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Up);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
}

// The article form on its first article: the stock as the form shows it, then as the article's
// information window (F12) shows it per deposit, joined by "|".
QString ShownStock()
{
    ClickEntry(QStringLiteral("Anagrafica Articoli"));
    auto *articoli = ShownWindow<TFArticoli>();
    if (articoli == nullptr) return QStringLiteral("<no form>");
    QString shown;
    for (QLabel *label : articoli->TabAnagrafica->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Giacenza"))
            if (auto *buddy = qobject_cast<QLabel *>(label->buddy())) shown = buddy->text();
    {
        ui::ModalDriver driver;
        driver.Expect<TFInfo>([&shown](TFInfo &info) {
            const QAbstractItemModel *model = info.DBGrid1->model();
            for (int row = 0; model && row < model->rowCount(); ++row)
                shown += QLatin1Char('|') + model->index(row, 2).data().toString();
            QTest::keyClick(&info, Qt::Key_Escape);
        });
        if (!test::Activated(articoli)) return QStringLiteral("<article form not active>");
        Press(Qt::Key_F12);
        if (driver.Pending() != 0) shown += QStringLiteral("|<no information window>");
    }
    QTest::mouseClick(articoli->BitBtnEsci, Qt::LeftButton);
    QApplication::processEvents();
    return shown;
}

class FirstInvoiceTest : public StartupTest {
protected:
    static void SetUpTestSuite()
    {
        s_before = std::make_unique<test::Registrations>();
        printing::RegisterReports();
        masterdata::RegisterCodeTableForms();
        masterdata::RegisterArticleForms();
        masterdata::RegisterSubjectForms();
        masterdata::RegisterPriceForms();
        documents::RegisterDocumentForms();
        bookkeeping::RegisterBookkeepingForms();
        bookkeeping::RegisterVatRegisters();
        warehouse::RegisterWarehouseForms();
        warehouse::RegisterWarehouseReports();
        orders::RegisterOrdersForms();
        pos::RegisterPosForms();
        service::RegisterServiceForms();
        service::RegisterServiceReports();
        shell::RegisterMaintenanceForms();
        pos::RegisterChiusuraReports();
        pos::RegisterVendutoReports();
        shell::RegisterForms();
    }

    // The suites after this one in the program meet the forms and reports as it found them.
    static void TearDownTestSuite()
    {
        s_before->Restore();
        s_before.reset();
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

    // The article 1001 "Vite a legno" with its sale price, typed in the article form.
    void NewArticle(ui::DialogScript &script)
    {
        ClickEntry(QStringLiteral("Attività"));
        ClickEntry(QStringLiteral("Anagrafica Articoli"));
        auto *articoli = ShownWindow<TFArticoli>();
        ASSERT_NE(articoli, nullptr);
        ASSERT_TRUE(test::Activated(articoli));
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
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT l.PREZZOIE FROM LISTCLI l JOIN ARTICOLI a ON a.COD_ART = "
                                 "l.COD_ART WHERE a.ID_ART = '1001' AND l.LISTINO = 1"))
                .toDouble(),
            12.5);
        QTest::mouseClick(articoli->BitBtnEsci, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Opens a subject form from the menu, and types a new subject's code, name and VAT number;
    // null when the form did not come up in front.
    template <class Form> Form *TypeNewSubject(const QString &entry, const QString &code, const QString &name)
    {
        ClickEntry(entry);
        auto *form = ShownWindow<Form>();
        if (!form || !test::Activated(form)) return nullptr;
        QTest::mouseClick(form->DBNavigator1->Button(ui::NavButton::Insert), Qt::LeftButton);
        ClickInto(form->DBEdit1);
        Type(code);
        ClickInto(form->DBEdit2);
        Type(name);
        ClickInto(form->PartitaIva);
        Type(QStringLiteral("01234567897"));
        return form;
    }

    // Confirms the subject typed, with no message shown; `saved` checks what was written. The
    // saved subject stays on screen with its code; then the form is closed.
    template <class Form>
    void ConfirmSubject(ui::DialogScript &script, Form *form, const QString &code,
                        const std::function<void()> &saved)
    {
        QTest::mouseClick(form->Conferma, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        saved();
        EXPECT_EQ(form->DBEdit1->text(), code);
        QTest::mouseClick(form->Esci, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The customer C1 "Bianchi Mario" with an ordinary e-mail of 30 characters, typed in the
    // customer form.
    static inline const QString kEmail = QStringLiteral("mario.bianchi.casa@example.com");
    void NewCustomer(ui::DialogScript &script)
    {
        auto *clienti = TypeNewSubject<TFClienti>(QStringLiteral("Anagrafica Clienti"), QStringLiteral("C1"),
                                                  QStringLiteral("Bianchi Mario"));
        ASSERT_NE(clienti, nullptr);
        QWidget *posta = nullptr;
        for (QLabel *label : clienti->findChildren<QLabel *>())
            if (label->text() == QLatin1String("Posta Elettronica")) posta = label->buddy();
        ASSERT_NE(posta, nullptr);
        ClickInto(posta);
        Type(kEmail);
        ConfirmSubject(script, clienti, QStringLiteral("C1"), [&] {
            EXPECT_EQ(Value(QStringLiteral("SELECT ESTREMI FROM CLIENTI WHERE ID_CLI = 'C1'")).toString(),
                      kEmail);
        });
    }

    // The supplier F1 "Rossi Forniture", its reference warehouse chosen from the list with the
    // keyboard.
    void NewSupplier(ui::DialogScript &script)
    {
        auto *fornitori = TypeNewSubject<TFFornitori>(
            QStringLiteral("Anagrafica Fornitori"), QStringLiteral("F1"), QStringLiteral("Rossi Forniture"));
        ASSERT_NE(fornitori, nullptr);
        ClickInto(fornitori->Magazzino);
        Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(fornitori->Magazzino->view()->isVisible());
        QTest::keyClick(fornitori->Magazzino->view(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(fornitori->Magazzino->view()->isVisible()) << "the list stays open on Return";
        ConfirmSubject(script, fornitori, QStringLiteral("F1"), [&] {
            EXPECT_EQ(Value(QStringLiteral("SELECT COD_MAG FROM FORNITORI WHERE ID_CLI = 'F1'")).toInt(), 1);
        });
    }

    // A document typed in the document form and registered: the model, the subject by the
    // start of its name, the number where the model asks for one, the lines (code, column of
    // the quantity, quantity). A printed document goes to `pdf`.
    void RegisterDocument(ui::DialogScript &script, const QString &model, const QString &subject,
                          const QString &number, const QList<std::array<QString, 3>> &lines,
                          const QString &pdf = {}, double totale = -1)
    {
        ClickEntry(QStringLiteral("Registrazione Documenti"));
        auto *documento = ShownWindow<TFDocumenti>();
        ASSERT_NE(documento, nullptr);
        ASSERT_TRUE(test::Activated(documento));
        ChooseModel(documento, model);
        ClickInto(documento->ComboSoggetto->CodeEdit());
        Type(subject);
        Press(Qt::Key_Return);
        ASSERT_GT(documento->Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger(), 0);
        if (!number.isEmpty()) {
            ClickInto(documento->EditNumero);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(number);
        }
        ShowLines(documento);
        for (const auto &[code, campo, quantita] : lines) {
            SCOPED_TRACE(code.toStdString());
            TypeLine(documento, code, campo, quantita);
            EXPECT_EQ(documento->Righe()->FieldByName(QStringLiteral("Descrizione")).AsString(),
                      QStringLiteral("Vite a legno"));
        }
        // A new workstation recalculates the document as its lines are saved: leaving the grid
        // saves the last one.
        EXPECT_TRUE(documento->CheckCalcolo->isChecked());
        ClickInto(documento->ComboSoggetto->CodeEdit());
        EXPECT_EQ(documento->Righe()->State(), db::DataSetState::Browse);
        if (totale >= 0) {
            EXPECT_NEAR(documento->Intestazione()->FieldByName(QStringLiteral("Totale")).AsFloat(), totale,
                        0.001);
        }
        QPointer<TFDocumenti> chiuso(documento);
        ui::ModalDriver driver;
        if (!pdf.isEmpty()) {
            driver.Expect<TQRDialog>(PrintToPdf);
        }
        script.Answer(ui::mrYes); // "Confermi la registrazione del documento?"
        if (!pdf.isEmpty()) script.Type(pdf);
        QTest::mouseClick(documento->Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
        if (chiuso && chiuso->isVisible()) QTest::mouseClick(chiuso->Button4, Qt::LeftButton);
        QApplication::processEvents();
    }

    // "Gestione Schede" on the new company: the card form opens without a word about missing code
    // tables, on a new card numbered 1 in state "AC", with the starting intervention types.
    void RepairCard(ui::DialogScript &script, QPointer<TFSchede> &scheda)
    {
        ClickEntry(QStringLiteral("Programmi"));
        ClickEntry(QStringLiteral("Assistenza Tecnica"));
        const size_t before = script.Shown().size();
        ClickEntry(QStringLiteral("Gestione Schede"));
        scheda = ShownWindow<TFSchede>();
        ASSERT_FALSE(scheda.isNull());
        ASSERT_TRUE(test::Activated(scheda));
        QStringList shown;
        for (size_t i = before; i < script.Shown().size(); ++i)
            shown << script.Shown()[i].text;
        EXPECT_TRUE(shown.isEmpty()) << "the code tables are there: " << shown.join('|').toStdString();
        EXPECT_EQ(scheda->DBLookupComboBox3->currentData().toString(), QStringLiteral("AC"));
        EXPECT_EQ(scheda->DBEditNumero->text(), QStringLiteral("1"));
        EXPECT_GE(scheda->DBLookupComboBox5->findData(QStringLiteral("H")), 0);
        // The card's numbering and the model that unloads its fitted parts come with the company.
        EXPECT_EQ(Value(QStringLiteral("SELECT PROGRESSIVOSCHEDA FROM PUNTATORI")).toString().trimmed(),
                  QStringLiteral("Schede"));
        EXPECT_EQ(
            Value(QStringLiteral("SELECT DESCRIZIONE FROM MODELLI WHERE CODICE = (SELECT MODELLORICAMBI "
                                 "FROM PUNTATORI)"))
                .toString(),
            QStringLiteral("Scarico ricambi"));
    }

    // Card 1 filled by keys and mouse: the model made with the picker's "&Nuovo", the customer
    // found by name, type "H" chosen by typing, the labour in "Manodopera", the part typed by its
    // article code in the parts grid; "&Conferma" registers it and prints the receipt to `pdf`.
    void RegisterRepairCard(ui::DialogScript &script, TFSchede *scheda, const QString &pdf)
    {
        // "Modello": the picker's "&Nuovo" opens "Prodotti Finiti" on a new model; confirmed and
        // left with "&Esci", the model is the picker's choice.
        {
            ui::ModalDriver driver;
            driver.Expect<TRicProd>([this](TRicProd &picker) {
                ASSERT_TRUE(test::Activated(&picker));
                QTest::mouseClick(picker.Nuovo, Qt::LeftButton);
                QPointer<TFProdotti> prodotti = FProdotti;
                ASSERT_FALSE(prodotti.isNull());
                ASSERT_TRUE(test::Activated(prodotti));
                ASSERT_EQ(prodotti->ProdFiniti->State(), db::DataSetState::Insert);
                ClickInto(prodotti->DBEdit1);
                Type(QStringLiteral("TV55"));
                Press(Qt::Key_Tab);
                Type(QStringLiteral("Samsung"));
                QTest::mouseClick(prodotti->Button2, Qt::LeftButton); // "&Conferma"
                EXPECT_EQ(Value(QStringLiteral("SELECT MARCA FROM PRODFINITI WHERE MODELLO = 'TV55'"))
                              .toString()
                              .trimmed(),
                          QStringLiteral("Samsung"));
                QTest::mouseClick(prodotti->Button5, Qt::LeftButton); // "&Esci"
                // The editor hands the model to the picker once it has closed.
                QCoreApplication::sendPostedEvents();
                EXPECT_TRUE(picker.Scelto);
            });
            ASSERT_TRUE(test::Activated(scheda));
            QTest::mouseClick(scheda->SpeedButton5, Qt::LeftButton); // "Rubrica" of the model
            QApplication::processEvents();
            EXPECT_EQ(driver.Pending(), 0);
        }
        ASSERT_EQ(scheda->DBEditModello->text(), QStringLiteral("TV55"));
        EXPECT_EQ(scheda->DBEditMarca->text(), QStringLiteral("Samsung"));

        // "Nominativo": the customer by the start of the name, taken from the list with Enter.
        {
            ui::ModalDriver driver;
            driver.Expect<TRClienti>([](TRClienti &ricerca) {
                ASSERT_TRUE(test::Activated(&ricerca));
                ASSERT_EQ(QApplication::focusWidget(), ricerca.Edit1);
                Type(QStringLiteral("Bianchi"));
                Press(Qt::Key_Return); // "&Inizia Ricerca"
                ASSERT_TRUE(ricerca.Espansa());
                Press(Qt::Key_Return); // the row found
            });
            ASSERT_TRUE(test::Activated(scheda));
            QTest::mouseClick(scheda->SpeedButton1, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(driver.Pending(), 0);
        }
        ASSERT_EQ(scheda->DBEditNominativo->text(), QStringLiteral("Bianchi Mario"));

        // "Tipo Intervento": the list opened by a click, "Fuori Garanzia" found by its first letter
        // and taken with Enter.
        ASSERT_TRUE(test::Activated(scheda));
        QTest::mouseClick(scheda->DBLookupComboBox5, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(scheda->DBLookupComboBox5->view()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), scheda->DBLookupComboBox5->view());
        Type(QStringLiteral("F"));
        Press(Qt::Key_Return);
        EXPECT_FALSE(scheda->DBLookupComboBox5->view()->isVisible());
        EXPECT_EQ(scheda->DBLookupComboBox5->currentData().toString(), QStringLiteral("H"));

        // "  Intervento  ": the labour, then the part typed by its article code in a new line.
        QTabBar *pagine = scheda->PageControl1->tabBar();
        QTest::mouseClick(pagine, Qt::LeftButton, {}, pagine->tabRect(1).center());
        ASSERT_EQ(scheda->PageControl1->currentIndex(), 1);
        ClickInto(scheda->DBEdit23);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("30"));
        ClickInto(scheda->DBGrid1);
        Press(Qt::Key_Insert);
        ASSERT_EQ(scheda->DBGrid1->rowCount(), 1);
        const size_t primaDelRicambio = script.Shown().size();
        {
            ui::ModalDriver driver; // the code is unique: no search window
            Type(QStringLiteral("1001"));
            ASSERT_NE(QApplication::focusWidget(), scheda->DBGrid1) << "typing opened no editor";
            Press(Qt::Key_Return);
            // The grid commits the cell in a call it posts, and the search of the typed code
            // follows in one posted by the commit.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            EXPECT_EQ(driver.ShownForms(), QStringList());
        }
        ASSERT_EQ(scheda->DBGrid1->rowCount(), 1);
        EXPECT_EQ(scheda->DBGrid1->item(0, 1)->text(), QStringLiteral("Vite a legno"));
        EXPECT_EQ(scheda->DBGrid1->item(0, 2)->text(), QStringLiteral("Sostituito"))
            << "the part is in stock";
        QStringList avvisi;
        for (size_t i = primaDelRicambio; i < script.Shown().size(); ++i)
            avvisi << script.Shown()[i].text;
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(QLatin1Char('|')).toStdString();
        // The fitted part goes on to its condition code; the new company has no manufacturer
        // codes, so no empty list takes the keys: they stay on the line.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_FALSE(scheda->PanelCodici->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), scheda->DBGrid1);
        EXPECT_EQ(scheda->DBGrid1->currentColumn(), 3) << "\"Cn.\"";

        // "&Conferma": registered, and the receipt printed as the card was opened from the menu.
        {
            ui::ModalDriver driver;
            driver.Expect<TQRDialog>(PrintToPdf);
            const size_t primaDellaConferma = script.Shown().size();
            script.Type(pdf);
            ASSERT_TRUE(test::Activated(scheda));
            QTest::mouseClick(scheda->Button2, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(driver.Pending(), 0);
            EXPECT_EQ(script.Pending(), 0);
            for (size_t i = primaDellaConferma; i < script.Shown().size(); ++i)
                EXPECT_NE(script.Shown()[i].kind, ui::ShownDialog::Kind::Message)
                    << script.Shown()[i].text.toStdString();
        }
        EXPECT_EQ(scheda->DBEditNumero->text(), QStringLiteral("2")) << "a new card follows";
        EXPECT_EQ(scheda->DBGrid1->rowCount(), 0);
    }

    static inline std::unique_ptr<test::Registrations> s_before;

    double Stock()
    {
        return Value(QStringLiteral("SELECT SUM(g.GIACENZA) FROM GIACENZE g JOIN ARTICOLI a ON a.COD_ART = "
                                    "g.CODICEARTICOLO WHERE a.ID_ART = '1001'"))
            .toDouble();
    }
};

TEST_F(FirstInvoiceTest, ANewUsersFirstInvoiceThroughTheWindows)
{
    // No company yet: the program makes it, with the starting set.
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    ui::DialogScript script;

    NewArticle(script);
    NewCustomer(script);

    // --- The invoice ------------------------------------------------------------------------------
    ClickEntry(QStringLiteral("Registrazione Documenti"));
    auto *documento = ShownWindow<TFDocumenti>();
    ASSERT_NE(documento, nullptr);
    ASSERT_TRUE(test::Activated(documento));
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
    // The header keeps what its field holds of the customer's e-mail.
    EXPECT_EQ(documento->Intestazione()->FieldByName(QStringLiteral("Zona")).AsString(), kEmail.left(15));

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
        driver.Expect<TQRDialog>(PrintToPdf);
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

// A shop's first week: goods bought and sold, the stock seen in the article form, the day closed
// and the week's sales printed, a repair card registered.
TEST_F(FirstInvoiceTest, AShopsFirstWeekThroughTheWindows)
{
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    ui::DialogScript script;
    NewArticle(script);
    NewCustomer(script);
    NewSupplier(script);
    const size_t before = script.Shown().size();

    // --- Monday: ten pieces come with the supplier's delivery note ------------------------------
    RegisterDocument(script, QStringLiteral("Ddt fornitore"), QStringLiteral("Rossi"), QStringLiteral("77"),
                     {{QStringLiteral("1001"), QStringLiteral("Colli"), QStringLiteral("10")}});
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Documento Trasporto'")).toInt(),
        1);
    EXPECT_NEAR(Stock(), 10, 0.001);
    EXPECT_EQ(ShownStock(), QStringLiteral("10|10,00"));

    // --- Tuesday: four and a half sold on an invoice --------------------------------------------
    const QString pdf = QDir(db::DataFolder()).filePath(QStringLiteral("vendita.pdf"));
    RegisterDocument(script, QStringLiteral("Fattura"), QStringLiteral("Bianchi"), {},
                     {{QStringLiteral("1001"), QStringLiteral("Confezione"), QStringLiteral("4,5")}}, pdf,
                     68.63);
    EXPECT_NEAR(Stock(), 5.5, 0.001);
    EXPECT_EQ(ShownStock(), QStringLiteral("5,5|5,50"));
    const QString invoice = PdfText(pdf);
    EXPECT_TRUE(invoice.contains(QStringLiteral("Vite a legno"))) << invoice.toStdString();
    QStringList messages;
    for (size_t i = before; i < script.Shown().size(); ++i)
        if (script.Shown()[i].kind == ui::ShownDialog::Kind::Message) messages << script.Shown()[i].text;
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("Confermi la registrazione del documento?")));

    // --- Wednesday: a customer order for 5, invoiced through the order link ---------------------
    RegisterDocument(script, QStringLiteral("Ordine cliente"), QStringLiteral("Bianchi"), {},
                     {{QStringLiteral("1001"), QStringLiteral("Colli"), QStringLiteral("5")}});
    const QVariant ordine =
        Value(QStringLiteral("SELECT SERIEPRIMA FROM FATTURE WHERE TIPODOC = 'Impegnativo'"));
    ASSERT_FALSE(ordine.isNull()) << "the order is registered";
    EXPECT_NEAR(Stock(), 5.5, 0.001) << "an order moves no stock";
    // The customer chosen for the invoice is told of the ordered goods in stock: No, the article is
    // typed instead, and it asks to keep the order's link: Yes.
    const size_t primaDellaFattura = script.Shown().size();
    script.Answer(ui::mrNo).Answer(ui::mrYes);
    const QString saldo = QDir(db::DataFolder()).filePath(QStringLiteral("ordine.pdf"));
    RegisterDocument(script, QStringLiteral("Fattura"), QStringLiteral("Bianchi"), {},
                     {{QStringLiteral("1001"), QStringLiteral("Colli"), QStringLiteral("5")}}, saldo, 76.25);
    messages.clear();
    for (size_t i = primaDellaFattura; i < script.Shown().size(); ++i)
        if (script.Shown()[i].kind == ui::ShownDialog::Kind::Message) messages << script.Shown()[i].text;
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Sono disponibili alcuni articoli ordinati da Bianchi "
                                                    "Mario. Vuoi vedere la lista ora ?"),
                                     QStringLiteral("Questo articolo è presente nel carrello ordini di "
                                                    "Bianchi Mario. Vuoi mantenere questo collegamento?"),
                                     QStringLiteral("Confermi la registrazione del documento?")}))
        << messages.join(QLatin1Char('|')).toStdString();
    // The order is fulfilled in full: it is closed, its rows gone.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Fattura'")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"), {ordine}).toInt(),
              0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {ordine}).toInt(),
              0);
    EXPECT_NEAR(Stock(), 0.5, 0.001);
    const QString fatturaOrdine = PdfText(saldo);
    EXPECT_TRUE(fatturaOrdine.contains(QStringLiteral("Vite a legno"))) << fatturaOrdine.toStdString();
    EXPECT_TRUE(fatturaOrdine.contains(QStringLiteral("76,25"))) << fatturaOrdine.toStdString();

    // --- Thursday: shelf tags for the article ----------------------------------------------------
    // "Frontalini ed Etichette" opens on the new company's shelf tag; "&Aggiungi" finds the article
    // by its code in the article search, and "&Stampa" prints the tag to a PDF file.
    ClickEntry(QStringLiteral("Attività"));
    ClickEntry(QStringLiteral("Frontalini ed Etichette"));
    QPointer<pos::TFBattenti> etichette = ShownWindow<pos::TFBattenti>();
    ASSERT_FALSE(etichette.isNull());
    ASSERT_TRUE(test::Activated(etichette));
    EXPECT_EQ(etichette->ComboTipo->currentText(), QStringLiteral("Frontalino (Predefinito)"));
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
            ricerca.ComboBox1->setFocus();
            QTest::keyClick(ricerca.ComboBox1, Qt::Key_Home); // "Codice Articolo"
            ASSERT_EQ(ricerca.ComboBox1->currentText(), QStringLiteral("Codice Articolo"));
            ricerca.Edit1->setFocus();
            QTest::keyClicks(ricerca.Edit1, QStringLiteral("1001"));
            QTest::keyClick(ricerca.Edit1, Qt::Key_Return); // "&Inizia "
            if (!ricerca.isVisible()) return;               // the only article found is taken
            const std::array<ui::DBGrid *, 3> griglie{ricerca.DBGrid1, ricerca.DBGrid2, ricerca.DBGrid3};
            ASSERT_GE(ricerca.GrigliaRisultato(), 1);
            ui::DBGrid *griglia = griglie[size_t(ricerca.GrigliaRisultato() - 1)];
            QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {},
                               griglia->visualRect(griglia->currentIndex()).center());
        });
        QTest::mouseClick(etichette->Button11, Qt::LeftButton); // "&Aggiungi"
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    ASSERT_EQ(etichette->Lista->RecordCount(), 1);
    ASSERT_TRUE(rep::IsPdfTarget(rep::DefaultPrinterIndex()))
        << "the test workstation prints to a PDF file when it has no printer";
    const QString frontalino = QDir(db::DataFolder()).filePath(QStringLiteral("frontalino.pdf"));
    {
        const size_t primaDellaStampa = script.Shown().size();
        script.Type(frontalino);
        QTest::mouseClick(etichette->ButtonStampa, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(script.Pending(), 0);
        for (size_t i = primaDellaStampa; i < script.Shown().size(); ++i)
            EXPECT_NE(script.Shown()[i].kind, ui::ShownDialog::Kind::Message)
                << script.Shown()[i].text.toStdString();
    }
    const QString scaffale = test::TestoPdf(frontalino);
    for (const QString &atteso :
         {QStringLiteral("Vite a legno"), QStringLiteral("15,25"), QStringLiteral("1001")})
        EXPECT_TRUE(scaffale.contains(atteso)) << atteso.toStdString() << "\n" << scaffale.toStdString();
    QTest::mouseClick(etichette->ButtonEsci, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(etichette.isNull() || !etichette->isVisible());

    // --- Friday: the day's close ------------------------------------------------------------------
    ClickEntry(QStringLiteral("Programmi"));
    ClickEntry(QStringLiteral("Primanota"));
    const QString registro = QDir(db::DataFolder()).filePath(QStringLiteral("registro.pdf"));
    const QString orari = QDir(db::DataFolder()).filePath(QStringLiteral("orari.pdf"));
    const QString sbilanciati = QDir(db::DataFolder()).filePath(QStringLiteral("sbilanciati.pdf"));
    {
        ui::ModalDriver driver;
        driver.Expect<TFChiusuraG>([&](TFChiusuraG &chiusura) {
            EXPECT_EQ(chiusura.MaskEdit1->text(),
                      QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            QTest::mouseClick(chiusura.Button4, Qt::LeftButton);
            ASSERT_TRUE(chiusura.Button1->isEnabled());
            script.Answer(ui::mrYes).Type(registro).Type(orari).Type(sbilanciati);
            QTest::mouseClick(chiusura.Button1, Qt::LeftButton);
        });
        driver.Expect<TQRDialog>(PrintToPdf).Expect<TQRDialog>(PrintToPdf).Expect<TQRDialog>(PrintToPdf);
        ClickEntry(QStringLiteral("Chiusura Giornata"));
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), QDate::currentDate());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CHIUSURE")).toInt(), 1);
    const QString cassa = PdfText(registro);
    EXPECT_TRUE(cassa.contains(QStringLiteral("Registro Cassa"))) << cassa.toStdString();
    EXPECT_TRUE(
        cassa.contains(QStringLiteral("Del ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << cassa.toStdString();
    // The invoice was not taken at the till: it is listed as not balanced by takings.
    const QString aperti = PdfText(sbilanciati);
    EXPECT_TRUE(aperti.contains(QStringLiteral("Movimenti Sbilanciati"))) << aperti.toStdString();
    EXPECT_TRUE(aperti.contains(QStringLiteral("68,63"))) << aperti.toStdString();

    // --- The week's sales, to PDF -----------------------------------------------------------------
    ClickEntry(QStringLiteral("Magazzino"));
    ClickEntry(QStringLiteral("Statistiche"));
    const QString vendite = QDir(db::DataFolder()).filePath(QStringLiteral("vendite.pdf"));
    {
        ui::ModalDriver driver;
        driver.Expect<TFSelezione>([&](TFSelezione &selezione) {
            QTest::mouseClick(selezione.Button1, Qt::LeftButton); // "&Continua": all movements
            ASSERT_TRUE(selezione.Button2->isEnabled());
            script.Type(vendite);
            QTest::mouseClick(selezione.Button2, Qt::LeftButton); // "&Stampa"
            QTest::mouseClick(selezione.Button3, Qt::LeftButton);
        });
        driver.Expect<TQRDialog>(PrintToPdf);
        ClickEntry(QStringLiteral("Rapporto Periodico Vendite"));
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString venduto = PdfText(vendite);
    EXPECT_TRUE(venduto.contains(QStringLiteral("Vite a legno"))) << venduto.toStdString();
    // Both invoices: 56,25 and 62,50.
    EXPECT_TRUE(venduto.contains(QStringLiteral("118,75"))) << venduto.toStdString();

    // --- Friday evening: next week's prices and the week's arrivals -------------------------------
    // "Manutenzione Listini Vendita" selects the week's article with the selection as it opens,
    // and list 1 raised by 10% is written into list 2.
    {
        ui::ModalDriver driver;
        driver.Expect<TSListini>(
            [](TSListini &selezione) { QTest::mouseClick(selezione.Button1, Qt::LeftButton); });
        ClickEntry(QStringLiteral("Magazzino"));
        ClickEntry(QStringLiteral("Manutenzione Listini Vendita"));
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    QPointer<TMListini> listini = ShownWindow<TMListini>();
    ASSERT_FALSE(listini.isNull());
    ASSERT_TRUE(test::Activated(listini));
    EXPECT_EQ(listini->LabelSelezionati->text(), QStringLiteral("1"));
    ClickInto(listini->Edit2);
    listini->Edit2->selectAll();
    Type(QStringLiteral("10"));
    ClickInto(listini->Edit3);
    listini->Edit3->selectAll();
    Type(QStringLiteral("2"));
    QTest::mouseClick(listini->Button1, Qt::LeftButton);
    EXPECT_EQ(listini->LabelStato->text(), QStringLiteral("Operazione completata correttamente."));
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT l.PREZZOIE FROM LISTCLI l JOIN ARTICOLI a ON a.COD_ART = l.COD_ART "
                             "WHERE a.ID_ART = '1001' AND l.LISTINO = 2"))
            .toDouble(),
        13.75);
    QTest::mouseClick(listini->Button2, Qt::LeftButton);
    QApplication::processEvents();

    // "Arrivi di Magazzino" for today only: "Solo periodo" and both dates typed in the report
    // dialog, Tab from one to the other.
    const QString arrivi = QDir(db::DataFolder()).filePath(QStringLiteral("arrivi.pdf"));
    {
        const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([&](TFImposta &dialog) {
            ASSERT_TRUE(test::Activated(&dialog));
            QTest::mouseClick(dialog.RadioButton2, Qt::LeftButton, {},
                              QPoint(6, dialog.RadioButton2->height() / 2));
            ASSERT_TRUE(dialog.MaskEdit1->hasFocus());
            Type(oggi);
            Press(Qt::Key_Tab);
            ASSERT_TRUE(dialog.MaskEdit2->hasFocus());
            Type(oggi);
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        driver.Expect<TQRDialog>(PrintToPdf);
        script.Type(arrivi);
        ASSERT_TRUE(test::Activated(Main));
        ClickEntry(QStringLiteral("Documenti"));
        ClickEntry(QStringLiteral("Stampe"));
        ClickEntry(QStringLiteral("Arrivi di Magazzino"));
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString arrivato = PdfText(arrivi);
    EXPECT_TRUE(arrivato.contains(QStringLiteral("Vite a legno"))) << arrivato.toStdString();
    EXPECT_TRUE(arrivato.contains(QStringLiteral("Dal ") +
                                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << arrivato.toStdString();

    // --- Saturday: the repair cards -----------------------------------------------------------------
    // "Gestione assistenza tecnica" switched on in "Configurazione Sistema"; its entries come with
    // the next start.
    {
        ui::ModalDriver driver;
        driver.Expect<TConfigura>([](TConfigura &configura) {
            auto *modulo =
                qobject_cast<QCheckBox *>(configura.Controllo(QStringLiteral("GestioneAssistenza")));
            ASSERT_NE(modulo, nullptr);
            EXPECT_FALSE(modulo->isChecked());
            QWidget *pagina = modulo->parentWidget();
            while (pagina != nullptr && configura.PageControl1->indexOf(pagina) < 0)
                pagina = pagina->parentWidget();
            ASSERT_NE(pagina, nullptr);
            QTabBar *tabs = configura.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(configura.PageControl1->indexOf(pagina)).center());
            QTest::mouseClick(modulo, Qt::LeftButton, {}, QPoint(4, modulo->height() / 2));
            EXPECT_TRUE(modulo->isChecked());
            QTest::mouseClick(configura.BitBtn1, Qt::LeftButton); // "&Applica"
            QTest::mouseClick(configura.BitBtn3, Qt::LeftButton); // "&Chiudi"
        });
        ClickEntry(QStringLiteral("Programmi"));
        ClickEntry(QStringLiteral("Sistema"));
        ClickEntry(QStringLiteral("Configurazione"));
        QApplication::processEvents();
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT GESTIONEASSISTENZA FROM PUNTATORI")).toString(),
              QStringLiteral("S"));
    Stop();
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    QPointer<TFSchede> scheda;
    RepairCard(script, scheda);
    ASSERT_FALSE(scheda.isNull());
    const double primaDellaScheda = Stock();
    EXPECT_NEAR(primaDellaScheda, 0.5, 0.001) << "the week leaves half a piece";
    const QString ricevuta = QDir(db::DataFolder()).filePath(QStringLiteral("scheda.pdf"));
    RegisterRepairCard(script, scheda, ricevuta);

    // The card, its part and the document that unloads the part from stock.
    const int codCli = Value(QStringLiteral("SELECT COD_CLI FROM CLIENTI WHERE ID_CLI = 'C1'")).toInt();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SCHEDE")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SCHEDE WHERE NUMERO = 1 AND ANNO = ? AND COD_ART = "
                                   "'TV55' AND COD_CLI = ? AND TIPO_INT = 'H' AND STATO_LAV = 'AC'"),
                    {QDate::currentDate().year(), codCli})
                  .toInt(),
              1);
    EXPECT_NEAR(Value(QStringLiteral("SELECT COMPENSO FROM SCHEDE")).toDouble(), 30, 0.001);
    const QVariant seriePrima = Value(QStringLiteral("SELECT SERIEPRIMA FROM SCHEDE"));
    const QVariant serieScarico = Value(QStringLiteral("SELECT SERIESCARICO FROM SCHEDE"));
    ASSERT_GT(seriePrima.toInt(), 0);
    ASSERT_GT(serieScarico.toInt(), 0);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM DETTSCHEDE WHERE SERIEPRIMA = ?"), {seriePrima}).toInt(),
        1);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO m JOIN ARTICOLI a ON a.COD_ART = "
                             "m.CODICEARTICOLO WHERE m.SERIEPRIMA = ? AND a.ID_ART = '1001' AND "
                             "m.CONFEZIONE = 1 AND m.CALCOLA = 'S' AND m.SERIEMAG = (SELECT SERIEMAG FROM "
                             "DETTSCHEDE WHERE SERIEPRIMA = ?)"),
              {serieScarico, seriePrima})
            .toInt(),
        1);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ? AND DOCUMENTO = 'SR' "
                             "AND SCHEDA = 'S' AND RIFERIMENTOFATTURA = ? AND NUMDOC = 1 AND CODICE = ?"),
              {serieScarico, seriePrima, codCli})
            .toInt(),
        1);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"), {seriePrima}).toInt(), 0)
        << "no part on order: no commitment";
    EXPECT_NEAR(Stock(), primaDellaScheda - 1, 0.001) << "the fitted part leaves the stock";
    const QString accettazione = PdfText(ricevuta);
    for (const QString &atteso : {QStringLiteral("Numero Scheda"), QStringLiteral("Bianchi Mario"),
                                  QStringLiteral("TV55"), QStringLiteral("Samsung")})
        EXPECT_TRUE(accettazione.contains(atteso)) << atteso.toStdString() << "\n"
                                                   << accettazione.toStdString();
    ASSERT_TRUE(test::Activated(scheda));
    QTest::mouseClick(scheda->Button1, Qt::LeftButton); // "&Esci"
    QApplication::processEvents();
}

// A walk-in customer's receipt: no subject, one line, registered as it is on a new company.
TEST_F(FirstInvoiceTest, AReceiptWithoutCustomerRegistersOnANewCompany)
{
    ASSERT_EQ(Start(), shell::ExitOk);
    Main->show();
    ASSERT_TRUE(test::Activated(Main));
    ui::DialogScript script;
    NewArticle(script);
    const size_t before = script.Shown().size();

    ClickEntry(QStringLiteral("Registrazione Documenti"));
    auto *documento = ShownWindow<TFDocumenti>();
    ASSERT_NE(documento, nullptr);
    ASSERT_TRUE(test::Activated(documento));
    ChooseModel(documento, QStringLiteral("Ricevuta"));
    ShowLines(documento);
    TypeLine(documento, QStringLiteral("1001"), QStringLiteral("Colli"), QStringLiteral("2"));
    ClickInto(documento->ComboModello);
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([](TQRDialog &dialog) { dialog.reject(); });
    script.Answer(ui::mrYes); // "Confermi la registrazione del documento?"
    QTest::mouseClick(documento->Button1, Qt::LeftButton);
    QApplication::processEvents();
    QStringList shown;
    for (size_t i = before; i < script.Shown().size(); ++i)
        shown << script.Shown()[i].text;
    EXPECT_FALSE(shown.contains(QStringLiteral("Non è stata rilevata la Partita Iva nè il Codice Fiscale!")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE DOCUMENTO = 'RIC'")).toInt(), 1);
}

} // namespace
