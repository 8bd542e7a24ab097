// The due-date enquiry and the carrier collections without their windows: the lists, their
// totals and the payments they hand to the journal, on a real company.

#include "PrimanotaFixture.h"

#include "bookkeeping/Scadenze.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using bookkeeping::CriteriScadenze;
using bookkeeping::ElencoScadenze;
using bookkeeping::RigaScadenza;

// Grouping and decimal marks in the pattern are the reverse of the output: 100 formatted with it
// is expected as "100,00".
const QString kFormato = QStringLiteral("###,###,##0.00");

// The list runs its searches on m_query, so the tests count rows on the query and read them
// through m_elenco. A search must come before any read of rows or totals, and each new search
// replaces the rows of the previous one.
class ScadenzeTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        PrimanotaTest::SetUp();
        // The customer is also the supplier 20.
        Exec(QStringLiteral("UPDATE CLIENTI SET CIRCOLARITA = 20 WHERE COD_CLI = 10"));
        // The list is built on this query and this company, so both must exist first. The base
        // SetUp has to run before them because m_dati and Exec come from it.
        m_query = std::make_unique<db::Query>(m_dati->Database2);
        m_elenco = std::make_unique<ElencoScadenze>(*m_dati, *m_query);
        // Totals are expressed in this currency, whatever the currency of the single documents.
        m_elenco->divisa = QStringLiteral("EUR");
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the list works on the query, and the query on
        // the company's database, which belongs to the base fixture.
        m_elenco.reset();
        m_query.reset();
        PrimanotaTest::TearDown();
    }

    // A registration with one document line on codMas/codSub and its due dates: {rata, importo
    // (null when < 0)}. Keys from `protocollo`: serieprima x10, seriescad x100.
    struct Rata {
        double rata;
        // Amount already recorded on the due date. The negative default is stored as NULL, while 0
        // is stored as a real zero, so "nothing recorded" and "zero recorded" stay distinct.
        double importo = -1;
        const char *tipo = nullptr;
        // Account of the recorded payment, stored as NULL when 0. With 501 the payment line goes
        // to 5/501 instead of to the general balancing line.
        int conto = 0;
        // Cheque number, which ends up in the description of the payment line, as in "Assegno nr.
        // A-77".
        const char *appunto = nullptr;
    };
    // Writes the registration, its journal line, its invoice and then one row for each due date.
    // With protocollo 100 the journal line is 1000 and the due dates are 10000, 10001 and so on.
    // Protocols must differ within a test, and a document must stay within 100 due dates, or the
    // keys run into those of the next protocol.
    void Documento(int protocollo, int codMas, int codSub, const QString &segno, double totale,
                   const QList<Rata> &rate, const QString &divisa = QStringLiteral("EUR"), int deposito = 0)
    {
        const int serieprima = protocollo * 10;
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG, NUM_MAG) VALUES "
                            "(?, ?, 'Documento', '2026-03-01', ?)"),
             {protocollo, divisa, deposito});
        Exec(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                           "DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
            {serieprima, protocollo, codMas, codSub, segno, totale});
        // The document number is the protocol itself, which is why the descriptions read "Nr.
        // 100". The VAT is a fifth of the total: 20 on a document of 100.
        Exec(QStringLiteral(
                 "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, "
                 "IMPOSTA) VALUES (?, ?, 'FT', 'Fattura', ?, '2026-03-01', ?)"),
             {serieprima, protocollo, protocollo, totale / 5});
        // Due dates fall one month apart from 1 April 2026: the first on 1 April, the second on 1
        // May, the third on 1 June. The tests that cut the list by date count on this spacing.
        for (int i = 0; i < rate.size(); ++i) {
            const Rata &r = rate.at(i);
            Exec(QStringLiteral(
                     "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, "
                     "TIPOSCADENZA, CONTO, APPUNTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {protocollo * 100 + i, protocollo, serieprima, QDate(2026, 4, 1).addMonths(i), r.rata,
                  r.importo < 0 ? QVariant() : QVariant(r.importo),
                  r.tipo ? QVariant(QLatin1String(r.tipo)) : QVariant(),
                  r.conto ? QVariant(r.conto) : QVariant(),
                  r.appunto ? QVariant(QLatin1String(r.appunto)) : QVariant()});
        }
    }

    // Leaves every other criterion at its default. The end date of 31 December takes in the first
    // nine monthly due dates that Documento can write, April to December.
    CriteriScadenze Criteri(int codMas = 1, int codSub = 10)
    {
        CriteriScadenze c;
        c.codMas = codMas;
        c.codSub = codSub;
        c.fine = QDate(2026, 12, 31);
        return c;
    }
    // Keys in the order of the query, so comparing them with a list checks the sorting as well as
    // the selection.
    QList<int> Seriescad()
    {
        QList<int> keys;
        const int count = m_query->RecordCount();
        for (int row = 0; row < count; ++row)
            keys << m_elenco->Riga(row).seriescad;
        return keys;
    }
    // Copies the rows out of the query, so that a payment can be prepared from them, or from an
    // altered copy of them.
    QList<RigaScadenza> Righe()
    {
        QList<RigaScadenza> righe;
        const int count = m_query->RecordCount();
        for (int row = 0; row < count; ++row)
            righe << m_elenco->Riga(row);
        return righe;
    }

    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<ElencoScadenze> m_elenco;
};

