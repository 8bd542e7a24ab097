// The service card without its window: numbering, the amount due, how parts are priced and
// stated, the registration of the card with its stock lines and documents (and its failure),
// the reload and the deletion.

#include "SchedeFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using service::kInOrdine;
using service::kSostituito;

// The counter starts at 41, so a new card shows 42 while the counter stays where it is. The first
// Posta takes 42 and the next proposal becomes 43; a second Posta finds the card already numbered
// and leaves both values alone.
TEST_F(SchedeTest, NumberIsShownWithoutTakingItAndTakenAtTheFirstPostOnly)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    EXPECT_EQ(s.Intero(QStringLiteral("NUMERO")), 42);
    EXPECT_EQ(schede.NumeroProposto(), 42) << "showing the number took it";
    EXPECT_EQ(s.Testo(QStringLiteral("STATO_LAV")), QStringLiteral("AC"));
    EXPECT_EQ(s.Testo(QStringLiteral("DIVISA")), QStringLiteral("EUR"));

    schede.Posta(s);
    EXPECT_EQ(s.Intero(QStringLiteral("NUMERO")), 42);
    EXPECT_EQ(schede.NumeroProposto(), 43);
    schede.Posta(s);
    EXPECT_EQ(s.Intero(QStringLiteral("NUMERO")), 42) << "a second post takes another number";
    EXPECT_EQ(schede.NumeroProposto(), 43);
}

// A number counts as used within its year, and the third argument is the SERIEPRIMA of the card
// asking, which is left out of the search. A card not yet registered has no key and passes 0, so
// it sees 42 as taken, while the registered card may keep its own number.
TEST_F(SchedeTest, NumberOfAnotherCardOfTheYearIsUsedButTheCardsOwnIsNot)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    QList<service::Ricambio> righe;
    schede.Posta(s);
    schede.Registra(s, righe);
    // The key is read back from the card because Registra assigns it there. The check above zero
    // matters: with 0 the own-number case below would be the same call as the new-card case.
    const int serieprima = s.Intero(QStringLiteral("SERIEPRIMA"));
    ASSERT_GT(serieprima, 0);

    EXPECT_TRUE(schede.NumeroUsato(2026, 42, 0)) << "a new card retyping a used number";
    EXPECT_FALSE(schede.NumeroUsato(2026, 42, serieprima)) << "the card's own number";
    EXPECT_FALSE(schede.NumeroUsato(2025, 42, 0)) << "another year";
    EXPECT_FALSE(schede.NumeroUsato(2026, 43, 0));
}

// Expenses, labour and parts are summed first and the standard rate of 20 % goes on the whole: 10
// + 30 + 2 x 5 + 1 x 10 = 60, and 60 x 1.2 = 72. Without parts it is 40 x 1.2 = 48.
TEST_F(SchedeTest, AmountDueAddsExpensesVisiblePartsAndLabourWithTheStandardRate)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    s.Imposta(QStringLiteral("SPESE_VAL"), 10.0);
    s.Imposta(QStringLiteral("COMPENSO"), 30.0);
    QList<service::Ricambio> righe{Riga(100, kSostituito, 5), Riga(101, kInOrdine, 10)};
    righe[0].quantita = 2;
    // A line deleted on the card stays in the list with visibile false, so the sum has to skip it.
    // Its cost of 1000 would lift the result from 72 to 1272 if it were counted.
    service::Ricambio nascosta = Riga(101, kInOrdine, 1000);
    nascosta.visibile = false;
    righe << nascosta;
    EXPECT_DOUBLE_EQ(schede.DaPagare(s, righe), 72.0);
    EXPECT_DOUBLE_EQ(schede.DaPagare(s, {}), 48.0);
}

// A fee other than zero on the card wins over the one of the model. Zero means that none was
// entered, so the fee is looked up by model and type: TV100 with type G gives 30, and type H,
// which has no row, gives 0.
TEST_F(SchedeTest, LabourComesFromTheModelUnlessOneWasEntered)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    EXPECT_DOUBLE_EQ(schede.DeterminaCompenso(s), 30.0);
    s.Imposta(QStringLiteral("COMPENSO"), 12.5);
    EXPECT_DOUBLE_EQ(schede.DeterminaCompenso(s), 12.5);
    // The 12.5 has to be cleared first, or the entered fee would hide the lookup for type H.
    s.Imposta(QStringLiteral("COMPENSO"), 0.0);
    s.Imposta(QStringLiteral("TIPO_INT"), QStringLiteral("H"));
    EXPECT_DOUBLE_EQ(schede.DeterminaCompenso(s), 0.0) << "no fee for that type";
}

