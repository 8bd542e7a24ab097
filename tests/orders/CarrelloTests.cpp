// The cart of the items a subject has on order: its filling, the delivery into the document
// form, the catalogue and availability marks and the partner form's view.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Aperture.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "orders/Carrello.h"
#include "orders/CarrelloDati.h"
#include "orders/StoriaOrdini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Fills the cart from open orders, delivers its rows into a document form and checks the marks and
// history reached from it. The fixture seeds one customer commitment and five supplier orders, and
// connects the document form's cart request to the orders module through a static hook. Each
// window test opens the cart modally, acts on it inside a ui::ModalDriver handler and then reads
// the document's rows or the database. PrintTo makes gtest show a QString as quoted text, and
// stands in the global namespace because gtest finds it through the argument's own namespace.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {
namespace {

// The choice of rows is a plain function of two lists, so it needs no archive. Selection comes
// before typed quantities, and those come before the whole cart: with rows 2 and 0 selected, the 4
// typed on row 1 is ignored.
TEST(Carrello, RowsToDeliver)
{
    const struct {
        QList<int> selezionate;
        QList<double> consegnato;
        QList<int> attese;
    } casi[] = {
        {{}, {0, 0, 0}, {0, 1, 2}},  // nothing chosen, nothing typed: every row
        {{}, {0, 4, 0}, {1}},        // the rows with a typed quantity
        {{2, 0}, {0, 4, 0}, {2, 0}}, // the chosen rows win, as given
        {{}, {}, {}},                // an empty cart
    };
    for (const auto &c : casi)
        EXPECT_EQ(orders::RigheDaConsegnare(c.selezionate, c.consegnato), c.attese);
}

// Customer 10 "Bianchi Mario" has commitment 12 (model IM) with two lines: 3 x "Vite" at 10
// less 10 %, and 2 "Dado" with 1 free; supplier 20 has five orders of article 100 in every
// state. The document form opens on model FT, a sale.
class CarrelloTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IM', 'Impegnativo', "
            "'Impegnativo', 'VEN')"));
        Exec(
            QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('OR', 'Ordine', "
                           "'Ordine', 'ACQ')"));
        // FT is updated rather than inserted because the base archive already holds it.
        Exec(QStringLiteral("UPDATE MODELLI SET TIPO = 'Fattura', CAUSALE = 'VEN', RICHIAMAORDINI = 'S' "
                            "WHERE CODICE = 'FT'"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET DETTAGLI = 'N'"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FT"));
        // The supplier's catalogue entries are numbered article + 400: 500 for article 100 and 501
        // for article 101. The movements below refer to them by the same sum, which is how a mark
        // made on a cart row reaches its catalogue entry.
        Exec(
            QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, PREZZOIE, DIVISA) VALUES "
                           "(500, 100, 20, 'V-100', 7, 'EUR')"));
        Exec(
            QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, PREZZOIE, DIVISA) VALUES "
                           "(501, 101, 20, 'D-101', 2, 'EUR')"));
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5)});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .colli = 3, .unitario = 10, .sc1 = 10});
        // One pack of 2 is ordered, plus one free pack of 1. The tests need packs and free goods
        // that differ from each other to see whether a delivery keeps or replaces them.
        Registra(Mov{.seriemag = 3,
                     .serieprima = 12,
                     .codArt = 101,
                     .colli = 1,
                     .confezione = 2,
                     .unitario = 4,
                     .colliOmaggio = 1,
                     .confezioneOmaggio = 1});
        Exec(QStringLiteral(
            "UPDATE MAGAZZINO SET CODICEPRODOTTO = CODICEARTICOLO + 400, NOTE = 'urgente' WHERE "
            "SERIEMAG = 3"));
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = CODICEARTICOLO + 400 WHERE SERIEMAG = 2"));
        int serieprima = 20;
        // The orders get serieprima 21 to 25 in this sequence: sent (S), empty, not available (N),
        // cancelled (D) and NULL. Empty and NULL are separate cases that must both read as
        // provisional in the history.
        for (const QVariant &stato :
             {QVariant(QStringLiteral("S")), QVariant(QString()), QVariant(QStringLiteral("N")),
              QVariant(QStringLiteral("D")), QVariant()}) {
            ++serieprima;
            Registra(Doc{.protocollo = serieprima,
                         .serieprima = serieprima,
                         .soggetto = QStringLiteral("Fornitori"),
                         .codSub = 20,
                         .tipoDoc = QStringLiteral("Ordine"),
                         .documento = QStringLiteral("OR"),
                         .numDoc = serieprima});
            // The state is bound as a parameter, so the last variant is stored as a true NULL and
            // not as text.
            Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = ? WHERE SERIEPRIMA = ?"),
                 {stato, serieprima});
            Registra(
                Mov{.seriemag = 100 + serieprima, .serieprima = serieprima, .idMag = QStringLiteral("ACQ")});
            Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 500 WHERE SERIEMAG = ?"),
                 {100 + serieprima});
        }
        // The casts give the braced list a single element type. The refresh is needed because the
        // rows above were written by SQL, past these datasets.
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->Clienti),
              static_cast<db::Dataset *>(m_dati->Fornitori)})
            shared->Refresh();
        documents::Richiami::Carrello = [](TFDocumenti &documento, const documents::ConsegnaCarrello &c) {
            orders::ApriCarrelloDocumento(documento, c);
        };
        m_owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        documents::Richiami::Carrello = {};
        // A failed ASSERT leaves a test before its own delete, so the owner destroys any form
        // still open. This has to happen before the base TearDown, while the archive the forms use
        // still exists.
        m_owner.reset();
        ArchivioTest::TearDown();
    }

    // Opens a document form, lets its pending events run and then stores the customer in the
    // header, since the cart is filled for that subject. The form belongs to m_owner, but a test
    // may delete it earlier because Qt then removes it from its parent.
    TFDocumenti *Documento(int cliente)
    {
        auto *form = new TFDocumenti(m_owner.get());
        form->show();
        QApplication::processEvents();
        db::Table *t = form->Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(cliente);
        t->Post();
        return form;
    }
    // Finds a column by field name, ignoring case, and gives -1 if no column shows that field or
    // the grid has another kind of model. The partner view test relies on the -1 to show that the
    // stock column is absent.
    static int Colonna(const ui::DBGrid &grid, const char *campo)
    {
        const auto *model = qobject_cast<const db::DatasetModel *>(grid.model());
        for (int c = 0; model != nullptr && c < model->columnCount(); ++c)
            if (model->FieldNameAt(c).compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
    static void ClickTitolo(ui::DBGrid &grid, const char *campo)
    {
        QHeaderView *titoli = grid.horizontalHeader();
        const int colonna = Colonna(grid, campo);
        // The header receives mouse events through its viewport, and the click lands in the middle
        // of the section: one that starts at 120 and is 80 wide is hit at x = 160.
        QTest::mouseClick(titoli->viewport(), Qt::LeftButton, {},
                          QPoint(titoli->sectionViewportPosition(colonna) + titoli->sectionSize(colonna) / 2,
                                 titoli->height() / 2));
    }
    // Reads every line of the document as text and leaves the dataset at its end. The tests
    // address the fields by position, for example 5 for the price, 6 for the discount and 7 for
    // the order line, so the list of names must keep its order.
    QList<QStringList> Righe(TFDocumenti &form)
    {
        QList<QStringList> righe;
        db::Table &mov = *form.Righe();
        for (mov.First(); !mov.Eof(); mov.Next()) {
            QStringList r;
            for (const char *campo :
                 {"CodiceArticolo", "Colli", "Confezione", "ColliOmaggio", "ConfezioneOmaggio", "UnitarioIE",
                  "Sc1", "SerieOrd", "Id_Mag", "Descrizione"})
                r << mov.FieldByName(QLatin1String(campo)).AsString();
            righe << r;
        }
        return righe;
    }

    std::unique_ptr<QWidget> m_owner;
};

TEST_F(CarrelloTest, TypedQuantityDeliversOnePackOfItAtTheOrdersConditions)
{
    TFDocumenti *form = Documento(10);
    ASSERT_TRUE(form->Button3->isEnabled());
    // The driver has to exist before the click on Button3, because the cart is modal and the click
    // returns only after it has closed.
    ui::ModalDriver driver;
    QString titolo;
    int righe = 0;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        titolo = c.windowTitle();
        righe = c.Table1->RecordCount();
        ASSERT_TRUE(c.Consegna->isEnabled());
        ASSERT_GE(Colonna(*c.DBGrid1, "Giacenza"), 0);
        ASSERT_TRUE(
            c.Table1->Locate(QStringLiteral("Descriz"), QStringLiteral("Dado"))); // 2 + 1 free, 5 typed
        // Typed keys reach the grid only if the cart is the active window, so this comes before
        // the focus is set.
        ASSERT_TRUE(test::Activated(&c));
        c.DBGrid1->setFocus();
        // Locate moves the dataset, but typing goes to the grid's current cell, so the cell in the
        // "Consegnato" column of that row is selected explicitly.
        c.DBGrid1->setCurrentIndex(
            c.DBGrid1->model()->index(c.Table1->CurrentRow(), Colonna(*c.DBGrid1, "Consegnato")));
        QTest::keyClicks(c.DBGrid1, QStringLiteral("5"));
        // Return ends the edit, so the 5 is in the row before the delivery button is pressed.
        QTest::keyClick(c.DBGrid1, Qt::Key_Return);
        QTest::mouseClick(c.Consegna, Qt::LeftButton);
    });
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(titolo, QStringLiteral("Articoli ordinati da Bianchi Mario"));
    EXPECT_EQ(righe, 2);
    // The typed 5 becomes one pack of 5 and the free goods drop to 0, while the price of 4 stays.
    // The 3 in SerieOrd is the SERIEMAG of the order line, which ties the delivery to it.
    EXPECT_EQ(Righe(*form),
              (QList<QStringList>{{QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("5"),
                                   QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"),
                                   QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("VEN"),
                                   QStringLiteral("Dado")}}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabDistinta);
    delete form;
}

