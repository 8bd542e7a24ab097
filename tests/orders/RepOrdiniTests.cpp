// The printouts of the orders: the history of cut lines (72), the cart (73), the requirement
// (75) and the deliverable commitments (67), read back from their PDF export.

#include "support/Archivio.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"
#include "support/ReportPreview.h"

#include "app/ReportRegistry.h"
#include "documents/Richiamo.h"
#include "masterdata/Articoli.h"
#include "orders/Carrello.h"
#include "orders/CarrelloDati.h"
#include "orders/Fabbisogno.h"
#include "orders/Orders.h"
#include "orders/Situazione.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"

#include "support/ActiveWindow.h"
#include "support/TestPaths.h"
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Supplier 20 is "Verdi O'Neil Srl"; article 100 "Vite" has the code row 500 "V'100" and was
// ordered for customer 10 on commitment 12 (3 pieces at 10 less 10 %).
class RepOrdiniTest : public ArchivioTest {
protected:
    // The base set-up comes first, since the settings and statements after it write to the
    // archive. The reports are registered here so that Stampa, Difetti and the print manager can
    // open 67, 72, 73 and 75 by code.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        orders::RegisterOrdersReports();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Bianchi"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IM"));
        // The doubled apostrophe is SQL quoting: the stored name has one. The name and the
        // supplier code V'100 both carry an apostrophe, so the printouts also show that it
        // survives from the archive to the PDF.
        Exec(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = 'Verdi O''Neil Srl' WHERE COD_CLI = 20"));
        Exec(QStringLiteral(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (500, 100, 20, 'V''100')"));
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IM', 'Impegnativo', "
            "'Impegnativo', 'VEN')"));
        // The document's model IM is the one named by the MODELLOIMP setting and described in
        // MODELLI above. All three must agree for the order to count as a commitment in reports 75
        // and 67.
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .tipoDoc = QStringLiteral("Impegnativo"),
                     .documento = QStringLiteral("IM"),
                     .numDoc = 9,
                     .data = QDate(2026, 3, 5)});
        Registra(Mov{.seriemag = 2, .serieprima = 12, .colli = 3, .unitario = 10, .sc1 = 10});
        // Ties the line to code row 500 of LISTFOR.
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 500, CALCOLA = 'N' WHERE SERIEMAG = 2"));
        // The stock is rewritten from nothing, so article 100 has exactly one piece against the
        // three ordered, whatever the movement above did to it.
        Exec(QStringLiteral("DELETE FROM GIACENZE"));
        Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (100, 1, 1)"));
    }

    // Opens the report by its code, as the program does, prepares its pages and returns their
    // printed text. The owner is declared before the job, so it outlives it. The text is trimmed
    // because Atteso trims its side too. An article of 0 is for the reports that are not about one
    // article.
    QString Stampa(int codice, int articolo = 0)
    {
        app::ReportContext contesto;
        QObject proprietario;
        contesto.owner = &proprietario;
        contesto.codiceReport = codice;
        contesto.codiceArticoloSegnalazioni = articolo;
        contesto.headerText = QStringLiteral("Testata");
        contesto.footerText = QStringLiteral("Coda");
        const app::ReportJob lavoro = app::OpenReport(codice, contesto);
        return TestoStampato(rep::Prepare(*lavoro.report)).trimmed();
    }
    // What the layout check finds on the pages of a run.
    QStringList Difetti(int codice)
    {
        // Same path as Stampa, but without header, footer or article, and the prepared pages go to
        // the layout check. An empty list means that no fault was found.
        app::ReportContext contesto;
        QObject proprietario;
        contesto.owner = &proprietario;
        contesto.codiceReport = codice;
        const app::ReportJob lavoro = app::OpenReport(codice, contesto);
        return LayoutFaults(rep::Prepare(*lavoro.report));
    }
    static QString Atteso(const QString &nome)
    {
        // The expected text is kept in a data file, where %OGGI% stands for the day of the run,
        // printed as dd/MM/yyyy; a fixed date would match on one day only. A file that cannot be
        // opened is reported by name and then read as empty text, so the comparison fails as well.
        // EXPECT is used because ASSERT cannot return from a function with a result.
        QFile file(test::DataDir() + QStringLiteral("/") + nome);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << nome.toStdString();
        return QString::fromUtf8(file.readAll())
            .replace(QStringLiteral("%OGGI%"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))
            .trimmed();
    }
};

