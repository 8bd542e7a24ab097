// The article form's secondary tabs and commands and the bill-of-materials form as windows:
// the picture, the transfer item, the copy of an article, the price commands under the lock,
// a transfer without target, and the printed bill of materials (49).

#include "ArticoliFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/Articoli.h"
#include "masterdata/ArticoliAzioni.h"
#include "masterdata/ArticoliLocandina.h"
#include "masterdata/Distinta.h"
#include "masterdata/DistintaCalcolo.h"
#include "masterdata/Editori.h"
#include "masterdata/ImportaArticolo.h"
#include "masterdata/LogMag.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RicRep.h"
#include "masterdata/Trasferisci.h"
#include "masterdata/Variazioni.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Fixture for the article form's tests. Each test starts from article 1, "M100" in department 1,
// with one code row: COD_ALT 10, "X-100", supplier 1. A test adds its own rows and settings before
// it calls Form(), so that the form opens on them.
class ArticoliSatellitiTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO 500G"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    }
    void TearDown() override
    {
        // The flag lives in the session, not in the form or the database, so it would outlast the
        // test that set it. TearDown also runs after a failed ASSERT, which makes this the place
        // to reset it.
        app::CurrentSession().flags.bloccoListiniArticoli = false;
        ArticoliTest::TearDown();
    }
    // Opens the form on article 1 and returns it shown. Posiziona comes before ShowActive, so the
    // form is already on its record when it appears, and the window is made active because the
    // tests send keys to the focused widget. The form has no parent; the tests end by calling
    // EsciClick on it.
    TFArticoli *Form()
    {
        auto *form = new TFArticoli(nullptr);
        form->Posiziona(1);
        ShowActive(form);
        return form;
    }
};

