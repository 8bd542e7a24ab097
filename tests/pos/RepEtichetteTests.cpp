// The label reports: each layout family's page text from its PDF, the label sheet's geometry,
// refused layouts and pictures, the catalogue from the article selection, and the label window's
// preview.

#include "support/Archivio.h"
#include "support/LayoutCheck.h"

#include "app/Commands.h"
#include "app/ReportRegistry.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"
#include "pos/ListaEtichette.h"
#include "pos/Programmi.h"
#include "pos/RepEtichette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Monday 14 December 2026.
const QDate kLunedi(2026, 12, 14);

// The text of prepared pages as pdftotext reads their PDF, blanks folded.
QString TestoPdf(const rep::PreparedReport &pagine)
{
    // The directory is removed on return and the PDF with it, so the text has to be read
    // completely before then.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("etichette.pdf"));
    rep::ExportPdf(pagine, pdf);
    QProcess pdftotext;
    // The final "-" sends the text to standard output. If the program cannot start, the result is
    // an empty string, and the callers' checks for expected words fail.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    // Folding turns line breaks into blanks as well, so an expected phrase can be found across
    // lines. The two ligature characters are spelt out again, otherwise "Caffe" and "Offerta"
    // could be missed when the PDF joins their letters.
    return QString::fromUtf8(pdftotext.readAllStandardOutput())
        .simplified()
        .replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB01), QStringLiteral("fi"));
}

// Sets up three articles whose prices and periods are known on 14 December 2026. Tests put them
// into a ListaEtichette, take a layout from Formato, and read the resulting report either as PDF
// text or as drawing operations.
class RepEtichetteTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // The symbol is part of the expected texts, such as "E 5,00" and "1 Pezzo E 10,00".
        Exec(QStringLiteral("UPDATE DIVISE SET SIMBOLO = 'E' WHERE DIV = 'EUR'"));
        Exec(QStringLiteral("UPDATE DIVISE SET SIMBOLO = '$' WHERE DIV = 'USD'"));
        // The second currency, in which the poster shows its large price when the previous price
        // is asked for.
        Setting(QStringLiteral("DIVISA2"), QStringLiteral("USD"));
        // 1000 GR make one KG, which gives the price per kilogram: article 104 holds 400 GR at
        // 2,00, so 2,00 / 400 × 1000 = 5,00, printed as "E 5,00" and "al KG".
        Exec(QStringLiteral(
            "INSERT INTO MISURE (cod_mis, ID_MIS, Rap_Mis, Rif_Mis) VALUES (1, 'GR', 1000, 'KG')"));
        Exec(QStringLiteral("INSERT INTO IMBALLI (Cod_Imb, Id_Imb) VALUES (1, 'CT')"));
        Exec(QStringLiteral("INSERT INTO RAEE (COD_ECR, ImportoIC) VALUES ('R1', 0.5)"));
        // 104: 2,00 in list 1, with its eco-contribution; 105: 3 for 2 at 10,00; 101: 4,00 instead
        // of 5,00 in list 2.
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, "
            "FORMATO, CONFEZIONE, COD_ECR, MARCA, NOTE) VALUES (104, '123456789', 'Caffe', 1, 1, "
            "1, 400, 12, 'R1', 'Acme', 'Tostato a legna')"));
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (105, 'B105', 'Sfuso', 1)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (104, 1, 0, 2)"));
        // Both periods contain 14 December, so the promotions of 105 and 101 are running on the
        // date the tests use.
        Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione, Motto) VALUES "
                            "(5, '2026-12-01', '2026-12-31', 'Natale', '')"));
        Exec(QStringLiteral("INSERT INTO CALENDARI (Cod_Per, Inizio, Fine, Promozione, Motto) VALUES "
                            "(6, '2026-12-10', '2026-12-20', 'Sconti', 'Sottocosto')"));
        // Three pieces with one free: the customer pays (3 − 1) × 10,00 = 20,00, and the discount
        // is 1 / 3, printed as "Sconto 33%".
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC, NxM, QntOmaggio) VALUES "
            "(105, 1, 5, 10, 3, 1)"));
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 2, 0, 5)"));
        // Same article and list as the row before, under period 6: the labels show 4,00 and, where
        // the previous price is asked for, "Invece di E 5,00".
        Exec(QStringLiteral(
            "INSERT INTO LISTCLI (Cod_Art, Listino, Cod_Per, PrezzoIC) VALUES (101, 2, 6, 4)"));
        // The picture has the 40 × 20 pixels that Formato declares for the logo.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        m_logo = m_cartella.filePath(QStringLiteral("logo.png"));
        // A fatal failure here keeps the test body from running, so no report is tried with a logo
        // that is not on disk.
        ASSERT_TRUE(logo.save(m_logo));
    }

    // A layout on an A4 page: 2 columns of 40 mm labels with 10 mm margins and a 5 mm gap.
    pos::FormatoEtichetta Formato(const QString &famiglia, int colonne = 2, double altezza = 40)
    {
        pos::FormatoEtichetta f;
        f.tipo = famiglia;
        // Type and family share one name here. Refused layouts are named in the error message, and
        // the tests look for that name.
        f.famiglia = famiglia;
        f.numeroColonne = colonne;
        f.altezzaEtichette = altezza;
        f.margineAlto = f.margineBasso = f.margineSinistro = f.margineDestro = 10;
        f.spazioColonne = 5;
        f.logo = m_logo;
        // The logo is measured in pixels while margins, gaps and heights are in millimetres; the
        // position test converts between the two.
        f.logoLarghezza = 40;
        f.logoAltezza = 20;
        f.variaColore = true;
        return f;
    }

    // Holds the logo file, so it has to last as long as the layouts that carry its path. The
    // fixture keeps it until the test is over.
    QTemporaryDir m_cartella;
    QString m_logo;
    // The last two numbers are the price lists, 1 and 2: 104 and 105 are priced here in the first
    // and 101 in the second, hence "L1" and "L2" on the tags.
    const pos::LayoutEtichetta m_layout{QStringLiteral("VUQ"), QStringLiteral("INTERNO"), 1, 2};
};