TEST_F(CarrelloTest, NothingChosenDeliversEveryRowWithItsOwnPacksAndFreeGoods)
{
    TFDocumenti *form = Documento(10);
    ui::ModalDriver driver;
    driver.Expect<orders::TFCarrello>(
        [&](orders::TFCarrello &c) { QTest::mouseClick(c.Consegna, Qt::LeftButton); });
    form->Button3Click();
    EXPECT_EQ(driver.Errors(), QStringList());
    const QList<QStringList> righe = Righe(*form);
    ASSERT_EQ(righe.size(), 2);
    // The document lists "Dado" first, so "Vite" is row 1. Taking eight fields stops at SerieOrd,
    // which must be 2 here and 3 for the other row.
    EXPECT_EQ(
        righe[1].mid(0, 8),
        (QStringList{QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("2")}));
    EXPECT_EQ(
        righe[0].mid(0, 8),
        (QStringList{QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                     QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("3")}));
    delete form;
}

TEST_F(CarrelloTest, RecomputedConditionsKeepTheDocumentsOwnPricing)
{
    TFDocumenti *form = Documento(10);
    ui::ModalDriver driver;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        QTest::mouseClick(c.RicalcolaCondizioni, Qt::LeftButton);
        QTest::mouseClick(c.Consegna, Qt::LeftButton);
    });
    form->Button3Click();
    const QList<QStringList> righe = Righe(*form);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_NE(righe[1][5], QStringLiteral("10")) << "the order's price was kept";
    EXPECT_EQ(righe[1][6], QStringLiteral("0")) << "the order's discount was kept";
    EXPECT_EQ(righe[1][7], QStringLiteral("2"));
    delete form;
}

