#pragma once

#include <QString>

namespace test {

// The tests' source folder, found at run time so that no absolute path reaches the compiler and a
// fresh clone reuses the compiler cache: V2K_TEST_SOURCE_DIR when set, otherwise the folder named
// in the file "v2k_test_sources" that the build writes beside the test programs.
QString SourceDir();

#ifdef V2K_TEST_FOLDER
// The data folder of the test program's own folder of tests (tests/<folder>/data).
inline QString DataDir()
{
    return SourceDir() + QStringLiteral("/" V2K_TEST_FOLDER "/data");
}
#endif

// The shared support folder (tests/support), for the helper scripts the fixtures start.
inline QString SupportDir()
{
    return SourceDir() + QStringLiteral("/support");
}

// The built program and the driver the shell's tests load into it, named in the file
// "v2k_test_programs" that the build writes beside the test programs.
QString ProgramPath();
QString ProgramDriverPath();
// A library that, loaded into the program (LD_PRELOAD), writes "V2K-ENGINE-SHUT-DOWN" on standard
// error when the program shuts the database engine down.
QString EngineShutdownProbePath();

} // namespace test
