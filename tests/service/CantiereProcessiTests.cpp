// Two workstations on the test server registering job-site reports at once, each report also
// registered a second time: every report has its own number, protocol and key, the numbers
// follow one another, and the repeats update the rows they wrote instead of adding others.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "service/Cantiere.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRapporti = 6;

service::DocumentoCantiere Rapporto(int lavoratore)
{
    service::DocumentoCantiere d;
    d.testata.data = QDate(2026, 3, 2);
    d.testata.divisa = QStringLiteral("EUR");
    d.testata.cliente = 10;
    service::RigaMateriale vite;
    vite.codiceArticolo = 100;
    vite.descrizione = QStringLiteral("Vite");
    vite.magazzino = 1;
    vite.confezione = 4;
    vite.unitarioIE = 2.5;
    d.materiale = {vite};
    service::RigaCantiere span;
    span.codCli = lavoratore;
    span.codTar = QStringLiteral("ORA");
    span.inizio = QStringLiteral("08.00");
    span.fine = QStringLiteral("12.00");
    span.importo = 40;
    service::RigaCantiere difetto;
    difetto.codCli = -1;
    difetto.inizio = QStringLiteral("13.00");
    difetto.fine = QStringLiteral("14.00");
    difetto.note = QStringLiteral("rifare");
    d.risorse = {span};
    d.nonConformita = {difetto};
    return d;
}

TEST(CantiereWorkerProcess, Registra)
{
    const QString server = qEnvironmentVariable("V2K_CANTIERE_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    const int lavoratore = qEnvironmentVariableIntValue("V2K_CANTIERE_WORKER");
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    for (int i = 0; i < kRapporti; ++i) {
        service::DocumentoCantiere d = Rapporto(lavoratore);
        ASSERT_NO_THROW(service::RegistraCantiere(dati, d)) << i;
        // Registered again with the keys it was given: the same rows, changed.
        d.risorse[0].importo = 50;
        ASSERT_NO_THROW(service::RegistraCantiere(dati, d)) << i;
    }
    Dati = nullptr;
}

TEST(CantiereProcessi, TwoWorkstationsRegisterReportsWithTheirOwnKeysAndNumbers)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("cantiere.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "UPDATE PUNTATORI SET DIVISA = 'EUR', MODELLOCOMMESSA = 'CM', MAGRIF = 1",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (10, 'Clienti', 'Clienti')",
             "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Rossi')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
             "'Scarico', -1)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, PUNTATORE, SERIE, CAUSALE, REGISTRAMAGAZZINO) "
             "VALUES ('CM', 'Cantiere', 'Rapporto', 'CM', 'B', 'VEN', 'S')",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEB) VALUES ('CM', 0)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (100, 'A100', 'Vite')",
             "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR) VALUES ('ORA', 'Ora', 1, "
             "10, "
             "'EUR')",
             "INSERT INTO PERSONALE (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'M1', 'Neri Luca')",
             "INSERT INTO PERSONALE (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'M2', 'Gialli Ugo')",
         })
        main.ExecSQL(QString::fromUtf8(sql));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 1; p <= 2; ++p)
        workers.push_back(
            test::AvviaPostazione(QStringLiteral("CantiereWorkerProcess.*"),
                                  {{QStringLiteral("V2K_CANTIERE_WORKER_SERVER"), file},
                                   {QStringLiteral("V2K_CANTIERE_WORKER"), QString::number(p)}}));
    test::AttendiPostazioni(workers);
    constexpr int n = 2 * kRapporti;
    const auto valore = [&main](const char *sql) { return main.SelectValue(QString::fromUtf8(sql)).toInt(); };
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE DOCUMENTO = 'CM'"), n);
    EXPECT_EQ(valore("SELECT COUNT(DISTINCT NUMDOC) FROM FATTURE"), n);
    EXPECT_EQ(valore("SELECT MIN(NUMDOC) FROM FATTURE"), 1);
    EXPECT_EQ(valore("SELECT MAX(NUMDOC) FROM FATTURE"), n);
    EXPECT_EQ(valore("SELECT SERIEB FROM PROGRESSIVI WHERE TIPO = 'CM'"), n);
    EXPECT_EQ(valore("SELECT COUNT(DISTINCT PROTOCOLLO) FROM REGISTRO"), n);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PRIMANOTA"), n);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM MAGAZZINO"), n);
    EXPECT_EQ(valore("SELECT COUNT(DISTINCT SERIEPRIMA) FROM MAGAZZINO"), n);
    // One worker span and one non-conformity span per report, each updated by the repeat.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PRESENZE"), 2 * n);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PRESENZE WHERE COD_CLI > 0 AND IMPORTO = 50"), n);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PRESENZE WHERE COD_CLI = -1"), n);
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PRESENZE WHERE COD_CLI = ?"), {p}).toInt(),
            kRapporti);
}

} // namespace
