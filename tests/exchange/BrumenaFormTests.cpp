// The head office's "Invio Aggiornamenti" used as a clerk does: the date typed, "&Continua"
// pressed by Return, while another workstation holds an article the send needs.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Brumena.h"
#include "exchange/Exchange.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/TabellaFile.h"
#include "platform/ui/Dialogs.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// On a new company with two articles, and on the company in use with its own.
class BrumenaFormTest : public test::DataFolderTest, public testing::WithParamInterface<bool> {
protected:
    // The order matters. The company must exist before a connection can be opened on it, and the
    // data module is connected before the form commands are registered and used. The parameter
    // chooses only how the company is made; from the creation of TDati on, both variants run the
    // same steps.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        if (GetParam()) {
            test::CreaAziendaInUso(db::DataFolder());
            // This branch fills only the observer's varnetica connection. The alias is looked up
            // after CreaAziendaInUso has set up the data folder, since the registry is loaded at
            // that moment.
            m_observer.varnetica = std::make_unique<db::Database>(QStringLiteral("Varnetica"));
            m_observer.varnetica->SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
            m_observer.varnetica->Open();
        } else {
            m_observer = test::MakeCompany(CompanySchemaScripts());
            NuoviArticoli();
        }
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // Gives both variants the same starting point: the counter at 20, no date of a last send,
        // and the temporary folder as destination. The later checks on 21, on the file names and
        // on the NULL date count from these values.
        Exec(QStringLiteral("UPDATE PUNTATORI SET MODEMID = 0, MODEMGESTIONEREMOTA = 'N', MODEMUPLOAD = ?, "
                            "AGGIORNAMENTO = 20, DATAAGGIORNAMENTO = NULL"),
             {QVariant(m_upload.path() + QStringLiteral("/"))});
        // The row was changed through the observer's connection, so the data module has to read it
        // again before the form works from it.
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    // Both articles get an EAN row in LISTFOR, which the test's choice of article requires, and a
    // change date of 2024-03-10, later than the date Invia types. ULT_GRUPPO is not set, so an
    // article counts as claimed only once a send has marked it.
    void NuoviArticoli()
    {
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
    }
    // The form goes before the data module it works on, and Dati is cleared so that the global
    // does not keep pointing at a destroyed object. The observer's connections are dropped last.
    void TearDown() override
    {
        m_form.reset();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
        m_observer = {};
    }
    // Runs on the observer's connection. After StartTransaction on it, a statement sent through
    // here belongs to that transaction and stays uncommitted until Commit.
    void Exec(const QString &sql, const QVariantList &params = {})
    {
        m_observer.varnetica->ExecSQL(sql, params);
    }
    QVariant Value(const QString &sql) { return m_observer.varnetica->SelectValue(sql); }

    // Opens the form as its command does, types the date and presses Return on it.
    QStringList Invia()
    {
        // The lookup depends on RegisterExchangeForms having run in SetUp.
        const app::FormCommand *command =
            app::CommandRegistry::Instance().Find(app::Command::InvioAggiornamenti);
        EXPECT_NE(command, nullptr);
        // The new form is created before reset deletes the one of an earlier call, so on a second
        // Invia both exist for a moment. The command gets no parent, which leaves m_form as the
        // owner.
        m_form.reset(qobject_cast<TFBrumena *>(command->create(nullptr)));
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->MaskEdit1->setFocus();
        m_form->MaskEdit1->selectAll();
        // Home drops the selection and puts the cursor on the first position of the mask, so the
        // eight digits typed next fill it from the start, without separators: 01012000 is 1
        // January 2000.
        QTest::keyClick(m_form->MaskEdit1, Qt::Key_Home);
        QTest::keyClicks(m_form->MaskEdit1, QStringLiteral("01012000"));
        // Must exist before Return is pressed: the key is delivered synchronously, so the send and
        // its messages run inside keyClick. Being local, it returns the messages of this send
        // alone.
        ui::DialogScript script;
        QTest::keyClick(m_form->MaskEdit1, Qt::Key_Return);
        return script.Texts();
    }

    // Plays two parts: the other workstation that holds an article, and the independent reader
    // that checks what the form left in the database.
    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<TFBrumena> m_form;
    QTemporaryDir m_upload;
};

