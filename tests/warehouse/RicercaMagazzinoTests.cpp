// "Ricerca Magazzino": the filters of both modes, what counts as a selection, movements with
// several matching batch rows, typed quotes and wildcards, and the window driven by a user.

#include "support/Archivio.h"
#include "support/LayoutCheck.h"
#include "support/Pdf.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RicercaMagazzino.h"
#include "warehouse/Warehouse.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::FiltriMagazzino;

// Shared records for the searches below: three documents, six movements and three batch rows,
// registered before each test. The expected lists quote SERIEMAG numbers from here, so changing a
// record shifts results in several tests. Movements 1 to 4 hang on document 11, 5 on document 12
// and 6 on document 13.
class RicercaMagazzinoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the records below go into the archive it
        // prepares.
        ArchivioTest::SetUp();
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1});
        // The one supplier document, in dollars and dated a month after document 11, so that the
        // subject, period and currency cases can tell movement 5 from the sales.
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .numDoc = 2,
                     .data = QDate(2026, 4, 1),
                     .divisa = QStringLiteral("USD")});
        Registra(
            Doc{.protocollo = 3, .serieprima = 13, .codSub = 11, .numDoc = 3, .data = QDate(2026, 5, 1)});
        Registra(Mov{.seriemag = 1, .serieprima = 11, .colli = 2, .unitario = 50});
        // The percent sign is part of the stored text: the free-text case looks for "50%" and the
        // window tests for "Dado", and both must find only this movement.
        Registra(Mov{
            .seriemag = 2, .serieprima = 11, .codArt = 101, .rigoLibero = QStringLiteral("Dado 50% sconto")});
        // Articles 102 and 103 carry movements 3 and 4, which no expected list contains: they are
        // there to prove that excluded and expense departments stay out, even when their customer
        // or period matches.
        Registra(Mov{.seriemag = 3, .serieprima = 11, .codArt = 102});
        Registra(Mov{.seriemag = 4, .serieprima = 11, .codArt = 103});
        Registra(Mov{.seriemag = 5,
                     .serieprima = 12,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 10,
                     .unitario = 5,
                     .divisa = QStringLiteral("USD")});
        // A transfer, found only when escludiTrasferimenti is switched off.
        Registra(Mov{.seriemag = 6, .serieprima = 13, .idMag = QStringLiteral("TRA")});
        // Two batch rows on one movement: a search or sum that took one line per batch row would
        // show movement 1 twice. The quote inside x'y tests that typed quotes reach the query
        // intact.
        Dettaglio(1, QStringLiteral("LOT1A"), QStringLiteral("x'y"), 1);
        Dettaglio(1, QStringLiteral("LOT1B"), QStringLiteral("x'y"), 1);
        Dettaglio(5, QStringLiteral("LOT2"), QStringLiteral("100%_pure"), 10);
    }
    // What one search gave: the keys found, sorted, and whether the filters counted as a
    // selection.
    struct Esito {
        QList<int> righe; // SERIEMAG in detail mode, COD_ART in summary mode
        bool selezione = false;
    };
    // Runs a search without the window. Prepara sets up the query for the mode and reports the
    // selection, Apri then opens it, and the keys are read from whichever of the two queries
    // belongs to the mode.
    Esito Cerca(const FiltriMagazzino &filtri)
    {
        db::Query analitica(m_dati->Database2), sintetica(m_dati->Database2);
        warehouse::ElencoMovimenti elenco(*m_dati, analitica, sintetica);
        Esito esito;
        esito.selezione = elenco.Prepara(filtri);
        elenco.Apri();
        db::Query &q = filtri.sintetica ? sintetica : analitica;
        for (q.First(); !q.Eof(); q.Next())
            esito.righe << q.FieldByName(filtri.sintetica ? QStringLiteral("COD_ART")
                                                          : QStringLiteral("SERIEMAG"))
                               .AsInteger();
        // Sorted so that the tests compare which rows were found and do not depend on the order of
        // the list.
        std::sort(esito.righe.begin(), esito.righe.end());
        return esito;
    }
};

