// The catalogue explorer's searches and cards, and the price and movement procedures they and
// the school-book lists read, on a real company.

#include "CatalogoFixture.h"

#include "app/ApertureArticolo.h"
#include "masterdata/Esplora.h"
#include "masterdata/EsploraCatalogo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

namespace {

using test::CatalogoTest;

// Fills a company database with a few articles, prices and movements, runs the catalogue's stored
// procedures, searches and form on it, and compares what comes back. The procedure tests read
// through Rows, which copies whole records into lists, so values are checked by position:
// rows[1][0] is the first column of the second record. The explorer tests share a fixture that
// builds the tree nodes first and then one query, which each search prepares and reopens. Searches
// name a node by its number, so tests look it up from the caption once the tree exists. The form
// tests drive TFEsplora over the same data.
QList<QVariantList> Rows(db::Database &database, const QString &sql, const QVariantList &params)
{
    QList<QVariantList> rows;
    QSqlQuery query = database.Run(sql, params);
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

class ProcedureCatalogoTest : public CatalogoTest {};

// On 10 May 2026 the May promotion is running and the January one is over. Of the three prices of
// list 1, two are expected: 9.76 marked P, then the standing 12.2 without a mark; the 6.1 is left
// out.
TEST_F(ProcedureCatalogoTest, TrovalistinoPutsARunningPromotionBeforeTheStandingPrice)
{
    // The day is passed to the procedures as a parameter, so the promotion periods hold whenever
    // the test runs.
    const QDate oggi(2026, 5, 10);
    Articolo(1, QStringLiteral("A1"), QStringLiteral("Martello"), 1);
    Promozione(1, QStringLiteral("Primavera"), QDate(2026, 5, 1), QDate(2026, 5, 31));
    Promozione(2, QStringLiteral("Inverno"), QDate(2026, 1, 1), QDate(2026, 1, 31));
    Prezzo(1, 1, 12.2, 10.0);
    // The last argument ties the price to promotion 1; without it, as in the line before, the
    // price is a standing one.
    Prezzo(1, 1, 9.76, 8.0, 1);
    Prezzo(1, 1, 6.1, 5.0, 2); // a promotion that is over
    Prezzo(1, 2, 14.64, 12.0);
    db::Database &main = *Dati->Database2;
    const auto rows =
        Rows(main, QStringLiteral("select pre1, pre2, note from trovalistino(?, ?, ?)"), {1, 1, oggi});
    // Asserted, not just expected: the lines below index the rows and would read out of range if
    // one were missing.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 9.76);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 8.0);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(rows[1][0].toDouble(), 12.2);
    // A null note and an empty one both pass, because a null variant turns into an empty string.
    EXPECT_EQ(rows[1][2].toString(), QString());
    // A list without prices for the article gives no row at all, rather than a row with zero.
    EXPECT_TRUE(Rows(main, QStringLiteral("select * from trovalistino(?, ?, ?)"), {1, 3, oggi}).isEmpty());

    // trovaprezzo: list 1 before list 2, a promotion first within a list.
    const auto prezzi =
        Rows(main, QStringLiteral("select pre, per, lis, fin, promo from trovaprezzo(?, ?, ?, ?)"),
             {1, 2, 1, oggi});
    // The call passes 2 before 1 and the rows keep that order: 14.64 of list 2 comes first
    // although it is no promotion, then the two prices of list 1 with the promotion ahead.
    ASSERT_EQ(prezzi.size(), 3);
    EXPECT_DOUBLE_EQ(prezzi[0][0].toDouble(), 14.64);
    EXPECT_EQ(prezzi[0][1].toString(), QStringLiteral("NO"));
    EXPECT_EQ(prezzi[0][2].toInt(), 2);
    // A standing price has no end date, so the field is null; the promotion row below carries 31
    // May and its name.
    EXPECT_TRUE(prezzi[0][3].isNull());
    EXPECT_DOUBLE_EQ(prezzi[1][0].toDouble(), 9.76);
    EXPECT_EQ(prezzi[1][1].toString(), QStringLiteral("SI"));
    EXPECT_EQ(prezzi[1][3].toDate(), QDate(2026, 5, 31));
    EXPECT_EQ(prezzi[1][4].toString(), QStringLiteral("Primavera"));
    EXPECT_DOUBLE_EQ(prezzi[2][0].toDouble(), 12.2);
}

// Article 1 is bought twice and sold three times across two years. Sales must come back negative:
// 3 and 2 pieces at 8.0 in 2025 give -5 pieces and -40 in value.
TEST_F(ProcedureCatalogoTest, AnnomovAndSettacqGiveSalesNegativeAndPurchasesByYear)
{
    Articolo(1, QStringLiteral("A1"), QStringLiteral("Atlante"), 1);
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Altro"), 1);
    Movimento(10, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2025, 9, 1), 1, 20, 5.0);
    Movimento(11, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 2, 1), 1, 4, 5.0);
    Movimento(12, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2025, 9, 10), 1, 3, 8.0);
    Movimento(13, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2025, 10, 1), 1, 2, 8.0);
    Movimento(14, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2026, 1, 5), 1, 1, 8.0);
    // A second line of movement 14 for another article. If annomov did not filter by article, the
    // 2026 quantity would be -8 instead of -1.
    Movimento(14, QStringLiteral("VEN"), QStringLiteral("Clienti"), 1, QDate(2026, 1, 5), 2, 7, 8.0);
    db::Database &main = *Dati->Database2;
    // The procedure returns one row per movement line, so the query does the grouping. The count
    // of 2 for 2025 shows that the purchase of September is not among them.
    const auto vendite =
        Rows(main,
             QStringLiteral("select anno, sum(quantita), sum(valore), count(*) from annomov(?) "
                            "group by anno order by anno"),
             {1});
    ASSERT_EQ(vendite.size(), 2);
    EXPECT_EQ(vendite[0][0].toInt(), 2025);
    EXPECT_DOUBLE_EQ(vendite[0][1].toDouble(), -5);
    EXPECT_DOUBLE_EQ(vendite[0][2].toDouble(), -40);
    EXPECT_EQ(vendite[0][3].toInt(), 2);
    EXPECT_EQ(vendite[1][0].toInt(), 2026);
    EXPECT_DOUBLE_EQ(vendite[1][1].toDouble(), -1);
    // Purchases keep their positive sign and are not reduced by sales: 2025 gives 20, not 15.
    const auto acquisti = Rows(
        main, QStringLiteral("select anno, sum(quantita) from settacq(?) group by anno order by anno"), {1});
    ASSERT_EQ(acquisti.size(), 2);
    EXPECT_DOUBLE_EQ(acquisti[0][1].toDouble(), 20);
    EXPECT_DOUBLE_EQ(acquisti[1][1].toDouble(), 4);
}

