// The bookkeeping reports of due dates (31, 32, 80, 81, 43, 44, 85), journal (30), availability
// (29), income statement (45, 54) and document totals (84), on a real company: the rows they read
// and the pages they print, against expected texts.

#include "PrimanotaFixture.h"

#include "app/ReportRegistry.h"
#include "bookkeeping/RepDisp.h"
#include "bookkeeping/RepEcon.h"
#include "bookkeeping/RepFidi.h"
#include "bookkeeping/RepGio.h"
#include "bookkeeping/RepProg.h"
#include "bookkeeping/RepSAge.h"
#include "bookkeeping/RepScGru.h"
#include "bookkeeping/RepScad.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include <algorithm>

namespace {

// Stands for the current day in the row readers and in the forms the tests build themselves, so
// that what counts as due does not shift with the calendar. Reports opened through Stampa are
// given no such date here.
const QDate kOggi(2026, 4, 10);

// Every page's text under a "--- pagina N ---" line, the print date as "<oggi>".
QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    // The print date differs from one run to the next, so a fixed marker takes its place before
    // the text meets an expected file.
    return text.replace(FormatDate(QDate::currentDate()), QStringLiteral("<oggi>"));
}

// A file that cannot be opened gives a text naming it instead of an empty one. The comparison then
// fails and says which file is absent, where an empty text would match a report that printed
// nothing.
QString Expected(const QString &name)
{
    QFile in(test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt"));
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("<manca %1>").arg(name);
    return QString::fromUtf8(in.readAll());
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString actual = DocumentText(report);
    // In update mode the function returns before the comparison, so the report's text is accepted
    // as it is. An ExpectPdf that follows with the same name then reads the file just written.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt"));
        // ASSERT_TRUE leaves only this helper, and the calling test goes on. It needs a function
        // returning void, which is why the helper has no result.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(actual.toStdString(), Expected(name).toStdString()) << qPrintable(name);
}

// The PDF export read back by pdftotext against the same expected text, line by line.
void ExpectPdf(const rep::PreparedReport &report, const QString &name)
{
    // The folder and the PDF in it are removed when this object goes out of scope, also when an
    // assertion leaves the function early.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rapporto.pdf"));
    rep::ExportPdf(report, pdf);
    QProcess pdftotext;
    // "-layout" keeps the cells of a row on one output line, which the comparison by lines depends
    // on, and the last "-" sends the text to standard output instead of a file.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This is false after 30 seconds, and also when the program could not be started, so pdftotext
    // has to be on the path of the machine that runs the tests.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // Both sides are brought to the same shape. simplified() turns each run of blanks, tabs or
    // form feeds into one space, so "Esposizione", a tab and "130,00" in the expected file equals
    // the same two words set far apart by the layout. Only the words and their order are compared,
    // not the distances.
    QStringList printed, expected;
    const QString oggi = FormatDate(QDate::currentDate());
    for (QString line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            printed << line.replace(oggi, QStringLiteral("<oggi>")).simplified();
    // The "--- pagina N ---" lines exist only in the text form, so they are dropped here. A row
    // that moves to another page without changing the order is therefore caught by ExpectText and
    // not by this check.
    for (const QString &line : Expected(name).split(QLatin1Char('\n')))
        if (!line.startsWith(QStringLiteral("--- pagina")) && !line.simplified().isEmpty())
            expected << line.simplified();
    EXPECT_EQ(printed, expected) << qPrintable(name);
}

// The text operations of a prepared report that read `text`.
QList<const rep::DrawOp *> Testi(const rep::PreparedReport &report, const QString &text)
{
    // The match is on the whole text of an operation, not on a part of it. The pointers lead into
    // the report's own pages, so the report must outlive the list; callers keep it in a local
    // variable.
    QList<const rep::DrawOp *> found;
    for (const rep::PreparedPage &page : report.pages)
        for (const rep::DrawOp &op : page.ops)
            if (op.kind == rep::OpKind::Text && op.text == text) found << &op;
    return found;
}

// The text printed right after `label` on its row.
const rep::DrawOp *Accanto(const rep::PreparedReport &report, const QString &label)
{
    // The first match in page order wins. The result is null when the label is absent or is the
    // last text of its row. Writing i + 1 < row.size() also copes with an empty row, where size()
    // - 1 would wrap around to a huge number.
    for (const rep::PreparedPage &page : report.pages)
        for (const auto &row : rep::TextRows(page))
            for (size_t i = 0; i + 1 < row.size(); ++i)
                if (row[i]->text == label) return row[i + 1];
    return nullptr;
}

// op.style is an index into the style table of the report that holds the operation, so both
// arguments must come from the same report.
bool Grassetto(const rep::PreparedReport &report, const rep::DrawOp &op)
{
    return report.styles[size_t(op.style)].fontFlags & rep::DrawStyle::Bold;
}

// Gives one value per row in the order read, so comparing the list checks number, order and
// amounts together. A field that is missing or null counts as 0.
QList<double> Colonna(const QList<QVariantMap> &rows, const QString &field)
{
    QList<double> values;
    for (const QVariantMap &row : rows)
        values << row.value(field).toDouble();
    return values;
}

// Gives each test a company with partners and agents, a settings dialog already confirmed for
// 2026, and helpers that write rows straight into the tables. A test reaches a report in one of
// two ways: by its code through Stampa, with the choices taken from the dialogs, or by building
// the form or calling the row reader with explicit choices and kOggi.
class RapportiTest : public test::PrimanotaTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the UPDATE of customer 10 below only has an effect if that
        // customer is already there.
        PrimanotaTest::SetUp();
        // The registrations last longer than one test, so they are made only once in a process.
        // Code 31 stands for the whole set here.
        if (!app::IsRegistered(31)) {
            bookkeeping::RegisterScadenzarioReports();
            bookkeeping::RegisterGiornaleReports();
        }
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ditta di prova"));
        Exec(QStringLiteral("UPDATE CLIENTI SET ID_CLI = 'C10', TELEFONO = '051 1', INDIRIZZO = 'Via Po 1', "
                            "CITTA = 'Bologna' WHERE COD_CLI = 10"));
        // The DARE of 1000 is this customer's credit line: the credit report returns it as FIDO.
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, TELEFONO, CELLULARE, "
            "INDIRIZZO, CITTA, DARE, DIVISA) VALUES (11, 'C11', 'Rossi Anna', 'Srl', '051 2', "
            "'333 4', 'Via Roma 2', 'Modena', 1000, 'EUR')"));
        // A second agent, so that a test can place one document under two of them.
        Exec(QStringLiteral(
            "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (31, 'A31', 'Gialli Pia')"));
        // The dialog has to exist before Periodo, which writes into its fields. The year set here
        // is the period of each test that does not choose another.
        m_imposta = std::make_unique<TFImposta>(nullptr);
        Periodo(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"));
    }
    void TearDown() override
    {
        // Both dialogs go before the base class tears down its part, the later one first. Left to
        // the destructor of the fixture, they would be destroyed only after TearDown had finished.
        m_manager.reset();
        m_imposta.reset();
        PrimanotaTest::TearDown();
    }

    // The period as the dialog's "&Conferma" sets it.
    void Periodo(const QString &dal, const QString &al)
    {
        // The texts only become the dates that Scelta reads, DataInizio and DataFine, at the
        // confirming click. The option and both texts must therefore be set before it.
        m_imposta->RadioButton2->setChecked(true);
        m_imposta->MaskEdit1->setText(dal);
        m_imposta->MaskEdit2->setText(al);
        m_imposta->Button1Click();
    }
    // Confirms the dialog with no limits of its own: the reports then print the period as
    // 01/01/1900 to 31/12/9999.
    void TuttiIMovimenti()
    {
        m_imposta->RadioButton1->setChecked(true);
        m_imposta->Button1Click();
    }
    // Takes the dates from the last confirmed period, so a call to Periodo or TuttiIMovimenti
    // counts only if it comes first. With escludi the lists leave out bills and settled due dates.
    bookkeeping::SceltaScadenze Scelta(bool escludi = false) const
    {
        return {m_imposta->DataInizio.date(), m_imposta->DataFine.date(), escludi, false};
    }
    // The dialog is kept in a member because the job is prepared only after this method has
    // returned. Another call replaces it, so finish with one job before opening the next.
    app::ReportJob Apri(int code)
    {
        m_manager = std::make_unique<TQRDialog>(nullptr);
        m_manager->TestoTestata = QStringLiteral("Intestazione di prova");
        m_manager->TestoCoda = QStringLiteral("Piede di prova");
        m_manager->CodiceReport = code;
        return app::OpenReport(code, m_manager->Contesto());
    }
    rep::PreparedReport Stampa(int code)
    {
        const app::ReportJob job = Apri(code);
        // EXPECT and not ASSERT, since this function returns a value. An absent report is recorded
        // as a failure and then yields a report without pages, so a check for 0 pages cannot pass
        // unnoticed on a code that failed to open.
        EXPECT_NE(job.report, nullptr) << code;
        return job.report ? rep::Prepare(*job.report) : rep::PreparedReport();
    }

    // --- Rows ----------------------------------------------------------------------------------------
    void Registrazione(int protocollo, const QDate &datareg,
                       const QString &tiporeg = QStringLiteral("Documento"), int centro = 0,
                       const QDate &datarif = QDate(), const QString &divisa = QStringLiteral("EUR"))
    {
        // The one number serves as PROTOCOLLO and as GENERALE. Without a valid reference date
        // DATARIF repeats the registration date, so the two differ only where a test asks for it.
        // The cost centre goes into NUM_MAG, 0 meaning none.
        Exec(QStringLiteral(
                 "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DIVISA, TIPOREG, DATAREG, DATARIF, NUM_MAG) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {protocollo, protocollo, divisa, tiporeg, QDateTime(datareg, QTime(0, 0)),
              QDateTime(datarif.isValid() ? datarif : datareg, QTime(0, 0)), centro});
    }
    // The amount is stored twice: in IMPORTO beside its sign, and in DARE or AVERE with 0 in the
    // other. For instance "A" with 200 gives IMPORTO 200, DARE 0 and AVERE 200. Anything but "D"
    // lands in AVERE. Nothing checks that a registration balances, so a test may write one side
    // only.
    void Linea(int serieprima, int protocollo, int codMas, int codSub, const QString &segno, double importo,
               const QString &descrizione)
    {
        const bool dare = segno == QLatin1String("D");
        Exec(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                           "DESCRIZIONE, DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {serieprima, protocollo, codMas, codSub, segno, importo, descrizione, dare ? importo : 0.0,
             dare ? 0.0 : importo});
    }
    // The document hangs on one journal line through serieprima, which must be the number given to
    // Linea. Tax and exempt amounts are written as 0, so imponibile is its only amount.
    void Documento(int serieprima, int protocollo, const QString &tipo, int numero, const QDate &data,
                   double imponibile)
    {
        Exec(QStringLiteral(
                 "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, "
                 "IMPONIBILE, IMPOSTA, ESENTI) VALUES (?, ?, 'FT', ?, ?, ?, ?, 0, 0)"),
             {serieprima, protocollo, tipo, numero, QDateTime(data, QTime(0, 0)), imponibile});
    }
    // A due date belongs to the journal line serieprima. rata is what is due and importo what has
    // been recorded against it; conto is the sub-account on which that amount is recorded, such as
    // the bank 501.
    void Scadenza(int seriescad, int protocollo, int serieprima, const QDate &data, double rata,
                  const QVariant &importo = QVariant(), const QString &tipo = QString(), int conto = 0,
                  const QString &nota = QString())
    {
        // A missing importo or tipo is stored as a null of the column's type, not as 0 or an empty
        // text. This keeps "nothing recorded" apart from "0 recorded".
        Exec(QStringLiteral(
                 "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, IMPORTO, "
                 "TIPOSCADENZA, CONTO, NOTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {seriescad, protocollo, serieprima, QDateTime(data, QTime(0, 0)), rata,
              importo.isNull() ? QVariant(QMetaType(QMetaType::Double)) : importo,
              tipo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : tipo, conto, nota});
    }

    // A customer's invoice of 330.40 with four due dates around "today" (10/04/2026):
    //   01/04 100.40 with 100.10 recorded, 05/04 100 settled, 10/04 50 "Riba", 11/04 80 open;
    // and a supplier's invoice of 200 due 20/04.
    void ScadenzeClienti()
    {
        Registrazione(100, QDate(2026, 3, 1));
        Linea(1001, 100, 1, 11, QStringLiteral("D"), 330.40, QStringLiteral("Fattura nr. 7"));
        Linea(1002, 100, 3, 301, QStringLiteral("A"), 330.40, QStringLiteral("Fattura nr. 7"));
        Documento(1001, 100, QStringLiteral("Fattura"), 7, QDate(2026, 3, 1), 330.40);
        Scadenza(1, 100, 1001, QDate(2026, 4, 1), 100.40, 100.10, QString(), 501, QStringLiteral("primo"));
        Scadenza(2, 100, 1001, QDate(2026, 4, 5), 100, 100.0);
        Scadenza(3, 100, 1001, QDate(2026, 4, 10), 50, QVariant(), QStringLiteral("Riba"));
        Scadenza(4, 100, 1001, QDate(2026, 4, 11), 80);
        // The supplier's side lets one set of rows serve both lists: reading the customers must
        // not bring in this 200, and the suppliers' report has something to print.
        Registrazione(101, QDate(2026, 3, 2));
        Linea(1011, 101, 2, 20, QStringLiteral("A"), 200, QStringLiteral("Fattura fornitore 3"));
        Documento(1011, 101, QStringLiteral("Fattura Acquisto"), 3, QDate(2026, 3, 2), 200);
        Scadenza(5, 101, 1011, QDate(2026, 4, 20), 200);
    }

    // Holds the period and the options; Scelta reads the dates back from it.
    std::unique_ptr<TFImposta> m_imposta;
    // The dialog behind the report opened last, empty until the first call to Apri.
    std::unique_ptr<TQRDialog> m_manager;
};

