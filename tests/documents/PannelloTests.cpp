// The side panel beside the lines (stock, price history), the warning icons, profitability and
// the recall of lines (stock offer, cart hand-over, adopted books), on a real company.

#include "DocumentFixture.h"

#include "app/ApertureArticolo.h"
#include "app/Cassa.h"
#include "documents/ApertureEsplora.h"

#include "documents/Documenti.h"
#include "documents/Pannello.h"
#include "documents/Prezzi.h"
#include "documents/RedMov.h"
#include "documents/Richiamo.h"
#include "documents/Tabelle.h"
#include "masterdata/AdozioniRegole.h"
#include "masterdata/RLibri.h"
#include "masterdata/Variazioni.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using documents::ColonnaIcone;
using documents::FacciaPannello;

const QDate kOggi = QDate::currentDate();

// --- Rules without a database ---------------------------------------------------------------------

TEST(PannelloRegole, FaceFollowsColumnSwitchesAndProfile)
{
    struct Case {
        const char *name;
        documents::StatoPannello stato;
        FacciaPannello attesa;
    };
    // Builds a state in which the panel may appear: both faces are allowed by the model,
    // calculation is on and the line has an article. Each parameter spoils one of these
    // conditions, so a hidden panel in a case has a single cause.
    const auto stato = [](const char *colonna, bool blocca = false, bool calcolo = true, int articolo = 7) {
        documents::StatoPannello s;
        s.bloccaDistinta = blocca;
        s.calcoloAutomatico = calcolo;
        s.pannelloGiacenze = true;
        s.pannelloPrezzi = true;
        s.codiceArticolo = articolo;
        s.colonna = QLatin1String(colonna);
        return s;
    };
    // The column picks the face, quantities giving the stock and prices the history. The last
    // three cases use columns that would otherwise show a face, which proves that the profile, the
    // calculation switch and the article are checked as well.
    const QList<Case> cases = {
        {"quantity column", stato("Colli"), FacciaPannello::Giacenze},
        {"total quantity", stato("TotaleQuantita"), FacciaPannello::Giacenze},
        {"unit price", stato("UnitarioIC"), FacciaPannello::Prezzi},
        {"description", stato("Descrizione"), FacciaPannello::Nascosta},
        {"profile hides the panel", stato("Colli", true), FacciaPannello::Nascosta},
        {"automatic calculation off", stato("UnitarioIE", false, false), FacciaPannello::Nascosta},
        {"line without article", stato("Colli", false, true, 0), FacciaPannello::Nascosta},
    };
    for (const Case &c : cases)
        EXPECT_EQ(documents::ScegliFaccia(c.stato), c.attesa) << c.name;
    // Turning off the price face must hide the panel on a price column; it must not fall back to
    // the stock face, which is still allowed here.
    documents::StatoPannello senzaPrezzi = stato("UnitarioIE");
    senzaPrezzi.pannelloPrezzi = false;
    EXPECT_EQ(documents::ScegliFaccia(senzaPrezzi), FacciaPannello::Nascosta) << "model without price panel";
}

// Covers the two inputs of the history query: the SQL, which depends on the kind of subject and on
// the row limit, and the movement type that is passed to it.
TEST(PannelloRegole, HistoryQueryAndCausale)
{
    // The first argument selects the customer or the supplier procedure. The second list entry is
    // the row limit: 5 gives "rows 5", while 99 leaves the entry empty and so sets no limit.
    EXPECT_EQ(documents::SqlStoria(true, 99),
              (QStringList{QStringLiteral("select * from riccliart(:Cau,:Prod,:Forn)"), QString()}));
    EXPECT_EQ(
        documents::SqlStoria(false, 5),
        (QStringList{QStringLiteral("select * from ricforart(:Cau,:Prod,:Forn)"), QStringLiteral("rows 5")}));
    const QString ord = QStringLiteral("ORD"), imp = QStringLiteral("IMP");
    // A supplier order or a customer order has no purchase or sale type of its own, so its model
    // code is compared with the two settings and translated to the type whose history is wanted.
    EXPECT_EQ(documents::CausaleStoria(QStringLiteral("Ordine"), QStringLiteral("ORD"), ord, imp),
              QStringLiteral("Acquisto"));
    // The trailing blank in "IMP " must not prevent the match with the setting.
    EXPECT_EQ(documents::CausaleStoria(QStringLiteral("Impegno"), QStringLiteral("IMP "), ord, imp),
              QStringLiteral("Vendita"));
    EXPECT_EQ(documents::CausaleStoria(QStringLiteral("Vendita"), QStringLiteral("FAT"), ord, imp),
              QStringLiteral("Vendita"));
    EXPECT_EQ(documents::CausaleStoria(QStringLiteral("Vendita"), QString(), QString(), imp),
              QStringLiteral("Vendita"))
        << "an empty model is not the empty supplier-order setting";
}

// The net price spreads what was paid over all the pieces received. With 6 pieces, 1 of them free,
// at 10 less 10 %, that is 5 times 9.00 = 45, and 45 / 6 = 7.50.
TEST(PannelloRegole, NetPriceOfAHistoryRow)
{
    const double nessuno[4] = {0, 0, 0, 0};
    const double dieci[4] = {10, 0, 0, 0};
    EXPECT_DOUBLE_EQ(documents::NettoStoria(10, 6, 1, dieci, 0), 7.5) << "5 paid at 9.00 over 6 pieces";
    // Four pieces at 10 make 40; less the discount of 2 on the whole line that is 38, or 9.50
    // each.
    EXPECT_DOUBLE_EQ(documents::NettoStoria(10, 4, 0, nessuno, 2), 9.5) << "value discount over the line";
    // A row without quantity gives 0 and does not divide by it.
    EXPECT_DOUBLE_EQ(documents::NettoStoria(10, 0, 0, nessuno, 0), 0);
}

