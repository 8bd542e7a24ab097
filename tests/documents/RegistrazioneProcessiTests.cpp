// Registrations of workstations that die in the middle (killed after each write) and of several
// workstations registering at once on the test server: no half registration stays, numbers and
// keys are never shared, every journal balances and each credit is used once.

#include "DocumentFixture.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Registrazione.h"
#include "documents/Riprendi.h"
#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "platform/db/Alias.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/ServerPrivato.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>

#include <csignal>
#include <unistd.h>

namespace {

// The company data every registration here needs: accounts, a customer, deferred terms, an
// agent, a posting invoice model numbered on "FATTURE".
void Anagrafiche(db::Database &main)
{
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "UPDATE PUNTATORI SET DIVISA = 'EUR', SOTTO_DISP = 102, CONTO_DEFAULT = 30, DECIMALI = 2",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
             "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
             "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (30, 'Conti', 'Sottoconti')",
             "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (100, 30, 'Ricavi')",
             "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (101, 30, 'Iva')",
             "INSERT INTO SOTTOCONTI (Cod_Sub, cod_mas, SOTTOCONTO) VALUES (102, 30, 'Cassa')",
             "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
             "INSERT INTO AGENTI (Cod_Cli, Id_Cli, Nominativo) VALUES (7, 'AG', 'Bianchi')",
             "INSERT INTO PAGAMENTI (Cod_Pag, Pagamento, Immediato, Scad1, Scad2, Perc1, Perc2) "
             "VALUES (1, '30/60', 'N', 30, 60, 50, 50)",
             "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('FATTURE', 0)",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, NUMERAZIONE, PUNTATORE, REGISTRACONTABILI, SCADENZE, "
             "CALCOLAPROVVIGIONI, IMPONIBILE, IMPOSTA) VALUES ('FAT', 'Fattura', 'S', 'FATTURE', 'S', 'S', "
             "'S', 100, "
             "101)",
             // The customer's open credits: items of 10 on an earlier registration.
             "INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900000, 'EUR')",
             "INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
             "VALUES (900000, 900000, 10, 1, 'A', 80)",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 8) DO BEGIN INSERT INTO SCADENZE "
             "(Seriescad, serieprima, protocollo, scadenza, Rata) VALUES (900000 + :I, 900000, 900000, "
             "DATEADD(:I DAY TO DATE '2023-01-01'), 10); I = I + 1; END END",
         })
        main.ExecSQL(QString::fromUtf8(sql));
}

// A workstation that registers one document.
struct Postazione : test::Postazione {
    using test::Postazione::Postazione;

    double crediti = 10; // of the customer's credits, used by each document

