// The batch window as a user drives it on a real company: a batch entered with the keyboard and
// registered, the checks that keep it in edit, what "&Annulla", "&Esci" and the close box leave,
// the opening on a batch the register does not hold; the label and the list of batches printed.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/CodeFields.h"

#include "app/ReportRegistry.h"
#include "documents/Richiamo.h"
#include "masterdata/RArticoli.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "warehouse/LottiForm.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepLotti.h"
#include "warehouse/RicLotti.h"
#include "warehouse/Warehouse.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Prints the report to a PDF in a temporary folder, has pdftotext write the text to standard
// output, and returns it with runs of blanks reduced to one space and empty lines dropped. Checks
// can therefore look for "Contenuto Peso Kg. 2,500" whatever the column spacing. If pdftotext
// gives no output the result is an empty string, so the checks for expected words fail.
QString TestoPdf(rep::Report &report)
{
    // The folder and the PDF in it are removed on return, so the text has to be read completely
    // before that.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("stampa.pdf"));
    rep::ExportPdf(rep::Prepare(report), pdf);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    QStringList righe;
    for (const QString &riga : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty()) righe << riga.simplified();
    return righe.join(QLatin1Char('\n'));
}

// The cases look at the register from two sides: m_dati->Database2 is the connection whose
// transaction holds the window's changes, while m_observer.varnetica is a second connection, which
// shows whether a change was really committed.
class LottiFormTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Article 100 gets a package content and a scientific name. The content is what a new
        // batch takes over when the article is picked, and the name is looked for on the label.
        Exec(QStringLiteral(
            "UPDATE ARTICOLI SET CONFEZIONE = 2.5, SCIENTIFICA = 'Gadus morhua' WHERE COD_ART = 100"));
        // The supplier code row 7 ties the EAN to article 100; a batch registered with that EAN is
        // expected to store 7 in CODICEPRODOTTO.
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (7, 100, "
                            "'8001234567897', 'EAN')"));
        // An average life of 18 months, from which the expiry is worked out: production on
        // 15/11/2024 gives 15/05/2026.
        Setting(QStringLiteral("DURATAMEDIA"), 18);
        // The zone goes in through Database3, not through the connection of the batches. A new row
        // is expected to start with it.
        m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO ZonaCatt (Zona) VALUES ('FAO 27')"));
    }

    // Opens the window without a parent, so each case closes it itself. A failed activation is
    // recorded but the form is still returned, because a function with a return value cannot use
    // ASSERT.
    TFLotti *Apri()
    {
        auto *form = new TFLotti(nullptr);
        form->show();
        EXPECT_TRUE(test::Activated(form));
        return form;
    }

    // A batch typed in the open row without the keyboard, for the cases about the transaction.
    static void Compila(TFLotti &form, const QString &numero)
    {
        // The row must already be open, so callers press Insert first. Nothing is posted here: the
        // values stay in the edit buffer until "&Registra" or F10. They are complete enough to
        // pass the window's checks, and a case that wants a refusal spoils one field afterwards.
        db::Table &t = *form.Table2;
        t.FieldByName(QStringLiteral("PROVENIENZA")).SetValue(20);
        t.FieldByName(QStringLiteral("CODICEARTICOLO")).SetValue(100);
        t.FieldByName(QStringLiteral("EAN")).SetValue(QStringLiteral("8001234567897"));
        t.FieldByName(QStringLiteral("PRODUZIONE")).SetValue(QDateTime(QDate(2025, 1, 10), QTime()));
        t.FieldByName(QStringLiteral("COLLI")).SetValue(2);
        t.FieldByName(QStringLiteral("CONFEZIONE")).SetValue(1.5);
        t.FieldByName(QStringLiteral("NUMEROLOTTO")).SetValue(numero);
    }

    // Counts on the window's own connection, so a row that is posted but not yet committed is
    // included. Count() gives 0 for the same row, and comparing the two tells "posted" from
    // "committed".
    int LottiVisti()
    {
        return m_dati->Database2->SelectValue(QStringLiteral("SELECT COUNT(*) FROM LOTTI")).toInt();
    }
};

