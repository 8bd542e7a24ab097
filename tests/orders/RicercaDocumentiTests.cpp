// "Ricerca Documenti": the filters and totals of the search, deleting and merging documents, the
// window driven as a user drives it, and its opening from a partner form.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "app/Aperture.h"
#include "app/Esportazioni.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "documents/Documenti.h"
#include "documents/Riferimenti.h"
#include "orders/Collegamenti.h"
#include "orders/Icone.h"
#include "orders/Orders.h"
#include "orders/RicDocFat.h"
#include "orders/RicercaDocumenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/RepDocFat.h"
#include "printing/ReportCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

// Runs the search both without a window, through ElencoDocumenti, and through the TRicDoc form.
// The four documents differ in customer, kind, series, currency, date and channel, so that one
// filter can tell them apart: 11, 12 and 13 belong to customers and 14 to supplier 20. Many
// expected counts and totals below rest on these rows, so a change here moves them too.
class RicercaDocumentiTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Document 13 uses this reserved model, while document 12 uses XX, which gets no row here.
        // That is what separates the "only models" and "no stock handling" filters.
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, RISERVATO) VALUES ('RS', 'Riservato', 'S')"));
        Registra(Doc{.protocollo = 1, .serieprima = 11, .numDoc = 1, .totale = 1234.50});
        Registra(Doc{.protocollo = 2,
                     .serieprima = 12,
                     .codSub = 11,
                     .documento = QStringLiteral("XX"),
                     .numDoc = 2,
                     .serie = QStringLiteral("B"),
                     .data = QDate(2026, 4, 10),
                     .totale = 200,
                     .divisa = QStringLiteral("USD")});
        Registra(Doc{.protocollo = 3,
                     .serieprima = 13,
                     .tipoDoc = QStringLiteral("Documento Trasporto"),
                     .documento = QStringLiteral("RS"),
                     .numDoc = 3,
                     .data = QDate(2026, 5, 1),
                     .totale = 50,
                     .internet = QStringLiteral("S")});
        Registra(Doc{.protocollo = 4,
                     .serieprima = 14,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .numDoc = 1,
                     .data = QDate(2026, 3, 5),
                     .totale = 300});
        // One line goes to document 11 and two to document 13, while 12 and 14 have none. The
        // merge and delete counts start from these three lines.
        Registra(Mov{.seriemag = 1, .serieprima = 11, .colli = 2, .unitario = 50});
        Registra(Mov{.seriemag = 2, .serieprima = 13, .codArt = 101, .magazzino = 2});
        Registra(Mov{.seriemag = 3, .serieprima = 13, .codArt = 100, .magazzino = 2});
        // The row of RS was put in by plain SQL, so the data module's own dataset has to be read
        // again to see it.
        m_dati->Modelli->Refresh();
    }
    void TearDown() override
    {
        // The hook is shared by the whole program and RegisterOrdersForms fills it. It is emptied
        // so that a test does not find the one set by an earlier test.
        app::Aperture::DocumentiSoggetto = {};
        ArchivioTest::TearDown();
    }
    // Numbers and series of the rows found, in list order.
    static QStringList Numeri(db::Query &lista)
    {
        // Each entry is the number joined to its series, such as "1A". The walk leaves the query
        // past its last row, so a caller that needs a current document must move to the first one
        // again.
        QStringList numeri;
        for (lista.First(); !lista.Eof(); lista.Next())
            numeri << lista.FieldByName(QStringLiteral("Numero")).AsString();
        return numeri;
    }
    QStringList Cerca(const orders::FiltriDocumenti &filtri)
    {
        // Each call has its own three queries for the list, the total and the lines, so no filter
        // is left over from the search before. The rows are returned as text because the queries
        // end with the call.
        db::Query lista(m_dati->Database2), totale(m_dati->Database2), righe(m_dati->Database2);
        orders::ElencoDocumenti elenco(*m_dati, lista, totale, righe);
        elenco.divisa = QStringLiteral("EUR");
        elenco.Cerca(filtri);
        return Numeri(lista);
    }
    // A document as the search lists it now.
    orders::DocumentoElencato Elencato(int serieprima)
    {
        // Merging takes the documents as they were listed, so this reads the row afresh and
        // returns it as a value. The empty filter lists customers only: supplier document 14 would
        // not be found here.
        db::Query lista(m_dati->Database2), totale(m_dati->Database2), righe(m_dati->Database2);
        orders::ElencoDocumenti elenco(*m_dati, lista, totale, righe);
        elenco.Cerca(orders::FiltriDocumenti{});
        EXPECT_TRUE(lista.Locate(QStringLiteral("SERIEPRIMA"), serieprima)) << serieprima;
        return orders::Elencato(lista);
    }
};

