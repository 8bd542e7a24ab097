// A METEL 2 list of 100,000 lines into 100,000 articles whose codes are all known (catalogue,
// purchase history and public list on), against prepared QSqlQuery statements doing the same
// look-ups and writes: the main rows in one transaction, the catalogue rows in one of their own
// committed at the end, as the track keeps them (goal: at most 1.5 times). Every run starts from
// an empty catalogue and no sales rows. V2K_BENCH_QUICK=1 shrinks the list so that CI only
// exercises the code.

#include "app/Calcoli.h"
#include "outside/Aggiornamento.h"
#include "outside/LettoreMetel.h"
#include "support/Bench.h"

#include <QDate>
#include <QHash>

namespace {

// Sizes both the article set and the price list, so line i of the file finds article i through its
// code. Changing one without the other would leave lines with no article to update.
int Righe()
{
    return bench::Quick() ? 200 : 100000;
}

// Company, list file and settings shared by both benchmarks through bench::Shared, so what one run
// writes is still there for the next; Pulisci exists for that reason. The temporary folder is a
// member because the list file must last as long as the fixture.
struct Fixture {
    TDati dati;
    QTemporaryDir cartella;
    QString percorso;

    Fixture()
    {
        bench::OpenCompany(dati);
        db::Database &main = *dati.Database2;
        // The rows depend on each other by number: department 1 points to VAT row 1, whose 22 per
        // cent gives the prices with tax. The supplier's ID_CLI, ABB, is the text that opens the
        // lines of the list.
        bench::ExecAll(
            main, {"INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva', 22)",
                   "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'R', 'Reparto', 1)",
                   "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                   "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (1, 'ABB', 'F', 5)"});
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (:I, 'A' || :I, 'Art', 1); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA) "
                "VALUES (:I, :I, 1, 'C' || :I, '<Standard>', 10, 'EUR'); I = I + 1; END END")
                .arg(Righe()));
        // The settings go through the open dataset instead of SQL, so the values set between Edit
        // and Post are in the record that dati holds when the import starts.
        db::Dataset &punt = *dati.Puntatori;
        punt.Edit();
        for (const char *flag : {"IMPORTARTICOLI", "REGISTROACQUISTO", "AGGIORNALISTINO", "COLLEGALISTINI"})
            punt.FieldByName(QLatin1String(flag)).SetValue(QStringLiteral("S"));
        punt.FieldByName(QStringLiteral("GESTIONEAVANZATALISTINI")).SetValue(QStringLiteral("N"));
        punt.FieldByName(QStringLiteral("DIVISA")).SetValue(QStringLiteral("EUR"));
        // Sales list 1 is the one that Preparate looks up and writes in LISTCLI. The two must stay
        // the same, or the benchmarks would work on different rows.
        punt.FieldByName(QStringLiteral("LISTINOPUBBLICO")).SetValue(1);
        punt.FieldByName(QStringLiteral("DECIMALIPREZZO")).SetValue(2);
        punt.Post();
        // Run after the bulk inserts, because Firebird does not refresh index selectivity as rows
        // arrive and the plans would rest on figures taken from empty tables.
        bench::RecomputeStatistics(main);

        percorso = cartella.filePath(QStringLiteral("listino.txt"));
        QFile file(percorso);
        file.open(QIODevice::WriteOnly);
        file.write("LISTINO METEL       ABB20260601\r\n");
        for (int i = 1; i <= Righe(); ++i) {
            // A new line of 125 blanks for each article, so a shorter code or description leaves
            // no characters of the previous line behind.
            QByteArray linea(125, ' ');
            // Columns count from 1, as in a record layout, hence the minus one. The replaced
            // length equals the length of the text, so the later fields keep their place: metti(4,
            // "C12") fills columns 4 to 6.
            auto metti = [&linea](int colonna, const QByteArray &testo) {
                linea.replace(colonna - 1, testo.size(), testo);
            };
            metti(1, "ABB");
            metti(4, "C" + QByteArray::number(i));
            metti(20, "0000000000000");
            metti(33, "Interruttore " + QByteArray::number(i));
            metti(86, "00001");
            metti(98, QByteArray::number(1000 + i % 5000).rightJustified(11, '0'));
            metti(109, QByteArray::number(2000 + i % 5000).rightJustified(11, '0'));
            file.write(linea + "\r\n");
        }
    }

