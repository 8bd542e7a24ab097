// "Invio Aggiornamenti" used as a user does: the date typed, a box unticked, "&Avvia" clicked.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Verifiche.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/InviaForm.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "shell/MaintenanceForms.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the send form through real mouse and key events, then judges the outcome by the dialog
// texts, the files in a temporary folder and the marks left in the database. Each test starts from
// a fresh company whose packet counter stands at 8999, adds its own rows, opens the form with Apri
// and clicks Button1. Rows are written and read through m_observer, while the form works through
// the TDati behind the global Dati, so a change to PUNTATORI needs a Refresh before the form can
// be expected to see it.
class InviaFormTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // The upload folder is bound as a parameter because its path is new for each test. With
        // the counter at 8999, the first form opened takes packet 9000, and a null
        // DATAAGGIORNAMENTO means no earlier send to show.
        Exec(
            QStringLiteral("UPDATE PUNTATORI SET MODEMID = '00', MODEMGESTIONEREMOTA = 'N', MODEMUPLOAD = ?, "
                           "AGGIORNAMENTO = 8999, DATAAGGIORNAMENTO = NULL"),
            {m_upload.path()});
        // The two articles lie on either side of 1 March 2024, the date the tests type: article 1,
        // changed on 10 March, is due for sending, and article 2, changed on 10 January, is not.
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (1, 'A1', 'Vite', "
            "'2024-03-10')"));
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (2, 'A2', 'Dado', "
            "'2024-01-10')"));
        // Makes the data module reread the settings just written behind its back through
        // m_observer.
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The tests store lambdas that capture a local counter by reference. That counter is gone
        // by now, so the hook must not outlive the test.
        app::Verifiche::ControlloCollegamenti = nullptr;
        // The form goes before the data module it works on, and Dati is cleared last so that it
        // doesn't keep pointing at a destroyed object.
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

    // The form as the command creates it, shown.
    TFInvia &Apri()
    {
        const app::FormCommand *command = app::CommandRegistry::Instance().Find(app::Command::Invia);
        EXPECT_NE(command, nullptr);
        // Created without a parent, so m_form is the sole owner and TearDown decides when the form
        // dies.
        m_form.reset(qobject_cast<TFInvia *>(command->create(nullptr)));
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }
    static void Scrivi(QLineEdit &edit, const QString &text)
    {
        edit.setFocus();
        edit.selectAll();
        // Home drops the selection and puts the cursor at the first position, so the digits fill
        // the date from its start. Only digits are typed: "31022024" reads back as 31/02/2024, the
        // separators coming from the field.
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClicks(&edit, text);
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<TFInvia> m_form;
    QTemporaryDir m_upload;
};

TEST_F(InviaFormTest, SendsTheArticlesChangedSinceTheDateWithoutMovements)
{
    int controlli = 0;
    app::Verifiche::ControlloCollegamenti = [&](QWidget *) { ++controlli; };
    TFInvia &form = Apri();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Invio Aggiornamenti nr. 9000"));
    EXPECT_TRUE(form.UltimaTrasmissione->text().isEmpty());
    // Opening the form is enough to move the stored counter from 8999 to 9000, before anything is
    // sent.
    EXPECT_EQ(Value(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 9000)
        << "taken on opening";

    Scrivi(*form.MaskEdit1, QStringLiteral("01032024"));
    // CheckBox2 sits on the second page, which has to be in front before the box can be seen and
    // clicked.
    QTest::mouseClick(form.PageControl1->tabBar(), Qt::LeftButton, {},
                      form.PageControl1->tabBar()->tabRect(1).center());
    ASSERT_TRUE(form.CheckBox2->isVisible());
    // Aims at the left edge, where the tick box is drawn. A click at the default centre could land
    // beyond the label of a wide check box, where Qt ignores it.
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton, {}, QPoint(5, form.CheckBox2->height() / 2));
    EXPECT_FALSE(form.CheckBox2->isChecked());

    ui::DialogScript script;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Procedura completata correttamente.")});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(controlli, 1) << "the link check is on by default";
    // Sorted by name so that the list compares in a fixed order. Each name ends in the packet
    // number taken on opening.
    EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"TxAcq9000.db", "TxArt9000.db", "TxCli9000.db", "TxFor9000.db", "TxVen9000.db"}));
    // Article 1 is stamped with today's date as sent, while article 2, older than the typed date,
    // keeps a null ULT_TX.
    EXPECT_EQ(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 1")).toDate(),
              QDate::currentDate());
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 2")).isNull());
    EXPECT_EQ(Value(QStringLiteral("SELECT DATAAGGIORNAMENTO FROM PUNTATORI")).toDate(),
              QDate::currentDate());
    EXPECT_EQ(form.UltimaTrasmissione->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))
        << "\"Ultima Trasm.\" follows the settings record";
}

