// The stock jobs: the weeks of the reorder levels, the levels they set, and the zeroing of a
// deposit's stock, through their logic and through their windows with the selection dialog.

#include "support/ActiveWindow.h"
#include "support/LimiteContesa.h"
#include "warehouse/InventarioFixture.h"

#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "warehouse/LavoriForm.h"
#include "warehouse/LavoriMagazzino.h"
#include "warehouse/VGiacenze.h"

#include "platform/db/Transaction.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test {
namespace {

// Runs the stock jobs against a test database and checks the rows they leave. Tests seed stock
// with Movimento, then either call the warehouse functions directly with Parametri or open a job
// window through Apri and click its button. SetUp gives the articles a reorder level of 9, so a 9
// read back means the job did not touch that article. Message boxes are collected by a
// ui::DialogScript, which has to exist before the click that raises them. Contention is played by
// a second connection, m_observer, holding an open transaction.
class LavoriTest : public InventarioTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: the UPDATE below works on article rows that must
        // already exist.
        InventarioTest::SetUp();
        // What the selection dialog's query joins each article to.
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
        // 9 is a level that no job in these tests computes, so it tells "left alone" apart from
        // "set to 0", which is what an article without sales gets.
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, SCORTAMIN = 9"));
    }
    // Registers one document with a single line. The same numero is used for the protocol, the
    // series and the document number, and serieprima ties the line to its header, so each call in
    // a test needs its own number. The causale gives the direction: the tests below rely on ACQ
    // and INC raising the stock and on VEN and INS lowering it.
    void Movimento(int numero, const QDate &data, double quantita, int articolo, const QString &causale,
                   int deposito = 1)
    {
        Registra(Doc{.protocollo = numero, .serieprima = numero, .numDoc = numero, .data = data});
        Registra(Mov{.seriemag = numero,
                     .serieprima = numero,
                     .codArt = articolo,
                     .idMag = causale,
                     .confezione = quantita,
                     .magazzino = deposito});
    }
    // The current date is passed in rather than read from the clock, so the week windows stay
    // fixed whatever day the tests run. tutti defaults to true, meaning that articles without
    // sales in the window are set to 0 instead of being skipped.
    static warehouse::ParametriScorta Parametri(int n, bool compresa, const QDate &oggi, bool tutti = true)
    {
        warehouse::ParametriScorta p;
        p.settimane = n;
        p.compresaUltima = compresa;
        p.oggi = oggi;
        p.tutti = tutti;
        return p;
    }
    // Shows a job window, confirming (or cancelling) the selection dialog it opens on show.
    template <class Form> std::unique_ptr<Form> Apri(bool conferma = true)
    {
        ui::ModalDriver driver;
        // The expectation is registered before show(), because the selection dialog opens from
        // there and its modal loop would otherwise have nobody to answer it.
        driver.Expect<TSListini>([&](TSListini &selezione) {
            EXPECT_FALSE(
                selezione.PageControl1->isTabVisible(selezione.PageControl1->indexOf(selezione.TabGenerale)));
            // Button1 confirms the selection and Button2 cancels it; either one closes the dialog
            // and lets the job window go on.
            QTest::mouseClick(conferma ? selezione.Button1 : selezione.Button2, Qt::LeftButton);
        });
        auto form = std::make_unique<Form>(nullptr);
        form->show();
        QApplication::processEvents();
        // Nothing pending means the dialog did open and was answered. Without this check a window
        // that skipped the selection would pass unnoticed.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(driver.Errors().isEmpty());
        return form;
    }
};

