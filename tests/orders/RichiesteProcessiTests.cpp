// Two workstations on the test server posting commitments of one model at once: each document
// gets its own number, and the numbers follow one another with no gap.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "orders/Richieste.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kVolte = 6;

TEST(RichiestaWorkerProcess, Posta)
{
    const QString server = qEnvironmentVariable("V2K_RICHIESTA_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    orders::Richiesta r;
    r.ordine = false;
    r.codAlt = 1;
    r.soggetto = 1;
    r.quantita = 1;
    r.oggi = QDate(2026, 6, 1);
    for (int i = 0; i < kVolte; ++i)
        EXPECT_NO_THROW(orders::CreaDocumento(dati, r));
    Dati = nullptr;
}

TEST(RichiesteProcessi, TwoWorkstationsNumberOneModelConsecutively)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("richieste.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "UPDATE PUNTATORI SET DIVISA = 'EUR', MODELLOIMP = 'IM', MAGRIF = 1",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (1, 'Rossi')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
             "'Scarico', -1)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE) VALUES ('IM', "
             "'Impegnativo', "
             "'Impegnativo', 'VEN', 'IMPEGNI')",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('IMPEGNI', 0)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR) VALUES (1, 1, 'V-1')",
         })
        main.ExecSQL(QString::fromUtf8(sql));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < 2; ++p)
        workers.push_back(test::AvviaPostazione(QStringLiteral("RichiestaWorkerProcess.*"),
                                                {{QStringLiteral("V2K_RICHIESTA_WORKER_SERVER"), file}}));
    test::AttendiPostazioni(workers);
    constexpr int n = 2 * kVolte;
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NUMDOC) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MIN(NUMDOC) FROM FATTURE")).toInt(), 1);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MAX(NUMDOC) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT PROTOCOLLO) FROM REGISTRO")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT SERIEMAG) FROM MAGAZZINO")).toInt(), n);
    // Every number taken was used.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), 0);
}

} // namespace
