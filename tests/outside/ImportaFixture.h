#pragma once

#include "app/Dati.h"
#include "outside/Aggiornamento.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantHash>
#include <QVariantList>

#include <memory>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {

// A company with its catalogue for the supplier-catalogue import: VAT 22% on department 1 (the
// profile's standard code is 10%), the currencies EUR (the company's) and USD (0.8 EUR), two
// suppliers (F001 "Bianchi Forniture", its sales list 5; F002) and three articles with their
// F001 code rows:
//   article 1, code P1 (Cod_Alt 10, purchase 10 EUR);
//   article 2, code P2 (Cod_Alt 20, no price), Blindato;
//   code P3 (Cod_Alt 30) of an article that no longer exists.
// The settings write the catalogue, the purchase history and the public (1) and technical (2)
// lists, with simple lists and supplier lists linked by code; new code rows count from 1001.
class ImportaTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString &sql, const QVariantList &params = {});
    void Setting(const QString &column, const QVariant &value);
    QVariant Committed(const QString &sql, const QVariantList &params = {});
    QVariant Catalogo(const QString &sql, const QVariantList &params = {});
    int Conta(const QString &sql, const QVariantList &params = {}) { return Committed(sql, params).toInt(); }

    // A standard catalogue row: the supplier F001 and every price empty unless given.
    static QVariantHash Riga(const QString &codice, const QVariantHash &valori = {});
    // Writes a standard catalogue in dBase form and returns its path. `largo` widens its code
    // fields beyond the columns they key, and its prices, as a supplier's own file may declare them.
    QString Standard(const QList<QVariantHash> &righe, const QString &nome = QStringLiteral("listino.dbf"),
                     bool largo = false);
    // An EAN table in dBase form: (supplier, code, EAN) triples.
    QString Ean(const QList<QStringList> &righe, const QString &nome = QStringLiteral("ean.dbf"));
    // A text file written byte for byte.
    QString Testo(const QByteArray &contenuto, const QString &nome = QStringLiteral("metel.txt"));

    outside::OpzioniImporta Opzioni(const QString &percorso,
                                    const QString &tracciato = QStringLiteral("Standard"));

    Company m_observer;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_files;
    outside::Interazione m_interazione;
    outside::Avanzamento m_ultimo;
};

} // namespace test