TEST_F(RepEtichetteTest, EachFamilyPrintsItsLabels)
{
    // The list works on the given day and not on today's date, so the promotions and the printed
    // day stay the same whenever the test runs.
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    // The second argument is the number of copies. Two of 104, one of 105 and one of 101 make four
    // labels from three rows.
    lista.Elabora(104, 2);
    lista.Elabora(105, 1);
    lista.Elabora(101, 1);
    // An EAN marked as deleted is in place before the label file is written; the labels expected
    // below still carry the article code 123456789.
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Id_For, TipoCodice, Eliminato) VALUES (1, 104, "
        "'2001234567893', 'EAN', 'S')"));
    lista.InviaAFile(m_layout, true); // the product labels print the label file

    // A case holds the texts that must appear in the PDF and those that must not, for one family
    // with one set of options.
    struct Caso {
        const char *famiglia;
        pos::OpzioniEtichette opzioni;
        QStringList presenti, assenti;
    };
    // The defaults print prices, leave out the previous price and skip no row.
    const pos::OpzioniEtichette normali;
    // In order: print prices, print the previous price, skip the rows in promotion.
    const pos::OpzioniEtichette precedente{true, true, false};
    // On the shelf tag "G348" is the day of the year: 334 days up to the end of November plus 14.
    // On the offer tags 105 shows the price of one piece and of three, 10,00 and 20,00.
    const QList<Caso> casi{
        {"Battente",
         normali,
         {"Caffe", "2,00", "E 5,00", "al KG", "Prezzo Comprensivo Eco-Contributo RAEE", "0,50", "E*", "G348",
          "L1", "Sfuso", "10,00", "Offerta Speciale", "Dado", "4,00", "Sottocosto", "L2"},
         {}},
        // Skipping the rows in promotion.
        {"Battente", {true, false, true}, {"Caffe"}, {"Sfuso", "Dado"}},
        // Without prices nothing is known to be out of promotion: every row is left out.
        {"Battente", {false, false, true}, {}, {"Caffe", "Sfuso", "Dado"}},
        {"Offerta",
         precedente,
         {"Offerta Speciale", "Dal 01/12/2026 al 31/12/2026", "Fino ad esaurimento scorte", "Sconto 33%",
          "1 Pezzo E 10,00", "3 Pezzi E 20,00", "Sottocosto", "Invece di E 5,00", "4,00",
          "Prezzo comprensivo Eco-contributo RAEE"},
         {"Sconto 0%"}},
        // Without the previous price: the price alone.
        {"Offerta", normali, {"Sfuso", "10,00", "Dado", "4,00"}, {"Sconto", "Invece di", "Pezzi", "20,00"}},
        // The poster's large place holds the price in the second currency: 10,00 / 0,8.
        {"Locandina", precedente, {"3 Pezzi E", "12,50", "1 Pezzo E 10,00", "Invece di E 5,00"}, {"20,00"}},
        {"FuoriBanco", normali, {"Caffe", "2,00", "Sfuso", "10,00"}, {}},
        {"Blister", normali, {"Caffe", "123456789", "EUR 2,00"}, {}},
        {"Note", normali, {"Acme - 123456789", "SCHEDA TECNICA", "Tostato a legna", "2,00", "Sfuso"}, {}},
        {"Etichetta", normali, {"Caffe", "Ns. 123456789", "Ref: 123456789", "Sfuso", "Ref: B105"}, {}},
        {"Catalogo", normali, {"123456789", "Caffe", "Tostato a legna", "B105", "Sfuso", "A101", "Dado"}, {}},
    };
    for (const Caso &caso : casi) {
        // Offers are tags a page wide.
        const QString famiglia = QString::fromLatin1(caso.famiglia);
        const bool offerta = famiglia == QLatin1String("Offerta") || famiglia == QLatin1String("Locandina");
        const pos::FormatoEtichetta formato = offerta ? Formato(famiglia, 1, 90) : Formato(famiglia);
        // A new owner for each round, declared before the report so that it is still there when
        // the report goes.
        QObject proprietario;
        const auto report =
            pos::CreaReportEtichette(&proprietario, formato, lista, m_layout, caso.opzioni, {});
        ASSERT_NE(report, nullptr) << caso.famiglia;
        const rep::PreparedReport pagine = rep::Prepare(report->QuickRep1);
        // When every row is skipped there may be no page to export. The text is then empty, which
        // satisfies a case that lists only absent words.
        const QString testo = pagine.PageCount() > 0 ? TestoPdf(pagine) : QString();
        for (const QString &atteso : caso.presenti)
            EXPECT_TRUE(testo.contains(atteso)) << caso.famiglia << ": " << atteso.toStdString() << "\n"
                                                << testo.toStdString();
        for (const QString &escluso : caso.assenti)
            EXPECT_FALSE(testo.contains(escluso)) << caso.famiglia << ": " << escluso.toStdString() << "\n"
                                                  << testo.toStdString();
    }
    // Two copies of the first row make two product labels; the catalogue lists each row once.
    QObject proprietario;
    auto etichette = pos::CreaReportEtichette(&proprietario, Formato(QStringLiteral("Etichetta")), lista,
                                              m_layout, normali, {});
    // Copies count for product labels: 104 was added with two, so its reference appears twice.
    EXPECT_EQ(TestoPdf(rep::Prepare(etichette->QuickRep1)).count(QStringLiteral("Ref: 123456789")), 2);
    auto catalogo = pos::CreaReportEtichette(&proprietario, Formato(QStringLiteral("Catalogo")), lista,
                                             m_layout, normali, {});
    EXPECT_EQ(TestoPdf(rep::Prepare(catalogo->QuickRep1)).count(QStringLiteral("Tostato a legna")), 1);
    // This family has no report. The answer is a null pointer and not an exception, so callers
    // have to test for it before they prepare pages.
    EXPECT_EQ(pos::CreaReportEtichette(&proprietario, Formato(QStringLiteral("Segnacolli")), lista, m_layout,
                                       normali, {}),
              nullptr);
}

