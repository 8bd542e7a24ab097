// The stock part of registrations of workstations that die in the middle of it, and of two
// workstations on the test server moving one article in one deposit at once: no movement or
// detail of a dead registration stays, and the stock always equals the movements.

#include "DocumentFixture.h"
#include "support/Workstations.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "documents/Magazzino.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"
#include "orders/DifferitaDati.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <memory>

#include <iostream>
#include <memory>
#include <string>

#include <csignal>
#include <unistd.h>

namespace {

// Waits until the worker says "pronto" (it has read what it will post), then tells it "via".
void ViaQuandoPronta(QProcess &worker)
{
    QByteArray letto;
    while (!letto.contains("pronto")) {
        ASSERT_TRUE(worker.waitForReadyRead(120000));
        letto += worker.readAllStandardOutput();
    }
    worker.write("via\n");
    ASSERT_TRUE(worker.waitForBytesWritten(10000));
}

void Anagrafiche(db::Database &main)
{
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "UPDATE PUNTATORI SET DIVISA = 'EUR', DECIMALI = 2",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
             "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
             "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('VEN', 'Vendita', "
             "'Vendita', "
             "-1)",
             "INSERT INTO DEPOSITI (num_mag, Magazzino, AMMINISTRATIVO) VALUES (1, 'Sede', 'N')",
             "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) VALUES (1, 'A1', 'Viti', "
             "1, "
             "'N')",
             "INSERT INTO ARTICOLI (Cod_Art, Id_Art, Descriz, Confezione, Dettagli) VALUES (2, 'A2', "
             "'Vernice', "
             "6, 'S')",
             "INSERT INTO MODELLI (CODICE, DESCRIZIONE, NUMERAZIONE, REGISTRAMAGAZZINO) VALUES ('DDT', "
             "'Bolla', "
             "'N', 'S')",
         })
        main.ExecSQL(QString::fromUtf8(sql));
}

// A workstation that registers one document.
struct Postazione : test::Postazione {
    using test::Postazione::Postazione;

    // With `bolla`, the note is recalled as deferred invoicing recalls it (as it stands then);
    // `dopoRichiamo` runs between the recall and the registration.
    bool richiama = false;
    std::function<void()> dopoRichiamo;
    // The lines, once recalled, are kept as a list when the form is left, and the list is opened
    // again in a new document, which is registered instead.
    bool riapri = false;