// Follows one batch from Insert to F10, checking the open row after each step, and then reads the
// stored row through the second connection.
TEST_F(LottiFormTest, UserEntersABatchWithTheKeyboardAndRegistersIt)
{
    TFLotti *form = Apri();
    // The script has to exist before the first message can appear. It keeps the texts of the
    // messages in order for the whole case, which is why the last check on it lists the refused
    // code again.
    ui::DialogScript script;
    QTest::keyClick(form, Qt::Key_Insert);
    ASSERT_EQ(form->Table2->State(), db::DataSetState::Insert);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("ZONA")).AsString(), QStringLiteral("FAO 27"));

    // The origin shows no code; an unknown one is refused, and Alt+Down lists the suppliers, where
    // the supplier is picked with Enter.
    QLineEdit *provenienza = form->DBLookupComboBox1->CodeEdit();
    EXPECT_TRUE(provenienza->text().isEmpty());
    provenienza->setFocus();
    QTest::keyClicks(provenienza, QStringLiteral("99"));
    QTest::keyClick(provenienza, Qt::Key_Return);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 99")});
    // The refused 99 must not reach the row.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PROVENIENZA")).AsInteger(), 0);
    // An ASSERT inside the helper would only leave the helper; the wrapper stops the test as well.
    // The supplier picked has code 20, as the stored row shows at the end.
    ASSERT_NO_FATAL_FAILURE(test::PickFromList(*form->DBLookupComboBox1, QStringLiteral("Verdi Srl")));
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("Verdi Srl"));

    // F5: the article search, where the user picks the article.
    {
        // The search is modal, so the key press does not return until it is closed. What to do in
        // it must be set up beforehand, and Pending() at 0 proves that the search really opened.
        ui::ModalDriver driver;
        driver.Expect<TRArticoli>([](TRArticoli &ricerca) {
            ricerca.SetCodArtScelto(100);
            ricerca.accept();
        });
        QTest::keyClick(form, Qt::Key_F5);
        EXPECT_EQ(driver.Pending(), 0);
    }
    // Neither value was typed: both come with the article, from the supplier code row and the
    // content of 2.5 prepared in SetUp.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("EAN")).AsString(), QStringLiteral("8001234567897"));
    EXPECT_DOUBLE_EQ(form->Table2->FieldByName(QStringLiteral("CONFEZIONE")).AsFloat(), 2.5);

    // Types as a user would and leaves the control with Tab; the checks that follow read the
    // table's fields, not the controls.
    auto scrivi = [](QWidget *campo, const QString &testo) {
        campo->setFocus();
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Tab);
    };
    // Typed keys are added to the text already there, so the date is emptied first. The number of
    // packages is selected for the same reason, letting "4" replace it.
    form->Produzione->clear();
    scrivi(form->Produzione, QStringLiteral("15/11/2024"));
    // 15/11/2024 plus the 18 months of DURATAMEDIA.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("SCADENZA")).AsDate(), QDate(2026, 5, 15));
    form->Colli->selectAll();
    scrivi(form->Colli, QStringLiteral("4"));
    scrivi(form->NumeroLotto, QStringLiteral("A47"));
    // The GS1-128 text is built from the row: (01) is the EAN with a leading zero to make 14
    // digits, (15) the expiry as year, month and day, so 15/05/2026 becomes 260515, and (10) the
    // batch number.
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("EAN128")).AsString(),
              QStringLiteral("(01)08001234567897(15)260515(10)A47"));

    // The answer must be queued before F10, since the question comes up while the key press is
    // being handled.
    script.Answer(ui::mrYes);
    QTest::keyClick(form, Qt::Key_F10);
    EXPECT_EQ(script.Texts(), (QStringList{QStringLiteral("Codice non trovato: 99"),
                                           QStringLiteral("Confermi la registrazione del documento?")}));
    // Read from the second connection, which finds the row only if F10 committed it.
    QSqlQuery q = m_observer.varnetica->Run(QStringLiteral(
        "SELECT PROVENIENZA, CODICEARTICOLO, CODICEPRODOTTO, EAN, COLLI, CONFEZIONE, PRODUZIONE, "
        "SCADENZA, ZONA FROM LOTTI WHERE NUMEROLOTTO = 'A47'"));
    ASSERT_TRUE(q.next()) << "the batch was not committed";
    EXPECT_EQ(q.value(0).toInt(), 20);
    EXPECT_EQ(q.value(1).toInt(), 100);
    EXPECT_EQ(q.value(2).toInt(), 7);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("8001234567897"));
    EXPECT_EQ(q.value(4).toInt(), 4);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 2.5);
    EXPECT_EQ(q.value(6).toDate(), QDate(2024, 11, 15));
    EXPECT_EQ(q.value(7).toDate(), QDate(2026, 5, 15));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("FAO 27"));
    // Releases the result still open on the second connection before the window is used again.
    q.finish();
    // A new transaction holds the next changes.
    EXPECT_TRUE(m_dati->Database2->InTransaction());
    QTest::mouseClick(form->Esci, Qt::LeftButton);
}

