// Two workstations on the test server running the stock jobs on the same articles at once: the
// reorder levels of both runs are set with no article refused, and two zeroings of one deposit
// (article by article, or the whole selection at a date) or of an article's whole stock leave it
// at zero with one zeroing line, whichever workstation posted it.

#include "support/DataFolder.h"
#include "support/LimiteContesa.h"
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
#include "warehouse/Giacenze.h"
#include "warehouse/InfoArticolo.h"
#include "warehouse/LavoriMagazzino.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>

#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kArticoli = 30;
constexpr int kDaAzzerare = 20;

// Says "pronto", then waits for "via" on its input, so that both workstations start together.
void AttendiVia()
{
    std::cout << "pronto" << std::endl;
    std::string via;
    std::getline(std::cin, via);
}

TEST(SottoscortaWorkerProcess, Imposta)
{
    const QString server = qEnvironmentVariable("V2K_LAVORI_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    db::Database main(QStringLiteral("Varnetica"));
    main.SetAlias(test::ServerAlias(server));
    main.Open();
    QList<int> articoli;
    for (int a = 1; a <= kArticoli; ++a)
        articoli << a;
    warehouse::ParametriScorta parametri;
    parametri.oggi = QDate(2026, 6, 10);
    AttendiVia();
    try {
        std::cout << "impostati " << warehouse::ImpostaScorte(main, articoli, parametri) << std::endl;
    } catch (const db::Error &errore) {
        std::cout << "errore " << errore.Message().toStdString() << std::endl;
    }
}

TEST(AzzeraWorkerProcess, Azzera)
{
    const QString server = qEnvironmentVariable("V2K_LAVORI_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    // With V2K_LAVORI_WORKER_TUTTI, the article's whole stock, as the purchase requirements window
    // zeroes it: posted to the reference deposit 1, whatever deposits hold it.
    const bool tutti = qEnvironmentVariableIsSet("V2K_LAVORI_WORKER_TUTTI");
    AttendiVia();
    // Each article as the information window shows it to both workstations: stock -3.
    for (int articolo = 1; articolo <= kDaAzzerare; ++articolo) {
        try {
            warehouse::AzzeraGiacenza(dati, articolo, 1, -3, tutti);
            std::cout << "azzerata" << std::endl;
        } catch (const warehouse::ErroreInventario &errore) {
            std::cout << (errore.Message() == warehouse::GiacenzaGiaAzzerata ? "giazero" : "errore ")
                      << errore.Message().toStdString() << std::endl;
        }
    }
    Dati = nullptr;
}

// The zeroing job's day, after the stock the test gives the deposit.
const QDate kGiornoAzzeramento(2026, 6, 10);

TEST(AzzeraLavoroWorkerProcess, Azzera)
{
    const QString server = qEnvironmentVariable("V2K_LAVORI_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    QList<int> articoli;
    for (int articolo = 1; articolo <= kDaAzzerare; ++articolo)
        articoli << articolo;
    AttendiVia();
    // Both workstations selected the same articles and read the same stock before posting.
    try {
        const warehouse::EsitoInventario esito =
            warehouse::AzzeraGiacenze(dati, articoli, 1, kGiornoAzzeramento);
        std::cout << "registrato " << esito.righe << std::endl;
        std::cout << "documento " << esito.numero << std::endl;
    } catch (const warehouse::ErroreInventario &errore) {
        std::cout << "errore " << errore.Message().toStdString() << std::endl;
    }
    Dati = nullptr;
}

class LavoriProcessi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_cartella = std::make_unique<test::TempDataFolder>();
        const db::Alias alias =
            test::MakeServerDatabase(QStringLiteral("lavori.fdb"), CompanySchemaScripts());
        m_main = std::make_unique<db::Database>(QStringLiteral("Varnetica"));
        m_main->SetAlias(alias);
        m_main->Open();
        m_file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                 "FROM "
                 "PUNTATORI)",
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', CAUSALEINV = 'INC', CAUSALEINV2 = 'INS', MAGRIF = 1",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE) VALUES (20, 'Fornitori', 'Fornitori')",
                 "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('INC', "
                 "'Inventario carico', 'Carico', 'Altro', 1)",
                 "INSERT INTO MODELLI (CODICE, DESCRIZIONE, PUNTATORE, CAUSALE, TIPO, REGISTRAMAGAZZINO) "
                 "VALUES "
                 "('IN', 'Inventario', 'Inventari', 'INC', 'Inventario', 'S')",
                 "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Inventari', 0)",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
             })
            m_main->ExecSQL(QString::fromUtf8(sql));
        for (int a = 1; a <= kArticoli; ++a) {
            m_main->ExecSQL(
                QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, SCORTAMIN) VALUES "
                               "(?, ?, ?, 5)"),
                {a, QStringLiteral("A%1").arg(a), QStringLiteral("Articolo %1").arg(a)});
            if (a <= kDaAzzerare) {
                m_main->ExecSQL(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) "
                                               "VALUES (?, ?, ?, '<Standard>')"),
                                {a, a, QStringLiteral("F%1").arg(a)});
                m_main->ExecSQL(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) "
                                               "VALUES (?, 1, -3)"),
                                {a});
            }
        }
    }

    // Starts both workstations on `filter`, lets them go together and returns what each said.
    QList<QByteArray> Esegui(const QString &filter,
                             const std::vector<std::pair<QString, QString>> &variabili = {})
    {
        std::vector<std::unique_ptr<QProcess>> postazioni;
        for (int p = 0; p < 2; ++p) {
            std::vector<std::pair<QString, QString>> ambiente = variabili;
            ambiente.emplace_back(QStringLiteral("V2K_LAVORI_WORKER_SERVER"), m_file);
            ambiente.emplace_back(QStringLiteral("V2K_LAVORI_WORKER_POSTAZIONE"), QString::number(p));
            postazioni.push_back(test::AvviaPostazione(filter, ambiente, QProcess::ForwardedErrorChannel));
        }
        QList<QByteArray> letti(2);
        for (int p = 0; p < 2; ++p) {
            while (!letti[p].contains("pronto")) {
                if (!postazioni[p]->waitForReadyRead(120000)) {
                    ADD_FAILURE() << "workstation not ready";
                    return letti;
                }
                letti[p] += postazioni[p]->readAllStandardOutput();
            }
        }
        // Written through at once: a QProcess sends its input only while it is waited on.
        for (auto &postazione : postazioni) {
            postazione->write("via\n");
            EXPECT_TRUE(postazione->waitForBytesWritten(10000));
        }
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(postazioni[p]->waitForFinished(240000));
            EXPECT_EQ(postazioni[p]->exitCode(), 0);
            letti[p] += postazioni[p]->readAllStandardOutput();
        }
        return letti;
    }

    std::unique_ptr<test::TempDataFolder> m_cartella;
    std::unique_ptr<db::Database> m_main;
    QString m_file;
};

