// The article information window driven as a user does: the stock per deposit and its zeroing,
// the sales per period and their chart, the purchase documents and the grids' Tab cycle.

#include "warehouse/InventarioFixture.h"

#include "app/Session.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/LookupBox.h"
#include "support/ActiveWindow.h"
#include "warehouse/GiacenzeForm.h"
#include "warehouse/Grafico.h"
#include "warehouse/Info.h"
#include "warehouse/RArticolo.h"
#include "warehouse/RegistraInventario.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace test {
namespace {

// Drives the article information window through real clicks and key presses, then checks both what
// the grids show and what reached the database. A test first posts sales and purchases with
// Vendita and Acquisto, and only then calls Apri, because the window shows the stock and sales it
// read on opening. Clicca moves the current row, on which the zeroing command depends, and Cella
// reads back the formatted text. Dialog answers and handlers for modal windows must be set up
// before the key or click that opens them, since that call returns only after the dialog has
// closed.
class InfoTest : public InventarioTest {
protected:
    // CodArt is set before show() so that the window opens on the article. The activation check
    // matters because the key and focus tests need an active window; being an EXPECT, it records a
    // failure but still returns the form.
    std::unique_ptr<TFInfo> Apri(int codArt, const QString &titolo = QStringLiteral("Vite"))
    {
        auto form = std::make_unique<TFInfo>(nullptr);
        form->CodArt = codArt;
        form->setWindowTitle(titolo);
        form->show();
        EXPECT_TRUE(test::Activated(form.get()));
        QApplication::processEvents();
        return form;
    }
    // The ASSERT leaves only this helper: when the cell is not visible nothing is clicked, the
    // failure is recorded and the calling test goes on. A double click is sent as a single click
    // followed by the double click, so the row is current by then.
    static void Clicca(ui::DBGrid *grid, int riga, int colonna = 0, bool doppio = false)
    {
        const QRect cella = grid->visualRect(grid->model()->index(riga, colonna));
        ASSERT_FALSE(cella.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cella.center());
        if (doppio) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cella.center());
    }
    // Reads the display text, so expected values are written as the grid formats them, for example
    // "-3,00" with a decimal comma.
    static QString Cella(ui::DBGrid *grid, int riga, int colonna)
    {
        return grid->model()->data(grid->model()->index(riga, colonna)).toString().trimmed();
    }
    // The one number serves as protocol, document key, line key and document number, so it must
    // differ for each document within a test and stay below 1000, where the fixture puts the
    // counters. The unit price is fixed at 10, which makes a sale of 3 worth 30.
    void Vendita(int numero, const QDate &data, double quantita, int deposito = 1, int articolo = 100)
    {
        Registra(Doc{.protocollo = numero, .serieprima = numero, .numDoc = numero, .data = data});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .confezione = quantita,
                     .unitario = 10,
                     .magazzino = deposito});
    }
    // Shares its numbering with Vendita, so the two must not be given the same number in one test.
    // The line uses causale "ACQ" and raises the stock of the deposit, where a sale lowers it.
    void Acquisto(int numero, const QDate &data, double quantita, int deposito = 1, int articolo = 100)
    {
        Registra(Doc{.protocollo = numero,
                     .serieprima = numero,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ddt"),
                     .documento = QStringLiteral("DF"),
                     .numDoc = numero,
                     .data = data});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .idMag = QStringLiteral("ACQ"),
                     .confezione = quantita,
                     .unitario = 4,
                     .magazzino = deposito});
    }
};

