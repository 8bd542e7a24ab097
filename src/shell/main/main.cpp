#include "shell/Main.h"

#include "app/Dati.h"
#include "app/IndexStatistics.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldKeys.h"
#include "platform/ui/MaskKeys.h"
#include "platform/ui/MenuKeys.h"
#include "platform/ui/Modal.h"
#include "platform/ui/OpeningFocus.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Startup.h"
#include "shell/Subsystems.h"
#include "shell/Termination.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // The backup procedure alone (a scheduler, the profile's line typed in a terminal): no window,
    // so it needs no display, and the system's requests to end it are not held back.
    if (shell::ChiedeCopiaSicurezza(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
        InstallItalianLocale();
        const int status = shell::CopiaSicurezzaDaRigaComando();
        // A backup service that failed can leave a thread of the embedded engine ending after the
        // engine's shutdown: the process ends here, without unloading the engine under it at exit.
        db::ShutdownEngine();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    shell::BlockTerminationSignals(); // before the first thread starts
    ui::Application app(argc, argv);
    // No display name: under X11 Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    InstallItalianLocale();
    ui::InstallItalianTranslations(app);
    ui::FocusedButtonsTakeReturn();
    ui::TypedCodesBeforeButtons();
    ui::PagesTakeCtrlTab();
    ui::MenusTakeKeys();
    ui::CombosKeepTheirListKeys();
    ui::FieldsKeepTheirKeys();
    ui::MaskedEditsSelectOnTab();
    ui::WindowsOpenOffTheirTabBars();
    ui::WindowsKeepTheKeyboard();
    // Every subsystem's forms and reports, registered once for the program's life.
    shell::RegisterSubsystems();
    shell::EndOnTerminationSignals();

    // Ends after the program's forms and connections are gone, before the application object.
    const db::EngineShutdownAtExit engine;
    shell::Program program;
    const int status = shell::StartProgram(program);
    if (status != shell::ExitOk) return status;
    program.main->show();
    // The first start of the day brings the company's index statistics up to date beside the
    // user's work.
    app::StartDailyIndexStatistics(program.dati->Database2->GetAlias(), program.main.get(),
                                   QDate::currentDate());
    return app.exec();
}