// Stock decides the state and the rule decides the cost, independently: article 101 is on order
// and still costs its purchase price of 50. The percentage is added to the chosen price, so
// purchase gives 100 + 10 % = 110 and sale gives 200 + 10 % = 220. A refund costs 0 whatever the
// percentage.
TEST_F(SchedeTest, ChosenPartTakesItsStateFromStockAndItsCostFromThePriceBasis)
{
    service::Schede schede(*m_dati);
    const service::Scheda s = NuovaScheda();
    auto regola = [](const QString &prezzo, double variazione) {
        service::RegolaRicambi r;
        r.prezzo = prezzo;
        r.variazione = variazione;
        return r;
    };
    const struct {
        const char *caso;
        service::RegolaRicambi regola;
        int articolo;
        QString stato;
        double costo;
    } casi[] = {
        {"purchase +10 %", regola(QStringLiteral("Acquisto"), 10), 100, kSostituito, 110},
        {"refund", regola(QStringLiteral("Rimborso"), 10), 100, kSostituito, 0},
        {"sale, list 1 of the unloading model", regola(QStringLiteral("Vendita"), 10), 100, kSostituito, 220},
        {"sale without a price in the list keeps the cost", regola(QStringLiteral("Vendita"), 0), 101,
         kInOrdine, 0},
        {"no price basis", service::RegolaRicambi{}, 100, kSostituito, 0},
        {"not in stock: on order", regola(QStringLiteral("Acquisto"), 0), 101, kInOrdine, 50},
    };
    for (const auto &caso : casi) {
        // A fresh line for each case starts with cost 0, which is what the case without a list
        // price and the one without a price basis expect to find unchanged.
        service::Ricambio r;
        QString avviso;
        schede.ScegliArticolo(r, caso.articolo, caso.articolo == 100 ? 500 : 501, s, caso.regola, &avviso);
        EXPECT_EQ(r.tipoRec, caso.stato) << caso.caso;
        EXPECT_NEAR(r.costo, caso.costo, 1e-9) << caso.caso;
        EXPECT_EQ(r.codice, caso.articolo == 100 ? QStringLiteral("V-100") : QStringLiteral("D-101"))
            << caso.caso;
        EXPECT_EQ(avviso, QStringLiteral("Riferimento schema non presente.")) << caso.caso;
    }

    // The starting rule names deposit 1, and RegolaDi writes the centre's row for that type over
    // it, which moves the deposit to 2. When there is no such row it returns false and leaves the
    // rule untouched, so a caller can go on with the values it already had.
    service::RegolaRicambi daCentro = schede.RegolaIniziale();
    EXPECT_EQ(daCentro.magazzino, 1);
    ASSERT_TRUE(schede.RegolaDi(QStringLiteral("SONY"), QStringLiteral("G"), daCentro));
    EXPECT_EQ(daCentro.prezzo, QStringLiteral("Acquisto"));
    EXPECT_EQ(daCentro.magazzino, 2);
    EXPECT_FALSE(schede.RegolaDi(QStringLiteral("SONY"), QStringLiteral("H"), daCentro));
    EXPECT_EQ(daCentro.prezzo, QStringLiteral("Acquisto")) << "a missing row keeps what was there";
}

// Going back to fitted works the price out again from the article and the rule, since the line's
// own cost is 0 by then: 110, then 0, then 100 + 10 % = 110 again. That is why CambiaStato needs
// the card and the rule at each change.
TEST_F(SchedeTest, SwitchingToOnOrderCostsNothingAndBackPricesAgain)
{
    service::Schede schede(*m_dati);
    const service::Scheda s = NuovaScheda();
    service::RegolaRicambi regola;
    regola.prezzo = QStringLiteral("Acquisto");
    regola.variazione = 10;
    service::Ricambio r;
    schede.ScegliArticolo(r, 100, 500, s, regola);
    schede.CambiaStato(r, kInOrdine, s, regola);
    EXPECT_DOUBLE_EQ(r.costo, 0);
    schede.CambiaStato(r, kSostituito, s, regola);
    EXPECT_NEAR(r.costo, 110, 1e-9);
}

