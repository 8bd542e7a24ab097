// The negative-stock scan and the deposit survey: the rows they list, the lines "&Consegna"
// appends to the document form in its two modes, and the printed list 69 and count sheet 70.

#include "warehouse/InventarioFixture.h"

#include "app/ApertureArticolo.h"
#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/report/Engine.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "support/ActiveWindow.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"
#include "warehouse/Inventario.h"
#include "warehouse/RilevazioneGiacenze.h"
#include "warehouse/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Stocks: 100 "Vite" -2.5 and 101 "Dado" -3 (sold), 102 "Escluso" 5 bought at 8 in deposit 1,
// 103 "Trasporto" 2 in deposit 1 with a package of 0. Only 100 and 101 have supplier codes.
class RilevazioneTest : public InventarioTest {
protected:
    // The base SetUp comes first because the updates change rows it has stored. The four movements
    // take the numbers 1 to 4, so tests that add their own must start from 5.
    void SetUp() override
    {
        InventarioTest::SetUp();
        Exec(QStringLiteral("UPDATE MODELLI SET TIPO = 'Fattura', CAUSALE = 'VEN' WHERE CODICE = 'FT'"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET DETTAGLI = 'N', CONFEZIONE = 1"));
        // Has to follow the update above, which sets every package to 1. The package of 0 on
        // article 103 is what keeps its row from being delivered when nothing is selected.
        Exec(QStringLiteral("UPDATE ARTICOLI SET CONFEZIONE = 0 WHERE COD_ART = 103"));
        // The same VAT code for each department makes the scanned rows predictable: code 4 in
        // Cod_Iva, and "Iva 22%" on the printed list.
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 4"));
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FT"));
        Movimento(1, 2.5, 100, QStringLiteral("VEN"));
        Movimento(2, 3, 101, QStringLiteral("VEN"));
        Movimento(3, 5, 102, QStringLiteral("ACQ"), 8);
        Movimento(4, 2, 103, QStringLiteral("INC"));
        // The model rows were changed by direct SQL, so the dataset has to read them again before
        // a document form uses them.
        m_dati->Modelli->Refresh();
        warehouse::RegisterWarehouseReports();
        // The document form opens the scan window through this hook. Without it Ctrl+R and the
        // menu entry would have no window to open, and Finestra would return null.
        documents::Richiami::Inventario = [](TFDocumenti &documento, const QString &modalita) {
            warehouse::ApriInventario(documento, modalita);
        };
        m_owner = std::make_unique<QWidget>();
    }
    // The hook is static and would outlive the test, so it is cleared. The owner is then destroyed
    // together with the windows still parented to it, before the base class takes down the data
    // they work on.
    void TearDown() override
    {
        documents::Richiami::Inventario = {};
        m_owner.reset();
        InventarioTest::TearDown();
    }
    // Stores one document with one movement, both keyed by numero, which must be unused. An ACQ
    // goes to supplier 20 and any other causale to customer 10. The unit price matters only where
    // a test looks at the last cost.
    void Movimento(int numero, double quantita, int articolo, const QString &causale, double unitario = 0)
    {
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = numero,
                     .serieprima = numero,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : 10,
                     .numDoc = numero,
                     .data = QDate(2026, 1, 10)});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = unitario});
    }
    // Returns one string per row, with the columns separated by a blank. An empty or null value
    // still takes its place, so an expected row can hold two blanks in a row or end with one.
    // Numbers come out with a decimal point, unlike those of Righe.
    QStringList Carrello(const char *colonne)
    {
        QStringList righe;
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("select %1 from Carrello order by Id_Art").arg(QLatin1String(colonne)));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            righe << r.join(QLatin1Char(' '));
        }
        return righe;
    }
    // Opens a document form and gives its header customer 10, posted before any line is added. The
    // caller deletes the form, which also deletes a scan window opened from it.
    TFDocumenti *Documento()
    {
        auto *form = new TFDocumenti(m_owner.get());
        form->show();
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(10);
        t->Post();
        return form;
    }
    // Opens the scan window from the document form as a user does: Ctrl+R ("Richiama Negativi")
    // or the menu entry "Importa Giacenze".
    static TFInventario *Finestra(TFDocumenti &documento, const QString &modalita)
    {
        // A key shortcut works only in the active window, so the document is activated before
        // Ctrl+R is sent.
        if (modalita == QLatin1String("Documenti")) {
            EXPECT_TRUE(test::Activated(&documento));
            QTest::keyClick(&documento, Qt::Key_R, Qt::ControlModifier);
        } else {
            // The entry is found by its text. If no action matches, nothing is triggered and the
            // search below finds no window, so callers check the result for null.
            for (QAction *a : documento.findChildren<QAction *>())
                if (a->text() == QLatin1String("Importa Giacenze")) {
                    EXPECT_TRUE(a->isEnabled());
                    a->trigger();
                }
        }
        QApplication::processEvents();
        // The scan window is looked up among the children of the document, which is also why
        // deleting the document removes it.
        return documento.findChild<TFInventario *>();
    }
    // The document's lines as "article colli x confezione unitario deposit".
    static QStringList Righe(TFDocumenti &form)
    {
        QStringList righe;
        db::Table &mov = *form.Righe();
        // Walks the form's own table, so its current record is moved to the end. Call this when
        // the test no longer depends on the current line.
        for (mov.First(); !mov.Eof(); mov.Next()) {
            QStringList r;
            for (const char *campo :
                 {"CodiceArticolo", "Interno", "Prodotto", "Colli", "Confezione", "UnitarioIE", "Magazzino"})
                r << mov.FieldByName(QLatin1String(campo)).AsString();
            righe << r.join(QLatin1Char(' '));
        }
        // The lines are sorted as text, so the comparison does not depend on the order in which
        // they were added.
        righe.sort();
        return righe;
    }
    // Makes the article the current record of the dataset and returns its row. The move is a side
    // effect that the later steps of a test can see.
    static int Riga(ui::DBGrid &grid, db::Dataset &ds, const QString &idArt)
    {
        ds.Locate(QStringLiteral("Id_Art"), idArt);
        Q_UNUSED(grid);
        return ds.CurrentRow();
    }
    // Types a value into a cell as a user would. The first key opens an editor that takes the
    // focus, so the closing Tab goes to whatever widget has the focus then, and to the grid only
    // if there is none.
    static void Scrivi(ui::DBGrid &grid, int riga, int colonna, const QString &testo)
    {
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(riga, colonna));
        QTest::keyClicks(&grid, testo);
        // Tab leaves the count written; Return would deliver at once ("&Consegna").
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid,
                        Qt::Key_Tab);
    }
    // Turns a list into one std::string, so that a failed comparison prints both sides as readable
    // text.
    static std::string T(const QStringList &l) { return l.join(QLatin1Char('|')).toStdString(); }

    // Parent of the windows a test opens. TearDown resets it explicitly, since as a member it
    // would otherwise live on until after the base TearDown.
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(RilevazioneTest, ScansListNegativeStockAndDepositStock)
{
    QList<int> visti;
    // The callback reports 1 to 4 because all four articles are examined, while the return value
    // counts only the two that are below zero.
    EXPECT_EQ(warehouse::RilevaNegativi(*m_dati, [&](int esaminati, int) { visti << esaminati; }), 2);
    EXPECT_EQ(visti, (QList<int>{1, 2, 3, 4}));
    // The article's code stands in both NumDoc and CodiceArticolo, and its product code in both
    // SerieMag and CodiceProdotto. The blank at the end of each row is the empty Consegnato:
    // nothing has been counted yet.
    EXPECT_EQ(
        T(Carrello("NumDoc, SerieMag, CodiceArticolo, CodiceProdotto, Id_Art, Descriz, Id_For, Cod_Iva, "
                   "Quantita, Consegnato")),
        T({QStringLiteral("100 500 100 500 A100 Vite V-100 4 -2.5 "),
           QStringLiteral("101 501 101 501 A101 Dado D-101 4 -3 ")}));
    // Positive stock in deposit 1, the package in Consegnato; articles without codes list 0 and "".
    EXPECT_EQ(warehouse::RilevaDeposito(*m_dati, 1, 99999), 2);
    // The negative rows of the scan before are gone, so each scan refills Carrello. The two blanks
    // after A102 stand for the empty supplier code.
    EXPECT_EQ(T(Carrello("SerieMag, CodiceProdotto, Id_Art, Id_For, Quantita, Consegnato")),
              T({QStringLiteral("0 0 A102  5 1"), QStringLiteral("0 0 A103  2 0")}));
    // The last argument limits how many articles are listed: with 1 the scan stops after A102,
    // although A103 has stock too.
    EXPECT_EQ(warehouse::RilevaDeposito(*m_dati, 1, 1), 1);
    EXPECT_EQ(T(Carrello("Id_Art")), T({QStringLiteral("A102")}));
    // Deposit 2 holds nothing, which gives 0 and not an error.
    EXPECT_EQ(warehouse::RilevaDeposito(*m_dati, 2, 99999), 0);
}

