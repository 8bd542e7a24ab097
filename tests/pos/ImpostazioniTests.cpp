// The device settings as a user keeps or drops them: what is typed, ticked and chosen on the
// pages lands in the workstation's profile and in the user's saved profile; "&Annulla" drops it.

#include "support/Archivio.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "pos/Impostazioni.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Drives the settings form with real mouse and key events, then reads back both places its values
// are kept: the workstation's profile, through the Preferiti dataset, and the PREFERITI row named
// 'Mario'. SetUp creates that row and the profile entry naming it before the form is built. The
// tests fill the pages, leave with Button1 to confirm or Button2 to cancel, and compare the two
// places. A DialogScript has to exist before a click that opens a dialog.
class ImpostazioniTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO PREFERITI (NOME) VALUES ('Mario')"));
        Profile(QStringLiteral("Nome"), QStringLiteral("Mario"));
        m_form = std::make_unique<pos::TFPeriferiche>(nullptr);
        m_form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void TearDown() override
    {
        // The form goes first, because it was opened on the archive that the base TearDown puts
        // away.
        m_form.reset();
        ArchivioTest::TearDown();
    }

    template <class T> T *Controllo(const char *nome)
    {
        // The search goes by object name and by type together: a control of another type under
        // that name counts as not found.
        T *controllo = m_form->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(controllo, nullptr) << nome;
        return controllo;
    }

    void Pagina(int indice)
    {
        QTabBar *schede = m_form->PageControl1->tabBar();
        QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(indice).center());
        ASSERT_EQ(m_form->PageControl1->currentIndex(), indice);
    }

    void Scrivi(const char *campo, const QString &testo)
    {
        auto *edit = Controllo<ui::DBEdit>(campo);
        // Selecting the old text first makes the typed text replace it: "5" typed over a "0" gives
        // "5", not "05".
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, testo);
    }

    // The till page filled in: model by keyboard, tills and the reception program typed, the
    // sales program chosen with "Sfoglia...", one-by-one communication ticked.
    void CompilaCasse(ui::DialogScript &script)
    {
        Pagina(1);
        auto *modello = Controllo<ui::DBComboBox>("ModelloCassa");
        modello->setFocus();
        // Each key press moves one entry down, so the wanted model has to lie below the entry
        // shown at the start.
        while (modello->currentText() != QLatin1String("RCH S-2000"))
            QTest::keyClick(modello, Qt::Key_Down);
        Scrivi("PosNrCasse", QStringLiteral("5"));
        Scrivi("PosParamRx", QStringLiteral("/t %d"));
        // The path is queued before the click, because the dialog that asks for it opens inside
        // the click.
        script.Type(QStringLiteral("/opt/cassa/ricevi.sh"));
        QTest::mouseClick(Controllo<QPushButton>("SfogliaPosRxDati"), Qt::LeftButton);
        auto *batch = Controllo<ui::DBCheckBox>("PosBatch");
        // The click lands 5 pixels from the left edge, on the tick box; the middle of a wide
        // control can lie beyond its text.
        QTest::mouseClick(batch, Qt::LeftButton, {}, QPoint(5, batch->height() / 2));
    }

    QVariant Salvato(const char *colonna)
    {
        return Value(QStringLiteral("SELECT %1 FROM PREFERITI WHERE NOME = 'Mario'")
                         .arg(QString::fromLatin1(colonna)));
    }

    static QStringList Messaggi(const ui::DialogScript &script)
    {
        QStringList testi;
        // Dialogs of other kinds are left out, so a test can count the messages alone after using
        // CompilaCasse.
        for (const ui::ShownDialog &shown : script.Shown())
            if (shown.kind == ui::ShownDialog::Kind::Message) testi << shown.text;
        return testi;
    }

    std::unique_ptr<pos::TFPeriferiche> m_form;
};

TEST_F(ImpostazioniTest, ConfirmKeepsThePagesInBothProfiles)
{
    ui::DialogScript script;
    Pagina(0);
    Scrivi("PENNAINIZIOCODICE", QStringLiteral("3"));
    CompilaCasse(script);
    Pagina(2);
    auto *fifo = Controllo<ui::DBCheckBox>("CostoFifoBil");
    QTest::mouseClick(fifo, Qt::LeftButton, {}, QPoint(5, fifo->height() / 2));
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    EXPECT_TRUE(Messaggi(script).isEmpty()) << Messaggi(script).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_form->isVisible());

    db::Dataset &p = *m_dati->Preferiti;
    // Read again after the click, so the checks see what was stored and not values held since
    // before.
    p.Refresh();
    EXPECT_EQ(p.FieldByName(QStringLiteral("ModelloCassa")).AsString(), QStringLiteral("RCH S-2000"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("PosNrCasse")).AsInteger(), 5);
    EXPECT_EQ(p.FieldByName(QStringLiteral("PosRxDati")).AsString(), QStringLiteral("/opt/cassa/ricevi.sh"));
    EXPECT_TRUE(p.FieldByName(QStringLiteral("PosBatch")).AsBoolean());
    EXPECT_EQ(Value(QStringLiteral("SELECT PENNAINIZIOCODICE FROM PUNTATORI")).toInt(), 3);

    EXPECT_EQ(Salvato("MODELLOCASSA").toString(), QStringLiteral("RCH S-2000"));
    EXPECT_EQ(Salvato("POSNRCASSE").toInt(), 5);
    EXPECT_EQ(Salvato("POSPARAMRX").toString(), QStringLiteral("/t %d"));
    EXPECT_EQ(Salvato("POSRXDATI").toString(), QStringLiteral("/opt/cassa/ricevi.sh"));
    // The saved profile keeps ticks as the texts 'S' and 'N', while the workstation's field is
    // read as a boolean.
    EXPECT_EQ(Salvato("POSBATCH").toString(), QStringLiteral("S"));
    EXPECT_EQ(Salvato("COSTOFIFOBIL").toString(), QStringLiteral("S"));
    // Ticking CostoFifoBil must leave the similarly named COSTOFIFO at 'N'.
    EXPECT_EQ(Salvato("COSTOFIFO").toString(), QStringLiteral("N"));
    EXPECT_EQ(Salvato("TIMEOUT").toInt(), 0);
}

TEST_F(ImpostazioniTest, CancelDropsWhatWasTyped)
{
    ui::DialogScript script;
    CompilaCasse(script);
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    EXPECT_FALSE(m_form->isVisible());
    db::Dataset &p = *m_dati->Preferiti;
    p.Refresh();
    EXPECT_EQ(p.FieldByName(QStringLiteral("ModelloCassa")).AsString(), QString());
    EXPECT_EQ(p.FieldByName(QStringLiteral("PosNrCasse")).AsInteger(), 0);
    // SetUp filled in only NOME, so a null here means that nothing was written to the row, not
    // even an empty text.
    EXPECT_TRUE(Salvato("MODELLOCASSA").isNull());
}

TEST_F(ImpostazioniTest, AMissingSavedProfileIsReported)
{
    // The row goes while the form is open and the profile still names 'Mario': the confirm then
    // has no saved profile to update.
    Exec(QStringLiteral("DELETE FROM PREFERITI"));
    ui::DialogScript script;
    CompilaCasse(script);
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    const QStringList messaggi = Messaggi(script);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi.front().contains(QStringLiteral("\"Mario\""))) << messaggi.front().toStdString();
    m_dati->Preferiti->Refresh();
    // The workstation's profile still gets its values; only the saved copy is missing.
    EXPECT_EQ(m_dati->Preferiti->FieldByName(QStringLiteral("PosNrCasse")).AsInteger(), 5);
}

} // namespace
} // namespace test