TEST_F(RicercaDocumentiTest, TypedAmountsAndNumbers)
{
    // The point groups thousands and the comma marks decimals. Text that is no amount gives no
    // value at all, so it is not mistaken for an amount of zero, whereas a whole number falls back
    // to 0 and ignores the spaces around it.
    EXPECT_EQ(orders::LeggiImporto(QStringLiteral("1.234,50")), 1234.50);
    EXPECT_EQ(orders::LeggiImporto(QStringLiteral("12")), 12.0);
    EXPECT_EQ(orders::LeggiImporto(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(orders::LeggiIntero(QStringLiteral("abc")), 0);
    EXPECT_EQ(orders::LeggiIntero(QStringLiteral(" 7 ")), 7);
}

TEST_F(RicercaDocumentiTest, FiltersFindTheirDocumentsAndTypedTextStaysData)
{
    using F = orders::FiltriDocumenti;
    // Starts from the default filter and changes only what the case sets, so a wrong result points
    // to that one field.
    auto con = [](auto set) {
        F f;
        set(f);
        return f;
    };
    // An empty list of numbers means that nothing may be found: a number that is not numeric finds
    // no document instead of being ignored. Warehouse 2 lists 3A once although two of its lines
    // are there. In the last two cases the quotes must be looked for as typed; pasted into the
    // statement, the first would turn the condition into one that is true for every row.
    const struct {
        const char *caso;
        F filtri;
        QStringList numeri;
    } casi[] = {
        {"customers", F{}, {"1A", "2B", "3A"}},
        {"suppliers", con([](F &f) { f.soggetto = QStringLiteral("Fornitori"); }), {"1A"}},
        {"one customer", con([](F &f) { f.codice = 10; }), {"1A", "3A"}},
        {"kind", con([](F &f) { f.tipoDoc = QStringLiteral("Fattura"); }), {"1A", "2B"}},
        {"number", con([](F &f) { f.numero = QStringLiteral("2"); }), {"2B"}},
        {"number not numeric", con([](F &f) { f.numero = QStringLiteral("abc"); }), {}},
        {"amount", con([](F &f) { f.importo = QStringLiteral("1.234,50"); }), {"1A"}},
        {"series", con([](F &f) { f.serie = QStringLiteral("B"); }), {"2B"}},
        {"warehouse", con([](F &f) { f.magazzino = QStringLiteral("2"); }), {"3A"}},
        {"period",
         con([](F &f) {
             // The dates count only with periodo set. 2 March and 10 April fall inside, 1 May
             // outside, so 3A drops out.
             f.periodo = true;
             f.dal = QDate(2026, 3, 1);
             f.al = QDate(2026, 4, 30);
         }),
         {"1A", "2B"}},
        {"internet", con([](F &f) { f.canale = QStringLiteral("Internet"); }), {"3A"}},
        {"traditional", con([](F &f) { f.canale = QStringLiteral("Tradizionale"); }), {"1A", "2B"}},
        {"only models", con([](F &f) { f.soloModelli = true; }), {"1A", "3A"}},
        {"no stock handling", con([](F &f) { f.bloccoMag = true; }), {"1A"}},
        {"quote in kind", con([](F &f) { f.tipoDoc = QStringLiteral("Fattura' OR ''='"); }), {}},
        {"quote in series", con([](F &f) { f.serie = QStringLiteral("'"); }), {}},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(Cerca(caso.filtri), caso.numeri) << caso.caso;
}

TEST_F(RicercaDocumentiTest, SelectionTotalIsInTheDisplayCurrencyAndByKind)
{
    // The queries are kept here, and not left to Cerca, because the total and the rows are read
    // again after the display currency changes.
    db::Query lista(m_dati->Database2), totale(m_dati->Database2), righe(m_dati->Database2);
    orders::ElencoDocumenti elenco(*m_dati, lista, totale, righe);
    elenco.divisa = QStringLiteral("EUR");
    elenco.Cerca(orders::FiltriDocumenti{});
    // 1234.50 + 200 dollars at 0.8 + 50.
    EXPECT_EQ(elenco.TotaleSelezione(), QStringLiteral("1.444,50"));
    // Without the transport document of 50 the total is 1234.50 + 160 = 1394.50.
    orders::FiltriDocumenti fatture;
    fatture.tipoDoc = QStringLiteral("Fattura");
    elenco.Cerca(fatture);
    EXPECT_EQ(elenco.TotaleSelezione(), QStringLiteral("1.394,50"));
    // The total follows the currency with no new search: 1394.50 / 0.8 = 1743.125, shown rounded
    // as 1.743,13.
    elenco.divisa = QStringLiteral("USD");
    EXPECT_EQ(elenco.TotaleSelezione(), QStringLiteral("1.743,13"));
    // The amounts of the rows follow the display currency too.
    lista.Close();
    // The rows already read keep the amounts of the old currency until the query is opened again.
    // For the first, 1234.50 / 0.8 = 1543.125, rounded to 1543.13.
    lista.Open();
    EXPECT_DOUBLE_EQ(lista.FieldByName(QStringLiteral("NDare")).AsFloat(), 1543.13);
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Nominativo")).AsString(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Estremi")).AsString(),
              QStringLiteral("Fattura n. 1A del 02/03/2026"));
}