    // Registers an invoice of one line of 100 at 22 % with deferred terms, an agent and a use of
    // 10 of the customer's credits.
    bool Registra(const std::function<void(documents::Fase)> &dopoFase = {}, int numero = 1,
                  const std::function<bool(const QString &)> &domanda = {}, QStringList *avvisi = nullptr)
    {
        documents::TabelleDocumento tabelle(dati.Database3);
        tabelle.CreaTabelle(dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
        tabelle.ApriDocumento(false);
        db::Table &t = *tabelle.Int;
        t.Append();
        const auto set = [&](const char *campo, const QVariant &valore) {
            t.FieldByName(QLatin1String(campo)).SetValue(valore);
        };
        set("Documento", QStringLiteral("FAT"));
        set("Tipo", QStringLiteral("Fattura"));
        set("Data", QDate(2024, 1, 15));
        set("DataRiferimento", QDate(2024, 1, 15));
        set("Numero", numero);
        set("Divisa", QStringLiteral("EUR"));
        set("Codice", 1);
        set("Pagamento", 1);
        set("Agente", 7);
        set("Prov1", 5);
        set("Crediti", crediti);
        t.Post();
        dati.Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, Colli, Confezione, UnitarioIE, Cod_Iva, Aliquota, "
                "Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo) "
                "VALUES (1, 1, 1, 100, 1, 22, 1, 100, 100, 100, 100, 1)")
                .arg(tabelle.NomeCopia(documents::Copia::Mov)));
        documents::StatoRegistrazione stato;
        stato.arkRif = QStringLiteral("Clienti");
        stato.tipoMov = QStringLiteral("Scarico");
        stato.pannelloPagamento = stato.pannelloAgente = stato.ivaSospesaVisibile = true;
        documents::DialoghiRegistrazione dialoghi;
        dialoghi.domanda = [domanda](const QString &testo) { return domanda ? domanda(testo) : true; };
        dialoghi.informazione = dialoghi.avviso = [avvisi](const QString &testo) {
            fprintf(stderr, "dialog: %s\n", qPrintable(testo));
            if (avvisi) *avvisi << testo;
        };
        documents::Registrazione registrazione(tabelle, stato, dialoghi);
        registrazione.DopoFase = dopoFase;
        return registrazione.Registra();
    }

    // Reloads registered document `serieprima` as the form does and registers it again, with the
    // version `versione` read at the reload; the warnings shown go to `avvisi`.
    bool Riregistra(int serieprima, int protocollo, const QString &versione, QStringList &avvisi,
                    const std::function<void(documents::Fase)> &dopoFase = {},
                    const std::function<bool(const QString &)> &domanda = {})
    {
        documents::TabelleDocumento tabelle(dati.Database3);
        tabelle.CreaTabelle(dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
        tabelle.ApriDocumento(false);
        tabelle.Int->Append();
        tabelle.Int->Post();
        documents::OpzioniRipresa opzioni;
        opzioni.formatoPrezzo = QStringLiteral("########0.00");
        documents::RiprendiDocumento(tabelle, *dati.Database2, serieprima, opzioni);
        tabelle.Mov->Refresh();
        documents::StatoRegistrazione stato;
        stato.arkRif = QStringLiteral("Clienti");
        stato.tipoMov = QStringLiteral("Scarico");
        stato.pannelloPagamento = stato.pannelloAgente = stato.ivaSospesaVisibile = true;
        // The model of these invoices writes no stock lines: the reload brings none back.
        stato.grigliaVisibile = false;
        stato.serieprimaDocumento = serieprima;
        stato.protocolloDocumento = protocollo;
        stato.versioneDocumento = versione;
        documents::DialoghiRegistrazione dialoghi;
        dialoghi.domanda = [domanda](const QString &testo) { return domanda ? domanda(testo) : true; };
        dialoghi.informazione = dialoghi.avviso = [&avvisi](const QString &testo) { avvisi << testo; };
        documents::Registrazione registrazione(tabelle, stato, dialoghi);
        registrazione.DopoFase = dopoFase;
        return registrazione.Registra();
    }
};

