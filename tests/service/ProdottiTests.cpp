// "Prodotti Finiti" reached from the model picker's "&Nuovo": a model and its labour fee entered
// by a user, confirmed, and handed back to the picker on "&Esci".

#include "SchedeFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "service/Prodotti.h"
#include "service/RProdotti.h"
#include "service/Service.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Drives the model picker and the product editor with keys and clicks as a user would, then checks
// both the widgets and the rows left in the database. One test goes from the modal picker into the
// editor and back, one searches in the picker alone, and one loads pictures into the editor alone.
// The typing helpers send keys to whichever widget holds the focus, so their caller sets the focus
// first and then lets Tab move it. The dialogs a step raises are answered and recorded by a
// DialogScript that must exist before that step.
void Scrivi(const QString &testo)
{
    // The focus widget is looked up again for every character, because a keystroke can move the
    // focus, for instance into a cell editor opened in a grid. Looked up once, the rest of the
    // text would go to the old widget.
    for (const QChar c : testo)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

void Tasto(int key)
{
    // Goes to the widget focused at the moment of the call, so after a Tab the next helper call
    // reaches the widget the Tab moved to.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
}

TEST_F(SchedeTest, ModelEnteredFromThePickerIsItsChoice)
{
    service::RegisterServiceForms();
    ui::DialogScript avvisi; // no code tables in this installation
    auto picker = std::make_unique<TRicProd>(nullptr);
    ASSERT_TRUE(picker->Nuovo->isEnabled());
    ui::ModalDriver driver;
    // Queued before ShowModal, because that call returns only when the picker has closed.
    // Pending() being 0 afterwards shows that the steps in here were run.
    driver.Expect<TRicProd>([this](TRicProd &dialog) {
        QTest::mouseClick(dialog.Nuovo, Qt::LeftButton);
        TFProdotti *form = FProdotti;
        // A failed ASSERT in this lambda leaves the lambda, not the whole test.
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(test::Activated(form));
        // The editor opens already inserting, so the typing below fills a new record.
        ASSERT_EQ(form->ProdFiniti->State(), db::DataSetState::Insert);
        form->DBEdit1->setFocus();
        Scrivi(QStringLiteral("XR1000"));
        Tasto(Qt::Key_Tab);
        Scrivi(QStringLiteral("Philips"));
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(
            Count(QStringLiteral("PRODFINITI"), QStringLiteral("MODELLO = 'XR1000' AND MARCA = 'Philips'")),
            1);

        // The model row is stored by now; the fee row entered next carries the same MODELLO, as
        // the last count checks.
        form->DBGrid2->setFocus();
        Tasto(Qt::Key_Insert);
        ASSERT_EQ(form->DettProd->State(), db::DataSetState::Insert);
        // The defaults are read before anything is typed into the row, so they come from the
        // insert itself.
        EXPECT_EQ(form->DettProd->FieldByName(QStringLiteral("DIVISA")).AsString(), QStringLiteral("EUR"));
        EXPECT_EQ(form->DettProd->FieldByName(QStringLiteral("COMPENSO")).AsFloat(), 0.0);
        // Starts from the first cell: G goes in there, two Tabs lead to the fee, and the currency
        // keeps its default EUR.
        form->DBGrid2->setCurrentIndex(form->DBGrid2->model()->index(0, 0));
        Scrivi(QStringLiteral("G"));
        Tasto(Qt::Key_Tab);
        Tasto(Qt::Key_Tab);
        Scrivi(QStringLiteral("25"));
        Tasto(Qt::Key_Tab);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_EQ(Count(QStringLiteral("DETTPROD"), QStringLiteral("MODELLO = 'XR1000' AND TIPO = 'G' AND "
                                                                   "DIVISA = 'EUR' AND COMPENSO = 25")),
                  1);

        QTest::mouseClick(form->Button5, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(); // the editor hands the model back once it has closed
    });
    ui::ShowModal(picker.get());
    EXPECT_EQ(driver.Pending(), 0);
    // The picker is closed but still owned by the unique_ptr, so its result can be read. The
    // choice is the model typed in the editor; no row was picked in the list.
    EXPECT_TRUE(picker->Scelto);
    EXPECT_EQ(picker->ModelloScelto, QStringLiteral("XR1000"));
}

// "&Trova" lists the models starting with the text typed, or matching it as a pattern when it holds
// a wildcard; a text longer than the model's column (12) finds nothing, with no message.
TEST_F(SchedeTest, TheModelSearchListsByPrefixOrPatternAndNothingForATextPastTheColumn)
{
    for (const char *modello : {"XR1000", "XR2000", "YT1000"})
        Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, MARCA) VALUES ('%1', 'Philips')")
                 .arg(QString::fromLatin1(modello)));
    ui::DialogScript avvisi; // no code tables in this installation
    TRicProd picker(nullptr);
    picker.show();
    // Against the three rows, XR finds XR1000 and XR2000, %1000 finds XR1000 and YT1000, and
    // _R_000 finds the two XR models. The quote in X'R has to be taken as text. XR1000000000 has
    // exactly 12 characters and just matches nothing; the next case has 13.
    const struct {
        const char *testo;
        int righe;
    } casi[] = {{"XR", 2},
                {"X'R", 0},
                {"%1000", 2},
                {"_R_000", 2},
                {"XR1000000000", 0},
                {"XR10000000000", 0},
                {"XR1000000000000000000000000000000000000000", 0}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.testo);
        // A new script for each case, so that Texts() holds only the messages of this search.
        ui::DialogScript script;
        picker.Edit1->setFocus();
        // Selecting the old text makes the typing replace it; otherwise each case would be
        // appended to the one before.
        picker.Edit1->selectAll();
        QTest::keyClicks(picker.Edit1, QString::fromLatin1(caso.testo));
        QTest::keyClick(picker.Edit1, Qt::Key_Return);
        EXPECT_EQ(picker.DBGrid1->rowCount(), caso.righe);
        EXPECT_EQ(script.Texts(), QStringList());
        // Return starts the search and must not also close the window.
        EXPECT_TRUE(picker.isVisible());
    }
}

