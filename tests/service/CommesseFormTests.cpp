// The job-site daily report form driven as a user does, checked in the database.

#include "StaffFixture.h"

#include "app/Assistenza.h"
#include "app/Commands.h"
#include "documents/Documenti.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "service/Cantiere.h"
#include "service/Commesse.h"
#include "service/Service.h"
#include "service/Tariffe.h"
#include "support/ActiveWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

// Drives the daily report form with keys and mouse clicks and checks its fields, its working
// tables and the rows it registers. SetUp adds a model, an hourly rate and a customer's site to
// the staff fixture; the static helpers do the steps most tests share: change page, choose the
// customer, choose the site. Searches that open as modal windows are answered by a
// ui::ModalDriver, whose answers must be queued before the key that opens them. Messages are
// caught by a ui::DialogScript: an inner one takes those expected in its block, and an outer one,
// where there is one, must stay empty.
class CommesseFormTest : public PresenzeTest {
protected:
    void SetUp() override
    {
        PresenzeTest::SetUp();
        // FISSO1 is the fixed charge a new report starts with: its 15 reaches SPESA1 and is part
        // of the taxable total.
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, PUNTATORE, SERIE, CAUSALE, REGISTRAMAGAZZINO, "
            "FISSO1) VALUES ('CM', 'Cantiere', 'Rapporto', 'CM', 'B', 'VEN', 'S', 15)"));
        // The last number used is 6, so a new form offers 7.
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEB) VALUES ('CM', 6)"));
        Exec(QStringLiteral(
            "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR, F_PAGA, "
            "F_COSTO, F_ATTIVITA) VALUES ('O20', 'Ora cantiere', 1, 20, 'EUR', 'S', 'S', 'N')"));
        // The site belongs to customer 10, the one Cliente10 picks. Its ID, S1, is what the
        // registered document keeps in PUNTOVENDITA.
        Exec(QStringLiteral(
            "INSERT INTO DESTINAZIONI (ID_CLI, COD_CLI, NOMINATIVO, INDIRIZZO, CAP, CITTA, PROV) "
            "VALUES ('S1', 10, 'Cantiere Nord', 'Via dei Pini 3', '20100', 'Milano', 'MI')"));
        Setting(QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("CM"));
        // Fills the hook that opens a report and the command that creates the form; the tests use
        // both.
        service::RegisterServiceForms();
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture, so they are emptied here or a later test
        // would find them still set.
        app::Assistenza::ApriCantiere = {};
        app::Assistenza::NuovoPersonale = {};
        PresenzeTest::TearDown();
    }
    // Clicks the tab instead of setting the index, so that the form can refuse the change as it
    // does for a user. Page 1 holds the workers, 2 the material, 3 the totals.
    static void Pagina(TFCommesse *form, int pagina)
    {
        // The site list's pop-up took the activation with it.
        EXPECT_TRUE(test::Activated(form));
        QTabBar *bar = form->Pagine->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pagina).center());
        QApplication::processEvents();
    }
    // Customer 10 typed by its code and confirmed with Enter.
    static void Cliente10(TFCommesse *form)
    {
        // The code is typed into the combo's own edit field, and Enter there is what confirms it.
        form->ComboCliente->CodeEdit()->setFocus();
        QTest::keyClicks(form->ComboCliente->CodeEdit(), QStringLiteral("10"));
        QTest::keyClick(form->ComboCliente->CodeEdit(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // The site "Cantiere Nord" taken from the opened site list with Enter.
    static void CantiereNord(TFCommesse *form)
    {
        form->ComboCantiere->setFocus();
        // Alt+Down opens the list of a combo box without changing its choice.
        QTest::keyClick(form->ComboCantiere, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *lista = form->ComboCantiere->view();
        // A fatal check leaves this helper alone, not the test that called it. That is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista->window()));
        // The row is looked up by its text, so the test does not depend on the site's place in the
        // list.
        lista->setCurrentIndex(
            lista->model()->index(form->ComboCantiere->findText(QStringLiteral("Cantiere Nord")), 0));
        QTest::keyClick(lista, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Scrivi(QWidget *campo, const QString &testo)
    {
        campo->setFocus();
        QTest::keyClicks(campo, testo);
        // Tab takes the focus away, so the field finishes its editing as it does for a user.
        QTest::keyClick(campo, Qt::Key_Tab);
    }
};

// Follows one report through its life: typed and registered, closed, opened again by its key, one
// line deleted, registered once more. The second registration must work on the same document, so
// the counts at the end show whether it updated or added.
TEST_F(CommesseFormTest, AReportTypedInTheFormIsRegisteredAndReopenedThroughTheHook)
{
    // Sees the messages that no inner script takes; its texts are checked for emptiness after the
    // steps that must run without a dialog.
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    // The number is shown in advance, 6 + 1, before anything is registered.
    EXPECT_EQ(form->EditNumero->text(), QStringLiteral("7"));
    EXPECT_FALSE(form->BtnStampa->isEnabled());

    // The customer by its code; its first site comes with it, and the site list offers it.
    Cliente10(form);
    EXPECT_EQ(form->ComboCliente->Value().toInt(), 10);
    EXPECT_FALSE(form->EditIndirizzo->text().isEmpty());
    ASSERT_NO_FATAL_FAILURE(CantiereNord(form));
    EXPECT_EQ(form->EditDestIndirizzo->text(), QStringLiteral("Via dei Pini 3"));

    // A worker from 08.00 to 12.30 at the hourly rate of 20.
    Pagina(form, 1);
    // One Enter on the worker's code opens two windows in turn, the person search and the rate
    // picker. Both answers are queued first, because the key press does not return until the
    // windows are closed.
    ui::ModalDriver driver;
    driver.Expect<TRClienti>([](TRClienti &ricerca) {
        ricerca.CodCliScelto = 1;
        ricerca.accept();
    });
    driver.Expect<TRicTar>([](TRicTar &picker) {
        picker.DBLookupComboBox1->setCurrentIndex(picker.DBLookupComboBox1->findData(QStringLiteral("O20")));
        QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
    });
    form->DBGrid3->setFocus();
    // Down in the empty grid adds a line, and Enter on its code column starts the search.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    Type(QStringLiteral("08.00"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("12.30"));
    Key(Qt::Key_Tab);
    // Zero means that both windows really opened; an answer left over would mean that a search was
    // skipped.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    // From 08.00 to 12.30 is 270 minutes, or 4.5 hours, and 4.5 x 20 = 90.
    EXPECT_DOUBLE_EQ(form->Table3->FieldByName(QStringLiteral("IMPORTO")).AsFloat(), 90);
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("MINUTI")).AsInteger(), 270);

    // A material line: the article search on Enter, then quantity and price typed.
    Pagina(form, 2);
    driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
        ricerca.SetCodArtScelto(100);
        ricerca.accept();
    });
    form->DBGrid2->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    // The search returns the article's key, 100; the line shows its code, A100.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("INTERNO")).AsString(), QStringLiteral("A100"));
    // The search leaves the line on its description; Enter goes on to the quantity.
    EXPECT_EQ(form->DBGrid2->currentIndex().column(), 1);
    Key(Qt::Key_Return);
    Type(QStringLiteral("4"));
    Key(Qt::Key_Tab);
    // The decimal sign is the comma, so this is 2.5 and the line's total is 4 x 2.5 = 10.
    Type(QStringLiteral("2,5"));
    Key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("TOTALEFIE")).AsFloat(), 10);

    Pagina(form, 3);
    // Hours and minutes, not a decimal number: 270 minutes read 4.30, not 4.50.
    EXPECT_EQ(form->LabelOre->text(), QStringLiteral("4.30"));
    EXPECT_EQ(form->LabelRisorse->text(), QStringLiteral("1"));
    EXPECT_EQ(form->LabelImponibile->text(), QStringLiteral("115,00")); // 10 + 15 + 90

    {
        ui::DialogScript script;
        QTest::mouseClick(form->BtnRegistra, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    // Kept in a variable, since the form is closed before the key is used for the last time.
    const int serieprima = form->Serieprima;
    ASSERT_GT(serieprima, 0);
    EXPECT_TRUE(form->BtnStampa->isEnabled());
    EXPECT_EQ(Value(QStringLiteral("SELECT CODICE || '/' || NUMDOC || '/' || PUNTOVENDITA || '/' || "
                                   "DESTINAZIONEMERCE || '/' || CAST(SPESA1 AS INTEGER) FROM FATTURE WHERE "
                                   "SERIEPRIMA = ?"),
                    {serieprima})
                  .toString(),
              QStringLiteral("10/7/S1/Cantiere Nord/15"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COD_CLI || '/' || COD_TAR || '/' || INIZIO || '-' || FINE || '/' || "
                             "CAST(IMPORTO AS INTEGER) FROM PRESENZE WHERE SERIEPRIMA = ?"),
              {serieprima})
            .toString(),
        QStringLiteral("1/O20/08.00-12.30/90"));
    // The price is multiplied by 10 before the cast, so that 2.5 compares as 25 and no decimal is
    // lost or formatted.
    EXPECT_EQ(Value(QStringLiteral("SELECT CODICEARTICOLO || '/' || CAST(CONFEZIONE AS INTEGER) || '/' || "
                                   "CAST(UNITARIOIE * 10 AS INTEGER) FROM MAGAZZINO WHERE SERIEPRIMA = ?"),
                    {serieprima})
                  .toString(),
              QStringLiteral("100/4/25"));
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
    QApplication::processEvents();

    // Reopened as the document search does, changed and registered again: the same rows.
    ASSERT_TRUE(app::Assistenza::ApriCantiere);
    app::Assistenza::ApriCantiere(nullptr, serieprima);
    QApplication::processEvents();
    TFCommesse *riaperto = nullptr;
    // The hook returns nothing, so the form is found among the top-level windows. The visibility
    // test skips the first form, which is closed but may not be deleted yet.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFCommesse *>(w); f != nullptr && f->isVisible()) riaperto = f;
    ASSERT_NE(riaperto, nullptr);
    EXPECT_EQ(riaperto->Serieprima, serieprima);
    EXPECT_EQ(riaperto->EditNumero->text(), QStringLiteral("7"));
    EXPECT_EQ(riaperto->ComboCliente->Value().toInt(), 10);
    EXPECT_EQ(riaperto->EditDestIndirizzo->text(), QStringLiteral("Via dei Pini 3"));
    ASSERT_EQ(riaperto->Table3->RecordCount(), 1);
    ASSERT_EQ(riaperto->Table2->RecordCount(), 1);
    EXPECT_TRUE(riaperto->BtnStampa->isEnabled());
    Pagina(riaperto, 3);
    // Worked out again from the reloaded lines and charge, it must match the total before closing.
    EXPECT_EQ(riaperto->LabelImponibile->text(), QStringLiteral("115,00"));
    // "&Importa" of a document that does not exist imports nothing.
    Pagina(riaperto, 2);
    {
        ui::DialogScript script;
        QTest::mouseClick(riaperto->Button2, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Documento non trovato!")});
    }
    EXPECT_EQ(riaperto->Table2->RecordCount(), 1);
    // Ctrl+Del asks first in each grid; No keeps the line.
    const struct {
        int pagina;
        ui::DBGrid *grid;
        db::Table *table;
    } griglie[] = {{1, riaperto->DBGrid3, riaperto->Table3}, {2, riaperto->DBGrid2, riaperto->Table2}};
    for (const auto &g : griglie) {
        Pagina(riaperto, g.pagina);
        g.grid->setFocus();
        ui::DialogScript script;
        // The answer must be set before the key, because the question is asked and closed within
        // the key press.
        script.Answer(ui::mrNo);
        Key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
        EXPECT_EQ(g.table->RecordCount(), 1);
        // The focus must come back from the question to the grid, or the next key would go
        // elsewhere.
        EXPECT_TRUE(g.grid->hasFocus());
    }
    // The material line deleted: it stays hidden in the copy, and registering removes its stock row.
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        // Goes to the material grid, which the last turn of the loop left with the focus.
        Key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    EXPECT_EQ(riaperto->Table2->RecordCount(), 0);
    Pagina(riaperto, 3);
    // The 10 of the material is gone: 15 + 90 = 105.
    EXPECT_EQ(riaperto->LabelImponibile->text(), QStringLiteral("105,00"));
    Scrivi(riaperto->EditKm, QStringLiteral("42"));
    {
        ui::DialogScript script;
        QTest::mouseClick(riaperto->BtnRegistra, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    // One document, one worker and no stock row: the registration updated what was there and
    // removed the deleted line.
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 1);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
    // Trimmed, so that blanks padding the column do not matter.
    EXPECT_EQ(Value(QStringLiteral("SELECT NUMEROSERVIZIO FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima})
                  .toString()
                  .trimmed(),
              QStringLiteral("42"));
    QTest::mouseClick(riaperto->BtnEsci, Qt::LeftButton);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
}

// Two forms open at once must not share their working tables, or lines typed in one would show in
// the other. The second half takes the model's setting away from forms already built and checks
// that the failure is reported and leaves no key, no print button and no document.
TEST_F(CommesseFormTest, FormsOfTheMainWindowHaveCopiesOfTheirOwnAndNeedTheModel)
{
    // Creates the form through the command registry, as the main window does. An unknown command
    // or another kind of form gives null, which the asserts below catch.
    auto crea = [] {
        const app::FormCommand *comando =
            app::CommandRegistry::Instance().Find(app::Command::RapportiCantiere);
        return comando ? dynamic_cast<TFCommesse *>(comando->create(nullptr)) : nullptr;
    };
    TFCommesse *primo = crea();
    TFCommesse *secondo = crea();
    ASSERT_NE(primo, nullptr);
    ASSERT_NE(secondo, nullptr);
    ShowActive(primo);
    ShowActive(secondo);
    EXPECT_NE(primo->Table3->TableName(), secondo->Table3->TableName());
    EXPECT_NE(primo->Table2->TableName(), secondo->Table2->TableName());

    // Without the job-site model the header keeps its defaults and registering fails, writing nothing.
    Setting(QStringLiteral("MODELLOCOMMESSA"), QString());
    ui::DialogScript script;
    QTest::mouseClick(secondo->BtnNuovo, Qt::LeftButton);
    EXPECT_EQ(secondo->Serieprima, 0);
    QTest::mouseClick(secondo->BtnRegistra, Qt::LeftButton);
    // The script covers both clicks: a single text means that "Nuovo" itself raised no message.
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_EQ(script.Texts().at(0),
              service::kErroreRegistrazione +
                  QStringLiteral("\nIl modello dei rapporti di cantiere non è impostato (Configurazione, "
                                 "Gestione Risorse, Impostazioni Cantieri)."));
    EXPECT_EQ(secondo->Serieprima, 0);
    EXPECT_FALSE(secondo->BtnStampa->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
    // The name is read now, because the table goes away with its form.
    const QString copia = secondo->Table3->TableName();
    secondo->close();
    primo->close();
    // Closing a form merely schedules its deletion. Sending the pending events runs the
    // destructors, which have to finish before the copies are looked for.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing drops the copies.
    EXPECT_EQ(Loc(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(copia)).toInt(),
              0);
}

// Three separate checks share one form: the date field's refusal, the two decimal keys of the
// numeric pad, and the print button that hands the registered report to the document form.
TEST_F(CommesseFormTest, AWrongDateStaysAsTypedTheKeypadTypesDecimalsAndPrintOpensTheDocument)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);

    // A date that is no date is refused where it was typed, and the report cannot be registered.
    form->EditData->setFocus();
    // Selected so that the digits replace the date already there.
    form->EditData->selectAll();
    {
        ui::DialogScript script;
        // Eight digits without separators; the field's mask puts in the slashes, giving day 32 of
        // month 13.
        Type(QStringLiteral("32132026"));
        Key(Qt::Key_Tab);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'32/13/2026' non è una data valida")});
    }
    EXPECT_EQ(form->EditData->text(), QStringLiteral("32/13/2026"));
    EXPECT_EQ(QApplication::focusWidget(), form->EditData);
    {
        // The focus is still in the date, and F10 must meet the same refusal before it registers
        // anything.
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'32/13/2026' non è una data valida")});
    }
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 0);
    form->EditData->selectAll();
    // 5 March 2026, checked below as the date stored in DATADOC.
    Type(QStringLiteral("05032026"));
    Cliente10(form);

    // Quantity and price typed with the numeric pad's decimal key.
    Pagina(form, 2);
    ui::ModalDriver driver;
    driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
        ricerca.SetCodArtScelto(100);
        ricerca.accept();
    });
    form->DBGrid2->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(form->DBGrid2->currentIndex().column(), 1);
    Key(Qt::Key_Return);
    Type(QStringLiteral("2"));
    // The pad's decimal key may send a point or a comma. The quantity uses one and the price the
    // other, and both must end up as the decimal sign.
    Key(Qt::Key_Period, Qt::KeypadModifier);
    Type(QStringLiteral("5"));
    // Enter past the code column goes on to the next column.
    Key(Qt::Key_Return);
    EXPECT_EQ(form->DBGrid2->currentIndex().column(), 3);
    Type(QStringLiteral("4"));
    Key(Qt::Key_Comma, Qt::KeypadModifier);
    Type(QStringLiteral("2"));
    Key(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("CONFEZIONE")).AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("UNITARIOIE")).AsFloat(), 4.2);
    // 2.5 x 4.2 = 10.5.
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("TOTALEFIE")).AsFloat(), 10.5);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();

    {
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    ASSERT_GT(form->Serieprima, 0);
    // The cast drops any time of day, leaving the plain date to compare.
    EXPECT_EQ(Value(QStringLiteral("SELECT CAST(DATADOC AS DATE) FROM FATTURE WHERE SERIEPRIMA = ?"),
                    {form->Serieprima})
                  .toDate(),
              QDate(2026, 3, 5));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT CAST(CONFEZIONE * 10 AS INTEGER) || '/' || CAST(UNITARIOIE * 10 AS "
                             "INTEGER) FROM MAGAZZINO WHERE SERIEPRIMA = ?"),
              {form->Serieprima})
            .toString(),
        QStringLiteral("25/42"));

    // "&Stampa": the registered report in the document form, where it prints.
    {
        // Takes any message raised while the document form opens; its texts are not checked.
        ui::DialogScript script;
        QTest::mouseClick(form->BtnStampa, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The document form is a child of the report, so it is found there and not among all windows.
    const auto documenti = form->findChildren<TFDocumenti *>();
    ASSERT_EQ(documenti.size(), 1);
    EXPECT_EQ(documenti.first()->SerieprimaDocumento, form->Serieprima);
    EXPECT_EQ(documenti.first()->ProtocolloDocumento, form->Protocollo);
    EXPECT_TRUE(documenti.first()->isVisible());
    // The report is loaded as a document: its number and customer.
    EXPECT_EQ(documenti.first()->Intestazione()->FieldByName(QStringLiteral("NUMERO")).AsInteger(), 7);
    EXPECT_EQ(documenti.first()->Intestazione()->FieldByName(QStringLiteral("CODICE")).AsInteger(), 10);
    // Closed before its parent, the report form.
    documenti.first()->close();
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

// The material's code, description and total take no typing: they look read-only and a digit
// typed on them changes nothing; Enter on the code opens the article search.
TEST_F(CommesseFormTest, TheMaterialCellsThatTakeNoTypingLookReadOnly)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    Pagina(form, 2);
    ui::ModalDriver driver;
    driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
        ricerca.SetCodArtScelto(100);
        ricerca.accept();
    });
    ui::DBGrid *grid = form->DBGrid2;
    grid->setFocus();
    Key(Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().column(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(form->Table2->FieldByName(QStringLiteral("INTERNO")).AsString(), QStringLiteral("A100"));
    // Description and total are read before any typing, to be compared with what the digits leave
    // behind.
    const QString descrizione = form->Table2->FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
    const double totale = form->Table2->FieldByName(QStringLiteral("TOTALEFIE")).AsFloat();
    const int riga = grid->currentIndex().row();
    // Columns 0, 1 and 4 are code, description and total; 2 and 3, quantity and price, take
    // typing.
    for (int colonna : {0, 1, 4}) {
        SCOPED_TRACE(colonna);
        const QModelIndex cella = grid->model()->index(riga, colonna);
        // Read-only cells are painted in the window's background colour, which is what the user
        // sees.
        EXPECT_EQ(cella.data(Qt::BackgroundRole).value<QBrush>(),
                  QApplication::palette().brush(QPalette::Window));
        grid->setCurrentIndex(cella);
        grid->setFocus();
        Type(QStringLiteral("7"));
        // A cell being edited has an editor widget on it; null means that the digit opened none.
        EXPECT_EQ(grid->indexWidget(cella), nullptr);
    }
    // The quantity cell gives no colour of its own, so it keeps the grid's normal look.
    EXPECT_FALSE(grid->model()->index(riga, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("INTERNO")).AsString(), QStringLiteral("A100"));
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), descrizione);
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("TOTALEFIE")).AsFloat(), totale);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

