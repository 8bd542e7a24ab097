#pragma once

#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

namespace db {
class Database;
}

// What a unit of work does when other workstations write the same rows at the same moment: a
// counter take, a stock row, a registration. Every Firebird transaction is read committed and
// fails at once on a row another transaction is changing, unless its connection waits on locks
// (the counters' connection, a posting's own transaction below). Either way the refusal is worth
// running the unit again: the other workstation holds the row only until its commit. How long
// that takes depends on how busy the server is, so the unit runs again until it succeeds or one
// bound passes, never after a fixed number of attempts or a fixed time of one attempt.
namespace app {

// How long a unit of work keeps running again while other workstations keep the rows it writes.
inline constexpr std::chrono::milliseconds kLimiteContesa{30000};
// How long a transaction that waits on locks (the counters' connection, a posting's own
// transaction) waits for one row another workstation is changing. Such a row is held only until
// the other's commit; a wait this long met a transaction that keeps it (an editor's, or one that
// waits for this one: Firebird finds a deadlock only later), and the unit runs again.
inline constexpr int kAttesaBloccoSecondi = 3;

// A refusal caused by another workstation's write of the same row (an update conflict, a lock
// held, a counter the server gave up on): the unit of work can run again.
bool Conteso(const db::Error &error);

// db::Claim where the row may be held by another workstation's posting not yet committed: that
// is taken too, and refused with the same `message` (db::ItemTaken) instead of a conflict to retry.
void Rivendica(db::Database &database, const QString &sql, const QVariantList &params, int expected,
               const QString &message);
// The same where naming the item takes a read of its own, made only when the claim fails.
void Rivendica(db::Database &database, const QString &sql, const QVariantList &params, int expected,
               const std::function<QString()> &message);

// The refusal given when the bound passed: a conflict still, but final; a unit of work around it
// does not run again.
class ContesaScaduta : public db::Error {
public:
    explicit ContesaScaduta(const QString &message) : db::Error(message, db::ServerFault::Conflict) {}
};

// The attempts of one unit of work:
//   app::Contesa contesa(QStringLiteral("il contatore 'protocollo'"));
//   for (;;) try { ...; return; } catch (const db::Error &e) { if (!contesa.Ancora(e)) throw; }
class Contesa {
public:
    // `oggetto` names what the unit writes, as the subject of the message after the bound ("il
    // contatore 'protocollo'", "la giacenza dell'articolo A1").
    explicit Contesa(QString oggetto);

    // After an attempt that failed with `error`: false when it is not a conflict (or the caller
    // says the unit cannot run again), and the caller rethrows it; true, after a short pause that
    // grows with the attempts, while the bound has not passed; past it, throws ContesaScaduta.
    bool Ancora(const db::Error &error, bool ripetibile = true);
    // The same where the caller has already judged that the failure is a conflict.
    void Ancora();
    int Tentativi() const { return m_tentativi; }

    // The message given when the bound `limite` passed.
    static QString Messaggio(const QString &oggetto, std::chrono::milliseconds limite = kLimiteContesa);
    // The bound of the units started from now on (tests of the refusal shorten it); none resets it.
    static void ImpostaLimite(std::optional<std::chrono::milliseconds> limite);

private:
    QString m_oggetto;
    QElapsedTimer m_inizio;
    std::chrono::milliseconds m_limite;
    int m_tentativi = 0;
};

// A posting's own transaction on `database`, a connection that otherwise does not wait on locks
// (the main one), which waits up to kAttesaBloccoSecondi for a row another workstation is
// changing instead of failing at once: postings that move the same stock row queue on it in the
// server, each starting when the one before commits. A posting owns its work (db::OwnTransaction):
// beside the editors' open transaction it starts one of its own, and its Commit() is a commit;
// inside another unit of work's transaction it joins that one.
class TransazioneInAttesa {
public:
    explicit TransazioneInAttesa(db::Database &database);
    void Commit() { m_transazione->Commit(); }

private:
    std::optional<db::OwnTransaction> m_transazione;
};

} // namespace app