// The stationery a new company prints on: a shelf tag with a nine-digit code and a price of four
// whole digits keeps every text whole and apart (code and week, price and reference), and so
// does the poster's large price.
TEST_F(RepEtichetteTest, LongCodesAndFourDigitPricesPrintWholeAndApart)
{
    // The amount is chosen for both currencies: 1234,40 prints as "1.234,40", and divided by the
    // rate of 0,8 it gives "1.543,00".
    Exec(QStringLiteral("UPDATE LISTCLI SET PREZZOIC = 1234.4 WHERE COD_ART = 104"));
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    lista.Elabora(104, 1);
    const pos::LayoutEtichetta interno{QStringLiteral("EAN"), QStringLiteral("INTERNO"), 1, 2};
    // Page size and label height are in millimetres. The poster is as tall as its page allows: 210
    // less two margins of 10 leaves 190.
    const struct {
        const char *famiglia;
        double larghezza, altezza;
        int colonne;
        double etichetta;
        bool precedente;
        QStringList attesi;
    } casi[] = {
        {"Battente", 210, 297, 2, 35, false, {"1.234,40", "123456789", "G348", "al KG"}},
        {"Locandina", 297, 210, 1, 190, false, {"1.234,40"}},
        {"Locandina", 297, 210, 1, 190, true, {"1.543,00"}},
    };
    for (const auto &caso : casi) {
        // Formato gives the common margins, gap and logo file; the page and logo sizes of this
        // stationery then replace its values.
        pos::FormatoEtichetta formato =
            Formato(QString::fromLatin1(caso.famiglia), caso.colonne, caso.etichetta);
        formato.larghezzaPagina = caso.larghezza;
        formato.altezzaPagina = caso.altezza;
        formato.logoLarghezza = 30;
        formato.logoAltezza = 20;
        QObject proprietario;
        const auto report = pos::CreaReportEtichette(&proprietario, formato, lista, interno,
                                                     {true, caso.precedente, false}, {});
        ASSERT_NE(report, nullptr) << caso.famiglia;
        const rep::PreparedReport pagine = rep::Prepare(report->QuickRep1);
        // Checks the geometry of the prepared pages, which a text search cannot do: an overlapped
        // text is still found in the PDF. Comparing with an empty list makes a failure print the
        // faults themselves.
        EXPECT_EQ(LayoutFaults(pagine), QStringList()) << caso.famiglia << " " << caso.precedente;
        const QString testo = TestoPdf(pagine);
        for (const QString &atteso : caso.attesi)
            EXPECT_TRUE(testo.contains(atteso)) << caso.famiglia << ": " << atteso.toStdString() << "\n"
                                                << testo.toStdString();
    }
}

