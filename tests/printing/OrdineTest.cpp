// The order layout (code 50) printed from the document buffer: pages with "** Segue **" and the
// real page count, description-only lines, net prices, the code column and the PDF export.
#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {
namespace {

// Baseline model with counts, prices and transport switched on. The net price and code column
// tests copy it and insert one more column, so a change here also moves their expected text and
// the stored three-page file.
const QVariantMap kModelloOrdine = {
    {"DESCRIZIONE", "Ordine"}, {"STAMPACONTEGGI", "S"}, {"STAMPAPREZZI", "S"}, {"STAMPATRASPORTO", "S"}};

// The part of a text from its page `pagina`'s separator to the next one.
QString Pagina(const QString &testo, int pagina)
{
    // The " di" after the number keeps page 1 from matching the separator of a page 10.
    const int da = testo.indexOf(QStringLiteral("--- pagina %1 di").arg(pagina));
    const int a = testo.indexOf(QStringLiteral("--- pagina %1 di").arg(pagina + 1));
    // The last page has no following separator, so mid() gets -1 and runs to the end of the text.
    // A page that is not there gives an empty string, which makes the positive checks on it fail.
    return da < 0 ? QString() : testo.mid(da, a < 0 ? -1 : a - da);
}

// Each test stores a model under the code that the header names in Documento, writes the order
// into the working tables with Ordine(), and only then prints it with Stampa().
class OrdineTest : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        // SetUp runs before each test, so the guard skips the registration once code 50 is
        // present.
        if (!app::IsRegistered(50)) printing::RegisterReports();
        SetSetting(QStringLiteral("Divisa2"), QStringLiteral("USD"));
    }

    // An order of `righe` lines of 2 x 6 at 10.00 with discounts 10 and 5 (102.60 each) for the
    // customer Rossi Mario on model `modello`.
    void Ordine(int righe, const QString &modello = QStringLiteral("ORD"), const QVariantMap &testata = {})
    {
        const QVariantMap t =
            Unione(Unione(TestataRossi(), TotaliScontati(righe)), {{"Documento", modello},
                                                                   {"Tipo", "Ordine"},
                                                                   {"Numero", 12},
                                                                   {"Serie", "B"},
                                                                   {"Data", QDate(2026, 5, 4)},
                                                                   {"DestinazioneMerce", "Magazzino Rossi"},
                                                                   {"DestinazioneCitta", "Chieri"},
                                                                   {"TrasportoMezzo", "Mittente"},
                                                                   {"Note", "Consegna al mattino"}});
        // The caller's fields are merged last, over the defaults built above.
        Testata(Unione(t, testata));
        // Prodotto gets a code of its own, PRD1 for the first line, so that the code column test
        // can tell it from the internal code ART1.
        for (int i = 1; i <= righe; ++i)
            Riga(Unione(RigaScontata(i), {{"Prodotto", QStringLiteral("PRD%1").arg(i)}}));
        // The VAT summary must agree with the lines: for 90 of them it is 102.60 x 90 = 9,234.00,
        // the amount the three-page test looks for on its last page.
        RigaIva(1, 102.60 * righe);
    }

    // Opens a dialog on the rows already written and returns the text of report 50. The page count
    // goes to `pagine` when the caller passes a pointer.
    QString Stampa(int *pagine = nullptr, const std::function<void(TQRDialog &)> &contesto = {})
    {
        auto dialogo = Dialogo([&](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.SoggettoDocumento = QStringLiteral("Clienti");
            d.DescrizionePagamento = QStringLiteral("Rimessa diretta");
            d.DescrizioneDivisa = QStringLiteral("Euro");
            d.NomeAgente = QStringLiteral("Neri Luca");
            d.SerieVisibile = true;
            // Runs after the defaults so that a test can replace them, as the code column test
            // does with SoggettoDocumento. The check matters because calling an empty
            // std::function throws.
            if (contesto) contesto(d);
        });
        return Pagine(*dialogo, 50, pagine);
    }
};

