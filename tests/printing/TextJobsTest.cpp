// The text-mode document codes through the print manager: model 2 as a raw job on the default
// CUPS printer (the private scheduler of scripts/test), the receipt on a serial port (a
// pseudo-terminal pair), and their failures.
#include "DocumentFixture.h"

#include "platform/report/Error.h"
#include "printing/RDialog.h"
#include "printing/TextJobs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <gtest/gtest.h>

namespace printtest {
namespace {

// Documento must run before Pronto, which initialises the print job from the document stored
// there.
class TextJobsTest : public DocumentoTest {
protected:
    // The amounts agree with each other: 2 x 6 = 12 pieces at 10.00 make 120.00, less 10% is
    // 108.00, less 5% is 102.60; 20% tax on that is 20.52 and the total 123.12.
    void Documento()
    {
        Modello(QStringLiteral("M2"), {{"DESCRIZIONE", "Fattura"}});
        Testata({{"Documento", "M2"},
                 {"Tipo", "Fattura"},
                 {"Numero", 7},
                 {"Serie", "A"},
                 {"Data", QDate(2026, 12, 14)},
                 {"Divisa", "EUR"},
                 {"Codice", 1},
                 {"Imponibile", 102.60},
                 {"Imposta", 20.52},
                 {"Totale", 123.12}});
        Riga({{"Descrizione", "Vite à testa"},
              {"Interno", "ART1"},
              {"Colli", 2},
              {"Confezione", 6},
              {"UnitarioIE", 10.0},
              {"UnitarioIC", 12.0},
              {"Sc1", 10},
              {"Sc2", 5},
              {"Aliquota", 20},
              {"Cod_Iva", 1},
              {"Rigo", 1}});
        RigaIva(1, 102.60);
    }

    // Returns a dialog whose job is ready but not yet started, so a test can inspect it, press the
    // button or call the job itself.
    std::unique_ptr<TQRDialog> Pronto(int codice)
    {
        auto dialogo = Dialogo([](TQRDialog &d) { d.IntestatarioDocumento = QStringLiteral("Rossi Mario"); });
        dialogo->CodiceReport = codice;
        dialogo->Inizializzazione();
        return dialogo;
    }
};

// Waits up to 20 seconds for a captured job that is not among the names in `prima`, and returns
// its bytes, or an empty array when the time runs out. The folder may still hold jobs of earlier
// runs, hence the comparison by name.
QByteArray Catturato(const QString &cartella, const QStringList &prima)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QStringList ora = QDir(cartella).entryList({QStringLiteral("*-Stampa Documento")}, QDir::Files);
        for (const QString &file : ora)
            if (!prima.contains(file)) {
                QFile f(QDir(cartella).filePath(file));
                // A file that cannot be opened yet is not an error: the loop comes back to it
                // after the pause.
                if (f.open(QIODevice::ReadOnly)) return f.readAll();
            }
        QThread::msleep(50);
    }
    return {};
}

} // namespace

TEST_F(TextJobsTest, Model2GoesToTheDefaultPrinterAsOneRawJob)
{
    const QByteArray server = qgetenv("V2K_CUPS_SERVER");
    const QString cattura = QString::fromLocal8Bit(qgetenv("V2K_CUPS_CAPTURE"));
    if (server.isEmpty() || cattura.isEmpty()) GTEST_SKIP() << "no test print scheduler (V2K_CUPS_SERVER)";
    cupsSetServer(server.constData());
    Documento();
    auto dialogo = Pronto(118);
    // A text model has no report to preview; the job is a callable that sends the bytes.
    ASSERT_TRUE(dialogo->Job().direct);
    EXPECT_EQ(dialogo->Job().description,
              QStringList({QStringLiteral("Fattura nr. 7A del 14/12/2026"), QStringLiteral("Rossi Mario")}));
    // Must be taken before the button is pressed, otherwise the new job could count as an old one.
    const QStringList prima = QDir(cattura).entryList(QDir::Files);
    dialogo->BitBtn1Click();

    const QByteArray stampato = Catturato(cattura, prima);
    ASSERT_FALSE(stampato.isEmpty());
    EXPECT_TRUE(stampato.startsWith("\x1BM"));
    EXPECT_TRUE(stampato.endsWith("\x0C\x1B@"));
    EXPECT_TRUE(stampato.contains(QByteArray(QByteArray(55, ' ') + "Rossi Mario\n\r")));
    // The accented letter has to arrive as the single byte E0; in UTF-8 it would be two bytes and
    // push the columns to the right.
    EXPECT_TRUE(stampato.contains(" ART1        Vite \xE0 testa")); // Windows-1252
    EXPECT_TRUE(stampato.contains("10%+5%"));
    cupsSetServer(nullptr);
}

