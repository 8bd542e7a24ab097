#pragma once

#include "PrimanotaFixture.h"

#include <QDate>
#include <QList>
#include <QString>

namespace test {

// A tax line of a stored document: VAT code and stored amounts.
struct RigaErario {
    int codIva;
    double imponibile;
    double imposta;
};

// A registered document as the VAT registers and the export read it: the registration, the
// partner's journal line (which carries the document's SERIEPRIMA), the header and its tax
// lines.
struct DocumentoIva {
    int protocollo;
    QString tipoDoc;
    int numDoc;
    QDate dataDoc;
    QDate dataReg;
    QString soggetto; // "Clienti" or "Fornitori"
    int codice;       // the partner
    QString segno;    // side of the partner's line
    QString divisa;
    double imponibile, imposta, esenti, totale;
    QString serie = QStringLiteral("A");
    QList<RigaErario> righe = {};
    bool scadenze = false;
};

// The company of the journal tests with VAT codes, three customers and, in March 2026, the
// documents of the registers and the export (see IvaFixture.cpp).
class IvaTest : public PrimanotaTest {
protected:
    void SetUp() override;

    void Documento(const DocumentoIva &documento);
};

} // namespace test