TEST_F(LavoriProcessi, TwoWorkstationsSetTheSameReorderLevelsWithoutRefusingAnArticle)
{
    // Each level's row held some milliseconds past its write, as over a slower network or a busier
    // server: two runs started together on the same articles meet on the first of them.
    m_main->ExecSQL(QStringLiteral("CREATE TRIGGER ARTICOLI_LENTO FOR ARTICOLI ACTIVE AFTER UPDATE AS "
                                   "DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000000) DO I = I + 1; END"));
    for (const QByteArray &esito : Esegui(QStringLiteral("SottoscortaWorkerProcess.*")))
        EXPECT_TRUE(esito.contains(QByteArray::fromStdString("impostati " + std::to_string(kArticoli))))
            << esito.toStdString();
    // No sales in the weeks: every level is 0, changed today and waiting to be sent.
    EXPECT_EQ(m_main
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE SCORTAMIN = 0 AND "
                                               "CAST(ULT_VAR AS DATE) = '2026-06-10' AND ULT_TX IS NULL"))
                  .toInt(),
              kArticoli);
}

TEST_F(LavoriProcessi, TwoWorkstationsZeroingOneDepositLeaveItAtZero)
{
    int azzerate = 0, giaZero = 0;
    for (const QByteArray &esito : Esegui(QStringLiteral("AzzeraWorkerProcess.*"))) {
        EXPECT_FALSE(esito.contains("errore")) << esito.toStdString();
        azzerate += int(esito.count("azzerata"));
        giaZero += int(esito.count("giazero"));
    }
    EXPECT_EQ(azzerate, kDaAzzerare);
    EXPECT_EQ(giaZero, kDaAzzerare);
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM GIACENZE WHERE GIACENZA = 0")).toInt(),
              kDaAzzerare);
    EXPECT_EQ(
        m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE CONFEZIONE = 3")).toInt(),
        kDaAzzerare);
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), kDaAzzerare);
}

