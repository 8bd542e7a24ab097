#pragma once
// The article table the dataset benchmarks walk and search: one statement on the server fills
// it, so that preparing a large table costs the benchmark nothing measurable.

#include "platform/db/Database.h"

#include <QString>

namespace bench {

inline void CreateArticles(db::Database &database, int rows)
{
    database.ExecSQL(QStringLiteral("CREATE TABLE ARTICOLI (COD_ART INTEGER NOT NULL PRIMARY KEY, "
                                    "ID_ART VARCHAR(20), DESCRIZIONE VARCHAR(60), PREZZO DOUBLE PRECISION, "
                                    "ULT_VAR DATE, REPARTO INTEGER)"));
    database.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                    "INSERT INTO ARTICOLI VALUES (:I, 'A' || :I, 'Articolo di prova numero ' "
                                    "|| :I, :I * 1.25, CURRENT_DATE, MOD(:I, 40)); I = I + 1; END END")
                         .arg(rows));
}

} // namespace bench
