// The two-copy receipt (code 150): the receipt's lines on top and the internal copy's rows,
// closing lines and totals in the page footer.
#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "support/Pdf.h"

#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace printtest {
namespace {

// Each test creates a model with Modello, stores a receipt for it, prints report 150 and inspects
// the result. Text that belongs on both the receipt and its copy must be counted twice, so a count
// of 1 or 0 shows that a half leaves it out.
class DoppiaTest : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        // Registers the reports only when 150 is still unknown, so a test that runs later in the
        // same process does not register them again.
        if (!app::IsRegistered(150)) printing::RegisterReports();
        SetSetting(QStringLiteral("User_Name"), QStringLiteral("Impianti Verdi srl"));
    }

    // A receipt on model `modello`: two priced lines and a description-only line.
    void Ricevuta(const QString &modello)
    {
        // The totals are given here, not computed, and must agree with the rows below: 2 x 10,00
        // plus 1 x 10,00 makes 30,00 net, 20% of that is 6,00, and the total is 36,00.
        Testata({{"Documento", modello},
                 {"Tipo", "Ricevuta"},
                 {"Numero", 4},
                 {"Data", QDate(2026, 3, 2)},
                 {"Codice", 1},
                 {"Indirizzo", "Via Po 3"},
                 {"Imponibile", 30.0},
                 {"Imposta", 6.0},
                 {"Totale", 36.0}});
        // The printed quantity is Colli times Confezione, here 1 x 2 = 2. With VAT-included prices
        // the line therefore reads 2,00, 12,00 and 24,00.
        Riga({{"Descrizione", "Lampada"},
              {"Interno", "LMP"},
              {"Colli", 1},
              {"Confezione", 2},
              {"UnitarioIE", 10.0},
              {"UnitarioIC", 12.0},
              {"Aliquota", 20},
              {"Cod_Iva", 1},
              {"Rigo", 1}});
        // With no quantity, price or VAT code, this row adds nothing to the 30,00 net.
        Riga({{"Descrizione", "Solo descrizione"}, {"Interno", "NOTA"}, {"Rigo", 2}});
        Riga({{"Descrizione", "Cavo"},
              {"Interno", "CAV"},
              {"Colli", 1},
              {"Confezione", 1},
              {"UnitarioIE", 10.0},
              {"UnitarioIC", 12.0},
              {"Aliquota", 20},
              {"Cod_Iva", 1},
              {"Rigo", 3}});
        // VAT code 1 is the one on both priced rows, and its taxable amount is their whole net
        // sum.
        RigaIva(1, 30.0);
    }

    // Needs the model and the receipt stored beforehand. The flag decides both which unit price is
    // printed and the wording of the closing lines; the text comes back with tabs between a row's
    // values.
    QString Stampa(bool ivaCompresa)
    {
        auto dialogo = Dialogo([&](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.SoggettoDocumento = QStringLiteral("Clienti");
            d.DescrizioneDivisa = QStringLiteral("Euro");
            d.PrezziIvaCompresa = ivaCompresa;
        });
        return Pagine(*dialogo, 150);
    }
};

TEST_F(DoppiaTest, CopyRowsFollowThePrintedLines)
{
    // STAMPACONTEGGI set to "S" puts the totals on the receipt too, which is why 36,00 is expected
    // twice below and only once in the next test, whose model does not set it.
    Modello(QStringLiteral("RIC"), {{"STAMPACONTEGGI", "S"}});
    Ricevuta(QStringLiteral("RIC"));
    const QString testo = Stampa(false);
    // Each priced line and the description-only line twice: receipt and copy.
    EXPECT_EQ(testo.count(QStringLiteral("LMP")), 2) << testo.toStdString();
    EXPECT_EQ(testo.count(QStringLiteral("CAV")), 2);
    EXPECT_EQ(testo.count(QStringLiteral("Solo descrizione")), 2);
    // The description-only row prints its description but not its internal code, in either half.
    EXPECT_EQ(testo.count(QStringLiteral("NOTA")), 0);
    EXPECT_EQ(testo.count(QStringLiteral("Rossi Mario")), 2);
    EXPECT_TRUE(testo.contains(QStringLiteral("Documento non valido ai fini fiscali. Richiedere scontrino o "
                                              "fattura - I prezzi unitari sono indicati iva "
                                              "esclusa.")));
    EXPECT_TRUE(testo.contains(QStringLiteral(
        "Copia documento per esclusivo uso interno - I prezzi unitari sono indicati iva esclusa.")));
    EXPECT_EQ(testo.count(QStringLiteral("36,00")), 2);
}

