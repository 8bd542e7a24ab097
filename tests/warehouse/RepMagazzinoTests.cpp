// The warehouse reports of deposits, deposit containers and package labels, on a small company,
// read from their PDF.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/RProvvigioni.h"
#include "masterdata/Articoli.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/EtichetteColli.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "warehouse/RepSchedaCliente.h"
#include "warehouse/RepVenditeAgenti.h"
#include "warehouse/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Prints warehouse, agent and customer reports and compares their text with the rows posted just
// before. The usual path runs from Stampa through Prepara, which opens a report by its number with
// a new print manager, to this function, which exports the pages and reads them back as plain
// lines. Choices such as period and detail are not passed along that path: the tests set them on
// the shared m_imposta form, so they must be in place before the report is opened. Some tests
// build the report object themselves, or check prepared pages without a PDF.
QString TestoPdf(const rep::PreparedReport &pagine)
{
    // The folder and the PDF in it go away on return, so the text has to be read in full before
    // then.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("report.pdf"));
    rep::ExportPdf(pagine, pdf);
    QProcess pdftotext;
    // With -layout the cells of a printed row stay on one text line, and the final dash sends the
    // text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    QStringList righe;
    // Blank lines are dropped and runs of spaces become one, so expected rows are written with
    // single spaces whatever the column widths.
    for (const QString &riga : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty()) righe << riga.simplified();
    // U+FB01 is the single character for the "fi" ligature; spelled out, words containing it match
    // the expected strings.
    return righe.join(QLatin1Char('\n')).replace(QChar(0xFB01), QStringLiteral("fi"));
}

// The two forms belong to the fixture: m_imposta lives for the whole test, while m_manager is
// replaced at each report opened through Prepara.
class RepMagazzinoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the setting below is written to the archive it prepares.
        ArchivioTest::SetUp();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
        warehouse::RegisterWarehouseReports();
        m_imposta = std::make_unique<TFImposta>(nullptr);
    }
    void TearDown() override
    {
        // Forms go in the reverse order of their creation, and before the base takes the archive
        // down.
        m_manager.reset();
        m_imposta.reset();
        ArchivioTest::TearDown();
    }
    // Opens report `codice` and lays out its pages. When `lavoro` is given it receives a copy of
    // the job, for tests that also check the description beside the pages.
    rep::PreparedReport Prepara(int codice, app::ReportJob *lavoro = nullptr)
    {
        // Built without an owner and held by the fixture, so the manager is still there when a
        // test looks at the returned job after this call.
        m_manager = std::make_unique<TQRDialog>(nullptr);
        m_manager->NomeVettore = QStringLiteral("Rossi Trasporti");
        m_manager->CodiceReport = codice;
        const app::ReportJob job = app::OpenReport(codice, m_manager->Contesto());
        if (lavoro) *lavoro = job;
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value; the next line therefore has to cope with a null report.
        EXPECT_NE(job.report, nullptr) << codice;
        return job.report ? rep::Prepare(*job.report) : rep::PreparedReport();
    }
    // A report without pages gives an empty string and is not exported. Tests that must tell "no
    // pages" from "an empty page" call Prepara and count.
    QString Stampa(int codice, app::ReportJob *lavoro = nullptr)
    {
        const rep::PreparedReport pagine = Prepara(codice, lavoro);
        return pagine.PageCount() > 0 ? TestoPdf(pagine) : QString();
    }
    // Article 100: 5 delivered to customer 10 on 02/03 (multiplier -1), 2 taken back on 05/03 (+1);
    // `depositario` marks the documents of a depositary, `cauzione` the lines of deposit containers.
    void Movimenti(bool depositario, bool cauzione)
    {
        // Fields left out take the helper's defaults: customer 10, a Fattura dated 2 March 2026,
        // and for the line article 100 in deposit 1.
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 7});
        Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("VEN"), .colli = 5});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Reso"),
                     .numDoc = 8,
                     .data = QDate(2026, 3, 5)});
        // ACQ serves here for its multiplier of +1, which brings the goods back in; the document
        // is still the customer's.
        Registra(Mov{.seriemag = 2, .serieprima = 12, .idMag = QStringLiteral("ACQ"), .colli = 2});
        // Another customer's delivery of 4, which a chosen partner leaves out.
        Registra(Doc{.protocollo = 3, .serieprima = 13, .codSub = 11, .numDoc = 9});
        Registra(Mov{.seriemag = 3, .serieprima = 13, .idMag = QStringLiteral("VEN"), .colli = 4});
        // Copying CODICE makes each customer the depositary of his own documents, so 10 and 11
        // become two distinct depositaries.
        if (depositario) Exec(QStringLiteral("UPDATE FATTURE SET DEPOSITARIO = CODICE"));
        if (cauzione) Exec(QStringLiteral("UPDATE MAGAZZINO SET FLAGCAUZIONE = 'S'"));
    }
    std::unique_ptr<TFImposta> m_imposta;
    std::unique_ptr<TQRDialog> m_manager;
};