// A batch number another workstation stores for the same article while the clerk types it: at
// the same moment (its insert still open) and seconds apart (committed). "&Registra" is refused
// naming the fields by their captions, and the batch is stored once.
TEST_F(LottiFormTest, ABatchAnotherWorkstationStoresForTheArticleIsRefusedByItsCaptions)
{
    TFLotti *form = Apri();
    ui::DialogScript script;
    QTest::keyClick(form, Qt::Key_Insert);
    Compila(*form, QStringLiteral("L9"));
    // The second connection plays the other workstation. Its insert stays uncommitted during the
    // first F10 and is committed before the second.
    db::Database &altra = *m_observer.varnetica;
    altra.StartTransaction();
    altra.ExecSQL(QStringLiteral("INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) "
                                 "VALUES ('L9', 100, 1, 1)"));
    QTest::keyClick(form, Qt::Key_F10);
    // While the other insert is open, the case asks only for one message that is not the
    // confirmation. No answer is queued, as neither attempt may get as far as that question.
    ASSERT_EQ(script.Texts().size(), 1);
    EXPECT_NE(script.Texts().first(), QStringLiteral("Confermi la registrazione del documento?"));
    altra.Commit();
    QTest::keyClick(form, Qt::Key_F10);
    ASSERT_EQ(script.Texts().size(), 2);
    // Now the stored batch can be named: the two fields that clash appear with their captions,
    // followed by their values in the same order.
    EXPECT_EQ(
        script.Texts().last(),
        QStringLiteral("Esiste già un record con lo stesso valore di Numero Lotto, Prodotto (L9, 100)."));
    EXPECT_EQ(
        altra.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LOTTI WHERE NUMEROLOTTO = 'L9'")).toInt(), 1);
    QTest::mouseClick(form->Esci, Qt::LeftButton);
}

// F10 posts the row before the origin is checked. The refusal therefore finds a row already in the
// transaction and puts it back in Edit, not in Insert; "&Annulla" must then take it out again.
TEST_F(LottiFormTest, ACheckKeepsTheRowInEditInsideTheOpenTransaction)
{
    TFLotti *form = Apri();
    ui::DialogScript script;
    QTest::keyClick(form, Qt::Key_Insert);
    Compila(*form, QStringLiteral("L1"));
    // Only the origin is spoiled, so the single message expected can come from no other field.
    form->Table2->FieldByName(QStringLiteral("PROVENIENZA")).SetValue(0);
    QTest::keyClick(form, Qt::Key_F10);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Non è stata specificata la provenienza del lotto!")});
    EXPECT_EQ(form->Table2->State(), db::DataSetState::Edit);
    EXPECT_TRUE(m_dati->Database2->InTransaction());
    EXPECT_EQ(LottiVisti(), 1) << "the posted row stays in the window's transaction";
    EXPECT_EQ(Count(QStringLiteral("LOTTI")), 0);
    QTest::mouseClick(form->Annulla, Qt::LeftButton);
    EXPECT_EQ(LottiVisti(), 0);
    form->close();
}

TEST_F(LottiFormTest, AnnullaEsciAndTheCloseBoxLeaveNoRowNoKeepsItPending)
{
    // The three ways out run through the same steps; finestraChiusa tells whether the window is
    // expected to be gone afterwards. "&Annulla" is the one that leaves it open.
    const struct {
        const char *caso;
        std::function<void(TFLotti &)> chiudi;
        bool finestraChiusa;
    } casi[] = {
        {"Annulla", [](TFLotti &f) { QTest::mouseClick(f.Annulla, Qt::LeftButton); }, false},
        {"Esci", [](TFLotti &f) { QTest::mouseClick(f.Esci, Qt::LeftButton); }, true},
        {"close box", [](TFLotti &f) { f.close(); }, true},
    };
    for (const auto &caso : casi) {
        // A QPointer turns null if closing destroys the window, so the visibility check further
        // down does not touch a deleted object.
        QPointer<TFLotti> form = Apri();
        ui::DialogScript script;
        QTest::keyClick(form, Qt::Key_Insert);
        Compila(*form, QStringLiteral("L9"));
        // With No the row is posted, hence Browse and one row seen by the window, but it is not
        // committed, hence 0 from Count().
        script.Answer(ui::mrNo);
        QTest::mouseClick(form->Registra, Qt::LeftButton);
        EXPECT_EQ(form->Table2->State(), db::DataSetState::Browse) << caso.caso;
        EXPECT_EQ(LottiVisti(), 1) << caso.caso << ": No keeps the row pending";
        EXPECT_EQ(Count(QStringLiteral("LOTTI")), 0) << caso.caso;
        caso.chiudi(*form);
        QApplication::processEvents();
        EXPECT_EQ(LottiVisti(), 0) << caso.caso;
        EXPECT_EQ(form.isNull() || !form->isVisible(), caso.finestraChiusa) << caso.caso;
        // After "&Annulla" the window goes on working and needs a transaction for the next
        // changes. It is closed here so that the last check, that no transaction is left open,
        // holds for all three ways out.
        if (!caso.finestraChiusa) {
            EXPECT_TRUE(m_dati->Database2->InTransaction()) << caso.caso;
            form->close();
        }
        QApplication::processEvents();
        EXPECT_FALSE(m_dati->Database2->InTransaction()) << caso.caso;
    }
}

// "&Annulla" shows the batch as it stood, its EAN code too.
TEST_F(LottiFormTest, AnnullaShowsTheBatchWithItsEanCode)
{
    // CODICEPRODOTTO 7 is the supplier code row of SetUp that carries this same EAN.
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, CODICEPRODOTTO, EAN, COLLI, CONFEZIONE) "
        "VALUES ('A47', 100, 7, '8001234567897', 1, 1)"));
    TFLotti *form = Apri();
    // The code must be visible before "&Annulla", otherwise the final check would say nothing
    // about what the cancel does.
    ASSERT_EQ(form->CodiceEan->currentText(), QStringLiteral("8001234567897"));
    QTest::mouseClick(form->Annulla, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form->CodiceEan->currentText(), QStringLiteral("8001234567897"));
    form->close();
}

