// The e-mail outbox: file names read into recipient and attachment, the view by type and
// address with names from customers and suppliers, and the form sending to a local mail sink,
// deleting files only once the server took them.

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "outside/Email.h"
#include "outside/Posta.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/Smtp.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"
#include "support/CloseBox.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/SmtpSink.h"
#include "support/TestDatabases.h"
#include "support/Workstations.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(NomePostaTest, NamesSplitAtTheFirstHashAndUnsafeOrUnlistedNamesAreLeftOut)
{
    struct Case {
        const char *nome;
        const char *email; // nullptr: not listed
        const char *tipo;
        const char *allegato;
    };
    const Case cases[] = {
        {"a@b.it#C#Fattura 1_2026.pdf", "a@b.it", "C", "Fattura 1_2026.pdf"},
        {"a@b.it#F#Ordine #12.txt", "a@b.it", "F", "Ordine #12.txt"},
        {"a@b.it#C#Stampa.QRP", "a@b.it", "C", "Stampa.QRP"},
        {"a@b.it#C#x.rtf", "a@b.it", "C", "x.rtf"},
        {"a@b.it#C#x.doc", nullptr, nullptr, nullptr},
        {"senza cancelletto.pdf", nullptr, nullptr, nullptr},
        {"a@b.it#C#..pdf", nullptr, nullptr, nullptr},
        {"a@b.it#C#x\\y.pdf", nullptr, nullptr, nullptr},
        {"c:a@b.it#C#x.pdf", nullptr, nullptr, nullptr},
        {"a@b.it#C#x\ty.pdf", nullptr, nullptr, nullptr},
    };
    for (const Case &k : cases) {
        const auto file = outside::LeggiNomePosta(QString::fromUtf8(k.nome));
        // This stops the test on the first row accepted or refused against expectation, so the
        // lines below compare parts only when the row expects some.
        ASSERT_EQ(file.has_value(), k.email != nullptr) << k.nome;
        if (!file) continue;
        EXPECT_EQ(file->email, QString::fromUtf8(k.email)) << k.nome;
        EXPECT_EQ(file->tipo, QString::fromUtf8(k.tipo)) << k.nome;
        EXPECT_EQ(file->allegato, QString::fromUtf8(k.allegato)) << k.nome;
        // The whole name is kept beside its parts. It names the file on disk, and the sent
        // messages are searched for attachments under it too.
        EXPECT_EQ(file->file, QString::fromUtf8(k.nome));
    }
}

// Gives each test its own company, data module and outbox folder, while the mail sink is shared by
// the suite. Mail from earlier tests therefore stays in the sink, and a test must compare with the
// count it took before sending.
class PostaTest : public test::DataFolderTest {
protected:
    static void SetUpTestSuite() { s_sink = std::make_unique<test::SmtpSink>(); }
    static void TearDownTestSuite() { s_sink.reset(); }

