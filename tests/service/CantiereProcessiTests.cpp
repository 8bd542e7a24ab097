// Two workstations on the test server registering job-site reports at once, each report also
// registered a second time: every report has its own number, protocol and key, the numbers
// follow one another, and the repeats update the rows they wrote instead of adding others. A report
// changed elsewhere after a workstation read it is not written over.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "service/Cantiere.h"
#include "service/PresenzeDati.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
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

// The job-site model, its numbering and causale, a customer, an article, a rate and two workers.
void Anagrafiche(db::Database &main)
{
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
    Anagrafiche(main);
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

namespace {

// Every row of the tables a report writes and of the counters, to tell that nothing moved.
QString Righe(db::Database &db)
{
    QStringList righe;
    for (const char *sql :
         {"SELECT * FROM REGISTRO ORDER BY PROTOCOLLO", "SELECT * FROM FATTURE ORDER BY SERIEPRIMA",
          "SELECT * FROM PRIMANOTA ORDER BY SERIEPRIMA", "SELECT * FROM MAGAZZINO ORDER BY SERIEMAG",
          "SELECT * FROM PRESENZE ORDER BY SERIE", "SELECT * FROM PUNTATORI", "SELECT * FROM PROGRESSIVI"}) {
        QSqlQuery q = db.Run(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            righe << campi.join(QLatin1Char('|'));
        }
    }
    return righe.join(QLatin1Char('\n'));
}

// A registered report, reloaded on this workstation, then changed on another one (a value, a
// row added or removed, the report registered again from another window): registering it again
// with the clerk's changes is refused naming it, writes nothing and takes no counter value. Read
// again, it registers.
TEST(CantiereProcessi, AReportChangedElsewhereSinceItWasReadIsRefusedUntilReadAgain)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("cantiere_versione.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    const auto via = qScopeGuard([] { Dati = nullptr; });
    test::ApriPostazioneSuServer(dati, file);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    service::DocumentoCantiere primo = Rapporto(1);
    ASSERT_NO_THROW(service::RegistraCantiere(dati, primo));
    const int serieprima = primo.serieprima;
    const QString eur = QStringLiteral("EUR");
    const QString modificato = service::kErroreRegistrazione +
                               QStringLiteral("\nRapporto di cantiere nr. 1 del 02/03/2026: ") +
                               db::ChangedByOther;

    // What the clerk does on the reloaded report: a worker's amount changed, a material line added.
    const auto modifica = [](service::DocumentoCantiere &d) {
        d.risorse[0].importo = 70;
        service::RigaMateriale dado;
        dado.codiceArticolo = 100;
        dado.descrizione = QStringLiteral("Dado");
        dado.magazzino = 1;
        dado.confezione = 2;
        d.materiale << dado;
    };
    struct Caso {
        const char *nome;
        const char *sql; // run by the other workstation on the report's key
    } casi[] = {
        {"a worker's amount", "UPDATE PRESENZE SET IMPORTO = 45 WHERE SERIEPRIMA = ? AND COD_CLI > 0"},
        {"a non-conformity's notes",
         "UPDATE PRESENZE SET NOTE = 'rifatto' WHERE SERIEPRIMA = ? AND COD_CLI = -1"},
        {"a material quantity", "UPDATE MAGAZZINO SET CONFEZIONE = 3 WHERE SERIEPRIMA = ?"},
        {"the header's expense", "UPDATE FATTURE SET SPESA1 = 12 WHERE SERIEPRIMA = ?"},
        {"the journal line", "UPDATE PRIMANOTA SET DESCRIZIONE = 'altra' WHERE SERIEPRIMA = ?"},
        {"the registration's date",
         "UPDATE REGISTRO SET DATAREG = '2026-03-03' WHERE PROTOCOLLO = (SELECT PROTOCOLLO FROM FATTURE "
         "WHERE SERIEPRIMA = ?)"},
        {"a span added",
         "INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, INIZIO, FINE, IMPORTO, DIVISA, SERIEPRIMA) VALUES "
         "('2026-03-02', 2, 'ORA', '14.00', '15.00', 10, 'EUR', ?)"},
        {"a span removed", "DELETE FROM PRESENZE WHERE SERIEPRIMA = ? AND COD_CLI = -1"},
    };
    for (const Caso &c : casi) {
        service::DocumentoCantiere d = service::RecuperaCantiere(dati, serieprima, eur);
        ASSERT_FALSE(d.risorse.isEmpty()) << c.nome;
        altra.ExecSQL(QString::fromUtf8(c.sql), {serieprima});
        modifica(d);
        const QString prima = Righe(altra);
        const service::DocumentoCantiere letto = d;
        try {
            service::RegistraCantiere(dati, d);
            ADD_FAILURE() << c.nome << ": registered over the other workstation's change";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), modificato) << c.nome;
        }
        EXPECT_EQ(Righe(altra), prima) << c.nome;
        EXPECT_EQ(d.versione, letto.versione) << c.nome;
        EXPECT_EQ(d.materiale.last().serieMag, 0) << c.nome;
    }

    // Two windows of the report: the one registered first wins, the other is refused.
    service::DocumentoCantiere a = service::RecuperaCantiere(dati, serieprima, eur);
    service::DocumentoCantiere b = service::RecuperaCantiere(dati, serieprima, eur);
    a.risorse[0].importo = 60;
    ASSERT_NO_THROW(service::RegistraCantiere(dati, a));
    modifica(b);
    const QString dopoA = Righe(altra);
    EXPECT_THROW(service::RegistraCantiere(dati, b), db::Error);
    EXPECT_EQ(Righe(altra), dopoA);
    // The window that registered goes on from what it wrote.
    a.risorse[0].importo = 65;
    ASSERT_NO_THROW(service::RegistraCantiere(dati, a));

    // Read again, the clerk's changes register.
    service::DocumentoCantiere d = service::RecuperaCantiere(dati, serieprima, eur);
    modifica(d);
    ASSERT_NO_THROW(service::RegistraCantiere(dati, d));
    EXPECT_EQ(
        altra
            .SelectValue(QStringLiteral("SELECT IMPORTO FROM PRESENZE WHERE SERIEPRIMA = ? AND COD_CLI > 0"),
                         {serieprima})
            .toDouble(),
        70);
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA = ?"), {serieprima})
            .toInt(),
        2);

    // Another workstation's registration of the report under way (its registration row changed,
    // not yet committed): this one waits for it and runs again instead of failing at once with
    // the server's conflict; held past the bound it is refused naming the report and writes
    // nothing. Free again, it registers.
    {
        service::DocumentoCantiere t = service::RecuperaCantiere(dati, serieprima, eur);
        t.risorse[0].importo = 75;
        const QString prima = Righe(altra);
        altra.StartTransaction();
        altra.ExecSQL(QStringLiteral("UPDATE REGISTRO SET DATARIF = DATARIF WHERE PROTOCOLLO = ?"),
                      {t.protocollo});
        app::Contesa::ImpostaLimite(std::chrono::milliseconds(1));
        try {
            service::RegistraCantiere(dati, t);
            ADD_FAILURE() << "registered a report another workstation holds";
        } catch (const db::Error &errore) {
            EXPECT_EQ(
                errore.Message(),
                service::kErroreRegistrazione + QLatin1Char('\n') +
                    app::Contesa::Messaggio(QStringLiteral("il rapporto di cantiere nr. 1 del 02/03/2026"),
                                            std::chrono::milliseconds(1)));
        }
        app::Contesa::ImpostaLimite(std::nullopt);
        altra.Rollback();
        EXPECT_EQ(Righe(altra), prima);
        ASSERT_NO_THROW(service::RegistraCantiere(dati, t));
        EXPECT_EQ(altra
                      .SelectValue(QStringLiteral("SELECT IMPORTO FROM PRESENZE WHERE SERIEPRIMA = ? AND "
                                                  "COD_CLI > 0"),
                                   {serieprima})
                      .toDouble(),
                  75);
    }

    // Deleted elsewhere: refused as deleted, nothing written back.
    service::DocumentoCantiere e = service::RecuperaCantiere(dati, serieprima, eur);
    for (const char *tabella : {"PRESENZE", "MAGAZZINO", "PRIMANOTA", "FATTURE"})
        altra.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE SERIEPRIMA = ?").arg(QLatin1String(tabella)),
                      {serieprima});
    const QString cancellato = Righe(altra);
    try {
        service::RegistraCantiere(dati, e);
        ADD_FAILURE() << "a deleted report written again";
    } catch (const db::Error &errore) {
        EXPECT_EQ(errore.Message(), service::kErroreRegistrazione +
                                        QStringLiteral("\nRapporto di cantiere nr. 1 del 02/03/2026: ") +
                                        db::DeletedByOther);
    }
    EXPECT_EQ(Righe(altra), cancellato);
}

