// The end-of-day cash closing on a real company: the date chain, the limits on what stays in the
// till, the withdrawal, the registration in CHIUSURE and PUNTATORI, the review of a closed day
// and the printed register; and the period statistics of the closings.

#include "support/Archivio.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"

#include "app/Commands.h"
#include "app/ReportRegistry.h"
#include "platform/core/Italian.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Chiusura.h"
#include "pos/ChiusuraG.h"
#include "pos/Programmi.h"
#include "pos/RepChiusura.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

Money M(double importo)
{
    return Money::FromDouble(importo);
}

// Tests write their rows directly into the tables through the ArchivioTest helpers and pass the
// same m_dati->Database2 to the pos functions, so a test depends on the documents and the chain it
// sets up itself.
class ChiusuraTest : public ArchivioTest {
protected:
    // A receipt of the day with its payment split, hour and operator.
    void Scontrino(int n, const QDate &data, double totale, const QList<double> &pagamenti, int ora = 9,
                   int operatore = 0)
    {
        // The number n serves as protocol, series key and document number at once, so it must be
        // unique within a test: the UPDATE below finds its document by SERIEPRIMA = n, and a
        // repeated number would change two documents together.
        Registra(Doc{.protocollo = n, .serieprima = n, .numDoc = n, .data = data, .totale = totale});
        Registra(Mov{.seriemag = n, .serieprima = n, .codArt = 100, .confezione = 1, .unitario = totale});
        // The payment list is positional: cash, cheques, bancomat, credit cards, financing,
        // credits used, vouchers used, suspended. QList::value gives 0 past the end, so {60, 0,
        // 40} means 60 in cash and 40 by bancomat, and {} leaves the eight columns at zero.
        // Nothing ties their sum to the document total, which lets a test make an unpaid or partly
        // paid document.
        Exec(QStringLiteral("UPDATE FATTURE SET CONTANTI=?, ASSEGNI=?, BANCOMAT=?, CARTECREDITO=?, "
                            "FINANZIAMENTI=?, UTILIZZOCREDITI=?, UTILIZZOBUONI=?, SOSPESO=?, ORAVENDITA=?, "
                            "OPERATORE=? WHERE SERIEPRIMA=?"),
             {pagamenti.value(0), pagamenti.value(1), pagamenti.value(2), pagamenti.value(3),
              pagamenti.value(4), pagamenti.value(5), pagamenti.value(6), pagamenti.value(7), ora, operatore,
              n});
    }
    void UltimaChiusura(const QDate &data, double contanti, double assegni)
    {
        // The UPDATE has no WHERE and adds no row, so PUNTATORI must already hold one. An invalid
        // date is bound as a typed null, meaning that no closing has been made yet.
        Exec(QStringLiteral("UPDATE PUNTATORI SET DATACHIUSURA=?, CONTANTI=?, ASSEGNI=?"),
             {data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate)), contanti, assegni});
    }
};

TEST_F(ChiusuraTest, DateChainAndTillLimits)
{
    const QDate oggi(2026, 5, 10);
    // An empty expected text means that the date is accepted. The day must come after the last
    // closing and not after today; with no previous closing the first of these limits falls away.
    // Today is passed in as an argument, so fixed dates can be used here.
    const struct {
        QDate giorno, ultima;
        const char *atteso;
    } date[] = {
        {oggi, QDate(), ""},
        {oggi, oggi.addDays(-1), ""},
        {oggi, oggi, "Data chiusura minore o uguale precedente!"},
        {oggi.addDays(-3), oggi.addDays(-1), "Data chiusura minore o uguale precedente!"},
        {oggi.addDays(1), oggi.addDays(-1), "Data chiusura maggiore di quella odierna!"},
    };
    for (const auto &caso : date)
        EXPECT_EQ(pos::ControllaData(caso.giorno, caso.ultima, oggi), QString::fromUtf8(caso.atteso))
            << caso.giorno.toString().toStdString();

    // 50 left by the last closing, 100 taken today: up to 150 may stay.
    const struct {
        bool contanti;
        double resta;
        const char *atteso;
    } limiti[] = {
        {true, 150, ""},
        {true, 0, ""},
        {true, 150.01, "Importo resta contanti maggiore del previsto!"},
        {true, -0.01, "Importo resta contanti non corretto!"},
        {false, 150.01, "Importo resta assegni maggiore del previsto!"},
        {false, -1, "Importo resta assegni non corretto!"},
    };
    // The flag selects the word "contanti" or "assegni" in the message; the limit is worked out
    // the same way for both. For cash the two ends, 0 and 150, are accepted and one cent beyond
    // either is refused.
    for (const auto &caso : limiti)
        EXPECT_EQ(pos::ControllaResta(caso.contanti, M(caso.resta), M(50), M(100)),
                  QString::fromUtf8(caso.atteso))
            << caso.resta;
}

