// Receiving the articles of an update packet on an embedded Firebird company, against its
// baseline in the same run, with the ratio printed against its goal (at most 1.5 times):
// 1,000 articles with 2 code rows and 3 prices each merged by exchange::Scarico, against the
// same look-ups and inserts as prepared QSqlQuery statements with bare counter updates,
// committed per article. Each iteration starts from a company without the articles.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "datamodel/SchemaScripts.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace db;

namespace {

using bench::Quick;
int Articles()
{
    return Quick() ? 50 : 1000;
}

struct Fixture {
    QTemporaryDir dir;
    Database main{QStringLiteral("Varnetica")};
    Database system{QStringLiteral("System")};
    QString cartella;
    QList<QVariantList> art, acq, ven;

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        CreateFirebirdDatabase(alias);
        main.SetAlias(alias);
        main.Open();
        ApplySchema(main, CompanySchemaScripts());
        system.SetAlias(alias);
        system.Open();
        bench::ExecAll(main, {"INSERT INTO PUNTATORI (DIVISA, ARTICOLI, ALTERNATIVI) VALUES ('EUR', 0, 0)",
                              "INSERT INTO FORNITORI (ID_CLI, NOMINATIVO) VALUES ('F01', 'Fornitore')",
                              "INSERT INTO MISURE (ID_MIS, DES_MIS) VALUES ('PZ', 'Pezzi')",
                              "INSERT INTO IMBALLI (ID_IMB, DES_IMB) VALUES ('CT', 'Cartone')",
                              "INSERT INTO IVA (ID_IVA, ALI_IVA, REPARTO) VALUES ('22', 22, 1)",
                              "INSERT INTO REPARTI (ID_REP, DES_REP) VALUES ('FER', 'Ferramenta')"});
        cartella = dir.path() + QLatin1Char('/');
        const auto campi = [](const char *t) { return exchange::Tracciato(QLatin1String(t)).campi; };
        for (int i = 1; i <= Articles(); ++i) {
            QVariantList a(campi("TxArt").size());
            a[0] = i;
            a[1] = QStringLiteral("A%1").arg(i);
            a[2] = QStringLiteral("Articolo %1").arg(i);
            a[3] = QStringLiteral("PZ");
            a[4] = QStringLiteral("CT");
            a[5] = 1;
            a[6] = QStringLiteral("FER");
            a[21] = 22;
            art << a;
            for (const char *tipo : {"<Standard>", "EAN"}) {
                QVariantList c(campi("TxAcq").size());
                c[0] = i;
                c[1] = QStringLiteral("F01");
                c[2] = QStringLiteral("%1-%2").arg(QLatin1String(tipo).left(1)).arg(i);
                c[4] = QLatin1String(tipo);
                c[7] = 1.5;
                acq << c;
            }
            for (int listino = 1; listino <= 3; ++listino) {
                QVariantList p(campi("TxVen").size());
                p[0] = i;
                p[2] = listino;
                p[3] = 2.0 * listino;
                p[15] = QString();
                ven << p;
            }
        }
        for (const auto &[t, righe] :
             {std::pair{"TxArt", &art}, std::pair{"TxAcq", &acq}, std::pair{"TxVen", &ven}})
            io::ScriviTabellaFile(exchange::FilePacchetto(cartella, QLatin1String(t), 1), QLatin1String(t),
                                  campi(t), *righe);
        bench::RecomputeStatistics(main);
    }
    void Svuota()
    {
        bench::ExecAll(main, {"DELETE FROM LISTCLI", "DELETE FROM LISTFOR", "DELETE FROM ARTICOLI"});
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void ReceiveArticles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.Svuota();
        state.ResumeTiming();
        exchange::Scarico(f.main, f.cartella, 1).Articoli(f.system, {});
    }
}