TEST_F(RicercaMagazzinoTest, DetailFiltersAndWhatCountsAsASelection)
{
    using F = FiltriMagazzino;
    // Starts from default filters and changes just what the case names, so that any difference
    // from the first case comes from that change.
    auto con = [](auto set) {
        F f;
        set(f);
        return f;
    };
    // The selection flag is checked apart from the rows, because the two can differ: "department"
    // finds the same 1, 2, 5 as no filter at all, yet counts as a selection, while "causale alone"
    // narrows the list to 5 and does not.
    const struct {
        const char *caso;
        F filtri;
        QList<int> righe;
        bool selezione;
    } casi[] = {
        {"nothing: excluded and expense departments and transfers left out", F{}, {1, 2, 5}, false},
        {"transfers too", con([](F &f) { f.escludiTrasferimenti = false; }), {1, 2, 5, 6}, false},
        {"causale alone", con([](F &f) { f.causale = QStringLiteral("ACQ"); }), {5}, false},
        {"article", con([](F &f) { f.codArt = 100; }), {1, 5}, true},
        {"batch prefix, two matching rows",
         con([](F &f) { f.dettaglio = QStringLiteral("LOT1"); }),
         {1},
         true},
        {"batch prefix", con([](F &f) { f.dettaglio = QStringLiteral("LOT"); }), {1, 5}, true},
        {"quote in a reference", con([](F &f) { f.riferimento = QStringLiteral("'"); }), {1}, true},
        {"wildcards stay wildcards", con([](F &f) { f.riferimento = QStringLiteral("0%_p"); }), {5}, true},
        {"suppliers", con([](F &f) { f.soggetto = QStringLiteral("Fornitori"); }), {5}, true},
        {"one customer",
         con([](F &f) {
             // Subject and partner code are set together, since a code has meaning only within its
             // archive: 10 is a customer here, while the supplier is 20. Movements 3 and 4 belong
             // to the same customer and are still left out by their departments.
             f.soggetto = QStringLiteral("Clienti");
             f.partner = 10;
         }),
         {1, 2},
         true},
        {"department", con([](F &f) { f.reparto = 1; }), {1, 2, 5}, true},
        {"period",
         con([](F &f) {
             // Document 11 is dated 2 March 2026 and falls inside the month; document 12, of 1
             // April, is one day past its end, so movement 5 drops out.
             f.periodo = true;
             f.dal = QDate(2026, 3, 1);
             f.al = QDate(2026, 3, 31);
         }),
         {1, 2},
         true},
        {"free text", con([](F &f) { f.descrizione = QStringLiteral("50%"); }), {2}, true},
    };
    for (const auto &caso : casi) {
        const Esito esito = Cerca(caso.filtri);
        // The case name is added to the message, as a failure inside the loop would not tell which
        // row of the table it came from.
        EXPECT_EQ(esito.righe, caso.righe) << caso.caso;
        EXPECT_EQ(esito.selezione, caso.selezione) << caso.caso;
    }
}