TEST_F(DoppiaTest, VatIncludedPricesPreprintedModelAndNoTotalsOnTheReceipt)
{
    // TESTAMODELLO set to "N" drops the customer heading from the receipt half, leaving only the
    // copy's.
    Modello(QStringLiteral("RIN"), {{"TESTAMODELLO", "N"}});
    Ricevuta(QStringLiteral("RIN"));
    const QString testo = Stampa(true);
    EXPECT_EQ(testo.count(QStringLiteral("iva compresa.")), 2) << testo.toStdString();
    // 2 x 12,00 in both halves, the amount with the company's decimals.
    EXPECT_EQ(testo.count(QStringLiteral("2,00\t12,00\t24,00\t")), 2) << testo.toStdString();
    // The heading only in the copy, the totals only in the copy.
    EXPECT_EQ(testo.count(QStringLiteral("Rossi Mario")), 1);
    EXPECT_EQ(testo.count(QStringLiteral("36,00")), 1);
}

TEST_F(DoppiaTest, AmountsKeepTheCompanysDecimalsInOneSizeUnderTheirTitleOnBothCopies)
{
    Modello(QStringLiteral("RIC"), {{"STAMPACONTEGGI", "S"}});
    // Uses its own document instead of Ricevuta, so that the amounts have real decimals: 22% of
    // 12,50 is 2,75, giving 15,25.
    Testata({{"Documento", "RIC"},
             {"Tipo", "Ricevuta"},
             {"Numero", 5},
             {"Data", QDate(2026, 3, 2)},
             {"Codice", 1},
             {"Imponibile", 12.5},
             {"Imposta", 2.75},
             {"Totale", 15.25}});
    Riga({{"Descrizione", "Lampada"},
          {"Interno", "LMP"},
          {"Colli", 1},
          {"Confezione", 1},
          {"UnitarioIE", 12.5},
          {"UnitarioIC", 15.25},
          {"Aliquota", 22},
          {"Cod_Iva", 3},
          {"Rigo", 1}});
    RigaIva(3, 12.5);
    auto dialogo = Dialogo([](TQRDialog &d) {
        d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
        d.SoggettoDocumento = QStringLiteral("Clienti");
        d.DescrizioneDivisa = QStringLiteral("Euro");
    });
    // Stampa returns only text, while this test also needs positions and font sizes, so it
    // prepares the pages itself. The report code has to be set before Inizializzazione, which sets
    // up the job read next.
    dialogo->CodiceReport = 150;
    dialogo->Inizializzazione();
    ASSERT_NE(dialogo->Job().report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*dialogo->Job().report);
    // Both halves must be on a single page, because the loops below look at the first page only.
    ASSERT_EQ(pagine.PageCount(), 1);

    // Price and amount on the receipt and on its copy, each with two decimals.
    const QString stampato = test::TestoStampato(pagine);
    EXPECT_EQ(stampato.count(QStringLiteral("1,00 12,50 12,50 22")), 2) << stampato.toStdString();
    // The total and the VAT-included unit price are both 15,25, so exactly two matches also show
    // that the unit price is not printed VAT included.
    EXPECT_EQ(stampato.count(QStringLiteral("15,25")), 2) << stampato.toStdString();

    // The line's values print in one size on both halves.
    std::set<float> sizes;
    // Counting the matches keeps the size check from passing on too few texts. Each half has LMP
    // once and 12,50 three times, so 4 x 2 = 8.
    int valori = 0;
    for (const rep::DrawOp &op : pagine.pages.front().ops)
        if (op.kind == rep::OpKind::Text &&
            (op.text == QLatin1String("LMP") || op.text == QLatin1String("12,50"))) {
            sizes.insert(pagine.styles.at(size_t(op.style)).size);
            ++valori;
        }
    EXPECT_EQ(valori, 8) << "code, price, amount and taxable total on both halves";
    EXPECT_EQ(sizes.size(), 1u);

    // On both halves the line's amount ends where its title ends, clear of the VAT code.
    std::vector<const rep::DrawOp *> titoli, importi, codici;
    // The collected pointers refer into the page's own operations, so they hold only while pagine
    // is alive and unchanged.
    for (const rep::DrawOp &op : pagine.pages.front().ops) {
        if (op.kind != rep::OpKind::Text) continue;
        if (op.text == QLatin1String("Importo Totale")) titoli.push_back(&op);
        if (op.text == QLatin1String("22")) codici.push_back(&op);
    }
    ASSERT_EQ(titoli.size(), 2u);
    // A second pass is needed because the title's position must be known first. Since 12,50 is
    // also the unit price and the taxable total, only texts starting within 0.5 of the title's
    // left edge count as the line's amount.
    for (const rep::DrawOp &op : pagine.pages.front().ops)
        if (op.kind == rep::OpKind::Text && op.text == QLatin1String("12,50") &&
            std::abs(op.x - titoli.front()->x) < 0.5f)
            importi.push_back(&op);
    ASSERT_EQ(importi.size(), 2u) << "the line's amount on both halves";
    ASSERT_EQ(codici.size(), 2u);
    // Both amounts are measured against the first title and the first rate found, so the two
    // halves must also share the same column positions.
    for (const rep::DrawOp *importo : importi) {
        EXPECT_NEAR(importo->x + importo->w, titoli.front()->x + titoli.front()->w, 0.1);
        EXPECT_GE(codici.front()->x - (importo->x + importo->w), 3.0);
    }
}

} // namespace
} // namespace printtest