TEST_F(ChiusuraTest, CardsAndFinancingCountInTheWithdrawalVouchersCreditsAndSuspendedDoNot)
{
    const QDate giorno(2026, 5, 4);
    // One kind per receipt, 10 each; a document without payments is no receipt.
    for (int i = 0; i < 8; ++i) {
        // The list is rebuilt at each turn, otherwise the 10 of the earlier kinds would stay in it
        // and the later receipts would carry several payments.
        QList<double> pagamenti(8, 0);
        pagamenti[i] = 10;
        Scontrino(i + 1, giorno, 10, pagamenti);
    }
    // These two must stay out of the result: the first has a total of 99 but no payment, the
    // second is paid but belongs to the next day. Counting either would change the 8 receipts or
    // the takings of 80.
    Scontrino(20, giorno, 99, {});
    Scontrino(21, giorno.addDays(1), 10, {10});
    const pos::Incassi incassi = pos::IncassiGiornata(*m_dati->Database2, giorno);
    EXPECT_EQ(incassi.scontrini, 8);
    EXPECT_EQ(incassi.Giornata(), M(80));
    // Cash, cheques, cards and financing (50), plus 20 left last time, less 15 staying.
    EXPECT_EQ(pos::Versa(incassi, M(12), M(8), M(10), M(5)), M(55));

    // A day without receipts yields zeros rather than an error. The withdrawal is then just the
    // difference between the amounts left before and now: 0 + 12 + 8 - 10 - 5 = 5.
    const pos::Incassi vuoto = pos::IncassiGiornata(*m_dati->Database2, giorno.addDays(-1));
    EXPECT_EQ(vuoto.scontrini, 0);
    EXPECT_EQ(vuoto.Giornata(), Money());
    EXPECT_EQ(pos::Versa(vuoto, M(12), M(8), M(10), M(5)), M(5));
}

TEST_F(ChiusuraTest, RegistrationWritesTheClosingAndMovesTheChainOrNothing)
{
    UltimaChiusura(QDate(2026, 5, 3), 20, 0);
    // This snapshot of the chain is kept on purpose: it is valid for the first registration and
    // becomes stale as soon as that one succeeds, which is what the second attempt relies on.
    const pos::UltimaChiusura letta = pos::LeggiUltimaChiusura(*m_dati->Database2);
    EXPECT_EQ(letta.data, QDate(2026, 5, 3));
    EXPECT_EQ(letta.contanti, M(20));
    // After the date come the previous cash and cheques, the cash and cheques that stay, and the
    // withdrawal. This test adds no receipts, so the 100 is stored as given and not worked out
    // again from the documents.
    const pos::Chiusura chiusura{QDate(2026, 5, 4), M(20), M(0), M(30), M(5), M(100)};
    pos::RegistraChiusura(*m_dati->Database2, chiusura, letta);
    const std::optional<pos::Chiusura> salvata = pos::ChiusuraDel(*m_dati->Database2, QDate(2026, 5, 4));
    ASSERT_TRUE(salvata.has_value());
    EXPECT_EQ(salvata->restaContanti, M(30));
    EXPECT_EQ(salvata->prelevamento, M(100));
    // Registration also moves PUNTATORI forward: its date becomes the closed day and its cash
    // becomes the 30 left in the till, which the next closing will read as its previous amount.
    EXPECT_EQ(Value(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), QDate(2026, 5, 4));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT CONTANTI FROM PUNTATORI")).toDouble(), 30);

    // A closing worked out on the chain as it was before: refused, and its row is not written.
    const pos::Chiusura tardiva{QDate(2026, 5, 5), M(20), M(0), M(0), M(0), M(50)};
    try {
        pos::RegistraChiusura(*m_dati->Database2, tardiva, letta);
        // This line is reached when no exception was thrown. ADD_FAILURE lets the test go on, so
        // the checks on the tables below still run.
        ADD_FAILURE() << "a closing on a stale chain";
    } catch (const db::ItemTaken &presa) {
        EXPECT_EQ(presa.Message(),
                  QStringLiteral("La giornata è già stata chiusa da un'altra postazione: "
                                 "l'ultima chiusura è ora quella del 04/05/2026. La chiusura "
                                 "del 05/05/2026 non è stata registrata."));
    }
    // The refusal must leave both tables alone: no row for 5 May in CHIUSURE, and the chain still
    // at 4 May.
    EXPECT_FALSE(pos::ChiusuraDel(*m_dati->Database2, QDate(2026, 5, 5)).has_value());
    EXPECT_EQ(Value(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), QDate(2026, 5, 4));
    // The same day twice: the key refuses it, PUNTATORI stays.
    EXPECT_THROW(
        pos::RegistraChiusura(*m_dati->Database2, chiusura, pos::LeggiUltimaChiusura(*m_dati->Database2)),
        db::Error);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT CONTANTI FROM PUNTATORI")).toDouble(), 30);
}