// The list's own columns are narrower than the subject's name and address: a customer whose
// data fill their columns is listed with what fits.
TEST_F(RicercaDocumentiTest, ASubjectWiderThanTheListColumnsIsListedWithWhatFits)
{
    // The name is 14 + 66 = 80 characters long, the address and the city 4 + 46 = 50 each.
    const QString nome = QStringLiteral("Bianchi Mario ") + QString(66, u'n');
    const QString indirizzo = QStringLiteral("Via ") + QString(46, u'i');
    const QString citta = QStringLiteral("San ") + QString(46, u'c');
    Exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = ?, INDIRIZZO = ?, CITTA = ? WHERE COD_CLI = 10"),
         {nome, indirizzo, citta});
    db::Query lista(m_dati->Database2), totale(m_dati->Database2), righe(m_dati->Database2);
    orders::ElencoDocumenti elenco(*m_dati, lista, totale, righe);
    elenco.divisa = QStringLiteral("EUR");
    elenco.Cerca(orders::FiltriDocumenti{});
    // Customer 10 has two documents in the list, so the row is looked up by its key.
    ASSERT_TRUE(lista.Locate(QStringLiteral("SERIEPRIMA"), 11));
    // Of the 80 characters of the name 40 are kept. Address, space and city make 101, cut to 80:
    // the whole address, the space and the first 29 characters of the city.
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Nominativo")).AsString(), nome.left(40));
    EXPECT_EQ(lista.FieldByName(QStringLiteral("Localita")).AsString(),
              QString(indirizzo + QLatin1Char(' ') + citta).left(80));
}

TEST_F(RicercaDocumentiTest, DeleteAndMergeRollBackEverythingOnAFault)
{
    // Makes every deletion from the register fail. Both operations delete a register row, so both
    // break off part way and whatever they did before must be undone.
    Exec(QStringLiteral("CREATE EXCEPTION V2K_TEST_GUASTO 'Guasto di prova'"));
    Exec(QStringLiteral("CREATE TRIGGER V2K_TEST_GUASTO FOR REGISTRO BEFORE DELETE AS BEGIN EXCEPTION "
                        "V2K_TEST_GUASTO; END"));
    // EliminaDocumento wants the GENERALE of the register row besides its protocol, so it is read
    // from the archive and not assumed.
    const int generale = Value(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = 3")).toInt();
    EXPECT_ANY_THROW(orders::EliminaDocumento(*m_dati, 3, generale));
    EXPECT_ANY_THROW(orders::UnisciDocumenti(*m_dati, {Elencato(11), Elencato(13)}));
    // After two failed operations the archive is as SetUp left it: both lines still under 13, four
    // documents and four register rows.
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 13")), 2);
    EXPECT_EQ(Count(QStringLiteral("FATTURE")), 4);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 4);
    Exec(QStringLiteral("DROP TRIGGER V2K_TEST_GUASTO"));

    // With the trigger gone the same merge succeeds. The first document in the list takes the
    // lines, so 11 now has 1 + 2 = 3, and the header and the register row of 13 are gone.
    orders::UnisciDocumenti(*m_dati, {Elencato(11), Elencato(13)});
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 11")), 3);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 13")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = 3")), 0);
    // All three lines were under 11 by now, so deleting it empties the lines table. Protocols 2
    // and 4 remain in the register.
    orders::EliminaDocumento(
        *m_dati, 1, Value(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = 1")).toInt());
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 2);
}

// Delivery notes 15 and 16 invoiced by 11 and 12: the merge keeps both invoiced by the invoice
// that takes the lines, and deleting it gives them back to invoicing.
// The icon columns of the list and of the lines are as wide as one icon, not as a column of text.
TEST_F(RicercaDocumentiTest, IconColumnsAreAsNarrowAsAnIcon)
{
    // The search is run first because the widths are checked on grids that hold data: both queries
    // must be open and the list must have rows.
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    ASSERT_FALSE(form->Query1->IsEmpty());
    ASSERT_TRUE(form->Query2->Active());
    // The icon columns come first in both grids: two in the list and three in the lines, the same
    // column numbers that IconeDocumento and IconeRiga are asked for.
    const struct {
        const char *name;
        ui::DBGrid *grid;
        int icons;
    } grids[] = {{"list", form->DBGrid1, 2}, {"lines", form->DBGrid2, 3}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.name);
        for (int c = 0; c < g.icons; ++c) {
            // A picture is 16 pixels wide, so 16 is the least that shows it whole. Up to 32 leaves
            // room for margins but not for a column of text.
            EXPECT_GE(g.grid->columnWidth(c), 16) << c;
            EXPECT_LE(g.grid->columnWidth(c), 32) << c;
        }
    }
    delete form;
}

