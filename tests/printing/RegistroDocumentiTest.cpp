// The document register (code 19) over a document list with the document search's columns,
// read by a real query on the company's registrations.
#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "printing/RDialog.h"
#include "printing/RepDocFat.h"
#include "printing/ReportCodes.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace printtest {
namespace {

// The tests share four documents written by SetUp. A test opens its list with Lista, puts it in
// the global RicercaDocumenti() and only then calls Stampa, because report 19 takes the list from
// that global and not from the dialog.
class RegistroDocumentiTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The report registry outlives a single test, so the codes are registered only when 19 is
        // not there yet.
        if (!app::IsRegistered(19)) printing::RegisterReports();
        SetSetting(QStringLiteral("Decimali"), 2);
        SetSetting(QStringLiteral("User_Logo"), QStringLiteral("Ferramenta Verdi"));
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'C1', 'Rossi Mario')"));
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'C2', 'Gialli Anna')"));
        // An invoice (debit), a credit note (credit) and an invoice outside the period.
        Documento(1, "Fattura", 10, QDate(2026, 2, 3), 1, 'D', 1220.0, 1000.0, 220.0, 0.0);
        Documento(2, "Nota di Credito", 11, QDate(2026, 2, 17), 2, 'A', 122.0, 100.0, 22.0, 0.0);
        // The one document with an exempt amount: 1000 + 220 + 330.50 = 1550.50, so the last
        // column of the totals has something to add.
        Documento(3, "Fattura", 12, QDate(2026, 2, 20), 2, 'D', 1550.5, 1000.0, 220.0, 330.5);
        // Dated 1 April, after the February period. If it slipped in, the debit total would be
        // 2.820,50 instead of 2.770,50.
        Documento(4, "Fattura", 13, QDate(2026, 4, 1), 1, 'D', 50.0, 50.0, 0.0, 0.0);
    }

    void TearDown() override
    {
        // The global keeps a bare pointer to a query that the test body owns and has already
        // destroyed by now. Clearing it also gives the next test the state of a search that is not
        // open.
        printing::RicercaDocumenti() = {};
        PrintTest::TearDown();
    }

    // Writes one document across three tables. The same n is protocol and series, so the joins in
    // Lista find exactly one row for it; the customer goes into COD_SUB, which the query joins on,
    // as well as into CODICE.
    void Documento(int n, const char *tipo, int numero, const QDate &data, int cliente, char segno,
                   double importo, double imponibile, double imposta, double esenti)
    {
        // Midnight matters: Lista compares with bounds that are also at midnight, so a document of
        // the last day is still included by the <= test.
        const QDateTime quando(data, QTime(0, 0));
        Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (?, ?, 'EUR')"),
             {n, quando});
        // The sign decides which of DARE and AVERE takes the amount and the other gets 0.0: 'A'
        // with 122 stores 0 and 122. Those zeros are what the register has to print as blank
        // cells.
        Exec(QStringLiteral(
                 "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                 "AVERE) VALUES (?, ?, 10, ?, ?, ?, ?, ?)"),
             {n, n, cliente, QString(QLatin1Char(segno)), importo, segno == 'D' ? importo : 0.0,
              segno == 'A' ? importo : 0.0});
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, TIPODOC, NUMDOC, DATADOC, SOGGETTO, CODICE, "
                            "IMPONIBILE, IMPOSTA, ESENTI) VALUES (?, ?, ?, ?, 'Clienti', ?, ?, ?, ?)"),
             {n, QLatin1String(tipo), numero, quando, cliente, imponibile, imposta, esenti});
    }

    // The search's list of customer documents of a period, with its columns.
    std::unique_ptr<db::Query> Lista(const QDate &dal, const QDate &al)
    {
        auto lista = std::make_unique<db::Query>(m_dati->Database2);
        lista->SetSQL(QStringList{
            QStringLiteral(
                "select f.tipodoc as descrizione,f.numdoc,f.datadoc,c.nominativo,p.dare as ndare,"
                "p.avere as navere,f.imponibile as nimponibile,f.imposta as nimposta,f.esenti as nesenti"),
            QStringLiteral("from registro r,primanota p,fatture f,clienti c"),
            QStringLiteral(
                "where r.protocollo=p.protocollo and f.serieprima=p.serieprima and c.cod_cli=p.cod_sub "
                "and f.datadoc>=:inizio and f.datadoc<=:fine"),
            QStringLiteral("ORDER BY datadoc,numdoc")});
        lista->ParamByName(QStringLiteral("inizio")).SetAsDateTime(QDateTime(dal, QTime(0, 0)));
        lista->ParamByName(QStringLiteral("fine")).SetAsDateTime(QDateTime(al, QTime(0, 0)));
        // The list is handed over already open. The caller owns it and must keep it alive until
        // Stampa has returned.
        lista->Open();
        return lista;
    }

    // Prints code 19 through the dialog and returns the text of its pages, with a separator line
    // after each so that page breaks show in the comparison.
    QString Stampa(int *pagine = nullptr)
    {
        TQRDialog dialogo(nullptr);
        Record(dialogo);
        dialogo.CodiceReport = 19;
        dialogo.Inizializzazione();
        // Without a report the page count is left as the caller set it, which lets a caller tell
        // this exit from a report of zero pages.
        if (dialogo.Job().report == nullptr) return {};
        const rep::PreparedReport prepared = rep::Prepare(*dialogo.Job().report);
        if (pagine != nullptr) *pagine = prepared.PageCount();
        QString testo;
        for (const auto &page : prepared.pages)
            testo += rep::PageText(page) + QStringLiteral("\n---\n");
        return testo;
    }
};

