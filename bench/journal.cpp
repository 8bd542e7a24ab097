// Registering a large payment in the journal (bookkeeping::Primanota::Registra): 2,000 lines
// settling 500 due dates, with 500 commission rows, against the same server writes through
// prepared statements in one transaction (goal: at most 1.5x). The work tables are filled
// outside the timing. V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "bookkeeping/Primanota.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::Quick;
int DueDates()
{
    return Quick() ? 50 : 500;
}
// Four lines per due date: one that settles it and three cash lines that balance it, 15 + 15 + 20
// = 50.
int Lines()
{
    return DueDates() * 4;
}
constexpr int FirstDue = 100000, FirstLine = 200000, Payment = 50000;

// Binds by position, so values must follow the order of the placeholders. A failed statement
// throws, which keeps a run that wrote nothing from passing as a fast one.
void Exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) throw db::ServerError(query.lastError());
}

struct Fixture {
    TDati dati;

    Fixture()
    {
        // The global pointer is set first, so that code reaching the data through it finds this
        // object from the connection onwards.
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', CONTO_DEFAULT = 6, SOTTO_DISP = 601",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (1, 'Crediti v/clienti', 'Clienti')",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (6, 'Cassa', 'Sottoconti')",
                 "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (601, 6, 'Cassa contanti')",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Bianchi Mario')",
                 "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (900000, 'EUR', 'Documento')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        // The UPDATE above went straight to the server, so the dataset opened earlier must read
        // its row again.
        dati.Puntatori->Refresh();
        // One debit line covers all the due dates: 500 of 100 each make 50,000, or 5,000 in the
        // quick run.
        main.ExecSQL(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                           "VALUES (?, 900000, 1, 10, 'D', ?)"),
            {FirstDue, DueDates() * 100.0});
        // The due dates take consecutive keys from 100000, all tied to the single opening line,
        // whose key is also `FirstDue`.
        main.ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                    "INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, RATA) "
                                    "VALUES (%2 + :I, 900000, %2, 100); I = I + 1; END END")
                         .arg(DueDates())
                         .arg(FirstDue));
        bench::RecomputeStatistics(*dati.Database2);
    }

    // The due dates open again and the payment of the last run gone.
    void Reset()
    {
        db::Database &main = *dati.Database2;
        // Sets the amount outright instead of adding back what was paid, so the result is the same
        // after either benchmark, or before the first run.
        main.ExecSQL(QStringLiteral("UPDATE SCADENZE SET RATA = 100"));
        // Registration 900000 is spared because the due dates belong to it. Commissions can be
        // cleared whole, since the fixture creates none of its own.
        main.ExecSQL(QStringLiteral("DELETE FROM PRIMANOTA WHERE PROTOCOLLO <> 900000"));
        main.ExecSQL(QStringLiteral("DELETE FROM PROVVIGIONI"));
        main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO <> 900000"));
    }

    // A new payment in the journal: each due date half paid by a line of 50 with its settlement
    // row and commission, and cash lines for the rest.
    std::unique_ptr<bookkeeping::Primanota> Pagamento()
    {
        auto p = std::make_unique<bookkeeping::Primanota>(dati);
        p->Crea();
        p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
        p->Table1->Post();
        // The payment's number is taken from the new record, and every work row below must carry
        // it.
        const int protocollo = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
        db::Database &local = *dati.Database3;
        // The rows go into the work tables by SQL, in one local transaction, rather than through
        // the datasets, which keeps the untimed preparation short.
        local.StartTransaction();
        QSqlQuery line =
            local.Prepare(QStringLiteral("INSERT INTO \"%1\" (Serieprima, Protocollo, Descrizione, Importo, "
                                         "Dare, Avere, COD_MAS, COD_SUB, SEGNO, Visualizza) "
                                         "VALUES (?,?,'Pagamento',?,?,?,?,?,?,1)")
                              .arg(p->Table2->TableName()));
        QSqlQuery due =
            local.Prepare(QStringLiteral("INSERT INTO \"%1\" (SERIESCAD, Protocollo, Serieprima, Rata, "
                                         "Importo, Rifscad, Rifprima, Visualizza) VALUES (?,?,?,100,0,?,?,1)")
                              .arg(p->Table5->TableName()));
        QSqlQuery commission =
            local.Prepare(QStringLiteral("INSERT INTO \"%1\" (Serieprovv, Protocollo, Serieprima, "
                                         "Cod_Sub, Base_Provv, Perc_Provv, Provvig, Extra, "
                                         "Visualizza) VALUES (?,?,?,30,100,10,10,0,1)")
                              .arg(p->Table4->TableName()));
        const int dues = DueDates();
        for (int i = 0; i < Lines(); ++i) {
            const bool settles = i < dues;
            const double importo = settles ? 50 : (i < dues + 2 * dues ? 15 : 20);
            Exec(line,
                 {FirstLine + i, protocollo, importo, settles ? 0.0 : importo, settles ? importo : 0.0,
                  settles ? 1 : 6, settles ? 10 : 601, settles ? QStringLiteral("A") : QStringLiteral("D")});
            if (!settles) continue;
            // The settlement row shares its key with the paying line; its last two values point
            // back to the due date being paid and to the opening line that it came from.
            Exec(due, {FirstLine + i, protocollo, FirstLine + i, FirstDue + i, FirstDue});
            Exec(commission, {FirstLine + i, protocollo, FirstLine + i});
        }
        local.Commit();
        // The datasets know nothing of rows inserted by SQL, so they are read again, and only
        // after the commit.
        for (db::Table *table : {p->Table2, p->Table4, p->Table5})
            table->Refresh();
        return p;
    }
};