TEST_F(CarrelloTest, SupplierOrdersNotYetSentUnavailableOrCancelledAreLeftOut)
{
    const documents::ConsegnaCarrello fornitore =
        documents::PreparaCarrello(QStringLiteral("Fornitori"), 20, QStringLiteral("Verdi Srl"),
                                   QStringLiteral("IM"), QStringLiteral("OR"), QString());
    // Of the five supplier orders only number 21, the one in state S, meets the condition prepared
    // for a document.
    EXPECT_EQ(orders::RiempiCarrello(*m_dati, fornitore), 1);
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT SERIEPRIMA FROM Carrello")).toInt(), 21);
    documents::ConsegnaCarrello tutti = fornitore;
    // Without the condition the same request returns all five orders, as the partner view needs.
    tutti.condizione.clear();
    EXPECT_EQ(orders::RiempiCarrello(*m_dati, tutti), 5) << "the partner's view lists every state";
}

TEST_F(CarrelloTest, PartnerViewCannotDeliverAndShowsNoStock)
{
    ui::ModalDriver driver;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        EXPECT_FALSE(c.Consegna->isEnabled());
        EXPECT_EQ(Colonna(*c.DBGrid1, "Giacenza"), -1);
        EXPECT_TRUE(c.Table1->FieldByName(QStringLiteral("Consegnato")).ReadOnly());
        // The wording depends on the subject: goods are ordered "a" a supplier and "da" a
        // customer.
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Articoli ordinati a Verdi Srl"));
        EXPECT_EQ(c.Table1->RecordCount(), 5);
        // Escape closes the modal window, without which the opening call below would not return.
        QTest::keyClick(c.DBGrid1, Qt::Key_Escape);
    });
    orders::ApriCarrelloSoggetto(m_owner.get(), QStringLiteral("Fornitori"), 20);
    EXPECT_EQ(driver.Errors(), QStringList());
}