TEST_F(RilevazioneTest, RowsToDeliverAndTheirQuantities)
{
    const struct {
        QList<int> selezionate;
        QList<double> consegnato;
        QList<int> attese;
    } casi[] = {
        {{}, {0, 4, 0}, {1}},        // only counted rows
        {{}, {0, 0, 0}, {}},         // nothing counted, nothing chosen: nothing
        {{2, 0}, {0, 4, 0}, {2, 0}}, // the chosen rows win
    };
    // Chosen rows come back in the order given, {2, 0}, and their counts do not matter: row 0 is
    // delivered although its count is 0. Without a choice, a row needs a count other than 0.
    for (const auto &c : casi)
        EXPECT_EQ(warehouse::RigheDaConsegnare(c.selezionate, c.consegnato), c.attese);
    // For a document the quantity is the count less the stock: 4 - (-2.5) = 6.5 brings -2.5 up to
    // the counted 4, and 0 - (-3) = 3 brings -3 back to zero.
    EXPECT_DOUBLE_EQ(warehouse::QuantitaConsegna(QStringLiteral("Documenti"), 4, -2.5), 6.5);
    EXPECT_DOUBLE_EQ(warehouse::QuantitaConsegna(QStringLiteral("Documenti"), 0, -3), 3);
    // In the survey the stock itself is delivered. The package of 1 only marks the row as
    // deliverable and is not subtracted, so the result is 5.
    EXPECT_DOUBLE_EQ(warehouse::QuantitaConsegna(QStringLiteral("Giacenze"), 1, 5), 5);
}