TEST_F(InfoTest, F10ZeroesTheNegativeDepositOfTheCurrentRowOnly)
{
    // Deposit 1 ends at +5 and deposit 2 at -3, giving one row where zeroing is refused and one
    // where it is allowed.
    Acquisto(1, QDate(2026, 2, 2), 5, 1);
    Vendita(2, QDate(2026, 2, 3), 3, 2);
    auto form = Apri(100);
    EXPECT_EQ(form->LabelCodice->text(), QStringLiteral("A100"));
    ASSERT_EQ(form->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(Cella(form->DBGrid1, 1, 1), QStringLiteral("Filiale"));
    EXPECT_EQ(Cella(form->DBGrid1, 1, 2), QStringLiteral("-3,00"));

    // A row with stock keeps the command off: F10 asks nothing.
    Clicca(form->DBGrid1, 0);
    EXPECT_FALSE(form->AzzeraGiacenza1->isEnabled());
    {
        ui::DialogScript script;
        QTest::keyClick(form->DBGrid1, Qt::Key_F10);
        EXPECT_TRUE(script.Texts().isEmpty());
    }
    // So does a profile that locks the article master data.
    app::CurrentSession().flags.bloccoAnagraficaArticoli = true;
    Clicca(form->DBGrid1, 1);
    EXPECT_FALSE(form->AzzeraGiacenza1->isEnabled());
    app::CurrentSession().flags.bloccoAnagraficaArticoli = false;
    // Row 1 was already current when the flag was cleared. Leaving it and coming back gives the
    // window a row change on which to work out the command's state again.
    Clicca(form->DBGrid1, 0);
    Clicca(form->DBGrid1, 1);
    ASSERT_TRUE(form->AzzeraGiacenza1->isEnabled());

    // Answering No leaves everything as it was.
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        QTest::keyClick(form->DBGrid1, Qt::Key_F10);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?")});
    }
    // Just the purchase and the sale are registered; a zeroing would have added a third row.
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 2);

    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::keyClick(form->DBGrid1, Qt::Key_F10);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?")});
    // One package of 3 loaded with "INC" brings -3 back to 0. Product 500 is the code row the
    // fixture gives article 100.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"),
                    QStringLiteral("ID_MAG = 'INC' AND MAGAZZINO = 2 AND COLLI = 1 AND CONFEZIONE = 3 AND "
                                   "CODICEARTICOLO = 100 AND CODICEPRODOTTO = 500 AND CALCOLA = 'S'")),
              1);
    // The fixture starts the "Inventari" series at 0, so the first inventory document takes number
    // 1.
    EXPECT_EQ(
        Count(QStringLiteral("FATTURE"),
              QStringLiteral("DOCUMENTO = 'IN' AND NUMDOC = 1 AND CAST(DATADOC AS DATE) = CURRENT_DATE")),
        1);
    // The grid was read again: the deposit shows 0 and the command is off.
    EXPECT_EQ(Cella(form->DBGrid1, 1, 2), QStringLiteral("0,00"));
    // Deposit 1 keeps its 5: the zeroing touched only the current row's deposit.
    EXPECT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("5,00"));
    EXPECT_FALSE(form->AzzeraGiacenza1->isEnabled());
}

// What another workstation posts after the grid was read counts: the zeroing posts the stock it
// reads inside its own transaction, and one already zeroed is not zeroed again.
TEST_F(InfoTest, F10ZeroesTheStockAsItIsWhenPostedNotAsTheGridShowedIt)
{
    Vendita(1, QDate(2026, 2, 3), 3, 1);
    auto form = Apri(100);
    Clicca(form->DBGrid1, 0);
    ASSERT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("-3,00"));
    ASSERT_TRUE(form->AzzeraGiacenza1->isEnabled());
    // Meanwhile two more sold elsewhere.
    Vendita(2, QDate(2026, 2, 4), 2, 1);
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_F10);
        EXPECT_EQ(script.Texts().size(), 1);
    }
    // The grid showed -3, but the 2 sold afterwards made it -5, so the line posted is 5 and not 3.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("ID_MAG = 'INC' AND CONFEZIONE = 5")), 1);
    EXPECT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("0,00"));

    // A grid still showing -3 while another workstation zeroed the deposit: nothing is posted.
    Vendita(3, QDate(2026, 2, 5), 3, 1);
    // The deposit stood at 0 after the first zeroing, so the new sale of 3 makes it -3 again, and
    // a new window is opened to read it.
    form = Apri(100);
    Clicca(form->DBGrid1, 0);
    ASSERT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("-3,00"));
    // Sets the stock straight in the table, without a movement, so that the open grid goes stale
    // while the inventory documents stay as they were.
    Exec(QStringLiteral("UPDATE GIACENZE SET GIACENZA = 0 WHERE CODICEARTICOLO = 100 AND DEPOSITO = 1"));
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::keyClick(form->DBGrid1, Qt::Key_F10);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?"),
                           warehouse::GiacenzaGiaAzzerata}));
    // The single document is the one from the first half of the test, and the series counter still
    // at 1 shows that the refused attempt used up no number.
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 1);
    // The grid is read again after a refusal too, so the stale -3 gives way to the real 0.
    EXPECT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("0,00"));
}

