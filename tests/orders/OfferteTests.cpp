// "Offerte Listino Acquisto": the list of expired or all offers and their removal, folded into
// the supplier's standing code row or cleared, driven through the shown window.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Commands.h"
#include "masterdata/Articoli.h"
#include "orders/Offerte.h"
#include "orders/OfferteA.h"
#include "orders/Orders.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "printing/CodeBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Writes offer rows straight into LISTFOR, opens the offers window on them, works it with keys and
// clicks, and reads the outcome back from the form's query and count label as well as from the
// database. Rows go in before the window is opened, because the tests expect them listed as soon
// as it shows; a later change made in the database reaches the list only when the window reads it
// again. A removal ends in one of two states: the row is gone because it was folded into another,
// or it stays with its offer columns equal to kAzzerata. Questions and messages are answered and
// recorded by a DialogScript that must be alive while the key is pressed.
class OfferteTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        oggi = QDate::currentDate();
    }
    // A supplier code row of supplier 20 with an offer valid until `scadenza` (none when invalid).
    void Codice(int codAlt, int codArt, const QString &idFor, const QDate &scadenza,
                const QString &tipo = QStringLiteral("Standard"))
    {
        // The amounts are all different from those of a cleared row (prices 8 and 9.76, minimum
        // lot 12 instead of 1), so a column left untouched by a removal shows up in the comparison
        // with kAzzerata. The supplier is fixed at 20; tests that need another one update COD_FOR
        // afterwards.
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR, DATAVAL, "
                            "PREZZOIE, PREZZOIC, SCONTO1, SCONTO2, SCONTOSOLDIIE, SCONTOSOLDIIC, QNTOMAGGIO, "
                            "SPESE, LOTTOMIN) VALUES (?, ?, ?, ?, 20, ?, 8, 9.76, 10, 5, 1, 1.22, 2, 3, 12)"),
             {codAlt, codArt, idFor, tipo,
              scadenza.isValid() ? QVariant(QDateTime(scadenza, QTime(0, 0))) : QVariant()});
    }
    // "dataval|prezzoie|sconto1|sconto2|scontosoldiie|qntomaggio|spese|lottomin" of a row, or "gone".
    QString Offerta(int codAlt)
    {
        // Asked first so that a missing row has an answer of its own and can't be mistaken for a
        // row whose columns are empty.
        if (Count(QStringLiteral("LISTFOR"), QStringLiteral("COD_ALT = %1").arg(codAlt)) == 0)
            return QStringLiteral("gone");
        QStringList valori;
        // The order of these ten columns is the order of the values in kAzzerata; a column added
        // or moved here must be added or moved there too.
        for (const char *colonna : {"DATAVAL", "PREZZOIE", "PREZZOIC", "SCONTO1", "SCONTO2", "SCONTOSOLDIIE",
                                    "SCONTOSOLDIIC", "QNTOMAGGIO", "SPESE", "LOTTOMIN"}) {
            const QVariant v =
                Value(QStringLiteral("SELECT %1 FROM LISTFOR WHERE COD_ALT = ?").arg(QLatin1String(colonna)),
                      {codAlt});
            // NULL is written as a dash, which keeps a removed date apart from a zero amount.
            valori << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        return valori.join(QLatin1Char('|'));
    }
    static QStringList Prodotti(TFOfferteA &form)
    {
        // The walk uses the form's own query and leaves its cursor at the end of the list. A test
        // that then acts on a particular row has to move to it first.
        QStringList codici;
        for (form.Query1->First(); !form.Query1->Eof(); form.Query1->Next())
            codici << form.Query1->FieldByName(QStringLiteral("ID_FOR")).AsString();
        return codici;
    }
    TFOfferteA *Finestra()
    {
        // The window has no parent, so each test deletes the one it gets.
        auto *form = new TFOfferteA(nullptr);
        form->show();
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and can't be used
        // in a function that returns a pointer.
        EXPECT_TRUE(test::Activated(form));
        form->DBGrid1->setFocus();
        return form;
    }
    // DATAVAL is NULL, the eight prices, discounts, free quantity and expenses are 0, and LOTTOMIN
    // is 1.
    const QString kAzzerata = QStringLiteral("-|0|0|0|0|0|0|0|0|1");
    QDate oggi;
};