// Carico and Scarico are seen from the depositary's side: the deliveries of 5 and 4 load 9, the
// return of 2 unloads, and 7 remain.
TEST_F(RepMagazzinoTest, DepositaryStockIsWhatWentOutLessWhatCameBack)
{
    Movimenti(true, false);
    m_imposta->CheckBox2->setChecked(true); // "Visualizza dettagli movimenti"
    const QString dettagli = Stampa(101);
    for (const char *atteso :
         {"Giacenze Articoli Conto Deposito", "Tutti i depositari",
          "Codice Descrizione Articolo Carico Scarico Giacenza", "Data Tipo Documento Numero",
          "02/03/2026 Fattura 7 5,00", "05/03/2026 Reso 8 2,00", "02/03/2026 Fattura 9 4,00",
          "A100 Vite 9,00 2,00 7,00"})
        EXPECT_TRUE(dettagli.contains(QString::fromUtf8(atteso))) << atteso << "\n" << dettagli.toStdString();
    // A line prints only what it moved: the delivery no "Scarico", the return no "Carico".
    EXPECT_FALSE(dettagli.contains(QStringLiteral("5,00 0,00"))) << dettagli.toStdString();

    // Only the totals, of the one depositary chosen.
    m_imposta->CheckBox2->setChecked(false);
    // With only customer 10 the delivery of 4 drops out: 5 less 2 leaves 3.
    m_imposta->DBLookupComboBox2->SetValue(10);
    app::ReportJob lavoro;
    const QString totali = Stampa(101, &lavoro);
    EXPECT_TRUE(totali.contains(QStringLiteral("A100 Vite 5,00 2,00 3,00"))) << totali.toStdString();
    // The document type stands only on the detail lines, so its absence shows that they are gone.
    EXPECT_FALSE(totali.contains(QStringLiteral("Fattura"))) << totali.toStdString();
    EXPECT_TRUE(totali.contains(QStringLiteral("Bianchi Mario"))) << totali.toStdString();
    // The job's description names the partner too, in its second entry, apart from what the pages
    // print.
    EXPECT_EQ(lavoro.description.value(1), QStringLiteral("Bianchi Mario"));

    // Documents without a depositary print nothing.
    Exec(QStringLiteral("UPDATE FATTURE SET DEPOSITARIO = 0"));
    // With nothing to list the report has no pages at all, unlike the package labels below, which
    // keep an empty one.
    EXPECT_EQ(Prepara(101).PageCount(), 0);
}

