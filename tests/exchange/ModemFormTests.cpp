// "Gestione Files Remoti" used as a user does, by shop 05 against the group's FTP server started
// by scripts/test (skipped without it): the waiting files packed on opening, "&Connetti",
// "&Invia", "&Ricevi" and "&Esci", checked on the server, in the folders and in the settings.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/ModemForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/DialUp.h"
#include "platform/io/ZipArchive.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/FtpServer.h"
#include "support/TestDatabases.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the remote transfer window through its real widgets, against an FTP server, a company
// database and temporary upload, download and dial-up folders. The fixture sets up shop 05, and
// Apri opens the form from the command registry. A DialogScript must be in place, with its answers
// queued, before Apri, because opening already asks whether to pack the waiting files. The tests
// then click and compare the widgets with the server's folder on disk and with the settings table.
// The dial-up setup is shared between forms, so TearDown puts the default back.
void Scrivi(const QString &percorso, const QByteArray &contenuto)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile file(percorso);
    // A failed ASSERT in a helper returns from the helper alone; the test that called it carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contenuto);
}

// Sorted by name, without subfolders or hidden files, so the result can be compared with a literal
// list.
QStringList Files(const QString &cartella)
{
    return QDir(cartella).entryList(QDir::Files, QDir::Name);
}

QStringList Righe(const QListWidget &lista)
{
    QStringList righe;
    for (int i = 0; i < lista.count(); ++i)
        righe << lista.item(i)->text();
    return righe;
}

class ModemFormTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        const auto server = test::FtpServerDaAmbiente(QStringLiteral("GRUPPO"));
        // Skipping returns from SetUp at once and the body does not run, but TearDown still does,
        // so it has to cope with a form and a module that were never made.
        if (!server) GTEST_SKIP() << "no FTP server (scripts/test starts one)";
        m_server = *server;
        m_cartella = test::NuovaCartellaFtp(m_server);
        TFModem::Composizione().cartellaPeers = m_peers.path(); // no dial-up entries
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // MAGRIF below points at this deposit, whose PDV makes the installation shop 05. The head
        // office test turns it into 01 by changing the same row.
        m_observer.varnetica->ExecSQL(
            QStringLiteral("INSERT INTO DEPOSITI (MAGAZZINO, NUM_MAG, PDV) VALUES ('NEGOZIO', 77, '05')"));
        // MODEMCONNETTI = 'N' keeps dialling out of the tests that do not ask for it.
        // AGGIORNAMENTO starts at 9000, the last number before the count returns to 1, so the
        // first archive packed also exercises the wrap.
        m_observer.varnetica->ExecSQL(
            QStringLiteral(
                "UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'N', MODEMUPLOAD = ?, MODEMDOWNLOAD = ?, "
                "MODEMPROVIDER = NULL, MODEMHOST = ?, MODEMUSERID = ?, MODEMPASSWORD = ?, "
                "MODEMFOLDER = ?, MODEMID = 1, MAGRIF = 77, ABILITALOG = 'S', MODEMCONNETTI = 'N', "
                "NIELSENACTIVE = 'N', AGGIORNAMENTO = 9000"),
            {m_upload.path(), m_download.path(), m_server.host, m_server.utente, m_server.password,
             m_cartella});
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    void TearDown() override
    {
        // The form goes first, while the data module and the global Dati it was opened with still
        // exist.
        m_form.reset();
        m_dati.reset();
        Dati = nullptr;
        // Composizione() hands out one shared object by reference. Without this reset the next
        // test would inherit scripts and folders that are deleted with this one.
        TFModem::Composizione() = io::DialUp();
        app::CurrentSession().Reset();
    }
    TFModem &Apri()
    {
        const app::FormCommand *command =
            app::CommandRegistry::Instance().Find(app::Command::CollegamentoModem);
        // EXPECT and not ASSERT: a fatal assertion returns nothing, which a function returning a
        // reference does not allow.
        EXPECT_NE(command, nullptr);
        // The new form is created before reset() destroys the old one. A test that opens the
        // window twice therefore empties m_form itself first, so that two forms never overlap.
        m_form.reset(qobject_cast<TFModem *>(command->create(nullptr)));
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }
    // Gives the path on the server's own disk, so a test can place and inspect files without going
    // through FTP.
    QString SulServer(const QString &nome) const
    {
        return QDir(m_server.radice).filePath(m_cartella + QLatin1Char('/') + nome);
    }
    // The single entry holds its own name as content. The source folder is deleted on return, once
    // the archive has been written.
    void ArchivioSulServer(const QString &nome, const QString &voce)
    {
        QTemporaryDir sorgente;
        Scrivi(sorgente.filePath(voce), voce.toUtf8());
        io::ScriviZip(SulServer(nome), {sorgente.filePath(voce)});
    }

    test::FtpServer m_server;
    QString m_cartella;
    QTemporaryDir m_upload, m_download, m_peers;
    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<TFModem> m_form;
};