TEST_F(TextJobsTest, AStoppedSchedulerFailsTheJobNamingTheCause)
{
    cupsSetServer("127.0.0.1:1"); // nothing listens there
    Documento();
    auto dialogo = Pronto(133);
    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                dialogo->Job().direct();
            } catch (const rep::Error &error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Stampante")));
                throw;
            }
        },
        rep::Error);
    cupsSetServer(nullptr);
}

// socat joins two pseudo-terminals: the receipt is written to `a` and read back from `b`.
TEST_F(TextJobsTest, TheReceiptGoesToTheConfiguredSerialPort)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is not available";
    QTemporaryDir cartella;
    const QString a = cartella.filePath(QStringLiteral("ttyA")),
                  b = cartella.filePath(QStringLiteral("ttyB"));
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
    // socat creates its two links some time after it starts, so the test polls for them for up to
    // 5 seconds.
    QDeadlineTimer pronto(5000);
    while (!pronto.hasExpired() && !(QFileInfo::exists(a) && QFileInfo::exists(b)))
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(b));
    // The map turns port number 3, set in the profile below, into the path of the pseudo-terminal.
    // It has to be written before the job runs.
    QFile mappa(QDir(m_dataFolder.Path()).filePath(QStringLiteral("serialports.json")));
    ASSERT_TRUE(mappa.open(QIODevice::WriteOnly));
    mappa.write(QStringLiteral("{\"3\": \"%1\"}").arg(a).toUtf8());
    mappa.close();
    SetProfile(QStringLiteral("PortaCassa"), 3);
    SetProfile(QStringLiteral("BaudCassa"), 19200);
    SetProfile(QStringLiteral("IdScontrino"), true);
    // The receipt prints the time, so its clock is fixed here and put back to the current time
    // further down for later tests.
    printing::OrologioScontrino = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); };

    QSerialPort lettore(b);
    // The reading end is opened before printing so that it is there when the first bytes come.
    ASSERT_TRUE(lettore.open(QIODevice::ReadOnly));
    Documento();
    auto dialogo = Pronto(159);
    dialogo->BitBtn1Click();
    QByteArray ricevuto;
    QDeadlineTimer fine(5000);
    // Serial data comes in pieces; reading goes on until the closing sequence has arrived or 5
    // seconds have passed.
    while (!ricevuto.endsWith("\x1Bi") && !fine.hasExpired())
        if (lettore.waitForReadyRead(100)) ricevuto += lettore.readAll();
    EXPECT_TRUE(ricevuto.contains("     * * * SCONTRINO NON FISCALE * * *\n\r"));
    // M27 is the document code M2 followed by the number 7.
    EXPECT_TRUE(ricevuto.contains("14/12/2026 10:00:00        M27"));
    EXPECT_TRUE(ricevuto.endsWith(QByteArray(QByteArray("\n\r").repeated(8) + "\x1Bi")));
    printing::OrologioScontrino = [] { return QDateTime::currentDateTime(); };

    socat.kill();
    socat.waitForFinished();
    SetProfile(QStringLiteral("PortaCassa"), 4); // not mapped: /dev/ttyS3, absent here
    auto fallito = Pronto(159);
    EXPECT_THROW(fallito->Job().direct(), rep::Error);
}

} // namespace printtest
