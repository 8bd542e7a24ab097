#include "shell/Main.h"

#include "app/Dati.h"
#include "app/IndexStatistics.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/Dialogs.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Startup.h"
#include "shell/Subsystems.h"
#include "shell/Termination.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The backup procedure alone (a scheduler, the profile's line typed in a terminal): no window,
    // so it needs no display, and the system's requests to end it are not held back.
    if (shell::ChiedeCopiaSicurezza(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
        InstallItalianLocale();
        return shell::CopiaSicurezzaDaRigaComando();
    }
    shell::BlockTerminationSignals(); // before the first thread starts
    QApplication app(argc, argv);
    // No display name: under X11 Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    InstallItalianLocale();
    ui::InstallItalianTranslations(app);
    ui::FocusedButtonsTakeReturn();
    ui::PagesTakeCtrlTab();
    // Every subsystem's forms and reports, registered once for the program's life.
    shell::RegisterSubsystems();
    shell::EndOnTerminationSignals();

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