// Holds the tree nodes, the open search and the chosen price list that the explorer tests share.
// The query is prepared once per test, and Cerca then reuses it for search after search.
class EsploraTest : public CatalogoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the inserts and the query below work through the
        // data module it provides.
        CatalogoTest::SetUp();
        // B goes in before A, so the tree order Attrezzi, Bulloni checked later cannot come from
        // the order of insertion.
        Exec(QStringLiteral(
            "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (1, 'B', 'Bulloni')"));
        Exec(QStringLiteral(
            "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (1, 'A', 'Attrezzi')"));
        Exec(QStringLiteral(
            "INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (2, 'O', 'Ortaggi')"));
        // Codes and descriptions sort differently on purpose of the order checks: by description
        // the articles run F02, F03, F01, S01, by code F01, F02, F03, S01.
        Articolo(1, QStringLiteral("F01"), QStringLiteral("Martello da carpentiere"), 1);
        Articolo(2, QStringLiteral("F02"), QStringLiteral("Bullone 10%"), 1);
        Articolo(3, QStringLiteral("F03"), QStringLiteral("Chiave dell'idraulico"), 1);
        // The final S marks the article as obsolete. Its description also contains "Martello", so
        // a search that forgot the obsolete filter would return F04 beside F01.
        Articolo(4, QStringLiteral("F04"), QStringLiteral("Martello vecchio"), 1, QStringLiteral("S"));
        Articolo(5, QStringLiteral("S01"), QStringLiteral("Semi di basilico"), 2);
        Exec(QStringLiteral("UPDATE ARTICOLI SET ID_SUB = 'A' WHERE COD_ART IN (1, 3)"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET ID_SUB = 'B' WHERE COD_ART = 2"));
        Exec(QStringLiteral("UPDATE ARTICOLI SET ID_SUB = 'O' WHERE COD_ART = 5"));
        // CostruisciNodi takes the departments from this dataset, so it is read again before the
        // tree is built.
        Dati->Reparti->Refresh();
        // Besides returning the nodes, this fills the RepSub table in Database3, so it has to run
        // before a search by node.
        m_nodi = masterdata::CostruisciNodi(*Dati->Reparti, *Dati->Database2, *Dati->Database3);
        m_query = std::make_unique<db::Query>(Dati->Database2);
        m_query->SetSQL(masterdata::SqlCatalogo());
        // The lambda reads m_listino when a price is computed, not now. A test can therefore
        // change the list and reopen the query without adding the fields again. As it captures
        // this, the query must not outlive the fixture.
        masterdata::AggiungiCampiScheda(*m_query, [this] { return m_listino; });
    }
    void TearDown() override
    {
        // The query was created on Database2, so it is destroyed before the base class takes its
        // set-up down.
        m_query.reset();
        CatalogoTest::TearDown();
    }

    // A caption that is not in the tree gives -1, the same number the searches without a node
    // carry, so the captions passed must match the tree's spelling exactly.
    int Ref(const QString &testo) const
    {
        for (const auto &nodo : m_nodi)
            if (nodo.testo == testo) return nodo.ref;
        return -1;
    }
    // Searches and opens; returns the codes found, in order.
    QStringList Cerca(const masterdata::RicercaCatalogo &ricerca, masterdata::EsitoRicerca *esito = nullptr)
    {
        // PreparaRicerca only sets the query up and reports on the captions; the rows are read by
        // the Open that follows. The outcome is copied out only for callers that ask for it.
        const auto risultato = masterdata::PreparaRicerca(*m_query, *Dati->Database3, ricerca);
        if (esito) *esito = risultato;
        m_query->Open();
        QStringList codici;
        for (m_query->First(); !m_query->Eof(); m_query->Next())
            codici << m_query->FieldByName(QStringLiteral("ID_ART")).AsString();
        // Each search also checks the article count against the rows actually walked, while the
        // query is still open.
        EXPECT_EQ(masterdata::ContaArticoli(*m_query), codici.size());
        // The loop leaves the cursor past the end. Going back to the first record lets callers
        // read the first card's fields directly.
        m_query->First();
        return codici;
    }

    QList<masterdata::NodoCatalogo> m_nodi;
    std::unique_ptr<db::Query> m_query;
    int m_listino = 1;
};

