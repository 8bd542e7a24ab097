// The forms of the price lists, sales agreements and promotions: their commands, the calendar's
// date rules and clean-up, the agreements' search and multi-level checks, the promotional
// activities, the update form's batch outcomes, the maintenance with its article selection, and
// the page texts of reports 20 and 47.

#include "CodeTableFixture.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/Calendario.h"
#include "masterdata/Condizioni.h"
#include "masterdata/Icone.h"
#include "masterdata/LFornitori.h"
#include "masterdata/MListini.h"
#include "masterdata/Multilivello.h"
#include "masterdata/Prezzi.h"
#include "masterdata/Promoter.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RepPromozioni.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/RDialog.h"
#include "warehouse/RepPromozioni.h"

#include <gtest/gtest.h>

#include "support/ActiveWindow.h"
#include "support/TestPaths.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Every page's text under a "--- pagina N ---" line, compared with data/<name>.txt;
// V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    QString actual;
    // Pages are stored from 0 and headed from 1; a report with no pages compares as an empty text.
    for (int i = 0; i < report.PageCount(); ++i)
        actual += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    // Just the value 1 turns on writing. The function then returns without comparing, so such a
    // run proves nothing about the text.
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    // This ends the helper, not the calling test, which goes on with its remaining checks.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

rep::PreparedReport Print(int code)
{
    // The manager supplies the header and footer and lives until the pages are ready. The prepared
    // pages are returned by value, so callers can use them after the manager and the report are
    // gone.
    TQRDialog manager(nullptr);
    manager.TestoTestata = QStringLiteral("Intestazione di prova");
    manager.TestoCoda = QStringLiteral("Piede di prova");
    const app::ReportJob job = app::OpenReport(code, manager.Contesto());
    // ASSERT needs a function returning void, so a missing report is signalled by an exception,
    // which fails the calling test.
    if (!job.report) throw std::runtime_error("report not registered");
    return rep::Prepare(*job.report);
}

// Adds to the code tables what the price forms need: their commands and reports, a currency, and
// one article with code 1 that the price rows refer to.
class PriceFormTest : public test::CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        masterdata::RegisterPriceForms();
        // The report registry outlives a single test, so the reports are registered by the first
        // test that finds code 47 missing and left alone by the later ones.
        if (!app::IsRegistered(47)) masterdata::RegisterPriceReports();
        SampleTables();
        Exec(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)"));
        // The setting names the currency row just inserted; the price rows of the tests use the
        // same "EUR".
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        // The rows were written by SQL, behind the back of the shared tables, which are read again
        // to show them.
        Dati->Divise->Refresh();
        Dati->Posizioni->Refresh();
        // The unit and packaging codes are looked up with MIN, so the article does not depend on
        // the numbers the sample tables happen to get.
        Exec(QStringLiteral(
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB) VALUES (1, "
            "'A001', 'Martello', 1, (SELECT MIN(COD_MIS) FROM MISURE), (SELECT MIN(COD_IMB) FROM "
            "IMBALLI))"));
    }
    int Periodo(const QString &nome, const QDate &inizio, const QDate &fine)
    {
        Exec(QStringLiteral("INSERT INTO CALENDARI (PROMOZIONE, INIZIO, FINE) VALUES (?, ?, ?)"),
             {nome, inizio, fine});
        // The database numbers the period itself. The highest code is the new one as long as codes
        // grow and nothing else inserts a period in between.
        return Committed(QStringLiteral("SELECT MAX(COD_PER) FROM CALENDARI")).toInt();
    }
};

TEST_F(PriceFormTest, MainWindowCommandsOpenThePriceForms)
{
    using app::Command;
    const Command commands[] = {Command::CalendarioPromozioni, Command::AttivitaPromozionali,
                                Command::CondizioniVendita, Command::VisualizzazioneListini,
                                Command::ManutenzioneListini};
    // An owner for the forms to be created under. Deleting a child takes it off its parent's list,
    // so the delete at the end of the loop leaves nothing for the owner to free twice.
    QWidget owner;
    for (Command command : commands) {
        const app::CommandInfo &info = app::InfoOf(command);
        SCOPED_TRACE(info.formClass);
        const app::FormCommand *form = app::CommandRegistry::Instance().Find(command);
        ASSERT_NE(form, nullptr);
        QWidget *opened = form->create(&owner);
        // The class name declared for the command must be that of the form its factory builds.
        // EXPECT_STREQ compares the characters, where EXPECT_EQ would compare two addresses.
        EXPECT_STREQ(opened->metaObject()->className(), info.formClass);
        if (info.mode == app::OpenMode::Modeless) {
            // A modeless form has no caller waiting to delete it, so it must free itself when
            // closed.
            EXPECT_TRUE(opened->testAttribute(Qt::WA_DeleteOnClose));
        }
        delete opened;
    }
    // Registering the price forms must not make a command available whose form was not registered.
    EXPECT_FALSE(app::CommandRegistry::Instance().Available(Command::StampaAnagraficaArticoli));
}

