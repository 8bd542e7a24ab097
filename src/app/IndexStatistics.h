#pragma once

#include <QDate>
#include <QString>

#include <atomic>

class QObject;
class QThread;

namespace db {
struct Alias;
class Database;
} // namespace db

// The server computes an index's selectivity when the index is created and never again on its
// own: a company created empty would keep the plans of empty tables. These recompute it.
namespace app {

// Recomputes the selectivity of every index of the company's own tables (system tables left
// alone), each in its own statement. An index that another attachment holds (another workstation
// recomputing it at the same moment) is left to it. `stop`, when given, is read between indexes:
// once it holds true the rest are left for another day. Returns the number of indexes recomputed.
int RecomputeIndexStatistics(db::Database &database, const std::atomic<bool> *stop = nullptr);

// The local marker of the last day the statistics of a company were recomputed on this
// workstation: a file under the data folder, one per company database.
class IndexStatisticsMarker {
public:
    explicit IndexStatisticsMarker(const db::Alias &company);
    QString Path() const { return m_path; }
    bool DoneOn(const QDate &day) const;
    void Mark(const QDate &day) const; // throws db::Error when the file cannot be written

private:
    QString m_path;
};

// At the first start of the day on this workstation, recomputes the statistics of the company
// on `company` in the background: its own connection on its own thread, so that the user is
// never held. The day is marked only once every index is done. The work belongs to `owner` (the
// main window): when the owner ends, the remaining indexes are skipped and the thread is waited
// for, so that no connection outlives it. Returns the running thread, which deletes itself once
// finished, or nullptr when today is already done.
QThread *StartDailyIndexStatistics(const db::Alias &company, QObject *owner, const QDate &today);

} // namespace app