// The workstation of the tests below: this program run again with the worker's settings in the
// environment. It is skipped in ordinary runs.
TEST(RegistraWorkerProcess, Registra)
{
    const QByteArray fase = qgetenv("V2K_REGISTRA_WORKER_FASE");
    const QString server = qEnvironmentVariable("V2K_REGISTRA_WORKER_SERVER");
    if (fase.isEmpty() && server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    const auto cartella = test::CartellaLavoratore(!server.isEmpty(), "V2K_REGISTRA_WORKER_XDG");
    Postazione postazione(server);
    if (!fase.isEmpty()) {
        const int dove = fase.toInt();
        postazione.Registra([dove](documents::Fase f) {
            if (int(f) == dove) ::kill(::getpid(), SIGKILL);
        });
        FAIL() << "the worker was not stopped";
    }
    if (qEnvironmentVariableIsSet("V2K_REGISTRA_WORKER_SOSTA")) {
        // Stops after the step named, inside its transaction, until the test says on our input.
        const int sosta = qEnvironmentVariableIntValue("V2K_REGISTRA_WORKER_SOSTA");
        const bool registrato = postazione.Registra([sosta](documents::Fase f) {
            if (int(f) != sosta) return;
            fputs("SOSTA\n", stdout);
            fflush(stdout);
            char riga[16];
            if (fgets(riga, sizeof riga, stdin) == nullptr) FAIL() << "no input";
        });
        printf("REGISTRATO %d\n", int(registrato));
        fflush(stdout);
        return;
    }
    const int avanti = qEnvironmentVariableIntValue("V2K_REGISTRA_WORKER_AVANTI");
    if (avanti > 0) {
        // A number typed beyond the counter: while the forward-move question is open, the test
        // takes numbers on another connection; it says when it is done on our input.
        EXPECT_TRUE(postazione.Registra({}, avanti, [](const QString &testo) {
            if (!testo.startsWith(QLatin1String("Vuoi realmente spostare"))) return true;
            fputs("DOMANDA\n", stdout);
            fflush(stdout);
            char riga[16];
            return fgets(riga, sizeof riga, stdin) != nullptr;
        }));
        return;
    }
    const int volte = qEnvironmentVariableIntValue("V2K_REGISTRA_WORKER_VOLTE");
    for (int i = 0; i < volte; ++i) {
        // Credits another workstation used first are the only reason to refuse, and then said.
        QStringList avvisi;
        if (postazione.Registra({}, 1, {}, &avvisi)) continue;
        ASSERT_EQ(avvisi.size(), 1);
        EXPECT_TRUE(avvisi[0].startsWith(
            QStringLiteral("Il credito di 10,00 del cliente Rossi è già stato usato da un'altra postazione")))
            << avvisi[0].toStdString();
    }
}

std::unique_ptr<QProcess> Avvia(const QMap<QString, QString> &variabili)
{
    return test::AvviaLavoratore(QStringLiteral("RegistraWorkerProcess.*"), variabili);
}

QString Conteggi(db::Database &db)
{
    return test::Conteggi(db, {"REGISTRO", "FATTURE", "PRIMANOTA", "PROVVIGIONI", "ERARIO", "SCADENZE",
                               "CREDITIUSATI"}) +
           QStringLiteral(" rate=") +
           db.SelectValue(QStringLiteral("SELECT SUM(Rata) FROM SCADENZE")).toString();
}

class RegistraProcessiTest : public test::DataFolderTest {};

TEST_F(RegistraProcessiTest, AWorkstationKilledAfterAnyWriteLeavesNoRowOfTheDocument)
{
    const QString prima = [] {
        test::Company company = test::MakeCompany(CompanySchemaScripts());
        Anagrafiche(*company.varnetica);
        return Conteggi(*company.varnetica);
    }();
    for (documents::Fase fase :
         {documents::Fase::Numero, documents::Fase::Registro, documents::Fase::Fatture,
          documents::Fase::Provvigioni, documents::Fase::Primanota, documents::Fase::Scadenze,
          documents::Fase::Crediti, documents::Fase::Commit}) {
        auto worker =
            Avvia({{QStringLiteral("V2K_REGISTRA_WORKER_FASE"), QString::number(int(fase))},
                   {QStringLiteral("V2K_REGISTRA_WORKER_XDG"), qEnvironmentVariable("XDG_DATA_HOME")}});
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit) << int(fase);
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
        main.Open();
        EXPECT_EQ(Conteggi(main), prima) << "stopped after step " << int(fase);
    }
}