TEST_F(PriceFormTest, CalendarRefusesAnEndBeforeItsStartWhicheverComesFirst)
{
    auto *form = new TFCalendario(nullptr);
    // The reference is to a table of the form, so it is valid until the form is deleted at the
    // end.
    db::Table &c = *form->Calendario;
    c.Append();
    c[QStringLiteral("PROMOZIONE")].SetAsString(QStringLiteral("Estate"));
    c[QStringLiteral("INIZIO")].SetAsDate(QDate(2026, 7, 1)); // no end yet: any start
    EXPECT_THROW(c[QStringLiteral("FINE")].SetAsDate(QDate(2026, 6, 30)), db::Error);
    // A refused date leaves the field as it was, here without a value, so a correct end can still
    // be entered.
    EXPECT_TRUE(c[QStringLiteral("FINE")].IsNull());
    c[QStringLiteral("FINE")].SetAsDate(QDate(2026, 7, 31));
    // Written as try and catch, since EXPECT_THROW does not give access to the message being
    // checked.
    try {
        c[QStringLiteral("INIZIO")].SetAsDate(QDate(2026, 8, 1));
        FAIL() << "a start after the end was taken";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), masterdata::kDataNonCorretta);
    }
    // The start keeps its last accepted date, 1 July, after 1 August was refused.
    EXPECT_EQ(c[QStringLiteral("INIZIO")].AsDate(), QDate(2026, 7, 1));
    // The selling dates follow the same rule with the end entered first: 1 June is taken while
    // there is no start, then 2 June is refused as a start. They are a pair of their own, so 1
    // June may lie before the period's start of 1 July.
    c[QStringLiteral("SELLFINE")].SetAsDate(QDate(2026, 6, 1));
    EXPECT_THROW(c[QStringLiteral("SELLINIZIO")].SetAsDate(QDate(2026, 6, 2)), db::Error);
    // The record is still being inserted at this point; the button must both post it and commit
    // it, or the query below would find no row.
    form->Button2Click(); // "&Conferma"
    EXPECT_EQ(Committed(QStringLiteral("SELECT FINE FROM CALENDARI WHERE PROMOZIONE='Estate'")).toDate(),
              QDate(2026, 7, 31));
    delete form;
}

TEST_F(PriceFormTest, CleaningAPeriodKeepsItAndDeletingItTakesItsRows)
{
    const int natale = Periodo(QStringLiteral("Natale"), QDate(2026, 12, 1), QDate(2026, 12, 24));
    const int pasqua = Periodo(QStringLiteral("Pasqua"), QDate(2027, 3, 20), QDate(2027, 4, 5));
    // Each period gets one price row and one activity, so the checks can tell the rows of the
    // period being cleaned from those of the other.
    for (int codPer : {natale, pasqua}) {
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE) VALUES (1, 1, '', ?, 9)"),
             {codPer});
        Exec(QStringLiteral("INSERT INTO PROMOTER (COD_PER, COD_ART, NUM_MAG) VALUES (?, 1, 0)"), {codPer});
    }
    // A table name cannot be a bound parameter, so it goes into the SQL text, while the period's
    // code is bound.
    auto count = [this](const char *table, int codPer) {
        return Committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_PER=?").arg(QLatin1String(table)),
                         {codPer})
            .toInt();
    };
    auto *form = new TFCalendario(nullptr);
    ASSERT_TRUE(form->Calendario->Locate(QStringLiteral("COD_PER"), natale));
    {
        ui::DialogScript script;
        // The answer is prepared before the click, because the question is modal and would hold up
        // the test.
        script.Answer(ui::mrYes);
        form->Button6Click(); // "&Pulisci"
        EXPECT_TRUE(script.Last().text.startsWith(QStringLiteral("Tutti i listini e le attività")));
    }
    // The clean-up shows here without "&Conferma" being pressed. The period itself stays in the
    // calendar, as the third count checks.
    EXPECT_EQ(count("LISTCLI", natale), 0);
    EXPECT_EQ(count("PROMOTER", natale), 0);
    EXPECT_EQ(count("CALENDARI", natale), 1);

    ASSERT_TRUE(form->Calendario->Locate(QStringLiteral("COD_PER"), pasqua));
    form->Calendario->Delete();
    // Deleting the period is confirmed by the button, unlike the clean-up above.
    form->Button2Click();
    // Counts cannot be negative, so a sum of 0 means that each of the three tables has lost its
    // rows.
    EXPECT_EQ(count("LISTCLI", pasqua) + count("PROMOTER", pasqua) + count("CALENDARI", pasqua), 0);
    delete form;
}

TEST_F(PriceFormTest, CalendarPrintsItsPeriods)
{
    Periodo(QStringLiteral("Natale"), QDate(2026, 12, 1), QDate(2026, 12, 24));
    Periodo(QStringLiteral("Saldi estivi"), QDate(2027, 7, 1), QDate(2027, 8, 31));
    // The report prints the table of the open calendar, so the form is created after the periods
    // are inserted and deleted after the print.
    auto *form = new TFCalendario(nullptr);
    ExpectText(Print(47), QStringLiteral("report_47"));
    delete form;
}

