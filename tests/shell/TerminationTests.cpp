// The real program asked to end by the system (SIGTERM at logout, SIGINT) under an X server:
// it exits with status 0 whatever is on screen, nothing pending is written, and the company
// database opens afterwards.

#include "ProgramProcess.h"
#include "StartupFixture.h"

#include "platform/db/Alias.h"
#include "platform/db/Database.h"

#include <csignal>

namespace {

using test::StartupTest;

TEST_F(StartupTest, EndsCleanlyWhenTheSystemAsksWhateverIsOnScreen)
{
    struct Case {
        const char *scenario;
        int signal;
    };
    const Case cases[] = {{"idle", SIGINT}, {"insert", SIGTERM}, {"question", SIGTERM}};
    test::VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        test::TempDataFolder folder;
        PrepareCompany();
        {
            test::ProgramProcess program(display, QLatin1String(c.scenario));
            ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();
            program.Signal(c.signal);
            ASSERT_TRUE(program.WaitForEnd(20000)) << "still running: " << program.Output().toStdString();
            EXPECT_FALSE(program.Crashed()) << program.Output().toStdString();
            EXPECT_EQ(program.ExitCode(), 0) << program.Output().toStdString();
        }
        db::Database company(QStringLiteral("Varnetica"));
        company.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
        company.Open();
        EXPECT_EQ(company.SelectValue(QStringLiteral("SELECT COUNT(*) FROM IMBALLI")).toInt(), 0);
    }
}

} // namespace
