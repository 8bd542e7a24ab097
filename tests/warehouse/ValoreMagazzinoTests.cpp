// The stock value and the stock check: the quantities, costs and adjustments they write into
// Carrello, through their logic and through their windows with the selection dialog and the
// printed reports 82 and 109.

#include "warehouse/InventarioFixture.h"

#include "app/ReportRegistry.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"
#include "warehouse/ControlloGiacenze.h"
#include "warehouse/QRValore.h"
#include "warehouse/VGiacenze.h"
#include "warehouse/Valore.h"
#include "warehouse/ValoreMagazzino.h"
#include "warehouse/Warehouse.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Checks the stock valuation and the comparison of stock between two dates, first through their
// functions and then through their windows. Movimento registers the purchases and sales that make
// up the stock, and the job writes its result into the local table Carrello, which Righe reads
// back as short text lines. Carrello is shared state: a valuation replaces its rows, while the
// last-calculation mode works on the rows it finds, so the order of calls matters. The window
// tests open a form through Apri, which answers the selection dialog, then type with Scrivi and
// compare Carrello, the buttons and the text of the printed PDF.
class ValoreTest : public InventarioTest {
protected:
    void SetUp() override
    {
        // The base creates the articles, departments and supplier list rows that the updates here
        // and in the tests change.
        InventarioTest::SetUp();
        // What the selection dialog's query joins each article to.
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, CONFEZIONE = 1"));
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 4"));
        // Carrello starts empty, so the rows a test finds there come from its own inserts or from
        // the job it ran.
        m_dati->Database3->ExecSQL(QStringLiteral("delete from Carrello"));
        warehouse::RegisterWarehouseReports();
    }
    // A registered document of one line: purchases ("ACQ") come from supplier 20.
    void Movimento(int numero, const QDate &data, double quantita, int articolo, const QString &causale,
                   double unitario = 0, int deposito = 1)
    {
        // Any reason other than "ACQ" goes on a document of customer 10, including the load "INC",
        // which raises the stock without giving a purchase cost.
        const bool acquisto = causale == QLatin1String("ACQ");
        Registra(Doc{.protocollo = numero,
                     .serieprima = numero,
                     .soggetto = acquisto ? QStringLiteral("Fornitori") : QStringLiteral("Clienti"),
                     .codSub = acquisto ? 20 : 10,
                     .numDoc = numero,
                     .data = data});
        // The quantity goes into confezione and may be fractional. The document number is also the
        // key of the movement, so numbers must not repeat within a test.
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .idMag = causale,
                     .confezione = quantita,
                     .unitario = unitario,
                     .magazzino = deposito});
    }
    static warehouse::ArticoloValore Articolo(int codArt, int codRep = 1)
    {
        // Code and description are built from the number and not read from the archive. This is
        // why a direct valuation writes "Articolo 101" while the windows print "Dado".
        return {codArt, QStringLiteral("A%1").arg(codArt), QStringLiteral("Articolo %1").arg(codArt), codRep,
                1};
    }
    warehouse::ParametriValore Parametri() const
    {
        // The valuation date equals the current date given to the job and is later than all
        // movements in these tests. Fields not set here keep the defaults of the structure, and a
        // test changes just those it is about.
        warehouse::ParametriValore p;
        p.data = QDate(2026, 6, 30);
        p.oggi = QDate(2026, 6, 30);
        p.divisa = QStringLiteral("EUR");
        p.divisa2 = QStringLiteral("USD");
        p.formatoEdit = QStringLiteral("########0.00");
        return p;
    }
    // Carrello as "code quantity cost" lines, in the order written.
    QStringList Righe()
    {
        QStringList righe;
        // Reading by Riga keeps the order in which the job wrote the rows, so a comparison also
        // checks the order of the articles.
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("select TipoDoc, Quantita, UnitarioIE from Carrello order by Riga"));
        while (q.next())
            righe << QStringLiteral("%1 %2 %3")
                         .arg(q.value(0).toString())
                         .arg(q.value(1).toDouble())
                         .arg(q.value(2).toDouble());
        return righe;
    }
    // A single std::string lets a failed comparison print both lists in readable form.
    static std::string Testo(const QStringList &righe) { return righe.join(QLatin1Char('|')).toStdString(); }
};