// --- Due dates ----------------------------------------------------------------------------------------

TEST_F(RapportiTest, TheExclusionLeavesOutBillsAndDueDatesSettledToTheCent)
{
    ScadenzeClienti();
    // First the full list, to show that the shorter ones below owe their gaps to the exclusion
    // alone. The first due date differs from its recorded amount only in the cents: compared in
    // whole units, 100.40 and 100.10 would both be 100 and the row would wrongly vanish.
    EXPECT_EQ(
        Colonna(bookkeeping::RigheScadenzario(true, false, Scelta(false), kOggi), QStringLiteral("NDARE")),
        (QList<double>{100.40, 100, 50, 80}));
    // 100.40 open with 100.10 recorded is not settled; 100 with 100 is; "Riba" goes; no recorded
    // amount stays. The grouped list and the agents' list read the same rule.
    EXPECT_EQ(
        Colonna(bookkeeping::RigheScadenzario(true, false, Scelta(true), kOggi), QStringLiteral("NDARE")),
        (QList<double>{100.40, 80}));
    // The second flag asks for the grouped list, which must apply the same exclusion.
    EXPECT_EQ(
        Colonna(bookkeeping::RigheScadenzario(true, true, Scelta(true), kOggi), QStringLiteral("NDARE")),
        (QList<double>{100.40, 80}));
    Exec(QStringLiteral(
        "INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB) VALUES (1, 100, "
        "1001, 30)"));
    // Agent 0 means no choice of agent. Only agent 30 is tied to the line, so each due date
    // appears once.
    EXPECT_EQ(Colonna(bookkeeping::RigheScadenzeAgenti(Scelta(true), 0, kOggi), QStringLiteral("NDARE")),
              (QList<double>{100.40, 80}));
}

