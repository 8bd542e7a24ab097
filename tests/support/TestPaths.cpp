/*
 * Finds the tests' sources and built helpers while the program runs. Paths come from note files
 * beside the running executable, except that the source folder can come from the environment. Each
 * public function keeps its first successful result for the life of the process.
 */
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test {
namespace {

// The lines of a file the build writes beside the test programs.
QStringList NoteBesideProgram(const char *name)
{
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    // Built from the executable's own path, so the current directory doesn't matter.
    QFile note(QFileInfo(QString::fromStdString(executable.string())).absolutePath() + QLatin1Char('/') +
               QLatin1String(name));
    if (!note.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("tests: the file ") + name +
                                 " is missing beside the test program; build the tests with CMake");
    // Callers pick lines by position; a line that is absent gives them an empty string.
    return QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QString SourceDir()
{
    static const QString dir = [] {
        // Read on the first successful call only; setting the variable later changes nothing.
        if (const char *fromEnvironment = std::getenv("V2K_TEST_SOURCE_DIR");
            fromEnvironment && *fromEnvironment)
            return QString::fromLocal8Bit(fromEnvironment);
        return NoteBesideProgram("v2k_test_sources").value(0).trimmed();
    }();
    return dir;
}

QString ProgramPath()
{
    static const QString path = NoteBesideProgram("v2k_test_programs").value(0).trimmed();
    return path;
}

QString ProgramDriverPath()
{
    static const QString path = NoteBesideProgram("v2k_test_programs").value(1).trimmed();
    return path;
}

QString EngineShutdownProbePath()
{
    static const QString path = NoteBesideProgram("v2k_test_programs").value(2).trimmed();
    return path;
}

} // namespace test