// Checks the boundary: an offer valid until today is not expired yet, one until yesterday is, and
// a row without a date is no offer at all, so it stays out even when all offers are listed.
TEST_F(OfferteTest, ExpiredOffersAreThoseBeforeToday)
{
    Codice(1, 100, QStringLiteral("OGGI"), QDate::currentDate());
    Codice(2, 101, QStringLiteral("IERI"), QDate::currentDate().addDays(-1));
    Codice(3, 101, QStringLiteral("NESSUNA"), QDate());
    TFOfferteA *form = Finestra();
    EXPECT_EQ(Prodotti(*form), QStringList{QStringLiteral("IERI")});
    EXPECT_EQ(form->Label2->text(), QStringLiteral("1"));
    // Clicked near the left edge, where the button's mark is drawn, because the middle of a wide
    // radio button may lie beyond its text and miss.
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Prodotti(*form), (QStringList{QStringLiteral("IERI"), QStringLiteral("OGGI")}));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Fornitori")).AsString(), QStringLiteral("Verdi Srl"));
    // The supplier of the current row, then every supplier again.
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    // The two rows now belong to different suppliers, so narrowing to the current row's supplier
    // leaves exactly one, whichever row is current.
    Exec(QStringLiteral("UPDATE LISTFOR SET COD_FOR = 21 WHERE COD_ALT = 1"));
    QTest::keyClick(form->DBGrid1, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("1"));
    QTest::keyClick(form->DBGrid1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    delete form;
}

// The list's supplier column holds 40 characters of the supplier's 50: a longer name is shown
// with what fits instead of leaving the list empty.
TEST_F(OfferteTest, ASupplierNameWiderThanTheListShowsWhatFits)
{
    // The name has 48 characters: it fits the supplier's 50 but not the list's 40, so the list is
    // expected to end it at "Commercial".
    const QString nome = QStringLiteral("Verdi Forniture Industriali e Commerciali S.r.l.");
    Exec(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = ? WHERE COD_CLI = 20"), {nome});
    // A supplier dataset that is already open may still hold the old name.
    if (Dati->Fornitori->Active()) Dati->Fornitori->Refresh();
    Codice(2, 101, QStringLiteral("IERI"), QDate::currentDate().addDays(-1));
    // Created before the window, so that an error raised while the list is first read is caught
    // here and printed by the check below.
    ui::DialogScript script;
    TFOfferteA *form = Finestra();
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Prodotti(*form), QStringList{QStringLiteral("IERI")});
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Fornitori")).AsString(), nome.left(40));
    delete form;
}

