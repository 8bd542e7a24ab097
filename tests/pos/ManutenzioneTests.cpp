// The device queue built from the label work list on a real company: the action of each code,
// the cancellation pass, the labels-only switch and the whole run undone by a failure.

#include "support/Archivio.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"
#include "pos/Manutenzione.h"
#include "pos/Programmi.h"
#include "pos/Trasmetti.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <QSqlQuery>
#include <array>
#include <gtest/gtest.h>

namespace test {
namespace {

// Seeds one small company in which a single run of InviaAManutenzione meets an insert, a change,
// two cancellations and a code that must be left alone. Codice writes the LISTFOR rows and Opzioni
// fixes the switches and the clock. The tests start the run on m_dati, directly or through the
// label window, then read VARIAZIONI, LISTFOR, LISTCLI and ARTICOLI back. Expected strings and
// counts further down depend on these exact seeds, so a changed seed means tracing the tests
// again.
class ManutenzioneTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, REPARTO) VALUES (7, '22', 22, 4)"));
        // The queue rows expect REPARTO 4, which is the value held by the IVA row and not the
        // COD_REP 1 used here.
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 7 WHERE COD_REP = 1"));
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        // DESCRIZ2 is the text expected in SCONTRINO, while DESCRIZIONE in the queue stays "Vite";
        // the two differ so that swapped columns would show.
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, DESCRIZ2 = 'VITE 4MM' WHERE COD_ART = 100"));
        // Article 100: a new till code, a loaded one, a loaded scale code turned "Manuale" and a
        // "Manuale" code never loaded. Article 101, not listed: a loaded code turned "Manuale".
        Codice(501, 100, QStringLiteral("8001234567890"), QStringLiteral("EAN"), QStringLiteral("POS"),
               QStringLiteral("N"));
        Codice(502, 100, QStringLiteral("8000000000001"), QStringLiteral("EAN"), QStringLiteral("POS"),
               QStringLiteral("S"));
        // The short code 42 is expected in the queue as "00042", filled with zeros to five digits.
        Codice(503, 100, QStringLiteral("42"), QStringLiteral("PLU"), QStringLiteral("Manuale"),
               QStringLiteral("S"));
        Codice(504, 100, QStringLiteral("8000000000002"), QStringLiteral("EAN"), QStringLiteral("Manuale"),
               QStringLiteral("N"));
        // Only the cancellation pass can reach this code, because no test puts article 101 in the
        // work list.
        Codice(505, 101, QStringLiteral("8000000000003"), QStringLiteral("EAN"), QStringLiteral("Manuale"),
               QStringLiteral("S"));
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, TABELLA, NXM, PREZZOIC) "
                            "VALUES (100, 1, '', 0, 3, 3, 9.9)"));
        // A promotion that ended before the day of the run.
        Exec(QStringLiteral(
            "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE) VALUES (9, '2026-01-01', '2026-02-01')"));
        // TABELLA is 5 here and 3 on the standing row, so a 3 in the queue shows that the ended
        // promotion was not picked.
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, TABELLA) VALUES (100, 1, '', 9, 5)"));
    }

    // Each code starts with PREZZOPOS 1 and no PROMOZIONE, so a row the run never touched reads
    // "N/1/-" or "S/1/-" in Listfor.
    void Codice(int alt, int art, const QString &id, const QString &tipo, const QString &periferica,
                const QString &inPos)
    {
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA, INPOS, "
                            "PREZZOPOS) VALUES (?, ?, ?, ?, ?, ?, 1)"),
             {alt, art, id, tipo, periferica, inPos});
    }

    // "InPos/PrezzoPos/Promozione" of a code row.
    QString Listfor(int alt)
    {
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT INPOS, PREZZOPOS, PROMOZIONE FROM LISTFOR WHERE COD_ALT = ?"), {alt});
        // A missing row gives an empty string, which matches none of the expected values.
        if (!q.next()) return {};
        // A null PROMOZIONE becomes "-" to keep it apart from "NO". A null price would read as 0,
        // the same as a price reset by a cancellation.
        return q.value(0).toString() + QLatin1Char('/') + QString::number(q.value(1).toDouble()) +
               QLatin1Char('/') + (q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
    }

    // The day must fall after 2026-02-01, the end of calendar 9, for the clean-up to find an ended
    // promotion. The time is the ORATX expected in the queue, and pulisci keeps its default unless
    // a test sets it.
    pos::OpzioniManutenzione Opzioni()
    {
        pos::OpzioniManutenzione o;
        o.soloEanPlu = false;
        o.listino1 = 1;
        o.oggi = QDate(2026, 12, 14);
        o.ora = QTime(9, 5, 3);
        return o;
    }
};