TEST(RegistraProcessi, WorkstationsOnTheServerShareNoNumberKeyOrCreditAndRefuseCreditsUsedUp)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("registra.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    constexpr int processi = 4, volte = 3;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < processi; ++p)
        workers.push_back(Avvia({{QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file},
                                 {QStringLiteral("V2K_REGISTRA_WORKER_VOLTE"), QString::number(volte)}}));
    for (auto &worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }
    // Eight credit items of 10 for twelve uses of 10: eight documents register, and the four that
    // find the credits used elsewhere take no number.
    constexpr int n = 8;
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NumDoc) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MIN(NumDoc) FROM FATTURE")).toInt(), 1);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MAX(NumDoc) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT Protocollo) FROM FATTURE")).toInt(), n);
    // Every journal balances.
    EXPECT_EQ(
        main
            .SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM (SELECT Protocollo FROM PRIMANOTA WHERE Protocollo <> 900000 GROUP BY "
                "Protocollo HAVING ABS(SUM(CASE Segno WHEN 'D' THEN Importo ELSE "
                "-Importo END)) > 0.00001)"))
            .toInt(),
        0);
    // Each credit item consumed once, by one registration.
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = 900000")).toInt(),
        0);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM CREDITIUSATI")).toInt(), 8);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT Seriescad) FROM CREDITIUSATI")).toInt(),
              8);
}

TEST(RegistraProcessi, AForwardMoveNeverGivesANumberAnotherWorkstationTookMeanwhile)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_avanti.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    main.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SPOSTAPUNTATORE = 'S'"));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);

    // The worker types number 5 with the counter at 0 and is asked to move it forward.
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file);
    env.insert(QStringLiteral("V2K_REGISTRA_WORKER_AVANTI"), QStringLiteral("5"));
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RegistraWorkerProcess.*")});
    QByteArray uscita;
    while (!uscita.contains("DOMANDA\n")) {
        ASSERT_TRUE(worker.waitForReadyRead(120000)) << uscita.toStdString();
        uscita += worker.readAll();
    }
    // Meanwhile another workstation takes numbers 1 to 5.
    QList<int> presi;
    for (int i = 0; i < 5; ++i)
        presi << main.SelectValue(QStringLiteral("SELECT VALORE FROM PROGRESSIVO('FATTURE', 'SerieA', 'W')"))
                     .toInt();
    EXPECT_EQ(presi, (QList<int>{1, 2, 3, 4, 5}));
    worker.write("\n");
    worker.closeWriteChannel();
    ASSERT_TRUE(worker.waitForFinished(120000));
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0) << QByteArray(uscita + worker.readAll()).toStdString();
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT NumDoc FROM FATTURE")).toInt(), 6);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 6);
}

TEST(RegistraProcessi, AReRegistrationRefusesADocumentAnotherWorkstationRewroteSinceItsReload)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_versione.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    Postazione postazione(file);
    ASSERT_TRUE(postazione.Registra());
    const int serieprima = altra.SelectValue(QStringLiteral("SELECT serieprima FROM FATTURE")).toInt();
    const int protocollo = altra.SelectValue(QStringLiteral("SELECT Protocollo FROM FATTURE")).toInt();
    const auto stato = [&]() -> QString {
        return test::Conteggi(altra, {"PRIMANOTA", "SCADENZE", "ERARIO"}) + QLatin1Char(' ') +
               altra.SelectValue(QStringLiteral("SELECT Memo FROM FATTURE")).toString();
    };

    // Reloaded here; meanwhile the other workstation rewrites the document and commits.
    const QString ricaricato = documents::VersioneDocumento(*postazione.dati.Database2, serieprima);
    ASSERT_FALSE(ricaricato.isEmpty());
    altra.ExecSQL(QStringLiteral("UPDATE FATTURE SET Memo = 'nota della postazione A' WHERE serieprima = ?"),
                  {serieprima});
    const QString prima = stato();
    QStringList avvisi;
    EXPECT_FALSE(postazione.Riregistra(serieprima, protocollo, ricaricato, avvisi));
    EXPECT_EQ(avvisi, QStringList{documents::kDocumentoModificato});
    EXPECT_EQ(stato(), prima);

    // Reloaded again, it registers.
    avvisi.clear();
    EXPECT_TRUE(postazione.Riregistra(
        serieprima, protocollo, documents::VersioneDocumento(*postazione.dati.Database2, serieprima), avvisi))
        << avvisi.join(QLatin1Char('|')).toStdString();
}