// The same movements as above, flagged as deposit containers: delivered 9, returned 2, 7 still
// out, first per article and then split by customer.
TEST_F(RepMagazzinoTest, DepositContainersPerArticleAndPerCustomer)
{
    Movimenti(false, true);
    const QString cauzioni = Stampa(102);
    for (const char *atteso :
         {"Situazione Cauzioni Articoli", "Tutti i clienti",
          "Codice Descrizione Articolo Consegnati Restituiti Resta", "A100 Vite 9,00 2,00 7,00"})
        EXPECT_TRUE(cauzioni.contains(QString::fromUtf8(atteso))) << atteso << "\n" << cauzioni.toStdString();

    // 103 from the article form's "Giacenza Cauzione": the print manager, then its preview.
    auto *articoli = new TFArticoli(nullptr);
    articoli->show();
    // Report 103 is given no article by Stampa: it takes the one the open article form stands on,
    // so the form must be positioned first.
    articoli->Posiziona(100);
    ASSERT_TRUE(articoli->ActionCauzione->isEnabled());
    // One row per customer: 5 less 2 leaves 3 with Bianchi, 4 less 0 leaves 4 with Rossi, and the
    // article's total is again 7.
    const QString perCliente = Stampa(103);
    for (const char *atteso :
         {"Nominativo Cliente Città Consegnati Restituiti Resta", "Bianchi Mario Siena 5,00 2,00 3,00",
          "Rossi Anna 4,00 0,00 4,00", "Vite 9,00 2,00 7,00"})
        EXPECT_TRUE(perCliente.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                    << perCliente.toStdString();
    {
        // Both handlers are queued before the key press, in the order the windows appear, because
        // the modal windows open and close while the key is being handled.
        ui::ModalDriver driver;
        int pagine = 0;
        driver.Expect<TQRDialog>([](TQRDialog &dialogo) { dialogo.BitBtn2->click(); });
        driver.Expect<rep::Preview>([&](rep::Preview &anteprima) { pagine = anteprima.PageCount(); });
        // Ctrl+G where the user is: the article form active, its grid focused.
        ASSERT_TRUE(test::Activated(articoli));
        articoli->DBGrid1->setFocus();
        // Lets the focus change take effect before focusWidget() is asked for the target of the
        // key.
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(u'\n').toStdString();
        EXPECT_EQ(pagine, 1) << driver.ShownForms().join(u' ').toStdString();
    }
    // The form was created without a parent, so the test has to delete it, and does so before
    // TearDown.
    delete articoli;
}

// Covers the label layout read from FORMATI, the numbering of the packages and the exact place of
// one label on the page.
TEST_F(RepMagazzinoTest, PackageLabelsOnTheSegnacolliLayout)
{
    Setting(QStringLiteral("USER_NAME"), QStringLiteral("Ferramenta Rossi Srl"));
    // Two columns of labels 90 mm high on a 297 mm page: three labels need two rows, 180 mm, and
    // stay on one page. The margins and the column gap come back in the coordinates checked at the
    // end.
    Exec(QStringLiteral(
        "INSERT INTO FORMATI (Tipo, FAMIGLIA, LarghezzaPagina, AltezzaPagina, NumeroColonne, "
        "AltezzaEtichette, MargineAlto, MargineBasso, MargineSinistro, MargineDestro, SpazioColonne) "
        "VALUES ('Pacchi', 'Segnacolli', 210, 297, 2, 90, 12, 10, 8, 8, 6)"));
    // Nothing to label: an empty page.
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Colli"));
    EXPECT_EQ(Prepara(144).PageCount(), 1);

    printing::EtichettaCollo collo;
    collo.nominativo = QStringLiteral("Bianchi Mario");
    collo.indirizzo = QStringLiteral("Via Roma 1");
    collo.cap = QStringLiteral("20100");
    collo.citta = QStringLiteral("Milano");
    collo.prov = QStringLiteral("MI");
    collo.destinazioneMerce = QStringLiteral("Magazzino Nord");
    collo.documento = QStringLiteral("DDT nr. 7A del 02/03/2026");
    collo.agente = QStringLiteral("Gialli Pia");
    // A single call with 3 writes three labels, numbered "1 di 3" to "3 di 3".
    printing::ScritturaColli(*m_dati->Database3).Aggiungi(collo, 3);
    // The carrier printed on the labels is not part of the package: it comes from NomeVettore,
    // which Prepara sets on the manager.
    const rep::PreparedReport pagine = Prepara(144);
    ASSERT_EQ(pagine.PageCount(), 1);
    const QString testo = TestoPdf(pagine);
    for (const char *atteso :
         {"Mittente Ferramenta Rossi Srl", "1 di 3", "2 di 3", "3 di 3", "DDT nr. 7A del 02/03/2026",
          "Bianchi Mario", "Via Roma 1", "20100 Milano (MI)", "Destinazione Merce", "Magazzino Nord",
          "Agente Gialli Pia", "Vettore Rossi Trasporti"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // Package 2 sits in the second column of the first row: (210 - 16 - 6) / 2 = 94 mm a label.
    const rep::DrawOp *secondo = nullptr;
    // The pointer leads into `pagine`, which is const and outlives it, so the operation can be
    // checked after the loop.
    for (const rep::DrawOp &op : pagine.pages[0].ops)
        if (op.kind == rep::OpKind::Text && op.text == QLatin1String("2 di 3")) secondo = &op;
    ASSERT_NE(secondo, nullptr);
    // The second label runs from 108 to 202 mm, and the text starts 24 mm before its right edge:
    // 178.
    EXPECT_NEAR(secondo->x, 8 + 94 + 6 + 94 - 24, 0.01);
    // First row: the top margin of 12 plus 3 inside the label gives 15. A label on the second row
    // would start at 102.
    EXPECT_NEAR(secondo->y, 12 + 3, 0.01);
}

// Four documents are posted and two must remain, first in date order and then grouped by customer.
TEST_F(RepMagazzinoTest, DocumentsToInvoiceByDateOrByCustomer)
{
    Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 7, .puntoVendita = QStringLiteral("Sede")});
    Registra(Doc{.protocollo = 2,
                 .serieprima = 12,
                 .codSub = 11,
                 .tipoDoc = QStringLiteral("DDT"),
                 .numDoc = 3,
                 .data = QDate(2026, 3, 1)});
    // Already invoiced, and outside the period: left out.
    Registra(Doc{.protocollo = 3, .serieprima = 13, .numDoc = 8, .riferimentoFattura = 5});
    Registra(Doc{.protocollo = 4, .serieprima = 14, .numDoc = 9, .data = QDate(2026, 5, 1)});
    // All four are marked as deferred, so numbers 8 and 9 are left out for their invoice reference
    // and their date, not for this flag.
    Exec(QStringLiteral("UPDATE FATTURE SET DIFFERITA = 'S'"));
    m_imposta->RadioButton2->setChecked(true);
    m_imposta->MaskEdit1->setText(QStringLiteral("01/03/2026"));
    m_imposta->MaskEdit2->setText(QStringLiteral("31/03/2026"));
    // The handler is called directly, so the typed period is confirmed without showing the form.
    m_imposta->Button1Click();

    app::ReportJob lavoro;
    const QString perData = Stampa(88, &lavoro);
    EXPECT_EQ(lavoro.report->Description().value(1), QStringLiteral("per Data"));
    // The last string spans two lines on purpose: it fixes the order, with the DDT of 1 March
    // before the invoice of 2 March although it was posted after it.
    for (const char *atteso : {"Dal 01/03/2026 Al 31/03/2026 - Divisa EUR",
                               "Data Tipo Documento Numero Nominativo Destinatario Merce",
                               "01/03/2026 DDT 3A Rossi Anna\n02/03/2026 Fattura 7A Bianchi Mario Sede"})
        EXPECT_TRUE(perData.contains(QString::fromUtf8(atteso))) << atteso << "\n" << perData.toStdString();
    for (const char *escluso : {"8A", "9A"})
        EXPECT_FALSE(perData.contains(QString::fromUtf8(escluso))) << escluso;

    // By customer, each on a page of its own under its name.
    Setting(QStringLiteral("SALTOSCADENZE"), QStringLiteral("S"));
    // Choosing the order by customer is not enough for separate pages; SALTOSCADENZE, set just
    // above, goes with it.
    m_imposta->RadioButton10->setChecked(true);
    const rep::PreparedReport pagine = Prepara(88);
    ASSERT_EQ(pagine.PageCount(), 2);
    EXPECT_TRUE(rep::PageText(pagine.pages[0]).contains(QStringLiteral("Bianchi Mario")));
    // PageText separates the cells with tabs, where TestoPdf leaves single spaces.
    EXPECT_TRUE(rep::PageText(pagine.pages[0]).contains(QStringLiteral("02/03/2026\tFattura\t7A")));
    EXPECT_TRUE(rep::PageText(pagine.pages[1]).contains(QStringLiteral("Rossi Anna")));
}

TEST_F(RepMagazzinoTest, CustomerCreditsValueLinesWithEveryDiscount)
{
    // 5 at 12,20 less 10% and 10%: 49,41; 4 at 12,20 with a value discount of 0,80: 48,00.
    Registra(Doc{.protocollo = 1, .serieprima = 11});
    // The discounts apply one after the other: 61,00 less 10% is 54,90, and less 10% again is
    // 49,41. A single 20% would give 48,80.
    Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("VEN"), .colli = 5, .sc1 = 10});
    Registra(Doc{.protocollo = 2, .serieprima = 12, .codSub = 11});
    Registra(Mov{.seriemag = 2, .serieprima = 12, .idMag = QStringLiteral("VEN"), .colli = 4});
    Exec(QStringLiteral("UPDATE MAGAZZINO SET SC2 = 10 WHERE SERIEMAG = 1"));
    // The value discount comes off the line and not off each piece: 48,80 less 0,80 is 48,00.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET VALOREOMAGGIOIC = 0.8 WHERE SERIEMAG = 2"));
    // 2 at 10 under a free-goods code: the document charges their VAT only, 4,40.
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA, OMAGGIO) VALUES "
                        "(2, 'OM', 22, 'Omaggio 22%', 'S')"));
    // This line joins Rossi's document, so his balance is 48,00 plus the 4,40 of VAT, the 52,40
    // expected below.
    Registra(Mov{.seriemag = 3, .serieprima = 12, .idMag = QStringLiteral("VEN"), .colli = 2});
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = 2 WHERE SERIEMAG = 3"));
    const QString crediti = Stampa(129);
    for (const char *atteso : {"Elenco Crediti Clienti", "Nominativo Indirizzo Località Recapito Saldo",
                               "Bianchi Mario", "49,41", "Rossi Anna", "52,40"})
        EXPECT_TRUE(crediti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << crediti.toStdString();
    // A category with no customer prints nothing.
    Exec(QStringLiteral("INSERT INTO POSIZIONI (COD_POS, POSIZIONE) VALUES (4, 'Grossisti')"));
    // Category 4 exists but no customer was given it, so the filter is valid and its result empty.
    m_imposta->DBLookupComboBox1->SetKeyValue(4);
    EXPECT_EQ(Prepara(129).PageCount(), 0);
}