TEST_F(ManutenzioneTest, QueuesEachCodeWithItsActionAndCancelsCodesTurnedManual)
{
    const auto esito = pos::InviaAManutenzione(*m_dati, {{100, 1, 9.9, QStringLiteral("SI")}}, Opzioni());
    ASSERT_TRUE(esito.coda);
    const auto &k = esito.contatori;
    // The four EAN codes are 501, 502, 504 and 505, but only three have an action: 504 is counted
    // and not sent, so the total exceeds the sum of the other counters.
    EXPECT_EQ((std::array{k.ean, k.eanInserimenti, k.eanVariazioni, k.eanCancellazioni}),
              (std::array{4, 1, 1, 1}));
    EXPECT_EQ((std::array{k.plu, k.pluInserimenti, k.pluVariazioni, k.pluCancellazioni}),
              (std::array{1, 0, 0, 1}));

    // The order by ID also checks the sequence of the passes: the codes of the listed article
    // first, then the cancellation of 505.
    QSqlQuery q = m_observer.varnetica->Run(QStringLiteral(
        "SELECT CODICE, TIPO, AZIONE, STATOTX, ORATX, PREZZO, TABELLA, NXM, IVA, REPARTO, "
        "PROMOZIONE, SCONTRINO, DESCRIZIONE, UM, DIVISA, COD_ALT FROM VARIAZIONI ORDER BY ID"));
    QStringList righe;
    while (q.next()) {
        QStringList campi;
        // The limit of 16 must follow the number of columns selected above. Trimming keeps padding
        // blanks out of the comparison.
        for (int i = 0; i < 16; ++i)
            campi << q.value(i).toString().trimmed();
        righe << campi.join(QLatin1Char('|'));
    }
    // Code 504 has no row. Code 505 is cancelled without any price list data: price 0, table 0,
    // NXM 1, no receipt text and no unit.
    EXPECT_EQ(righe, (QStringList{
                         "8001234567890|EAN|I|N|09:05:03|9.9|3|3|22|4|S|VITE 4MM|Vite|PZ|EUR|501",
                         "8000000000001|EAN|V|N|09:05:03|9.9|3|3|22|4|S|VITE 4MM|Vite|PZ|EUR|502",
                         "00042|PLU|C|N|09:05:03|9.9|3|3|22|4|S|VITE 4MM|Vite|PZ|EUR|503",
                         "8000000000003|EAN|C|N|09:05:03|0|0|1|22|4|N||Dado||EUR|505",
                     }));
    EXPECT_EQ(Listfor(501), QStringLiteral("S/9.9/SI"));
    EXPECT_EQ(Listfor(502), QStringLiteral("S/9.9/SI"));
    // A cancelled code goes back to not loaded with price 0; being on a listed article it still
    // takes the "SI" of the list, whereas 505 gets "NO".
    EXPECT_EQ(Listfor(503), QStringLiteral("N/0/SI"));
    EXPECT_EQ(Listfor(504), QStringLiteral("N/1/-")); // never the devices' business
    EXPECT_EQ(Listfor(505), QStringLiteral("N/0/NO"));
    EXPECT_EQ(Value(QStringLiteral("SELECT PREZZOPOS FROM ARTICOLI WHERE COD_ART = 100")).toDouble(), 9.9);
    EXPECT_EQ(Count(QStringLiteral("LISTCLI")), 2); // no clean-up unless asked

    // Queued again, the now loaded code is a change and the cancelled ones are not sent again;
    // the rows of ended promotions go.
    auto opzioni = Opzioni();
    // The second run starts from what the first left: 501 and 502 loaded, 503 and 505 no longer
    // loaded.
    opzioni.pulisci = true;
    pos::InviaAManutenzione(*m_dati, {{100, 1, 9.5, QStringLiteral("NO")}}, opzioni);
    EXPECT_EQ(Count(QStringLiteral("LISTCLI"), QStringLiteral("COD_PER = 9")), 0);
    EXPECT_EQ(Count(QStringLiteral("LISTCLI")), 1);
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("CODICE = '8001234567890'")), 2);
    // MAX returns one row even when nothing matches, with a null in it, so a value that is not
    // null proves that a change was queued for 501.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT MAX(ID) FROM VARIAZIONI WHERE AZIONE = 'V' AND COD_ALT = 501")).isNull(),
        false);
    // Still the two of the first run, for 503 and 505, since their INPOS is now "N".
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("AZIONE = 'C'")), 2);
}

