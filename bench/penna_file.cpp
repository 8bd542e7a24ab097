// Reading a barcode-reader file into a document (documents::LettorePenna::RecuperaFile): a file
// of 200 and one of 2,000 scans of 50 articles, each scan priced and merged into its article's
// line. The merge finds the line through an index, so the cost per scan must stay flat (goal:
// the 2,000-line file at most 1.5x the cost per line of the 200-line one). V2K_BENCH_QUICK=1
// runs each once so that CI only exercises the code.

#include "app/Dati.h"
#include "documents/Penna.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Prices barcode scans into document lines and times just the reading of a file. The company
// database and the scan files are built once, on first use, and shared by both sizes; the
// document's working tables are created anew for each pass, so no pass merges into the lines of an
// earlier one. After each read the line count is compared with the number of distinct articles,
// and a mismatch marks the run as failed.
constexpr int kArticoli = 50;

using bench::Quick;

// Gives the same code for the same article wherever it is called, so the codes stored in LISTFOR
// match those written to the files. Article 7 gives the twelve digits 800000000007; EanDigit
// receives them with a 0 in the thirteenth place, and its result is then appended to the twelve.
QString Ean(int articolo)
{
    const QString dodici = QStringLiteral("800%1").arg(articolo, 9, 10, QLatin1Char('0'));
    return dodici + QString::number(TDati::EanDigit(dodici + QStringLiteral("0")));
}

struct Fixture {
    TDati dati;
    QTemporaryDir cartella;
    // Paths keyed by the number of lines in the file, which is also the benchmark's argument.
    QHash<int, QString> file;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        // The order matters to the reader of the data: the articles below name department 1, which
        // in turn names VAT code 1.
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        main.StartTransaction();
        for (int a = 1; a <= kArticoli; ++a) {
            main.ExecSQL(
                QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) "
                               "VALUES (?, ?, ?, 1, 6)"),
                {a, QStringLiteral("A%1").arg(a), QStringLiteral("Articolo %1").arg(a)});
            main.ExecSQL(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) "
                                        "VALUES (?, ?, 0, ?, 'EAN')"),
                         {a, a, Ean(a)});
            // Net and gross price at 22% VAT: article 4 costs 5.00 net and 6.10 gross.
            main.ExecSQL(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, "
                                        "PREZZOIC, DIVISA) VALUES (?, 1, 0, 0, ?, ?, 'EUR')"),
                         {a, 1.0 + a, (1.0 + a) * 1.22});
        }
        main.Commit();
        // Puntatori was opened before the UPDATE above changed its currency and decimals through
        // plain SQL, so it is read again.
        dati.Puntatori->Refresh();
        // The 20-line file serves the quick run, the 2,000-line one the full run, and the 200-line
        // one both.
        for (int righe : {20, 200, 2000}) {
            const QString percorso = QDir(cartella.path()).filePath(QStringLiteral("penna%1.txt").arg(righe));
            QFile f(percorso);
            f.open(QIODevice::WriteOnly);
            // Articles come round every 50 lines and the number after the code every 3,
            // right-aligned in five characters. Line i = 52 holds article 3 with the number 2. As
            // 50 is not a multiple of 3, an article's number changes from one round to the next.
            for (int i = 0; i < righe; ++i)
                f.write((Ean(i % kArticoli + 1) + QStringLiteral("%1\r\n").arg(i % 3 + 1, 5)).toLatin1());
            file.insert(righe, percorso);
        }
        bench::RecomputeStatistics(*dati.Database2);
    }
};

// Built at the first call, which RecuperaFile makes before its timed loop and after main has set
// the data folder.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void RecuperaFile(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    int numero = 0;
    for (auto _ : state) {
        state.PauseTiming();
        documents::TabelleDocumento tabelle(fixture.dati.Database3);
        // The number grows with each pass, so each set of working tables gets one of its own
        // within a run.
        tabelle.CreaTabelle(++numero);
        tabelle.ApriDocumento(false);
        documents::RigheDocumento regole(tabelle);
        regole.opzioni.aliquotaStandard = 1;
        documents::Prezzi prezzi(tabelle, *fixture.dati.Database2);
        prezzi.documento.arkRif = QStringLiteral("Clienti");
        prezzi.documento.data = QDate::currentDate();
        prezzi.documento.divisa = QStringLiteral("EUR");
        prezzi.documento.modello = QStringLiteral("FAT");
        prezzi.documento.formatoPrezzo = QStringLiteral("0.0000");
        documents::RigheDaFile file(tabelle, regole, prezzi, *fixture.dati.Database2);
        documents::LettorePenna lettore(file, documents::TracciatoPenna{});
        state.ResumeTiming();
        lettore.RecuperaFile(fixture.file.value(righe));
        state.PauseTiming();
        // The 200-line file must leave 50 lines, one per article; the 20-line file never repeats
        // an article and must leave 20.
        if (tabelle.Mov->RecordCount() != std::min(righe, kArticoli)) state.SkipWithError("lines not merged");
        tabelle.Chiudi(false);
        state.ResumeTiming();
    }
    // Counting file lines as items gives a rate per line, which can be compared between the two
    // sizes.
    state.SetItemsProcessed(state.iterations() * righe);
}

} // namespace

// CI's quick run reads a 20- and a 200-line file: it exercises the code, the figures come from
// the full run.
V2K_BENCHMARK(RecuperaFile)
    .Arg(Quick() ? 20 : 200)
    .Arg(Quick() ? 200 : 2000)
    .Unit(benchmark::kMillisecond)
    .Iterations(3);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the fixture opens its databases, so that Qt's data location falls inside the
    // temporary folder and not in the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
