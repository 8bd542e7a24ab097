// The service invoice (code 62) printed from the document buffer: the service text, the VAT
// and due-date slots, the partner identifier, the countervalue caption and the exemption note.
#include "DocumentFixture.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace printtest {
namespace {

// The service has no line rows: its text and amount live in the header. Tests write that header
// with Prestazione(), add VAT rows and due dates where they need them, then print report 62.
class PrestazioneTest : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        if (!app::IsRegistered(62)) printing::RegisterReports();
        // The code must stay equal to the Documento value in Prestazione(), which is how the
        // header names its model.
        Modello(QStringLiteral("PRE"), {{"DESCRIZIONE", "Prestazione"}});
    }

    // Writes a header whose amounts agree with each other: 500.00 plus 20 % VAT of 100.00 makes
    // 600.00, all still to be paid. CodiceFiscale is always filled in, so a test can tell when the
    // layout leaves it out.
    void Prestazione(const QVariantMap &testata = {})
    {
        const QVariantMap t =
            Unione(TestataRossi(),
                   {{"Documento", "PRE"},
                    {"Tipo", "Fattura"},
                    {"Numero", 7},
                    {"Data", QDate(2026, 3, 2)},
                    {"CodiceFiscale", "RSSMRA70A01L219X"},
                    {"Memo", "Manutenzione impianto elettrico del capannone, sostituzione dei quadri di "
                             "distribuzione e verifica degli interruttori differenziali in tutti i reparti"},
                    {"ImponibilePrestazione", 500.0},
                    {"AliquotaPrestazione", 1},
                    {"Imponibile", 500.0},
                    {"Imposta", 100.0},
                    {"Totale", 600.0},
                    {"DaPagare", 600.0}});
        // Merged last so that a test can replace a default. The pre-printed model test relies on
        // this to swap the PRE model for its own.
        Testata(Unione(t, testata));
    }

    QString Stampa(const std::function<void(TQRDialog &)> &contesto = {})
    {
        auto dialogo = Dialogo([&](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.SoggettoDocumento = QStringLiteral("Clienti");
            d.DescrizionePagamento = QStringLiteral("Rimessa diretta");
            d.DescrizioneDivisa = QStringLiteral("Euro");
            // Applied after the defaults, so the callback can change them. IvaSospesaVisibile is
            // not set here, and tests that need it turn it on themselves.
            if (contesto) contesto(d);
        });
        return Pagine(*dialogo, 62);
    }
};