    // The order matters: the session is cleared, the databases are made, and the module is
    // connected to them before settings are written, because Setting refreshes a dataset of that
    // module.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The global only borrows the module; m_dati owns it, and TearDown clears the pointer once
        // the module is gone.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_dati->OpenPreferiti();
        // The customer and both suppliers share the address A, so the name shown has to depend on
        // the type in the file name: C finds Rossi Mario, F finds a supplier. B is in neither
        // table and gets an empty name.
        m_observer.varnetica->ExecSQL(
            QStringLiteral("INSERT INTO CLIENTI (NOMINATIVO, ESTREMI) VALUES (?, ?)"),
            {QStringLiteral("Rossi Mario"), A});
        // Zeta is inserted first and has the lower ID_CLI, yet the view is expected to show Alfa.
        // A lookup that took the first row by insertion or by key would fail the view test.
        m_observer.varnetica->ExecSQL(
            QStringLiteral(
                "INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, POSTAELETTRONICA) VALUES ('F1', ?, ?)"),
            {QStringLiteral("Zeta Forniture"), A});
        m_observer.varnetica->ExecSQL(
            QStringLiteral(
                "INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, POSTAELETTRONICA) VALUES ('F2', ?, ?)"),
            {QStringLiteral("Alfa Forniture"), A});
        Setting("PathSMTP", QString(m_outbox.path() + u'/'));
        Setting("SMTP", QStringLiteral("127.0.0.1"));
        Setting("PORTSMTP", s_sink->PlainPort());
        Setting("User_Mail", QStringLiteral("ditta@example.it"));
        // The sink is reached through its plain port and without a login, so both switches are
        // off.
        Setting("USESSLSMTP", QStringLiteral("N"));
        Setting("AUTHSMTP", QStringLiteral("N"));
        // With this on, the message must carry a receipt request to the User_Mail address, which
        // the sending test checks in the headers.
        Setting("ReceiptSMTP", QStringLiteral("S"));
    }
    // Windows are closed while the module still exists, since an open form may still use its
    // datasets.
    void TearDown() override
    {
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    // The update goes past the module's dataset, so the dataset must be refreshed or it would go
    // on showing the old value. The column name is pasted into the statement because a placeholder
    // can stand only for a value; the new value itself is bound.
    void Setting(const char *column, const QVariant &value)
    {
        m_observer.varnetica->ExecSQL(
            QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(QLatin1String(column)), {value});
        m_dati->Puntatori->Refresh();
    }
    // A failed open is reported with EXPECT because the ASSERT macros cannot be used in a function
    // that returns a value. The file is closed when the local object goes out of scope, so its
    // content is on disk when the caller continues.
    QString Write(const QString &name, const QByteArray &content)
    {
        QFile file(m_outbox.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return name;
    }
    // Sorted by name, so that it can be compared with a written list. Folders and hidden entries
    // are left out; tests that look for leftovers list the folder with wider filters instead.
    QStringList Waiting() const { return QDir(m_outbox.path()).entryList(QDir::Files, QDir::Name); }

    const QString A = QStringLiteral("a@example.it");
    const QString B = QStringLiteral("b@example.it");
    static std::unique_ptr<test::SmtpSink> s_sink;
    // Reads and writes the tables directly, apart from the datasets of m_dati, so a check sees
    // what was stored and not what a dataset still holds.
    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_outbox;
};

std::unique_ptr<test::SmtpSink> PostaTest::s_sink;

// Selects an item as a clerk would, with a click in the middle of its row. The assertion ends only
// this helper: after a failure the calling test goes on, already marked as failed.
void Clicca(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_EQ(tree->currentItem(), item);
}

TEST_F(PostaTest, ViewGroupsByTypeThenAddressWithNamesAndKeepsLongNamesWhole)
{
    // The address has 50 characters and the attachment name 124, to show that neither is cut in
    // the caption or in the list.
    const QString lungo = QStringLiteral("un.indirizzo.molto.lungo.oltre.quaranta@example.it");
    const QString allegatoLungo = QString(120, u'x') + QStringLiteral(".pdf");
    Write(A + QStringLiteral("#C#Fattura.pdf"), "1");
    Write(A + QStringLiteral("#F#Ordine.txt"), "2");
    Write(B + QStringLiteral("#C#Bolla.rtf"), "3");
    Write(lungo + QStringLiteral("#C#") + allegatoLungo, "4");
    Write(QStringLiteral("estraneo.doc"), "5");

    const auto destinatari = outside::Prepara(*m_dati->Database3, *m_dati->Database2, m_outbox.path());
    QStringList viste;
    for (const auto &d : destinatari) {
        QStringList allegati;
        for (const auto &f : d.allegati)
            allegati << f.allegato;
        viste << d.tipo + u' ' + d.Didascalia() + QStringLiteral(": ") + allegati.join(u',');
    }
    EXPECT_EQ(viste, QStringList({QStringLiteral("C Rossi Mario (a@example.it): Fattura.pdf"),
                                  QStringLiteral("C  (b@example.it): Bolla.rtf"),
                                  QStringLiteral("C  (") + lungo + QStringLiteral("): ") + allegatoLungo,
                                  QStringLiteral("F Alfa Forniture (a@example.it): Ordine.txt")}));
}

TEST_F(PostaTest, FormSendsOneRecipientExactlyThenOneFileAndKeepsFilesWhenTheServerFails)
{
    Write(A + QStringLiteral("#C#Fattura.pdf"), "fattura");
    Write(A + QStringLiteral("#F#Ordine.txt"), "ordine");
    // This address begins with the whole of A, so a send that picked files by the start of their
    // name would take this one along with A's.
    Write(A + QStringLiteral(".com#C#Altro.pdf"), "altro");
    Write(B + QStringLiteral("#C#Bolla.rtf"), "bolla");
    Write(B + QStringLiteral("#C#Bolla2.rtf"), "bolla2");
    m_dati->Preferiti->Edit();
    // The copy address must be added to the envelope of the message sent below, after the
    // recipient.
    m_dati->Preferiti->FieldByName(QStringLiteral("UserMail")).SetValue(QStringLiteral("copia@example.it"));
    m_dati->Preferiti->Post();

    TFEmail form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Files are grouped by type and address: A under C, A under F, A.com under C, and B under C
    // with two files, which makes four nodes and five attachments.
    EXPECT_EQ(form.Pannello1->text(), QStringLiteral(" 4 Messaggi da inviare con 5 allegati "));
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 4);

    // The recipient node of A: both of A's files in one message, never A.com's.
    QTreeWidgetItem *nodoA = form.TreeView1->topLevelItem(0);
    ASSERT_EQ(nodoA->text(0), QStringLiteral("Rossi Mario (a@example.it)"));
    form.TreeView1->setCurrentItem(nodoA);
    form.RichEdit1->setFocus();
    // Moves the cursor to the end of the text, so the words typed next follow the standard
    // sentence instead of going in front of it.
    QTest::keyClick(form.RichEdit1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form.RichEdit1, QStringLiteral(" Saluti"));
    const size_t before = s_sink->Received().size();
    // The status panel follows the client while the send blocks the window.
    QStringList stati;
    // The slot runs directly inside the emit, so the states are collected in order even though the
    // click returns only after the send is over.
    QObject::connect(&form, &TFEmail::StatoCambiato, [&](const QString &testo) { stati << testo; });
    QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
    EXPECT_EQ(stati, QStringList({QStringLiteral("Connessione in corso.."),
                                  QStringLiteral("Invio messaggio in corso.."),
                                  QStringLiteral("Invio di posta in corso...."),
                                  QStringLiteral("Messaggio inviato."), QStringLiteral("Pronto")}));
    EXPECT_EQ(form.Pannello0->text(), QStringLiteral("Pronto"));
    auto mails = s_sink->Received();
    ASSERT_EQ(mails.size(), before + 1);
    const QByteArray data = mails.back().data;
    EXPECT_EQ(mails.back().envelope.value("to").toArray(),
              QJsonArray({QStringLiteral("a@example.it"), QStringLiteral("copia@example.it")}));
    EXPECT_EQ(test::MailHeader(data, "Subject"), "Documenti");
    EXPECT_EQ(test::MailHeader(data, "Disposition-Notification-To"), "ditta@example.it");
    // The body is the text as typed, then one line for each attachment, with the short name and
    // not the outbox name.
    EXPECT_EQ(test::MailText(data),
              QStringLiteral("Invio documenti in corso: Saluti\r\nFattura.pdf\r\nOrdine.txt\r\n"));
    EXPECT_EQ(test::MailAttachment(data, A + QStringLiteral("#C#Fattura.pdf")), "fattura");
    EXPECT_EQ(test::MailAttachment(data, A + QStringLiteral("#F#Ordine.txt")), "ordine");
    EXPECT_TRUE(test::MailAttachment(data, A + QStringLiteral(".com#C#Altro.pdf")).isNull());
    // Both files of A are gone although only its C node was selected, because a recipient is sent
    // whole, across types.
    EXPECT_EQ(Waiting(),
              QStringList({A + QStringLiteral(".com#C#Altro.pdf"), B + QStringLiteral("#C#Bolla.rtf"),
                           B + QStringLiteral("#C#Bolla2.rtf")}));
    EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("Invio documenti in corso:"));
    // Two nodes went with one message, A under C and A under F, so four messages become two and
    // five attachments become three.
    EXPECT_EQ(form.Pannello1->text(), QStringLiteral(" 2 Messaggi da inviare con 3 allegati "));

    // One attachment node by Ctrl+I, the names left out of the body.
    QTreeWidgetItem *nodoB = form.TreeView1->topLevelItem(1);
    ASSERT_EQ(nodoB->text(0), QStringLiteral(" (b@example.it)"));
    // The list was read again after the send: node 0 is now A.com and node 1 is B. Its second
    // child is Bolla2.rtf, and selecting a child limits the send to that file.
    form.TreeView1->setCurrentItem(nodoB->child(1));
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    form.TreeView1->setFocus();
    QTest::keyClick(form.TreeView1, Qt::Key_I, Qt::ControlModifier);
    mails = s_sink->Received();
    ASSERT_EQ(mails.size(), before + 2);
    // With the box clicked the body ends after the sentence. The typed " Saluti" is missing too,
    // as the text went back to the standard one after the first send.
    EXPECT_EQ(test::MailText(mails.back().data), QStringLiteral("Invio documenti in corso:\r\n"));
    EXPECT_EQ(test::MailAttachment(mails.back().data, B + QStringLiteral("#C#Bolla2.rtf")), "bolla2");
    EXPECT_EQ(Waiting(),
              QStringList({A + QStringLiteral(".com#C#Altro.pdf"), B + QStringLiteral("#C#Bolla.rtf")}));

    // A port typed on the settings page is saved and used: nothing listens there.
    const int chiusa = test::SmtpSink::ClosedPort();
    form.PageControl1->setCurrentIndex(1);
    // The settings fields are found by their position on the page: 0 is the server, 1 the port,
    // and the last one the copy address. Adding or moving a field there shifts these indexes.
    auto *porta = form.PageControl1->widget(1)->findChildren<QLineEdit *>().at(1);
    porta->setFocus();
    QTest::keyClick(porta, Qt::Key_End);
    // End followed by Shift+Home selects the old port, so the typed digits replace it instead of
    // being added to it.
    QTest::keyClick(porta, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(porta, QString::number(chiusa));
    form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(1));
    // Must exist before the click, because the error message opens while the click is still being
    // handled.
    ui::DialogScript script;
    stati.clear();
    QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
    EXPECT_EQ(script.Last().text, QStringLiteral("Impossibile connettersi al server di posta 127.0.0.1:") +
                                      QString::number(chiusa) + u'.');
    // Never told as sent.
    EXPECT_EQ(stati, QStringList({QStringLiteral("Connessione in corso.."), QStringLiteral("Pronto")}));
    EXPECT_EQ(s_sink->Received().size(), before + 2);
    EXPECT_EQ(Waiting().size(), 2);
    EXPECT_FALSE(form.BtnInvia->isEnabled());
    // The port is stored although the send failed, so the settings are saved before the connection
    // is tried and are not undone by its failure.
    EXPECT_EQ(m_observer.varnetica->SelectValue(QStringLiteral("SELECT PORTSMTP FROM PUNTATORI")).toInt(),
              chiusa);

    // "Elimina" by the Delete key, after its question.
    Clicca(form.TreeView1, form.TreeView1->topLevelItem(0)->child(0));
    // The answer is queued before the key press, since the question is asked and answered inside
    // it. No must leave both files in place.
    script.Answer(ui::mrNo);
    QTest::keyClick(form.TreeView1, Qt::Key_Delete);
    EXPECT_EQ(script.Last().text, QStringLiteral("Sei sicuro di eliminare l'allegato Altro.pdf?"));
    EXPECT_EQ(Waiting().size(), 2);
    // On a recipient node the same key asks about its whole group of attachments, with a different
    // question. Yes then removes the A.com file and leaves B's.
    Clicca(form.TreeView1, form.TreeView1->topLevelItem(0));
    script.Answer(ui::mrYes);
    QTest::keyClick(form.TreeView1, Qt::Key_Delete);
    EXPECT_EQ(script.Last().text,
              QStringLiteral("Sei sicuro di eliminare tutti gli allegati del nominativo selezionato?"));
    EXPECT_EQ(Waiting(), QStringList({B + QStringLiteral("#C#Bolla.rtf")}));
}