void Clicca(QAbstractButton *bottone)
{
    // The click goes through the button's own event handling, and a dialog opened by its handler
    // runs inside this call. Scripted answers and expected dialogs must therefore be in place
    // before it, since it returns after they have been closed.
    QTest::mouseClick(bottone, Qt::LeftButton);
}

void Scrivi(QLineEdit *campo, const QString &testo)
{
    campo->setFocus();
    campo->selectAll();
    // In a field with an input mask, typing fills the slots from the cursor onwards, so the cursor
    // must first go to the start. Home also drops the selection, and the digits then overwrite the
    // old ones. The separators belong to the mask, which is why callers type a date as eight
    // digits, ddMMyyyy.
    if (!campo->inputMask().isEmpty()) QTest::keyClick(campo, Qt::Key_Home);
    QTest::keyClicks(campo, testo);
}

// "Chiusura Giornata" as a cashier uses it: today's date, "Calcola", one cent too much cash
// refused, the right amount typed, "&Conferma" answered Yes, the register printed to PDF.
TEST_F(ChiusuraTest, CashierClosesTheDayAndPrintsItsRegister)
{
    // The form proposes the current date and refuses a later one, so the documents must be dated
    // today and the previous closing yesterday.
    const QDate oggi = QDate::currentDate();
    UltimaChiusura(oggi.addDays(-1), 20, 5);
    // Cash is 60 + 50 = 110 and bancomat 40, so the takings are 150. The two receipts fall in
    // different hours and under different operators, which gives the hourly report two rows.
    Scontrino(1, oggi, 100, {60, 0, 40}, 9, 1);
    Scontrino(2, oggi, 50, {50}, 10, 0);
    Scontrino(3, oggi, 80, {}); // an invoice not paid at the till: no takings, but unbalanced
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    // The forms must be registered first: the lookup by command below and the reports opened later
    // go through the application's registries.
    pos::RegisterPosForms();
    ui::DialogScript nessunMessaggio;
    const app::FormCommand *comando = app::CommandRegistry::Instance().Find(app::Command::ChiusuraGiornata);
    ASSERT_NE(comando, nullptr);
    ASSERT_TRUE(comando->available());
    QWidget owner;
    owner.show();
    // The QPointer turns null when the form is destroyed. Together with WA_DeleteOnClose it lets
    // the test see, further down, that the form closed itself after the confirmation.
    QPointer<TFChiusuraG> form(qobject_cast<TFChiusuraG *>(comando->create(&owner)));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->DBEdit1->text(), FormatDate(oggi.addDays(-1)));
    EXPECT_EQ(form->MaskEdit1->text(), FormatDate(oggi));

    // Tomorrow is refused.
    Scrivi(form->MaskEdit1, oggi.addDays(1).toString(QStringLiteral("ddMMyyyy")));
    {
        // Each inner script lives for a single step, so Texts() holds the messages of that step
        // alone and can be compared as a whole.
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Clicca(form->Button4);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Data chiusura maggiore di quella odierna!"));
    }
    // A refused date leaves the confirm button disabled, so no closing can be recorded on figures
    // that were not calculated.
    EXPECT_FALSE(form->Button1->isEnabled());

    Scrivi(form->MaskEdit1, oggi.toString(QStringLiteral("ddMMyyyy")));
    // A successful calculation enables the confirmation and moves the focus to the cash that
    // stays, the first amount the cashier has to type.
    Clicca(form->Button4);
    ASSERT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->DBEdit10->hasFocus());
    // The invoice of 80 adds nothing here, as it has no payment: 60 + 50 in cash, plus 40 by
    // bancomat, gives 150.
    EXPECT_EQ(form->Giornata[0]->text(), QStringLiteral("110,00"));
    EXPECT_EQ(form->TotaleGiornata->text(), QStringLiteral("150,00"));
    // 150 taken plus 25 left: all of it would be withdrawn.
    EXPECT_EQ(form->DBEdit12->text(), QStringLiteral("175,00"));

    // 20 left plus 110 taken in cash: 130,01 is one cent too much.
    Scrivi(form->DBEdit10, QStringLiteral("130,01"));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        // The amount is checked when the field is left, so Tab brings up the message. The refused
        // value is then replaced by 0,00 and does not remain in the field.
        QTest::keyClick(form->DBEdit10, Qt::Key_Tab);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Importo resta contanti maggiore del previsto!"));
    }
    EXPECT_EQ(form->DBEdit10->text(), QStringLiteral("0,00"));
    Scrivi(form->DBEdit10, QStringLiteral("30"));
    // The dot of the numeric keypad is taken as the decimal comma, so "30", keypad dot and "5"
    // become 30,50. KeypadModifier is what tells it apart from the dot of the main keyboard, which
    // is refused below. The withdrawal follows at once: 175 - 30,50 = 144,50.
    QTest::keyClick(form->DBEdit10, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(form->DBEdit10, QStringLiteral("5"));
    QTest::keyClick(form->DBEdit10, Qt::Key_Tab);
    EXPECT_EQ(form->DBEdit10->text(), QStringLiteral("30,50"));
    EXPECT_EQ(form->DBEdit12->text(), QStringLiteral("144,50"));
    // A dot is never dropped: the cheques' "2.5" is refused by the field's caption, and stays
    // there selected for the clerk to retype.
    Scrivi(form->DBEdit11, QStringLiteral("2.5"));
    {
        ui::DialogScript script;
        QTest::keyClick(form->DBEdit11, Qt::Key_Tab);
        EXPECT_EQ(
            script.Texts().join(QLatin1Char('|')),
            QStringLiteral("'2.5' non è un valore numerico valido per il campo 'Resta Attuale Assegni'"));
    }
    // Pending events are run before the focus and the selection are checked. Because the refused
    // text is still selected, the "0" typed next replaces it whole.
    QApplication::processEvents();
    EXPECT_TRUE(form->DBEdit11->hasFocus());
    EXPECT_EQ(form->DBEdit11->selectedText(), QStringLiteral("2.5"));
    QTest::keyClicks(form->DBEdit11, QStringLiteral("0"));
    QTest::keyClick(form->DBEdit11, Qt::Key_Tab);
    EXPECT_EQ(form->DBEdit12->text(), QStringLiteral("144,50"));

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("124.pdf"));
    const QString orari = cartella.filePath(QStringLiteral("125.pdf"));
    const QString sbilanciati = cartella.filePath(QStringLiteral("138.pdf"));
    {
        ui::DialogScript script;
        // The answers follow the order of the questions: Yes to the confirmation, then a file name
        // for each of the three prints. Swapping two names would put a report in the wrong file
        // and fail the text checks below.
        script.Answer(ui::mrYes).Type(pdf).Type(orari).Type(sbilanciati);
        ui::ModalDriver driver;
        QStringList stampati;
        const auto suPdf = [&](TQRDialog &d) {
            stampati << ReportFormsOf(d);
            StampaSuPdf(d);
        };
        // Three print dialogs are expected in sequence and handled by the same function, which
        // notes the report's form before printing. Pending() at 0 after the click shows that none
        // of them failed to appear.
        driver.Expect<TQRDialog>(suPdf).Expect<TQRDialog>(suPdf).Expect<TQRDialog>(suPdf);
        Clicca(form->Button1);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(stampati, (QStringList{QStringLiteral("TRepGiorn"), QStringLiteral("TRepStatV"),
                                         QStringLiteral("TRepSbi")}));
        EXPECT_TRUE(script.Texts().value(0).startsWith(QStringLiteral("Attenzione. Con la chiusura")));
    }
    QApplication::processEvents();
    // processEvents does not carry out deferred deletions, so they are sent explicitly; without
    // this the form would still exist and the QPointer would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());

    // The chain carries forward what stays in the till, 30,50 in cash and no cheques, while
    // CHIUSURE keeps the amount withdrawn and the 20 found from the day before.
    EXPECT_EQ(Value(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), oggi);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT CONTANTI FROM PUNTATORI")).toDouble(), 30.5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ASSEGNI FROM PUNTATORI")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PRELEVAMENTO FROM CHIUSURE")).toDouble(), 144.5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PREC_CONTANTI FROM CHIUSURE")).toDouble(), 20);

    // The register shows the payments by kind for each document. It counts 2 movements, not 3,
    // because the unpaid invoice is not among the day's receipts, and it lacks the pro-forma mark
    // because the closing was confirmed first.
    const QString testo = TestoPdf(pdf);
    for (const QString &atteso :
         {QStringLiteral("Registro Cassa"), QString(QStringLiteral("Del ") + FormatDate(oggi)),
          QStringLiteral("Resta precedente 20,00 5,00"),
          QStringLiteral("FT n. 1 Bianchi Mario 60,00 0,00 40,00"), QStringLiteral("U.Crediti Sospesi"),
          QStringLiteral("Totali Giornata 110,00 0,00 40,00"), QStringLiteral("Venduto 150,00 Movimenti 2"),
          QStringLiteral("Resta finale 30,50 0,00"), QStringLiteral("IMPORTO PRELEVAMENTO 144,50")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Pro Forma"))) << testo.toStdString();

    // Hours 9 and 10, their shares of the day's 150 and of its 2 receipts.
    const QString perOra = TestoPdf(orari);
    for (const QString &atteso :
         {QStringLiteral("Presenze del"), QStringLiteral("09 100,00 66,67 1 50,00 100,00"),
          QStringLiteral("10 50,00 33,33 1 50,00 50,00"),
          QStringLiteral("Totali 150,00 100,00 2 100,00 75,00")})
        EXPECT_TRUE(perOra.contains(atteso)) << atteso.toStdString() << "\n" << perOra.toStdString();
    // The receipts are paid in full; the invoice is not.
    const QString lista = TestoPdf(sbilanciati);
    EXPECT_TRUE(lista.contains(QStringLiteral("Movimenti Sbilanciati"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("Fattura n.3 80,00 0,00"))) << lista.toStdString();
    EXPECT_FALSE(lista.contains(QStringLiteral("Fattura n.1"))) << lista.toStdString();
}

// The closing is committed before it prints: a printout that fails says the print was cancelled,
// never that the closing was, and the closing stays booked.
TEST_F(ChiusuraTest, APrintFailureAfterTheCommitKeepsTheClosing)
{
    const QDate oggi = QDate::currentDate();
    UltimaChiusura(oggi.addDays(-1), 20, 0);
    Scontrino(1, oggi, 50, {50});
    pos::RegisterPosForms();
    QWidget owner;
    owner.show();
    QPointer<TFChiusuraG> form(qobject_cast<TFChiusuraG *>(
        app::CommandRegistry::Instance().Find(app::Command::ChiusuraGiornata)->create(&owner)));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Clicca(form->Button4);
    ASSERT_TRUE(form->Button1->isEnabled());
    {
        ui::DialogScript script;
        // Yes confirms the closing and OK dismisses the error message that follows the failed
        // print.
        script.Answer(ui::mrYes).Answer(ui::mrOk);
        ui::ModalDriver driver;
        // The exception is raised while the first print dialog is open. By then the closing has
        // been committed, so the error can stop the printing but not undo the registration.
        driver.Expect<TQRDialog>(
            [](TQRDialog &) { throw db::Error(QStringLiteral("stampante non pronta")); });
        Clicca(form->Button1);
        EXPECT_EQ(driver.Pending(), 0);
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Errore durante la stampa della chiusura. Stampa Annullata!"));
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form closes even though the print failed, as the day is already closed. With nothing
    // left in the till the withdrawal is 50 + 20 = 70, and no transaction may remain open on the
    // connection.
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Value(QStringLiteral("SELECT DATACHIUSURA FROM PUNTATORI")).toDate(), oggi);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PRELEVAMENTO FROM CHIUSURE")).toDouble(), 70);
    EXPECT_FALSE(m_dati->Database2->InTransaction());
}

// The last closing's date missing from CHIUSURE is refused as not later; a closed day whose
// documents changed warns on review.
TEST_F(ChiusuraTest, ReviewOfAClosedDayAndTheLastDateMissing)
{
    const QDate ieri = QDate::currentDate().addDays(-1);
    UltimaChiusura(ieri, 0, 0);
    pos::RegisterPosForms();
    ui::DialogScript nessunMessaggio;
    QWidget owner;
    auto *form = new TFChiusuraG(&owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Scrivi(form->MaskEdit1, ieri.toString(QStringLiteral("ddMMyyyy")));
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        // The date equals that of the last closing but has no row in CHIUSURE, so it is treated as
        // a new closing and refused, not opened for review.
        Clicca(form->Button4);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Data chiusura minore o uguale precedente!"));
    }

    // Closed with 40 withdrawn; a receipt of 10 in cash is added afterwards.
    Scontrino(1, ieri, 40, {40});
    // The row is written by hand, with the date as midnight of that day, so that the same click
    // now finds a closing and switches to review. Its 40 matches the receipt of 40, with nothing
    // left before or after.
    Exec(QStringLiteral(
             "INSERT INTO CHIUSURE (DATA, PREC_CONTANTI, PREC_ASSEGNI, RESTA_CONTANTI, RESTA_ASSEGNI, "
             "PRELEVAMENTO) VALUES (?, 0, 0, 0, 0, 40)"),
         {QDateTime(ieri, QTime(0, 0))});
    Clicca(form->Button4);
    // In review the figures cannot be changed or confirmed again; printing stays possible.
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_FALSE(form->DBEdit10->isEnabled());
    EXPECT_EQ(form->DBEdit12->text(), QStringLiteral("40,00"));
    // The takings become 50 against a stored withdrawal of 40, and recalculating the day brings up
    // the warning.
    Scontrino(2, ieri, 10, {10});
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Clicca(form->Button4);
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                  QStringLiteral("Dati chiusura non corretti. Contattare responsabile amministrativo."));
    }
    // Entering the date again disables printing until "Calcola".
    form->MaskEdit1->setFocus();
    EXPECT_FALSE(form->Button3->isEnabled());
    form->close();
}