// Two workstations on the server, the second typing its invoice after the first used some of
// the customer's credits: while what is left covers its use it registers; once it does not, the
// registration is refused before any number is taken.
TEST(RegistraProcessi, CreditsUsedByAnotherWorkstationAfterTheFormReadThemAreNotUsedAgain)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_crediti.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    Postazione b(file);
    // Another workstation uses 70 of the 80: B's 10 is still covered.
    auto a = Avvia({{QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file},
                    {QStringLiteral("V2K_REGISTRA_WORKER_VOLTE"), QStringLiteral("7")}});
    ASSERT_TRUE(a->waitForFinished(240000));
    ASSERT_EQ(a->exitCode(), 0);
    QStringList avvisi;
    EXPECT_TRUE(b.Registra({}, 1, {}, &avvisi)) << avvisi.join(u'|').toStdString();
    // Nothing left: the next use is refused and takes no number.
    const QString prima = Conteggi(altra);
    EXPECT_FALSE(b.Registra({}, 1, {}, &avvisi));
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0], QStringLiteral("Il credito di 10,00 del cliente Rossi è già stato usato da un'altra "
                                        "postazione: ne restano 0,00. Il documento non è stato registrato: "
                                        "l'utilizzo dei crediti è stato ricalcolato."));
    EXPECT_EQ(Conteggi(altra), prima);
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(),
        8);
}

// A credit another workstation handed to the bank in a registered batch after the form read the
// customer's credits is no longer his to use: while the items not presented cover the use, those
// are used; once they do not, the registration is refused before any number is taken, and the
// batch keeps its items.
TEST(RegistraProcessi, CreditsPresentedToTheBankAfterTheFormReadThemAreNotUsed)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_presentati.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    Postazione b(file);
    // Batch 6 takes seven of the eight items of 10 (the earliest one is left).
    altra.ExecSQL(QStringLiteral("UPDATE SCADENZE SET TIPOSCADENZA = 'RB', DISTINTA = 6, BANCA = 3 WHERE "
                                 "SERIESCAD > 900000"));
    const auto inDistinta = [&altra] {
        return altra
            .SelectValue(QStringLiteral("SELECT COUNT(*) || '/' || CAST(SUM(RATA) AS INTEGER) FROM SCADENZE "
                                        "WHERE DISTINTA = 6 AND BANCA = 3"))
            .toString();
    };
    QStringList avvisi;
    EXPECT_TRUE(b.Registra({}, 1, {}, &avvisi)) << avvisi.join(u'|').toStdString();
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE SERIESCAD = 900000")).toInt(),
        0);
    EXPECT_EQ(inDistinta(), QStringLiteral("7/70"));
    const QString prima = Conteggi(altra);
    EXPECT_FALSE(b.Registra({}, 2, {}, &avvisi));
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0], QStringLiteral("Il credito di 10,00 del cliente Rossi è già stato usato da un'altra "
                                        "postazione: ne restano 0,00. Il documento non è stato registrato: "
                                        "l'utilizzo dei crediti è stato ricalcolato."));
    EXPECT_EQ(Conteggi(altra), prima);
    EXPECT_EQ(inDistinta(), QStringLiteral("7/70"));
    // The customer's credit as every window reads it counts no presented item.
    EXPECT_DOUBLE_EQ(b.dati.Credito(10, 1, QStringLiteral("A")).ToDouble(), 0);
}

