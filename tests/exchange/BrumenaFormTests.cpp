// The head office's "Invio Aggiornamenti" used as a clerk does: the date typed, "&Continua"
// pressed by Return, while another workstation holds an article the send needs.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Brumena.h"
#include "exchange/Exchange.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class BrumenaFormTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        Exec(QStringLiteral("UPDATE PUNTATORI SET MODEMID = 0, MODEMGESTIONEREMOTA = 'N', MODEMUPLOAD = ?, "
                            "AGGIORNAMENTO = 20, DATAAGGIORNAMENTO = NULL"),
             {QVariant(m_upload.path() + QStringLiteral("/"))});
        for (const char *sql : {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (1, 'A1', "
                                "'Vite', '2024-03-10')",
                                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (2, 'A2', "
                                "'Dado', '2024-03-10')",
                                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) "
                                "VALUES (1, 1, '8000001', "
                                "'EAN', 'POS')",
                                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) "
                                "VALUES (2, 2, '8000002', "
                                "'EAN', 'POS')"})
            Exec(QString::fromUtf8(sql));
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        m_form.reset();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_observer.varnetica->ExecSQL(sql, params);
    }
    QVariant Value(const QString &sql) { return m_observer.varnetica->SelectValue(sql); }

    // Opens the form as its command does, types the date and presses Return on it.
    QStringList Invia()
    {
        const app::FormCommand *command =
            app::CommandRegistry::Instance().Find(app::Command::InvioAggiornamenti);
        EXPECT_NE(command, nullptr);
        m_form.reset(qobject_cast<TFBrumena *>(command->create(nullptr)));
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->MaskEdit1->setFocus();
        m_form->MaskEdit1->selectAll();
        QTest::keyClick(m_form->MaskEdit1, Qt::Key_Home);
        QTest::keyClicks(m_form->MaskEdit1, QStringLiteral("01032024"));
        ui::DialogScript script;
        QTest::keyClick(m_form->MaskEdit1, Qt::Key_Return);
        return script.Texts();
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<TFBrumena> m_form;
    QTemporaryDir m_upload;
};

TEST_F(BrumenaFormTest, AnArticleAnotherWorkstationIsSendingRefusesTheSendByNameAndTakesNoNumber)
{
    // Another workstation's send holds the second article until it ends.
    m_observer.varnetica->StartTransaction();
    Exec(QStringLiteral("UPDATE ARTICOLI SET ULT_GRUPPO = 1 WHERE COD_ART = 2"));
    EXPECT_EQ(Invia(),
              QStringList{QStringLiteral("L'articolo A2 Dado è già in invio da un'altra postazione: il "
                                         "pacchetto non è stato creato. Ripetere l'invio al termine "
                                         "dell'altra postazione.")});
    EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 21)
        << "only the opening's";
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATAAGGIORNAMENTO FROM PUNTATORI")).isNull());
    m_observer.varnetica->Commit();
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_GRUPPO FROM ARTICOLI WHERE COD_ART = 1")).isNull())
        << "the first article's claim went with the refusal";

    // Once that send has ended, the next opening sends both.
    EXPECT_EQ(Invia(), QStringList{QStringLiteral("Procedura completata correttamente.")});
    EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Art10023.db"), QStringLiteral("Ean10023.db")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT ULT_GRUPPO) FROM ARTICOLI")).toInt(), 1);
}

} // namespace
