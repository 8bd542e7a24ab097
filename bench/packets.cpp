// Receiving an update packet on an embedded Firebird company, against its baselines in the same
// run, with the ratios printed against their goal (at most 1.5 times): 1,000 articles with 2
// code rows and 3 prices each, and 500 registrations with 4 journal lines and 10 stock lines
// each, merged by exchange::Scarico, against the same look-ups and inserts as prepared QSqlQuery
// statements with bare counter updates, committed per article and per registration. Each
// iteration starts from a company without the articles or the registrations.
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
// The fixture writes this many articles into packet 1 and the benchmarks read them back, so the
// number sets the work on both sides of the ratio. 1,000 articles give 2,000 TxAcq and 3,000 TxVen
// rows; the quick run has 50, 100 and 150.
int Articles()
{
    return Quick() ? 50 : 1000;
}
// 500 registrations give 2,000 TxPri and 5,000 TxMag rows in packet 2; the quick run has 20, 80
// and 200.
int Registrations()
{
    return Quick() ? 20 : 500;
}
// Must not exceed 10, because the fixture numbers journal lines as r * 10 + l: an eleventh line of
// registration 1 would get 20, the first number of registration 2.
constexpr int JournalLines = 4;
constexpr int StockLines = 10;

// A packet row with the named fields set and the others null.
QVariantList Row(const char *table, const QHash<QString, QVariant> &values)
{
    // The values follow the field order of the table's Tracciato, as the file writer is given the
    // same field list. A key in the hash that matches no field name is dropped without an error.
    QVariantList row;
    for (const io::CampoTabella &c : exchange::Tracciato(QLatin1String(table)).campi)
        row << values.value(c.nome);
    return row;
}

