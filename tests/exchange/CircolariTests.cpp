// Circulars: the RTF written for what the editor styles and read back, RTF of other writers read
// for its text, and "Gestione Circolari" used as a user does through its menus.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/CircolariForm.h"
#include "exchange/Exchange.h"
#include "exchange/Rtf.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// A cursor's charFormat describes the character before it, hence the step of one: position 0 puts
// the cursor at 1 and reads the first character. The const_cast is there because QTextCursor takes
// a non-const document; nothing is changed through it.
QTextCharFormat FormatoA(const QTextDocument &documento, int posizione)
{
    QTextCursor cursore(const_cast<QTextDocument *>(&documento));
    cursore.setPosition(posizione + 1);
    return cursore.charFormat();
}

// Builds a document as the editor would, writes it as RTF and reads it into a second document,
// then compares text, character formats and alignment.
TEST(Rtf, WhatTheEditorStylesComesBack)
{
    QTextDocument documento;
    QTextCursor cursore(&documento);
    QTextCharFormat normale;
    normale.setFontFamilies({QStringLiteral("Arial")});
    normale.setFontPointSize(10);
    // Braces delimit groups in RTF, so they have to be escaped to come back as text. The backslash
    // in the second paragraph needs the same, and the tab there must be kept.
    cursore.insertText(QStringLiteral("Prezzi {nuovi} a "), normale);
    QTextCharFormat forte = normale;
    forte.setFontWeight(QFont::Bold);
    forte.setFontItalic(true);
    forte.setFontUnderline(true);
    forte.setForeground(QColor(200, 0, 0));
    forte.setFontPointSize(14);
    forte.setFontFamilies({QStringLiteral("Times New Roman")});
    // Holds two characters outside ASCII, an accented letter and the euro sign, which the file
    // must carry in encoded form.
    cursore.insertText(QStringLiteral("metà €"), forte);
    QTextBlockFormat centrato;
    centrato.setAlignment(Qt::AlignHCenter);
    // The new block carries the centring, so only the second paragraph has it; the first must come
    // back left-aligned.
    cursore.insertBlock(centrato);
    cursore.insertText(QStringLiteral("c:\\percorso\tfine"), normale);

    const QByteArray rtf = exchange::ScriviRtf(documento);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument letto;
    ASSERT_TRUE(exchange::LeggiRtf(rtf, letto));
    // The RTF itself is printed on failure, since the plain text alone would not show which
    // control word went wrong.
    EXPECT_EQ(letto.toPlainText(), documento.toPlainText()) << rtf.toStdString();
    const QTextCharFormat primo = FormatoA(letto, 0);
    EXPECT_EQ(primo.fontWeight(), QFont::Normal);
    EXPECT_EQ(primo.fontPointSize(), 10);
    EXPECT_EQ(primo.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // The first run has 17 characters, positions 0 to 16. Position 18 is therefore the second
    // letter of the bold run, clear of the boundary.
    const QTextCharFormat secondo = FormatoA(letto, 18);
    EXPECT_EQ(secondo.fontWeight(), QFont::Bold);
    EXPECT_TRUE(secondo.fontItalic());
    EXPECT_TRUE(secondo.fontUnderline());
    EXPECT_EQ(secondo.fontPointSize(), 14);
    EXPECT_EQ(secondo.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(secondo.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(letto.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(letto.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(Rtf, OtherWritersKeepTheirTextAndLoseWhatIsNotKnown)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                           "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Sede}}{\\*\\generator Altro 1.0;}"
                           "\\viewkind4\\pard\\sa200\\f0\\fs22 Caff\\'e8 \\b forte\\b0 , \\u8364? 5\\par"
                           "{\\pict\\pngblip 89504e47}\\pard\\qr fine\\par}";
    QTextDocument letto;
    ASSERT_TRUE(exchange::LeggiRtf(rtf, letto));
    // The space that ends a control word belongs to it, so none appears before the comma after
    // \b0. The closing \par opens an empty last paragraph, hence the final line break.
    EXPECT_EQ(letto.toPlainText(), QStringLiteral("Caffè forte, € 5\nfine\n"));
    // Position 7 falls inside "forte", while 13 is the euro sign, after \b0 has switched bold off.
    EXPECT_EQ(FormatoA(letto, 7).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatoA(letto, 13).fontWeight(), QFont::Normal);

    // Without the RTF header the reader returns false, and it does so for empty input too. The
    // caller has to check this result, as the form does when it refuses a file.
    EXPECT_FALSE(exchange::LeggiRtf("Testo semplice", letto));
    EXPECT_FALSE(exchange::LeggiRtf(QByteArray(), letto));
}

// Works on a new company whose upload folder is a temporary one. Apri opens a form and Menu drives
// it with the mouse, so the tests go through the same menu actions as a user.
class CircolariFormTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_observer = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        // Written through the observer's connection, so the data module rereads the row
        // afterwards. The forms later propose their file names in this folder.
        m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET GRUPPOUPLOAD = ?"),
                                      {m_upload.path()});
        m_dati->Puntatori->Refresh();
        exchange::RegisterExchangeForms();
    }
    // ScegliCarattere is static and would carry one test's font choice into the next. The forms
    // are deleted before the data module; a form already gone leaves a null QPointer, and deleting
    // null does nothing.
    void TearDown() override
    {
        TFCircolari::ScegliCarattere = nullptr;
        for (const QPointer<TFCircolari> &form : std::as_const(m_forms))
            delete form.data();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    TFCircolari &Apri()
    {
        const app::FormCommand *command =
            app::CommandRegistry::Instance().Find(app::Command::GestioneCircolari);
        EXPECT_NE(command, nullptr);
        auto *form = qobject_cast<TFCircolari *>(command->create(nullptr));
        // Recorded before it is shown, so that TearDown deletes it however the test ends. The
        // caller gets a reference and must not delete the form.
        m_forms << form;
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return *form;
    }
    // Opens the action's menu on the menu bar with the mouse and clicks the action.
    static void Menu(TFCircolari &form, QAction *azione)
    {
        // Relies on the action's parent being the menu that shows it. A failed ASSERT here leaves
        // this function only, so the test itself goes on.
        QMenuBar *barra = form.menuBar();
        auto *menu = qobject_cast<QMenu *>(azione->parent());
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(menu->menuAction()).center());
        // The menu must be on screen before the click, because the action's position is taken from
        // the menu's own layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(azione).center());
    }

    test::Company m_observer;
    std::unique_ptr<TDati> m_dati;
    QList<QPointer<TFCircolari>> m_forms;
    QTemporaryDir m_upload;
};

// Types two lines, styles the first, saves, and opens the file in a second form. One script
// answers and records the dialogs of both forms.
TEST_F(CircolariFormTest, WritesABoldItalicCircularAndReadsItBack)
{
    TFCircolari &form = Apri();
    QTest::keyClicks(form.RichEdit1, QStringLiteral("Inventario"));
    QTest::keyClick(form.RichEdit1, Qt::Key_Return);
    QTest::keyClicks(form.RichEdit1, QStringLiteral("sabato"));

    ui::DialogScript script;
    Menu(form, form.Carattere1);
    // Typing leaves no selection, so the command answers with this message; the font chooser has
    // not been replaced yet at this point.
    EXPECT_EQ(script.Texts(), QStringList{"Nessun testo selezionato."});

    // Ctrl+Home goes to the start of the text and Shift+End extends to the end of that line.
    // "Inventario" is selected and "sabato" is left out, to serve as the unstyled part below.
    QTest::keyClick(form.RichEdit1, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(form.RichEdit1, Qt::Key_End, Qt::ShiftModifier);
    // Stands in for the font dialog. It changes the font it is given, and returning true means the
    // choice was confirmed.
    TFCircolari::ScegliCarattere = [](QFont &font, QWidget *) {
        font.setBold(true);
        font.setItalic(true);
        return true;
    };
    Menu(form, form.Carattere1);

    const QString percorso = m_upload.filePath(QStringLiteral("Avviso"));
    // The answer is queued before the menu is clicked, since the file dialog opens and closes
    // within that click. The name has no extension; the form adds ".doc", as the status panel then
    // shows.
    script.Type(percorso);
    Menu(form, form.Salva2);
    EXPECT_EQ(script.Last().value, m_upload.filePath(QStringLiteral("Gestione Circolari.doc")))
        << "the caption proposed in the upload folder";
    EXPECT_EQ(form.StatusPanel0->text(), percorso + QStringLiteral(".doc"));
    QFile salvato(percorso + QStringLiteral(".doc"));
    ASSERT_TRUE(salvato.open(QIODevice::ReadOnly));
    EXPECT_TRUE(salvato.readAll().startsWith("{\\rtf1"));

    // A second form starts with an empty editor, so the text and styles found in it can only come
    // from the saved file.
    TFCircolari &altra = Apri();
    script.Type(percorso + QStringLiteral(".doc"));
    Menu(altra, altra.Apri2);
    const QTextDocument &letto = *altra.RichEdit1->document();
    EXPECT_EQ(letto.toPlainText(), QStringLiteral("Inventario\nsabato"));
    // "Inventario" takes positions 0 to 9 and the paragraph break 10, so 2 lies in the styled word
    // and 13 in "sabato".
    EXPECT_EQ(FormatoA(letto, 2).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatoA(letto, 2).fontItalic());
    EXPECT_EQ(FormatoA(letto, 13).fontWeight(), QFont::Normal);
    EXPECT_FALSE(FormatoA(letto, 13).fontItalic());
}

TEST_F(CircolariFormTest, AFileThatIsNotRtfIsRefusedByName)
{
    QFile testo(m_upload.filePath(QStringLiteral("LETTERA.DOC")));
    ASSERT_TRUE(testo.open(QIODevice::WriteOnly));
    testo.write("Non sono RTF");
    // Closed so that the content is on disk before the form reads it.
    testo.close();
    TFCircolari &form = Apri();
    // Text already in the editor lets the last check show that a refused file does not replace it.
    QTest::keyClicks(form.RichEdit1, QStringLiteral("bozza"));
    ui::DialogScript script;
    script.Type(testo.fileName());
    Menu(form, form.Apri2);
    EXPECT_EQ(script.Texts().last(),
              QStringLiteral("Il file LETTERA.DOC non è un documento in formato RTF."));
    EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("bozza"));
}

} // namespace
