// A web-shop order file of 5,000 orders × 5 items read and registered (half the buyers known by
// their VAT number, half new), against prepared QSqlQuery statements doing the same look-ups and
// writing the same rows in one transaction (goal: at most 1.5 times, the median of interleaved
// pairs). Both take their document
// numbers from a counter in memory: the counters' own cost is measured by counters.cpp. Every run
// starts from no documents and only the known buyers. V2K_BENCH_QUICK=1 shrinks the file so that
// CI only exercises the code.

#include "outside/Commercio.h"
#include "outside/OrdiniWeb.h"
#include "platform/io/FixedWidth.h"
#include "support/Bench.h"

#include <QDir>

namespace {

// One fixture holds a company with articles and known buyers, and an order file built in memory.
// Lavorazione feeds that file to the program's reader and registration, while Preparate fills the
// staging tables and the documents from the same formulas, without parsing the file. OrdiniWeb
// times them in pairs and calls Pulisci before each side, because registered orders, new buyers
// and published articles would otherwise change the work of the next run. The values in the file
// and those in Preparate are written out twice and have to be changed together.
constexpr int kArticoli = 5;
// Pulisci tells new buyers from known ones by this limit alone, so the generated keys have to stay
// below it.
constexpr int kPrimoNoto = 1000000; // the known buyers' keys, above those the generator gives

int Ordini()
{
    return bench::Quick() ? 20 : 5000;
}

QString Piva(int ordine)
{
    // Gives an 11-digit number that is different for each order. The LL suffix keeps the sum in 64
    // bits, as the value does not fit in 32.
    return QString::number(10000000000LL + ordine);
}

struct Fixture {
    TDati dati;
    QTemporaryDir cartella;
    QByteArray file;

    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        bench::ExecAll(
            main,
            {"INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva', 22)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'R', 'Reparto', 1)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IMP', 'Impegno', "
             "'Impegnativo', "
             "'IMP')",
             "INSERT INTO CODMAG (ID_MAG, CAUSALE, TIPO_MOV) VALUES ('IMP', 'Impegno', 'Scarico')",
             "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (5, 'CLI', 'Clienti', 'Clienti')"});
        main.ExecSQL(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'A' || :I, 'Art', 1); "
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (:I, :I, 1, 'W' || "
            ":I, "
            "'FOR'); I = I + 1; END END"));
        {
            db::Transaction t(main);
            QSqlQuery noto = main.Prepare(
                QStringLiteral("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, PART_IVA) VALUES (?, 'Noto', ?)"));
            // Only even orders get a buyer here, with the VAT number their order will carry. Order
            // 4 finds customer 1000004; order 5 finds nobody and has to create one.
            for (int i = 0; i < Ordini(); i += 2)
                bench::Exec(noto, {kPrimoNoto + i, Piva(i)});
            // Releases the prepared statement while its transaction is still open.
            noto = QSqlQuery();
            t.Commit();
        }
        bench::RecomputeStatistics(main);

