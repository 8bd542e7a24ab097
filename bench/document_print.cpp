// Printing a 500-line invoice to PDF through the print manager's document buffer and the A4
// portrait layout (buffer opened on the working tables, calculated fields, layout prepared,
// pages exported), against the engine rendering the same layout from a plain table whose values
// were computed beforehand (goal: at most 1.5 times).
// V2K_BENCH_QUICK=1 prints 20 lines so that CI only exercises the code.
#include "app/Dati.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"
#include "support/Bench.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::Quick;

int Lines()
{
    return Quick() ? 20 : 500;
}

// Member order matters on teardown: C++ destroys members in reverse, so the working tables go
// before the TDati whose Database3 they were built on.
struct Fixture {
    TDati dati;
    std::unique_ptr<documents::TabelleDocumento> tabelle;
    QTemporaryDir output;

    Fixture()
    {
        // The global is set before the first call on the instance, so any code reached from here
        // on that goes through Dati finds this object.
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2, DECIMALIPREZZO = 2, USER_NAME = 'Ditta'",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (1, 'Rossi')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, STAMPACONTEGGI, STAMPAPREZZI, CODA, SCADENZE) "
                 "VALUES ('FAT', 'Fattura', 'S', 'S', 'S', 'S')",
             })
            dati.Database2->ExecSQL(QString::fromUtf8(sql));
        // Puntatori was opened before the UPDATE above, which went straight to the database and
        // not through the dataset, so the row is read again here.
        dati.Puntatori->Refresh();
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(dati.Divise), static_cast<db::Dataset *>(dati.Depositi),
              static_cast<db::Dataset *>(dati.Clienti)})
            TDati::OpenShared(shared);
        printing::RegisterReports();

        tabelle = std::make_unique<documents::TabelleDocumento>(dati.Database3);
        tabelle->CreaTabelle(1);
        db::Database &local = *dati.Database3;
        local.StartTransaction();
        // The header totals are fixed figures that agree with the VAT rows below, not with the
        // lines: 500 at 22% gives 110 and 500 at 10% gives 50, hence Imposta 160 and Totale 1160.
        local.ExecSQL(
            QStringLiteral("INSERT INTO %1 (Documento, Tipo, Numero, Data, Divisa, Codice, Lordo, "
                           "Imponibile, Imposta, Totale) VALUES ('FAT', 'Fattura', 1, '2026-03-02', "
                           "'EUR', 1, 1000, 1000, 160, 1160)")
                .arg(tabelle->NomeCopia(documents::Copia::Int)));
        const QString righe = tabelle->NomeCopia(documents::Copia::Mov);
        // Code and rate must stay paired as in the IVA rows above. For i = 1 the line gets code 2
        // and rate 10, for i = 2 code 1 and rate 22. UnitarioIC is simply UnitarioIE plus 2.2, not
        // a price derived from the rate.
        for (int i = 1; i <= Lines(); ++i)
            local.ExecSQL(
                QStringLiteral("INSERT INTO %1 (CodiceArticolo, Interno, Descrizione, Colli, Confezione, "
                               "UnitarioIE, UnitarioIC, Sc1, Sc2, Cod_Iva, Aliquota, Visualizza, Rigo) "
                               "VALUES (0, ?, ?, 2, 6, ?, ?, 10, 5, ?, ?, 1, ?)")
                    .arg(righe),
                {QStringLiteral("ART%1").arg(i), QStringLiteral("Articolo numero %1").arg(i), 10.0 + i,
                 12.2 + i, i % 2 + 1, i % 2 ? 10 : 22, i});
        local.ExecSQL(QStringLiteral("INSERT INTO %1 (Cod_Iva, Imponibile) VALUES (1, 500), (2, 500)")
                          .arg(tabelle->NomeCopia(documents::Copia::Iva)));
        local.Commit();
        bench::RecomputeStatistics(*dati.Database2);
    }

    // The list holds bare table names, so position is all that tells one copy from another; keep
    // the order. The constructor puts rows only in Int, Mov and Iva, and the other three stay as
    // CreaTabelle left them.
    QStringList Copie() const
    {
        using documents::Copia;
        QStringList nomi;
        for (Copia copia : {Copia::Int, Copia::Mov, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Det})
            nomi << tabelle->NomeCopia(copia);
        return nomi;
    }

    // Hands the caller a dialog whose buffer is already open on the working tables, with the
    // layout code set. Inizializzazione is left to the caller, which lets each benchmark decide
    // whether that step falls inside its timed loop.
    std::unique_ptr<TQRDialog> Dialogo()
    {
        auto dialogo = std::make_unique<TQRDialog>(nullptr);
        dialogo->IntestatarioDocumento = QStringLiteral("Rossi");
        dialogo->SoggettoDocumento = QStringLiteral("Clienti");
        dialogo->Buffer().Punta(Copie());
        dialogo->Buffer().Apri();
        dialogo->CodiceReport = 63;
        return dialogo;
    }
};