// Customer 1/10 and supplier 2/20 are the same party through CIRCOLARITA. The search must take in
// both accounts when asked to, and keep the supplier's share recognisable in the totals.
TEST_F(ScadenzeTest, LinkedAccountIsMarkedAndTotalledApart)
{
    Documento(100, 1, 10, QStringLiteral("D"), 100, {{100}});
    Documento(200, 2, 20, QStringLiteral("A"), 70, {{70, 30}});
    Documento(300, 1, 11, QStringLiteral("D"), 50, {{50}}); // another customer

    // Read before the link is cleared below. The search uses this copy through its criteria, so it
    // still finds 2/20 after the column has become NULL.
    const bookkeeping::ContoCollegato collegato = bookkeeping::Circolarita(*m_dati, 1, 10);
    EXPECT_EQ(collegato.mastro, 2);
    EXPECT_EQ(collegato.sottoconto, 20);
    Exec(QStringLiteral("UPDATE CLIENTI SET CIRCOLARITA = NULL WHERE COD_CLI = 10"));
    // Without a link the sub-account is 0, and so it is for 3/301, which is not in the customers'
    // group.
    EXPECT_EQ(bookkeeping::Circolarita(*m_dati, 1, 10).sottoconto, 0);
    EXPECT_EQ(bookkeeping::Circolarita(*m_dati, 3, 301).sottoconto, 0);

    CriteriScadenze c = Criteri();
    c.mastroCollegato = collegato.mastro;
    c.sottocontoCollegato = collegato.sottoconto;
    m_elenco->Cerca(c);
    EXPECT_EQ(Seriescad(), (QList<int>{10000, 20000}));
    // The marker is empty on the account's own rows and filled on those of the linked account.
    EXPECT_EQ(m_query->ValueAt(0, m_query->FieldByName(QStringLiteral("Circ")).Index()).toString(),
              QString());
    EXPECT_FALSE(
        m_query->ValueAt(1, m_query->FieldByName(QStringLiteral("Circ")).Index()).toString().isEmpty());
    // "D" counts as negative and "A" as positive. All due dates give 70 - 100 = -30; without the
    // linked 70 they give -100. Taking off the 30 already recorded leaves 40 open on the "A" side,
    // so the net is 40 - 100 = -60.
    const bookkeeping::TotaliScadenze t = m_elenco->CalcScad();
    EXPECT_EQ(t.dare.ToDouble(), 100);
    EXPECT_EQ(t.avere.ToDouble(), 70);
    EXPECT_EQ(t.circolarita.ToDouble(), 70);
    EXPECT_EQ(t.sospesi.ToDouble(), -30); // recorded on an "A" due date
    EXPECT_EQ(t.Scadenze().ToDouble(), -100);
    EXPECT_EQ(t.Netto().ToDouble(), -60);
    EXPECT_EQ(t.TotaleAScadere().ToDouble(), -30);
    EXPECT_EQ(m_query->CurrentRow(), 1);

    // Customers' group is "Patrimoniale": "A" is the dark red one and gets the "-".
    const auto scadenze = bookkeeping::FormattaTotale(*m_dati, 1, t.Scadenze(), kFormato);
    EXPECT_EQ(scadenze.testo, QStringLiteral("100,00 D"));
    EXPECT_EQ(scadenze.colore, QColor(0, 0, 0x80));
    const auto circ = bookkeeping::FormattaTotale(*m_dati, 1, t.circolarita, kFormato);
    EXPECT_EQ(circ.testo, QStringLiteral("-70,00 A"));
    EXPECT_EQ(circ.colore, QColor(0x80, 0, 0));

    m_elenco->Cerca(Criteri()); // without the linked account
    EXPECT_EQ(Seriescad(), (QList<int>{10000}));
}

