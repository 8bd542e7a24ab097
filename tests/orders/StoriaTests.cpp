// The order history window: the history of an order line from the document search, re-dating an
// order, and the article picker's information boxes.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/ApertureArticolo.h"
#include "documents/Richiamo.h"
#include "orders/GuidaDati.h"
#include "orders/Lista.h"
#include "orders/Look.h"
#include "orders/Orders.h"
#include "orders/RicDocFat.h"
#include "orders/Storia.h"
#include "orders/StoriaOrdini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace test {
namespace {

// Drives the order history window and the text behind it against a small archive: one supplier
// order with one line, plus eight delivery notes. SetUp writes the rows and then registers the
// order forms, which fills static hooks that other windows call; TearDown empties them.
// HistoryTexts calls the text builder directly, while the other tests go in through the search
// form, the window itself or the picker's hooks. A modal window blocks its caller, so each test
// queues its expectations and answers before the key press, click or call that opens it.
class StoriaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // OR and IM are the two document models that the settings below name as order and
        // commitment. A document carrying another model is not treated as an order line, which the
        // search test relies on.
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE) VALUES ('OR', 'Ordine', 'ACQ')"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE) VALUES ('IM', 'Impegnativo', 'VEN')"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        // The single order of the archive: header 11, supplier 20, number 4, forwarded. The
        // expected texts quote that number, and the flag S is what makes its state read INOLTRATO.
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .documento = QStringLiteral("OR"),
                     .numDoc = 4,
                     .inoltrato = QStringLiteral("S")});
        // The only line of order 11. Its quantity of 2 is what the purchase guide must receive,
        // and because it has no sister lines, cutting it leaves the order empty.
        Registra(Mov{.seriemag = 1,
                     .serieprima = 11,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 2,
                     .rigoLibero = QStringLiteral("Vite")});
        // Ties supplier 20's code V-100 to article 100 under the key 500. The update that follows
        // writes the same key on the order line, so line, article and supplier code all meet
        // through this row.
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (500, 100, 20, 'V-100')"));
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 500"));
        // Delivery notes the lines may name.
        for (int i = 0; i < 8; ++i)
            Registra(Doc{.protocollo = 30 + i,
                         .serieprima = 31 + i,
                         .tipoDoc = QStringLiteral("Bolla"),
                         .numDoc = 101 + i,
                         .data = QDate(2026, 4, 1 + i)});
        // The models were inserted by plain SQL, behind the back of the open dataset, which must
        // be read again to see them.
        m_dati->Modelli->Refresh();
        // Fills the hooks that TearDown empties; the picker test calls two of them directly.
        orders::RegisterOrdersForms();
    }
    // The hooks are static and outlive the fixture. They are emptied before the base class takes
    // its archive down, so none is left pointing at forms that work on it.
    void TearDown() override
    {
        // What the registration set for the request and history windows, so that later suites
        // find their hooks as they left them.
        app::ApertureArticolo::Segnala = {};
        app::ApertureArticolo::OrdiniInCorso = {};
        app::ApertureArticolo::InformazioniInterne = {};
        documents::Richiami::Segnala = {};
        orders::VarcoLista::Situazione = {};
        orders::RichiestaGuida::Apri = {};
        orders::FinestraStoria::Mostra = {};
        ArchivioTest::TearDown();
    }
};