// Built once and shared by the benchmarks. The directory is declared first, so it is destroyed
// last, after both database objects that work on the file inside it.
struct Fixture {
    QTemporaryDir dir;
    // Two database objects on the same file: rows are written through main while counters are
    // taken and committed through system, even with a transaction open on main.
    Database main{QStringLiteral("Varnetica")};
    Database system{QStringLiteral("System")};
    QString cartella;
    // Source rows for the packet files only; the benchmarks read the files back and do not use
    // these lists.
    QList<QVariantList> art, acq, ven, reg, pri, mag;

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        // The file must exist before either object opens it, and the schema must be in place
        // before the base rows below are inserted.
        CreateFirebirdDatabase(alias);
        main.SetAlias(alias);
        main.Open();
        ApplySchema(main, CompanySchemaScripts());
        system.SetAlias(alias);
        system.Open();
        // These are the rows that the packets name by text, such as F01, PZ, FER or 701, so that
        // the look-ups find a key. The counters need a starting 0, since NULL + 1 stays NULL in
        // SQL. The SOTTOCONTI row takes its COD_MAS from the MASTRI row before it, so their order
        // matters.
        bench::ExecAll(main,
                       {"INSERT INTO PUNTATORI (DIVISA, ARTICOLI, ALTERNATIVI) VALUES ('EUR', 0, 0)",
                        "INSERT INTO FORNITORI (ID_CLI, NOMINATIVO) VALUES ('F01', 'Fornitore')",
                        "INSERT INTO MISURE (ID_MIS, DES_MIS) VALUES ('PZ', 'Pezzi')",
                        "INSERT INTO IMBALLI (ID_IMB, DES_IMB) VALUES ('CT', 'Cartone')",
                        "INSERT INTO IVA (ID_IVA, ALI_IVA, REPARTO) VALUES ('22', 22, 1)",
                        "INSERT INTO REPARTI (ID_REP, DES_REP) VALUES ('FER', 'Ferramenta')",
                        "UPDATE PUNTATORI SET PROTOCOLLO = 0, SERIEPRIMA = 0, SERIEMAG = 0",
                        "INSERT INTO MASTRI (ID_MAS, DES_MAS, FONTE) VALUES ('70', 'Ricavi', 'Sottoconti')",
                        "INSERT INTO SOTTOCONTI (COD_MAS, ID_SUB, SOTTOCONTO) VALUES ((SELECT MAX(COD_MAS) "
                        "FROM MASTRI), '701', 'Vendite')"});
        cartella = dir.path() + QLatin1Char('/');
        const auto campi = [](const char *t) { return exchange::Tracciato(QLatin1String(t)).campi; };
        // These rows are filled by position, unlike those made with Row, so the indexes depend on
        // the field order of each Tracciato. Positions that are not set stay null.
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
            // The code starts with the first character of its type: article 1 gets <-1 and E-1.
            // The E- codes of the first ten articles are the ones that the stock lines of packet 2
            // name in Id_Pro.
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
        // Packet 1 and packet 2 share the folder and differ only in the number passed to
        // FilePacchetto. The article benchmarks read number 1, the registration benchmarks number
        // 2.
        for (const auto &[t, righe] :
             {std::pair{"TxArt", &art}, std::pair{"TxAcq", &acq}, std::pair{"TxVen", &ven}})
            io::ScriviTabellaFile(exchange::FilePacchetto(cartella, QLatin1String(t), 1), QLatin1String(t),
                                  campi(t), *righe);
        // Packet 2: the registrations, the stock lines on the first journal line of each.
        for (int r = 1; r <= Registrations(); ++r) {
            // IdTx differs for each registration, as the prepared baseline looks it up in REGISTRO
            // to find one that arrived before.
            reg << Row("TxReg", {{"Protocollo", r},
                                 {"DataReg", QStringLiteral("2024-03-05")},
                                 {"Divisa", QStringLiteral("EUR")},
                                 {"IdTx", QStringLiteral("07-%1").arg(r)}});
            for (int l = 0; l < JournalLines; ++l) {
                // Registration 7 gets 70 to 73. Its ten stock rows all carry 70, which ties them
                // to the first line.
                const int serie = r * 10 + l;
                pri << Row("TxPri", {{"Serieprima", serie},
                                     {"Protocollo", r},
                                     {"Importo", 10.0 + l},
                                     {"Segno", l % 2 ? QStringLiteral("A") : QStringLiteral("D")},
                                     {"Id_Mas", QStringLiteral("70")},
                                     {"Fonte", QStringLiteral("Sottoconti")},
                                     {"Id_Sub", QStringLiteral("701")},
                                     {"Sottoconto", QStringLiteral("Vendite")}});
                if (l == 0)
                    for (int m = 1; m <= StockLines; ++m)
                        mag << Row("TxMag", {{"Serieprima", serie},
                                             {"Colli", m},
                                             {"Confezione", 1.0},
                                             {"UnitarioIE", 2.5},
                                             {"Id_Mag", QStringLiteral("XYZ")},
                                             {"Magazzino", 1},
                                             {"Calcola", QStringLiteral("S")},
                                             {"Id_Rep", QStringLiteral("FER")},
                                             {"Id_Iva", QStringLiteral("22")},
                                             {"Id_For", QString()},
                                             {"Id_Pro", QStringLiteral("E-%1").arg(m)},
                                             {"TipoCodice", QStringLiteral("EAN")}});
            }
        }
        // TxPro, TxFat and TxSca are still written, with their fields and no rows, so packet 2
        // consists of six files.
        QList<QVariantList> vuota;
        for (const auto &[t, righe] :
             {std::pair{"TxReg", &reg}, std::pair{"TxPri", &pri}, std::pair{"TxMag", &mag},
              std::pair{"TxPro", &vuota}, std::pair{"TxFat", &vuota}, std::pair{"TxSca", &vuota}})
            io::ScriviTabellaFile(exchange::FilePacchetto(cartella, QLatin1String(t), 2), QLatin1String(t),
                                  campi(t), *righe);
        // Done after the base rows are in. The packets exist only as files at this point, so the
        // article and registration tables are still empty.
        bench::RecomputeStatistics(main);
    }
    // Rows that carry a COD_ART go before the articles themselves. The base rows stay and the
    // counters are not reset, so a later iteration gets higher keys than the one before.
    void Svuota()
    {
        bench::ExecAll(main, {"DELETE FROM LISTCLI", "DELETE FROM LISTFOR", "DELETE FROM ARTICOLI"});
    }
    // Goes from the stock lines up through the journal lines to the registrations they belong to.
    // Articles and their codes are left alone, so the code look-ups of the stock lines can still
    // find them.
    void SvuotaRegistrazioni()
    {
        bench::ExecAll(main, {"DELETE FROM MAGAZZINO", "DELETE FROM PRIMANOTA", "DELETE FROM REGISTRO",
                              "DELETE FROM CESTINO"});
    }
};

// The fixture is built on the first call, which happens inside a benchmark but before its timed
// loop, so creating the database and the packets is not measured. By then main has already created
// the QCoreApplication.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The Scarico object is created inside the timed part, so its construction counts along with the
// merge.
void ReceiveArticles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // Emptying the tables is kept off the clock, here and in the other benchmarks, so only the
        // receiving is compared.
        state.PauseTiming();
        f.Svuota();
        state.ResumeTiming();
        exchange::Scarico(f.main, f.cartella, 1).Articoli(f.system, {});
    }
}