TEST_F(PrestazioneTest, PrintsTheServiceAndOnlyFiveVatRowsAndFourDueDates)
{
    // Six codes for five slots, each with its own description and summary row, so the text tells
    // which one was dropped. They are written in ascending order, which makes code 9 the sixth.
    for (int codice = 4; codice <= 9; ++codice)
        Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (?, ?, ?, 10)"),
             {codice, QStringLiteral("C%1").arg(codice), QStringLiteral("Aliquota %1").arg(codice)});
    Prestazione();
    for (int codice = 4; codice <= 9; ++codice)
        RigaIva(codice, codice * 10.0);
    // Five due dates for four slots: April to July fill them, and 15 August is the one that must
    // not appear.
    for (int mese = 4; mese <= 8; ++mese)
        Scadenza(QDate(2026, mese, 15), 120.0);
    const QString testo = Stampa();
    EXPECT_TRUE(testo.contains(QStringLiteral("Manutenzione impianto elettrico"))) << testo.toStdString();
    // These are the last words of the long service text, so finding them shows that the wrapped
    // text was not cut short.
    EXPECT_TRUE(testo.contains(QStringLiteral("differenziali in tutti i reparti"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("500,00")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Rossi Mario")));
    for (int k = 4; k <= 8; ++k)
        EXPECT_TRUE(testo.contains(QStringLiteral("Aliquota %1").arg(k))) << k;
    EXPECT_FALSE(testo.contains(QStringLiteral("Aliquota 9")));
    EXPECT_TRUE(testo.contains(QStringLiteral("15/07/2026")));
    EXPECT_FALSE(testo.contains(QStringLiteral("15/08/2026")));
    // The payment text waits for IvaSospesaVisibile.
    EXPECT_FALSE(testo.contains(QStringLiteral("Rimessa diretta")));
}

// The footer as a clerk reads it: the due dates apart from their amounts, and the discounts
// under their captions.
TEST_F(PrestazioneTest, DueDatesAndDiscountsPrintApartUnderTheirCaptions)
{
    // The figures hang together: 10 % of 1,234.50 is 123.45, leaving 1,111.05, and 2 % of that is
    // 22.22. All five differ, so a value under the wrong caption changes the row checked below.
    Prestazione({{"Lordo", 1234.5}, {"Sc1", 10.0}, {"ScMerce", 123.45}, {"Sc2", 2.0}, {"ScCassa", 22.22}});
    RigaIva(1, 1089.0);
    // The first amount is longer than the others and carries a thousands separator, the case most
    // likely to run into the date next to it.
    for (const auto &[data, importo] :
         {std::pair{QDate(2027, 1, 16), 12753.08}, std::pair{QDate(2027, 2, 15), 753.07},
          std::pair{QDate(2027, 3, 17), 753.07}, std::pair{QDate(2027, 4, 16), 753.07}})
        Scadenza(data, importo);
    auto dialogo = Dialogo([](TQRDialog &d) {
        d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
        d.SoggettoDocumento = QStringLiteral("Clienti");
    });
    // Prepared here and not through Stampa(), because both the layout check and the text
    // extraction work on the prepared pages. The code has to be set before Inizializzazione().
    dialogo->CodiceReport = 62;
    dialogo->Inizializzazione();
    ASSERT_NE(dialogo->Job().report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*dialogo->Job().report);
    EXPECT_EQ(test::LayoutFaults(pagine), QStringList());
    const QString testo = test::TestoStampato(pagine);
    // Due dates print two to a row, each followed by its amount. The single string for the
    // discounts checks their order as well as their values.
    for (const QString &atteso : {QStringLiteral("16/01/2027 12.753,08 15/02/2027 753,07"),
                                  QStringLiteral("17/03/2027 753,07 16/04/2027 753,07"),
                                  QStringLiteral("1.234,50 10,00 123,45 2,00 22,22")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
}

TEST_F(PrestazioneTest, WithoutVatNumberPrintsTheFiscalCode)
{
    // Only the VAT number varies. The header holds a fiscal code in both cases, so the first one
    // proves that it stays hidden while a VAT number exists.
    const struct {
        const char *partitaIva;
        bool codiceFiscale;
    } casi[] = {{"11122233344", false}, {"", true}};
    for (const auto &caso : casi) {
        // Removes the header of the previous case before a new one is written; this test adds no
        // other rows.
        Svuota(0);
        Prestazione({{"PartitaIva", QString::fromLatin1(caso.partitaIva)}});
        const QString testo = Stampa();
        EXPECT_EQ(testo.contains(QStringLiteral("Codice Fiscale")), caso.codiceFiscale) << caso.partitaIva;
        EXPECT_EQ(testo.contains(QStringLiteral("RSSMRA70A01L219X")), caso.codiceFiscale) << caso.partitaIva;
    }
}

TEST_F(PrestazioneTest, CountervalueCaptionNamesTheOtherCurrency)
{
    // The two settings form the pair of currencies. The caption must name whichever of them the
    // document does not use: a EUR document shows USD and the reverse.
    SetSetting(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    SetSetting(QStringLiteral("Divisa2"), QStringLiteral("USD"));
    SetProfile(QStringLiteral("PrezzoDivisa2"), true);
    const struct {
        const char *divisa, *attesa;
    } casi[] = {{"EUR", "Controvalore in USD"}, {"USD", "Controvalore in EUR"}};
    for (const auto &caso : casi) {
        Svuota(0);
        Prestazione({{"Divisa", QString::fromLatin1(caso.divisa)}});
        EXPECT_TRUE(Stampa().contains(QLatin1String(caso.attesa))) << caso.divisa;
    }
}

TEST_F(PrestazioneTest, DeclarationOfIntentOnlyWhileValidAndOnlyForCustomers)
{
    Prestazione();
    RigaIva(3, 50.0);
    // The declaration still counts on its last day, offset 0, and no longer on the day after,
    // offset -1. The third case keeps the valid date and changes only the subject.
    const struct {
        int giorni;
        const char *soggetto;
        bool nota;
    } casi[] = {{0, "Clienti", true}, {-1, "Clienti", false}, {0, "Fornitori", false}};
    for (const auto &caso : casi) {
        // Offsets are taken from the current date so that the cases do not age. The header stays
        // the same throughout; only the customer record and the dialog context change.
        Exec(QStringLiteral(
                 "UPDATE CLIENTI SET COD_IVA = 3, INTENTO = '12/A', VALIDITA = ? WHERE COD_CLI = 1"),
             {QDateTime(QDate::currentDate().addDays(caso.giorni), QTime(0, 0))});
        const QString testo = Stampa([&](TQRDialog &d) {
            // Switched on in each case, so the outcome depends only on the date and the subject.
            d.IvaSospesaVisibile = true;
            d.SoggettoDocumento = QLatin1String(caso.soggetto);
        });
        EXPECT_EQ(testo.contains(QStringLiteral("Lettera d'intento 12/A")), caso.nota)
            << caso.giorni << " " << caso.soggetto << "\n"
            << testo.toStdString();
    }
}

TEST_F(PrestazioneTest, PrePrintedModelDropsTheCompanyHeading)
{
    SetSetting(QStringLiteral("User_Name"), QStringLiteral("Impianti Verdi srl"));
    for (const char *testa : {"S", "N"}) {
        // Each pass gets a model code of its own, PS and PN, so the two models can stand side by
        // side and only the header needs clearing.
        const QString codice = QStringLiteral("P") + QLatin1String(testa);
        Modello(codice, {{"DESCRIZIONE", "Prestazione"}, {"TESTAMODELLO", testa}});
        Svuota(0);
        Prestazione({{"Documento", codice}});
        // The heading is expected with "S" and must be gone with "N".
        EXPECT_EQ(Stampa().contains(QStringLiteral("Impianti Verdi srl")),
                  QLatin1String(testa) != QLatin1String("N"))
            << testa;
    }
}

} // namespace
} // namespace printtest