// A picture chosen with "Sfoglia": shown fitted to 430 x 215, or the loading error when Qt cannot
// read it (a damaged file, a metafile, a file gone).
TEST_F(SchedeTest, ModelPictureIsFittedOrItsLoadingErrorShown)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString buona = cartella.filePath(QStringLiteral("buona.png"));
    QImage(860, 215, QImage::Format_RGB32).save(buona);
    const QString rovinata = cartella.filePath(QStringLiteral("rovinata.jpg"));
    const QString metafile = cartella.filePath(QStringLiteral("disegno.wmf"));
    // The second array needs its explicit length of 8: it contains zero bytes, and without a
    // length QByteArray would stop at the first of them.
    for (const auto &[file, contenuto] : {std::pair{rovinata, QByteArray("\xff\xd8 non un jpeg")},
                                          std::pair{metafile, QByteArray("\xd7\xcd\xc6\x9a\0\0\0\0", 8)}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    ui::DialogScript avvisi; // no code tables in this installation
    auto *form = new TFProdotti(nullptr);
    // A child widget's isVisible() is true only while its window is shown, so the checks on Image1
    // need the form on screen.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The readable picture comes first, so the cases after it also show that a picture already
    // displayed is hidden again.
    const struct {
        QString file;
        bool leggibile;
    } casi[] = {{buona, true},
                {rovinata, false},
                {metafile, false},
                {cartella.filePath(QStringLiteral("manca.png")), false}};
    for (const auto &caso : casi) {
        ui::DialogScript script;
        // Queued before the click, which runs the file dialog to its end.
        script.Type(caso.file);
        QTest::mouseClick(form->Sfoglia, Qt::LeftButton);
        // The path goes into the record even when the picture cannot be read.
        EXPECT_EQ(form->ProdFiniti->FieldByName(QStringLiteral("IMMAGINE")).AsString(), caso.file);
        EXPECT_EQ(form->Image1->isVisible(), caso.leggibile) << caso.file.toStdString();
        if (caso.leggibile) {
            // The width is the limit: 430 / 860 halves the picture, and 215 / 2 = 107.5 is rounded
            // to 108.
            EXPECT_EQ(form->Image1->size(), QSize(430, 108));
            EXPECT_EQ(script.Texts().size(), 1) << "the file dialog only";
        } else {
            // The first text belongs to the file dialog; what remains must be this one error and
            // nothing else.
            EXPECT_EQ(script.Texts().mid(1),
                      QStringList{QStringLiteral("Errore durante il caricamento dell'immagine.")})
                << caso.file.toStdString();
        }
    }
    form->close();
}

} // namespace
} // namespace test