// A due date leaves the open list when its recorded amount equals it to the cent, or when it is a
// bank receipt, even with zero recorded. Asking for the settled ones brings both kinds back.
TEST_F(ScadenzeTest, SettledAndBankReceiptRowsLeaveTheOpenList)
{
    // The five due dates get the keys 10000 to 10004 in this order.
    Documento(100, 1, 10, QStringLiteral("D"), 500,
              {{100, 100},           // settled
               {100},                // nothing recorded: open
               {100.40, 100.10},     // apart by cents: open
               {100, 0, "Riba"},     // bank receipt
               {100.004, 100.001}}); // equal to the cent
    struct Case {
        const char *name;
        bool regolate;
        QList<int> keys;
    };
    // 100.40 against 100.10 differs by 30 cents and stays open, while 100.004 against 100.001 both
    // round to 100.00 and count as settled.
    const Case cases[] = {
        {"open only", false, {10001, 10002}},
        {"settled too", true, {10000, 10001, 10002, 10003, 10004}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CriteriScadenze criteri = Criteri();
        criteri.regolate = c.regolate;
        m_elenco->Cerca(criteri);
        EXPECT_EQ(Seriescad(), c.keys);
    }
    CriteriScadenze criteri = Criteri();
    // The end date is included: 10001 falls exactly on 1 May and stays. 10002 falls on 1 June and
    // drops out, and 10000 is already settled.
    criteri.fine = QDate(2026, 5, 1); // up to the second due date
    m_elenco->Cerca(criteri);
    EXPECT_EQ(Seriescad(), (QList<int>{10001}));
}

TEST_F(ScadenzeTest, DepositFilterAndCurrencyChange)
{
    Documento(100, 1, 10, QStringLiteral("D"), 100, {{100}}, QStringLiteral("EUR"), 1);
    // Half of this due date is recorded, so its 50 USD must be converted in the recorded total
    // too.
    Documento(200, 1, 10, QStringLiteral("D"), 100, {{100, 50}}, QStringLiteral("USD"), 2);
    CriteriScadenze c = Criteri();
    m_elenco->Cerca(c);
    EXPECT_EQ(Seriescad(), (QList<int>{10000, 20000}));
    EXPECT_EQ(m_elenco->CalcScad().dare.ToDouble(), 180); // 100 + 100 USD at 0.8
    c.deposito = 2;
    m_elenco->Cerca(c);
    EXPECT_EQ(Seriescad(), (QList<int>{20000}));
    // 50 USD at 0.8 make 40. The amount is positive because it is recorded on a "D" due date; on
    // an "A" one it counts as negative.
    EXPECT_EQ(m_elenco->CalcScad().sospesi.ToDouble(), 40);

    m_elenco->divisa = QStringLiteral("USD");
    // Both documents are listed again, although the last search was limited to deposit 2. The new
    // currency is set beforehand, and the totals that follow are in it.
    m_elenco->Riapri(0);
    const bookkeeping::TotaliScadenze t = m_elenco->CalcScad();
    EXPECT_EQ(Seriescad(), (QList<int>{10000, 20000}));
    // The EUR document is divided by the rate, 100 / 0.8 = 125, and the USD one is added as it is:
    // 125 + 100 = 225.
    EXPECT_EQ(t.dare.ToDouble(), 225); // 100 EUR = 125 USD
    EXPECT_EQ(t.sospesi.ToDouble(), 50);
}

// Posting the selected due dates: the lines handed to the journal, then registered there.
TEST_F(ScadenzeTest, PaymentOfSelectedDueDates)
{
    // Description of the line on 6/601 that balances a payment when no account was recorded on the
    // due date.
    const QString pd = bookkeeping::testi::PagamentiDiversi;
    struct Case {
        const char *name;
        int codMas, codSub;
        QList<Rata> rate;
        // Whether a balancing line may be added when the two sides differ. When false the payment
        // is handed over unbalanced.
        bool bilancio;
        QList<Linea> linee;
        // Expected total with all rows selected: what is still open, negative for "D" and positive
        // for "A".
        double selezione;
    };
    const QString saldo = QStringLiteral("Saldo Fattura Nr. %1 del 01/03/2026");
    // The account's line takes the side opposite to the document, for the whole due date. A
    // recorded account adds a line of its own for the recorded amount. The balancing line covers
    // only the difference left over: with 60 and 140 recorded on two due dates of 100 both sides
    // make 200, so none is added, and the selection gives -40 + 40 = 0.
    const Case cases[] = {
        {"customer, no recorded payment",
         1,
         10,
         {{100}},
         true,
         {{"A", 100, 1, 10, saldo.arg(100)}, {"D", 100, 6, 601, pd}},
         -100},
        {"customer, cheque recorded",
         1,
         10,
         {{100, 100, nullptr, 501, "A-77"}},
         true,
         {{"A", 100, 1, 10, saldo.arg(100)}, {"D", 100, 5, 501, QStringLiteral("Assegno nr. A-77")}},
         0},
        {"supplier", 2, 20, {{70}}, true, {{"D", 70, 2, 20, saldo.arg(100)}, {"A", 70, 6, 601, pd}}, 70},
        {"two netting to zero",
         1,
         10,
         {{100, 60, nullptr, 501, "1"}, {100, 140, nullptr, 501, "2"}},
         true,
         {{"A", 100, 1, 10, saldo.arg(100)},
          {"A", 100, 1, 10, saldo.arg(100)},
          {"D", 60, 5, 501, QStringLiteral("Assegno nr. 1")},
          {"D", 140, 5, 501, QStringLiteral("Assegno nr. 2")}},
         0},
        {"unbalanced, balancing refused",
         1,
         10,
         {{100}, {50}},
         false,
         {{"A", 100, 1, 10, saldo.arg(100)}, {"A", 50, 1, 10, saldo.arg(100)}},
         -150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes protocol 100 again, so the rows of the previous one must go first, or
        // the same keys would be inserted twice and old due dates would mix with the new.
        Exec(QStringLiteral("DELETE FROM SCADENZE"));
        Exec(QStringLiteral("DELETE FROM FATTURE"));
        Exec(QStringLiteral("DELETE FROM PRIMANOTA"));
        Exec(QStringLiteral("DELETE FROM REGISTRO"));
        // The document sits on its natural side, "D" for a customer and "A" for a supplier. Its
        // total stays at 200 in all cases; the expected lines depend on the due dates alone.
        Documento(100, c.codMas, c.codSub, c.codMas == 1 ? QStringLiteral("D") : QStringLiteral("A"), 200,
                  c.rate);
        CriteriScadenze criteri = Criteri(c.codMas, c.codSub);
        criteri.regolate = true; // a due date with its whole amount recorded is settled
        m_elenco->Cerca(criteri);
        QList<int> tutte;
        for (int i = 0; i < m_query->RecordCount(); ++i)
            tutte << i;
        // Selecting all the rows and then deselecting the same ones must bring the total back to
        // zero.
        EXPECT_EQ(m_elenco->Selezione(tutte, true).ToDouble(), c.selezione);
        EXPECT_TRUE(m_elenco->Selezione(tutte, false).IsZero());

        bookkeeping::OpzioniPagamento opzioni;
        opzioni.divisa = QStringLiteral("EUR");
        opzioni.bilancioAutomatico = c.bilancio;
        // Two steps: the plan is worked out from the rows alone, then written into an open journal
        // movement. Its lines are compared there before any registration.
        const auto piano = bookkeeping::PreparaPagamento(*m_dati, Righe(), opzioni);
        auto p = Apri();
        bookkeeping::ApplicaPagamento(*m_dati, *p, piano);
        EXPECT_EQ(Linee(*p), c.linee);
        EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("TipoReg")).AsString(), QStringLiteral("Pagamento"));
    }
}