TEST_F(EsploraTest, TreeNodesAreNumberedOverTheWholeTreeInRepSub)
{
    // Departments by description, sub-families by code.
    QStringList testi;
    // Each node becomes number:department:caption, so "3:1:Bulloni" is node 3, in department 1.
    // Numbers run on from a department into its sub-families and then to the next department.
    for (const auto &nodo : m_nodi)
        testi << QStringLiteral("%1:%2:%3").arg(nodo.ref).arg(nodo.codRep).arg(nodo.testo);
    EXPECT_EQ(testi, (QStringList{QStringLiteral("0:3:Alimentari"), QStringLiteral("1:1:Ferramenta"),
                                  QStringLiteral("2:1:Attrezzi"), QStringLiteral("3:1:Bulloni"),
                                  QStringLiteral("4:2:Sementi"), QStringLiteral("5:2:Ortaggi")}));
    // The table must use the same numbers as the returned list: node 3 is Bulloni there and
    // sub-family code B here.
    EXPECT_EQ(
        Dati->Database3->SelectValue(QStringLiteral("select Id_Sub from RepSub where Ref = 3")).toString(),
        QStringLiteral("B"));
    // Three departments and three sub-families make six rows; appending on the second build would
    // make twelve.
    EXPECT_EQ(Dati->Database3->SelectValue(QStringLiteral("select count(*) from RepSub")).toInt(), 6);
    // Built again on the next opening, not appended.
    masterdata::CostruisciNodi(*Dati->Reparti, *Dati->Database2, *Dati->Database3);
    EXPECT_EQ(Dati->Database3->SelectValue(QStringLiteral("select count(*) from RepSub")).toInt(), 6);
}

