// The document form's file commands: a reader file read into the lines and written back, an
// EURITMO order that sets the header, and the refusal shown for a file that cannot be read.

#include "DocumentFixture.h"

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Edi.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

// Each test gets a shown form on the model FAT, one priced article and a folder for its files. The
// file chooser is replaced by a function, so the commands run without a dialog unless a test
// leaves it unset.
class DocumentiFileTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // INTESTAZIONE and TOTALI are passed empty, which Model stores as "S". COLONNACODICE puts
        // the internal code in the grid's first column, the one that the written file takes its
        // codes from.
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"INTESTAZIONE", {}},
               {"TOTALI", {}},
               {"COLONNACODICE", "Codice Interno"}});
        // The profile must be set before the form is built, since the form opens on the model
        // named here.
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        Profile(QStringLiteral("CalcoloAutomatico"), QStringLiteral("S"));
        Profile(QStringLiteral("LettoreOttico"), QStringLiteral("ASAC Tiddy"));
        // The article has two codes: files are read with the EAN 8001234567890 and written with
        // the internal PEN. Its price is 2 before tax and 2 x 1.22 = 2.44 with it.
        for (const char *sql : {
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (1, 'PEN', "
                 "'Penna', 1, 1)",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (1, 1, 0, "
                 "'8001234567890', 'EAN')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) VALUES "
                 "(1, 1, 0, 0, 2, 2.44, 'EUR')",
             })
            Exec(QLatin1String(sql));
        m_cartella = QDir(m_dataFolder.Path()).filePath(QStringLiteral("file"));
        QDir().mkpath(m_cartella);
        Setting(QStringLiteral("PENNAFILE"), QDir(m_cartella).filePath(QStringLiteral("penna.txt")));
        // The layout of a reader line, counted from 1: the code fills columns 1 to 13 and the
        // quantity columns 14 to 18, so "8001234567890    3" is 13 digits and a 3 set right in
        // five places.
        Setting(QStringLiteral("PENNAINIZIOCODICE"), 1);
        Setting(QStringLiteral("PENNALUNGHEZZACODICE"), 13);
        Setting(QStringLiteral("PENNAINIZIOQUANTITA"), 14);
        Setting(QStringLiteral("PENNALUNGHEZZAQUANTITA"), 5);
        Setting(QStringLiteral("PENNAESEGUI"), QStringLiteral("N"));
        m_main = new test::TMain;
        m_form = new TFDocumenti(m_main);
        m_form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The chooser is static and would outlive the test, passing its path on to the next one.
        TFDocumenti::ScegliFile = nullptr;
        // Deletes the form with its owner, before the base class destroys the data module that the
        // form works on.
        delete m_main.data();
        DocumentTest::TearDown();
    }
    // The file is closed, and so fully written, when the function returns; the path can go
    // straight to Scegli.
    QString Scrivi(const QString &nome, const QByteArray &contenuto)
    {
        const QString percorso = QDir(m_cartella).filePath(nome);
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        return percorso;
    }
    // The path and filter are captured by value because the form calls the function after Scegli
    // has returned. The caller may pass no place for the filter index.
    void Scegli(const QString &percorso, int filtro = 0)
    {
        TFDocumenti::ScegliFile = [percorso, filtro](QWidget *, const QString &, int *scelto) {
            if (scelto) *scelto = filtro;
            return percorso;
        };
    }
    // A failed ASSERT here leaves only this helper; the test that called it goes on with its next
    // line.
    void Comando(const char *testo)
    {
        QAction *azione = m_form->Azione(QString::fromUtf8(testo));
        ASSERT_TRUE(azione);
        EXPECT_TRUE(azione->isEnabled()) << testo;
        azione->trigger();
        QApplication::processEvents();
    }

    QString m_cartella;
    QPointer<QWidget> m_main;
    TFDocumenti *m_form = nullptr;
};

