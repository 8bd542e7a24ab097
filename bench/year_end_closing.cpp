// "Chiusura completa" (bookkeeping::ChiusuraContabile then ChiusuraMagazzino) on a year of
// 100,000 journal lines in 20,000 registrations with 50,000 stock lines over 3 deposits, against
// the same server work issued raw through prepared statements in one transaction (goal: at most
// 1.5x). V2K_BENCH_QUICK=1 shrinks the year so that CI only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/Esercizio.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using bench::Quick;
// Sizes both the generated year and the rate reported by the benchmarks. At 20000, five journal
// lines each give 100,000, and two or three stock lines each (2.5 on average) give 50,000.
int Registrations()
{
    return Quick() ? 200 : 20000;
}

// Closing date shared by the program's closing and the raw one. Anno dates its registrations from
// 1 January to 26 December 2025, so the whole generated year falls before it.
const QDate Fine(2025, 12, 31);

// Midnight at the start of the day. Day(Fine.addDays(1)) therefore works as an exclusive limit: a
// registration at 10:00 on 31 December is still below it.
QDateTime Day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// Owns the data module and the master data all the benchmarks share. The constructor writes the
// master data once; Anno replaces only the movements and can be called again before each run.
struct Fixture {
    TDati dati;

    Fixture()
    {
        // The global is set before connecting, so that code reaching the data module through it
        // finds this instance.
        Dati = &dati;
        bench::Connect(dati);
        dati.OpenPuntatori();
        db::Database &main = *dati.Database2;
        // Counters start far above the keys Anno writes by hand: the largest SERIEPRIMA of a full
        // year is 20000 * 10 + 4 = 200004, against a counter at 100000000, so numbers taken by a
        // closing do not collide with generated rows.
        for (const char *sql : {
                 "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', "
                 "1, 2) MATCHING (DIV)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (1, 'Clienti', 'Clienti', "
                 "'Patrimoniale')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (2, 'Fornitori', 'Fornitori', "
                 "'Patrimoniale')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (3, 'Ricavi', 'Sottoconti', "
                 "'Economico')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (8, 'Risultato', 'Sottoconti', "
                 "'Patrimoniale')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (301, 3, 'Vendite')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (801, 8, 'Utile')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (802, 8, 'Perdita')",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', 1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', -1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INC', 'Inventario', 1)",
                 "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INS', 'Inventario', -1)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, RISERVATO) "
                 "VALUES "
                 "('INV', 'Inventario', 'Carico', 'INC', 'INV', 'A', 'N')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('INV', 0)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA, DES_IVA) VALUES (1, '22', 22, 'Iva 22')",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA) VALUES (1, 'Reparto', 1)",
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', CAUSALEINV = 'INC', CAUSALEINV2 = 'INS', PROTOCOLLO = "
                 "10000000, "
                 "SERIEPRIMA = 100000000, SERIEMAG = 10000000",
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, :I, 'Articolo ' || "
                 ":I, 1); "
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR) VALUES (:I, :I, 1); I = I + 1; END END",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        // The dataset was opened before the UPDATE of PUNTATORI above, which went straight to the
        // server, so it has to be read again to see the new currency, causes and counters.
        dati.Puntatori->Refresh();
        // The first closing of a process also loads the server's procedures and grows the
        // database, which would count against whichever side runs first: an untimed closing of a
        // small year goes before both.
        Anno(200);
        // 801 and 802 are the profit and loss subaccounts inserted above under master 8;
        // Raw::Accounts books its result on the same pair.
        bookkeeping::ChiusuraContabile(dati, Fine, 801, 802);
        bookkeeping::ChiusuraMagazzino(dati, Fine);
        bench::RecomputeStatistics(*dati.Database2);
    }

