// "Invio Aggiornamenti" of the head office over 20,000 changed articles (two EAN codes, a PLU, a
// price, a promotion and a last purchase each) on an embedded Firebird company, against the same
// queries through plain prepared QSqlQuery statements with the rows inserted into an SQLite file,
// interleaved, with the median ratio of the pairs printed against its goal (at most 1.5 times).
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "datamodel/SchemaScripts.h"
#include "exchange/InvioGruppo.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace db;

namespace {

using bench::Quick;
// Scale shared by both sides. The fixture dates each article 10 March 2024, later than the 1 March
// that both sides pass as their starting date.
int Articles()
{
    return Quick() ? 200 : 20000;
}

// One company database used by both sides. Members are destroyed in reverse order, so the database
// object goes before the temporary directory that holds its file.
struct Fixture {
    QTemporaryDir dir;
    Database main{QStringLiteral("Varnetica")};

    Fixture()
    {
        Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.user = QStringLiteral("SYSDBA");
        alias.database = dir.filePath(QStringLiteral("bench.fdb"));
        CreateFirebirdDatabase(alias);
        // The file has to exist before it is opened, and the schema has to be in place before the
        // first row.
        main.SetAlias(alias);
        main.Open();
        ApplySchema(main, CompanySchemaScripts());
        // PUNTATORI is emptied first, so that it holds only the row inserted here. Referenced rows
        // precede the rows that carry their codes: IVA 1 before department 1, for instance.
        // Supplier 2 comes back in the codes and the purchase document, calendar 4 in the
        // promotion prices.
        bench::ExecAll(
            main,
            {"DELETE FROM PUNTATORI",
             "INSERT INTO PUNTATORI (DIVISA, GRUPPO, LISTINOAGENTE1) VALUES ('EUR', 1, 5)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO) VALUES ('EUR', 'Euro', 1)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'G00', 'Gruppo')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'F02', 'Fornitore')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
             "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')",
             "INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (1, 'CT', 'Cartone')",
             "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (4, 'Sempre', '2000-01-01', "
             "'2999-12-31')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA, MOLTIPLICATORE) "
             "VALUES "
             "('ACQ', 'Acquisto', 'Carico', 'Fornitori', 'Acquisto', 'S', 1)",
             "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (1, '2024-01-10', 'EUR')",
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DOCUMENTO, DATADOC) VALUES (1, "
             "1, 2, "
             "'Fornitori', 'ACQ', '2024-01-10')"});
        // A single transaction for the whole load: seven rows an article, so 140,000 at full size
        // and 1,400 in the quick run, without a commit for each.
        main.StartTransaction();
        QSqlQuery art(main.Connection()), code(main.Connection()), price(main.Connection()),
            line(main.Connection());
        art.prepare("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, CONFEZIONE, "
                    "ULT_VAR) VALUES (?, ?, ?, 1, 1, 1, 1, '2024-03-10')");
        code.prepare(
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, ULTVAR) VALUES (?, ?, 2, "
            "?, ?, '2024-03-10')");
        price.prepare("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC) VALUES (?, "
                      "1, '', ?, 'EUR', ?)");
        line.prepare("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                     "CONFEZIONE, UNITARIOIE, CALCOLA) VALUES (?, 1, ?, 'ACQ', 1, 1, 1, 2.5, 'S')");
        for (int i = 1; i <= Articles(); ++i) {
            bench::Exec(art, {i, QStringLiteral("A%1").arg(i), QStringLiteral("Articolo %1").arg(i)});
            // Four key values are set aside per article and three used, so keys never collide:
            // article 1 takes 4, 5 and 6, article 2 takes 8, 9 and 10. The number is padded to
            // eleven digits, which gives article 1 the thirteen-digit code 8000000000001.
            bench::Exec(code, {i * 4, i, QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')), "EAN"});
            bench::Exec(code, {i * 4 + 1, i, QStringLiteral("81%1").arg(i, 11, 10, QLatin1Char('0')), "EAN"});
            bench::Exec(code, {i * 4 + 2, i, QString::number(i), "PLU"});
            // COD_PER 0 marks the ordinary price, which `prezzo` selects. The second row joins
            // calendar 4, whose end in 2999 passes the date filter of `promo`.
            bench::Exec(price, {i, 0, 3.5});
            bench::Exec(price, {i, 4, 3.0});
            bench::Exec(line, {i, i});
        }
        main.Commit();
        // Comes after the commit, with the tables full: Firebird does not refresh index
        // selectivity as rows arrive, and figures taken from empty tables could lead to poor
        // plans.
        bench::RecomputeStatistics(main);
    }
};

// Built on the first call rather than at program start, so the QCoreApplication already exists
// when Qt loads its SQL driver. Later calls get the same database, with the marks left by earlier
// runs.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The program's sending, numbered `numero`.
void GroupTables(Fixture &f, int numero)
{
    // The number is captured by value, so the callback gives the same answer however often it is
    // asked. The output folder is the fixture's temporary directory, which takes the files away
    // with it.
    exchange::OpzioniAggiornamentiGruppo o;
    o.numero = [numero] { return numero; };
    o.dallaData = QDate(2024, 3, 1);
    o.cartella = f.dir.path() + QLatin1Char('/');
    o.destinatario = o.modemId = QStringLiteral("00");
    exchange::InviaAggiornamentiGruppo(f.main, o);
}

// The same look-ups per article, prepared once, and the rows inserted into an SQLite file.
void PlainQueries(Fixture &f, int numero)
{
    // A new name for each run, so that CREATE TABLE never meets the DocArt of an earlier one.
    const QString file = f.dir.filePath(QStringLiteral("plain%1.db").arg(numero));
    // Read-write, as the send: it marks each article it carries, so that another workstation does
    // not send it again.
    f.main.StartTransaction();
    {
        // The inner block ends the life of every query and connection handle before the SQLite
        // connection is removed. Each statement is prepared once a run, and that cost falls within
        // the measured time.
        const QSqlDatabase c = f.main.Connection();
        QSqlQuery claim(c), list(c), ean(c), plu(c), art(c), rep(c), iva(c), imb(c), mis(c), sub(c), std(c),
            acq(c), forn(c), prezzo(c), promo(c);
        list.prepare(
            "SELECT A.COD_ART, A.ULT_GRUPPO, A.ID_ART, A.DESCRIZ FROM ARTICOLI A, AGGIORNAMENTI(?) G "
            "WHERE A.COD_ART = G.ART ORDER BY A.COD_ART");
        // The update only succeeds if the mark is still the one read by `list`. IS NOT DISTINCT
        // FROM makes null equal to null; with a plain equals sign, an article whose mark is null
        // would match no row and stay unclaimed.
        claim.prepare(
            "UPDATE ARTICOLI SET ULT_GRUPPO = CURRENT_TRANSACTION WHERE COD_ART = ? AND ULT_GRUPPO IS "
            "NOT DISTINCT FROM ?");
        ean.prepare(
            "SELECT ID_FOR, ELIMINATO, PERIFERICA FROM LISTFOR WHERE TIPOCODICE = 'EAN' AND COD_ART = ?");
        plu.prepare("SELECT ID_FOR, PERIFERICA FROM LISTFOR WHERE TIPOCODICE = 'PLU' AND COD_ART = ?");
        art.prepare(
            "SELECT ID_ART, DESCRIZ, DESCRIZ2, CONFEZIONE, FORMATO, COD_REP, ID_SUB, COD_IMB, COD_MIS, "
            "SUBIMBALLO, SFIDO, TIPOLOCANDINA, FORZASTAMPA, OBSOLETO, NOTE FROM ARTICOLI WHERE "
            "COD_ART = ?");
        rep.prepare("SELECT ID_REP, DES_REP FROM REPARTI WHERE COD_REP = ?");
        iva.prepare(
            "SELECT I.ALI_IVA FROM REPARTI R JOIN IVA I ON I.COD_IVA = R.COD_IVA WHERE R.COD_REP = ?");
        imb.prepare("SELECT ID_IMB FROM IMBALLI WHERE COD_IMB = ?");
        mis.prepare("SELECT ID_MIS FROM MISURE WHERE COD_MIS = ?");
        sub.prepare("SELECT SUBFAMIGLIA FROM SUBFAMIGLIE WHERE COD_REP = ? AND ID_SUB = ?");
        // The newest standard code wins. The fixture inserts only EAN and PLU codes, so here the
        // look-up costs its time and adds no value to the row.
        std.prepare("SELECT FIRST 1 ID_FOR, TRANSFER, ELIMINATO, COD_FOR FROM LISTFOR WHERE TIPOCODICE = "
                    "'<Standard>' AND COD_ART = ? ORDER BY ULTVAR DESC");
        acq.prepare("EXECUTE PROCEDURE ACQUISTI(?, 1, ?)");
        forn.prepare("SELECT ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, PROV, PART_IVA, "
                     "POSTAELETTRONICA FROM FORNITORI WHERE COD_CLI = ?");
        prezzo.prepare(
            "SELECT FIRST 1 (L.PREZZOIC * D.CAMBIO), L.NOTE, L.PROVV FROM LISTCLI L, DIVISE D WHERE "
            "L.LISTINO = ? AND L.COD_ART = ? AND L.COD_PER = 0 AND L.DIVISA = D.DIV");
        // Among the promotions that have not ended by the given date, the one that starts first is
        // taken.
        promo.prepare(
            "SELECT FIRST 1 (L.PREZZOIC * D.CAMBIO), C.INIZIO, C.FINE, C.PROMOZIONE FROM LISTCLI L, "
            "DIVISE D, CALENDARI C WHERE L.LISTINO = ? AND L.COD_ART = ? AND L.DIVISA = D.DIV AND "
            "C.COD_PER = L.COD_PER AND C.FINE >= ? ORDER BY C.INIZIO");
        // The list is read to its end before any claim is made, so the updates do not touch
        // ARTICOLI under an open cursor on it. The two lists run in parallel: the same index gives
        // an article and its old mark.
        QList<int> codici;
        QVariantList ultimi;
        bench::Exec(list, {QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
        while (list.next()) {
            codici << list.value(0).toInt();
            ultimi << list.value(1);
        }
        QList<QVariantList> righe;
        // Returns the first column of each row found: two values for two EAN codes, none when
        // nothing matches. Finishing the query frees its cursor for the next article.
        const auto all = [](QSqlQuery &q, const QVariantList &v) {
            bench::Exec(q, v);
            QVariantList out;
            while (q.next())
                out << q.value(0);
            q.finish();
            return out;
        };
        for (int i = 0; i < codici.size(); ++i)
            bench::Exec(claim, {codici.at(i), ultimi.at(i)});
        for (int cod : codici) {
            QVariantList r;
            // Appending one list to another adds its elements, not a nested list, so the length of
            // `r` depends on how many rows each look-up found.
            r << all(ean, {cod}) << all(plu, {cod});
            bench::Exec(art, {cod});
            art.next();
            // Positions follow the SELECT of `art`: 5 is COD_REP, 6 ID_SUB, 7 COD_IMB and 8
            // COD_MIS. They are copied now because finishing the query discards its row.
            const QVariant codRep = art.value(5), codImb = art.value(7), codMis = art.value(8),
                           idSub = art.value(6);
            for (int k = 0; k < 15; ++k)
                r << art.value(k);
            art.finish();
            r << all(rep, {codRep}) << all(iva, {codRep}) << all(imb, {codImb}) << all(mis, {codMis})
              << all(sub, {codRep, idSub}) << all(std, {cod});
            bench::Exec(acq, {cod, QDate(2024, 3, 20)});
            // Without a result row the supplier stays null, which matches no COD_CLI, and the
            // value added below is 0. Both columns must be read before `finish`, after which the
            // query is no longer on a valid row.
            const QVariant fornitore = acq.next() ? acq.value(3) : QVariant();
            r << (acq.isValid() ? std::fabs(acq.value(1).toDouble()) : 0.0);
            acq.finish();
            r << all(forn, {fornitore}) << all(prezzo, {1, cod})
              << all(promo, {1, cod, QDateTime(QDate(2024, 3, 20), QTime(0, 0))});
            // The fixture has prices in list 1 only, so these three executions find nothing but
            // still cost a round trip each, two of them for list 0.
            for (int listino : {5, 0, 0})
                r << all(prezzo, {listino, cod});
            // Caps a row at 58 values; a shorter row is kept whole.
            righe << r.mid(0, 58);
        }
        QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        out.setDatabaseName(file);
        out.open();
        QSqlQuery create(out);
        QStringList colonne, segni;
        // Columns come from the layout that the exchange module declares, so the plain table has
        // the same names, with one placeholder for each. The quotes keep a name valid even if it
        // is an SQL keyword.
        for (const io::CampoTabella &c : exchange::TracciatoArticoliGruppo()) {
            colonne << QLatin1Char('"') + c.nome + QLatin1Char('"');
            segni << QStringLiteral("?");
        }
        create.exec(QStringLiteral("CREATE TABLE DocArt (%1)").arg(colonne.join(QLatin1Char(','))));
        // Without an explicit transaction SQLite would commit each insert separately, and that
        // cost would swamp the comparison.
        out.transaction();
        QSqlQuery insert(out);
        insert.prepare(QStringLiteral("INSERT INTO DocArt VALUES (%1)").arg(segni.join(QLatin1Char(','))));
        for (const QVariantList &r : righe) {
            // Runs over the columns, not the values: past the end of a short row `value` returns
            // an empty QVariant, so every placeholder is bound afresh.
            for (int k = 0; k < segni.size(); ++k)
                insert.bindValue(k, r.value(k).toString());
            insert.exec();
        }
        out.commit();
        insert.finish();
        create.finish();
        out.close();
    }
    // Has to stay outside the block: Qt warns that a connection is still in use if a handle or
    // query of it is alive. Removing it also frees the name for the next run.
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    // The marks are committed last, once the SQLite file is written and closed.
    f.main.Commit();
}

// The two sides interleaved, each writing a file of its own.
void GroupTablesPaired(benchmark::State &state)
{
    // Fetched before the timing starts, so filling the database is not charged to the first pair.
    Fixture &f = Shared();
    // Both counters live outside the lambdas and rise before each call, so the runs are numbered
    // 1, 2, 3 and so on, separately for each side.
    int numero = 0, semplice = 0;
    bench::TimePairs(
        state, "Group tables of the changed articles",
        [&] { return bench::Misura([&] { GroupTables(f, ++numero); }); },
        [&] { return bench::Misura([&] { PlainQueries(f, ++semplice); }); }, 1.5);
}

} // namespace

// With manual time the library reports the durations handed to it instead of reading its own clock
// around the loop.
V2K_BENCHMARK(GroupTablesPaired).Unit(benchmark::kMillisecond).UseManualTime().Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
