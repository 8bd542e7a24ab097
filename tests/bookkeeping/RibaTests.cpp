#include "RibaFixture.h"

#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/Riba.h"
#include "bookkeeping/RibaForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "support/ActiveWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace bookkeeping;

namespace test {
namespace {

class RibaLogicTest : public RibaTest {
protected:
    void SetUp() override
    {
        RibaTest::SetUp();
        // Two due dates of an invoice, a credit note of 30, and due dates already in the
        // presentation flow (waiting or in a batch), which stay out.
        Fattura(9001, 90010, {100, 50}, 900100);
        Fattura(9002, 90020, {30}, 900200);
        Exec(QStringLiteral(
            "UPDATE PRIMANOTA SET SEGNO = 'A', DARE = 0, AVERE = IMPORTO WHERE SERIEPRIMA = 90020"));
        Exec(QStringLiteral(
            "UPDATE FATTURE SET TIPODOC = 'Nota Credito', PUNTOVENDITA = 'PV1' WHERE SERIEPRIMA = 90020"));
        Exec(QStringLiteral("UPDATE SCADENZE SET SCADENZA = '2026-04-15' WHERE SERIESCAD = 900200"));
        Fattura(9003, 90030, {40}, 900300, QStringLiteral("Riba"), 0);
        Fattura(9004, 90040, {60}, 900400, QStringLiteral("Riba"), 3);
        m_riba = std::make_unique<Riba>(*m_dati);
    }
    void TearDown() override
    {
        m_riba.reset();
        RibaTest::TearDown();
    }
    QStringList Selezione()
    {
        QStringList rows;
        db::Table &t = *m_riba->Selezione;
        for (t.First(); !t.Eof(); t.Next())
            rows << t.FieldByName(QStringLiteral("Seriescad")).AsString() + QLatin1Char(' ') +
                        t.FieldByName(QStringLiteral("Rata")).AsString() + QLatin1Char(' ') +
                        t.FieldByName(QStringLiteral("Nominativo")).AsString();
        return rows;
    }
    void Appunto(const QDate &scadenza, std::optional<double> rata = {})
    {
        db::Table &a = *m_riba->Appunti;
        a.Append();
        a.FieldByName(QStringLiteral("Scadenza")).SetValue(scadenza);
        if (rata) a.FieldByName(QStringLiteral("Rata")).SetAsFloat(*rata);
        a.Post();
    }
    std::unique_ptr<Riba> m_riba;
};

TEST_F(RibaLogicTest, SelectionTotalsAndProposedBills)
{
    ASSERT_TRUE(m_riba->PreparaSelezione(QStringLiteral("01234567890")));
    EXPECT_EQ(m_riba->Nominativo, QStringLiteral("Bianchi Mario"));
    // The credit note shows the delivery address's name and lowers the total.
    EXPECT_EQ(Selezione(), (QStringList{"900100 100 Bianchi Mario", "900200 30 Bianchi Negozio Centro",
                                        "900101 50 Bianchi Mario"}));
    EXPECT_EQ(m_riba->TotaleSelezione, Money::FromDouble(120));
    EXPECT_EQ(m_riba->ProtocolloRiferimento, 9001);
    EXPECT_EQ(m_riba->SerieprimaRiferimento, 90010);
    // Removing it raises the total again; the server keeps it.
    m_riba->Selezione->Locate(QStringLiteral("Seriescad"), QVariantList{900200});
    m_riba->RimuoviScadenza();
    EXPECT_EQ(m_riba->TotaleSelezione, Money::FromDouble(150));
    EXPECT_EQ(m_riba->Differenza, Money::FromDouble(150));
    EXPECT_EQ(Rata(900200), 30);

    // A new bill proposes the difference.
    m_riba->Appunti->Append();
    EXPECT_EQ(m_riba->Appunti->FieldByName(QStringLiteral("Rata")).AsFloat(), 150);
    m_riba->Appunti->FieldByName(QStringLiteral("Scadenza")).SetValue(QDate(2026, 6, 30));
    m_riba->Appunti->FieldByName(QStringLiteral("Rata")).SetAsFloat(100);
    m_riba->Appunti->Post();
    EXPECT_EQ(m_riba->Differenza, Money::FromDouble(50));
    EXPECT_EQ(m_riba->Registra(QStringLiteral("Rid")),
              QStringLiteral("Importo appunti non bilanciato con selezione scadenze!"));
    Appunto(QDate(2026, 7, 31));
    EXPECT_EQ(m_riba->TotaleAppunti(), Money::FromDouble(150));
    EXPECT_TRUE(m_riba->Differenza.IsZero());

    EXPECT_EQ(m_riba->Registra(QStringLiteral("Rid")), QString());
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (900100, 900101)")), 0);
    EXPECT_EQ(Rata(900200), 30);
    // The new bills wait for presentation under the kind chosen, on the reference registration.
    db::Query aperte(m_dati->Database2);
    ApriAppunti(aperte, 1, QStringLiteral("Rid"));
    ASSERT_EQ(aperte.RecordCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"),
                    QStringLiteral("TIPOSCADENZA = 'Rid' AND DISTINTA = 0 AND PROTOCOLLO = 9001 AND "
                                   "SERIEPRIMA = 90010 AND ((RATA = 100 AND SCADENZA = '2026-06-30') OR "
                                   "(RATA = 50 AND SCADENZA = '2026-07-31'))")),
              2);
    EXPECT_EQ(m_riba->ProtocolloRiferimento, 0);
    EXPECT_FALSE(m_riba->Selezione->Active());
}

TEST_F(RibaLogicTest, BillsInTheReferenceCurrency)
{
    Fattura(9005, 90050, {80}, 900500, QString(), -1, QStringLiteral("USD"));
    Exec(QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD IN (900100, 900101, 900200)"));
    ASSERT_TRUE(m_riba->PreparaSelezione(QStringLiteral("01234567890")));
    EXPECT_EQ(m_riba->TotaleSelezione, Money::FromDouble(64)); // 80 USD in euro
    Appunto(QDate(2026, 6, 30));
    EXPECT_EQ(m_riba->Registra(QStringLiteral("Riba")), QString());
    EXPECT_EQ(Committed(QStringLiteral("SELECT RATA FROM SCADENZE WHERE PROTOCOLLO = 9005")).toDouble(), 80);
}

TEST_F(RibaLogicTest, RefusalsAndNothingFound)
{
    // A quote in the VAT number is a character like any other.
    EXPECT_FALSE(m_riba->PreparaSelezione(QStringLiteral("x' OR '1'='1")));
    EXPECT_TRUE(m_riba->Selezione->IsEmpty());
    // Only the credit note: no debit due date to attach bills to.
    Exec(QStringLiteral("DELETE FROM SCADENZE WHERE SERIEPRIMA = 90010"));
    ASSERT_TRUE(m_riba->PreparaSelezione(QStringLiteral("01234567890")));
    EXPECT_EQ(m_riba->TotaleSelezione, Money::FromDouble(-30));
    Appunto(QDate(2026, 6, 30), -30);
    EXPECT_EQ(m_riba->Registra(QStringLiteral("Riba")),
              QStringLiteral("Impossibile determinare il riferimento contabile degli appunti!"));
    // Without a customers' group nothing can be loaded.
    Exec(QStringLiteral("UPDATE MASTRI SET FONTE = 'Sottoconti' WHERE COD_MAS = 1"));
    EXPECT_THROW(m_riba->PreparaSelezione(QStringLiteral("01234567890")), db::Error);
}

TEST_F(RibaLogicTest, AFailedRegistrationChangesNothing)
{
    ASSERT_TRUE(m_riba->PreparaSelezione(QStringLiteral("01234567890")));
    Appunto(QDate(2026, 6, 30));
    // The delete of the selection goes through, the first insert fails.
    Exec(QStringLiteral("CREATE EXCEPTION E_PROVA 'prova'"));
    Exec(QStringLiteral("CREATE TRIGGER T_PROVA FOR SCADENZE BEFORE INSERT AS BEGIN EXCEPTION E_PROVA; END"));
    EXPECT_THROW(m_riba->Registra(QStringLiteral("Riba")), db::Error);
    DropFailure();
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (900100, 900101, 900200)")), 3);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE")), 5);
    // The window keeps its data for another try.
    EXPECT_EQ(m_riba->ProtocolloRiferimento, 9001);
    EXPECT_EQ(m_riba->Registra(QStringLiteral("Riba")), QString());
}

// Each new bill starts on its "Scadenza", whichever column the clerk left the last one in, with
// the amount still to be covered.
TEST_F(RibaLogicTest, ANewBillStartsOnItsDateInTheShownWindow)
{
    QPointer<TFRiba> form = new TFRiba(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    form->PartitaIva->setText(QStringLiteral("01234567890"));
    form->PreparaSelezione();
    ui::DBGrid *grid = form->DBGrid2;
    db::Dataset &appunti = *grid->DataSet();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(appunti.State(), db::DataSetState::Insert);
    ASSERT_EQ(grid->currentIndex().column(), 0);
    appunti.FieldByName(QStringLiteral("Scadenza")).SetValue(QDate(2027, 2, 28));
    appunti.FieldByName(QStringLiteral("Rata")).SetAsFloat(50);
    // The clerk ends the first bill on its "Riferimento" and goes down to a new one.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(appunti.State(), db::DataSetState::Insert);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    delete form.data();
}

} // namespace
} // namespace test