// The code rows mark an eliminated code beside the code and an offer still valid in the fifth
// column; the locked-prices picture shows over the record.
TEST_F(ArticoliSatellitiTest, CodeRowsDrawTheirMarksAndTheLockShowsOverTheRecord)
{
    // A second code of the same article and supplier, so that one row carries the eliminated mark
    // and the other the offer mark.
    Codice(11, 1, QStringLiteral("X-101"), QStringLiteral("<Standard>"), 1);
    Exec(QStringLiteral("UPDATE LISTFOR SET ELIMINATO = 'S' WHERE COD_ALT = 11"));
    // The offer ends today, which is the edge of its validity: the mark expected below shows that
    // the last day still counts.
    Exec(QStringLiteral("UPDATE LISTFOR SET DATAVAL = ? WHERE COD_ALT = 10"), {QDate::currentDate()});
    Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 1"));
    TFArticoli *form = Form();
    EXPECT_TRUE(form->ImageLock->isVisible());
    EXPECT_FALSE(form->ImageLock->pixmap().isNull());
    EXPECT_FALSE(form->ImageNote->isVisible());
    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    QAbstractItemModel *righe = form->DBGrid1->model();
    ASSERT_EQ(righe->rowCount(), 2);
    // The order of the rows is not assumed: each row is recognised by its COD_ALT. Row 11 must
    // have a picture in column 0 only and row 10 in column 4 only, so a mark drawn on the wrong
    // row or on both fails. Column 1 stands for a column without marks.
    for (int r = 0; r < 2; ++r) {
        const int codAlt = form->DBGrid1->ValueAt(r, QStringLiteral("COD_ALT")).toInt();
        EXPECT_EQ(righe->index(r, 0).data(Qt::DecorationRole).isValid(), codAlt == 11) << codAlt;
        EXPECT_EQ(righe->index(r, 4).data(Qt::DecorationRole).isValid(), codAlt == 10) << codAlt;
        EXPECT_FALSE(righe->index(r, 1).data(Qt::DecorationRole).isValid()) << codAlt;
    }
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, PictureIsScaledAndAFileThatWillNotLoadKeepsItsPath)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("foto.png"));
    // The picture is twice as wide as the 600 pixels expected below, so it is halved both ways:
    // 1200 x 300 becomes 600 x 150 and keeps its 4 to 1 shape.
    QImage(1200, 300, QImage::Format_RGB32).save(png);
    // EMF has no reader here: it fails as any file that is no picture.
    const QString emf = dir.filePath(QStringLiteral("foto.emf"));
    {
        QFile f(emf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    TFArticoli *form = Form();
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("FOTO")).SetValue(png);
    // The script is in place before the page is opened, because opening the page is what loads the
    // picture; a loading error would be recorded here and counted below.
    ui::DialogScript script;
    form->PageControl1->setCurrentWidget(form->TabImmagine);
    EXPECT_TRUE(form->Immagine->isVisible());
    EXPECT_EQ(form->Immagine->pixmap().size(), QSize(600, 150));
    EXPECT_EQ(int(script.Shown().size()), 0);

    form->Table1->FieldByName(QStringLiteral("FOTO")).SetValue(emf);
    // The picture page is already the current one, so selecting it again would signal no change.
    // The new path is therefore loaded by a direct call.
    form->VisualizzaFoto();
    EXPECT_EQ(script.Last().text, masterdata::kErroreImmagine);
    EXPECT_FALSE(form->Immagine->isVisible());
    // The failed load hides the picture but must not touch the field: the clerk keeps the path and
    // can correct it.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FOTO")).AsString(), emf);

    form->CancellaFoto();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("FOTO")).IsNull());
    // FOTO was changed in an edit that is still open. It is dropped here, so that the form is left
    // with no change to settle.
    form->AnnullaClick();
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, TransferItemNeedsTheSettingAndACodeRow)
{
    // The item shows only when the setting is on and the price lock is off: "S" without the lock
    // is the one visible case of the three. Code row 10 exists in all of them, so the setting and
    // the lock alone decide.
    struct Case {
        const char *setting;
        bool lock;
        bool visible;
    } const cases[] = {{"N", false, false}, {"S", false, true}, {"S", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting and the lock are set before the form is built, and each case builds a new
        // form, so no state of the previous case is carried over.
        Setting(QStringLiteral("TRASFERISCI"), QLatin1String(c.setting));
        app::CurrentSession().flags.bloccoListiniArticoli = c.lock;
        TFArticoli *form = Form();
        form->AggiornaMenuAcquisto();
        EXPECT_EQ(form->ActionTrasferisci->isVisible(), c.visible);
        // Row 10 is not eliminated, so it can be eliminated but not restored. This holds in all
        // three cases, also under the lock, which here hides only the transfer.
        EXPECT_TRUE(form->ActionEliminato->isEnabled());
        EXPECT_FALSE(form->ActionRipristina->isEnabled());
        form->EsciClick();
    }
    // A transfer without a target asks nothing and changes nothing.
    TFTrasferisci trasferisci(nullptr);
    // Only the source is given, article 1 and its code row 10, and no target. The unify box is
    // ticked as well, to show that the missing target stops the command also with that option on.
    trasferisci.CodArt = 1;
    trasferisci.CodAlt = 10;
    trasferisci.CheckUnifica->setChecked(true);
    ui::DialogScript script;
    trasferisci.ConfermaClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    // The row is read as committed data, so a transfer that had been stored without a message
    // would be seen here.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 10")).toInt(), 1);
}

// The purchase grid's own keys act on the code row the form opened on, with no menu opened first.
TEST_F(ArticoliSatellitiTest, PurchaseGridKeysReachTheCodeRowShown)
{
    Setting(QStringLiteral("TRASFERISCI"), QStringLiteral("S"));
    // The form opens on an article without codes and the clerk moves on to the one with a code.
    Articolo(2, QStringLiteral("Z200"), QStringLiteral("ZAPPA"), 1);
    // The only code row moves from article 1 to article 2. The form then opens on an article with
    // an empty purchase grid, and the row under test arrives only when the record changes.
    Exec(QStringLiteral("UPDATE LISTFOR SET COD_ART = 2 WHERE COD_ALT = 10"));
    // Form() is not used because it would position the form. Here the form must open by itself on
    // its first article, which the next assertion checks to be 1.
    auto *form = new TFArticoli(nullptr);
    ShowActive(form);
    ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 1);
    ASSERT_TRUE(form->Table2->IsEmpty());
    // Ctrl+S moves to the next article. The key goes to whichever widget has the focus, as it
    // would for a clerk at the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 2);
    form->PageControl1->setCurrentWidget(form->TabAcquisto);
    form->DBGrid1->setFocus();
    QCoreApplication::processEvents();
    // AggiornaMenuAcquisto is not called by this test: the action must already have followed the
    // change of article, or its key would act on an outdated state.
    EXPECT_TRUE(form->ActionTrasferisci->isVisible());
    // Ctrl+E marks the row as eliminated but leaves it in edit. The mark reaches the database only
    // with the ConfermaClick below.
    QTest::keyClick(form->DBGrid1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(form->Table2->State(), db::DataSetState::Edit);
    EXPECT_TRUE(form->Table2->FieldByName(QStringLiteral("ELIMINATO")).IsYes());
    ASSERT_TRUE(form->ConfermaClick());
    EXPECT_EQ(Committed(QStringLiteral("SELECT ELIMINATO FROM LISTFOR WHERE COD_ALT = 10")).toString(),
              QStringLiteral("S"));
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, DuplicaCopiesTheArticleWithoutItsCodes)
{
    // The source gets values that a new article would not have by itself, for example DISTINTA
    // 'Si' where a new record starts with 'No'. Without them a field that was not copied could
    // still compare equal. SPESE is set for the opposite reason: it must not be copied.
    Exec(QStringLiteral(
        "UPDATE ARTICOLI SET DESCRIZ2 = 'INTERNA', FORMATO = 3, POSIZIONE = 'A1', DISTINTA = 'Si', "
        "ELABORA = 'S', DETTAGLI = 'S', SUBIMBALLO = 2, BLINDATO = 'S', SPESE = 5 WHERE COD_ART = 1"));
    TFArticoli *form = Form();
    form->DuplicaClick();
    const int nuovo = form->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    ASSERT_NE(nuovo, 1);
    // Without a counter code the copy waits for its code.
    ASSERT_EQ(form->Table1->State(), db::DataSetState::Insert);
    // CREACODICE is not set, so no code is made from the counter and ID_ART has to be typed before
    // the copy can be confirmed.
    form->Table1->FieldByName(QStringLiteral("ID_ART")).SetAsString(QStringLiteral("COPIA"));
    ASSERT_TRUE(form->ConfermaClick());
    // The comparison runs over the same list the code copies from, so it proves that each listed
    // field arrives. It cannot notice a field that was dropped from the list; the count of 14
    // checked after the loop does that, and must be changed together with the list.
    for (const QString &campo : masterdata::CampiDuplicati()) {
        SCOPED_TRACE(campo.toStdString());
        const QString sql = QStringLiteral("SELECT %1 FROM ARTICOLI WHERE COD_ART = ?").arg(campo);
        EXPECT_EQ(Committed(sql, {nuovo}), Committed(sql, {1}));
    }
    EXPECT_EQ(masterdata::CampiDuplicati().size(), 14);
    // An empty SPESE reads as 0 here, so both an empty and a zero value pass; only the source's 5
    // fails.
    EXPECT_NE(Committed(QStringLiteral("SELECT SPESE FROM ARTICOLI WHERE COD_ART = ?"), {nuovo}).toDouble(),
              5.0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ?"), {nuovo}).toInt(),
              0);
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, LockTogglesAndPriceCommandsAskFirstOrStopUnderTheLock)
{
    TFArticoli *form = Form();
    // The first call sets the mark and the second takes it away. Unlocked is stored as an empty
    // value, not as 'N', which is what the second check pins down.
    form->BloccaClick();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("BLINDATO")).IsYes());
    form->BloccaClick();
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("BLINDATO")).AsString().isEmpty());

    // Under the lock nothing is asked and nothing is shown.
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    // An open edit is what makes the command ask its question. With the edit open and the lock on,
    // the absence of a message shows that the lock is tested before the edit is settled.
    form->Table1->Edit();
    ui::DialogScript script;
    ui::ModalDriver driver;
    form->ImpostaListinoClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit);

    // Without it, an edit is settled first: Cancel stays on it.
    app::CurrentSession().flags.bloccoListiniArticoli = false;
    // The answer is queued before the command runs, because the question is asked and answered
    // inside the call. Cancel must leave the edit open with its changes.
    script.Answer(ui::mrCancel);
    form->ImpostaListinoClick();
    EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit);
    form->AnnullaClick();
    form->EsciClick();
}