TEST_F(RilevazioneTest, CountedStockComesIntoTheDocument)
{
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Documenti"));
    ASSERT_NE(finestra, nullptr);
    // The pointer turns null when the window is destroyed, which lets the test check that it is
    // gone without touching freed memory.
    QPointer<TFInventario> guardia(finestra);
    EXPECT_EQ(finestra->windowTitle(), QStringLiteral("Rilevazione articoli con giacenza negativa"));
    // In this mode the scan runs as the window opens, so the rows are there and delivery is
    // enabled without pressing "Avvia".
    EXPECT_TRUE(finestra->Consegna->isEnabled());
    ASSERT_EQ(finestra->Query1->RecordCount(), 2);
    // The count column is the second: 4 counted for "Vite" at -2.5.
    Scrivi(*finestra->DBGrid1, Riga(*finestra->DBGrid1, *finestra->Query1, QStringLiteral("A100")), 1,
           QStringLiteral("4"));
    // Chosen rows win over counted ones, so the selection is cleared to make sure it is the count
    // of 4 that picks the row.
    finestra->DBGrid1->clearSelection();
    QTest::mouseClick(finestra->Consegna, Qt::LeftButton);
    QApplication::processEvents();
    // processEvents() may leave deferred deletions waiting, so they are sent explicitly before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guardia.isNull());
    // One package of 6,5, which is 4 - (-2.5), with price 0 and deposit 0: this mode brings in
    // neither a cost nor a deposit.
    EXPECT_EQ(T(Righe(*documento)), T({QStringLiteral("100 A100 V-100 1 6,5 0 0")}));
    // Delivery brings the user back to the page with the lines and turns on the recalculation.
    EXPECT_EQ(documento->PageControl1->currentWidget(), documento->TabDistinta);
    EXPECT_TRUE(documento->CheckCalcolo->isChecked());

    // "Dado" selected without a count goes back to zero.
    finestra = Finestra(*documento, QStringLiteral("Documenti"));
    ASSERT_NE(finestra, nullptr);
    const int dado = Riga(*finestra->DBGrid1, *finestra->Query1, QStringLiteral("A101"));
    // ClearAndSelect drops any other selected row, and Rows takes the whole line, so "Dado" is the
    // only choice. Its count is still empty and is taken as 0.
    finestra->DBGrid1->selectionModel()->select(finestra->DBGrid1->model()->index(dado, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    QTest::mouseClick(finestra->Consegna, Qt::LeftButton);
    // The line of the first delivery is still there, so the second one adds to the document and
    // does not replace its lines.
    EXPECT_EQ(T(Righe(*documento)),
              T({QStringLiteral("100 A100 V-100 1 6,5 0 0"), QStringLiteral("101 A101 D-101 1 3 0 0")}));
    // The document was created by the test, so the test deletes it, before the owner and the data
    // go in TearDown.
    delete documento;
}

// Return after a count typed in the list delivers as "&Consegna" does.
TEST_F(RilevazioneTest, ReturnAfterACountDeliversIt)
{
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Documenti"));
    ASSERT_NE(finestra, nullptr);
    QPointer<TFInventario> guardia(finestra);
    ui::DBGrid &grid = *finestra->DBGrid1;
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(Riga(grid, *finestra->Query1, QStringLiteral("A100")), 1));
    // Making a cell current can also select its row. With the selection cleared, only the typed
    // count can bring the row into the document.
    grid.clearSelection();
    QTest::keyClicks(&grid, QStringLiteral("4"));
    // The key goes to the open editor, as for a user who is still typing. The 4 must be stored
    // before the delivery reads it; otherwise the line would show 2,5 and not 6,5.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid,
                    Qt::Key_Return);
    QApplication::processEvents();
    // The window closes from within the handling of the key, so its deletion may still be pending
    // and is carried out here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guardia.isNull());
    EXPECT_EQ(T(Righe(*documento)), T({QStringLiteral("100 A100 V-100 1 6,5 0 0")}));
    delete documento;
}