    // A delivery note of three lines (the second with two details), all moving deposit 1; with
    // `bolla`, every line taken over from that delivery note as deferred invoicing recalls it;
    // with `ordine`, the first line delivers `quantita` of that order line, recalled from a cart
    // that showed `richiamato` on order (when above 0). The warnings shown go to `avvisi`.
    bool Registra(const std::function<void(int)> &dopoRiga = {}, int bolla = 0, QStringList *avvisi = nullptr,
                  int ordine = 0, double quantita = 1, double richiamato = 0)
    {
        const auto nuovo = [this](documents::TabelleDocumento &tabelle) {
            tabelle.CreaTabelle(dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
            tabelle.ApriDocumento(false);
            db::Table &t = *tabelle.Int;
            t.Append();
            const auto set = [&](const char *campo, const QVariant &valore) {
                t.FieldByName(QLatin1String(campo)).SetValue(valore);
            };
            set("Documento", QStringLiteral("DDT"));
            set("Tipo", QStringLiteral("Bolla"));
            set("Data", QDate(2024, 1, 15));
            set("DataRiferimento", QDate(2024, 1, 15));
            set("Numero", 1);
            set("Divisa", QStringLiteral("EUR"));
            set("Codice", 1);
            t.Post();
        };
        documents::TabelleDocumento prima(dati.Database3);
        nuovo(prima);
        documents::TabelleDocumento &tabelle = prima;
        for (int rigo = 1; rigo <= 3; ++rigo)
            dati.Database3->ExecSQL(
                QStringLiteral(
                    "INSERT INTO \"%1\" (CodiceArticolo, CodiceProdotto, Colli, Confezione, UnitarioIE, "
                    "Cod_Iva, Aliquota, Visualizza, TotaleFIE, TotaleAIE, Rigo, Id_Mag, Magazzino, "
                    "SerieMag, SerieFat, SerieOrd) VALUES (?, 0, ?, ?, 10, 1, 22, 1, 10, 10, ?, 'VEN', 1, 0, "
                    "?, ?)")
                    .arg(tabelle.NomeCopia(documents::Copia::Mov)),
                {rigo == 2 ? 2 : 1, rigo, rigo == 1 ? quantita : 1.0, rigo, bolla, rigo == 1 ? ordine : 0});
        if (ordine > 0 && richiamato > 0) tabelle.RichiamaOrdine(ordine, {richiamato, 0, true});
        if (bolla > 0 && richiama)
            if (const auto nota = documents::TabelleDocumento::LeggiNota(*dati.Database2, bolla))
                tabelle.RichiamaNota(bolla, *nota);
        if (dopoRichiamo) dopoRichiamo();
        for (const char *lotto : {"L1", "L2"})
            dati.Database3->ExecSQL(
                QStringLiteral("INSERT INTO \"%1\" (Rigo, Cod_Alt, Dettaglio, ColliN, Quantita, "
                               "ColliO, Omaggio, Seriedet, Seriemag, SSCC, Visualizza) VALUES "
                               "(2, 0, ?, 1, 1, 0, 0, 0, 0, 1, 1)")
                    .arg(tabelle.NomeCopia(documents::Copia::Det)),
                {QString::fromLatin1(lotto)});
        std::unique_ptr<documents::TabelleDocumento> riaperte;
        if (riapri) {
            const QString lista = prima.NomeCopia(documents::Copia::Mov);
            prima.Chiudi(true);
            riaperte = std::make_unique<documents::TabelleDocumento>(dati.Database3);
            nuovo(*riaperte);
            if (!riaperte->ApriDistinta(lista, QStringLiteral("VEN"))) return false;
        }
        documents::TabelleDocumento &registrate = riaperte ? *riaperte : prima;
        documents::StatoRegistrazione stato;
        stato.arkRif = QStringLiteral("Clienti");
        stato.tipoMov = QStringLiteral("Scarico");
        stato.causaleMag = QStringLiteral("Vendita");
        documents::DialoghiRegistrazione dialoghi;
        dialoghi.domanda = [](const QString &) { return true; };
        dialoghi.informazione = dialoghi.avviso = [avvisi](const QString &testo) {
            fprintf(stderr, "dialog: %s\n", qPrintable(testo));
            if (avvisi) *avvisi << testo;
        };
        documents::Registrazione registrazione(registrate, stato, dialoghi);
        documents::ContestoMagazzino contesto;
        contesto.arkRif = stato.arkRif;
        contesto.causaleMag = stato.causaleMag;
        contesto.modoAggiornaListini = QStringLiteral("Ignora");
        documents::MovimentiMagazzino magazzino(registrate, *dati.Database2, *dati.Database3, contesto,
                                                dialoghi);
        documents::CollegaMagazzino(registrazione, magazzino, false);
        magazzino.DopoRiga = dopoRiga;
        return registrazione.Registra();
    }
};

TEST(MagazzinoWorkerProcess, Registra)
{
    const QByteArray riga = qgetenv("V2K_MAGAZZINO_WORKER_RIGA");
    const QString server = qEnvironmentVariable("V2K_MAGAZZINO_WORKER_SERVER");
    if (riga.isEmpty() && server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    const auto cartella = test::CartellaLavoratore(!server.isEmpty(), "V2K_MAGAZZINO_WORKER_XDG");
    Postazione postazione(server);
    if (!riga.isEmpty()) {
        const int dove = riga.toInt();
        postazione.Registra([dove](int rigo) {
            if (rigo == dove) ::kill(::getpid(), SIGKILL);
        });
        FAIL() << "the worker was not stopped";
    }
    const int ordine = qEnvironmentVariableIntValue("V2K_MAGAZZINO_WORKER_ORDINE");
    if (ordine > 0) {
        // With a pause, held inside its transaction after the order's line until told to go on.
        const bool pausa = qEnvironmentVariableIntValue("V2K_MAGAZZINO_WORKER_PAUSA") > 0;
        const double quantita = qEnvironmentVariableIsSet("V2K_MAGAZZINO_WORKER_QUANTITA")
                                    ? qEnvironmentVariable("V2K_MAGAZZINO_WORKER_QUANTITA").toDouble()
                                    : 1;
        const double richiamato = qEnvironmentVariable("V2K_MAGAZZINO_WORKER_RICHIAMATO").toDouble();
        EXPECT_TRUE(postazione.Registra(
            [pausa](int rigo) {
                if (!pausa || rigo != 1) return;
                std::cout << "pronto" << std::endl;
                std::string via;
                std::getline(std::cin, via);
            },
            0, nullptr, ordine, quantita, richiamato));
        return;
    }
    const int bolla = qEnvironmentVariableIntValue("V2K_MAGAZZINO_WORKER_BOLLA");
    if (bolla > 0) {
        EXPECT_TRUE(postazione.Registra({}, bolla));
        return;
    }
    const int volte = qEnvironmentVariableIntValue("V2K_MAGAZZINO_WORKER_VOLTE");
    // Another workstation holding the stock row delays a registration, however long its commit
    // takes on a busy server: every registration is done.
    for (int i = 0; i < volte; ++i)
        EXPECT_TRUE(postazione.Registra());
}

std::unique_ptr<QProcess> Avvia(const QMap<QString, QString> &variabili)
{
    return test::AvviaLavoratore(QStringLiteral("MagazzinoWorkerProcess.*"), variabili);
}

QString Conteggi(db::Database &db)
{
    return test::Conteggi(db, {"REGISTRO", "FATTURE", "PRIMANOTA", "MAGAZZINO", "DETTAGLI"}) +
           QStringLiteral(" giacenze=") +
           db.SelectValue(QStringLiteral("SELECT COALESCE(SUM(Giacenza), 0) FROM GIACENZE")).toString();
}

class MagazzinoProcessiTest : public test::DataFolderTest {};

TEST_F(MagazzinoProcessiTest, AWorkstationKilledInsideTheStockPartLeavesNoMovement)
{
    const QString prima = [] {
        test::Company company = test::MakeCompany(CompanySchemaScripts());
        Anagrafiche(*company.varnetica);
        return Conteggi(*company.varnetica);
    }();
    for (int riga : {1, 2, 3}) {
        auto worker =
            Avvia({{QStringLiteral("V2K_MAGAZZINO_WORKER_RIGA"), QString::number(riga)},
                   {QStringLiteral("V2K_MAGAZZINO_WORKER_XDG"), qEnvironmentVariable("XDG_DATA_HOME")}});
        ASSERT_TRUE(worker->waitForFinished(120000));
        EXPECT_EQ(worker->exitStatus(), QProcess::CrashExit) << riga;
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
        main.Open();
        EXPECT_EQ(Conteggi(main), prima) << "stopped after line " << riga;
    }
}

// Workstations on the test server registering delivery notes that move one article in one
// deposit at once: every registration commits and the stock equals the movements.
void UnArticoloDaPiuPostazioni(const QString &nomeFile, int processi, int volte)
{
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(nomeFile, CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < processi; ++p)
        workers.push_back(Avvia({{QStringLiteral("V2K_MAGAZZINO_WORKER_SERVER"), file},
                                 {QStringLiteral("V2K_MAGAZZINO_WORKER_VOLTE"), QString::number(volte)}}));
    for (auto &worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }
    const int n = processi * volte;
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), 3 * n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM DETTAGLI")).toInt(), 2 * n);
    // Article 1 moves 1 and 3 pieces a document; article 2 two.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = 1 AND "
                                              "Deposito = 1"))
                  .toDouble(),
              -4.0 * n);
    for (int articolo : {1, 2})
        EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT Giacenza FROM GIACENZE WHERE CodiceArticolo = ?"),
                                   {articolo})
                      .toDouble(),
                  main.SelectValue(QStringLiteral("SELECT GIA FROM CALCLIS(?)"), {articolo}).toDouble())
            << articolo;
}

