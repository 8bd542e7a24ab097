// "Aggiornamento Database Articoli" used as a user does: opened from the supplier form's
// "&Importa", a file chosen with "&Sfoglia...", the options typed, "&Inizia" clicked.

#include "ImportaFixture.h"

#include "app/Aperture.h"
#include "masterdata/Fornitori.h"
#include "masterdata/Soggetto.h"
#include "outside/Importa.h"
#include "outside/Outside.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the import form with mouse and key events and checks what reaches the screen and the
// database. A test hands ui::ModalDriver a block that works the form, then opens the form, from
// the supplier form's button or through app::Aperture::ImportaCatalogo. The block runs while that
// opening call is still waiting, so it has to be registered first and must close the form itself.
// Message boxes are met by a ui::DialogScript, which must exist before the click that raises them;
// what it collected is compared at once. The database is read after the form has closed.
class ImportaFormTest : public test::ImportaTest {
protected:
    void SetUp() override
    {
        ImportaTest::SetUp();
        outside::RegisterOutsideForms();
    }
    void TearDown() override
    {
        // The hook lives outside the fixture, so what is put in it would outlast the test; it is
        // emptied before the base takes its own data down.
        app::Aperture::ImportaCatalogo = {};
        ImportaTest::TearDown();
    }
    // Chooses the file through "&Sfoglia..." as the open dialog would.
    static void Sfoglia(TFImporta &form, const QString &percorso)
    {
        // The click opens the dialog and comes back after it has closed, so the path has to be
        // queued beforehand.
        ui::DialogScript script;
        script.Type(percorso);
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        // A failed ASSERT leaves this helper but not its caller, so the test goes on after it.
        ASSERT_EQ(form.Edit1->text(), percorso);
    }
    // Replaces a field's text as typed, then leaves it with Tab.
    static void Scrivi(QLineEdit *campo, const QString &testo)
    {
        // A field in a window that is not active gets no real focus, and leaving it would then not
        // run the rule that rewrites or refuses its text.
        ASSERT_TRUE(test::Activated(campo->window()));
        QApplication::processEvents();
        campo->setFocus();
        // Selecting the whole text first makes the typed characters replace it instead of joining
        // it.
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Tab);
    }
};

TEST_F(ImportaFormTest, StandardCatalogueFromTheSupplierForm)
{
    const QString percorso =
        Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 12}, {QStringLiteral("PUB"), 30}})});
    auto *fornitori = new TFFornitori(nullptr);
    // The test keeps using the supplier form after the import and deletes it itself at the end;
    // deletion on close would make that a second delete.
    fornitori->setAttribute(Qt::WA_DeleteOnClose, false);
    fornitori->show();
    ASSERT_TRUE(test::Activated(fornitori));
    QApplication::processEvents();
    QPushButton *importa = nullptr;
    for (QPushButton *b : fornitori->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("&Importa")) importa = b;
    ASSERT_NE(importa, nullptr);
    ASSERT_TRUE(importa->isEnabled());
    // The click needs a button that is on screen. When it is hidden, Avanzate is clicked first;
    // when it is visible already, Avanzate is left as it is.
    if (!importa->isVisible()) QTest::mouseClick(fornitori->Avanzate, Qt::LeftButton);

    ui::ModalDriver driver;
    driver.Expect<TFImporta>([&](TFImporta &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Aggiornamento Database Articoli"));
        ASSERT_TRUE(test::Activated(&form));
        EXPECT_EQ(QApplication::focusWidget(), form.SpeedButton1) << "it opens on its first field";
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Standard"));
        EXPECT_EQ(form.GroupBox1->title(), QStringLiteral(" File Sorgente Standard "));
        // The start button stays off until a file has been chosen, so no run can begin without a
        // path.
        EXPECT_FALSE(form.Button3->isEnabled());
        Sfoglia(form, percorso);
        EXPECT_TRUE(form.Button3->isEnabled());

        // A markup typed the Italian way, written back as "##0.00".
        QTest::mouseClick(form.PageControl1->tabBar(), Qt::LeftButton, {},
                          form.PageControl1->tabBar()->tabRect(1).center());
        ASSERT_EQ(form.PageControl1->currentWidget(), form.PaginaImpostazioni);
        // Here the dot groups the thousands and the comma starts the decimals: 1.050,5 is one
        // thousand and fifty and a half, written back without the dot and with two decimals.
        Scrivi(form.MaskEdit3, QStringLiteral("1.050,5"));
        EXPECT_EQ(form.MaskEdit3->text(), QStringLiteral("1050,50"));
        // This second value is the one the run uses. With 1050,50 left in the field, the purchase
        // price 12 would become 138.06 on the public list instead of 18.
        Scrivi(form.MaskEdit3, QStringLiteral("50"));
        EXPECT_EQ(form.MaskEdit3->text(), QStringLiteral("50,00"));

        // Declared after the file was chosen, so it collects what the run itself shows, and a
        // clean completion shows nothing.
        ui::DialogScript script;
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(form.PageControl1->currentWidget(), form.PaginaAggiornamento);
        EXPECT_EQ(form.Label20->text(), QStringLiteral("Aggiornamento completato."));
        EXPECT_EQ(form.Label16->text(), QStringLiteral("1"));
        EXPECT_EQ(form.Label3->text(), QStringLiteral("1"));
        // The change in purchase price: article 1 stood at 10 and the file says 12, so (12 - 10) /
        // 10 gives 20%.
        EXPECT_EQ(form.Label18->text(), QStringLiteral("20,00"));
        EXPECT_EQ(form.Label5->text(), QStringLiteral("Bianchi Forniture"));
        // After a completed run the button goes off again, unlike after a failed one, where it
        // stays on for another try.
        EXPECT_FALSE(form.Button3->isEnabled());
        // Closing the form lets the click on "&Importa" return; the checks below wait for that.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    QTest::mouseClick(importa, Qt::LeftButton);
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFImporta")});
    EXPECT_TRUE(driver.Errors().isEmpty());

    // 12 + 50% on the public list; the supplier form is back in a transaction of its own.
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 1"))
            .toDouble(),
        18);
    // The supplier's own row takes the file's purchase price as it is, without the markup.
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 10")).toDouble(),
                     12);
    // The track just used is stored as the next default, which is where the form takes its first
    // choice from when it opens again.
    EXPECT_EQ(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).toString(),
              QStringLiteral("Standard"));
    delete fornitori;
}