void PreparedArticles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.Svuota();
        state.ResumeTiming();
        // The same rows, read from the files, with the same look-ups and writes.
        const QStringList nArt{"Cod_Art", "Id_Art", "Descriz", "Cod_Mis", "Cod_Imb", "Cod_Rep", "Iva"};
        const QList<QVariantList> art =
            io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, "TxArt", 1), nArt);
        const QList<QVariantList> acq =
            io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, "TxAcq", 1),
                                 {"Cod_Art", "Id_Cli", "Id_For", "TipoCodice", "PrezzoIE"});
        const QList<QVariantList> ven = io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, "TxVen", 1),
                                                             {"Cod_Art", "Listino", "PrezzoIC"});
        const auto one = [](QSqlQuery &q, const QVariantList &v) {
            bench::Exec(q, v);
            const QVariant r = q.next() ? q.value(0) : QVariant();
            q.finish();
            return r;
        };
        // A counter as a bare update, committed at once, as the counters are.
        const auto take = [&](const char *column) {
            f.system.StartTransaction();
            QVariant value;
            {
                QSqlQuery q(f.system.Connection());
                q.prepare(QStringLiteral("UPDATE PUNTATORI SET %1 = %1 + 1 RETURNING %1")
                              .arg(QLatin1String(column)));
                value = one(q, {});
            }
            f.system.Commit();
            return value;
        };
        for (const QVariantList &a : art) {
            const QVariant key = take("ARTICOLI");
            f.main.StartTransaction();
            {
                QSqlQuery mis(f.main.Connection()), imb(f.main.Connection()), iva(f.main.Connection()),
                    rep(f.main.Connection()), forn(f.main.Connection()), code(f.main.Connection()),
                    taken(f.main.Connection()), insArt(f.main.Connection()), insFor(f.main.Connection()),
                    delCli(f.main.Connection()), insCli(f.main.Connection());
                mis.prepare("SELECT COD_MIS FROM MISURE WHERE ID_MIS = ?");
                imb.prepare("SELECT COD_IMB FROM IMBALLI WHERE ID_IMB = ?");
                iva.prepare("SELECT COD_IVA FROM IVA WHERE ALI_IVA = ?");
                rep.prepare("SELECT COD_REP FROM REPARTI WHERE ID_REP = ?");
                forn.prepare("SELECT COD_CLI FROM FORNITORI WHERE ID_CLI = ?");
                code.prepare("SELECT COD_ALT, COD_ART FROM LISTFOR WHERE ID_FOR = ? AND TIPOCODICE = ?");
                taken.prepare("SELECT COD_ART FROM ARTICOLI WHERE ID_ART = ?");
                insArt.prepare(
                    "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS, COD_IMB, COD_REP, FORMATO, "
                    "CAUZIONE, ULT_VAR, ULT_TX) VALUES (?, ?, ?, ?, ?, ?, 1, 0, CURRENT_DATE, "
                    "CURRENT_DATE)");
                insFor.prepare(
                    "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, COD_FOR, TIPOCODICE, PREZZOIE, ULTVAR) "
                    "VALUES (?, ?, ?, ?, ?, ?, CURRENT_DATE)");
                delCli.prepare("DELETE FROM LISTCLI WHERE COD_ART = ?");
                insCli.prepare(
                    "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, COD_PER, PREZZOIC, ULTVAR) "
                    "VALUES (?, ?, ?, '', 0, ?, CURRENT_DATE)");
                for (const QVariantList &c : acq)
                    if (c[0] == a[0]) one(code, {c[2], c[3]});
                const QVariant m = one(mis, {a[3]}), i = one(imb, {a[4]}), r = one(rep, {a[5]});
                one(iva, {a[6]});
                one(taken, {a[1]});
                bench::Exec(insArt, {key, a[1], a[2], m, i, r});
                QVariant last;
                for (const QVariantList &c : acq)
                    if (c[0] == a[0]) {
                        last = take("ALTERNATIVI");
                        bench::Exec(insFor, {last, key, c[2], one(forn, {c[1]}), c[3], c[4]});
                    }
                bench::Exec(delCli, {key});
                for (const QVariantList &p : ven)
                    if (p[0] == a[0]) bench::Exec(insCli, {key, last, p[1], p[2]});
            }
            f.main.Commit();
        }
    }
}

} // namespace

V2K_BENCHMARK(ReceiveArticles).Unit(benchmark::kMillisecond).Iterations(2);
V2K_BENCHMARK(PreparedArticles).Unit(benchmark::kMillisecond).Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Receiving articles of a packet", "ReceiveArticles", "PreparedArticles", 1.5);
    benchmark::Shutdown();
    return 0;
}
