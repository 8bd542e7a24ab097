// Two workstations of a shop on the Firebird server send the movements file at once, both having
// read the same unsent registrations: one file carries them all and the other workstation is
// refused naming a document, or finds nothing left; never both refused, never a line twice.

#include "datamodel/SchemaScripts.h"
#include "exchange/MovimentiNegozio.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

constexpr int kRegistrazioni = 500;

// A workstation: opens the company, reads the unsent lines, says "letto" and waits for "via"
// before it marks them, so that both mark at the same moment. Ends with "inviato" or "presa|"
// and the message.
TEST(MovimentiNegozioWorkerProcess, Invia)
{
    const QString file = qEnvironmentVariable("V2K_MOVIMENTI_PROCESSI_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a worker of MovimentiNegozioProcessi";
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(test::ServerAlias(file));
    main.Open();
    exchange::OpzioniMovimenti o;
    o.cartella = qEnvironmentVariable("V2K_MOVIMENTI_PROCESSI_CARTELLA");
    o.codiceAffiliato = QStringLiteral("AB");
    o.numero = qEnvironmentVariableIntValue("V2K_MOVIMENTI_PROCESSI_NUMERO");
    o.oggi = QDate(2024, 3, 20);
    o.avanzamento = [](int fatti, int) {
        if (fatti != 0) return;
        std::cout << "letto" << std::endl;
        std::string riga;
        std::getline(std::cin, riga);
    };
    try {
        exchange::InviaMovimenti(main, o);
        std::cout << "inviato" << std::endl;
    } catch (const db::ItemTaken &presa) {
        std::cout << "presa|" << presa.Message().toStdString() << std::endl;
    } catch (const std::exception &e) {
        std::cout << "errore|" << e.what() << std::endl;
    }
}

TEST(MovimentiNegozioProcessi, TwoWorkstationsSendingAtOnceSendEveryRegistrationOnce)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder dataFolder;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("movimenti.fdb"), CompanySchemaScripts());
    db::Database setup(QStringLiteral("Varnetica"));
    setup.SetAlias(alias);
    setup.Open();
    for (const char *sql :
         {"INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA, MOLTIPLICATORE) "
          "VALUES ('V01', 'Vendita', 'Scarico', 'Clienti', 'Vendita', 'S', -1)",
          "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV) VALUES (1, 'Sede', '07')",
          "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (1, '22', 22)",
          "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')"})
        setup.ExecSQL(QLatin1String(sql));
    // Receipts of March 2024, one line each: enough that marking them takes the two workstations
    // side by side.
    const QString numeri = QStringLiteral(
        "WITH RECURSIVE D (X) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT X + 1 FROM D WHERE X < 9), "
        "N (I) AS (SELECT A.X * 1000 + B.X * 100 + C.X * 10 + E.X + 1 FROM D A, D B, D C, D E) ");
    setup.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DIVISA) ") + numeri +
                      QStringLiteral("SELECT I, I, '2024-03-05', 'EUR' FROM N WHERE I <= ?"),
                  {kRegistrazioni});
    setup.ExecSQL(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, NUMDOC, "
                                 "DOCUMENTO, DATADOC) ") +
                      numeri +
                      QStringLiteral("SELECT I, I, 0, 'Clienti', I, 'SCO', '2024-03-05' FROM N WHERE I <= ?"),
                  {kRegistrazioni});
    setup.ExecSQL(
        QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, "
                       "COLLI, CONFEZIONE, UNITARIOIE, COD_IVA, CALCOLA) ") +
            numeri + QStringLiteral("SELECT I, I, 1, 'V01', 1, 1, 1, 1, 1, 'S' FROM N WHERE I <= ?"),
        {kRegistrazioni});
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    QTemporaryDir cartella;
    const QString percorso = cartella.path() + QLatin1Char('/');

    const auto avvia = [&](int numero) {
        return test::AvviaPostazione(
            QStringLiteral("MovimentiNegozioWorkerProcess.Invia"),
            {{QStringLiteral("V2K_MOVIMENTI_PROCESSI_FILE"), file},
             {QStringLiteral("V2K_MOVIMENTI_PROCESSI_CARTELLA"), percorso},
             {QStringLiteral("V2K_MOVIMENTI_PROCESSI_NUMERO"), QString::number(numero)}},
            QProcess::ForwardedErrorChannel);
    };
    const auto attendi = [](QProcess &worker, const QByteArray &parola, QByteArray &letto) {
        while (!letto.contains(parola)) {
            if (!worker.waitForReadyRead(120000)) return false;
            letto += worker.readAllStandardOutput();
        }
        return true;
    };
    auto prima = avvia(1);
    auto seconda = avvia(2);
    QByteArray dallaPrima, dallaSeconda;
    ASSERT_TRUE(attendi(*prima, "letto", dallaPrima));
    ASSERT_TRUE(attendi(*seconda, "letto", dallaSeconda));
    // Written through at once: a QProcess sends its input only while it is waited on.
    for (QProcess *worker : {prima.get(), seconda.get()}) {
        worker->write("via\n");
        worker->waitForBytesWritten(10000);
    }
    for (QProcess *worker : {prima.get(), seconda.get()}) {
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitCode(), 0);
    }
    dallaPrima += prima->readAllStandardOutput();
    dallaSeconda += seconda->readAllStandardOutput();
    const bool primaInviato = dallaPrima.contains("inviato");
    const bool secondaInviato = dallaSeconda.contains("inviato");
    EXPECT_TRUE(primaInviato || secondaInviato) << "both refused:\n"
                                                << dallaPrima.data() << "\n"
                                                << dallaSeconda.data();
    // The one refused names a document, with the message the clerk reads.
    for (const QByteArray *esito : {&dallaPrima, &dallaSeconda}) {
        if (esito->contains("inviato")) continue;
        EXPECT_TRUE(QString::fromUtf8(*esito).contains(
            QRegularExpression(QStringLiteral("presa\\|Il documento SCO n\\.\\d+ del 05/03/2024 è già in "
                                              "invio da un'altra postazione: il file non è stato creato"))))
            << esito->data();
    }

    // Every registration left once, in one file, and is marked.
    QByteArray inviate;
    for (int numero : {1, 2}) {
        QFile f(percorso + exchange::NomeMovimenti(QStringLiteral("AB"), numero));
        if (f.open(QIODevice::ReadOnly)) inviate += f.readAll();
    }
    EXPECT_EQ(inviate.count("\r\n"), kRegistrazioni);
    EXPECT_EQ(
        setup.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE DATATX IS NOT NULL")).toInt(),
        kRegistrazioni);
}

} // namespace