// Ctrl+B shows the lock over the record, and again hides it: the fields of the page stay where they
// stood, so that a click meant for one does not land on its neighbour.
TEST_F(ArticoliSatellitiTest, TheLockOfCtrlBMovesNoField)
{
    TFArticoli *form = Form();
    ASSERT_FALSE(form->ImageLock->isVisible());
    // Collects the position of each visible widget on the page, in the form's coordinates, so that
    // a shift of a container shows up in its children too. The lock picture is left out because it
    // is meant to appear and disappear. Only positions are compared, not sizes.
    const auto places = [form] {
        std::vector<std::pair<int, int>> where;
        for (const QWidget *field : form->TabAnagrafica->findChildren<QWidget *>())
            if (field->isVisible() && field != form->ImageLock) {
                const QPoint at = field->mapTo(form, QPoint());
                where.emplace_back(at.x(), at.y());
            }
        return where;
    };
    const auto before = places();
    // The first key press locks and the second unlocks. Both results are compared with the places
    // taken before the first press, so a shift that the second press would undo is still caught.
    for (const bool locked : {true, false}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
        ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("BLINDATO")).IsYes(), locked);
        EXPECT_EQ(form->ImageLock->isVisible(), locked);
        QApplication::sendPostedEvents(); // the layout's own request to lay the page out again
        EXPECT_EQ(places(), before) << locked;
    }
    form->EsciClick();
}

// Fixture for the bill of materials. Article 1 is a kit of 2 pieces of article 2 and 1 piece of
// article 3. The purchases give article 2 a stock of 9 at 3.50 and article 3 a stock of 4 at
// 10.00. The totals expected in the tests follow from these figures, so a change here changes them
// too.
class DistintaFormTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        Articolo(1, QStringLiteral("KIT1"), QStringLiteral("KIT ATTREZZI"), 1);
        Exec(QStringLiteral("UPDATE ARTICOLI SET DISTINTA = 'Si' WHERE COD_ART = 1"));
        Articolo(2, QStringLiteral("VITE"), QStringLiteral("VITE 4MM"), 1);
        Codice(20, 2, QStringLiteral("V-4"), QStringLiteral("<Standard>"), 1);
        Articolo(3, QStringLiteral("CHIAVE"), QStringLiteral("CHIAVE 10"), 1);
        Codice(30, 3, QStringLiteral("K-10"), QStringLiteral("<Standard>"), 1);
        // The two movements below are both of kind ACQ. The multiplier of 1 makes their pieces
        // count as stock coming in, on which the availability is based.
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
        // The purchase document to which both movements refer through SERIEPRIMA 1.
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC) "
                            "VALUES (1, 1, 'Fornitori', 1, '2026-01-10')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
            "MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
            "VALUES (1, 1, 2, 20, 'ACQ', 1, 9, 1, 3.5, 'S', 'EUR')"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
            "MAGAZZINO, COLLI, CONFEZIONE, UNITARIOIE, CALCOLA, DIVISA) "
            "VALUES (2, 1, 3, 30, 'ACQ', 1, 4, 1, 10, 'S', 'EUR')"));
        // COD_ART is the kit, COMPONENTE the article inside it, COD_ALT the code row of that
        // component and PEZZI the quantity for one kit.
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (20, 1, 2, 2)"));
        Exec(QStringLiteral(
            "INSERT INTO DISTINTA (COD_ALT, COD_ART, COMPONENTE, PEZZI) VALUES (30, 1, 3, 1)"));
        // The report registry outlives a single test, while SetUp runs before each one, so the
        // forms are registered only the first time.
        if (!app::IsRegistered(49)) masterdata::RegisterDistintaForms();
    }
    void TearDown() override
    {
        app::CurrentSession().flags.bloccoListiniArticoli = false;
        ArticoliTest::TearDown();
    }
};

// A required value the data layer or the server refuses in an editing grid is named by the
// title of the column the user sees ("Codice", not COD_ALT or COD_EDI), and the focus goes into
// that column's cell: the components of "Distinta Base" (a code read through its key), and
// "Case Editrici" (the key the server requires).
TEST_F(DistintaFormTest, ARequiredValueIsNamedByItsColumnTitleWithTheFocusInItsCell)
{
    // One row for each form under test. The functions open the form and find its grid and confirm
    // button, so that the same steps run on two unrelated classes. colonnaTesto is a column other
    // than the required one, and testo is what is typed there.
    struct Caso {
        const char *nome;
        std::function<QDialog *()> apri;
        std::function<ui::DBGrid *(QDialog &)> griglia;
        std::function<QPushButton *(QDialog &)> conferma;
        int colonnaTesto;
        const char *testo;
    };
    // The casts in each row hold because a row's functions are given only the form which that same
    // row's apri created.
    const Caso casi[] = {
        {"Distinta Base",
         [] {
             auto *form = new TFDistinta(nullptr);
             // The kit is chosen before the form is shown, as in the other tests of this form.
             form->CodArtIniziale = 1;
             return static_cast<QDialog *>(form);
         },
         [](QDialog &f) {
             auto &form = static_cast<TFDistinta &>(f);
             form.PageControl1->setCurrentWidget(form.TabComponenti);
             return form.DBGrid2;
         },
         [](QDialog &f) { return static_cast<TFDistinta &>(f).BitBtnConferma; }, 2, "3"},
        {"Case Editrici", [] { return static_cast<QDialog *>(new TFEditori(nullptr)); },
         [](QDialog &f) { return static_cast<TFEditori &>(f).DBGrid1; },
         [](QDialog &f) { return static_cast<TFEditori &>(f).Button1; }, 1, "Zanichelli"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        QDialog *form = caso.apri();
        // The test deletes the form itself at the end of the loop. If closing also deleted it,
        // that would be a second deletion.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(form);
        ui::DBGrid *grid = caso.griglia(*form);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->DataSet()->State(), db::DataSetState::Insert);
        // One cell is filled and column 0 is left empty, so the new row has content and the code
        // is the value that is missing.
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), caso.colonnaTesto));
        QTest::keyClicks(grid, QLatin1String(caso.testo));
        // Typing has opened an editor in the cell, which now holds the focus. Enter is therefore
        // sent to the focused widget, to close the editor and hand its text to the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        {
            ui::DialogScript script;
            QTest::mouseClick(caso.conferma(*form), Qt::LeftButton);
            // The whole list of messages is compared, so a second message, or one naming the
            // database column, fails as well.
            EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Il campo 'Codice' deve avere un valore.")});
        }
        // After the message the clerk must be able to type the missing value at once: the grid has
        // the focus again and its current cell is in column 0, not in the column typed last.
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(grid->currentIndex().column(), 0);
        // The refused row is still in insert. It is cancelled before the form is deleted, so that
        // the form does not go away with an open row.
        grid->DataSet()->Cancel();
        delete form;
    }
}