// Created on first use, by which time main has set the data directory and the application name.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Only `Registra` is timed. Restoring the tables, building the payment and destroying it all
// happen while the clock is stopped.
void RegistraPagamento(benchmark::State &state)
{
    Fixture &fixture = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Reset();
        auto p = fixture.Pagamento();
        state.ResumeTiming();
        p->Registra();
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    // Counts journal lines on both sides, so the two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * Lines());
}

// The same server writes, prepared once each, in one transaction.
void PreparedWrites(benchmark::State &state)
{
    Fixture &fixture = Shared();
    db::Database &main = *fixture.dati.Database2;
    const int dues = DueDates();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Reset();
        state.ResumeTiming();
        main.StartTransaction();
        {
            // The registration goes in before the lines and commissions that carry its number. The
            // block around the queries destroys them before the commit.
            QSqlQuery registro = main.Prepare(QStringLiteral(
                "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG, NUM_MAG) VALUES (?,?,?,?,?)"));
            Exec(registro,
                 {Payment, QStringLiteral("EUR"), QStringLiteral("Pagamento"), QDate::currentDate(), 0});
            QSqlQuery line =
                main.Prepare(QStringLiteral("UPDATE OR INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, "
                                            "DESCRIZIONE, IMPORTO, COD_MAS, COD_SUB, SEGNO, "
                                            "DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?) MATCHING (SERIEPRIMA)"));
            QSqlQuery commission = main.Prepare(
                QStringLiteral("UPDATE OR INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, SERIEPRIMA, "
                               "BASE_PROVV, PERC_PROVV, "
                               "PROVVIG, EXTRA, COD_SUB) VALUES (?,?,?,?,?,?,?,?) MATCHING (SERIEPROVV)"));
            // WITH LOCK holds the row until the commit, so no other transaction can change the
            // amount between this read and the update that is computed from it.
            QSqlQuery settled = main.Prepare(
                QStringLiteral("SELECT RATA, PROTOCOLLO FROM SCADENZE WHERE SERIESCAD = ? WITH LOCK"));
            QSqlQuery lower =
                main.Prepare(QStringLiteral("UPDATE SCADENZE SET RATA = ? WHERE SERIESCAD = ?"));
            for (int i = 0; i < Lines(); ++i) {
                const bool settles = i < dues;
                // The same split as in the work tables: 3 * dues is the same bound as dues + 2 *
                // dues there.
                const double importo = settles ? 50 : (i < 3 * dues ? 15 : 20);
                Exec(line, {FirstLine + i, Payment, QStringLiteral("Pagamento"), importo, settles ? 1 : 6,
                            settles ? 10 : 601, settles ? QStringLiteral("A") : QStringLiteral("D"),
                            settles ? 0.0 : importo, settles ? importo : 0.0});
            }
            // A commission of 10 per cent on the 50 paid gives 5.
            for (int i = 0; i < dues; ++i)
                Exec(commission, {FirstLine + i, Payment, FirstLine + i, 50.0, 10.0, 5.0, 0.0, 30});
            for (int i = 0; i < dues; ++i) {
                Exec(settled, {FirstDue + i});
                settled.next();
                // Read before `finish` discards the row. Each due date then falls from 100 to 50,
                // written as a separate statement as the amount depends on the row just read.
                const double rata = settled.value(0).toDouble();
                settled.finish();
                Exec(lower, {rata - 50, FirstDue + i});
            }
        }
        main.Commit();
    }
    state.SetItemsProcessed(state.iterations() * Lines());
}

} // namespace

// A fixed count, since each iteration also needs an untimed reset that the library would not take
// into account when choosing a number itself.
V2K_BENCHMARK(RegistraPagamento).Unit(benchmark::kMillisecond).Iterations(5);
V2K_BENCHMARK(PreparedWrites).Unit(benchmark::kMillisecond).Iterations(5);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application and the fixture exist, so that data paths Qt derives from this
    // variable fall in a temporary directory and not in the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
