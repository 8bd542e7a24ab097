// The page text of the staff module's reports over a small company.

#include "StaffFixture.h"

#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/report/Export.h"
#include "service/Griglie.h"
#include "service/Lavori.h"
#include "service/Personale.h"
#include "service/Presenze.h"
#include "service/RepCommesse.h"
#include "service/Riepilogo.h"
#include "service/Service.h"
#include "service/Tariffe.h"

#include <QDate>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {
namespace {

// Adds the service reports to the attendance fixture, so that a test can store rows, open a report
// by its number or build it directly, and compare the text it prints with expected fragments. The
// fragments go through one helper, which looks at presence only. Two tests take other routes to
// the text: the day sheet is read back from an exported PDF, and the job site statement is
// prepared from local tables the test fills itself.
class StaffReportsTest : public PresenzeTest {
protected:
    void SetUp() override
    {
        PresenzeTest::SetUp();
        service::RegisterServiceReports();
    }
    // Each fragment is searched on its own, so neither order nor position on the page is checked.
    // EXPECT rather than ASSERT lets one run report every missing fragment, each with the whole
    // text.
    static void Contiene(const QString &testo, const QStringList &attesi)
    {
        for (const QString &atteso : attesi)
            EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << "\n" << testo.toStdString();
    }
};

TEST_F(StaffReportsTest, RateJobAndWorkerListsPrintTheirEditorsRows)
{
    auto *tariffe = new TFTariffe(nullptr);
    const QString testoTariffe = TestoReport(35, tariffe);
    Contiene(testoTariffe, {QStringLiteral("Elenco Tariffe Competenze"), QStringLiteral("Tariffa Oraria"),
                            QStringLiteral("Tariffa Giornaliera"), QStringLiteral("Pagamenti"),
                            QStringLiteral("Attività"), QStringLiteral("Ora ordinaria")});
    auto *lavori = new TFLavori(nullptr);
    Contiene(TestoReport(41, lavori), {QStringLiteral("Elenco Lavori"), QStringLiteral("Muratura")});
    // The name search's list prints the address and bank coordinates of the rows it lists.
    Exec(QStringLiteral(
        "UPDATE PERSONALE SET INDIRIZZO = 'via Po 1', IBAN = 'IT02A0301503200000003517230' WHERE "
        "NOMINATIVO = 'Neri Luca'"));
    TRClienti search(nullptr);
    // The archive is chosen before the window is shown, and the report then prints the rows of
    // that window.
    search.Archivio = QStringLiteral("Personale");
    search.show();
    const QString lista = TestoReport(36, &search);
    Contiene(lista, {QStringLiteral("Elenco Nominativi Personale"), QStringLiteral("via Po 1"),
                     QStringLiteral("IT02A0301503200000003517230"), QStringLiteral("Gialli Ugo")});
    // Each list's page footer carries the day it was printed.
    const QString oggi =
        QStringLiteral("Data ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString &testo : {testoTariffe, TestoReport(41, lavori), lista})
        Contiene(testo, {oggi});
}

TEST_F(StaffReportsTest, DaySheetPrintsItsRowsAndTheCostToPdf)
{
    const QDate giorno(2026, 3, 4);
    Presenza(giorno, 1, QStringLiteral("ORA"), 40, QStringLiteral("EUR"), QStringLiteral("L1"));
    // A payment is stored as a negative amount with no job, beside the 40 of ordinary hours on the
    // same day.
    Presenza(giorno, 1, QStringLiteral("PAG"), -50, QStringLiteral("EUR"), QString(), QStringLiteral("08.00"),
             1, QStringLiteral("acconto"));
    auto *foglio = new TFPresenze(nullptr);
    foglio->SetData(giorno);
    foglio->show();
    app::ReportContext context;
    context.owner = foglio;
    const app::ReportJob job = app::OpenReport(37, context);
    // The report is dereferenced below, so a null one has to end the test here.
    ASSERT_NE(job.report, nullptr);
    // The folder is deleted with its contents when this object goes out of scope, so the PDF has
    // to be read within the test.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("foglio.pdf"));
    rep::ExportPdf(rep::Prepare(*job.report), pdf);
    QProcess pdftotext;
    // The final "-" sends the text to standard output. The pdftotext program must be on the path:
    // if it can't start, waitForFinished returns false and the test stops there.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // The -layout option pads columns with spaces and keeps line breaks. Collapsing each run of
    // white space to one space lets a label and its amount match as a single fragment.
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    // The payment is printed as a row but stays out of the labour cost: the total is 40,00, not 40
    // - 50 = -10,00.
    Contiene(testo, {QStringLiteral("Foglio presenze del 04/03/2026"), QStringLiteral("Neri Luca"),
                     QStringLiteral("Ora ordinaria"), QStringLiteral("-50,00"),
                     QStringLiteral("Totale Costo Manodopera 40,00 EUR")});
}

// 8 March 2026 is a Sunday and closes the week begun on Monday the 2nd. The grid prints Monday to
// Saturday, so worker 2, active only on that Sunday, must not appear.
TEST_F(StaffReportsTest, WeeklyGridPrintsTheWeekOfASundayByWorker)
{
    Presenza(QDate(2026, 3, 2), 1, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L1"),
             QStringLiteral("08.00"), 1, QString(), 0, QStringLiteral("via Roma"));
    Presenza(QDate(2026, 3, 8), 2, QStringLiteral("ATT"), 0, QStringLiteral("EUR"), QStringLiteral("L2"));
    auto *form = new TRSettimanale(nullptr);
    form->MaskEdit1->setText(QStringLiteral("08/03/2026"));
    form->show();
    // The week's rows are prepared under the table name of Table1 before that table is opened, and
    // the returned start of the week is handed to the form for the report.
    form->InizioSettimana =
        service::RiempiSettimana(*m_dati, form->Table1->TableName(), QDate(2026, 3, 8), 0);
    form->Table1->Open();
    const QString testo = TestoReport(61, form);
    Contiene(testo, {QStringLiteral("Riepilogo Settimanale"), QStringLiteral("Dal 02/03/2026 al 07/03/2026"),
                     QStringLiteral("Lunedì 02"), QStringLiteral("Sabato 07"), QStringLiteral("Neri Luca"),
                     QStringLiteral("via Roma"), QStringLiteral("FER")});
    EXPECT_FALSE(testo.contains(QStringLiteral("Gialli Ugo"))); // a Sunday activity
}

} // namespace
} // namespace test

