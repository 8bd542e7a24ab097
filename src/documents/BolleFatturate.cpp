#include "documents/BolleFatturate.h"

#include "documents/Riprendi.h"
#include "platform/db/Database.h"

namespace documents {

void RestituisciBolle(db::Database &main, int protocollo)
{
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 0 WHERE RiferimentoFattura IN "
                                "(SELECT serieprima FROM FATTURE WHERE Protocollo = ?) AND Protocollo <> ?"),
                 {protocollo, protocollo});
}

void EliminaRigheRegistrazione(db::Database &main, int protocollo)
{
    RestituisciBolle(main, protocollo);
    RestituisciCrediti(main, protocollo);
    main.ExecSQL(QStringLiteral("EXECUTE PROCEDURE ELIMINAPROTOCOLLO(?)"), {protocollo});
}

void EliminaDocumentoRegistrazione(db::Database &main, int serieprima, int protocollo)
{
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 0 WHERE RiferimentoFattura = ?"),
                 {serieprima});
    for (const char *righe : {"ERARIO", "DETTAGLI", "MAGAZZINO"})
        main.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE serieprima = ?").arg(QLatin1String(righe)),
                     {serieprima});
    main.ExecSQL(QStringLiteral("DELETE FROM FATTURE WHERE serieprima = ? AND Protocollo = ?"),
                 {serieprima, protocollo});
}

} // namespace documents