// A card can own two documents: the commitment under SERIEPRIMA for parts on order and the
// unloading under SERIESCARICO for fitted parts. A document is written only if it has lines, but
// both keys are assigned even for a card without parts.
TEST_F(SchedeTest, PartsGoToTheDocumentOfTheirState)
{
    const struct {
        const char *caso;
        QList<QString> stati;
        bool impegnativo;
        bool scarico;
    } casi[] = {
        {"all on order", {kInOrdine, kInOrdine}, true, false},
        {"all fitted", {kSostituito}, false, true},
        {"mixed", {kInOrdine, kSostituito}, true, true},
        {"no parts", {}, false, false},
    };
    for (const auto &caso : casi) {
        service::Schede schede(*m_dati);
        service::Scheda s = NuovaScheda();
        schede.Posta(s);
        QList<service::Ricambio> righe;
        for (const QString &stato : caso.stati)
            righe << Riga(100, stato);
        schede.Registra(s, righe);
        const int sp = s.Intero(QStringLiteral("SERIEPRIMA"));
        const int sc = s.Intero(QStringLiteral("SERIESCARICO"));
        ASSERT_GT(sp, 0) << caso.caso;
        ASSERT_GT(sc, 0) << caso.caso;
        EXPECT_EQ(Righe(QStringLiteral("FATTURE"), sp), caso.impegnativo ? 1 : 0) << caso.caso;
        EXPECT_EQ(Righe(QStringLiteral("FATTURE"), sc), caso.scarico ? 1 : 0) << caso.caso;
        // Counts the documents that break a rule, so the expected result is 0 in every case. Both
        // documents must be marked as belonging to a card, refer to the card's SERIEPRIMA, even
        // the unloading one, and carry the card's number.
        EXPECT_EQ(
            Count(QStringLiteral("FATTURE"),
                  QStringLiteral("SERIEPRIMA IN (%1, %2) AND (SCHEDA <> 'S' OR RIFERIMENTOFATTURA <> %1 "
                                 "OR NUMDOC <> %3)")
                      .arg(sp)
                      .arg(sc)
                      .arg(s.Intero(QStringLiteral("NUMERO")))),
            0)
            << caso.caso;
        // One journal row goes with each document, so the mixed case expects 1 + 1 = 2 and the
        // case without parts 0.
        EXPECT_EQ(Righe(QStringLiteral("PRIMANOTA"), sp) + Righe(QStringLiteral("PRIMANOTA"), sc),
                  int(caso.impegnativo) + int(caso.scarico))
            << caso.caso;
        // The card's detail rows hang on SERIEPRIMA whatever their state; only the stock movements
        // are split between the two keys.
        EXPECT_EQ(Righe(QStringLiteral("DETTSCHEDE"), sp), caso.stati.size()) << caso.caso;
        // A part on order has CALCOLA 'N' and sits under the commitment, while a fitted one has
        // 'S' and sits under the unloading document.
        EXPECT_EQ(
            Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1 AND CALCOLA = 'N'").arg(sp)),
            caso.stati.count(kInOrdine))
            << caso.caso;
        EXPECT_EQ(
            Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1 AND CALCOLA = 'S'").arg(sc)),
            caso.stati.count(kSostituito))
            << caso.caso;
        for (const service::Ricambio &r : righe)
            EXPECT_GT(r.seriemag, 0) << caso.caso;
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIE FROM FATTURE WHERE DOCUMENTO = 'IMP' ROWS 1")).toString(),
              QStringLiteral("B"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIE FROM FATTURE WHERE DOCUMENTO = 'RIC' ROWS 1")).toString(),
              QStringLiteral("A"))
        << "a model without a series";
    // The text begins with the model's TIPO, not its DESCRIZIONE, followed by the card's number
    // and entry date. The number is 42 because the first case, all on order, was the first to post
    // a card.
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZIONE FROM PRIMANOTA WHERE SERIEPRIMA = "
                                   "(SELECT SERIEPRIMA FROM FATTURE WHERE DOCUMENTO = 'IMP' ROWS 1)"))
                  .toString(),
              QStringLiteral("Impegnativo nr. 42 del 10/03/2026"));
}

