// Bills of materials on a real company: the kit cost from the components' last purchases, the
// availability the component stock allows, "N/D", stock not managed, and the rows the data
// layer refuses.

#include "ArticoliFixture.h"

#include "app/Session.h"
#include "masterdata/DistintaCalcolo.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

namespace {

using masterdata::ArchivioDistinta;

// Sets up kit 1, made of two pieces of article 2 and one of article 3. Stock comes from one
// purchase each: 9 pieces at 3.50 and 4 pieces at 10. The expected figures in the tests follow
// from these numbers, so changing a quantity or price here means working them out again.
class DistintaTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        // Gives purchases a positive sign, so that the lines written by Acquisto count as stock
        // coming in.
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
        Articolo(1, QStringLiteral("KIT1"), QStringLiteral("KIT ATTREZZI"), 1);
        Exec(QStringLiteral("UPDATE ARTICOLI SET DISTINTA = 'Si' WHERE COD_ART = 1"));
        Articolo(2, QStringLiteral("VITE"), QStringLiteral("VITE 4MM"), 1);
        Codice(20, 2, QStringLiteral("V-4"), QStringLiteral("<Standard>"), 1);
        Articolo(3, QStringLiteral("CHIAVE"), QStringLiteral("CHIAVE 10"), 1);
        Codice(30, 3, QStringLiteral("K-10"), QStringLiteral("<Standard>"), 1);
        // The one document that the purchase lines belong to; Acquisto writes its SERIEPRIMA, 1,
        // as a constant.
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC) "
                            "VALUES (1, 1, 'Fornitori', 1, '2026-01-10')"));
        Acquisto(1, 2, 20, 9, 3.5);
        Acquisto(2, 3, 30, 4, 10);
        // COD_ART is the kit and COMPONENTE the article it contains, while COD_ALT picks the
        // component's code row, here 20, created above for article 2.
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (20, 1, 2, 2)"));
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (30, 1, 3, 1)"));
    }
    void TearDown() override
    {
        // The flag belongs to the session, not to the fixture, so it would carry over into later
        // tests. Clearing it here also covers a test that stops early.
        app::CurrentSession().flags.bloccoMag = false;
        ArticoliTest::TearDown();
    }
    void Acquisto(int seriemag, int articolo, int codice, int colli, double unitario)
    {
        Exec(QStringLiteral(
                 "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
                 "MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
                 "VALUES (?, 1, ?, ?, 'ACQ', 1, ?, 1, ?, 'S', 'EUR')"),
             {seriemag, articolo, codice, colli, unitario});
    }
};

TEST_F(DistintaTest, KitCostAndAvailability)
{
    ArchivioDistinta distinta;
    distinta.Apri();
    ASSERT_EQ(distinta.KitCorrente(), 1);
    masterdata::TotaliKit totali = distinta.CalcDis();
    // 2 x 3.50 + 1 x 10 = 17, written with a decimal comma.
    EXPECT_EQ(totali.costo.ToString(2), QStringLiteral("17,00"));
    // The scarcest component decides: 9 / 2 allows 4.5 kits and 4 / 1 allows 4, so the result is
    // 4.
    EXPECT_EQ(masterdata::TestoDisponibilita(totali), QStringLiteral("4"));
    EXPECT_EQ(distinta.Table2->FieldByName(QStringLiteral("CODICE")).AsString(), QStringLiteral("V-4"));
    EXPECT_EQ(distinta.Table2->FieldByName(QStringLiteral("DESCRIZIONE")).AsString(),
              QStringLiteral("VITE 4MM"));

    // Stock not managed: every component allows 0 kits, costs come from the last purchase.
    app::CurrentSession().flags.bloccoMag = true;
    // The rows were read before the flag changed, so they are read again before the totals are
    // taken.
    distinta.Table2->Refresh();
    totali = distinta.CalcDis();
    EXPECT_EQ(masterdata::TestoDisponibilita(totali), QStringLiteral("0"));
    EXPECT_EQ(totali.costo.ToString(2), QStringLiteral("17,00"));
}

TEST_F(DistintaTest, ComponentsWithoutQuantityLeaveNoAvailability)
{
    Exec(QStringLiteral("UPDATE DISTINTA SET PEZZI = 0"));
    ArchivioDistinta distinta;
    distinta.Apri();
    const masterdata::TotaliKit totali = distinta.CalcDis();
    // With zero pieces in each row no component limits the kit, so the text is "N/D" instead of a
    // number, and the cost adds up to zero.
    EXPECT_EQ(masterdata::TestoDisponibilita(totali), QStringLiteral("N/D"));
    EXPECT_TRUE(totali.costo.IsZero());

    // Each entry holds the pieces per kit, the unit cost and the kits its stock allows. The
    // smaller of 4.5 and 4 gives the "4" expected below.
    const QList<masterdata::ComponenteKit> tabella{{2, Money::FromDouble(3.5), 4.5},
                                                   {1, Money::FromDouble(10), 4}};
    EXPECT_EQ(masterdata::TestoDisponibilita(masterdata::CalcolaKit(tabella)), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(masterdata::KitDaGiacenza(9, 2), 4.5);
    // Zero pieces per kit would mean a division by zero; the stock figure comes back unchanged
    // instead.
    EXPECT_DOUBLE_EQ(masterdata::KitDaGiacenza(9, 0), 9);
}

TEST_F(DistintaTest, RowsTheDataLayerRefuses)
{
    ArchivioDistinta distinta;
    distinta.Apri();
    // A component without its code row stays in edit with the data layer's message.
    distinta.Table2->Append();
    distinta.Table2->FieldByName(QStringLiteral("COMPONENTE")).SetAsInteger(3);
    distinta.Table2->FieldByName(QStringLiteral("PEZZI")).SetAsFloat(1);
    EXPECT_THROW(distinta.Table2->Post(), db::Error);
    // The refused row is still pending, which is why Annulla has to drop it before another one is
    // started.
    EXPECT_EQ(distinta.Table2->State(), db::DataSetState::Insert);
    distinta.Annulla();
    // The chosen component completes the row, which then posts.
    distinta.ImpostaComponente(3, 30);
    // Component 3 with code 30 is already in kit 1 from SetUp, so this complete row is refused as
    // a duplicate.
    EXPECT_THROW(distinta.Table2->Post(), db::Error) << "the same component and code twice";
    distinta.Annulla();

    // No kit at all: no component can be added.
    Exec(QStringLiteral("UPDATE ARTICOLI SET DISTINTA = 'No'"));
    distinta.Ordina(false);
    // A try block is used because the message is checked as well as the type. FAIL leaves the test
    // if Append succeeds.
    try {
        distinta.Table2->Append();
        FAIL() << "a component was added without a kit";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message(), masterdata::kDistintaImpossibile);
    }
}

} // namespace