// The list price is 20 with a discount of 10%, so 18 is the cost whenever the supplier's discount
// table gives no valid row. A valid row replaces the list's discount and is not added to it: 50%
// and then 10% on 20 give 9, not 8.1.
TEST_F(ValoreTest, ListCostTakesTheValidRowOfTheSupplierDiscountTable)
{
    Exec(
        QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 20, SCONTO1 = 10, DIVISA = 'EUR' WHERE COD_ALT = 501"));
    const QDate data(2026, 6, 30);
    struct Caso {
        const char *nome;
        // Department 0 is the general row and "-" stands for no expiry. A department row comes
        // before the general one while it is valid, and its last day still counts: 30 June gives
        // 20 - 25% = 15, whereas 29 June has expired and the general row takes over.
        QStringList eccezioni; // "cod_rep validita sc1 sc2"
        // False leaves the table out altogether, so even a valid 50% row has no effect and the
        // cost stays 18.
        bool sconti;
        double costo;
    } casi[] = {
        {"the list row's own discounts", {}, true, 18},
        {"the table is not applied", {QStringLiteral("0 - 50 0")}, false, 18},
        {"expired department row, valid general row first",
         {QStringLiteral("0 - 50 10"), QStringLiteral("1 2026-06-29 30 0")},
         true,
         9},
        {"valid department row wins",
         {QStringLiteral("0 - 50 0"), QStringLiteral("1 2026-06-30 25 0")},
         true,
         15},
        {"expired general row keeps the list's discounts", {QStringLiteral("0 2026-01-01 50 0")}, true, 18},
    };
    for (const Caso &c : casi) {
        // The rows of the previous case would otherwise still be valid and decide the next one.
        Exec(QStringLiteral("DELETE FROM ECCEZIONI"));
        for (const QString &e : c.eccezioni) {
            const QStringList v = e.split(QLatin1Char(' '));
            // A "-" is bound as a null date, which the lookup treats as a row without expiry.
            Exec(QStringLiteral(
                     "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP, VALIDITA, SC1, SC2, "
                     "SC3, SC4) VALUES ('Fornitori', 20, 20, ?, ?, ?, ?, 0, 0)"),
                 {v.at(0).toInt(), v.at(1) == QLatin1String("-") ? QVariant() : QVariant(v.at(1)),
                  v.at(2).toDouble(), v.at(3).toDouble()});
        }
        EXPECT_DOUBLE_EQ(warehouse::CostoListino(*m_dati, 101, 1, data, c.sconti), c.costo) << c.nome;
    }
    // No "<Standard>" row: no list cost.
    EXPECT_DOUBLE_EQ(warehouse::CostoListino(*m_dati, 102, 2, data, true), 0);
}

// The articles cover the ways a cost can be found: 100 has purchases but no list cost, 101 just a
// list price, 102 just a sale price, and 103 has no stock. An article left without stock or
// without cost writes no row.
TEST_F(ValoreTest, CostMethodsAndTheirFallbacks)
{
    Movimento(1, QDate(2026, 1, 10), 3, 100, QStringLiteral("ACQ"), 10);
    Movimento(2, QDate(2026, 2, 10), 2, 100, QStringLiteral("ACQ"), 16);
    Movimento(3, QDate(2026, 3, 10), 1, 100, QStringLiteral("VEN"), 30); // 100: 4 in stock
    Movimento(4, QDate(2026, 3, 11), 4, 101, QStringLiteral("INC"));     // 101: no purchase
    Movimento(5, QDate(2026, 3, 12), 2, 102, QStringLiteral("INC"));     // 102: no list row
    // Gives 101 a list cost of 20 - 10% = 18, which stands in for the missing purchase cost in the
    // LIFO and last-cost cases too.
    Exec(
        QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 20, SCONTO1 = 10, DIVISA = 'EUR' WHERE COD_ALT = 501"));
    // The sale price of 102 is used just when a discount is set: 50 - 10% = 45. Article 100 has no
    // sale price, so it stays out of the list-cost cases.
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC) VALUES (102, 1, 50)"));
    const QList<warehouse::ArticoloValore> articoli{Articolo(100), Articolo(101), Articolo(102, 2),
                                                    Articolo(103, 3)};
    struct Caso {
        const char *nome;
        // The method decides the cost of 100. LIFO gives (2 * 16 + 2 * 10) / 4 = 13 and a total of
        // 4 * 13 + 4 * 18 = 124; the last purchase gives 16 and 4 * 16 + 72 = 136.
        warehouse::MetodoCosto metodo;
        double sconto;
        QStringList righe;
        double totale;
    } casi[] = {
        // LIFO over 4: 2 at 16 and 2 at 10. 101's LIFO has no quantity: its list cost.
        {"lifo",
         warehouse::MetodoCosto::Lifo,
         0,
         {QStringLiteral("A100 4 13"), QStringLiteral("A101 4 18")},
         124},
        {"last",
         warehouse::MetodoCosto::Ultimo,
         0,
         {QStringLiteral("A100 4 16"), QStringLiteral("A101 4 18")},
         136},
        {"list", warehouse::MetodoCosto::Listino, 0, {QStringLiteral("A101 4 18")}, 72},
        // Without any cost, 90% of the sale price of the label format's lists.
        {"sale price",
         warehouse::MetodoCosto::Listino,
         10,
         {QStringLiteral("A101 4 18"), QStringLiteral("A102 2 45")},
         162},
    };
    for (const Caso &c : casi) {
        warehouse::ParametriValore p = Parametri();
        p.metodo = c.metodo;
        p.scontoVendita = c.sconto;
        p.listino1 = 1;
        p.listino2 = 2;
        // The progress callback is expected for all four articles, also for those that end up
        // without a row, so a progress bar can reach its end.
        QList<int> posizioni;
        EXPECT_DOUBLE_EQ(warehouse::CalcolaValore(*m_dati, articoli, p,
                                                  [&](int n, const QString &, double) { posizioni << n; }),
                         c.totale)
            << c.nome;
        EXPECT_EQ(Testo(Righe()), Testo(c.righe)) << c.nome;
        EXPECT_EQ(posizioni, (QList<int>{1, 2, 3, 4})) << c.nome;
    }
    // The row carries the first supplier code and the cost in the second currency.
    QSqlQuery q = m_dati->Database3->Run(
        QStringLiteral("select CodiceArticolo, Id_Art, Descriz, UnitarioIC from Carrello order by Riga"));
    // These are the rows of the last case in the loop, since a new valuation replaces the old
    // ones. A100 is not among them, which makes 101 the first row.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 101);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("D-101"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Articolo 101"));
    // 22.5 is the cost of 18 in the second currency, a rate of 1.25.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 22.5);
}

// Shows which figure the percentage changes and when rounding applies. Article 100 has 2.5 pieces
// at 10; article 101 stands at -1 because it was sold without ever being loaded, and costs 4 from
// the list.
TEST_F(ValoreTest, AdjustmentRoundingAndNegativeStock)
{
    Movimento(1, QDate(2026, 1, 10), 2.5, 100, QStringLiteral("ACQ"), 10);
    Movimento(2, QDate(2026, 1, 11), 1, 101, QStringLiteral("VEN"), 10); // 101: -1
    Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 4, DIVISA = 'EUR' WHERE COD_ALT = 501"));
    const QList<warehouse::ArticoloValore> articoli{Articolo(100), Articolo(101)};
    struct Caso {
        const char *nome;
        // With 0 there is no adjustment and rounding is skipped as well, so 2.5 pieces stay 2.5
        // although the flag is on.
        double p;
        // suValore moves the percentage from the quantity to the cost: 10 becomes 11, while
        // rounding still takes 2.5 pieces to 2, hence 22. nulli also admits stock that is not
        // positive, so 101 lowers the total: 25 - 4 = 21.
        bool suValore, arrotonda, nulli;
        QStringList righe;
        double totale;
    } casi[] = {
        {"p = 0 leaves 2.5 unrounded", 0, false, true, false, {QStringLiteral("A100 2.5 10")}, 25},
        {"10% of 2.5 is 2.75, rounded to 3", 10, false, true, false, {QStringLiteral("A100 3 10")}, 30},
        {"10% of 2.5 unrounded", 10, false, false, false, {QStringLiteral("A100 2.75 10")}, 27.5},
        // Whole units apply to any adjustment: 2.5 rounds to even.
        {"10% on the value", 10, true, true, false, {QStringLiteral("A100 2 11")}, 22},
        {"negative stock lowers the total",
         0,
         false,
         true,
         true,
         {QStringLiteral("A100 2.5 10"), QStringLiteral("A101 -1 4")},
         21},
    };
    for (const Caso &c : casi) {
        // Starting again from the base parameters keeps the settings of one case out of the next.
        warehouse::ParametriValore p = Parametri();
        p.rettifica = c.p;
        p.suValore = c.suValore;
        p.arrotonda = c.arrotonda;
        p.importiNulli = c.nulli;
        EXPECT_DOUBLE_EQ(warehouse::CalcolaValore(*m_dati, articoli, p), c.totale) << c.nome;
        EXPECT_EQ(Testo(Righe()), Testo(c.righe)) << c.nome;
    }
}

// Rebuilds the stock of a past day from the movements, for one depot or for all, and then revalues
// stored rows without going back to the archive.
TEST_F(ValoreTest, PastStockByDepotAndTheLastCalculation)
{
    Movimento(1, QDate(2026, 1, 10), 5, 100, QStringLiteral("ACQ"), 10, 1);
    Movimento(2, QDate(2026, 1, 12), 3, 100, QStringLiteral("ACQ"), 10, 2);
    Movimento(3, QDate(2026, 2, 10), 2, 100, QStringLiteral("VEN"), 20, 1);
    Movimento(4, QDate(2026, 3, 10), 4, 100, QStringLiteral("VEN"), 20, 2);
    warehouse::ParametriValore p = Parametri();
    p.modo = warehouse::ModoQuantita::Storica;
    p.metodo = warehouse::MetodoCosto::Ultimo;
    // Needed for the cases that end at -1 and 0, which would otherwise write no row to compare.
    p.importiNulli = true;
    struct Caso {
        QDate data;
        // Depot 0 stands for all depots. The movements of the day itself count: on 10 February the
        // total is 5 + 3 - 2 = 6 and depot 1 alone has 5 - 2 = 3. Depot 2 goes to 3 - 4 = -1 on 10
        // March and has nothing yet on 10 January.
        int deposito;
        double quantita;
    } casi[] = {
        {QDate(2026, 1, 11), 0, 5}, {QDate(2026, 2, 10), 0, 6},  {QDate(2026, 6, 30), 0, 2},
        {QDate(2026, 2, 10), 1, 3}, {QDate(2026, 3, 10), 2, -1}, {QDate(2026, 1, 10), 2, 0},
    };
    for (const Caso &c : casi) {
        p.data = c.data;
        p.deposito = c.deposito;
        p.soloGiacenza = false;
        // Both purchases cost 10, so the expected cost is the same in all cases and just the
        // quantity varies.
        warehouse::CalcolaValore(*m_dati, {Articolo(100)}, p);
        EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("A100 %1 10").arg(c.quantita)}))
            << c.data.toString(Qt::ISODate).toStdString() << " " << c.deposito;
    }

    // "Ultimo Calcolo" over rows of 3 and 0.4: 10% gives 3.3 and 0.44, whole units 3 and 0.
    m_dati->Database3->ExecSQL(QStringLiteral("delete from Carrello"));
    m_dati->Database3->ExecSQL(QStringLiteral(
        "insert into Carrello (TipoDoc, Quantita, UnitarioIE) values ('A', 3, 10), ('B', 0.4, 5)"));
    warehouse::ParametriValore u = Parametri();
    u.rettifica = 10;
    // The adjusted quantities enter the total but are not written back. The rows still read 3 and
    // 0.4, so a second call starts from the same figures and the percentage does not build up.
    EXPECT_DOUBLE_EQ(warehouse::UltimoCalcolo(*m_dati->Database3, u, false), 30);
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("A 3 10"), QStringLiteral("B 0.4 5")}));
    u.arrotonda = false;
    // Unrounded, both rows count: 3.3 * 10 + 0.44 * 5 = 35.2.
    EXPECT_DOUBLE_EQ(warehouse::UltimoCalcolo(*m_dati->Database3, u, false), 35.2);
    u.arrotonda = true;
    // With the last argument true, row B is deleted because its rounded quantity is 0. Row A keeps
    // its stored 3.
    EXPECT_DOUBLE_EQ(warehouse::UltimoCalcolo(*m_dati->Database3, u, true), 30);
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("A 3 10")}));
}

