// The price lists printed from the article-selection dialog, on a small company.

#include "support/Archivio.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "warehouse/RepDistribuzione.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/Warehouse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// The page text of a report as pdftotext reads its PDF, blank lines dropped and spaces folded.
QString Stampato(int codice, QObject *owner, int promozione = 0, int seriePrima = 0)
{
    app::ReportContext context;
    context.owner = owner;
    context.codicePromozione = promozione;
    context.seriePrimaDocumento = seriePrima;
    const app::ReportJob job = app::OpenReport(codice, context);
    // The empty text makes a search for an expected word fail, but it would satisfy a check that a
    // word is absent. Tests that look for absent words should therefore also look for one that is
    // present.
    if (job.report == nullptr) return {};
    return TestoStampato(rep::Prepare(*job.report));
}

// Fixture around the article-selection dialog: the tests set its options, and the reports receive
// the dialog as their owner. The articles differ by design: 100 has price and stock, 101 has stock
// but a zero price, 102 has a price but no stock.
class ListiniTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
        Exec(QStringLiteral(
            "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')"));
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
        // There is no WHERE: each department gets the 22% rate, and the next statement gives each
        // article cartons of 4. The expected rows of all the price lists depend on these values.
        Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, CONFEZIONE = 4, SUBIMBALLO = 0"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET DESCRIZ2 = 'inox', MARCA = 'Acme' WHERE COD_ART = 100"));
        // The price with VAT is the net price by 1.22: 10 gives 12.2 and, for article 102, 5 gives
        // 6.1.
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (100, 1, 12.2, 10)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (101, 1, 0, 0)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (102, 1, 6.1, 5)"));
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .numDoc = 1});
        // The movements carry the serieprima of the document above, 11, which the agents' list
        // later uses to find its lines.
        Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 10});
        Registra(
            Mov{.seriemag = 2, .serieprima = 11, .codArt = 101, .idMag = QStringLiteral("ACQ"), .colli = 3});
        warehouse::RegisterWarehouseReports();
        m_selezione = std::make_unique<TSListini>(nullptr, TSListini::Proprietario::Main);
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture is taken down; left to the member's own
        // destruction, it would go after.
        m_selezione.reset();
        ArchivioTest::TearDown();
    }
    QString Stampa(int codice)
    {
        // Run again before each print, so that the report follows the options as they stand now
        // and not those of an earlier print in the same test.
        m_selezione->PreparaQuery();
        return Stampato(codice, m_selezione.get());
    }
    std::unique_ptr<TSListini> m_selezione;
};