TEST_F(DocumentiFileTest, AReaderFileGoesIntoThePricedLinesAndComesBackOut)
{
    // The same code read twice, 3 and 4 pieces, must end in one line of 7.
    Scegli(Scrivi(QStringLiteral("letture.txt"), "8001234567890    3\r\n8001234567890    4\r\n"));
    Comando("Recupera da File");
    db::Table *mov = m_form->Righe();
    ASSERT_EQ(mov->RecordCount(), 1);
    mov->First();
    // Packages times pieces per package, so the check holds however the 7 is split between the
    // two.
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("Colli")).AsFloat() *
                         mov->FieldByName(QStringLiteral("Confezione")).AsFloat(),
                     7);
    // The file carries no price: this is the one from the price list, before tax.
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 2);
    EXPECT_TRUE(m_form->CheckCalcolo->isChecked());
    EXPECT_EQ(m_form->PageControl1->currentWidget(), m_form->TabDistinta);

    Comando("Salva su File ");
    QFile file(QDir(m_cartella).filePath(QStringLiteral("penna.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The written line keeps the reader's layout: PEN padded with 10 spaces to 13 columns, then 4
    // spaces and the 7 to fill the quantity's five, hence 14 spaces in a row.
    EXPECT_EQ(file.readAll(), QByteArray("PEN") + QByteArray(14, ' ') + QByteArray("7@\r\n"))
        << "the grid's first column, the internal code";
}

TEST_F(DocumentiFileTest, AnUnreadableFileIsReportedAndTheLinesStay)
{
    // A good import first, so there is a line that the failed one could lose.
    Scegli(Scrivi(QStringLiteral("letture.txt"), "8001234567890    3\r\n"));
    Comando("Recupera da File");
    // Created after the good import, so it holds only what the failing command shows.
    ui::DialogScript script;
    // This file is never written. Index 0 picks the first filter, the EURITMO orders.
    Scegli(QDir(m_cartella).filePath(QStringLiteral("manca.edi")), 0);
    Comando("Documenti Elettronici");
    // Must stop the test on failure, since front() below needs an element.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown().front().text.startsWith(documents::kErroreCaricamento));
    EXPECT_TRUE(script.Shown().front().text.contains(QStringLiteral("manca.edi")));
    EXPECT_EQ(m_form->Righe()->RecordCount(), 1);
    // The lines must stay open to editing after the refusal.
    EXPECT_TRUE(m_form->DBGrid1->isEnabled());
}

} // namespace

// The file dialogs of the readers show each filter's patterns once: "File Testo (*.txt)", not
// "File Testo (*.txt) (*.txt)"; a name without them gets them.
TEST_F(DocumentiFileTest, TheReadersFileDialogsNameEachFilterOnce)
{
    struct Caso {
        const char *comando;
        QString filtri;
    };
    for (const Caso &c :
         {Caso{"Recupera da File", QStringLiteral("File Testo (*.txt)")},
          Caso{"File di Scambio", QStringLiteral("Documenti (*.doc)")},
          Caso{"Documenti Elettronici",
               QStringLiteral("Ordini EURITMO (*.*);;Ordini CO.CE.DI. (Fre*.*);;Altri Documenti (*.Doc)")}}) {
        SCOPED_TRACE(c.comando);
        ui::DialogScript script;
        // Scegli isn't called in this test, so the command asks through the dialog, which the
        // script cancels while recording its filters as the text.
        script.CancelInput();
        Comando(c.comando);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown().front().text, c.filtri);
    }
    // Three cancelled choices must leave the document empty.
    EXPECT_EQ(m_form->Righe()->RecordCount(), 0);
}

// F4 is the form's "Documenti Elettronici", except in a combo box with the focus: there it opens
// the box's list, as Alt+Down does, and the import stays closed.
TEST_F(DocumentiFileTest, F4InTheModelBoxOpensItsListAndElsewhereTheImport)
{
    struct Caso {
        const char *nome;
        QWidget *focus;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool lista, importazione;
    };
    // The third case has the same key as the first and differs only in the focus, which is what
    // decides between the list and the import.
    const Caso casi[] = {
        {"F4 in \"Documento\"", m_form->ComboModello, Qt::NoModifier, Qt::Key_F4, true, false},
        {"Alt+Down in \"Documento\"", m_form->ComboModello, Qt::AltModifier, Qt::Key_Down, true, false},
        {"F4 in the lines", m_form->DBGrid1, Qt::NoModifier, Qt::Key_F4, false, true},
    };
    ASSERT_TRUE(test::Activated(m_form));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ui::DialogScript script;
        script.CancelInput();
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, c.modifiers);
        // Checked in every case, so F4 in the lines must also leave the box's list closed.
        EXPECT_EQ(m_form->ComboModello->view()->isVisible(), c.lista);
        EXPECT_EQ(script.Shown().size(), c.importazione ? 1u : 0u);
        // An open list would keep the keyboard and the active window from the next case.
        if (m_form->ComboModello->view()->isVisible()) m_form->ComboModello->hidePopup();
        ASSERT_TRUE(test::Activated(m_form));
    }
}

// The wheel over the header's drop-downs, which the user has not gone into, changes neither the
// document's currency nor the focus.
TEST_F(DocumentiFileTest, TheWheelOverAHeaderBoxNotGoneIntoChangesNothing)
{
    // A second currency gives the wheel somewhere to go; with one alone the test would pass
    // whatever the box did.
    Exec(QStringLiteral(
        "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('USD', 'Dollaro', 2, 0.8)"));
    // The row was inserted on another connection, so the open list shows it only after a refresh.
    Dati->Divise->Refresh();
    ASSERT_TRUE(test::Activated(m_form));
    QComboBox *divisa = m_form->ComboDivisa;
    ASSERT_GE(divisa->count(), 2);
    const QString prima = m_form->ComboDivisa->currentText();
    m_form->DBGrid1->setFocus();
    // The wheel turns toward a neighbour that exists, down from the first entry and up from any
    // other, so a box that took it would change.
    test::Wheel(divisa, divisa->currentIndex() > 0 ? 1 : -1);
    EXPECT_EQ(divisa->currentText(), prima);
    EXPECT_TRUE(m_form->DBGrid1->hasFocus());
}