namespace test {
namespace {

TEST_F(StaffReportsTest, JobSiteStatementOverFilledCopies)
{
    auto materiale = std::make_unique<service::CopiaLocale>(*m_dati->Database3, QStringLiteral("DocMov"),
                                                            QStringLiteral("EstMat1"));
    auto manodopera = std::make_unique<service::CopiaLocale>(*m_dati->Database3, QStringLiteral("PresMov"),
                                                             QStringLiteral("EstPres1"));
    db::Database &local = *m_dati->Database3;
    // Quantity times unit price gives 3 x 2,50 = 7,50 and 2 x 1 = 2,00, so the material total is
    // 9,50. The 30 in Cauzione is left out of it and shows up as the 30,00 of site management.
    local.ExecSQL(
        QStringLiteral("INSERT INTO EstMat1 (Descrizione, Interno, Confezione, UnitarioIE, Id_Mag, Cauzione) "
                       "VALUES ('Cemento', 'C1', 3, 2.5, 'SC', 0), ('Sabbia', 'S1', 2, 1, 'QL', 30)"));
    // Two workers share the same hours: 270 + 270 minutes print as 9.00 hours, and 90 + 45 makes
    // 135 of labour.
    local.ExecSQL(
        QStringLiteral("INSERT INTO EstPres1 (Data, Cod_Cli, Inizio, Fine, Note, Importo, Minuti) VALUES "
                       "('2026-03-02', 1, '08.00', '12.30', 'Muratura', 90, 270), "
                       "('2026-03-02', 2, '08.00', '12.30', 'Muratura', 45, 270)"));
    service::DatiEstratto e;
    e.materiale = materiale->Nome();
    e.manodopera = manodopera->Nome();
    e.cliente = 10;
    // The customer's name at the 80 characters the archive holds.
    const QString nome =
        QStringLiteral("Bianchi Mario Impianti Elettrici Civili e Industriali Società a responsabilità l");
    // The name is stored before the statement is built, and the whole of it is expected on the
    // page, so a cut name fails the test.
    Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ? WHERE COD_CLI = 10"), {nome});
    QObject owner;
    auto *fino = new service::TRepCom(&owner, *m_dati, e);
    const QString testoFino = rep::PageText(rep::Prepare(fino->QuickRep1).pages.at(0));
    // A tab in a fragment ties an amount to its own label. The taxable total is 9,50 + 135 + 30 =
    // 174,50.
    Contiene(testoFino,
             {QStringLiteral("Estratto Conto Cantiere"),
              QStringLiteral("Fino al ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), nome,
              QStringLiteral("Cemento"), QStringLiteral("7,50"), QStringLiteral("Totale materiale\t9,50"),
              QStringLiteral("Dalle ore 08.00 alle ore 12.30"), QStringLiteral("9.00"),
              QStringLiteral("Gestione Cantiere + spese varie\t30,00"),
              QStringLiteral("Totale imponibile\t174,50")});
    // Limiting the statement to a period replaces the "Fino al" heading with the two dates. The
    // first statement's text has already been taken, so changing the shared data here can't affect
    // it.
    e.soloPeriodo = true;
    e.dal = QStringLiteral("01/03/2026");
    e.al = QStringLiteral("31/03/2026");
    auto *periodo = new service::TRepCom(&owner, *m_dati, e);
    Contiene(rep::PageText(rep::Prepare(periodo->QuickRep1).pages.at(0)),
             {QStringLiteral("Dal 01/03/2026 al 31/03/2026")});
    // The total is held in ten-thousandths, so 174,50 is 1745000. It equals the first statement's
    // total because both read the same filled tables.
    EXPECT_EQ(periodo->TotaleImponibile, 1745000);
}

} // namespace
} // namespace test