TEST_F(DistintaFormTest, ShowsTheTotalsPrintsTheBillAndKeepsThePricesUnderTheLock)
{
    auto *form = new TFDistinta(nullptr);
    form->CodArtIniziale = 1;
    ShowActive(form);
    // 2 pieces at 3.50 plus 1 at 10.00 make 17.00.
    EXPECT_EQ(form->LabelCosto->text(), QStringLiteral("17,00"));
    // The scarcest component decides how many kits can be made: 9 pieces at 2 a kit give 4 whole
    // kits, and 4 pieces at 1 a kit give 4 as well.
    EXPECT_EQ(form->LabelDisponibilita->text(), QStringLiteral("4"));

    QObject caller;
    app::ReportContext context;
    context.owner = &caller;
    // The test names no article in the context, only the owner. The text expected below is that of
    // the kit shown in the form opened above, so the form has to stay open while the report is
    // prepared.
    const app::ReportJob job = app::OpenReport(49, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport prepared = rep::Prepare(*job.report);
    ASSERT_EQ(prepared.PageCount(), 1);
    const QString text = rep::PageText(prepared.pages[0]);
    // 7,00 is the cost of the 2 screws and 10,00 that of the single wrench; the total must agree
    // with the 17,00 on the form. Amounts are printed with a decimal comma.
    for (const char *expected : {"Distinta Base Articoli", "KIT ATTREZZI", "V-4", "VITE 4MM", "K-10",
                                 "CHIAVE 10", "7,00", "10,00", "Totale Costo Distinta", "17,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Under the lock the price command must end before any question or window. The article is then
    // read back to show that its BLINDATO is still empty.
    app::CurrentSession().flags.bloccoListiniArticoli = true;
    ui::DialogScript script;
    ui::ModalDriver driver;
    form->ImpostaListinoClick();
    EXPECT_EQ(int(script.Shown().size()), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT BLINDATO FROM ARTICOLI WHERE COD_ART = 1")).toString(),
              QString());
    form->EsciClick();
}

// A quantity typed in the component grid counts in the totals as soon as the cell is left,
// while the row is still being edited.
TEST_F(DistintaFormTest, TypedQuantityRecomputesTheTotalsBeforeTheRowIsPosted)
{
    auto *form = new TFDistinta(nullptr);
    form->CodArtIniziale = 1;
    ShowActive(form);
    QAbstractItemModel *model = form->DBGrid2->model();
    // The row is searched by the code it displays, because the order of the components is not
    // assumed. If the code is missing, vite stays -1 and the assertion after the loop ends the
    // test before a wrong cell is used.
    int vite = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == QStringLiteral("V-4")) vite = row;
    ASSERT_GE(vite, 0);
    form->DBGrid2->setFocus();
    form->DBGrid2->setCurrentIndex(model->index(vite, 2));
    // The digit opens the cell's editor and is its first character. The next assertion makes sure
    // that the focus has moved into the editor, or Enter would go to the grid instead.
    QTest::keyClick(form->DBGrid2, Qt::Key_3);
    ASSERT_NE(QApplication::focusWidget(), form->DBGrid2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate writes the cell from a queued call
    // The row must still be open at this point. If it had been posted already, the new totals
    // would prove nothing about a quantity not yet stored.
    ASSERT_NE(form->Archivio->Table2->State(), db::DataSetState::Browse);
    ASSERT_EQ(form->Archivio->Table2->FieldByName(QStringLiteral("PEZZI")).AsFloat(), 3.0);
    // With 3 pieces the cost is 3 x 3.50 + 10.00 = 20.50. The 9 pieces in stock now make only 3
    // kits, fewer than the 4 that the other component allows.
    EXPECT_EQ(form->LabelCosto->text(), QStringLiteral("20,50"));
    EXPECT_EQ(form->LabelDisponibilita->text(), QStringLiteral("3"));
    form->AnnullaClick();
}

// A component is added with keys only: Ins on the components, Enter in "Codice" opens the
// article search, the quantity column follows the choice, "&Conferma" stores the row. An article
// with no code row (only its internal code) leaves "Codice" empty: the row is refused by the
// column's name and stays in insert, and no component with a made-up code is stored.
TEST_F(DistintaFormTest, ComponentIsAddedWithKeysThroughTheCodeColumnsSearch)
{
    Articolo(4, QStringLiteral("PINZA"), QStringLiteral("PINZA UNIVERSALE"), 1);
    Codice(40, 4, QStringLiteral("P-1"), QStringLiteral("<Standard>"), 1);
    // Unlike article 4 above, this one gets no code row, so the search finds it but has no code to
    // give to the component.
    Articolo(5, QStringLiteral("MORSA"), QStringLiteral("MORSA DA BANCO"), 1);
    // articolo is the internal code typed in the search and componente the COD_ART it must lead
    // to. messaggi lists the messages expected on confirming, and righe tells how many rows must
    // be stored, 1 or 0.
    struct Caso {
        const char *articolo;
        int componente;
        QStringList messaggi;
        int righe; // stored with the article's own code row
    };
    const Caso casi[] = {
        {"PINZA", 4, {}, 1},
        {"MORSA", 5, {QStringLiteral("Il campo 'Codice' deve avere un valore.")}, 0},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.articolo);
        ui::DialogScript script;
        auto *form = new TFDistinta(nullptr);
        form->CodArtIniziale = 1;
        ShowActive(form);
        form->DBGrid2->setFocus();
        Key(Qt::Key_Insert);
        ASSERT_EQ(form->Archivio->Table2->State(), db::DataSetState::Insert);
        ASSERT_EQ(form->DBGrid2->currentIndex().column(), 0);
        {
            ui::ModalDriver driver;
            // The search is modal, so the Enter that opens it returns only when it is closed. What
            // is to be done inside it must be registered before the key is sent.
            driver.Expect<TRArticoli>([&caso](TRArticoli &ricerca) {
                ricerca.ComboBox1->setFocus();
                QTest::keyClick(ricerca.ComboBox1, Qt::Key_Home); // "Codice Articolo"
                ricerca.Edit1->setFocus();
                QTest::keyClicks(ricerca.Edit1, QLatin1String(caso.articolo));
                QTest::keyClick(ricerca.Edit1, Qt::Key_Return); // the only article found is taken
            });
            Key(Qt::Key_Return);
            // No expectation left means that the search did open. Without this check, the steps in
            // the function above could be skipped unnoticed.
            EXPECT_EQ(driver.Pending(), 0);
            EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")});
        }
        // The component is set in both cases, also for the article without a code row. What stops
        // that row later is only its missing code.
        ASSERT_EQ(form->Archivio->Table2->FieldByName(QStringLiteral("COMPONENTE")).AsInteger(),
                  caso.componente);
        EXPECT_EQ(form->DBGrid2->currentIndex().column(), 2); // "Quantità"
        Type(QStringLiteral("3"));
        Key(Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell is written once the key is over
        // The search shown by the driver leaves its own activation queued behind it.
        ASSERT_TRUE(test::Activated(form));
        Key(Qt::Key_C, Qt::AltModifier); // "&Conferma", pressed as a button's mnemonic presses it
        // The confirm is awaited rather than read at once. The accepted row is recognised by the
        // return to browse and the refused one by its message, since its state does not change.
        if (caso.righe > 0)
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return form->Archivio->Table2->State() == db::DataSetState::Browse; }));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !script.Shown().empty(); }));
        EXPECT_EQ(script.Texts(), caso.messaggi);
        if (caso.righe == 0) {
            EXPECT_EQ(form->Archivio->Table2->State(), db::DataSetState::Insert);
        }
        // This counts the rows complete with the typed quantity and a code row that belongs to the
        // component itself. The count after it takes any row of the component, so a row stored
        // with some other code makes the two differ.
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT COUNT(*) FROM DISTINTA WHERE COD_ART = 1 AND COMPONENTE = ? "
                                     "AND PEZZI = 3 AND COD_ALT IN (SELECT COD_ALT FROM LISTFOR "
                                     "WHERE COD_ART = ?)"),
                      {caso.componente, caso.componente})
                .toInt(),
            caso.righe);
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT COUNT(*) FROM DISTINTA WHERE COMPONENTE = ?"), {caso.componente})
                .toInt(),
            caso.righe);
        // Closes the refused row of the second case, which is still in insert, before the form is
        // left.
        form->AnnullaClick();
        form->EsciClick();
    }
}

} // namespace