TEST_F(LavoriTest, WeekWindowOfTheReorderLevels)
{
    // Each case gives the number of weeks, whether the current week counts, and the expected
    // bounds, both inclusive, written as year * 100 + week. The numbering is not ISO: 4 February
    // 2026 falls in ISO week 6 but is week 5 here, and 7 January 2026 is week 1. With n = 3 and
    // the current week included, 7 January gives 202551, 202552 and 202601.
    struct Caso {
        int n;
        bool compresa;
        QDate oggi;
        int inferiore, superiore;
    } casi[] = {
        {1, true, QDate(2026, 2, 4), 202605, 202605},  // the current week only
        {2, false, QDate(2026, 2, 4), 202603, 202604}, // the two weeks before
        {2, false, QDate(2026, 1, 7), 202551, 202552}, // across New Year
        {3, true, QDate(2026, 1, 7), 202551, 202601},
    };
    // LIST joins the column's values into one string, so a single comparison before and after the
    // calls notices a row added, removed or changed.
    const QString segni = Value(QStringLiteral("SELECT LIST(OGGI) FROM SEGNI")).toString();
    for (const Caso &c : casi) {
        const warehouse::FinestraSettimane f =
            warehouse::Finestra(*m_dati->Database2, Parametri(c.n, c.compresa, c.oggi));
        EXPECT_EQ(f.inferiore, c.inferiore) << c.oggi.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(f.superiore, c.superiore) << c.oggi.toString(Qt::ISODate).toStdString();
    }
    // The server's scratch rows are left alone.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(OGGI) FROM SEGNI")).toString(), segni);
}

// Runs the job twice over the same sales, moving the window by one week and switching tutti on, so
// that both the sums and the treatment of articles without sales can be told apart.
TEST_F(LavoriTest, ReorderLevelIsTheQuantitySoldInTheWindow)
{
    // The quantities are all different, so a wrong window shows in the sum. Weeks 51 and 52 give
    // article 100 a level of 3 + 2 = 5; letting in week 50 would give 12, and letting in the
    // current week 10.
    Movimento(1, QDate(2025, 12, 17), 7, 100, QStringLiteral("VEN")); // week 50: before
    Movimento(2, QDate(2025, 12, 24), 3, 100, QStringLiteral("VEN"));
    Movimento(3, QDate(2025, 12, 31), 2, 100, QStringLiteral("VEN"));
    Movimento(4, QDate(2026, 1, 5), 5, 100, QStringLiteral("VEN")); // the current week
    // The only sale of article 101 is in the current week, so the first run finds nothing for it
    // and the second finds 4.
    Movimento(5, QDate(2026, 1, 6), 4, 101, QStringLiteral("VEN"));
    const QDate oggi(2026, 1, 7);

    // Without "Imposta tutti" an article sold only outside the window keeps its level.
    EXPECT_EQ(warehouse::ImpostaScorte(*m_dati->Database2, {100, 101}, Parametri(2, false, oggi, false)), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(),
                     5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 101")).toDouble(),
                     9);
    // The change date is the oggi passed in, not the day of the test run, and ULT_TX is left null
    // on an article that was written.
    EXPECT_EQ(
        Count(QStringLiteral("ARTICOLI"),
              QStringLiteral("COD_ART = 100 AND CAST(ULT_VAR AS DATE) = '2026-01-07' AND ULT_TX IS NULL")),
        1);

    // Fills ULT_TX on all the articles, so that the nulls counted at the end can only come from
    // the second run.
    Exec(QStringLiteral("UPDATE ARTICOLI SET ULT_TX = CURRENT_TIMESTAMP"));
    QList<int> visti;
    // Two weeks including the current one are 202552 and 202601: article 100 gets 2 + 5 = 7 and
    // article 101 gets 4. The callback receives a position counted from 1 and the article code, in
    // the order of the list.
    EXPECT_EQ(warehouse::ImpostaScorte(*m_dati->Database2, {100, 101}, Parametri(2, true, oggi),
                                       [&](int posizione, int articolo) { visti << posizione << articolo; }),
              2);
    EXPECT_EQ(visti, (QList<int>{1, 100, 2, 101}));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(),
                     7);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 101")).toDouble(),
                     4);
    // Exactly two: the job clears ULT_TX on the articles it writes and leaves it on the others.
    EXPECT_EQ(Count(QStringLiteral("ARTICOLI"), QStringLiteral("ULT_TX IS NULL")), 2);
}