TEST(MagazzinoProcessi, TwoWorkstationsMovingOneArticleBothCommitAndTheStockEqualsTheMovements)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    UnArticoloDaPiuPostazioni(QStringLiteral("magazzino.fdb"), 2, 3);
}

TEST(MagazzinoProcessi, EightWorkstationsOnOneArticleAllCommitAndTheStockEqualsTheMovements)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    UnArticoloDaPiuPostazioni(QStringLiteral("magazzino8.fdb"), 8, 5);
}

// Two workstations invoice the same delivery note, both having recalled it while it was still to
// be invoiced: the second registration, made after the first committed, finds the note taken
// over, writes nothing and says so; the note stays with the first document.
TEST(MagazzinoProcessi, ADeliveryNoteAnotherWorkstationInvoicedIsNotInvoicedAgain)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("magazzino_bolla.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (Protocollo, Divisa) VALUES (900, 'EUR')"));
    main.ExecSQL(QStringLiteral("INSERT INTO FATTURE (Serieprima, Protocollo, Soggetto, Codice, Documento, "
                                "TipoDoc, NumDoc, DataDoc, Differita, RiferimentoFattura) VALUES (900, 900, "
                                "'Clienti', 1, 'DDT', 'Bolla', 7, DATE '2024-01-10', 'S', 0)"));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    // The other workstation is shown the note as still to be invoiced, as this one is.
    Postazione postazione(file);
    auto worker = Avvia({{QStringLiteral("V2K_MAGAZZINO_WORKER_SERVER"), file},
                         {QStringLiteral("V2K_MAGAZZINO_WORKER_BOLLA"), QStringLiteral("900")}});
    ASSERT_TRUE(worker->waitForFinished(240000));
    ASSERT_EQ(worker->exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(worker->exitCode(), 0);
    const int prima =
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt();
    ASSERT_GT(prima, 0);
    const QString conteggi = Conteggi(main);

    QStringList avvisi;
    EXPECT_FALSE(postazione.Registra({}, 900, &avvisi));
    // That reason alone, not also a failure of the stock part.
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(avvisi[0].startsWith(QStringLiteral("Il documento Bolla nr. 7 del 10/01/2024 è già stato "
                                                    "fatturato con un altro documento")))
        << avvisi[0].toStdString();
    EXPECT_EQ(Conteggi(main), conteggi);
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt(),
        prima);
    // "Elimina " and "Ripristina" from the list read before the other workstation invoiced the note
    // are refused by name: the note stays with its invoice.
    const orders::DifferitaVista vista{900, 0, QStringLiteral("Bolla nr. 7 del 10/01/2024")};
    const QString presa =
        QStringLiteral("Il documento Bolla nr. 7 del 10/01/2024 è già stato fatturato, "
                       "modificato o eliminato da un'altra postazione: aggiornare l'elenco.");
    for (const auto &cambio : {orders::EliminaDifferita, orders::RipristinaDifferita}) {
        try {
            cambio(postazione.dati, cambio == orders::EliminaDifferita
                                        ? vista
                                        : orders::DifferitaVista{900, -1, vista.descrizione});
            ADD_FAILURE() << "a stale list changed an invoiced note";
        } catch (const db::ItemTaken &rifiuto) {
            EXPECT_EQ(rifiuto.Message(), presa);
        }
    }
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt(),
        prima);
    // A document no longer registered leaves the note free to be invoiced again.
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = 12345 WHERE Serieprima = 900"));
    avvisi.clear();
    EXPECT_TRUE(postazione.Registra({}, 900, &avvisi)) << avvisi.join(QLatin1Char('|')).toStdString();

    // The note held by another workstation's posting not yet committed (an invoice taking it):
    // refused at once by name as taken, not with the server's conflict; free again, it goes.
    const int ora =
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt();
    const orders::DifferitaVista attuale{900, ora, vista.descrizione};
    main.StartTransaction();
    main.ExecSQL(
        QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = RiferimentoFattura WHERE Serieprima = 900"));
    try {
        orders::EliminaDifferita(postazione.dati, attuale);
        ADD_FAILURE() << "a note another workstation holds changed";
    } catch (const db::ItemTaken &rifiuto) {
        EXPECT_EQ(rifiuto.Message(), presa);
    } catch (const db::Error &errore) {
        ADD_FAILURE() << "refused without naming the note: " << errore.Message().toStdString();
    }
    main.Rollback();
    EXPECT_NO_THROW(orders::EliminaDifferita(postazione.dati, attuale));
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt(),
        -1);
}

