#include "PrimanotaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

class SaldaTest : public PrimanotaTest {
protected:
    // A new payment whose only line is on the customer's account.
    std::unique_ptr<bookkeeping::Primanota> Pagamento()
    {
        auto p = Apri();
        p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        p->Table1->Post();
        Riga(*p, QStringLiteral("A"), 0, 1, 10);
        return p;
    }
    static QList<bookkeeping::ScadenzaAperta> Di(const QList<bookkeeping::ScadenzaAperta> &aperte,
                                                 int protocollo)
    {
        QList<bookkeeping::ScadenzaAperta> list;
        for (const auto &s : aperte)
            if (s.seriescad / 100 == protocollo) list << s;
        return list;
    }
    // Settles the first due date of invoice 9000 (100 of 100): the payment line, a cash line.
    std::unique_ptr<bookkeeping::Primanota> PagamentoDi(double pagato)
    {
        auto p = Pagamento();
        p->SaldaScadenze(Di(p->ScadenzeConto(1, 10), 9000).mid(0, 1), false);
        p->Table2->First();
        p->Table2->Edit();
        p->Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(pagato);
        p->Table2->Post();
        Riga(*p, QStringLiteral("D"), pagato, 6, 601);
        return p;
    }
    double Rata(int seriescad)
    {
        return Committed(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad})
            .toDouble();
    }
};

TEST_F(SaldaTest, TwoDueDatesAndACheque)
{
    FatturaCliente(9000, 90000, 200, {100, 100}, 900000);
    Exec(QStringLiteral(
        "UPDATE SCADENZE SET CONTO = 501, IMPORTO = 150, APPUNTO = '123' WHERE SERIESCAD = 900000"));
    const QString incasso = QStringLiteral("Incasso Fattura Nr. 7 del 01/03/2026");
    struct Case {
        const char *name;
        bool bilancio;
        QList<Linea> linee;
    };
    const QList<Linea> comuni = {{QStringLiteral("A"), 100, 1, 10, incasso},
                                 {QStringLiteral("A"), 100, 1, 10, incasso},
                                 {QStringLiteral("D"), 150, 5, 501, QStringLiteral("Assegno nr. 123")}};
    const Case cases[] = {
        {"balanced automatically", true,
         comuni + QList<Linea>{{QStringLiteral("D"), 50, 6, 601, testi::PagamentiDiversi}}},
        {"balancing refused", false, comuni},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Pagamento();
        const auto scelte = Di(p->ScadenzeConto(1, 10), 9000);
        ASSERT_EQ(scelte.size(), 2);
        EXPECT_EQ(bookkeeping::Primanota::Selezione(scelte).ToDouble(), -50); // 150 - 100 - 100 on sign "D"
        p->SaldaScadenze(scelte, c.bilancio);
        EXPECT_EQ(Linee(*p), c.linee);
        EXPECT_DOUBLE_EQ(p->SaldoMovimento.ToDouble(), c.bilancio ? 0 : 50);
        // Each settlement line carries its settlement row and its share of the commission.
        p->Table2->First();
        ASSERT_EQ(p->Table5->RecordCount(), 1);
        EXPECT_EQ(p->Table5->FieldByName(QStringLiteral("Rifscad")).AsInteger(), 900000);
        EXPECT_DOUBLE_EQ(p->Table5->FieldByName(QStringLiteral("Rata")).AsFloat(), 100);
        ASSERT_EQ(p->Table4->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Base_Provv")).AsFloat(), 100);
        EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Provvig")).AsFloat(), 10);
    }
}

TEST_F(SaldaTest, AmountBelowTheInstalmentMakesTheDescriptionAnAdvance)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    auto p = Pagamento();
    p->SaldaScadenze(Di(p->ScadenzeConto(1, 10), 9000), false);
    p->Table2->First();
    p->Table2->Edit();
    p->Table2->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Saldo fattura 7"));
    struct Step {
        double importo;
        const char *descrizione;
    };
    for (const Step &step : {Step{60, "Acc. fattura 7"}, Step{100, "Saldo fattura 7"}}) {
        p->Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(step.importo);
        EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("Descrizione")).AsString(),
                  QLatin1String(step.descrizione));
    }
}

