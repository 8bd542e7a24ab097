#pragma once

#include "support/Archivio.h"

#include "platform/db/Dataset.h"

namespace test {

// The small archive with what inventory documents need: causali "INC" (load) and "INS" (unload)
// as the settings' inventory causali, model "IN" "Inventario" on the numbering key "Inventari"
// (series A at 0), the counters at 1000, VAT code 4 (22%) on department 1, and code rows 500 of article 100
// and 501 of article 101 (102 and 103 have none).
class InventarioTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES "
                 "('INC', "
                 "'Inventario carico', 'Carico', 'Fornitori', 'Altro', 1)",
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, MOLTIPLICATORE) VALUES "
                 "('INS', "
                 "'Inventario scarico', 'Scarico', 'Clienti', 'Altro', -1)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO, "
                 "RISERVATO) VALUES ('IN', 'Inventario', 'Inventari', 'INC', 'Inventario', 'S', 'N')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA, SERIEB, SERIEC, SERIED, SERIEE, SERIEZ) VALUES "
                 "('Inventari', 0, 0, 0, 0, 0, 0)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (4, '22', 'Iva 22%', 22)",
                 "UPDATE REPARTI SET COD_IVA = 4 WHERE COD_REP = 1",
                 // Past the keys the tests give their own documents.
                 "UPDATE PUNTATORI SET PROTOCOLLO = 1000, SERIEPRIMA = 1000, SERIEMAG = 1000",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (500, 100, "
                 "'V-100', "
                 "20, '<Standard>')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE) VALUES (501, 101, "
                 "'D-101', "
                 "20, '<Standard>')",
             })
            Exec(QString::fromUtf8(sql));
        Setting(QStringLiteral("CAUSALEINV"), QStringLiteral("INC"));
        Setting(QStringLiteral("CAUSALEINV2"), QStringLiteral("INS"));
        m_dati->Modelli->Refresh();
        m_dati->CodMag->Refresh();
    }
};

} // namespace test