// The totals line adds documents 10, 11 and 12: debit 1220 + 1550.50 = 2770.50, credit 122,
// taxable 1000 + 100 + 1000 = 2100, tax 220 + 22 + 220 = 462. The credit note's taxable amount and
// tax are added, not subtracted.
TEST_F(RegistroDocumentiTest, ListsThePeriodWithBlankZeroCellsAndItsTotals)
{
    auto lista = Lista(QDate(2026, 2, 1), QDate(2026, 2, 28));
    printing::RicercaDocumenti() = {lista.get(),
                                    QStringLiteral("Clienti"),
                                    QString(),
                                    QStringLiteral("01/02/2026"),
                                    QStringLiteral("28/02/2026"),
                                    QStringLiteral("Euro")};
    int pagine = 0;
    // The footer's date is the day of the run.
    const QString testo = Stampa(&pagine).replace(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                                                  QStringLiteral("<oggi>"));
    EXPECT_EQ(pagine, 1);
    ConfrontaConFile(testo, QStringLiteral("registro_documenti.txt"));
    EXPECT_TRUE(testo.contains(QStringLiteral("Registro Documenti")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Dal 01/02/2026 Al 28/02/2026 - Divisa Euro")));
    // The credit note leaves its debit cell blank, the invoices their credit cell.
    EXPECT_TRUE(
        testo.contains(QStringLiteral("Nota di Credito\t11\t17/02/2026\tGialli Anna\t122,00\t100,00")))
        << testo.toStdString();
    // A blank cell leaves no text behind, so the taxable amount follows the debit directly.
    EXPECT_TRUE(testo.contains(QStringLiteral("Fattura\t10\t03/02/2026\tRossi Mario\t1.220,00\t1.000,00")));
    EXPECT_FALSE(testo.contains(QStringLiteral("13/")));
    // Totals of the period: debit, credit, taxable, tax, other amounts.
    EXPECT_TRUE(testo.contains(QStringLiteral("Totali Periodo\t2.770,50\t122,00\t2.100,00\t462,00\t330,50")));
}

TEST_F(RegistroDocumentiTest, NeedsTheSearchOpenAndPrintsNothingForAnEmptyList)
{
    TQRDialog dialogo(nullptr);
    dialogo.CodiceReport = 19;
    // No search has been set here, so creating the report must already fail, before anything is
    // prepared.
    EXPECT_THROW(dialogo.Inizializzazione(), db::Error);

    auto lista = Lista(QDate(2027, 1, 1), QDate(2027, 1, 31));
    printing::RicercaDocumenti() = {lista.get(),
                                    QStringLiteral("Clienti"),
                                    QStringLiteral("Fattura"),
                                    QStringLiteral("01/01/2027"),
                                    QStringLiteral("31/01/2027"),
                                    QStringLiteral("Euro")};
    // Starts at -1 so that the 0 expected below proves a report was prepared, and not that Stampa
    // left early.
    int pagine = -1;
    Stampa(&pagine);
    EXPECT_EQ(pagine, 0);
}

} // namespace
} // namespace printtest