TEST_F(RicercaDocumentiTest, UserSearchesByKindOpensDeletesAndMergesFromTheWindow)
{
    // Gives note 15 a reference to invoice 11 and note 16 one to invoice 12 (5 + 6 and 6 + 6).
    // With these two the register holds six rows.
    for (int n : {5, 6})
        Registra(Doc{.protocollo = n,
                     .serieprima = n + 10,
                     .tipoDoc = QStringLiteral("DDT"),
                     .documento = QStringLiteral("DT"),
                     .numDoc = n,
                     .riferimentoFattura = n + 6});
    // Reads both references from the archive as one text, which is "15>11 16>12" before the merge,
    // so a single comparison shows where each note points.
    const auto fatturate = [this] {
        QStringList riferimenti;
        for (int nota : {15, 16})
            riferimenti << QStringLiteral("%1>%2").arg(nota).arg(
                Value(QStringLiteral("SELECT RIFERIMENTOFATTURA FROM FATTURE WHERE SERIEPRIMA = ?"), {nota})
                    .toInt());
        return riferimenti.join(QLatin1Char(' '));
    };
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The open window publishes its list in this shared place, from which the register report
    // takes its rows. The end of the test checks that closing withdraws it.
    EXPECT_EQ(printing::RicercaDocumenti().documenti, form->Query1);
    form->ComboBox2->setFocus();
    QTest::keyClicks(form->ComboBox2, QStringLiteral("Fattura"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(form->Query1->Active());
    EXPECT_EQ(Numeri(*form->Query1), (QStringList{"1A", "2B"}));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("1.394,50"));
    // The lines follow the selected document.
    form->Query1->First();
    // Document 11 has a single line. The move to the first row is needed because Numeri left the
    // list at its end.
    EXPECT_EQ(form->Query2->RecordCount(), 1);

    // Typed text in "Importo" is rewritten on leaving, or emptied when it is no amount.
    form->Edit1->setFocus();
    // The text is rewritten only when the field loses the focus, hence the move to another field
    // before each check.
    QTest::keyClicks(form->Edit1, QStringLiteral("1234,5"));
    form->MaskEdit3->setFocus();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("1.234,50"));
    // A changed filter closes the list, so rows of the old search are not left standing beside the
    // new criteria.
    EXPECT_FALSE(form->Query1->Active());
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    QTest::keyClicks(form->Edit1, QStringLiteral("abc"));
    form->MaskEdit3->setFocus();
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    // With the amount emptied only the kind is left as a filter, so both invoices are listed again
    // for the steps below.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);

    // Enter on the list opens the document.
    {
        ui::DialogScript script;
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_Return);
        // The document window is created as a child of the search, which is how it is found. It is
        // deleted here so that it does not stay open during the merge and the deletion.
        const auto documenti = form->findChildren<TFDocumenti *>();
        ASSERT_EQ(documenti.size(), 1);
        EXPECT_EQ(documenti.first()->SerieprimaDocumento, 11);
        delete documenti.first();
    }
    // One row selected: nothing merged.
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Unisci, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Selezionare almeno due righe per questa operazione.")});
        // Four documents from SetUp and the two delivery notes.
        EXPECT_EQ(Count(QStringLiteral("REGISTRO")), 6);
    }
    // Two rows: the first takes the second's lines.
    form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        ui::DialogScript script;
        QTest::mouseClick(form->Unisci, Qt::LeftButton);
        // Merging goes ahead without a question, unlike deleting.
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 12")), 0);
    // The window reads the list again by itself after the merge.
    EXPECT_EQ(Numeri(*form->Query1), (QStringList{"1A"}));
    // Note 16 pointed to document 12, which no longer exists, so its reference has moved to 11
    // along with the lines.
    EXPECT_EQ(fatturate(), QStringLiteral("15>11 16>11"));
    // Deleting asks first.
    {
        ui::DialogScript script;
        // The answer is queued before the click, because the question is modal and has to be
        // answered while the click is still being handled.
        script.Answer(ui::mrYes);
        QTest::mouseClick(form->Elimina, Qt::LeftButton);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral(
                      "Confermi cancellazione Fattura nr.1 del 02/03/2026 di Bianchi Mario?")});
    }
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = 11")), 0);
    EXPECT_TRUE(form->Query1->IsEmpty());
    // A reference of 0 means not invoiced, so both notes can be invoiced again.
    EXPECT_EQ(fatturate(), QStringLiteral("15>0 16>0"));
    // The window deletes itself after closing, but only when the deferred event is handled. No
    // event loop runs here, so that event is delivered by hand, and the guarded pointer turning
    // null proves the deletion.
    QPointer<TRicDoc> alive(form);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(printing::RicercaDocumenti().documenti, nullptr);
}

