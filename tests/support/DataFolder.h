#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test {

// Points the program's data folder (db::DataFolder()) at a new empty temporary folder for the
// life of the object, and back to the previous one afterwards. The test main already gives each
// process its own; this gives each test its own too.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    QString Path() const; // the data folder itself (it is created on first use)

private:
    QTemporaryDir m_home;
    QByteArray m_previous;
};

// Fixture for tests that create aliases, PRIV or databases: a fresh data folder per test.
class DataFolderTest : public ::testing::Test {
protected:
    TempDataFolder m_dataFolder;
};

} // namespace test