TEST_F(RapportiTest, TheCustomersDueDatesPrintInDateOrderWithDueOnesInBold)
{
    ScadenzeClienti();
    Exec(QStringLiteral("UPDATE SCADENZE SET POSTIT = 'ricordare' WHERE SERIESCAD = 4"));
    // The form is built directly so that kOggi can be passed in; the bold type checked below
    // depends on that day.
    bookkeeping::TRepScad form(nullptr, 31, Scelta(false), kOggi);
    const rep::PreparedReport report = rep::Prepare(form.QuickRep1);
    ExpectText(report, QStringLiteral("scadenzario_31"));
    ExpectPdf(report, QStringLiteral("scadenzario_31"));
    // The three dates lie around the limit: a due date of the day itself, 10/04, already counts as
    // due, while the day after does not.
    for (const auto &[data, bold] :
         {std::pair{"10/04/2026", true}, std::pair{"01/04/2026", true}, std::pair{"11/04/2026", false}}) {
        const auto ops = Testi(report, QLatin1String(data));
        // Stops the test before first() is called on an empty list, and makes sure the date is not
        // also printed elsewhere in another type.
        ASSERT_EQ(ops.size(), 1) << data;
        EXPECT_EQ(Grassetto(report, *ops.first()), bold) << data;
    }
    // The partner's phone and address never print in bold.
    const auto indirizzo = Testi(report, QStringLiteral("Via Roma 2  Modena"));
    ASSERT_FALSE(indirizzo.isEmpty());
    EXPECT_FALSE(Grassetto(report, *indirizzo.first()));
}