namespace {

TEST_F(ArticoliSatellitiTest, PickerImportsACatalogueProductAfterAskingAndResetsTheChoiceOnFailure)
{
    Setting(QStringLiteral("COLLEGARTICOLI"), QStringLiteral("S"));
    Prodotto(QStringLiteral("Z-900"), QStringLiteral("TRAPANO"), QStringLiteral("F002"));
    // An ASSERT inside a lambda leaves only the lambda, not the test. Result 2 means that the
    // product was found in the catalogue grid, the one double-clicked below.
    const auto cerca = [](TRArticoli &picker) {
        picker.Edit1->setText(QStringLiteral("Z-900"));
        picker.ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::CodiceSupporto));
        picker.Ricerca();
        ASSERT_EQ(picker.GrigliaRisultato(), 2);
    };
    // The cancelled import comes first on purpose: it must store no article, so that the second
    // case finds the same product still to be imported.
    struct Case {
        bool repartoScelto;
        bool importato;
    } const cases[] = {{false, false}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repartoScelto);
        TRArticoli picker(nullptr);
        cerca(picker);
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        ui::ModalDriver driver;
        // After the "yes" to the question, a department has to be chosen for the new article.
        // Choosing one completes the import; cancelling gives it up.
        driver.Expect<TRicRep>(
            [&c](TRicRep &reparti) { c.repartoScelto ? reparti.OkClick() : reparti.AnnullaClick(); });
        picker.DBGrid2DblClick();
        EXPECT_EQ(script.Shown().front().text,
                  QStringLiteral("Vuoi importare l'anagrafica dal catalogo Verdi Utensili?"));
        // The picker closes as accepted also when the import was given up. A caller cannot rely on
        // the result alone and has to look at CodArtScelto, where 0 means that no article was
        // chosen.
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        if (c.importato) {
            EXPECT_GT(picker.CodArtScelto(), 0);
            // The article handed to the caller must be the very one that holds the imported code,
            // and it must already be committed.
            EXPECT_EQ(Committed(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE ID_FOR = 'Z-900'")).toInt(),
                      picker.CodArtScelto());
        } else {
            EXPECT_EQ(script.Last().text, masterdata::kImportazioneAnnullata);
            EXPECT_EQ(picker.CodArtScelto(), 0);
            EXPECT_EQ(picker.CodAltScelto(), 0);
        }
    }
}

TEST_F(ArticoliSatellitiTest, LogisticsListOpensTheArticleOnItsLocationsAndComesBack)
{
    // The same article gets two different aisles, 7 in the second storage place and 1 in the
    // picking fields with prefix P_. The value displayed thus tells which set of columns the list
    // is reading.
    Exec(QStringLiteral("UPDATE ARTICOLI SET S2_CORRIDOIO = 7, P_CORRIDOIO = 1 WHERE COD_ART = 1"));
    auto *lista = new TFLogMag(nullptr);
    ShowActive(lista);
    ASSERT_TRUE(lista->Query1->Active());
    EXPECT_EQ(lista->ComboReparto->currentText(), QStringLiteral("Alimentari")); // first by description
    // Article 1 belongs to department 1, which is not the one proposed on opening, so the list
    // starts empty.
    EXPECT_TRUE(lista->Query1->IsEmpty());
    lista->ComboReparto->setCurrentIndex(lista->ComboReparto->findData(1));
    // Index 1 is the second storage place and selects the column prefix "s2_". The list is then
    // refreshed by an explicit call.
    lista->RadioStoccaggio[1]->setChecked(true);
    lista->Aggiorna();
    EXPECT_EQ(lista->Prefisso(), QStringLiteral("s2_"));
    ASSERT_FALSE(lista->Query1->IsEmpty());
    EXPECT_EQ(lista->DBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Corr."));
    // Column 3 must show 7, the aisle under the chosen prefix; a 1 would mean that the P_ columns
    // were read.
    EXPECT_EQ(lista->DBGrid1->model()->index(0, 3).data().toInt(), 7);

    lista->ApriArticolo();
    ASSERT_NE(FArticoli, nullptr);
    TFArticoli *form = FArticoli;
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabLogistica);
    // Coming from the list, the article is opened ready for typing, already in edit and on the
    // logistics page.
    EXPECT_EQ(form->Table1->State(), db::DataSetState::Edit);
    // The stored value is 1. The field displays it with two digits, so "01" belongs to its display
    // text only.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("P_CORRIDOIO")).DisplayText(), QStringLiteral("01"));
    form->Table1->FieldByName(QStringLiteral("S2_CORRIDOIO")).SetAsInteger(9);
    EXPECT_TRUE(form->ConfermaClick());
    // The closed form is deleted through a deferred event. Sending that event here carries out the
    // deletion at once, so that FArticoli can be checked right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FArticoli, nullptr) << "the article form closes after confirming";
    // The list has to read its data again after the confirm and still stand on the article that
    // was opened.
    EXPECT_EQ(lista->Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 1);
    EXPECT_EQ(lista->Query1->FieldByName(QStringLiteral("S2_CORRIDOIO")).AsInteger(), 9);
    lista->close();
}