// The poster's price in the second currency is the price divided as an amount and rounded to the
// cent halves away from zero: 2,01 / 1,2 = 1,675 prints 1,68, although the quotient of the two
// doubles lies just below the half.
TEST_F(RepEtichetteTest, ThePostersSecondCurrencyPriceRoundsItsHalfCentAwayFromZero)
{
    // Replaces the rate the other tests work with; the price set next is chosen so that the
    // quotient ends on a half cent.
    Exec(QStringLiteral("UPDATE DIVISE SET CAMBIO = 1.2 WHERE DIV = 'USD'"));
    Exec(QStringLiteral("UPDATE LISTCLI SET PREZZOIC = 2.01 WHERE COD_ART = 104"));
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    lista.Elabora(104, 1);
    pos::FormatoEtichetta formato = Formato(QStringLiteral("Locandina"), 1, 190);
    formato.larghezzaPagina = 297;
    formato.altezzaPagina = 210;
    QObject proprietario;
    // The previous price is switched on because that is what puts the second currency in the
    // poster's large place, even for 104, which has no promotion.
    const auto report =
        pos::CreaReportEtichette(&proprietario, formato, lista, m_layout, {true, true, false}, {});
    ASSERT_NE(report, nullptr);
    const QString testo = TestoPdf(rep::Prepare(report->QuickRep1));
    EXPECT_TRUE(testo.contains(QStringLiteral("1,68"))) << testo.toStdString();
    // Rules out the rounded-down amount anywhere on the poster, as the check before would pass
    // with both figures printed.
    EXPECT_FALSE(testo.contains(QStringLiteral("1,67"))) << testo.toStdString();
}

