#pragma once

#include "DocumentFixture.h"

#include "documents/Penna.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace test {

// A document's working tables and rules on a company with a few articles and codes, as the
// file readers of the document form find them, and files written in the test's own folder.
//
// Articles: 1 "PEN" (package 6, VAT 22 %), 2 "QUA" (package 1), 3 "FOR" (package 1, sold by
// weight, no VAT, list 1 at 10.00), 4 "ZER" (package 0). Codes: EAN 8001234567890 → 1, EAN-8
// 12345678 → 2, 0123456789012 → 2, the weight code 212345000000c → 3, PLU 12 → 1, the
// supplier 20's own code "F-QUA" → 2, EAN 8000000000004 → 4.
class RigheDaFileTest : public DocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sale (subject 0, list 1) or a purchase from supplier 20.
    void Vendita();
    void Acquisto();
    // Writes a file in the test's folder and returns its path.
    QString File(const QString &nome, const QByteArray &contenuto);
    // The visible lines, in Rigo order, as column → value.
    QList<QVariantHash> Righe();
    // The weight code of article 3 carrying `cinqueCifre` (characters 8-12).
    static QString CodicePeso(const QString &cinqueCifre);
    static QString CodiceArticoloPeso();

    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
    std::unique_ptr<documents::RigheDocumento> m_righe;
    std::unique_ptr<documents::Prezzi> m_prezzi;
    std::unique_ptr<documents::RigheDaFile> m_file;
};

} // namespace test