TEST(PannelloRegole, WarningIcons)
{
    // A purchase dated 10 May 2024 with the signals on. The tolerance is a percentage unless
    // `assoluta` is set, when it is an amount.
    const auto acquisto = [](double valore, bool assoluta = false) {
        documents::DocumentoIcone d;
        d.avvisi = true;
        d.causaleMag = QStringLiteral("Acquisto");
        d.data = QDate(2024, 5, 10);
        d.tolleranza = {valore, assoluta};
        return d;
    };
    // The quantity is 2 and the amount twice `netto`, so the unit price found by dividing the
    // amount is exactly `netto`. The last purchase is dated before the document and there is
    // stock, so by default only the price can raise an icon.
    const auto riga = [](double netto, double ultimo) {
        documents::RigaIcone r;
        r.codiceArticolo = 1;
        r.totaleQuantita = 2;
        r.importoIE = netto * 2;
        r.ultimoPrezzo = ultimo;
        r.ultimaData = QDate(2024, 5, 1);
        r.giacenza = 3;
        return r;
    };
    struct Case {
        const char *name;
        documents::DocumentoIcone d;
        documents::RigaIcone r;
        ColonnaIcone colonna;
        unsigned attese;
    };
    documents::DocumentoIcone vendita = acquisto(0);
    vendita.causaleMag = QStringLiteral("Vendita");
    documents::DocumentoIcone spento = acquisto(0);
    spento.avvisi = false;
    // The last purchase is later than the document here, so its price says nothing about a rise at
    // the document's date and no icon is due.
    documents::RigaIcone prima = riga(10.5, 10);
    prima.ultimaData = QDate(2024, 6, 1);
    documents::RigaIcone esaurito = riga(10, 10);
    esaurito.giacenza = 0;
    documents::RigaIcone nota = riga(10, 10);
    nota.info = true;
    // For a subject of the group the price is also compared with the official one. Here 10 against
    // 9.70 differs by about 3 %, above the tolerance of 2, while the price equals the last cost,
    // so the official price icon is the only one expected.
    documents::DocumentoIcone gruppo = acquisto(2);
    gruppo.soggettoGruppo = true;
    documents::RigaIcone ufficiale = riga(10, 10);
    ufficiale.unitarioIE = 10;
    ufficiale.ufficiale = 9.7;
    // The tolerance itself is still allowed: 10.50 on 10.00 is a rise of 5 %, which shows at 4 but
    // not at 5, and a difference of 0.50 passes an amount tolerance of 0.50. A sale reverses the
    // meaning: selling at 9 what cost 10 raises the same flag as a purchase rise, and selling
    // above the cost raises none.
    const QList<Case> cases = {
        {"10.50 on 10.00 above 4 %", acquisto(4), riga(10.5, 10), ColonnaIcone::Prezzo,
         documents::IconaAumento},
        {"10.50 on 10.00 within 5 %", acquisto(5), riga(10.5, 10), ColonnaIcone::Prezzo, 0},
        {"empty tolerance: any rise", acquisto(0), riga(10.01, 10), ColonnaIcone::Prezzo,
         documents::IconaAumento},
        {"empty tolerance: any fall", acquisto(0), riga(9.99, 10), ColonnaIcone::Prezzo,
         documents::IconaDiminuzione},
        {"same price", acquisto(0), riga(10, 10), ColonnaIcone::Prezzo, 0},
        {"amount tolerance 0.40", acquisto(0.4, true), riga(10.5, 10), ColonnaIcone::Prezzo,
         documents::IconaAumento},
        {"amount tolerance 0.50", acquisto(0.5, true), riga(10.5, 10), ColonnaIcone::Prezzo, 0},
        {"document before the last purchase", acquisto(0), prima, ColonnaIcone::Prezzo, 0},
        {"no last cost", acquisto(0), riga(10.5, 0), ColonnaIcone::Prezzo, 0},
        {"sale below the last cost", vendita, riga(9, 10), ColonnaIcone::Prezzo, documents::IconaAumento},
        {"sale above the last cost", vendita, riga(11, 10), ColonnaIcone::Prezzo, 0},
        {"signals off", spento, riga(10.5, 10), ColonnaIcone::Prezzo, 0},
        {"no stock in the description", acquisto(0), esaurito, ColonnaIcone::Descrizione,
         documents::IconaGiacenza},
        {"notes always", spento, nota, ColonnaIcone::Codice, documents::IconaInformazioni},
        {"official price of the group 3 % off", gruppo, ufficiale, ColonnaIcone::Prezzo,
         documents::IconaUfficiale},
        {"other column", acquisto(0), riga(10.5, 10), ColonnaIcone::Altra, 0},
    };
    // The flags are compared as a whole, so an icon that should not be there fails the case just
    // as a missing one does.
    for (const Case &c : cases)
        EXPECT_EQ(documents::IconeCella(c.d, c.r, c.colonna), c.attese) << c.name;
    // The price fields with and without VAT and the different code fields must fall into the same
    // groups, or the icons would vanish when the model switches its columns.
    EXPECT_EQ(documents::TipoColonnaIcone(QStringLiteral("Prodotto")), ColonnaIcone::Codice);
    EXPECT_EQ(documents::TipoColonnaIcone(QStringLiteral("UnitarioIC")), ColonnaIcone::Prezzo);
}

// Prices and percentages are whole numbers scaled by 10000, so 12.00 is 120000 and 20.00 % is
// 200000. Exact comparisons are possible for that reason.
TEST(PannelloRegole, ProfitabilityPercentages)
{
    documents::Redditivita r;
    // The first argument is the amount of the line and the second its quantity: 24 over 2 pieces
    // is 12.00 each.
    r.prezzoVendita = documents::PrezzoVenditaNetto(24, 2, 0, 0);
    r.costoUltimo = documents::Scala(10);
    r.costoScorte = 0;
    r.speseAccessorie = documents::Scala(5);
    documents::CalcolaRicarichi(r);
    EXPECT_EQ(r.prezzoVendita, 120000);
    // The markup is taken on the cost: (12 - 10) / 10 = 20 %.
    EXPECT_EQ(r.ricaricoUltimo, 200000) << "20.00 %";
    // The accessory expenses are a percentage added to the cost first: 10 plus 5 % is 10.50, and
    // (12 - 10.50) / 10.50 = 14.2857 %.
    EXPECT_EQ(r.ricaricoSpeseUltimo, 142857) << "14.29 %";
    EXPECT_EQ(r.ricaricoScorte, 0) << "a zero cost shows 0";
    EXPECT_EQ(r.ricaricoSpeseScorte, 0);
    // The discounts are applied one after the other and not added up: 100 / 4 = 25.00, less 10 % =
    // 22.50, less 50 % = 11.25.
    EXPECT_EQ(documents::PrezzoVenditaNetto(100, 4, 10, 50), 112500) << "25.00 less 10 % and 50 %";
    EXPECT_EQ(documents::PrezzoVenditaNetto(100, 0, 0, 0), 0) << "no quantity";
}

// --- On a real company ----------------------------------------------------------------------------

