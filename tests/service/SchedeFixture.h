#pragma once

#include "support/Archivio.h"

#include "service/Schede.h"

namespace test {

// The archive of ArchivioTest with a service set-up: card numbering "SCH", the commitment
// model "IMP" and the unloading model "RIC" (causale "VEN"), VAT 20 % as the standard rate on
// department 1, model "TV100" (Sony, department 1) with a labour of 30 for type "G", centre
// "SONY" whose type "G" prices parts at purchase +10 % from deposit 2, supplier codes "V-100"
// (article 100, purchase price 100) and "D-101" (article 101, price 50), article 100 in stock,
// article 101 not.
class SchedeTest : public ArchivioTest {
protected:
    void SetUp() override;

    // A card ready to register: model TV100, type "G", customer 10.
    service::Scheda NuovaScheda();
    service::Ricambio Riga(int articolo, const QString &stato, double costo = 10);
    int Righe(const QString &table, int serieprima);
};

} // namespace test