TEST_F(SaldaTest, DocumentLineOfZeroCarriesCommissionsAsZero)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    Exec(QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 0 WHERE SERIEPRIMA = 90000"));
    auto p = Pagamento();
    const auto scelte = Di(p->ScadenzeConto(1, 10), 9000);
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte.at(0).importoRiga, 0);
    p->SaldaScadenze(scelte, true);
    p->Table2->First();
    ASSERT_EQ(p->Table4->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Base_Provv")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Extra")).AsFloat(), 0);
}

// A payment's commissions follow the share paid; a first instalment of 0 scales them to 0 and the
// registration goes on.
TEST_F(SaldaTest, CommissionsScaleByTheAmountPaid)
{
    struct Case {
        const char *name;
        double rata, pagato;
        double provvig; // stored
    };
    const Case cases[] = {
        {"half paid", 100, 50, 5},
        {"instalment of 0", 0, 50, 0},
    };
    int protocollo = 9000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FatturaCliente(protocollo, protocollo * 10, 100, {c.rata}, protocollo * 100);
        auto p = Pagamento();
        p->SaldaScadenze(Di(p->ScadenzeConto(1, 10), protocollo), false);
        p->Table2->First();
        p->Table2->Edit();
        p->Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(c.pagato);
        p->Table2->Post();
        if (c.rata == 0) { // nothing carried over from the document: the operator adds it
            p->Table4->Append();
            p->Table4->FieldByName(QStringLiteral("Cod_Sub")).SetAsInteger(30);
            p->Table4->FieldByName(QStringLiteral("Base_Provv")).SetAsFloat(100);
            p->Table4->FieldByName(QStringLiteral("Perc_Provv")).SetAsFloat(10);
            p->Table4->Post();
        } else {
            ASSERT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Provvig")).AsFloat(), 10);
        }
        Riga(*p, QStringLiteral("D"), c.pagato, 6, 601);
        ASSERT_EQ(Errore(*p), QStringList());
        const int mio = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
        EXPECT_DOUBLE_EQ(
            Committed(QStringLiteral("SELECT PROVVIG FROM PROVVIGIONI WHERE PROTOCOLLO = ?"), {mio})
                .toDouble(),
            c.provvig);
        protocollo += 10;
    }
}

// Deleting a payment gives back what it took of its due date, in part or whole; while a later
// payment has closed that due date, the deletion is refused naming it, until the later one goes
// first. A due date whose invoice was deleted meanwhile has nothing to come back to.
TEST_F(SaldaTest, DeletingAPaymentGivesBackWhatItSettled)
{
    const int fattura = FatturaCliente(9000, 90000, 100, {100}, 900000);
    const auto registra = [&](double pagato) {
        auto p = PagamentoDi(pagato);
        EXPECT_EQ(Errore(*p), QStringList());
        return Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"),
                         {p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger()})
            .toInt();
    };
    const auto elimina = [&](int generale) {
        auto p = Apri();
        p->MovimentoCorrente = generale;
        p->RiprendiMovimento();
        try {
            p->EliminaMovimento(false);
        } catch (const bookkeeping::PrimanotaError &error) {
            return error.Messages();
        }
        return QStringList();
    };
    const auto aperte = [&] {
        return Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO = 9000"));
    };

    const int primo = registra(60);
    EXPECT_DOUBLE_EQ(Rata(900000), 40);
    const int secondo = registra(40);
    EXPECT_EQ(aperte(), 0);
    const QStringList rifiuto = elimina(primo);
    ASSERT_EQ(rifiuto.size(), 2);
    EXPECT_EQ(rifiuto.at(1),
              QStringLiteral("La scadenza del 01/04/2026 saldata da questa registrazione è stata "
                             "chiusa da un'altra registrazione: eliminare prima quella."));
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("GENERALE = %1").arg(primo)), 1);

    EXPECT_EQ(elimina(secondo), QStringList());
    EXPECT_DOUBLE_EQ(Rata(900000), 40);
    EXPECT_EQ(elimina(primo), QStringList());
    EXPECT_DOUBLE_EQ(Rata(900000), 100);
    EXPECT_EQ(Count(QStringLiteral("CREDITIUSATI")), 0);

    const int terzo = registra(30);
    EXPECT_EQ(elimina(fattura), QStringList());
    EXPECT_EQ(elimina(terzo), QStringList());
    EXPECT_EQ(aperte(), 0);
    EXPECT_EQ(Count(QStringLiteral("CREDITIUSATI")), 0);
}