TEST_F(PostaTest, EsciAndEscCloseTheFormAndSaveTheSettingsTyped)
{
    struct Caso {
        const char *come;
        QString server;
    };
    // Each way of leaving types a different server, so the second round cannot pass on the value
    // saved by the first.
    for (const Caso &caso :
         {Caso{"&Esci", QStringLiteral("posta.esempio.it")}, Caso{"Esc", QStringLiteral("smtp.altro.it")}}) {
        TFEmail form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.PageControl1->setCurrentIndex(1);
        auto *server = form.PageControl1->widget(1)->findChildren<QLineEdit *>().at(0);
        server->setFocus();
        server->selectAll();
        QTest::keyClicks(server, caso.server);
        // The copy address is the workstation's own, typed on the same page.
        auto *cc = form.PageControl1->widget(1)->findChildren<QLineEdit *>().last();
        cc->setFocus();
        cc->selectAll();
        QTest::keyClicks(cc, QStringLiteral("cc.") + caso.server);
        // Esc is pressed with the cursor still in the field just edited, so the typed text must be
        // saved without moving to another field first.
        if (QLatin1String(caso.come) == QLatin1String("Esc"))
            QTest::keyClick(cc, Qt::Key_Escape);
        else
            QTest::mouseClick(form.BtnEsci, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible()) << caso.come;
        EXPECT_EQ(m_observer.varnetica->SelectValue(QStringLiteral("SELECT SMTP FROM PUNTATORI")).toString(),
                  caso.server)
            << caso.come;
        // The dataset is read again before the check, so the value compared is the one stored and
        // not one left in its buffer.
        m_dati->Preferiti->Refresh();
        EXPECT_EQ(m_dati->Preferiti->FieldByName(QStringLiteral("UserMail")).AsString(),
                  QStringLiteral("cc.") + caso.server)
            << caso.come;
    }
}