// Follows a payment through to the database: a due date paid in part keeps the remainder, and one
// paid in full is deleted.
TEST_F(ScadenzeTest, RegisteredPaymentLowersAndDeletesTheDueDates)
{
    Documento(100, 1, 10, QStringLiteral("D"), 200, {{100}, {100}});
    Exec(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB, BASE_PROVV, "
                        "PERC_PROVV, PROVVIG, EXTRA) VALUES (1000, 100, 1000, 30, 200, 10, 20, 4)"));
    m_elenco->Cerca(Criteri());
    bookkeeping::OpzioniPagamento opzioni;
    opzioni.divisa = QStringLiteral("EUR");
    auto piano = bookkeeping::PreparaPagamento(*m_dati, Righe(), opzioni);
    // One line for each of the two due dates, plus the balancing line at index 2.
    ASSERT_EQ(piano.linee.size(), 3);
    ASSERT_EQ(piano.linee.at(0).provvigioni.size(), 1);
    // The due date of 100 is half of the 200 document, so it carries half of the commission: base
    // 100 out of 200 and extra 2 out of 4.
    EXPECT_DOUBLE_EQ(piano.linee.at(0).provvigioni.at(0).base, 100); // half of the document
    EXPECT_DOUBLE_EQ(piano.linee.at(0).provvigioni.at(0).extra, 2);
    piano.linee[0].importo = 60; // the operator lowers the first payment
    // The balancing line must follow the change, 60 + 100 = 160, to keep the two sides equal.
    piano.linee[2].importo = 160;
    auto p = Apri();
    bookkeeping::ApplicaPagamento(*m_dati, *p, piano);
    // An empty list of errors means that the registration went through. The checks on the tables
    // below depend on it.
    ASSERT_EQ(Errore(*p), QStringList());
    // 100 less the 60 paid leaves 40.
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = 10000")).toDouble(), 40);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 10001")), 0);
}