TEST_F(EsploraTest, SearchesCombineNodeAndBoundText)
{
    using masterdata::RicercaCatalogo;
    // The search's values are, in order: whether a node is chosen, its number, the text, and
    // whether to sort by code instead of description.
    struct Case {
        const char *name;
        RicercaCatalogo ricerca;
        QStringList codici;
    };
    // Text is matched anywhere in the description and with its case: "martello" finds nothing,
    // "Martello" finds F01. With the Attrezzi node, sorting by code gives F01, F03, where sorting
    // by description would put F03 (Chiave) first.
    const QList<Case> cases{
        {"empty text before any node: every article not obsolete",
         {false, -1, QString(), false},
         {QStringLiteral("F02"), QStringLiteral("F03"), QStringLiteral("F01"), QStringLiteral("S01")}},
        {"by code",
         {false, -1, QString(), true},
         {QStringLiteral("F01"), QStringLiteral("F02"), QStringLiteral("F03"), QStringLiteral("S01")}},
        {"contained text", {false, -1, QStringLiteral("martello"), false}, {}},
        {"contained text, case as stored",
         {false, -1, QStringLiteral("Martello"), false},
         {QStringLiteral("F01")}},
        {"a quote is data", {false, -1, QStringLiteral("dell'idr"), false}, {QStringLiteral("F03")}},
        {"a quote alone finds nothing else", {false, -1, QStringLiteral("' or 1=1 --"), false}, {}},
        // The description holds 40 characters: a pattern of more finds nothing, never refused.
        {"a text as long as the description", {false, -1, QString(40, QLatin1Char('M')), false}, {}},
        {"a text longer than the description", {false, -1, QString(200, QLatin1Char('M')), false}, {}},
        {"a typed % is still a wildcard",
         {false, -1, QStringLiteral("Mar%carp"), false},
         {QStringLiteral("F01")}},
        {"department node",
         {true, Ref(QStringLiteral("Sementi")), QString(), false},
         {QStringLiteral("S01")}},
        {"sub-family node then text keeps the node",
         {true, Ref(QStringLiteral("Attrezzi")), QStringLiteral("Chiave"), false},
         {QStringLiteral("F03")}},
        {"sub-family node",
         {true, Ref(QStringLiteral("Attrezzi")), QString(), true},
         {QStringLiteral("F01"), QStringLiteral("F03")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on one query, so each also proves that nothing of the previous search
        // stays: "Mar%carp" finds F01 right after a text of 200 characters found nothing. The
        // lists are compared in order.
        EXPECT_EQ(Cerca(c.ricerca), c.codici);
    }
}

TEST_F(EsploraTest, ASubFamilyOfAnotherDepartmentLeavesTheDepartmentCaption)
{
    masterdata::EsitoRicerca esito;
    // A department node asks the caller to change the department caption and leaves the sub-family
    // caption empty.
    Cerca({true, Ref(QStringLiteral("Ferramenta")), QString(), false}, &esito);
    EXPECT_TRUE(esito.cambiaReparto);
    EXPECT_EQ(esito.reparto, QStringLiteral("Ferramenta"));
    EXPECT_EQ(esito.subFamiglia, QString());
    // Ortaggi belongs to Sementi, not to Ferramenta, yet a sub-family node reports only its own
    // caption.
    Cerca({true, Ref(QStringLiteral("Ortaggi")), QString(), false}, &esito);
    EXPECT_FALSE(esito.cambiaReparto); // the caller keeps "Ferramenta" on show
    EXPECT_EQ(esito.subFamiglia, QStringLiteral("Ortaggi"));
}

TEST_F(EsploraTest, CardsShowListPriceStockAndStandardCode)
{
    // Article 1 gets two codes, and the card must take the one of type <Standard>, row 50, not the
    // EAN of row 51.
    Codice(50, 1, QStringLiteral("BF-77"), QStringLiteral("<Standard>"), 1);
    Codice(51, 1, QStringLiteral("8001234567895"), QStringLiteral("EAN"));
    Prezzo(1, 1, 12.2, 10.0);
    Prezzo(1, 2, 24.4, 20.0);
    Movimento(10, QStringLiteral("ACQ"), QStringLiteral("Fornitori"), 1, QDate(2026, 1, 5), 1, 7, 5.0);
    // Chiave is article 3, which has no code, price or movement here, so this is the card with
    // nothing to show.
    Cerca({true, Ref(QStringLiteral("Attrezzi")), QStringLiteral("Chiave"), false});
    // No standard code: empty code and row 0; no price in the list: 0.00.
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("ID_FOR")).AsString(), QString());
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("COD_ALT")).AsInteger(), 0);
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("PREZZO")).DisplayText(), QStringLiteral("0,00"));

    // The search leaves the cursor on article 1, the only match, so the fields below are those of
    // its card.
    Cerca({true, Ref(QStringLiteral("Attrezzi")), QStringLiteral("Martello"), false});
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("ID_FOR")).AsString(), QStringLiteral("BF-77"));
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("COD_ALT")).AsInteger(), 50);
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("PREZZO")).DisplayText(), QStringLiteral("12,20"));
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("PREZZO2")).DisplayText(), QStringLiteral("10,00"));
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("GIACENZA")).DisplayText(), QStringLiteral("7,00"));

    // A change of list reopens the same search: filters kept, prices computed again.
    m_listino = 2;
    // Only closed and opened, with no new PreparaRicerca: the text and node filters must still be
    // in the query.
    m_query->Close();
    m_query->Open();
    // One record means the filters held; without them the four articles not obsolete would come
    // back.
    ASSERT_EQ(m_query->RecordCount(), 1);
    EXPECT_EQ(m_query->FieldByName(QStringLiteral("PREZZO")).DisplayText(), QStringLiteral("24,40"));
}