// Article 100 goes from 1.00001 to 1.00004, and both are 1.0000 at four decimals, so it does not
// differ. Article 101 goes from 2 to 1.5. The rows written hold the rounded quantities.
TEST_F(ValoreTest, StockCheckComparesAtFourDecimals)
{
    Movimento(1, QDate(2026, 1, 10), 1.00001, 100, QStringLiteral("ACQ"), 10);
    Movimento(2, QDate(2026, 2, 10), 0.00003, 100, QStringLiteral("INC"));
    Movimento(3, QDate(2026, 1, 10), 2, 101, QStringLiteral("ACQ"), 10, 2);
    Movimento(4, QDate(2026, 2, 10), 0.5, 101, QStringLiteral("VEN"), 10, 2);
    const QList<warehouse::ArticoloControllo> articoli{{100, QStringLiteral("A100"), QStringLiteral("Vite")},
                                                       {101, QStringLiteral("A101"), QStringLiteral("Dado")}};
    const auto righe = [&] {
        QStringList r;
        QSqlQuery q = m_dati->Database3->Run(
            QStringLiteral("select Id_Art, Confezione, ConfezioneOmaggio from Carrello order by Riga"));
        while (q.next())
            r << QStringLiteral("%1 %2 %3")
                     .arg(q.value(0).toString())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toDouble());
        return Testo(r);
    };
    // The fields are the two dates, the depot with 0 for all, and the flag that keeps just the
    // differing articles.
    warehouse::ParametriControllo p{QDate(2026, 1, 31), QDate(2026, 2, 28), 0, true};
    QList<int> differenze;
    // The result is the number of articles that differ, and the callback receives the count so
    // far: 0 after the first article, 1 after the second.
    EXPECT_EQ(warehouse::ControllaGiacenze(*m_dati, articoli, p, [&](int, int d) { differenze << d; }), 1);
    EXPECT_EQ(differenze, (QList<int>{0, 1}));
    EXPECT_EQ(righe(), Testo({QStringLiteral("A101 2 1.5")}));
    p.soloDifferenze = false;
    // Without the filter equal articles are written too, but the result still counts the
    // differences alone.
    EXPECT_EQ(warehouse::ControllaGiacenze(*m_dati, articoli, p), 1);
    EXPECT_EQ(righe(), Testo({QStringLiteral("A100 1 1"), QStringLiteral("A101 2 1.5")}));
    // One depot: 101's movements are in depot 2 only.
    p.deposito = 1;
    EXPECT_EQ(warehouse::ControllaGiacenze(*m_dati, articoli, p), 0);
    // An article without movements in the chosen depot is compared as 0 with 0: it gets a row and
    // does not count as a difference.
    EXPECT_EQ(righe(), Testo({QStringLiteral("A100 1 1"), QStringLiteral("A101 0 0")}));
}