// "&Stampa" before "&Conferma": the pro-forma warning, then the register marked as pro forma;
// nothing is recorded.
TEST_F(ChiusuraTest, PrintBeforeConfirmingIsProForma)
{
    const QDate oggi = QDate::currentDate();
    Scontrino(1, oggi, 100, {100});
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    pos::RegisterPosForms();
    ui::DialogScript nessunMessaggio;
    QWidget owner;
    auto *form = new TFChiusuraG(&owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Clicca(form->Button4);
    ASSERT_TRUE(form->Button1->isEnabled());
    // With both boxes cleared the register is the one report left, hence a single expected dialog
    // and a single file name. Clearing CheckBox4 by itself leaves the hourly report as well.
    form->CheckBox3->setChecked(false);
    form->CheckBox4->setChecked(false);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("124.pdf"));
    {
        ui::DialogScript script;
        script.Type(pdf); // the warning has only OK
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        Clicca(form->Button3);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(script.Texts().value(0),
                  QStringLiteral("I dati di chiusura non sono stati ancora confermati. La "
                                 "stampa verrà comunque eseguita pro-forma!"));
    }
    const QString testo = TestoPdf(pdf);
    EXPECT_TRUE(testo.contains(QStringLiteral("Chiusura Pro Forma"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("IMPORTO PRELEVAMENTO 100,00"))) << testo.toStdString();
    // A pro-forma print leaves CHIUSURE empty and the confirm button enabled, so the day can still
    // be closed afterwards.
    EXPECT_EQ(Count(QStringLiteral("CHIUSURE")), 0);
    EXPECT_TRUE(form->Button1->isEnabled());
    form->close();
}

// An invoice of 500 that used 50 of credit is one of the day's documents with a payment: the hour
// counts the 50 it collected, as the day's takings do, so the shares add up to the whole.
TEST_F(ChiusuraTest, AnInvoiceThatUsedACreditCountsWhatItCollectedInItsHour)
{
    const QDate oggi = QDate::currentDate();
    Scontrino(1, oggi, 100, {100}, 9);
    // The 50 sits in the sixth position, credits used. The takings are therefore 100 + 50 = 150
    // and not 600, and hour 10 has a share of 50 / 150 = 33,33.
    Scontrino(2, oggi, 500, {0, 0, 0, 0, 0, 50}, 10);
    pos::RegisterPosForms();
    ui::DialogScript nessunMessaggio;
    QWidget owner;
    auto *form = new TFChiusuraG(&owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Clicca(form->Button4);
    ASSERT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(form->TotaleGiornata->text(), QStringLiteral("150,00"));
    form->CheckBox4->setChecked(false);
    QTemporaryDir cartella;
    const QString orari = cartella.filePath(QStringLiteral("125.pdf"));
    {
        ui::DialogScript script;
        script.Type(cartella.filePath(QStringLiteral("124.pdf"))).Type(orari);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf).Expect<TQRDialog>(StampaSuPdf);
        QTest::keyClick(form->Button3, Qt::Key_Space);
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString perOra = TestoPdf(orari);
    for (const QString &atteso :
         {QStringLiteral("09 100,00 66,67 1 50,00 100,00"), QStringLiteral("10 50,00 33,33 1 50,00 50,00"),
          QStringLiteral("Totali 150,00 100,00 2 100,00 75,00")})
        EXPECT_TRUE(perOra.contains(atteso)) << atteso.toStdString() << "\n" << perOra.toStdString();
    EXPECT_EQ(Count(QStringLiteral("CHIUSURE")), 0);
    form->close();
}

// The register with and without its document lines: the totals of the day are the stored
// payments either way; without the lines "Causale" and "Nominativo" give way to "Venduto" and
// "Movimenti" over the total of the eight and the count.
TEST_F(ChiusuraTest, TheRegisterPrintsTheDaysTotalsWithAndWithoutItsLines)
{
    const QDate oggi = QDate::currentDate();
    UltimaChiusura(oggi.addDays(-1), 20, 5);
    Scontrino(1, oggi, 100, {60, 0, 40}, 9, 1);
    // The voucher of 9,30 is seventh in this list but sixth in the printed totals, where vouchers
    // come before credits. The eight kinds add up to 560 + 50 + 40 + 9,30 = 659,30.
    Scontrino(2, oggi, 559.3, {500, 50, 0, 0, 0, 0, 9.3}, 10, 0);
    pos::RegisterPosForms();
    ui::DialogScript nessunMessaggio;
    QWidget owner;
    auto *form = new TFChiusuraG(&owner);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Clicca(form->Button4);
    ASSERT_EQ(form->TotaleGiornata->text(), QStringLiteral("659,30"));
    const struct {
        bool analitica;
        QStringList attesi, assenti;
    } casi[] = {
        {true,
         {QStringLiteral("Causale Nominativo Contante"), QStringLiteral("FT n. 2"),
          QStringLiteral("Totali Giornata 560,00 50,00 40,00 0,00 0,00 9,30 0,00 0,00"),
          QStringLiteral("Venduto 659,30 Movimenti 2")},
         {}},
        {false,
         {QStringLiteral("Venduto Movimenti Contante"),
          QStringLiteral("Totali Giornata 560,00 50,00 40,00 0,00 0,00 9,30 0,00 0,00"),
          QStringLiteral("659,30 2")},
         {QStringLiteral("FT n. 2"), QStringLiteral("Causale")}},
    };
    for (const auto &caso : casi) {
        // The click is aimed at the small box on the left, since the middle of a wide check box
        // can lie outside the part that reacts. It is skipped when the state is already right,
        // because a click would reverse it.
        if (form->CheckBox2->isChecked() != caso.analitica)
            QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(4, form->CheckBox2->height() / 2));
        ASSERT_EQ(form->CheckBox2->isChecked(), caso.analitica);
        app::ReportContext contesto;
        // The form is the owner of the report, which is how the state of its check box reaches the
        // printed register; the report is opened again for each case.
        contesto.owner = form;
        contesto.codiceReport = 124;
        const app::ReportJob job = app::OpenReport(124, contesto);
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        const QString testo = TestoStampato(pagine);
        for (const QString &atteso : caso.attesi)
            EXPECT_TRUE(testo.contains(atteso)) << caso.analitica << " " << atteso.toStdString() << "\n"
                                                << testo.toStdString();
        for (const QString &assente : caso.assenti)
            EXPECT_FALSE(testo.contains(assente)) << caso.analitica << "\n" << testo.toStdString();
        EXPECT_EQ(LayoutFaults(pagine), QStringList()) << caso.analitica;
    }
    form->close();
}

// The period statistics: days and operators, hours without sales left out, operator 0 as
// "Altri Operatori".
TEST_F(ChiusuraTest, PeriodRegisterAndStatisticsByOperatorAndHour)
{
    Scontrino(1, QDate(2026, 5, 4), 100, {100}, 9, 1);
    Scontrino(2, QDate(2026, 5, 4), 50, {0, 50}, 10, 0);
    Scontrino(3, QDate(2026, 5, 5), 30, {30}, 9, 1);
    Scontrino(4, QDate(2026, 5, 5), 0, {0, 0, 0, 0, 0, 0, 10}, 11, 1); // an hour whose receipts sum to 0
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    pos::RegisterPosForms();
    QWidget owner;
    // The period reports need no closing form, just an owner widget. The job is kept in a variable
    // because its report must exist while the pages are prepared.
    const auto testo = [&](int codice) {
        app::ReportContext contesto;
        contesto.owner = &owner;
        contesto.codiceReport = codice;
        app::ReportJob job = app::OpenReport(codice, contesto);
        return TestoStampato(rep::Prepare(*job.report));
    };
    const QString perGiorno = testo(126);
    for (const QString &atteso :
         {QStringLiteral("Tutti i movimenti"), QStringLiteral("04/05/2026 150,00 100,00 50,00"),
          QStringLiteral("05/05/2026 30,00 30,00 0,00"),
          QStringLiteral("Totali Periodo 180,00 130,00 50,00")})
        EXPECT_TRUE(perGiorno.contains(atteso)) << atteso.toStdString() << "\n" << perGiorno.toStdString();
    const QString perOperatore = testo(148);
    for (const QString &atteso : {QStringLiteral("Altri Operatori 50,00 0,00 50,00"),
                                  QStringLiteral("Operatore n. 1 130,00 130,00 0,00")})
        EXPECT_TRUE(perOperatore.contains(atteso)) << atteso.toStdString() << "\n"
                                                   << perOperatore.toStdString();
    // Hour 11 has no row because its amount is 0, yet its receipt still counts in the totals. The
    // shares are therefore out of 4 receipts: 2 of 4 is 50,00 for hour 9 and 1 of 4 is 25,00 for
    // hour 10. The overall average is 180 / 4 = 45,00.
    const QString perOra = testo(127);
    for (const QString &atteso :
         {QStringLiteral("09 130,00 72,22 2 50,00 65,00"), QStringLiteral("10 50,00 27,78 1 25,00 50,00"),
          QStringLiteral("Totali 180,00 100,00 4 100,00 45,00")})
        EXPECT_TRUE(perOra.contains(atteso)) << atteso.toStdString() << "\n" << perOra.toStdString();
    // The line break before "11" ties the check to the start of a row, so an 11 elsewhere in the
    // text cannot make it fail.
    EXPECT_FALSE(perOra.contains(QStringLiteral("\n11 "))) << perOra.toStdString();
    const QString operatori = testo(149);
    EXPECT_TRUE(operatori.contains(QStringLiteral("Altri Operatori 50,00 27,78 1 25,00 50,00")))
        << operatori.toStdString();

    // Both previewed from the print manager.
    owner.show();
    for (const auto &[codice, forma] : {std::pair{126, "TRepPer"}, std::pair{127, "TRepStatP"}}) {
        const Previewed anteprima = PreviewThroughManager(&owner, codice);
        EXPECT_EQ(anteprima.forms, QStringList{QString::fromLatin1(forma)});
        EXPECT_GE(anteprima.pages, 1);
    }
}

// The shares of receipts were computed in the server's exact numbers with one decimal and printed
// truncated: one receipt of three was 33,30, one of eleven 9,00. They are rounded to the cent.
TEST_F(ChiusuraTest, ReceiptSharesAreRoundedNotTruncated)
{
    // The eleven receipts fall one in hour 8, two in hour 9 and eight in hour 10. Their shares are
    // 1/11 = 9,09, 2/11 = 18,18 and 8/11 = 72,727..., which must print as 72,73 where truncation
    // would give 72,72.
    for (int n = 1; n <= 11; ++n)
        Scontrino(n, QDate(2026, 5, 4), 10, {10}, n == 1 ? 8 : (n <= 3 ? 9 : 10));
    pos::RegisterPosForms();
    QWidget owner;
    app::ReportContext contesto;
    contesto.owner = &owner;
    contesto.codiceReport = 127;
    app::ReportJob job = app::OpenReport(127, contesto);
    const QString perOra = TestoStampato(rep::Prepare(*job.report));
    for (const QString &atteso :
         {QStringLiteral("08 10,00 9,09 1 9,09 10,00"), QStringLiteral("09 20,00 18,18 2 18,18 10,00"),
          QStringLiteral("10 80,00 72,73 8 72,73 10,00")})
        EXPECT_TRUE(perOra.contains(atteso)) << atteso.toStdString() << "\n" << perOra.toStdString();
}

} // namespace
} // namespace test
