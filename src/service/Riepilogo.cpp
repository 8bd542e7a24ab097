/*
 * Sums the attendance rows of Presenze for a worker or for the whole staff, and lays them out as
 * monthly and weekly grids. CalcolaRiepilogo runs the statement of SqlTotali over adjoining date
 * ranges and weighs each group by its rate. SqlRighe lists rows under the same job and worker
 * conditions, because both statements share Condizioni. The two grid methods read Database2 into
 * an ordered map first, then replace the contents of a local table on Database3 in one
 * transaction.
 */
#include "service/Riepilogo.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"

#include <QDateTime>
#include <QMap>
#include <QSqlQuery>

#include <cmath>
#include <map>
#include <tuple>

namespace service {

namespace {

// A table name cannot be bound as a parameter, so it is put into the statement as a delimited
// identifier.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The parameters compared with the Data column are date-times, so a plain day is given as its
// first instant.
QDateTime Mezzanotte(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

// The third and fourth lines of both queries: the job, and one worker or every worker.
void Condizioni(const ParametriRiepilogo &p, QStringList &sql, QVariantMap &valori)
{
    // "WHERE" is left open here and closed by the worker condition below, which is present in both
    // cases. The callers can therefore go on with "AND".
    if (p.lavoro.isEmpty()) {
        sql << QStringLiteral("WHERE");
    } else {
        sql << QStringLiteral("WHERE Rif_Op=:Rif_Op AND");
        valori.insert(QStringLiteral("Rif_Op"), p.lavoro);
    }
    // One parameter serves both cases: worker 7 gives Cod_Cli=7, while 0 gives Cod_Cli>0, which is
    // every worker with a positive code.
    sql << (p.lavoratore > 0 ? QStringLiteral("Cod_Cli=:Cod_Cli") : QStringLiteral("Cod_Cli>:Cod_Cli"));
    valori.insert(QStringLiteral("Cod_Cli"), p.lavoratore);
}

QString ChiaveRiga(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

QStringList SqlRighe(const ParametriRiepilogo &p, QVariantMap &valori)
{
    QStringList sql{QStringLiteral("SELECT *"), QStringLiteral("FROM Presenze")};
    Condizioni(p, sql, valori);
    // These lines begin with AND, so they must follow those of Condizioni. Serie settles the order
    // of rows with the same date.
    sql << QStringLiteral("AND Data>=:Start AND Data<=:End") << QStringLiteral("ORDER BY Data, Serie");
    valori.insert(QStringLiteral("Start"), Mezzanotte(p.dal));
    valori.insert(QStringLiteral("End"), Mezzanotte(p.al));
    return sql;
}

QStringList SqlTotali(const ParametriRiepilogo &p, const QDate &inizio, const QDate &fine,
                      QVariantMap &valori)
{
    // The sums are grouped by rate and currency because CalcolaRiepilogo needs both for each sum:
    // the rate decides whether it counts, the currency how it is converted.
    QStringList sql{QStringLiteral("SELECT Cod_Tar,Divisa,Sum(Importo) AS Totale"),
                    QStringLiteral("FROM Presenze")};
    Condizioni(p, sql, valori);
    sql << QStringLiteral("AND Data>=:Start AND Data<=:End") << QStringLiteral("GROUP BY Cod_Tar,Divisa");
    valori.insert(QStringLiteral("Start"), Mezzanotte(inizio));
    valori.insert(QStringLiteral("End"), Mezzanotte(fine));
    return sql;
}

EsitoRiepilogo CalcolaRiepilogo(TDati &dati, const ParametriRiepilogo &p)
{
    // The rates are loaded once and serve all the sums below.
    const CacheTariffe tariffe(*dati.Database2);
    // The amount a group of rows adds: its pay in pay mode, its cost (types below 2) otherwise;
    // `soloPagamenti` keeps the negative pay only, as a positive amount.
    auto somma = [&](const QDate &inizio, const QDate &fine, bool soloPagamenti) {
        QVariantMap valori;
        db::Query totali(dati.Database2);
        totali.SetSQL(SqlTotali(p, inizio, fine, valori));
        for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
            totali.ParamByName(it.key()).SetValue(it.value());
        totali.Open();
        double risultato = 0;
        for (totali.First(); !totali.Eof(); totali.Next()) {
            const auto tariffa =
                tariffe.Trova(ChiaveRiga(totali.FieldByName(QStringLiteral("COD_TAR")).Value()));
            const QString divisa = totali.FieldByName(QStringLiteral("DIVISA")).AsString().trimmed();
            // A sum whose rate is not found, or that has no currency, is left out of the result.
            if (!tariffa || divisa.isEmpty()) continue;
            const double totale = totali.FieldByName(QStringLiteral("TOTALE")).AsFloat();
            const double controvalore = divisa == p.divisa ? totale : dati.Cambia(divisa, p.divisa, totale);
            if (p.Paga()) {
                if (!tariffa->paga) continue;
                if (soloPagamenti) {
                    // The test sees the sum of a rate and currency, not the single rows: -100 and
                    // +30 in one group add 70, and a group that ends above zero adds nothing.
                    if (controvalore < 0) risultato += std::abs(controvalore);
                } else {
                    risultato += controvalore;
                }
            } else if (tariffa->costo && tariffa->tipo < 2) {
                risultato += controvalore;
            }
        }
        totali.Close();
        return risultato;
    };
    EsitoRiepilogo e;
    // The ranges include both ends, so they must not share a day. For a period from 01/03/2024 to
    // 31/03/2024 the balance stops at 29/02/2024 and the later payments start at 01/04/2024.
    const QDate vigilia = p.dal.addDays(-1);
    e.riporto = somma(QDate(1900, 1, 1), vigilia, false);
    // In cost mode this stays 0. In pay mode it is reported on its own and does not enter the
    // total.
    if (p.Paga()) e.successivi = somma(p.al.addDays(1), QDate(9999, 12, 31), true);
    e.periodo = somma(p.dal, p.al, false);
    e.totale = e.riporto + e.periodo;
    const QString formato = QStringLiteral("dd/MM/yyyy");
    e.didascaliaRiporto =
        (p.Paga() ? QStringLiteral("Riporto al ") : QStringLiteral("Costo al ")) + vigilia.toString(formato);
    e.didascaliaTotale =
        (p.Paga() ? QStringLiteral("Competenze al ") : QStringLiteral("Costo al ")) + p.al.toString(formato);
    return e;
}

void RiempiMensile(TDati &dati, const QString &tabella, const QString &modalita, int mese, int anno,
                   bool tutte)
{
    const QDate primo(anno, mese, 1);
    const CacheTariffe tariffe(*dati.Database2);
    struct Riga {
        QString codici[31];
        bool memo[31] = {};
    };
    // The ordered map writes the grid by ascending worker code.
    std::map<int, Riga> griglia;
    if (tutte) {
        // Naming the key is enough to create an empty line, so a worker without attendance still
        // gets a row.
        QSqlQuery q = dati.Database2->Run(QStringLiteral("SELECT Cod_Cli FROM Personale"));
        while (db::Avanti(q))
            griglia[q.value(0).toInt()];
    }
    // The upper limit is the first day of the next month, itself excluded, which covers months of
    // any length and passes from December to January.
    QSqlQuery q =
        dati.Database2->Run(QStringLiteral("SELECT Cod_Cli, Data, Cod_Tar, Memo FROM Presenze WHERE "
                                           "Data >= ? AND Data < ? ORDER BY Data, Serie"),
                            {Mezzanotte(primo), Mezzanotte(primo.addMonths(1))});
    while (db::Avanti(q)) {
        const auto tariffa = tariffe.Trova(q.value(2).toString());
        // This test comes before the map is touched: a row that does not count must not create a
        // line for its worker. An unknown rate is passed on as "no type".
        if (!ContaNelMensile(modalita, tariffa ? std::optional<int>(tariffa->tipo) : std::nullopt)) continue;
        Riga &riga = griglia[q.value(0).toInt()];
        // Day 1 goes to index 0 and is written to G_1 and M_1.
        const int giorno = q.value(1).toDateTime().date().day() - 1;
        // The rows arrive by date and Serie, so the code kept is that of the lowest Serie of the
        // day.
        if (riga.codici[giorno].isEmpty()) riga.codici[giorno] = q.value(2).toString();
        const QVariant memo = q.value(3);
        const bool conMemo = memo.typeId() == QMetaType::QByteArray ? !memo.toByteArray().trimmed().isEmpty()
                                                                    : !memo.toString().trimmed().isEmpty();
        riga.memo[giorno] = riga.memo[giorno] || conMemo;
    }
    db::Database &local = *dati.Database3;
    QStringList colonne{QStringLiteral("COD_CLI")};
    QStringList segni{QStringLiteral("?")};
    // The code and memo columns alternate, which makes 63 with the worker. The values below must
    // keep the same order.
    for (int d = 1; d <= 31; ++d) {
        colonne << QStringLiteral("G_%1").arg(d) << QStringLiteral("M_%1").arg(d);
        segni << QStringLiteral("?") << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO ") + Quoted(tabella) + QStringLiteral(" (") +
                           colonne.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           segni.join(QLatin1Char(',')) + QLatin1Char(')');
    // Emptying and refilling are committed together, after all the reading is done.
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(tabella));
    for (const auto &[codice, riga] : griglia) {
        QVariantList valori{codice};
        for (int d = 0; d < 31; ++d)
            valori << (riga.codici[d].isEmpty() ? QVariant() : QVariant(riga.codici[d])) << riga.memo[d];
        local.ExecSQL(insert, valori);
    }
    transaction.Commit();
}

QDate RiempiSettimana(TDati &dati, const QString &tabella, const QDate &data, int reparto)
{
    const QDate lunedi = LunediDellaSettimana(data);
    const CacheTariffe tariffe(*dati.Database2);
    struct Riga {
        QString lavori[6];
        QString note[6];
    };
    // Keyed and ordered by worker, start time and department.
    std::map<std::tuple<int, QString, int>, Riga> griglia;
    // The limit is the Sunday, itself excluded, so the week runs from Monday to Saturday.
    QSqlQuery q = dati.Database2->Run(
        QStringLiteral(
            "SELECT Cod_Cli, Data, Cod_Tar, Inizio, Cod_Rep, Rif_Op, Note FROM Presenze WHERE Data >= ? "
            "AND Data < ? ORDER BY Data, Serie"),
        {Mezzanotte(lunedi), Mezzanotte(lunedi.addDays(6))});
    while (db::Avanti(q)) {
        const int rep = q.value(4).toInt();
        if (reparto != 0 && rep != reparto) continue;
        const auto tariffa = tariffe.Trova(q.value(2).toString());
        if (!tariffa || tariffa->tipo != Attivita) continue;
        const int n = q.value(1).toDateTime().date().dayOfWeek(); // Monday 1 ... Saturday 6
        // This keeps the index within the six places of each array.
        if (n < 1 || n > 6) continue;
        Riga &riga = griglia[{q.value(0).toInt(), q.value(3).toString(), rep}];
        // When a worker has several activities on one day with the same start time and department,
        // the one with the highest Serie replaces the others.
        riga.lavori[n - 1] = q.value(5).toString();
        riga.note[n - 1] = q.value(6).toString();
    }
    db::Database &local = *dati.Database3;
    QStringList colonne{QStringLiteral("Rep"), QStringLiteral("Cod_Cli"), QStringLiteral("Ora")};
    for (int n = 1; n <= 6; ++n)
        colonne << QStringLiteral("Lav%1").arg(n) << QStringLiteral("Note%1").arg(n);
    QStringList segni;
    for (int i = 0; i < colonne.size(); ++i)
        segni << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO ") + Quoted(tabella) + QStringLiteral(" (") +
                           colonne.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           segni.join(QLatin1Char(',')) + QLatin1Char(')');
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(tabella));
    for (const auto &[chiave, riga] : griglia) {
        // The key is ordered by worker, time and department, but the table columns start with the
        // department, hence the changed order.
        QVariantList valori{std::get<2>(chiave), std::get<0>(chiave), std::get<1>(chiave)};
        for (int n = 0; n < 6; ++n)
            valori << riga.lavori[n] << riga.note[n];
        local.ExecSQL(insert, valori);
    }
    transaction.Commit();
    return lunedi;
}

} // namespace service
