/*
 * Runs SQL statements from a cache keyed by their exact text, preparing each at its first use and
 * only binding and executing it after that.
 */
#include "exchange/Preparate.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QSqlError>

namespace exchange {

// The reference leads to the cached query, so its rows must be read before the same text runs
// again.
QSqlQuery &Preparate::Esegui(const QString &sql, const QVariantList &valori)
{
    auto trovata = m_istruzioni.find(sql);
    if (trovata == m_istruzioni.end()) {
        QSqlQuery q = m_database.Prepare(sql);
        q.setForwardOnly(true);
        trovata = m_istruzioni.insert(sql, q);
    }
    QSqlQuery &q = trovata.value();
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori.at(i));
    if (!q.exec()) throw db::ServerError(q.lastError());
    return q;
}

QVariant Preparate::Valore(const QString &sql, const QVariantList &valori)
{
    QSqlQuery &q = Esegui(sql, valori);
    const QVariant valore = db::Avanti(q) ? q.value(0) : QVariant();
    // Releases the cursor once the value has been copied out.
    q.finish();
    return valore;
}

} // namespace exchange