// Covers the window's fixed size and menu actions, the posting of a line when a column is left, a
// number corrected by hand on a registered report, and what "Nuovo" clears.
TEST_F(CommesseFormTest, LinesPostAsTheyAreLeftTheNumberOfARegisteredReportIsKeptAsTypedAndNuovoClearsTheSite)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "a single border";
    QStringList voci;
    // Text and shortcut are joined and compared as one list, so their order counts too.
    for (QAction *a : form->actions())
        voci << a->text() + u' ' + a->shortcut().toString();
    EXPECT_EQ(voci, QStringList({QStringLiteral("Nuovo Rapporto Ins"), QStringLiteral("Registra F10"),
                                 QStringLiteral("Richiama Documento F8"),
                                 QStringLiteral("Stampa Documento Ctrl+D")}));

    Cliente10(form);
    ASSERT_NO_FATAL_FAILURE(CantiereNord(form));
    ASSERT_EQ(form->EditDestCitta->text(), QStringLiteral("Milano"));

    // A new material line starts on its code; its quantity is posted as the column is left.
    Pagina(form, 2);
    ui::ModalDriver driver;
    driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
        ricerca.SetCodArtScelto(100);
        ricerca.accept();
    });
    form->DBGrid2->setFocus();
    Key(Qt::Key_Down);
    EXPECT_EQ(form->DBGrid2->currentIndex().column(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(form->DBGrid2->currentIndex().column(), 1);
    Key(Qt::Key_Return);
    Type(QStringLiteral("3"));
    Key(Qt::Key_Tab);
    // Browse means that the line is already posted: leaving the column was enough, without moving
    // to another line.
    EXPECT_EQ(form->Table2->State(), db::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("CONFEZIONE")).AsFloat(), 3);

    {
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    const int serieprima = form->Serieprima;
    ASSERT_GT(serieprima, 0);
    EXPECT_EQ(form->EditNumero->text(), QStringLiteral("7"));
    // The registered report's number mended by hand is the number it keeps.
    form->EditNumero->setFocus();
    form->EditNumero->selectAll();
    // Replaces the selected 7. The report already has a key, so F10 must store 12 in the same
    // document and not create another.
    Type(QStringLiteral("12"));
    {
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT NUMDOC FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima}).toInt(),
              12);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 1);

    // "&Nuovo": the next number of the model, and no site left from the report before.
    QTest::mouseClick(form->BtnNuovo, Qt::LeftButton);
    // The counter stayed at 7, so the next number is 8: the 12 typed by hand does not move the
    // numbering forward.
    EXPECT_EQ(form->EditNumero->text(), QStringLiteral("8"));
    EXPECT_TRUE(form->EditDestIndirizzo->text().isEmpty());
    EXPECT_TRUE(form->EditDestCitta->text().isEmpty());
    EXPECT_TRUE(form->EditIndirizzo->text().isEmpty());
    EXPECT_EQ(form->Table2->RecordCount(), 0);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

