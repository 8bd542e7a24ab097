/*
 * Reduces each user table to a row count and a SHA-1 over its rows, then compares two such maps by
 * table name. Rows become byte strings that are sorted before hashing, so equal data gives equal
 * sums whatever order the database returns it in.
 */
#include "support/Istantanea.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace test {

Istantanea Fotografa(db::Database &database, const ColonneEscluse &escluse)
{
    Istantanea out;
    db::Transaction letture(database, db::Database::Access::ReadOnly);
    QStringList tabelle;
    {
        // System tables store names padded with blanks; untrimmed, a name would miss its key in
        // `escluse`.
        QSqlQuery q = database.Run(
            QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                           "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1"));
        while (db::Avanti(q))
            tabelle << q.value(0).toString();
    }
    for (const QString &tabella : tabelle) {
        QSqlQuery q = database.Run(QStringLiteral("select * from \"%1\"").arg(tabella));
        // The table name must match its key exactly, while column names below match in any case.
        const QStringList fuori = escluse.value(tabella);
        QList<QByteArray> righe;
        while (db::Avanti(q)) {
            const QSqlRecord r = q.record();
            QByteArray riga;
            for (int i = 0; i < r.count(); ++i) {
                if (fuori.contains(r.fieldName(i), Qt::CaseInsensitive)) continue;
                const QVariant v = r.value(i);
                // The marker keeps a null distinct from an empty string.
                riga += v.isNull() ? QByteArray("\x01") : v.toString().toUtf8();
                // Ends each value, so that "ab","c" and "a","bc" give different rows.
                riga += '\x1f';
            }
            righe << riga;
        }
        std::sort(righe.begin(), righe.end());
        QCryptographicHash somma(QCryptographicHash::Sha1);
        for (const QByteArray &riga : righe) {
            somma.addData(riga);
            somma.addData(QByteArrayView("\n"));
        }
        out.insert(tabella, {int(righe.size()), somma.result()});
    }
    letture.Commit();
    return out;
}

QStringList TabelleDiverse(const Istantanea &prima, const Istantanea &dopo)
{
    QSet<QString> nomi;
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        nomi.insert(it.key());
    for (auto it = dopo.cbegin(); it != dopo.cend(); ++it)
        nomi.insert(it.key());
    QStringList ordinati(nomi.cbegin(), nomi.cend());
    ordinati.sort();
    QStringList diverse;
    for (const QString &nome : ordinati) {
        // A missing table yields 0 rows and an empty sum, whereas an empty table has the hash of
        // no data: the two differ and print "0 -> 0".
        const TabellaIstantanea a = prima.value(nome);
        const TabellaIstantanea b = dopo.value(nome);
        if (a == b) continue;
        diverse << QStringLiteral("%1: %2 -> %3 righe").arg(nome).arg(a.righe).arg(b.righe);
    }
    return diverse;
}

} // namespace test
