/*
 * Lays the balances at a date out as a two-sided statement in the local table Bilancio. Two
 * queries on the main database give the balances per group and per sub-account; each group is then
 * written on its side of its section, followed by its matching sub-accounts. The left and right
 * sides advance independently but share rows, so a line either completes a row opened by the other
 * side or inserts a new one. The balances are credit less debit, and that sign decides the side.
 */
#include "bookkeeping/Bilancio.h"

#include "app/Dati.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <cmath>

namespace bookkeeping {

namespace {

// The saldo is credit less debit in company currency: positive belongs on the right side, negative
// on the left.
struct Gruppo {
    QString tipo, descrizione, fonte;
    int codMas = 0;
    double saldo = 0;
};

struct Sottoconto {
    int codMas = 0, codSub = 0;
    double saldo = 0;
};

// The name a sub-account line shows, by the source of its group.
class Nomi {
public:
    explicit Nomi(db::Database &main) : m_main(main) {}
    // Only the sub-account code is used for the lookup, in a table picked by the group's source; a
    // source outside these four gives an empty name.
    QString Di(const QString &fonte, int codSub)
    {
        QString sql;
        if (fonte == QLatin1String("Clienti"))
            sql = QStringLiteral("SELECT FIRST 1 NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?");
        else if (fonte == QLatin1String("Fornitori"))
            sql = QStringLiteral("SELECT FIRST 1 NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?");
        else if (fonte == QLatin1String("Agenti"))
            sql = QStringLiteral("SELECT FIRST 1 NOMINATIVO FROM AGENTI WHERE COD_CLI = ?");
        else if (fonte == QLatin1String("Sottoconti"))
            sql = QStringLiteral("SELECT FIRST 1 SOTTOCONTO FROM SOTTOCONTI WHERE COD_SUB = ?");
        else
            return {};
        return m_main.SelectValue(sql, {codSub}).toString();
    }

private:
    db::Database &m_main;
};

} // namespace

int CostruisciBilancio(TDati &dati, const QDate &data, const OpzioniBilancio &opzioni,
                       const std::function<void(int, int)> &avanza)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // This delete comes before the local transaction opened further down, so it is not undone
    // together with the writes.
    local.ExecSQL(QStringLiteral("DELETE FROM Bilancio"));

    QList<Gruppo> gruppi;
    {
        // Each balance is converted at its currency's rate and rounded to cents before summing.
        // HAVING drops groups that net to zero, and the descending type puts Patrimoniale ahead of
        // Economico.
        QSqlQuery q =
            main.Run(QStringLiteral("SELECT m.tipo,m.id_mas,m.des_mas,m.fonte,s.cod_mas,"
                                    "sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) saldo "
                                    "FROM saldi(?) s,divise d,mastri m "
                                    "WHERE d.div=s.divisa and m.cod_mas=s.cod_mas "
                                    "GROUP BY m.tipo,m.id_mas,m.des_mas,m.fonte,s.cod_mas "
                                    "HAVING sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) <> 0 "
                                    "order by tipo desc, s.cod_mas"),
                     {data});
        while (db::Avanti(q))
            gruppi << Gruppo{q.value(0).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toInt(), q.value(5).toDouble()};
    }
    QList<Sottoconto> sottoconti;
    {
        QSqlQuery q = main.Run(
            QStringLiteral(
                "SELECT s.cod_mas,s.cod_sub,sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) saldo "
                "FROM saldi(?) s,divise d WHERE d.div=s.divisa GROUP BY s.cod_mas,s.cod_sub "
                "HAVING sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) <> 0 "
                "ORDER BY s.cod_mas,s.cod_sub"),
            {data});
        while (db::Avanti(q))
            sottoconti << Sottoconto{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
    }

    // Line counters: balance sheet left and right, income statement left and right.
    std::array<int, 4> righe{};
    int scritte = 0;
    int fatti = 0;
    const int totale = int(sottoconti.size());
    if (avanza) avanza(0, totale);
    auto scrivi = [&](int settore, bool destra, const QString &testo, const char *colonna, double importo) {
        // The four counters are indexed by section and side: section 2 on the right gives (2 - 1)
        // * 2 + 1 = 3. The reference lets the increment persist between calls.
        int &rigo = righe[(settore - 1) * 2 + (destra ? 1 : 0)];
        ++rigo;
        const QString lato = destra ? QStringLiteral("Passivita") : QStringLiteral("Attivita");
        // The column name gets the side's letter, so "Totale" becomes TotaleP on the right and
        // TotaleA on the left.
        const QString campo = QLatin1String(colonna) + (destra ? QLatin1Char('P') : QLatin1Char('A'));
        const QString testo30 = testo.left(30);
        // The other side may have created this row already. With five lines on the left, the first
        // right-hand line updates row 1, and only the sixth finds nothing to update and inserts.
        const int cambiate =
            local.ExecSQL(QStringLiteral("UPDATE Bilancio SET %1 = ?, %2 = ? WHERE Settore = ? AND Rigo = ?")
                              .arg(lato, campo),
                          {testo30, importo, settore, rigo});
        if (cambiate == 0)
            local.ExecSQL(QStringLiteral("INSERT INTO Bilancio (Settore, Rigo, %1, %2) VALUES (?, ?, ?, ?)")
                              .arg(lato, campo),
                          {settore, rigo, testo30, importo});
        ++scritte;
    };

    Nomi nomi(main);
    {
        db::Transaction transazione(local);
        for (const Gruppo &g : gruppi) {
            // Any type other than Patrimoniale lands in section 2.
            const int settore = g.tipo == QLatin1String("Patrimoniale") ? 1 : 2;
            const bool destra = g.saldo > 0;
            scrivi(settore, destra, g.descrizione, "Totale", std::fabs(g.saldo));
            // Sub-accounts are signed so that they add up to the group's positive total. For a
            // group at -500 with sub-accounts at -700 and 200, the left side shows 700 and -200
            // under a total of 500.
            const double segno = destra ? 1 : -1;
            for (const Sottoconto &s : sottoconti) {
                if (s.codMas != g.codMas) continue;
                // Groups with source Sottoconti list their accounts even without the detail
                // option, which governs the other sources; soloMastri suppresses both.
                if (!Money::FromDouble(s.saldo).Rounded(2).IsZero() && !opzioni.soloMastri &&
                    (g.fonte == QLatin1String("Sottoconti") || opzioni.dettaglio))
                    scrivi(settore, destra, nomi.Di(g.fonte, s.codSub), "SubTotale", s.saldo * segno);
                // Accounts that print no line count as walked too. Those of a group that nets to
                // zero are not reached, because the group itself is absent, so the count can end
                // below totale.
                if (avanza) avanza(++fatti, totale);
            }
        }
        transazione.Commit();
    }
    return scritte;
}

} // namespace bookkeeping