// The promotion lists are offered once report 122 is registered: Ctrl+O for every promotion,
// Ctrl+A for the current one, each through the print manager.
TEST_F(PriceFormTest, CalendarPrintsThePromotionListsByTheRegistry)
{
    Periodo(QStringLiteral("Natale"), QDate(2026, 12, 1), QDate(2026, 12, 24));
    const int pasqua = Periodo(QStringLiteral("Pasqua"), QDate(2027, 3, 20), QDate(2027, 4, 5));
    // Takes the report out of the registry and keeps it, so both situations can be tested in one
    // run. An empty factory means that nothing had registered it before.
    app::ReportFactory registrato = app::TakeReport(122);
    {
        // A form built while the report is missing offers neither list; the form used for printing
        // is therefore created after the registration below.
        TFCalendario senza(nullptr);
        EXPECT_FALSE(senza.ListaArticoli1->isEnabled());
        EXPECT_FALSE(senza.ArticoliPromozione1->isEnabled());
    }
    // Remembers whether this test does the registering, so that at the end it removes what it
    // added and leaves a registration that was already there.
    const bool registrati = !registrato;
    if (registrato)
        app::RegisterReport(122, registrato);
    else
        warehouse::RegisterPromozioniReports();

    auto *form = new TFCalendario(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    // "Pasqua" is made current so that the print of the current promotion has a code to carry.
    ASSERT_TRUE(form->Calendario->Locate(QStringLiteral("COD_PER"), pasqua));
    EXPECT_TRUE(form->ListaArticoli1->isEnabled());
    EXPECT_TRUE(form->ArticoliPromozione1->isEnabled());
    QList<QPair<int, int>> stampe; // report code, promotion
    ui::ModalDriver driver;
    // One expectation for each shortcut. The dialog is rejected at once, after its two codes are
    // noted, so nothing is printed.
    for (int i = 0; i < 2; ++i)
        driver.Expect<TQRDialog>([&](TQRDialog &d) {
            stampe.append({d.CodiceReport, d.CodicePromozione});
            d.reject();
        });
    form->Button6->setFocus();
    // The key goes to the widget with the focus, as a user's would, and has to reach the menu from
    // there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    // Closing the dialog gives the activation back to the form; without this wait there might be
    // no focused widget to receive the second key.
    ASSERT_TRUE(test::Activated(form));
    form->Button6->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Promotion 0 stands for all of them and comes from Ctrl+O; Ctrl+A passes the code of the
    // current period.
    EXPECT_EQ(stampe, (QList<QPair<int, int>>{{122, 0}, {122, pasqua}}));
    EXPECT_FALSE(form->isMinimized());
    delete form;
    // Returns the registry to the state in which the test found it, so later tests see the same
    // reports.
    if (registrati) {
        app::TakeReport(121);
        app::TakeReport(122);
    }
}

TEST_F(PriceFormTest, AgreementsSearchPrintsWhatItFoundAndMultiLevelNeedsAgentsDocuments)
{
    // Two agreements that differ in subject and in what they apply to, so a search for "Agenti"
    // and "Fatturato" has one to find and one to leave out.
    Exec(QStringLiteral(
        "INSERT INTO CONDIZIONI (CONVENZIONE, DESCRIZIONE, SOGGETTO, APPLICA, STATUS, DIVISA, LISTINO, "
        "CUMULA, PERC1, PERC2, PREMIO) VALUES ('C1', 'Rivenditori', 'Clienti', 'Articoli', 1, 'EUR', 2, "
        "'S', 5, 0, 0)"));
    Exec(QStringLiteral(
        "INSERT INTO CONDIZIONI (CONVENZIONE, DESCRIZIONE, SOGGETTO, APPLICA, STATUS, DIVISA, LISTINO, "
        "CUMULA, PERC1, PERC2, PREMIO) VALUES ('G1', 'Agenti nord', 'Agenti', 'Fatturato', (SELECT "
        "MIN(COD_POS) "
        "FROM POSIZIONI), 'EUR', 1, 'N', 2, 1, 500)"));
    auto *form = new TFCondizioni(nullptr);
    // The form opens a transaction when created, and its changes wait in it for a confirmation.
    EXPECT_TRUE(Dati->Database2->InTransaction());
    form->Trova();
    form->ComboSoggetto->setCurrentText(QStringLiteral("Agenti"));
    form->ComboApplica->setCurrentText(QStringLiteral("Fatturato"));
    form->ApplicaClick();
    // After a search the list in use is the query and no longer the table, and report 20 prints
    // that list. The cast gives both sides of the comparison the same pointer type.
    ASSERT_EQ(form->Elenco(), static_cast<db::Dataset *>(form->Query1));
    EXPECT_EQ(form->Query1->RecordCount(), 1);
    ExpectText(Print(20), QStringLiteral("report_20"));
    {
        // Each heading stands over its own columns only, and every value keeps the list's type.
        Exec(QStringLiteral("UPDATE CONDIZIONI SET APPLICA = 'Documenti' WHERE CONVENZIONE = 'G1'"));
        // The search is run again because the query still holds the row as it was before the
        // update.
        form->ComboApplica->setCurrentText(QStringLiteral("Documenti"));
        form->ApplicaClick();
        const rep::PreparedReport stampa = Print(20);
        ASSERT_GT(stampa.PageCount(), 0);
        QHash<QString, rep::DrawOp> testi;
        // Indexes the page's texts by their content. When a text occurs more than once the last
        // one replaces the others, so the texts looked up below are headings or a value expected
        // once.
        for (const rep::DrawOp &op : stampa.pages.front().ops)
            if (op.kind == rep::OpKind::Text) testi.insert(op.text, op);
        ASSERT_TRUE(testi.contains(QStringLiteral("Documenti")));
        // Each drawn text holds the index of its style; the value "Documenti" must have size 7 and
        // not a smaller one chosen to make it fit.
        EXPECT_FLOAT_EQ(stampa.styles.at(size_t(testi.value(QStringLiteral("Documenti")).style)).size, 7);
        const rep::DrawOp estremi = testi.value(QStringLiteral("Estremi Condizioni"));
        const rep::DrawOp generali = testi.value(QStringLiteral("Condizioni Generali"));
        const rep::DrawOp divisa = testi.value(QStringLiteral("Divisa"));
        // The first group heading must end before the "Divisa" column starts, and the second must
        // start no further right than that column, which belongs to it.
        EXPECT_LE(estremi.x + estremi.w, divisa.x);
        EXPECT_LE(generali.x, divisa.x);
        // The value is put back so that the next search for "Documenti" finds nothing; with G1
        // still changed it would not be the empty search that is meant.
        Exec(QStringLiteral("UPDATE CONDIZIONI SET APPLICA = 'Fatturato' WHERE CONVENZIONE = 'G1'"));
    }

    // An empty search returns to the agreement in hand.
    form->Condizioni->Locate(QStringLiteral("CONVENZIONE"), QStringLiteral("C1"));
    form->ComboApplica->setCurrentText(QStringLiteral("Documenti"));
    form->ApplicaClick();
    // Going back from an empty search must leave the table on C1, the record located before the
    // search.
    form->Button1Click(); // "&Ritorna"
    EXPECT_EQ(form->Condizioni->FieldByName(QStringLiteral("CONVENZIONE")).AsString(), QStringLiteral("C1"));
    delete form;
    EXPECT_TRUE(Dati->Database2->InTransaction()); // a fresh one is left for the other editors

    using masterdata::ControlloMultilivello;
    // The function returns the reason for a refusal, or an empty text when levels are allowed.
    // These calls fail one condition at a time: levels switched off, subject not "Agenti",
    // agreement on "Articoli".
    EXPECT_TRUE(ControlloMultilivello(false, "Agenti", "Fatturato")
                    .startsWith("Gestione multilivello non abilitata"));
    EXPECT_TRUE(ControlloMultilivello(true, "Clienti", "Fatturato").contains("non riferite ad Agenti"));
    EXPECT_TRUE(ControlloMultilivello(true, "Agenti", "Articoli").contains("riferite ad Articoli"));
    EXPECT_TRUE(ControlloMultilivello(true, "Agenti", "Documenti").isEmpty());
    QVariantMap params;
    // Zeros in the filter add no condition, so the Where line names just subject and application.
    // Their values travel in params under :soggetto and :applica, and "Reparto" becomes an order
    // by Cod_Rep.
    const QStringList lines =
        masterdata::RigheFiltroCondizioni({"Agenti", "Fatturato", 0, 0, 0, "Reparto"}, params);
    EXPECT_EQ(lines.at(1), "Where Soggetto=:soggetto And Applica=:applica");
    EXPECT_EQ(lines.at(2), "Order by Cod_Rep");
}

// An agreement deleted in "Condizioni di Vendita" (Ctrl+Del, confirmed, "&Conferma") takes its
// levels along: a new agreement under the same code starts with none.
TEST_F(PriceFormTest, ADeletedAgreementTakesItsLevelsAlong)
{
    Exec(QStringLiteral("INSERT INTO CONDIZIONI (CONVENZIONE, DESCRIZIONE, SOGGETTO, APPLICA, DIVISA) VALUES "
                        "('AGM1', 'Agenti', 'Agenti', 'Documenti', 'EUR')"));
    Exec(QStringLiteral("INSERT INTO CONDIZIONI (CONVENZIONE, DESCRIZIONE, SOGGETTO, APPLICA, DIVISA) VALUES "
                        "('AGM2', 'Altri agenti', 'Agenti', 'Documenti', 'EUR')"));
    // Three levels for each agreement, with 1000, 2000 and 3000 as their values. The second
    // agreement is there to show that the deletion goes by code and does not empty the table.
    for (const char *convenzione : {"AGM1", "AGM2"})
        for (int livello = 1; livello <= 3; ++livello)
            Exec(QStringLiteral(
                     "INSERT INTO MULTILIVELLO (CONVENZIONE, LIVELLO, CONFORMITA) VALUES (?, ?, ?)"),
                 {QLatin1String(convenzione), livello, livello * 1000});
    auto *form = new TFCondizioni(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    ASSERT_TRUE(form->Condizioni->Locate(QStringLiteral("CONVENZIONE"), QStringLiteral("AGM1")));
    {
        ui::DialogScript script;
        // The record is deleted only if the question is answered, and the answer has to be ready
        // before the key is pressed.
        script.Answer(ui::mrOk);
        QTest::keyClick(form, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Eliminare il record?")});
    }
    // The deletion is checked after this click, when it has been confirmed and can be read from
    // the database.
    QTest::mouseClick(form->Button2, Qt::LeftButton); // "&Conferma"
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM CONDIZIONI WHERE CONVENZIONE = 'AGM1'")).toInt(),
              0);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COUNT(*) FROM MULTILIVELLO WHERE CONVENZIONE = 'AGM1'")).toInt(), 0);
    // The other agreement's three levels must survive.
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT COUNT(*) FROM MULTILIVELLO WHERE CONVENZIONE = 'AGM2'")).toInt(), 3);
    delete form;
}

// The levels window opened at its own small size hid "Valore Extra" past the grid's right edge.
TEST_F(PriceFormTest, TheMultiLevelWindowShowsEveryColumnOfItsLevels)
{
    // No levels are inserted for G1: the columns and their widths are there with an empty grid
    // too.
    TFMultilivello form(nullptr, QStringLiteral("G1"));
    form.show();
    // Lets the layout and the column widths settle before they are measured.
    QApplication::processEvents();
    const QHeaderView *titoli = form.DBGrid1->horizontalHeader();
    ASSERT_EQ(titoli->count(), 4);
    // Headers can be moved, so the position on screen is translated into the model's column before
    // asking for its title and size.
    const int ultima = titoli->logicalIndex(titoli->count() - 1);
    EXPECT_EQ(titoli->model()->headerData(ultima, Qt::Horizontal).toString(), QStringLiteral("Valore Extra"));
    // Left edge plus width gives the right edge of the last column, which must fall inside the
    // visible part of the grid.
    EXPECT_LE(titoli->sectionViewportPosition(ultima) + titoli->sectionSize(ultima),
              form.DBGrid1->viewport()->width());
    form.Button2Click();
}

TEST_F(PriceFormTest, PromotionActivitiesTakeAnArticleOnceAndExitUndoesWhatWasNotConfirmed)
{
    Periodo(QStringLiteral("Natale"), QDate(2026, 12, 1), QDate(2026, 12, 24));
    auto form = std::make_unique<TFPromoter>(nullptr);
    // The transaction is opened here by the test, so that leaving the form has something to roll
    // back.
    Dati->Database2->StartTransaction();
    EXPECT_TRUE(form->AggiungiArticolo(1));
    // Adding the same article again is refused with false and leaves the one row there is.
    EXPECT_FALSE(form->AggiungiArticolo(1));
    EXPECT_EQ(form->Promoter->RecordCount(), 1);
    // An edited record that is not yet posted is among the changes the exit must ask about.
    form->Promoter->Edit();
    form->Promoter->FieldByName(QStringLiteral("NUM_MAG")).SetAsInteger(2);
    {
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        form->Button3Click(); // "&Esci"
        EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
    }
    // Answering no ends the transaction and drops everything done in it: the changed shop number
    // and also the row added before.
    EXPECT_FALSE(Dati->Database2->InTransaction());
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM PROMOTER")).toInt(), 0);
}

TEST_F(PriceFormTest, PromotionActivityChosenWithInsLeavesTheShopToTypeAndConfirms)
{
    Periodo(QStringLiteral("Natale"), QDate(2026, 12, 1), QDate(2026, 12, 24));
    auto *form = new TFPromoter(nullptr);
    // The form frees itself at the close() on the last line, so nothing may use the pointer after
    // that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    ShowActive(form);
    ui::ModalDriver driver;
    // The picker is modal: its steps are declared first and run inside the key press below, which
    // returns when the picker is closed.
    driver.Expect<TRArticoli>([](TRArticoli &picker) {
        picker.ComboBox1->setCurrentIndex(0); // "Codice Articolo"
        // The beginning of the code is enough to find "A001".
        picker.Edit1->setText(QStringLiteral("A00"));
        picker.IniziaClick();
    });
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Insert);
    // Nothing pending means that the key did open the picker and its steps were carried out.
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(form->Promoter->RecordCount(), 1);
    // The cursor moves to the shop column, so the user can type the number without touching the
    // mouse.
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 2); // "Punto Vendita"
    EXPECT_TRUE(form->DBGrid1->hasFocus());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_ART FROM PROMOTER")).toInt(), 1);
    form->close();
}