// Shows that the articles are committed one at a time: an error on the second undoes neither the
// first nor reaches the third.
TEST_F(LavoriTest, FailingArticleStopsTheJobAndKeepsTheOnesBefore)
{
    Exec(QStringLiteral("CREATE EXCEPTION T_RIFIUTO 'articolo bloccato'"));
    // The trigger refuses only article 101, the middle one of the list, so there is one article
    // before the failure and one after it to look at.
    Exec(QStringLiteral("CREATE TRIGGER T_RIFIUTA FOR ARTICOLI BEFORE UPDATE AS BEGIN "
                        "IF (NEW.COD_ART = 101) THEN EXCEPTION T_RIFIUTO; END"));
    try {
        warehouse::ImpostaScorte(*m_dati->Database2, {100, 101, 102}, Parametri(2, false, QDate(2026, 1, 7)));
        // Reached only if no exception came out; the job must pass the database error on to its
        // caller.
        ADD_FAILURE();
    } catch (const db::Error &errore) {
        EXPECT_TRUE(errore.Message().contains(QStringLiteral("articolo bloccato")));
    }
    // The failed article's transaction has to be closed before the error leaves the job, or the
    // connection could not be used cleanly by whoever comes next.
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    // No sales exist in this test and tutti is on, so 0 is the level written for article 100,
    // while article 102 still has the 9 of SetUp.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(),
                     0);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 102")).toDouble(),
                     9);
}

// An article another workstation keeps changing is tried again until the bound passes, then
// named; the job stops there with nothing of that article written.
TEST_F(LavoriTest, AnArticleHeldByAnotherWorkstationIsNamedAndStopsTheJob)
{
    // Holds the retry bound at half a second while this object lives. It needs a name: a temporary
    // would be destroyed at the end of the statement, before the job runs.
    const test::LimiteContesa limite(std::chrono::milliseconds(500));
    db::Transaction altra(*m_observer.varnetica);
    // The update stays uncommitted, so this connection keeps the row of article 101 locked for as
    // long as the job tries to write it.
    m_observer.varnetica->ExecSQL(
        QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = 'Dado M6' WHERE COD_ART = 101"));
    try {
        warehouse::ImpostaScorte(*m_dati->Database2, {100, 101, 102}, Parametri(2, false, QDate(2026, 1, 7)));
        ADD_FAILURE();
    } catch (const db::Error &errore) {
        // The message names the article as A101, not by the numeric key 101 that the job was
        // given.
        EXPECT_EQ(errore.Message(),
                  QStringLiteral("L'articolo A101 è in corso di modifica da un'altra postazione: il "
                                 "suo livello sottoscorta non è stato impostato. Riprovare più "
                                 "tardi."));
    }
    EXPECT_FALSE(m_dati->Database2->InTransaction());
    // Committed only after the job has given up; releasing the row earlier would let a retry
    // succeed.
    altra.Commit();
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(),
                     0);
    for (int articolo : {101, 102})
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = ?"), {articolo}).toDouble(),
            9);
}

