// A barcode scanned into the document form with automatic totals on: the keyboard-wedge path of
// one line (the code, the article search, LavorazioneArticolo, the post, the totals, the next
// line appended) on a document that already has 500 lines, against the first line of an empty
// document (goal: at most 2 times). The repeat check is on, so the scan also looks for the
// article among the lines. Every dialog and modal window is scripted: one that appears fails the
// run instead of waiting for a user. The two run in interleaved pairs, the ratio being the median
// of the pairs'. V2K_BENCH_QUICK=1 runs two pairs so that CI only exercises the code.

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
        bench::Connect(dati);
        dati.OpenPuntatori();
        dati.OpenPreferiti();
        db::Database &main = *dati.Database2;
        main.StartTransaction();
        for (const char *sql : {
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2, VAISURIGO = 'S'",
                 "UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', "
                 "1, 2) MATCHING (DIV)",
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

// One scan into a document of `righe` lines, prepared and closed outside the measure. A dialog
// or a modal window that appears, or a scan that adds no line, ends the run.
bench::Costo Scansione(Fixture &fixture, int righe)
{
    std::unique_ptr<TFDocumenti> form = fixture.Documento(righe);
    // The repaint and relayout of the lines the fixture wrote are its own, not the scan's: they are
    // handled before the clock starts, until none is left.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10000);
    if (!form->CheckCalcolo->isChecked()) throw std::runtime_error("automatic totals are off");
    const QString codice = QStringLiteral("ART%1").arg(fixture.prossimo);
    fixture.prossimo = fixture.prossimo % kArticoli + 1;
    if (fixture.prossimo <= kRighe) fixture.prossimo = kRighe + 1;
    // No dialog and no modal window may wait for a user: the scripts fail the run instead.
    ui::DialogScript dialoghi;
    ui::ModalDriver finestre;
    const int prima = form->Righe()->RecordCount();
    const bench::Costo costo = bench::Misura([&] {
        form->CercaArticolo(codice);
        QCoreApplication::processEvents();
    });
    if (!dialoghi.Shown().empty())
        throw std::runtime_error(
            QString(QStringLiteral("a dialog appeared: ") + dialoghi.Texts().join(QLatin1Char('|')))
                .toStdString());
    // The scanned line is posted and the next one appended for the next scan.
    if (form->Righe()->RecordCount() < prima + 1) throw std::runtime_error("the scan added no line");
    form->close();
    QCoreApplication::processEvents();
    return costo;
}

// A scan on the long document against one on the empty document, interleaved.
void ScansioneRiga(benchmark::State &state)
{
    Fixture &fixture = Shared();
    bench::TimePairs(
        state, "Scanned line 501 against the first line", [&] { return Scansione(fixture, kRighe); },
        [&] { return Scansione(fixture, 0); }, 2.0);
}

} // namespace

V2K_BENCHMARK(ScansioneRiga).Unit(benchmark::kMillisecond).UseManualTime().Iterations(15);

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Gui);
}
