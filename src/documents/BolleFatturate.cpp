#include "documents/BolleFatturate.h"

#include "platform/db/Database.h"

namespace documents {

void RestituisciBolle(db::Database &main, int protocollo)
{
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 0 WHERE RiferimentoFattura IN "
                                "(SELECT serieprima FROM FATTURE WHERE Protocollo = ?) AND Protocollo <> ?"),
                 {protocollo, protocollo});
}

} // namespace documents