// Every article with stock in the deposit at the date and a supplier code gets its line; one
// without a code is left alone and counted.
TEST_F(LavoriTest, ZeroingWritesOneLinePerArticleWithStockAndACode)
{
    // At 15 March, deposit 1 holds +5 of article 100, -2 of article 101 and -1 of article 102;
    // article 103 has never moved. Counting the sale of 20 March would leave 1 of article 100, and
    // counting deposit 2 would turn article 101 into +4.
    Movimento(1, QDate(2026, 3, 1), 5, 100, QStringLiteral("ACQ"));
    Movimento(2, QDate(2026, 3, 2), 2, 101, QStringLiteral("VEN"));
    Movimento(3, QDate(2026, 3, 2), 1, 102, QStringLiteral("VEN"));    // no code row
    Movimento(4, QDate(2026, 3, 20), 4, 100, QStringLiteral("VEN"));   // after the date
    Movimento(5, QDate(2026, 3, 2), 6, 101, QStringLiteral("ACQ"), 2); // another deposit
    QList<int> visti;
    const warehouse::EsitoInventario esito =
        warehouse::AzzeraGiacenze(*m_dati, {100, 101, 102, 103}, 1, QDate(2026, 3, 15),
                                  [&](int posizione, int) { visti << posizione; });
    // Progress is reported for all four articles, including the two that get no line.
    EXPECT_EQ(visti, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(esito.righe, 2);
    EXPECT_EQ(esito.articoli, 4);
    EXPECT_EQ(esito.senzaCodice, 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1").arg(esito.serieprima)), 2);
    // Positive stock is taken out with INS and negative stock is made up with INC. The quantity is
    // written without sign in both cases: 5 for a stock of +5, 2 for a stock of -2.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"),
                    QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 100 AND "
                                   "ID_MAG = 'INS' AND CONFEZIONE = 5 AND MAGAZZINO = 1 "
                                   "AND CALCOLA = 'S'")
                        .arg(esito.serieprima)),
              1);
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"),
              QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 101 AND ID_MAG = 'INC' AND CONFEZIONE = 2")
                  .arg(esito.serieprima)),
        1);
    EXPECT_EQ(
        Count(
            QStringLiteral("FATTURE"),
            QStringLiteral("SERIEPRIMA = %1 AND CAST(DATADOC AS DATE) = '2026-03-15'").arg(esito.serieprima)),
        1);

    // A selection without stock to zero registers nothing and takes no number.
    const warehouse::EsitoInventario vuoto = warehouse::AzzeraGiacenze(*m_dati, {103}, 1, QDate(2026, 3, 15));
    EXPECT_EQ(vuoto.righe, 0);
    EXPECT_EQ(vuoto.numero, 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 1);
    // The counter still stands at the one number taken by the first call.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 1);
}

TEST_F(LavoriTest, ZeroingWindowChecksTheDepositThenPostsAndReportsTheGeneralNumber)
{
    Movimento(1, QDate::currentDate(), 2, 101, QStringLiteral("VEN"));
    Setting(QStringLiteral("MAGRIF"), 1);
    auto form = Apri<TFAzzera>();
    // The space before the figure matters: without it the check would also accept "12 prodotti".
    EXPECT_TRUE(form->Label1->text().contains(QStringLiteral(" 2 prodotti selezionati")));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("1"));

    form->Edit1->selectAll();
    QTest::keyClicks(form->Edit1, QStringLiteral("x"));
    {
        // The inner scope ends this script before the next one starts, so each one holds only the
        // messages of its own click.
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice deposito non valido!")});
    }
    // A refused deposit leaves the window usable: the same button is pressed again below, once the
    // code is corrected.
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 0);

    form->Edit1->selectAll();
    QTest::keyClicks(form->Edit1, QStringLiteral("1"));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The number shown to the user is the register's general number, found through the document's
    // protocol, so it is read back from the database instead of being assumed.
    const int generale =
        Value(
            QStringLiteral("SELECT R.GENERALE FROM REGISTRO R JOIN FATTURE F ON F.PROTOCOLLO = R.PROTOCOLLO "
                           "WHERE F.DOCUMENTO = 'IN'"))
            .toInt();
    EXPECT_EQ(
        script.Texts(),
        QStringList{QStringLiteral("Procedura completata. Il documento generato ha il protocollo numero "
                                   "%1. Articoli azzerati: 1 su 2. Articoli non azzerati: 1 senza "
                                   "giacenza nel deposito 1 al %2.")
                        .arg(generale)
                        .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))});
    EXPECT_EQ(
        Count(QStringLiteral("MAGAZZINO"),
              QStringLiteral("CODICEARTICOLO = 101 AND ID_MAG = 'INC' AND CONFEZIONE = 2 AND MAGAZZINO = 1")),
        1);
    EXPECT_FALSE(form->isVisible());
}