TEST_F(RepOrdiniTest, HistoryOfCutLines)
{
    // Two different kinds of row: the first has no requester (0) but a supplier, a state and a
    // processing date; the second comes from customer 10 and has a cutting date instead.
    Exec(QStringLiteral(
        "INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, DATALAVORAZIONE, "
        "QUANTITA, SEGNALANTE, FORNITORE, STATO, SERIEMAG) VALUES (100, 500, '2026-03-01', "
        "'2026-03-02', 4, 0, 20, 'S', 7)"));
    Exec(QStringLiteral(
        "INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, DATATAGLIO, "
        "QUANTITA, SEGNALANTE, SERIEMAG) VALUES (100, 500, '2026-03-03', '2026-03-04', 2, 10, 8)"));
    // The Stampa after the arrows runs only when the comparison fails, to show the text obtained.
    EXPECT_EQ(Stampa(72, 100), Atteso(QStringLiteral("rep72.txt"))) << Stampa(72, 100).toStdString();
    // The same report through the print manager. No context is built here, so the article is set
    // on the dialog itself before it goes on to the preview.
    const Previewed anteprima =
        PreviewThroughManager(nullptr, 72, [](TQRDialog &d) { d.CodiceArticoloSegnalazioni = 100; });
    EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepSeg")});
    EXPECT_EQ(anteprima.pages, 1);

    // A long history names its article on every page.
    for (int i = 0; i < 60; ++i)
        Exec(QStringLiteral("INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, "
                            "QUANTITA, SEGNALANTE, SERIEMAG) VALUES (100, 500, '2026-03-05', 1, 10, ?)"),
             {100 + i});
    // With the two rows above there are now 62, enough to pass one page. The new ones have
    // SERIEMAG 100 to 159, clear of the 7 and 8 already used.
    const QString lungo = Stampa(72, 100);
    EXPECT_GE(lungo.count(QStringLiteral("Pagina ")), 2) << lungo.toStdString();
    // One article heading for each page number: two pages need two headings. The line end in the
    // searched text keeps out longer texts that merely begin with the article's name.
    EXPECT_EQ(lungo.count(QStringLiteral("A100 Vite\n")), lungo.count(QStringLiteral("Pagina ")))
        << lungo.toStdString();
}