// Two operators sell from two deposits; sales are grouped by deposit and operator, and the stock
// of each deposit stands beside the article.
TEST_F(RepMagazzinoTest, OperatorSalesByDepositWithTheStockOfTheSalesDeposits)
{
    Exec(QStringLiteral("UPDATE CODMAG SET STATISTICHE = 'S' WHERE ID_MAG = 'VEN'"));
    Registra(Doc{.protocollo = 1, .serieprima = 11});
    // Values are net of VAT: 5 at 10 make 50,00, and with 2 at 3 on the next line operator 1
    // reaches 56,00.
    Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("VEN"), .colli = 5});
    Registra(Mov{.seriemag = 2,
                 .serieprima = 11,
                 .codArt = 101,
                 .idMag = QStringLiteral("VEN"),
                 .colli = 2,
                 .unitario = 3});
    Registra(Doc{.protocollo = 2, .serieprima = 12, .codSub = 11});
    // The discount lowers the average price too: 4 at 10 less 50% make 20,00, or 5,00 each. The
    // line leaves deposit 2, so it falls under Filiale.
    Registra(Mov{.seriemag = 3,
                 .serieprima = 12,
                 .idMag = QStringLiteral("VEN"),
                 .colli = 4,
                 .sc1 = 50,
                 .magazzino = 2});
    // The operator is a field of the document, so both lines of the first one go to operator 1.
    Exec(QStringLiteral("UPDATE FATTURE SET OPERATORE = 1 WHERE SERIEPRIMA = 11"));
    Exec(QStringLiteral("UPDATE FATTURE SET OPERATORE = 2 WHERE SERIEPRIMA = 12"));
    m_imposta->Button1Click(); // "Tutti i movimenti"

    const QString venduto = Stampa(155);
    // Nothing was bought, so the stock columns are the sales with their sign turned: -5 in Sede
    // and -4 in Filiale. The grand total is 56,00 plus 20,00.
    for (const char *atteso :
         {"Venduto Operatori", "Giacenza Sedi", "Codice Descrizione Qnt Valore P.Medio Sede Filiale",
          "Sede Operatore 1", "A100 Vite 5 50,00 10,00 -5 -4", "A101 Dado 2 6,00 3,00", "Totali 56,00",
          "Filiale Operatore 2", "A100 Vite 4 20,00 5,00", "Totali 20,00", "TOTALI 76,00"})
        EXPECT_TRUE(venduto.contains(QString::fromUtf8(atteso))) << atteso << "\n" << venduto.toStdString();

    // The summary: the groups and their totals only.
    m_imposta->CheckBox4->setChecked(true);
    // The totals must not change in the summary; only the article rows and their heading
    // disappear.
    const QString sintetico = Stampa(155);
    for (const char *atteso : {"Sede Operatore 1", "Totali 56,00", "TOTALI 76,00"})
        EXPECT_TRUE(sintetico.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                   << sintetico.toStdString();
    for (const char *escluso : {"Vite", "P.Medio"})
        EXPECT_FALSE(sintetico.contains(QString::fromUtf8(escluso))) << escluso << "\n"
                                                                     << sintetico.toStdString();
}