class PannelloTest : public test::DocumentTest {
protected:
    // Adds a small company to the base fixture: articles, a customer, a supplier and two stores.
    // The tests below rely on these codes.
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The three articles differ on purpose. Article 1 has expenses of 5 % for the
        // profitability tests, article 2 has a supplier code and a sale price, and article 3 has
        // neither, so the recall of adopted books must leave it out.
        for (const char *sql : {
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Libri', 1, 'N')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, SPESE) VALUES (1, "
                 "'PEN', "
                 "'Penna', 1, 1, 5)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (2, 'LIB', "
                 "'Grammatica', 1, 1)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (3, 'ATL', "
                 "'Atlante', 1, 1)",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (10, 'Rossi')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Editore')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
                 "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (2, 'Negozio')",
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (200, 2, 20, "
                 "'978-LIB', 'Fornitore')",
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) VALUES "
                 "(2, 1, "
                 "'', 0, 15, 18.3, 'EUR')",
             })
            Exec(QLatin1String(sql));
        // The multiplier gives a movement its sign in the stock: purchases add and sales subtract.
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = -1 WHERE ID_MAG = 'VEN'"));
        // The rows above went in by plain SQL, behind the back of these shared datasets, so they
        // are read again before a form looks up a customer, a store or a movement code in them.
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(m_dati->Clienti), static_cast<db::Dataset *>(m_dati->Depositi),
              static_cast<db::Dataset *>(m_dati->CodMag)})
            shared->Refresh();
    }

    // A registered line of article `articolo`: the header and the stock line.
    void Movimento(int serieprima, const char *soggetto, int codice, const QDate &data, const char *causale,
                   int colli, double prezzo, int deposito = 1,
                   const QString &documento = QStringLiteral("FAT"))
    {
        // The header is written only the first time a number is used, so calling again with the
        // same `serieprima` adds another line to the same document.
        if (!Value(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima}).toInt())
            Exec(QStringLiteral(
                     "INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, SOGGETTO, CODICE, DATADOC) VALUES (?, "
                     "?, ?, ?, ?)"),
                 {serieprima, documento, QLatin1String(soggetto), codice, QDateTime(data, QTime(0, 0))});
        // The next free line number; `COALESCE` makes it 1 while the table is still empty.
        const int seriemag =
            Value(QStringLiteral("SELECT COALESCE(MAX(SERIEMAG), 0) + 1 FROM MAGAZZINO")).toInt();
        // The article is fixed at 1 and the package at 1, so `colli` is the quantity in pieces.
        // The price with VAT is the given price times 1.22, and discounts and free goods are zero;
        // a test that needs them updates the row afterwards.
        Exec(
            QStringLiteral(
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
                "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, SC1, SC2, SC3, SC4, "
                "VALOREOMAGGIOIE, VALOREOMAGGIOIC, DIVISA, CALCOLA) VALUES (?, ?, 1, ?, ?, ?, 1, 0, 0, ?, ?, "
                "0, 0, 0, 0, 0, 0, 'EUR', 'S')"),
            {seriemag, serieprima, QLatin1String(causale), deposito, colli, prezzo, prezzo * 1.22});
    }
};

// Follows one panel object through its queries: the history is kept while article and subject stay
// the same, and the row it stands on can be copied into a document line.
TEST_F(PannelloTest, HistoryIsReadOncePerArticleAndSubjectAndTakenIntoTheLine)
{
    Movimento(1, "Clienti", 10, QDate(2024, 1, 10), "VEN", 2, 11);
    Movimento(2, "Clienti", 10, QDate(2024, 3, 1), "VEN", 3, 12.5);
    // A sale to another customer, which must not appear in the history of customer 10.
    Movimento(3, "Clienti", 11, QDate(2024, 3, 2), "VEN", 1, 99);
    Movimento(4, "Fornitori", 20, QDate(2024, 1, 1), "ACQ", 50, 8, 2);

    QObject owner;
    documents::PannelloRighe pannello(*m_dati->Database2, &owner);
    pannello.divisaDocumento = QStringLiteral("EUR");
    pannello.formatoIE = pannello.formatoIC = QStringLiteral("0.0000");
    // Returns true only when there is something to show; the form hides the price face otherwise.
    ASSERT_TRUE(pannello.ApriStoria(true, 99, QStringLiteral("Vendita"), 1, 10));
    db::Query *storia = pannello.Storia();
    EXPECT_EQ(storia->RecordCount(), 2);
    storia->First();
    EXPECT_EQ(storia->FieldByName(QStringLiteral("DATADOC")).AsDate(), QDate(2024, 3, 1)) << "newest first";
    EXPECT_DOUBLE_EQ(storia->FieldByName(QStringLiteral("QtaVenduta")).AsFloat(), 3)
        << "a sale counts unsigned";
    // With no discounts and no free goods the net price equals the list price, so both fields give
    // 12.5.
    EXPECT_DOUBLE_EQ(storia->FieldByName(QStringLiteral("AcquistoIE")).AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(storia->FieldByName(QStringLiteral("NettoIE")).AsFloat(), 12.5);

    // The same article and subject are not read again; another subject is.
    Movimento(5, "Clienti", 10, QDate(2024, 4, 1), "VEN", 1, 13);
    // The new sale is already in the database, but the count stays at 2 because the same article
    // and subject do not run the query again.
    EXPECT_TRUE(pannello.ApriStoria(true, 99, QStringLiteral("Vendita"), 1, 10));
    EXPECT_EQ(storia->RecordCount(), 2);
    // Changing the subject both reads the history of customer 11 and discards the one kept for
    // customer 10, which is why the next call finds the third row.
    EXPECT_TRUE(pannello.ApriStoria(true, 1, QStringLiteral("Vendita"), 1, 11));
    EXPECT_EQ(storia->RecordCount(), 1);
    EXPECT_TRUE(pannello.ApriStoria(true, 99, QStringLiteral("Vendita"), 1, 10));
    EXPECT_EQ(storia->RecordCount(), 3) << "read again after another subject";
    EXPECT_FALSE(pannello.ApriStoria(false, 99, QStringLiteral("Acquisto"), 1, 10)) << "no purchases from 10";

    // The stock sums the signed movements for each store. Store 1 has sales of 2, 3, 1 and 1
    // pieces, hence -7, and store 2 has the purchase of 50.
    ASSERT_TRUE(pannello.ApriGiacenze(1));
    db::Query *giacenze = pannello.Giacenze();
    QStringList righe;
    for (giacenze->First(); !giacenze->Eof(); giacenze->Next())
        righe << giacenze->FieldByName(QStringLiteral("MAGAZZINO")).AsString() + QLatin1Char('=') +
                     QString::number(giacenze->FieldByName(QStringLiteral("GIA")).AsFloat());
    EXPECT_EQ(righe, (QStringList{QStringLiteral("Sede=-7"), QStringLiteral("Negozio=50")}));
    // Article 3 has no movements, so there is no stock to show and the answer is false.
    EXPECT_FALSE(pannello.ApriGiacenze(3));

    // The document's working tables have to be created and opened before a line can be appended.
    documents::TabelleDocumento tabelle(m_dati->Database3);
    tabelle.CreaTabelle(1);
    tabelle.ApriDocumento(false);
    tabelle.Mov->Append();
    tabelle.Mov->FieldByName(QStringLiteral("CodiceArticolo")).SetAsInteger(1);
    // A discount that the history row does not have. It must be 0 after the copy, which shows that
    // the discounts are replaced together with the price and not left from before.
    tabelle.Mov->FieldByName(QStringLiteral("Sc2")).SetAsFloat(3);
    tabelle.Mov->Post();
    // The last call asked for a supplier's purchases, so the sales history is read again before
    // its first, newest row is taken: the sale at 13.
    pannello.ApriStoria(true, 99, QStringLiteral("Vendita"), 1, 10);
    storia->First();
    ASSERT_TRUE(pannello.PrendiStoria(*tabelle.Mov));
    EXPECT_DOUBLE_EQ(tabelle.Mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 13);
    // 13 times 1.22 is 15.86, which a binary fraction cannot hold exactly, so a small difference
    // is allowed.
    EXPECT_NEAR(tabelle.Mov->FieldByName(QStringLiteral("UnitarioIC")).AsFloat(), 15.86, 1e-9);
    EXPECT_DOUBLE_EQ(tabelle.Mov->FieldByName(QStringLiteral("Sc2")).AsFloat(), 0) << "the row's discounts";
}

// Takes the cost from the purchases and then feeds it to the window, checking both the scaled
// numbers and the texts shown.
TEST_F(PannelloTest, ProfitabilityFromThePurchasesAndTheArticleExpenses)
{
    Movimento(1, "Fornitori", 20, QDate(2024, 1, 1), "ACQ", 10, 10);
    documents::Redditivita costi;
    documents::CostiAcquisto(*m_dati->Database2, 1, 2, costi);
    // The cost is per piece: purchases of 10 pieces at 10.00 give 100000, not the value of the
    // whole purchase.
    EXPECT_EQ(costi.costoUltimo, 100000);
    EXPECT_EQ(costi.costoScorte, 100000);

    TRedMov form(nullptr);
    form.CodArt = 1;
    form.PrezzoVendita = documents::PrezzoVenditaNetto(24, 2, 0, 0);
    form.CostoUltimo = costi.costoUltimo;
    // `Calcola` works on the public fields set above and needs no visible window. Only the article
    // code was passed, so the 5,00 checked under `Spese` is read from the article's own record.
    form.Calcola();
    EXPECT_EQ(form.Vendita->text(), QStringLiteral("12,0000"));
    EXPECT_EQ(form.Spese->text(), QStringLiteral("5,00"));
    EXPECT_EQ(form.RicaricoUltimo->text(), QStringLiteral("20,00"));
    EXPECT_EQ(form.RicaricoSpeseUltimo->text(), QStringLiteral("14,29"));
    EXPECT_EQ(form.RicaricoScorte->text(), QStringLiteral("0,00")) << "the stock cost was not set";
}

// The cart is prepared as data: the models to look for, the caption, the sign and an extra SQL
// condition. The supplier's part is run against the database to prove the condition, not merely
// compared as text.
TEST_F(PannelloTest, SupplierCartListsSentOrdersOnly)
{
    const documents::ConsegnaCarrello fornitore =
        documents::PreparaCarrello(QStringLiteral("Fornitori"), 20, QStringLiteral("Editore"),
                                   QStringLiteral("IMP"), QStringLiteral("ORD"), QStringLiteral("PRE"));
    EXPECT_EQ(fornitore.modelli, (QStringList{QStringLiteral("ORD"), QStringLiteral("PRE")}));
    EXPECT_EQ(fornitore.didascalia, QStringLiteral("Articoli ordinati a Editore"));
    EXPECT_EQ(fornitore.segnoSoggetto, QStringLiteral("D"));
    int serieprima = 0;
    // One order for each state the column can have, numbered from 1: sent, empty, "N", "D" and
    // null. Only number 1, marked "S", may come back.
    for (const QVariant &stato : {QVariant(QStringLiteral("S")), QVariant(QString()),
                                  QVariant(QStringLiteral("N")), QVariant(QStringLiteral("D")), QVariant()})
        Exec(QStringLiteral(
                 "INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, SOGGETTO, CODICE, INOLTRATO) VALUES (?, "
                 "'ORD', 'Fornitori', 20, ?)"),
             {++serieprima, stato});
    // The condition is appended as it is to a `where` clause, so it has to bring its own leading
    // `and`; for a customer it is empty and leaves the query unchanged.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT LIST(f.serieprima) FROM fatture f WHERE f.soggetto=? AND f.Codice=? AND "
                             "f.documento=?") +
                  fornitore.condizione,
              {fornitore.sogg, fornitore.nome, fornitore.modelli.first()})
            .toString(),
        QStringLiteral("1"));

    // A customer looks for the IMP model first, since the goods were ordered from us and not by
    // us; the caption and the sign change accordingly.
    const documents::ConsegnaCarrello cliente =
        documents::PreparaCarrello(QStringLiteral("Clienti"), 10, QStringLiteral("Rossi"),
                                   QStringLiteral("IMP"), QStringLiteral("ORD"), QStringLiteral("PRE"));
    EXPECT_TRUE(cliente.condizione.isEmpty());
    EXPECT_EQ(cliente.modelli.first(), QStringLiteral("IMP"));
    EXPECT_EQ(cliente.didascalia, QStringLiteral("Articoli ordinati da Rossi"));
    EXPECT_EQ(cliente.segnoSoggetto, QStringLiteral("A"));
}

