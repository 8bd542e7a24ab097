// Pallets found again by their SSCC and printed: the look-up window driven by a user, its checks,
// and the pallet report for one pallet, for a whole document, for a document without pallets and
// for a key that does not fit the code.

#include "support/Archivio.h"

#include "app/ReportRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "warehouse/Logistica.h"
#include "warehouse/LottiForm.h"
#include "warehouse/RepDet.h"
#include "warehouse/Sscc.h"
#include "warehouse/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

QString TestoDelPdf(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    QStringList righe;
    for (const QString &riga : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty()) righe << riga.simplified();
    return righe.join(QLatin1Char('\n'));
}

// Document 66955 of customer 10 with two pallets: on pallet 1 batch L1 of "Vite" (in the batch
// register) and X9 of "Dado" (not in it), on pallet 2 batch L2 of "Vite". The company prefix has
// six characters.
class LogisticaTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Setting(QStringLiteral("INDICOD"), QStringLiteral("800123"));
        Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS) VALUES (1, 'KG')"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, CONFEZIONE = 2 WHERE COD_ART = 100"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET COD_MIS = 1, CONFEZIONE = 0 WHERE COD_ART = 101"));
        Registra(Doc{.protocollo = 1, .serieprima = 66955, .numDoc = 12});
        Exec(QStringLiteral(
            "UPDATE FATTURE SET DESTINAZIONEMERCE = 'Magazzino Nord' WHERE SERIEPRIMA = 66955"));
        Registra(Doc{.protocollo = 2, .serieprima = 66956, .numDoc = 13});
        Registra(Mov{.seriemag = 1, .serieprima = 66955, .rigoLibero = QStringLiteral("Vite inox")});
        Registra(
            Mov{.seriemag = 2, .serieprima = 66955, .codArt = 101, .rigoLibero = QStringLiteral("Dado")});
        Registra(Mov{.seriemag = 3, .serieprima = 66956});
        Dettaglio(1, QStringLiteral("L1"), {}, 5);
        Dettaglio(2, QStringLiteral("X9"), {}, 3);
        Dettaglio(1, QStringLiteral("L2"), {}, 4);
        Exec(QStringLiteral("UPDATE DETTAGLI SET SERIEPRIMA = 66955, SSCC = 1"));
        Exec(QStringLiteral("UPDATE DETTAGLI SET SSCC = 2 WHERE DETTAGLIO = 'L2'"));
        Exec(QStringLiteral(
            "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, ZONA, SCADENZA) VALUES ('L1', 100, "
            "'FAO 27', '2025-03-05')"));
        warehouse::RegisterWarehouseReports();
    }

    QString Pallet(int numero)
    {
        return warehouse::sscc::Costruisci(QStringLiteral("800123"), 66955, numero);
    }

    // Report 76 of a document through a print manager that is not the look-up's.
    QString Stampato(int serieprima, TQRDialog &dialogo)
    {
        dialogo.SeriePrimaDocumento = serieprima;
        app::ReportJob job = app::OpenReport(76, dialogo.Contesto());
        if (job.report == nullptr) return {};
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("pallet.pdf"));
        rep::ExportPdf(rep::Prepare(*job.report), pdf);
        return TestoDelPdf(pdf);
    }
};

