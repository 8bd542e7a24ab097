#include "shell/Startup.h"

#include "app/Dati.h"
#include "shell/Main.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <ibase.h>

#include <cstdio>

namespace shell {

QString FilesUnavailableMessage()
{
    return QStringLiteral(
        "Uno o più file non sono disponibili. Verificare che sia attivo un server di rete o che "
        "sia corretto il percorso.");
}

QString LoginRefusedMessage()
{
    return QStringLiteral("Utente non autorizzato. Contattare l'amministratore del sistema");
}

void ReportFailure(const QString &cause)
{
    std::fprintf(stderr, "Varnetica2000: %s\n", cause.toLocal8Bit().constData());
    std::fflush(stderr);
}

Program::Program() = default;
Program::~Program()
{
    Close();
}

void Program::Close()
{
    main.reset();
    if (Dati == dati.get()) Dati = nullptr;
    dati.reset();
}
Program::Program(Program &&) noexcept = default;

namespace {

// Runs on the database client's shutdown thread when the program is asked to terminate: the engine
// goes down (refusing it leaves the embedded engine unable to detach later), and the user-interface
// thread is told to close the main window so that the program ends instead of running on closed
// connections.
int CloseOnEngineShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal) return 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (Main != nullptr && Main->isVisible())
                Main->close();
            else
                QCoreApplication::exit(ExitOk);
        },
        Qt::QueuedConnection);
    return 0;
}

} // namespace

void CloseOnTerminationRequest()
{
    static const bool registered = [] {
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};
        fb_shutdown_callback(status, CloseOnEngineShutdown, fb_shut_confirmation, nullptr);
        return status[1] == 0;
    }();
    if (!registered) ReportFailure(QStringLiteral("impossibile intercettare le richieste di chiusura"));
}

int StartProgram(Program &program)
{
    try {
        program.dati = std::make_unique<TDati>(); // makes the private folder
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("impossibile preparare la cartella privata: ") +
                      QString::fromUtf8(error.what()));
        return ExitPrivateFolder;
    }
    if (Dati == nullptr) Dati = program.dati.get();
    program.main = std::make_unique<TMain>();
    program.main->FormCreate();
    return program.main->ExitStatus();
}

} // namespace shell