// --- The document form ----------------------------------------------------------------------------

class PannelloFormTest : public PannelloTest {
protected:
    // Creates the models and preferences before any form is opened, because a form picks up its
    // model while it is being built.
    void SetUp() override
    {
        PannelloTest::SetUp();
        Model(QStringLiteral("FAT"), QStringLiteral("Fattura"),
              {{"TIPO", "Fattura"},
               {"CAUSALE", "VEN"},
               {"INTESTAZIONE", {}},
               {"ABILITAPANNELLO", {}},
               {"ABILITAPANNELLO2", {}},
               {"COLONNACOLLI", {}}});
        Model(QStringLiteral("IMP"), QStringLiteral("Impegno"),
              {{"TIPO", "Impegnativo"}, {"CAUSALE", "VEN"}});
        // The preferred model is the one a new document opens with, so every form in these tests
        // starts as "FAT".
        Profile(QStringLiteral("Mod_Pref"), QStringLiteral("FAT"));
        Profile(QStringLiteral("CalcoloAutomatico"), true);
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IMP"));
        // Two windows to own the forms. They differ in class, which is what decides whether the
        // stock offer is made.
        m_main = new test::TMain;
        m_altro = new test::TFAltro;
    }
    void TearDown() override
    {
        // The owners go first, taking the forms still open with them, before the base fixture
        // ends. A guarded pointer is null if its window is already gone, and deleting null does
        // nothing.
        delete m_main.data();
        delete m_altro.data();
        PannelloTest::TearDown();
    }
    TFDocumenti *Apri(QWidget *owner)
    {
        auto *form = new TFDocumenti(owner);
        form->show();
        // Lets the work queued by showing the form run, so that a test finds it ready for use.
        QApplication::processEvents();
        return form;
    }
    // Sets the subject through the header table, as an edit followed by a post, so the form's own
    // reactions to a change of subject take part in the test.
    static void Soggetto(TFDocumenti &form, int codice)
    {
        db::Table *t = form.Intestazione();
        t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(codice);
        t->Post();
    }
    // Appends a line to the form's lines with the fields set in the order given.
    static void Riga(TFDocumenti &form, std::initializer_list<std::pair<const char *, QVariant>> campi)
    {
        db::Table *mov = form.Righe();
        mov->Append();
        for (const auto &[campo, valore] : campi)
            mov->FieldByName(QLatin1String(campo)).SetValue(valore);
        mov->Post();
    }
    // Moves the grid to a column by field name, whatever its position, since the model's switches
    // move the columns around. The name is matched without regard to case.
    static void Colonna(TFDocumenti &form, const char *campo)
    {
        auto *model = qobject_cast<db::DatasetModel *>(form.DBGrid1->model());
        // A fatal assertion leaves only this helper and not the calling test, so the test goes on
        // with the column it had.
        ASSERT_NE(model, nullptr);
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->FieldNameAt(c).compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) {
                // The row is the table's current record, so only the column changes and the line
                // being tested stays selected.
                form.DBGrid1->setCurrentIndex(model->index(form.Righe()->CurrentRow(), c));
                return;
            }
        FAIL() << "no column " << campo;
    }
    QPointer<QWidget> m_main, m_altro;
};