// A material line typed in without its article stops "&Registra", F10 and a change of page with
// its code column named, on its page with the keys in its code; nothing is registered. A line left
// as it was added is dropped.
TEST_F(CommesseFormTest, AMaterialLineWithoutItsArticleIsRefusedByItsCodeColumn)
{
    const QStringList rifiuto{QStringLiteral("Il campo 'Codice' deve avere un valore.")};
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    Cliente10(form);
    ASSERT_NO_FATAL_FAILURE(CantiereNord(form));
    Pagina(form, 2);
    form->DBGrid2->setFocus();
    {
        ui::DialogScript script;
        Key(Qt::Key_Down);
        // Jumps over the code column to the quantity, which leaves the line with a value but no
        // article.
        form->DBGrid2->setCurrentIndex(form->DBGrid2->model()->index(0, 2));
        Type(QStringLiteral("3"));
        Key(Qt::Key_Tab);
    }
    // Runs one way of leaving the line and checks that each ends the same: one message, still on
    // the material page, on the code column, with nothing written. The line stays wrong
    // afterwards, so the next way meets the same refusal.
    const auto rifiutata = [&](const char *come, const std::function<void()> &registra) {
        SCOPED_TRACE(come);
        ui::DialogScript script;
        registra();
        QApplication::processEvents();
        EXPECT_EQ(script.Texts(), rifiuto);
        EXPECT_EQ(form->Pagine->currentIndex(), 2);
        EXPECT_EQ(form->DBGrid2->currentIndex().column(), 0);
        EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 0);
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
    };
    rifiutata("Registra", [form] { QTest::mouseClick(form->BtnRegistra, Qt::LeftButton); });
    // Clicking the tab of page 3 must leave page 2 open, because the line is checked before the
    // page changes.
    rifiutata("another page", [form] { Pagina(form, 3); });
    rifiutata("F10", [] { Key(Qt::Key_F10); });
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
    QApplication::processEvents();

    auto *vuota = new TFCommesse(nullptr);
    ShowActive(vuota);
    Cliente10(vuota);
    Pagina(vuota, 2);
    vuota->DBGrid2->setFocus();
    // The line is added and then left untouched, so F10 drops it without a refusal and registers a
    // report that has no material.
    Key(Qt::Key_Down);
    {
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
    QTest::mouseClick(vuota->BtnEsci, Qt::LeftButton);
}

} // namespace
} // namespace test