TEST_F(StoriaTest, HistoryTexts)
{
    orders::RigaStoria r;
    r.codice = QStringLiteral("A100");
    r.descrizione = QStringLiteral("Vite");
    r.note = QStringLiteral("urgente");
    r.quantita = 2;
    r.stato = QStringLiteral("T");
    // Zeros stand for no document, so a list of nothing but zeros must give NESSUNO and not two
    // blank entries.
    r.altriRifDoc = {0, 0};
    // With no delivered quantity set, the text says "non ancora consegnata." and leaves out the
    // delivery note and the available quantity.
    EXPECT_EQ(
        orders::TestoStoria(*m_dati, r),
        (QStringList{QStringLiteral("Codice:     A100"), QStringLiteral("Articolo:   Vite"), QString(),
                     QStringLiteral("Annotazioni:           urgente"),
                     QStringLiteral("Quantità Ordinata:     2,00"), QStringLiteral("non ancora consegnata."),
                     QString(), QStringLiteral("Stato Ordine:   PROVVISORIO"), QString(),
                     QStringLiteral("Altri Documenti Collegati:   NESSUNO"), QString()}));

    // Delivered by note 31 (the header names it again), other lines delivered by seven more
    // notes and one gone: six documents at most, the delivering one named above.
    r.quantita = 1;
    r.evaso = 1.5;
    r.giacenza = 12;
    // Header 31 is the first note of the SetUp loop (i = 0), hence number 101 of 01/04/2026 in the
    // text.
    r.rifDoc = 31;
    r.riferimentoBolle = 31;
    // Dropping the zero and the repeated 32 leaves 31, 32, 99, 33, 34, 35, 36, 37. The first six
    // count: 31 is already named as the delivering note and 99 has no document, so 32, 33, 34 and
    // 35 print as numbers 102 to 105, while 36 and 37 fall beyond the limit.
    r.altriRifDoc = {31, 32, 99, 0, 33, 32, 34, 35, 36, 37};
    // The state text follows this letter and not the quantities: 1,50 delivered against 1 ordered
    // still reads PARZIALMENTE CONSEGNATO.
    r.stato = QStringLiteral("C");
    // mid(5) skips the code, article, blank, note and ordered quantity lines, whose layout the
    // first comparison has already checked.
    EXPECT_EQ(orders::TestoStoria(*m_dati, r).mid(5),
              (QStringList{QString(), QStringLiteral("Quantità Consegnata:    1,50"),
                           QStringLiteral("con Bolla nr. 101 del 01/04/2026"),
                           QStringLiteral("Quantità Disponibile:    12,00"), QString(),
                           QStringLiteral("Stato Ordine:   PARZIALMENTE CONSEGNATO"), QString(),
                           QStringLiteral("Altri Documenti Collegati:"),
                           QStringLiteral("Bolla nr. 102 del 02/04/2026"),
                           QStringLiteral("Bolla nr. 103 del 03/04/2026"),
                           QStringLiteral("Bolla nr. 104 del 04/04/2026"),
                           QStringLiteral("Bolla nr. 105 del 05/04/2026"), QString()}));

    // A commitment line reads its availability and lists the supplier orders of its article,
    // a line not available as such.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = 'N' WHERE SERIEMAG = 1"));
    orders::RigaStoria i;
    // Only the fields this branch needs are set. The article code 100 leads to supplier order 4,
    // found in the archive and not passed in.
    i.impegnativo = true;
    i.stato = QStringLiteral("S");
    i.codArt = 100;
    const QStringList t = orders::TestoStoria(*m_dati, i);
    EXPECT_TRUE(t.contains(QStringLiteral("Stato Ordine:   IN ATTESA")));
    // The same order reads INOLTRATO in the picker test. Here the line's DISPONIBILE = 'N' wins
    // over the forwarded flag of the header.
    EXPECT_EQ(t.mid(t.size() - 2),
              (QStringList{QStringLiteral("Ordini in corso:"),
                           QStringLiteral("Verdi Srl nr. 4 del 02/03/2026 in stato NON DISPONIBILE")}));
}

