// "Ricezione Aggiornamenti" used as a user does: opened by its command, "&Continua" clicked.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "exchange/ScaricaForm.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/io/TabellaFileScrittura.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ScaricaFormTest : public test::DataFolderTest {
protected:
    // Same order as the window needs: the company, the data module connected to it, then the
    // settings changed by SQL and read again through Puntatori. The forms are registered last, and
    // each test creates its own through the command.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // COMPLETO is on because the tests recognise a packet by its supplier, and a partial
        // receipt does not merge suppliers.
        m_observer.varnetica->ExecSQL(
            QStringLiteral(
                "UPDATE PUNTATORI SET MODEMGESTIONEREMOTA = 'S', GRUPPODOWNLOAD = ?, COMPLETO = 'S'"),
            {m_download.path()});
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    // The windows are local to the tests and already gone here, so the data module can be
    // destroyed.
    void TearDown() override
    {
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    void Pacchetto(int numero, const QString &fornitore)
    {
        // The first five tables of the layout make up a packet. Only TxFor gets a row, the
        // supplier F05 with the given name, so that the name found in the database tells which
        // packet was merged last.
        for (const exchange::TracciatoTabella &t : exchange::TracciatoTx().mid(0, 5)) {
            QList<QVariantList> righe;
            if (t.nome == QLatin1String("TxFor")) {
                // As long as the layout, with the fields not filled left null: the row is written
                // by position.
                QVariantList r(t.campi.size());
                r[0] = QStringLiteral("F05");
                r[1] = fornitore;
                righe << r;
            }
            io::ScriviTabellaFile(
                exchange::FilePacchetto(m_download.path() + QLatin1Char('/'), t.nome, numero), t.nome,
                t.campi, righe);
        }
    }
    const app::FormCommand &Comando() { return *app::CommandRegistry::Instance().Find(app::Command::Ricevi); }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_download;
};