TEST_F(ModemFormTest, AShopPacksSendsTakesAndUnpacks)
{
    Scrivi(m_upload.filePath(QStringLiteral("TxArt0012.db")), "aggiornamento");
    // Archive names are two digits for the recipient, four for the number and two for the sender:
    // 05 0001 01 is number 1 from the head office to shop 05. Recipient 00, as in the next one, is
    // a broadcast.
    ArchivioSulServer(QStringLiteral("05000101.ZIP"), QStringLiteral("Art10012.db"));
    ArchivioSulServer(QStringLiteral("00000201.ZIP"), QStringLiteral("Listino.pdf"));
    // Does not have the eight digits of an archive name, so it must appear in neither list after
    // connecting.
    Scrivi(SulServer(QStringLiteral("corto.ZIP")), "ignorato");

    ui::DialogScript script;
    // Queued before Apri, since the question comes while the window opens.
    script.Answer(ui::mrYes);
    TFModem &form = Apri();
    EXPECT_EQ(script.Texts(), QStringList{"Sono presenti aggiornamenti da inviare. Vuoi procedere alla "
                                          "preparazione del file da spedire?"});
    // Recipient 01, number 9000, sender 05. The .db file is gone from the folder because it now
    // lives inside the archive.
    EXPECT_EQ(Files(m_upload.path()), QStringList{"01900005.ZIP"}) << "a stored 9000 names the archive";
    EXPECT_EQ(
        m_observer.varnetica->SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 1);
    EXPECT_EQ(Righe(*form.ListaFile), QStringList{"01900005.ZIP"});
    EXPECT_EQ(form.Edit2->text(), m_cartella);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Still the one question from opening: connecting went through without a message.
    EXPECT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.Edit3->text(), m_cartella);
    EXPECT_EQ(Righe(*form.ListBox2), (QStringList{"00000201.ZIP", "05000101.ZIP"}));
    EXPECT_TRUE(form.Button3->isEnabled());
    ASSERT_TRUE(form.Button4->isEnabled());
    EXPECT_EQ(form.StatusPanel0->text(), QStringLiteral("Completato"));

    QTest::mouseClick(form.Button4, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(SulServer(QStringLiteral("01900005.ZIP"))));
    EXPECT_TRUE(Files(m_upload.path()).isEmpty());
    // Once stored, the archive moves from the upload folder to the list of sent ones.
    EXPECT_EQ(Righe(*form.ListBox1), QStringList{"01900005.ZIP"});

    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(Files(m_download.path()), (QStringList{"00000201.ZIP", "05000101.ZIP"}));
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("05000101.ZIP")))) << "taken once";
    // The log takes the broadcast's name with another extension. Just the start of its line is
    // compared, because the rest is the time of the run.
    QFile log(SulServer(QStringLiteral("00000201.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("Pv: 05  "));

    // The broadcast is still there: taking it again asks first, and No leaves it.
    EXPECT_EQ(Righe(*form.ListBox2), QStringList{"00000201.ZIP"});
    // Messages are counted from here, so the next one shown is found at index prima.
    const int prima = int(script.Shown().size());
    script.Answer(ui::mrNo);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_GT(int(script.Shown().size()), prima);
    // The date and time in the middle come from the run itself, so the text is checked at its two
    // ends.
    EXPECT_TRUE(script.Shown()[size_t(prima)].text.startsWith(
        QStringLiteral("Il file 00000201.ZIP è stato già scaricato il ")));
    EXPECT_TRUE(
        script.Shown()[size_t(prima)].text.endsWith(QStringLiteral(". Vuoi scaricarlo nuovamente ?")));

    // Until now the download folder held the two archives. Leaving the window unpacks them, and
    // Escape still ends with Accepted.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Files(m_download.path()), (QStringList{"Art10012.db", "Listino.pdf"}));
}

// An archive that cannot be written (a folder stands where it goes) is named by its shop in
// Italian and keeps its files under their shop's prefix; the next opening packs them.
TEST_F(ModemFormTest, AnArchiveThatCannotBeWrittenNamesItsShopAndIsPackedNextTime)
{
    // The prefix 01. names the shop the file is meant for; the rest is its name inside the
    // archive.
    const QString fatture = m_upload.filePath(QStringLiteral("Fatture"));
    Scrivi(fatture + QStringLiteral("/01.Art7.db"), "art");
    // The stored number is 9000, so 01900005.ZIP is the name the packing will try to write.
    ASSERT_TRUE(QDir().mkpath(m_upload.filePath(QStringLiteral("01900005.ZIP"))));
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        TFModem &form = Apri();
        // Two messages: the question answered with Yes, then the failure.
        ASSERT_EQ(script.Shown().size(), 2u) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(script.Last().text.startsWith(
            QStringLiteral("Il file da spedire al punto vendita 01 non è stato preparato")))
            << script.Last().text.toStdString();
        EXPECT_TRUE(Righe(*form.ListaFile).isEmpty());
    }
    EXPECT_EQ(Files(fatture), QStringList{"01.Art7.db"});
    // Destroyed before the second Apri, which would otherwise build the new form beside the old
    // one.
    m_form.reset();
    // rmdir() removes just an empty folder, so its success also shows that nothing was put inside.
    ASSERT_TRUE(QDir().rmdir(m_upload.filePath(QStringLiteral("01900005.ZIP"))));
    {
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        TFModem &form = Apri();
        EXPECT_EQ(script.Shown().size(), 1u) << script.Texts().join(QLatin1Char('|')).toStdString();
        // The failed attempt used up 9000, so this archive carries number 1: 01 0001 05.
        EXPECT_EQ(Righe(*form.ListaFile), QStringList{"01000105.ZIP"});
    }
    EXPECT_TRUE(Files(fatture).isEmpty());
    EXPECT_EQ(io::VociZip(m_upload.filePath(QStringLiteral("01000105.ZIP"))), QStringList{"Art7.db"});
    // Two numbers were taken in this test, 9000 and 1, which leaves 2 as the next.
    EXPECT_EQ(
        m_observer.varnetica->SelectValue(QStringLiteral("SELECT AGGIORNAMENTO FROM PUNTATORI")).toInt(), 2);
}

// A logon that fails says why in Italian, naming server and folder, and gives no all-clear:
// nothing could be looked at.
TEST_F(ModemFormTest, AFailedLogonSaysWhyInItalianAndEnablesNothing)
{
    // Each case spoils one setting and gives the reason expected in the message.
    const struct {
        const char *impostazione;
        QString motivo;
    } casi[] = {
        {"MODEMFOLDER = 'NonCe'",
         QStringLiteral("la cartella NonCe non esiste sul server o non è accessibile")},
        {"MODEMPASSWORD = 'sbagliata'", QStringLiteral("nome utente o password non accettati")},
    };
    for (const auto &caso : casi) {
        // Both settings are made good again first; otherwise the wrong password would be tried
        // with the missing folder of the case before.
        m_observer.varnetica->ExecSQL(
            QStringLiteral("UPDATE PUNTATORI SET MODEMFOLDER = ?, MODEMPASSWORD = ?"),
            {m_cartella, m_server.password});
        m_observer.varnetica->ExecSQL(
            QStringLiteral("UPDATE PUNTATORI SET %1").arg(QLatin1String(caso.impostazione)));
        m_dati->Puntatori->Refresh();
        ui::DialogScript script;
        TFModem &form = Apri();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The texts are joined and compared whole, so an additional message fails too. The upload
        // folder is empty, hence no packing question.
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')).toStdString(),
                  QStringLiteral("Collegamento al server %1 non riuscito: %2.")
                      .arg(m_server.host, caso.motivo)
                      .toStdString())
            << caso.impostazione;
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].type, ui::DialogType::Warning);
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_FALSE(form.Button4->isEnabled());
        EXPECT_EQ(form.StatusPanel0->text(), QStringLiteral("Disconnesso"));
        // Closed inside the loop, while this round's script still exists and before the next Apri.
        m_form.reset();
    }
}