TEST_P(BrumenaFormTest, AnArticleAnotherWorkstationIsSendingRefusesTheSendByNameAndTakesNoNumber)
{
    // The last article the send carries: one with an EAN code.
    QSqlQuery ultimo = m_observer.varnetica->Run(QStringLiteral(
        "SELECT FIRST 1 A.COD_ART, A.ID_ART, A.DESCRIZ FROM ARTICOLI A WHERE EXISTS (SELECT 1 "
        "FROM LISTFOR F WHERE F.COD_ART = A.COD_ART AND F.TIPOCODICE = 'EAN') ORDER BY A.COD_ART "
        "DESC"));
    ASSERT_TRUE(ultimo.next());
    // With articles 1 and 2 this is 2. Holding the last one means the send has already claimed
    // those before it when it meets the conflict, so the refusal has something to undo.
    const QVariant tenuto = ultimo.value(0);
    const QString nome =
        ultimo.value(1).toString().trimmed() + QLatin1Char(' ') + ultimo.value(2).toString().trimmed();
    // Closes the query on this connection before the transaction is started on it.
    ultimo.finish();
    // Another workstation's send holds it until it ends.
    m_observer.varnetica->StartTransaction();
    // The update is left uncommitted, so the row stays locked against the form's connection. The
    // value 1 also serves as a marker: the checks at the end tell this claim from the send's own
    // by it.
    Exec(QStringLiteral("UPDATE ARTICOLI SET ULT_GRUPPO = 1 WHERE COD_ART = ?"), {tenuto});
    EXPECT_EQ(Invia(), QStringList{QStringLiteral("L'articolo %1 è già in invio da un'altra postazione: il "
                                                  "pacchetto non è stato creato. Ripetere l'invio al termine "
                                                  "dell'altra postazione.")
                                       .arg(nome)});
    EXPECT_TRUE(QDir(m_upload.path()).entryList(QDir::Files).isEmpty());
    // 20 from SetUp plus one for opening the form; the refused send added nothing.
    EXPECT_EQ(Value(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 21)
        << "only the opening's";
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATAAGGIORNAMENTO FROM PUNTATORI")).isNull());
    m_observer.varnetica->Commit();
    // COUNT of a column skips NULL, so the 1 is the held article alone, now committed.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(ULT_GRUPPO) FROM ARTICOLI")).toInt(), 1)
        << "the claims of the articles before it went with the refusal";

    // Once that send has ended, the next opening sends every article, each marked by it.
    EXPECT_EQ(Invia(), QStringList{QStringLiteral("Procedura completata correttamente.")});
    // The counter went from 20 to 21 with the first opening. The names end in 23, which leaves one
    // step for the second opening and one for the send that succeeds.
    EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Art10023.db"), QStringLiteral("Ean10023.db")}));
    QStringList inviati;
    // The file also holds a row whose code is "Calendario". It is not an article and would spoil
    // the comparison with the count in ARTICOLI.
    for (const QVariantList &riga :
         io::LeggiTabellaFile(m_upload.filePath(QStringLiteral("Art10023.db")), {QStringLiteral("Codice")}))
        if (riga.value(0).toString() != QLatin1String("Calendario")) inviati << riga.value(0).toString();
    EXPECT_TRUE(inviati.contains(nome.section(QLatin1Char(' '), 0, 0)));
    // A NULL is not "<> 1" in SQL, so articles left out of the send are not counted. The held
    // article is counted, because the new send has replaced its 1.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(ULT_GRUPPO) FROM ARTICOLI WHERE ULT_GRUPPO <> 1")).toInt(),
              inviati.size());
    // One distinct value means that the articles of one send share the same group number.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT ULT_GRUPPO) FROM ARTICOLI WHERE ULT_GRUPPO <> 1"))
                  .toInt(),
              1);
}

// The suffix makes a failure show which company it came from: false is the new one, true the one
// in use.
INSTANTIATE_TEST_SUITE_P(Aziende, BrumenaFormTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &p) { return p.param ? "InUso" : "Nuova"; });

} // namespace
