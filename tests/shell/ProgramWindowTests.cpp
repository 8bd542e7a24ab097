// The real program's windows under an X server with a window manager: their titles are the
// forms' own captions.

#include "ProgramProcess.h"
#include "StartupFixture.h"

#include <csignal>

namespace {

using test::StartupTest;

TEST_F(StartupTest, WindowsKeepTheirCaptions)
{
    test::VirtualDisplay display(true);
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    PrepareCompany();
    test::ProgramProcess program(display, QStringLiteral("print"));
    ASSERT_TRUE(program.WaitUntilReady()) << program.Output().toStdString();

    const QString names = test::ProgramProcess::WindowNames(display);
    EXPECT_TRUE(names.contains(QStringLiteral("\"Varnetica2000 (Varnetica)\""))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("\"Gestione Stampa\""))) << names.toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral(" — Varnetica2000"))) << names.toStdString();

    program.Signal(SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(20000)) << program.Output().toStdString();
}

} // namespace