TEST_F(PriceFormTest, UpdateFormOutcomesForABatch)
{
    // Starting price 20 without VAT and 24.4 with it: 20 x 1.22 at the rate of 22 given below.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) VALUES (1, "
        "1, '', 0, 'EUR', 20, 24.4)"));
    // Builds a form ready to answer. The inputs come first, then the article's rows are filtered
    // and the proposals computed from them. The cost goes from 10 to 15, so the proposal for a
    // price of 20 is 20 x 15 / 10 = 30.
    auto prepara = [] {
        auto form = std::make_unique<TFAggiorna>(nullptr);
        form->Ingressi().codArt = 1;
        form->Ingressi().aliquotaIva = 22;
        form->Ingressi().ultimoCosto = Money::FromDouble(10);
        form->Ingressi().valoreAcquisto = Money::FromDouble(15);
        form->Ingressi().divisa = QStringLiteral("EUR");
        form->FiltraArticolo();
        form->Prepara();
        return form;
    };
    auto prezzo = [this] { return Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI")).toDouble(); };
    Dati->Database2->StartTransaction();
    auto ignora = prepara();
    ignora->Button4Click(); // "Ignora T&utti": nothing written, not even this article
    EXPECT_EQ(ignora->Esito, QStringLiteral("Ignora"));
    EXPECT_FALSE(ignora->Accettato);
    // Committing even after "ignore" makes sure that the old price is there because nothing was
    // written, and not because it was rolled back.
    Dati->Database2->Commit();
    EXPECT_DOUBLE_EQ(prezzo(), 20);

    Dati->Database2->StartTransaction();
    auto tutti = prepara();
    tutti->Button3Click(); // "Accetta &Tutti": this one is written
    EXPECT_EQ(tutti->Esito, QStringLiteral("Tutti"));
    Dati->Database2->Commit();
    // The accepted proposal has raised the price in proportion to the cost, from 20 to 30.
    EXPECT_DOUBLE_EQ(prezzo(), 30);

    auto stop = prepara();
    stop->Button5Click();
    EXPECT_EQ(stop->Esito, QStringLiteral("Stop"));
    auto precedente = prepara();
    precedente->Button6Click();
    // Going back is told by its own flag, while Esito stays "Aggiorna"; a caller running a batch
    // has to look at both.
    EXPECT_TRUE(precedente->Precedente);
    EXPECT_EQ(precedente->Esito, QStringLiteral("Aggiorna"));
}