// Registers a card three times. Lines that already have a movement key are rewritten in place, so
// the second registration, with nothing changed, must leave the row counts as they were. The third
// moves one line to the other document and drops another.
TEST_F(SchedeTest, RegisteringAgainRewritesInPlaceAndDeletedLinesLeave)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    schede.Posta(s);
    QList<service::Ricambio> righe{Riga(100, kInOrdine, 7), Riga(101, kSostituito, 3),
                                   Riga(100, kSostituito)};
    righe[1].condizione = QStringLiteral("A");
    righe[1].sintomo = QStringLiteral("123");
    righe[1].posizione = QStringLiteral("IC1");
    righe[1].pcBoard = QStringLiteral("MAIN");
    righe[1].quantita = 2;
    schede.Registra(s, righe);
    const int sp = s.Intero(QStringLiteral("SERIEPRIMA"));
    const int movimenti = Count(QStringLiteral("MAGAZZINO"));
    const int documenti = Count(QStringLiteral("FATTURE"));
    const int giornale = Count(QStringLiteral("PRIMANOTA"));

    QList<service::Ricambio> ripresi = schede.RiprendiDettagli(sp);
    ASSERT_EQ(ripresi.size(), 3);
    schede.Registra(s, ripresi);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), movimenti);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), documenti);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), giornale);
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 1);

    // These values have been through two rounds of writing and reading, so a column lost on either
    // the first insert or the later rewrite shows here. The lines come back in the order in which
    // they were registered, which the indexes rely on.
    ripresi = schede.RiprendiDettagli(sp);
    ASSERT_EQ(ripresi.size(), 3);
    EXPECT_EQ(ripresi[0].tipoRec, kInOrdine);
    EXPECT_DOUBLE_EQ(ripresi[0].costo, 7);
    EXPECT_EQ(ripresi[0].codice, QStringLiteral("V-100"));
    EXPECT_EQ(ripresi[1].tipoRec, kSostituito);
    // After a reload oldRec holds the state that was registered, apart from tipoRec, which the
    // test changes further down.
    EXPECT_EQ(ripresi[1].oldRec, kSostituito);
    EXPECT_EQ(ripresi[1].condizione, QStringLiteral("A"));
    EXPECT_EQ(ripresi[1].sintomo, QStringLiteral("123"));
    EXPECT_EQ(ripresi[1].quantita, 2);
    EXPECT_EQ(ripresi[1].descrizione, QStringLiteral("Dado"));
    EXPECT_EQ(Value(QStringLiteral("SELECT PCBOARD FROM BOARD WHERE COD_ART = 101 AND MODELLO = 'TV100'"))
                  .toString(),
              QStringLiteral("MAIN"));

    // A fitted line moved to order goes to the commitment; a deleted line takes its movement along.
    ripresi[1].tipoRec = kInOrdine;
    ripresi[2].visibile = false;
    // The key is kept now because the list is loaded again after the registration and the line is
    // no longer in it.
    const int tolta = ripresi[2].seriemag;
    service::Ricambio nuova = Riga(100, kSostituito);
    nuova.visibile = false; // deleted before it was ever registered
    ripresi << nuova;
    schede.Registra(s, ripresi);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEMAG = %1").arg(tolta)), 0);
    EXPECT_EQ(Count(QStringLiteral("DETTSCHEDE"), QStringLiteral("SERIEMAG = %1").arg(tolta)), 0);
    // Only the deleted line lowers the count: the moved line keeps one movement, and the new line
    // that was already hidden never gets one.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), movimenti - 1);
    ripresi = schede.RiprendiDettagli(sp);
    ASSERT_EQ(ripresi.size(), 2);
    EXPECT_EQ(ripresi[1].tipoRec, kInOrdine);
}