TEST_F(RepEtichetteTest, LabelOfTheSecondRowThirdColumnLiesAtMarginsPlusOffsets)
{
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    // Seven labels in three columns fill two rows and start a third: indexes 0 to 2, 3 to 5, and
    // 6. Index 5 is therefore the second row, third column.
    for (int i = 0; i < 7; ++i)
        lista.Elabora(104, 1, QString(), QStringLiteral("P%1").arg(i));
    pos::FormatoEtichetta formato = Formato(QStringLiteral("Battente"), 3, 30);
    // Left and top margins differ from each other and from the 10 mm on the other two sides, so a
    // mixed-up margin shows in the coordinates.
    formato.margineSinistro = 12;
    formato.margineAlto = 8;
    QObject proprietario;
    const auto report = pos::CreaReportEtichette(&proprietario, formato, lista, m_layout, {}, {});
    const rep::PreparedReport pagine = rep::Prepare(report->QuickRep1);
    ASSERT_EQ(pagine.PageCount(), 1);
    // The pointers refer to operations inside pagine, which must stay alive and unchanged while
    // they are used.
    std::vector<const rep::DrawOp *> descrizioni;
    for (const rep::DrawOp &op : pagine.pages[0].ops)
        if (op.kind == rep::OpKind::Text && op.text == QLatin1String("Caffe")) descrizioni.push_back(&op);
    // Fatal, because the checks below index the sixth and seventh entries.
    ASSERT_EQ(descrizioni.size(), 7u);
    // (210 - 12 - 10 - 2 × 5) / 3 = 59,33 mm a label; the description stands after the 40-pixel logo.
    const double larghezza = (210.0 - 12 - 10 - 2 * 5) / 3;
    // A pixel at 96 per inch is 25,4 / 96 = 0,2646 mm, so the logo takes 10,58 mm; with 2 mm of
    // space the text starts 12,58 mm into the label.
    const double dopoLogo = 40 * 0.2646 + 2;
    // 12 + 2 × (59,33 + 5) + 12,58 = 153,25 mm from the left edge: two labels with their gaps
    // precede the third column.
    EXPECT_NEAR(descrizioni[5]->x, 12 + 2 * (larghezza + 5) + dopoLogo, 0.01);
    // 8 + 30 + 1 = 39 mm: the top margin, one row of labels, and 1 mm inside the label.
    EXPECT_NEAR(descrizioni[5]->y, 8 + 30 + 1, 0.01);
    // The seventh label goes back to the first column, and its row starts two label heights below
    // the top margin.
    EXPECT_NEAR(descrizioni[6]->x, 12 + dopoLogo, 0.01);
    EXPECT_NEAR(descrizioni[6]->y, 8 + 2 * 30 + 1, 0.01);
}

TEST_F(RepEtichetteTest, LayoutsThatCannotHoldALabelAndMissingPicturesAreRefused)
{
    pos::ListaEtichette lista(*m_dati, kLunedi);
    lista.Svuota();
    lista.Elabora(104, 1);
    // Each case spoils one property of a layout that is otherwise accepted and names a part of the
    // message expected for it.
    struct Caso {
        const char *cosa;
        std::function<void(pos::FormatoEtichetta &)> cambia;
        const char *messaggio;
    };
    // The margins leave 210 − 150 − 60 − 5 = −5 mm for two columns. In the page case 10 + 280 + 10
    // = 300 mm exceeds the 297 of the sheet, though the label alone would fit.
    const QList<Caso> casi{
        {"colonne", [](auto &f) { f.numeroColonne = 0; }, "il numero di colonne è minore di 1"},
        {"altezza", [](auto &f) { f.altezzaEtichette = 0; }, "l'altezza delle etichette è nulla"},
        {"margini",
         [](auto &f) {
             f.margineSinistro = 150;
             f.margineDestro = 60;
         },
         "i margini e gli spazi superano la larghezza della pagina"},
        {"pagina", [](auto &f) { f.altezzaEtichette = 280; }, "i margini e l'etichetta superano l'altezza"},
        {"logo", [](auto &f) { f.logo = QStringLiteral("/nessuna/cartella/logo.bmp"); },
         "Impossibile caricare il logo \"/nessuna/cartella/logo.bmp\" del formato \"Battente\"."},
    };
    for (const Caso &caso : casi) {
        // Built anew each round, so the change of one case does not carry over into the next.
        pos::FormatoEtichetta formato = Formato(QStringLiteral("Battente"));
        caso.cambia(formato);
        QObject proprietario;
        try {
            pos::CreaReportEtichette(&proprietario, formato, lista, m_layout, {}, {});
            // Reached only if the layout was accepted. An exception other than db::Error is not
            // caught here and fails the test as well.
            ADD_FAILURE() << caso.cosa << ": accepted";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.messaggio)))
                << caso.cosa << ": " << e.Message().toStdString();
            // The message must also name the layout, so that the user knows which one to correct.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Battente"))) << caso.cosa;
        }
    }
    // A catalogue whose placeholder picture the settings name but cannot load.
    Setting(QStringLiteral("NONDISPONIBILE"), QStringLiteral("/nessuna/cartella/nd.png"));
    QObject proprietario;
    // The layout and its logo are those accepted elsewhere, which leaves the placeholder picture
    // as the only reason for a refusal.
    EXPECT_THROW(
        pos::CreaReportEtichette(&proprietario, Formato(QStringLiteral("Catalogo")), lista, m_layout, {}, {}),
        db::Error);
}

