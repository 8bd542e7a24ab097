/*
 * Checks a company's data by building queries that select offending rows and running them one
 * after another. The rules come from the deletion map and from the schema, and are gathered again
 * on each check. A rule counts as broken when its query returns a row or fails.
 */
#include "app/Integrita.h"

#include "app/Cancellazioni.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace app {

std::vector<RegolaIntegrita> RegoleIntegrita(db::Database &database)
{
    std::vector<RegolaIntegrita> regole;
    for (const cancellazioni::Cancellabile &voce : cancellazioni::Mappa()) {
        // What names a document is checked through its registration: a line may hang on a
        // journal line of the registration that has no document header.
        if (voce.tabella == QLatin1String("FATTURE")) continue;
        for (const cancellazioni::Riferimento &riferimento : voce.riferimenti) {
            const QString sql = cancellazioni::RigheOrfane(database, voce, riferimento);
            if (sql.isEmpty()) continue;
            QString nome =
                QStringLiteral("%1.%2 -> %3").arg(riferimento.tabella, riferimento.colonna, voce.tabella);
            // The condition keeps apart the names of rules that share the same column and target
            // table.
            if (!riferimento.condizione.isEmpty())
                nome += QStringLiteral(" (%1)").arg(riferimento.condizione);
            regole.push_back({nome, sql});
        }
    }
    for (RegolaIntegrita &regola : RegoleDelloSchema())
        regole.push_back(std::move(regola));
    return regole;
}

std::vector<Violazione> VerificaIntegrita(db::Database &database)
{
    std::vector<Violazione> violazioni;
    for (const RegolaIntegrita &regola : RegoleIntegrita(database)) {
        Violazione violazione{regola.nome, {}};
        // Caught per rule, so a refused query does not stop the rules after it; rows read before
        // the failure stay in the list ahead of the refusal.
        try {
            QSqlQuery righe = database.Run(regola.righeCheViolano);
            while (db::Avanti(righe)) {
                QStringList valori;
                // A null column becomes empty text, so 7, null, 3 reads "7, , 3".
                for (int i = 0; i < righe.record().count(); ++i)
                    valori << righe.value(i).toString();
                violazione.righe << valori.join(QStringLiteral(", "));
            }
        } catch (const db::Error &errore) {
            violazione.righe << QStringLiteral("(regola non eseguita: %1)").arg(errore.Message());
        }
        if (!violazione.righe.isEmpty()) violazioni.push_back(std::move(violazione));
    }
    return violazioni;
}

} // namespace app
