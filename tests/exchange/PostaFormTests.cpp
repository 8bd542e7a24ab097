// "Comunicazioni Aziendali" used as a user does: the communications of the group download folder
// listed by name and date, a saved report previewed, another file handed to its program, rows
// deleted down to none.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/Posta.h"
#include "exchange/PostaForm.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The row text is the file name in capitals, without its known extensions, followed by the date as
// dd/MM/yyyy in brackets: Listino.pdf of 5 March 2024 becomes LISTINO (05/03/2024).
TEST(TestoComunicazione, DropsTheKnownExtensionsWhereverTheyAre)
{
    const QDate data(2024, 3, 5);
    EXPECT_EQ(exchange::TestoComunicazione(QStringLiteral("Listino.pdf"), data),
              QStringLiteral("LISTINO (05/03/2024)"));
    // Both .doc and .rtf go, so stripping the last suffix alone would not be enough: that would
    // leave REPORT.DOC.
    EXPECT_EQ(exchange::TestoComunicazione(QStringLiteral("report.doc.rtf"), data),
              QStringLiteral("REPORT (05/03/2024)"));
    // The extension is matched whatever its case.
    EXPECT_EQ(exchange::TestoComunicazione(QStringLiteral("Nota.Qrp"), data),
              QStringLiteral("NOTA (05/03/2024)"));
}

// Runs the real window on a fresh company and a temporary download folder. Dati, the session and
// TFPosta::ApriFile are shared by the whole process, so SetUp sets them and TearDown puts them
// back; otherwise the next test would meet pointers to objects already destroyed.
class PostaFormTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // The reader looks in the group folder even when the remote management is off.
        m_observer.varnetica->ExecSQL(
            QStringLiteral(
                "UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'N', GRUPPODOWNLOAD = ?, MODEMDOWNLOAD = ?"),
            {m_download.path(), m_altra.path()});
        // The row was changed by direct SQL, behind the dataset's back, so Puntatori must read it
        // again before the window asks for the folder.
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
        // Records the path instead of starting a program on the test machine. The lambda holds
        // this fixture, which is why TearDown clears it.
        TFPosta::ApriFile = [this](const QString &percorso) { m_aperti << percorso; };
    }
    void TearDown() override
    {
        TFPosta::ApriFile = nullptr;
        // The window goes before the data module it was opened on, and Dati is cleared only after
        // both.
        m_form.reset();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Scrivi(const QString &nome, const QDateTime &quando = QDateTime::currentDateTime())
    {
        QFile file(m_download.filePath(nome));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Written out before the time is set: data still in the buffer would be written at close
        // and would stamp the file with the present time.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    TFPosta *Apri(bool &mostrato)
    {
        const app::FormCommand *command =
            app::CommandRegistry::Instance().Find(app::Command::ComunicazioniAziendali);
        EXPECT_NE(command, nullptr);
        // Created without a parent, so m_form is the only owner; the pointer returned to the test
        // stays valid until TearDown.
        m_form.reset(qobject_cast<TFPosta *>(command->create(nullptr)));
        // The command itself decides whether the window may appear. On a refusal the form exists
        // but is never shown.
        mostrato = command->canShow(*m_form);
        if (mostrato) {
            m_form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        }
        return m_form.get();
    }
    static QStringList Righe(const QListWidget &lista)
    {
        QStringList righe;
        for (int i = 0; i < lista.count(); ++i)
            righe << lista.item(i)->text();
        return righe;
    }
    static void Clicca(QListWidget &lista, int riga)
    {
        // The click goes to the viewport because visualItemRect gives its rectangle in viewport
        // coordinates.
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {},
                          lista.visualItemRect(lista.item(riga)).center());
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    std::unique_ptr<TFPosta> m_form;
    // m_altra stays empty: a reader that took MODEMDOWNLOAD instead of GRUPPODOWNLOAD would find
    // no communication.
    QTemporaryDir m_download, m_altra;
    QStringList m_aperti;
};

TEST_F(PostaFormTest, ListsOpensPreviewsAndDeletesDownToNone)
{
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // A date in the past proves that the row shows the modification time of the file and not
    // today.
    Scrivi(QStringLiteral("Listino.pdf"), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    Scrivi(QStringLiteral("report.doc.rtf"));
    // A text file is not a communication: it must be missing from the list and still be in the
    // folder at the end.
    Scrivi(QStringLiteral("nota.txt"));
    rep::PreparedReport report;
    report.title = QStringLiteral("Circolare");
    // Two pages, so that the count read in the preview can only come from this saved report.
    report.pages.resize(2);
    rep::SaveReport(report, m_download.filePath(QStringLiteral("Circolare.qrp")));

    bool mostrato = false;
    TFPosta &form = *Apri(mostrato);
    ASSERT_TRUE(mostrato);
    // Sorted by name, not in the order in which the files were written.
    EXPECT_EQ(Righe(*form.ListBox1),
              (QStringList{"CIRCOLARE (" + oggi + ")", "LISTINO (05/03/2024)", "REPORT (" + oggi + ")"}));
    EXPECT_EQ(form.ListBox1->currentRow(), 0);

    ui::ModalDriver driver;
    int pagine = 0;
    // Registered before the click, since the click returns only when the modal preview has been
    // closed by accept().
    driver.Expect<rep::Preview>([&](rep::Preview &anteprima) {
        pagine = anteprima.PageCount();
        anteprima.accept();
    });
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(pagine, 2) << "the saved report in the preview";
    EXPECT_TRUE(m_aperti.isEmpty());

    Clicca(*form.ListBox1, 1);
    QTest::keyClick(form.Button2, Qt::Key_Space);
    EXPECT_EQ(m_aperti, QStringList{m_download.filePath(QStringLiteral("Listino.pdf"))}) << "the real path";
    // Return in the list and a double click each open it once.
    m_aperti.clear();
    form.ListBox1->setFocus();
    QTest::keyClick(form.ListBox1, Qt::Key_Return);
    EXPECT_EQ(m_aperti.size(), 1);
    // The list already holds the opening by Return, so a double click that opened the file twice
    // would give three paths here instead of two.
    QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                       form.ListBox1->visualItemRect(form.ListBox1->item(1)).center());
    EXPECT_EQ(m_aperti, QStringList(2, m_download.filePath(QStringLiteral("Listino.pdf"))));

    // The last of three: the new last row is selected.
    ui::DialogScript script;
    // Row 2 is report.doc.rtf; with it gone two rows remain and the selection falls back to row 1.
    Clicca(*form.ListBox1, 2);
    script.Answer(ui::mrYes);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{"Sei sicuro di voler cancellare questa comunicazione?"});
    EXPECT_FALSE(QFile::exists(m_download.filePath(QStringLiteral("report.doc.rtf"))));
    EXPECT_EQ(form.ListBox1->currentRow(), 1);

    script.Answer(ui::mrNo);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(form.ListBox1->count(), 2) << "No keeps it";
    // One answer for each deletion, queued in advance. The first removes row 1, the second the row
    // left, with no new click in the list between them: the selection has to move by itself.
    script.Answer(ui::mrYes).Answer(ui::mrYes);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_FALSE(form.ListBox1->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_EQ(QDir(m_download.path()).entryList(QDir::Files), QStringList{"nota.txt"});
}

TEST_F(PostaFormTest, AnEmptyFolderIsNotShown)
{
    ui::DialogScript script;
    // Starts as true so that the false checked below must come from the command.
    bool mostrato = true;
    Apri(mostrato);
    EXPECT_FALSE(mostrato);
    EXPECT_EQ(script.Texts(), QStringList{"Nessuna comunicazione trovata"});
}

} // namespace