TEST_F(LavoriProcessi, TwoWorkstationsZeroingTheWholeStockOfAnotherDepositLeaveItAtZero)
{
    // The stock is in deposit 2 only, and the zeroing posts to the reference deposit 1, which has
    // no row yet. Each stock line is written some milliseconds after the stock was read, as on a
    // busier server, so that the second workstation reads while the first one posts.
    m_main->ExecSQL(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (2, 'Magazzino')"));
    m_main->ExecSQL(QStringLiteral("UPDATE GIACENZE SET DEPOSITO = 2"));
    m_main->ExecSQL(QStringLiteral("CREATE TRIGGER MAGAZZINO_LENTO FOR MAGAZZINO ACTIVE BEFORE INSERT AS "
                                   "DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO I = I + 1; END"));
    int azzerate = 0, giaZero = 0;
    for (const QByteArray &esito :
         Esegui(QStringLiteral("AzzeraWorkerProcess.*"),
                {{QStringLiteral("V2K_LAVORI_WORKER_TUTTI"), QStringLiteral("1")}})) {
        EXPECT_FALSE(esito.contains("errore")) << esito.toStdString();
        azzerate += int(esito.count("azzerata"));
        giaZero += int(esito.count("giazero"));
    }
    // One zeroing line per article, whichever workstation posted it; the other found nothing.
    EXPECT_EQ(azzerate, kDaAzzerare);
    EXPECT_EQ(giaZero, kDaAzzerare);
    EXPECT_EQ(m_main
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT CODICEARTICOLO FROM GIACENZE "
                                               "GROUP BY CODICEARTICOLO HAVING SUM(GIACENZA) <> 0)"))
                  .toInt(),
              0);
    EXPECT_EQ(m_main
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE CONFEZIONE = 3 AND "
                                               "MAGAZZINO = 1"))
                  .toInt(),
              kDaAzzerare);
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), kDaAzzerare);
}

TEST_F(LavoriProcessi, TwoWorkstationsRunningTheZeroingJobOnOneDepositLeaveItAtZero)
{
    // The stock the job reads comes from dated documents: articles 1 to 10 at +5, 11 to 20 at -4.
    for (const char *sql :
         {"DELETE FROM GIACENZE",
          "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, CAUSALE, MOLTIPLICATORE) VALUES ('INS', "
          "'Inventario scarico', 'Scarico', 'Altro', -1)",
          "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (90000, 'EUR', 'Documento', "
          "'2026-06-01')",
          "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, DOCUMENTO, TIPODOC, NUMDOC, SERIE, "
          "DATADOC) "
          "VALUES (90000, 90000, 'Fornitori', 'IN', 'Inventario', 1, 'B', '2026-06-01')"})
        m_main->ExecSQL(QString::fromUtf8(sql));
    for (int articolo = 1; articolo <= kDaAzzerare; ++articolo)
        m_main->ExecSQL(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                                       "MAGAZZINO, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
                                       "CALCOLA, DIVISA) VALUES (?, 90000, ?, ?, 1, 1, ?, 0, 0, 'S', 'EUR')"),
                        {90000 + articolo, articolo,
                         articolo <= kDaAzzerare / 2 ? QStringLiteral("INC") : QStringLiteral("INS"),
                         articolo <= kDaAzzerare / 2 ? 5 : 4});

    int righe = 0;
    QList<int> documenti;
    for (const QByteArray &esito : Esegui(QStringLiteral("AzzeraLavoroWorkerProcess.*"))) {
        EXPECT_TRUE(esito.contains("registrato")) << esito.toStdString();
        for (const QByteArray &riga : esito.split('\n')) {
            if (riga.startsWith("registrato ")) righe += riga.mid(11).trimmed().toInt();
            if (riga.startsWith("documento ")) documenti << riga.mid(10).trimmed().toInt();
        }
    }
    // Whichever posted first zeroed every article; the other one found nothing left, wrote no
    // document and took no number.
    EXPECT_EQ(righe, kDaAzzerare);
    std::sort(documenti.begin(), documenti.end());
    EXPECT_EQ(documenti, (QList<int>{0, 1}));
    for (const char *tabella : {"REGISTRO", "FATTURE", "PRIMANOTA"})
        EXPECT_EQ(m_main
                      ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PROTOCOLLO <> 90000")
                                        .arg(QLatin1String(tabella)))
                      .toInt(),
                  1)
            << tabella;
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM GIACENZE WHERE GIACENZA = 0")).toInt(),
              kDaAzzerare);
    EXPECT_EQ(
        m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM GIACENZE WHERE GIACENZA <> 0")).toInt(), 0);
    EXPECT_EQ(m_main
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA <> 90000 AND "
                                               "ID_MAG = 'INS' AND CONFEZIONE = 5 AND CODICEARTICOLO <= 10"))
                  .toInt(),
              kDaAzzerare / 2);
    EXPECT_EQ(m_main
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE SERIEPRIMA <> 90000 AND "
                                               "ID_MAG = 'INC' AND CONFEZIONE = 4 AND CODICEARTICOLO > 10"))
                  .toInt(),
              kDaAzzerare / 2);
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")).toInt(), 2 * kDaAzzerare);
}