// The head office's sale list carries its marker in the list column, and the note's picture
// opens the article's note and closes it again.
TEST_F(PriceFormTest, UpdateFormMarksTheAffiliatesListAndItsNotePictureTogglesTheNote)
{
    // Number 2 is the list that must carry the marker; list 1 has the same prices and must not.
    Setting(QStringLiteral("AFFILIATOVENDITA"), 2);
    Exec(QStringLiteral("UPDATE ARTICOLI SET NOTE = 'Solo su ordinazione' WHERE COD_ART = 1"));
    for (int listino : {1, 2})
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) "
                 "VALUES (1, ?, '', 0, 'EUR', 20, 24.4)"),
             {listino});
    auto form = std::make_unique<TFAggiorna>(nullptr);
    form->Ingressi().codArt = 1;
    form->Ingressi().aliquotaIva = 22;
    form->Ingressi().ultimoCosto = Money::FromDouble(10);
    form->Ingressi().valoreAcquisto = Money::FromDouble(15);
    form->Ingressi().divisa = QStringLiteral("EUR");
    form->FiltraArticolo();
    form->Prepara();
    form->show();
    QAbstractItemModel *righe = form->DBGrid1->model();
    ASSERT_EQ(righe->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The row is recognised by its list number, so the test does not depend on the order of
        // the rows.
        const bool affiliato = form->DBGrid1->ValueAt(r, QStringLiteral("Listino")).toInt() == 2;
        const QVariant marker = righe->index(r, 0).data(Qt::DecorationRole);
        EXPECT_EQ(marker.isValid(), affiliato) << r;
        if (affiliato) {
            // Icons have no comparison of their own; equal cache keys mean that both are the same
            // picture.
            EXPECT_EQ(marker.value<QIcon>().cacheKey(),
                      masterdata::Icona(masterdata::Figura::Affiliato).cacheKey());
        }
        // The marker belongs to the first column alone, and the next one must stay without a
        // picture.
        EXPECT_FALSE(righe->index(r, 1).data(Qt::DecorationRole).isValid());
    }
    // The picture is shown because the article was given a note above. A click puts the note in
    // place of the grid, and a second click brings the grid back.
    ASSERT_TRUE(form->Image4->isVisible());
    QTest::mouseClick(form->Image4, Qt::LeftButton);
    EXPECT_TRUE(form->DBMemo1->isVisible());
    EXPECT_FALSE(form->DBGrid1->isVisible());
    QTest::mouseClick(form->Image4, Qt::LeftButton);
    EXPECT_TRUE(form->DBGrid1->isVisible());
}