TEST_F(ArticoliSatellitiTest, PosterShowsBrandNotesAndThePriceWhenAsked)
{
    // The poster works on this plain structure, so its text can be tested without reading an
    // article.
    masterdata::Locandina locandina;
    locandina.marca = QStringLiteral("ACME");
    locandina.idArt = QStringLiteral("M100");
    locandina.descrizione = QStringLiteral("MARTELLO 500G");
    locandina.note = QStringLiteral("Testa in acciaio forgiato");
    locandina.prezzo = 1234.5;
    for (bool prezzo : {true, false}) {
        locandina.mostraPrezzo = prezzo;
        // Declared before the poster, which receives its address, so that it is destroyed after
        // it.
        QObject owner;
        masterdata::TRepInf2 poster(&owner, locandina);
        const rep::PreparedReport prepared = rep::Prepare(poster.QuickRep1);
        ASSERT_EQ(prepared.PageCount(), 1);
        const QString text = rep::PageText(prepared.pages[0]);
        EXPECT_TRUE(text.contains(QStringLiteral("SCHEDA TECNICA")));
        EXPECT_TRUE(text.contains(QStringLiteral("ACME - M100")));
        EXPECT_TRUE(text.contains(QStringLiteral("Testa in acciaio forgiato")));
        // The price is searched as it is printed, with a point for the thousands and a comma for
        // the decimals. It must be present in the first round and absent in the second, while the
        // other texts stay the same.
        EXPECT_EQ(text.contains(QStringLiteral("1.234,50")), prezzo);
    }
}

// The poster takes one column of its format: two columns of a 190 mm body with a 5 mm gap leave
// 92.5 mm, framed 5 mm inside; nothing of it runs over anything else.
TEST_F(ArticoliSatellitiTest, PosterFillsOneColumnOfItsFormat)
{
    Exec(
        QStringLiteral("INSERT INTO FORMATI (TIPO, FAMIGLIA, LARGHEZZAPAGINA, ALTEZZAPAGINA, NUMEROCOLONNE, "
                       "ALTEZZAETICHETTE, MARGINEALTO, MARGINEBASSO, MARGINESINISTRO, MARGINEDESTRO, "
                       "SPAZIOCOLONNE) VALUES ('Due colonne', 'Note', 210, 297, 2, 135, 10, 10, 10, 10, 5)"));
    masterdata::Locandina locandina;
    // The measures are read by the name of the format inserted above. The texts are filled in
    // afterwards.
    masterdata::LeggiFormato(QStringLiteral("Due colonne"), locandina);
    locandina.descrizione = QStringLiteral("MARTELLO 500G");
    locandina.note = QStringLiteral("Testa in acciaio forgiato");
    locandina.prezzo = 1234.5;
    QObject owner;
    masterdata::TRepInf2 poster(&owner, locandina);
    const rep::PreparedReport prepared = rep::Prepare(poster.QuickRep1);
    ASSERT_EQ(prepared.PageCount(), 1);
    // The first rectangle drawn on the page is taken as the frame. Another rectangle drawn before
    // it would be measured in its place.
    const auto cornice = std::find_if(prepared.pages[0].ops.begin(), prepared.pages[0].ops.end(),
                                      [](const rep::DrawOp &op) { return op.kind == rep::OpKind::Rect; });
    ASSERT_NE(cornice, prepared.pages[0].ops.end());
    // 210 less two margins of 10 leaves 190; less the gap of 5 and divided by 2, a column is 92.5
    // wide. The frame loses 5 on each side, which gives 82.5.
    EXPECT_NEAR(cornice->w, 82.5, 0.01);
    EXPECT_EQ(test::LayoutFaults(prepared), QStringList());
}

} // namespace