// Shows a job window, confirming (or cancelling) the selection dialog it opens on show.
template <class Form> std::unique_ptr<Form> Apri(bool conferma = true)
{
    // The expectation has to be in place before show(), because the selection dialog opens from
    // there and the test could not click in it afterwards. The driver ends with this function, so
    // a test needs its own for later windows.
    ui::ModalDriver driver;
    driver.Expect<TSListini>([&](TSListini &selezione) {
        QTest::mouseClick(conferma ? selezione.Button1 : selezione.Button2, Qt::LeftButton);
    });
    auto form = std::make_unique<Form>(nullptr);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    return form;
}

void Scrivi(QLineEdit *edit, const QString &testo)
{
    // Goes through the keyboard as a user would. The cursor is moved home after clearing because a
    // masked field keeps its separators, and digits typed from the start fall into place around
    // them: 31022026 becomes 31/02/2026. The final Tab leaves the field, which starts its check
    // and formatting.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->home(false);
    QTest::keyClicks(edit, testo);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Follows a whole session: opening values, field checks, the calculation and the printed report.
TEST_F(ValoreTest, WindowValuesTheSelectionAndPrintsIt)
{
    Movimento(1, QDate(2026, 1, 10), 2.5, 100, QStringLiteral("ACQ"), 10);
    Movimento(2, QDate(2026, 1, 11), 1, 101, QStringLiteral("ACQ"), 4);
    Movimento(3, QDate(2026, 1, 12), 5, 101, QStringLiteral("ACQ"), 6);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    auto form = Apri<TFValore>();
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Interno"));
    EXPECT_FALSE(form->MaskEdit1->isEnabled());
    EXPECT_EQ(form->Label3->text(), QStringLiteral("EUR"));

    // A dot is never dropped: "1.0" is not ten per cent, it is refused by the field's caption and
    // stays there selected; a thousands dot is one.
    {
        ui::DialogScript script;
        Scrivi(form->Edit1, QStringLiteral("1.0"));
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("'1.0' non è un valore numerico valido per il campo '% Rettifica valori'"));
    }
    // Runs the pending events before looking at where the focus ended up, since Tab had already
    // moved it off the field.
    QApplication::processEvents();
    EXPECT_TRUE(form->Edit1->hasFocus());
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("1.0"));
    // 10% more quantity, whole units: 2.75 gives 3 and 6.6 gives 7; "Ultimo" costs 10 and 6.
    QTest::keyClicks(form->Edit1, QStringLiteral("10"));
    // The refused "1.0" was still selected, so the keys above replaced it without clearing the
    // field first.
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("10,00"));
    Scrivi(form->Edit2, QStringLiteral("1.000"));
    // Here three digits follow the dot, so it is read as a thousands separator, unlike the one in
    // "1.0".
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("1000,00"));
    Scrivi(form->Edit2, QStringLiteral("0"));
    // Chooses the last purchase cost, which article 101 tells apart from LIFO: the last price is
    // 6, while LIFO over its 6 pieces would give (5 * 6 + 1 * 4) / 6 = 5.67.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    // Dado comes before Vite, so the rows follow the order of the selection by description and not
    // by code.
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("A101 7 6"), QStringLiteral("A100 3 10")}));

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("82.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            // The report's name is read from the dialog before the PDF step uses it.
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepValo")});
        EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    }
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The columns after the description are cost, quantity and value: 6 * 7 = 42 and 10 * 3 = 30,
    // 72 in all.
    EXPECT_EQ(TestoPdf(pdf).toStdString(),
              QStringLiteral("Ferramenta Rossi\n"
                             "Valore Magazzino\n"
                             "al %1 Tutti i magazzini\n"
                             "Codice Descrizione articolo Costo Un. Giacenza EUR\n"
                             "A101 Dado 6 7,00 42\n"
                             "A100 Vite 10 3,00 30\n"
                             "Totale Valore Magazzino in EUR 72\n"
                             "Pagina 1")
                  .arg(oggi)
                  .toStdString());
}

