// Two workstations on the test server posting commitments of one model at once: each document
// gets its own number, and the numbers follow one another with no gap. A quantity corrected on an
// order line another workstation changed after the list was read is refused.

#include "support/DataFolder.h"
#include "support/LimiteContesa.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "orders/Ordinativi.h"
#include "orders/Richieste.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the order functions against databases built on a test server, with the competition
// coming either from two child processes or from a second connection, altra, that edits rows
// between a read and a write. In the first case the parent seeds the database, starts this same
// program twice with the worker test selected, waits, and judges by counting rows. In the others
// the workstation under test holds values it read earlier, altra changes the row, and the call
// must refuse with the exact message and leave the data as altra left it. Each workstation sets
// the global Dati by hand, so it must be cleared before the local TDati is destroyed.
constexpr int kVolte = 6;

// A commitment model numbered by its own counter, a customer and an article with its code row.
void ImpegnativiDiRossi(db::Database &main)
{
    // Order matters: the first statement makes sure PUNTATORI has a row, otherwise the UPDATE
    // after it would touch nothing and no model would be set. RDB$DATABASE holds exactly one row,
    // so at most one is inserted. The model's PUNTATORE and the counter's TIPO must both read
    // IMPEGNI, and the counter starts at 0 so that the first document gets number 1.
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
}

// The body of one child workstation. In an ordinary run the environment variable is absent and the
// test skips itself; only the parent below supplies it.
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
    // No pause between postings, so the two processes overlap as much as possible. A throw is
    // recorded and the loop goes on, and the parent's totals then fall short too.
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
    ImpegnativiDiRossi(main);
    // Cuts the host off at the first colon only: "host:/db/x.fdb" gives "/db/x.fdb", and a drive
    // letter after the host survives. Without a colon indexOf returns -1, so mid(0) keeps the
    // whole string.
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> workers;
    // Both processes are started before either is waited for; waiting inside the loop would run
    // them one after the other and test no contention.
    for (int p = 0; p < 2; ++p)
        workers.push_back(test::AvviaPostazione(QStringLiteral("RichiestaWorkerProcess.*"),
                                                {{QStringLiteral("V2K_RICHIESTA_WORKER_SERVER"), file}}));
    // The counts below are only meaningful once both workers have finished.
    test::AttendiPostazioni(workers);
    // 2 workers times 6 documents, so 12. The worker loops on the same constant, which keeps both
    // sides in step.
    constexpr int n = 2 * kVolte;
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).toInt(), n);
    // Together with the minimum and maximum below this proves the sequence: 12 distinct whole
    // numbers between 1 and 12 can only be 1 to 12, with no gap or duplicate.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NUMDOC) FROM FATTURE")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MIN(NUMDOC) FROM FATTURE")).toInt(), 1);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT MAX(NUMDOC) FROM FATTURE")).toInt(), n);
    // The protocol and the stock line key are drawn per document as well, so a value shared by the
    // two workstations would bring these counts below 12.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT PROTOCOLLO) FROM REGISTRO")).toInt(), n);
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT SERIEMAG) FROM MAGAZZINO")).toInt(), n);
    // Every number taken was used.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI")).toInt(), 0);
}

