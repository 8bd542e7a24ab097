// Two workstations on the test server computing a requirement list and generating its book orders
// at once: each list is ordered once at most, a list computed before the other workstation's
// generation is refused, every order gets its own number, the numbers follow one another with no
// gap, and every number taken is used.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "orders/FabbisognoDati.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kGenerazioni = 4;

TEST(GenerazioneWorkerProcess, Genera)
{
    const QString server = qEnvironmentVariable("V2K_GENERAZIONE_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    dati.OpenPreferiti();
    for (int i = 0; i < kGenerazioni; ++i) {
        // This workstation's requirement, computed again: the two books of the distributor.
        const int lista = orders::GenerazioniLibri(*dati.Database2);
        dati.Database3->ExecSQL(QStringLiteral("DELETE FROM Fabbisogno"));
        for (int libro : {1, 2})
            dati.Database3->ExecSQL(
                QStringLiteral("INSERT INTO Fabbisogno (Codice, Id_Art, Descrizione, Fabbisogno) "
                               "VALUES (?, ?, ?, 3)"),
                {libro, QStringLiteral("L%1").arg(libro), QStringLiteral("Libro %1").arg(libro)});
        // The other workstation may have ordered since this list was computed.
        try {
            EXPECT_EQ(orders::GeneraOrdiniLibri(dati, QDate(2026, 6, 1), lista), 1);
        } catch (const orders::ListaGenerata &) {
        }
        EXPECT_THROW(orders::GeneraOrdiniLibri(dati, QDate(2026, 6, 1), lista), orders::ListaGenerata)
            << "the same list ordered twice";
    }
    Dati = nullptr;
}

TEST(GenerazioneProcessi, TwoWorkstationsNumberTheirOrdersConsecutively)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("generazione.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "UPDATE PUNTATORI SET DIVISA = 'EUR', MODELLOORD = 'OR', MAGRIF = 1",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (20, 'Fornitori', 'Fornitori')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (7, 'F7', 'Distributore')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('ACQ', 'Acquisto', "
             "'Carico', 1)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE) VALUES ('OR', 'Ordine', "
             "'Ordine', 'ACQ', 'ORDINI')",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('ORDINI', 0)",
             "INSERT INTO EDITORI (COD_EDI, COD_FOR) VALUES ('ED', 7)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_EDI) VALUES (1, 'L1', 'Libro 1', 'ED')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_EDI) VALUES (2, 'L2', 'Libro 2', 'ED')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (1, 1, '978-1', 'EAN')",
         })
        main.ExecSQL(QString::fromUtf8(sql));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < 2; ++p)
        workers.push_back(test::AvviaPostazione(QStringLiteral("GenerazioneWorkerProcess.*"),
                                                {{QStringLiteral("V2K_GENERAZIONE_WORKER_SERVER"), file}}));
    test::AttendiPostazioni(workers);
    // Each list was ordered at most once: one order for each generation counted, and none for
    // a list computed before another workstation's generation.
    const int n = main.SelectValue(QStringLiteral("SELECT NUMERO FROM GENERAZIONI_LIBRI")).toInt();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2 * kGenerazioni);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NUMDOC) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MIN(NUMDOC) FROM FATTURE")).toInt(), 1);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MAX(NUMDOC) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT SERIEMAG) FROM MAGAZZINO")).toInt(),
              2 * n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), 0);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'ORDINI'")).toInt(), n);
}

} // namespace