TEST_F(OfferteTest, RemovalFoldsOrClears)
{
    const QDate ieri = oggi.addDays(-1);
    // An exact removal folds only into a row with the same supplier code, while one that is not
    // exact also accepts a different code. EAN and PLU rows are cleared even though the second row
    // has the same code X1 and the match is not exact.
    const struct {
        const char *caso;
        QString altroCodice; // the supplier code of the second row of article 100
        QString tipo;        // the offer row's kind
        bool esatto;
        bool piegata;
    } casi[] = {
        {"same code, exact", QStringLiteral("X1"), QStringLiteral("Standard"), true, true},
        {"other code, exact", QStringLiteral("Y9"), QStringLiteral("Standard"), true, false},
        {"other code, not exact", QStringLiteral("Y9"), QStringLiteral("Standard"), false, true},
        {"EAN row", QStringLiteral("X1"), QStringLiteral("EAN"), false, false},
        {"PLU row", QStringLiteral("X1"), QStringLiteral("PLU"), false, false},
    };
    for (const auto &c : casi) {
        Exec(QStringLiteral("DELETE FROM LISTFOR"));
        Codice(1, 100, QStringLiteral("X1"), ieri, c.tipo);
        Codice(2, 100, c.altroCodice, QDate());
        // A stock movement that points at product code 1, the offer's row. Folding has to move it
        // to row 2, or it would refer to a row that no longer exists.
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG) "
            "VALUES (1, 1, 100, 1, 'ACQ')"));
        // Describes the offer as a list would have read it: the date and the price 8 agree with
        // the stored row, which is what lets the removal go ahead.
        orders::RigaOfferta riga{100,    1,
                                 20,     QStringLiteral("X1"),
                                 c.tipo, QDateTime(ieri, QTime(0, 0)),
                                 8.0,    QStringLiteral("A100")};
        EXPECT_NO_THROW(orders::EliminaOfferta(*m_dati->Database2, riga, c.esatto)) << c.caso;
        if (c.piegata) {
            EXPECT_EQ(Offerta(1), QStringLiteral("gone")) << c.caso;
            EXPECT_EQ(Value(QStringLiteral("SELECT CODICEPRODOTTO FROM MAGAZZINO")).toInt(), 2) << c.caso;
        } else {
            EXPECT_EQ(Offerta(1), kAzzerata) << c.caso;
            // Clearing takes away the offer only; the row keeps its supplier code.
            EXPECT_EQ(Value(QStringLiteral("SELECT ID_FOR FROM LISTFOR WHERE COD_ALT = 1")).toString(),
                      QStringLiteral("X1"))
                << c.caso;
        }
        // Leaves one movement per case, since the SELECT above has no condition and must find only
        // the current one.
        Exec(QStringLiteral("DELETE FROM MAGAZZINO"));
    }
    // A row gone meanwhile is refused by name, and nothing happens.
    try {
        // Product code 77 was never inserted. The article and code named in the message can
        // therefore only come from the values passed in.
        orders::EliminaOfferta(*m_dati->Database2,
                               orders::RigaOfferta{100,
                                                   77,
                                                   20,
                                                   QStringLiteral("X7"),
                                                   {},
                                                   QDateTime(ieri, QTime(0, 0)),
                                                   8.0,
                                                   QStringLiteral("A100")},
                               true);
        ADD_FAILURE() << "a row gone was removed";
    } catch (const db::ItemTaken &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'offerta dell'articolo A100, codice prodotto X7, è stata "
                                              "modificata o eliminata: aggiornare la lista."));
    }
}