// Another workstation saved the settings first: leaving is refused once, the page then shows the
// settings as stored, and Esc, the close box and "&Esci" leave without writing anything more.
TEST_F(PostaTest, SettingsSavedFirstByAnotherWorkstationAreRefusedOnceAndTheWindowIsLeft)
{
    // Pairs a label for failure messages with a way to leave the window. The lambdas capture
    // nothing, which lets them be held as plain function pointers.
    struct Caso {
        const char *come;
        void (*lascia)(TFEmail &);
    };
    const Caso casi[] = {
        {"Esc", [](TFEmail &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](TFEmail &f) { test::PressCloseBox(f); }},
        {"&Esci", [](TFEmail &f) { QTest::mouseClick(f.BtnEsci, Qt::LeftButton); }},
    };
    int n = 0;
    for (const Caso &caso : casi) {
        // A new value each round, altra1 to altra3, so each round really changes the row behind
        // the open window.
        const QString altro = QStringLiteral("altra%1.esempio.it").arg(++n);
        TFEmail form;
        form.show();
        // The window has to be active, because the Esc case sends its key to whichever widget has
        // the application's focus.
        ASSERT_TRUE(test::Activated(&form));
        QTest::mouseClick(form.PageControl1->tabBar(), Qt::LeftButton, {},
                          form.PageControl1->tabBar()->tabRect(1).center());
        auto *server = form.PageControl1->widget(1)->findChildren<QLineEdit *>().at(0);
        server->setFocus();
        server->selectAll();
        QTest::keyClicks(server, QStringLiteral("mio.esempio.it"));
        // The other workstation's save, committed.
        m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SMTP = ?"), {altro});
        {
            // The first attempt must show exactly one message and keep the window open, since the
            // typed server was based on a row that has changed.
            ui::DialogScript script;
            caso.lascia(form);
            EXPECT_EQ(script.Texts(), QStringList{db::ChangedByOther}) << caso.come;
        }
        ASSERT_TRUE(form.isVisible()) << caso.come;
        EXPECT_EQ(server->text(), altro) << caso.come << ": the page shows what is stored now";
        {
            // After the refusal the page holds the stored values and has nothing left to save, so
            // the same action closes the window with neither a message nor an error.
            ui::DialogScript script;
            caso.lascia(form);
            EXPECT_EQ(script.Texts() + script.Errors(), QStringList()) << caso.come;
        }
        EXPECT_FALSE(form.isVisible()) << caso.come;
        // Still the other workstation's server: the typed "mio.esempio.it" was never written,
        // neither by the refused attempt nor by the second one.
        EXPECT_EQ(m_observer.varnetica->SelectValue(QStringLiteral("SELECT SMTP FROM PUNTATORI")).toString(),
                  altro)
            << caso.come;
    }
}