// Ctrl+S on an order line of the search shows its history; the item waits for an order or a
// commitment.
TEST_F(StoriaTest, SearchShowsTheHistoryOfTheOrderLine)
{
    auto *form = new TRicDoc(nullptr);
    form->show();
    // The grid can hold the keyboard focus only in an active window, so the test stops here if the
    // form did not become active.
    ASSERT_TRUE(test::Activated(form));
    // Must match the subject given to the order in SetUp, or the search finds no line to press the
    // key on.
    form->ComboBox1->setCurrentText(QStringLiteral("Fornitori"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->DBGrid1->setFocus();
    QString testo;
    // Starts at -1 so that the 0 expected further down can only come from the window, not from a
    // handler that never ran.
    int serieprima = -1;
    {
        ui::ModalDriver driver;
        // The handler runs while the window is open, inside the key press below. It copies out
        // what is checked after the window has gone.
        driver.Expect<orders::TFStoria>([&](orders::TFStoria &s) {
            testo = s.Memo1->toPlainText();
            serieprima = s.SerieprimaOrdine;
            // From the search the window gets no order number (0), and without one the order
            // cannot be dated again. ProposeAgainRedatesTheOrder sets a number and finds the same
            // button enabled.
            EXPECT_FALSE(s.Button2->isEnabled());
            EXPECT_EQ(s.windowTitle(), QStringLiteral("Storia articolo ordinato"));
        });
        QTest::keyClick(form->DBGrid1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFStoria")});
    }
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Codice:     A100\nArticolo:   Vite\n")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Stato Ordine:   INOLTRATO")));
    EXPECT_EQ(serieprima, 0);

    // FT is neither of the two models named in the settings. The search is repeated because the
    // grid still holds the row as first read.
    Exec(QStringLiteral("UPDATE FATTURE SET DOCUMENTO = 'FT' WHERE SERIEPRIMA = 11"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // Called directly, as the menu sets its items' state when it is about to open; no menu has to
    // be shown.
    form->PopupMenu1Popup();
    EXPECT_FALSE(form->StoriaOrdine1->isEnabled());
    delete form;
}

// Ctrl+C on an order line opens the purchase guide for it; "Yes" to dropping the old request
// then cuts the line, the emptied order with it, and keeps it among the cut requests.
TEST_F(StoriaTest, CompareOpensTheGuideAndDropsTheOldRequest)
{
    // With this setting a cut request is copied to SEGNALAZIONI, which the last query reads.
    Setting(QStringLiteral("CONSERVASEGNALAZIONI"), QStringLiteral("S"));
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->ComboBox1->setCurrentText(QStringLiteral("Fornitori"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->DBGrid1->setFocus();
    // "No" has to come first: it leaves the line in place for the second round, while "Yes"
    // removes it. Script and driver are made anew each round, so their lists hold just that
    // round's question and window.
    for (int risposta : {ui::mrNo, ui::mrYes}) {
        ui::DialogScript script;
        // Queued before the key press, because the question is asked and answered before keyClick
        // returns.
        script.Answer(risposta);
        ui::ModalDriver driver;
        driver.Expect<orders::TFLook>([](orders::TFLook &guida) {
            EXPECT_EQ(guida.QuantitaRichiesta, 2);
            EXPECT_EQ(guida.Label1->text(), QStringLiteral("A100"));
            EXPECT_EQ(guida.Label2->text(), QStringLiteral("Vite"));
        });
        QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("orders::TFLook")});
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Vuoi eliminare la vecchia segnalazione ?")});
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), risposta == ui::mrNo ? 1 : 0);
    }
    // Nothing deletes the header explicitly here: it goes because its last line was cut.
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 11")), 0);
    // The kept request is found by the number of the cut line. Joining with || also proves all
    // three columns filled, since a null in one would make the whole value null.
    EXPECT_EQ(Value(QStringLiteral("SELECT FORNITORE || '|' || STATO || '|' || SEGNALANTE FROM SEGNALAZIONI "
                                   "WHERE SERIEMAG = 1"))
                  .toString(),
              QStringLiteral("20|S|0"));
    delete form;
}

// "&Riproponi" dates the order today; an order gone meanwhile is reported and left alone.
TEST_F(StoriaTest, ProposeAgainRedatesTheOrder)
{
    // 11 is the order made in SetUp; 77 belongs to no document and plays the order deleted while
    // the window was open.
    for (int serieprima : {11, 77}) {
        orders::TFStoria storia(nullptr);
        // Set before show(), so that the window already knows its order when the button is
        // checked.
        storia.SerieprimaOrdine = serieprima;
        storia.show();
        ASSERT_TRUE(storia.Button2->isEnabled());
        ui::DialogScript script;
        QTest::mouseClick(storia.Button2, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{serieprima == 11 ? QStringLiteral("Conferma effettuata")
                                               : QStringLiteral("Errore durante la registrazione. "
                                                                "Operazione Annullata")});
        // The window closes itself after a successful change and stays open after the error.
        EXPECT_EQ(storia.isVisible(), serieprima != 11);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT DATADOC FROM FATTURE WHERE SERIEPRIMA = 11")).toDate(),
              QDate::currentDate());
}