    // The year to close: each registration has five journal lines (a customer's debit of 100 and
    // three revenue credits) and two or three stock lines on its first line.
    void Anno(int registrazioni = Registrations())
    {
        db::Database &main = *dati.Database2;
        // Rows that carry another table's key go first: stock lines refer to SERIEPRIMA, journal
        // lines and invoices to PROTOCOLLO. GIACENZE and STORICO are emptied as well, so nothing
        // left by the previous closing enters the next one.
        for (const char *table : {"MAGAZZINO", "PRIMANOTA", "FATTURE", "REGISTRO", "GIACENZE", "STORICO"})
            main.ExecSQL(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE P INTEGER = 1; DECLARE K INTEGER; DECLARE S INTEGER = 1; BEGIN "
                "WHILE (P <= %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA, TIPOREG) VALUES (:P, "
                "DATEADD(MOD(:P, 360) DAY TO TIMESTAMP '2025-01-01 10:00'), 'EUR', 'Documento'); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, TIPODOC) VALUES (:P * 10, "
                ":P, "
                "'Clienti', MOD(:P, 500) + 1, 'Fattura'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:P * 10, :P, 1, MOD(:P, 500) + 1, 'D', 50, 50, 0); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:P * 10 + 1, :P, 1, MOD(:P, 500) + 1, 'D', 50, 50, 0); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:P * 10 + 2, :P, 3, 301, 'A', 40, 0, 40); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:P * 10 + 3, :P, 3, 301, 'A', 30, 0, 30); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, DARE, "
                "AVERE) "
                "VALUES (:P * 10 + 4, :P, 3, 301, 'A', 30, 0, 30); "
                "K = 0; WHILE (K < 2 + MOD(:P, 2)) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, "
                "COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, UNITARIOIE, DIVISA) VALUES (:S, :P * 10, "
                "MOD(:P * 3 + :K, 2000) + 1, IIF(:K = 0, 'ACQ', 'VEN'), MOD(:P + :K, 3) + 1, 1, IIF(:K = 0, "
                "5, 1), "
                "0, 0, 'S', 2, 'EUR'); S = S + 1; K = K + 1; END "
                "P = P + 1; END END")
                .arg(registrazioni));
    }
};

// Built on first use, which happens inside the first benchmark but before its timed loop, and
// after main has created the application object. Later benchmarks get the same database.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Times the program's own closing. The accounts go first, as in RunRaw, so both sides do their
// phases in the same order.
void ChiusuraCompleta(benchmark::State &state)
{
    Fixture &fixture = Shared();
    for (auto _ : state) {
        // A closing changes the year it works on, so each iteration needs a new one; filling it
        // stays off the clock.
        state.PauseTiming();
        fixture.Anno();
        state.ResumeTiming();
        bookkeeping::ChiusuraContabile(fixture.dati, Fine, 801, 802);
        bookkeeping::ChiusuraMagazzino(fixture.dati, Fine);
    }
    // Makes the reported rate registrations per second, not journal or stock lines.
    state.SetItemsProcessed(state.iterations() * Registrations());
}

// The same statements, prepared and run without the program's logic around them. Counter values
// are taken one committed call each (PUNTATORE), or, as the closing takes them, as one block per
// phase (PRENDIPUNTATORI) handed out in the same order.
class Raw {
public:
    enum class Takes { OneByOne, Blocks };

    Raw(TDati &dati, Takes takes)
        : m_main(*dati.Database2), m_system(*dati.Database1), m_takes(takes),
          m_counter(m_system.Prepare(QStringLiteral("EXECUTE PROCEDURE PUNTATORE(?)"))),
          m_block(m_system.Prepare(QStringLiteral("EXECUTE PROCEDURE PRENDIPUNTATORI(?, ?, ?, ?, ?)")))
    {
    }
    ~Raw()
    {
        m_counter.finish();
        m_block.finish();
    }

    // In block mode: the values the phase will ask for, taken at once.
    void Reserve(int protocolli, int serieprima, int seriemag)
    {
        // With single takes there is nothing to prepare: Take asks the server each time.
        if (m_takes != Takes::Blocks) return;
        // A transaction of its own on the system connection, committed at once. Warehouse calls
        // this while its main transaction is open, and that one is not touched.
        m_system.StartTransaction();
        Run(m_block, {protocolli, serieprima, seriemag, 0, 0});
        m_block.next();
        // Replaces the whole table, so unused values of an earlier phase are dropped. Each entry
        // is the next value to hand out.
        m_next = {{"protocollo", m_block.value(0).toInt()},
                  {"serieprima", m_block.value(1).toInt()},
                  {"seriemag", m_block.value(2).toInt()}};
        m_block.finish();
        m_system.Commit();
    }