// Open amounts fall in the month they are due, while the invoice and its commission fall in the
// month of the document.
TEST_F(RepMagazzinoTest, AgentOpenItemsAndCommissionsMonthByMonth)
{
    Exec(QStringLiteral("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Gialli Pia')"));
    // With this setting at 30, the April commission of 100,00 leaves 70,00 to settle.
    Setting(QStringLiteral("PROVVSUVEND"), 30);
    // An invoice of 10/04 with a commission of 100,00 on 1.000,00; due 300,00 in April and 200,00
    // in May, 50,00 of which paid; a due date paid in full is not open.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (100, 'EUR', "
                        "'Documento', '2026-04-10')"));
    Exec(QStringLiteral(
        "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES "
        "(1001, 100, 1, 10, 'D', 500)"));
    Exec(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, BASE_PROVV, "
                        "PROVVIG) VALUES (1, 1001, 100, 31, 1000, 100)"));
    // What is open is the instalment less the amount paid: 300 - 0 in April, 200 - 50 = 150 in
    // May, 80 - 80 = 0 in June. The total is 450,00 and June gets no row.
    for (const auto &[serie, data, rata, pagato] :
         {std::tuple{1, "2026-04-30", 300.0, 0.0}, std::tuple{2, "2026-05-31", 200.0, 50.0},
          std::tuple{3, "2026-06-30", 80.0, 80.0}})
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO) "
                 "VALUES (?, 100, 1001, ?, ?, ?)"),
             {serie, QString::fromLatin1(data), rata, pagato});
    auto provvigioni = std::make_unique<TRProvvigioni>(nullptr);
    // Report 135 takes the agent from this window and not from the print manager, so the window
    // must stay alive while the report is opened.
    provvigioni->ImpostaAgente(31);
    const QString sospesi = Stampa(135);
    for (const char *atteso :
         {"Riepilogo Sospesi", "Gialli Pia", "Anno Mese Sospesi Fatturato Provv.Mese Da Liquidare",
          "2026 Aprile 300,00 1.000,00 100,00 70,00", "2026 Maggio 150,00 0,00 0,00 0,00",
          "Totali 450,00 1.000,00 100,00 70,00"})
        EXPECT_TRUE(sospesi.contains(QString::fromUtf8(atteso))) << atteso << "\n" << sospesi.toStdString();
    EXPECT_FALSE(sospesi.contains(QStringLiteral("Giugno"))) << sospesi.toStdString();

    // Without the commissions window there is nothing to read.
    provvigioni.reset();
    // Prepara is not used here, because the error is expected from OpenReport itself, before there
    // is a report to lay out.
    m_manager = std::make_unique<TQRDialog>(nullptr);
    EXPECT_THROW(app::OpenReport(135, m_manager->Contesto()), db::Error);
}

