#pragma once

#include "app/Dati.h"
#include "support/DataFolder.h"

#include <memory>

namespace test {

// A fresh data folder with a new embedded company, and the data module connected to it through
// the default aliases (the global Dati points at it).
class DatiTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one statement on the main connection (test data).
    void Exec(const QString &sql, const QVariantList &params = {});
    QVariant Value(const QString &sql, const QVariantList &params = {});

    std::unique_ptr<TDati> m_dati;
};

} // namespace test