// "Unisci" and "Elimina" act on the documents as the list showed them: one deleted, merged or
// changed by another workstation since (a line's quantity lowered), or being changed by one at
// this moment, is refused by name, nothing is merged or deleted, and the list is read again.
TEST_F(RicercaDocumentiTest, MergeAndDeleteFromAStaleListAreRefusedByName)
{
    // A second connection to the same archive plays the other workstation. It has transactions of
    // its own, so its changes can be committed or left open independently of the window's.
    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    // Sums up documents, lines, lines of document 11 and total pieces in one text, beginning as "4
    // fatture, 3 righe, 1 di 11". Comparing it before and after shows whether a refused operation
    // left anything behind.
    const auto stato = [this] {
        return QStringLiteral("%1 fatture, %2 righe, %3 di 11, colli %4")
            .arg(Count(QStringLiteral("FATTURE")))
            .arg(Count(QStringLiteral("MAGAZZINO")))
            .arg(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = 11")))
            .arg(Value(QStringLiteral("SELECT SUM(COLLI) FROM MAGAZZINO")).toDouble());
    };
    orders::FiltriDocumenti fatture;
    fatture.tipoDoc = QStringLiteral("Fattura");
    // The refusal names the document that changed, not the whole selection: this text is for
    // document 12, the next one for document 11.
    const QString nota = QStringLiteral("Il documento Fattura nr. 2 del 10/04/2026 è stato modificato o "
                                        "eliminato da un'altra postazione: aggiornare la lista.");
    const QString fattura = QStringLiteral("Il documento Fattura nr. 1 del 02/03/2026 è stato modificato o "
                                           "eliminato da un'altra postazione: aggiornare la lista.");
    // The cases run on the same archive and committed changes stay for those that follow. The one
    // that removes document 12 must be last, since each case first expects to list both invoices.
    const struct {
        const char *caso;
        const char *altrove; // committed by the other workstation after the list was read
        bool inCorso;        // the other's change is still uncommitted at the merge
        bool elimina;        // "Elimina" on the first row instead of "Unisci" of both
        QString messaggio;
    } casi[] = {
        {"a line's quantity lowered elsewhere", "UPDATE MAGAZZINO SET COLLI = 1 WHERE SERIEMAG = 1", false,
         false, fattura},
        {"changed elsewhere at this moment", "UPDATE FATTURE SET NUMDOC = 2 WHERE SERIEPRIMA = 12", true,
         false, nota},
        {"deleted after a line was moved in elsewhere",
         "UPDATE MAGAZZINO SET SERIEPRIMA = 11 WHERE SERIEMAG = 2", false, true, fattura},
        {"merged or deleted elsewhere", "EXECUTE PROCEDURE ELIMINAPROTOCOLLO 2", false, false, nota},
    };
    for (const auto &c : casi) {
        // Each case opens a new window and searches before the other workstation acts, so the list
        // is out of date by the time the button is pressed.
        auto *form = new TRicDoc(nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->ComboBox2->setFocus();
        QTest::keyClicks(form->ComboBox2, QStringLiteral("Fattura"));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        ASSERT_EQ(Numeri(*form->Query1), (QStringList{"1A", "2B"})) << c.caso;
        altra.StartTransaction();
        altra.ExecSQL(QLatin1String(c.altrove));
        // Left uncommitted in one case, so that the merge meets a document that is being changed
        // at that moment.
        if (!c.inCorso) altra.Commit();
        // Taken after the other workstation's change, so the comparison below covers only what
        // this window does.
        const QString prima = stato();
        ui::DialogScript script;
        if (c.elimina) {
            // The deletion is confirmed, so what stops it is the refusal and not the answer. The
            // question is among the recorded texts too, which is why only the last text is
            // compared below.
            script.Answer(ui::mrYes);
            form->Query1->First();
            QTest::mouseClick(form->Elimina, Qt::LeftButton);
        } else {
            for (int riga : {0, 1})
                form->DBGrid1->selectionModel()->select(form->DBGrid1->model()->index(riga, 0),
                                                        QItemSelectionModel::Select |
                                                            QItemSelectionModel::Rows);
            QTest::mouseClick(form->Unisci, Qt::LeftButton);
        }
        // The open change is dropped only after the attempt, and before the state is read again or
        // the next case starts.
        if (c.inCorso) altra.Rollback();
        ASSERT_FALSE(script.Texts().isEmpty()) << c.caso;
        EXPECT_EQ(script.Texts().last(), c.messaggio) << c.caso;
        EXPECT_EQ(stato(), prima) << c.caso;
        // The window must show as many rows as a new search finds: still two after a changed line,
        // one after document 12 was deleted elsewhere.
        EXPECT_EQ(Numeri(*form->Query1).size(), Cerca(fatture).size())
            << c.caso << ": the list is read again";
        delete form;
    }
}

// "Nominativo" is a code typed in the shown window over the kind of subject chosen: a name's start
// or Alt+Down for the list; a code of the other kind is refused and the search found is kept.
TEST_F(RicercaDocumentiTest, SubjectIsTypedAmongTheKindChosen)
{
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The code box is typed into through its inner edit, as a user would do it.
    QLineEdit *nominativo = form->DBLookupComboBox2->CodeEdit();
    nominativo->setFocus();
    // The start of a name is enough: "Ros" and Enter choose customer 11, whose only document is
    // 2B.
    QTest::keyClicks(nominativo, QStringLiteral("Ros"));
    QTest::keyClick(nominativo, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox2->Text(), QStringLiteral("Rossi Anna"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(Numeri(*form->Query1), QStringList{"2B"});
    form->ComboBox1->setFocus();
    // Changing the kind of subject closes the list and clears the code, because a customer's code
    // has no meaning among the suppliers.
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    ASSERT_EQ(form->ComboBox1->currentText(), QStringLiteral("Fornitori"));
    EXPECT_FALSE(form->Query1->Active());
    EXPECT_EQ(form->DBLookupComboBox2->KeyValue().toInt(), 0);
    nominativo->setFocus();
    QTest::keyClicks(nominativo, QStringLiteral("V"));
    // Alt+Down opens the list narrowed to what was typed: of the suppliers only number 20 begins
    // with V.
    QTest::keyClick(nominativo, Qt::Key_Down, Qt::AltModifier);
    QListWidget *lista = form->DBLookupComboBox2->List();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->count(), 1);
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(form->DBLookupComboBox2->KeyValue().toInt(), 20);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(Numeri(*form->Query1), QStringList{"1A"});
    {
        ui::DialogScript script;
        nominativo->setFocus();
        nominativo->selectAll();
        // 10 is a customer's code and the kind is now suppliers, so it is not found. The box goes
        // back to 20 and the list stays open, as the criteria have not changed.
        QTest::keyClicks(nominativo, QStringLiteral("10"));
        QTest::keyClick(nominativo, Qt::Key_Return);
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Codice non trovato: 10")});
    }
    EXPECT_EQ(form->DBLookupComboBox2->KeyValue().toInt(), 20);
    EXPECT_TRUE(form->Query1->Active());
    delete form;
}

TEST_F(RicercaDocumentiTest, SupplierFormOpensTheSearchOnItsPartner)
{
    // Registering the forms fills the hook through which the partner forms open this search
    // without depending on it directly.
    orders::RegisterOrdersForms();
    ASSERT_TRUE(bool(app::Aperture::DocumentiSoggetto));
    auto *owner = new QWidget;
    app::Aperture::DocumentiSoggetto(owner, QStringLiteral("Fornitori"), 20);
    const auto forms = owner->findChildren<TRicDoc *>();
    ASSERT_EQ(forms.size(), 1);
    // The hook has already run the search: no button is pressed, yet the supplier's only document
    // is listed. The customer's invoice has the same number, 1A, so the name is checked too.
    EXPECT_EQ(Numeri(*forms.first()->Query1), (QStringList{"1A"}));
    EXPECT_EQ(forms.first()->Query1->FieldByName(QStringLiteral("Nominativo")).AsString(),
              QStringLiteral("Verdi Srl"));
}

// "Visualizza solo questa destinazione" only for a customer's document with a destination;
// "Visualizza Dettagli Movimento" only where lots are traced.
TEST_F(RicercaDocumentiTest, DestinationAndMovementDetailItemsFollowTheirRules)
{
    // Both the customer's and the supplier's document get a destination, so the item disabled for
    // the supplier is due to the kind of subject and not to an empty field.
    Exec(QStringLiteral("UPDATE FATTURE SET PUNTOVENDITA = 'S1' WHERE SERIEPRIMA IN (11, 14)"));
    orders::RegisterOrdersForms();
    // Finds a menu item by the text the user reads, or gives null. The cast keeps both returns of
    // one type, which the lambda needs.
    auto voce = [](TRicDoc *form, const char *testo) {
        for (QAction *a : form->findChildren<QAction *>())
            if (a->text() == QString::fromUtf8(testo)) return a;
        return static_cast<QAction *>(nullptr);
    };
    for (const auto &[soggetto, codice, abilitata] :
         {std::tuple{"Fornitori", 20, false}, std::tuple{"Clienti", 10, true}}) {
        auto *owner = new QWidget;
        app::Aperture::DocumentiSoggetto(owner, QString::fromUtf8(soggetto), codice);
        const auto forms = owner->findChildren<TRicDoc *>();
        ASSERT_EQ(forms.size(), 1);
        TRicDoc *form = forms.first();
        ASSERT_FALSE(form->Query1->IsEmpty()) << soggetto;
        // The items are set when the menu is about to open. The signal is sent by hand, so the
        // rules are applied without showing a menu.
        Q_EMIT form->PopupMenu1->aboutToShow();
        QAction *destinazione = voce(form, "Visualizza solo questa destinazione");
        ASSERT_NE(destinazione, nullptr);
        EXPECT_EQ(destinazione->isEnabled(), abilitata) << soggetto;
        QAction *dettagli = voce(form, "Visualizza Dettagli Movimento");
        ASSERT_NE(dettagli, nullptr);
        EXPECT_FALSE(dettagli->isVisible());
        // The owner takes its search window with it, so the next round starts with none open.
        delete owner;
    }
}

TEST_F(RicercaDocumentiTest, LinkedDocumentsBothWays)
{
    // Document 13 is marked as invoiced by 11, the single link that the two windows below read
    // from opposite ends.
    Exec(QStringLiteral("UPDATE FATTURE SET RIFERIMENTOFATTURA = 11 WHERE SERIEPRIMA = 13"));
    auto *owner = new QWidget;
    // With 0 as the last argument the window lists the documents that refer to 11, which is 13.
    auto *riferiti = new TFCollegamenti(owner, 11, 0);
    ASSERT_EQ(riferiti->Query1->RecordCount(), 1);
    EXPECT_EQ(riferiti->Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(), 13);
    // With a reference given it lists the document referred to: seen from 13, invoice 11.
    auto *riferito = new TFCollegamenti(owner, 13, 11);
    ASSERT_EQ(riferito->Query1->RecordCount(), 1);
    EXPECT_EQ(riferito->Query1->FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("Fattura"));
    // The profile's transmission lock applies here too.
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T' WHERE SERIEPRIMA = 11"));
    // The query was opened before the document was marked as transmitted, so it has to be read
    // again for the window to know.
    riferito->Query1->Close();
    riferito->Query1->Open();
    // Both conditions are needed for the refusal: the session's lock and a current document marked
    // T. The message alone would not prove that nothing opened, so the absence of a document
    // window is checked as well.
    app::CurrentSession().flags.bloccoTx = true;
    ui::DialogScript script;
    riferito->show();
    QTest::mouseClick(riferito->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral(
                  "Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.")});
    EXPECT_TRUE(riferito->findChildren<TFDocumenti *>().isEmpty());
}

TEST(IconeDocumenti, StatesOfOrdersCommitmentsAndLines)
{
    using orders::Icona;
    // The models for commitments and orders. The same state is shown differently depending on
    // whether the document's model is one of these two.
    const orders::ModelliOrdine modelli{QStringLiteral("IM"), QStringLiteral("OR")};
    // The pairs that matter: state S with a balance of 5 shows nothing for FT, but a closed
    // envelope and a coin for IM. In column 1 the globe comes from the internet mark and precedes
    // the envelope of a transmitted document. D and N both show as cancelled.
    const struct {
        int colonna;
        const char *documento, *inoltrato, *internet;
        double saldo;
        QList<Icona> icone;
    } documenti[] = {
        {1, "FT", "T", "S", 0, {Icona::Mondo, Icona::BustaChiusa}},
        {0, "FT", "S", "", 5, {}},
        {0, "IM", "S", "", 5, {Icona::BustaChiusa, Icona::Moneta}},
        {0, "OR", "R", "", 0, {Icona::Riproposto}},
        {0, "OR", "C", "", 0, {Icona::BustaAperta}},
        {0, "OR", "D", "", 0, {Icona::Annullato}},
        {0, "OR", "N", "", 0, {Icona::Annullato}},
    };
    for (const auto &d : documenti)
        EXPECT_EQ(orders::IconeDocumento(d.colonna, modelli, QString::fromUtf8(d.documento),
                                         QString::fromUtf8(d.inoltrato), QString::fromUtf8(d.internet),
                                         d.saldo),
                  d.icone)
            << d.documento << ' ' << d.inoltrato;
    // The same line is asked for twice with only the second argument changed: with false, column 0
    // stays empty even for a cancelled line.
    EXPECT_EQ(orders::IconeRiga(0, true, 3, 100, QStringLiteral("N"), QString(), QString()),
              (QList<Icona>{Icona::Posta, Icona::Annullato}));
    EXPECT_EQ(orders::IconeRiga(0, false, 3, 100, QStringLiteral("N"), QString(), QString()), QList<Icona>{});
    // Column 1 shows the notepad when the line has a text, and column 2 the bin on the mark S,
    // which does not need the second argument to be true.
    EXPECT_EQ(orders::IconeRiga(1, true, 0, 100, QString(), QStringLiteral("urgente"), QString()),
              QList<Icona>{Icona::Appunti});
    EXPECT_EQ(orders::IconeRiga(2, false, 0, 100, QString(), QString(), QStringLiteral("S")),
              QList<Icona>{Icona::Cestino});
    // The widths allowed for the icon columns start from this size.
    EXPECT_EQ(orders::Immagine(Icona::Mondo).size(), QSize(16, 16));
}

// An icon cell shows its pictures only: the codes behind them paint nothing, so "0" (the mailbox)
// and "0z" (the mailbox and a code with no picture) paint alike, and differently from no code.
TEST(DelegatoIconeTest, PaintsThePicturesAndNotTheirCodes)
{
    // The third column is left without data: it is the cell with no code that the others are
    // compared with.
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), QStringLiteral("0"));
    model.setData(model.index(0, 1), QStringLiteral("0z"));
    QTableView view;
    view.setModel(&model);
    orders::DelegatoIcone delegato;
    // Paints one cell on a white picture of its own, with the view's font and metrics, so that two
    // cells can be compared pixel by pixel without showing a window.
    auto dipinta = [&](int colonna) {
        QImage immagine(48, 20, QImage::Format_ARGB32);
        immagine.fill(Qt::white);
        QPainter painter(&immagine);
        QStyleOptionViewItem opzioni;
        opzioni.rect = immagine.rect();
        opzioni.widget = &view;
        opzioni.font = view.font();
        opzioni.fontMetrics = view.fontMetrics();
        delegato.paint(&painter, opzioni, model.index(0, colonna));
        return immagine;
    };
    // If the codes were painted as text, the "z" would make these two differ. The second
    // comparison rules out the other way of being equal, a delegate that paints nothing.
    EXPECT_EQ(dipinta(0), dipinta(1));
    EXPECT_NE(dipinta(0), dipinta(2));
}