        QString testo = QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:00:00\r\n");
        // Each order is one record of three parts, order, buyer and items, parted by [#], with <#>
        // between the items.
        for (int i = 0; i < Ordini(); ++i) {
            QStringList articoli;
            // The codes run through W1 to W200, which all exist in LISTFOR. Order 0 takes W2 to
            // W6; the last item of order 39 gives 200 % 200 = 0 and so W1.
            for (int a = 1; a <= kArticoli; ++a)
                articoli << QStringLiteral("%1|W%2|Descrizione web|%3|0|0|0|12,20|Nota||3|||")
                                .arg(a)
                                .arg(1 + (i * kArticoli + a) % 200)
                                .arg(a);
            testo += QStringLiteral("%1|05/03/2024|3|Bonifico|Corriere|||0||61,00|0|0|0|0|1[#]").arg(i + 1) +
                     QStringLiteral("Cognome %1|Nome||Via Roma 1|20100|Milano|MI|%2|021234||m@x.it||||||[#]")
                         .arg(i)
                         .arg(Piva(i)) +
                     articoli.join(QStringLiteral("<#>")) + QStringLiteral("\r\n");
        }
        // The fields are written with a plain bar for legibility and get their real separator, the
        // broken bar, here. Every bar in the text is replaced, so no value may contain one.
        testo.replace(u'|', QChar(0x00A6));
        // Windows-1252 holds the broken bar in a single byte.
        file = io::ToWindows1252(testo);
    }

    // Returns the company to its starting state. INTERNET is cleared too, because the update that
    // publishes an article skips those already marked. The document counters are not reset and
    // simply run on.
    void Pulisci()
    {
        db::Database &main = *dati.Database2;
        db::Transaction t(main);
        for (const char *sql : {"DELETE FROM MAGAZZINO", "DELETE FROM PRIMANOTA", "DELETE FROM FATTURE",
                                "DELETE FROM REGISTRO", "UPDATE ARTICOLI SET INTERNET = NULL"})
            main.ExecSQL(QLatin1String(sql));
        main.ExecSQL(QStringLiteral("DELETE FROM CLIENTI WHERE COD_CLI < ?"), {kPrimoNoto});
        t.Commit();
    }

    // The returned options keep a reference to contatore, so that variable has to outlive them.
    // The counter's name is ignored: all numbers come from one sequence, and from 0 the first is
    // 1.
    outside::OpzioniWeb Opzioni(int &contatore)
    {
        outside::OpzioniWeb o;
        o.modelloImp = QStringLiteral("IMP");
        o.hostDivisa = o.divisa = QStringLiteral("EUR");
        o.magRif = 1;
        o.hostUpload = QDir(cartella.path()).filePath(QStringLiteral("risposta.nvq"));
        o.quando = QDateTime(QDate(2024, 3, 7), QTime(9, 0));
        o.contatore = [&contatore](const QString &) { return ++contatore; };
        return o;
    }
};

// The program's reading and registration of the file.
void Lavorazione(Fixture &f, const outside::OpzioniWeb &o)
{
    outside::LeggiFileOrdini(*f.dati.Database3, f.file, [](double v) { return v; });
    const outside::EsitoWeb esito = outside::ElaboraOrdini(*f.dati.Database2, *f.dati.Database3, o);
    // A run that skipped orders would look fast, so a wrong count stops the benchmark. The count
    // is only right after Pulisci, with no order registered yet.
    if (esito.registrati != Ordini()) throw std::runtime_error("ordini non registrati");
}