TEST_F(RepEtichetteTest, CatalogueFromTheArticleSelectionKeepsTheArticlesInStock)
{
    // The reports have to be registered before OpenReport is asked for number 151.
    pos::RegisterLabelReports();
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')"));
    // Code 2, because the fixture already uses code 1 for GR.
    Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (2, 'PZ')"));
    Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 2, COD_IMB = 1"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (Cod_Alt, Cod_Art, Id_For, TipoCodice) VALUES (1, 100, "
                        "'8001234567890', 'EAN')"));
    // Makes the catalogue show the EAN of the article, which is looked for in the text below.
    Setting(QStringLiteral("EANCATALOGO"), QStringLiteral("S"));
    Registra(Doc{.protocollo = 1,
                 .serieprima = 11,
                 .soggetto = QStringLiteral("Fornitori"),
                 .codSub = 20,
                 .numDoc = 1});
    // A purchase of 10 gives article 100 its stock; serieprima ties the movement to the document
    // registered just before.
    Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 10});
    TSListini selezione(nullptr, TSListini::Proprietario::Main);
    selezione.RadioButton21->setChecked(true); // "Catalogo Prodotti"
    selezione.MaskEdit4->setText(QStringLiteral("3"));
    // Turns the choices made in the form into the query, so it comes after them; the report code
    // is read only afterwards.
    selezione.PreparaQuery();
    ASSERT_EQ(selezione.CodiceReport(), 151);

    // Opens the registered report with the selection form as its owner. Each call opens it again,
    // so it follows the state of the form at that moment.
    const auto stampa = [&] {
        app::ReportContext context;
        context.owner = &selezione;
        const app::ReportJob job = app::OpenReport(151, context);
        // Without a report the text is empty, and the checks for the expected articles then fail
        // instead of dereferencing a null pointer.
        return job.report ? TestoPdf(rep::Prepare(*job.report)) : QString();
    };
    // The box is ticked after PreparaQuery and no second call follows, so the choice has to reach
    // the report without one.
    selezione.CheckBox1->setChecked(true); // "Solo articoli con giacenza": only 100 has stock
    const QString conGiacenza = stampa();
    EXPECT_TRUE(conGiacenza.contains(QStringLiteral("Vite"))) << conGiacenza.toStdString();
    EXPECT_TRUE(conGiacenza.contains(QStringLiteral("8001234567890"))) << conGiacenza.toStdString();
    EXPECT_FALSE(conGiacenza.contains(QStringLiteral("Dado"))) << conGiacenza.toStdString();
    selezione.CheckBox1->setChecked(false);
    selezione.PreparaQuery();
    const QString tutti = stampa();
    // With the filter off both articles come back, which shows that "Dado" was missing because of
    // its stock and not for want of data.
    EXPECT_TRUE(tutti.contains(QStringLiteral("Vite")) && tutti.contains(QStringLiteral("Dado")))
        << tutti.toStdString();
}