namespace test {
namespace {

// The report has no cancel key: Esc from a header field, a page field or the workers' grid leaves
// the form open with what was typed; "&Esci" still closes it.
TEST_F(CommesseFormTest, EscNeitherClosesTheReportNorLosesWhatWasTyped)
{
    ui::DialogScript tutto;
    // A QPointer turns null when the form is deleted, so a form closed by Esc is noticed instead
    // of being used after its end.
    QPointer<TFCommesse> form = new TFCommesse(nullptr);
    ShowActive(form);
    Cliente10(form);
    form->EditPreventivo->setFocus();
    QTest::keyClicks(form->EditPreventivo, QStringLiteral("Pratica 12"));
    // The date, a plain text and the customer's code are different kinds of field, and each might
    // treat Esc in its own way.
    for (QWidget *campo : std::initializer_list<QWidget *>{form->EditData, form->EditPreventivo,
                                                           form->ComboCliente->CodeEdit()}) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Escape);
        QApplication::processEvents();
        // Fatal, because the next line uses the form.
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
    }
    Pagina(form, 1);
    form->DBGrid3->setFocus();
    QTest::keyClick(form->DBGrid3, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditPreventivo->text(), QStringLiteral("Pratica 12"));
    EXPECT_EQ(form->ComboCliente->Value().toInt(), 10);
    // "&Esci" still closes it.
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
    // Carries out the deletion that closing scheduled; until then the pointer would not be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Times are typed as four digits through their mask; Insert in a grid adds a line there and
// leaves the report, its customer included, as it was (the window's "Nuovo Rapporto" is Ins too).
TEST_F(CommesseFormTest, TimesTakeTheirMaskAndInsertInAGridAddsALineWithoutStartingOver)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    Cliente10(form);
    Pagina(form, 1);
    ui::ModalDriver driver;
    driver.Expect<TRClienti>([](TRClienti &ricerca) {
        ricerca.CodCliScelto = 1;
        ricerca.accept();
    });
    driver.Expect<TRicTar>([](TRicTar &picker) {
        picker.DBLookupComboBox1->setCurrentIndex(picker.DBLookupComboBox1->findData(QStringLiteral("O20")));
        QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
    });
    form->DBGrid3->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    // Four digits and no point: the mask turns 0800 into 08.00, the text that the table must hold.
    Type(QStringLiteral("0800"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("1230"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("INIZIO")).AsString(), QStringLiteral("08.00"));
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("FINE")).AsString(), QStringLiteral("12.30"));
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("MINUTI")).AsInteger(), 270);

    Pagina(form, 2);
    driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
        ricerca.SetCodArtScelto(100);
        ricerca.accept();
    });
    form->DBGrid2->setFocus();
    // The grid has the focus, so Insert must reach it and not the window's action on the same key,
    // which would clear the customer.
    Key(Qt::Key_Insert);
    EXPECT_EQ(form->ComboCliente->Value().toInt(), 10);
    Key(Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    // The worker typed before is still there; starting a new report would have emptied this table.
    EXPECT_EQ(form->Table3->RecordCount(), 1);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("INTERNO")).AsString(), QStringLiteral("A100"));
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