TEST_F(RapportiTest, TheRegisteredCodesReadTheDialogAndPrintNothingWithoutRows)
{
    ScadenzeClienti();
    m_imposta->CheckBox3->setChecked(true);
    rep::PreparedReport report = Stampa(32);
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_TRUE(DocumentText(report).contains(QStringLiteral("Scadenzario Fornitori")));
    EXPECT_TRUE(DocumentText(report).contains(QStringLiteral("Intestazione di prova")));
    EXPECT_TRUE(DocumentText(report).contains(QStringLiteral("Dal 01/01/2026 Al 31/12/2026 - Divisa EUR")));
    // "Tutti i movimenti" reaches every later year.
    TuttiIMovimenti();
    EXPECT_TRUE(
        DocumentText(Stampa(31)).contains(QStringLiteral("Dal 01/01/1900 Al 31/12/9999 - Divisa EUR")));
    // A year without rows must give no page at all, not a page of headings. Codes 84 and 85 stay
    // out of the loop because they do not depend on the period in this way: 84 reads it only when
    // asked and RigheFidi takes no dates.
    Periodo(QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"));
    for (int code : {31, 32, 80, 81, 43, 44, 29, 30, 45, 54})
        EXPECT_EQ(Stampa(code).PageCount(), 0) << code;
    // Without a customers' group the customers' lists are empty.
    TuttiIMovimenti();
    // The period is wide open again, so the rows are within reach and the empty result can only
    // come from the group. With its FONTE changed, group 1 is no longer a group of customers.
    Exec(QStringLiteral("UPDATE MASTRI SET FONTE = 'Sottoconti' WHERE COD_MAS = 1"));
    EXPECT_EQ(Stampa(31).PageCount(), 0);
    EXPECT_EQ(Stampa(80).PageCount(), 0);
}

TEST_F(RapportiTest, TheGroupedListsShowTheCreditLineOnlyWhereThereIsOneAndTheExposure)
{
    // Customer 11 has a credit line of 1000 and a due date partly recorded, 30 of 100; customer 10
    // follows with 60 and nothing recorded. The expected text thus covers a partner with the
    // credit line and one without.
    Registrazione(200, QDate(2026, 3, 1));
    Linea(2001, 200, 1, 11, QStringLiteral("D"), 100, QStringLiteral("Fattura nr. 8"));
    Scadenza(21, 200, 2001, QDate(2026, 5, 1), 100, 30.0);
    Registrazione(201, QDate(2026, 3, 2));
    Linea(2011, 201, 1, 10, QStringLiteral("D"), 60, QStringLiteral("Fattura nr. 9"));
    Scadenza(22, 201, 2011, QDate(2026, 5, 2), 60);
    // The supplier: an invoice of 200 with 50 recorded and a credit note of 20.
    Registrazione(202, QDate(2026, 3, 3));
    Linea(2021, 202, 2, 20, QStringLiteral("A"), 200, QStringLiteral("Fattura fornitore 4"));
    Scadenza(23, 202, 2021, QDate(2026, 5, 3), 200, 50.0);
    Registrazione(203, QDate(2026, 3, 4));
    Linea(2031, 203, 2, 20, QStringLiteral("D"), 20, QStringLiteral("Nota credito fornitore"));
    Scadenza(24, 203, 2031, QDate(2026, 5, 4), 20);

    bookkeeping::TRepScGru clienti(nullptr, 80, Scelta(), kOggi);
    ExpectText(rep::Prepare(clienti.QuickRep1), QStringLiteral("scadenzario_80"));
    bookkeeping::TRepScGru fornitori(nullptr, 81, Scelta(), kOggi);
    const QString testo = DocumentText(rep::Prepare(fornitori.QuickRep1));
    // The exposure is what is still owed to the supplier: 200 of the invoice, less 50 recorded,
    // less the credit note of 20, makes 130. The tab is what separates two cells in the page text.
    EXPECT_TRUE(testo.contains(QStringLiteral("Esposizione\t130,00"))) << qPrintable(testo);
    // SaltoScadenze "N" keeps the partners on one page.
    EXPECT_EQ(rep::Prepare(clienti.QuickRep1).PageCount(), 2);
    // The form is built anew after the setting is changed. Both customers then share a page, where
    // before each took its own.
    Setting(QStringLiteral("SALTOSCADENZE"), QStringLiteral("N"));
    bookkeeping::TRepScGru unaPagina(nullptr, 80, Scelta(), kOggi);
    EXPECT_EQ(rep::Prepare(unaPagina.QuickRep1).PageCount(), 1);
}

TEST_F(RapportiTest, TheAgentsListShowsADocumentUnderEachOfItsAgents)
{
    Registrazione(300, QDate(2026, 3, 1));
    Linea(3001, 300, 1, 10, QStringLiteral("D"), 100, QStringLiteral("Fattura nr. 10"));
    Documento(3001, 300, QStringLiteral("Fattura"), 10, QDate(2026, 3, 1), 100);
    Scadenza(31, 300, 3001, QDate(2026, 4, 15), 100, 40.0);
    // The same journal line gets two commission rows, one for agent 30 and one for agent 31, so
    // its single due date must be listed under both.
    for (auto [serie, agente] : {std::pair{1, 30}, std::pair{2, 31}})
        Exec(QStringLiteral(
                 "INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, COD_SUB) VALUES (?, 300, "
                 "3001, ?)"),
             {serie, agente});
    // The list comes before the key, and the key 0 leaves the agent unchosen, so report 44 prints
    // them all.
    m_imposta->DBLookupComboBox1->SetList(Dati->Agenti, QStringLiteral("Cod_Cli"),
                                          QStringLiteral("Nominativo"));
    m_imposta->DBLookupComboBox1->SetKeyValue(0);
    const rep::PreparedReport report = Stampa(44);
    ExpectText(report, QStringLiteral("scadenzario_44"));
    ExpectPdf(report, QStringLiteral("scadenzario_44"));
    // The chosen agent only.
    EXPECT_EQ(Colonna(bookkeeping::RigheScadenzeAgenti(Scelta(), 31, kOggi), QStringLiteral("COD_SUB_1")),
              QList<double>{31});
}

TEST_F(RapportiTest, ThePaymentProgrammeShowsTheCurrentAndTheFinalBalanceOnTheirSide)
{
    // Journal totals of the bank 501: Dare 500, Avere 200; due dates recorded on it: 100 in Dare
    // (a customer's) and 300 in Avere (a supplier's).
    Registrazione(400, QDate(2026, 1, 5), QStringLiteral("Pagamento"));
    // The current balance comes from these journal lines: 500 - 200 = 300. The due dates recorded
    // on the same bank then lead to the final one: 300 + 100 - 300 = 100.
    Linea(4001, 400, 5, 501, QStringLiteral("D"), 500, QStringLiteral("Versamento"));
    Registrazione(401, QDate(2026, 1, 6), QStringLiteral("Pagamento"));
    Linea(4011, 401, 5, 501, QStringLiteral("A"), 200, QStringLiteral("Prelievo"));
    Registrazione(402, QDate(2026, 3, 1));
    Linea(4021, 402, 1, 10, QStringLiteral("D"), 100, QStringLiteral("Fattura nr. 11"));
    Scadenza(41, 402, 4021, QDate(2026, 4, 1), 100, 100.0, QString(), 501);
    Registrazione(403, QDate(2026, 3, 2));
    Linea(4031, 403, 2, 20, QStringLiteral("A"), 300, QStringLiteral("Fattura fornitore 5"));
    Scadenza(42, 403, 4031, QDate(2026, 4, 2), 300, 300.0, QString(), 501);

    bookkeeping::SceltaProgramma scelta{QDate(2026, 1, 1), QDate(2026, 12, 31), 0, QStringLiteral("EUR")};
    bookkeeping::TRepProg form(nullptr, scelta, kOggi);
    const rep::PreparedReport report = rep::Prepare(form.QuickRep1);
    ExpectText(report, QStringLiteral("programma_43"));
    // The heading's position serves below as the mark of the Dare column, so it must be found
    // exactly once.
    const auto dare = Testi(report, QStringLiteral("Dare"));
    ASSERT_EQ(dare.size(), 1);
    // "Saldo Attuale" 300 and "Saldo Finale Periodo" 100 stand in the Dare column.
    for (const auto &[label, importo] :
         {std::pair{"Saldo Attuale", "300,00"}, std::pair{"Saldo Finale Periodo", "100,00"}}) {
        // The amount alone would not tell a debit from a credit balance. Its side is proved by
        // starting at the same x as the "Dare" heading.
        const rep::DrawOp *valore = Accanto(report, QLatin1String(label));
        ASSERT_NE(valore, nullptr) << label;
        EXPECT_EQ(valore->text, QLatin1String(importo)) << label;
        EXPECT_EQ(valore->x, dare.first()->x) << label;
    }

    // With StampaLogo "S" the logo prints at half its size and the header's texts stand on its right.
    QTemporaryDir dir;
    // The settings keep only the path, so the file must stay in place until the report has been
    // prepared; dir lives to the end of the test.
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage image(96, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(logo));
    Setting(QStringLiteral("LOGO"), logo);
    Setting(QStringLiteral("STAMPALOGO"), QStringLiteral("S"));
    Setting(QStringLiteral("LOGOLARGHEZZA"), 96);
    Setting(QStringLiteral("LOGOALTEZZA"), 48);
    // A new form, built after the logo settings have been written, since the first one was made
    // without them.
    bookkeeping::TRepProg conLogo(nullptr, scelta, kOggi);
    const rep::PreparedReport pagine = rep::Prepare(conLogo.QuickRep1);
    const auto immagini = std::count_if(pagine.pages[0].ops.begin(), pagine.pages[0].ops.end(),
                                        [](const rep::DrawOp &op) { return op.kind == rep::OpKind::Image; });
    EXPECT_EQ(immagini, 1);
    const auto titolo = Testi(pagine, QStringLiteral("Partite Viaggianti"));
    ASSERT_EQ(titolo.size(), 1);
    // A width of 96 at 96 to the inch is 25.4 mm, and half of it 12.7. The bound is 10 + 12.7 + 2
    // = 24.7, and the title has to start beyond it to clear the picture.
    EXPECT_GT(titolo.first()->x, 10 + 25.4 / 2 + 2);
}

TEST_F(RapportiTest, TheCreditLinesListCustomersWithOneAndWhatIsLeftOfIt)
{
    // This customer has an open due date but a credit line of 0, so it shows that the list goes by
    // the credit line and not by what is owed.
    Exec(QStringLiteral(
        "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, DARE) VALUES (12, 'C12', 'Zeta', 0)"));
    Registrazione(500, QDate(2026, 3, 1));
    Linea(5001, 500, 1, 11, QStringLiteral("D"), 400, QStringLiteral("Fattura nr. 12"));
    Scadenza(51, 500, 5001, QDate(2026, 4, 1), 400, 100.0);
    Registrazione(501, QDate(2026, 3, 1));
    Linea(5011, 501, 1, 12, QStringLiteral("D"), 50, QStringLiteral("Fattura nr. 13"));
    Scadenza(52, 501, 5011, QDate(2026, 4, 1), 50);
    const QList<QVariantMap> righe = bookkeeping::RigheFidi();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].value(QStringLiteral("NOMINATIVO")).toString(), QStringLiteral("Rossi Anna"));
    EXPECT_DOUBLE_EQ(righe[0].value(QStringLiteral("FIDO")).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(righe[0].value(QStringLiteral("RATE")).toDouble(), 400);
    EXPECT_DOUBLE_EQ(righe[0].value(QStringLiteral("SOSPESI")).toDouble(), 100);
    // What is left is the credit line less the amounts due plus what has been recorded against
    // them: 1000 - 400 + 100 = 700.
    EXPECT_DOUBLE_EQ(righe[0].value(QStringLiteral("DISPONIBILE")).toDouble(), 700);
    ExpectText(Stampa(85), QStringLiteral("fidi_85"));
}