TEST_F(SchedeTest, ReloadedCardCarriesItsColumnsModelAndCustomer)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    s.Imposta(QStringLiteral("UNITA_LAV"), 3);
    // The apostrophe and the accented letter check that free text passes through the SQL and the
    // character set unchanged.
    s.Imposta(QStringLiteral("POSTIT"), QStringLiteral("Sostituito l'alimentatore, già provato"));
    s.Imposta(QStringLiteral("USCITA"), QDate(2026, 3, 20));
    schede.Posta(s);
    QList<service::Ricambio> righe;
    schede.Registra(s, righe);
    service::Scheda letta;
    ASSERT_TRUE(schede.Riprendi(s.Intero(QStringLiteral("SERIEPRIMA")), letta));
    EXPECT_EQ(letta.Intero(QStringLiteral("UNITA_LAV")), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT UNITA_LAV FROM SCHEDE")).toString(), QStringLiteral("3"));
    EXPECT_EQ(letta.Testo(QStringLiteral("POSTIT")),
              QStringLiteral("Sostituito l'alimentatore, già provato"));
    EXPECT_EQ(letta.Data(QStringLiteral("USCITA")), QDate(2026, 3, 20));
    // Brand, category, customer name and town were not set by this test. The reload finds them
    // through the model and the customer code, and turns category 1 into its description.
    EXPECT_EQ(letta.Testo(QStringLiteral("MARCA")), QStringLiteral("Sony"));
    EXPECT_EQ(letta.Testo(QStringLiteral("CATEGORIA")), QStringLiteral("Ferramenta"));
    EXPECT_EQ(letta.Testo(QStringLiteral("NOMINATIVO")), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(letta.Testo(QStringLiteral("CITTA")), QStringLiteral("Siena"));
    EXPECT_FALSE(schede.Riprendi(777, letta));

    // Moving the entry date to another year keeps one row for the card.
    letta.Imposta(QStringLiteral("ANNO"), 2025);
    // The card is found again by its SERIEPRIMA, so changing ANNO updates the row instead of
    // adding a second one.
    schede.Registra(letta, righe);
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT ANNO FROM SCHEDE")).toInt(), 2025);
}

// Article, position and board are the same on both cards and only the model differs, so the model
// has to be part of what tells one BOARD row from another. The second pass of the loop is the one
// that would fail otherwise.
TEST_F(SchedeTest, OnePartOnTheSameBoardOfTwoModelsRegistersForBoth)
{
    service::Schede schede(*m_dati);
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('TV200', 'Sony')"));
    for (const QString &modello : {QStringLiteral("TV100"), QStringLiteral("TV200")}) {
        service::Scheda s = NuovaScheda();
        s.Imposta(QStringLiteral("COD_ART"), modello);
        schede.Posta(s);
        QList<service::Ricambio> righe{Riga(101, kSostituito)};
        righe[0].posizione = QStringLiteral("IC1");
        righe[0].pcBoard = QStringLiteral("MAIN");
        ASSERT_NO_THROW(schede.Registra(s, righe)) << modello.toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("BOARD"), QStringLiteral("COD_ART = 101 AND PCBOARD = 'MAIN'")), 2);
}