// The times typed at once after the rate's picker closes, while the window system still gives the
// keys to the picker (they reach it hidden): they land in "Dalle" and "Alle", where the picker
// leaves the line, not lost or in the column before.
TEST_F(CommesseFormTest, TimesTypedAtOnceAfterThePickerLandInTheirColumns)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    Cliente10(form);
    Pagina(form, 1);
    ui::ModalDriver driver;
    driver.Expect<TRClienti>([](TRClienti &ricerca) {
        ricerca.CodCliScelto = 1;
        ricerca.accept();
    });
    driver.Expect<TRicTar>([](TRicTar &picker) {
        picker.DBLookupComboBox1->setCurrentIndex(picker.DBLookupComboBox1->findData(QStringLiteral("O20")));
        // Taken while the picker is open, because the keys below are sent to this same widget
        // after it has closed.
        QWidget *fuoco = picker.focusWidget();
        QTest::keyClick(fuoco, Qt::Key_Return);
        // Enter must have closed the picker already, or the digits would simply be typed into it.
        ASSERT_FALSE(picker.isVisible());
        // Sent one by one to the hidden widget, as when the window system has not yet moved the
        // keyboard to the form. The Tab after them leaves "Dalle" for "Alle".
        for (const QChar c : QStringLiteral("0800"))
            QTest::keyClick(fuoco, c.toLatin1());
        QTest::keyClick(fuoco, Qt::Key_Tab);
        for (const QChar c : QStringLiteral("1230"))
            QTest::keyClick(fuoco, c.toLatin1());
        QTest::keyClick(fuoco, Qt::Key_Tab);
    });
    form->DBGrid3->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    // Lets events still queued be handled before the line is read.
    QApplication::processEvents();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("INIZIO")).AsString(), QStringLiteral("08.00"));
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("FINE")).AsString(), QStringLiteral("12.30"));
    EXPECT_EQ(form->Table3->FieldByName(QStringLiteral("MINUTI")).AsInteger(), 270);
    // The amount follows from the times, 4.5 hours x 20, so it shows that both times were taken
    // in.
    EXPECT_DOUBLE_EQ(form->Table3->FieldByName(QStringLiteral("IMPORTO")).AsFloat(), 90);
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