TEST_F(ManutenzioneTest, LabelsOnlyQueuesNothingAndMarksEveryCodeLoaded)
{
    Setting(QStringLiteral("GESTIONEBATTENTI"), QStringLiteral("S"));
    auto opzioni = Opzioni();
    opzioni.soloEanPlu = true;
    const auto esito = pos::InviaAManutenzione(*m_dati, {{100, 1, 9.9, QStringLiteral("NO")}}, opzioni);
    EXPECT_FALSE(esito.coda);
    // The four are the codes of article 100, three EAN and one PLU; 505 is not counted because no
    // cancellation pass takes place.
    EXPECT_EQ(esito.contatori.ean + esito.contatori.plu, 4);
    EXPECT_EQ(esito.contatori.eanCancellazioni + esito.contatori.pluCancellazioni, 0);
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI")), 0);
    // Here even the "Manuale" codes 503 and 504 are marked as loaded at the new price, unlike in
    // the run that fills the queue.
    for (int alt : {501, 502, 503, 504})
        EXPECT_EQ(Listfor(alt), QStringLiteral("S/9.9/NO")) << alt;
    EXPECT_EQ(Listfor(505), QStringLiteral("S/1/-"));
    // The till price of the article is written only along with the queue; with labels only it
    // stays null.
    EXPECT_TRUE(Value(QStringLiteral("SELECT PREZZOPOS FROM ARTICOLI WHERE COD_ART = 100")).isNull());
}

TEST_F(ManutenzioneTest, AFailureUndoesTheWholeRun)
{
    // The cancellation of the second pass is refused by the server.
    Exec(QStringLiteral("CREATE EXCEPTION TEST_RIFIUTO 'rifiutata'"));
    // Code 505 is the last one queued, so the rows of article 100 have already been inserted when
    // the trigger fires, and there is real work to undo.
    Exec(QStringLiteral(
        "CREATE TRIGGER TEST_VARIAZIONI FOR VARIAZIONI BEFORE INSERT AS BEGIN IF (NEW.COD_ALT = "
        "505) THEN EXCEPTION TEST_RIFIUTO; END"));
    auto opzioni = Opzioni();
    // With the clean-up requested, the surviving LISTCLI row below shows that a failed run does
    // not leave the deletion behind either.
    opzioni.pulisci = true;
    EXPECT_THROW(pos::InviaAManutenzione(*m_dati, {{100, 1, 9.9, QStringLiteral("SI")}}, opzioni), db::Error);
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI")), 0);
    // These are the seeded values again: not loaded, price 1, no promotion.
    EXPECT_EQ(Listfor(501), QStringLiteral("N/1/-"));
    EXPECT_EQ(Count(QStringLiteral("LISTCLI"), QStringLiteral("COD_PER = 9")), 1);
    EXPECT_TRUE(Value(QStringLiteral("SELECT PREZZOPOS FROM ARTICOLI WHERE COD_ART = 100")).isNull());
}