TEST_F(ListiniTest, ArticoliMagazzinoPrintsStockPackagesAndTheChosenListPrice)
{
    TSListini &s = *m_selezione;
    s.RadioButton5->setChecked(true);
    s.MaskEdit1->setText(QStringLiteral("1"));
    // By default a null price or a null stock leaves the article out.
    const QString scelti = Stampa(79);
    // The article row reads: price 10,00, VAT 22, stock 10, full cartons 2 (10 / 4, the half
    // carton dropped), brand, carton type and carton size 4.
    for (const char *atteso : {"Ferramenta Rossi", "Anagrafica Articoli",
                               "Listino EUR Descrizione articolo Codice Iva Giacenza confez. Marca B Imballo",
                               "10,00 Vite inox A100 22 10 2 Acme CT 4"})
        EXPECT_TRUE(scelti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << scelti.toStdString();
    // Dado is left out for its zero price although it has stock, Escluso for its missing stock
    // although it has a price.
    for (const char *escluso : {"Dado", "Escluso", "Trasporto"})
        EXPECT_FALSE(scelti.contains(QString::fromUtf8(escluso))) << escluso;

    // The stock by batch under an article that keeps batches, with the traced expiry.
    Dettaglio(1, QStringLiteral("LOT1"), QString(), 6);
    // The two batches, 6 and 4, add up to the 10 pieces of the movement. Only LOT1 gets a row in
    // LOTTI, so LOT2 must print without an expiry date.
    Dettaglio(1, QStringLiteral("LOT2"), QString(), 4);
    Exec(QStringLiteral("INSERT INTO LOTTI (CODICEARTICOLO, NUMEROLOTTO, SCADENZA) VALUES (100, 'LOT1', "
                        "'2027-03-31')"));
    Setting(QStringLiteral("TRACCIABILITA"), QStringLiteral("S"));
    s.CheckBox15->setChecked(true);
    const QString lotti = Stampa(79);
    // The line breaks are part of the expected text: the batches have to follow directly under
    // their article.
    for (const char *atteso : {"10,00 Vite inox A100 22 10 2 Acme CT 4\nLOT1 6 31/03/2027\nLOT2 4"})
        EXPECT_TRUE(lotti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << lotti.toStdString();
    s.CheckBox15->setChecked(false);

    // Every article, each under its department on a page of its own; the code shown is the
    // internal one when the article has no code of the kind chosen.
    s.CheckBox1->setChecked(false);
    // This option keeps zero prices out; with it off, Dado comes in at 0,00.
    s.CheckBox11->setChecked(false);
    s.RadioButton9->setChecked(true);
    s.RadioButton13->setChecked(true);
    // Only article 100 gets an EAN code, so the same print shows both cases: 8001234567890 for it
    // and the internal code A101 for Dado.
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (9, 100, "
                        "'8001234567890', 'EAN')"));
    app::ReportContext context;
    context.owner = m_selezione.get();
    s.PreparaQuery();
    const app::ReportJob job = app::OpenReport(79, context);
    // The report is opened here rather than through Stampa because the pages are examined one at a
    // time; without a report there is nothing to prepare, hence the ASSERT.
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    ASSERT_EQ(pagine.PageCount(), 2); // 103 has no row in list 1
    EXPECT_TRUE(rep::PageText(pagine.pages[0]).contains(QStringLiteral("Escluso")));
    const QString ferramenta = rep::PageText(pagine.pages[1]);
    EXPECT_TRUE(ferramenta.contains(QStringLiteral("8001234567890"))) << ferramenta.toStdString();
    EXPECT_TRUE(ferramenta.contains(QStringLiteral("Ferramenta"))) << ferramenta.toStdString();
    EXPECT_TRUE(ferramenta.contains(QStringLiteral("A101"))) << ferramenta.toStdString();

    // Without the stock column the title is the price list's and no stock prints.
    s.CheckBox16->setChecked(true);
    s.CheckBox8->setChecked(false);
    const QString listino = Stampa(79);
    // The options set above still hold, which is why the EAN code prints for Vite and Dado appears
    // with 0,00.
    for (const char *atteso :
         {"Listino Prezzi", "Listino EUR Descrizione articolo Codice Iva Marca B Imballo",
          "10,00 Vite inox 8001234567890 22 Acme CT 4", "0,00 Dado A101 22 CT 4"})
        EXPECT_TRUE(listino.contains(QString::fromUtf8(atteso))) << atteso << "\n" << listino.toStdString();
    EXPECT_FALSE(listino.contains(QStringLiteral("Giacenza")));
}

// With every column the options add (both prices, goods on order, the inventory box or the
// packages), the register still fits its page and keeps its titles apart.
TEST_F(ListiniTest, ArticoliMagazzinoFitsThePageWithEveryColumn)
{
    TSListini &s = *m_selezione;
    s.RadioButton17->setChecked(true);
    s.MaskEdit1->setText(QStringLiteral("1"));
    s.CheckBox9->setChecked(true);
    s.CheckBox13->setChecked(true);
    // The inventory box and the packages are alternatives, so each gets its own print with the
    // other columns unchanged.
    for (const bool inventario : {false, true}) {
        s.CheckBox6->setChecked(inventario);
        s.PreparaQuery();
        app::ReportContext context;
        context.owner = m_selezione.get();
        const app::ReportJob job = app::OpenReport(79, context);
        ASSERT_NE(job.report, nullptr);
        const QStringList faults = LayoutFaults(*job.report);
        EXPECT_TRUE(faults.isEmpty()) << inventario << "\n" << faults.join(u'\n').toStdString();
        // A page with nothing on it would have no layout faults either, so the article must also
        // be there.
        EXPECT_TRUE(TestoStampato(rep::Prepare(*job.report)).contains(QStringLiteral("Vite inox")));
    }
}

TEST(NettiListino, PurchaseAndSalesNetPrices)
{
    using warehouse::RigaAcquisto, warehouse::RigaVendita;
    // The rows are filled by position: price, two percent discounts, money discount, minimum
    // order, free pieces, expenses percent. First case: 100 less 10% and 5% is 85.50, less 1.50 is
    // 84, plus 2% is 85.68. Second: 10 paid at 100 and 12 received, 1000 / 12. Third: (60 - 6) x 3
    // / 4 = 40.50; taking the 6 off after the free piece would give 39.
    const struct {
        const char *caso;
        RigaAcquisto riga;
        double netto;
    } acquisti[] = {
        {"no minimum nor free goods: discounts, money discount, expenses", {100, 10, 5, 1.5, 0, 0, 2}, 85.68},
        {"free goods spread over the minimum order", {100, 0, 0, 0, 10, 2, 0}, 1000.0 / 12},
        {"money discount before the free goods", {60, 0, 0, 6, 3, 1, 0}, 40.5},
    };
    // The tolerance is there because results such as 1000 / 12 have no exact binary value.
    for (const auto &c : acquisti)
        EXPECT_NEAR(warehouse::NettoAcquisto(c.riga), c.netto, 1e-9) << c.caso;
    // By position: price, two percent discounts, money discount, pieces paid, pieces free. The
    // money discount counts once for the group: 20 less 10% is 18, three of them 54, less 3 is 51,
    // over 4 pieces 12.75. With a group of one, 10 less 20% and 50% is 4, less 1 is 3. With a
    // group of 0 it is not applied and the price stays 10.
    const struct {
        const char *caso;
        RigaVendita riga;
        double netto;
    } vendite[] = {
        {"no group: the money discount is ignored", {10, 0, 0, 5, 0, 0}, 10},
        {"three paid and one free carry the money discount once", {20, 10, 0, 3, 3, 1}, 12.75},
        {"one piece, no free goods", {10, 20, 50, 1, 1, 0}, 3},
    };
    for (const auto &c : vendite)
        EXPECT_NEAR(warehouse::NettoVendita(c.riga), c.netto, 1e-9) << c.caso;
}

TEST_F(ListiniTest, ListinoArticoliPrintsPurchaseAndSalesRowsUnderEachArticle)
{
    // Same figures as the first purchase case of the net price test, so the printed net must be
    // 85,68.
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, DIVISA, PREZZOIE, "
        "SCONTO1, SCONTO2, SCONTOSOLDIIE, LOTTOMIN, QNTOMAGGIO, SPESE) VALUES (1, 100, 20, 'VF100', "
        "'<Standard>', 'EUR', 100, 10, 5, 1.5, 0, 0, 2)"));
    // A second code for the same article and supplier, with its price in another currency; it
    // prints only when every code is asked for.
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, DIVISA, PREZZOIE) "
        "VALUES (2, 100, 20, '8001234567890', 'EAN', 'USD', 50)"));
    // Same figures as the sales case of three paid and one free, so list 2 must print a net of
    // 12,75.
    Exec(
        QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIE, SCONTO1, NXM, QNTOMAGGIO, VALOREIE) "
                       "VALUES (100, 2, 20, 10, 3, 1, 3)"));
    TSListini &s = *m_selezione;
    s.RadioButton1->setChecked(true);
    const QString testo = Stampa(48);
    // In the article row 4,00 is the carton size, 10,00 the stock and 2,50 the stock in cartons:
    // here 10 / 4 keeps its fraction, unlike in the article register. Below it come the purchase
    // row and one sales row for each list.
    for (const char *atteso :
         {"Listino Prezzi", "Divisa EUR", "Vite A100 4,00 Iva 22% 10,00 2,50 PZ",
          "100,00 VF100 Verdi Srl 10,00 5,00 0,00 1,50 0,00 2,00 85,68",
          "1 10,00 0,00 0,00 0,00 0,00 0 1,00 10,00", "2 20,00 10,00 0,00 1,00 3,00 0 3,00 12,75"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // The mark-up of the net price over the last purchase cost (10 a piece): (10 - 10) / 10 and
    // (12,75 - 10) / 10.
    s.CheckBox5->setChecked(true);
    const QString ricarica = Stampa(48);
    // The mark-up follows the net price: list 1 sells at cost, and its zero prints as ",00"; list
    // 2 gives 2,75 over 10, so 27,50.
    for (const char *atteso : {"Ric.%", "0,00 0 1,00 10,00 ,00", "3,00 0 3,00 12,75 27,50"})
        EXPECT_TRUE(ricarica.contains(QString::fromUtf8(atteso))) << atteso << "\n" << ricarica.toStdString();
    s.CheckBox5->setChecked(false);

    // With advanced lists a sales row prints under the purchase row it belongs to.
    Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QStringLiteral("S"));
    // COD_ALT 1 ties the list 2 row to the purchase row VF100. The list 1 row gets no such link
    // and therefore must not print in this mode.
    Exec(QStringLiteral("UPDATE LISTCLI SET COD_ALT = 1 WHERE COD_ART = 100 AND LISTINO = 2"));
    const QString avanzata = Stampa(48);
    // The line break in the expected text checks that the sales row comes straight after the net
    // price of its purchase row.
    EXPECT_TRUE(avanzata.contains(QStringLiteral("85,68\n2 20,00 10,00 0,00 1,00 3,00 0 3,00 12,75")))
        << avanzata.toStdString();
    EXPECT_FALSE(avanzata.contains(QStringLiteral("1 10,00 0,00"))) << avanzata.toStdString();
    // Put back to 'N' so that the prints below do not run with advanced lists.
    Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QStringLiteral("N"));

    // Only the product and group codes print, unless every code is asked for; 102 has no stock.
    EXPECT_FALSE(testo.contains(QStringLiteral("8001234567890")));
    // These two checks look at the first print, made before the options were changed.
    EXPECT_FALSE(testo.contains(QStringLiteral("Escluso")));
    s.CheckBox2->setChecked(true);
    // Articles without stock are let in, which brings Escluso with 0,00 in stock and 0,00 cartons.
    s.CheckBox1->setChecked(false);
    // This choice leaves the sales rows out, so the net price 12,75 of list 2 must be gone.
    s.RadioButton2->setChecked(true);
    const QString codici = Stampa(48);
    // The 50 dollars of the EAN row print as 40,00 in a list headed in euro, which is 1.25 dollars
    // to the euro.
    for (const char *atteso : {"40,00 8001234567890 Verdi Srl", "Escluso A102 4,00 Iva 22% 0,00 0,00 PZ"})
        EXPECT_TRUE(codici.contains(QString::fromUtf8(atteso))) << atteso << "\n" << codici.toStdString();
    EXPECT_FALSE(codici.contains(QStringLiteral("12,75")));

    // Prices with VAT as the workstation shows purchase prices; "Record corrente" prints the
    // first article of the list only.
    Profile(QStringLiteral("AcqConIva"), true);
    // VAT goes on the amounts, not on the percentages: 100 becomes 122,00 and the money discount
    // 1.50 becomes 1,83. The net is 122 less 10% and 5%, less 1.83, plus 2%: 104,53, the same as
    // 85.68 x 1.22.
    const QString conIva = Stampa(48);
    EXPECT_TRUE(
        conIva.contains(QStringLiteral("122,00 VF100 Verdi Srl 10,00 5,00 0,00 1,83 0,00 2,00 104,53")))
        << conIva.toStdString();
    s.CheckBox3->setChecked(true);
    const QString corrente = Stampa(48);
    EXPECT_TRUE(corrente.contains(QStringLiteral("Dado A101"))) << corrente.toStdString();
    EXPECT_FALSE(corrente.contains(QStringLiteral("Vite"))) << corrente.toStdString();

    // Without the stock column every stock counts as 0: "Solo articoli con giacenza" prints none.
    s.CheckBox3->setChecked(false);
    // The single-article option is off again, so the empty print can only come from the stock
    // filter working without its column.
    s.CheckBox1->setChecked(true);
    s.CheckBox8->setChecked(false);
    const QString nessuno = Stampa(48);
    for (const char *articolo : {"Vite", "Dado", "Escluso"})
        EXPECT_FALSE(nessuno.contains(QString::fromLatin1(articolo))) << articolo << nessuno.toStdString();
}