// "&Aggiungi ad ordine esistente" on a list read before another workstation forwarded the
// document or deleted it: refused naming the document, no line written; the list read again adds.
TEST(RichiesteProcessi, AddingToADocumentForwardedOrDeletedSinceTheListIsRefused)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("aggiunta.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    ImpegnativiDiRossi(altra);
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    // Declared after dati, so it runs before dati is destroyed, also when an exception leaves the
    // test early.
    const auto via = qScopeGuard([] { Dati = nullptr; });
    test::ApriPostazioneSuServer(dati, file);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    orders::Richiesta r;
    r.ordine = false;
    r.codAlt = 1;
    r.soggetto = 1;
    r.quantita = 5;
    r.oggi = QDate(2026, 6, 1);
    const orders::EsitoRichiesta creato = orders::CreaDocumento(dati, r);
    // What the list showed at reading time: the key, the INOLTRATO mark still unset, and the name
    // the refusal must quote. Number 1 follows from the counter starting at 0, the date from
    // r.oggi.
    const orders::DocumentoAperto letto{creato.serieprima, QString(),
                                        QStringLiteral("Impegnativo nr. 1 del 01/06/2026")};
    // Counts through the other connection, so a line that dati wrote but did not commit would not
    // show up here.
    const auto righe = [&altra] {
        return altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt();
    };
    const QString rifiuto =
        QStringLiteral("Il documento Impegnativo nr. 1 del 01/06/2026 è stato inoltrato, "
                       "modificato o eliminato da un'altra postazione: aggiornare la lista.");
    altra.ExecSQL(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'S' WHERE SERIEPRIMA = ?"),
                  {creato.serieprima});
    // The refusal must hold under both values of SOMMAORDINE. The loop ends on N, the setting
    // under which the later add is expected to make a second row.
    for (const char *sommaOrdine : {"S", "N"}) {
        altra.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SOMMAORDINE = ?"),
                      {QString::fromUtf8(sommaOrdine)});
        // The setting was changed through altra, so the workstation must reread its own PUNTATORI
        // before the call.
        dati.Puntatori->Refresh();
        try {
            orders::AggiungiDocumento(dati, r, letto);
            ADD_FAILURE() << "added to a forwarded document, SommaOrdine " << sommaOrdine;
        } catch (const db::ItemTaken &e) {
            EXPECT_EQ(e.Message(), rifiuto);
        }
        // Row count and quantity are both checked: a new line would change the first, a quantity
        // added to the existing line only the second.
        EXPECT_EQ(righe(), 1);
        EXPECT_DOUBLE_EQ(altra.SelectValue(QStringLiteral("SELECT CONFEZIONE FROM MAGAZZINO")).toDouble(), 5);
    }
    // As the list shows it now, the line is added.
    EXPECT_NO_THROW(orders::AggiungiDocumento(dati, r, {creato.serieprima, QStringLiteral("S"), letto.nome}));
    EXPECT_EQ(righe(), 2);
    // Deleted elsewhere: no line for a document that does not exist.
    altra.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO"));
    altra.ExecSQL(QStringLiteral("DELETE FROM FATTURE"));
    // The mark passed is the last one the document had, so the refusal here has to come from the
    // document being gone.
    EXPECT_THROW(orders::AggiungiDocumento(dati, r, {creato.serieprima, QStringLiteral("S"), letto.nome}),
                 db::ItemTaken);
    EXPECT_EQ(righe(), 0);
    EXPECT_FALSE(dati.Database2->InTransaction());
}

