// Line entry on a real local store: line arithmetic and its rounding, the calculated fields and
// the saving rule, variable-measure codes, the code history, free-text and repeated lines.

#include "DocumentFixture.h"

#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"

#include <stdexcept>

using documents::CalcolaImporti;
using documents::PrezziRiga;
using documents::StoriaCodici;

namespace {

// Each case multiplies the price by packages and package size, applies the percentages one after
// another, then takes off the value discount once for the whole line. The first case gives 10 × 2
// × 3 = 60, less 10% = 54, less 5% = 51.30, and 51.30 × 1.22 = 62.586. The third gives 20, halved
// to 10, less 1.00 = 9.00; a value discount taken per unit would give 8.00.
TEST(CalcolaImporti, LineArithmetic)
{
    struct Case {
        const char *name;
        PrezziRiga riga;
        double ie, ic; // before rounding to the amount decimals
    };
    // The expected figures keep up to four decimals, so 62.586 is not yet 62.59. A price that
    // includes VAT is divided back: 12.20 / 1.22 = 10.00.
    const QList<Case> cases = {
        {"discounts in cascade, VAT excluded", {10.00, 0, 2, 3, {10, 5, 0, 0}, 22, false}, 51.30, 62.586},
        {"VAT included", {12.20, 0, 1, 1, {}, 22, true}, 10.00, 12.20},
        {"value discount after the percentages", {10.00, 1.00, 1, 2, {50, 0, 0, 0}, 10, false}, 9.00, 9.90},
        {"four discounts", {100, 0, 1, 1, {10, 10, 10, 10}, 0, false}, 65.61, 65.61},
        {"ten-thousandths halves to even", {0.00015, 0, 1, 1, {}, 0, false}, 0.0002, 0.0002},
    };
    for (const Case &c : cases) {
        const documents::ImportiRiga importi = CalcolaImporti(c.riga);
        EXPECT_DOUBLE_EQ(importi.ie.ToDouble(), c.ie) << c.name;
        EXPECT_DOUBLE_EQ(importi.ic.ToDouble(), c.ic) << c.name;
    }
    // 1e14 × 1000 × 1000 is 1e20, more than an amount can hold: the calculation throws instead of
    // returning a wrapped or clipped figure.
    EXPECT_THROW(CalcolaImporti({1e14, 0, 1000, 1000, {}, 0, false}), std::overflow_error);
}

TEST(Arrotondamenti, AmountsAndWholeUnitsAwayFromZero)
{
    // 0.125 and 2.5 are exact in binary, so these are true halves: rounding to even would give
    // 0.12 and 2. Negative values mirror the positive ones.
    EXPECT_DOUBLE_EQ(documents::ArrotondaImporto(62.586, 2), 62.59);
    EXPECT_DOUBLE_EQ(documents::ArrotondaImporto(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(documents::ArrotondaImporto(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(documents::ArrotondaUnita(2.5), 3);
    EXPECT_DOUBLE_EQ(documents::ArrotondaUnita(-2.5), -3);
    EXPECT_DOUBLE_EQ(documents::ArrotondaUnita(3.5), 4);
    EXPECT_DOUBLE_EQ(documents::ArrotondaUnita(2.4999), 2);
}

TEST(LeggiEanVariabile, ReadsAmountAndArticleCode)
{
    // "2123456" + "01234" + check digit.
    QString base = QStringLiteral("212345601234");
    // EanDigit gets all thirteen characters, with a 0 holding the place of the check digit.
    const QString ean = base + QString::number(TDati::EanDigit(base + QStringLiteral("0")));
    const auto letto = documents::LeggiEanVariabile(ean);
    ASSERT_TRUE(letto);
    EXPECT_DOUBLE_EQ(letto->importo, 12.34);
    // The code handed back keeps the first six digits, sets the next six to zero and has its own
    // check digit, so labels of one article with different amounts lead to the same code. The
    // seventh digit, 6 here, is cleared along with the amount 01234.
    const QString codice = QStringLiteral("212345000000");
    EXPECT_EQ(letto->codice, codice + QString::number(TDati::EanDigit(codice + QStringLiteral("0"))));
    EXPECT_TRUE(TDati::EanCheck(letto->codice));

    // Swapping the last digit for 1 if it was 0, and for 0 otherwise, changes it whatever its
    // value, so the check must fail.
    QString sbagliato = ean;
    sbagliato[12] = QLatin1Char(sbagliato[12] == QLatin1Char('0') ? '1' : '0');
    for (const QString &altro :
         {sbagliato, QStringLiteral("8001234567890"), QStringLiteral("2123"), QString()})
        EXPECT_FALSE(documents::LeggiEanVariabile(altro)) << altro.toStdString();
}

TEST(StoriaCodici, KeepsTenCodesAndBrowsesWithinTheFilledOnes)
{
    // On an empty history both directions return an empty code and leave the index at 0, so
    // browsing needs no check beforehand.
    StoriaCodici storia;
    EXPECT_EQ(storia.Inizia(), QString()) << "an empty history gives an empty code";
    EXPECT_EQ(storia.Precedente(), QString());
    EXPECT_EQ(storia.Indice(), 0);
    EXPECT_EQ(storia.Successiva(), QString());
    EXPECT_EQ(storia.Indice(), 0);

    // The second B gets no entry of its own, which leaves C, B, A from newest to oldest.
    // Successiva moves towards older codes and Precedente towards newer ones.
    for (const char *codice : {"A", "B", "B", "C"})
        storia.Aggiungi(QLatin1String(codice));
    EXPECT_EQ(storia.Inizia(), QStringLiteral("C"));
    EXPECT_EQ(storia.Successiva(), QStringLiteral("B"));
    EXPECT_EQ(storia.Successiva(), QStringLiteral("A"));
    EXPECT_EQ(storia.Successiva(), QStringLiteral("A")) << "entry 3 is empty: the index stays";
    EXPECT_EQ(storia.Precedente(), QStringLiteral("B"));
    EXPECT_EQ(storia.Precedente(), QStringLiteral("C"));
    EXPECT_EQ(storia.Precedente(), QStringLiteral("C")) << "entry 9 is empty: no wrap";

    // Twelve additions to ten places push out the two oldest, 0 and 1: entry 0 holds 11 and entry
    // 9 holds 2.
    for (int i = 0; i < 12; ++i)
        storia.Aggiungi(QString::number(i));
    EXPECT_EQ(storia.Voce(0), QStringLiteral("11"));
    EXPECT_EQ(storia.Voce(9), QStringLiteral("2"));
    // Inizia puts the index back on the newest code, so the next step back is the one from 0 to 9.
    storia.Inizia();
    EXPECT_EQ(storia.Precedente(), QStringLiteral("2")) << "a full history wraps from 0 to 9";
    EXPECT_EQ(storia.Successiva(), QStringLiteral("11"));
}

// Runs the line rules on real working copies with a document open. Post is what triggers the
// saving rule, so tests set fields, post, and then read the computed fields from the current line.
class RigheTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // VAT code 5 carries the free goods flag. The Iva query is refreshed afterwards so that
        // the lines can find the new row.
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES (5, 'OM', "
                            "'Omaggio', 22, 'S')"));
        TDati::RefreshQuery(m_dati->Iva);
        m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
        m_tabelle->CreaTabelle(1);
        m_tabelle->ApriDocumento(false);
        // RigheDocumento works on the tables passed here by reference, so they must exist first
        // and outlive it.
        m_righe = std::make_unique<documents::RigheDocumento>(*m_tabelle);
        // This is a VAT code, not a rate: code 1 is what gives new lines their 22%.
        m_righe->opzioni.aliquotaStandard = 1;
        m_righe->CalcDoc = [this] { ++m_calcoli; };
    }
    void TearDown() override
    {
        // Reverse order of creation: the lines use the tables, and the tables use the database
        // that the base fixture closes down.
        m_righe.reset();
        m_tabelle.reset();
        DocumentTest::TearDown();
    }
    db::Table &Mov() { return *m_tabelle->Mov; }
    double Campo(const char *name) { return Mov().FieldByName(QLatin1String(name)).AsFloat(); }
    void Set(const char *name, const QVariant &value)
    {
        Mov().FieldByName(QLatin1String(name)).SetValue(value);
    }
    void Riga(int articolo, const QString &descrizione, double prezzo, int colli = 1, double confezione = 1)
    {
        Mov().Append();
        Set("CodiceArticolo", articolo);
        Set("Descrizione", descrizione);
        Set("UnitarioIE", prezzo);
        Set("Colli", colli);
        Set("Confezione", confezione);
        // The cursor stays on the posted line, so Campo can read its totals straight away.
        Mov().Post();
    }

    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
    std::unique_ptr<documents::RigheDocumento> m_righe;
    int m_calcoli = 0;
};

TEST_F(RigheTest, NewLineDefaultsAndSavingFillTheAmounts)
{
    Mov().Append();
    EXPECT_EQ(Campo("Colli"), 1);
    EXPECT_EQ(Campo("Cod_Iva"), 1);
    EXPECT_EQ(Campo("Aliquota"), 22);
    EXPECT_EQ(Mov().FieldByName(QStringLiteral("Escludi")).AsString(), QStringLiteral("N"));
    Set("CodiceArticolo", 0);
    Set("Descrizione", QStringLiteral("Penne"));
    Set("Colli", 2);
    Set("Confezione", 3);
    Set("UnitarioIE", 10.00);
    Set("Sc1", 10);
    Set("Sc2", 5);
    // Six pieces at 10.00 less 10% and 5% make 51.30, or 62.586 with VAT. The TotaleF fields round
    // to cents (62.59), the TotaleA fields to whole units (51 and 63), and Finito is the
    // discounted unit price, 51.30 / 6 = 8.55.
    Mov().Post();
    EXPECT_NEAR(Campo("UnitarioIC"), 12.20, 1e-9);
    EXPECT_DOUBLE_EQ(Campo("TotaleFIE"), 51.30);
    EXPECT_DOUBLE_EQ(Campo("TotaleFIC"), 62.59);
    EXPECT_DOUBLE_EQ(Campo("TotaleAIE"), 51);
    EXPECT_DOUBLE_EQ(Campo("TotaleAIC"), 63);
    EXPECT_DOUBLE_EQ(Campo("TotaleIC"), 62.59);
    EXPECT_DOUBLE_EQ(Campo("TotaleQuantita"), 6);
    EXPECT_NEAR(Campo("Finito"), 8.55, 1e-9);
    EXPECT_EQ(m_calcoli, 1) << "a saved line recomputes the document";

    // Whole units for the computed amounts, VAT-included prices.
    m_righe->opzioni.arrotonda = true;
    // Refresh alone recalculates ImportoIE under the new option; the line is not saved again.
    Mov().Refresh();
    EXPECT_DOUBLE_EQ(Campo("ImportoIE"), 51);
    m_righe->opzioni.ivaCompresa = true;
    Mov().Edit();
    // With ivaCompresa the price including VAT is the one typed and the other is derived: 12.20 /
    // 1.22 = 10.00, times six pieces 60.00.
    Set("UnitarioIC", 12.20);
    Set("Sc1", 0);
    Set("Sc2", 0);
    Mov().Post();
    EXPECT_NEAR(Campo("UnitarioIE"), 10.00, 1e-9);
    EXPECT_DOUBLE_EQ(Campo("TotaleFIE"), 60.00);
    EXPECT_DOUBLE_EQ(Campo("ImportoIC"), 73) << "73.20 to whole units";
}

TEST_F(RigheTest, FreeGoodsShowNoAmountButKeepTheirTotalsAndAnEmptyLineIsNeverSaved)
{
    Riga(0, QStringLiteral("Omaggio"), 10.00, 1, 1);
    Mov().Edit();
    Set("Cod_Iva", 5);
    Mov().Post();
    Mov().Refresh();
    // The flag only blanks the calculated field; the saved total stays at 10.00 for whoever needs
    // the value of the goods.
    EXPECT_DOUBLE_EQ(Campo("ImportoIE"), 0);
    EXPECT_DOUBLE_EQ(Campo("TotaleIE"), 10.00);

    const int righe = Mov().RecordCount();
    Mov().Append();
    // A line left at its defaults is refused by Post with Abort, and the record count shows that
    // nothing was added.
    EXPECT_THROW(Mov().Post(), db::Abort);
    EXPECT_EQ(Mov().RecordCount(), righe);
}

TEST_F(RigheTest, AnAmountBeyondTheLimitsIsNotStored)
{
    Mov().Append();
    Set("Descrizione", QStringLiteral("Troppo"));
    Set("UnitarioIE", 1e14);
    Set("Colli", 1000);
    Set("Confezione", 1000);
    // The fields accept the values; the overflow appears when Post multiplies them to 1e20, before
    // the row is written. Cancel can then drop the line.
    EXPECT_THROW(Mov().Post(), std::overflow_error);
    EXPECT_EQ(Mov().State(), db::DataSetState::Insert) << "the line stays in edit";
    Mov().Cancel();
    EXPECT_EQ(Mov().RecordCount(), 0);
}

TEST_F(RigheTest, HalfCentRoundsAwayFromZero)
{
    m_righe->opzioni.decimali = 2;
    Riga(0, QStringLiteral("Mezzo"), 0.125);
    EXPECT_DOUBLE_EQ(Campo("TotaleFIE"), 0.13);
    EXPECT_DOUBLE_EQ(Campo("TotaleIE"), 0.13);
}

TEST_F(RigheTest, VariableMeasureQuantityFromTheVatIncludedPrice)
{
    Mov().Append();
    Set("Descrizione", QStringLiteral("Formaggio"));
    Set("UnitarioIC", 10.00);
    // The quantity is the label amount over the price with VAT, 12.34 / 10.00 = 1.234, put in
    // Confezione with one package. An empty string means there is no message to show.
    EXPECT_EQ(m_righe->QuantitaDaImporto(12.34), QString());
    EXPECT_EQ(Campo("Colli"), 1);
    EXPECT_DOUBLE_EQ(Campo("Confezione"), 1.234);

    Mov().Append();
    Set("Descrizione", QStringLiteral("Senza prezzo"));
    // Without a price there is nothing to divide by: the caller gets a message, yet the line is
    // saved with quantity 0. Had it been cancelled, the cursor would be back on 1.234.
    EXPECT_EQ(m_righe->QuantitaDaImporto(12.34), documents::kPesoVariabileSenzaPrezzo);
    EXPECT_DOUBLE_EQ(Campo("Confezione"), 0);
    EXPECT_EQ(Mov().State(), db::DataSetState::Browse);
}

TEST_F(RigheTest, RepeatedArticlesAreFoundOnTheirFirstVisibleLine)
{
    Riga(7, QStringLiteral("Penna"), 1);
    Riga(8, QStringLiteral("Matita"), 1);
    Riga(7, QStringLiteral("Penna"), 1);
    // The result is a line number counted from 1, so 0 can stand for an article that is not there.
    EXPECT_EQ(m_righe->RigaArticolo(7), 1);
    EXPECT_EQ(m_righe->RigaArticolo(9), 0);
    ASSERT_TRUE(m_righe->VaiARigo(1));
    m_tabelle->NascondiRigo();
    EXPECT_EQ(m_righe->RigaArticolo(7), 3) << "a hidden line does not count";
    EXPECT_NO_THROW(m_tabelle->Chiudi(false)) << "the copies go with their index";
}

TEST_F(RigheTest, FreeTextLineOnlyWithoutArticle)
{
    QString errore;
    ASSERT_TRUE(m_righe->RigaLibera(&errore));
    // Edit rather than Insert: the row is already stored when the user starts typing, and the Post
    // below completes it without adding another.
    EXPECT_EQ(Mov().State(), db::DataSetState::Edit);
    EXPECT_EQ(Mov().FieldByName(QStringLiteral("Descrizione")).AsString(), QString());
    Set("Descrizione", QStringLiteral("Consegna al piano"));
    Mov().Post();
    EXPECT_EQ(Mov().RecordCount(), 1);

    Riga(7, QStringLiteral("Penna"), 1);
    EXPECT_FALSE(m_righe->RigaLibera(&errore));
    EXPECT_EQ(errore, documents::kRigoLiberoNonAmmesso);
}

} // namespace
