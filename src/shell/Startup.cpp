/*
 * Creates the data module first and the main window second, and takes them down in the opposite
 * order. The global Dati gives the rest of the program access to the module between those two
 * points. The caller owns the Program, so both objects outlive StartProgram.
 */
#include "shell/Startup.h"

#include "app/Dati.h"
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
    Close();
}

void Program::Close()
{
    main.reset();
    // Must come before the module is freed, or the global would dangle. A Dati that points to
    // another module is left alone.
    if (Dati == dati.get()) Dati = nullptr;
    dati.reset();
}
Program::Program(Program &&) noexcept = default;

int StartProgram(Program &program)
{
    try {
        program.dati = std::make_unique<TDati>(); // makes the private folder
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("impossibile preparare la cartella privata: ") +
                      QString::fromUtf8(error.what()));
        return ExitPrivateFolder;
    }
    // A module already installed keeps its place.
    if (Dati == nullptr) Dati = program.dati.get();
    program.main = std::make_unique<TMain>();
    program.main->FormCreate();
    return program.main->ExitStatus();
}

} // namespace shell
