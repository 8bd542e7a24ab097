/*
 * Compares the stored key counters with the highest keys found in their tables and can raise those
 * that lag behind. VerificaPuntatori first has RileggiPuntatori reload the settings row, then puts
 * that row in edit and walks CounterCheckRows, where each entry pairs a counter column with the
 * query for its maximum. The transaction is on Database1, while the maxima are read through
 * Database2. Results leave only after the commit, so a failure yields no partial list.
 */
#include "shell/CounterCheck.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDebug>

namespace shell {

const QList<CounterCheckRow> &CounterCheckRows()
{
    static const QList<CounterCheckRow> rows = {
        {QStringLiteral("Registro"), QStringLiteral("PROTOCOLLO"),
         QStringLiteral("select max(protocollo) as valore from registro")},
        {QStringLiteral("Primanota"), QStringLiteral("SERIEPRIMA"),
         QStringLiteral("select max(serieprima) as valore from primanota")},
        {QStringLiteral("Provvigioni"), QStringLiteral("SERIEPROVV"),
         QStringLiteral("select max(serieprovv) as valore from provvigioni")},
        {QStringLiteral("Scadenzario"), QStringLiteral("SERIESCAD"),
         QStringLiteral("select max(seriescad) as valore from scadenze")},
        {QStringLiteral("Articoli"), QStringLiteral("ARTICOLI"),
         QStringLiteral("select max(cod_art) as valore from articoli")},
        {QStringLiteral("Listino Acquisto"), QStringLiteral("ALTERNATIVI"),
         QStringLiteral("select max(cod_alt) as valore from listfor")},
        {QStringLiteral("Modelli Primanota"), QStringLiteral("COD_SCHEMA"),
         QStringLiteral("select max(cod_schema) as valore from modprima")},
        {QStringLiteral("Magazzino"), QStringLiteral("SERIEMAG"),
         QStringLiteral("select max(seriemag) as valore from magazzino")},
    };
    return rows;
}

void RileggiPuntatori(TDati &dati)
{
    dati.OpenPuntatori();
    if (dati.Puntatori->State() == db::DataSetState::Browse) dati.Puntatori->Refresh();
}

QList<CounterCheckResult> VerificaPuntatori(TDati &dati, bool correggi)
{
    db::Table &puntatori = *dati.Puntatori;
    db::Database &system = *dati.Database1;
    QList<CounterCheckResult> results;
    try {
        // Comes before Edit, since RileggiPuntatori refreshes only a row in Browse state.
        RileggiPuntatori(dati);
        db::Transaction transaction(system);
        puntatori.Edit();
        for (const CounterCheckRow &row : CounterCheckRows()) {
            db::Field &counter = puntatori.FieldByName(row.column);
            CounterCheckResult result;
            result.label = row.label;
            result.before = counter.IsNull() ? 0 : counter.AsLargeInt();
            result.highest = dati.Database2->SelectValue(row.sql).toLongLong();
            // With before 120 and highest 135, a plain check gives false and after stays 120; with
            // correggi the field becomes 135 and ok is true. With before 140 nothing is written.
            result.ok = result.before >= result.highest || correggi;
            if (correggi && result.highest > result.before) counter.SetValue(result.highest);
            result.after = counter.IsNull() ? 0 : counter.AsLargeInt();
            results.append(result);
        }
        // Runs even when no counter was raised, to end the edit begun above, and before Commit so
        // that the write belongs to the transaction.
        puntatori.Post();
        transaction.Commit();
    } catch (const std::exception &error) {
        // The transaction object is already destroyed here; what remains is to drop the row's
        // pending edits.
        if (puntatori.State() == db::DataSetState::Edit || puntatori.State() == db::DataSetState::Insert)
            puntatori.Cancel();
        qWarning() << "Counter check failed:" << error.what();
        throw db::Error(QStringLiteral("Errore durante la verifica dei puntatori."));
    }
    return results;
}

} // namespace shell
