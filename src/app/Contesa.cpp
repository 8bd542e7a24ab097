#include "app/Contesa.h"

#include "platform/db/Claim.h"
#include "platform/db/Database.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace app {

namespace {

// The bound of the units started from now on; 0 for kLimiteContesa.
std::atomic<qint64> limiteImpostato{0};

// The longest pause between two attempts.
constexpr int kPausaMassimaMs = 200;

} // namespace

bool Conteso(const db::Error &error)
{
    // The counter procedures give up on a row after many conflicts in a row with their own
    // exception, whose text is the server's.
    return error.Fault() == db::ServerFault::Conflict ||
           error.Message().contains(QLatin1String("V2K_CONTATORE_CONTESO"));
}

void Rivendica(db::Database &database, const QString &sql, const QVariantList &params, int expected,
               const QString &message)
{
    Rivendica(database, sql, params, expected, std::function<QString()>([&message] { return message; }));
}

void Rivendica(db::Database &database, const QString &sql, const QVariantList &params, int expected,
               const std::function<QString()> &message)
{
    try {
        db::Claim(database, sql, params, expected, message);
    } catch (const db::ItemTaken &) {
        throw;
    } catch (const db::Error &error) {
        if (!Conteso(error)) throw;
        throw db::ItemTaken(message());
    }
}

Contesa::Contesa(QString oggetto) : m_oggetto(std::move(oggetto))
{
    const qint64 impostato = limiteImpostato.load();
    m_limite = impostato > 0 ? std::chrono::milliseconds(impostato) : kLimiteContesa;
    m_inizio.start();
}

bool Contesa::Ancora(const db::Error &error, bool ripetibile)
{
    // A unit inside this one that gave up has already waited as long as this one may.
    if (!ripetibile || !Conteso(error) || dynamic_cast<const ContesaScaduta *>(&error)) return false;
    Ancora();
    return true;
}

void Contesa::Ancora()
{
    if (m_inizio.elapsed() >= m_limite.count()) throw ContesaScaduta(Messaggio(m_oggetto, m_limite));
    ++m_tentativi;
    // A random pause, so that the workstations that met do not meet again at once; on a
    // connection that waits on locks the row is free already and the first pauses are short.
    const int massimo = std::min(10 * m_tentativi, kPausaMassimaMs);
    QThread::msleep(QRandomGenerator::global()->bounded(massimo + 1));
}

QString Contesa::Messaggio(const QString &oggetto, std::chrono::milliseconds limite)
{
    const qint64 secondi = std::max<qint64>(1, (limite.count() + 999) / 1000);
    return QStringLiteral("Operazione non eseguita: %1 è in corso di modifica da altre postazioni da più "
                          "di %2 secondi. Riprovare più tardi.")
        .arg(oggetto)
        .arg(secondi);
}

void Contesa::ImpostaLimite(std::optional<std::chrono::milliseconds> limite)
{
    limiteImpostato.store(limite ? std::max<qint64>(1, limite->count()) : 0);
}

TransazioneInAttesa::TransazioneInAttesa(db::Database &database)
{
    // The connection's setting applies to the transactions it starts: the wait is set for this
    // one's start only, and the connection goes back to not waiting at once.
    database.SetLockTimeout(kAttesaBloccoSecondi);
    try {
        m_transazione.emplace(database);
    } catch (...) {
        database.SetLockTimeout(0);
        throw;
    }
    database.SetLockTimeout(0);
}

} // namespace app