// The fixture gives article 102 no row in LISTFOR, so the zeroing has no product code to put on
// its line.
TEST_F(InfoTest, ArticleWithoutCodeRowIsRefusedBeforeAnyNumberIsTaken)
{
    Vendita(1, QDate(2026, 2, 3), 4, 1, 102);
    // Kept for comparison after the attempt: a refusal that came after numbering would leave the
    // protocol counter moved on and a gap in the sequence.
    const int protocollo = Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt();
    auto form = Apri(102, QStringLiteral("Escluso"));
    Clicca(form->DBGrid1, 0);
    ASSERT_TRUE(form->AzzeraGiacenza1->isEnabled());
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::keyClick(form->DBGrid1, Qt::Key_F10);
    EXPECT_EQ(script.Texts(),
              (QStringList{QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?"),
                           warehouse::SenzaCodiceFornitore}));
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT PROTOCOLLO FROM PUNTATORI")).toInt(), protocollo);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1);
}

// A trigger rejects the "INC" line, making the posting fail inside the database after the user has
// already said Yes.
TEST_F(InfoTest, FailedZeroingShowsTheWarningAndLeavesTheStock)
{
    Vendita(1, QDate(2026, 2, 3), 3, 1);
    Exec(QStringLiteral("CREATE EXCEPTION T_RIFIUTO 'riga rifiutata'"));
    // The condition on ID_MAG limits the rejection to the inventory load, so other movements could
    // still be inserted.
    Exec(QStringLiteral("CREATE TRIGGER T_RIFIUTA FOR MAGAZZINO BEFORE INSERT AS BEGIN "
                        "IF (NEW.ID_MAG = 'INC') THEN EXCEPTION T_RIFIUTO; END"));
    auto form = Apri(100);
    Clicca(form->DBGrid1, 0);
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::keyClick(form->DBGrid1, Qt::Key_F10);
    // An ASSERT, because the next checks read the second dialog by index. The first is the
    // confirmation question, the second the warning.
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown().at(1).text, warehouse::RegistrazioneAnnullata);
    EXPECT_EQ(script.Shown().at(1).type, ui::DialogType::Warning);
    // No document header is left behind without its line, so the posting is undone as a whole.
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 0);
    EXPECT_EQ(Cella(form->DBGrid1, 0, 2), QStringLiteral("-3,00"));
}