TEST_F(PriceFormTest, UpdateFormTakesATypedPriceOnlyOnRowsNotTiedToASupplierCode)
{
    // List 1 is a general row without supplier code, list 2 is tied to the code "X-1".
    const std::pair<int, const char *> righe[] = {{1, ""}, {2, "X-1"}};
    for (const auto &[listino, idFor] : righe)
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) "
                 "VALUES (1, ?, ?, 0, 'EUR', 20, 24.4)"),
             {listino, QString::fromLatin1(idFor)});
    auto *form = new TFAggiorna(nullptr);
    form->Ingressi().codArt = 1;
    form->Ingressi().aliquotaIva = 22;
    form->Ingressi().ultimoCosto = Money::FromDouble(10);
    // Cost and purchase value are equal, so the proposal leaves prices as they are (20 x 10 / 10 =
    // 20) and any change seen at the end comes from the typing.
    form->Ingressi().valoreAcquisto = Money::FromDouble(10);
    form->Ingressi().divisa = QStringLiteral("EUR");
    form->FiltraArticolo();
    form->Prepara();
    ShowActive(form);
    db::Table &t = form->Logica()->Table1();
    QAbstractItemModel &celle = *form->DBGrid1->model();
    // The tied row's "Prezzo Iva C." cannot be typed, its "Prezzo Iva E." can.
    ASSERT_TRUE(t.Locate(QStringLiteral("Listino"), 2));
    // Whether a cell can be typed in is asked with the row in editing, as it would be for a user;
    // Cancel() then leaves the row unchanged.
    t.Edit();
    // Column 5 is the price with VAT and column 4 the price without it.
    EXPECT_FALSE(celle.flags(celle.index(t.CurrentRow(), 5)) & Qt::ItemIsEditable);
    EXPECT_TRUE(celle.flags(celle.index(t.CurrentRow(), 4)) & Qt::ItemIsEditable);
    t.Cancel();
    // The general row takes the typed VAT-included price and derives the other.
    ASSERT_TRUE(t.Locate(QStringLiteral("Listino"), 1));
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(celle.index(t.CurrentRow(), 5));
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClick(form->DBGrid1, Qt::Key_3);
    // The cell's editor takes the focus through the event loop, so the focused widget is read
    // after the events are processed.
    QApplication::processEvents();
    QWidget *cella = QApplication::focusWidget();
    ASSERT_NE(cella, nullptr);
    // With the "3" that opened the editor the cell now reads "36,6".
    QTest::keyClicks(cella, QStringLiteral("6,6"));
    QTest::keyClick(cella, Qt::Key_Return);
    QApplication::processEvents();
    QTest::mouseClick(form->Button1, Qt::LeftButton); // "&Accetta"
    // Both prices as text with two decimals, which avoids comparing computed floating-point values
    // exactly.
    const auto prezzi = [this](int listino) {
        return QStringLiteral("%1 %2")
            .arg(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE LISTINO = ?"), {listino})
                     .toDouble(),
                 0, 'f', 2)
            .arg(Committed(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE LISTINO = ?"), {listino})
                     .toDouble(),
                 0, 'f', 2);
    };
    // 36.60 / 1.22 = 30.00, so the price without VAT was derived from the typed one, while the
    // tied row keeps both of its prices.
    EXPECT_EQ(prezzi(1), QStringLiteral("30.00 36.60"));
    EXPECT_EQ(prezzi(2), QStringLiteral("20.00 24.40"));
}

// Another workstation changed a price after the proposals were read: accepting them does not put
// the old price back over the new one, and says the update failed.
TEST_F(PriceFormTest, UpdateFormDoesNotOverwriteAPriceChangedSinceItWasRead)
{
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIE, PREZZOIC) "
                        "VALUES (1, 1, '', 0, 'EUR', 20, 24.4)"));
    auto *form = new TFAggiorna(nullptr);
    form->Ingressi().codArt = 1;
    form->Ingressi().aliquotaIva = 22;
    form->Ingressi().ultimoCosto = Money::FromDouble(10);
    // With equal costs the proposal would write 20 again, the price read at the start.
    form->Ingressi().valoreAcquisto = Money::FromDouble(10);
    form->Ingressi().divisa = QStringLiteral("EUR");
    form->FiltraArticolo();
    form->Prepara();
    ShowActive(form);
    // The row changes after Prepara() has read it, which is the situation of a second workstation:
    // 21 without VAT, 21 x 1.22 = 25.62 with it.
    Exec(QStringLiteral("UPDATE LISTCLI SET PREZZOIE = 21, PREZZOIC = 25.62 WHERE LISTINO = 1"));
    QTest::keyClick(form->DBGrid1, Qt::Key_F10); // "&Accetta"
    // The failure reaches the caller in two ways, through the flag and through the dialog's
    // result, and neither may report an accepted update.
    EXPECT_FALSE(form->Accettato);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE LISTINO = 1")).toDouble(), 21.0);
}

