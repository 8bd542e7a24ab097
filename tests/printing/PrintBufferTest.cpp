// The document print buffer: the calculated fields of lines, VAT summary, postings and header
// as the layouts read them, on a document form's working tables in the local store.
#include "DocumentFixture.h"

#include "platform/db/Dataset.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"

#include <gtest/gtest.h>

namespace printtest {
namespace {

using printing::CalcolaRiepilogo;

// Tests write their rows first and then open a dialog, whose buffer exposes the header as Table1,
// the lines as Table2 and the VAT summary as Table3, calculated fields included.
class PrintBufferTest : public DocumentoTest {};

// Reads from the current record, so the caller must have moved the table to the right row first.
double F(db::Dataset &ds, const char *name)
{
    return ds.FieldByName(QLatin1String(name)).AsFloat();
}

// The VAT-summary rule of every combination of prices, rounding and LeggeIva.
TEST(CalcolaRiepilogo, TaxAndNetOfTheSummaryRow)
{
    // The rate is 20 in each case. With VAT included, 100.00 / 1.2 gives a net of 83.33 and the
    // tax is the remaining 16.67, so the two always add up to the amount. With VAT excluded, 10.01
    // gives a tax of 2.002, which becomes 2.01 under LeggeIva "S" and 2.00 under "N".
    struct Caso {
        const char *nome;
        double imponibile;
        bool ivaCompresa, arrotonda;
        const char *leggeIva;
        bool soloImposta;
        double imposta, netto, omaggio;
    } casi[] = {
        {"VAT included 120.00", 120.00, true, false, "N", false, 20.00, 100.00, 0},
        {"VAT included 100.00: net plus tax is the amount", 100.00, true, false, "N", false, 16.67, 83.33, 0},
        {"2.006 rounds to 2.01", 10.03, false, false, "S", false, 2.01, 10.03, 0},
        {"2.002 is raised to 2.01 with LeggeIva", 10.01, false, false, "S", false, 2.01, 10.01, 0},
        {"2.002 without LeggeIva", 10.01, false, false, "N", false, 2.00, 10.01, 0},
        {"rounded amounts: tax up, net cut", 12.60, false, true, "S", false, 3, 12, 0},
        {"rounded amounts with LeggeIva N: halves to even", 12.60, false, true, "N", false, 3, 13, 0},
        {"a code that counts only the tax", 50.00, false, false, "N", true, 10.00, 0, 50.00},
    };
    for (const Caso &caso : casi) {
        const printing::ImpostaRiepilogo r =
            CalcolaRiepilogo(caso.imponibile, 20, caso.ivaCompresa, caso.arrotonda,
                             QLatin1String(caso.leggeIva), 2, caso.soloImposta);
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the function must return
        // values already rounded: an unrounded 16.666... would not pass as 16.67.
        EXPECT_DOUBLE_EQ(r.imposta, caso.imposta) << caso.nome;
        EXPECT_DOUBLE_EQ(r.imponibileNetto, caso.netto) << caso.nome;
        // Amounts under a code that counts only the tax move here from the net: 50.00 gives a tax
        // of 10.00, a net of 0 and 50.00 in this field.
        EXPECT_DOUBLE_EQ(r.imponibileOmaggio, caso.omaggio) << caso.nome;
    }
}

TEST(CalcolaMovimento, TaxablePartTaxPartAndExemptShare)
{
    // `perc` picks the part: 100 the taxable amount, 0 the tax, and with a zero rate a value in
    // between takes that share, so 50 % of 80 is 40. Without `arrotonda` the result stays
    // unrounded, as 2.002 shows. With it the tax goes up to 3, the taxable part drops from 12.6 to
    // 12, and an exempt 2.5 becomes 3.
    struct Caso {
        const char *nome;
        double importo;
        int aliquota, perc;
        bool ivaCompresa, arrotonda;
        double movimento;
    } casi[] = {
        {"taxable part, VAT excluded", 100, 20, 100, false, false, 100},
        {"taxable part, VAT included", 120, 20, 100, true, false, 100},
        {"tax part, VAT excluded", 10.01, 20, 0, false, false, 2.002},
        {"tax part rounded up", 10.01, 20, 0, false, true, 3},
        {"taxable part cut", 12.6, 20, 100, false, true, 12},
        {"exempt share", 80, 0, 50, false, false, 40},
        {"exempt share rounded half away from zero", 5, 0, 50, false, true, 3},
    };
    for (const Caso &caso : casi)
        EXPECT_DOUBLE_EQ(printing::CalcolaMovimento(caso.importo, caso.aliquota, caso.perc, caso.ivaCompresa,
                                                    caso.arrotonda),
                         caso.movimento)
            << caso.nome;
}

TEST_F(PrintBufferTest, LineAmountsQuantitiesAndNetUnitPrice)
{
    Testata({{"Codice", 1}, {"Documento", "FAT"}});
    // 2 packages of 6 at 10.00 with discounts 10 and 5, VAT 20 %.
    Riga({{"Descrizione", "Viti"},
          {"Colli", 2},
          {"Confezione", 6},
          {"UnitarioIE", 10.0},
          {"UnitarioIC", 12.0},
          {"Sc1", 10},
          {"Sc2", 5},
          {"Aliquota", 20},
          {"Cod_Iva", 1},
          {"Interno", "V1"}});
    // The same goods under a code that counts only the tax: no amounts, quantities as usual.
    Riga({{"Descrizione", "Campione"},
          {"Colli", 1},
          {"Confezione", 3},
          {"UnitarioIE", 10.0},
          {"Aliquota", 20},
          {"Cod_Iva", 2},
          {"Interno", "C1"}});
    // A description line, and a hidden line that never prints.
    Riga({{"Descrizione", "Consegna al piano"}});
    Riga({{"Descrizione", "Nascosta"}, {"Visualizza", false}});

    // Opened after the four lines are written, since the checks read them through this dialog's
    // buffer.
    auto dialogo = Dialogo([](TQRDialog &d) { d.SoggettoDocumento = QStringLiteral("Clienti"); });
    db::Table &righe = *dialogo->Buffer().Table2;
    // Four lines were written, but the one with Visualizza false is left out, so the rows read
    // below are the three visible ones in the order they were added.
    EXPECT_EQ(righe.RecordCount(), 3);

    righe.First();
    // 2 x 6 pieces at 10.00 make 120.00; less 10 % that is 108.00, and less 5 % it is 102.60. With
    // 20 % VAT it becomes 123.12.
    EXPECT_DOUBLE_EQ(F(righe, "ImportoIE"), 102.60);
    EXPECT_DOUBLE_EQ(F(righe, "ImportoIC"), 123.12);
    EXPECT_DOUBLE_EQ(F(righe, "TotaleQuantita"), 12);
    EXPECT_DOUBLE_EQ(F(righe, "PesoLordo"), 14);
    // The unit price after both discounts: 10.00 x 0.90 x 0.95.
    EXPECT_DOUBLE_EQ(F(righe, "Finito"), 8.55);
    EXPECT_EQ(righe.FieldByName(QStringLiteral("CIva")).AsString(), QStringLiteral("20"));
    // No bar code was given, so the internal code takes its place.
    EXPECT_EQ(righe.FieldByName(QStringLiteral("Ean")).AsString(), QStringLiteral("V1"));

    righe.Next();
    // The flag marks a line whose code counts only the tax. Its amounts drop to 0 although it has
    // a price, while the quantity of 1 x 3 is kept.
    EXPECT_EQ(righe.FieldByName(QStringLiteral("FlagOmaggio")).AsString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(F(righe, "ImportoIE"), 0);
    EXPECT_DOUBLE_EQ(F(righe, "ImportoIC"), 0);
    EXPECT_DOUBLE_EQ(F(righe, "TotaleQuantita"), 3);

    righe.Next();
    // A line with neither packages nor a price reads as 0 in the calculated fields.
    EXPECT_DOUBLE_EQ(F(righe, "TotaleQuantita"), 0);
    EXPECT_DOUBLE_EQ(F(righe, "Finito"), 0);
    EXPECT_DOUBLE_EQ(F(righe, "ImportoIE"), 0);
}

TEST_F(PrintBufferTest, VatSummaryFollowsThePriceModeAndTheCodeKind)
{
    Testata({{"Codice", 1},
             {"Lordo", 150.0},
             {"ScMerce", 10.0},
             {"ScCassa", 5.0},
             {"Imponibile", 135.0},
             {"Cauzione", 15.0},
             {"Vettore", 2}});
    RigaIva(1, 120.00);
    RigaIva(2, 60.00);
    RigaIva(9, 10.00); // a code missing from IVA

    auto dialogo = Dialogo([](TQRDialog &d) { d.PrezziIvaCompresa = true; });
    printing::BufferDocumento &buffer = dialogo->Buffer();
    db::Table &iva = *buffer.Table3;
    iva.First();
    // With prices that include VAT, 120.00 / 1.2 leaves 100.00 net and 20.00 of tax.
    EXPECT_DOUBLE_EQ(F(iva, "Imposta"), 20.00);
    EXPECT_DOUBLE_EQ(F(iva, "ImponibileNetto"), 100.00);
    EXPECT_EQ(iva.FieldByName(QStringLiteral("IdIva")).AsString(), QStringLiteral("20"));
    iva.Next();
    // 60.00 splits into 50.00 and 10.00 of tax, but code 2 counts only the tax, so the 50.00 lands
    // in ImponibileOmaggio and the net is 0.
    EXPECT_DOUBLE_EQ(F(iva, "Imposta"), 10.00);
    EXPECT_DOUBLE_EQ(F(iva, "ImponibileNetto"), 0);
    EXPECT_DOUBLE_EQ(F(iva, "ImponibileOmaggio"), 50.00);
    iva.Next();
    // An unknown code still keeps its row in the summary; only the looked-up description is null.
    EXPECT_TRUE(iva.FieldByName(QStringLiteral("Descrizione")).IsNull());
    EXPECT_DOUBLE_EQ(F(iva, "ImponibileOmaggio"), 0);

    db::Table &testata = *buffer.Table1;
    // 135 matches the gross 150 less the discounts of 10 and 5. Taking off the Cauzione of 15 as
    // well gives the 120 checked next.
    EXPECT_DOUBLE_EQ(F(testata, "Sconto"), 135.0);
    EXPECT_DOUBLE_EQ(F(testata, "ImponibileMeno"), 120.0);
    // The test stores only the Vettore code, so this number has to come from a lookup on that
    // code.
    EXPECT_EQ(testata.FieldByName(QStringLiteral("PartitaIvaVettore")).AsString(),
              QStringLiteral("01234567890"));
}

TEST_F(PrintBufferTest, PurchaseLinesPrintTheSupplierCode)
{
    // One article with two codes from the same supplier, told apart by ULTVAR, so the choice of
    // the latest one can be checked.
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (5, 'A5', 'Bulloni')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, ULTVAR) VALUES "
                        "(1, 5, 2, 'OLD-5', '2020-01-01')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, ULTVAR) VALUES "
                        "(2, 5, 2, 'NEW-5', '2024-01-01')"));
    // Codice 2 is the COD_FOR of both price list rows; with another value the header would not
    // lead to them.
    Testata({{"Codice", 2}});
    // The first line holds a code the supplier has, and it is kept although NEW-5 is more recent.
    // TYPED in the second is not in the list, so the latest code replaces it. The third has no
    // article and falls back to Interno.
    Riga({{"CodiceArticolo", 5}, {"Interno", "A5"}, {"Prodotto", "OLD-5"}, {"Descrizione", "Bulloni"}});
    Riga({{"CodiceArticolo", 5}, {"Interno", "A5"}, {"Prodotto", "TYPED"}, {"Descrizione", "Bulloni"}});
    Riga({{"CodiceArticolo", 0}, {"Interno", "X"}, {"Descrizione", "Senza articolo"}});

    // The subject decides which code is printed; the rows are the same ones the sales dialog reads
    // further down.
    auto dialogo = Dialogo([](TQRDialog &d) { d.SoggettoDocumento = QStringLiteral("Fornitori"); });
    db::Table &righe = *dialogo->Buffer().Table2;
    QStringList codici;
    for (righe.First(); !righe.Eof(); righe.Next())
        codici << righe.FieldByName(QStringLiteral("CodForn")).AsString();
    // The typed code when the supplier has it, else the one changed last, else the article's own.
    EXPECT_EQ(codici, (QStringList{QStringLiteral("OLD-5"), QStringLiteral("NEW-5"), QStringLiteral("X")}));

    // A sales document prints the article's own code.
    auto vendita = Dialogo([](TQRDialog &d) { d.SoggettoDocumento = QStringLiteral("Clienti"); });
    // Same first row as before, now with a customer as subject: A5 is expected, although Prodotto
    // holds OLD-5.
    vendita->Buffer().Table2->First();
    EXPECT_EQ(vendita->Buffer().Table2->FieldByName(QStringLiteral("CodForn")).AsString(),
              QStringLiteral("A5"));
}

} // namespace
} // namespace printtest