// The same rows through statements prepared once, in one transaction of each connection.
void Preparate(Fixture &f, int &contatore)
{
    db::Database &main = *f.dati.Database2;
    db::Database &local = *f.dati.Database3;
    // The same day as the 05/03/2024 in the order texts.
    const QDateTime giorno = QDate(2024, 3, 5).startOfDay();
    {
        db::Transaction staging(local);
        for (const char *tabella : {"EComOrd", "EComCli", "EComDet"})
            local.ExecSQL(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        // The three staging inserts name no columns, so their 16, 18 and 15 values depend on the
        // tables' column order. Each is the order's sequence number followed by the fields of that
        // part of the file.
        QSqlQuery ordine = local.Prepare(QStringLiteral("INSERT INTO EComOrd VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                                        "?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery cliente = local.Prepare(QStringLiteral(
            "INSERT INTO EComCli VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery articolo = local.Prepare(
            QStringLiteral("INSERT INTO EComDet VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < Ordini(); ++i) {
            const int prog = i + 1;
            bench::Exec(ordine, {prog, QString::number(prog), QStringLiteral("05/03/2024"), "3", "Bonifico",
                                 "Corriere", "", "", "0", "", "61,00", "0", "0", "0", "0", "1"});
            bench::Exec(cliente,
                        {prog, QStringLiteral("Cognome %1").arg(i), "Nome", "", "Via Roma 1", "20100",
                         "Milano", "MI", Piva(i), "021234", "", "m@x.it", "", "", "", "", "", ""});
            for (int a = 1; a <= kArticoli; ++a)
                bench::Exec(articolo,
                            {prog, QString::number(a),
                             QStringLiteral("W%1").arg(1 + (i * kArticoli + a) % 200), "Descrizione web",
                             QString::number(a), "0", "0", "0", "12,20", "Nota", "", "3", "", "", ""});
        }
        // Drops the statements before the commit that ends their transaction.
        for (QSqlQuery *q : {&ordine, &cliente, &articolo})
            *q = QSqlQuery();
        staging.Commit();
    }
    db::Transaction scritture(main);
    QSqlQuery perPiva =
        main.Prepare(QStringLiteral("SELECT FIRST 1 COD_CLI FROM CLIENTI WHERE PART_IVA = ?"));
    QSqlQuery perCf = main.Prepare(QStringLiteral("SELECT FIRST 1 COD_CLI FROM CLIENTI WHERE COD_FISC = ?"));
    QSqlQuery nuovo = main.Prepare(QStringLiteral(
        "INSERT INTO CLIENTI (DATA_INS, DIVISA, NOMINATIVO, INDIRIZZO, CAP, CITTA, PART_IVA, ESTREMI) "
        "VALUES (?, 'EUR', ?, 'Via Roma 1', '20100', 'Milano', ?, 'm@x.it') RETURNING COD_CLI"));
    QSqlQuery gia = main.Prepare(QStringLiteral("SELECT FIRST 1 SERIEPRIMA FROM FATTURE WHERE DOCUMENTO "
                                                "= 'IMP' AND SERIE = 'A' AND NUMDOC = ? AND INTERNET = 'S'"));
    QSqlQuery modello =
        main.Prepare(QStringLiteral("SELECT CAUSALE, TIPO, SERIE FROM MODELLI WHERE CODICE = ?"));
    QSqlQuery registro =
        main.Prepare(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, "
                                    "DIVISA, TIPOREG) VALUES (?, ?, ?, 'EUR', 'Documento')"));
    QSqlQuery fattura = main.Prepare(QStringLiteral(
        "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
        "CODICE, "
        "SOGGETTO, INTERNET) VALUES (?, ?, 'IMP', ?, ?, 'A', 'Impegnativo', ?, 'Clienti', 'S')"));
    QSqlQuery nota = main.Prepare(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, "
                                                 "COD_SUB, DESCRIZIONE, SEGNO) VALUES (?, ?, 5, ?, ?, 'D')"));
    QSqlQuery codice = main.Prepare(
        QStringLiteral("SELECT FIRST 1 COD_ART, COD_ALT FROM LISTFOR WHERE ID_FOR = CAST(? AS VARCHAR(60))"));
    QSqlQuery pubblica = main.Prepare(QStringLiteral(
        "UPDATE ARTICOLI SET INTERNET = 'S' WHERE COD_ART = ? AND INTERNET IS DISTINCT FROM 'S'"));
    QSqlQuery dati = main.Prepare(
        QStringLiteral("SELECT A.COD_REP, R.COD_IVA, I.ALI_IVA, A.DESCRIZ FROM ARTICOLI A LEFT JOIN "
                       "REPARTI R ON R.COD_REP "
                       "= A.COD_REP LEFT JOIN IVA I ON I.COD_IVA = R.COD_IVA WHERE A.COD_ART = ?"));
    QSqlQuery riga = main.Prepare(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
        "MAGAZZINO, COD_REP, COD_IVA, NOTE, COLLI, CONFEZIONE, RIGOLIBERO, UNITARIOIE, UNITARIOIC, "
        "IDWEB, "
        "SERIEWEB) VALUES (?, ?, 'EUR', ?, ?, 'IMP', 1, ?, ?, 'Nota', ?, 1, ?, 12.2, 14.884, ?, ?)"));
    for (int i = 0; i < Ordini(); ++i) {
        const int prog = i + 1;
        int codCli = 0;
        bench::Exec(perPiva, {Piva(i)});
        // Even orders stop at this first look-up. Odd ones go on to search by tax code and then
        // insert the buyer.
        if (perPiva.next()) {
            codCli = perPiva.value(0).toInt();
        } else {
            bench::Exec(perCf, {Piva(i)});
            // The result is not used: the search is there for its cost, and the buyer is created
            // either way.
            perCf.next();
            bench::Exec(nuovo, {giorno, QStringLiteral("Cognome %1 Nome").arg(i), Piva(i)});
            // RETURNING hands the new key back as a result row, so it has to be fetched before it
            // can be read.
            nuovo.next();
            codCli = nuovo.value(0).toInt();
        }
        // Read again for each order, although the code is the same and the result is not used, so
        // that this look-up is paid for per order.
        bench::Exec(modello, {QStringLiteral("IMP")});
        modello.next();
        bench::Exec(gia, {prog});
        // After Pulisci no order is registered yet, and each number comes up once per run, so this
        // does not skip any.
        if (gia.next()) continue;
        // An order uses seven numbers: protocol, series and one for each of its five items.
        // Starting from 0, order 0 takes 1 and 2 here and 3 to 7 below, and order 1 begins at 8.
        const int protocollo = ++contatore, serieprima = ++contatore;
        bench::Exec(registro, {protocollo, giorno, giorno});
        bench::Exec(fattura, {protocollo, serieprima, giorno, prog, codCli});
        bench::Exec(nota, {serieprima, protocollo, codCli,
                           QStringLiteral("Ordine Web nr. %1 del 05/03/2024").arg(prog)});
        for (int a = 1; a <= kArticoli; ++a) {
            bench::Exec(codice, {QStringLiteral("W%1").arg(1 + (i * kArticoli + a) % 200)});
            codice.next();
            const int codArt = codice.value(0).toInt(), codAlt = codice.value(1).toInt();
            // The first 40 orders reach all 200 articles (40 × 5). From then on the condition on
            // INTERNET matches no row, and the statement costs only its search.
            bench::Exec(pubblica, {codArt});
            bench::Exec(dati, {codArt});
            dati.next();
            // The quantity and the web line number are both a. The fixed prices in the statement
            // go together: 12.2 plus 22 percent VAT is 14.884.
            bench::Exec(riga, {++contatore, serieprima, codArt, codAlt, dati.value(0), dati.value(1), a,
                               dati.value(3), prog, a});
        }
    }
    // All twelve statements are released before the commit; a statement added above belongs in
    // this list too.
    for (QSqlQuery *q : {&perPiva, &perCf, &nuovo, &gia, &modello, &registro, &fattura, &nota, &codice,
                         &pubblica, &dati, &riga})
        *q = QSqlQuery();
    scritture.Commit();
}

// The two sides interleaved, each on a company cleared of the documents outside the timing.
void OrdiniWeb(benchmark::State &state)
{
    Fixture &f = bench::Shared<Fixture>();
    // Each side has its own counter, so neither one's numbers depend on how the pairs are ordered.
    // Both variables live until TimePairs returns, as the options and the lambdas refer to them.
    int contatoreProgramma = 0, contatorePreparate = 0;
    const outside::OpzioniWeb o = f.Opzioni(contatoreProgramma);
    bench::TimePairs(
        state, "Web orders",
        [&] {
            // Clearing stays outside Misura, so its deletes are not part of the time returned.
            f.Pulisci();
            return bench::Misura([&] { Lavorazione(f, o); });
        },
        [&] {
            f.Pulisci();
            return bench::Misura([&] { Preparate(f, contatorePreparate); });
        },
        1.5);
}

} // namespace

// Registered here at file level, which is why main passes no registration function.
V2K_BENCHMARK(OrdiniWeb).Unit(benchmark::kMillisecond).UseManualTime().Iterations(5);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