// Del and "Elimina Lista" act on the offers as listed: one renewed since (a new date and price),
// its price lowered, or being renewed at this moment on another workstation, or renewed in the
// article form the list opened (the list is read again as that form closes), is never cleared:
// the clerk reads which offer, and the list is read again.
TEST_F(OfferteTest, AnOfferRenewedAfterTheListWasReadIsNeverCleared)
{
    const QDate ieri = oggi.addDays(-1);
    const QString rinnovo =
        QStringLiteral("UPDATE LISTFOR SET DATAVAL = ?, PREZZOIE = 1.05 WHERE COD_ALT = 1");
    const QVariant fine = QDateTime(oggi.addDays(30), QTime(0, 0));
    // A second connection to the same database, with its own transaction, plays the other
    // workstation.
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    const QString messaggio =
        QStringLiteral("L'offerta dell'articolo %1, codice prodotto X1, è stata modificata o eliminata: "
                       "aggiornare la lista.")
            .arg(Value(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = 100")).toString());
    // With inCorso the other transaction is still open when the key is pressed. In the lowered
    // price case the date is unchanged and still expired, so the price going from 8 to 7 is the
    // only sign that the offer is different.
    const struct {
        const char *caso;
        QString altrove;
        QVariantList valori;
        bool inCorso;
        bool lista; // "Elimina Lista" instead of Del
    } casi[] = {
        {"renewed elsewhere", rinnovo, {fine}, false, false},
        {"price lowered elsewhere",
         QStringLiteral("UPDATE LISTFOR SET PREZZOIE = 7 WHERE COD_ALT = 1"),
         {},
         false,
         true},
        {"being renewed elsewhere", rinnovo, {fine}, true, false},
    };
    for (const auto &c : casi) {
        Exec(QStringLiteral("DELETE FROM LISTFOR"));
        Codice(1, 100, QStringLiteral("X1"), ieri);
        TFOfferteA *form = Finestra();
        // Confirms that the window read the old offer before the other workstation touches it;
        // otherwise the case would prove nothing.
        ASSERT_EQ(Prodotti(*form), QStringList{QStringLiteral("X1")}) << c.caso;
        altra.StartTransaction();
        altra.ExecSQL(c.altrove, c.valori);
        if (!c.inCorso) altra.Commit();
        // While the renewal is uncommitted this still reads the old values, and the rollback below
        // restores the same ones, so one comparison serves every case.
        const QString prima = Offerta(1);
        {
            ui::DialogScript script;
            script.Answer(ui::mrYes);
            if (c.lista)
                QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
            else
                QTest::keyClick(form->DBGrid1, Qt::Key_Delete);
            // The first text is the question, answered yes, and the second is the refusal.
            ASSERT_EQ(script.Texts().size(), 2) << c.caso;
            EXPECT_EQ(script.Texts().last(), messaggio) << c.caso;
        }
        // Ends the open transaction so that its hold on the row does not block the statements that
        // follow.
        if (c.inCorso) altra.Rollback();
        EXPECT_EQ(Offerta(1), prima) << c.caso;
        EXPECT_NE(Offerta(1), kAzzerata) << c.caso;
        delete form;
    }

    // Renewed in the article form opened from the list by Enter: closing it reads the list again.
    Exec(QStringLiteral("DELETE FROM LISTFOR"));
    Codice(1, 100, QStringLiteral("X1"), ieri);
    TFOfferteA *form = Finestra();
    ASSERT_EQ(form->Label2->text(), QStringLiteral("1"));
    QTest::keyClick(form->DBGrid1, Qt::Key_Return);
    auto *scheda = form->findChild<TFArticoli *>();
    ASSERT_NE(scheda, nullptr);
    Exec(rinnovo, {fine});
    scheda->close();
    // A deferred deletion waits for the event loop, which isn't running here, so it is delivered
    // by hand before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0")) << "the renewed offer is no longer expired";
    {
        ui::DialogScript script;
        // With the list empty, Del must not even ask.
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete);
        EXPECT_TRUE(script.Texts().isEmpty());
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 1")).toDouble(), 1.05);
    delete form;
}

TEST_F(OfferteTest, WindowRemovesOneOfferOrTheWholeList)
{
    const QDate ieri = oggi.addDays(-1);
    Codice(1, 100, QStringLiteral("X1"), ieri);
    Codice(2, 100, QStringLiteral("X1"), QDate());
    Codice(3, 101, QStringLiteral("E1"), ieri, QStringLiteral("EAN"));
    Codice(4, 101, QStringLiteral("Z1"), ieri.addDays(-1));
    TFOfferteA *form = Finestra();
    // Z1 expired a day before the other two and comes first. Row 2 has no date and is not listed.
    ASSERT_EQ(Prodotti(*form),
              (QStringList{QStringLiteral("Z1"), QStringLiteral("E1"), QStringLiteral("X1")}));
    // No: nothing changes.
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        // Goes back to Z1, as reading the codes left the cursor at the end. The next block presses
        // Del without moving, so it also relies on a refused removal keeping the current row.
        form->Query1->First();
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Si desidera eliminare i riferimenti della promozione selezionata?")});
    }
    EXPECT_EQ(form->Label2->text(), QStringLiteral("3"));
    // Yes on the first row: cleared, as it has no other row to fold into.
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_Delete);
    }
    EXPECT_EQ(Offerta(4), kAzzerata);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    // The whole list: X1 folded into its twin row, the EAN row cleared.
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
        // One question covers the whole list, however many offers it holds.
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                      "Si desidera eliminare i riferimenti della lista visualizzata?")});
    }
    EXPECT_EQ(Offerta(1), QStringLiteral("gone"));
    EXPECT_EQ(Offerta(3), kAzzerata);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0"));
    delete form;
}