TEST_F(OrdineTest, ThreePagesCarryTheRunningFootersAndTheRealPageCount)
{
    Modello(QStringLiteral("ORD"), kModelloOrdine);
    Ordine(90);
    int pagine = 0;
    const QString testo = Stampa(&pagine);
    // Fatal on purpose: the loop below is written for exactly three pages.
    ASSERT_EQ(pagine, 3) << testo.toStdString();
    // The stored file pins the whole layout; the loop after it states the rules that must still
    // hold if that file is ever regenerated.
    ConfrontaConFile(testo, QStringLiteral("ordine_tre_pagine.txt"));
    for (int p = 1; p <= 3; ++p) {
        const QString pagina = Pagina(testo, p);
        // The total stands on page 1 already, so it has to be known before the first page is
        // finished. Page number and total are separate cells, hence the tab: page 2 reads "2",
        // tab, "di 3".
        EXPECT_TRUE(pagina.contains(QStringLiteral("%1\tdi 3").arg(p))) << p;
        // Comparing with p < 3 checks both sides, the caption on pages 1 and 2 and its absence on
        // page 3.
        EXPECT_EQ(pagina.contains(QStringLiteral("** Segue **")), p < 3) << p;
        // Totals (9.234,00 gross) and the transport only on the last page.
        EXPECT_EQ(pagina.contains(QStringLiteral("9.234,00")), p == 3) << p;
        EXPECT_EQ(pagina.contains(QStringLiteral("Mittente")), p == 3) << p;
        // Notes, agent and deposit print on every page.
        EXPECT_TRUE(pagina.contains(QStringLiteral("Consegna al mattino"))) << p;
        EXPECT_TRUE(pagina.contains(QStringLiteral("Neri Luca"))) << p;
        EXPECT_TRUE(pagina.contains(QStringLiteral("Magazzino Rossi"))) << p;
    }
}

TEST_F(OrdineTest, DescriptionOnlyLinePrintsItsWholeTextAndNothingElse)
{
    Modello(QStringLiteral("ORD"), kModelloOrdine);
    Ordine(1);
    const QString lunga =
        QStringLiteral("Nota di consegna: scaricare sul retro, avvisando il magazziniere il giorno prima");
    // No packages, price or VAT code are given, which is what makes this a description-only line.
    Riga({{"Descrizione", lunga}, {"Interno", "NOTA"}, {"Rigo", 2}});
    const QString testo = Stampa();
    // Start and end of the text are looked up separately, because a long description can be broken
    // over several printed rows.
    EXPECT_TRUE(testo.contains(QStringLiteral("Nota di consegna"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("il giorno prima"))) << testo.toStdString();
    // Only the priced line shows quantity, price and VAT code; the code column always prints.
    EXPECT_EQ(testo.count(QStringLiteral("12,00")), 1) << testo.toStdString();
    // The tab and the newline tie the 20 to a cell that closes its row, so digits inside an amount
    // are not counted.
    EXPECT_EQ(testo.count(QStringLiteral("\t20\n")), 1);
    EXPECT_TRUE(testo.contains(QStringLiteral("NOTA\tNota di consegna")));
}

TEST_F(OrdineTest, NetPricesReplaceUnitPriceAndDiscounts)
{
    // 10.00 less 10 % is 9.00, less 5 % is 8.55; with 20 % VAT that becomes 10.26. The discounts
    // are expected only while the unit price is still the gross one.
    const struct {
        const char *netti;
        bool ivaCompresa;
        const char *prezzo;
        bool sconti;
    } casi[] = {{"N", false, "10,00", true}, {"S", false, "8,55", false}, {"S", true, "10,26", false}};
    for (const auto &caso : casi) {
        // One database serves the whole loop, so the rows and the model of the previous case go
        // first. A leftover line could otherwise be the ART1 row picked out below.
        Svuota(0);
        Svuota(1);
        Exec(QStringLiteral("DELETE FROM MODELLI"));
        QVariantMap modello = kModelloOrdine;
        modello.insert(QStringLiteral("PREZZINETTI"), QLatin1String(caso.netti));
        Modello(QStringLiteral("ORD"), modello);
        Ordine(1);
        const QString testo = Stampa(nullptr, [&](TQRDialog &d) { d.PrezziIvaCompresa = caso.ivaCompresa; });
        // If no row matches, value(0) yields an empty string and the price check fails with a
        // message instead of reading past the list.
        const QString riga = testo.split(QLatin1Char('\n')).filter(QStringLiteral("ART1\t")).value(0);
        EXPECT_TRUE(riga.contains(QLatin1String(caso.prezzo))) << caso.netti << ": " << riga.toStdString();
        // Both discounts are matched as neighbouring cells, since 10,00 alone is also the unit
        // price.
        EXPECT_EQ(riga.contains(QStringLiteral("\t10,00\t5,00\t")), caso.sconti) << riga.toStdString();
    }
}

TEST_F(OrdineTest, CodeColumnFollowsTheModel)
{
    // The expected text shows which cell opens the line. For "Codice Gruppo" the newline before
    // the description proves that no code precedes it.
    const struct {
        const char *stampaCodice, *soggetto, *atteso;
    } casi[] = {{"", "Clienti", "ART1\t"},
                {"Codice Interno", "Clienti", "ART1\t"},
                {"Codice Prodotto", "Clienti", "PRD1\t"},
                {"Codice EAN", "Clienti", "ART1\t"}, // no bar code: the internal code
                {"Codice Gruppo", "Clienti", "\nArticolo 1\t"}};
    for (const auto &caso : casi) {
        Svuota(0);
        Svuota(1);
        Exec(QStringLiteral("DELETE FROM MODELLI"));
        QVariantMap modello = kModelloOrdine;
        modello.insert(QStringLiteral("STAMPACODICE"), QLatin1String(caso.stampaCodice));
        Modello(QStringLiteral("ORD"), modello);
        Ordine(1);
        const QString testo =
            Stampa(nullptr, [&](TQRDialog &d) { d.SoggettoDocumento = QLatin1String(caso.soggetto); });
        EXPECT_TRUE(testo.contains(QLatin1String(caso.atteso))) << caso.stampaCodice << "\n"
                                                                << testo.toStdString();
    }
}

TEST_F(OrdineTest, ModelSwitchesAndContext)
{
    // Without StampaConteggi: no payment text, no amounts, no totals; StampaPrezzi alone keeps
    // the unit price. With TotaliQuantita the packs columns go.
    Modello(QStringLiteral("ORD"), {{"STAMPAPREZZI", "S"}, {"TOTALIQUANTITA", "S"}});
    Ordine(1, QStringLiteral("ORD"));
    const QString testo = Stampa(nullptr, [](TQRDialog &d) { d.ProForma = true; });
    EXPECT_FALSE(testo.contains(QStringLiteral("Rimessa diretta"))) << testo.toStdString();
    // 102,60 is the amount of the single line before VAT and 123,12 the same with 20 % added, so
    // neither may show up in the line or in the totals.
    EXPECT_FALSE(testo.contains(QStringLiteral("102,60")));
    EXPECT_FALSE(testo.contains(QStringLiteral("123,12")));
    EXPECT_TRUE(testo.contains(QStringLiteral("10,00")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Confezione")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Pro Forma")));
    // The destination only with Coda or StampaTrasporto.
    EXPECT_FALSE(testo.contains(QStringLiteral("Magazzino Rossi")));
}