TEST_F(RicercaDocumentiTest, HintShowsTheTransmissionDateOfAGroupDocument)
{
    // Makes FT the group's document. The date is shown only for such a document, once it has been
    // transmitted.
    Setting(QStringLiteral("GRUPPODOCUMENTO"), QStringLiteral("FT"));
    Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T', DATARIT = '2026-03-09' WHERE SERIEPRIMA = 11"));
    auto *form = new TRicDoc(nullptr);
    form->show();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->Query1->First();
    EXPECT_EQ(form->DBGrid1->toolTip(), QStringLiteral("Data trasmissione Fattura: 09/03/2026"));
    // The hint follows the current row. The next document has model XX and was not transmitted, so
    // the hint must be emptied and not keep the date of the row before.
    form->Query1->Next();
    EXPECT_TRUE(form->DBGrid1->toolTip().isEmpty());
}

TEST_F(RicercaDocumentiTest, LineDetailsOpenReadOnlyFromThePopup)
{
    auto *form = new TRicDoc(nullptr);
    form->show();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // The details are those of the current line, so a document that has one must be current first.
    form->Query1->First();
    ASSERT_EQ(form->Query2->RecordCount(), 1);
    bool solaLettura = false;
    ui::ModalDriver driver;
    // The details window is modal, so whether it is read-only is noted by the handler while it is
    // open and checked after it has closed.
    driver.Expect<TFRiferimenti>(
        [&solaLettura](TFRiferimenti &dettagli) { solaLettura = dettagli.SolaLettura(); });
    form->DettagliMovimento1->trigger();
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFRiferimenti")});
    EXPECT_TRUE(solaLettura);
}