TEST_F(ListiniTest, VenditaDoppioComparesTwoListsAndTheirStandingPrices)
{
    // The promotion runs from yesterday to tomorrow, so it is in force on whatever day the test
    // runs.
    const QDate oggi = QDate::currentDate();
    Exec(QStringLiteral(
             "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (7, 'Autunno', ?, ?)"),
         {QDateTime(oggi.addDays(-1), QTime()), QDateTime(oggi.addDays(1), QTime())});
    // Article 100 now has two rows in list 1, the standing price 10 and this one of 9, told apart
    // by COD_PER.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, PREZZOIC, PREZZOIE) VALUES (100, 1, 7, 10.98, 9)"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (100, 2, 9.76, 8)"));
    TSListini &s = *m_selezione;
    s.RadioButton16->setChecked(true);
    // The first field names the list printed in the last column, the second the one printed in
    // front of the description.
    s.MaskEdit2->setText(QStringLiteral("1"));
    s.MaskEdit3->setText(QStringLiteral("2"));
    // Today list 1 is in promotion; a second list without a price leaves 101 and 102 out.
    const QString oggiTesto = Stampa(93);
    // List 2 gives 8,00 on the left and list 1 gives 9,00 on the right, its promotional price
    // instead of the standing 10,00; between them are VAT 22, carton size 4,00 and stock 10,00.
    for (const char *atteso : {"Listino Vendita Iva Esclusa",
                               "Listino 2 EUR Descrizione articolo Codice Iva% Pz.xCt Giacenza Listino 1 EUR",
                               "8,00 Vite A100 22 4,00 10,00 9,00"})
        EXPECT_TRUE(oggiTesto.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                   << oggiTesto.toStdString();
    EXPECT_FALSE(oggiTesto.contains(QStringLiteral("Dado")));

    // Both standing prices, their difference, and the zero prices printed with no difference.
    s.CheckBox18->setChecked(true);
    s.CheckBox19->setChecked(true);
    s.CheckBox14->setChecked(true);
    s.CheckBox11->setChecked(false);
    const QString normale = Stampa(93);
    // List 1 is back to its standing 10,00, and the difference is measured on it: (10 - 8) / 10 =
    // 20,00. Dado has no price to divide by, so its row goes from the code straight to the carton
    // size, with no difference.
    for (const char *atteso :
         {"Codice % Pz.xCt", "8,00 Vite A100 20,00 4,00 10,00 10,00", "0,00 Dado A101 4,00 3,00 0,00"})
        EXPECT_TRUE(normale.contains(QString::fromUtf8(atteso))) << atteso << "\n" << normale.toStdString();
}

TEST_F(ListiniTest, ListinoAgentiPrintsTheDocumentLinesInTheAgentsLists)
{
    // Only article 100 gets a price in list 3; Dado is left without a row there, and its missing
    // price prints as 0,00 like the zero one of list 1.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, PREZZOIE) VALUES (100, 3, 9.76, 8)"));
    Setting(QStringLiteral("LISTINOAGENTE1"), 1);
    // The middle list is set to 0 to check that the lists on either side of it still print, next
    // to each other.
    Setting(QStringLiteral("LISTINOAGENTE2"), 0);
    Setting(QStringLiteral("LISTINOAGENTE3"), 3);
    QObject owner;
    // The owner is a plain object, not the selection dialog: the articles come from the document
    // given as 11, whose two movements are Vite and Dado.
    const QString testo = Stampato(121, &owner, 0, 11);
    for (const char *atteso :
         {"Listino Vendita Iva Esclusa", "Descrizione articolo Codice Iva% Marca Listino 1 EUR",
          "Listino 3 EUR", "Vite inox A100 22 Acme 10,00 8,00", "Dado A101 22 0,00 0,00"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // The lines print in their order, a list left at 0 has no column.
    EXPECT_LT(testo.indexOf(QStringLiteral("Vite")), testo.indexOf(QStringLiteral("Dado")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Listino 0")));
}

TEST_F(ListiniTest, PromozioniPrintsOnePagePerListAndPromotion)
{
    Exec(QStringLiteral(
        "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE, SELLINIZIO, SELLFINE) VALUES "
        "(7, 'Autunno', '2026-10-01', '2026-10-31', '2026-09-01', '2026-09-15')"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES "
                        "(8, 'Natale', '2026-12-01', '2026-12-24')"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET TIPOLOCANDINA = 'A4' WHERE COD_ART = 100"));
    // Four rows on three pairs of list and promotion: two articles share the first pair. The
    // standing prices from SetUp have no COD_PER and add no page.
    for (const char *riga : {"(100, 1, 7, 9.5, 'rosso')", "(101, 1, 7, 1.25, NULL)", "(100, 2, 7, 9, NULL)",
                             "(102, 1, 8, 4, NULL)"})
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, PREZZOIC, NOTE) VALUES ") +
             QString::fromLatin1(riga));
    QObject owner;
    app::ReportContext context;
    context.owner = &owner;
    const app::ReportJob tutte = app::OpenReport(122, context);
    ASSERT_NE(tutte.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*tutte.report);
    // The page count must hold before the pages are read by index.
    ASSERT_EQ(pagine.PageCount(), 3);
    const QString prima = rep::PageText(pagine.pages[0]);
    for (const char *atteso :
         {"Elenco Articoli in Promozione", "Autunno", "Sell In", "01/09/2026", "15/09/2026", "Sell Out",
          "01/10/2026", "31/10/2026", "A100", "9,50", "rosso", "A4", "A101", "1,25"})
        EXPECT_TRUE(prima.contains(QString::fromUtf8(atteso))) << atteso << "\n" << prima.toStdString();
    // Pages go by list first and then by promotion: list 1 with Autunno, list 1 with Natale, then
    // list 2 with Autunno and its 9,00.
    EXPECT_TRUE(rep::PageText(pagine.pages[1]).contains(QStringLiteral("Natale")));
    EXPECT_TRUE(rep::PageText(pagine.pages[2]).contains(QStringLiteral("9,00")));

    // A promotion code restricts the print to that promotion; without one, as above, all of them
    // print.
    const QString una = Stampato(122, &owner, 8);
    EXPECT_TRUE(una.contains(QStringLiteral("A102 Escluso 4,00"))) << una.toStdString();
    EXPECT_FALSE(una.contains(QStringLiteral("Autunno")));
}

TEST_F(ListiniTest, ListinoAcquistoPrintsLastCostAndSalesPriceOrOnlyArticlesWithoutCost)
{
    TSListini &s = *m_selezione;
    s.RadioButton18->setChecked(true);
    // No "Battente" format and no list typed: list 1.
    const QString listino = Stampa(98);
    // Each row has the sales price in front and, after the unit, the last purchase cost with four
    // decimals and the stock. Dado stays in despite its sales price of 0,00, since here the stock
    // decides.
    for (const char *atteso :
         {"Listino Acquisto", "Iva Esclusa",
          "Vendita EUR Descrizione articolo Codice Iva% Imballo Um Acquisto EUR Giacenza",
          "10,00 Vite inox A100 22 4 PZ 10,0000 10,00", "0,00 Dado A101 22 4 PZ 10,0000 3,00"})
        EXPECT_TRUE(listino.contains(QString::fromUtf8(atteso))) << atteso << "\n" << listino.toStdString();
    EXPECT_FALSE(listino.contains(QStringLiteral("Escluso"))) << "no stock";

    // Without cost: neither a sales price nor a purchase, whatever the stock.
    s.CheckBox10->setChecked(true);
    const QString senzaCosto = Stampa(98);
    EXPECT_TRUE(senzaCosto.contains(QStringLiteral("Trasporto"))) << senzaCosto.toStdString();
    // Vite and Dado have been bought, and Escluso, though never bought, has a sales price of 5 in
    // list 1; any one of the two is enough to leave an article out.
    for (const char *escluso : {"Vite", "Dado", "Escluso"})
        EXPECT_FALSE(senzaCosto.contains(QString::fromLatin1(escluso))) << escluso;

    // The "Battente" format names the sales list; a negative one is list 1.
    Exec(QStringLiteral("INSERT INTO FORMATI (TIPO, FAMIGLIA, LISTINO1) VALUES ('B', 'Battente', '-2')"));
    // The typed list is 3, yet the result is 1 and then 4: once the format exists its list wins
    // over the typed one, and the typed one is not a fallback for a negative value.
    EXPECT_EQ(warehouse::ListinoAcquisti(*m_dati->Database2, QStringLiteral("3")), 1);
    Exec(QStringLiteral("UPDATE FORMATI SET LISTINO1 = '4'"));
    EXPECT_EQ(warehouse::ListinoAcquisti(*m_dati->Database2, QStringLiteral("3")), 4);
}

TEST_F(ListiniTest, ListinoDistribuzioneShowsUnitPriceAndPallet)
{
    // One KG is 1000 of the units in which FORMATO is given, so the 500 set below for Vite is half
    // a kilo.
    Exec(QStringLiteral("UPDATE MISURE SET RAP_MIS = 1000, RIF_MIS = 'KG'"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET FORMATO = 500, CTSTRATO = 8, NRSTRATI = 5, ALTEZZA = 120 "
                        "WHERE COD_ART = 100"));
    // A format of 0 gives nothing to divide the price by: the row of Dado must show KG with no
    // price per kilo after it.
    Exec(QStringLiteral("UPDATE ARTICOLI SET FORMATO = 0 WHERE COD_ART = 101"));
    TSListini &s = *m_selezione;
    s.RadioButton5->setChecked(true);
    s.CheckBox17->setChecked(true);
    s.MaskEdit1->setText(QStringLiteral("1"));
    s.CheckBox11->setChecked(false);
    // Checks that the options above lead the dialog itself to this report, because Stampa opens
    // whatever number it is given.
    ASSERT_EQ(s.CodiceReport(), 156);
    const QString testo = Stampa(156);
    // 10,00 for 500 g: 20,00 a kilo; 8 cartons a layer, 5 layers: 40 a pallet.
    for (const char *atteso :
         {"Listino prezzi", "Divisa: EUR", "Pallet", "ct.pall.", "h.cm",
          "A100 Vite 500 PZ 10,00 KG 20,00 4 22 CT 8 5 40 120", "A101 Dado 0 PZ 0,00 KG 4 22 CT"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();

    // The code of the kind chosen prints whole, a 13-digit EAN as much as an internal code, and a
    // description wider than its column goes on in a second line.
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (9, 100, "
                        "'8001234567890', 'EAN')"));
    // The longer text has to go over to a second line. Its last word is therefore looked for
    // separately below, as it no longer follows the rest.
    Exec(QStringLiteral(
        "UPDATE ARTICOLI SET DESCRIZ = 'Vite autofilettante testa svasata' WHERE COD_ART = 100"));
    s.RadioButton13->setChecked(true);
    s.PreparaQuery();
    app::ReportContext context;
    context.owner = m_selezione.get();
    const app::ReportJob job = app::OpenReport(156, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    // The layout is checked on the prepared pages, where the long code and the wrapped description
    // have taken their real space.
    EXPECT_TRUE(LayoutFaults(pagine).isEmpty()) << LayoutFaults(pagine).join(u'\n').toStdString();
    const QString stampato = TestoStampato(pagine);
    for (const char *atteso : {"8001234567890 Vite autofilettante", "svasata"})
        EXPECT_TRUE(stampato.contains(QString::fromUtf8(atteso))) << atteso << "\n" << stampato.toStdString();
}

TEST_F(ListiniTest, GiacenzaReteShowsTheFirstFiveOperationalDepots)
{
    // Depot 2 becomes administrative, and five more are added below. That makes six operational
    // depots, 1 and 3 to 7, one more than the report has columns for.
    Exec(QStringLiteral("UPDATE DEPOSITI SET AMMINISTRATIVO = 'S' WHERE NUM_MAG = 2"));
    for (int n = 3; n <= 7; ++n)
        Exec(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (?, ?)"),
             {n, QStringLiteral("Sede%1").arg(n)});
    // Puts stock in one of the added depots, so that it is not only the main one that has goods.
    Registra(
        Mov{.seriemag = 3, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 2, .magazzino = 4});
    EXPECT_EQ(warehouse::DepositiRete(*m_dati->Database2).size(), 5);
    TSListini &s = *m_selezione;
    s.RadioButton22->setChecked(true);
    ASSERT_EQ(s.CodiceReport(), 157);
    const QString testo = Stampa(157);
    // The headings show that the gap left by depot 2 is closed: Sede3 comes right after Sede, and
    // the fifth column is Sede6.
    for (const char *atteso : {"Giacenza Sedi", "Sede Sede3 Sede4 Sede5 Sede6", "Vite inox"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Filiale"))) << "administrative";
    EXPECT_FALSE(testo.contains(QStringLiteral("Sede7"))) << "a sixth depot";
}

// "&Conferma" of the shown dialog as the user prints: the list chosen with the mouse, the print
// manager set to a PDF file with the keyboard, and the file's text.
TEST_F(ListiniTest, ConfermaPrintsTheChosenListThroughThePrintManager)
{
    TSListini &s = *m_selezione;
    s.show();
    // Focus and key events need a window that is really on screen, so the test goes no further
    // until it is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    s.RadioButton18->setFocus();
    QTest::keyClick(s.RadioButton18, Qt::Key_Space);
    ASSERT_TRUE(s.RadioButton18->isChecked());
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("acquisto.pdf"));
    ui::DialogScript script;
    // The path is the answer to type when the print manager asks for the file.
    script.Type(pdf);
    ui::ModalDriver driver;
    // The expected dialog is announced before the click, because the modal print manager opens
    // while the click is being handled and the test cannot step in from outside.
    driver.Expect<TQRDialog>(StampaSuPdf);
    QTest::mouseClick(s.Button1, Qt::LeftButton);
    // Nothing pending means that the print manager did appear and was answered; otherwise a
    // missing file would be harder to explain.
    EXPECT_EQ(driver.Pending(), 0);
    const QString testo = TestoPdf(pdf).simplified();
    EXPECT_TRUE(testo.contains(QStringLiteral("Listino Acquisto"))) << testo.toStdString();
    // The cost with four decimals shows that the chosen purchase list was printed, with its rows
    // and not just its title.
    EXPECT_TRUE(testo.contains(QStringLiteral("10,0000"))) << testo.toStdString();
}

} // namespace
} // namespace test