TEST_F(EsploraTest, TheFormShowsCaptionsCountAndCardsOfTheSearch)
{
    Prezzo(1, 1, 12.2, 10.0);
    Prezzo(1, 3, 9.76, 8.0);
    // The setting names the label format, and the format names list 3. Both rows must be stored
    // before the form is created, because the list is checked straight after construction.
    Exec(QStringLiteral("INSERT INTO FORMATI (TIPO, LISTINO1) VALUES ('Scaffale', 3)"));
    Setting(QStringLiteral("ETICHETTA"), QStringLiteral("Scaffale"));
    auto *form = new TFEsplora(nullptr);
    EXPECT_EQ(form->SpinEdit1->value(), 3); // the list of the standard label format
    EXPECT_EQ(form->Label3->text(), QStringLiteral("0"));
    ShowActive(form);
    // Ferramenta has four articles, but F04 is obsolete, so the count shown is 3.
    form->ScegliNodo(Ref(QStringLiteral("Ferramenta")));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Ferramenta"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("3"));
    form->ScegliNodo(Ref(QStringLiteral("Ortaggi")));
    // The form keeps the earlier department caption although Ortaggi lies under Sementi, as the
    // search outcome asks.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Ferramenta"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Ortaggi"));
    form->ScegliNodo(Ref(QStringLiteral("Attrezzi")));
    form->Edit1->setText(QStringLiteral("Martello"));
    // The text is applied within the Attrezzi node chosen just before, leaving one article.
    form->EseguiQuery();
    EXPECT_EQ(form->Label3->text(), QStringLiteral("1"));
    EXPECT_EQ(form->Query2->FieldByName(QStringLiteral("PREZZO")).DisplayText(), QStringLiteral("9,76"));
    // Changing the list is enough: no search is started here, yet the price goes from 9,76 to
    // 12,20 and F01 stays the article found.
    form->SpinEdit1->setValue(1);
    EXPECT_EQ(form->Query2->FieldByName(QStringLiteral("PREZZO")).DisplayText(), QStringLiteral("12,20"));
    EXPECT_EQ(form->Query2->FieldByName(QStringLiteral("ID_ART")).AsString(), QStringLiteral("F01"));
    Screenshot(form, QStringLiteral("esplora.png"));
}