// The fixture is built on the first call and kept for the whole process, so both benchmarks print
// the same rows. It needs the application object and the environment set up in main.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The whole print: the manager with its buffer, the layout, the pages, the PDF.
void DocumentToPdf(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const QString pdf = fixture.output.filePath(QStringLiteral("buffer.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // A new dialog per iteration puts opening the buffer, computing the fields and preparing
        // the layout inside the measured time, along with destroying them at the end of the pass.
        auto dialogo = fixture.Dialogo();
        dialogo->Inizializzazione();
        const rep::PreparedReport prepared = rep::Prepare(*dialogo->Job().report);
        rep::ExportPdf(prepared, pdf);
        pages = prepared.PageCount();
    }
    state.counters["pages"] = pages;
}

// The same layout over a plain table of the lines' values, computed before the timing.
void PlainTableToPdf(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const QString pdf = fixture.output.filePath(QStringLiteral("plain.pdf"));
    // The report and Table2 below are references to objects reached through this dialog, so it has
    // to stay alive until the timed loop is over.
    auto dialogo = fixture.Dialogo();
    dialogo->Inizializzazione();
    rep::Report &report = *dialogo->Job().report;
    db::Table &righe = *dialogo->Buffer().Table2;
    rep::TableSource table;
    // Values are read through the fields once, here, so whatever work a calculated field needs is
    // paid before timing starts and the loop below sees plain variants.
    for (righe.First(); !righe.Eof(); righe.Next()) {
        QVariantMap row;
        for (int i = 0; i < righe.FieldCount(); ++i)
            row.insert(righe.FieldAt(i).FieldName(), righe.FieldAt(i).Value());
        table.AddRow(row);
    }
    // A copied value does not bring its display format along. Without this the plain table would
    // have the numbers but not the formatting, and the two sides would no longer render the same
    // text.
    for (int i = 0; i < righe.FieldCount(); ++i)
        if (!righe.FieldAt(i).DisplayFormat().isEmpty())
            table.SetDisplayFormat(righe.FieldAt(i).FieldName(), righe.FieldAt(i).DisplayFormat());
    // The copy loop ran the dataset to its end, so it is put back on its first row before the
    // report is used.
    righe.First();
    // The report gets the address of a local object; the table must not go out of scope before the
    // last Prepare.
    report.Rebind(report.Source(), &table);
    int pages = 0;
    for (auto _ : state) {
        const rep::PreparedReport prepared = rep::Prepare(report);
        rep::ExportPdf(prepared, pdf);
        pages = prepared.PageCount();
    }
    state.counters["pages"] = pages;
}

V2K_BENCHMARK(PlainTableToPdf).Unit(benchmark::kMillisecond).Iterations(3);
V2K_BENCHMARK(DocumentToPdf).Unit(benchmark::kMillisecond).Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value already set by the caller is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Qt resolves its per-user data directory from this variable on Linux, so the run writes under
    // a temporary directory and not in the user's own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    // Builds the fixture now, after the application name is set and before any benchmark is
    // entered.
    Shared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