TEST_F(RicercaMagazzinoTest, SummaryAddsEachMovementOnceAndCountsTheCausale)
{
    // Both queries are handed over although only the summary one is read here: the list object
    // takes the pair and the mode picks between them.
    db::Query analitica(m_dati->Database2), sintetica(m_dati->Database2);
    warehouse::ElencoMovimenti elenco(*m_dati, analitica, sintetica);
    FiltriMagazzino f;
    f.sintetica = true;
    f.codArt = 100;
    ASSERT_TRUE(elenco.Prepara(f));
    elenco.Apri();
    // Article 100 has movements 1 and 5, and the summary folds them into a single row.
    ASSERT_EQ(sintetica.RecordCount(), 1);
    // Movement 5 loads 10 and movement 1 unloads 2, making a count of 2 movements. Repeating
    // movement 1 for its two batch rows would give 4 unloaded and a count of 3.
    EXPECT_DOUBLE_EQ(sintetica.FieldByName(QStringLiteral("Car")).AsFloat(), 10);
    EXPECT_DOUBLE_EQ(sintetica.FieldByName(QStringLiteral("Sca")).AsFloat(), 2);
    EXPECT_EQ(sintetica.FieldByName(QStringLiteral("COUNT")).AsInteger(), 2);
    // Sales -100 euro, purchases 50 dollars at 0.8.
    EXPECT_DOUBLE_EQ(sintetica.FieldByName(QStringLiteral("IMPORTO")).AsFloat(), -60);

    // LOT1 matches both LOT1A and LOT1B, the case where a plain join would double movement 1: the
    // count must stay 1 and the unloaded quantity 2. The same list object is prepared again, so
    // the second search must replace the first.
    f.dettaglio = QStringLiteral("LOT1");
    elenco.Prepara(f);
    elenco.Apri();
    EXPECT_EQ(sintetica.FieldByName(QStringLiteral("COUNT")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(sintetica.FieldByName(QStringLiteral("Sca")).AsFloat(), 2);
    // With the purchase filtered out nothing was loaded, and the column is null rather than zero.
    EXPECT_TRUE(sintetica.FieldByName(QStringLiteral("Car")).IsNull());

    // A fresh filter, so that article and batch from the searches above do not carry over.
    FiltriMagazzino causale;
    causale.sintetica = true;
    causale.causale = QStringLiteral("VEN");
    // In summary mode a causale by itself is a selection, unlike in detail mode, where the table
    // above expects false for it. The two rows are articles 100 and 101, from movements 1 and 2.
    EXPECT_TRUE(elenco.Prepara(causale));
    elenco.Apri();
    EXPECT_EQ(sintetica.RecordCount(), 2);
}

TEST_F(RicercaMagazzinoTest, UserSearchesByTextAndOpensTheMovementsDocument)
{
    auto *form = new TRMagazzino(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Kept from before the first search, to check later that opening the list changes the window's
    // height.
    const int altezza = form->height();
    // Nothing chosen: the question, and No leaves the list closed.
    {
        // The script must exist before the click, because the question is modal and the click does
        // not return until it is answered.
        ui::DialogScript script;
        script.Answer(ui::mrNo);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral(
                      "Non è stata fatta alcuna selezione. Si è sicuri di voler continuare?")});
        EXPECT_FALSE(form->Query1->Active());
    }
    // The free text counts as a selection, so this click is expected to search straight away, with
    // no question and no script.
    form->Schede->setCurrentIndex(1);
    QTest::keyClicks(form->Edit4, QStringLiteral("Dado"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_TRUE(form->DBGrid1->isVisible());
    EXPECT_NE(form->height(), altezza);
    // The list stands over most of the screen: many movements in view, not one.
    form->layout()->activate();
    // Room for ten rows of default height, measured on the viewport so that the header does not
    // count.
    EXPECT_GE(form->DBGrid1->viewport()->height(),
              10 * form->DBGrid1->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Nominativo")).AsString(),
              QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("ID_ART")).AsString(), QStringLiteral("A101"));
    // Captions are read from the model in column order, so a column moved, added or renamed breaks
    // the comparison.
    QStringList titoli;
    for (int c = 0; c < form->DBGrid1->model()->columnCount(); ++c)
        titoli << form->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titoli,
              (QStringList{QStringLiteral("Data"), QStringLiteral("Causale"), QStringLiteral("Carico"),
                           QStringLiteral("Scarico"), QStringLiteral("Prodotto"),
                           QStringLiteral("Descrizione Movimento"), QStringLiteral("Ragione Sociale"),
                           QStringLiteral("Valore"), QStringLiteral("Magazzino")}));
    // Movement 2 is a sale of one piece: it fills the unloaded column and leaves the loaded one
    // null.
    EXPECT_DOUBLE_EQ(form->Query1->FieldByName(QStringLiteral("Sca")).AsFloat(), 1);
    EXPECT_TRUE(form->Query1->FieldByName(QStringLiteral("Car")).IsNull());

    // A forwarded document is refused to a profile locked for transmissions.
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T' WHERE SERIEPRIMA = 11"));
    // The open query still holds the row as it was before the update, so it is reopened to read
    // the new INOLTRATO.
    form->Query1->Close();
    form->Query1->Open();
    // The session is shared by the whole program, so the lock is taken off again below; left on,
    // it would refuse the second attempt too.
    app::CurrentSession().flags.bloccoTx = true;
    {
        ui::DialogScript script;
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Non si dispone delle necessarie autorizzazioni per "
                                             "effettuare questa operazione.")});
        // The message alone is not enough: no document window may have been created under the form
        // either.
        EXPECT_TRUE(form->findChildren<TFDocumenti *>().isEmpty());
    }
    app::CurrentSession().flags.bloccoTx = false;
    {
        ui::DialogScript script;
        QTest::keyClick(form->DBGrid1, Qt::Key_Return);
        // The document opened is looked up among the form's children. It must be number 11, the
        // one movement 2 belongs to, and not the movement's own number.
        const auto documenti = form->findChildren<TFDocumenti *>();
        ASSERT_EQ(documenti.size(), 1);
        EXPECT_EQ(documenti.first()->SerieprimaDocumento, 11);
    }
    // Delete in "Articolo" forgets the article and hides "Dettaglio"; "Riferimento" stays.
    form->Schede->setCurrentIndex(0);
    // Article and both fields are set by hand, so that the key press has something to clear,
    // something to hide and something to leave alone.
    form->CodArt = 100;
    form->Edit1->setText(QStringLiteral("Vite"));
    form->Edit2->setVisible(true);
    form->Edit3->setVisible(true);
    form->Edit3->setText(QStringLiteral("x"));
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Delete);
    EXPECT_EQ(form->CodArt, 0);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    // isHidden tells whether the field itself was hidden, whereas isVisible would also depend on
    // the windows and pages around it.
    EXPECT_TRUE(form->Edit2->isHidden());
    EXPECT_FALSE(form->Edit3->isHidden());
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("x"));
    form->Schede->setCurrentIndex(1);
    // Delete in a look-up empties it.
    form->DBLookupComboBox3->SetKeyValue(1);
    form->DBLookupComboBox3->setFocus();
    QTest::keyClick(form->DBLookupComboBox3, Qt::Key_Delete);
    EXPECT_EQ(form->DBLookupComboBox3->KeyValue().toInt(), 0);
}