// Through the window: a selection whose articles have no stock in the deposit registers nothing
// and says so; an article typed without a supplier code is left alone, and the user is told why.
TEST_F(LavoriTest, ZeroingWindowRegistersNothingWithoutALineAndSaysWhy)
{
    Setting(QStringLiteral("MAGRIF"), 1);
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    {
        auto form = Apri<TFAzzera>();
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Nessun documento generato: nessuno dei 2 articoli "
                                             "selezionati è stato azzerato. Articoli non azzerati: 2 "
                                             "senza giacenza nel deposito 1 al %1.")
                                  .arg(oggi)});
        EXPECT_FALSE(form->isVisible());
    }
    // Neither a document nor a number of the series is used up when there is no line to write.
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'Inventari'")).toInt(), 0);

    // Article 101 as the article form leaves it, without a supplier code row, now has stock: it is
    // left alone, nothing is registered, and the message says why.
    Exec(QStringLiteral("DELETE FROM LISTFOR WHERE COD_ART = 101"));
    Movimento(1, QDate::currentDate(), 4, 101, QStringLiteral("ACQ"));
    auto form = Apri<TFAzzera>();
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(
        script.Texts(),
        QStringList{QStringLiteral("Nessun documento generato: nessuno dei 2 articoli selezionati è "
                                   "stato azzerato. Articoli non azzerati: 1 senza giacenza nel deposito "
                                   "1 al %1; 1 senza codice fornitore.")
                        .arg(oggi)});
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 0);
    // The stock of 4 is still there, which confirms that article 101 was skipped and not zeroed
    // without a document.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("EXECUTE PROCEDURE GIADEPSTO(101, 1, ?)"),
                           {QDateTime(QDate::currentDate(), QTime(0, 0))})
                         .toDouble(),
                     4);
}

// The stock the job read before posting may be gone when it posts: another workstation zeroed
// article 100 meanwhile, so the document brings only article 101 to zero.
TEST_F(LavoriTest, ZeroingPostsTheStockFoundWhenItPosts)
{
    Movimento(1, QDate(2026, 3, 1), 5, 100, QStringLiteral("ACQ"));
    Movimento(2, QDate(2026, 3, 2), 2, 101, QStringLiteral("VEN"));
    bool altra = false;
    const warehouse::EsitoInventario esito =
        warehouse::AzzeraGiacenze(*m_dati, {100, 101}, 1, QDate(2026, 3, 15), [&](int posizione, int) {
            // By position 2 the job has gone past article 100, so the movement below changes a
            // stock already read. Acting on that one position also keeps number 3 from being
            // registered twice.
            if (posizione < 2) return;
            altra = true;
            // Dated before 15 March, it counts in the stock at that date: 5 - 5 = 0. Posting the 5
            // read earlier would take article 100 to -5.
            Movimento(3, QDate(2026, 3, 10), 5, 100, QStringLiteral("INS"));
        });
    // Guards the test itself: if the callback never got to position 2, the checks below would say
    // nothing about a concurrent change.
    EXPECT_TRUE(altra);
    EXPECT_EQ(esito.righe, 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1").arg(esito.serieprima)), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"),
                    QStringLiteral("SERIEPRIMA = %1 AND CODICEARTICOLO = 101 AND ID_MAG = 'INC' AND "
                                   "CONFEZIONE = 2")
                        .arg(esito.serieprima)),
              1);
    for (int articolo : {100, 101})
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("EXECUTE PROCEDURE GIADEPSTO(?, 1, ?)"),
                               {articolo, QDateTime(QDate(2026, 3, 15), QTime(0, 0))})
                             .toDouble(),
                         0)
            << articolo;
}