    // Takes away the rows that a run inserts, so that the next one goes through the insert
    // branches again instead of the cheaper updates. ARTICOLI and LISTFOR are left as they are,
    // since a run updates their rows in place and adds none.
    void Pulisci()
    {
        dati.Database4->ExecSQL(QStringLiteral("DELETE FROM PRODOTTI"));
        dati.Database4->ExecSQL(QStringLiteral("DELETE FROM VARIAZIONI"));
        dati.Database2->ExecSQL(QStringLiteral("DELETE FROM LISTCLI"));
    }
};

void Traccia(benchmark::State &state)
{
    Fixture &f = bench::Shared<Fixture>();
    outside::OpzioniImporta o;
    o.percorso = f.percorso;
    o.tracciato = QStringLiteral("Metel 2.0");
    o.divisa = QStringLiteral("EUR");
    outside::Interazione nessuna;
    for (auto _ : state) {
        // The clean-up is kept out of the measured time; Preparate does the same, so both times
        // cover the import alone.
        state.PauseTiming();
        f.Pulisci();
        state.ResumeTiming();
        // An import that stops early would look fast, so it is reported as an error instead of a
        // plain time.
        if (outside::FormatoMetel(2, o, nessuna) != outside::Esito::Completato)
            state.SkipWithError("interrotto");
    }
}