    // In block mode Reserve must have run for this phase with counts covering every take: nothing
    // here checks the end of a block, and a name not in the table would start from 0.
    int Take(const char *name)
    {
        if (m_takes == Takes::Blocks) return m_next[QLatin1String(name)]++;
        m_system.StartTransaction();
        Run(m_counter, {QLatin1String(name)});
        m_counter.next();
        // Copied before finish(), which releases the result it is read from.
        const int value = m_counter.value(0).toInt();
        m_counter.finish();
        m_system.Commit();
        return value;
    }
    // Binds by position, so the order of the list must match the question marks. Any result stays
    // open for the caller to read; a server error becomes an exception.
    static void Run(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) throw db::ServerError(q.lastError());
    }

    // Closes and reopens the accounts: reads the balances, writes a registration on the closing
    // date that brings each to zero, then one on the following day that opens the balance sheet
    // accounts again together with the year's result.
    void Accounts()
    {
        // The balance is credit minus debit, so a customer who owes 100 has -100 and revenue of
        // 100 has +100.
        struct Saldo {
            QString tipo;
            int mas, sub;
            double saldo;
        };
        QList<Saldo> saldi;
        // Amounts are converted at the currency's rate and rounded to cents before being added up.
        // Accounts that come to zero are left out and get neither a closing nor an opening line.
        QSqlQuery q = m_main.Run(
            QStringLiteral(
                "SELECT m.tipo,s.cod_mas,s.cod_sub,sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) "
                "FROM saldi(?) s,divise d,mastri m WHERE d.div=s.divisa and s.cod_mas=m.cod_mas "
                "GROUP BY m.tipo,s.cod_mas,s.cod_sub "
                "HAVING sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) <> 0"),
            {Fine});
        double r = 0;
        while (q.next()) {
            saldi << Saldo{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                           q.value(3).toDouble()};
            // Only the income accounts make the result; a positive sum is a profit because the
            // balance is credit minus debit.
            if (saldi.last().tipo == QLatin1String("Economico")) r += saldi.last().saldo;
        }
        const auto patrimoniali = std::count_if(saldi.begin(), saldi.end(), [](const Saldo &s) {
            return s.tipo == QLatin1String("Patrimoniale");
        });
        // Two registrations, and one line number for each closing line, each reopened account and
        // the result. With 501 balances of which 500 are Patrimoniale that is 501 + 500 + 1 =
        // 1002. A change in the lines written below must change this count too.
        Reserve(2, int(saldi.size() + patrimoniali + 1), 0);
        const int c = Take("protocollo");
        m_main.StartTransaction();
        {
            QSqlQuery registro =
                m_main.Prepare(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, "
                                              "TIPOREG) VALUES (?,?,?,'EUR','Documento')"));
            QSqlQuery linea = m_main.Prepare(QStringLiteral(
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, "
                "IMPORTO, DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?)"));
            Run(registro, {c, Day(Fine), Day(Fine)});
            // The closing line goes on the side opposite to the balance: revenue of +2000 is
            // closed with 2000 in DARE, a customer at -100 with 100 in AVERE.
            for (const Saldo &s : saldi)
                Run(linea, {Take("serieprima"), c, s.mas, s.sub, QStringLiteral("Chiusura di bilancio"),
                            s.saldo > 0 ? QStringLiteral("D") : QStringLiteral("A"), std::fabs(s.saldo),
                            s.saldo > 0 ? std::fabs(s.saldo) : 0.0, s.saldo > 0 ? 0.0 : std::fabs(s.saldo)});
            const int f = Take("protocollo");
            Run(registro, {f, Day(Fine.addDays(1)), Day(Fine.addDays(1))});
            // Here the balance returns to its own side, so a customer at -100 opens with 100 in
            // DARE. Economico accounts are skipped and start the new year at zero.
            for (const Saldo &s : saldi)
                if (s.tipo == QLatin1String("Patrimoniale"))
                    Run(linea,
                        {Take("serieprima"), f, s.mas, s.sub, QStringLiteral("Apertura di bilancio"),
                         s.saldo > 0 ? QStringLiteral("A") : QStringLiteral("D"), std::fabs(s.saldo),
                         s.saldo > 0 ? 0.0 : std::fabs(s.saldo), s.saldo > 0 ? std::fabs(s.saldo) : 0.0});
            // One line stands in for all the income accounts left out above. A profit goes to 801
            // on the credit side and makes up the difference between the reopened debits and
            // credits.
            Run(linea, {Take("serieprima"), f, 8, r > 0 ? 801 : 802, QStringLiteral("Apertura di bilancio"),
                        r > 0 ? QStringLiteral("A") : QStringLiteral("D"), std::fabs(r), 0.0, std::fabs(r)});
        }
        // The inner block has ended by now, so its prepared statements are destroyed before the
        // commit.
        m_main.Commit();
    }

    // Carries the stock forward in a single main transaction: rebuilds STORICO from the old lines,
    // writes the balances as an inventory load dated the day after the closing, then runs the
    // elimination procedures over the old registrations. The balances must be read before that
    // last step.
    void Warehouse()
    {
        const QDateTime limite = Day(Fine.addDays(1));
        m_main.StartTransaction();
        // A USER_TRANSACTION variable lives only as long as the transaction, so it must be set
        // after StartTransaction and needs no reset after the commit.
        m_main.SelectValue(QStringLiteral(
            "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1') FROM RDB$DATABASE"));
        // Emptied first, so that the balances read back further down come from this run alone.
        m_main.ExecSQL(QStringLiteral("DELETE FROM STORICO"));
        {
            // Includes the closing registration written by Accounts, dated 31 December, but not
            // the opening one, dated exactly at the limit.
            QList<int> registrazioni;
            QSqlQuery q =
                m_main.Run(QStringLiteral("select protocollo from registro where datareg<?"), {limite});
            while (q.next())
                registrazioni << q.value(0).toInt();
            QSqlQuery linee =
                m_main.Prepare(QStringLiteral("select serieprima from primanota where protocollo=?"));
            QSqlQuery magmov = m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE MAGMOV(?)"));
            for (int p : registrazioni) {
                Run(linee, {p});
                // The line numbers are collected before MAGMOV runs, so the cursor has been read
                // to its end when the procedure starts working.
                QList<int> serie;
                while (linee.next())
                    serie << linee.value(0).toInt();
                for (int s : serie)
                    Run(magmov, {s});
            }
        }
        // Committed on the system connection, so this number stays taken even if the main
        // transaction does not go through.
        m_system.StartTransaction();
        m_system.ExecSQL(QStringLiteral("EXECUTE PROCEDURE PROGRESSIVO('INV', 'SerieA', 'W')"));
        m_system.Commit();
        struct Riga {
            int art, dep;
            double gia;
        };
        // One row per article and deposit. The ORDER BY keeps the deposits of an article together,
        // and the loop below relies on that to look up each article once.
        QList<Riga> storico;
        {
            QSqlQuery q = m_main.Run(QStringLiteral(
                "SELECT CODICEARTICOLO, DEPOSITO, GIACENZA FROM STORICO ORDER BY CODICEARTICOLO, DEPOSITO"));
            while (q.next())
                storico << Riga{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
        }
        // The count uses the same test as the loop that writes the lines, which skips zero
        // balances; the two must stay in step or the block would not match the takes.
        Reserve(1, 1,
                int(std::count_if(storico.begin(), storico.end(), [](const Riga &g) { return g.gia != 0; })));
        const int p = Take("protocollo");
        const int s = Take("serieprima");
        // Registration, invoice, journal line and stock lines are written in this order because
        // each uses the numbers of those before it. The date is the limit itself, so the
        // elimination at the end does not select this registration.
        m_main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                                      "VALUES (?,?,?,'EUR','Documento')"),
                       {p, limite, limite});
        m_main.ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, SOGGETTO) "
                           "VALUES (?,?,'INV',?,'Fornitori')"),
            {p, s, limite});
        m_main.ExecSQL(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                           "SEGNO) VALUES (?,?,2,0,'Riporto giacenze','A')"),
            {s, p});
        {
            QSqlQuery acquisti = m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, ?, ?)"));
            QSqlQuery articolo = m_main.Prepare(QStringLiteral(
                "select first 1 l.cod_alt,a.cod_rep,a.descriz,i.cod_iva,i.ali_iva "
                "from articoli a,listfor l,iva i,reparti r where a.cod_Art=l.cod_art and "
                "a.cod_rep=r.cod_rep and r.cod_iva=i.cod_iva and a.cod_Art=? order by l.cod_alt"));
            QSqlQuery riga = m_main.Prepare(QStringLiteral(
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, COLLI, "
                "COLLIOMAGGIO, "
                "UNITARIOIC, UNITARIOIE, SC1, SC2, SC3, SC4, VALOREOMAGGIOIC, VALOREOMAGGIOIE, PROVV, EXTRA, "
                "COD_IVA, "
                "ID_MAG, COD_REP, MAGAZZINO, CORRISPONDENTE, CALCOLA, DIVISA, CONFEZIONE, CONFEZIONEOMAGGIO, "
                "RIGOLIBERO) VALUES (?,?,?,?,1,0,?,?,0,0,0,0,0,0,0,0,?,?,?,?,0,'S','EUR',?,0,?)"));
            // No article has this code, so the first row with a balance triggers a lookup.
            int precedente = -1;
            double costo = 0, aliquota = 0;
            QVariant alt, rep, iva, descrizione;
            for (const Riga &g : storico) {
                if (g.gia == 0) continue;
                if (g.art != precedente) {
                    precedente = g.art;
                    Run(acquisti, {g.art, 1.0, Fine});
                    acquisti.next();
                    const double qua = acquisti.value(5).toDouble();
                    // Unit cost is the first column divided by the sixth, without sign; a zero
                    // divisor gives cost 0 instead of a division by zero.
                    costo = qua != 0 ? std::fabs(acquisti.value(0).toDouble() / qua) : 0;
                    acquisti.finish();
                    Run(articolo, {g.art});
                    if (articolo.next()) {
                        alt = articolo.value(0);
                        rep = articolo.value(1);
                        descrizione = articolo.value(2);
                        iva = articolo.value(3);
                        aliquota = articolo.value(4).toDouble();
                    }
                    articolo.finish();
                }
                // The quantity goes in CONFEZIONE with COLLI fixed at 1, and the cause carries the
                // sign: a balance of -3 becomes 3 pieces under INS, whose multiplier is -1. The
                // price with tax comes from the cost: 2 at 22% gives 2.44.
                Run(riga, {Take("seriemag"), s, g.art, alt, costo * (aliquota + 100) / 100, costo, iva,
                           g.gia > 0 ? QStringLiteral("INC") : QStringLiteral("INS"), rep, g.dep,
                           std::fabs(g.gia), descrizione});
            }
        }
        {
            QList<int> registrazioni;
            QSqlQuery q =
                m_main.Run(QStringLiteral("select protocollo from registro where datareg<?"), {limite});
            while (q.next())
                registrazioni << q.value(0).toInt();
            QSqlQuery magazzino = m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE ELIMINAMAGAZZINO(?)"));
            QSqlQuery registro = m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE ELIMINAREGISTRO(?)"));
            // Runs only after the new year's lines are in place. For each registration the stock
            // procedure goes before the one for the registration itself.
            for (int r : registrazioni) {
                Run(magazzino, {r});
                Run(registro, {r});
            }
        }
        m_main.Commit();
    }

