#include "app/IndexStatistics.h"

#include "platform/db/Alias.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>

namespace app {

int RecomputeIndexStatistics(db::Database &database, const std::atomic<bool> *stop)
{
    if (database.GetEngine() != db::Engine::Firebird) return 0;
    QStringList names;
    {
        QSqlQuery indexes = database.Run(QStringLiteral(
            "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
            "ORDER BY RDB$RELATION_NAME, RDB$INDEX_NAME"));
        while (db::Avanti(indexes))
            names << indexes.value(0).toString();
    }
    int done = 0;
    for (const QString &name : names) {
        if (stop && *stop) break;
        // Index names come from the catalogue, quoted as identifiers.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        try {
            database.ExecSQL(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(quoted));
        } catch (const db::Error &error) {
            // Another workstation is recomputing this index at this moment (the same daily run
            // started together) or changing it: the index is left to it.
            if (error.Fault() != db::ServerFault::Conflict) throw;
            continue;
        }
        ++done;
    }
    return done;
}

IndexStatisticsMarker::IndexStatisticsMarker(const db::Alias &company)
{
    const QByteArray key =
        QCryptographicHash::hash(company.ResolvedDatabase().toUtf8(), QCryptographicHash::Sha1).toHex();
    m_path = QDir(db::DataFolder())
                 .filePath(QStringLiteral("Local/statistiche-%1.txt").arg(QString::fromLatin1(key.left(16))));
}

bool IndexStatisticsMarker::DoneOn(const QDate &day) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return QDate::fromString(QString::fromLatin1(file.readAll().trimmed()), Qt::ISODate) == day;
}

void IndexStatisticsMarker::Mark(const QDate &day) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(day.toString(Qt::ISODate).toLatin1()) < 0 ||
        !file.commit())
        throw db::Error(QStringLiteral("Impossibile scrivere il file %1").arg(m_path));
}

QThread *StartDailyIndexStatistics(const db::Alias &company, QObject *owner, const QDate &today)
{
    const IndexStatisticsMarker marker(company);
    if (marker.DoneOn(today)) return nullptr;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QThread *thread = QThread::create([company, marker, today, stop] {
        try {
            // A connection of its own, on this thread: the user's connections stay free.
            db::Alias alias = company;
            alias.name = QStringLiteral("Statistiche");
            db::Database database(alias.name);
            database.SetAlias(alias);
            database.Open();
            RecomputeIndexStatistics(database, stop.get());
            database.Close();
            if (!*stop) marker.Mark(today);
        } catch (const std::exception &error) {
            // Nobody waits for this work: the next start tries again.
            qWarning().noquote() << "Ricalcolo delle statistiche degli indici non riuscito:" << error.what();
        }
    });
    // Ending the owner asks the work to stop after the index in hand and waits for it, so that
    // no connection outlives the application.
    QObject::connect(owner, &QObject::destroyed, thread, [thread, stop] {
        *stop = true;
        thread->wait();
        delete thread;
    });
    QObject::connect(thread, &QThread::finished, owner, [thread] { thread->deleteLater(); });
    thread->start(QThread::LowestPriority);
    return thread;
}

} // namespace app