// A stock row another workstation keeps changing is waited for a moment; then the window reports
// the failed registration as it reports any other, and closes with nothing written.
TEST_F(LavoriTest, ZeroingWindowReportsAStockRowHeldByAnotherWorkstation)
{
    const test::LimiteContesa limite(std::chrono::milliseconds(500));
    Movimento(1, QDate::currentDate(), 2, 101, QStringLiteral("VEN"));
    Setting(QStringLiteral("MAGRIF"), 1);
    // The window is opened before the row is locked, so the selection runs undisturbed and only
    // the posting meets the lock.
    auto form = Apri<TFAzzera>();
    db::Transaction altra(*m_observer.varnetica);
    // The value does not change, but an update takes the row lock all the same, so the stock is
    // the same after the commit.
    m_observer.varnetica->ExecSQL(QStringLiteral(
        "UPDATE GIACENZE SET GIACENZA = GIACENZA WHERE CODICEARTICOLO = 101 AND DEPOSITO = 1"));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{warehouse::RegistrazioneAnnullata});
    EXPECT_FALSE(form->isVisible());
    altra.Commit();
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'IN'")), 0);
    // The one line left is the sale registered at the start of the test.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1);
}

// With the selection cancelled both windows stay open with nothing chosen, and their job button is
// disabled.
TEST_F(LavoriTest, CancelledSelectionRunsNoJob)
{
    auto azzera = Apri<TFAzzera>(false);
    EXPECT_FALSE(azzera->Button1->isEnabled());
    EXPECT_TRUE(azzera->Label1->text().contains(QStringLiteral(" 0 prodotti selezionati")));
    auto scorte = Apri<TFSottoscorta>(false);
    EXPECT_FALSE(scorte->Button1->isEnabled());
    ui::DialogScript script;
    // Qt ignores a mouse click on a disabled button, so no job starts and no message appears.
    QTest::mouseClick(azzera->Button1, Qt::LeftButton);
    QTest::mouseClick(scorte->Button1, Qt::LeftButton);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 0);
    // All four articles of the fixture still have the level given by SetUp.
    EXPECT_EQ(Count(QStringLiteral("ARTICOLI"), QStringLiteral("SCORTAMIN = 9")), 4);
}

// The windows that put the user in their date take the digits typed next, with no Home first.
TEST_F(LavoriTest, TheDateTheWindowFocusesTakesTheDigitsTyped)
{
    // The keys go to whatever widget has the focus, as they would for a user, after checking that
    // it is the date field. The mask supplies the slashes, so eight digits make a full date only
    // if typing starts at the first position.
    const auto digita = [](QWidget *form, QLineEdit *data) {
        EXPECT_TRUE(Activated(form));
        EXPECT_EQ(QApplication::focusWidget(), data);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01022026"));
        return data->text();
    };
    auto azzera = Apri<TFAzzera>();
    EXPECT_EQ(digita(azzera.get(), azzera->MaskEdit1), QStringLiteral("01/02/2026"));
    // Closed before the second window opens, so the two do not compete for activation and focus.
    azzera->close();
    auto controllo = Apri<TCGiacenze>();
    EXPECT_EQ(digita(controllo.get(), controllo->MaskEdit1), QStringLiteral("01/02/2026"));
}

TEST_F(LavoriTest, ReorderWindowRunsOnceOverTheSelection)
{
    // A week ago is the week before the current one, which a window of three weeks takes in
    // whether or not the current week counts.
    Movimento(1, QDate::currentDate().addDays(-7), 3, 100, QStringLiteral("VEN"));
    auto form = Apri<TFSottoscorta>();
    EXPECT_EQ(form->Label4->text(), QStringLiteral("0/2"));
    // Selecting the old value makes the typed digit replace it instead of being added to it.
    form->SpinEdit1->selectAll();
    QTest::keyClicks(form->SpinEdit1, QStringLiteral("3"));
    EXPECT_EQ(form->SpinEdit1->value(), 3);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(form->Label4->text(), QStringLiteral("2/2"));
    // The button goes off after the run, so the job cannot be started again from the same window.
    EXPECT_FALSE(form->Button1->isEnabled());
    // This 3 is the quantity sold, which only happens to equal the number of weeks typed.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 100")).toDouble(),
                     3);
    // Article 101 had no sales and went from 9 to 0, so the window runs with "Imposta tutti" on
    // unless the user changes it.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 101")).toDouble(),
                     0);
    // Articles outside the selection (another department's VAT code) are left alone.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = 103")).toDouble(),
                     9);
}

} // namespace
} // namespace test