private:
    // Work tables and counters use separate connections, so committing a counter does not commit
    // the closing in progress. The order of these members matters: the two statements are prepared
    // on m_system, which must be initialized before them.
    db::Database &m_main;
    db::Database &m_system;
    Takes m_takes;
    QSqlQuery m_counter;
    QSqlQuery m_block;
    QHash<QString, int> m_next;
};

// Counterpart of ChiusuraCompleta for the raw statements, with the same refill off the clock and
// the same item count, so that the times can be compared directly.
void RunRaw(benchmark::State &state, Raw::Takes takes)
{
    Fixture &fixture = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Anno();
        state.ResumeTiming();
        // Built inside the timed part, so preparing the counter statements counts towards the
        // result.
        Raw raw(fixture.dati, takes);
        raw.Accounts();
        raw.Warehouse();
    }
    state.SetItemsProcessed(state.iterations() * Registrations());
}

// The goal compares the closing with the same server work: its counters taken in blocks.
void PreparedStatements(benchmark::State &state)
{
    RunRaw(state, Raw::Takes::Blocks);
}

// For reference: the same statements with one committed take per counter value.
void PreparedStatementsSingleTakes(benchmark::State &state)
{
    RunRaw(state, Raw::Takes::OneByOne);
}

} // namespace

// A single iteration each, since one pass closes a whole year and every further one would need the
// year generated again.
V2K_BENCHMARK(ChiusuraCompleta).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PreparedStatements).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PreparedStatementsSingleTakes).Unit(benchmark::kMillisecond).Iterations(1);

int main(int argc, char **argv)
{
    // Declared before the application so that it is destroyed after it; the directory is removed
    // with everything written there.
    QTemporaryDir home;
    // Set before anything asks Qt for the data directory, so the benchmark's files go to the
    // temporary directory and not to the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    // Qt adds the application name to the application data path, so it is set before the first
    // benchmark builds the fixture.
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