// Two documents paid together must each keep their own share of VAT and commission, even when one
// share is zero.
TEST_F(ScadenzeTest, DeferredVatAndCommissionsFollowEachDocument)
{
    Setting(QStringLiteral("GestioneProvvigioni"), QStringLiteral("S"));
    // Each document is worth 100 with a due date of 50, so the share being paid is one half.
    for (int protocollo : {100, 200}) {
        Documento(protocollo, 1, 10, QStringLiteral("D"), 100, {{50}});
        Exec(QStringLiteral("UPDATE FATTURE SET IVASOSPESA = 'S', MASTROIVADESTINAZIONE = 4, "
                            "SOTTOCONTOIVADESTINAZIONE = 401 WHERE PROTOCOLLO = ?"),
             {protocollo});
    }
    // The second document's line is 0: its share, and so its VAT and commission, are 0.
    Exec(QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 0 WHERE PROTOCOLLO = 200"));
    Exec(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB, BASE_PROVV, "
                        "PERC_PROVV, PROVVIG, EXTRA) VALUES (2000, 200, 2000, 30, 100, 10, 10, 0)"));
    m_elenco->Cerca(Criteri());
    bookkeeping::OpzioniPagamento opzioni;
    opzioni.divisa = QStringLiteral("EUR");
    const auto piano = bookkeeping::PreparaPagamento(*m_dati, Righe(), opzioni);
    auto p = Apri();
    bookkeeping::ApplicaPagamento(*m_dati, *p, piano);
    const QString d1 = QStringLiteral("Saldo Fattura Nr. 100 del 01/03/2026");
    const QString d2 = QStringLiteral("Saldo Fattura Nr. 200 del 01/03/2026");
    // Payment lines come first, with a single balancing line for both documents (50 + 50). The VAT
    // transfers follow, one pair for each document in the same order, and a pair is written even
    // when its amount is 0.
    const QList<Linea> attese = {
        {"A", 50, 1, 10, d1},
        {"A", 50, 1, 10, d2},
        {"D", 100, 6, 601, bookkeeping::testi::PagamentiDiversi},
        {"A", 10, 4, 401, d1},
        {"D", 10, 4, 402, d1}, // 20 of VAT, half of the document
        {"A", 0, 4, 401, d2},
        {"D", 0, 4, 402, d2},
    };
    EXPECT_EQ(Linee(*p), attese);
    // Both sides reach 110: 50 + 50 + 10 on "A" against 100 + 10 on "D".
    EXPECT_DOUBLE_EQ(p->SaldoMovimento.ToDouble(), 0);
    // Table4 shows the commissions of the current line of Table2, so the cursor is moved to the
    // second line, the one of document 200.
    p->Table2->First();
    p->Table2->Next();
    ASSERT_EQ(p->Table4->RecordCount(), 1);
    // The share of 0 clears the base but leaves the percentage as it was.
    EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Base_Provv")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Perc_Provv")).AsFloat(), 10);
}