namespace {

// The counters a registration takes, and the document numbers taken.
QString Contatori(db::Database &main)
{
    QSqlQuery q = main.Run(QStringLiteral(
        "SELECT PROTOCOLLO, SERIEPRIMA, SERIEMAG, SERIESCAD, SERIEPROVV, (SELECT LIST(TIPO || '=' || "
        "COALESCE(SERIEA, 0)) FROM PROGRESSIVI), (SELECT COUNT(*) FROM NUMERIPRESI) FROM PUNTATORI"));
    QStringList valori;
    if (q.next())
        for (int i = 0; i < 7; ++i)
            valori << q.value(i).toString();
    return valori.join(QLatin1Char(' '));
}

// Delivery note 900 (Bolla nr. 7) waiting for deferred invoicing: 3 pieces and 1 piece of
// article 1.
void NotaDaFatturare(db::Database &main)
{
    main.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO REGISTRO (Protocollo, Divisa) VALUES (900, 'EUR') "
                                "MATCHING (Protocollo)"));
    main.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO FATTURE (Serieprima, Protocollo, Soggetto, Codice, "
                                "Documento, TipoDoc, NumDoc, DataDoc, Differita, RiferimentoFattura) VALUES "
                                "(900, 900, 'Clienti', 1, 'DDT', 'Bolla', 7, DATE '2024-01-10', 'S', 0) "
                                "MATCHING (Serieprima)"));
    main.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO WHERE Serieprima = 900"));
    for (int riga : {900, 901})
        main.ExecSQL(QStringLiteral("INSERT INTO MAGAZZINO (Seriemag, Serieprima, Divisa, CodiceArticolo, "
                                    "CodiceProdotto, Id_Mag, Magazzino, Colli, Confezione, ColliOmaggio, "
                                    "ConfezioneOmaggio, UnitarioIE, Calcola) VALUES (?, 900, 'EUR', 1, 0, "
                                    "'VEN', 1, 1, ?, 0, 0, 10, 'N')"),
                     {riga, riga == 900 ? 3 : 1});
}

} // namespace