TEST_F(InfoTest, StoredStockReplacesTheShopDepositWithGiacenzaCed)
{
    Acquisto(1, QDate(2026, 2, 2), 5, 1);
    // The stored figure is expected only for a deposit with its PDV filled in, so deposit 1 gets
    // one here.
    Exec(QStringLiteral("UPDATE DEPOSITI SET PDV = '01' WHERE NUM_MAG = 1"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET GIACENZA = 42 WHERE COD_ART = 100"));
    // The row was changed by direct SQL, so the shared Articoli dataset has to be read again to
    // see the 42.
    m_dati->Articoli->Refresh();
    // With "N" the grid shows the 5 in the deposit, with "S" the 42 stored on the article. The
    // setting is written before each window opens.
    for (const auto &[ced, atteso] : {std::pair{"N", "5,00"}, std::pair{"S", "42,00"}}) {
        Setting(QStringLiteral("GIACENZACED"), QString::fromLatin1(ced));
        auto form = Apri(100);
        EXPECT_EQ(Cella(form->DBGrid1, 0, 2), QString::fromLatin1(atteso)) << ced;
    }
}

// The sales span two years and two deposits, so the same four documents check grouping by period,
// the running chart position and the deposit filter.
TEST_F(InfoTest, SalesRowsByWeekMonthAndYearWithTheWeekOffset)
{
    Setting(QStringLiteral("NRWEEK"), QStringLiteral("1"));
    Vendita(1, QDate(2026, 2, 2), 2);     // week 5
    Vendita(2, QDate(2026, 2, 4), 1);     // week 5
    Vendita(3, QDate(2025, 3, 10), 4);    // week 10
    Vendita(4, QDate(2025, 3, 11), 7, 2); // week 10, another deposit
    auto form = Apri(100);
    // The reference is used across every change of period, so it relies on the window reopening
    // this same query object rather than replacing it.
    db::Query &vendite = *form->Query3;
    vendite.First();
    // Week 5 plus the offset of 1 from NRWEEK gives 6, in the label as well.
    EXPECT_EQ(vendite[QStringLiteral("NRif")].AsInteger(), 6);
    EXPECT_EQ(vendite[QStringLiteral("Etichetta")].AsString(), QStringLiteral("2026/6"));
    // The axis runs on across years so that periods do not overlap: with sales starting in 2025,
    // week 6 of 2026 falls at 52 + 6 = 58.
    EXPECT_EQ(vendite[QStringLiteral("AsseX")].AsInteger(), 58);
    // The two sales of that week are summed, 2 + 1, and their average price stays at 10.
    EXPECT_DOUBLE_EQ(vendite[QStringLiteral("QNT")].AsFloat(), 3);
    EXPECT_DOUBLE_EQ(vendite[QStringLiteral("Medio")].AsFloat(), 10);
    EXPECT_EQ(form->DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sett."));

    QTest::mouseClick(form->Mensile, Qt::LeftButton);
    EXPECT_EQ(form->DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mese"));
    vendite.First();
    EXPECT_EQ(vendite[QStringLiteral("Etichetta")].AsString(), QStringLiteral("2026/2"));
    // By month the same rule gives 12 + 2 = 14.
    EXPECT_EQ(vendite[QStringLiteral("AsseX")].AsInteger(), 14);
    vendite.Next();
    // Rows run from the latest period back, so the next one is March 2025, where both deposits add
    // up: 4 + 7 = 11.
    EXPECT_DOUBLE_EQ(vendite[QStringLiteral("QNT")].AsFloat(), 11);

    QTest::mouseClick(form->Annuale, Qt::LeftButton);
    EXPECT_NE(form->DBGrid2->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mese"));
    vendite.First();
    EXPECT_EQ(vendite[QStringLiteral("Etichetta")].AsString(), QStringLiteral("2026"));
    // By year the position is the distance from the first year, so 2026 is 1.
    EXPECT_EQ(vendite[QStringLiteral("AsseX")].AsInteger(), 1);

    // One deposit, then back to all with Delete.
    form->DBLookupComboBox1->SetKeyValue(2);
    // The key was set from code, so the test calls the handler itself to apply the filter. Deposit
    // 2 has only the sale of 2025, hence a single yearly row.
    form->CambiaDeposito();
    EXPECT_EQ(form->DBGrid2->model()->rowCount(), 1);
    form->DBLookupComboBox1->setFocus();
    QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Delete);
    EXPECT_EQ(form->DBGrid2->model()->rowCount(), 2);
}

// A single period gives a message instead of a chart; with two, the points are checked for
// quantity and then for value.
TEST_F(InfoTest, ChartNeedsTwoSalesRowsAndPlotsTheChosenFigure)
{
    Vendita(1, QDate(2026, 2, 2), 2);
    auto form = Apri(100);
    {
        ui::DialogScript script;
        Clicca(form->DBGrid2, 0, 0, true);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Impossibile visualizzare il grafico richiesto.")});
    }
    // The old window goes first, and a new one is opened to read the second sale.
    form.reset();
    Vendita(2, QDate(2026, 2, 10), 3);
    form = Apri(100);
    ui::ModalDriver driver;
    QList<QPointF> quantita, valori;
    QString titolo;
    // The handler runs while the double click further down is still waiting, so it copies what it
    // needs into locals and must close the chart itself to let that call return.
    driver.Expect<TFGrafico>([&](TFGrafico &grafico) {
        titolo = grafico.windowTitle();
        quantita = grafico.Punti();
        grafico.ComboBox1->setCurrentIndex(1);
        // Qt emits activated only for a choice made by the user, so after setCurrentIndex the
        // signal is sent by hand.
        emit grafico.ComboBox1->activated(1);
        valori = grafico.Punti();
        QTest::mouseClick(grafico.Chiudi, Qt::LeftButton);
    });
    Clicca(form->DBGrid2, 0, 0, true);
    EXPECT_TRUE(driver.Errors().isEmpty());
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(titolo.startsWith(QStringLiteral("Grafico Vendite Vite ")));
    // All sales are in one year, so x is the plain week number, in ascending order. The values
    // below are quantity times price: 2 x 10 = 20 and 3 x 10 = 30.
    EXPECT_EQ(quantita, (QList<QPointF>{{5, 2}, {6, 3}}));
    EXPECT_EQ(valori, (QList<QPointF>{{5, 20}, {6, 30}}));
}

TEST_F(InfoTest, TabCyclesTheFourGridsBothWays)
{
    auto form = Apri(100);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    const QList<QWidget *> avanti{form->DBGrid2, form->DBGrid3, form->DBGrid4, form->DBGrid1};
    // Each key goes to whichever widget has the focus, so one wrong step also throws off those
    // after it. The last step wraps from the fourth grid to the first.
    for (QWidget *atteso : avanti) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), atteso);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid4);
    // Without the article form the price-list grid has nothing to show.
    EXPECT_EQ(form->DBGrid4->DataSet(), nullptr);

    // Enter on the stock opens the article's stock detail.
    ui::ModalDriver driver;
    int articolo = 0;
    // Copies the article the detail window was opened on, then rejects it so that the Return key
    // press can finish.
    driver.Expect<TFGiacenze>([&](TFGiacenze &giacenze) {
        articolo = giacenze.CodArt;
        giacenze.reject();
    });
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(articolo, 100);
}

// The two profile locks behave differently: bloccoTx refuses with a message, bloccoChiusura does
// nothing and says nothing.
TEST_F(InfoTest, PurchaseDoubleClickOpensTheDocumentOnTheArticleLineUnlessTheProfileForbids)
{
    Acquisto(1, QDate(2026, 2, 2), 5, 1);
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T' WHERE SERIEPRIMA = 1"));
    Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('DF', 'Ddt fornitore')"));
    auto form = Apri(100);
    ASSERT_EQ(form->DBGrid3->model()->rowCount(), 1);
    EXPECT_EQ(form->DBGrid3->toolTip(), QStringLiteral("Ddt n. 1 del 02/02/2026"));
    EXPECT_EQ(Cella(form->DBGrid3, 0, 2), QStringLiteral("Verdi Srl"));

    app::CurrentSession().flags.bloccoTx = true;
    {
        ui::DialogScript script;
        Clicca(form->DBGrid3, 0, 0, true);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral(
                      "Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.")});
    }
    app::CurrentSession().flags.bloccoTx = false;
    app::CurrentSession().flags.bloccoChiusura = true;
    {
        ui::DialogScript script;
        Clicca(form->DBGrid3, 0, 0, true);
        EXPECT_TRUE(script.Texts().isEmpty());
    }
    // Covers both refusals at once: neither attempt has created a document window.
    EXPECT_TRUE(form->findChildren<TFDocumenti *>().isEmpty());
    app::CurrentSession().flags.bloccoChiusura = false;
    Clicca(form->DBGrid3, 0, 0, true);
    // The document window is a child of this one and is not modal, so it can be looked up after
    // the double click returns.
    const auto documenti = form->findChildren<TFDocumenti *>();
    ASSERT_EQ(documenti.size(), 1);
    EXPECT_EQ(documenti.first()->SerieprimaDocumento, 1);
    // The document opens on the tab of its lines rather than on its first data.
    EXPECT_EQ(documenti.first()->PageControl1->currentWidget(), documenti.first()->TabDistinta);
}