// A series set back gives again a number a document holds: the registration that takes it is
// refused, whether the other workstation registered it seconds before or is registering it at the
// same moment, and gives the number back.
TEST(RegistraProcessi, ANumberAnotherWorkstationRegisteredIsRefusedAtOnceOrSecondsApart)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_numeri.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("Configurazione"));
    altra.SetAlias(alias);
    altra.Open();
    Anagrafiche(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    const auto indietro = [&altra](int valore) {
        altra.ExecSQL(QStringLiteral("UPDATE PROGRESSIVI SET SERIEA = ? WHERE TIPO = 'FATTURE'"), {valore});
    };
    const auto contatore = [&altra] {
        return altra.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'"))
            .toInt();
    };
    Postazione b(file);

    // Seconds apart: A registered number 1, then the series was set back to 0.
    auto a = Avvia({{QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file},
                    {QStringLiteral("V2K_REGISTRA_WORKER_VOLTE"), QStringLiteral("1")}});
    ASSERT_TRUE(a->waitForFinished(240000));
    ASSERT_EQ(a->exitCode(), 0);
    indietro(0);
    QStringList avvisi;
    EXPECT_FALSE(b.Registra({}, 1, {}, &avvisi));
    EXPECT_EQ(avvisi, QStringList{documents::kDocumentoInArchivio});
    EXPECT_EQ(contatore(), 0);

    // At the same moment: A holds number 2 in its open registration; the series is set back to
    // 1 and B, registering while A commits, takes 2 again.
    indietro(1);
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file);
    env.insert(QStringLiteral("V2K_REGISTRA_WORKER_SOSTA"), QString::number(int(documents::Fase::Fatture)));
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RegistraWorkerProcess.*")});
    QByteArray uscita;
    while (!uscita.contains("SOSTA\n")) {
        ASSERT_TRUE(worker.waitForReadyRead(120000)) << uscita.toStdString();
        uscita += worker.readAll();
    }
    indietro(1);
    // B uses no credits: A holds the ones it uses until it commits.
    b.crediti = 0;
    avvisi.clear();
    EXPECT_FALSE(b.Registra(
        [&worker](documents::Fase f) {
            if (f != documents::Fase::Registro) return;
            worker.write("\n");
            worker.waitForBytesWritten(10000);
        },
        1, {}, &avvisi));
    EXPECT_EQ(avvisi, QStringList{documents::kDocumentoInArchivio});
    worker.closeWriteChannel();
    ASSERT_TRUE(worker.waitForFinished(120000));
    uscita += worker.readAll();
    EXPECT_EQ(worker.exitCode(), 0) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains("REGISTRATO 1")) << uscita.toStdString();
    EXPECT_EQ(altra
                  .SelectValue(QStringLiteral("SELECT LIST(NumDoc) FROM (SELECT NumDoc FROM FATTURE "
                                              "WHERE Protocollo <> 900000 ORDER BY NumDoc)"))
                  .toString(),
              QStringLiteral("1,2"));
    EXPECT_EQ(contatore(), 1);
}

TEST(RegistraProcessi, AWorkstationOfTheServerKilledAfterAnyWriteLeavesNoRowOfTheDocument)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_kill.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    const QString prima = Conteggi(main);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    for (documents::Fase fase : {documents::Fase::Registro, documents::Fase::Primanota,
                                 documents::Fase::Crediti, documents::Fase::Commit}) {
        auto worker = Avvia({{QStringLiteral("V2K_REGISTRA_WORKER_FASE"), QString::number(int(fase))},
                             {QStringLiteral("V2K_REGISTRA_WORKER_SERVER"), file}});
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit) << int(fase);
        EXPECT_EQ(Conteggi(main), prima) << "stopped after step " << int(fase);
    }
}

} // namespace

namespace {

// A server of the test's own that dies as a registration commits, so that its reply never comes,
// and the user who, asked whether to check again, waits for it to be back once: the hooks of the
// registration and the questions it asked.
struct ConfermaPersa {
    test::ServerPrivato &server;
    QStringList domande;

