// Receipts to the serial till over a real pseudo-terminal pair: COM 1 is mapped to one end and a
// small till on the other reads the command lines as they arrive.

#include "Terminali.h"
#include "support/DataFolder.h"

#include "platform/db/Error.h"
#include "platform/io/CassaSeriale.h"
#include "pos/EmissioneScontrino.h"
#include "pos/Scontrino.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <gtest/gtest.h>

namespace {

// The till: reads what arrives and splits it into the command lines of the grammar (a sale ends
// with its department "R" or a discount "M", the transaction with "@", the closing with 0x17).
class Cassa {
public:
    explicit Cassa(const QString &device) : m_port(device) { m_port.open(QIODevice::ReadOnly); }
    bool IsOpen() const { return m_port.isOpen(); }
    // Everything that arrives until `bytes` have come (or nothing more comes within 2 s).
    QByteArray Leggi(qsizetype bytes)
    {
        QDeadlineTimer deadline(5000);
        while (m_ricevuto.size() < bytes && !deadline.hasExpired())
            if (m_port.waitForReadyRead(100)) m_ricevuto += m_port.readAll();
        return m_ricevuto;
    }
    QByteArray Scarica()
    {
        while (m_port.waitForReadyRead(50))
            m_ricevuto += m_port.readAll();
        return m_ricevuto;
    }

private:
    QSerialPort m_port;
    QByteArray m_ricevuto;
};

pos::DocumentoScontrino Documento(int righe)
{
    pos::DocumentoScontrino doc;
    doc.documento = QStringLiteral("FT");
    doc.numero = 7;
    for (int i = 0; i < righe; ++i)
        doc.righe << pos::RigaDocumento{1, 1, 1.5 + i, 1.5 + i, 0, {}, QStringLiteral("Articolo %1").arg(i),
                                        1};
    return doc;
}

class CassaSerialeTest : public test::DataFolderTest {
protected:
    pos::ImpostazioniCassa Impostazioni(int timeout)
    {
        pos::ImpostazioniCassa i;
        i.modello = QStringLiteral("IBM Entry 01");
        i.porta = 1;
        i.baud = 9600;
        i.timeout = timeout;
        return i;
    }
};

TEST(CassaSerialePassi, TimeoutGivesTheStepsAfterEachLine)
{
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(0), 91);
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(5), 6);
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(QVariant()), 91);
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(QStringLiteral("abc")), 91);
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(-5), 91); // no pause at all otherwise
    EXPECT_EQ(io::CassaSeriale::PassiDiTimeout(QStringLiteral("-1")), 91);
}

TEST_F(CassaSerialeTest, AReceiptArrivesByteForByteWithItsPauses)
{
    test::CoppiaTerminali pair;
    if (!pair.Pronta()) GTEST_SKIP() << "socat is not available";
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, pair.A()));
    Cassa cassa(pair.B());
    ASSERT_TRUE(cassa.IsOpen());

    pos::OpzioniScontrino opzioni;
    const QList<QByteArray> righe = pos::RigheIbm(Documento(3), opzioni, true, true);
    ASSERT_EQ(righe.size(), 4);
    for (const int timeout : {0, 5}) {
        QList<int> passi;
        pos::Invio invio;
        invio.avanzamento = [&](int passo) { passi << passo; };
        ASSERT_TRUE(pos::InviaSeriale(Impostazioni(timeout), righe, invio));
        const int attesi = timeout == 0 ? 91 : 6;
        ASSERT_EQ(passi.size(), attesi * righe.size()) << timeout;
        for (int i = 0; i < passi.size(); ++i)
            ASSERT_EQ(passi[i], i % attesi + 1);
    }
    const QByteArray scontrino = righe.join();
    EXPECT_EQ(cassa.Leggi(2 * scontrino.size()), scontrino + scontrino);
}