// Ctrl+M on the label window: the counters shown, the rows queued, then the transmission form
// listing them; labels only, the message instead; a failure, the error and nothing kept.
TEST_F(ManutenzioneTest, CtrlMOnTheLabelWindow)
{
    pos::RegisterPosForms();
    Exec(QStringLiteral(
        "INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE) VALUES ('Scaffale', "
        "'Battente', 1, 2, 'EAN')"));
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Scaffale"));
    // The server refuses a change at the price 7.7 (made before any connection uses the queue).
    Exec(QStringLiteral("CREATE EXCEPTION TEST_RIFIUTO 'rifiutata'"));
    // The first runs of this test use 9.9 and pass; the trigger only matters once PREZZOIC is set
    // to 7.7 further down.
    Exec(QStringLiteral(
        "CREATE TRIGGER TEST_VARIAZIONI FOR VARIAZIONI BEFORE INSERT AS BEGIN IF (NEW.PREZZO = 7.7) "
        "THEN EXCEPTION TEST_RIFIUTO; END"));
    QPointer<pos::TFBattenti> form = new pos::TFBattenti(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->Elabora(100, 1);
    // Left unchecked for the whole test, so the later step with labels only comes from the
    // GESTIONEBATTENTI setting alone.
    form->CheckEanPlu->setChecked(false);
    {
        ui::ModalDriver driver;
        // The expectation has to be in place before the key press, since the transmission form is
        // modal and is handled while keyClick is still running. Rejecting it lets the key press
        // return.
        driver.Expect<pos::TFTrasmetti>([](pos::TFTrasmetti &trasmetti) {
            EXPECT_FALSE(trasmetti.Ritrasmissione());
            // The rows are 501, 502 and 505; the PLU cancellation of 503 is not among them.
            EXPECT_EQ(trasmetti.Query1->RecordCount(), 3); // the till page: the EAN changes
            trasmetti.reject();
        });
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(driver.Errors().empty());
    }
    QStringList contatori;
    for (QLabel *l : form->Contatori)
        contatori << l->text();
    // Total, inserts, changes and cancellations, first for EAN and then for PLU: the same figures
    // as in the direct run above.
    EXPECT_EQ(contatori, (QStringList{"4", "1", "1", "1", "1", "0", "0", "1"}));
    // Codes 501, 502 and 503; the cancellation of 505 belongs to article 101 and carries price 0.
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI"), QStringLiteral("PREZZO = 9.9 AND COD_ART = 100")), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT PREZZOPOS FROM ARTICOLI WHERE COD_ART = 100")).toDouble(), 9.9);

    // Labels only: the message, back to the first page, nothing queued.
    Setting(QStringLiteral("GESTIONEBATTENTI"), QStringLiteral("S"));
    // Starting from the second page makes the return to the first one visible.
    form->PageControl1->setCurrentIndex(1);
    {
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown().front().text, QStringLiteral("Aggiornamento archivio effettuato."));
    }
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    // The four rows are those of the first key press.
    EXPECT_EQ(Count(QStringLiteral("VARIAZIONI")), 4);

    // A failure: the error, and the LISTFOR rows as they were.
    Setting(QStringLiteral("GESTIONEBATTENTI"), QStringLiteral("N"));
    // The price is changed after Elabora, so the refusal also shows that the run reads PREZZOIC
    // again and does not keep the earlier 9.9.
    Exec(QStringLiteral("UPDATE LISTCLI SET PREZZOIC = 7.7 WHERE COD_PER = 0"));
    // The run with labels only left 9.9 here; a price of 1 makes it possible to tell an untouched
    // row from a rewritten one.
    Exec(QStringLiteral("UPDATE LISTFOR SET PREZZOPOS = 1 WHERE COD_ALT = 501"));
    {
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown().front().text,
                  QStringLiteral("Errore durante la preparazione delle informazioni."));
    }
    EXPECT_EQ(Listfor(501), QStringLiteral("S/1/NO"));
    form->close();
}

} // namespace
} // namespace test