TEST_F(ModemFormTest, DialsTheChosenEntryFirstWhenTheSettingsAskAndHangsUpOnLeaving)
{
    // Scripts stand in for pon and poff: the link comes up as a folder of the interface list.
    QTemporaryDir bin;
    const QString net = bin.filePath(QStringLiteral("net"));
    QDir().mkpath(net);
    // Writes a shell script and gives its owner the right to execute it, without which it could
    // not be started as a program.
    auto script = [&](const QString &nome, const QString &corpo) {
        const QString percorso = bin.filePath(nome);
        Scrivi(percorso, ("#!/bin/sh\n" + corpo + "\n").toUtf8());
        QFile(percorso).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return percorso;
    };
    io::DialUp &composizione = TFModem::Composizione();
    composizione.cartellaInterfacce = net;
    composizione.programmaPon = script(
        QStringLiteral("pon"), QStringLiteral("mkdir '%1/ppp0' && echo up > '%1/ppp0/operstate'").arg(net));
    composizione.programmaPoff = script(QStringLiteral("poff"), QStringLiteral("rm -r '%1/ppp0'").arg(net));
    // Each file in the peers folder is a dial-up entry, known by its file name, so an empty file
    // is enough. They must exist before the form opens.
    Scrivi(m_peers.filePath(QStringLiteral("albanet")), "");
    Scrivi(m_peers.filePath(QStringLiteral("Rete")), "");
    // The provider is stored as 'rete' while the entry is called Rete: the two must match
    // regardless of case. No entry corresponds to 'Altra'.
    m_observer.varnetica->ExecSQL(
        QStringLiteral("UPDATE PUNTATORI SET MODEMCONNETTI = 'S', MODEMPROVIDER = 'rete', "
                       "MODEMPROVIDER2 = 'Altra'"));
    m_dati->Puntatori->Refresh();
    ArchivioSulServer(QStringLiteral("05000101.ZIP"), QStringLiteral("Art10012.db"));

    ui::DialogScript messaggi;
    TFModem &form = Apri();
    // Plain byte order would put Rete before albanet, so this also shows that the sorting ignores
    // case. No provider in the settings is called albanet, hence the message.
    EXPECT_EQ(messaggi.Texts(), QStringList{"Impostazioni non trovate per la connessione a albanet."})
        << "the first entry, sorted, is chosen on opening";
    form.cmbRas->setFocus();
    QTest::keyClick(form.cmbRas, Qt::Key_Down);
    ASSERT_EQ(form.cmbRas->currentText(), QStringLiteral("Rete"));

    // Connecting has to dial first: nothing else in the test has created ppp0 so far.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(composizione.Connesso());
    EXPECT_EQ(Righe(*form.ListBox2), QStringList{"05000101.ZIP"});
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(Files(m_download.path()), QStringList{"05000101.ZIP"});

    // The line drops behind the form's back, while an archive it could take is put on the server.
    QFile::remove(net + QStringLiteral("/ppp0/operstate"));
    QDir(net + QStringLiteral("/ppp0")).removeRecursively();
    ArchivioSulServer(QStringLiteral("05000201.ZIP"), QStringLiteral("Art10013.db"));
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    // Counted after the Button5 click, so that just the messages of the attempt to receive are
    // compared.
    const int prima = int(messaggi.Shown().size());
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(messaggi.Texts().mid(prima), QStringList{"Effettuare prima la connessione al server."});
    EXPECT_TRUE(QFile::exists(SulServer(QStringLiteral("05000201.ZIP"))));

    // The link is put back by hand so that there is something to hang up when the form goes.
    QDir().mkpath(net + QStringLiteral("/ppp0"));
    Scrivi(net + QStringLiteral("/ppp0/operstate"), "up");
    QTest::keyClick(&form, Qt::Key_Escape);
    m_form.reset();
    EXPECT_FALSE(composizione.Connesso()) << "hung up when the form went";
}