// The card's picture starts a document with its article; the tree shows departments and their
// sub-families with pictures of their own.
TEST_F(EsploraTest, ThePictureOfACardStartsADocument)
{
    QList<int> avviati;
    // The handler is shared by the whole program, so the test puts in one that records the article
    // instead of opening a document. It holds a reference to the local list and is emptied at the
    // end for that reason.
    app::ApertureArticolo::NuovoDocumento = [&avviati](QWidget *, const app::ArticoloEsplorato &a) {
        avviati << a.codArt;
    };
    auto *form = new TFEsplora(nullptr);
    ShowActive(form);
    // Alimentari, the first department, has no sub-families, so the loop goes on to one that has a
    // child whose picture can be compared.
    const QTreeWidgetItem *reparto = nullptr;
    for (int i = 0; i < form->TreeView1->topLevelItemCount() && reparto == nullptr; ++i)
        if (form->TreeView1->topLevelItem(i)->childCount() > 0) reparto = form->TreeView1->topLevelItem(i);
    ASSERT_NE(reparto, nullptr);
    EXPECT_FALSE(reparto->icon(0).isNull());
    EXPECT_FALSE(reparto->child(0)->icon(0).isNull());
    // Equal cache keys would mean that both levels share one picture.
    EXPECT_NE(reparto->icon(0).cacheKey(), reparto->child(0)->icon(0).cacheKey());

    form->EseguiQuery();
    ASSERT_GE(form->Query2->RecordCount(), 2);
    QAbstractItemView *schede = form->DBCtrlGrid1;
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the grid.
    const QRect seconda = schede->visualRect(schede->model()->index(1, 0));
    ASSERT_TRUE(seconda.isValid());
    // On the card away from its picture: the card is chosen, nothing started.
    QTest::mouseClick(schede->viewport(), Qt::LeftButton, {}, seconda.topLeft() + QPoint(10, 10));
    EXPECT_TRUE(avviati.isEmpty());
    // On the picture, at the right end of the card's middle line.
    const QRect r = seconda.adjusted(2, 2, -2, -2);
    // The point is 14 pixels in from the right edge, at half height: a third plus a sixth. For a
    // card 90 pixels high that is 30 + 15 = 45, the middle of the second of three lines.
    const QPoint immagine(r.right() - 14, r.top() + r.height() / 3 + r.height() / 6);
    QTest::mouseClick(schede->viewport(), Qt::LeftButton, {}, immagine);
    // The expected code is read after the click, from the record the query then stands on. One
    // element means that the click on the picture started one document and the earlier click none.
    EXPECT_EQ(avviati, QList<int>{form->Query2->FieldByName(QStringLiteral("COD_ART")).AsInteger()});
    EXPECT_EQ(form->CodArtCorrente, avviati.value(0));
    // The click must also move the query to the second card, or the document would start with the
    // first article.
    EXPECT_EQ(form->Query2->RecNo(), 2);
    delete form;
    app::ApertureArticolo::NuovoDocumento = {};
}

} // namespace