// The supplier is a code typed in the shown window (a name's start, or F4 for the list); an
// unknown one is refused and the supplier kept; emptying it lists every supplier's offers again.
// The list removed is the chosen supplier's only.
TEST_F(OfferteTest, SupplierIsTypedAndNarrowsTheOffersRemoved)
{
    const QDate ieri = oggi.addDays(-1);
    Codice(1, 100, QStringLiteral("X1"), ieri);
    Codice(4, 101, QStringLiteral("Z1"), ieri.addDays(-1));
    Exec(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Neri Spa')"));
    // Codice files every row under supplier 20, so Z1 is moved to the new one here.
    Exec(QStringLiteral("UPDATE LISTFOR SET COD_FOR = 21 WHERE COD_ALT = 4"));
    TFOfferteA *form = Finestra();
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    QLineEdit *fornitore = form->DBLookupComboBox1->CodeEdit();
    fornitore->setFocus();
    QTest::keyClicks(fornitore, QStringLiteral("Ner"));
    QTest::keyClick(fornitore, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 21);
    EXPECT_EQ(form->DBLookupComboBox1->Text(), QStringLiteral("Neri Spa"));
    EXPECT_EQ(Prodotti(*form), QStringList{QStringLiteral("Z1")});
    {
        ui::DialogScript script;
        // Selecting the text first makes the typed code replace the name shown instead of being
        // added to it.
        fornitore->selectAll();
        QTest::keyClicks(fornitore, QStringLiteral("99"));
        QTest::keyClick(fornitore, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 99")});
    }
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 21);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("1"));
    fornitore->selectAll();
    QTest::keyClicks(fornitore, QStringLiteral("V"));
    QTest::keyClick(fornitore, Qt::Key_F4);
    QListWidget *lista = form->DBLookupComboBox1->List();
    ASSERT_NE(lista, nullptr);
    // Only Verdi Srl starts with the typed V, so Enter in the list can pick nothing else.
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 20);
    EXPECT_EQ(Prodotti(*form), QStringList{QStringLiteral("X1")});
    fornitore->selectAll();
    QTest::keyClick(fornitore, Qt::Key_Delete);
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 0);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("2"));
    QTest::keyClicks(fornitore, QStringLiteral("21"));
    QTest::keyClick(fornitore, Qt::Key_Return);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("1"));
    form->DBGrid1->setFocus();
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        QTest::keyClick(form->DBGrid1, Qt::Key_L, Qt::ControlModifier);
    }
    EXPECT_EQ(Offerta(4), kAzzerata);
    // X1 has expired too but belongs to supplier 20, so it must survive the removal of supplier
    // 21's list.
    EXPECT_NE(Offerta(1), kAzzerata);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("0"));
    delete form;
}

TEST_F(OfferteTest, FailedRemovalIsReportedAndTheRowKept)
{
    Codice(1, 100, QStringLiteral("X1"), oggi.addDays(-3));
    Exec(QStringLiteral("CREATE EXCEPTION OFFERTA_BLOCCATA 'offerta bloccata'"));
    // Makes the database refuse any update of row 1. The row has no twin to fold into, so its
    // removal is an update and runs into the trigger. The exception has to exist before the
    // trigger that names it.
    Exec(QStringLiteral("CREATE TRIGGER BLOCCA_OFFERTA FOR LISTFOR BEFORE UPDATE AS BEGIN "
                        "IF (NEW.COD_ALT = 1) THEN EXCEPTION OFFERTA_BLOCCATA; END"));
    TFOfferteA *form = Finestra();
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    QTest::keyClick(form->DBGrid1, Qt::Key_Delete);
    // The question, then the report of the failure.
    ASSERT_EQ(script.Texts().size(), 2);
    EXPECT_NE(Offerta(1), kAzzerata);
    EXPECT_EQ(Prodotti(*form), QStringList{QStringLiteral("X1")});
    // A transaction left open after the failure would keep holding its locks and get in the way of
    // later work on this connection.
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    delete form;
}

TEST_F(OfferteTest, CommandOpensTheWindow)
{
    // Another suite in the same program may have registered the forms already.
    if (!app::CommandRegistry::Instance().Available(app::Command::OfferteListinoAcquisto))
        orders::RegisterOrdersForms();
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::OfferteListinoAcquisto);
    ASSERT_NE(comando, nullptr);
    QWidget *form = comando->create(nullptr);
    EXPECT_NE(qobject_cast<TFOfferteA *>(form), nullptr);
    delete form;
}

} // namespace
} // namespace test