TEST_F(ModemFormTest, TheHeadOfficeSeesWhoTookABroadcastAndDeletesIt)
{
    // The same deposit now stands for shop 01, which with MODEMID 0 makes this installation the
    // head office.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE DEPOSITI SET PDV = '01' WHERE NUM_MAG = 77"));
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET MODEMID = 0"));
    m_dati->Puntatori->Refresh();
    ArchivioSulServer(QStringLiteral("00000201.ZIP"), QStringLiteral("Listino.pdf"));
    Scrivi(SulServer(QStringLiteral("00000201.LOG")),
           "Pv: 05  05/03/2024  09:41\nPv: 07  06/03/2024  18:02\n");
    // From shop 05 to 01, so for the head office this one is incoming, while its own broadcast
    // belongs among the sent.
    ArchivioSulServer(QStringLiteral("01000305.ZIP"), QStringLiteral("mv0003.txt"));

    ui::DialogScript script;
    TFModem &form = Apri();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(Righe(*form.ListBox2), QStringList{"01000305.ZIP"});
    ASSERT_EQ(Righe(*form.ListBox1), QStringList{"00000201.ZIP"});

    // Selects the first sent archive, opens its context menu and clicks the given action. The
    // context event is built and sent by hand, with its position both in the viewport and on the
    // screen. A failed ASSERT leaves the lambda, not the test.
    auto voceDelMenu = [&](QAction *azione) {
        const QPoint punto = form.ListBox1->visualItemRect(form.ListBox1->item(0)).center();
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, punto);
        QContextMenuEvent destro(QContextMenuEvent::Mouse, punto,
                                 form.ListBox1->viewport()->mapToGlobal(punto));
        QCoreApplication::sendEvent(form.ListBox1->viewport(), &destro);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.PopupMenu1));
        ASSERT_TRUE(azione->isEnabled());
        // Clicked where the action is drawn, as a user would, so the entry has to be present in
        // the menu.
        QTest::mouseClick(form.PopupMenu1, Qt::LeftButton, {},
                          form.PopupMenu1->actionGeometry(azione).center());
    };
    voceDelMenu(form.VisualizzaStato1);
    EXPECT_TRUE(form.Panel3->isVisible());
    // The panel names the archive without its extension.
    EXPECT_EQ(form.Label6->text(), QStringLiteral("00000201"));
    EXPECT_EQ(Righe(*form.ListBox3), (QStringList{"Pv: 05  05/03/2024  09:41", "Pv: 07  06/03/2024  18:02"}));

    voceDelMenu(form.Elimina1);
    EXPECT_TRUE(Righe(*form.ListBox1).isEmpty());
    // Deleting a broadcast takes its log along, and leaves the incoming archive of shop 05 alone.
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("00000201.ZIP"))));
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("00000201.LOG"))));
    EXPECT_TRUE(QFile::exists(SulServer(QStringLiteral("01000305.ZIP"))));
}

} // namespace
