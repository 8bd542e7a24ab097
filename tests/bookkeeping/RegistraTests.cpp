/*
 * Checks what registering a journal entry stores, refuses, rewrites or removes, and what a new
 * line proposes. The registering tests open the window's object with Apri, set the header through
 * Table1 and the lines through Riga or Table2, then call Errore, which attempts the registration
 * and returns its messages, an empty list meaning success. The open datasets are then compared
 * with what Count and Committed find in the database. Cases looped inside one test share its
 * database, so they rely on count differences or on keys of their own.
 */
#include "PrimanotaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using bookkeeping::Primanota;
namespace testi = bookkeeping::testi;

namespace test {
namespace {

class RegistraTest : public PrimanotaTest {};

// A new entry of two lines: what registering makes of it.
TEST_F(RegistraTest, BalanceDecidesWhetherAnEntryIsStored)
{
    struct Case {
        const char *name;
        double dare, avere;
        // 0 leaves the line without a ledger; the account passed to Riga is then 0 too.
        int codMas; // of the last line, the current one at "&Registra"
        QStringList errore;
    };
    // The balance is judged in whole cents: 100.004 against 100 differs by 0.004 and passes, 100
    // against 99.99 differs by 0.01 and is refused. The last case balances at 50, so the missing
    // ledger is its one reason for refusal.
    const Case cases[] = {
        {"balanced", 100, 100, 3, {}},
        {"0.004 rounds to nothing", 100.004, 100, 3, {}},
        {"one cent short", 100, 99.99, 3, {testi::ErroreRegistrazione, testi::SaldoNonBilanciato}},
        {"current line without ledger",
         50,
         50,
         0,
         {testi::ErroreRegistrazione, testi::RigaSenzaConto.arg(2).arg(QStringLiteral("Incasso"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Apri();
        // Entries stored by earlier cases are still there, hence the difference taken below
        // instead of an absolute count.
        const int registrazioni = Count(QStringLiteral("REGISTRO"));
        Riga(*p, QStringLiteral("D"), c.dare, 1, 10, QStringLiteral("Incasso"));
        Riga(*p, QStringLiteral("A"), c.avere, c.codMas, c.codMas ? 301 : 0);
        EXPECT_EQ(Errore(*p), c.errore);
        // The protocol is taken as the entry is stored: the window shows it from then on.
        const int protocollo = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")) - registrazioni, c.errore.isEmpty() ? 1 : 0);
        const int stored = Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {protocollo});
        EXPECT_EQ(stored, c.errore.isEmpty() ? 1 : 0);
        // Both lines or none: a refused entry must not leave part of itself behind.
        EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}),
                  c.errore.isEmpty() ? 2 : 0);
        // The entry stays in the window either way.
        EXPECT_EQ(Linee(*p).size(), 2);
        if (c.errore.isEmpty()) {
            const int generale =
                Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
                    .toInt();
            // After a successful registration the window points at the stored entry, both in
            // MovimentoCorrente and in its header.
            EXPECT_EQ(p->MovimentoCorrente, generale);
            EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("Generale")).AsInteger(), generale);
            // Rounding serves the balance check alone: the second case must come back as 100.004,
            // not 100.
            EXPECT_EQ(
                Committed(QStringLiteral("SELECT DARE FROM PRIMANOTA WHERE PROTOCOLLO = ? AND SEGNO = 'D'"),
                          {protocollo})
                    .toDouble(),
                c.dare);
        }
    }
}

TEST_F(RegistraTest, NewLineProposesTheBalancingAmountSignAndLastDescription)
{
    auto p = Apri();
    Riga(*p, QStringLiteral("D"), 122, 1, 10, QStringLiteral("Fattura nr. 3"));
    // Append alone has to fill the line: 122 in D leaves 122 to cover, so it proposes A and 122
    // before anything is typed or posted.
    p->Table2->Append();
    EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("SEGNO")).AsString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(p->Table2->FieldByName(QStringLiteral("Importo")).AsFloat(), 122);
    EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("Fattura nr. 3"));
    EXPECT_GT(p->Table2->FieldByName(QStringLiteral("Serieprima")).AsInteger(), 0);
    // A refused sign must leave the field as it was, not blank or half set.
    EXPECT_THROW(p->Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(QStringLiteral("X")), db::Error);
    EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("SEGNO")).AsString(), QStringLiteral("A"));
}