// Ctrl+Z on the article form: the history of the requests of the article shown, and of no other.
TEST_F(RepOrdiniTest, CtrlZOnTheArticleFormPrintsItsRequestHistory)
{
    Exec(QStringLiteral(
        "INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, QUANTITA, SEGNALANTE, "
        "FORNITORE, STATO, SERIEMAG) VALUES (100, 500, '2026-03-01', 4, 0, 20, 'S', 7)"));
    // The row that must not be printed: another article, another requester and a quantity of 9, so
    // each of these can be looked for in the PDF.
    Exec(QStringLiteral(
        "INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, QUANTITA, SEGNALANTE, "
        "SERIEMAG) VALUES (101, 0, '2026-03-02', 9, 11, 8)"));
    TFArticoli articoli(nullptr);
    articoli.show();
    // The shortcut is sent to a focused grid, so the window has to be the active one before the
    // key is pressed.
    ASSERT_TRUE(test::Activated(&articoli));
    articoli.Posiziona(100);
    ASSERT_TRUE(articoli.ActionStoriaSegnalazioni->isEnabled());
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("72.pdf"));
    {
        // The file name and the handler of the print manager are prepared before the key press,
        // because the dialog is modal and keyClick returns only once it is closed. Nothing pending
        // afterwards proves that the dialog did open.
        ui::DialogScript script;
        script.Type(pdf);
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>(StampaSuPdf);
        articoli.DBGrid1->setFocus();
        QTest::keyClick(articoli.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString testo = TestoPdf(pdf);
    for (const char *atteso :
         {"Storia Segnalazioni", "A100 Vite", "V'100 ORD 01/03/2026 Verdi O'Neil Srl 4,00"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Rossi Anna"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("9,00"))) << testo.toStdString();
}

// The same history from the orders-in-progress window: Ctrl+Z, the print manager set to a PDF
// file.
TEST_F(RepOrdiniTest, HistoryFromTheOrdersWindowToAPdfFile)
{
    Exec(QStringLiteral(
        "INSERT INTO SEGNALAZIONI (CODICEARTICOLO, CODICEPRODOTTO, DATASEGNALAZIONE, DATALAVORAZIONE, "
        "QUANTITA, SEGNALANTE, FORNITORE, STATO, SERIEMAG) VALUES (100, 500, '2026-03-01', "
        "'2026-03-02', 4, 0, 20, 'S', 7)"));
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("72.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    ui::ModalDriver driver;
    // Two modal windows, one inside the other. MostraSituazione blocks, this handler runs within
    // it, and its Ctrl+Z opens the print manager, served by the second expectation. The Escape
    // then closes the orders window; without it MostraSituazione would not return.
    driver.Expect<orders::TFSituazione>([&](orders::TFSituazione &f) {
        ASSERT_TRUE(test::Activated(&f));
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.Rinuncia, Qt::Key_Escape);
    });
    driver.Expect<TQRDialog>(StampaSuPdf);
    orders::MostraSituazione(nullptr, 100, QStringLiteral("A100"), QStringLiteral("Vite"));
    EXPECT_EQ(driver.Errors(), QStringList());
    const QString testo = TestoPdf(pdf);
    // Unlike the row printed from the article form, this one has a DATALAVORAZIONE, so the
    // processing date and INOLTRATO follow the quantity.
    EXPECT_TRUE(
        testo.contains(QStringLiteral("V'100 ORD 01/03/2026 Verdi O'Neil Srl 4,00 02/03/2026 INOLTRATO")))
        << testo.toStdString();
}

TEST_F(RepOrdiniTest, CartWithItsTotals)
{
    // The cart stays open through all the prints below. It is filled in the order the program
    // needs: the hand-over is prepared for customer 10, its rows are loaded, the subject's data
    // are copied to the window, and only then is it shown.
    orders::TFCarrello carrello(nullptr, nullptr);
    const documents::ConsegnaCarrello c =
        documents::PreparaCarrello(QStringLiteral("Clienti"), 10, QStringLiteral("Bianchi Mario"),
                                   QStringLiteral("IM"), QStringLiteral("OR"), QString());
    orders::RiempiCarrello(*m_dati, c);
    carrello.Sogg = c.sogg;
    carrello.Nome = c.nome;
    carrello.SegnoSoggetto = c.segnoSoggetto;
    carrello.setWindowTitle(c.didascalia);
    carrello.Mostra();
    EXPECT_EQ(Stampa(73), Atteso(QStringLiteral("rep73.txt"))) << Stampa(73).toStdString();
    EXPECT_EQ(Difetti(73), QStringList());
    const Previewed anteprima = PreviewThroughManager(&carrello, 73);
    EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepCar")});
    EXPECT_EQ(anteprima.pages, 1);
}

TEST_F(RepOrdiniTest, RequirementAndDeliverableCommitments)
{
    // The requirement is computed by Ricerca, so that comes before printing, and the window is
    // kept until report 75 has been both printed and previewed. Report 67 is then run with the
    // window gone and no owner, as it needs neither.
    auto *fabbisogno = new orders::TFFabbisogno(nullptr);
    fabbisogno->Ricerca();
    EXPECT_EQ(Stampa(75), Atteso(QStringLiteral("rep75.txt"))) << Stampa(75).toStdString();
    Previewed anteprima = PreviewThroughManager(fabbisogno, 75);
    EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepFab")});
    EXPECT_EQ(anteprima.pages, 1);
    delete fabbisogno;
    EXPECT_EQ(Stampa(67), Atteso(QStringLiteral("rep67.txt"))) << Stampa(67).toStdString();
    EXPECT_EQ(Difetti(67), QStringList());
    anteprima = PreviewThroughManager(nullptr, 67);
    EXPECT_EQ(anteprima.forms, QStringList{QStringLiteral("TRepCons")});
    EXPECT_EQ(anteprima.pages, 1);
}

} // namespace
} // namespace test