// "&Accetta " of the orders-in-progress window on a list read before another workstation changed
// the order line (a quantity lowered, free goods added) or deleted it: refused naming the order,
// nothing written; read again, the quantity is corrected.
TEST(RichiesteProcessi, AQuantityCorrectedOnAnOrderLineChangedSinceTheListIsRefused)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    test::TempDataFolder cartella;
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("rettifica.fdb"), CompanySchemaScripts());
    db::Database altra(QStringLiteral("PostazioneA"));
    altra.SetAlias(alias);
    altra.Open();
    // Order 70 of supplier 5, number 4 of 2 May 2026, from which the name in the expected messages
    // is made. Its stock line is left out because riga writes it.
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
             "PUNTATORI)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (5, 'F5', 'Viti Srl')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, MOLTIPLICATORE) VALUES ('ORD', 'Ordine', "
             "'Carico', 0)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')",
             "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (70, 'EUR', 'Documento', "
             "'2026-05-02')",
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DOCUMENTO, TIPODOC, NUMDOC, "
             "SERIE, "
             "DATADOC) VALUES (70, 70, 'Fornitori', 5, 'OF', 'Ordine', 4, 'A', '2026-05-02')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB) VALUES (70, 70, 20, 5)",
         })
        altra.ExecSQL(QString::fromUtf8(sql));
    const auto riga = [&altra] {
        altra.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO"));
        altra.ExecSQL(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
            "CONFEZIONE, "
            "COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE, "
            "VALOREOMAGGIOIC, DIVISA) VALUES (71, 70, 1, 'ORD', 1, 2, 6, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, "
            "'EUR')"));
    };
    // The line as text, "2/6/0/0" at the start. A deleted line gives an empty string, so the
    // deleted case can be compared before and after like the others, and a line written back would
    // be noticed.
    const auto stato = [&altra] {
        QSqlQuery q = altra.Run(QStringLiteral(
            "SELECT COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO FROM MAGAZZINO WHERE SERIEMAG = 71"));
        QStringList valori;
        if (q.next())
            for (int i = 0; i < 4; ++i)
                valori << QString::number(q.value(i).toDouble());
        return valori.join(QLatin1Char('/'));
    };
    const QString file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    const auto via = qScopeGuard([] { Dati = nullptr; });
    test::ApriPostazioneSuServer(dati, file);
    // The article's supplier orders, as the window lists them.
    db::Query lista(dati.Database2);
    lista.SetSQL(orders::SqlOrdini());
    lista.ParamByName(QStringLiteral("Prodotto")).SetValue(1);
    const QString cambiata = QStringLiteral("Ordine nr. 4 del 02/05/2026: ") + db::ChangedByOther;
    // One change made by the other workstation and the message it must lead to. The free goods
    // case leaves COLLI and CONFEZIONE at 2 and 6, so a check on those two alone would miss it.
    struct Caso {
        const char *nome;
        const char *sql;
        QString rifiuto;
    } casi[] = {
        {"a quantity lowered", "UPDATE MAGAZZINO SET CONFEZIONE = 5 WHERE SERIEMAG = 71", cambiata},
        {"free goods added",
         "UPDATE MAGAZZINO SET COLLIOMAGGIO = 1, CONFEZIONEOMAGGIO = 1 WHERE SERIEMAG = 71", cambiata},
        {"deleted", "DELETE FROM MAGAZZINO WHERE SERIEMAG = 71",
         QStringLiteral("Record segnalazione interna non trovato!")},
    };
    for (const Caso &c : casi) {
        riga();
        // Closed and reopened so that the query runs again and shows the restored line, not the
        // rows of the previous case.
        lista.Close();
        lista.Open();
        ASSERT_EQ(lista.RecordCount(), 1) << c.nome;
        ASSERT_DOUBLE_EQ(lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(), 12) << c.nome;
        altra.ExecSQL(QString::fromUtf8(c.sql));
        // Taken after the other workstation's change: what must survive is that change, not the
        // line as the list showed it.
        const QString prima = stato();
        try {
            // Passes the 12 read before the change as the old quantity and 20 as the new one; the
            // list is deliberately not reopened in between.
            orders::RettificaQuantita(dati, lista.FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                                      lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(), 20);
            ADD_FAILURE() << c.nome << ": corrected over the other workstation's change";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), c.rifiuto) << c.nome;
        }
        EXPECT_EQ(stato(), prima) << c.nome;
        EXPECT_FALSE(dati.Database2->InTransaction()) << c.nome;
    }
    // Read again after the change, the correction is made.
    riga();
    // 2 times 5 makes 10, which the reopened list now hands over as the old quantity.
    altra.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET CONFEZIONE = 5 WHERE SERIEMAG = 71"));
    lista.Close();
    lista.Open();
    ASSERT_NO_THROW(
        orders::RettificaQuantita(dati, 71, lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(), 20));
    // The corrected quantity is stored as 1 COLLI of 20 CONFEZIONE, not spread over the former 2.
    EXPECT_EQ(stato(), QStringLiteral("1/20/0/0"));

    // A correction of the line on another workstation under way (not yet committed): this one
    // waits for it and runs again instead of failing at once with the server's conflict; held
    // past the bound it is refused naming the line's document and changes nothing.
    {
        // Setting CONFEZIONE to itself locks the row without altering it, so the final comparison
        // holds however the holder ends. The enclosing block limits how long the row stays held.
        const test::RigheTenute tenute(
            altra, QStringLiteral("UPDATE MAGAZZINO SET CONFEZIONE = CONFEZIONE WHERE SERIEMAG = 71"));
        try {
            // The old quantity 20 matches the stored 1 times 20, so the refusal can only come from
            // the held row and not from a changed line.
            orders::RettificaQuantita(dati, 71, 20, 30);
            ADD_FAILURE() << "corrected a line another workstation holds";
        } catch (const app::ContesaScaduta &e) {
            EXPECT_EQ(e.Message(),
                      app::Contesa::Messaggio(QStringLiteral("la riga di Ordine nr. 4 del 02/05/2026"),
                                              test::RigheTenute::kLimite));
        } catch (const db::Error &e) {
            ADD_FAILURE() << "refused without naming the line: " << e.Message().toStdString();
        }
    }
    EXPECT_EQ(stato(), QStringLiteral("1/20/0/0"));
}

} // namespace