// Each group of choices starts with its own default: the kind of print, the order, the price list
// and the code are chosen apart, and none unchecks another's.
TEST_F(PriceFormTest, TheArticleSelectionStartsWithTheDefaultOfEveryGroup)
{
    TSListini selezione(nullptr, TSListini::Proprietario::Main);
    // Four buttons checked together are possible only in separate groups: Qt lets one radio button
    // at a time be checked among those that share a parent and no group.
    for (QRadioButton *scelta :
         {selezione.RadioButton8, selezione.RadioButton7, selezione.RadioButton4, selezione.RadioButton10})
        EXPECT_TRUE(scelta->isChecked()) << scelta->text().toStdString();
    // A choice in one group takes the mark from its neighbour, RadioButton7, and leaves the kind
    // of print alone.
    QTest::mouseClick(selezione.RadioButton6, Qt::LeftButton);
    EXPECT_TRUE(selezione.RadioButton8->isChecked());
    EXPECT_FALSE(selezione.RadioButton7->isChecked());
}

// The list number a price list choice puts the user in is selected, so that the number typed
// replaces the one proposed: the cursor stood after the last place of its mask, where no digit is
// taken. Chosen with the mouse, and with the arrow keys from the choice above.
TEST_F(PriceFormTest, TheListNumberAChoiceOpensTakesTheDigitsTyped)
{
    // Holds pointers to members, not widgets, because a new window is built for each case and the
    // widgets do not exist yet when the table is written.
    struct Case {
        const char *name;
        QRadioButton *TSListini::*scelta;
        QLineEdit *TSListini::*numero;
        bool freccia; // chosen with Down from the choice above, else clicked
    };
    const Case cases[] = {
        {"Vendita Parziale, clicked", &TSListini::RadioButton5, &TSListini::MaskEdit1, false},
        {"Vendita Doppio, clicked", &TSListini::RadioButton16, &TSListini::MaskEdit2, false},
        {"Catalogo Prodotti, clicked", &TSListini::RadioButton21, &TSListini::MaskEdit4, false},
        {"Vendita Parziale, by Down from Completo", &TSListini::RadioButton5, &TSListini::MaskEdit1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSListini selezione(nullptr, TSListini::Proprietario::Main);
        // The choices are on the advanced tab, which must be the current one for its widgets to be
        // visible and take clicks and focus.
        selezione.PageControl1->setCurrentWidget(selezione.TabAvanzate);
        ShowActive(&selezione);
        QRadioButton *scelta = selezione.*c.scelta;
        QLineEdit *numero = selezione.*c.numero;
        if (c.freccia) {
            selezione.RadioButton4->setFocus();
            // Down moves the mark from RadioButton4 to RadioButton5, the next choice in its group,
            // without any mouse event.
            QTest::keyClick(selezione.RadioButton4, Qt::Key_Down);
        } else {
            QTest::mouseClick(scelta, Qt::LeftButton);
        }
        ASSERT_TRUE(scelta->isChecked());
        // The focus may arrive through the event loop after the choice, so the test waits for it
        // instead of checking once.
        ASSERT_TRUE(QTest::qWaitFor([numero] { return numero->hasFocus(); }));
        QApplication::processEvents();
        // The digit goes to whatever has the focus, as from a keyboard. The result must be "3"
        // alone, with the proposed number replaced.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        EXPECT_EQ(numero->text(), QStringLiteral("3"));
    }
}

TEST_F(PriceFormTest, MaintenanceRunsOnTheArticlesItsSelectionChose)
{
    // The second article's code is B'02, its quote doubled for SQL, so the selection has to cope
    // with a quote in data that matches.
    Exec(QStringLiteral(
        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB) VALUES (2, 'B''02', "
        "'Ascia', 1, (SELECT MIN(COD_MIS) FROM MISURE), (SELECT MIN(COD_IMB) FROM IMBALLI))"));
    // Both articles start at 100 on list 1, so a wrong selection would show as a second article
    // changed.
    for (int codArt : {1, 2})
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE) VALUES "
                 "(?, 1, '', 0, 7, 'EUR', 100)"),
             {codArt});
    auto *form = new TMListini(nullptr);
    {
        // The selection is given the form's own query and fills it in; the maintenance then works
        // on the articles that query returns.
        TSListini selezione(form, TSListini::Proprietario::MListini, form->Query1);
        selezione.Edit1->setText(QStringLiteral("B'")); // a quote is data
        selezione.Button1Click();
        EXPECT_EQ(selezione.result(), QDialog::Accepted);
    }
    // The typed text must not be part of the statement: it travels as a parameter, which is why
    // its quote does no harm.
    EXPECT_FALSE(form->Query1->SQLText().contains(QLatin1String("B'")));
    form->Query1->Open();
    EXPECT_EQ(form->Query1->RecordCount(), 1);

    form->Edit2->setText(QStringLiteral("-10,00"));
    // setText() does not emit editingFinished, so the signal that makes the form correct the field
    // is sent by hand.
    Q_EMIT form->Edit2->editingFinished();
    // The minus sign is dropped when the field is left.
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("10,00"));
    form->Edit3->setText(QStringLiteral("0"));
    Q_EMIT form->Edit3->editingFinished();
    // List 0 is raised to 1.
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("1"));
    form->Edit3->setText(QStringLiteral("2")); // the next list: the company holds list 1 only
    form->Button1Click();
    // The button stays off after a run, so a second click cannot apply the percentage twice.
    EXPECT_FALSE(form->Button1->isEnabled()); // one run per opening
    EXPECT_EQ(form->LabelStato->text(), QStringLiteral("Operazione completata correttamente."));
    EXPECT_EQ(form->LabelEffettuate->text(), QStringLiteral("1"));
    // Article 2 gets 100 plus 10 per cent, 110, written on list 2.
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART=2 AND LISTINO=2")).toDouble(),
        110);
    // Article 1 was not selected, so it has no row on list 2 and the query gives a null value.
    EXPECT_TRUE(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART=1 AND LISTINO=2")).isNull());
    delete form;
}