// --- Journal and availability --------------------------------------------------------------------------

TEST_F(RapportiTest, TheJournalNamesThePartnerByTheGroupsSourceAndDatesTheDocuments)
{
    // The date is added only when there is one and the text does not contain it already: the first
    // case must not get it twice, the second gains " del 01/03/2026", and the third has no date to
    // add.
    for (const auto &[descrizione, data, atteso] :
         {std::tuple{"Fattura nr. 7 del 01/03/2026", "01/03/2026", "Fattura nr. 7 del 01/03/2026"},
          std::tuple{"Fattura nr. 7", "01/03/2026", "Fattura nr. 7 del 01/03/2026"},
          std::tuple{"Incasso", "", "Incasso"}})
        EXPECT_EQ(bookkeeping::MovimentoConData(QLatin1String(descrizione), QLatin1String(data)),
                  QLatin1String(atteso));

    // A group whose source is neither of the partners nor the sub-accounts, to cover the journal's
    // naming of such a line.
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (7, 'Varie', 'Altro', "
                        "'Patrimoniale')"));
    Registrazione(600, QDate(2026, 3, 1));
    Linea(6001, 600, 1, 10, QStringLiteral("D"), 122, QStringLiteral("Fattura nr. 7 del 01/03/2026"));
    Linea(6002, 600, 3, 301, QStringLiteral("A"), 100, QStringLiteral("Fattura nr. 7"));
    Linea(6003, 600, 4, 401, QStringLiteral("A"), 22, QStringLiteral("Iva"));
    Documento(6001, 600, QStringLiteral("Fattura"), 7, QDate(2026, 3, 1), 100);
    Registrazione(601, QDate(2026, 3, 2));
    Linea(6011, 601, 2, 20, QStringLiteral("A"), 80, QStringLiteral("Fattura fornitore 6"));
    // The document's date, 27/02, differs from the registration's, 02/03, so the expected text
    // shows which of the two stands beside the document.
    Documento(6011, 601, QStringLiteral("Fattura Acquisto"), 6, QDate(2026, 2, 27), 80);
    Linea(6012, 601, 7, 1, QStringLiteral("D"), 80, QStringLiteral("Giroconto"));
    Linea(6013, 601, 7, 1, QStringLiteral("D"), 0, QStringLiteral("Riga vuota"));
    const rep::PreparedReport report = Stampa(30);
    ExpectText(report, QStringLiteral("giornale_30"));
    ExpectPdf(report, QStringLiteral("giornale_30"));
    // The workstation profile's DocumentiSospesi leaves out the lines of 0.
    Dati->Preferiti->Edit();
    Dati->Preferiti->FieldByName(QStringLiteral("DocumentiSospesi")).SetValue(true);
    Dati->Preferiti->Post();
    EXPECT_FALSE(DocumentText(Stampa(30)).contains(QStringLiteral("Riga vuota")));
}