// Walks one line through the columns and checks that the panel and the menu action follow. The
// panel is updated by a direct call after each move, so the checks do not depend on when the form
// would do it by itself.
TEST_F(PannelloFormTest, PanelShowsStockOrHistoryAndCtrlUTakesTheRow)
{
    Movimento(1, "Clienti", 10, QDate(2024, 3, 1), "VEN", 3, 12.5);
    TFDocumenti *form = Apri(m_main);
    Soggetto(*form, 10);
    Riga(*form, {{"CodiceArticolo", 1}, {"Colli", 1}, {"Confezione", 1.0}});
    db::Table *mov = form->Righe();

    Colonna(*form, "Colli");
    form->ControlloPannello();
    EXPECT_EQ(form->FacciaCorrente(), FacciaPannello::Giacenze);
    EXPECT_FALSE(form->PanelPannello->isHidden());
    // The two faces share one grid, so a header that belongs to the stock query proves which data
    // is loaded.
    EXPECT_EQ(form->GridPannello->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Giacenza"));

    Colonna(*form, "UnitarioIE");
    form->ControlloPannello();
    ASSERT_EQ(form->FacciaCorrente(), FacciaPannello::Prezzi);
    EXPECT_EQ(form->GridPannello->model()->rowCount(), 1);
    // The action is shown only with the price face; it takes the current history row, here the
    // sale at 12.50, into the line.
    QAction *prendi = form->Azione(QStringLiteral("Ultimo Prezzo Praticato"));
    ASSERT_TRUE(prendi->isVisible() && prendi->isEnabled());
    prendi->trigger();
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 12.5);

    Colonna(*form, "Descrizione");
    form->ControlloPannello();
    EXPECT_TRUE(form->PanelPannello->isHidden());
    // Hidden with the panel, so the shortcut cannot copy a price from a history the user does not
    // see.
    EXPECT_FALSE(prendi->isVisible());

    // A subject without history: the price panel stays hidden.
    Soggetto(*form, 11);
    Colonna(*form, "UnitarioIE");
    form->ControlloPannello();
    EXPECT_TRUE(form->PanelPannello->isHidden());
}

// Opens the profitability window and the price register from a line, and checks that both receive
// the line's article together with the header's discount and subject.
TEST_F(PannelloFormTest, SalesLineLookUpsOpenOnTheLinesArticle)
{
    Movimento(1, "Fornitori", 20, QDate(2024, 1, 1), "ACQ", 10, 10);
    Movimento(2, "Clienti", 10, QDate(2024, 3, 1), "VEN", 1, 14);
    TFDocumenti *form = Apri(m_main);
    Soggetto(*form, 10);
    db::Table *t = form->Intestazione();
    t->Edit();
    // The header discount must count in the profitability: 15.00 less 10 % is 13.50, and on a cost
    // of 10.00 that is a markup of 35 %. With the article's 5 % expenses the cost is 10.50 and the
    // markup 28.57 %.
    t->FieldByName(QStringLiteral("Sc1")).SetAsFloat(10);
    t->Post();
    Riga(*form, {{"CodiceArticolo", 1},
                 {"Prodotto", QStringLiteral("PEN")},
                 {"Descrizione", QStringLiteral("Penna")},
                 {"Colli", 2},
                 {"Confezione", 1.0},
                 {"UnitarioIE", 15.0}});
    db::Table *mov = form->Righe();

    // Both windows are modal and hold up the `trigger` that opens them, so what to do in each has
    // to be registered beforehand, in the order they will appear.
    ui::ModalDriver driver;
    driver.Expect<TRedMov>([](TRedMov &redditivita) {
        EXPECT_EQ(redditivita.LabelDescrizione->text(), QStringLiteral("Penna"));
        EXPECT_EQ(redditivita.PrezzoVendita, 135000) << "15.00 less the header's 10 %";
        EXPECT_EQ(redditivita.CostoUltimo, 100000);
        EXPECT_EQ(redditivita.RicaricoUltimo->text(), QStringLiteral("35,00"));
        EXPECT_EQ(redditivita.RicaricoSpeseUltimo->text(), QStringLiteral("28,57"));
    });
    // A sales document shows the customer's sales register for the article.
    driver.Expect<TFVariazioni>([](TFVariazioni &storia) {
        EXPECT_EQ(storia.windowTitle(), QStringLiteral("Storia Prezzi PEN"));
        EXPECT_EQ(storia.PageControl1->tabText(0), QStringLiteral("Registro Vendite"));
        // The purchase from the supplier is also a movement of this article, but a sales document
        // lists only the customer's sales.
        EXPECT_EQ(storia.QueryAcquisti->RecordCount(), 1);
        storia.QueryAcquisti->First();
        EXPECT_DOUBLE_EQ(storia.QueryAcquisti->FieldByName(QStringLiteral("ACQUISTO")).AsFloat(), 14);
    });
    form->Azione(QStringLiteral("Calcolo Redditività Movimento"))->trigger();
    form->Azione(QStringLiteral("Storia Aggiornamenti"))->trigger();
    // Nothing pending means that both windows really opened; without this check the expectations
    // inside the handlers could be skipped unnoticed.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->Azione(QStringLiteral("Info"))->isEnabled()) << "its window is not part of this build";

    // The icons over the cells: a sale below the last cost in the price column.
    mov->Edit();
    mov->FieldByName(QStringLiteral("UnitarioIE")).SetAsFloat(9);
    // The line now sells at 9 what last cost 10, the case that raises an icon in the price column
    // once the signals are turned on.
    mov->FieldByName(QStringLiteral("UltimoPrezzo")).SetAsFloat(10);
    mov->Post();
    form->CheckAvvisi->setChecked(true);
    form->PageControl1->setCurrentWidget(form->TabDistinta);
    Colonna(*form, "UnitarioIE");
    form->ControlloPannello();
    // Brings the price column into view, so that the icon is in the picture.
    form->DBGrid1->scrollTo(form->DBGrid1->currentIndex());
    Screenshot(form, QStringLiteral("documenti_pannello.png"));
}

