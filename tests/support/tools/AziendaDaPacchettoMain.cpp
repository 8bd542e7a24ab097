// azienda_da_pacchetto <folder>: makes a new company that received the company in use's packet
// (support/AziendaDaPacchetto.h) as the default company of the data home <folder>, for a person
// to start the program on it:
//     XDG_DATA_HOME=<folder> build/varnetica2000

#include "platform/db/Alias.h"
#include "platform/db/Engine.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    if (argc != 2) {
        std::fprintf(stderr, "uso: azienda_da_pacchetto <cartella dati>\n");
        return 2;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(QString::fromLocal8Bit(argv[1])).absolutePath()));
    const QString dataFolder = db::DataFolder();
    // A company already there is somebody's work: it is never replaced.
    if (QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("db/Varnetica.fdb")))) {
        std::fprintf(stderr, "%s contiene già un'azienda\n", qPrintable(dataFolder));
        return 1;
    }
    int status = 0;
    try {
        test::CreaAziendaDaPacchetto(db::EnsureDataFolder());
        std::printf("Azienda da pacchetto creata in %s\n", qPrintable(dataFolder));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    db::ShutdownEngine();
    test::RimuoviAziendaDaPacchettoCostruita();
    test::RimuoviAziendaCostruita();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