TEST_F(LogisticaTest, UserFindsAPalletBySsccAndPrintsIt)
{
    auto *form = new TFLogistica(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_FALSE(form->Stampa->isEnabled());
    QTest::keyClicks(form->Edit1, Pallet(1));
    QTest::mouseClick(form->Trova, Qt::LeftButton);
    EXPECT_EQ(form->NrId->text(), QStringLiteral("01"));
    EXPECT_EQ(form->TipoDocumento->text(), QStringLiteral("Fattura"));
    EXPECT_EQ(form->Numero->text(), QStringLiteral("12"));
    EXPECT_EQ(form->Data->text(), QStringLiteral("02/03/2026"));
    EXPECT_EQ(form->Nominativo->text(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(form->Citta->text(), QStringLiteral("Siena"));
    EXPECT_EQ(form->DestinazioneMerce->text(), QStringLiteral("Magazzino Nord"));
    ASSERT_TRUE(form->Stampa->isEnabled());
    QStringList contenuto;
    for (form->Query2->First(); !form->Query2->Eof(); form->Query2->Next())
        contenuto << QStringList{form->Query2->FieldByName(QStringLiteral("ID_ART")).AsString(),
                                 form->Query2->FieldByName(QStringLiteral("DETTAGLIO")).AsString(),
                                 form->Query2->FieldByName(QStringLiteral("SCADENZA")).AsString(),
                                 form->Query2->FieldByName(QStringLiteral("ZONA")).AsString()}
                         .join(QLatin1Char(' '));
    contenuto.sort();
    EXPECT_EQ(contenuto,
              (QStringList{QStringLiteral("A100 L1 05/03/2025 FAO 27"), QStringLiteral("A101 X9 n/d n/d")}));
    form->Query2->Locate(QStringLiteral("DETTAGLIO"), QStringLiteral("L1"));
    EXPECT_TRUE(form->DettagliLotto1->isEnabled());

    // Ctrl+S: the print manager, set to a PDF file; only the pallet shown is printed.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("pallet.pdf"));
    ui::DialogScript script;
    script.Type(pdf);
    {
        ui::ModalDriver driver;
        driver.Expect<TQRDialog>([](TQRDialog &dialogo) {
            const int pdfTarget = dialogo.ComboBox1->findText(rep::PdfTargetName());
            ASSERT_GE(pdfTarget, 0);
            dialogo.ComboBox1->setCurrentIndex(pdfTarget);
            QTest::mouseClick(dialogo.BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(form->Stampa, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    const QString testo = TestoDelPdf(pdf);
    for (const QString &atteso :
         {warehouse::sscc::Ucc(Pallet(1)), QStringLiteral("Fattura nr. 12 del 02/03/2026"),
          QStringLiteral("Bianchi Mario"), QStringLiteral("L1"), QStringLiteral("X9"), QStringLiteral("n/d"),
          QStringLiteral("FAO 27")})
        EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("L2"))) << testo.toStdString();

    // Typing a new code forgets the pallet found.
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    EXPECT_FALSE(form->Stampa->isEnabled());
    EXPECT_FALSE(form->Query2->Active());
    form->close();
}

// The window shows the customer in 40 characters, fewer than the customer's own columns: a
// customer whose name, address or town is longer is shown with what fits.
TEST_F(LogisticaTest, ACustomerWiderThanTheWindowIsShownWithWhatFits)
{
    const QString nome = QStringLiteral("Ferramenta e Colorificio Bianchi Mario & Figli S.n.c.");
    const QString indirizzo = QStringLiteral("Via Giuseppe Garibaldi, 123 - Zona Industriale");
    const QString citta = QStringLiteral("San Giovanni in Persiceto di Sopra e Sotto");
    Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ?, INDIRIZZO = ?, CITTA = ? WHERE COD_CLI = 10"),
         {nome, indirizzo, citta});
    auto *form = new TFLogistica(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ui::DialogScript script;
    QTest::keyClicks(form->Edit1, Pallet(1));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->Nominativo->text(), nome.left(40));
    EXPECT_EQ(form->Citta->text(), citta.left(40));
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Indirizzo")).AsString(), indirizzo.left(40));
    EXPECT_TRUE(form->Stampa->isEnabled());
    form->close();
}

TEST_F(LogisticaTest, CodesTheLookUpRefuses)
{
    auto *form = new TFLogistica(nullptr);
    form->show();
    const struct {
        QString codice;
        QString messaggio;
    } casi[] = {
        {QString(), QStringLiteral("Non è stato inserito il codice da cercare!")},
        {Pallet(1).left(16), QStringLiteral("Codice formalmente non corretto!")},
        {QStringLiteral("180012390066955017"),
         QStringLiteral("Codice identificativo aziendale (8001239) non corretto!")},
    };
    for (const auto &c : casi) {
        ui::DialogScript script;
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, c.codice);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{c.messaggio}) << c.codice.toStdString();
        EXPECT_FALSE(form->Stampa->isEnabled());
    }
    // Letters in the key: an empty look-up, no error.
    ui::DialogScript script;
    form->Edit1->clear();
    QTest::keyClicks(form->Edit1, QStringLiteral("1800123000A695501"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_TRUE(form->Query2->IsEmpty());
    form->close();
}

TEST_F(LogisticaTest, ThePalletReportOfAWholeDocument)
{
    auto *dialogo = new TQRDialog(nullptr);
    dialogo->IntestatarioDocumento = QStringLiteral("Bianchi Mario");
    const QString tutti = Stampato(66955, *dialogo);
    for (const QString &atteso :
         {warehouse::sscc::Ucc(Pallet(1)), warehouse::sscc::Ucc(Pallet(2)),
          QStringLiteral("Informazioni Unità Logistica"), QStringLiteral("Bianchi Mario")})
        EXPECT_TRUE(tutti.contains(atteso)) << atteso.toStdString() << "\n" << tutti.toStdString();
    // The batch rows before their line: quantity, expiry, zone and packages (5 / 2 halves to even),
    // then the line with its unit and total; an article without a package content has no packages.
    EXPECT_TRUE(tutti.contains(QStringLiteral("FAO 27 5,00 L1 05/03/2025 2"))) << tutti.toStdString();
    EXPECT_TRUE(tutti.contains(QStringLiteral("A100 Vite inox KG 5,00"))) << tutti.toStdString();
    EXPECT_TRUE(tutti.contains(QStringLiteral("n/d 3,00 X9 n/d\n"))) << tutti.toStdString();
    EXPECT_LT(tutti.indexOf(QStringLiteral("L1")), tutti.indexOf(QStringLiteral("A100 Vite inox")));

    // No pallet rows: nothing to print.
    EXPECT_TRUE(Stampato(66956, *dialogo).isEmpty());
    dialogo->SeriePrimaDocumento = 66956;
    EXPECT_TRUE(app::OpenReport(76, dialogo->Contesto()).IsEmpty());
    // A key the code cannot hold is refused with a message.
    ui::DialogScript script;
    dialogo->SeriePrimaDocumento = warehouse::sscc::ChiaveMassima + 1;
    EXPECT_TRUE(app::OpenReport(76, dialogo->Contesto()).IsEmpty());
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Documento non codificabile in SSCC (chiave oltre 9999999).")});
    // A pallet the code cannot number is refused by its number, never printed without its code.
    Exec(QStringLiteral("UPDATE DETTAGLI SET SSCC = 100 WHERE DETTAGLIO = 'L2'"));
    ui::DialogScript pallet;
    dialogo->SeriePrimaDocumento = 66955;
    EXPECT_TRUE(app::OpenReport(76, dialogo->Contesto()).IsEmpty());
    EXPECT_EQ(pallet.Texts(),
              QStringList{QStringLiteral("Pallet 100 non codificabile in SSCC (numero oltre 99).")});
    delete dialogo;
}

} // namespace
} // namespace test
