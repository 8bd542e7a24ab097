#include "documents/Contatori.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QElapsedTimer>
#include <QSqlQuery>

namespace documents {

namespace {

// The limits of the single takes: an attempt that waited as long as the connection's lock
// time-out met a transaction holding the row; takes that keep meeting others give up in the end.
constexpr qint64 kAttemptLimitMs = 2000;
constexpr qint64 kTakeLimitMs = 30000;

bool Conflitto(const db::Error &error)
{
    return error.Fault() == db::ServerFault::Conflict ||
           error.Message().contains(QLatin1String("V2K_CONTATORE_CONTESO"));
}

} // namespace

BloccoContatori PrendiContatori(db::Database &system, const BloccoContatori &quanti, ProssimoNumero *numero)
{
    BloccoContatori primi;
    const bool blocco =
        quanti.protocollo + quanti.serieprima + quanti.seriemag + quanti.seriescad + quanti.serieprovv != 0;
    if (!blocco && !numero) return primi;
    QElapsedTimer presa, tentativo;
    presa.start();
    for (;;) {
        tentativo.start();
        try {
            db::Transaction transazione(system);
            if (numero) {
                QSqlQuery query = system.Run(QStringLiteral("EXECUTE PROCEDURE PROGRESSIVO(?, ?, 'W')"),
                                             {numero->tipo, numero->serie});
                if (!query.next()) throw db::Error(QStringLiteral("Numero del documento non assegnato"));
                numero->preso = query.value(0).toInt();
                query.finish();
            }
            if (blocco) {
                QSqlQuery query =
                    system.Run(QStringLiteral("EXECUTE PROCEDURE PRENDIPUNTATORI(?, ?, ?, ?, ?)"),
                               {quanti.protocollo, quanti.serieprima, quanti.seriemag, quanti.seriescad,
                                quanti.serieprovv});
                if (!query.next()) throw db::Error(QStringLiteral("Contatori non assegnati"));
                primi = {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                         query.value(3).toInt(), query.value(4).toInt()};
                query.finish();
            }
            transazione.Commit();
            return primi;
        } catch (const db::Error &error) {
            if (!Conflitto(error) || tentativo.elapsed() >= kAttemptLimitMs ||
                presa.elapsed() >= kTakeLimitMs)
                throw;
        }
    }
}

} // namespace documents