// A delivery note recalled into an invoice here, then removed from deferred invoicing, cut from 3
// pieces to 1, or deleted by the other workstation before this one registers: the registration
// is refused naming the note, writes nothing and takes no counter or number. Unchanged, it is
// invoiced.
TEST(MagazzinoProcessi, ARecalledNoteChangedElsewhereIsNotInvoiced)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("bolla_cambiata.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    // The invoice takes a number of its own.
    main.ExecSQL(
        QStringLiteral("UPDATE MODELLI SET NUMERAZIONE = 'S', PUNTATORE = 'DDT' WHERE CODICE = 'DDT'"));
    main.ExecSQL(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('DDT', 0)"));
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    Postazione postazione(file);
    postazione.richiama = true;
    const QString nota = QStringLiteral("Il documento Bolla nr. 7 del 10/01/2024 ");
    const QString dopo = QStringLiteral(": richiamare di nuovo i documenti da contabilizzare.");
    const struct {
        const char *nome;
        QStringList altra; // what the other workstation does after the recall
        QString messaggio;
    } casi[] = {
        {"tolta",
         {QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = -1 WHERE Serieprima = 900")},
         QStringLiteral("è stato tolto dalla fatturazione differita da un'altra postazione")},
        {"righe cambiate",
         {QStringLiteral("UPDATE MAGAZZINO SET Confezione = 1 WHERE Seriemag = 900")},
         QStringLiteral("è stato modificato da un'altra postazione dopo il richiamo")},
        {"eliminata",
         {QStringLiteral("DELETE FROM MAGAZZINO WHERE Serieprima = 900"),
          QStringLiteral("DELETE FROM FATTURE WHERE Serieprima = 900")},
         QStringLiteral("è stato eliminato da un'altra postazione")},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        NotaDaFatturare(main);
        QString conteggi, contatori;
        postazione.dopoRichiamo = [&] {
            for (const QString &sql : caso.altra)
                main.ExecSQL(sql);
            conteggi = Conteggi(main);
            contatori = Contatori(main);
        };
        QStringList avvisi;
        EXPECT_FALSE(postazione.Registra({}, 900, &avvisi));
        ASSERT_EQ(avvisi, QStringList{nota + caso.messaggio + dopo});
        EXPECT_EQ(Conteggi(main), conteggi);
        EXPECT_EQ(Contatori(main), contatori);
    }
    NotaDaFatturare(main);
    postazione.dopoRichiamo = {};
    QStringList avvisi;
    EXPECT_TRUE(postazione.Registra({}, 900, &avvisi)) << avvisi.join(u'|').toStdString();
    EXPECT_GT(
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt(),
        0);
}

// The same with the recalled lines kept as a list when the form is left and opened again later
// ("Apri Distinte"): the list keeps the lines' links to the note and what the recall read, so the
// note cut elsewhere meanwhile is refused by name; unchanged, the registration invoices it.
TEST(MagazzinoProcessi, AKeptListOfARecalledNoteClaimsItAsTheRecallDid)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias =
        test::MakeServerDatabase(QStringLiteral("bolla_distinta.fdb"), CompanySchemaScripts());
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(alias);
    main.Open();
    Anagrafiche(main);
    main.ExecSQL(
        QStringLiteral("UPDATE MODELLI SET NUMERAZIONE = 'S', PUNTATORE = 'DDT' WHERE CODICE = 'DDT'"));
    main.ExecSQL(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('DDT', 0)"));
    Postazione postazione(alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1));
    postazione.richiama = true;
    postazione.riapri = true;
    NotaDaFatturare(main);
    QString conteggi;
    postazione.dopoRichiamo = [&] {
        main.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET Confezione = 1 WHERE Seriemag = 900"));
        conteggi = Conteggi(main);
    };
    QStringList avvisi;
    EXPECT_FALSE(postazione.Registra({}, 900, &avvisi));
    EXPECT_EQ(avvisi,
              QStringList{QStringLiteral("Il documento Bolla nr. 7 del 10/01/2024 è stato modificato da "
                                         "un'altra postazione dopo il richiamo: richiamare di nuovo i "
                                         "documenti da contabilizzare.")});
    EXPECT_EQ(Conteggi(main), conteggi);
    NotaDaFatturare(main);
    postazione.dopoRichiamo = {};
    avvisi.clear();
    EXPECT_TRUE(postazione.Registra({}, 900, &avvisi)) << avvisi.join(u'|').toStdString();
    EXPECT_GT(
        main.SelectValue(QStringLiteral("SELECT RiferimentoFattura FROM FATTURE WHERE Serieprima = 900"))
            .toInt(),
        0);
}

namespace {

// The subjects, and customer order 800 (nr. 5) of one line: article 1, one package of `pezzi`.
void OrdineDiUnaRiga(db::Database &main, int pezzi)
{
    Anagrafiche(main);
    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (Protocollo, Divisa) VALUES (800, 'EUR')"));
    main.ExecSQL(QStringLiteral(
        "INSERT INTO FATTURE (Serieprima, Protocollo, Soggetto, Codice, Documento, TipoDoc, NumDoc, "
        "DataDoc, Inoltrato) VALUES (800, 800, 'Clienti', 1, 'DDT', 'Ordine', 5, DATE '2024-01-05', 'N')"));
    main.ExecSQL(
        QStringLiteral("INSERT INTO MAGAZZINO (Seriemag, Serieprima, Divisa, CodiceArticolo, CodiceProdotto, "
                       "Id_Mag, Magazzino, Colli, Confezione, ColliOmaggio, ConfezioneOmaggio, UnitarioIE, "
                       "Calcola) VALUES (800, 800, 'EUR', 1, 0, 'VEN', 1, 1, ?, 0, 0, 10, 'N')"),
        {pezzi});
}

} // namespace

// One order line of 1 recalled into two delivery notes on two workstations, registered at once
// (the other inside its transaction, past the order's line, goes on as this one starts) and
// seconds apart: the line is delivered by one note only; the other registration writes nothing,
// takes no number and gives one reason naming its line.
TEST(MagazzinoProcessi, AnOrderLineIsDeliveredByOneNoteOnly)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    for (const bool insieme : {true, false}) {
        SCOPED_TRACE(insieme ? "insieme" : "a distanza");
        test::TempDataFolder cartella;
        const db::Alias alias = test::MakeServerDatabase(insieme ? QStringLiteral("ordine_insieme.fdb")
                                                                 : QStringLiteral("ordine_dopo.fdb"),
                                                         CompanySchemaScripts());
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(alias);
        main.Open();
        OrdineDiUnaRiga(main, 1);
        const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        Postazione postazione(file);
        std::vector<std::unique_ptr<QProcess>> altra;
        altra.push_back(
            test::AvviaPostazione(QStringLiteral("MagazzinoWorkerProcess.*"),
                                  {{QStringLiteral("V2K_MAGAZZINO_WORKER_SERVER"), file},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_ORDINE"), QStringLiteral("800")},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_PAUSA"),
                                    insieme ? QStringLiteral("1") : QStringLiteral("0")}},
                                  QProcess::ForwardedErrorChannel));
        QProcess &worker = *altra.front();
        if (insieme) {
            ASSERT_NO_FATAL_FAILURE(ViaQuandoPronta(worker));
        } else {
            test::AttendiPostazioni(altra);
        }
        const int numeri = main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt();

        // The other workstation's counters are taken once it is done.
        const QString prima = insieme ? QString() : Contatori(main);
        QStringList avvisi;
        EXPECT_FALSE(postazione.Registra({}, 0, &avvisi, 800));
        if (insieme) test::AttendiPostazioni(altra);
        const QString contatori = insieme ? Contatori(main) : prima;
        EXPECT_EQ(Contatori(main), contatori);
        // Refused again: neither refusal took a protocol or any other counter.
        EXPECT_FALSE(postazione.Registra({}, 0, &avvisi, 800));
        EXPECT_EQ(Contatori(main), contatori);
        ASSERT_EQ(avvisi.size(), 2) << avvisi.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(avvisi[0], avvisi[1]);
        EXPECT_TRUE(avvisi[0].startsWith(QStringLiteral("La riga d'ordine collegata al rigo 1 (")))
            << avvisi[0].toStdString();
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Bolla'")).toInt(),
            1);
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEMAG = 800")).toInt(),
            0);
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = 800")).toInt(),
            0);
        EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), numeri);
    }
}