TEST_F(InviaFormTest, AsksAboutOlderUnsentRegistrationsAndLeavesThemOnNo)
{
    // PROTOCOLLO and GENERALE differ on purpose in these rows, so the transmission id checked at
    // the end shows which of them it is built from. The first row predates 1 March and triggers
    // the question; the second falls within the send.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG) VALUES (1, 5, '2024-02-10')"));
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG) VALUES (2, 6, '2024-03-10')"));
    TFInvia &form = Apri();
    Scrivi(*form.MaskEdit1, QStringLiteral("01032024"));
    ui::DialogScript script;
    // The answer has to be queued before the click, since the question comes up while the click is
    // still being handled.
    script.Answer(ui::mrNo);
    QTest::keyClick(form.Button1, Qt::Key_Space);
    // Stops the test here if the count is wrong, because first() and last() below need a list that
    // isn't empty.
    ASSERT_EQ(script.Texts().size(), 2) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        script.Texts().first(),
        QStringLiteral("Sono stati rilevati movimenti contabili da trasmettere con data antecedente a quella "
                       "indicata. Si desidera inserire questi movimenti nella spedizione?"));
    EXPECT_EQ(script.Texts().last(), QStringLiteral("Procedura completata correttamente."));
    // CheckBox2 stays ticked here, which gives 13 files against the five of the test that unticks
    // it.
    EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::Files).size(), 13);
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 1")).isNull());
    // The id joins MODEMID '00' and the row's GENERALE: registration 2 has GENERALE 6, hence
    // "00-6". Registration 1, refused by the No, stays unmarked.
    EXPECT_EQ(Value(QStringLiteral("SELECT IDTX FROM REGISTRO WHERE PROTOCOLLO = 2")).toString(),
              QStringLiteral("00-6"));
}

TEST_F(InviaFormTest, ADateThatIsNotOneStopsBeforeAnything)
{
    TFInvia &form = Apri();
    // 31 February has the shape of a date but doesn't exist in the calendar, so it reaches the
    // check made on the click.
    Scrivi(*form.MaskEdit1, QStringLiteral("31022024"));
    int controlli = 0;
    app::Verifiche::ControlloCollegamenti = [&](QWidget *) { ++controlli; };
    ui::DialogScript script;
    QTest::keyClick(form.Button1, Qt::Key_Space);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2024' non è una data valida")});
    EXPECT_EQ(controlli, 0) << "a bad date stops before the link check";
    // After a bad date the button stays usable, so the user can correct the field and try again on
    // the same form, as the second half of this test does.
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 1")).isNull());

    // A folder that is missing fails the send: the message, "&Avvia" stays disabled, no mark.
    Exec(QStringLiteral("UPDATE PUNTATORI SET MODEMUPLOAD = '/nonexistent/folder/'"));
    m_dati->Puntatori->Refresh();
    Scrivi(*form.MaskEdit1, QStringLiteral("01032024"));
    // Leaves the link check out, so the folder is the only thing that differs from a good send.
    form.CheckBox4->setChecked(false);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The script has been collecting since the first click, so the bad date message is still in
    // the list and only the last text belongs to this attempt.
    EXPECT_EQ(script.Texts().last(), QStringLiteral("Errore durante la creazione dei files."));
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 1")).isNull());
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATAAGGIORNAMENTO FROM PUNTATORI")).isNull());
}

// A packet number that cannot be taken is told; the caption and the proposed date are set all
// the same.
TEST_F(InviaFormTest, ANumberThatCannotBeTakenIsToldAndTheLastSendIsStillProposed)
{
    Exec(QStringLiteral("UPDATE PUNTATORI SET DATAAGGIORNAMENTO = '2024-02-15'"));
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_NUMERO 'numero non disponibile'"));
    // The trigger refuses only updates that change AGGIORNAMENTO, such as the step from 8999 to
    // 9000 on opening. The exception it raises has to exist first, hence the order of these
    // statements.
    Exec(QStringLiteral("CREATE TRIGGER TEST_NUMERO FOR PUNTATORI ACTIVE BEFORE UPDATE AS BEGIN IF "
                        "(NEW.AGGIORNAMENTO IS DISTINCT FROM OLD.AGGIORNAMENTO) THEN EXCEPTION "
                        "V2K_TEST_NUMERO; END"));
    m_dati->Puntatori->Refresh();
    // Set up before Apri, unlike in the other tests, because the message appears while the form is
    // opening.
    ui::DialogScript script;
    TFInvia &form = Apri();
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_TRUE(script.Texts().first().contains(QStringLiteral("numero non disponibile")))
        << script.Texts().first().toStdString();
    // The number was not taken, so the caption shows the stored 8999 and not 9000.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Invio Aggiornamenti nr. 8999"));
    EXPECT_EQ(form.MaskEdit1->text(), QStringLiteral("15/02/2024"));
    EXPECT_EQ(Value(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 8999);
}

// "Effettua verifica collegamenti", ticked as the form opens, runs the shell's link check with its
// correction before the send: a journal line whose registration is gone is deleted.
TEST_F(InviaFormTest, TheLinkCheckCorrectsOrphansBeforeTheSend)
{
    shell::RegisterMaintenanceForms();
    // No registration with PROTOCOLLO 99 is inserted, which makes this journal line an orphan.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, IMPORTO) VALUES (70, 99, 5)"));
    TFInvia &form = Apri();
    EXPECT_TRUE(form.CheckBox4->isChecked());
    Scrivi(*form.MaskEdit1, QStringLiteral("01032024"));
    ui::DialogScript script;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // A single text shows that the correction ran without asking or reporting anything of its own.
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Procedura completata correttamente.")});
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA")).toInt(), 0);
    // The command registry is shared by the whole process, so the commands registered for this
    // test are taken out again to keep them from reaching later ones. Invia isn't in the list, as
    // SetUp registers the exchange forms for every test.
    for (app::Command c : {app::Command::Configurazione, app::Command::VerificaCollegamenti,
                           app::Command::VerificaPuntatori, app::Command::VerificaGiacenze,
                           app::Command::VerificaMovimentiMagazzino, app::Command::PuliziaFiles})
        app::CommandRegistry::Instance().Unregister(c);
}

} // namespace