// "Ragione Sociale" is a code field over the customers, or over the suppliers once "Soggetto" says
// so: a name typed narrows the movements to its partner, a code of the other archive is refused.
TEST_F(RicercaMagazzinoTest, PartnerIsTypedInTheArchiveOfTheSubjectChosen)
{
    auto *form = new TRMagazzino(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Typing goes to the edit inside the look-up box; the key and the name are then read from the
    // box, which resolves the text on Return.
    QLineEdit *nome = form->DBLookupComboBox1->CodeEdit();
    nome->setFocus();
    QTest::keyClicks(nome, QStringLiteral("Bia"));
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->Text(), QStringLiteral("Bianchi Mario"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    QList<int> righe;
    for (form->Query1->First(); !form->Query1->Eof(); form->Query1->Next()) {
        righe << form->Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
        EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Nominativo")).AsString(),
                  QStringLiteral("Bianchi Mario"));
    }
    std::sort(righe.begin(), righe.end());
    // The same movements as the "one customer" case, this time reached through the window.
    EXPECT_EQ(righe, (QList<int>{1, 2}));

    // "Fornitori" empties the name and closes the list.
    form->ComboBox1->setFocus();
    // The choice is moved with the keyboard so that the window reacts as it does for a user. The
    // loop relies on "Fornitori" being the current entry or one further down.
    while (form->ComboBox1->currentText() != QLatin1String("Fornitori"))
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    // The chosen partner is a customer, so its key cannot be kept once the archive changes, and
    // the rows on show would no longer match the filters.
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 0);
    EXPECT_TRUE(nome->text().isEmpty());
    EXPECT_FALSE(form->Query1->Active());
    nome->setFocus();
    {
        ui::DialogScript script;
        // 10 was the customer just chosen, so it exists, but not among the suppliers.
        QTest::keyClicks(nome, QStringLiteral("10"));
        QTest::keyClick(nome, Qt::Key_Return);
        // Joining the texts checks that this message came and that no other came with it.
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QStringLiteral("Codice non trovato: 10"));
        EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 0);
    }
    // Selects what is left in the field so that typing replaces it; after a leftover 10 the new
    // code would read 1020.
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("20"));
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->Text(), QStringLiteral("Verdi Srl"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->Query1->RecordCount(), 1);
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger(), 5);
    EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("Nominativo")).AsString(),
              QStringLiteral("Verdi Srl"));

    // Emptying the name closes the list again.
    nome->selectAll();
    // Clearing the text is followed by Return, the same key that confirms a typed name.
    QTest::keyClick(nome, Qt::Key_Backspace);
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox1->KeyValue().toInt(), 0);
    EXPECT_FALSE(form->Query1->Active());
    // The form was created without a parent, so the test has to delete it.
    delete form;
}

// The text of a report's pages, exported to PDF, one trimmed line each.
QString Stampato(int codice, QObject *owner)
{
    // The owner is the search window, from which the report takes its list and its period.
    app::ReportContext context;
    context.owner = owner;
    const app::ReportJob job = app::OpenReport(codice, context);
    // An empty text makes the caller's checks fail with a message, where using the null report
    // would crash the run.
    if (job.report == nullptr) return {};
    return TestoStampato(rep::Prepare(*job.report));
}