// The picker's F8 and F2 boxes: the article's orders; a catalogue product imported or not, the
// sale rows of a locked article standing out without its linked codes.
TEST_F(StoriaTest, PickerInformationBoxes)
{
    // Everything below goes through these two hooks, so the test ends here if the registration
    // left one empty.
    ASSERT_TRUE(app::ApertureArticolo::OrdiniInCorso);
    ASSERT_TRUE(app::ApertureArticolo::InformazioniInterne);
    // Price list 1 is in dollars and has no linked code: its 10 USD must come out converted, as
    // 8,00 EUR, with the note in brackets.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC, NOTE) "
        "VALUES (100, 1, '', 0, 'USD', 10, 12.2, 'promo')"));
    // Price list 2 carries the linked code X-1. The box shows 9,00 and not 10,98, so the price
    // comes from PREZZOIE.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) VALUES "
        "(100, 2, 'X-1', 0, 'EUR', 9, 10.98)"));
    // Collects one text per window, in the order of the calls; the checks at the end go by
    // position.
    QStringList testi;
    bool evidenziato = false;
    ui::ModalDriver driver;
    driver.Expect<orders::TFStoria>([&](orders::TFStoria &s) { testi << s.Memo1->toPlainText(); });
    app::ApertureArticolo::OrdiniInCorso(nullptr, 100, QStringLiteral("Vite"));
    auto formattato = [&](orders::TFStoria &s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Informazioni"));
        // isVisibleTo asks whether the memo would show along with its window, whatever the
        // window's own state at that moment.
        EXPECT_TRUE(s.RMemo1->isVisibleTo(&s));
        EXPECT_FALSE(s.Memo1->isVisibleTo(&s));
        testi << s.RMemo1->toPlainText().trimmed();
        // Bold type is lost in plain text, so the heading's block is looked up and the weight of
        // its first fragment read. A text without the heading leaves the flag as it was.
        for (QTextBlock b = s.RMemo1->document()->begin(); b.isValid(); b = b.next())
            if (b.text() == QLatin1String("LISTINO VENDITA"))
                evidenziato = b.begin().fragment().charFormat().fontWeight() == QFont::Bold;
    };
    driver.Expect<orders::TFStoria>(formattato);
    // Article code 0 means the product is known only by its supplier code. V-100 is in LISTFOR, so
    // the box can name the internal code A100.
    app::ApertureArticolo::InformazioniInterne(nullptr, 0, QStringLiteral("V-100"),
                                               QStringLiteral("Vite zincata"), QStringLiteral("Verdi Srl"));
    EXPECT_FALSE(evidenziato);
    driver.Expect<orders::TFStoria>(formattato);
    // V-999 has no LISTFOR row, so the text ends at "non ancora importato" with no price section.
    app::ApertureArticolo::InformazioniInterne(nullptr, 0, QStringLiteral("V-999"), QStringLiteral("Bullone"),
                                               QStringLiteral("Verdi Srl"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 100"));
    driver.Expect<orders::TFStoria>(formattato);
    // Called with the internal code and no supplier, hence no "Fornito da" line.
    app::ApertureArticolo::InformazioniInterne(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"),
                                               QString());
    EXPECT_TRUE(evidenziato);
    ASSERT_EQ(testi.size(), 4);
    EXPECT_EQ(testi[0],
              QStringLiteral("Descrizione   Vite\n\nOrdini in corso:\nVerdi Srl nr. 4 del 02/03/2026 in "
                             "stato INOLTRATO"));
    EXPECT_EQ(testi[1],
              QStringLiteral("Prodotto      V-100\nDescrizione Vite zincata\nFornito da    Verdi Srl\n\n"
                             "Articolo già importato con codice interno A100\n\nLISTINO VENDITA\n\n"
                             "Listino 1        8,00 EUR  (promo)\nListino 2        9,00 EUR  ( codice "
                             "collegato X-1 )"));
    EXPECT_EQ(testi[2], QStringLiteral("Prodotto      V-999\nDescrizione Bullone\nFornito da    Verdi Srl\n\n"
                                       "non ancora importato"));
    // Price list 2 is missing here: its linked code X-1 keeps it out once the article is locked.
    EXPECT_EQ(testi[3],
              QStringLiteral("Prodotto      A100\nDescrizione Vite\n\nLISTINO VENDITA\n\nListino 1        "
                             "8,00 EUR  (promo)"));
}

} // namespace
} // namespace test