// A trigger that fails every insert into one table stands for any failure of the server there.
TEST_F(SchedeTest, FailedRegistrationWritesNothingAndLeavesTheCardAsItWas)
{
    for (const char *tabella :
         {"SCHEDE", "MAGAZZINO", "DETTSCHEDE", "BOARD", "REGISTRO", "FATTURE", "PRIMANOTA"}) {
        const QString nome = QString::fromLatin1(tabella);
        // The exception must exist before the trigger that raises it, and at the end of the pass
        // the trigger is dropped first because it depends on the exception. Dropping both keeps
        // one table's failure out of the next pass.
        Exec(QStringLiteral("CREATE EXCEPTION GUASTO_%1 'guasto'").arg(nome));
        Exec(QStringLiteral("CREATE TRIGGER GUASTO_%1 FOR %1 BEFORE INSERT AS BEGIN EXCEPTION GUASTO_%1; END")
                 .arg(nome));
        service::Schede schede(*m_dati);
        service::Scheda s = NuovaScheda();
        schede.Posta(s);
        // One line of each state makes the registration write both documents, and the board name
        // on the second gives the BOARD trigger an insert to stop.
        QList<service::Ricambio> righe{Riga(100, kInOrdine), Riga(101, kSostituito)};
        righe[1].pcBoard = QStringLiteral("MAIN");
        // Copied after Posta, so the number already taken belongs to the state that must survive.
        // A failed registration may not leave new keys on the card.
        const service::Scheda prima = s;
        EXPECT_THROW(schede.Registra(s, righe), db::Error) << tabella;
        EXPECT_EQ(s.campi, prima.campi) << tabella;
        // A key left on a line would point to a movement that was rolled back; 0 keeps the line
        // new for another attempt.
        EXPECT_EQ(righe[0].seriemag, 0) << tabella;
        EXPECT_EQ(righe[1].seriemag, 0) << tabella;
        for (const char *scritta : {"SCHEDE", "DETTSCHEDE", "BOARD"})
            EXPECT_EQ(Count(QString::fromLatin1(scritta)), 0) << tabella << " left rows in " << scritta;
        // The one row left in each of these four tables belongs to the fixture's purchase.
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1) << tabella;
        EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1) << tabella;
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1) << tabella;
        EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 1) << tabella;
        EXPECT_FALSE(m_dati->Database2->InTransaction()) << tabella;
        Exec(QStringLiteral("DROP TRIGGER GUASTO_%1").arg(nome));
        Exec(QStringLiteral("DROP EXCEPTION GUASTO_%1").arg(nome));
    }
}

// Three REGISTRO rows are the purchase, the commitment and the unloading. The delete is first made
// to fail on that table, and the card, its lines and all three documents must still be there; then
// the same call succeeds and only the purchase remains.
TEST_F(SchedeTest, DeletingACardRemovesItsDocumentsInOneTransaction)
{
    service::Schede schede(*m_dati);
    service::Scheda s = NuovaScheda();
    schede.Posta(s);
    QList<service::Ricambio> righe{Riga(100, kInOrdine), Riga(101, kSostituito)};
    schede.Registra(s, righe);
    const int sp = s.Intero(QStringLiteral("SERIEPRIMA"));
    const int sc = s.Intero(QStringLiteral("SERIESCARICO"));
    ASSERT_EQ(Count(QStringLiteral("REGISTRO")), 3);

    Exec(QStringLiteral("CREATE EXCEPTION GUASTO 'guasto'"));
    Exec(QStringLiteral("CREATE TRIGGER GUASTO FOR REGISTRO BEFORE DELETE AS BEGIN EXCEPTION GUASTO; END"));
    EXPECT_THROW(schede.Elimina(2026, 42, sp, sc), db::Error);
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 1);
    EXPECT_EQ(Count(QStringLiteral("DETTSCHEDE")), 2);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 3);
    Exec(QStringLiteral("DROP TRIGGER GUASTO"));

    schede.Elimina(2026, 42, sp, sc);
    EXPECT_EQ(Count(QStringLiteral("SCHEDE")), 0);
    EXPECT_EQ(Count(QStringLiteral("DETTSCHEDE")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 1) << "only the supplier's document stays";
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 1);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA")), 1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1);
}

} // namespace
} // namespace test

namespace test {
namespace {

// A picture wider than the limit is scaled to the width, then one still too high is scaled to the
// height, and a smaller one is never enlarged. 1200x300 becomes 600x150; 400x460 already fits the
// width and is halved to 200x230. Halves go to the even number: 300x600 gives a width of 107.5, so
// 108, while 860x1 gives a height of 0.5, so 0. A caller must therefore expect a side of zero.
TEST(DimensioneFoto, PicturesAreFittedToTheWidthThenToTheHeight)
{
    const struct {
        QSize foto;
        int larghezza, altezza;
        QSize attesa;
    } casi[] = {
        {{1200, 300}, 600, 230, {600, 150}}, {{400, 460}, 600, 230, {200, 230}},
        {{1000, 500}, 430, 215, {430, 215}}, {{300, 600}, 430, 215, {108, 215}},
        {{400, 200}, 430, 215, {400, 200}},  {{860, 1}, 430, 215, {430, 0}},
        {{1290, 645}, 430, 215, {430, 215}},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(service::DimensioneFoto(caso.foto, caso.larghezza, caso.altezza), caso.attesa)
            << caso.foto.width() << "x" << caso.foto.height();
}

} // namespace
} // namespace test