// The journal puts its lines in order itself: registrations and lines written in another order
// print by date, then registration number, then line.
TEST_F(RapportiTest, TheJournalPrintsByDateRegistrationAndLineWhateverTheOrderTheyWereWritten)
{
    // The rows are written so that each key is needed. Registration 714 has the highest number of
    // the period but the earliest date; 711 and 712 share a date and are told apart by number;
    // 7112 is written before 7111 of the same registration.
    Registrazione(712, QDate(2026, 3, 5));
    Linea(7121, 712, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Quinta"));
    Registrazione(711, QDate(2026, 3, 5));
    Linea(7112, 711, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Quarta"));
    Linea(7111, 711, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Terza"));
    Registrazione(713, QDate(2026, 3, 4));
    Linea(7131, 713, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Seconda"));
    Registrazione(714, QDate(2026, 3, 3));
    Linea(7141, 714, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Prima"));
    Registrazione(715, QDate(2026, 4, 1)); // outside the period
    Linea(7151, 715, 7, 1, QStringLiteral("D"), 1, QStringLiteral("Fuori"));

    rep::TableSource righe;
    bookkeeping::RigheGiornale(righe, QDate(2026, 3, 1), QDate(2026, 3, 31), false);
    QStringList movimenti, generali;
    for (righe.First(); !righe.Eof(); righe.Next()) {
        movimenti << righe.Value(QStringLiteral("MOVIMENTO")).toString();
        generali << righe.Value(QStringLiteral("GENERALE")).toString();
    }
    EXPECT_EQ(movimenti,
              QStringList({QStringLiteral("Prima"), QStringLiteral("Seconda"), QStringLiteral("Terza"),
                           QStringLiteral("Quarta"), QStringLiteral("Quinta")}));
    EXPECT_EQ(generali, QStringList({QStringLiteral("714"), QStringLiteral("713"), QStringLiteral("711"),
                                     QStringLiteral("711"), QStringLiteral("712")}));
    // Read after the loop has run to Eof, so this also expects the source to stay on its last row,
    // here one of 05/03, and to give the date as printable text.
    EXPECT_EQ(righe.Value(QStringLiteral("DATAREG")).toString(), QStringLiteral("05/03/2026"));
}

TEST_F(RapportiTest, TheAvailabilityRegisterListsEachCashLineWithTheOtherLinesOfItsRegistration)
{
    // Names the group whose lines make up the register. Group 6 holds the sub-accounts 601 and 602
    // used below.
    Setting(QStringLiteral("CONTO_DISP"), 6);
    Exec(QStringLiteral(
        "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (602, 6, 'Cassa assegni')"));
    // Cash, customer and discount.
    Registrazione(700, QDate(2026, 3, 5), QStringLiteral("Pagamento"));
    // The registration balances through the discount: 120 received and 2 allowed against the
    // customer's 122. The register lists the cash line and sets the other two beside it.
    Linea(7001, 700, 6, 601, QStringLiteral("D"), 120, QStringLiteral("Incasso fattura 7"));
    Linea(7002, 700, 1, 10, QStringLiteral("A"), 122, QStringLiteral("Saldo fattura 7"));
    Linea(7003, 700, 3, 303, QStringLiteral("D"), 2, QStringLiteral("Abbuono"));
    Registrazione(701, QDate(2026, 3, 6), QStringLiteral("Generico"));
    Linea(7011, 701, 6, 602, QStringLiteral("A"), 50, QStringLiteral("Spese postali"));
    Linea(7012, 701, 3, 301, QStringLiteral("D"), 50, QStringLiteral("Spese"));
    // Key 0 in both boxes means no choice, so neither a sub-account nor a group narrows the
    // register.
    m_imposta->DBLookupComboBox1->SetKeyValue(0);
    m_imposta->DBLookupComboBox3->SetKeyValue(0);
    const rep::PreparedReport report = Stampa(29);
    ExpectText(report, QStringLiteral("disponibilita_29"));
    EXPECT_EQ(report.PageCount(), 2);

    // One sub-account, or the registrations that also move a group.
    bookkeeping::SceltaDisponibilita scelta{QDate(2026, 1, 1), QDate(2026, 12, 31), 602, 0};
    // Only registration 701 moves sub-account 602.
    EXPECT_EQ(Colonna(bookkeeping::RigheDisponibilita(scelta), QStringLiteral("COD_SUB")),
              QList<double>{602});
    // With sub-account 0 and group 1 it is the other lines that decide: registration 700 also
    // moves customer 10 of group 1, so its cash line on 601 stays, while 701 touches only groups 6
    // and 3.
    scelta = {QDate(2026, 1, 1), QDate(2026, 12, 31), 0, 1};
    EXPECT_EQ(Colonna(bookkeeping::RigheDisponibilita(scelta), QStringLiteral("COD_SUB")),
              QList<double>{601});
    // Without an availability group the register is empty.
    Setting(QStringLiteral("CONTO_DISP"), 0);
    EXPECT_EQ(Stampa(29).PageCount(), 0);
}

// --- Income statement ------------------------------------------------------------------------------------

TEST_F(RapportiTest, TheIncomeStatementSharesCommonAmountsAmongTheCostCentres)
{
    // Three registrations of 100 on the revenue account 301 in March: without a centre (its
    // reference date in February), of centre 1, of centre 2; each with its bank line.
    int protocollo = 800;
    for (const auto &[centro, giorno, riferimento] :
         {std::tuple{0, 10, QDate(2026, 2, 20)}, std::tuple{1, 11, QDate(2026, 3, 11)},
          std::tuple{2, 12, QDate(2026, 3, 12)}}) {
        Registrazione(protocollo, QDate(2026, 3, giorno), QStringLiteral("Generico"), centro, riferimento);
        // Numbers such as 8001 and 8002 keep the lines unique across the three registrations.
        Linea(protocollo * 10 + 1, protocollo, 3, 301, QStringLiteral("D"), 100, QStringLiteral("Costo"));
        Linea(protocollo * 10 + 2, protocollo, 5, 501, QStringLiteral("A"), 100, QStringLiteral("Costo"));
        ++protocollo;
    }
    struct Caso {
        const char *nome;
        bool perRiferimento;
        int centro;
        int maxDep;
        double dare;
    };
    // Without a centre all three amounts count, 300, but by reference date the first falls in
    // February, leaving 200. Centre 1 has its own 100 plus a share of the 100 without a centre:
    // divided by a Max_Dep of 4 that is 25, hence 125. With 0 there is no division and the whole
    // 100 is added, hence 200. The amount of centre 2 never enters.
    for (const Caso &caso :
         {Caso{"45 senza centro", false, 0, 4, 300}, Caso{"54 senza centro", true, 0, 4, 200},
          Caso{"centro 1, Max_Dep 4", false, 1, 4, 125}, Caso{"centro 1, Max_Dep 0", false, 1, 0, 200}}) {
        SCOPED_TRACE(caso.nome);
        // The setting must be in place before RiempiCentri, which prepares the amounts that
        // RigheEconomico then reads without any choice of its own. Each pass expects a total of
        // its own, so nothing may remain from the pass before.
        Setting(QStringLiteral("MAX_DEP"), caso.maxDep);
        bookkeeping::RiempiCentri(
            {QDate(2026, 3, 1), QDate(2026, 3, 31), caso.perRiferimento, caso.centro, {}});
        const QList<QVariantMap> righe = bookkeeping::RigheEconomico();
        // Only the "Economico" groups.
        ASSERT_EQ(righe.size(), 1);
        EXPECT_EQ(righe[0].value(QStringLiteral("PARTITA")).toString(), QStringLiteral("Merci c/vendite"));
        EXPECT_DOUBLE_EQ(righe[0].value(QStringLiteral("DARE")).toDouble(), caso.dare);
    }

    // The last case left the divisor at 0; the prints below expect 4 again.
    Setting(QStringLiteral("MAX_DEP"), 4);
    bookkeeping::TRepEcon centro(nullptr,
                                 {QDate(2026, 3, 1), QDate(2026, 3, 31), false, 1, QStringLiteral("Sede")});
    // The centre's name belongs to the heading on the page, while the report's description keeps
    // the bare period.
    EXPECT_EQ(centro.Periodo->Text(),
              QStringLiteral("Dal 01/03/2026 Al 31/03/2026 - Divisa EUR - Centro di Costo: Sede"));
    EXPECT_EQ(centro.QuickRep1.Description().value(1), QStringLiteral("Dal 01/03/2026 Al 31/03/2026"));
    // The two codes read the same rows and the same dates, but 45 goes by the registration date
    // and 54 by the reference date, so the registration referring to February separates their
    // texts.
    Periodo(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    ExpectText(Stampa(45), QStringLiteral("economico_45"));
    ExpectText(Stampa(54), QStringLiteral("economico_54"));
}

// --- Document totals
// -----------------------------------------------------------------------------------------

TEST_F(RapportiTest, TheDocumentTotalsPutACreditNoteInAvereAndReadThePeriodOnlyWhenAsked)
{
    // Three of the registrations are of March 2026 and one, 902, is of June 2025, so the two
    // prints below differ by that invoice. The credit note stands on the Avere side of the same
    // customer. Lines and taxable amounts keep one ratio: 122 to 100, 61 to 50 and 48.80 to 40.
    Registrazione(900, QDate(2026, 3, 5));
    Linea(9001, 900, 1, 10, QStringLiteral("D"), 122, QStringLiteral("Fattura nr. 20"));
    Documento(9001, 900, QStringLiteral("Fattura"), 20, QDate(2026, 3, 5), 100);
    Registrazione(901, QDate(2026, 3, 6));
    Linea(9011, 901, 1, 10, QStringLiteral("A"), 61, QStringLiteral("Nota credito nr. 2"));
    Documento(9011, 901, QStringLiteral("Nota Credito"), 2, QDate(2026, 3, 6), 50);
    Registrazione(902, QDate(2025, 6, 1));
    Linea(9021, 902, 1, 10, QStringLiteral("D"), 48.8, QStringLiteral("Fattura nr. 90"));
    Documento(9021, 902, QStringLiteral("Fattura"), 90, QDate(2025, 6, 1), 40);
    // A zero line never divides.
    Registrazione(903, QDate(2026, 3, 7));
    Linea(9031, 903, 1, 10, QStringLiteral("D"), 0, QStringLiteral("Fattura nr. 21"));
    Documento(9031, 903, QStringLiteral("Fattura"), 21, QDate(2026, 3, 7), 0);

    // Set before TuttiIMovimenti, whose click confirms the dialog with the options as they stand
    // at that moment.
    m_imposta->RadioButton9->setChecked(true);
    TuttiIMovimenti();
    rep::PreparedReport report = Stampa(84);
    ExpectText(report, QStringLiteral("documenti_84_tutti"));
    ExpectPdf(report, QStringLiteral("documenti_84_tutti"));
    // The same rows again with the year 2026 only, which leaves out invoice 90 of 01/06/2025.
    Periodo(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"));
    ExpectText(Stampa(84), QStringLiteral("documenti_84_periodo"));
}

// SetUp calls the two registration functions when it finds code 31 missing; this proves that
// together they cover all twelve codes. EXPECT lets the loop go on, so each missing code is named.
TEST_F(RapportiTest, EveryCodeOfTheseReportsIsRegistered)
{
    for (int code : {29, 30, 31, 32, 43, 44, 45, 54, 80, 81, 84, 85})
        EXPECT_TRUE(app::IsRegistered(code)) << code;
}

} // namespace