TEST_F(PriceFormTest, MaintenanceTakesOnlyTheListsThereAreNamingTheFieldRefused)
{
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE) "
                        "VALUES (1, 1, '', 0, 7, 'EUR', 100)"));
    ui::ModalDriver driver;
    // The maintenance opens its selection by itself when shown. The step is declared before show()
    // and confirms without typing a filter.
    driver.Expect<TSListini>([](TSListini &selezione) { selezione.Button1Click(); });
    auto *form = new TMListini(nullptr);
    form->show();
    // The fields can be tried once the selection has been closed and the query it filled is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Pending() == 0 && form->Query1->Active(); }));
    ASSERT_TRUE(test::Activated(form));
    struct Caso {
        QLineEdit *TMListini::*campo;
        const char *testo;
        const char *didascalia;
    };
    // A negative number and one that is too large are refused on the target list, and a negative
    // one on the source list.
    for (const Caso &c :
         {Caso{&TMListini::Edit3, "-2", "Scrivi su Listino"},
          Caso{&TMListini::Edit3, "40000", "Scrivi su Listino"}, Caso{&TMListini::Edit1, "-1", "Listino"}}) {
        QLineEdit *campo = form->*c.campo;
        ui::DialogScript script;
        QTest::mouseClick(campo, Qt::LeftButton);
        // Selecting the content first makes the typed number replace the old one instead of being
        // added to it.
        campo->selectAll();
        QTest::keyClicks(campo, QLatin1String(c.testo));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_FALSE(script.Texts().isEmpty()) << c.testo;
        // More than one message may appear, from leaving the field or from the button, and all
        // must name the field at fault. With its quotes 'Listino' does not match 'Scrivi su
        // Listino', so the two captions cannot be confused.
        for (const QString &testo : script.Texts())
            EXPECT_TRUE(testo.contains(QStringLiteral("'%1'").arg(QLatin1String(c.didascalia))))
                << testo.toStdString();
        // A run would have switched the button off, so an enabled button shows that the refusal
        // came first.
        EXPECT_TRUE(form->Button1->isEnabled()) << c.testo << ": nothing ran";
        // A valid number goes back in the field, so the next case is refused for its own value
        // only.
        campo->setText(QStringLiteral("1"));
    }
    // No refused number has left a row on another list.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO <> 1")).toInt(), 0);
    form->Edit3->setText(QStringLiteral("2"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(form->LabelStato->text(), QStringLiteral("Operazione completata correttamente."));
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO = 2")).toInt(), 1);
    delete form;
}

TEST_F(PriceFormTest, PriceListViewWithAdvancedListsShowsTheListsOfTheSupplierCode)
{
    Setting(QStringLiteral("GestioneAvanzataListini"), QStringLiteral("S"));
    // Two supplier rows for the same article, 7 and 8 in COD_ALT; the sale prices below are tied
    // to them by that code, list 1 to 7 and list 2 to 8.
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (7, 1, 3, 'P-1')"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (8, 1, 4, 'P-2')"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE) VALUES (1, 1, '', 0, "
        "7, 10)"));
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE) VALUES (1, 2, '', 0, "
        "8, 12)"));
    auto *form = new TLFornitori(nullptr);
    // The article is set before the window is shown, so it opens on that article's rows.
    form->CodArtIniziale = 1;
    ShowActive(form);
    // Collects the list numbers now in Table3, which follows the current row of Table2.
    auto lists = [form] {
        QList<int> found;
        for (form->Table3->First(); !form->Table3->Eof(); form->Table3->Next())
            found << form->Table3->FieldByName(QStringLiteral("LISTINO")).AsInteger();
        return found;
    };
    EXPECT_EQ(lists(), QList<int>{1});
    // Moving to the second supplier row is enough: the sale lists change with it, from list 1 to
    // list 2.
    form->Table2->Next();
    EXPECT_EQ(lists(), QList<int>{2});

    form->CheckIva->setChecked(true);
    form->RadioDescrizione->setChecked(true);
    form->ApplicaClick();
    // The same choices as in the window, description and VAT, passed directly to the function: the
    // description leads and the VAT column closes the row.
    const QList<ui::GridColumn> columns = masterdata::Colonne({true, true, false, false, false, true});
    EXPECT_EQ(columns.first().field, QStringLiteral("DESCRIZ"));
    EXPECT_EQ(columns.last().field, QStringLiteral("IVA"));
    EXPECT_EQ(form->DBGrid1->model()->columnCount(), 3);
    form->close();
}

// Without advanced lists the sale prices of an article show even while it has no purchase row.
TEST_F(PriceFormTest, PriceListViewShowsTheSalePricesOfAnArticleWithoutPurchaseRows)
{
    Exec(QStringLiteral("DELETE FROM LISTFOR WHERE COD_ART = 1"));
    // The price has 0 in COD_ALT, so it belongs to no purchase row and must be found by the
    // article.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE) VALUES (1, 1, '', 0, "
        "0, 12.5)"));
    auto *form = new TLFornitori(nullptr);
    form->CodArtIniziale = 1;
    ShowActive(form);
    // The purchase list is empty and has no current row to follow, yet the sale price is still
    // there.
    EXPECT_TRUE(form->Table2->IsEmpty());
    ASSERT_EQ(form->Table3->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(form->Table3->FieldByName(QStringLiteral("PREZZOIE")).AsFloat(), 12.5);
    form->close();
}

} // namespace
