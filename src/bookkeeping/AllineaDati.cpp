/*
 * Compares each account's ledger balance with the signed sum of its due dates and lists those that
 * differ in the local Carico table. Avvia first loads the due-date sums into memory, then makes
 * three passes, over customers, suppliers and subaccounts, asking the server for one ledger
 * balance per account. The optional callbacks report status, phase, rows and differences as it
 * goes.
 */
#include "bookkeeping/AllineaDati.h"

#include "app/Dati.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

using Conto = std::pair<int, int>; // COD_MAS, COD_SUB

// Rounding to four decimals first removes binary noise, so 0.1 + 0.2 and 0.3 give the same text.
QString Testo(double saldo)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), RoundHalfEven(saldo, 4));
}

} // namespace

Allineamento::Allineamento(TDati &dati) : m_dati(dati) {}

// Balances are compared as they would be displayed, to two decimals: 10.004 and 10.00 count as
// equal, 10.01 and 10.00 do not.
bool Allineamento::Diversi(double saldoConto, double saldoScadenze)
{
    return Testo(saldoConto) != Testo(saldoScadenze);
}

int Allineamento::Avvia()
{
    auto stato = [this](const QString &text) {
        if (OnStato) OnStato(text);
    };
    auto fase = [this](int n) {
        if (OnFase) OnFase(n);
    };
    db::Database &main = *m_dati.Database2;
    db::Database &local = *m_dati.Database3;
    fase(0);

    QHash<int, QString> fonti;
    int mastroClienti = 0, mastroFornitori = 0;
    QSqlQuery mastri = main.Run(QStringLiteral("SELECT COD_MAS, FONTE FROM MASTRI ORDER BY COD_MAS"));
    while (db::Avanti(mastri)) {
        const int codMas = mastri.value(0).toInt();
        const QString fonte = mastri.value(1).toString();
        fonti.insert(codMas, fonte);
        // The rows come in COD_MAS order and only the first match is kept: if masters 5 and 9 both
        // have this source, customers are checked under 5.
        if (mastroClienti == 0 && fonte == QLatin1String("Clienti")) mastroClienti = codMas;
        if (mastroFornitori == 0 && fonte == QLatin1String("Fornitori")) mastroFornitori = codMas;
    }

    // Only accounts with due dates get an entry here; controlla reads a missing one as 0.
    QHash<Conto, double> scadenze;
    QSqlQuery saldi = main.Run(
        QStringLiteral("select p.cod_mas,p.cod_sub,cast(sum(s.rata*g.valore) as numeric(15,2)) as saldo "
                       "from scadenze s,primanota p,segni g "
                       "where s.serieprima=p.serieprima and g.segno=p.segno "
                       "group by cod_mas,cod_sub "
                       "order by cod_mas,cod_sub"));
    while (db::Avanti(saldi))
        scadenze.insert({saldi.value(0).toInt(), saldi.value(1).toInt()}, saldi.value(2).toDouble());

    QSqlQuery saldoConto = main.Prepare(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"));
    // Midnight at the end of today: a run on 14 March binds 15 March 00:00.
    const QDateTime fine(QDate::currentDate().addDays(1), QTime(0, 0));
    auto saldoDelConto = [&](int codMas, int codSub) {
        saldoConto.bindValue(0, codMas);
        saldoConto.bindValue(1, codSub);
        saldoConto.bindValue(2, fine);
        if (!saldoConto.exec()) throw db::ServerError(saldoConto.lastError());
        const double saldo = db::Avanti(saldoConto) ? saldoConto.value(0).toDouble() : 0;
        // Frees the result so that the one prepared statement can be executed again for the next
        // account.
        saldoConto.finish();
        return saldo;
    };

    int sbilanciate = 0;
    QSet<Conto> elencati;
    // Emptying the table and filling it again belong to one transaction, committed only after all
    // three passes.
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Carico"));
    QSqlQuery carico = local.Prepare(QStringLiteral(
        "INSERT INTO Carico (COD_ART, COD_ALT, PREZZOIE, PREZZOIC, FONTE) VALUES (?, ?, ?, ?, ?)"));
    auto controlla = [&](int codMas, int codSub, const QString &fonte) {
        const double conto = saldoDelConto(codMas, codSub);
        // An account with a ledger balance of 120.00 and no due dates is compared with 0 and
        // therefore listed.
        const double dovuto = scadenze.value({codMas, codSub}, 0);
        if (!Diversi(conto, dovuto)) return;
        // The order follows the INSERT's columns: COD_ART takes the master, COD_ALT the
        // subaccount, PREZZOIE the ledger balance and PREZZOIC the due-date sum.
        const QVariantList values{codMas, codSub, conto, dovuto, fonte};
        for (int i = 0; i < values.size(); ++i)
            carico.bindValue(i, values.at(i));
        if (!carico.exec()) throw db::ServerError(carico.lastError());
        // Remembered so that the subaccount pass does not list and count the same account twice.
        elencati.insert({codMas, codSub});
        ++sbilanciate;
        if (OnSbilanciate) OnSbilanciate(sbilanciate);
    };
    auto passo = [&](const QString &testo, const QString &tabella,
                     const std::function<void(QSqlQuery &)> &riga) {
        stato(testo);
        const int totale = main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + tabella).toInt();
        if (OnPassi) OnPassi(totale);
        // Subaccounts carry their own master code; the registries give only COD_CLI, and the
        // caller supplies the master.
        QSqlQuery righe = main.Run(tabella == QLatin1String("SOTTOCONTI")
                                       ? QStringLiteral("SELECT COD_MAS, COD_SUB FROM SOTTOCONTI")
                                       : QStringLiteral("SELECT COD_CLI FROM ") + tabella);
        int n = 0;
        while (db::Avanti(righe)) {
            riga(righe);
            if (OnPasso) OnPasso(++n);
        }
    };

    passo(QStringLiteral("Controllo Clienti"), QStringLiteral("CLIENTI"),
          [&](QSqlQuery &q) { controlla(mastroClienti, q.value(0).toInt(), QStringLiteral("Clienti")); });
    fase(1);
    passo(QStringLiteral("Controllo Fornitori"), QStringLiteral("FORNITORI"),
          [&](QSqlQuery &q) { controlla(mastroFornitori, q.value(0).toInt(), QStringLiteral("Fornitori")); });
    fase(2);
    passo(QStringLiteral("Controllo Sottoconti"), QStringLiteral("SOTTOCONTI"), [&](QSqlQuery &q) {
        const int codMas = q.value(0).toInt(), codSub = q.value(1).toInt();
        // A customer's or supplier's account already listed under its registry.
        if (elencati.contains({codMas, codSub})) return;
        controlla(codMas, codSub, fonti.value(codMas));
    });
    // An exception in any pass skips this line, so a partial list is never committed.
    transaction.Commit();
    fase(3);
    stato(QStringLiteral("Fatto."));
    return sbilanciate;
}

} // namespace bookkeeping
