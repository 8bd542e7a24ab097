#pragma once

#include "CodeTableFixture.h"

namespace test {

// A company with the code tables of CodeTableTest, the supplier catalogue connected, three
// departments (VAT 22, 4 and 10), one supplier, the currency EUR and the settings the article
// form reads.
class ArticoliTest : public CodeTableTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a column of the workstation profile.
    void Preferito(const QString &column, const QVariant &value);
    // An article with one code row, committed; returns its Cod_Art.
    int Articolo(int codArt, const QString &idArt, const QString &descriz, int codRep,
                 const QString &obsoleto = QStringLiteral("N"));
    void Codice(int codAlt, int codArt, const QString &idFor, const QString &tipo, int codFor = 0);
    void Prodotto(const QString &codice, const QString &descrizione, const QString &idVendor,
                  const QString &ultVar = QStringLiteral("2026-01-10"));
};

} // namespace test