TEST_F(RicercaMagazzinoTest, ReportsPrintTheListOfTheirSearchWindow)
{
    // Set before printing, as the expected texts have amounts written like 2,00 and -100,00.
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    // Reports 77 (detail) and 87 (summary) are opened by number, so they have to be registered
    // first.
    warehouse::RegisterWarehouseReports();
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi"));
    // Under a movement, the line's own text and the partner's second name.
    Exec(QStringLiteral("UPDATE MAGAZZINO SET RIGOLIBERO = 'Vite testa svasata' WHERE SERIEMAG = 1"));
    // The product code printed is a 13-digit EAN.
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (9, 100, "
                        "'8001234567890', 'EAN')"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CODICEPRODOTTO = 9 WHERE SERIEMAG = 1"));
    auto *form = new TRMagazzino(nullptr);
    // The window is driven without being shown: the article is set directly, and because it counts
    // as a selection the search asks nothing.
    form->CodArt = 100;
    form->Button1Click();
    const QString analitico = Stampato(77, form);
    // The line break in the third text also checks that the movement's own text comes directly
    // under it. The purchase is worth 10 x 5 dollars at 0.8, so 40,00, and with the sale of
    // -100,00 the total is -60,00.
    for (const char *atteso : {"Ferramenta Rossi", "Movimentazione Magazzino Analitica",
                               "02/03/2026 8001234567890 Fattura Vendita Bianchi Mario 2,00 -100,00 Sede\n"
                               "Vite testa svasata Ferramenta",
                               "Acquisto Verdi Srl 10,00 40,00", "Totali periodo 10,00 2,00 -60,00"})
        EXPECT_TRUE(analitico.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                   << analitico.toStdString();

    // "Dettaglio" has not been made visible yet, and batch rows are printed only when it is.
    EXPECT_FALSE(analitico.contains(QStringLiteral("LOT1A")));
    // The period the two date fields hold, also when every movement was searched; a field left
    // empty prints nothing, never its mask's separators.
    const struct {
        const char *dal, *al, *riga;
    } periodi[] = {
        {"01/03/2026", "31/03/2026", "Dal 01/03/2026 al 31/03/2026"},
        {"", "31/03/2026", "Dal  al 31/03/2026"},
        {"", "", "Dal  al "},
    };
    for (const auto &periodo : periodi) {
        // Only the fields change and no new search is run: the printed period follows the fields,
        // not the filters of the last search.
        form->MaskEdit1->setText(QString::fromLatin1(periodo.dal));
        form->MaskEdit2->setText(QString::fromLatin1(periodo.al));
        app::ReportContext context;
        context.owner = form;
        const app::ReportJob job = app::OpenReport(77, context);
        ASSERT_NE(job.report, nullptr);
        // Taken from the drawn texts and not through Stampato, which trims its lines: the blank at
        // the end of "Dal  al " is part of what is checked.
        QStringList righe;
        for (const rep::DrawOp &op : rep::Prepare(*job.report).pages.front().ops)
            if (op.kind == rep::OpKind::Text && op.text.startsWith(QLatin1String("Dal"))) righe << op.text;
        EXPECT_EQ(righe, QStringList{QString::fromLatin1(periodo.riga)});
    }
    // With "Dettaglio" shown, each movement's batch rows follow it.
    form->show();
    form->Edit2->setVisible(true);
    ASSERT_FALSE(form->Edit2->isHidden());
    const QString dettagli = Stampato(77, form);
    for (const char *atteso :
         {"Descrizione", "/ Dettaglio", "LOT1A x'y 1,00", "LOT1B x'y 1,00", "LOT2 100%_pure 10,00"})
        EXPECT_TRUE(dettagli.contains(QString::fromUtf8(atteso))) << atteso << "\n" << dettagli.toStdString();
    // A batch row's quantity stands in its movement's column: the purchase's under "Carico", the
    // sale's under "Scarico"; the two-line caption keeps clear of "Causale".
    {
        app::ReportContext context;
        context.owner = form;
        const app::ReportJob job = app::OpenReport(77, context);
        ASSERT_NE(job.report, nullptr);
        // Kept in a variable for the whole block, because the pointers found below point into its
        // pages.
        const rep::PreparedReport pagine = rep::Prepare(*job.report);
        EXPECT_EQ(LayoutFaults(pagine), QStringList());
        const std::vector<rep::DrawOp> &ops = pagine.pages.front().ops;
        // First text on the page that equals the one sought, or null if there is none.
        const auto testo = [&](const QString &cercato) -> const rep::DrawOp * {
            for (const rep::DrawOp &op : ops)
                if (op.kind == rep::OpKind::Text && op.text == cercato) return &op;
            return nullptr;
        };
        // A quantity cannot be found by its text alone: 1,00 stands on both the LOT1A and LOT1B
        // rows, and 10,00 also on the purchase itself. It is therefore sought at the height of its
        // batch, within half a unit.
        const auto quantitaDi = [&](const QString &lotto, const QString &quantita) -> const rep::DrawOp * {
            const rep::DrawOp *riga = testo(lotto);
            if (riga == nullptr) return nullptr;
            for (const rep::DrawOp &op : ops)
                if (op.kind == rep::OpKind::Text && op.text == quantita && std::abs(op.y - riga->y) < 0.5)
                    return &op;
            return nullptr;
        };
        const rep::DrawOp *carico = testo(QStringLiteral("Carico"));
        const rep::DrawOp *scarico = testo(QStringLiteral("Scarico"));
        const rep::DrawOp *acquisto = quantitaDi(QStringLiteral("LOT2"), QStringLiteral("10,00"));
        const rep::DrawOp *vendita = quantitaDi(QStringLiteral("LOT1A"), QStringLiteral("1,00"));
        // Stops here if a text is missing, before the pointers are used.
        ASSERT_TRUE(carico && scarico && acquisto && vendita);
        // Right edges are compared, x plus width, because figures of different length line up on
        // the right and begin at different points.
        EXPECT_NEAR(acquisto->x + acquisto->w, carico->x + carico->w, 0.1);
        EXPECT_NEAR(vendita->x + vendita->w, scarico->x + scarico->w, 0.1);
    }

    // Switching the mode is followed by a new search, so that the summary query is filled before
    // report 87 reads it.
    form->Sintetica->setChecked(true);
    form->Button1Click();
    const QString sintetico = Stampato(87, form);
    // The 2 after the name is the number of movements, followed by loaded, unloaded and value: the
    // figures of the summary test.
    for (const char *atteso :
         {"Movimentazione Magazzino Sintetica", "A100 Vite 2 10,00 2,00 -60,00", "Totale periodo"})
        EXPECT_TRUE(sintetico.contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                   << sintetico.toStdString();

    // Nothing found: nothing printed.
    form->Analitica->setChecked(true);
    // No movement has article 999, yet the code still counts as a selection, so the search runs
    // without a question and finds nothing.
    form->CodArt = 999;
    form->Button1Click();
    const app::ReportJob vuoto = [&] {
        app::ReportContext context;
        context.owner = form;
        return app::OpenReport(77, context);
    }();
    // Either outcome will do: no report at all, or a report that prepares to zero pages.
    if (vuoto.report != nullptr) {
        EXPECT_EQ(rep::Prepare(*vuoto.report).PageCount(), 0);
    }
}

// "&Stampa" as the user prints: the print manager set to a PDF file, and the file's text.
TEST_F(RicercaMagazzinoTest, StampaPrintsTheShownListThroughThePrintManager)
{
    app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
    warehouse::RegisterWarehouseReports();
    auto *form = new TRMagazzino(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->Schede->setCurrentIndex(1);
    // Narrows the list to movement 2, whose customer is looked for in the printed file at the end.
    QTest::keyClicks(form->Edit4, QStringLiteral("Dado"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->Query1->RecordCount(), 1);

    // The folder and the PDF in it are removed when this object goes out of scope, so the file has
    // to be read within the test.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("movimenti.pdf"));
    // File name and dialog handler are both lined up before the click, since "Stampa" opens modal
    // windows and returns only once they are closed.
    ui::DialogScript script;
    script.Type(pdf); // the PDF file's name
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>(StampaSuPdf);
    QTest::mouseClick(form->Stampa, Qt::LeftButton);
    // Nothing pending means the print manager really appeared and was handled; without this check
    // a click that opened nothing would only show up as a missing text.
    EXPECT_EQ(driver.Pending(), 0);
    // Runs of blanks and line breaks become single spaces, so a title or name broken differently
    // in the PDF is still found.
    const QString testo = TestoPdf(pdf).simplified();
    EXPECT_TRUE(testo.contains(QStringLiteral("Movimentazione Magazzino Analitica"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Bianchi Mario"))) << testo.toStdString();
    delete form;
}

} // namespace
} // namespace test