namespace {

// A technical row is typed where Ins puts it: the grid keeps the keyboard, "&Conferma" stores
// the row, and "&Annulla" drops a row typed after it.
TEST_F(ArticoliSatellitiTest, ATechnicalRowIsTypedInItsGridStoredOnConfirmAndDroppedOnCancel)
{
    // The setting must be on before the form is built: the technical page is checked for null just
    // below.
    Setting(QStringLiteral("GESTIONEASSISTENZA"), QStringLiteral("S"));
    TFArticoli *form = Form();
    ASSERT_NE(form->TabTecnici, nullptr);
    form->PageControl1->setCurrentWidget(form->TabTecnici);
    // Adds a row with keys only and types its board code. The focus is checked after Ins, because
    // it may rest on the grid or on an editor inside it, but anywhere else the typed text would be
    // lost. Row 0 is taken as the new row both times, also when "PCB-01" is already in the grid.
    const auto riga = [form](const QString &pcBoard) {
        form->GridTecnici->setFocus();
        Key(Qt::Key_Insert);
        ASSERT_EQ(form->Board->State(), db::DataSetState::Insert);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == form->GridTecnici || form->GridTecnici->isAncestorOf(focus))
            << "the keys typed next go to " << focus->metaObject()->className();
        form->GridTecnici->setCurrentIndex(form->GridTecnici->model()->index(0, 2)); // "Pc-Board"
        Type(pcBoard);
        Key(Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Joins the committed codes of the article into one text, so a single comparison checks both
    // the values and their number: a second stored row would appear after a comma.
    const auto schede = [this] {
        return Committed(QStringLiteral("SELECT LIST(PCBOARD) FROM BOARD WHERE COD_ART = 1"));
    };

    ui::DialogScript nessunMessaggio; // a message fails the test instead of waiting for a click
    riga(QStringLiteral("PCB-01"));
    ASSERT_TRUE(form->ConfermaClick());
    EXPECT_EQ(form->Board->State(), db::DataSetState::Browse);
    EXPECT_EQ(schede().toString(), QStringLiteral("PCB-01"));

    riga(QStringLiteral("PCB-02"));
    form->AnnullaClick();
    EXPECT_EQ(form->Board->State(), db::DataSetState::Browse);
    EXPECT_EQ(form->GridTecnici->model()->rowCount(), 1);
    // Confirming once more after the cancel shows that the dropped row was not left pending
    // somewhere, to be stored with the next confirm.
    ASSERT_TRUE(form->ConfermaClick());
    EXPECT_EQ(schede().toString(), QStringLiteral("PCB-01"));
    EXPECT_TRUE(nessunMessaggio.Shown().empty()) << nessunMessaggio.Texts().join(u'|').toStdString();
    form->EsciClick();
}

// "Codice Interno" picks an equivalent by Enter, also on an empty list, and by its "..."; a
// picker closed without a choice leaves the row, and a double click opens the equivalent article.
TEST_F(ArticoliSatellitiTest, AnEquivalentIsPickedByEnterOrItsButtonAndADoubleClickOpensIt)
{
    Setting(QStringLiteral("GESTIONEASSISTENZA"), QStringLiteral("S"));
    Articolo(2, QStringLiteral("ZAPPA"), QStringLiteral("ZAPPA A MANO"), 1);
    Articolo(3, QStringLiteral("PALA"), QStringLiteral("PALA QUADRA"), 1);
    TFArticoli *form = Form();
    ASSERT_NE(form->TabEquivalenti, nullptr);
    form->PageControl1->setCurrentWidget(form->TabEquivalenti);
    ui::DBGrid *grid = form->GridEquivalenti;
    grid->setFocus();
    ui::DialogScript nessunMessaggio; // a message fails the test instead of waiting for a click
    // Builds the steps to be carried out in the search. The code is captured by value because the
    // function returned is run later, when this call is over.
    const auto sceglie = [](const QString &codice) {
        return [codice](TRArticoli &ricerca) {
            ricerca.ComboBox1->setFocus();
            QTest::keyClick(ricerca.ComboBox1, Qt::Key_Home); // "Codice Articolo"
            ricerca.Edit1->setFocus();
            QTest::keyClicks(ricerca.Edit1, codice);
            QTest::keyClick(ricerca.Edit1, Qt::Key_Return); // the only article found is taken
        };
    };
    const auto interno = [grid] { return grid->model()->index(0, 0).data().toString(); };
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>(sceglie(QStringLiteral("ZAPPA")));
        // With no row in the grid, Enter has to create one for the article picked; the row count
        // below confirms it.
        Key(Qt::Key_Return);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")})
            << "Enter on the empty list";
    }
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(interno(), QStringLiteral("ZAPPA"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>(sceglie(QStringLiteral("PALA")));
        // On an existing row, Enter replaces the equivalent instead of adding another: "ZAPPA"
        // gives way to "PALA".
        Key(Qt::Key_Return);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")}) << "Enter on the row";
    }
    EXPECT_EQ(interno(), QStringLiteral("PALA"));
    const QRect cella = grid->visualRect(grid->model()->index(0, 0));
    {
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) { ricerca.reject(); });
        // The click falls 2 pixels inside the right edge of the cell, where its "..." is drawn.
        // The search is then closed without a choice, and the row must keep "PALA".
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(cella.right() - 2, cella.center().y()));
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRArticoli")})
            << "the \"...\" of the cell";
    }
    EXPECT_EQ(interno(), QStringLiteral("PALA"));
    ASSERT_TRUE(form->ConfermaClick());
    // Only article 3 is stored. A list that also held 2 would mean that the first choice had been
    // kept beside the second.
    EXPECT_EQ(Committed(QStringLiteral("SELECT LIST(COD_EQU) FROM EQUIVALENTI WHERE COD_ART = 1")).toString(),
              QStringLiteral("3"));
    {
        ui::ModalDriver driver; // no picker expected
        // A point to the left of the centre, over the text and away from the "..." at the right
        // edge, so that neither click asks for the search.
        const QPoint testo = cella.center() - QPoint(cella.width() / 4, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, testo);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, testo);
        EXPECT_TRUE(driver.ShownForms().isEmpty()) << driver.ShownForms().join(u',').toStdString();
    }
    // The equivalent opens in a second article form that is a child of the first. It is recognised
    // by being visible, and is closed before its parent.
    TFArticoli *aperto = nullptr;
    for (TFArticoli *figlio : form->findChildren<TFArticoli *>())
        if (figlio->isVisible()) aperto = figlio;
    ASSERT_NE(aperto, nullptr) << "the double click opens the equivalent article";
    EXPECT_EQ(aperto->Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(), 3);
    aperto->EsciClick();
    EXPECT_TRUE(nessunMessaggio.Shown().empty()) << nessunMessaggio.Texts().join(u'|').toStdString();
    form->EsciClick();
}

// An article deleted from the form takes its technical rows and its equivalences with it, also
// those of other articles that named it.
TEST_F(ArticoliSatellitiTest, ADeletedArticleLeavesNoTechnicalRowOrEquivalenceNamingIt)
{
    Setting(QStringLiteral("GESTIONEASSISTENZA"), QStringLiteral("S"));
    Articolo(2, QStringLiteral("Z200"), QStringLiteral("ZAPPA"), 1);
    Exec(QStringLiteral("INSERT INTO BOARD (COD_ART, MODELLO, PCBOARD) VALUES (1, 'TV-100', 'PCB-01')"));
    // The two equivalences name the article on either side, once as owner of the row and once as
    // the equivalent of article 2. Deleting by COD_ART alone would leave the second behind.
    Exec(QStringLiteral("INSERT INTO EQUIVALENTI (COD_ART, COD_EQU) VALUES (1, 2)"));
    Exec(QStringLiteral("INSERT INTO EQUIVALENTI (COD_ART, COD_EQU) VALUES (2, 1)"));
    TFArticoli *form = Form();
    ui::DialogScript script;
    script.Answer(ui::mrOk); // "Eliminare il record?"
    form->PageControl1->setCurrentWidget(form->TabAnagrafica);
    // The focus is put on a field of the article, so that Ctrl+Del is meant for the article and
    // not for a row of some grid.
    form->DBEditCodice->setFocus();
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE COD_ART = 1")).toInt(), 0);
    // The tables are counted without a condition, as they held only the rows inserted above: a row
    // left under either article would be found.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM BOARD")).toInt(), 0);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM EQUIVALENTI")).toInt(), 0);
    form->EsciClick();
}