TEST_F(LottiFormTest, DeletingABatchIsCommittedAtOnce)
{
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('L5', 100, 1, 1)"));
    TFLotti *form = Apri();
    ui::DialogScript script;
    script.Answer(ui::mrOk); // "Eliminare il record?"
    // A ScriptError is turned into a failure that lists the messages seen so far, which shows
    // which dialog was not foreseen.
    try {
        ASSERT_TRUE(form->DBNavigator1->BtnClick(ui::NavButton::Delete));
    } catch (const ui::ScriptError &e) {
        FAIL() << e.what() << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Neither F10 nor "&Registra" was used, yet the committed count is already 0 and a transaction
    // is open for further work.
    EXPECT_EQ(Count(QStringLiteral("LOTTI")), 0);
    EXPECT_TRUE(m_dati->Database2->InTransaction());
    form->close();
}

TEST_F(LottiFormTest, OpeningOnABatchTheRegisterDoesNotHold)
{
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('L1', 100, 1, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('L2', 100, 1, 1)"));
    // One script covers both openings: it is still empty after the batch that exists, so the
    // message must come from the missing one.
    ui::DialogScript script;
    TFLotti *trovato = warehouse::ApriLotto(nullptr, 100, QStringLiteral("L1"));
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(trovato->Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(), QStringLiteral("L1"));
    trovato->close();
    TFLotti *assente = warehouse::ApriLotto(nullptr, 100, QStringLiteral("ZZ"));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Informazioni lotto non censite.")});
    // A missing batch does not stop the window from opening. It stands on L2, the later of the two
    // rows, and not on a new row.
    EXPECT_EQ(assente->Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(), QStringLiteral("L2"));
    assente->close();
}

TEST_F(LottiFormTest, TheLabelAndTheListOfBatches)
{
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, CODICEPRODOTTO, PROVENIENZA, EAN, ZONA, "
        "PRODUZIONE, SCADENZA, COLLI, CONFEZIONE) VALUES ('A47', 100, 7, 20, '8001234567897', "
        "'FAO 27', '2025-01-10', '2025-03-05', 4, 2.5)"));
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, PRODUZIONE, COLLI, CONFEZIONE) VALUES "
        "('B1', 101, '2024-06-01', 1, 1)"));
    Setting(QStringLiteral("USER_CEE"), QStringLiteral("1234"));
    TFLotti *form = Apri();
    // The label is printed from the table's current row, so the table must stand on A47 first.
    form->Table2->Locate(QStringLiteral("NUMEROLOTTO"), QStringLiteral("A47"));
    {
        TRepLot etichetta(form, *form->Table2);
        // The row stores no GS1-128 text, so the label has to compose it. Its 250305 is the stored
        // expiry, 05/03/2025; adding 18 months to the production date would give 10/07/2026
        // instead.
        const QString testo = TestoPdf(etichetta.QuickRep1);
        // The package's weight stands beside its captions.
        for (const char *atteso :
             {"Vite", "Gadus morhua", "A47", "8001234567897", "FAO 27", "Contenuto Peso Kg. 2,500",
              "05/03/2025", "(01)08001234567897(15)250305(10)A47", "CEE"})
            EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    }

    // With pictures asked for, "&Stampa" writes the picture file.
    QTemporaryDir cartella;
    // These settings are changed while the window is open, and "&Stampa" must follow them at the
    // next click.
    Setting(QStringLiteral("ESPORTAWMF"), QStringLiteral("S"));
    Setting(QStringLiteral("PATHWMF"), cartella.path());
    ui::DialogScript script;
    QTest::mouseClick(form->Stampa, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Immagine etichetta generata con successo.")});
    const QFileInfo file(cartella.filePath(QStringLiteral("report.png")));
    EXPECT_TRUE(file.exists() && file.size() > 0);
    // The folder must hold this one file and no working files beside it.
    EXPECT_TRUE(QDir(cartella.path()).entryList(QDir::Files) == QStringList{QStringLiteral("report.png")});
    // A folder that cannot be written: the failure is told.
    Setting(QStringLiteral("PATHWMF"), cartella.filePath(QStringLiteral("manca/ancora")));
    QTest::mouseClick(form->Stampa, Qt::LeftButton);
    // The second message of the same script. value(1) gives an empty string if there was none, so
    // the check fails without reading past the end of the list.
    EXPECT_EQ(script.Texts().value(1), QStringLiteral("Errore durante la creazione del file immagine."));
    form->close();

    // Report 143 has to be registered before it can be opened by number.
    warehouse::RegisterWarehouseReports();
    app::ReportContext context;
    // The owner given to both report jobs; it is deleted only after the last PDF has been read.
    auto *proprietario = new QObject;
    context.owner = proprietario;
    app::ReportJob tutti = app::OpenReport(143, context);
    ASSERT_NE(tutti.report, nullptr);
    const QString elenco = TestoPdf(*tutti.report);
    // Every date whole: the expiry, last on the line, once lost its final digit past the page.
    for (const char *atteso :
         {"Elenco Lotti Magazzino", "A47", "Verdi Srl", "FAO 27", "2,500", "B1", "10/01/2025", "05/03/2025"})
        EXPECT_TRUE(elenco.contains(QString::fromUtf8(atteso))) << atteso << "\n" << elenco.toStdString();
    // B1 was produced on 01/06/2024 and A47 on 10/01/2025. A47 comes first both by number and by
    // insertion, so only the production date explains this order.
    EXPECT_LT(elenco.indexOf(QStringLiteral("B1")), elenco.indexOf(QStringLiteral("A47"))) << "by production";

    // "Solo periodo": the batches produced in it.
    auto *imposta = new TFImposta(nullptr);
    // The settings window is not passed to the report: its being there with this button checked is
    // enough to limit the list. That is why the full list was printed before it was created.
    imposta->RadioButton2->setChecked(true);
    imposta->DataInizio = QDateTime(QDate(2025, 1, 1), QTime());
    // The end carries a time of 23:59 so that the last day belongs to the period. A47 of
    // 10/01/2025 falls inside it, B1 of 01/06/2024 before it.
    imposta->DataFine = QDateTime(QDate(2025, 12, 31), QTime(23, 59));
    app::ReportJob periodo = app::OpenReport(143, context);
    const QString filtrato = TestoPdf(*periodo.report);
    EXPECT_TRUE(filtrato.contains(QStringLiteral("A47")));
    EXPECT_FALSE(filtrato.contains(QStringLiteral("B1"))) << filtrato.toStdString();
    delete imposta;
    delete proprietario;
}

} // namespace
} // namespace test