// The header's texts take what their columns hold, as the user types: a vehicle typed too long
// stops at its column's width, and the report registers with what the field shows.
TEST_F(CommesseFormTest, HeaderTextsTakeWhatTheirColumnsHold)
{
    ui::DialogScript tutto;
    auto *form = new TFCommesse(nullptr);
    ShowActive(form);
    Cliente10(form);
    // 51 characters, longer than each of the widths below. Cut to 40 it ends in "AB12"; cut to 20
    // it ends in the blank after "tecnico".
    const QString tecnico = QStringLiteral("Furgone del tecnico di turno, targa AB123CD, Ducato");
    // The width is the number of characters the field must stop at, and the page is the one to
    // open before the field can take the focus.
    const struct {
        QLineEdit *campo;
        int pagina;
        int larghezza;
    } campi[] = {{form->EditPreventivo, 0, 40}, {form->EditAutomezzo, 3, 40}, {form->EditKm, 3, 20}};
    for (const auto &c : campi) {
        Pagina(form, c.pagina);
        c.campo->setFocus();
        Type(tecnico);
        // The surplus is dropped while typing, so the user sees exactly what will be stored.
        EXPECT_EQ(c.campo->text(), tecnico.left(c.larghezza));
        Key(Qt::Key_Tab);
    }
    {
        ui::DialogScript script;
        Key(Qt::Key_F10);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Registrazione completata con successo.")});
    }
    // The fields land in PREVENTIVO, AFFIDAMENTO and NUMEROSERVIZIO in that order; the stored
    // texts must equal the shortened ones shown, with nothing cut a second time.
    EXPECT_EQ(Value(QStringLiteral("SELECT PREVENTIVO || '|' || AFFIDAMENTO || '|' || NUMEROSERVIZIO "
                                   "FROM FATTURE WHERE SERIEPRIMA = ?"),
                    {form->Serieprima})
                  .toString(),
              tecnico.left(40) + u'|' + tecnico.left(40) + u'|' + tecnico.left(20));
    EXPECT_TRUE(tutto.Texts().isEmpty()) << tutto.Texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(form->BtnEsci, Qt::LeftButton);
}

} // namespace
} // namespace test
