// The article picker's supplier names on a company shared through the server: what another
// workstation commits to the suppliers shows in the picker's next search, and what it has not
// committed yet does not stay hidden once it is committed.

#include "app/Dati.h"
#include "datamodel/SchemaScripts.h"
#include "masterdata/RArticoliRicerca.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using masterdata::CampoRicerca;
using masterdata::Criteri;
using masterdata::RicercaArticoli;

class RicercaFornitoriServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_alias = test::MakeServerDatabase(QStringLiteral("fornitori.fdb"), CompanySchemaScripts());
        // The other workstation: a connection of its own to the company on the server.
        m_altra = std::make_unique<db::Database>(QStringLiteral("AltraPostazione"));
        m_altra->SetAlias(m_alias);
        m_altra->Open();
        for (const char *sql : {
                 "INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (901, 'F901', 'Alfa Srl')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, OBSOLETO, CONFEZIONE) "
                 "VALUES (1, 'M100', 'MARTELLO 500G', 1, 'N', 1)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR) "
                 "VALUES (10, 1, 'X-100', '<Standard>', 901)",
             })
            m_altra->ExecSQL(QString::fromUtf8(sql));

        // This workstation: the data module on the same company, as the program connects it.
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        db::Alias system = m_alias;
        system.name = QStringLiteral("System");
        m_dati->Database1->SetAlias(system);
        m_dati->Database2->SetAlias(m_alias);
        m_dati->Database3->SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Local")));
        m_dati->Database1->Open();
        m_dati->Database2->Open();
        db::EnsureDatabase(*m_dati->Database3, LocalSchemaScripts());
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
        m_ricerca = std::make_unique<RicercaArticoli>();
    }

    void TearDown() override
    {
        m_ricerca.reset();
        m_dati.reset();
        Dati = nullptr;
        m_altra.reset();
    }

    // The supplier's name on the picker's row of the hammer, after a new search.
    QString Fornitore()
    {
        Criteri criteri;
        // A search that lists the code rows themselves, whatever the profile.
        criteri.campo = CampoRicerca::DescrizioneEstesa;
        criteri.testo = QStringLiteral("MART");
        m_ricerca->Ricerca(criteri);
        db::Query &righe = *m_ricerca->Query1;
        righe.First();
        if (righe.Eof()) return QStringLiteral("<nessuna riga>");
        return righe.FieldByName(QStringLiteral("FORNITORE")).AsString();
    }

    test::TempDataFolder m_folder;
    db::Alias m_alias;
    std::unique_ptr<db::Database> m_altra;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<RicercaArticoli> m_ricerca;
};

TEST_F(RicercaFornitoriServer, ChangesCommittedByAnotherWorkstationShowInTheNextSearch)
{
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Srl"));
    const struct {
        const char *modifica;
        const char *atteso;
    } casi[] = {
        {"UPDATE FORNITORI SET NOMINATIVO = 'Alfa Nuova' WHERE COD_CLI = 901", "Alfa Nuova"},
        {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (902, 'F902', 'Beta Spa')",
         "Alfa Nuova"},
        {"UPDATE LISTFOR SET COD_FOR = 902 WHERE COD_ALT = 10", "Beta Spa"},
        {"DELETE FROM FORNITORI WHERE COD_CLI = 902", ""},
        {"UPDATE LISTFOR SET COD_FOR = 901 WHERE COD_ALT = 10", "Alfa Nuova"},
    };
    for (const auto &caso : casi) {
        m_altra->ExecSQL(QString::fromUtf8(caso.modifica));
        EXPECT_EQ(Fornitore(), QString::fromUtf8(caso.atteso)) << caso.modifica;
    }
}

// A search that runs while the other workstation's change is still open reads the old name; the
// change must still show once it is committed, although no further change follows it.
TEST_F(RicercaFornitoriServer, AChangeCommittedAfterASearchShowsInTheSearchAfterIt)
{
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Srl"));
    m_altra->StartTransaction();
    m_altra->ExecSQL(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = 'Alfa Tardi' WHERE COD_CLI = 901"));
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Srl"));
    m_altra->Commit();
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Tardi"));
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Tardi"));
}

// This workstation's own open change to a supplier beside the other workstation's: neither
// refuses the other, and both show once committed.
TEST_F(RicercaFornitoriServer, TwoWorkstationsChangeSuppliersAtOnce)
{
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Srl"));
    db::Database &propria = *m_dati->Database1;
    m_altra->StartTransaction();
    propria.StartTransaction();
    m_altra->ExecSQL(QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = 'Alfa Due' WHERE COD_CLI = 901"));
    propria.ExecSQL(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (903, 'F903', 'Gamma')"));
    propria.Commit();
    m_altra->Commit();
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Due"));
    m_altra->ExecSQL(QStringLiteral("UPDATE LISTFOR SET COD_FOR = 903 WHERE COD_ALT = 10"));
    EXPECT_EQ(Fornitore(), QStringLiteral("Gamma"));
}

// The other workstation as a process of its own: renames supplier 901 of the company named by
// V2K_FORNITORI_WORKER_DB in a committed transaction while its parent holds a supplier change
// open, and fails if the server refuses it.
TEST(FornitoriWorkerProcess, Rinomina)
{
    const QString server = qEnvironmentVariable("V2K_FORNITORI_WORKER_DB");
    if (server.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(test::ServerAlias(server));
    db::Transaction transazione(altra);
    ASSERT_EQ(altra.ExecSQL(
                  QStringLiteral("UPDATE FORNITORI SET NOMINATIVO = 'Alfa Processo' WHERE COD_CLI = 901")),
              1);
    transazione.Commit();
}

// The same with the other workstation a process of its own, committing while this one's change
// is open.
TEST_F(RicercaFornitoriServer, AnotherProcessChangesASupplierWhileThisWorkstationHoldsItsChangeOpen)
{
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Srl"));
    db::Database &propria = *m_dati->Database1;
    propria.StartTransaction();
    propria.ExecSQL(
        QStringLiteral("INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (904, 'F904', 'Delta')"));
    // The file on the server, as the worker reaches it.
    const QString file = m_alias.database.mid(m_alias.database.indexOf(QLatin1Char(':')) + 1);
    std::vector<std::unique_ptr<QProcess>> postazioni;
    postazioni.push_back(test::AvviaPostazione(QStringLiteral("FornitoriWorkerProcess.Rinomina"),
                                               {{QStringLiteral("V2K_FORNITORI_WORKER_DB"), file}}));
    test::AttendiPostazioni(postazioni);
    EXPECT_EQ(Fornitore(), QStringLiteral("Alfa Processo"));
    propria.Commit();
    m_altra->ExecSQL(QStringLiteral("UPDATE LISTFOR SET COD_FOR = 904 WHERE COD_ALT = 10"));
    EXPECT_EQ(Fornitore(), QStringLiteral("Delta"));
}

} // namespace
