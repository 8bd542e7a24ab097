#pragma once

// What the tools that make a test company for a person share: the data home from the command
// line, a company already there never replaced, the built company's engine shut down and its
// cached copies removed before the process ends.

#include "platform/db/Alias.h"
#include "platform/db/Engine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

namespace test {

// Runs `crea` on the data folder named by argv[1] and ends the process; `nome` is the tool's
// name for its usage line, `fatto` what it prints when the company is made.
[[noreturn]] inline void CreaAziendaDaRigaDiComando(int argc, char **argv, const char *nome,
                                                    const char *fatto,
                                                    const std::function<void(const QString &)> &crea,
                                                    const std::function<void()> &rimuoviCopie)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s <cartella dati>\n", nome);
        std::_Exit(2);
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(QString::fromLocal8Bit(argv[1])).absolutePath()));
    const QString dataFolder = db::DataFolder();
    // A company already there is somebody's work: it is never replaced.
    if (QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("db/Varnetica.fdb")))) {
        std::fprintf(stderr, "%s contiene già un'azienda\n", qPrintable(dataFolder));
        std::_Exit(1);
    }
    int status = 0;
    try {
        crea(db::EnsureDataFolder());
        std::printf("%s %s\n", fatto, qPrintable(dataFolder));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    db::ShutdownEngine();
    rimuoviCopie();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace test