// Each article takes three counter values, one for itself and one for each of its two codes, so
// 1,000 articles mean 3,000 small commits on system besides the 1,000 on main.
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
        // The indexes used further down follow these name lists and not the file layout: c[2] is
        // Id_For and p[2] is PrezzoIC. A name added in the middle shifts those after it.
        const QList<QVariantList> acq =
            io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, "TxAcq", 1),
                                 {"Cod_Art", "Id_Cli", "Id_For", "TipoCodice", "PrezzoIE"});
        const QList<QVariantList> ven = io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, "TxVen", 1),
                                                             {"Cod_Art", "Listino", "PrezzoIC"});
        // Runs a prepared statement and returns the first column of its first row, or a null
        // variant if there is none, which an insert then stores as NULL. The value is copied
        // before finish() releases the cursor, so the statement can run again.
        const auto one = [](QSqlQuery &q, const QVariantList &v) {
            bench::Exec(q, v);
            const QVariant r = q.next() ? q.value(0) : QVariant();
            q.finish();
            return r;
        };
        // A counter as a bare update, committed at once, as the counters are.
        const auto take = [&](const char *column) {
            // The short transaction on system frees the counter row at once and leaves the open
            // one on main untouched. A number taken here stays used even if the main transaction
            // does not commit.
            f.system.StartTransaction();
            QVariant value;
            {
                QSqlQuery q(f.system.Connection());
                // A column name cannot be bound as a parameter, so it is put into the text; arg()
                // replaces all three places. With ARTICOLI at 0 the statement stores and returns
                // 1. There is no WHERE, as PUNTATORI is taken to hold one row.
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
                // The eleven statements are prepared again for each article, so that cost is part
                // of the time. Their block ends before the commit, so none of them outlives the
                // transaction.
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
                // The result is dropped: the look-up is run for its cost, and finds nothing
                // because LISTFOR was emptied before the iteration.
                for (const QVariantList &c : acq)
                    if (c[0] == a[0]) one(code, {c[2], c[3]});
                const QVariant m = one(mis, {a[3]}), i = one(imb, {a[4]}), r = one(rep, {a[5]});
                // These two results are not used either; the queries only match the look-ups of
                // the merge.
                one(iva, {a[6]});
                one(taken, {a[1]});
                bench::Exec(insArt, {key, a[1], a[2], m, i, r});
                // Holds the COD_ALT of the code inserted last, which all prices of the article
                // then carry. With ALTERNATIVI at 0 and the rows in the order written, <-1 gets 1,
                // E-1 gets 2 and the three prices store 2. Without any code it would stay null.
                QVariant last;
                for (const QVariantList &c : acq)
                    if (c[0] == a[0]) {
                        last = take("ALTERNATIVI");
                        bench::Exec(insFor, {last, key, c[2], one(forn, {c[1]}), c[3], c[4]});
                    }
                // The key is new, so this deletes no rows; it stands for the same step in the
                // merge.
                bench::Exec(delCli, {key});
                for (const QVariantList &p : ven)
                    if (p[0] == a[0]) bench::Exec(insCli, {key, last, p[1], p[2]});
            }
            f.main.Commit();
        }
    }
}

void ReceiveRegistrations(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.SvuotaRegistrazioni();
        state.ResumeTiming();
        exchange::Scarico(f.main, f.cartella, 2).Registrazioni(f.system);
    }
}