// The same reads and writes through statements prepared once.
void Preparate(benchmark::State &state)
{
    // Stands for the least work the import could do: one pass over the file with the statements
    // prepared once for the whole run. A change in what the import reads or writes has to be
    // repeated here, or the ratio loses its meaning.
    Fixture &f = bench::Shared<Fixture>();
    db::Database &main = *f.dati.Database2;
    db::Database &catalogo = *f.dati.Database4;
    // Same rate and decimals as the EUR row in DIVISE. It is passed as both source and target
    // currency below, so no exchange rate comes between the figures.
    const app::Divisa euro{QStringLiteral("EUR"), 1, 2};
    const QString formato = app::EditMask(2);
    // Taken once, because the date is part of the key of VARIAZIONI: a run that passes midnight
    // still writes under a single day.
    const QDate oggi = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        f.Pulisci();
        state.ResumeTiming();
        // The transactions are opened after the timer resumes, so the preparation of the
        // statements and the two commits count in the result.
        db::Transaction scritture(main);
        db::Transaction scrittureCatalogo(catalogo);
        // The 14 parameters follow the same order as in the INSERT below, with the two key columns
        // last, so one list of values serves both. A column added to one statement must go to the
        // same position in the other.
        QSqlQuery prodotto =
            catalogo.Prepare(QStringLiteral("UPDATE PRODOTTI SET EAN = ?, FORNITORE = ?, DESCRIZIONE = ?, "
                                            "DESC_INTERNA = ?, EDITORE = ?, LIBRO = ?, "
                                            "PREZZO = 0, SC1LIST = 0, SC2LIST = 0, SC1OFF = 0, SC2OFF = 0, "
                                            "SC1ACQ = 0, SC2ACQ = 0, OFFERTA = 0, "
                                            "TECNICO = 0, PUBBLICO = ?, LISTINO = ?, LOTTOMIN = ?, "
                                            "CONFEZIONE = ?, DIVISA = ?, ULT_VAR = ? WHERE "
                                            "CODICE = ? AND IDVENDOR = ?"));
        QSqlQuery nuovoProdotto =
            catalogo.Prepare(QStringLiteral("INSERT INTO PRODOTTI (EAN, FORNITORE, DESCRIZIONE, "
                                            "DESC_INTERNA, EDITORE, LIBRO, PREZZO, SC1LIST, "
                                            "SC2LIST, SC1OFF, SC2OFF, SC1ACQ, SC2ACQ, OFFERTA, TECNICO, "
                                            "PUBBLICO, LISTINO, LOTTOMIN, CONFEZIONE, "
                                            "DIVISA, ULT_VAR, CODICE, IDVENDOR) VALUES (?, ?, ?, ?, ?, ?, 0, "
                                            "0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, "
                                            "?, ?, ?)"));
        // The key is code, vendor and validity date, so a second import on the same day rewrites
        // the purchase price of that day, while a later day adds a row to the history.
        QSqlQuery variazione =
            catalogo.Prepare(QStringLiteral("UPDATE VARIAZIONI SET FORNITORE = 0, ACQUISTO = ?, DIVISA = ?, "
                                            "NOMEFILE = ? WHERE CODICE = ? AND "
                                            "IDVENDOR = ? AND DATAVALIDITA = ?"));
        QSqlQuery nuovaVariazione =
            catalogo.Prepare(QStringLiteral("INSERT INTO VARIAZIONI (FORNITORE, ACQUISTO, DIVISA, NOMEFILE, "
                                            "CODICE, IDVENDOR, DATAVALIDITA) VALUES "
                                            "(0, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery codice = main.Prepare(QStringLiteral(
            "SELECT FIRST 1 COD_ALT, COD_ART, PREZZOIE, DIVISA FROM LISTFOR WHERE ID_FOR = ? AND COD_FOR = ? "
            "ORDER BY COD_ALT"));
        QSqlQuery articolo =
            main.Prepare(QStringLiteral("SELECT COD_REP, BLINDATO FROM ARTICOLI WHERE COD_ART = ?"));
        QSqlQuery iva = main.Prepare(QStringLiteral(
            "SELECT ALI_IVA FROM IVA WHERE COD_IVA = (SELECT COD_IVA FROM REPARTI WHERE COD_REP = ?)"));
        QSqlQuery aggiornaArticolo = main.Prepare(QStringLiteral(
            "UPDATE ARTICOLI SET DESCRIZ = ?, CONFEZIONE = ?, ULT_VAR = ?, COD_EDI = '' WHERE COD_ART = ?"));
        QSqlQuery aggiornaCodice =
            main.Prepare(QStringLiteral("UPDATE LISTFOR SET LOTTOMIN = ?, PREZZOIE = ?, PREZZOIC = ?, "
                                        "SCONTO1 = 0, SCONTO2 = 0, DIVISA = ?, "
                                        "ULTVAR = ? WHERE COD_ALT = ?"));
        // Takes the first row of the article in that list that has no period, with a NULL period
        // counted as 0. The next statement is the narrower fallback, tied to the ID_FOR and
        // COD_PER that a new row receives.
        QSqlQuery vendita = main.Prepare(QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART "
                                                        "= ? AND LISTINO = ? AND COALESCE(COD_PER, 0) = 0 "
                                                        "ORDER BY ID_FOR, COD_PER"));
        QSqlQuery chiave = main.Prepare(QStringLiteral("SELECT CATALOGO FROM LISTCLI WHERE COD_ART = ? AND "
                                                       "LISTINO = ? AND ID_FOR = '' AND COD_PER = 0"));
        // Its first seven parameters match those of the INSERT below; the row number CATALOGO
        // comes last, so it can be appended to the common list of prices.
        QSqlQuery aggiornaVendita =
            main.Prepare(QStringLiteral("UPDATE LISTCLI SET COD_ART = ?, COD_ALT = ?, LISTINO = ?, ULTVAR = "
                                        "?, PREZZOIE = ?, PREZZOIC = ?, "
                                        "DIVISA = ? WHERE CATALOGO = ?"));
        QSqlQuery nuovaVendita =
            main.Prepare(QStringLiteral("INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ULTVAR, PREZZOIE, "
                                        "PREZZOIC, DIVISA, ID_FOR, COD_PER, "
                                        "NXM, SCONTO1, SCONTO2, QNTOMAGGIO, VALOREIC, VALOREIE, TABELLA) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, '', 0, 1, "
                                        "0, 0, 0, 0, 0, 0)"));
        // Rates already read, by department. The articles of the fixture share department 1, so
        // the VAT query runs once in a whole pass.
        QHash<int, double> aliquote;
        outside::LettoreMetel file(f.percorso, 2);
        outside::RigaMetel riga;
        while (file.Avanti(riga)) {
            // The amounts are divided by 10,000 before rounding, so 15000 becomes 1.5. p is the
            // purchase price and q the public one.
            const double p = app::Cambia2(double(riga.acquisto) / 10000.0, euro, euro, formato);
            const double q = app::Cambia2(double(riga.pubblico) / 10000.0, euro, euro, formato);
            const QVariantList valori{riga.ean,
                                      1,
                                      riga.descrizione,
                                      riga.chiave,
                                      QString(),
                                      QStringLiteral("N"),
                                      q,
                                      p,
                                      double(riga.quantita),
                                      double(riga.quantita),
                                      QStringLiteral("EUR"),
                                      oggi,
                                      riga.codice,
                                      QStringLiteral("ABB")};
            bench::Exec(prodotto, valori);
            // The insert follows when the update touched no row. After Pulisci the catalogue is
            // empty and the codes in the list differ, so each line pays for both statements.
            if (prodotto.numRowsAffected() == 0) bench::Exec(nuovoProdotto, valori);
            const QVariantList storia{p,           QStringLiteral("EUR"), QStringLiteral("ABB"),
                                      riga.codice, QStringLiteral("ABB"), oggi};
            bench::Exec(variazione, storia);
            if (variazione.numRowsAffected() == 0) bench::Exec(nuovaVariazione, storia);

            bench::Exec(codice, {riga.codice, 1});
            // A line with an unknown code has already reached the catalogue and stops here, with
            // no article to update. The fixture gives a code to each line, so the full path is the
            // one measured.
            if (!codice.next()) continue;
            const int codAlt = codice.value(0).toInt();
            const int codArt = codice.value(1).toInt();
            // The values are read before finish, which closes the result; after it the query would
            // return nothing.
            codice.finish();
            bench::Exec(articolo, {codArt});
            if (!articolo.next()) continue;
            const int codRep = articolo.value(0).toInt();
            articolo.finish();
            if (!aliquote.contains(codRep)) {
                bench::Exec(iva, {codRep});
                // A department without a rate is stored as 0, so it is not asked for again and its
                // price with tax equals the price without.
                aliquote.insert(codRep, iva.next() ? iva.value(0).toDouble() : 0);
                iva.finish();
            }
            const double aliquota = aliquote.value(codRep);
            // A quantity of 0 becomes a package of 1 on the article and its code, while the
            // catalogue row keeps the quantity as read.
            const double confezione = riga.quantita == 0 ? 1 : riga.quantita;
            bench::Exec(aggiornaArticolo, {riga.descrizione, confezione, oggi, codArt});
            bench::Exec(aggiornaCodice,
                        {confezione, p, p * (aliquota + 100) / 100, QStringLiteral("EUR"), oggi, codAlt});
            // Stays null until one of the two look-ups finds a sales row, and null is what selects
            // the insert below.
            QVariant catalogoRiga;
            bench::Exec(vendita, {codArt, 1});
            if (vendita.next()) catalogoRiga = vendita.value(0);
            vendita.finish();
            if (catalogoRiga.isNull()) {
                bench::Exec(chiave, {codArt, 1});
                if (chiave.next()) catalogoRiga = chiave.value(0);
                chiave.finish();
            }
            const QVariantList prezzo{
                codArt, codAlt, 1, oggi, q, q * (aliquota + 100) / 100, QStringLiteral("EUR")};
            if (catalogoRiga.isNull())
                bench::Exec(nuovaVendita, prezzo);
            else
                bench::Exec(aggiornaVendita, prezzo + QVariantList{catalogoRiga});
        }
        // The catalogue statements are released before their transaction ends, so none is still
        // open at the commit. The statements on the main database follow in the same way before
        // theirs.
        for (QSqlQuery *q : {&prodotto, &nuovoProdotto, &variazione, &nuovaVariazione})
            *q = QSqlQuery();
        scrittureCatalogo.Commit();
        for (QSqlQuery *q : {&codice, &articolo, &iva, &aggiornaArticolo, &aggiornaCodice, &vendita, &chiave,
                             &aggiornaVendita, &nuovaVendita})
            *q = QSqlQuery();
        scritture.Commit();
    }
}

} // namespace

V2K_BENCHMARK(Traccia).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(Preparate).Unit(benchmark::kMillisecond).Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // QApplication needs a platform plugin, and offscreen lets the run start without a display. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two names must be those of the registered functions, since the reporter finds their
    // times by name. The exit code does not depend on the ratio.
    reporter.PrintRatio("METEL import", "Traccia", "Preparate", 1.5);
    benchmark::Shutdown();
    return 0;
}