// A markup typed with the keypad's decimal key is the markup typed, not ten times over; a list
// the company does not hold never reaches the group track, even when the page was changed after
// its refusal.
TEST_F(ImportaFormTest, NumberOptionsAreReadAsTypedAndAListNotHeldStartsNothing)
{
    const QString percorso =
        Standard({Riga(QStringLiteral("P1"), {{QStringLiteral("ACQ"), 8.5}, {QStringLiteral("TEC"), 9}})});
    ui::ModalDriver driver;
    driver.Expect<TFImporta>([&](TFImporta &form) {
        ASSERT_TRUE(test::Activated(&form));
        Sfoglia(form, percorso);
        QTabBar *pagine = form.PageControl1->tabBar();
        QTest::mouseClick(pagine, Qt::LeftButton, {}, pagine->tabRect(1).center());
        ASSERT_EQ(form.PageControl1->currentWidget(), form.PaginaImpostazioni);

        // "12", the keypad's decimal key, "5".
        form.MaskEdit2->setFocus();
        // The keys are sent one at a time, not through Scrivi, because the decimal key must carry
        // the keypad modifier. It has to enter a comma, as the text 12,50 shows further down.
        QTest::keyClick(form.MaskEdit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.MaskEdit2, QStringLiteral("12"));
        QTest::keyClick(form.MaskEdit2, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(form.MaskEdit2, QStringLiteral("5"));
        {
            // A script of its own for the Tab: leaving the field runs its rule, and a refusal
            // would be caught here instead of mixing with later messages.
            ui::DialogScript script;
            QTest::keyClick(form.MaskEdit2, Qt::Key_Tab);
            EXPECT_EQ(script.Texts(), QStringList());
        }
        EXPECT_EQ(form.MaskEdit2->text(), QStringLiteral("12,50"));
        // A dot is refused by the field's caption, never dropped.
        {
            ui::DialogScript script;
            Scrivi(form.MaskEdit3, QStringLiteral("12.5"));
            ASSERT_EQ(script.Texts().size(), 1);
            EXPECT_TRUE(script.Texts().first().contains(QStringLiteral("'Ricarica % Pubblico'")))
                << script.Texts().first().toStdString();
        }
        // A refusal brings the focus back to the field, so a readable value has to be typed before
        // the test can move on.
        EXPECT_EQ(QApplication::focusWidget(), form.MaskEdit3);
        Scrivi(form.MaskEdit3, QStringLiteral("0"));

        // The group track's list: 99999 is no list the company holds, nor its next one.
        form.ComboBox1->setFocus();
        // Home picks the first track and Down the second, so this relies on the order Standard,
        // Gruppo, Ean.
        QTest::keyClick(form.ComboBox1, Qt::Key_Home);
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
        ASSERT_EQ(form.ComboBox1->currentText(), QStringLiteral("Gruppo"));
        // Typed, then the page changed by its tab at once: the field's rule runs as it is left,
        // the list is refused by its caption and the page stays.
        form.Edit2->setFocus();
        // No Tab is sent after the number, since the click on the page tab must be what makes the
        // field lose its focus.
        QTest::keyClick(form.Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.Edit2, QStringLiteral("99999"));
        {
            ui::DialogScript script;
            QTest::mouseClick(pagine, Qt::LeftButton, {}, pagine->tabRect(0).center());
            // Work that the handlers have posted is run while the script is still in scope, so a
            // late message or change of page is seen by the checks below. Exactly one message is
            // expected, not one for the field and another for the page.
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            ASSERT_EQ(script.Texts().size(), 1) << script.Texts().join(u'|').toStdString();
            EXPECT_TRUE(script.Texts().first().contains(QStringLiteral("'Listino (0=default)'")))
                << script.Texts().first().toStdString();
        }
        EXPECT_EQ(form.PageControl1->currentWidget(), form.PaginaImpostazioni);
        EXPECT_EQ(QApplication::focusWidget(), form.Edit2);
        // This is still the label's text from before a run, which shows that none was started.
        EXPECT_EQ(form.Label20->text(), QStringLiteral("Codice articolo"));
        {
            ui::DialogScript script;
            // 0 is accepted, as the caption says, so the field lets go of the focus without a
            // message.
            Scrivi(form.Edit2, QStringLiteral("0"));
            EXPECT_EQ(script.Texts(), QStringList());
        }

        // Back to the standard track: 8,50 + 12,50% on the technical list.
        form.ComboBox1->setFocus();
        QTest::keyClick(form.ComboBox1, Qt::Key_Home);
        {
            ui::DialogScript script;
            QTest::mouseClick(form.Button3, Qt::LeftButton);
            EXPECT_EQ(script.Texts(), QStringList());
        }
        EXPECT_EQ(form.Label20->text(), QStringLiteral("Aggiornamento completato."));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    app::Aperture::ImportaCatalogo(nullptr);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(u'|').toStdString();
    // 8.5 x 1.125 = 9.5625. The markup works on the purchase price and the file's own technical
    // price, 9, is not used. Had the decimal key been lost, 125% would have given 19.125.
    EXPECT_NEAR(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 1 AND LISTINO = 2"))
                    .toDouble(),
                9.5625, 1e-9);
    // The 0 typed as the list means the default and must not end up as a list number in a row.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO < 1")), 0);
}

TEST_F(ImportaFormTest, EanFailureIsShownAndBadOptionsStartNothing)
{
    Setting(QStringLiteral("IMPORTADEFAULT"), QStringLiteral("Metel 2.0"));
    Exec(QStringLiteral("CREATE EXCEPTION RIFIUTO 'rifiutato'"));
    // The trigger refuses each insert into LISTFOR, which makes the Ean run below fail inside the
    // database.
    Exec(QStringLiteral("CREATE TRIGGER RIFIUTA FOR LISTFOR BEFORE INSERT AS BEGIN EXCEPTION RIFIUTO; END"));
    const QString percorso =
        Ean({{QStringLiteral("F001"), QStringLiteral("P1"), QStringLiteral("8000000000019")}});
    ui::ModalDriver driver;
    driver.Expect<TFImporta>([&](TFImporta &form) {
        // The last track used comes back; the group track comes after the standard one.
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Metel 2.0"));
        form.PageControl1->setCurrentWidget(form.PaginaImpostazioni);
        form.ComboBox1->setFocus();
        QTest::keyClick(form.ComboBox1, Qt::Key_Home);
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Gruppo"));
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Ean"));
        EXPECT_FALSE(form.CheckBox1->isVisible());
        // The path chosen here is kept while the track goes to Standard and back, and it serves
        // the Ean run at the end.
        Sfoglia(form, percorso);

        // An offer date that is not a date: refused, nothing runs.
        form.ComboBox1->setCurrentIndex(0);
        QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
        EXPECT_FALSE(form.CheckBox1->isChecked());
        EXPECT_TRUE(form.MaskEdit1->isEnabled());
        // setText puts the date in without typing or leaving the field, so it is the start button
        // that meets 31 February and refuses it.
        form.MaskEdit1->setText(QStringLiteral("31/02/2026"));
        {
            ui::DialogScript script;
            QTest::mouseClick(form.Button3, Qt::LeftButton);
            EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("'31/02/2026' non è una data valida")});
        }
        EXPECT_EQ(form.Label20->text(), QStringLiteral("Codice articolo"));

        // The Ean track's failure is an error, not a completion.
        QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
        form.ComboBox1->setCurrentIndex(2);
        {
            ui::DialogScript script;
            QTest::mouseClick(form.Button3, Qt::LeftButton);
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Last().type, ui::DialogType::Error);
        }
        EXPECT_NE(form.Label20->text(), QStringLiteral("Aggiornamento completato."));
        EXPECT_TRUE(form.Button3->isEnabled());
        // The failed run leaves the form open, so it is closed here to let the opening call
        // return.
        form.reject();
    });
    app::Aperture::ImportaCatalogo(nullptr);
    EXPECT_TRUE(driver.Errors().isEmpty());
    // The three rows are the fixture's own P1, P2 and P3; the refused insert left none behind.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTFOR")), 3);
    // The failure must also have ended the transaction, or the next work on this connection would
    // join a half-done one.
    EXPECT_FALSE(Dati->Database2->InTransaction());
}

} // namespace