// The note replaces the document reference in the description in two cases: when notes have
// priority, or when the row is not flagged as a document.
TEST_F(ScadenzeTest, NotePriorityChoosesTheReference)
{
    Documento(100, 1, 10, QStringLiteral("D"), 100, {{100}});
    Exec(QStringLiteral("UPDATE SCADENZE SET NOTE = 'Acconto fiera'"));
    m_elenco->Cerca(Criteri());
    const QList<RigaScadenza> righe = Righe();
    struct Case {
        bool priorita;
        bool documento;
        const char *descrizione;
    };
    const Case cases[] = {
        {true, true, "Saldo Acconto fiera"},
        {false, true, "Saldo Fattura Nr. 100 del 01/03/2026"},
        {false, false, "Saldo Acconto fiera"},
    };
    for (const Case &c : cases) {
        bookkeeping::OpzioniPagamento opzioni;
        opzioni.divisa = QStringLiteral("EUR");
        opzioni.prioritaNote = c.priorita;
        // A fresh copy for each case, because the flag is overwritten on the row.
        QList<RigaScadenza> scelte = righe;
        scelte[0].documento = c.documento;
        EXPECT_EQ(bookkeeping::PreparaPagamento(*m_dati, scelte, opzioni).linee.at(0).descrizione,
                  QLatin1String(c.descrizione));
    }
}

// --- Carrier collections ---------------------------------------------------------------------

class VettoriTest : public ScadenzeTest {
protected:
    // A second carrier, 21, is added so that the carrier filter has something to leave out. The
    // carrier list gets its own query, separate from the one of the base fixture.
    void SetUp() override
    {
        ScadenzeTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (21, 'F21', 'Rossi Trasporti')"));
        Exec(QStringLiteral("UPDATE CLIENTI SET ID_CLI = 'C10' WHERE COD_CLI = 10"));
        m_vettori = std::make_unique<db::Query>(m_dati->Database2);
        m_elencoVettori = std::make_unique<bookkeeping::ElencoVettori>(*m_dati, *m_vettori);
        m_elencoVettori->divisa = QStringLiteral("EUR");
    }
    void TearDown() override
    {
        // The carrier list goes before its query, and both go before the base fixture closes the
        // company.
        m_elencoVettori.reset();
        m_vettori.reset();
        ScadenzeTest::TearDown();
    }
    // A customer's document delivered by `vettore` with `mezzo` and cash on delivery.
    void Spedizione(int protocollo, int vettore, const char *mezzo, double contrassegno,
                    const QList<Rata> &rate, const char *serie = "")
    {
        // The cash on delivery is also the document total. The invoice row must exist before the
        // UPDATE below can fill in its transport data.
        Documento(protocollo, 1, 10, QStringLiteral("D"), contrassegno, rate);
        Exec(QStringLiteral(
                 "UPDATE FATTURE SET CODICE = 10, VETTORE = ?, TRASPORTOMEZZO = ?, CONTRASSEGNO = ?, "
                 "SERIE = ?, DESTINAZIONEDIVERSA = 'N', LETTERAVETTURA = ? WHERE PROTOCOLLO = ?"),
             {vettore, QLatin1String(mezzo), contrassegno, QLatin1String(serie),
              QStringLiteral("LV%1").arg(protocollo), protocollo});
    }
    // Hides the base class function of the same name: in these tests Criteri() gives the carrier
    // criteria, and its argument is a carrier instead of an account.
    bookkeeping::CriteriVettori Criteri(int vettore = 20)
    {
        bookkeeping::CriteriVettori c;
        c.vettore = vettore;
        c.inizio = QDate(2026, 1, 1);
        c.fine = QDate(2026, 12, 31);
        return c;
    }
    // Values of one column as text, in the order of the query, so the comparisons check the
    // sorting too.
    QStringList Colonna(const char *field)
    {
        QStringList values;
        const int index = m_vettori->FieldByName(QLatin1String(field)).Index();
        const int count = m_vettori->RecordCount();
        for (int row = 0; row < count; ++row)
            values << m_vettori->ValueAt(row, index).toString();
        return values;
    }

    std::unique_ptr<db::Query> m_vettori;
    std::unique_ptr<bookkeeping::ElencoVettori> m_elencoVettori;
};

