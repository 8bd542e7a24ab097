// A 40-line analytic receipt to the serial till (io::CassaSeriale through pos::InviaSeriale) with
// Timeout 90, against a bare QSerialPort loop writing the same bytes with QThread::msleep pauses
// of the same total. The receipt's pause waits on the port (poll) on a fixed schedule, woken every
// 40 steps to tell those passed; the goal is at most 1.5 times the bare loop, timer granularity
// included, in wall time and in the process's CPU time. Both write to one end of a socat
// pseudo-terminal pair whose other end is drained by `cat`.
// The two run in interleaved pairs and the medians of the pairs' ratios are printed.
// V2K_BENCH_QUICK=1 sends 4 lines with Timeout 1, twice, so that CI only exercises the code.

#include "platform/db/Alias.h"
#include "pos/EmissioneScontrino.h"
#include "pos/Scontrino.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

using bench::Quick;

struct Coppia {
    QTemporaryDir cartella;
    QProcess socat;
    QProcess lettore;

    QString A() const { return cartella.filePath(QStringLiteral("ttyA")); }
    QString B() const { return cartella.filePath(QStringLiteral("ttyB")); }

    bool Avvia()
    {
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + A(),
                                              QStringLiteral("pty,raw,echo=0,link=") + B()});
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !(QFileInfo::exists(A()) && QFileInfo::exists(B())))
            QThread::msleep(10);
        if (!QFileInfo::exists(B())) return false;
        lettore.start(QStringLiteral("cat"), {B()});
        lettore.setStandardOutputFile(QProcess::nullDevice());
        return lettore.waitForStarted();
    }
    ~Coppia()
    {
        for (QProcess *p : {&lettore, &socat}) {
            p->kill();
            p->waitForFinished();
        }
    }
};

Coppia *g_coppia = nullptr;

int Righe()
{
    return Quick() ? 4 : 40;
}
int Timeout()
{
    return Quick() ? 1 : 90;
}

QList<QByteArray> Scontrino()
{
    pos::DocumentoScontrino doc;
    doc.documento = QStringLiteral("FT");
    doc.numero = 1;
    // 38 sales, the transaction and the closing: 40 lines.
    for (int i = 0; i < Righe() - 2; ++i)
        doc.righe << pos::RigaDocumento{1, 1, 1.5 + i, 1.5 + i, 0, {}, QStringLiteral("Articolo %1").arg(i),
                                        1};
    pos::OpzioniScontrino opzioni;
    opzioni.idScontrino = true;
    return pos::RigheIbm(doc, opzioni, true, true);
}

// The receipt through the program's sending.
void Ricevuta(const QList<QByteArray> &righe, int &passi)
{
    pos::ImpostazioniCassa impostazioni;
    impostazioni.porta = 1;
    impostazioni.baud = 9600;
    impostazioni.timeout = Timeout();
    pos::Invio invio;
    invio.avanzamento = [&passi](int) { ++passi; };
    if (!pos::InviaSeriale(impostazioni, righe, invio)) throw std::runtime_error("port not opened");
}

// The same bytes through a bare port loop with pauses of the same length.
void CicloNudo(const QList<QByteArray> &righe)
{
    QSerialPort porta(g_coppia->A());
    if (!porta.open(QIODevice::ReadWrite)) throw std::runtime_error("port not opened");
    porta.setBaudRate(9600);
    for (const QByteArray &riga : righe) {
        porta.write(riga);
        while (porta.bytesToWrite() > 0)
            porta.waitForBytesWritten(2000);
        QThread::msleep(Timeout() + 1);
    }
    porta.close();
}

// The two interleaved: wall and CPU time each against its goal.
void RicevutaSeriale(benchmark::State &state)
{
    if (!g_coppia) {
        state.SkipWithError("socat is not available");
        return;
    }
    const QList<QByteArray> righe = Scontrino();
    int passi = 0;
    bench::TimePairs(
        state, "Serial receipt", [&] { return bench::Misura([&] { Ricevuta(righe, passi); }); },
        [&] { return bench::Misura([&] { CicloNudo(righe); }); }, 1.5, 1.5);
    state.counters["passi"] = double(passi) / double(state.iterations());
}

} // namespace

V2K_BENCHMARK(RicevutaSeriale).Unit(benchmark::kMillisecond).UseManualTime().Iterations(7);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    Coppia coppia;
    if (coppia.Avvia()) {
        g_coppia = &coppia;
        QDir().mkpath(db::DataFolder());
        QFile mappa(QDir(db::DataFolder()).filePath(QStringLiteral("serialports.json")));
        if (mappa.open(QIODevice::WriteOnly))
            mappa.write(QStringLiteral("{\"1\": \"%1\"}").arg(coppia.A()).toUtf8());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