// Goods ordered by the customer and now in stock are offered when the subject is chosen. The offer
// belongs to documents opened from the main window and is made once for each form.
TEST_F(PannelloFormTest, StockOfferOnceAndOnlyFromTheMainWindow)
{
    Profile(QStringLiteral("MostraFinestraOrdine"), true);
    // The ordered goods: a line of a document of model IMP, the one named in the MODELLOIMP
    // setting. It is then marked as not counting in the stock.
    Movimento(1, "Clienti", 10, QDate(2024, 3, 1), "VEN", 2, 10, 1, QStringLiteral("IMP"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N'"));
    // In stock now.
    Exec(QStringLiteral("DELETE FROM GIACENZE"));
    // The stock is written by hand so that the quantity on hand, 4, covers the 2 ordered.
    Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 1, 4)"));

    TFDocumenti *altro = Apri(m_altro);
    Soggetto(*altro, 10);
    {
        // The block ends the life of this script before the next one is made, so the dialogs of
        // the two forms are counted apart.
        ui::DialogScript script;
        altro->ControllaMerce();
        EXPECT_TRUE(script.Shown().empty()) << "not from another owner";
    }
    altro->close();

    TFDocumenti *form = Apri(m_main);
    Soggetto(*form, 10);
    ui::DialogScript script;
    script.Answer(ui::mrNo);
    // The second call must be silent even though the answer was no: what counts is that the
    // question was asked.
    form->ControllaMerce();
    form->ControllaMerce();
    ASSERT_EQ(script.Shown().size(), 1u) << "once per form";
    // Only the beginning and the end are compared, because the customer's name stands between
    // them.
    EXPECT_TRUE(
        script.Last().text.startsWith(QStringLiteral("Sono disponibili alcuni articoli ordinati da ")));
    EXPECT_TRUE(script.Last().text.endsWith(QStringLiteral(". Vuoi vedere la lista ora ?")));
    EXPECT_FALSE(form->MerceDaControllare);
}

// The subject left by pressing "&Ordini": one press, one cart, and no question about a cart that
// is opening anyway. Left for any other control, the offer is still made, and "Sì" opens the cart.
TEST_F(PannelloFormTest, LeavingTheSubjectForTheCartButtonOpensTheCartOnce)
{
    Profile(QStringLiteral("MostraFinestraOrdine"), true);
    Movimento(1, "Clienti", 10, QDate(2024, 3, 1), "VEN", 2, 10, 1, QStringLiteral("IMP"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N'"));
    Exec(QStringLiteral("DELETE FROM GIACENZE"));
    Exec(QStringLiteral("INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (1, 1, 4)"));
    // The cart button is enabled only if the model allows recalling orders, so this is changed
    // before any form is opened.
    Exec(QStringLiteral("UPDATE MODELLI SET RICHIAMAORDINI = 'S' WHERE CODICE = 'FAT'"));
    int carrelli = 0;
    // Counts the openings instead of showing a cart, which makes a second opening visible as 2.
    documents::Richiami::Carrello = [&carrelli](TFDocumenti &, const documents::ConsegnaCarrello &) {
        ++carrelli;
    };
    // A hand's click leaves the field on the press; the leaving may run before the release or, when
    // both come at once, after the click has opened the cart.
    const struct {
        const char *verso;
        bool pressioneSola;
        bool domanda;
    } casi[] = {{"&Ordini", true, false}, {"&Ordini", false, false}, {"Data", true, true}};
    for (const auto &caso : casi) {
        // Names the case in each failure message, since all of them run through the same lines.
        SCOPED_TRACE(testing::Message() << caso.verso << (caso.pressioneSola ? " press, release" : " click"));
        carrelli = 0;
        TFDocumenti *form = Apri(m_main);
        // Moving the focus has its full effect only in an active window, and this test depends on
        // the subject field losing it.
        ASSERT_TRUE(test::Activated(form));
        ASSERT_TRUE(form->Button3->isEnabled());
        QWidget *verso = caso.domanda ? static_cast<QWidget *>(form->EditData) : form->Button3;
        Soggetto(*form, 10);
        // The focus starts in the code field inside the combo, so the mouse press that follows is
        // what makes it leave the subject.
        form->ComboSoggetto->CodeEdit()->setFocus();
        QApplication::processEvents();
        ui::DialogScript script;
        // Prepared in every case, so an unexpected question would be answered and counted instead
        // of blocking the test.
        script.Answer(ui::mrYes);
        // Handling events between press and release lets the leaving of the field run first. With
        // `mouseClick` both come together and that work may find the cart already opened.
        if (caso.pressioneSola) {
            QTest::mousePress(verso, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseRelease(verso, Qt::LeftButton);
        } else {
            QTest::mouseClick(verso, Qt::LeftButton);
        }
        QApplication::processEvents();
        EXPECT_EQ(script.Shown().size(), caso.domanda ? 1u : 0u) << script.Texts().join(u'|').toStdString();
        EXPECT_EQ(carrelli, 1);
        EXPECT_FALSE(form->MerceDaControllare);
        // The form may delete itself after being closed; the guarded pointer is then null and the
        // `delete` does nothing. Otherwise the form goes here, before the next case opens its own.
        QPointer<TFDocumenti> chiuso(form);
        form->close();
        QApplication::processEvents();
        delete chiuso.data();
    }
}

TEST_F(PannelloFormTest, CartAndDeferredDocumentsNeedASubject)
{
    TFDocumenti *form = Apri(m_main);
    ui::DialogScript script;
    script.Answer(ui::mrOk).Answer(ui::mrOk);
    // The handlers are called directly because the button is disabled and a click would not reach
    // them. Each must refuse with a message while the document has no subject.
    form->Button3Click();
    form->Button5Click();
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Last().text, QStringLiteral("Il soggetto del documento non è stato definito!"));
    EXPECT_FALSE(form->Button3->isEnabled()) << "the cart's form is not part of this build";
}

// Covers the recall from end to end: the books added as lines, the price, the class stored with
// the customer, the text in the header and the place where the keyboard stays.
TEST_F(PannelloFormTest, AdoptedBooksAreRecalledAndTheClassWrittenToTheCustomer)
{
    Exec(QStringLiteral("INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('LIC', 'Liceo Volta')"));
    Exec(QStringLiteral("INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE) VALUES ('LIC', 2, '3A')"));
    Exec(QStringLiteral("INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE) VALUES ('LIC', 3, '3A')"));
    // Leaves the window as a user's choice would: the query open on the books of the class, and
    // the school and class recorded. Both the direct call and the one through the shortcut use it.
    const auto scegli = [](TRLibri &libri) {
        masterdata::PreparaClasse(*libri.Query1, QStringLiteral("LIC"), QStringLiteral("3A"));
        libri.Query1->Open();
        libri.IstitutoScelto = QStringLiteral("LIC");
        libri.ClasseScelta = QStringLiteral("3A");
    };
    // Calls the form's reading step without showing the window, so the effects on the document can
    // be checked apart from the dialog.
    const auto leggi = [&](TFDocumenti &form) {
        TRLibri libri(&form);
        scegli(libri);
        form.LetturaLibri(libri);
    };

    TFDocumenti *form = Apri(m_main);
    ASSERT_TRUE(test::Activated(form));
    Soggetto(*form, 10);
    form->PageControl1->setCurrentWidget(form->TabDistinta);
    // The recall turns controls off and on while it works, which can push the focus elsewhere;
    // starting in the lines shows that it is given back.
    form->DBGrid1->setFocus();
    leggi(*form);
    EXPECT_TRUE(form->DBGrid1->hasFocus()) << "the lines keep the keyboard, not the Registra button";
    db::Table *mov = form->Righe();
    ASSERT_EQ(mov->RecordCount(), 1) << "the atlas has no supplier code";
    mov->First();
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Prodotto")).AsString(), QStringLiteral("978-LIB"));
    // The supplier's code and its number come from the supplier list, where article 2 is entered
    // as 200 with "978-LIB".
    EXPECT_EQ(mov->FieldByName(QStringLiteral("CodiceProdotto")).AsInteger(), 200);
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Grammatica"));
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Colli")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 15) << "the sale list's price";
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COD_IST || '/' || CLASSE FROM CLIENTI WHERE COD_CLI = 10")).toString(),
        QStringLiteral("LIC/3A"));
    EXPECT_EQ(form->Intestazione()->FieldByName(QStringLiteral("Aggiuntiva")).AsString(),
              QStringLiteral("Liceo Volta Classe: 3A"));
    // The calculation and the grid must be on again once the recall is over, or the user could not
    // go on with the lines.
    EXPECT_TRUE(form->CheckCalcolo->isChecked());
    EXPECT_TRUE(form->DBGrid1->isEnabled());

    // Recalled by Ctrl+L from the subject in the header: the subject keeps the keyboard, not the
    // "Registra" button.
    form->PageControl1->setCurrentWidget(form->TabIntestazione);
    form->ComboSoggetto->setFocus();
    // The combo may hand the focus to an inner field, so the widget that really has it is taken,
    // both to receive the keys and for the comparison later.
    QWidget *soggetto = QApplication::focusWidget();
    {
        ui::ModalDriver driver;
        driver.Expect<TRLibri>([&scegli](TRLibri &libri) {
            scegli(libri);
            // Accepting the window is not enough by itself in this handler: the import flag is set
            // as well to ask for the books to be read.
            libri.Importa = true;
            libri.accept();
        });
        // Returns only after the modal window has been closed by the handler above.
        QTest::keyClick(soggetto, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TRLibri")});
    }
    // The second recall adds its book to the lines already there and does not replace them.
    EXPECT_EQ(mov->RecordCount(), 2);
    // After a modal window closes, the system may take a moment to make the form active again, and
    // the focus can only be judged then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    EXPECT_EQ(QApplication::focusWidget(), soggetto);
    form->close();

    // Set before the next form is opened. With it the book still arrives with a quantity of 1, but
    // its price stays at 0.
    Setting(QStringLiteral("PENNAVALORIZZA"), QStringLiteral("S"));
    TFDocumenti *senzaPrezzi = Apri(m_main);
    leggi(*senzaPrezzi);
    db::Table *righe = senzaPrezzi->Righe();
    ASSERT_EQ(righe->RecordCount(), 1);
    righe->First();
    EXPECT_EQ(righe->FieldByName(QStringLiteral("Colli")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(righe->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 0) << "not priced";
}

// The header's "Aggiuntiva" holds 30 characters: a school with an ordinary long name still has
// its books recalled and its class written, the header showing the class after what fits of the
// school's name.
TEST_F(PannelloFormTest, ASchoolWiderThanTheHeaderIsShownWithWhatFits)
{
    const QString scuola = QStringLiteral("Istituto Comprensivo Statale Dante Alighieri");
    // The school's name has 44 characters, more than the header field can hold even before the
    // class is added.
    Exec(QStringLiteral("INSERT INTO ISTITUTI (COD_IST, ISTITUTO) VALUES ('ICS', ?)"), {scuola});
    Exec(QStringLiteral("INSERT INTO ADOZIONI (COD_IST, COD_ART, CLASSE) VALUES ('ICS', 2, '1B')"));
    TFDocumenti *form = Apri(m_main);
    Soggetto(*form, 10);
    TRLibri libri(form);
    masterdata::PreparaClasse(*libri.Query1, QStringLiteral("ICS"), QStringLiteral("1B"));
    libri.Query1->Open();
    libri.IstitutoScelto = QStringLiteral("ICS");
    libri.ClasseScelta = QStringLiteral("1B");
    form->LetturaLibri(libri);
    EXPECT_EQ(form->Righe()->RecordCount(), 1);
    // The customer stores the school's code and not its name, so the class is written in full even
    // though the header text is shortened.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COD_IST || '/' || CLASSE FROM CLIENTI WHERE COD_CLI = 10")).toString(),
        QStringLiteral("ICS/1B"));
    // The class is kept whole and the name gives way: " Classe: 1B" takes 11 of the 30 characters,
    // which leaves 19 for "Istituto Comprensiv".
    EXPECT_EQ(form->Intestazione()->FieldByName(QStringLiteral("Aggiuntiva")).AsString(),
              QStringLiteral("Istituto Comprensiv Classe: 1B"));
    form->close();
}

// Tab on a unit price goes into the price history beside the lines, and Tab there comes back;
// on another column Tab stays in the lines.
TEST_F(PannelloFormTest, TabOnAUnitPriceGoesIntoThePriceHistory)
{
    Movimento(1, "Clienti", 10, QDate(2024, 3, 1), "VEN", 3, 12.5);
    TFDocumenti *form = Apri(m_main);
    // `hasFocus` is true only in the active window, so without this the checks on Tab would fail
    // for the wrong reason.
    ASSERT_TRUE(test::Activated(form));
    Soggetto(*form, 10);
    Riga(*form, {{"CodiceArticolo", 1}, {"Colli", 1}, {"Confezione", 1.0}});
    form->PageControl1->setCurrentWidget(form->TabDistinta);

    Colonna(*form, "UnitarioIE");
    form->ControlloPannello();
    // Tab enters the panel only when the price history is showing, so the test stops here if it is
    // not.
    ASSERT_EQ(form->FacciaCorrente(), FacciaPannello::Prezzi);
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    EXPECT_TRUE(form->GridPannello->hasFocus());
    QTest::keyClick(form->GridPannello, Qt::Key_Tab);
    EXPECT_TRUE(form->DBGrid1->hasFocus());

    // The panel is visible on this column too, but with the stock face. Tab must then move on to
    // another column, which shows that a visible panel alone does not attract it.
    Colonna(*form, "Colli");
    form->ControlloPannello();
    ASSERT_FALSE(form->PanelPannello->isHidden());
    const int colli = form->DBGrid1->currentIndex().column();
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    EXPECT_FALSE(form->GridPannello->hasFocus());
    EXPECT_NE(form->DBGrid1->currentIndex().column(), colli);
    form->close();
}

// Taking a row from the price register has to bring its discounts along with the price and leave
// the line saved.
TEST_F(PannelloFormTest, EnterInThePriceHistoryTakesTheRowIntoTheLine)
{
    Movimento(2, "Clienti", 10, QDate(2024, 3, 1), "VEN", 1, 14);
    // `Movimento` writes zero discounts, so they are set here to make their copying visible; 17.08
    // is 14 times 1.22.
    Exec(QStringLiteral(
        "UPDATE MAGAZZINO SET SC1 = 5, SC2 = 2, UNITARIOIC = 17.08, DIVISA = 'EUR' WHERE SERIEPRIMA = 2"));
    TFDocumenti *form = Apri(m_main);
    Soggetto(*form, 10);
    Riga(*form, {{"CodiceArticolo", 1},
                 {"Prodotto", QStringLiteral("PEN")},
                 {"Colli", 1},
                 {"Confezione", 1.0},
                 {"UnitarioIE", 20.0}});
    db::Table *mov = form->Righe();

    ui::ModalDriver driver;
    driver.Expect<TFVariazioni>([](TFVariazioni &storia) {
        // Opened by the document form: on its register, the grid focused.
        EXPECT_EQ(storia.PageControl1->currentWidget(), storia.TabAcquisti);
        ASSERT_EQ(storia.QueryAcquisti->RecordCount(), 1);
        // Enter in the grid must accept the window, because the document form copies the row only
        // when the window was accepted.
        QTest::keyClick(storia.GridAcquisti, Qt::Key_Return);
        EXPECT_EQ(storia.result(), QDialog::Accepted);
    });
    form->Azione(QStringLiteral("Storia Aggiornamenti"))->trigger();
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    // The line started at 20, so 14 can only have come from the register.
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 14);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("Sc1")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("Sc2")).AsFloat(), 2);
    // The line has been posted and is not left in edit after the copy.
    EXPECT_EQ(mov->State(), db::DataSetState::Browse);
}

// The article explorer reaches the documents through hooks, so it needs no direct link to them.
// This test registers the hooks and then calls them as the explorer does, with a card describing
// the article.
TEST_F(PannelloFormTest, ExplorerHooksOpenTheProfitabilityAndADocumentOnTheCard)
{
    Movimento(1, "Fornitori", 20, QDate(2024, 1, 1), "ACQ", 10, 10);
    documents::RegistraApertureEsplora();
    // The prices with and without VAT differ, 18.30 and 15.00, so a check can tell which of the
    // two was used.
    app::ArticoloEsplorato carta;
    carta.codArt = 1;
    carta.idArt = QStringLiteral("PEN");
    carta.idFor = QStringLiteral("P-1");
    carta.descrizione = QStringLiteral("Penna");
    carta.codRep = 1;
    carta.codIva = 1;
    carta.prezzoIC = 18.3;
    carta.prezzoIE = 15;
    carta.formatoPrezzo = QStringLiteral("###,###,##0.00");
    test::TFEsplora explorer;
    {
        ui::ModalDriver driver;
        driver.Expect<TRedMov>([](TRedMov &redditivita) {
            EXPECT_EQ(redditivita.LabelCodice->text(), QStringLiteral("PEN"));
            EXPECT_EQ(redditivita.LabelDescrizione->text(), QStringLiteral("Penna"));
            EXPECT_EQ(redditivita.FormatoPrezzo, QStringLiteral("###,###,##0.00"));
            // The sale price is the one without VAT, 15.00, since the purchase cost it is compared
            // with is without VAT too.
            EXPECT_EQ(redditivita.PrezzoVendita, 150000);
            EXPECT_EQ(redditivita.CostoUltimo, 100000) << "one piece at the last purchase cost";
        });
        app::ApertureArticolo::Redditivita(&explorer, carta);
        EXPECT_EQ(driver.Pending(), 0);
    }
    app::ApertureArticolo::NuovoDocumento(&explorer, carta);
    // The new form is a child of the explorer, which is how it is found here and why it would also
    // go with it.
    auto *form = explorer.findChild<TFDocumenti *>();
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    db::Table *mov = form->Righe();
    ASSERT_EQ(mov->RecordCount(), 1);
    // The article's own code goes to `Interno` and the supplier's to `Prodotto`; both are on the
    // card, so a swap would show here.
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Interno")).AsString(), QStringLiteral("PEN"));
    EXPECT_EQ(mov->FieldByName(QStringLiteral("Prodotto")).AsString(), QStringLiteral("P-1"));
    EXPECT_DOUBLE_EQ(mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat(), 15);
    form->close();
    // Closing the document reports back to the explorer that opened it.
    EXPECT_EQ(explorer.chiusoSu, 1);
    // The hooks are shared by the whole program, so they are emptied again to keep them out of the
    // tests that follow.
    app::ApertureArticolo::Redditivita = {};
    app::ApertureArticolo::NuovoDocumento = {};
}

// Checks both sides of the hooks: with none set, the action is disabled and the receipt raises an
// error; with them set, each is called once with the document's data.
TEST_F(PannelloFormTest, TheTillReceiptAndTheReceiptRecallReadTheirHooks)
{
    // The ledger account for customers, which the receipt hook must receive as 40.
    Exec(QStringLiteral(
        "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (40, 'C', 'Clienti', 'Clienti')"));
    QStringList chiamate;
    // Emptied first, so the result does not depend on what an earlier test or a registration has
    // left in them.
    documents::Richiami::RichiamaScontrino = {};
    app::Cassa::ScontrinoDocumento = {};
    {
        TFDocumenti *form = Apri(m_main);
        EXPECT_FALSE(form->Azione(QStringLiteral("Richiama Scontrino"))->isEnabled());
        try {
            form->PreparaScontrino();
            // Reached only if no exception was thrown, so a receipt that silently does nothing
            // also fails the test.
            ADD_FAILURE() << "a receipt without a till";
        } catch (const std::exception &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Scontrino fiscale non disponibile"));
        }
        form->close();
    }
    // Set before the second form is opened, because the first one, made without hooks, showed the
    // action disabled. Both hooks write to the same list, which therefore also records the order
    // of the calls.
    documents::Richiami::RichiamaScontrino = [&](TFDocumenti &documento) {
        chiamate << QStringLiteral("Richiama %1").arg(documento.ArkRif);
    };
    app::Cassa::ScontrinoDocumento = [&](QWidget *owner, const app::DatiScontrino &d) {
        // Turns the data into one line of text, so a single comparison covers the owner, the
        // model, the document's number, the account, the sign and the payment flag, which prints
        // as 0 when it is off.
        chiamate << QStringLiteral("Scontrino %1 %2 %3 %4 %5 %6")
                        .arg(QLatin1String(owner->metaObject()->className()), d.modello)
                        .arg(d.serieprima)
                        .arg(d.codMastro)
                        .arg(d.segno)
                        .arg(d.pagamentoImmediato);
    };
    TFDocumenti *form = Apri(m_main);
    QAction *richiama = form->Azione(QStringLiteral("Richiama Scontrino"));
    EXPECT_TRUE(richiama->isEnabled());
    richiama->trigger();
    // The number a registration would have left; it is set by hand so the receipt can be prepared
    // without registering a document.
    form->SerieprimaRegistrata = 77;
    EXPECT_TRUE(form->PreparaScontrino());
    EXPECT_EQ(chiamate, (QStringList{QStringLiteral("Richiama Clienti"),
                                     QStringLiteral("Scontrino TFDocumenti FAT 77 40 A 0")}));
    form->close();
    // The hooks hold a reference to the local list, so they must be emptied before the test
    // returns and the list is gone.
    documents::Richiami::RichiamaScontrino = {};
    app::Cassa::ScontrinoDocumento = {};
}

} // namespace