// The due dates of one agent's customers, each with its exposure, and today's date told apart by
// its type style.
TEST_F(RepMagazzinoTest, AgentsDueDatesByCustomerWithTodayInBold)
{
    Exec(QStringLiteral("INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Gialli Pia')"));
    // DARE is the credit line printed as "Fido"; customer 11 alone gets one, which the count of
    // that word checks later.
    Exec(QStringLiteral("UPDATE CLIENTI SET DARE = 500, DIVISA = 'EUR' WHERE COD_CLI = 11"));
    // Dates are counted from the current day, because the bold type depends on the day the test
    // runs.
    const QDate oggi = QDate::currentDate();
    // Bianchi (no credit line): 100,00 due today, 60,00 in five days, 40,00 a bank receipt;
    // Rossi: 80,00 due in three days, of which 30,00 paid.
    struct Rata {
        int serie, protocollo, serieprima;
        QDate scadenza;
        double rata;
        // Null means nothing paid and an empty `tipo` means no kind of due date; both are stored
        // as SQL NULL, not as 0 or an empty text.
        QVariant pagato;
        QString tipo;
    };
    // Each customer needs a chain of rows under the same protocol: register, journal, commission
    // and document. The due dates added later hang on to it.
    for (const auto &[protocollo, serieprima, cliente] :
         {std::tuple{100, 1001, 10}, std::tuple{101, 1011, 11}}) {
        Exec(QStringLiteral(
                 "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DIVISA, TIPOREG, DATAREG) VALUES (?, ?, "
                 "'EUR', 'Documento', ?)"),
             {protocollo, protocollo, QDateTime(oggi.addDays(-20), QTime(0, 0))});
        Exec(QStringLiteral(
                 "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES "
                 "(?, ?, 1, ?, 'D', 200)"),
             {serieprima, protocollo, cliente});
        // The commission row is what ties the customer to agent 31: no other row of this chain
        // names him.
        Exec(QStringLiteral(
                 "INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, PROVVIG) VALUES "
                 "(?, ?, ?, 31, 10)"),
             {serieprima, serieprima, protocollo});
        // The document number is the protocol less 90, so protocol 100 prints as invoice 10 and
        // 101 as invoice 11.
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, TIPODOC, NUMDOC, "
                            "DATADOC) VALUES (?, ?, 'Clienti', ?, 'Fattura', ?, ?)"),
             {serieprima, protocollo, cliente, protocollo - 90, QDateTime(oggi.addDays(-20), QTime(0, 0))});
    }
    // An empty amount or kind is bound as a null of the column's own type, so the statement gets a
    // typed NULL.
    for (const Rata &r :
         {Rata{1, 100, 1001, oggi, 100, {}, {}}, Rata{2, 100, 1001, oggi.addDays(5), 60, {}, {}},
          Rata{3, 100, 1001, oggi.addDays(6), 40, {}, QStringLiteral("Riba")},
          Rata{4, 101, 1011, oggi.addDays(3), 80, 30.0, {}}})
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, "
                 "TIPOSCADENZA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {r.serie, r.protocollo, r.serieprima, QDateTime(r.scadenza, QTime(0, 0)), r.rata,
              r.pagato.isNull() ? QVariant(QMetaType(QMetaType::Double)) : r.pagato,
              r.tipo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : r.tipo});
    m_imposta->RadioButton2->setChecked(true);
    // The period of 30 days either way holds both the documents, 20 days old, and the latest due
    // date, 6 days ahead.
    m_imposta->MaskEdit1->setText(oggi.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
    m_imposta->MaskEdit2->setText(oggi.addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    m_imposta->Button1Click();
    m_imposta->CheckBox3->setChecked(true); // bank receipts and settled items left out

    const rep::PreparedReport pagine = Prepara(134);
    ASSERT_GE(pagine.PageCount(), 1);
    // The pages are joined first, so the checks do not depend on where a page ends.
    QString testo;
    for (const rep::PreparedPage &pagina : pagine.pages)
        testo += rep::PageText(pagina) + QLatin1Char('\n');
    const QString d = QStringLiteral("dd/MM/yyyy");
    // Rossi's exposure is 80 - 30 = 50,00. The 210,00 covers both customers, 100 + 60 + 50,
    // without the bank receipt of 40.
    for (const QString &atteso : QStringList{
             QStringLiteral("A31\tBianchi Mario"), QStringLiteral("A31\tRossi Anna"),
             QStringLiteral("Fido\t500,00"), oggi.toString(d) + QStringLiteral("\t100,00\tFattura\t10"),
             oggi.addDays(3).toString(d) + QStringLiteral("\t80,00"), QStringLiteral("30,00"),
             QStringLiteral("Esposizione\t50,00"), QStringLiteral("Esposizione\t210,00")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(oggi.addDays(6).toString(d))) << testo.toStdString(); // the bank receipt
    EXPECT_EQ(testo.count(QStringLiteral("Fido")), 1) << testo.toStdString();         // Bianchi has none
    // Due today in bold, later not.
    const auto grassetto = [&](const QString &data) {
        // Looks for the first text equal to the date and follows its style index into the report's
        // shared table, where the bold flag is kept.
        for (const rep::PreparedPage &pagina : pagine.pages)
            for (const rep::DrawOp &op : pagina.ops)
                if (op.kind == rep::OpKind::Text && op.text == data)
                    return (pagine.styles[size_t(op.style)].fontFlags & rep::DrawStyle::Bold) != 0;
        // A date that was not printed is reported as a failure; returning false alone would look
        // the same as "not bold".
        ADD_FAILURE() << data.toStdString();
        return false;
    };
    EXPECT_TRUE(grassetto(oggi.toString(d)));
    EXPECT_FALSE(grassetto(oggi.addDays(5).toString(d)));
    // Its PDF reads the same.
    EXPECT_TRUE(TestoPdf(pagine).contains(QStringLiteral("Scadenzario Agenti")));
}

// One customer's card from 1 March: earlier movements are folded into an opening balance, and
// goods ordered but not delivered are listed apart from it.
TEST_F(RepMagazzinoTest, CustomerCardCarriesTheBalanceAndValuesLinesWithEveryDiscount)
{
    // Dated before the card starts: 2 at 12,20 give the 24,40 carried forward, and the line itself
    // must not be printed.
    Registra(Doc{.protocollo = 1, .serieprima = 11, .data = QDate(2026, 2, 10)});
    Registra(Mov{.seriemag = 1,
                 .serieprima = 11,
                 .idMag = QStringLiteral("VEN"),
                 .colli = 2,
                 .rigoLibero = QStringLiteral("Prima")});
    // 5 at 12,20 less 10% and 10% are 49,41, which takes the balance from 24,40 to 73,81.
    Registra(Doc{.protocollo = 2, .serieprima = 12, .numDoc = 2});
    Registra(Mov{.seriemag = 2,
                 .serieprima = 12,
                 .idMag = QStringLiteral("VEN"),
                 .colli = 5,
                 .sc1 = 10,
                 .rigoLibero = QStringLiteral("Viti inox")});
    Exec(QStringLiteral("UPDATE MAGAZZINO SET SC2 = 10 WHERE SERIEMAG = 2"));
    Registra(Doc{.protocollo = 3,
                 .serieprima = 13,
                 .tipoDoc = QStringLiteral("Nota Credito"),
                 .numDoc = 3,
                 .data = QDate(2026, 3, 5)});
    // The negative quantity turns the line into a credit: the card shows 1,00 and 12,20 without a
    // sign, and the balance falls from 73,81 to 61,61.
    Registra(Mov{.seriemag = 3,
                 .serieprima = 13,
                 .idMag = QStringLiteral("VEN"),
                 .colli = -1,
                 .rigoLibero = QStringLiteral("Reso")});
    Registra(Doc{.protocollo = 4,
                 .serieprima = 14,
                 .tipoDoc = QStringLiteral("Impegnativo"),
                 .numDoc = 4,
                 .data = QDate(2026, 3, 6)});
    Registra(Mov{.seriemag = 4,
                 .serieprima = 14,
                 .codArt = 101,
                 .idMag = QStringLiteral("VEN"),
                 .colli = 3,
                 .rigoLibero = QStringLiteral("Dadi")});
    // Taken out of the computation, the order line stays off the balance and is valued among the
    // goods to deliver: 3 at 12,20 are 36,60.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N' WHERE SERIEMAG = 4"));

    // Owns both cards built in this test and deletes them when it ends.
    QObject proprietario;
    auto *scheda = new TRepSchCli(&proprietario, warehouse::LeggiSchedaCliente(10, QDate(2026, 3, 1)));
    const QString testo = TestoPdf(rep::Prepare(scheda->QuickRep1));
    // The opening line is dated the day before the start, 28 February. The period's debit total
    // includes it: 24,40 plus 49,41 is 73,81.
    for (const char *atteso : {"Data Qnt. Descrizione Movimento Debito Credito Saldo",
                               "28/02/2026 Riporto periodo precedente 24,40 24,40",
                               "02/03/2026 5,00 Viti inox 49,41 73,81", "05/03/2026 1,00 Reso 12,20 61,61",
                               "Materiale ordinato da consegnare Prezzo", "06/03/2026 3,00 Dadi 36,60",
                               "Totali contabili periodo 73,81 12,20", "Totale valore ordini in corso 36,60"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Prima"))) << testo.toStdString();

    // A customer without lines: the carried balance alone, on a page.
    auto *vuota = new TRepSchCli(&proprietario, warehouse::LeggiSchedaCliente(11, QDate(2026, 3, 1)));
    const rep::PreparedReport pagine = rep::Prepare(vuota->QuickRep1);
    ASSERT_EQ(pagine.PageCount(), 1);
    EXPECT_TRUE(TestoPdf(pagine).contains(QStringLiteral("28/02/2026 Riporto periodo precedente 0,00")));

    // Without a document form the print manager has no customer to show.
    m_manager = std::make_unique<TQRDialog>(nullptr);
    EXPECT_THROW(app::OpenReport(115, m_manager->Contesto()), db::Error);
}

// The same report is built with different choices, directly through its class, and at the end
// through the print manager as number 136.
TEST_F(RepMagazzinoTest, AgentSalesByCustomerDocumentKindArticleAndDepartment)
{
    Exec(QStringLiteral(
        "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA) VALUES (31, 'A31', 'Gialli', "
        "'Pia')"));
    // Bianchi: two invoices of 100,00 (5 and 2 screws); Rossi: one of 100,00 (3 nuts) in May, outside
    // the period.
    Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1});
    Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("VEN"), .colli = 5});
    Registra(Doc{.protocollo = 2, .serieprima = 12, .numDoc = 2});
    Registra(Mov{.seriemag = 2, .serieprima = 12, .idMag = QStringLiteral("VEN"), .colli = 2});
    Registra(Doc{.protocollo = 3, .serieprima = 13, .codSub = 11, .numDoc = 3, .data = QDate(2026, 5, 2)});
    Registra(Mov{.seriemag = 3, .serieprima = 13, .codArt = 101, .idMag = QStringLiteral("VEN"), .colli = 3});
    // Without a condition this gives agent 31 all three documents, the one of May included.
    Exec(QStringLiteral("UPDATE FATTURE SET AGENTE = 31"));

    warehouse::SceltaVenditeAgenti scelta;
    scelta.agente = 31;
    scelta.inizio = QDate(2026, 3, 1);
    scelta.fine = QDate(2026, 3, 31);
    // Builds, lays out and reads one report for the given choice. The name and dates passed as
    // text serve the heading; the filter uses the dates in the choice.
    const auto stampa = [&](const warehouse::SceltaVenditeAgenti &s) {
        // The report dies with this owner when the lambda returns, which is after its text has
        // been read.
        QObject proprietario;
        auto *report = new TRepVAge(&proprietario, s, QStringLiteral("Gialli Pia"),
                                    QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        return TestoPdf(rep::Prepare(report->QuickRep1));
    };
    const QString clienti = stampa(scelta);
    // The value of a document comes from its header: the two invoices make 200,00 although their
    // lines hold only 5 and 2 screws at 10. Without soloPeriodo the May invoice counts too, hence
    // 10 pieces and 300,00.
    for (const char *atteso :
         {"Riepilogo Vendite Agente", "Gialli Pia Dal 01/03/2026 al 31/03/2026",
          "Tipo Documento Doc. Valore Media", "Bianchi Mario", "Fattura 2 200,00 100,00", "Totale 200,00",
          "A100 Vite 7", "Rossi Anna", "A101 Dado 3", "Totali Generali 10 300,00"})
        EXPECT_TRUE(clienti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << clienti.toStdString();

    // Departments instead of articles, only the period, no documents.
    scelta.sintetico = true;
    scelta.documenti = false;
    // Now the May invoice drops out, Rossi with it, and the pieces go from 10 to 5 + 2 = 7.
    scelta.soloPeriodo = true;
    const QString reparti = stampa(scelta);
    for (const char *atteso : {"Bianchi Mario", "Ferramenta 7", "Totali Generali 7"})
        EXPECT_TRUE(reparti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << reparti.toStdString();
    for (const char *escluso : {"Rossi Anna", "Fattura", "Vite", "Tipo Documento"})
        EXPECT_FALSE(reparti.contains(QString::fromUtf8(escluso))) << escluso << "\n"
                                                                   << reparti.toStdString();

    // No agent chosen: the agents themselves, with their second name line.
    scelta = {};
    const QString agenti = stampa(scelta);
    for (const char *atteso : {"Gialli Pia", "Fattura 3 300,00 100,00", "A100 Vite 7", "A101 Dado 3"})
        EXPECT_TRUE(agenti.contains(QString::fromUtf8(atteso))) << atteso << "\n" << agenti.toStdString();

    // From the parameter dialog on every movement with no date typed: the heading's empty dates
    // print nothing, never the mask's separators.
    m_imposta->RadioButton1->setChecked(true);
    m_imposta->MaskEdit1->setText(QString());
    m_imposta->MaskEdit2->setText(QString());
    // Here the heading comes from the parameter form and not from the strings passed by the
    // lambda.
    const QString senzaDate = Stampa(136);
    EXPECT_TRUE(senzaDate.contains(QStringLiteral("Dal al"))) << senzaDate.toStdString();
    EXPECT_FALSE(senzaDate.contains(QStringLiteral("//"))) << senzaDate.toStdString();
}

// One article arrives in the chosen deposit and period, and its printed row gathers data from a
// dozen or so columns of other tables.
TEST_F(RepMagazzinoTest, ArrivalsOfThePeriodWithTillCodesSalePriceAndRunningOffer)
{
    Setting(QStringLiteral("MAGRIF"), 1);
    // The sale prices inserted below are all of list 3, the one chosen here.
    Setting(QStringLiteral("AFFILIATOVENDITA"), 3);
    Exec(QStringLiteral(
        "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22%')"));
    Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'PZ')"));
    Exec(QStringLiteral("INSERT INTO IMBALLI (COD_IMB, ID_IMB) VALUES (1, 'CT')"));
    Exec(QStringLiteral("UPDATE REPARTI SET COD_IVA = 1"));
    // Sets distinct values for every article, so 6 and 12 can be told apart in the expected row.
    Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, COD_IMB = 1, FORMATO = 6, CONFEZIONE = 12"));
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES (1, 100, "
        "'8001234567890', 'EAN', 'POS')"));
    // The same article has two codes with different places: the EAN is printed near the start of
    // the row and the PLU at its end.
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES (2, 100, '42', "
        "'PLU', 'BIL')"));
    // The offer runs from two days ago to five days ahead, so it is current on whatever day the
    // test runs, though the arrivals are dated March.
    const QDate oggi = QDate::currentDate();
    Exec(QStringLiteral(
             "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE, PROMOZIONE) VALUES (7, ?, ?, 'Estate')"),
         {oggi.addDays(-2), oggi.addDays(5)});
    // COD_PER 0 is the ordinary price, 2,50; the next row ties 1,90 to period 7, the offer. The
    // report must print both, each in its own column.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, PREZZOIC, DIVISA) VALUES (100, 3, 0, 2.5, "
        "'EUR')"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, COD_PER, PREZZOIC, DIVISA) VALUES (100, 3, 7, 1.9, "
        "'EUR')"));
    // Registered in March into deposit 1: 10 screws; into deposit 2 and in April: left out.
    Registra(Doc{.protocollo = 1, .serieprima = 11, .soggetto = QStringLiteral("Fornitori"), .codSub = 20});
    Registra(Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 10});
    // Same document and date as the 10 screws, so only the deposit can keep this line out.
    Registra(Mov{.seriemag = 2,
                 .serieprima = 11,
                 .codArt = 101,
                 .idMag = QStringLiteral("ACQ"),
                 .colli = 4,
                 .magazzino = 2});
    Registra(Doc{.protocollo = 2,
                 .serieprima = 12,
                 .soggetto = QStringLiteral("Fornitori"),
                 .codSub = 20,
                 .data = QDate(2026, 4, 2)});
    // The registration date is moved as well, so this arrival lies outside March by either date.
    Exec(QStringLiteral("UPDATE REGISTRO SET DATAREG = '2026-04-02' WHERE PROTOCOLLO = 2"));
    Registra(Mov{.seriemag = 3, .serieprima = 12, .codArt = 101, .idMag = QStringLiteral("ACQ"), .colli = 3});
    m_imposta->RadioButton2->setChecked(true);
    m_imposta->MaskEdit1->setText(QStringLiteral("01/03/2026"));
    m_imposta->MaskEdit2->setText(QStringLiteral("31/03/2026"));
    m_imposta->Button1Click();

    app::ReportJob lavoro;
    const QString arrivi = Stampa(107, &lavoro);
    EXPECT_EQ(lavoro.description.value(1), QStringLiteral("Dal 01/03/2026 Al 31/03/2026"));
    const QString offerta = QStringLiteral("1,90 ") +
                            oggi.addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                            oggi.addDays(5).toString(QStringLiteral("dd/MM/yyyy"));
    // The row in order: department, EAN, description, packaging, unit, FORMATO 6, CONFEZIONE 12,
    // the 10 pieces arrived, VAT 22, price, offer with its dates, article code and PLU.
    for (const QString &atteso : QStringList{QStringLiteral("Lista Arrivi di Magazzino"),
                                             QStringLiteral("Dal 01/03/2026 Al 31/03/2026"),
                                             QStringLiteral("FER 8001234567890 Vite CT PZ 6 12 10 22 2,50 ") +
                                                 offerta + QStringLiteral(" A100 42")})
        EXPECT_TRUE(arrivi.contains(atteso)) << atteso.toStdString() << "\n" << arrivi.toStdString();
    // Both lines to be left out are of article 101, so this one check covers the wrong deposit and
    // the wrong month.
    EXPECT_FALSE(arrivi.contains(QStringLiteral("Dado"))) << arrivi.toStdString();
}