// A failed job must leave the rows of the last calculation as they were and allow another attempt
// from the same window.
TEST_F(ValoreTest, WindowErrorKeepsRowsAndExitOff)
{
    Movimento(1, QDate(2026, 1, 10), 2, 100, QStringLiteral("ACQ"), 10);
    // A cancelled selection: the stock modes find no article, and the rows stay for "Ultimo Calcolo".
    m_dati->Database3->ExecSQL(
        QStringLiteral("insert into Carrello (TipoDoc, Quantita, UnitarioIE) values ('X', 2, 5)"));
    auto form = Apri<TFValore>(false);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("0/0"));
    // Selects "Ultimo Calcolo", the mode that needs no selected article; the date field and
    // CheckBox5 become available with it.
    QTest::mouseClick(form->RadioButton8, Qt::LeftButton);
    EXPECT_TRUE(form->MaskEdit1->isEnabled());
    EXPECT_TRUE(form->CheckBox5->isEnabled());
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Scrivi(form->MaskEdit1, QStringLiteral("31022026"));
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("'31/02/2026' non è una data valida"));
    }
    form->MaskEdit1->setText(QStringLiteral("28/02/2026"));
    // setText avoids the check made on leaving the field, so the bad number is met by the job
    // itself and gives its general message instead of the field's own.
    form->Edit1->setText(QStringLiteral("dieci"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Errore durante la rilevazione del valore di magazzino."));
    }
    EXPECT_FALSE(form->Button3->isEnabled());
    // The start button stays on after the failure, unlike after a completed job, so the corrected
    // value can be tried at once.
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("X 2 5")}));

    form->Edit1->setText(QStringLiteral("0,00"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The counter now runs over the one row in Carrello, no longer over the empty selection that
    // showed 0/0.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("1/1"));
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("X 2 5")}));
}