TEST_F(RilevazioneTest, NothingCountedDeliversNothingAndTheMainWindowsListDeliversNever)
{
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Documenti"));
    ASSERT_NE(finestra, nullptr);
    // With no row selected and no count typed there is nothing to choose from, so the click adds
    // no line to the document.
    finestra->DBGrid1->clearSelection();
    QTest::mouseClick(finestra->Consegna, Qt::LeftButton);
    EXPECT_TRUE(Righe(*documento).isEmpty());
    delete documento;

    // Created without a document behind it, as from the main window. It therefore has to be told
    // to scan through Analizza().
    auto *standard = new TFInventario(m_owner.get());
    QPointer<TFInventario> guardia(standard);
    standard->show();
    standard->Analizza();
    EXPECT_FALSE(standard->Consegna->isEnabled());
    // Calls the handler directly, since a click on a disabled button would do nothing. The window
    // stays open and the rows in Carrello are unchanged, so the handler itself refuses, not just
    // the button.
    standard->ConsegnaClick();
    EXPECT_FALSE(guardia.isNull());
    EXPECT_EQ(T(Carrello("Id_Art, Quantita")), T({QStringLiteral("A100 -2.5"), QStringLiteral("A101 -3")}));

    // A click on the "Giacenza" title orders by stock; Ctrl+F opens the current article's card.
    QHeaderView *titoli = standard->DBGrid1->horizontalHeader();
    // Aims at the middle of the second title. The position is that of the visible area, so it
    // stays right if the grid is scrolled sideways.
    QTest::mouseClick(
        titoli->viewport(), Qt::LeftButton, {},
        QPoint(titoli->sectionViewportPosition(1) + titoli->sectionSize(1) / 2, titoli->height() / 2));
    standard->Query1->First();
    // In ascending order -3 comes before -2.5, so A101 is now first; by article code it would have
    // been A100.
    EXPECT_EQ(standard->Query1->FieldByName(QStringLiteral("Id_Art")).AsString(), QStringLiteral("A101"));
    int scheda = 0;
    QString titolo;
    // Replaces the opening of the article's card with a recorder that keeps the code and the
    // title. It holds references to local variables, so it is removed as soon as the key has been
    // handled.
    app::ApertureArticolo::InfoArticolo = [&](QWidget *, int codArt, const QString &didascalia) {
        scheda = codArt;
        titolo = didascalia;
    };
    ASSERT_TRUE(test::Activated(standard));
    QTest::keyClick(standard->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    app::ApertureArticolo::InfoArticolo = {};
    // The card belongs to the current record, which First() left on A101 after the sort.
    EXPECT_EQ(scheda, 101);
    EXPECT_EQ(titolo, QStringLiteral("Dado"));
    standard->close();
}

TEST_F(RilevazioneTest, SurveyedStockComesWithTheLastCostAndTheDeposit)
{
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Giacenze"));
    ASSERT_NE(finestra, nullptr);
    EXPECT_EQ(finestra->windowTitle(), QStringLiteral("Rilevazione Giacenze"));
    // Unlike the negative scan, the survey waits for a deposit to be chosen and started, so there
    // is nothing to deliver yet.
    EXPECT_FALSE(finestra->Consegna->isEnabled());
    EXPECT_FALSE(finestra->GroupRicerca->isVisible());
    finestra->DBLookupComboBox1->SetKeyValue(1);
    QTest::mouseClick(finestra->Avvia, Qt::LeftButton);
    // Once the scan has run, "Avvia" is disabled and delivery becomes available.
    EXPECT_FALSE(finestra->Avvia->isEnabled());
    EXPECT_EQ(finestra->Contatore->text(), QStringLiteral("2"));
    ASSERT_TRUE(finestra->Consegna->isEnabled());
    // A selected row would be delivered whatever its package is. With none selected, only rows
    // with a package other than 0 go through, which leaves out "Trasporto".
    finestra->DBGrid1->clearSelection();
    // "Trasporto" has a package of 0: listed, not delivered.
    QTest::mouseClick(finestra->Consegna, Qt::LeftButton);
    // Article 102 has no supplier code, hence the two blanks. Then come 1 package of 5, the cost 8
    // of its purchase, and deposit 1, the one surveyed.
    EXPECT_EQ(T(Righe(*documento)), T({QStringLiteral("102 A102  1 5 8 1")}));
    delete documento;
}

// "Max" typed over its 99999: the scan stops at that many articles.
TEST_F(RilevazioneTest, MaxTypedInTheWindowLimitsTheDepositScan)
{
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Giacenze"));
    ASSERT_NE(finestra, nullptr);
    finestra->DBLookupComboBox1->SetKeyValue(1);
    finestra->SpinEdit1->setFocus();
    // Selects the whole number first, so that the typed 1 replaces 99999 and does not extend it.
    QTest::keyClick(finestra->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(finestra->SpinEdit1, QStringLiteral("1"));
    // Leaving the field makes the spin box take the typed text as its value, before the scan reads
    // it.
    QTest::keyClick(finestra->SpinEdit1, Qt::Key_Tab);
    EXPECT_EQ(finestra->SpinEdit1->value(), 1);
    QTest::mouseClick(finestra->Avvia, Qt::LeftButton);
    EXPECT_EQ(finestra->Contatore->text(), QStringLiteral("1"));
    // Two articles have stock in deposit 1. The limit of 1 keeps the first, A102, and the counter
    // in the window shows the same number.
    EXPECT_EQ(T(Carrello("Id_Art")), T({QStringLiteral("A102")}));
    delete documento;
}

TEST_F(RilevazioneTest, FailingLineKeepsTheLinesBeforeItAndRecomputes)
{
    // Article 103 had 2 in stock and sells 4, which makes it a third negative row, sorted after
    // A100 and A101.
    Movimento(5, 4, 103, QStringLiteral("VEN")); // 103: -2
    TFDocumenti *documento = Documento();
    TFInventario *finestra = Finestra(*documento, QStringLiteral("Documenti"));
    ASSERT_NE(finestra, nullptr);
    ASSERT_EQ(finestra->Query1->RecordCount(), 3);
    QPointer<TFInventario> guardia(finestra);
    // The third row's description is longer than a line holds: its line cannot be written.
    m_dati->Database3->ExecSQL(QStringLiteral("update Carrello set Descriz = ? where Id_Art = 'A103'"),
                               {QString(300, QLatin1Char('x'))});
    // The description was changed behind the window's back by direct SQL, so its query is read
    // again to hand the long text to the delivery.
    finestra->Query1->Refresh();
    // All three rows are chosen, so the two good ones are written before the third fails.
    finestra->DBGrid1->selectAll();
    ui::DialogScript script;
    script.Answer(ui::mrOk);
    QTest::mouseClick(finestra->Consegna, Qt::LeftButton);
    EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
              QStringLiteral("Errore durante la creazione del documento. Operazione Annullata"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window closes after the error too, just as after a delivery that went through.
    EXPECT_TRUE(guardia.isNull());
    // The two lines already written stay in the document. Without counts they carry the full
    // shortfall, 2,5 and 3.
    EXPECT_EQ(T(Righe(*documento)),
              T({QStringLiteral("100 A100 V-100 1 2,5 0 0"), QStringLiteral("101 A101 D-101 1 3 0 0")}));
    // The recalculation is turned on even after the failure, so the totals take in the lines that
    // were kept.
    EXPECT_TRUE(documento->CheckCalcolo->isChecked());
    delete documento;
}

TEST_F(RilevazioneTest, NegativeStockListPrints)
{
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    auto *finestra = new TFInventario(m_owner.get());
    finestra->show();
    // The list prints what the scan has found, so the scan has to run before the print is asked
    // for.
    finestra->Analizza();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("69.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        // Set before the shortcut is pressed, because the modal dialog holds up the test until the
        // driver has dealt with it.
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::keyClick(finestra, Qt::Key_S, Qt::ControlModifier);
        // Nothing pending means the dialog really opened; without this check a shortcut that did
        // nothing would be noticed only later, by the missing PDF.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepGia")});
        EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    }
    // The whole page is compared, so an extra line or a changed order also fails. The date is
    // built at run time because the report prints the current day.
    EXPECT_EQ(TestoPdf(pdf).toStdString(),
              QString(QStringLiteral("Ferramenta Rossi\n"
                                     "Articoli con Giacenza < 0\n"
                                     "Codice Descrizione Articolo Conf. Iva Giacenza Prodotto\n"
                                     "A100 Vite 1,00 Iva 22% -2,50 V-100\n"
                                     "A101 Dado 1,00 Iva 22% -3,00 D-101\n"
                                     "Data ") +
                      QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral(" Pagina 1"))
                  .toStdString());
    finestra->close();
}

TEST_F(RilevazioneTest, CountSheetOfADocument)
{
    // Document 50 holds a line of "Vite" (code 500) and one of "Dado" (code 501); the last
    // inventory load of "Vite" was on 5 January.
    Registra(Doc{.protocollo = 50, .serieprima = 50, .numDoc = 7, .data = QDate(2026, 2, 1)});
    Registra(Mov{.seriemag = 50, .serieprima = 50, .codArt = 100, .confezione = 1});
    Registra(Mov{.seriemag = 51, .serieprima = 50, .codArt = 101, .confezione = 1});
    Registra(Doc{.protocollo = 51, .serieprima = 51, .numDoc = 8, .data = QDate(2026, 1, 5)});
    Registra(Mov{
        .seriemag = 52, .serieprima = 51, .codArt = 100, .idMag = QStringLiteral("INC"), .confezione = 9});
    // Sets the product codes on the movements already stored: 100 + 400 = 500 and 101 + 400 = 501.
    // It must come after the last movement is registered, or later rows would be left without one.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = CODICEARTICOLO + 400"));
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    db::Query ricerca(m_dati->Database2);
    ricerca.SetSQL(QStringLiteral(
        "select f.serieprima, f.tipodoc, f.numdoc, f.serie, f.datadoc, c.nominativo from fatture f "
        "join clienti c on c.cod_cli = f.codice where f.serieprima = 50"));
    // The query stays open on the single row of document 50, since the report reads the document
    // from this dataset.
    ricerca.Open();
    // Builds the report anew at each call, so it picks up settings changed in between. The owner
    // is declared before the job and therefore outlives it.
    const auto stampa = [&] {
        app::ReportContext contesto;
        QObject owner;
        contesto.owner = &owner;
        contesto.dataset = &ricerca;
        const app::ReportJob job = app::OpenReport(70, contesto);
        return TestoStampato(rep::Prepare(*job.report)).toStdString();
    };
    // Stock of "Vite": 9 loaded, 2.5 and 1 sold; of "Dado": 3 and 1 sold.
    EXPECT_EQ(stampa(), QStringLiteral("Ferramenta Rossi\n"
                                       "Modulo Rilevazione Inventario\n"
                                       "Riferimento documento Fattura n.7A del 01/02/2026 di Bianchi Mario\n"
                                       "Codice Descrizione Articolo Inventario Rilevazione Giacenza\n"
                                       "A100 Vite 05/01/2026 5,50\n"
                                       "A101 Dado -4,00\n"
                                       "Pagina 1")
                            .toStdString());
    // Through the print manager: the document's key and its reference line.
    {
        app::ReportContext contesto;
        QObject owner;
        contesto.owner = &owner;
        // No dataset this time: the document is given by its key, and the reference line is
        // printed exactly as passed, without the date and the holder.
        contesto.seriePrimaDocumento = 50;
        contesto.riferimento = QStringLiteral("Fattura n.7A");
        const app::ReportJob job = app::OpenReport(70, contesto);
        EXPECT_TRUE(TestoStampato(rep::Prepare(*job.report))
                        .contains(QStringLiteral("Riferimento documento Fattura n.7A\n")));
    }
    // From the document search through the print manager: the key and the holder's name.
    {
        TQRDialog dialogo(nullptr);
        // The name is set on the dialog, which is passed as the owner. With no reference line
        // given, the report composes the full one with number, date and holder.
        dialogo.IntestatarioDocumento = QStringLiteral("Bianchi Mario");
        app::ReportContext contesto;
        contesto.owner = &dialogo;
        contesto.seriePrimaDocumento = 50;
        const app::ReportJob job = app::OpenReport(70, contesto);
        EXPECT_TRUE(TestoStampato(rep::Prepare(*job.report))
                        .contains(QStringLiteral(
                            "Riferimento documento Fattura n.7A del 01/02/2026 di Bianchi Mario\nCodice")));
    }
    // The same previewed from the print manager.
    {
        QWidget ricercaDocumenti;
        ricercaDocumenti.show();
        // The callback fills in the dialog's fields before the preview is made, as the document
        // search would, so the report knows which document to print.
        const Previewed anteprima = PreviewThroughManager(&ricercaDocumenti, 70, [](TQRDialog &d) {
            d.SeriePrimaDocumento = 50;
            d.IntestatarioDocumento = QStringLiteral("Bianchi Mario");
        });
        EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepInv")});
        EXPECT_EQ(anteprima.pages, 1);
    }
    // With this setting on, the same sheet gains a last column with the product code. The stock
    // figures must not change: 9 - 2.5 - 1 = 5,50 and -3 - 1 = -4,00.
    Setting(QStringLiteral("GESTIONEAVANZATACODICI"), QStringLiteral("S"));
    EXPECT_EQ(stampa(),
              QStringLiteral("Ferramenta Rossi\n"
                             "Modulo Rilevazione Inventario\n"
                             "Riferimento documento Fattura n.7A del 01/02/2026 di Bianchi Mario\n"
                             "Codice Descrizione Articolo Inventario Rilevazione Giacenza Prodotto\n"
                             "A100 Vite 05/01/2026 5,50 V-100\n"
                             "A101 Dado -4,00 D-101\n"
                             "Pagina 1")
                  .toStdString());
}

} // namespace
} // namespace test