TEST_F(InfoTest, ProfitabilityButtonOpensTheWindowOnTheArticle)
{
    // Dated 1 January of the current year, so the purchase falls in the year the window starts
    // from, whatever day the test runs.
    Acquisto(1, QDate(QDate::currentDate().year(), 1, 1), 5, 1);
    // A title different from the helper's default shows that the product label repeats the caption
    // of the calling window.
    auto form = Apri(100, QStringLiteral("Vite zincata"));
    ui::DialogScript script;
    ui::ModalDriver driver;
    QString prodotto;
    int righe = 0;
    QString anniDopo;
    driver.Expect<TReddArt>([&](TReddArt &r) {
        prodotto = r.Label28->text();
        righe = r.DBGrid2->model()->rowCount();
        // Another year typed recomputes both years' rows.
        r.SpinEdit1->selectAll();
        QTest::keyClicks(r.SpinEdit1, QString::number(QDate::currentDate().year() - 1));
        QTest::keyClick(r.SpinEdit1, Qt::Key_Tab);
        // The first grid holds the year before the chosen one and the second the chosen year, so
        // typing last year gives the pair "two years ago, last year".
        anniDopo = r.DBGrid1->model()->data(r.DBGrid1->model()->index(0, 0)).toString() + QLatin1Char(' ') +
                   r.DBGrid2->model()->data(r.DBGrid2->model()->index(0, 0)).toString();
        QTest::mouseClick(r.Dettaglio, Qt::LeftButton);
        EXPECT_EQ(r.Pannelli->currentIndex(), 1);
        QTest::mouseClick(r.Uscita, Qt::LeftButton);
    });
    QTest::mouseClick(form->Redditivita, Qt::LeftButton);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(prodotto, QStringLiteral("Vite zincata"));
    EXPECT_EQ(righe, 2);
    EXPECT_EQ(
        anniDopo,
        QStringLiteral("%1 %2").arg(QDate::currentDate().year() - 2).arg(QDate::currentDate().year() - 1));
    // The work table no longer holds the current year, so the second calculation replaced the rows
    // of the first instead of adding to them.
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT MAX(Anno) FROM ReddArt")).toInt(),
              QDate::currentDate().year() - 1);
    EXPECT_TRUE(script.Texts().isEmpty());
}

} // namespace
} // namespace test
