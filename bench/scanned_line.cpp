// A barcode scanned into the document form with automatic totals on: the keyboard-wedge path of
// one line (the code, the article search, LavorazioneArticolo, the post, the totals, the next
// line appended) on a document that already has 500 lines, against the first line of an empty
// document (goal: at most 2 times). The repeat check is on, so the scan also looks for the
// article among the lines. Every dialog and modal window is scripted: one that appears fails the
// run instead of waiting for a user. V2K_BENCH_QUICK=1 runs each once so that CI only exercises
// the code.

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/Bench.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::Quick;

constexpr int kArticoli = 2000;
constexpr int kRighe = 500;

struct Fixture {
    TDati dati;
    // Neither the main window nor a form that keeps lists: closing asks nothing. Left to the
    // end of the program.
    QWidget *owner = new QWidget;
    int prossimo = kRighe + 1;

    Fixture()
    {
        Dati = &dati;
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        main.StartTransaction();
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2, VAISURIGO = 'S'",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Banco', 1, 'N')",
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
                 "'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, INTESTAZIONE, TOTALI, CODA, "
                 "COLONNACOLLI, EMULAZIONETASTIERA) VALUES ('SCN', 'Banco', 'Scontrino', 'VEN', 'S', 'S', "
                 "'S', "
                 "'S', 'S')",
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES "
                 "(:I, 'ART' || :I, 'Articolo ' || :I, 1, 1); "
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) VALUES "
                 "(:I, 1, '', 0, 1.25 + :I, 1.525 + :I, 'EUR'); I = I + 1; END END",
             })
            main.ExecSQL(QString::fromUtf8(sql));
        main.Commit();
        dati.Puntatori->Refresh();
        dati.Database3->ExecSQL(QStringLiteral(
            "UPDATE Preferiti SET Mod_Pref = 'SCN', CalcoloAutomatico = 1, RicercaSupporto = 1"));
        dati.Preferiti->Refresh();
        dati.OpenAllShared();
        bench::RecomputeStatistics(*dati.Database2);
    }

    // A document form on the scanning model with `righe` lines already typed (articles 1..righe)
    // and its totals counted, its next line appended: ready for a scan.
    std::unique_ptr<TFDocumenti> Documento(int righe)
    {
        auto form = std::make_unique<TFDocumenti>(owner);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QCoreApplication::processEvents();
        if (righe > 0) {
            db::Database &local = *dati.Database3;
            local.StartTransaction();
            QSqlQuery riga = local.Prepare(
                QStringLiteral("INSERT INTO \"%1\" (CodiceArticolo, Interno, Descrizione, Colli, Confezione, "
                               "UnitarioIE, UnitarioIC, Cod_Iva, Aliquota, Visualizza, TotaleFIE, TotaleAIE, "
                               "TotaleFIC, TotaleAIC, Rigo, Id_Mag, Escludi) "
                               "VALUES (?, ?, ?, 1, 1, ?, ?, 1, 22, 1, ?, ?, ?, ?, ?, 'VEN', 'N')")
                    .arg(form->Tabelle()->NomeCopia(documents::Copia::Mov)));
            for (int i = 1; i <= righe; ++i) {
                const QVariantList valori{i,
                                          QStringLiteral("ART%1").arg(i),
                                          QStringLiteral("Articolo %1").arg(i),
                                          1.25 + i,
                                          1.525 + i,
                                          1.25 + i,
                                          double(qRound(1.25 + i)),
                                          1.53 + i,
                                          double(qRound(1.525 + i)),
                                          i};
                for (int v = 0; v < valori.size(); ++v)
                    riga.bindValue(v, valori.at(v));
                if (!riga.exec()) throw db::Error(QStringLiteral("righe di prova non scritte"));
            }
            riga.finish();
            local.Commit();
            form->Righe()->Refresh();
            form->CalcolaTotali();
        }
        form->Righe()->Last();
        form->Righe()->Append();
        return form;
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

std::map<int, double> g_medianMs;

// The library keeps only the pointer of an error message: it lives here.
void Fallisce(benchmark::State &state, const QString &motivo)
{
    static std::string messaggio;
    messaggio = motivo.toStdString();
    state.SkipWithError(messaggio.c_str());
}

void Scansione(benchmark::State &state)
{
    Fixture &fixture = Shared();
    const int righe = int(state.range(0));
    std::vector<double> tempi;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TFDocumenti> form = fixture.Documento(righe);
        if (!form->CheckCalcolo->isChecked()) state.SkipWithError("automatic totals are off");
        const QString codice = QStringLiteral("ART%1").arg(fixture.prossimo);
        fixture.prossimo = fixture.prossimo % kArticoli + 1;
        if (fixture.prossimo <= kRighe) fixture.prossimo = kRighe + 1;
        // No dialog and no modal window may wait for a user: the scripts fail the run instead.
        ui::DialogScript dialoghi;
        ui::ModalDriver finestre;
        const int prima = form->Righe()->RecordCount();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        try {
            form->CercaArticolo(codice);
            QCoreApplication::processEvents();
        } catch (const ui::ScriptError &error) {
            Fallisce(state, QString::fromStdString(error.what()));
        }
        tempi.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!dialoghi.Shown().empty())
            Fallisce(state, QStringLiteral("a dialog appeared: ") + dialoghi.Texts().join(QLatin1Char('|')));
        // The scanned line is posted and the next one appended for the next scan.
        if (form->Righe()->RecordCount() < prima + 1) state.SkipWithError("the scan added no line");
        try {
            form->close();
            QCoreApplication::processEvents();
        } catch (const ui::ScriptError &error) {
            Fallisce(state, QString::fromStdString(error.what()));
        }
        form.reset();
        state.ResumeTiming();
    }
    std::sort(tempi.begin(), tempi.end());
    if (!tempi.empty()) g_medianMs[righe] = tempi[tempi.size() / 2];
}

} // namespace

V2K_BENCHMARK(Scansione).Arg(0).Arg(kRighe).Unit(benchmark::kMillisecond).Iterations(15);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_medianMs[0] > 0)
        std::printf(
            "scanned line, median: first line %.1f ms, line 501 %.1f ms (ratio %.2f, goal at most 2)\n",
            g_medianMs[0], g_medianMs[kRighe], g_medianMs[kRighe] / g_medianMs[0]);
    return 0;
}