TEST_F(CassaSerialeTest, ALostRelayEndsTheReceiptAndNothingIsSentAgain)
{
    test::CoppiaTerminali pair;
    if (!pair.Pronta()) GTEST_SKIP() << "socat is not available";
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, pair.A()));
    Cassa cassa(pair.B());
    ASSERT_TRUE(cassa.IsOpen());
    const QList<QByteArray> righe = pos::RigheIbm(Documento(6), {}, true, true);
    const int k = 2;
    QByteArray primaDelGuasto;
    int passiVisti = 0;
    pos::Invio invio;
    invio.avanzamento = [&](int passo) {
        // At the end of line k's pause the relay goes away, after the till read what it got.
        if (passo == 6 && ++passiVisti == k) {
            primaDelGuasto = cassa.Leggi(righe[0].size() + righe[1].size());
            pair.Ferma();
        }
    };
    try {
        pos::InviaSeriale(Impostazioni(5), righe, invio);
        ADD_FAILURE() << "the receipt went on without its till";
    } catch (const db::Error &errore) {
        EXPECT_TRUE(QString::fromUtf8(errore.what()).contains(QStringLiteral("COM1"))) << errore.what();
    }
    EXPECT_EQ(passiVisti, k);
    EXPECT_EQ(primaDelGuasto, righe[0] + righe[1]);
}

TEST_F(CassaSerialeTest, ARelayLostDuringThePauseEndsTheReceiptThere)
{
    test::CoppiaTerminali pair;
    if (!pair.Pronta()) GTEST_SKIP() << "socat is not available";
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, pair.A()));
    const QList<QByteArray> righe = pos::RigheIbm(Documento(6), {}, true, true);
    QList<int> passi;
    pos::Invio invio;
    invio.avanzamento = [&](int passo) {
        passi << passo;
        if (passi.size() == 1) pair.Ferma(); // in the first line's pause, long before its end
    };
    EXPECT_THROW(pos::InviaSeriale(Impostazioni(200), righe, invio), db::Error);
    // The pause waited on the port: it ended with it, without its other steps nor another line.
    // The steps told at the first wake-up.
    QList<int> primi;
    for (int passo = 1; passo <= io::CassaSeriale::PassiPerRisveglio; ++passo)
        primi << passo;
    EXPECT_EQ(passi, primi);
}

TEST_F(CassaSerialeTest, ATillThatStopsReadingTimesOutTheSameWay)
{
    test::CoppiaTerminali pair;
    if (!pair.Pronta()) GTEST_SKIP() << "socat is not available";
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, pair.A()));
    Cassa cassa(pair.B()); // opened, never read
    ASSERT_TRUE(cassa.IsOpen());
    // 1,000 lines of 64 bytes: more than the relay and both terminals hold (about 35 KB).
    QList<QByteArray> righe;
    for (int i = 0; i < 1000; ++i)
        righe << QByteArray(60, 'A') + QByteArray::number(1000 + i);
    int inviate = 0;
    pos::Invio invio;
    invio.avanzamento = [&](int passo) {
        if (passo == 2) ++inviate;
    };
    EXPECT_THROW(pos::InviaSeriale(Impostazioni(1), righe, invio), db::Error);
    EXPECT_GT(inviate, 0);
    EXPECT_LT(inviate, righe.size() - 1);
    // The till, reading again, gets every line that left, once each and in order, and nothing
    // past the line that could not leave.
    const QByteArray ricevuto = cassa.Scarica();
    EXPECT_TRUE(righe.join().startsWith(ricevuto)) << ricevuto.right(200).toStdString();
    EXPECT_GE(ricevuto.size(), inviate * 64);
    EXPECT_LE(ricevuto.size(), (inviate + 1) * 64);
}

TEST_F(CassaSerialeTest, NoDeviceAsksAndAnnullaEndsTheReceiptSilently)
{
    ASSERT_TRUE(test::MappaPorta(m_dataFolder.Path(), 1, QStringLiteral("/nonexistent/ttyX")));
    QStringList domande;
    pos::Invio invio;
    invio.riprova = [&](const QString &messaggio) {
        domande << messaggio;
        return domande.size() < 2; // "Riprova" once, then "Annulla"
    };
    EXPECT_FALSE(pos::InviaSeriale(Impostazioni(0), pos::RigheIbm(Documento(1), {}, true, true), invio));
    ASSERT_EQ(domande.size(), 2);
    EXPECT_TRUE(domande[0].startsWith(QStringLiteral("Error opening COM1: "))) << domande[0].toStdString();
    EXPECT_GT(domande[0].size(), QStringLiteral("Error opening COM1: ").size());

    // A number that names no port ends the receipt as an error, without the question.
    pos::ImpostazioniCassa fuori = Impostazioni(0);
    fuori.porta = 6;
    EXPECT_THROW(pos::InviaSeriale(fuori, pos::RigheIbm(Documento(1), {}, true, true), invio), db::Error);
    EXPECT_EQ(domande.size(), 2);
}

} // namespace
