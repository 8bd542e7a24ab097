// Every report the program registers, made on a new company as its opener makes it: no caption
// touches another, no box covers part of another and nothing leaves the printable width.

#include "app/Commands.h"
#include "app/Dati.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "printing/Imposta.h"
#include "shell/Subsystems.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/LayoutCheck.h"
#include "support/Registrations.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace test {
namespace {

// A company as the program creates it, with its starting set, and the data module connected.
class ReportLayoutTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        m_dati->Connect(TDati::CompanyAliases{});
        OpenSettingsAndLists(*m_dati);
    }
    void TearDown() override { m_dati.reset(); }

    static void SetUpTestSuite()
    {
        s_before = std::make_unique<Registrations>();
        shell::RegisterSubsystems();
    }
    static void TearDownTestSuite()
    {
        s_before->Restore();
        s_before.reset();
    }
    static inline std::unique_ptr<Registrations> s_before;
    std::unique_ptr<TDati> m_dati;
};

// The windows the reports print from, made as the main window's commands make them, owned by
// `main`; what failed to be made, or spoke while it was made.
QStringList MakeCommandWindows(QWidget &main)
{
    new TFImposta(&main);
    QStringList failed;
    const app::CommandRegistry &registry = app::CommandRegistry::Instance();
    for (int i = 0; i < int(app::Command::Count); ++i) {
        const app::FormCommand *command = registry.Find(app::Command(i));
        if (command == nullptr || !command->create) continue;
        try {
            ui::DialogScript quiet;
            command->create(&main);
            if (!quiet.Shown().empty())
                failed << QStringLiteral("%1: %2").arg(i).arg(quiet.Texts().join(u'|'));
        } catch (const db::Error &error) {
            failed << QStringLiteral("%1: %2").arg(i).arg(error.Message());
        } catch (const ui::ScriptError &) {
            failed << QStringLiteral("%1: an unexpected question").arg(i);
        }
    }
    return failed;
}

// Reports that print what a search, a document or a chosen record holds refuse to be made
// without it (their openers say so); every other one is made with its window open and checked.
TEST_F(ReportLayoutTest, EveryRegisteredReportKeepsItsTextsApartAndOnThePage)
{
    QWidget main;
    EXPECT_EQ(MakeCommandWindows(main), QStringList());
    int made = 0;
    QStringList faults;
    for (int code = 1; code <= 162; ++code) {
        if (!app::IsRegistered(code)) continue;
        QObject owner;
        app::ReportContext context;
        context.owner = &owner;
        context.codiceReport = code;
        app::ReportJob job;
        try {
            job = app::OpenReport(code, context);
        } catch (const db::Error &) {
            continue;
        } catch (const rep::Error &) {
            continue;
        }
        ++made;
        std::vector<rep::Report *> reports;
        if (job.report) reports.push_back(job.report);
        if (job.composite) reports = job.composite->reports;
        for (rep::Report *report : reports)
            for (const QString &fault : LayoutFaults(*report))
                faults << QStringLiteral("%1 %2 %3").arg(code).arg(report->Title(), fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_GE(made, 100);
}

} // namespace
} // namespace test