TEST_F(RepMagazzinoTest, DocumentNotesOnAPage)
{
    Registra(Doc{.protocollo = 1, .serieprima = 11, .tipoDoc = QStringLiteral("Ordine"), .numDoc = 12});
    Exec(QStringLiteral(
        "UPDATE FATTURE SET MEMO = 'Consegna parziale: mancano 3 colli' WHERE SERIEPRIMA = 11"));
    // The manager is made by hand because the document must be named on it before the report is
    // opened, and Prepara has no way to pass it.
    m_manager = std::make_unique<TQRDialog>(nullptr);
    m_manager->SeriePrimaDocumento = 11;
    const app::ReportJob job = app::OpenReport(68, m_manager->Contesto());
    ASSERT_NE(job.report, nullptr);
    // The number prints with its series, 12 as "12A", and the note is expected whole.
    const QString testo = TestoPdf(rep::Prepare(*job.report));
    for (const char *atteso : {"Monitoraggio Ordini", "Bianchi Mario", "Ordine nr. 12A del 02/03/2026",
                               "Consegna parziale: mancano 3 colli"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // No document named: nothing to print.
    m_manager->SeriePrimaDocumento = 0;
    EXPECT_THROW(app::OpenReport(68, m_manager->Contesto()), db::Error);
}

} // namespace
} // namespace test