// The day's attendance sheet of one workstation while another changes its rows: the write-back
// and a deletion are refused naming the row another workstation changed or deleted after the sheet
// read it, write nothing and keep the sheet; rows written again with the values they had (the other
// sheet confirmed unchanged) are no change. Read again, the sheet writes.
TEST(CantiereProcessi, TheAttendanceSheetWritesOnlyRowsAsItReadThem)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("presenze_foglio.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    const auto via = qScopeGuard([] { Dati = nullptr; });
    test::ApriPostazioneSuServer(dati, file);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    const QDate giorno(2026, 3, 4);
    const QString eur = QStringLiteral("EUR");
    service::CopiaLocale foglio(*dati.Database3, QStringLiteral("PresMov"), QStringLiteral("PresProva"));
    const auto locale = [&](const QString &sql) { dati.Database3->ExecSQL(sql.arg(foglio.Nome())); };
    const auto giornata = [&] {
        altra.ExecSQL(QStringLiteral("DELETE FROM PRESENZE"));
        altra.ExecSQL(QStringLiteral(
            "INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, INIZIO, FINE, IMPORTO, DIVISA, NOTE) VALUES "
            "('2026-03-04', 1, 'ORA', '08.00', '12.00', 40, 'EUR', 'muro')"));
        altra.ExecSQL(QStringLiteral(
            "INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, INIZIO, FINE, IMPORTO, DIVISA, MEMO) VALUES "
            "('2026-03-04', 2, 'ORA', '13.00', '17.00', 40, 'EUR', 'chiavi in cantiere')"));
    };
    const auto presenze = [&altra] {
        QStringList righe;
        QSqlQuery q = altra.Run(QStringLiteral("SELECT * FROM PRESENZE ORDER BY SERIE"));
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            righe << campi.join(QLatin1Char('|'));
        }
        return righe.join(QLatin1Char('\n'));
    };
    const QString neri = QStringLiteral("Presenza di Neri Luca dalle 08.00 alle 12.00: ");
    const QString gialli = QStringLiteral("Presenza di Gialli Ugo dalle 13.00 alle 17.00: ");

    struct Caso {
        const char *nome;
        const char *sql; // run by the other workstation after the sheet was read
        QString rifiuto;
    } casi[] = {
        {"an amount lowered", "UPDATE PRESENZE SET IMPORTO = 30 WHERE COD_CLI = 1",
         neri + db::ChangedByOther},
        {"the end moved", "UPDATE PRESENZE SET FINE = '11.00' WHERE COD_CLI = 1", neri + db::ChangedByOther},
        {"the job set", "UPDATE PRESENZE SET RIF_OP = 'L1' WHERE COD_CLI = 1", neri + db::ChangedByOther},
        {"the notes", "UPDATE PRESENZE SET NOTE = 'tetto' WHERE COD_CLI = 1", neri + db::ChangedByOther},
        {"moved to another day", "UPDATE PRESENZE SET DATA = '2026-03-05' WHERE COD_CLI = 1",
         neri + db::ChangedByOther},
        {"the memo", "UPDATE PRESENZE SET MEMO = 'chiavi in ufficio' WHERE COD_CLI = 2",
         gialli + db::ChangedByOther},
        {"a memo added", "UPDATE PRESENZE SET MEMO = 'nuovo' WHERE COD_CLI = 1", neri + db::ChangedByOther},
        {"the worker", "UPDATE PRESENZE SET COD_CLI = 1 WHERE COD_CLI = 2", gialli + db::ChangedByOther},
        {"deleted", "DELETE FROM PRESENZE WHERE COD_CLI = 2", gialli + db::DeletedByOther},
    };
    for (const Caso &c : casi) {
        giornata();
        service::PresenzeLette lette;
        ASSERT_EQ(service::LeggiGiornata(dati, foglio.Nome(), giorno, eur, lette), 2) << c.nome;
        altra.ExecSQL(QString::fromUtf8(c.sql));
        // The clerk raises both amounts and adds a row.
        locale(QStringLiteral("UPDATE \"%1\" SET Importo = 55"));
        locale(QStringLiteral("INSERT INTO \"%1\" (Cod_Cli, Cod_Tar, Inizio, Fine, Importo, Divisa, Serie) "
                              "VALUES (2, 'PAG', '00.00', '00.00', -50, 'EUR', 0)"));
        const QString prima = presenze();
        try {
            service::RegistraGiornata(dati, foglio.Nome(), giorno, lette);
            ADD_FAILURE() << c.nome << ": written over the other workstation's change";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), c.rifiuto) << c.nome;
        }
        EXPECT_EQ(presenze(), prima) << c.nome;
        EXPECT_EQ(
            dati.Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(foglio.Nome()))
                .toInt(),
            3)
            << c.nome;
        EXPECT_EQ(lette.righe.size(), 2) << c.nome;
    }

    // The other sheet confirmed unchanged: the values are those read, and the clerk's write-back
    // goes through.
    giornata();
    service::PresenzeLette lette;
    service::LeggiGiornata(dati, foglio.Nome(), giorno, eur, lette);
    {
        service::CopiaLocale altroFoglio(*dati.Database3, QStringLiteral("PresMov"),
                                         QStringLiteral("PresAltro"));
        service::PresenzeLette altreLette;
        service::LeggiGiornata(dati, altroFoglio.Nome(), giorno, eur, altreLette);
        ASSERT_NO_THROW(service::RegistraGiornata(dati, altroFoglio.Nome(), giorno, altreLette));
    }
    locale(QStringLiteral("UPDATE \"%1\" SET Importo = 55 WHERE Cod_Cli = 1"));
    ASSERT_NO_THROW(service::RegistraGiornata(dati, foglio.Nome(), giorno, lette));
    EXPECT_EQ(altra.SelectValue(QStringLiteral("SELECT IMPORTO FROM PRESENZE WHERE COD_CLI = 1")).toDouble(),
              55);

    // A deletion from a sheet read before the row changed is refused and deletes nothing; read
    // again, the row goes.
    service::LeggiGiornata(dati, foglio.Nome(), giorno, eur, lette);
    const int serie =
        altra.SelectValue(QStringLiteral("SELECT SERIE FROM PRESENZE WHERE COD_CLI = 2")).toInt();
    altra.ExecSQL(QStringLiteral("UPDATE PRESENZE SET IMPORTO = 35 WHERE SERIE = ?"), {serie});
    try {
        service::EliminaPresenza(dati, serie, lette);
        ADD_FAILURE() << "a changed row deleted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message(), gialli + db::ChangedByOther);
    }
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PRESENZE WHERE SERIE = ?"), {serie}).toInt(),
        1);
    service::LeggiGiornata(dati, foglio.Nome(), giorno, eur, lette);
    ASSERT_NO_THROW(service::EliminaPresenza(dati, serie, lette));
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PRESENZE WHERE SERIE = ?"), {serie}).toInt(),
        0);
}

} // namespace
