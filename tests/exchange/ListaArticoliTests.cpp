// The sales selection's article list as the exchange folder writes it through its hook.

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/TabellaFile.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Runs the article list export through the hook that RegisterExchangeForms is expected to fill,
// against a test company and a temporary upload folder. A test sets the destination with Cartella,
// calls the hook while a DialogScript collects the messages, then compares TxDoc.db and the TxDoc
// table of Database3 with the list it passed. The data module is reached through the global Dati,
// so SetUp sets that pointer before connecting and TearDown clears it after destroying the module.
class ListaArticoliTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Cartella(const QString &cartella)
    {
        m_company.varnetica->ExecSQL(
            QStringLiteral("UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'S', GRUPPOUPLOAD = ?"), {cartella});
        // The update went through the company's own connection, so the module's dataset has to
        // read its row again to see the new folder.
        m_dati->Puntatori->Refresh();
    }

    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_upload;
};

TEST_F(ListaArticoliTest, WritesTheRowsInOrderAndReplacesTheLastList)
{
    ASSERT_TRUE(app::Esportazioni::EsportaListaArticoli);
    Cartella(m_upload.path());
    const QString file = QDir(m_upload.path()).filePath(QStringLiteral("TxDoc.db"));
    // The first list has PEN twice, with 2 and 3, and both rows must survive unmerged. The second
    // has a single row, so anything left over from the first would show as a wrong count.
    for (const QList<app::RigaListaArticoli> &lista :
         {QList<app::RigaListaArticoli>{{QStringLiteral("PEN"), QStringLiteral("Penna"), 2},
                                        {QStringLiteral("QUA"), QStringLiteral("Quaderno"), 0.5},
                                        {QStringLiteral("PEN"), QStringLiteral("Penna"), 3}},
          QList<app::RigaListaArticoli>{{QStringLiteral("QUA"), QStringLiteral("Quaderno"), 1}}}) {
        ui::DialogScript script;
        app::Esportazioni::EsportaListaArticoli(nullptr, lista);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Esportazione completata correttamente.")});
        const QList<QVariantList> righe = io::LeggiTabellaFile(
            file, {QStringLiteral("Id_Art"), QStringLiteral("Descriz"), QStringLiteral("Quantita")});
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(righe.size(), lista.size());
        for (int i = 0; i < righe.size(); ++i) {
            EXPECT_EQ(righe[i][0].toString(), lista[i].idArt);
            EXPECT_EQ(righe[i][1].toString(), lista[i].descrizione);
            EXPECT_DOUBLE_EQ(righe[i][2].toDouble(), lista[i].quantita);
        }
        // The workstation's TxDoc keeps the last list.
        EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM TxDoc")).toInt(),
                  lista.size());
        EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT Descriz FROM TxDoc")).toString(),
                  lista.first().descrizione);
    }
}

TEST_F(ListaArticoliTest, NoFolderSetSaysSoAndWritesNothing)
{
    Cartella(QString());
    ui::DialogScript script;
    app::Esportazioni::EsportaListaArticoli(nullptr, {{QStringLiteral("PEN"), QStringLiteral("Penna"), 2}});
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Errore durante la creazione dei files.")});
    // With an empty folder the bare name would resolve against the working directory, so that is
    // where a stray file is looked for.
    EXPECT_FALSE(QFile::exists(QStringLiteral("TxDoc.db")));
}

} // namespace