// A due date that another workstation is settling at the same moment is never lowered from a
// stale amount: the registration is refused by name, then and once the other one is over.
TEST_F(SaldaTest, DueDateBeingChangedElsewhereFailsTheRegistration)
{
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    auto p = PagamentoDi(60);
    m_observer.varnetica->StartTransaction();
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE SCADENZE SET RATA = 70 WHERE SERIESCAD = 900000"));
    const int registrazioni = Count(QStringLiteral("REGISTRO"));
    const QStringList messages = Errore(*p);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.at(0).contains(QStringLiteral("è già stata saldata o cambiata da un'altra postazione")));
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), registrazioni);
    m_observer.varnetica->Commit();
    // The due date is no longer at the amount the entry was worked out on: registering again is
    // refused naming it, and what the other payment left stays.
    const QStringList again = Errore(*p);
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(
        again.at(0).contains(QStringLiteral("è già stata saldata o cambiata da un'altra postazione")));
    EXPECT_DOUBLE_EQ(Rata(900000), 70);
}

// A failure of the server while storing leaves no row of the registration and no due date
// changed, and keeps the entry in the window.
TEST_F(SaldaTest, FailureWhileStoringLeavesTheServerUntouched)
{
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'Guasto di prova'"));
    struct Case {
        const char *name;
        const char *trigger;
    };
    const Case cases[] = {
        {"settled due date", "CREATE TRIGGER V2K_TEST_GUASTO FOR SCADENZE BEFORE UPDATE AS BEGIN EXCEPTION "
                             "V2K_TEST_GUASTO; END"},
        {"new due date", "CREATE TRIGGER V2K_TEST_GUASTO FOR SCADENZE BEFORE INSERT AS BEGIN EXCEPTION "
                         "V2K_TEST_GUASTO; END"},
    };
    FatturaCliente(9000, 90000, 100, {100}, 900000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QLatin1String(c.trigger));
        auto p = PagamentoDi(60);
        // A due date of the payment's own, for the insert to fail on.
        p->Table2->Last();
        p->Table5->Append();
        p->Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(5);
        p->Table5->Post();
        const int mio = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
        const QStringList messages = Errore(*p);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.at(0), testi::ErroreRegistrazione);
        EXPECT_TRUE(messages.at(1).contains(QStringLiteral("Guasto di prova")))
            << messages.at(1).toStdString();
        for (const char *table : {"REGISTRO", "PRIMANOTA", "SCADENZE", "PROVVIGIONI"})
            EXPECT_EQ(Count(QLatin1String(table), QStringLiteral("PROTOCOLLO = ?"), {mio}), 0) << table;
        EXPECT_DOUBLE_EQ(Rata(900000), 100);
        EXPECT_EQ(Linee(*p).size(), 2);
        p->Table2->First();
        EXPECT_EQ(p->Table5->RecordCount(), 1); // the settlement row is still there
        EXPECT_DOUBLE_EQ(p->Table4->FieldByName(QStringLiteral("Provvig")).AsFloat(), 10); // not scaled
        Exec(QStringLiteral("DROP TRIGGER V2K_TEST_GUASTO"));
    }
}

} // namespace
} // namespace test
