/*
 * Registers five small reports, one for each route a print can take, and gives the print tests a
 * company to run against and a way to record what is printed. The openers run when the manager
 * asks for a code, and the list form they create reads its header and footer from the global
 * QRDialog, so a manager must exist by then. Traces of that creation and of text-mode prints stay
 * in file-level variables, while recorded prints go into the fixture's own list. The setting and
 * profile helpers work through the data module that SetUp creates.
 */
#include "PrintFixture.h"

#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/Error.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "printing/RDialog.h"
#include "printing/ReportForm.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>

namespace printtest {

namespace {

// The lines seen by the latest TRepProva; they outlive the form and the test, so create a form
// before reading them.
QString g_header, g_footer;
// Never reset, so a test compares the count before and after its own print.
int g_directPrints = 0;

class TRepProva : public printing::ReportForm {
public:
    explicit TRepProva(QObject *owner) : ReportForm(owner)
    {
        rows.SetRows({{{"RIGA", "Prima"}}, {{"RIGA", "Seconda"}}, {{"RIGA", "Terza"}}});
        QuickRep1.SetTitle(QStringLiteral("Elenco Prove"));
        QuickRep1.Description() =
            QStringList{QStringLiteral("Elenco v.2/2006"), QStringLiteral("Note di prova")};
        // Header 6, three rows of 5 and footer 6 take 27 of the 80 in height, so the list fills
        // one page, and the page counts in the tests rest on that.
        QuickRep1.Page().SetSize(120, 80);
        rep::Band &header = QuickRep1.AddBand(rep::BandKind::PageHeader, 6);
        header.Add<rep::Label>("TestaPagina", 0, 0, 100, 5, QRDialog->TestoTestata);
        QuickRep1.SetDetail(&rows, 5).Add<rep::DataField>("Riga", 0, 0, 60, 4, "RIGA");
        QuickRep1.AddBand(rep::BandKind::PageFooter, 6)
            .Add<rep::Label>("PiediPagina", 0, 0, 100, 5, QRDialog->TestoCoda);
        g_header = QRDialog->TestoTestata;
        g_footer = QRDialog->TestoCoda;
    }
    rep::TableSource rows;
};

class TRepComposto : public QObject {
public:
    explicit TRepComposto(QObject *owner) : QObject(owner), first(this), second(this)
    {
        composite.title = QStringLiteral("Rapporto Vendite");
        // The lists are added when the composite calls this, not during construction; the captured
        // pointer ties the composite to the life of this object.
        composite.OnAddReports = [this](rep::CompositeReport &c) {
            c.Add(first.QuickRep1);
            c.Add(second.QuickRep1);
        };
    }
    TRepProva first, second;
    rep::CompositeReport composite;
};

} // namespace

void RegisterTestReports()
{
    // SetUp calls this before each test, and registering a code twice throws. The first code
    // answers for all five, which are registered together.
    if (app::IsRegistered(CodiceProva)) return;
    app::RegisterReport(
        CodiceProva, [](const app::ReportContext &context) { return (new TRepProva(context.owner))->Job(); });
    app::RegisterReport(CodiceComposito, [](const app::ReportContext &context) {
        app::ReportJob job;
        // The job only points into the form, so it is usable no longer than the form that
        // context.owner holds.
        job.composite = &(new TRepComposto(context.owner))->composite;
        job.description = QStringList{QStringLiteral("Rapporto Vendite")};
        return job;
    });
    app::RegisterReport(CodiceCopie, [](const app::ReportContext &context) {
        context.copyRows->SetTableName(QStringLiteral("copie"));
        app::ReportJob job = (new TRepProva(context.owner))->Job();
        job.copies = context.copyRows;
        return job;
    });
    app::RegisterReport(CodiceTesto, [](const app::ReportContext &) {
        app::ReportJob job;
        job.direct = [] { ++g_directPrints; };
        job.description = QStringList{QStringLiteral("Modello testo")};
        return job;
    });
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void.
    app::RegisterReport(CodiceGuasto, [](const app::ReportContext &) -> app::ReportJob {
        throw rep::Error(QStringLiteral("Archivio del report non disponibile."));
    });
}

QString CreatedHeader()
{
    return g_header;
}

QString CreatedFooter()
{
    return g_footer;
}

int DirectPrints()
{
    return g_directPrints;
}

void PrintTest::SetUp()
{
    RegisterTestReports();
    test::MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    // The global only borrows the module; m_dati owns it.
    Dati = m_dati.get();
    m_dati->Connect(TDati::CompanyAliases{});
    test::OpenSettingsAndLists(*m_dati);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folders.
    ASSERT_TRUE(m_folders.isValid());
    m_outbox = m_folders.filePath(QStringLiteral("posta")) + QLatin1Char('/');
    m_upload = m_folders.filePath(QStringLiteral("upload")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(m_outbox) && QDir().mkpath(m_upload));
    SetSetting(QStringLiteral("PathSMTP"), m_outbox);
    SetSetting(QStringLiteral("GruppoUpload"), m_upload);
    SetSetting(QStringLiteral("TipoMessaggio"), QStringLiteral("Acrobat (PDF)"));
}

void PrintTest::TearDown()
{
    m_dati.reset();
    Dati = nullptr;
}

void PrintTest::SetSetting(const QString &column, const QVariant &value)
{
    m_dati->Puntatori->Edit();
    m_dati->Puntatori->FieldByName(column).SetValue(value);
    m_dati->Puntatori->Post();
}

void PrintTest::SetProfile(const QString &column, const QVariant &value)
{
    m_dati->Preferiti->Edit();
    m_dati->Preferiti->FieldByName(column).SetValue(value);
    m_dati->Preferiti->Post();
}

QVariant PrintTest::Profile(const QString &column) const
{
    return m_dati->Preferiti->FieldByName(column).Value();
}

void PrintTest::Exec(const QString &sql, const QVariantList &params)
{
    m_dati->Database2->ExecSQL(sql, params);
}

void PrintTest::Record(TQRDialog &dialog)
{
    // Keeps plain figures rather than the report, which is only passed by reference. The lambda
    // holds the fixture, so the dialog must not print after the fixture is gone.
    dialog.Stampante = [this](const rep::PreparedReport &report, const rep::PrintOptions &options) {
        m_prints.push_back({report.PageCount(), options.copies, options.printerIndex, int(options.bin)});
        return true;
    };
}

QStringList PrintTest::Files(const QString &folder) const
{
    // Hidden files are listed too, so that a name such as ".pdf" cannot slip past a check for an
    // empty folder; sorting by name makes the list comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace printtest