namespace test {
namespace {

// The number L1 exists for articles 100 and 101, so a batch is identified by number and article
// together. The search, the trace with F12 and the hook must each respect that.
TEST_F(LottiFormTest, FindingABatchTracingItAndOpeningItFromTheLineDetails)
{
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('L1', 100, 1, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('L1', 101, 1, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO LOTTI (NUMEROLOTTO, CODICEARTICOLO, COLLI, CONFEZIONE) VALUES ('Z9', 100, 1, 1)"));
    Registra(Doc{.protocollo = 1, .serieprima = 11});
    Registra(Mov{.seriemag = 1, .serieprima = 11});
    Registra(Mov{.seriemag = 2, .serieprima = 11});
    // One movement carries L1 and the other Z9, so tracing a batch has to tell them apart.
    Dettaglio(1, QStringLiteral("L1"), {}, 1);
    Dettaglio(2, QStringLiteral("Z9"), {}, 1);
    TFLotti *form = Apri();
    // The window opens on Z9; finding L1 later therefore proves that the search moved it.
    ASSERT_EQ(form->Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(), QStringLiteral("Z9"));

    // "&Trova": the number, "&Cerca", Enter on the article.
    {
        ui::ModalDriver driver;
        driver.Expect<TRLotti>([](TRLotti &ricerca) {
            QTest::keyClicks(ricerca.Edit1, QStringLiteral("L1"));
            QTest::mouseClick(ricerca.Button1, Qt::LeftButton);
            // Both articles with an L1 are listed. A failed ASSERT here leaves only this function,
            // and the checks after the search still run.
            ASSERT_EQ(ricerca.Query1->RecordCount(), 2);
            ASSERT_TRUE(ricerca.Query1->Locate(QStringLiteral("COD_ART"), 100));
            QTest::keyClick(ricerca.DBGrid1, Qt::Key_Return);
            EXPECT_TRUE(ricerca.Confermato);
        });
        QTest::mouseClick(form->Trova, Qt::LeftButton);
        EXPECT_EQ(driver.Pending(), 0);
    }
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(), QStringLiteral("L1"));
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger(), 100);

    // F12: the movement search on the article's movements that carried the batch.
    QTest::keyClick(form, Qt::Key_F12);
    // This search is not modal, so no driver is needed: it stays open as a child of the window and
    // is found there.
    auto *ricerca = form->findChild<TRMagazzino *>();
    ASSERT_NE(ricerca, nullptr);
    EXPECT_EQ(ricerca->Edit2->text(), QStringLiteral("L1"));
    ASSERT_TRUE(ricerca->Query1->Active());
    // Movement 2 carried Z9 and must be left out.
    EXPECT_EQ(ricerca->Query1->RecordCount(), 1);
    EXPECT_EQ(ricerca->Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger(), 1);
    form->close();

    // "Informazioni Lotto" of the line details reaches the window through its hook.
    warehouse::RegisterWarehouseForms();
    // Checked before the call, so that a hook nobody set fails the test instead of being called
    // empty.
    ASSERT_TRUE(bool(documents::Richiami::Lotto));
    QWidget proprietario;
    // Article 101 is asked for on purpose: a look-up by number alone could stop at the L1 of
    // article 100. The window opened becomes a child of the widget passed, which is how the test
    // finds it.
    documents::Richiami::Lotto(&proprietario, 101, QStringLiteral("L1"));
    auto *aperto = proprietario.findChild<TFLotti *>();
    ASSERT_NE(aperto, nullptr);
    EXPECT_EQ(aperto->Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger(), 101);
    aperto->close();
}

} // namespace
} // namespace test