// A cancelled selection leaves no article to value: Return runs no job, so the last
// calculation's rows stay for "Ultimo Calcolo", the one mode that works on them.
TEST_F(ValoreTest, ACancelledSelectionRunsNoJobOverNothing)
{
    Movimento(1, QDate(2026, 1, 10), 2, 100, QStringLiteral("ACQ"), 10);
    // The two rows serve as a witness: a valuation replaces the content of Carrello, so one run
    // over an empty selection would have removed them.
    m_dati->Database3->ExecSQL(QStringLiteral(
        "insert into Carrello (TipoDoc, Quantita, UnitarioIE) values ('X', 2, 5), ('Y', 1, 3)"));
    auto form = Apri<TFValore>(false);
    EXPECT_FALSE(form->Button1->isEnabled());
    // Return and Alt+C are tried as ways to start the job without the mouse; both must respect the
    // disabled button.
    QTest::keyClick(form->RadioButton6, Qt::Key_Return);
    QTest::keyClick(form->RadioButton6, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("X 2 5"), QStringLiteral("Y 1 3")}));
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());

    QTest::mouseClick(form->RadioButton7, Qt::LeftButton);
    EXPECT_FALSE(form->Button1->isEnabled());
    // The button follows the chosen mode: still off for RadioButton7, on as soon as the mode no
    // longer depends on the selection.
    QTest::mouseClick(form->RadioButton8, Qt::LeftButton);
    EXPECT_TRUE(form->Button1->isEnabled());
    QTest::keyClick(form->RadioButton8, Qt::Key_Return);
    EXPECT_TRUE(form->Button2->isEnabled()) << "the last calculation was valued";
    EXPECT_FALSE(form->Button1->isEnabled()) << "one job per opening";
    // Going back to another mode must not switch the button on again once a job has been done.
    QTest::mouseClick(form->RadioButton6, Qt::LeftButton);
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_EQ(Testo(Righe()), Testo({QStringLiteral("X 2 5"), QStringLiteral("Y 1 3")}));
}

