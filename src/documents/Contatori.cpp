/*
 * Takes document numbers and counter blocks in short transactions of their own, and keeps a trace
 * row for each document number until it is used. PrendiContatori writes the trace, UsaNumero
 * deletes it, and RestituisciNumero steps the counter back and deletes it together. What remains
 * in NUMERIPRESI is what NumeriNonUsati lists.
 */
#include "documents/Contatori.h"

#include "app/Contesa.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace documents {

// " serie b " gives "SERIEB"; an empty text or a bare "Serie" gives "SERIEA".
QString ColonnaSerie(const QString &serie)
{
    QString lettera = serie.trimmed().toUpper();
    if (lettera.startsWith(QLatin1String("SERIE"))) lettera = lettera.mid(5).trimmed();
    if (lettera.isEmpty()) lettera = QStringLiteral("A");
    return QStringLiteral("SERIE") + lettera;
}

BloccoContatori PrendiContatori(db::Database &system, const BloccoContatori &quanti, ProssimoNumero *numero)
{
    BloccoContatori primi;
    const bool blocco =
        quanti.protocollo + quanti.serieprima + quanti.seriemag + quanti.seriescad + quanti.serieprovv != 0;
    // With nothing to take, no transaction is opened and all the first values are 0.
    if (!blocco && !numero) return primi;
    app::Contesa contesa(numero ? QStringLiteral("il progressivo '%1'").arg(numero->tipo)
                                : QStringLiteral("un contatore del documento"));
    for (;;) {
        try {
            // Opened inside the try, so each round has its own transaction and the failed one is
            // gone before the handler runs.
            db::Transaction transazione(system);
            if (numero) {
                QSqlQuery query = system.Run(QStringLiteral("EXECUTE PROCEDURE PROGRESSIVO(?, ?, 'W')"),
                                             {numero->tipo, numero->serie});
                if (!db::Avanti(query)) throw db::Error(QStringLiteral("Numero del documento non assegnato"));
                // This value counts only once the function has returned: a failed round may leave
                // a number here, and the next round overwrites it.
                numero->preso = query.value(0).toInt();
                query.finish();
                // The trace of the take: the registration that uses the number deletes it.
                system.ExecSQL(
                    QStringLiteral("UPDATE OR INSERT INTO NUMERIPRESI (TIPO, SERIE, NUMERO, PRESO) "
                                   "VALUES (?, ?, ?, CURRENT_TIMESTAMP) MATCHING (TIPO, SERIE, NUMERO)"),
                    {numero->tipo, ColonnaSerie(numero->serie), numero->preso});
            }
            if (blocco) {
                QSqlQuery query =
                    system.Run(QStringLiteral("EXECUTE PROCEDURE PRENDIPUNTATORI(?, ?, ?, ?, ?)"),
                               {quanti.protocollo, quanti.serieprima, quanti.seriemag, quanti.seriescad,
                                quanti.serieprovv});
                if (!db::Avanti(query)) throw db::Error(QStringLiteral("Contatori non assegnati"));
                // The procedure's five values are read in the order of the fields of
                // BloccoContatori, the same order in which the quantities were passed.
                primi = {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                         query.value(3).toInt(), query.value(4).toInt()};
                query.finish();
            }
            transazione.Commit();
            return primi;
        } catch (const db::Error &error) {
            // Ancora decides whether the error is worth another round; if not, the original error
            // goes on to the caller.
            if (!contesa.Ancora(error)) throw;
        }
    }
}

void UsaNumero(db::Database &database, const ProssimoNumero &numero)
{
    database.ExecSQL(QStringLiteral("DELETE FROM NUMERIPRESI WHERE TIPO = ? AND SERIE = ? AND NUMERO = ?"),
                     {numero.tipo, ColonnaSerie(numero.serie), numero.preso});
}

bool RestituisciNumero(db::Database &system, const ProssimoNumero &numero)
{
    // The series column is one the registration checked against the numbering table's letters.
    const QString colonna = ColonnaSerie(numero.serie);
    // The column name goes into the SQL text, where a bound parameter cannot stand, so only these
    // six names are let through.
    if (!QRegularExpression(QStringLiteral("^SERIE[ABCDEZ]$")).match(colonna).hasMatch()) return false;
    // If 57 was taken and the counter is still 57, it returns to 56. If 58 has been taken since,
    // no row matches, the result is false and the trace of 57 stays.
    db::Transaction transazione(system);
    // One conditional statement: only while the number is still the counter's last one.
    const bool restituito =
        system.ExecSQL(
            QStringLiteral("UPDATE PROGRESSIVI SET %1 = %1 - 1 WHERE TIPO = ? AND %1 = ?").arg(colonna),
            {numero.tipo, numero.preso}) == 1;
    // Counter and trace change in the same transaction, so a number given back is never also
    // listed as unused.
    if (restituito) UsaNumero(system, numero);
    transazione.Commit();
    return restituito;
}

QList<NumeroNonUsato> NumeriNonUsati(db::Database &database)
{
    QList<NumeroNonUsato> numeri;
    QSqlQuery q = database.Run(
        QStringLiteral("SELECT TIPO, SERIE, NUMERO, PRESO FROM NUMERIPRESI ORDER BY TIPO, SERIE, NUMERO"));
    while (db::Avanti(q))
        numeri.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt(),
                       q.value(3).toDateTime()});
    return numeri;
}

} // namespace documents