TEST_F(RicercaDocumentiTest, NotesReplaceTheLinesAndAMissingDocumentSaysSo)
{
    Exec(QStringLiteral("UPDATE FATTURE SET MEMO = 'Consegnare al mattino' WHERE SERIEPRIMA = 11"));
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The search opens in the middle of the screen.
    const QPoint centro = form->screen()->availableGeometry().center();
    // Centres are whole pixels, so with an even width or height they can be one off in each
    // direction; a distance of 2 allows for that.
    EXPECT_LE((form->frameGeometry().center() - centro).manhattanLength(), 2);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->Query1->First();
    // The button switches between lines and notes, and its caption names the view that the next
    // press brings back.
    QTest::mouseClick(form->Note, Qt::LeftButton);
    EXPECT_EQ(form->DBMemo1->toPlainText(), QStringLiteral("Consegnare al mattino"));
    EXPECT_EQ(form->Note->text(), QStringLiteral("&Lista"));
    EXPECT_FALSE(form->DBGrid2->isVisible());
    // The notes offer the list's menu too.
    QWidget *foglio = form->DBMemo1->viewport();
    // The event goes to the viewport because that is the part of a text box that receives the
    // mouse, with the same point given in screen coordinates as well.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), foglio->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(foglio, &menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->isVisible(); }));
    // An open menu would take the next click for itself, so it is closed before the button is
    // pressed.
    form->PopupMenu1->close();
    QTest::mouseClick(form->Note, Qt::LeftButton);
    EXPECT_TRUE(form->DBGrid2->isVisible());
    EXPECT_EQ(form->Note->text(), QStringLiteral("&Note"));
    // Another workstation deleted the document meanwhile.
    Exec(QStringLiteral("DELETE FROM FATTURE WHERE SERIEPRIMA = 11"));
    ui::DialogScript script;
    QTest::mouseClick(form->Note, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Informazioni documento non disponibili.")});
    // With no notes to show, the window stays on the lines and does not switch to an empty page.
    EXPECT_TRUE(form->DBGrid2->isVisible());
}

TEST_F(RicercaDocumentiTest, RegisterPrintsTheListWhileTheSearchIsOpen)
{
    // The registry lasts for the whole run, so the reports are registered only if another test has
    // not done so already.
    if (!app::IsRegistered(19)) printing::RegisterReports();
    auto *form = new TRicDoc(nullptr);
    form->show();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    app::ReportContext context;
    // The context carries no documents: the report prints the list that the open window has
    // published.
    context.owner = form;
    const app::ReportJob job = app::OpenReport(19, context);
    ASSERT_NE(job.report, nullptr);
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    EXPECT_EQ(pagine.PageCount(), 1);
    // Each number with its series, as the list shows it.
    const QString testo = rep::PageText(pagine.pages.front());
    // The page text separates its cells with tabs, so this finds the number and series together in
    // one cell, right after the kind.
    EXPECT_TRUE(testo.contains(QStringLiteral("Fattura\t1A\t"))) << testo.toStdString();
    form->close();
    // The list is withdrawn when the window is destroyed, which here happens only once the
    // deferred deletion is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closed: the register refuses.
    ui::DialogScript script;
    EXPECT_ANY_THROW(app::OpenReport(19, context));
}

// "Esporta Documento" (Ctrl+E) hands the current document to the exchange folder's export, and
// stays disabled while that folder offers none.
TEST_F(RicercaDocumentiTest, ExportHandsTheCurrentDocumentToTheExchangeFolder)
{
    // The hook is emptied before the window is created, so the item has nothing to call and is
    // disabled.
    app::Esportazioni::EsportaDocumento = {};
    auto *senza = new TRicDoc(nullptr);
    EXPECT_FALSE(senza->EsportaDocumento1->isEnabled());
    delete senza;

    QList<QPair<QString, int>> esportati;
    // The replacement export only records what it receives. It writes to a local list by
    // reference, so the hook is emptied again before the test ends.
    app::Esportazioni::EsportaDocumento = [&esportati](QWidget *, const QString &soggetto, int serieprima) {
        esportati << qMakePair(soggetto, serieprima);
    };
    auto *form = new TRicDoc(nullptr);
    form->show();
    ASSERT_TRUE(test::Activated(form));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->Query1->First();
    // Read from the current row and not written as a number, so the check does not depend on the
    // order of the list.
    const int serieprima = form->Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_E, Qt::ControlModifier);
    // Exactly one call, with the kind of subject chosen in the window and the key of the current
    // document.
    EXPECT_EQ(esportati, (QList<QPair<QString, int>>{{form->ComboBox1->currentText(), serieprima}}));
    app::Esportazioni::EsportaDocumento = {};
    delete form;
}

} // namespace
} // namespace test