// Article 100 has 2 pieces at the end of January and 1.5 at the end of February, which is printed
// as a difference of -0,50: the second date less the first.
TEST_F(ValoreTest, StockCheckWindowPrintsTheDifferences)
{
    Movimento(1, QDate(2026, 1, 10), 2, 100, QStringLiteral("ACQ"), 10);
    Movimento(2, QDate(2026, 2, 10), 0.5, 100, QStringLiteral("VEN"), 10);
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    {
        // The cancelled window lives in its own block, so it is destroyed before the second one
        // opens. With nothing selected there is nothing to compare and the button stays off.
        auto annullata = Apri<TCGiacenze>(false);
        EXPECT_EQ(annullata->Label2->text(), QStringLiteral("0"));
        EXPECT_FALSE(annullata->Button1->isEnabled());
    }
    auto form = Apri<TCGiacenze>();
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(form->MaskEdit1->text(), oggi);
    EXPECT_EQ(form->MaskEdit2->text(), oggi);
    // Both dates start as today and would show equal stock; the typed ones lie on either side of
    // the February sale.
    Scrivi(form->MaskEdit1, QStringLiteral("31012026"));
    Scrivi(form->MaskEdit2, QStringLiteral("28022026"));

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("109.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf);
        QStringList stampati;
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampati = ReportFormsOf(d);
            StampaSuPdf(d);
        });
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, QStringList{QStringLiteral("TRepCGia")});
        EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    }
    // The button is off after the print, so one opening of the window makes one comparison.
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Articoli esaminati"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("1"));
    // The font's "ff" ligature reads as two letters.
    EXPECT_EQ(TestoPdf(pdf).replace(QChar(0xFB00), QStringLiteral("ff")).toStdString(),
              QStringLiteral("Ferramenta Rossi\n"
                             "Controllo Giacenze\n"
                             "Magazzino: Tutti\n"
                             "Codice Descrizione Articolo 31/01/2026 28/02/2026 Differenza\n"
                             "A100 Vite 2,00 1,50 -0,50\n"
                             "Pagina 1")
                  .toStdString());
}

