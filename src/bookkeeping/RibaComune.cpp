/*
 * Gives the bank-paper windows their list of collection kinds, the customers' ledger group and a
 * runner for prepared statements that turns a failed execution into an exception.
 */
#include "bookkeeping/RibaComune.h"

#include "platform/db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping::riba {

const QStringList &TipiScadenza()
{
    static const QStringList tipi = {QStringLiteral("Riba"), QStringLiteral("Rid"), QStringLiteral("Tratta"),
                                     QStringLiteral("Cambiale")};
    return tipi;
}

int MastroClienti(db::Database &main)
{
    return main
        .SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"),
                     {QStringLiteral("Clienti")})
        .toInt();
}

int Esegui(QSqlQuery &statement, const QVariantList &values)
{
    // Positions count from 0, so the values must follow the order of the placeholders.
    for (int i = 0; i < values.size(); ++i)
        statement.bindValue(i, values.at(i));
    if (!statement.exec()) throw db::ServerError(statement.lastError());
    return statement.numRowsAffected();
}

} // namespace bookkeeping::riba