// A payment settling due dates: what is left of each, and what a second registration does.
TEST_F(RegistraTest, SettlementLowersOrDeletesTheDueDate)
{
    struct Case {
        const char *name;
        QString divisa; // of the payment
        double pagato;
        double resto; // RATA left; 0: the due date is gone
    };
    const Case cases[] = {
        {"paid in full", QStringLiteral("EUR"), 100, 0},
        {"paid in part", QStringLiteral("EUR"), 60, 40},
        {"paid in dollars", QStringLiteral("USD"), 50, 60}, // 50 USD = 40 EUR
    };
    int protocollo = 9000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the cases protocols 9010, 9020 and 9030 and due dates 90100, 90200 and 90300, so
        // that none meets the rows of another.
        protocollo += 10;
        const int seriescad = protocollo * 10;
        FatturaCliente(protocollo, protocollo * 10, 100, {100}, seriescad);
        auto p = Apri();
        p->Table1->Edit();
        p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        p->Table1->FieldByName(QStringLiteral("Divisa")).SetAsString(c.divisa);
        p->Table1->Post();
        // The account may list due dates of earlier cases as well: the 40 left by the part payment
        // is still open when the dollar case runs. Hence the filter on seriescad.
        const QList<bookkeeping::ScadenzaAperta> aperte = p->ScadenzeConto(1, 10);
        QList<bookkeeping::ScadenzaAperta> scelta;
        for (const auto &s : aperte)
            if (s.seriescad == seriescad) scelta << s;
        ASSERT_EQ(scelta.size(), 1);
        // The amount 1 is provisional; the sum really paid replaces it once the due date has been
        // attached.
        Riga(*p, QStringLiteral("A"), 1, 1, 10);
        p->SaldaScadenze(scelta, false);
        // Goes back to the customer's line to set the amount paid, which may be less than the due
        // date: 60 against 100 must leave 40.
        p->Table2->First();
        p->Table2->Edit();
        p->Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(c.pagato);
        p->Table2->Post();
        Riga(*p, QStringLiteral("D"), c.pagato, 6, 601, QStringLiteral("Cassa"));
        ASSERT_EQ(Errore(*p), QStringList());
        const QVariant resto =
            Committed(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad});
        if (c.resto == 0)
            EXPECT_TRUE(resto.isNull());
        else
            EXPECT_DOUBLE_EQ(resto.toDouble(), c.resto);
        // The settlement row is gone from the window and was never stored.
        p->Table2->First();
        EXPECT_TRUE(p->Table5->IsEmpty());
        EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO = ?"),
                        {p->Table1->FieldByName(QStringLiteral("Protocollo")).Value()}),
                  0);
        // Registering the payment again lowers nothing more.
        ASSERT_EQ(Errore(*p), QStringList());
        // Lowering twice would show here: the part payment would take 60 from the remaining 40.
        // For the due date paid in full, both reads must be null.
        const QVariant again =
            Committed(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad});
        EXPECT_EQ(again, resto);
    }
}

TEST_F(RegistraTest, KindGenericoDropsDocumentDataCommissionsAndDueDates)
{
    const int generale = FatturaCliente(8000, 80000, 122, {61, 61}, 800000);
    auto p = Apri();
    // MovimentoCorrente chooses the entry that RiprendiMovimento loads, so it has to be set first.
    p->MovimentoCorrente = generale;
    p->RiprendiMovimento();
    ASSERT_EQ(Linee(*p).size(), 2);
    p->Table1->Edit();
    p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Generico"));
    p->Table1->Post();
    ASSERT_EQ(Errore(*p), QStringList());
    // The two journal lines survive the change of kind; the rows hanging from them in the three
    // tables below do not.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = 8000")), 2);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("PROTOCOLLO = 8000")), 0);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO = 8000")), 0);
    EXPECT_EQ(Count(QStringLiteral("PROVVIGIONI"), QStringLiteral("PROTOCOLLO = 8000")), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT TIPOREG FROM REGISTRO WHERE PROTOCOLLO = 8000")).toString(),
              QStringLiteral("Generico"));
    // The entry is registered again under its own number, not as a new one.
    EXPECT_EQ(p->MovimentoCorrente, generale);
}

TEST_F(RegistraTest, DeletedLineTakesItsDueDatesAndCommissionsWithIt)
{
    const int generale = FatturaCliente(8100, 81000, 100, {100}, 810000);
    auto p = Apri();
    p->MovimentoCorrente = generale;
    p->RiprendiMovimento();
    p->Table2->First(); // the customer's line, with the document's rows
    EXPECT_FALSE(p->Table5->IsEmpty());
    // The exception stops the dataset's own delete, yet the line no longer counts among the
    // entry's lines. The database is checked after the next registration.
    EXPECT_THROW(p->Table2->Delete(), db::Abort); // hidden, not deleted
    ASSERT_EQ(Linee(*p).size(), 1);
    // One line is left: another that balances it keeps the entry registrable.
    Riga(*p, QStringLiteral("D"), 100, 6, 601);
    ASSERT_EQ(Errore(*p), QStringList());
    // The replacement line has a key of its own, so nothing may remain under 81000, the key of the
    // deleted one.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("SERIEPRIMA = 81000")), 0);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO = 8100")), 0);
    EXPECT_EQ(Count(QStringLiteral("PROVVIGIONI"), QStringLiteral("PROTOCOLLO = 8100")), 0);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("PROTOCOLLO = 8100")), 0);
}

} // namespace
} // namespace test