// An order line of 10 in the carts of two workstations, both showing 10 on order. One delivers 6
// (at the same moment as the other registers, or seconds before); the other's delivery of 10 is
// refused, telling the clerk to refresh the cart, and the line keeps its 4. Recalled again, the 4
// are delivered and the order is done.
TEST(MagazzinoProcessi, AnOrderLineDeliveredInPartElsewhereIsNotDeliveredWholeAgain)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    for (const bool insieme : {true, false}) {
        SCOPED_TRACE(insieme ? "insieme" : "a distanza");
        test::TempDataFolder cartella;
        const db::Alias alias = test::MakeServerDatabase(insieme ? QStringLiteral("parte_insieme.fdb")
                                                                 : QStringLiteral("parte_dopo.fdb"),
                                                         CompanySchemaScripts());
        db::Database main(QStringLiteral("Varnetica"));
        main.SetAlias(alias);
        main.Open();
        OrdineDiUnaRiga(main, 10);
        const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        const auto ordinato = [&] {
            return main
                .SelectValue(QStringLiteral("SELECT COALESCE(SUM(Colli * Confezione), 0) FROM MAGAZZINO "
                                            "WHERE Seriemag = 800"))
                .toDouble();
        };
        Postazione postazione(file);
        std::vector<std::unique_ptr<QProcess>> altra;
        altra.push_back(
            test::AvviaPostazione(QStringLiteral("MagazzinoWorkerProcess.*"),
                                  {{QStringLiteral("V2K_MAGAZZINO_WORKER_SERVER"), file},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_ORDINE"), QStringLiteral("800")},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_QUANTITA"), QStringLiteral("6")},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_RICHIAMATO"), QStringLiteral("10")},
                                   {QStringLiteral("V2K_MAGAZZINO_WORKER_PAUSA"),
                                    insieme ? QStringLiteral("1") : QStringLiteral("0")}},
                                  QProcess::ForwardedErrorChannel));
        QProcess &worker = *altra.front();
        if (insieme) {
            ASSERT_NO_FATAL_FAILURE(ViaQuandoPronta(worker));
        } else {
            test::AttendiPostazioni(altra);
        }
        const int numeri = main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt();

        QStringList avvisi;
        EXPECT_FALSE(postazione.Registra({}, 0, &avvisi, 800, 10, 10));
        if (insieme) test::AttendiPostazioni(altra);
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(QStringLiteral("La riga d'ordine collegata al rigo 1 (")));
        EXPECT_TRUE(avvisi[0].endsWith(QStringLiteral(") è già stata evasa, in tutto o in parte, o eliminata "
                                                      "da un'altra postazione: aggiornare il carrello ed "
                                                      "evadere di nuovo la riga.")))
            << avvisi[0].toStdString();
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE TIPODOC = 'Bolla'")).toInt(),
            1);
        EXPECT_DOUBLE_EQ(ordinato(), 4);
        EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), numeri);

        // The cart read again shows 4: delivered, the order is done.
        avvisi.clear();
        EXPECT_TRUE(postazione.Registra({}, 0, &avvisi, 800, 4, 4)) << avvisi.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(ordinato(), 0);
        EXPECT_EQ(
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = 800")).toInt(),
            0);
    }
}

} // namespace