TEST_F(ScaricaFormTest, NothingWaitingSaysSoAndWaitingPacketsMergeOnContinua)
{
    {
        // The block ends the script and the refused window before the packets are written, so the
        // second window starts with a script of its own.
        ui::DialogScript script;
        std::unique_ptr<QWidget> form(Comando().create(nullptr));
        // The question itself shows the message, so the script has to be in place before it.
        EXPECT_FALSE(Comando().canShow(*form));
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Nessun aggiornamento trovato")});
    }
    // Written in the opposite order, and with 10 and 9 on purpose: sorted as text, 10 would come
    // before 9.
    Pacchetto(10, QStringLiteral("Dieci"));
    Pacchetto(9, QStringLiteral("Nove"));
    std::unique_ptr<TFScarica> form(qobject_cast<TFScarica *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(form->PageControl1->count(), 1);
    EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("Monitor"));
    EXPECT_TRUE(form->ListBox1->isVisible()) << "the packets are listed on the page";
    EXPECT_EQ(form->Label3->text(), QStringLiteral("Ricevuti 2 files."));
    EXPECT_EQ(form->ProgressBar2->maximum(), 2) << "one step per packet, set as the form shows";
    ASSERT_EQ(form->ListBox1->count(), 2);
    // The text goes on after "del", and that part is not checked.
    EXPECT_TRUE(form->ListBox1->item(0)->text().startsWith(QStringLiteral("Spedizione nr. 9 del ")));

    ui::DialogScript script;
    // Return anywhere in the window stands for a click on the button.
    QTest::keyClick(form.get(), Qt::Key_Return);
    // One message for the whole run, not one for each packet.
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Aggiornamento completato correttamente.")});
    // Both packets carry F05, and the later merge overwrites the name: Dieci remains only if 9 was
    // merged before 10.
    EXPECT_EQ(m_observer.varnetica
                  ->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE ID_CLI = 'F05'"))
                  .toString(),
              QStringLiteral("Dieci"));
    // Merged packets leave no file behind, not even those of their empty tables.
    EXPECT_TRUE(QDir(m_download.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Fatto."));
    // The first bar must end full whatever its total; the second has moved one step for each of
    // the two packets.
    EXPECT_EQ(form->ProgressBar1->value(), form->ProgressBar1->maximum());
    EXPECT_EQ(form->ProgressBar2->value(), 2);
}

// A code row of an unknown kind stops the merge: the window says so and stays open, the article
// before it is kept and the packet waits.
TEST_F(ScaricaFormTest, AFailureSaysSoAndLeavesThePacketWaiting)
{
    // Writes all five tables; scrivi then replaces two of them in the same packet 3.
    Pacchetto(3, QStringLiteral("Tre"));
    // Turns named values into rows in the field order of the layout; a name not given becomes
    // null.
    const auto scrivi = [&](const char *tabella, const QList<QHash<QString, QVariant>> &righe) {
        const exchange::TracciatoTabella &t = exchange::Tracciato(QLatin1String(tabella));
        QList<QVariantList> valori;
        for (const auto &riga : righe) {
            QVariantList v;
            for (const io::CampoTabella &c : t.campi)
                v << riga.value(c.nome);
            valori << v;
        }
        io::ScriviTabellaFile(exchange::FilePacchetto(m_download.path() + QLatin1Char('/'), t.nome, 3),
                              t.nome, t.campi, valori);
    };
    scrivi("TxArt", {{{"Cod_Art", 1}, {"Id_Art", "BUONO"}, {"Descriz", "Buono"}},
                     {{"Cod_Art", 2}, {"Id_Art", "GUASTO"}, {"Descriz", "Guasto"}}});
    // The bad code belongs to article 2, so BUONO has been merged completely when the receipt
    // stops.
    scrivi("TxAcq", {{{"Cod_Art", 2}, {"Id_For", "X"}, {"TipoCodice", "Sconosciuto"}}});
    std::unique_ptr<TFScarica> form(qobject_cast<TFScarica *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(script.Texts().size(), 1);
    // The message names the packet and the row of the article being merged, row 2 of TxArt,
    // although the bad value is in TxAcq. Only the start is compared, because the cause follows
    // the colon.
    EXPECT_TRUE(
        script.Texts().first().startsWith(QStringLiteral("Errore durante la lettura degli aggiornamenti.\n"
                                                         "Aggiornamento nr. 3, tabella TxArt, riga 2:")))
        << script.Texts().first().toStdString();
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Errore."));
    EXPECT_TRUE(form->isVisible());
    // LIST joins all the codes into one text, so BUONO alone also proves that nothing of GUASTO
    // was kept.
    EXPECT_EQ(
        m_observer.varnetica->SelectValue(QStringLiteral("SELECT LIST(ID_ART) FROM ARTICOLI")).toString(),
        QStringLiteral("BUONO"));
    EXPECT_EQ(form->ListBox1->count(), 1) << "the packet still waits";
}

// While another workstation holds the company's receiving slot, "&Continua" says so, merges
// nothing and leaves the packets waiting; once it is free the same window receives them.
TEST_F(ScaricaFormTest, AnotherWorkstationReceivingIsToldAndNothingIsMerged)
{
    Pacchetto(4, QStringLiteral("Quattro"));
    std::unique_ptr<TFScarica> form(qobject_cast<TFScarica *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    {
        // Takes the slot as another workstation would and holds it until the end of the block.
        const exchange::RicezioneEsclusiva altra(*m_observer.varnetica);
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(), QStringList{exchange::kRicezioneInCorso});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(m_observer.varnetica->SelectValue(QStringLiteral("SELECT COUNT(*) FROM FORNITORI")).toInt(),
                  0);
        // Five files are the five tables of packet 4, all still there.
        EXPECT_EQ(QDir(m_download.path()).entryList(QDir::Files).size(), 5);
        // The button stays usable after the refusal, which the second attempt below relies on.
        EXPECT_TRUE(form->Button1->isEnabled());
    }
    ui::DialogScript script;
    // The slot is free by now, and the same window is used without being opened again.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Aggiornamento completato correttamente.")});
    EXPECT_EQ(
        m_observer.varnetica->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI")).toString(),
        QStringLiteral("Quattro"));
}

} // namespace