TEST_F(RepEtichetteTest, TheWindowPreviewsPrintsLabelsAndStopsOnAMissingLogo)
{
    // The window is found through the command registry, so its form has to be registered before
    // the look-up.
    pos::RegisterPosForms();
    // Five columns of 20 mm labels between margins of 5 mm: (297 − 10) / 20 gives 14 rows, or 70
    // labels a page, so the four labels below need only one.
    Exec(QStringLiteral(
             "INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE, TipoCodice, "
             "LarghezzaPagina, AltezzaPagina, NumeroColonne, AltezzaEtichette, MargineAlto, "
             "MargineBasso, MargineSinistro, MargineDestro, SpazioColonne, Logo, LogoLarghezza, "
             "LogoAltezza) VALUES ('Adesivi', 'Etichetta', 1, 2, 'VUQ', 'INTERNO', 210, 297, 5, 20, "
             "5, 5, 5, 5, 2, ?, 40, 20)"),
         {m_logo});
    Exec(QStringLiteral(
        "INSERT INTO FORMATI (Tipo, FAMIGLIA, Listino1, LISTINO2, TIPOBARRE, LarghezzaPagina, "
        "AltezzaPagina, NumeroColonne, AltezzaEtichette, Logo, LogoLarghezza, LogoAltezza) VALUES "
        "('Scaffale', 'Battente', 1, 2, 'EAN', 210, 297, 2, 30, '/nessuna/cartella/logo.bmp', 40, "
        "20)"));
    Exec(QStringLiteral("INSERT INTO FORMATI (Tipo, FAMIGLIA) VALUES ('Colli', 'Segnacolli')"));
    // Names the layout the window starts with; the first two prints below use it without touching
    // "&Tipo".
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Adesivi"));
    const app::FormCommand *comando =
        app::CommandRegistry::Instance().Find(app::Command::FrontaliniEtichette);
    ASSERT_NE(comando, nullptr);
    // The guarded pointer becomes null when the window is destroyed, which the last check waits
    // for.
    QPointer<pos::TFBattenti> form = static_cast<pos::TFBattenti *>(comando->create(nullptr));
    form->show();
    // The window must be on screen before simulated clicks and keys are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->Elabora(104, 3);
    form->Elabora(105, 1);

    // "Ante&prima" of product labels: the label file first, its count said, then the preview.
    {
        // Script and driver live in a block of their own for each step, so the messages and forms
        // counted belong to that step alone.
        ui::DialogScript script;
        ui::ModalDriver driver;
        int pagine = 0;
        // Set before the click, because the preview is modal and has to be answered while the
        // click is still being handled.
        driver.Expect<rep::Preview>([&](rep::Preview &preview) { pagine = preview.PageCount(); });
        QTest::mouseClick(form->ButtonAnteprima, Qt::LeftButton);
        EXPECT_TRUE(driver.Errors().isEmpty());
        EXPECT_EQ(pagine, 1);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Le informazioni sono state salvate per un totale di 4 etichette."));
        // Copies become separate rows in the label file: the three of 104 are three records with
        // the same code.
        EXPECT_EQ(m_dati->Database3
                      ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Label WHERE Interno = "
                                                   "'123456789'"))
                      .toInt(),
                  3);
        EXPECT_FALSE(form->isMinimized());
    }

    // "&Stampa" prints the same labels without a preview, the label file written again.
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        std::vector<int> stampe;
        // Takes the place of the printer and notes the pages of each print, so the check below
        // proves one print of one page.
        form->Stampante = [&](const rep::PreparedReport &pagine) { stampe.push_back(pagine.PageCount()); };
        QTest::mouseClick(form->ButtonStampa, Qt::LeftButton);
        EXPECT_EQ(stampe, std::vector<int>{1});
        EXPECT_TRUE(driver.ShownForms().isEmpty());
        EXPECT_EQ(script.Shown().size(), 1u);
        // Still four and not eight: the second run replaces the label file and does not add to it.
        EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Label")).toInt(), 4);
    }

    // The shelf-tag layout chosen in "&Tipo" has no logo: the message names the file, nothing prints,
    // and the window is back.
    form->ComboTipo->setFocus();
    QTest::keyClicks(form->ComboTipo, QStringLiteral("Scaffale"));
    ASSERT_EQ(form->ComboTipo->currentText(), QStringLiteral("Scaffale"));
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        QTest::mouseClick(form->ButtonAnteprima, Qt::LeftButton);
        EXPECT_TRUE(driver.ShownForms().isEmpty());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_TRUE(script.Last().text.contains(QStringLiteral("/nessuna/cartella/logo.bmp")))
            << script.Last().text.toStdString();
        // The window must not stay minimised after a failure, or the user would be left without
        // it.
        EXPECT_FALSE(form->isMinimized());
    }

    // "Segnacolli" prints nothing and says nothing.
    QTest::keyClick(form->ComboTipo, Qt::Key_Up);
    // One step up reaches "Colli" because the list is in alphabetical order: Adesivi, Colli,
    // Scaffale. A new layout that sorts between the last two would break this step.
    ASSERT_EQ(form->ComboTipo->currentText(), QStringLiteral("Colli"));
    {
        ui::DialogScript script;
        ui::ModalDriver driver;
        QTest::mouseClick(form->ButtonAnteprima, Qt::LeftButton);
        EXPECT_TRUE(driver.ShownForms().isEmpty());
        EXPECT_TRUE(script.Shown().empty());
    }
    QTest::mouseClick(form->ButtonEsci, Qt::LeftButton);
    // The window may be destroyed only after the click has returned, so the test waits for the
    // pointer to become null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
}

