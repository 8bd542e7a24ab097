// The company in use that the sweeps and the drives start on: its headline figures, so that a
// change of the registration paths that breaks it is seen here first.

#include "app/Dati.h"
#include "app/Session.h"
#include "outside/Posta.h"
#include "platform/core/Money.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "pos/Chiusura.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class AziendaInUsoTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        test::CreaAziendaInUso(db::DataFolder());
        app::CurrentSession().Reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
    }
    void TearDown() override
    {
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    QVariant Value(const QString &sql, const QVariantList &params = {})
    {
        return m_dati->Database2->SelectValue(sql, params);
    }
    int Cliente(const QString &nome)
    {
        return Value(QStringLiteral("SELECT Cod_Cli FROM CLIENTI WHERE nominativo = ?"), {nome}).toInt();
    }
    int Mastro(const QString &fonte)
    {
        return Value(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"),
                     {fonte})
            .toInt();
    }

    std::unique_ptr<TDati> m_dati;
};

TEST_F(AziendaInUsoTest, TheCustomerWithCreditsHasTheCreditNoteOpen)
{
    // The credit note: one calculator at 16,31 + 22% VAT.
    EXPECT_EQ(m_dati->Credito(Mastro(QStringLiteral("Clienti")), Cliente(test::in_uso::kClienteConCrediti),
                              QStringLiteral("A")),
              Money::FromDouble(19.90));
    EXPECT_EQ(m_dati->Credito(Mastro(QStringLiteral("Clienti")), Cliente(test::in_uso::kClienteNomeLungo),
                              QStringLiteral("A")),
              Money());
}

TEST_F(AziendaInUsoTest, TheOrderDeliveredInPartKeepsItsOpenQuantity)
{
    const QString ordine = QStringLiteral(
        "SELECT %1 FROM MAGAZZINO m JOIN FATTURE f ON f.serieprima = m.serieprima JOIN ARTICOLI a ON "
        "a.Cod_Art = m.CodiceArticolo WHERE f.Documento = 'OC' AND a.Descriz = ?");
    EXPECT_DOUBLE_EQ(
        Value(ordine.arg(QStringLiteral("m.Colli * m.Confezione")), {test::in_uso::kArticoloOrdinato})
            .toDouble(),
        test::in_uso::kOrdinato - test::in_uso::kConsegnato);
    EXPECT_DOUBLE_EQ(
        Value(ordine.arg(QStringLiteral("m.Evaso")), {test::in_uso::kArticoloOrdinato}).toDouble(),
        test::in_uso::kConsegnato);
}

TEST_F(AziendaInUsoTest, TheDeferredInvoiceBillsTwoOfTheThreeDeliveryNotes)
{
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE Documento = 'DDT' AND "
                                   "COALESCE(RiferimentoFattura, 0) > 0"))
                  .toInt(),
              2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE Documento = 'DDT'")).toInt(), 3);
}

TEST_F(AziendaInUsoTest, EveryRegistrationBalancesAndTheStockFollowsTheMovements)
{
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM (SELECT Protocollo FROM PRIMANOTA WHERE Importo IS NOT "
                             "NULL GROUP BY Protocollo HAVING ABS(SUM(CASE Segno WHEN 'D' THEN Importo "
                             "ELSE -Importo END)) > 0.005)"))
            .toInt(),
        0);
    // Exercise books: 200 bought; 30 invoiced, 40 delivered (their deferred invoice moves nothing), 8
    // of the order delivered and 4 at the till (the order itself moves nothing).
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT SUM(g.Giacenza) FROM GIACENZE g JOIN ARTICOLI a ON a.Cod_Art = "
                             "g.CodiceArticolo WHERE a.Descriz = ?"),
              {test::in_uso::kArticoloOrdinato})
            .toDouble(),
        200 - 30 - 40 - 8 - 4);
}

TEST_F(AziendaInUsoTest, TheClosedDayKeepsItsTakingsByPaymentKind)
{
    const QDate chiuso = test::GiornoAziendaInUso().addDays(-1);
    const pos::Incassi incassi = pos::IncassiGiornata(*m_dati->Database2, chiuso);
    EXPECT_EQ(incassi.scontrini, 8);
    EXPECT_EQ(incassi.Giornata(), Money::FromDouble(211.88));
    EXPECT_EQ(incassi.contanti, Money::FromDouble(12.39 + 15 + 10));
    EXPECT_EQ(incassi.sospeso, Money::FromDouble(24.89));
    const std::optional<pos::Chiusura> chiusura = pos::ChiusuraDel(*m_dati->Database2, chiuso);
    ASSERT_TRUE(chiusura.has_value());
    EXPECT_EQ(chiusura->restaContanti, Money::FromDouble(100));
    EXPECT_EQ(chiusura->prelevamento, Money::FromDouble(76.99));
    EXPECT_EQ(pos::LeggiUltimaChiusura(*m_dati->Database2).data, chiuso);
}

TEST_F(AziendaInUsoTest, TheOutboxHoldsACustomersInvoiceAndASuppliersOrder)
{
    const QString cartella = Value(QStringLiteral("SELECT PathSMTP FROM PUNTATORI")).toString();
    ASSERT_TRUE(cartella.startsWith(db::DataFolder())) << cartella.toStdString();
    QStringList files;
    for (const outside::FilePosta &f : outside::FilePostaInUscita(cartella))
        files << f.email + u' ' + f.tipo + u' ' + f.allegato;
    EXPECT_EQ(
        files,
        (QStringList{test::in_uso::kPostaFornitore + QStringLiteral(" F Ordine nr_ 1 del 28_11_2026.pdf"),
                     test::in_uso::kPostaCliente + QStringLiteral(" C Fattura nr_ 1 del 31_10_2026.pdf")}));
}

} // namespace