    std::function<void(documents::Fase)> DopoFase()
    {
        return [this](documents::Fase fase) {
            if (fase == documents::Fase::Commit) server.Uccidi();
        };
    }
    std::function<bool(const QString &)> Domanda()
    {
        return [this](const QString &testo) {
            if (!testo.contains(QLatin1String("Riprovare la verifica"))) return true;
            domande << testo;
            return domande.size() == 1 && server.Avvia();
        };
    }
};

// The server dies while a registration commits, so its reply never comes: the user is not told
// that nothing was done, but that the outcome is unknown; once the server is back the check,
// asked for again, reads whether the document was registered, and only a document known not to
// be registered gives its number back.
TEST(RegistraProcessi, ACommitWhoseReplyIsLostIsCheckedBeforeTheUserIsTold)
{
    test::ServerPrivato server;
    ASSERT_TRUE(server.Avviato()) << server.Errore().toStdString();
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("registra_persa.fdb"), CompanySchemaScripts());
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    {
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(alias);
        main.Open();
        Anagrafiche(main);
    }
    ConfermaPersa persa{server, {}};
    const QStringList &domande = persa.domande;
    QStringList avvisi;
    {
        Postazione postazione(file);
        EXPECT_FALSE(postazione.Registra(persa.DopoFase(), 1, persa.Domanda(), &avvisi));
    }
    ASSERT_EQ(domande.size(), 1) << avvisi.join(u'|').toStdString();
    EXPECT_TRUE(domande[0].contains(QStringLiteral("non è noto se il documento nr. 1 sia stato registrato")))
        << domande[0].toStdString();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0], QStringLiteral("La connessione al database si è interrotta durante la conferma: il "
                                        "documento nr. 1 non è stato registrato.\nLa connessione resta "
                                        "interrotta fino a quando l'azienda non viene aperta di nuovo."));
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE protocollo <> 900000")).toInt(),
        0);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), 0);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'FATTURE'")).toInt(), 0);
    // The company opened again: the document registers with the number given back.
    {
        Postazione postazione(file);
        EXPECT_TRUE(postazione.Registra());
    }
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MAX(NumDoc) FROM FATTURE")).toInt(), 1);
}

// The same for a document registered again: when its changes were not committed, the user is
// told so, and its previous version stays registered.
TEST(RegistraProcessi, AReRegistrationWhoseReplyIsLostAndNotDoneKeepsThePreviousVersion)
{
    test::ServerPrivato server;
    ASSERT_TRUE(server.Avviato()) << server.Errore().toStdString();
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("riregistra_persa.fdb"), CompanySchemaScripts());
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    int serieprima = 0, protocollo = 0;
    QString registrata;
    const auto leggi = [&](db::Database &main) {
        serieprima = main.SelectValue(QStringLiteral("SELECT serieprima FROM FATTURE")).toInt();
        protocollo = main.SelectValue(QStringLiteral("SELECT Protocollo FROM FATTURE")).toInt();
        registrata = documents::VersioneDocumento(main, serieprima);
    };
    {
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(alias);
        main.Open();
        Anagrafiche(main);
        {
            Postazione postazione(file);
            ASSERT_TRUE(postazione.Registra());
        }
        leggi(main);
    }
    ASSERT_FALSE(registrata.isEmpty());
    ConfermaPersa persa{server, {}};
    QStringList avvisi;
    {
        Postazione postazione(file);
        EXPECT_FALSE(postazione.Riregistra(
            serieprima, protocollo, documents::VersioneDocumento(*postazione.dati.Database2, serieprima),
            avvisi, persa.DopoFase(), persa.Domanda()));
    }
    ASSERT_EQ(persa.domande.size(), 1) << avvisi.join(u'|').toStdString();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0], QStringLiteral("La connessione al database si è interrotta durante la conferma: le "
                                        "modifiche al documento nr. 1 non sono state registrate, resta "
                                        "registrata la versione precedente.\nLa connessione resta "
                                        "interrotta fino a quando l'azienda non viene aperta di nuovo."));
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    const QString prima = registrata;
    leggi(main);
    EXPECT_EQ(registrata, prima);
}

} // namespace
