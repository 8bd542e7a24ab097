// Refunds of one customer's credit from two workstations on the test server, each window showing
// the same credit: the credit is paid out once, and a refund from a window that no longer shows
// the credit is refused by the customer's name, with no debt written.

#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "orders/Acconti.h"
#include "platform/db/Alias.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A workstation refunding `V2K_RIMBORSO_IMPORTO` from a window that showed a credit of
// `V2K_RIMBORSO_MOSTRATO`; a refusal names the customer, or the credit item taken under it.
TEST(RimborsoWorkerProcess, Rimborsa)
{
    const QString server = qEnvironmentVariable("V2K_RIMBORSO_WORKER_SERVER");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the tests below";
    test::TempDataFolder cartella;
    app::CurrentSession().Reset();
    TDati dati;
    Dati = &dati;
    test::ApriPostazioneSuServer(dati, server);
    dati.OpenPreferiti();
    TDati::OpenShared(dati.Divise);
    const orders::CreditoMostrato mostrato{
        QStringLiteral("Rossi"), Money::FromDouble(qEnvironmentVariable("V2K_RIMBORSO_MOSTRATO").toDouble())};
    try {
        orders::RegistraRimborso(dati, 10, 1,
                                 Money::FromDouble(qEnvironmentVariable("V2K_RIMBORSO_IMPORTO").toDouble()),
                                 QDate(2026, 6, 1), false, mostrato);
    } catch (const db::ItemTaken &presa) {
        EXPECT_TRUE(presa.Message().contains(QStringLiteral("da un'altra postazione")))
            << presa.Message().toStdString();
    }
    Dati = nullptr;
}

class RimborsoProcessi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_cartella = std::make_unique<test::TempDataFolder>();
        const db::Alias alias =
            test::MakeServerDatabase(QStringLiteral("rimborso.fdb"), CompanySchemaScripts());
        m_main = std::make_unique<db::Database>(QStringLiteral("Varnetica"));
        m_main->SetAlias(alias);
        m_main->Open();
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) SELECT 'EUR' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
                 "FROM PUNTATORI)",
                 "UPDATE PUNTATORI SET DIVISA = 'EUR', SOTTO_DISP = 102, CONTO_DEFAULT = 30",
                 "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
                 "INSERT INTO MASTRI (Cod_Mas, Des_Mas, Fonte) VALUES (10, 'Clienti', 'Clienti')",
                 "INSERT INTO CLIENTI (Cod_Cli, nominativo, Divisa) VALUES (1, 'Rossi', 'EUR')",
                 // A deposit of 100: the customer's credit.
                 "INSERT INTO REGISTRO (protocollo, Divisa) VALUES (900, 'EUR')",
                 "INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
                 "VALUES (900, 900, 10, 1, 'A', 100)",
                 "INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata) VALUES "
                 "(900, 900, 900, '2026-05-01', 100)",
             })
            m_main->ExecSQL(QString::fromUtf8(sql));
        m_file = alias.database.mid(alias.database.indexOf(QLatin1Char(':')) + 1);
    }

    std::unique_ptr<QProcess> Rimborsa(double importo, double mostrato)
    {
        return test::AvviaPostazione(QStringLiteral("RimborsoWorkerProcess.*"),
                                     {{QStringLiteral("V2K_RIMBORSO_WORKER_SERVER"), m_file},
                                      {QStringLiteral("V2K_RIMBORSO_IMPORTO"), QString::number(importo)},
                                      {QStringLiteral("V2K_RIMBORSO_MOSTRATO"), QString::number(mostrato)}});
    }
    // The refunds registered, and the customer's open instalments.
    QString Stato()
    {
        QStringList rate;
        QSqlQuery q = m_main->Run(QStringLiteral("SELECT RATA FROM SCADENZE ORDER BY SERIESCAD"));
        while (q.next())
            rate << QString::number(q.value(0).toDouble());
        return QStringLiteral("rimborsi=%1 rate=%2")
            .arg(m_main
                     ->SelectValue(QStringLiteral(
                         "SELECT COUNT(*) FROM PRIMANOTA WHERE Descrizione = 'Rimborso' AND Segno = 'D'"))
                     .toInt())
            .arg(rate.join(u','));
    }

    std::unique_ptr<test::TempDataFolder> m_cartella;
    std::unique_ptr<db::Database> m_main;
    QString m_file;
};

TEST_F(RimborsoProcessi, TwoWindowsShowingOneCreditPayItOutOnce)
{
    // Both windows show 100 and refund 80 at the same moment: one pays, 20 stays as credit.
    std::vector<std::unique_ptr<QProcess>> insieme;
    insieme.push_back(Rimborsa(80, 100));
    insieme.push_back(Rimborsa(80, 100));
    test::AttendiPostazioni(insieme);
    EXPECT_EQ(Stato(), QStringLiteral("rimborsi=1 rate=20"));

    // A window still showing 100 after that: refused, no debt of the customer written.
    std::vector<std::unique_ptr<QProcess>> dopo;
    dopo.push_back(Rimborsa(80, 100));
    test::AttendiPostazioni(dopo);
    EXPECT_EQ(Stato(), QStringLiteral("rimborsi=1 rate=20"));

    // A window opened again shows the 20 left, and refunds it.
    dopo.clear();
    dopo.push_back(Rimborsa(20, 20));
    test::AttendiPostazioni(dopo);
    EXPECT_EQ(Stato(), QStringLiteral("rimborsi=2 rate="));
}

// The credit handed to the bank in a registered batch after the window showed it: the refund is
// refused and the batch keeps its item.
TEST_F(RimborsoProcessi, ACreditPresentedToTheBankIsNotRefunded)
{
    m_main->ExecSQL(QStringLiteral("UPDATE SCADENZE SET TIPOSCADENZA = 'RB', DISTINTA = 6, BANCA = 3"));
    std::vector<std::unique_ptr<QProcess>> rimborso;
    rimborso.push_back(Rimborsa(80, 100));
    test::AttendiPostazioni(rimborso);
    EXPECT_EQ(Stato(), QStringLiteral("rimborsi=0 rate=100"));
    EXPECT_EQ(m_main->SelectValue(QStringLiteral("SELECT DISTINTA || '/' || BANCA FROM SCADENZE")).toString(),
              QStringLiteral("6/3"));
}

} // namespace
