#include "shell/Startup.h"

#include "shell/Dati.h"
#include "shell/Main.h"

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
    main.reset(); // the main window before the data module it reads
    if (Dati == dati.get()) Dati = nullptr;
    dati.reset();
}
Program::Program(Program &&) noexcept = default;

int StartProgram(Program &program)
{
    try {
        DatiCreate();
        program.dati = std::make_unique<TDati>();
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