TEST_F(CarrelloTest, OrderHistoryOfARow)
{
    QStringList righe;
    int serieprima = -1;
    // Takes the place of the history window and keeps the lines it would show. It refers to local
    // variables, so it is emptied again before they go out of scope.
    orders::FinestraStoria::Mostra = [&](QWidget *, const QStringList &r, int s) {
        righe = r;
        serieprima = s;
    };
    TFDocumenti *form = Documento(10);
    ui::ModalDriver driver;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        ASSERT_TRUE(test::Activated(&c));
        c.EditDescrizione->setFocus();
        QTest::keyClicks(c.EditDescrizione, QStringLiteral("vi")); // the description box finds "Vite"
        ASSERT_EQ(c.Table1->FieldByName(QStringLiteral("Descriz")).AsString(), QStringLiteral("Vite"));
        c.DBGrid1->setFocus();
        EXPECT_TRUE(c.EditDescrizione->text().isEmpty()) << "leaving the search empties it";
        QTest::keyClick(c.DBGrid1, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(c.Esci, Qt::Key_Escape);
    });
    form->Button3Click();
    orders::FinestraStoria::Mostra = {};
    EXPECT_EQ(driver.Errors(), QStringList());
    // The history belongs to article 100, so it lists the supplier's orders 21 to 25 although the
    // cart was opened for a customer.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("Codice:     A100"), QStringLiteral("Articolo:   Vite"),
                                  QString(), QStringLiteral("Ordini in corso:"),
                                  QStringLiteral("Verdi Srl nr. 21 del 02/03/2026 in stato INOLTRATO"),
                                  QStringLiteral("Verdi Srl nr. 22 del 02/03/2026 in stato PROVVISORIO"),
                                  QStringLiteral("Verdi Srl nr. 23 del 02/03/2026 in stato NON DISPONIBILE"),
                                  QStringLiteral("Verdi Srl nr. 24 del 02/03/2026 in stato DISDETTATO"),
                                  QStringLiteral("Verdi Srl nr. 25 del 02/03/2026 in stato PROVVISORIO"),
                                  QString(), QStringLiteral("Ultimo acquisto del 02/03/2026 da Verdi Srl")}))
        << righe.join(QLatin1Char('|')).toStdString();
    // The number passed along is that of the commitment behind the cart row, not of a supplier
    // order.
    EXPECT_EQ(serieprima, 12);
    delete form;
}

TEST_F(CarrelloTest, CatalogueAndAvailabilityMarksAndTitleClicks)
{
    // Set before the cart is opened, so the "Dado" row is loaded already marked as unavailable.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = 'N' WHERE SERIEMAG = 3"));
    TFDocumenti *form = Documento(10);
    ui::ModalDriver driver;
    // The script is alive while the cart is open, since the click on "Divisa" raises a message
    // that has to be caught.
    ui::DialogScript script;
    driver.Expect<orders::TFCarrello>([&](orders::TFCarrello &c) {
        ASSERT_TRUE(c.Table1->Locate(QStringLiteral("Descriz"), QStringLiteral("Vite")));
        ASSERT_TRUE(c.Eliminato1->isEnabled());
        c.Eliminato1->trigger();
        EXPECT_EQ(c.Table1->FieldByName(QStringLiteral("Eliminato")).AsString(), QStringLiteral("S"));
        EXPECT_TRUE(c.Catalogo1->isEnabled());
        ASSERT_TRUE(c.Table1->Locate(QStringLiteral("Descriz"), QStringLiteral("Dado")));
        ASSERT_TRUE(c.Ordine1->isEnabled());
        // The action takes the mark off by writing NULL, not another letter, and the same NULL is
        // expected in MAGAZZINO afterwards.
        c.Ordine1->trigger();
        EXPECT_TRUE(c.Table1->FieldByName(QStringLiteral("Disponibile")).IsNull());
        // "Descrizione" has an index, "Divisa" has none.
        ClickTitolo(*c.DBGrid1, "Descriz");
        EXPECT_EQ(c.Table1->FieldByName(QStringLiteral("Descriz")).AsString(), QStringLiteral("Dado"));
        ClickTitolo(*c.DBGrid1, "Divisa");
        QTest::keyClick(c.DBGrid1, Qt::Key_Escape);
    });
    form->Button3Click();
    EXPECT_EQ(driver.Errors(), QStringList());
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Funzione non supportata sul campo selezionato.")});
    // Marking the "Vite" row writes through to its catalogue entry, 100 + 400 = 500. Both marks
    // remain in the archive although the cart is closed with Escape and delivers nothing.
    EXPECT_EQ(Value(QStringLiteral("SELECT ELIMINATO FROM LISTFOR WHERE COD_ALT = 500")).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(Value(QStringLiteral("SELECT DISPONIBILE FROM MAGAZZINO WHERE SERIEMAG = 3")).isNull());
    EXPECT_EQ(Righe(*form).size(), 0) << "the cart closed without delivering";
    delete form;
}

} // namespace
} // namespace test