TEST_F(PostaTest, ARefusedRecipientIsNamedAndItsFilesStay)
{
    const QString rifiutato = QStringLiteral("rifiutato@example.it");
    Write(rifiutato + QStringLiteral("#C#Fattura.pdf"), "fattura");
    TFEmail form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Clicca(form.TreeView1, form.TreeView1->topLevelItem(0));
    const size_t before = s_sink->Received().size();
    ui::DialogScript script;
    QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
    // The dialog gives the refused address, so the clerk knows which one to correct.
    EXPECT_EQ(
        script.Texts(),
        QStringList({QStringLiteral("Il server di posta ha rifiutato il destinatario ") + rifiutato + u'.'}));
    EXPECT_EQ(s_sink->Received().size(), before);
    EXPECT_EQ(Waiting(), QStringList({rifiutato + QStringLiteral("#C#Fattura.pdf")}));
    // The wider filter also shows folders and hidden entries, which Waiting leaves out. Equality
    // therefore means that the outbox holds the unsent file and nothing else.
    EXPECT_EQ(QDir(m_outbox.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              Waiting())
        << "no sending folder left";
}

// "&Invia" sends what the window lists and what is still there: files another workstation sent
// meanwhile are not sent again, a file written since is not sent unseen, and with nothing left
// the clerk reads so and no empty message goes out.
TEST_F(PostaTest, AStaleWindowSendsOnlyWhatItListsAndIsStillThere)
{
    Write(A + QStringLiteral("#C#Fattura.pdf"), "fattura");
    Write(A + QStringLiteral("#C#Nota.pdf"), "nota");
    TFEmail form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 1);
    // Another workstation sends the invoice; a new file for A arrives after the list was read.
    QFile::remove(m_outbox.filePath(A + QStringLiteral("#C#Fattura.pdf")));
    Write(A + QStringLiteral("#C#Ordine.pdf"), "ordine");
    const size_t before = s_sink->Received().size();
    Clicca(form.TreeView1, form.TreeView1->topLevelItem(0));
    {
        ui::DialogScript script;
        QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
        // A listed file that has vanished is passed over without a message as long as another one
        // can still be sent.
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(u'|').toStdString();
    }
    auto mails = s_sink->Received();
    ASSERT_EQ(mails.size(), before + 1);
    EXPECT_EQ(test::MailAttachment(mails.back().data, A + QStringLiteral("#C#Nota.pdf")), "nota");
    EXPECT_TRUE(test::MailAttachment(mails.back().data, A + QStringLiteral("#C#Fattura.pdf")).isNull());
    EXPECT_TRUE(test::MailAttachment(mails.back().data, A + QStringLiteral("#C#Ordine.pdf")).isNull());
    // The order was in the folder during the send but not in the window's list, so it is neither
    // sent nor deleted.
    EXPECT_EQ(Waiting(), QStringList{A + QStringLiteral("#C#Ordine.pdf")});

    // The list now holds the order alone; another workstation sends it first.
    Clicca(form.TreeView1, form.TreeView1->topLevelItem(0));
    QFile::remove(m_outbox.filePath(A + QStringLiteral("#C#Ordine.pdf")));
    ui::DialogScript script;
    QTest::mouseClick(form.BtnInvia, Qt::LeftButton);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Nessun allegato da inviare a a@example.it: già inviati o "
                                         "eliminati da un'altra postazione.")});
    EXPECT_EQ(s_sink->Received().size(), before + 1) << "no empty message";
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 0) << "the list is read again";
    EXPECT_EQ(QDir(m_outbox.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// Used by both the parent test and its worker processes, which must agree on the number of files
// and on their names.
constexpr int kFilePostazioni = 24;

// The number is padded to two digits: 0 gives Documento00.pdf and 23 gives Documento23.pdf.
QString FileCondiviso(int i)
{
    return QStringLiteral("a@example.it#C#Documento%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
}

// The body of one simulated workstation, written as a test so that the test program can start
// itself as the child process. The folder and the port come through the environment; in a normal
// run the folder is not set and the test is skipped.
TEST(PostaWorkerProcess, Invia)
{
    const QString cartella = qEnvironmentVariable("V2K_POSTA_WORKER_CARTELLA");
    if (cartella.isEmpty()) GTEST_SKIP() << "runs only as a worker of the test below";
    // The window's list, read before either workstation sent anything.
    QList<outside::FilePosta> elencati;
    // The list is built from the known names and not by reading the folder. Otherwise the slower
    // process could find files already claimed and start with a shorter list, and the two would no
    // longer compete for the same files.
    for (int i = 0; i < kFilePostazioni; ++i)
        elencati << *outside::LeggiNomePosta(FileCondiviso(i));
    io::SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = qEnvironmentVariableIntValue("V2K_POSTA_WORKER_PORTA");
    outside::Messaggio messaggio;
    messaggio.da = QStringLiteral("ditta@example.it");
    messaggio.testo = {QStringLiteral("Invio documenti in corso:")};
    try {
        // Only ItemTaken is an accepted outcome, for the process that finds nothing left to claim.
        // Another exception leaves the test body and makes this worker fail.
        outside::InviaPosta(account, messaggio, cartella, QStringLiteral("a@example.it"), elencati);
    } catch (const db::ItemTaken &) {
        // The other workstation claimed every file first.
    }
}

// Two workstations send one recipient's outbox at the same moment, from lists read before either
// sent: every file goes out once, no message goes without a file, and nothing is left behind.
TEST(PostaProcessi, TwoWorkstationsSendEachFileOnce)
{
    // A sink of its own, so each message in it comes from the two processes started below.
    test::SmtpSink sink;
    QTemporaryDir cartella;
    for (int i = 0; i < kFilePostazioni; ++i) {
        QFile file(cartella.filePath(FileCondiviso(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file contains its own index, for example "7" in Documento07.pdf, so the check below
        // can tell a right attachment from one with another file's content.
        file.write(QByteArray::number(i));
    }
    std::vector<std::unique_ptr<QProcess>> postazioni;
    for (int p = 0; p < 2; ++p)
        postazioni.push_back(test::AvviaPostazione(
            QStringLiteral("PostaWorkerProcess.*"),
            {{QStringLiteral("V2K_POSTA_WORKER_CARTELLA"), cartella.path()},
             {QStringLiteral("V2K_POSTA_WORKER_PORTA"), QString::number(sink.PlainPort())}}));
    // Both processes must have ended before the sink and the folder are examined.
    test::AttendiPostazioni(postazioni);
    const auto mails = sink.Received();
    // One message is right if one process claimed the 24 files before the other got any; two if
    // they shared them. More than two would mean that a process sent twice.
    ASSERT_GE(mails.size(), 1u);
    ASSERT_LE(mails.size(), 2u);
    for (const auto &mail : mails) {
        int allegati = 0;
        for (int i = 0; i < kFilePostazioni; ++i)
            allegati += test::MailAttachment(mail.data, FileCondiviso(i)).isNull() ? 0 : 1;
        EXPECT_GT(allegati, 0) << "a message without files";
    }
    // Counts the messages that carry file i with its right content. 0 means that it was lost or
    // damaged, 2 that both workstations sent it.
    for (int i = 0; i < kFilePostazioni; ++i) {
        int volte = 0;
        for (const auto &mail : mails)
            volte += test::MailAttachment(mail.data, FileCondiviso(i)) == QByteArray::number(i) ? 1 : 0;
        EXPECT_EQ(volte, 1) << FileCondiviso(i).toStdString();
    }
    // Hidden entries and folders are included, so a working folder left by either process would
    // fail the test as much as an unsent file.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
