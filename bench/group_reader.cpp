// "Lettura Aggiornamenti" applying a group article table of 20,000 rows (group code, base price,
// promotion) and its EAN table (one code each) to a shop of 20,000 articles on an embedded
// Firebird company, against the same look-ups and writes through plain prepared QSqlQuery
// statements committed per row, with the ratio printed against its goal (at most 1.5 times).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "datamodel/SchemaScripts.h"
#include "exchange/Gruppo.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/io/TabellaFileScrittura.h"
#include "platform/ui/Dialogs.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace db;

namespace {

using bench::Quick;
int Articles()
{
    return Quick() ? 200 : 20000;
}

// The directory is declared first and so destroyed last: the three databases inside it are gone by
// the time it is removed.
struct Fixture {
    QTemporaryDir dir;
    Database main{QStringLiteral("Varnetica")};
    Database system{QStringLiteral("System")};
    Database locale{QStringLiteral("Local")};
    QString articoli, ean;

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        // The file has to be created before main can open it, and the schema is applied through
        // main alone, since system opens the same file.
        CreateFirebirdDatabase(alias);
        main.SetAlias(alias);
        main.Open();
        ApplySchema(main, CompanySchemaScripts());
        // Only the name changes, so this is a second connection to the same company database, with
        // transactions of its own. It sees what main has committed and nothing still pending
        // there.
        alias.name = QStringLiteral("System");
        system.SetAlias(alias);
        system.Open();
        Alias local;
        local.name = QStringLiteral("Local");
        local.engine = Engine::SQLite;
        local.database = dir.filePath(QStringLiteral("local.sqlite"));
        locale.SetAlias(local);
        EnsureDatabase(locale, LocalSchemaScripts());
        // PUNTATORI is emptied first so that the inserted row is its only one. The 1000000 in two
        // of its columns is well above the highest keys seeded below, 20000 for COD_ART and 40001
        // for COD_ALT. Period 4 is the one the promotional prices refer to.
        bench::ExecAll(
            main,
            {"DELETE FROM PUNTATORI",
             "INSERT INTO PUNTATORI (DIVISA, GRUPPO, ALTERNATIVI, ARTICOLI) VALUES ('EUR', 1, 1000000, "
             "1000000)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (1, 'G00', 'Gruppo', 1)",
             "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
             "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (4, 'Sempre', "
             "'2000-01-01', '2999-12-31')"});
        // The whole seed goes in one transaction with three statements prepared once, unlike the
        // timed loops, which commit row by row.
        main.StartTransaction();
        QSqlQuery art(main.Connection()), code(main.Connection()), price(main.Connection());
        art.prepare(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (?, ?, ?, 1, 1)");
        code.prepare(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PERIFERICA, ELIMINATO, "
            "PREZZOIE, DIVISA) VALUES (?, ?, ?, ?, ?, 'POS', 'N', 1, 'EUR')");
        price.prepare(
            "INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC) VALUES (?, "
            "?, 1, '', ?, 'EUR', ?)");
        QList<QVariantList> righe, codici;
        for (int i = 1; i <= Articles(); ++i) {
            const QString id = QStringLiteral("A%1").arg(i);
            const QString descrizione = QStringLiteral("Articolo %1").arg(i);
            // Thirteen characters: "80" and the number padded with zeros to eleven digits, so
            // article 7 gets 8000000000007. PlainQueries builds the same string to find the code
            // again, so the two must change together.
            const QString e = QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'));
            bench::Exec(art, {i, id, descrizione});
            // Every article has two codes, with even keys for the group code and odd ones for the
            // EAN, so they cannot collide: article 7 gets 14 and 15.
            bench::Exec(code, {i * 2, i, 1, id, "Gruppo"});
            bench::Exec(code, {i * 2 + 1, i, 0, e, "EAN"});
            // The stored prices, 3.5 base and 3.0 promotional, differ from the 4,00 and 3,20 in
            // the file on purpose of the test: the update has real changes to write for each
            // article.
            bench::Exec(price, {i, i * 2, 0, 3.5});
            bench::Exec(price, {i, i * 2, 4, 3.0});
            // Everything is text, as the table holds it: decimal commas, day/month/year dates, and
            // blanks between the slashes for a date that is not set.
            QHash<QString, QVariant> r{{QStringLiteral("Codice"), id},
                                       {QStringLiteral("Descrizion"), descrizione},
                                       {QStringLiteral("Iva"), QStringLiteral("22")},
                                       {QStringLiteral("Vendita"), QStringLiteral("4,00")},
                                       {QStringLiteral("Promozione"), QStringLiteral("Sempre")},
                                       {QStringLiteral("Inizio"), QStringLiteral("01/01/2000")},
                                       {QStringLiteral("Fine"), QStringLiteral("31/12/2999")},
                                       {QStringLiteral("Inizio_Sel"), QStringLiteral("  /  /  ")},
                                       {QStringLiteral("Fine_Sel"), QStringLiteral("  /  /  ")},
                                       {QStringLiteral("Offerta"), QStringLiteral("3,20")}};
            // The values are put in the order of the table's own layout, so the order of the hash
            // does not matter. A layout field that has no entry above gets an invalid variant.
            QVariantList riga;
            for (const io::CampoTabella &c : exchange::TracciatoArticoliGruppo())
                riga << r.value(c.nome);
            righe << riga;
            // Unlike the article rows, these are given by position and must follow the field order
            // of TracciatoEanGruppo.
            codici << QVariantList{id, QStringLiteral("G00"), e, QStringLiteral("N"), QStringLiteral("S")};
        }
        // Committed before the statistics are recomputed, and before the system connection needs
        // to see any of these rows.
        main.Commit();
        bench::RecomputeStatistics(main);
        articoli = dir.filePath(QStringLiteral("Art10001.db"));
        ean = dir.filePath(QStringLiteral("Ean10001.db"));
        // The files are written once, with the fixture, so producing them is never part of a
        // measurement.
        io::ScriviTabellaFile(articoli, QStringLiteral("DocArt"), exchange::TracciatoArticoliGruppo(), righe);
        io::ScriviTabellaFile(ean, QStringLiteral("DocEan"), exchange::TracciatoEanGruppo(), codici);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void GroupReader(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // The reader is built anew in each pass, and the change log is emptied first, as
        // PlainQueries also does.
        exchange::Gruppo g({&f.main, &f.system, nullptr, &f.locale});
        g.SvuotaVariazioni();
        // The EAN table is tried only if the articles succeeded. A failure marks the benchmark as
        // failed, so an incomplete run does not pass for a fast one.
        if (!g.AggiornaArticoli(f.articoli, false) || !g.AggiornaEan(f.ean)) state.SkipWithError("failed");
    }
}

// The same reads and writes per row, each row committed, the promotion on the settings connection
// and the log rows in the local store.
void PlainQueries(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // Both benchmarks log to the same local table, so rows left by an earlier run have to go
        // before this one adds its own.
        f.locale.ExecSQL(QStringLiteral("delete from Variazioni"));
        const QVariant oggi = QDateTime(QDate::currentDate(), QTime(0, 0));
        for (int i = 1; i <= Articles(); ++i) {
            const QString id = QStringLiteral("A%1").arg(i);
            const QString descrizione = QStringLiteral("Articolo %1").arg(i);
            // Each article has its own pair of transactions, one per database, both closed at the
            // end of the loop body.
            f.main.StartTransaction();
            f.locale.StartTransaction();
            // The statements live for one row only, so preparing them again each time is part of
            // the measured cost.
            const QSqlDatabase c = f.main.Connection();
            QSqlQuery gruppo(c), articolo(c), codice(c), aggArt(c), base(c), aggBase(c), promo(c),
                aggPromo(c);
            gruppo.prepare(
                "SELECT FIRST 1 COD_ALT, COD_ART, PREZZOIE, DIVISA, ID_FOR FROM LISTFOR WHERE ID_FOR = ? "
                "AND COD_FOR = ? AND TIPOCODICE = 'Gruppo' ORDER BY COD_ALT");
            bench::Exec(gruppo, {id, 1});
            gruppo.next();
            // The keys are copied out before finish releases the result, after which the query has
            // no current row. For article 7 they are 14 and 7.
            const QVariant codAlt = gruppo.value(0), codArt = gruppo.value(1);
            gruppo.finish();
            codice.prepare("UPDATE LISTFOR SET ELIMINATO = ?, ULTVAR = ? WHERE COD_ALT = ?");
            bench::Exec(codice, {QString(), oggi, codAlt});
            articolo.prepare("SELECT DESCRIZ, COD_REP FROM ARTICOLI WHERE COD_ART = ?");
            bench::Exec(articolo, {codArt});
            // The row is fetched and dropped: the look-up is here for its cost, and nothing below
            // uses its values. The price look-ups further on are treated in the same way.
            articolo.next();
            articolo.finish();
            aggArt.prepare("UPDATE ARTICOLI SET DESCRIZ = ?, CONFEZIONE = 1, SUBIMBALLO = NULL, SFIDO = 0, "
                           "TIPOLOCANDINA = '', NOTE = NULL, OBSOLETO = 'N', ULT_VAR = ? WHERE COD_ART = ?");
            bench::Exec(aggArt, {descrizione, oggi, codArt});
            base.prepare(
                "SELECT PREZZOIC, DIVISA FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? AND ID_FOR = '' AND "
                "COD_PER = ?");
            bench::Exec(base, {codArt, 1, 0});
            base.next();
            base.finish();
            aggBase.prepare(
                "UPDATE LISTCLI SET COD_ALT = ?, ULTVAR = ?, DIVISA = 'EUR', NXM = 1, SCONTO1 = 0, "
                "SCONTO2 = 0, QNTOMAGGIO = 0, VALOREIC = 0, VALOREIE = 0, TABELLA = 0, PREZZOIE = ?, "
                "PREZZOIC = ? WHERE COD_ART = ? AND LISTINO = ? AND ID_FOR = '' AND COD_PER = ?");
            // The file's price includes VAT at 22%, so the net price is 4 / 1.22, about 3.28.
            // Period 0 selects the base price row.
            bench::Exec(aggBase, {codAlt, oggi, 4 / 1.22, 4.0, codArt, 1, 0});
            // The log was emptied at the start and each article comes up once, so this finds
            // nothing and the insert can follow without looking at the answer.
            f.locale.ExecSQL(
                QStringLiteral("select 1 from Variazioni where Cod_Art = ? and Cod_Alt = ? limit 1"),
                {codArt, codAlt});
            f.locale.ExecSQL(
                QStringLiteral("insert into Variazioni (Cod_Art, Cod_Alt, Descrizione, Reparto, Id_For, "
                               "OVendita, NVendita, IVendita, Divisa) values (?, ?, ?, 1, ?, 3.5, 4, ?, "
                               "'EUR')"),
                {codArt, codAlt, descrizione, id, 4 / 1.22});
            // The promotion, committed on the settings connection.
            f.system.StartTransaction();
            // Finds period 4 by its promotion name. The value is read on the settings connection
            // but then used as a key on main, which works because both are open on the same
            // database.
            const QVariant periodo = f.system.SelectValue(
                QStringLiteral("SELECT FIRST 1 COD_PER FROM CALENDARI WHERE PROMOZIONE = ? ORDER BY COD_PER"),
                {QStringLiteral("Sempre")});
            f.system.ExecSQL(
                QStringLiteral("UPDATE CALENDARI SET INIZIO = ?, FINE = ?, MOTTO = ? WHERE COD_PER = ?"),
                {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2999, 12, 31), QTime(0, 0)),
                 QString(), periodo});
            // This commit is independent of main's transaction, which is still open: the calendar
            // change stays even if the rest of the row is not completed.
            f.system.Commit();
            promo.prepare(
                "SELECT PREZZOIC, DIVISA FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? AND ID_FOR = '' AND "
                "COD_PER = ?");
            bench::Exec(promo, {codArt, 1, periodo});
            promo.next();
            promo.finish();
            aggPromo.prepare(
                "UPDATE LISTCLI SET COD_ALT = ?, ULTVAR = ?, DIVISA = 'EUR', PREZZOIE = ?, PREZZOIC = ?, "
                "SCONTO1 = 0, SCONTO2 = 0, PREMIO = 0, NOTE = '' WHERE COD_ART = ? AND LISTINO = ? AND "
                "ID_FOR = '' AND COD_PER = ?");
            // Same calculation as for the base price: 3.2 / 1.22 is about 2.62. Here the period
            // found above picks the promotional row.
            bench::Exec(aggPromo, {codAlt, oggi, 3.2 / 1.22, 3.2, codArt, 1, periodo});
            // Overwrites the prices logged for the base change, so the article ends with a single
            // log row showing 3 to 3.2 in place of 3.5 to 4.
            f.locale.ExecSQL(
                QStringLiteral("update Variazioni set OVendita = 3, NVendita = 3.2, IVendita = ? where "
                               "Cod_Art = ? and Cod_Alt = ?"),
                {3.2 / 1.22, codArt, codAlt});
            // Two databases, two commits: the company data is made durable first, then its log
            // row.
            f.main.Commit();
            f.locale.Commit();
        }
        // The codes are handled in a second pass, after all the articles, in the same order as the
        // two calls in GroupReader.
        for (int i = 1; i <= Articles(); ++i) {
            f.main.StartTransaction();
            const QSqlDatabase c = f.main.Connection();
            QSqlQuery gruppo(c), ean(c), flag(c);
            gruppo.prepare(
                "SELECT FIRST 1 COD_ART FROM LISTFOR WHERE ID_FOR = ? AND COD_FOR = ? AND TIPOCODICE = "
                "'Gruppo' ORDER BY COD_ALT");
            bench::Exec(gruppo, {QStringLiteral("A%1").arg(i), 1});
            gruppo.next();
            gruppo.finish();
            ean.prepare(
                "SELECT FIRST 1 COD_ALT, COD_ART, ELIMINATO, PERIFERICA, INPOS FROM LISTFOR WHERE ID_FOR = ? "
                "ORDER BY COD_ALT");
            // No supplier or code type is given, so the code string alone identifies the row. For
            // article 7 it leads to key 15, the one flagged below.
            bench::Exec(ean, {QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'))});
            ean.next();
            const QVariant codAlt = ean.value(0);
            ean.finish();
            flag.prepare("UPDATE LISTFOR SET ELIMINATO = 'N', PERIFERICA = 'POS' WHERE COD_ALT = ?");
            bench::Exec(flag, {codAlt});
            f.main.Commit();
        }
    }
}

} // namespace

// A single iteration, because a pass changes the data it works on: once the new prices are
// written, a second pass would find them already in place.
V2K_BENCHMARK(GroupReader).Unit(benchmark::kMillisecond).Iterations(1);
V2K_BENCHMARK(PlainQueries).Unit(benchmark::kMillisecond).Iterations(1);

int main(int argc, char **argv)
{
    // No data directory is redirected here, since the paths of all three databases come from the
    // fixture's own temporary directory.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two names repeat those of the registered functions as plain strings, so renaming a
    // benchmark means changing them here too.
    reporter.PrintRatio("Group article and EAN tables applied", "GroupReader", "PlainQueries", 1.5);
    benchmark::Shutdown();
    return 0;
}