// A server error abandons "&Continua" with the standard message: nothing is printed and only
// "&Esci" is left.
TEST_F(ValoreTest, StockCheckWindowStopsOnAServerError)
{
    Movimento(1, QDate(2026, 1, 10), 2, 100, QStringLiteral("ACQ"), 10);
    // The exception has to exist before the procedure that raises it. Replacing GIACENZASTORICA
    // makes the server fail in the middle of the job, when the historical stock is asked for.
    Exec(QStringLiteral("CREATE EXCEPTION T_RIFIUTO 'giacenza storica non disponibile'"));
    Exec(QStringLiteral("CREATE OR ALTER PROCEDURE GIACENZASTORICA (ARTICOLO INTEGER, LIMITE TIMESTAMP) "
                        "RETURNS (GIACENZA DOUBLE PRECISION) AS BEGIN EXCEPTION T_RIFIUTO; END"));
    auto form = Apri<TCGiacenze>();
    ASSERT_TRUE(form->Button1->isEnabled());
    ui::DialogScript script;
    // Nothing is expected of this driver; it records the windows that open, and its empty list
    // proves that the print manager did not appear.
    ui::ModalDriver driver;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Stops the test here if there is no message, because Last() below needs one.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Last().text.contains(QStringLiteral("giacenza storica non disponibile")))
        << script.Last().text.toStdString();
    EXPECT_TRUE(driver.ShownForms().isEmpty()) << "no print manager after a failure";
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    // The failed call must not leave its transaction open on the shared connection, where later
    // work would join it.
    EXPECT_FALSE(m_dati->Database2->InTransaction());
}

} // namespace
} // namespace test