TEST_F(OrdineTest, ExemptionNoteOnlyWithVatIncludedPrices)
{
    Modello(QStringLiteral("ORD"), kModelloOrdine);
    Ordine(1);
    RigaIva(3, 50.0);
    // The validity date is today's, because a fixed date would make the test fail once it had
    // passed. COD_IVA 3 is the code of the summary row added above.
    Exec(QStringLiteral("UPDATE CLIENTI SET COD_IVA = 3, INTENTO = '7/B', VALIDITA = ? WHERE COD_CLI = 1"),
         {QDateTime(QDate::currentDate(), QTime(0, 0))});
    // Only the dialog context changes between the two passes, so the same rows are printed twice
    // without being cleared.
    for (bool ivaCompresa : {false, true}) {
        const QString testo = Stampa(nullptr, [&](TQRDialog &d) { d.PrezziIvaCompresa = ivaCompresa; });
        EXPECT_EQ(testo.contains(QStringLiteral("Non imponibile art. 8 Lettera d'intento 7/B")), ivaCompresa)
            << ivaCompresa << "\n"
            << testo.toStdString();
    }
}

TEST_F(OrdineTest, ExportedPdfReadsBack)
{
    Modello(QStringLiteral("ORD"), kModelloOrdine);
    Ordine(2);
    auto dialogo = Dialogo([](TQRDialog &d) { d.IntestatarioDocumento = QStringLiteral("Rossi Mario"); });
    // Done by hand instead of through Stampa(), because the test needs the job itself. The report
    // code must be set before Inizializzazione(), which prepares the job for it.
    dialogo->CodiceReport = 50;
    dialogo->Inizializzazione();
    // The report is dereferenced below, so a missing one has to stop the test here.
    ASSERT_NE(dialogo->Job().report, nullptr);
    // Number 12 and series B join into "12B", and the date is printed day first; the second entry
    // is the name set on the dialog.
    EXPECT_EQ(dialogo->Job().description,
              (QStringList{QStringLiteral("Ordine nr. 12B del 04/05/2026"), QStringLiteral("Rossi Mario")}));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("ordine.pdf"));
    rep::ExportPdf(rep::Prepare(*dialogo->Job().report), pdf);
    QProcess pdftotext;
    // Needs pdftotext on the search path; the final "-" sends the text to standard output. If the
    // program cannot start, the wait below returns false and the test fails.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // 246,24 is two lines of 102.60 plus 20 % VAT. The accented caption is why both the output and
    // the expected text are decoded as UTF-8.
    for (const char *atteso :
         {"Rossi Mario", "Articolo 2", "246,24", "Totale Documento", "di 1", "Quantità Totale"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

} // namespace
} // namespace printtest