TEST_F(VettoriTest, ListsTheCarriersCashOnDeliveryDueDates)
{
    Spedizione(100, 20, "Vettore", 50, {{50}});
    Spedizione(200, 20, "Vettore", 70, {{70}}, "A");
    Exec(QStringLiteral(
        "UPDATE FATTURE SET DESTINAZIONEDIVERSA = 'S', PORTOFRANCO = 'S' WHERE PROTOCOLLO = 200"));
    Spedizione(300, 21, "Vettore", 40, {{40}});  // another carrier
    Spedizione(400, 20, "Mittente", 40, {{40}}); // another means of transport
    Spedizione(500, 20, "Vettore", 0, {{40}});   // nothing to collect
    Spedizione(600, 20, "Vettore", 60, {{30}, {30}});

    // Before any search the total is zero, and zero falls on the "A" side: it takes that side's
    // minus and its red.
    const bookkeeping::TestoTotale vuoto = m_elencoVettori->Totale(kFormato);
    EXPECT_EQ(vuoto.testo, QStringLiteral("-0,00 A"));
    EXPECT_EQ(vuoto.colore, QColor(0x80, 0, 0));

    m_elencoVettori->Cerca(Criteri());
    // Documents 300, 400 and 500 each fail one condition and stay out. Document 600 appears twice,
    // once for each due date.
    EXPECT_EQ(Colonna("SERIESCAD"), (QStringList{"10000", "20000", "60000", "60001"}));
    // The series is appended to the number, giving "200A"; an empty series leaves the number
    // alone.
    EXPECT_EQ(Colonna("Numero"), (QStringList{"100", "200A", "600", "600"}));
    EXPECT_EQ(Colonna("Diversa"), (QStringList{"No", "Si", "No", "No"}));
    EXPECT_EQ(Colonna("Porto"), (QStringList{"Assegnato", "Franco", "Assegnato", "Assegnato"}));
    EXPECT_EQ(Colonna("NOMINATIVO").value(0), QStringLiteral("Bianchi Mario"));
    const bookkeeping::TestoTotale totale = m_elencoVettori->Totale(kFormato);
    EXPECT_EQ(totale.testo, QStringLiteral("240,00 D"));
    EXPECT_EQ(totale.colore, QColor(0, 0, 0x80));

    bookkeeping::CriteriVettori c = Criteri();
    c.fine = QDate(2026, 4, 30); // the second due date of 600 is later
    Exec(QStringLiteral("UPDATE FATTURE SET PAGAMENTO = 3 WHERE PROTOCOLLO IN (100, 600)"));
    // Payment 3 keeps documents 100 and 600, and the end date then drops 60001, which falls due on
    // 1 May.
    c.pagamento = 3;
    m_elencoVettori->Cerca(c);
    EXPECT_EQ(Colonna("SERIESCAD"), (QStringList{"10000", "60000"}));
}

TEST_F(VettoriTest, CollectionThroughTheCarrierRegisters)
{
    Spedizione(100, 20, "Vettore", 50, {{50}});
    Spedizione(200, 20, "Vettore", 70, {{70}}, "A");
    m_elencoVettori->Cerca(Criteri());
    // Takes row positions, not keys. Both rows are "D" with nothing recorded, so the total is -(50
    // + 70) = -120.
    EXPECT_EQ(m_elencoVettori->Selezione({0, 1}, true).ToDouble(), -120);
    bookkeeping::OpzioniPagamento opzioni;
    // The origin changes the wording of the lines: "Incasso" instead of "Saldo", and "Incasso
    // tramite" with the carrier's name on the balancing line.
    opzioni.origine = bookkeeping::Origine::Vettori;
    opzioni.divisa = QStringLiteral("EUR");
    opzioni.vettore = QStringLiteral("Verdi Srl");
    const auto piano =
        bookkeeping::PreparaPagamento(*m_dati, {m_elencoVettori->Riga(0), m_elencoVettori->Riga(1)}, opzioni);
    auto p = Apri();
    bookkeeping::ApplicaPagamento(*m_dati, *p, piano);
    const QList<Linea> attese = {
        {"A", 50, 1, 10, QStringLiteral("Incasso Fattura Nr. 100 del 01/03/2026")},
        {"A", 70, 1, 10, QStringLiteral("Incasso Fattura Nr. 200A del 01/03/2026")},
        {"D", 120, 6, 601, QStringLiteral("Incasso tramite Verdi Srl")},
    };
    EXPECT_EQ(Linee(*p), attese);
    ASSERT_EQ(Errore(*p), QStringList());
    // Both due dates are collected in full, so registering the movement removes them.
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (10000, 20000)")), 0);
}

} // namespace
} // namespace test
