// Two workstations of a head office on the Firebird server send the group update packet of the
// same changed articles: one packet carries them all, and the other workstation is refused naming
// an article, writes no file and takes no packet number, whether both send at once, one sends
// while the other holds its articles, or one sends between the other's reading and claiming.

#include "datamodel/SchemaScripts.h"
#include "exchange/InvioGruppo.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFile.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

constexpr int kArticoli = 10;

void Attendi(const char *parola)
{
    std::cout << parola << std::endl;
    std::string riga;
    std::getline(std::cin, riga);
}

// A workstation: sends packet V2K_GRUPPO_PROCESSI_NUMERO, stopping where V2K_GRUPPO_PROCESSI_PAUSA
// says until it reads a line: "letto" once the changed articles are read, "rivendicato" once they
// are claimed. Says "numero" when it takes the number, and ends with "inviato", or "presa|" and the
// message.
TEST(InvioGruppoWorkerProcess, Invia)
{
    const QString file = qEnvironmentVariable("V2K_GRUPPO_PROCESSI_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of InvioGruppoProcessi";
    const QString pausa = qEnvironmentVariable("V2K_GRUPPO_PROCESSI_PAUSA");
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(test::ServerAlias(file));
    main.Open();
    exchange::OpzioniAggiornamentiGruppo o;
    o.numero = [] {
        std::cout << "numero" << std::endl;
        return qEnvironmentVariableIntValue("V2K_GRUPPO_PROCESSI_NUMERO");
    };
    o.dallaData = QDate(2024, 3, 1);
    o.oggi = QDate(2024, 3, 20);
    o.cartella = qEnvironmentVariable("V2K_GRUPPO_PROCESSI_CARTELLA");
    o.destinatario = o.modemId = QStringLiteral("00");
    o.avanzamento = [&](int fatti, int) {
        if (fatti == 0 && pausa == QLatin1String("letto")) Attendi("letto");
    };
    o.copia = [&] {
        if (pausa == QLatin1String("rivendicato")) Attendi("rivendicato");
    };
    try {
        exchange::InviaAggiornamentiGruppo(main, o);
        std::cout << "inviato" << std::endl;
    } catch (const db::ItemTaken &presa) {
        std::cout << "presa|" << presa.Message().toStdString() << std::endl;
    } catch (const std::exception &e) {
        std::cout << "errore|" << e.what() << std::endl;
    }
}

class Postazione {
public:
    Postazione(const QString &file, const QString &cartella, int numero, const QString &pausa)
        : m_processo(
              test::AvviaPostazione(QStringLiteral("InvioGruppoWorkerProcess.Invia"),
                                    {{QStringLiteral("V2K_GRUPPO_PROCESSI_FILE"), file},
                                     {QStringLiteral("V2K_GRUPPO_PROCESSI_CARTELLA"), cartella},
                                     {QStringLiteral("V2K_GRUPPO_PROCESSI_NUMERO"), QString::number(numero)},
                                     {QStringLiteral("V2K_GRUPPO_PROCESSI_PAUSA"), pausa}},
                                    QProcess::ForwardedErrorChannel))
    {
    }
    bool Arriva(const QByteArray &parola)
    {
        while (!m_letto.contains(parola)) {
            if (!m_processo->waitForReadyRead(120000)) return false;
            m_letto += m_processo->readAllStandardOutput();
        }
        return true;
    }
    // Written through at once: a QProcess sends its input only while it is waited on.
    void Via()
    {
        m_processo->write("via\n");
        m_processo->waitForBytesWritten(10000);
    }
    bool Fine()
    {
        // A workstation that has already ended is not waited for: waitForFinished() would say no.
        const bool finito =
            (m_processo->state() == QProcess::NotRunning || m_processo->waitForFinished(120000)) &&
            m_processo->exitStatus() == QProcess::NormalExit && m_processo->exitCode() == 0;
        m_letto += m_processo->readAllStandardOutput();
        return finito;
    }
    const QByteArray &Letto() const { return m_letto; }

private:
    std::unique_ptr<QProcess> m_processo;
    QByteArray m_letto;
};

enum class Modo {
    Insieme,              // both read their lists, then claim at the same moment
    MentreLaPrimaTiene,   // the second sends while the first holds the articles it claimed
    DopoLaLetturaSeconda, // the first sends whole between the second's reading and claiming
};

class InvioGruppoProcessi : public testing::TestWithParam<Modo> {};

TEST_P(InvioGruppoProcessi, TwoWorkstationsSendEveryChangedArticleInOnePacket)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("gruppo.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("Varnetica"));
    setup.SetAlias(alias);
    setup.Open();
    for (int i = 1; i <= kArticoli; ++i) {
        setup.ExecSQL(
            QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (?, ?, ?, "
                           "'2024-03-05')"),
            {i, QStringLiteral("V%1").arg(100 + i), QStringLiteral("Vite %1").arg(i)});
        setup.ExecSQL(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) "
                                     "VALUES (?, ?, ?, 'EAN', 'POS')"),
                      {i, i, QStringLiteral("80000%1").arg(10 + i)});
    }
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    QTemporaryDir cartella;
    const QString percorso = cartella.path() + QLatin1Char('/');

    std::unique_ptr<Postazione> prima, seconda;
    switch (GetParam()) {
    case Modo::Insieme:
        prima = std::make_unique<Postazione>(file, percorso, 6, QStringLiteral("letto"));
        seconda = std::make_unique<Postazione>(file, percorso, 7, QStringLiteral("letto"));
        ASSERT_TRUE(prima->Arriva("letto"));
        ASSERT_TRUE(seconda->Arriva("letto"));
        prima->Via();
        seconda->Via();
        break;
    case Modo::MentreLaPrimaTiene:
        prima = std::make_unique<Postazione>(file, percorso, 6, QStringLiteral("rivendicato"));
        ASSERT_TRUE(prima->Arriva("rivendicato"));
        seconda = std::make_unique<Postazione>(file, percorso, 7, QString());
        ASSERT_TRUE(seconda->Fine());
        prima->Via();
        break;
    case Modo::DopoLaLetturaSeconda:
        seconda = std::make_unique<Postazione>(file, percorso, 7, QStringLiteral("letto"));
        ASSERT_TRUE(seconda->Arriva("letto"));
        prima = std::make_unique<Postazione>(file, percorso, 6, QString());
        ASSERT_TRUE(prima->Fine());
        seconda->Via();
        break;
    }
    ASSERT_TRUE(prima->Fine());
    ASSERT_TRUE(seconda->Fine());

    const bool primaInviato = prima->Letto().contains("inviato");
    const bool secondaInviato = seconda->Letto().contains("inviato");
    ASSERT_NE(primaInviato, secondaInviato) << "exactly one sends:\n"
                                            << prima->Letto().data() << "\n"
                                            << seconda->Letto().data();
    if (GetParam() != Modo::Insieme) {
        EXPECT_TRUE(primaInviato) << "the first to claim sends";
    }
    // The one refused names an article with the message the clerk reads, and took no number.
    const Postazione &rifiutata = primaInviato ? *seconda : *prima;
    EXPECT_TRUE(QString::fromUtf8(rifiutata.Letto())
                    .contains(QRegularExpression(QStringLiteral(
                        "presa\\|L'articolo V1\\d\\d Vite \\d+ è già in invio da un'altra postazione: il "
                        "pacchetto non è stato creato"))))
        << rifiutata.Letto().data();
    EXPECT_FALSE(rifiutata.Letto().contains("numero"));

    // One packet, each article in it once.
    const QStringList pacchetti = QDir(percorso).entryList({QStringLiteral("Art1*.db")}, QDir::Files);
    ASSERT_EQ(pacchetti,
              QStringList{primaInviato ? QStringLiteral("Art10006.db") : QStringLiteral("Art10007.db")});
    EXPECT_EQ(QDir(percorso).entryList({QStringLiteral("Ean1*.db")}, QDir::Files).size(), 1);
    QStringList codici;
    for (const QVariantList &riga :
         io::LeggiTabellaFile(percorso + pacchetti.first(), {QStringLiteral("Codice")}))
        if (riga.value(0).toString() != QLatin1String("Calendario")) codici << riga.value(0).toString();
    codici.sort();
    QStringList attesi;
    for (int i = 1; i <= kArticoli; ++i)
        attesi << QStringLiteral("V%1").arg(100 + i);
    EXPECT_EQ(codici, attesi);
}

INSTANTIATE_TEST_SUITE_P(Modi, InvioGruppoProcessi,
                         testing::Values(Modo::Insieme, Modo::MentreLaPrimaTiene,
                                         Modo::DopoLaLetturaSeconda));

} // namespace