// Each registration takes 15 counter values: one PROTOCOLLO, four SERIEPRIMA and ten SERIEMAG.
// That makes 7,500 commits on system for 500 registrations.
void PreparedRegistrations(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.SvuotaRegistrazioni();
        state.ResumeTiming();
        const auto file = [&](const char *t, const QStringList &colonne) {
            return io::LeggiTabellaFile(exchange::FilePacchetto(f.cartella, QLatin1String(t), 2), colonne);
        };
        const QList<QVariantList> reg = file("TxReg", {"Protocollo", "DataReg", "Divisa", "IdTx"});
        const QList<QVariantList> pri =
            file("TxPri", {"Serieprima", "Protocollo", "Importo", "Segno", "Id_Mas", "Id_Sub"});
        const QList<QVariantList> mag =
            file("TxMag", {"Serieprima", "Colli", "Confezione", "UnitarioIE", "Id_Mag", "Magazzino",
                           "Calcola", "Id_Rep", "Id_Iva", "Id_Pro", "TipoCodice"});
        // The lines of each registration and journal line, found once as the merge does.
        QHash<qlonglong, QList<int>> priDi, magDi;
        // Maps the packet's Protocollo to row indexes in pri: 7 leads to rows 24 to 27. Likewise
        // magDi maps Serieprima 70 to rows 60 to 69 of mag.
        for (int i = 0; i < pri.size(); ++i)
            priDi[pri[i][1].toLongLong()] << i;
        for (int i = 0; i < mag.size(); ++i)
            magDi[mag[i][0].toLongLong()] << i;
        const auto one = [](QSqlQuery &q, const QVariantList &v) {
            bench::Exec(q, v);
            const QVariant r = q.next() ? q.value(0) : QVariant();
            q.finish();
            return r;
        };
        const auto take = [&](const char *column) {
            // Committed on system while the registration's transaction on main is open, as in
            // PreparedArticles.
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
        for (const QVariantList &r : reg) {
            f.main.StartTransaction();
            {
                QSqlQuery earlier(f.main.Connection()), mas(f.main.Connection()), sub(f.main.Connection()),
                    insPri(f.main.Connection()), code(f.main.Connection()), rep(f.main.Connection()),
                    iva(f.main.Connection()), insMag(f.main.Connection()), insReg(f.main.Connection());
                earlier.prepare("SELECT PROTOCOLLO FROM REGISTRO WHERE IDTX = ?");
                mas.prepare("SELECT COD_MAS FROM MASTRI WHERE ID_MAS = ?");
                sub.prepare("SELECT COD_SUB FROM SOTTOCONTI WHERE ID_SUB = ?");
                insPri.prepare(
                    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, IMPORTO, SEGNO, "
                    "DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
                code.prepare("SELECT COD_ART, COD_ALT FROM LISTFOR WHERE ID_FOR = ? AND TIPOCODICE = ?");
                rep.prepare("SELECT COD_REP FROM REPARTI WHERE ID_REP = ?");
                iva.prepare("SELECT COD_IVA FROM IVA WHERE ID_IVA = ?");
                insMag.prepare(
                    "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, COD_REP, COD_IVA, CODICEARTICOLO, "
                    "CODICEPRODOTTO, COLLI, CONFEZIONE, UNITARIOIE, ID_MAG, MAGAZZINO, CALCOLA) "
                    "VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)");
                insReg.prepare(
                    "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA, DATATX, IDTX) VALUES (?, ?, ?, "
                    "CURRENT_DATE, ?)");
                one(earlier, {r[3]});
                // The registration gets a new number; the packet's own Protocollo in r[0] only
                // serves to find its lines.
                const QVariant p = take("PROTOCOLLO");
                for (int i : priDi.value(r[0].toLongLong())) {
                    const QVariantList &l = pri[i];
                    const QVariant s = take("SERIEPRIMA");
                    // The amount goes to one side and 0 to the other: an A line of 11 stores DARE
                    // 0 and AVERE 11.
                    const bool avere = l[3].toString() == QLatin1String("A");
                    bench::Exec(insPri, {s, p, one(mas, {l[4]}), one(sub, {l[5]}), l[2], l[3],
                                         avere ? 0.0 : l[2].toDouble(), avere ? l[2].toDouble() : 0.0});
                    // Looked up by the packet's Serieprima, while the insert stores the new one in
                    // s. Lines without stock get an empty list and skip the loop.
                    for (int k : magDi.value(l[0].toLongLong())) {
                        const QVariantList &m = mag[k];
                        // The result is not used; the insert writes 0 for both code columns.
                        one(code, {m[9], m[10]});
                        bench::Exec(insMag, {take("SERIEMAG"), s, one(rep, {m[7]}), one(iva, {m[8]}), m[1],
                                             m[2], m[3], m[4], m[5], m[6]});
                    }
                }
                // Written after its lines but in the same transaction, so other connections see
                // the registration and its lines together at the commit.
                bench::Exec(insReg, {p, r[1], r[2], r[3]});
            }
            f.main.Commit();
        }
    }
}

} // namespace

// The order matters: the article benchmarks leave their last articles in the company, and the
// registration benchmarks look up codes E-1 to E-10 among them. Run alone through a filter, the
// registration benchmarks find LISTFOR empty.
V2K_BENCHMARK(ReceiveArticles).Unit(benchmark::kMillisecond).Iterations(2);
V2K_BENCHMARK(PreparedArticles).Unit(benchmark::kMillisecond).Iterations(2);
V2K_BENCHMARK(ReceiveRegistrations).Unit(benchmark::kMillisecond).Iterations(2);
V2K_BENCHMARK(PreparedRegistrations).Unit(benchmark::kMillisecond).Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Collects the timings during the run, so the ratios can only be printed afterwards. The names
    // given to PrintRatio must match the registered functions.
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Receiving articles of a packet", "ReceiveArticles", "PreparedArticles", 1.5);
    reporter.PrintRatio("Receiving registrations of a packet", "ReceiveRegistrations",
                        "PreparedRegistrations", 1.5);
    benchmark::Shutdown();
    // The exit code is 0 whatever the ratios are, so a missed goal shows only in the printed text.
    return 0;
}