// A component of another article's kit is refused naming that kit; once out of it, the article
// goes with its own components, its adoptions and its promotions.
TEST_F(ArticoliSatellitiTest, ADeletedArticleTakesItsKitAdoptionAndPromotionRowsButNoKitLosesAComponent)
{
    Articolo(2, QStringLiteral("Z200"), QStringLiteral("ZAPPA"), 1);
    Articolo(3, QStringLiteral("V300"), QStringLiteral("VITE"), 1);
    // Article 1 appears in the kits in both roles: here as a component of article 2, which must
    // block its deletion, and in the next row as a kit of its own, which must not.
    Exec(QStringLiteral("INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (2, 1, 10, 1)"));
    Exec(QStringLiteral("INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (1, 3, 0, 4)"));
    Exec(QStringLiteral("INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE) VALUES ('LSV', 1, '2B')"));
    Exec(QStringLiteral("INSERT INTO PROMOTER (COD_PER, COD_ART, NUM_MAG) VALUES (1, 1, 1)"));
    // Counts the rows owned by article 1 in a table. The kit row of article 2 is not among them,
    // because there article 1 is the component.
    const auto righe = [this](const char *tabella) {
        return Committed(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_ART = 1").arg(QLatin1String(tabella)))
            .toInt();
    };
    TFArticoli *form = Form();
    form->PageControl1->setCurrentWidget(form->TabAnagrafica);
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        form->DBEditCodice->setFocus();
        Key(Qt::Key_Delete, Qt::ControlModifier);
        // The refusal comes after the clerk has confirmed the deletion, and it names the kit by
        // its internal code, so that the clerk knows where the component must be removed.
        EXPECT_TRUE(script.Texts().contains(QStringLiteral(
            "Impossibile cancellare questo codice. L'articolo è componente della distinta di: Z200.")))
            << script.Texts().join(u'\n').toStdString();
    }
    // A refused deletion must be refused whole. One row left in each table shows that no dependent
    // row had gone before the check stopped it.
    for (const char *tabella : {"ARTICOLI", "LISTFOR", "DISTINTA", "ADOZIONI", "PROMOTER"})
        EXPECT_EQ(righe(tabella), 1) << tabella;
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM DISTINTA WHERE COMPONENTE = 1")).toInt(), 1);

    // The form is closed before the kit row is removed behind its back, and a new one is opened,
    // so the second attempt starts from fresh data.
    form->EsciClick();
    Exec(QStringLiteral("DELETE FROM DISTINTA WHERE COD_ART = 2"));
    form = Form();
    form->PageControl1->setCurrentWidget(form->TabAnagrafica);
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        form->DBEditCodice->setFocus();
        Key(Qt::Key_Delete, Qt::ControlModifier);
        // This time the question is the only message: the article's own kit, adoption and
        // promotion rows raise no objection.
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    for (const char *tabella : {"ARTICOLI", "LISTFOR", "DISTINTA", "ADOZIONI", "PROMOTER"})
        EXPECT_EQ(righe(tabella), 0) << tabella;
    // Articles 2 and 3 stay. The component of the deleted kit is an article of its own and does
    // not go with it.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")).toInt(), 2);
    form->EsciClick();
}

TEST_F(ArticoliSatellitiTest, PriceHistoryShowsTheTillQueueAndThePurchasesOfTheArticle)
{
    Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, SOGGETTO, CODICE, DATADOC, TIPODOC) "
                        "VALUES (1, 1, 'Fornitori', 2, '2026-01-10', 'Fattura')"));
    // 10 paid and 2 free at 5, 10% off: 45 for 12 pieces.
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
        "MAGAZZINO, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, SC1, SC2, SC3, "
        "SC4, VALOREOMAGGIOIE, CALCOLA, DIVISA) "
        "VALUES (1, 1, 1, 10, 'ACQ', 1, 10, 1, 2, 1, 5, 10, 0, 0, 0, 0, 'S', 'EUR')"));
    // A change waiting for the till. Its action 'V' must be shown to the clerk as the word
    // "Variazione".
    Exec(QStringLiteral("INSERT INTO VARIAZIONI (COD_ART, CODICE, AZIONE, DATATX, ORATX, DIVISA, PREZZO) "
                        "VALUES (1, 'X-100', 'V', '2026-02-01', '10:00', 'EUR', 9.9)"));
    TFArticoli *form = Form();
    ui::ModalDriver driver;
    // The window is modal, so its checks are registered here and run while StoriaVenditaClick is
    // waiting for it to close.
    driver.Expect<TFVariazioni>([](TFVariazioni &storia) {
        EXPECT_EQ(storia.windowTitle(), QStringLiteral("Storia Aggiornamenti M100"));
        ASSERT_EQ(storia.PageControl1->count(), 2);
        EXPECT_EQ(storia.PageControl1->tabText(1), QStringLiteral("Manutenzione POS"));
        EXPECT_EQ(storia.QueryManutenzione->FieldByName(QStringLiteral("TIPO")).AsString(),
                  QStringLiteral("Variazione"));
        db::Query &acquisti = *storia.QueryAcquisti;
        ASSERT_FALSE(acquisti.IsEmpty());
        EXPECT_DOUBLE_EQ(acquisti.FieldByName(QStringLiteral("PEZZI")).AsFloat(), 12);
        EXPECT_DOUBLE_EQ(acquisti.FieldByName(QStringLiteral("GRATIS")).AsFloat(), 2);
        // 10 pieces at 5 make 50, less 10% is 45, and 45 spread over all 12 pieces is 3.75: the 2
        // free ones lower the cost of each piece.
        EXPECT_DOUBLE_EQ(acquisti.FieldByName(QStringLiteral("ACQUISTO")).AsFloat(), 3.75);
    });
    form->StoriaVenditaClick();
    // Proves that the window was opened and the checks above were run; if it had never appeared,
    // they would have been skipped without a failure.
    EXPECT_EQ(driver.Pending(), 0);
    form->EsciClick();
}

} // namespace