TEST_F(RepEtichetteTest, LayoutsAreEditedRegisteredAndUndoneInTheWindow)
{
    pos::RegisterPosForms();
    Exec(QStringLiteral(
        "INSERT INTO FORMATI (Tipo, FAMIGLIA, NumeroColonne, LogoLarghezza, LogoAltezza, Logo) "
        "VALUES ('Adesivi', 'Etichetta', 5, 40, 20, 'vecchio.bmp')"));
    Exec(QStringLiteral("INSERT INTO FORMATI (Tipo, FAMIGLIA, NumeroColonne) VALUES ('Schede', 'Note', 2)"));
    // Reads the column count from the database and not from the window, so it tells what has been
    // registered from what has only been typed.
    const auto colonne = [this](const char *tipo) {
        return Value(QStringLiteral("SELECT NumeroColonne FROM FORMATI WHERE Tipo = ?"),
                     {QString::fromLatin1(tipo)})
            .toInt();
    };
    QPointer<pos::TFBattenti> form = static_cast<pos::TFBattenti *>(
        app::CommandRegistry::Instance().Find(app::Command::FrontaliniEtichette)->create(nullptr));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTabBar *tabs = form->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QListWidget *lista = form->ListaLayout;
    // The click goes to the viewport because item rectangles are given in its coordinates. Item 0
    // is "Adesivi" and item 1 "Schede", which the checks on EditTipo confirm before anything is
    // edited.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(0)).center());
    ASSERT_EQ(form->EditTipo->text(), QStringLiteral("Adesivi"));
    EXPECT_FALSE(form->ButtonCarattere->isVisible()); // the font only for technical sheets

    // Three columns, the logo 5 pixels wider and another file, then "&Registra".
    form->EditColonne->selectAll();
    // The text was selected first, so the key replaces the 5 instead of being added to it.
    QTest::keyClicks(form->EditColonne, QStringLiteral("3"));
    form->SpinLogoLarghezza->setFocus();
    QTest::keyClick(form->SpinLogoLarghezza, Qt::Key_Up);
    {
        ui::DialogScript script;
        // The answer is queued before the click, since the dialog opens and closes while the click
        // is handled.
        script.Type(m_logo);
        QTest::mouseClick(form->ButtonLogo, Qt::LeftButton);
    }
    EXPECT_EQ(colonne("Adesivi"), 5); // nothing committed yet
    QTest::mouseClick(form->ButtonRegistra, Qt::LeftButton);
    EXPECT_EQ(colonne("Adesivi"), 3);
    // One press of the up key adds a step of 5 to the stored width: 40 becomes 45.
    EXPECT_EQ(Value(QStringLiteral("SELECT LogoLarghezza FROM FORMATI WHERE Tipo = 'Adesivi'")).toInt(), 45);
    EXPECT_EQ(Value(QStringLiteral("SELECT Logo FROM FORMATI WHERE Tipo = 'Adesivi'")).toString(), m_logo);

    // "&Annulla" puts the row back as registered.
    form->EditColonne->selectAll();
    QTest::keyClicks(form->EditColonne, QStringLiteral("7"));
    QTest::mouseClick(form->ButtonAnnulla, Qt::LeftButton);
    // The value returns to 3, the last one registered, and not to the 5 the window was opened
    // with.
    EXPECT_EQ(form->EditColonne->text(), QStringLiteral("3"));

    // The technical sheet shows "Ca&rattere"; "&Esci" leaves an edit unsaved.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(1)).center());
    ASSERT_EQ(form->EditTipo->text(), QStringLiteral("Schede"));
    EXPECT_TRUE(form->ButtonCarattere->isVisible());
    form->EditColonne->selectAll();
    QTest::keyClicks(form->EditColonne, QStringLiteral("4"));
    QTest::mouseClick(form->ButtonEsci, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    // Read after the window is gone, so a write made while closing would show here. The typed 4 is
    // dropped and the stored 2 stays.
    EXPECT_EQ(colonne("Schede"), 2);
    EXPECT_EQ(colonne("Adesivi"), 3);
}

} // namespace
} // namespace test