// "Rettifica Quantità" on a movements list read before another workstation changed the line's
// pieces or free goods, or deleted it: refused naming the document, nothing written. Read
// again, the correction goes through.
TEST_F(LavoriProcessi, AQuantityCorrectedFromAListReadBeforeTheLineChangedIsRefused)
{
    for (const char *sql :
         {"INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, DATAREG) VALUES (90000, 'EUR', 'Documento', "
          "'2026-06-01')",
          "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, DOCUMENTO, TIPODOC, NUMDOC, SERIE, "
          "DATADOC) "
          "VALUES (90000, 90000, 'Fornitori', 'IN', 'Inventario', 1, 'B', '2026-06-01')",
          "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB) VALUES (90000, 90000, 20, 1)"})
        m_main->ExecSQL(QString::fromUtf8(sql));
    const auto riga = [this] {
        m_main->ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO"));
        m_main->ExecSQL(
            QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                           "MAGAZZINO, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA, "
                           "DIVISA) VALUES (90001, 90000, 1, 'INC', 1, 3, 2, 1, 2, 'S', 'EUR')"));
    };
    const auto stato = [this] {
        QSqlQuery q = m_main->Run(QStringLiteral("SELECT COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO "
                                                 "FROM MAGAZZINO WHERE SERIEMAG = 90001"));
        QStringList valori;
        if (q.next())
            for (int i = 0; i < 4; ++i)
                valori << QString::number(q.value(i).toDouble());
        return valori.join(QLatin1Char('/'));
    };
    db::Database postazione(QStringLiteral("PostazioneB"));
    postazione.SetAlias(test::ServerAlias(m_file));
    postazione.Open();
    // The movements of article 1 by causale "INC", as the window lists them.
    db::Query lista(&postazione);
    lista.SetSQL(warehouse::giacenze::SqlMovimentiCausale(false, false));
    lista.ParamByName(QStringLiteral("Articolo")).SetValue(1);
    lista.ParamByName(QStringLiteral("Causale")).SetValue(QStringLiteral("INC"));
    const QString cambiata = QStringLiteral("Inventario nr. 1 del 01/06/2026: ") + db::ChangedByOther;
    struct Caso {
        const char *nome;
        const char *sql;
        QString rifiuto;
    } casi[] = {
        {"pieces lowered", "UPDATE MAGAZZINO SET CONFEZIONE = 1 WHERE SERIEMAG = 90001", cambiata},
        {"free goods changed", "UPDATE MAGAZZINO SET COLLIOMAGGIO = 2 WHERE SERIEMAG = 90001", cambiata},
        {"deleted", "DELETE FROM MAGAZZINO WHERE SERIEMAG = 90001",
         QStringLiteral("Record segnalazione interna non trovato!")},
    };
    for (const Caso &c : casi) {
        riga();
        lista.Close();
        lista.Open();
        ASSERT_EQ(lista.RecordCount(), 1) << c.nome;
        m_main->ExecSQL(QString::fromUtf8(c.sql));
        const QString prima = stato();
        try {
            warehouse::giacenze::RettificaQuantita(
                postazione, lista.FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(),
                lista.FieldByName(QStringLiteral("OMAGGIO")).AsFloat(), 10);
            ADD_FAILURE() << c.nome << ": corrected over the other workstation's change";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), c.rifiuto) << c.nome;
        }
        EXPECT_EQ(stato(), prima) << c.nome;
        EXPECT_FALSE(postazione.InTransaction()) << c.nome;
    }
    // Read again after the change, the correction is made.
    riga();
    m_main->ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET CONFEZIONE = 1 WHERE SERIEMAG = 90001"));
    lista.Close();
    lista.Open();
    ASSERT_NO_THROW(warehouse::giacenze::RettificaQuantita(
        postazione, 90001, lista.FieldByName(QStringLiteral("QUANTITA")).AsFloat(),
        lista.FieldByName(QStringLiteral("OMAGGIO")).AsFloat(), 10));
    EXPECT_EQ(stato(), QStringLiteral("1/10/0/0"));

    // A correction of the line on another workstation under way (not yet committed): this one
    // waits for it and runs again instead of failing with the server's conflict once its wait
    // ends; held past the bound it is refused naming the line's document and changes nothing.
    {
        const test::RigheTenute tenute(
            *m_main, QStringLiteral("UPDATE MAGAZZINO SET CONFEZIONE = CONFEZIONE WHERE SERIEMAG = 90001"));
        try {
            warehouse::giacenze::RettificaQuantita(postazione, 90001, 10, 0, 12);
            ADD_FAILURE() << "corrected a line another workstation holds";
        } catch (const app::ContesaScaduta &e) {
            EXPECT_EQ(e.Message(),
                      app::Contesa::Messaggio(QStringLiteral("la riga di Inventario nr. 1 del 01/06/2026"),
                                              test::RigheTenute::kLimite));
        } catch (const db::Error &e) {
            ADD_FAILURE() << "refused without naming the line: " << e.Message().toStdString();
        }
    }
    EXPECT_EQ(stato(), QStringLiteral("1/10/0/0"));
    EXPECT_FALSE(postazione.InTransaction());
}

} // namespace
