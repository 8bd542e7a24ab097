// Sale price lists on a real company: the update of one article's lists after a cost change,
// the maintenance run over selected articles, the article selection's query, and the choice and
// copy of the special sales conditions.

#include "CodeTableFixture.h"

#include "app/Dati.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/EccezioniRegole.h"
#include "masterdata/MListiniCalcolo.h"
#include "masterdata/SListiniQuery.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <QDate>

using masterdata::AggiornaListino;

namespace {

// Fixture for the database tests: article 1 (A001, Martello) on a company whose currency is EUR.
// Each test adds its own price-list rows and settings first and opens the update or the run
// afterwards.
class PriceListTest : public test::CodeTableTest {
protected:
    void SetUp() override
    {
        // The order matters. The sample tables must be filled before Articolo runs, because its
        // INSERT picks the lowest unit of measure and packaging code with subselects, which would
        // give NULL on empty tables.
        CodeTableTest::SetUp();
        SampleTables();
        Exec(QStringLiteral(
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)"));
        Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
        // The EUR row went in by direct SQL, so the shared currency dataset is refreshed to take
        // it in before any price is worked out.
        Dati->Divise->Refresh();
        Articolo(1, QStringLiteral("A001"), QStringLiteral("Martello"));
    }

    // Adds an article in department 1. Two of the fixed values are relied on later: the note
    // 'Fragile' is what Nota() returns, and SPESE 10 is the 10% of accessory costs applied when
    // CALCOLASPESE is 'S'.
    void Articolo(int codArt, const QString &idArt, const QString &descrizione)
    {
        Exec(QStringLiteral(
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB, NOTE, SPESE) "
                 "VALUES (?, ?, ?, 1, (SELECT MIN(COD_MIS) FROM MISURE), (SELECT MIN(COD_IMB) FROM "
                 "IMBALLI), 'Fragile', 10)"),
             {codArt, idArt, descrizione});
    }

    // A sale price-list row; returns its Catalogo.
    int Riga(int listino, double prezzoIE, double prezzoIC, int codPer = 0, const QString &idFor = QString(),
             double nxm = 1, double omaggio = 0, int codArt = 1)
    {
        // The supplier code is fixed at 7, the same that Prepara puts in its inputs. Tests that
        // need another code write their INSERT by hand.
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
                 "PREZZOIC, NXM, QNTOMAGGIO) VALUES (?, ?, ?, ?, 7, 'EUR', ?, ?, ?, ?)"),
             {codArt, listino, idFor, codPer, prezzoIE, prezzoIC, nxm, omaggio});
        // Article, list, supplier's article code and period identify the row here, so a test
        // should not insert two rows with the same four values if it uses the returned number.
        return Pending(QStringLiteral(
                           "SELECT CATALOGO FROM LISTCLI WHERE COD_ART=? AND LISTINO=? AND ID_FOR=? AND "
                           "COD_PER=?"),
                       {codArt, listino, idFor, codPer})
            .toInt();
    }

    // Adds a promotion period that began 30 days ago and returns its code. A null end date stands
    // for a period without an end.
    int Periodo(const QString &nome, const QDate &fine)
    {
        Exec(QStringLiteral("INSERT INTO CALENDARI (PROMOZIONE, INIZIO, FINE) VALUES (?, ?, ?)"),
             {nome, QDate::currentDate().addDays(-30), fine});
        // Relies on the row just inserted having the highest code.
        return Pending(QStringLiteral("SELECT MAX(COD_PER) FROM CALENDARI")).toInt();
    }

    // The update of article 1 at cost 10 -> 12, VAT 22%, prepared.
    std::unique_ptr<AggiornaListino> Prepara(double ultimo = 10, double nuovo = 12)
    {
        // The inputs are filled before FiltraArticolo and Prepara, which work from them. Rows and
        // settings that should influence the proposals must be in the database before this helper
        // is called.
        auto aggiorna = std::make_unique<AggiornaListino>();
        aggiorna->ingressi.codArt = 1;
        aggiorna->ingressi.codAlt = 7;
        aggiorna->ingressi.aliquotaIva = 22;
        aggiorna->ingressi.ultimoCosto = Money::FromDouble(ultimo);
        aggiorna->ingressi.valoreAcquisto = Money::FromDouble(nuovo);
        aggiorna->ingressi.quantitaAcquisto = 1;
        aggiorna->ingressi.divisa = QStringLiteral("EUR");
        aggiorna->FiltraArticolo();
        aggiorna->Prepara();
        return aggiorna;
    }

    // Moves the cursor to the row of that list and period, so the field reads that follow refer to
    // it. False means that the row is missing or hidden by the filter; period 0 is the normal,
    // non-promotional price.
    static bool Vai(db::Table &t, int listino, int codPer = 0)
    {
        return t.Locate(QStringLiteral("Listino;Cod_Per"), {listino, codPer});
    }
    // Reads a field of the current row as a number. Tests that expect an empty field ask IsNull on
    // it instead.
    static double F(db::Table &t, const char *field) { return t[QLatin1String(field)].AsFloat(); }
};

// ---- Sale price-list update -------------------------------------------------------------------

TEST_F(PriceListTest, ProposalsFollowTheCostAndAnUnknownCostKeepsThePrices)
{
    Riga(1, 20, 24.4);
    {
        // The block closes the first update before a second one is opened on the same rows.
        auto aggiorna = Prepara(10, 12);
        db::Table &t = aggiorna->Table1();
        ASSERT_TRUE(Vai(t, 1));
        // The price moves in proportion to the cost: 20 x 12 / 10 = 24.
        EXPECT_DOUBLE_EQ(F(t, "Proposto"), 24.0);
        // The proposal with VAT follows from the one without: 24 x 1.22 = 29.28.
        EXPECT_NEAR(F(t, "Proposto2"), 29.28, 1e-9);
        EXPECT_NEAR(F(t, "VRic"), 100.0, 1e-9);   // 20 over 10
        EXPECT_NEAR(F(t, "ARic"), 66.6667, 1e-3); // 20 over 12
        EXPECT_NEAR(F(t, "NRic"), 100.0, 1e-9);   // 24 over 12
        EXPECT_EQ(aggiorna->Nota(), QStringLiteral("Fragile"));
    }
    // With a last cost of 0 there is no ratio to apply, so both present prices are proposed as
    // they are, and the old mark-up, which would divide by that cost, stays null.
    auto ignoto = Prepara(0, 12);
    db::Table &t = ignoto->Table1();
    ASSERT_TRUE(Vai(t, 1));
    EXPECT_DOUBLE_EQ(F(t, "Proposto"), 20.0);
    EXPECT_DOUBLE_EQ(F(t, "Proposto2"), 24.4);
    EXPECT_TRUE(t[QStringLiteral("VRic")].IsNull());
}

TEST_F(PriceListTest, PromotionRowsAreProposedWhileTheirPeriodRuns)
{
    const QDate oggi = QDate::currentDate();
    // Four periods around the boundary: ended yesterday, ending today, ending in ten days, and
    // without an end. Today still counts as running.
    const int finita = Periodo(QStringLiteral("Finita"), oggi.addDays(-1));
    const int oggiFinisce = Periodo(QStringLiteral("Ultimo giorno"), oggi);
    const int inCorso = Periodo(QStringLiteral("Estate"), oggi.addDays(10));
    const int senzaFine = Periodo(QStringLiteral("Sempre"), QDate());
    Riga(1, 20, 24.4);
    Riga(1, 14, 17.08, senzaFine);
    Riga(1, 18, 21.96, finita);
    Riga(1, 17, 20.74, oggiFinisce);
    Riga(1, 16, 19.52, inCorso);
    // Period -1 has no row in the calendar, so this row must be left out just like the one whose
    // period is over.
    Riga(1, 15, 18.3, -1);
    auto aggiorna = Prepara();
    db::Table &t = aggiorna->Table1();
    // The four are the normal row, the period ending today, the one running and the one without an
    // end.
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_FALSE(Vai(t, 1, finita));
    EXPECT_FALSE(Vai(t, 1, -1));
    ASSERT_TRUE(Vai(t, 1, oggiFinisce));
    // Its period ends today: proposed, but the look-up lists only periods ending later.
    EXPECT_EQ(t[QStringLiteral("Promozione")].AsString(), QString());
    ASSERT_TRUE(Vai(t, 1, inCorso));
    EXPECT_TRUE(t[QStringLiteral("Promozione")].AsString().startsWith(QStringLiteral("Estate dal ")));
    // 19.20 a piece in promotion against 24.00 normally.
    EXPECT_EQ(t[QStringLiteral("Sconto")].AsInteger(), -20);
    // A period without an end runs on, and the look-up names it.
    ASSERT_TRUE(Vai(t, 1, senzaFine));
    EXPECT_EQ(t[QStringLiteral("Promozione")].AsString(),
              QStringLiteral("Sempre dal ") + oggi.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(PriceListTest, AcceptWritesProposalsDeletesMarkedRowsAndLeavesCodeLinkedRows)
{
    // With this setting on, accepting the update also sets BLINDATO to 'S' on the article, as
    // checked at the end.
    Setting(QStringLiteral("BLINDALISTINI"), QStringLiteral("S"));
    // Gives ULT_TX a value first, so that finding it null after the update proves that the update
    // cleared it.
    Exec(QStringLiteral("UPDATE ARTICOLI SET ULT_TX = CURRENT_TIMESTAMP WHERE COD_ART = 1"));
    const int uno = Riga(1, 20, 24.4);
    const int due = Riga(2, 30, 36.6);
    // A row with a supplier's article code is linked to that code: it gets no proposal, and its
    // price of 40 must survive the update.
    const int collegata = Riga(3, 40, 48.8, 0, QStringLiteral("F-99"));
    auto aggiorna = Prepara();
    db::Table &t = aggiorna->Table1();
    ASSERT_TRUE(Vai(t, 3));
    EXPECT_TRUE(t[QStringLiteral("Proposto")].IsNull());
    ASSERT_TRUE(Vai(t, 2));
    // Elimina acts on the current row, hence the Locate just before. The row only disappears from
    // view here; the database row goes when EseguiVariazione runs.
    aggiorna->Elimina();
    EXPECT_FALSE(Vai(t, 2)); // hidden by the filter
    // A row added here and dropped again is not written; one kept is appended. Typing a list
    // number recomputes the affiliate lists, which posts the new row.
    t.Append();
    // The new row is already posted after this assignment, which is why Locate can find it without
    // a Post and why the row for list 9 below needs an Edit before its price is typed.
    t[QStringLiteral("Listino")].SetAsInteger(8);
    ASSERT_TRUE(Vai(t, 8));
    aggiorna->Elimina();
    EXPECT_FALSE(Vai(t, 8));
    t.Append();
    t[QStringLiteral("Listino")].SetAsInteger(9);
    ASSERT_TRUE(Vai(t, 9));
    t.Edit();
    t[QStringLiteral("Proposto")].SetAsFloat(50);
    t.Post();
    // Typing the price without VAT fills the other one at once: 50 x 1.22 = 61.
    EXPECT_NEAR(F(t, "Proposto2"), 61.0, 1e-9);

    // EseguiVariazione writes inside a transaction that the caller opens and closes. Without the
    // Commit below, the Committed reads would not see its changes.
    Dati->Database2->StartTransaction();
    aggiorna->EseguiVariazione();
    Dati->Database2->Commit();

    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO=?"), {uno}).toDouble(), 24);
    // The query finds no row, so the value comes back null: the row marked for deletion is gone.
    EXPECT_TRUE(Committed(QStringLiteral("SELECT CATALOGO FROM LISTCLI WHERE CATALOGO=?"), {due}).isNull());
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO=?"), {collegata}).toDouble(),
        40);
    EXPECT_TRUE(Committed(QStringLiteral("SELECT CATALOGO FROM LISTCLI WHERE LISTINO=8")).isNull());
    // The appended row takes its supplier code from the inputs of the update, here 7.
    EXPECT_EQ(Committed(QStringLiteral("SELECT COD_ALT FROM LISTCLI WHERE LISTINO=9")).toInt(), 7);
    EXPECT_EQ(Committed(QStringLiteral("SELECT BLINDATO FROM ARTICOLI WHERE COD_ART=1")).toString(), "S");
    EXPECT_TRUE(Committed(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART=1")).isNull());
}

TEST_F(PriceListTest, TheCallersRollbackUndoesTheUpdate)
{
    const int uno = Riga(1, 20, 24.4);
    auto aggiorna = Prepara();
    Dati->Database2->StartTransaction();
    aggiorna->EseguiVariazione();
    // Read before the transaction ends, so it shows the new price still waiting: 20 x 12 / 10 =
    // 24. The Committed read after the rollback must find 20 again.
    EXPECT_DOUBLE_EQ(
        Pending(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO=?"), {uno}).toDouble(), 24);
    Dati->Database2->Rollback();
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE CATALOGO=?"), {uno}).toDouble(), 20);
}

TEST_F(PriceListTest, RuleBForTheVatExcludedProposalRuleAForTheVatIncludedOne)
{
    // The last two arguments are the offer: NXM 3 with a free quantity of 1. Rule B takes the free
    // piece out of the three (two paid, three received); rule A adds it to them (three paid, four
    // received).
    Riga(1, 20, 24.4, 0, QString(), 3, 1);
    // Equal costs leave the proposal at the present price, and 12 is the base of every mark-up
    // below.
    auto aggiorna = Prepara(12, 12);
    db::Table &t = aggiorna->Table1();
    ASSERT_TRUE(Vai(t, 1));
    t.Edit();
    t[QStringLiteral("Proposto")].SetAsFloat(24);
    // The mark-up is read while the row is still being edited, because assigning a price
    // recomputes it at once. (16 - 12) / 12 = 33.33%.
    const double regolaB = F(t, "NRic"); // (24 x 2) / 3 = 16 over 12
    t[QStringLiteral("Proposto2")].SetAsFloat(24 * 1.22);
    // The last price assigned decides the rule, so typing the price with VAT switches the same 24
    // to rule A: (18 - 12) / 12 = 50%.
    const double regolaA = F(t, "NRic"); // (24 x 3) / 4 = 18 over 12
    t.Post();
    EXPECT_NEAR(regolaB, 33.3333, 1e-3);
    EXPECT_NEAR(regolaA, 50.0, 1e-9);
    t.Edit();
    // Working backwards, a typed mark-up sets the price directly from the cost, 12 x 1.25 = 15,
    // without the offer. The typed 25 then stays as it is and is not recomputed by rule A or B.
    t[QStringLiteral("NRic")].SetAsFloat(25);
    EXPECT_DOUBLE_EQ(F(t, "Proposto"), 15.0);
    EXPECT_DOUBLE_EQ(F(t, "NRic"), 25.0);
}

TEST_F(PriceListTest, AccessoryCostsRaiseBothCostsSoOnlyTheMarkUpsMove)
{
    Riga(1, 20, 24.4);
    auto senza = Prepara(10, 12);
    ASSERT_TRUE(Vai(senza->Table1(), 1));
    const double proposto = F(senza->Table1(), "Proposto");
    const double ricarico = F(senza->Table1(), "NRic");
    // The first update is released before the setting changes, so that the second one starts
    // afresh with the accessory costs on.
    senza.reset();
    Setting(QStringLiteral("CALCOLASPESE"), QStringLiteral("S"));
    auto con = Prepara(10, 12); // the article's Spese: 10%
    db::Table &t = con->Table1();
    ASSERT_TRUE(Vai(t, 1));
    // Both costs rise by 10%, to 11 and 13.2, so their ratio is still 1.2 and the proposal is
    // still 24.
    EXPECT_NEAR(F(t, "Proposto"), proposto, 1e-9);
    EXPECT_NEAR(F(t, "Acquisto"), 13.2, 1e-9);
    // The mark-up falls from 100% to about 81.8%, since the same 24 is now compared with 13.2
    // instead of 12.
    EXPECT_NEAR(F(t, "NRic"), (24 - 13.2) / 13.2 * 100, 1e-9);
    EXPECT_NE(F(t, "NRic"), ricarico);
}

TEST_F(PriceListTest, TheAffiliateSaleListMarksUpOverTheAffiliatePurchasePrice)
{
    // These settings say which list holds the affiliate's purchase price (5) and which the
    // affiliate's sale price (6). They must be set before Prepara.
    Setting(QStringLiteral("AFFILIATOACQUISTO"), 5);
    Setting(QStringLiteral("AFFILIATOVENDITA"), 6);
    Riga(5, 15, 18.3);
    Riga(6, 20, 24.4);
    // The cost does not change, so the proposals stay at 15 and 20 and the effect of the affiliate
    // price is seen alone.
    auto aggiorna = Prepara(10, 10);
    db::Table &t = aggiorna->Table1();
    ASSERT_TRUE(Vai(t, 6));
    EXPECT_EQ(t[QStringLiteral("Affiliato")].AsString(), "V");
    EXPECT_EQ(aggiorna->PrezzoAffiliato(), Money::FromDouble(15));
    // The base is the affiliate's purchase price of 15, giving 33.33%. Over the article's own cost
    // of 10 it would be 100%.
    EXPECT_NEAR(F(t, "NRic"), (20 - 15) / 15.0 * 100, 1e-9);
    // A new affiliate purchase price carries to the sale list.
    ASSERT_TRUE(Vai(t, 5));
    t.Edit();
    t[QStringLiteral("Proposto")].SetAsFloat(16);
    t.Post();
    EXPECT_EQ(aggiorna->PrezzoAffiliato(), Money::FromDouble(16));
    ASSERT_TRUE(Vai(t, 6));
    // Posting the purchase row has recomputed the other list without an edit there: (20 - 16) / 16
    // = 25%.
    EXPECT_NEAR(F(t, "NRic"), 25.0, 1e-9);
}

// ---- Sale price-list maintenance --------------------------------------------------------------

TEST(PriceListCalculation, PricesByOperationAndRounding)
{
    using namespace masterdata;
    auto m = [](double v) { return Money::FromDouble(v); };
    struct Case {
        const char *name;
        ParametriListino p;
        double costo, vendita, ie;
        bool correzioneMassimo;
    };
    // Only the value is set: the default parameters start from the sale price and raise it, so 100
    // becomes 110 although the cost passed is 0.
    ParametriListino aumenta;
    aumenta.valore = 10;
    ParametriListino diminuisci = aumenta;
    diminuisci.operazione = Operazione::Diminuisci;
    // This operation works between cost and sale price. At 50 the result for 100 and 130 is 115,
    // halfway between them. At 0 the price is brought to the same 115 as a maximum, and only the
    // flag tells the two cases apart.
    ParametriListino cessione;
    cessione.base = BaseCalcolo::CostoUltimo;
    cessione.operazione = Operazione::CessioneRicarica;
    cessione.valore = 50;
    ParametriListino cessioneZero = cessione;
    cessioneZero.valore = 0;
    const Case cases[] = {
        {"aumenta", aumenta, 0, 100, 110, false},
        {"diminuisci", diminuisci, 0, 100, 90, false},
        {"cessione entro i limiti", cessione, 100, 130, 115, false},
        {"cessione corretta al massimo", cessioneZero, 100, 130, 115, true},
    };
    for (const Case &c : cases) {
        const PrezzoCalcolato prezzo = CalcolaPrezzo(m(c.costo), m(c.vendita), 22, c.p);
        EXPECT_EQ(prezzo.ie, m(c.ie)) << c.name;
        EXPECT_EQ(prezzo.correzioneMassimo, c.correzioneMassimo) << c.name;
    }

    struct Rounding {
        Arrotondamento tipo;
        int cifre;
        bool eccesso;
        double prima, dopo;
    };
    // Without eccesso the price goes down to the lower step, and with it up to the next: 12.34
    // gives 12.30 or 12.40. With 0 decimals 12.50 becomes 12, so the lower step is a cut and not
    // rounding to the nearest. Type Nessuno ignores eccesso.
    const Rounding roundings[] = {
        {Arrotondamento::CifreIntere, 5, false, 123.00, 100},
        {Arrotondamento::CifreIntere, 5, true, 123.00, 150},
        {Arrotondamento::CifreDecimali, 1, false, 12.34, 12.30},
        {Arrotondamento::CifreDecimali, 1, true, 12.34, 12.40},
        {Arrotondamento::CifreDecimali, 0, false, 12.50, 12},
        {Arrotondamento::Nessuno, 0, true, 12.345, 12.345},
    };
    for (const Rounding &r : roundings) {
        ParametriListino p;
        p.arrotondamento = r.tipo;
        // One table column fills both digit counts; the rounding type decides which of them is
        // used.
        p.cifreIntere = p.cifreDecimali = r.cifre;
        p.eccesso = r.eccesso;
        EXPECT_EQ(ArrotondaPrezzo(m(r.prima), p), m(r.dopo)) << r.prima << " " << r.cifre << " " << r.eccesso;
    }
    // Text that is empty, not a number or zero falls back to list 1, and spaces around a number
    // are ignored.
    for (const auto &[testo, numero] : {std::pair{"", 1}, {"x", 1}, {"0", 1}, {" 4 ", 4}})
        EXPECT_EQ(NumeroListino(QLatin1String(testo)), numero) << testo;
}

// Adds the maintenance run to the fixture: Run calculates over all the articles present, and
// Prezzo reads back what was committed.
class PriceListRunTest : public PriceListTest {
protected:
    masterdata::RiepilogoListino Run(const masterdata::ParametriListino &p)
    {
        db::Query articoli(Dati->Database2);
        // CalcolaListino takes the article code, description and VAT rate from this query. The
        // rate is fixed at 22, and the order by code lets a test know which article is handled
        // first.
        articoli.SetSQL(
            QStringLiteral("select a.cod_art, a.descriz, 22 as ali_iva from articoli a order by cod_art"));
        articoli.Open();
        return masterdata::CalcolaListino(articoli, p);
    }
    // A missing row reads as 0, so a price the run failed to write shows up as a wrong number.
    double Prezzo(int codArt, int listino, int codPer = 0)
    {
        return Committed(
                   QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART=? AND LISTINO=? AND ID_FOR='' "
                                  "AND COD_PER=?"),
                   {codArt, listino, codPer})
            .toDouble();
    }
};

TEST_F(PriceListRunTest, RaisesTheBaseListIntoAnotherAndCountsTheNullOnes)
{
    Articolo(2, QStringLiteral("A002"), QStringLiteral("Senza listino"));
    Articolo(3, QStringLiteral("A003"), QStringLiteral("Solo promozione"));
    const int promo = Periodo(QStringLiteral("Natale"), QDate::currentDate().addDays(5));
    Riga(1, 100, 122);
    // Article 3 has a row in the base list, but only for a promotion, so it has no normal price to
    // start from.
    Riga(1, 10, 12.2, promo, QString(), 1, 0, 3);
    Riga(2, 50, 61); // the list written already has a normal row: it is edited
    // An article typed with its price and no supplier code: its row is under code 0.
    Articolo(4, QStringLiteral("A004"), QStringLiteral("Senza codice fornitore"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
                        "PREZZOIC, NXM) VALUES (4, 1, '', 0, 0, 'EUR', 20, 24.4, 1)"));
    masterdata::ParametriListino p;
    p.valore = 10;
    p.scriviSu = 2;
    const masterdata::RiepilogoListino r = Run(p);
    EXPECT_DOUBLE_EQ(Prezzo(1, 2), 110);
    EXPECT_DOUBLE_EQ(Prezzo(4, 2), 22);
    // All four articles are counted as processed. Articles 2 (no rows at all) and 3 (promotion
    // only) are null; articles 1 and 4 are written, with 100 x 1.1 = 110 and 20 x 1.1 = 22.
    EXPECT_EQ(r.elaborati, 4);
    EXPECT_EQ(r.nulle, 2);
    EXPECT_EQ(r.Effettuate(), 2);
    // The run opens and closes its own transaction, unlike EseguiVariazione, which leaves that to
    // the caller.
    EXPECT_FALSE(Dati->Database2->InTransaction());

    // With a promotion chosen, the row is written with it; a later run appends a normal one.
    p.scriviSu = 3;
    p.promozione = promo;
    Run(p);
    EXPECT_DOUBLE_EQ(Prezzo(1, 3, promo), 110);
    p.promozione = 0;
    Run(p);
    EXPECT_DOUBLE_EQ(Prezzo(1, 3), 110);
}

// An article whose base row has no supplier code (0): the row it already has in the list written
// keeps its own code, a new row takes 0.
TEST_F(PriceListRunTest, AnEditedRowKeepsItsSupplierCodeWhenTheBaseRowHasNone)
{
    Articolo(4, QStringLiteral("A004"), QStringLiteral("Senza codice nel listino base"));
    // Written by hand because Riga would give code 7. The base row in list 1 has code 0, and the
    // row already in list 2 has code 4.
    for (const char *sql :
         {"INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
          "PREZZOIC, NXM) VALUES (4, 1, '', 0, 0, 'EUR', 20, 24.4, 1)",
          "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE, "
          "PREZZOIC, NXM) VALUES (4, 2, '', 0, 4, 'EUR', 5, 6.1, 1)"})
        Exec(QLatin1String(sql));
    masterdata::ParametriListino p;
    p.valore = 10;
    // List 2 has a row, which is edited; list 3 has none, so one is appended. Both get 20 x 1.1 =
    // 22, and only the supplier code differs.
    for (int listino : {2, 3}) {
        p.scriviSu = listino;
        Run(p);
    }
    const QString codice = QStringLiteral("SELECT COD_ALT FROM LISTCLI WHERE COD_ART=4 AND LISTINO=?");
    EXPECT_DOUBLE_EQ(Prezzo(4, 2), 22);
    EXPECT_EQ(Committed(codice, {2}).toInt(), 4);
    EXPECT_DOUBLE_EQ(Prezzo(4, 3), 22);
    EXPECT_EQ(Committed(codice, {3}).toInt(), 0);
}

// A workstation that enters prices with VAT: the price typed (6,00, kept without VAT as 4,92) is
// the one the run raises or lowers, and the price without VAT follows from it; one that enters
// them without VAT keeps its 4,92 and derives the other.
TEST_F(PriceListRunTest, ThePriceTheWorkstationEntersIsTheOneRaised)
{
    struct Case {
        bool vendConIva;
        double valore;
        masterdata::Arrotondamento arrotondamento;
        double ie, ic;
    };
    // With VAT entered, 6 x 1.1 = 6.60 and 6.60 / 1.22 = 5.4098. Rounding acts on the entered
    // price before VAT is taken off: 6.60 becomes 7, and 7 / 1.22 = 5.7377. Without VAT entered,
    // 4.92 x 1.22 = 6.0024.
    const Case cases[] = {
        {true, 0, masterdata::Arrotondamento::Nessuno, 4.918, 6},
        {true, 10, masterdata::Arrotondamento::Nessuno, 5.4098, 6.6},
        {true, 10, masterdata::Arrotondamento::CifreDecimali, 5.7377, 7},
        {false, 0, masterdata::Arrotondamento::Nessuno, 4.92, 6.0024},
    };
    // The cases write to list 2, so this row in list 1 stays the same starting point for all of
    // them.
    Riga(1, 4.92, 6);
    for (const Case &c : cases) {
        masterdata::ParametriListino p;
        p.vendConIva = c.vendConIva;
        p.valore = c.valore;
        p.arrotondamento = c.arrotondamento;
        p.scriviSu = 2;
        Run(p);
        const QString riga = QStringLiteral("SELECT %1 FROM LISTCLI WHERE COD_ART=1 AND LISTINO=2");
        EXPECT_NEAR(Committed(riga.arg(QStringLiteral("PREZZOIC"))).toDouble(), c.ic, 1e-9)
            << c.vendConIva << " " << c.valore;
        // The tolerance is wider here because the expected prices without VAT are quotients
        // written with four decimals at most.
        EXPECT_NEAR(Committed(riga.arg(QStringLiteral("PREZZOIE"))).toDouble(), c.ie, 1e-4)
            << c.vendConIva << " " << c.valore;
    }
    // A first run at 0 % on the list itself leaves the price typed as it was.
    masterdata::ParametriListino p;
    // No target list is given, so the run writes over the base list itself.
    p.vendConIva = true;
    Run(p);
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE COD_ART=1 AND LISTINO=1")).toDouble(),
        6);
}

// A run over the list itself: at 0 % nothing changes, whatever the workstation enters and however
// the prices were typed, and every article counts as a null change; a raise or a cut keeps in
// cents the price the workstation enters, and the other follows from it.
TEST_F(PriceListRunTest, AZeroRunChangesNothingAndARaiseKeepsTheEnteredPriceInCents)
{
    // Typed with VAT (1,20; 0,9836 derived) and without VAT (4,92; 6,0024 derived).
    Exec(QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = 'Prezzo con Iva' WHERE COD_ART = 1"));
    Articolo(2, QStringLiteral("A002"), QStringLiteral("Prezzo senza Iva"));
    Riga(1, 0.9836, 1.20);
    Riga(1, 4.92, 6.0024, 0, QString(), 1, 0, 2);
    const QDateTime prima(QDate(2026, 1, 15), QTime(0, 0));
    // Every row gets the same old date of change, so that any row the run rewrites can be told
    // from one it left alone.
    Exec(QStringLiteral("UPDATE LISTCLI SET ULTVAR = ?"), {prima});
    // Two decimals for prices: this is what brings the entered price to cents in the raises and
    // cuts below.
    Setting(QStringLiteral("DECIMALI"), 2);
    struct Case {
        bool vendConIva;
        masterdata::Operazione operazione;
        double valore;
        double ie1, ic1, ie2, ic2; // the new prices of the two articles
        int nulle;
    };
    using masterdata::Operazione;
    // At 0% even the rounding to cents must not act, or 0.9836 would become 0.98 and 6.0024 would
    // become 6.00. In the other cases the derived price keeps four decimals: 1.08 x 1.22 = 1.3176,
    // and 1.32 / 1.22 = 1.0820.
    const Case cases[] = {
        {false, Operazione::Aumenta, 0, 0.9836, 1.20, 4.92, 6.0024, 2},
        {true, Operazione::Aumenta, 0, 0.9836, 1.20, 4.92, 6.0024, 2},
        {false, Operazione::Diminuisci, 0, 0.9836, 1.20, 4.92, 6.0024, 2},
        {true, Operazione::Diminuisci, 0, 0.9836, 1.20, 4.92, 6.0024, 2},
        // 0,9836 x 1,1 = 1,08196 -> 1,08; 4,92 x 1,1 = 5,412 -> 5,41
        {false, Operazione::Aumenta, 10, 1.08, 1.3176, 5.41, 6.6002, 0},
        // 1,20 x 1,1 = 1,32; 6,0024 x 1,1 = 6,60264 -> 6,60
        {true, Operazione::Aumenta, 10, 1.082, 1.32, 5.4098, 6.60, 0},
        // 0,9836 x 0,9 = 0,88524 -> 0,89; 4,92 x 0,9 = 4,428 -> 4,43
        {false, Operazione::Diminuisci, 10, 0.89, 1.0858, 4.43, 5.4046, 0},
        // 1,20 x 0,9 = 1,08; 6,0024 x 0,9 = 5,40216 -> 5,40
        {true, Operazione::Diminuisci, 10, 0.8852, 1.08, 4.4262, 5.40, 0},
    };
    const QString riga = QStringLiteral("SELECT %1 FROM LISTCLI WHERE COD_ART=? AND LISTINO=1");
    for (const Case &c : cases) {
        const std::string nome = std::to_string(c.vendConIva) + " " +
                                 std::to_string(static_cast<int>(c.operazione)) + " " +
                                 std::to_string(c.valore);
        masterdata::ParametriListino p;
        p.vendConIva = c.vendConIva;
        p.operazione = c.operazione;
        p.valore = c.valore;
        const masterdata::RiepilogoListino r = Run(p);
        EXPECT_EQ(r.nulle, c.nulle) << nome;
        EXPECT_EQ(r.Effettuate(), 2 - c.nulle) << nome;
        // Indexed by article code less one, then price without VAT and price with VAT.
        const double attesi[2][2] = {{c.ie1, c.ic1}, {c.ie2, c.ic2}};
        for (int art = 1; art <= 2; ++art) {
            EXPECT_NEAR(Committed(riga.arg(QStringLiteral("PREZZOIE")), {art}).toDouble(), attesi[art - 1][0],
                        1e-9)
                << nome << " articolo " << art;
            EXPECT_NEAR(Committed(riga.arg(QStringLiteral("PREZZOIC")), {art}).toDouble(), attesi[art - 1][1],
                        1e-9)
                << nome << " articolo " << art;
            // The date of change moves only with the price.
            EXPECT_EQ(Committed(riga.arg(QStringLiteral("ULTVAR")), {art}).toDateTime() == prima,
                      c.nulle == 2)
                << nome << " articolo " << art;
        }
        // Each case starts from the prices as typed.
        Exec(QStringLiteral(
                 "UPDATE LISTCLI SET PREZZOIE = 0.9836, PREZZOIC = 1.20, ULTVAR = ? WHERE COD_ART = 1"),
             {prima});
        Exec(QStringLiteral(
                 "UPDATE LISTCLI SET PREZZOIE = 4.92, PREZZOIC = 6.0024, ULTVAR = ? WHERE COD_ART = 2"),
             {prima});
    }
}

TEST_F(PriceListRunTest, AFailureRollsEveryPriceBack)
{
    Articolo(2, QStringLiteral("A002"), QStringLiteral("Divisa ignota"));
    Riga(1, 100, 122);
    // Article 2 carries a currency other than the company's EUR, and the run throws on it. Article
    // 1 comes first in the query's order, so its new price has already been worked on when the
    // failure comes.
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, DIVISA, PREZZOIE) VALUES "
        "(2, 1, '', 0, 7, 'XXX', 10)"));
    masterdata::ParametriListino p;
    p.valore = 10;
    p.scriviSu = 2;
    EXPECT_THROW(Run(p), db::Error);
    // The run must also close its transaction when it throws, otherwise the next operation on this
    // connection would find it still open.
    EXPECT_FALSE(Dati->Database2->InTransaction());
    // No row at all in list 2: the price of article 1 was undone together with the rest.
    EXPECT_TRUE(Committed(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE LISTINO=2")).toInt() == 0);
}

// ---- Article selection -----------------------------------------------------------------------

TEST_F(PriceListTest, SelectionFiltersAreBoundAndJoinAsChosen)
{
    using masterdata::SelezioneArticoli;
    // The apostrophes in code and description would break a statement that had them pasted into
    // its text.
    Articolo(2, QStringLiteral("B'02"), QStringLiteral("L'ascia"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (7, 1, 3, 'P-1')"));
    Riga(4, 10, 12.2);

    // Builds the selection, puts it in a query and returns both its lines and the article codes
    // found. The argument previous is the order clause in use before, kept when the selection does
    // not give one of its own.
    auto run = [](const SelezioneArticoli &s, const QString &previous = QStringLiteral("order by descriz")) {
        db::Query query(Dati->Database2);
        // The query starts with an unrelated statement of four lines, so the results are right
        // only if ApplicaQuery replaces all of it.
        query.SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from clienti"),
                                 QStringLiteral("where cod_cli=0"), QStringLiteral("order by cod_cli")});
        const masterdata::QuerySelezione q = masterdata::PreparaQuery(s, previous);
        masterdata::ApplicaQuery(q, query);
        query.Open();
        QStringList codes;
        for (query.First(); !query.Eof(); query.Next())
            codes << query[QStringLiteral("ID_ART")].AsString();
        return std::pair{q, codes};
    };

    SelezioneArticoli tutti;
    auto [base, codes] = run(tutti);
    EXPECT_EQ(codes, (QStringList{"B'02", "A001"})); // by description
    EXPECT_TRUE(base.parametri.isEmpty());

    // Unit of measure and packaging are optional on an article: one typed without them (as on a
    // company whose code tables are still empty) is selected all the same, also with the joins
    // the filters add.
    Exec(QStringLiteral(
        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (5, 'C05', 'Chiodi', 1)"));
    Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR) VALUES (8, 5, 3, 'P-5')"));
    // In order of description: Chiodi, L'ascia, Martello.
    EXPECT_EQ(run(tutti).second, (QStringList{"C05", "B'02", "A001"}));
    SelezioneArticoli fornitore;
    fornitore.fornitore = 3;
    // Article 2 has no supplier row and drops out, while article 5, without unit and packaging,
    // stays in.
    EXPECT_EQ(run(fornitore).second, (QStringList{"C05", "A001"}));
    // Article 5 is removed again so that the expectations below concern only articles 1 and 2.
    Exec(QStringLiteral("DELETE FROM LISTFOR WHERE COD_ART = 5"));
    Exec(QStringLiteral("DELETE FROM ARTICOLI WHERE COD_ART = 5"));

    SelezioneArticoli apice;
    // A lower bound on the code: B'02 comes after it and A001 before.
    apice.dalCodice = QStringLiteral("B'");
    auto [q1, c1] = run(apice);
    EXPECT_EQ(c1, QStringList{"B'02"});
    // The third line is the where clause. The value typed must travel as a parameter and not
    // appear in the text.
    EXPECT_FALSE(q1.righe.at(2).contains(QLatin1String("B'")));

    SelezioneArticoli prodotto;
    prodotto.ordine = SelezioneArticoli::Ordine::CodiceProdotto;
    auto [q2, c2] = run(prodotto);
    EXPECT_TRUE(q2.righe.at(1).endsWith(QLatin1String(",listfor f")));
    EXPECT_EQ(c2, QStringList{"A001"}); // no supplier code, not listed

    SelezioneArticoli parziale;
    parziale.listino = SelezioneArticoli::Listino::VenditaParziale;
    // Not a number, so the list falls back to 1 and is bound as such. The only price row here is
    // in list 4, so nothing is found until 4 is asked for.
    parziale.numeroListino = QStringLiteral("x'");
    auto [q3, c3] = run(parziale);
    EXPECT_EQ(q3.parametri.value(QStringLiteral("listino")).toInt(), 1);
    EXPECT_TRUE(c3.isEmpty());
    parziale.numeroListino = QStringLiteral("4");
    EXPECT_EQ(run(parziale).second, QStringList{"A001"});

    SelezioneArticoli plu;
    plu.ordine = SelezioneArticoli::Ordine::CodicePlu;
    // Ordering by PLU is applied only when the PLU is also the code in use. Here it is not, so the
    // previous order stays; in the next check it is, and the order becomes plu.
    EXPECT_EQ(run(plu, QStringLiteral("order by id_art")).first.righe.at(3), "order by id_art");
    plu.codice = SelezioneArticoli::Codice::Plu;
    EXPECT_EQ(run(plu).first.righe.at(3), "order by plu");

    SelezioneArticoli sub;
    // A sub-family set without anything else adds no condition to the where clause.
    sub.subFamiglia = QStringLiteral("X");
    EXPECT_FALSE(run(sub).first.righe.at(2).contains(QLatin1String("id_sub")));
}

TEST(ArticleSelection, ReportCodeForTheMainWindow)
{
    using S = masterdata::SelezioneArticoli;
    struct Case {
        S::Tipo tipo;
        S::Listino listino;
        bool gdo;
        int code;
    };
    // The code depends on type, list and layout together. For Anagrafica the chosen list decides
    // (151, 93 or 79, and 156 for VenditaParziale with layoutGdo), while AcquistoVendita and
    // ListinoVendita both reach 48 here.
    const Case cases[] = {
        {S::Tipo::Anagrafica, S::Listino::VenditaParziale, true, 156},
        {S::Tipo::ListinoVendita, S::Listino::VenditaParziale, true, 48},
        {S::Tipo::GiacenzaRete, S::Listino::Completo, false, 157},
        {S::Tipo::Anagrafica, S::Listino::Catalogo, false, 151},
        {S::Tipo::ListinoAcquisto, S::Listino::Acquisto, false, 98},
        {S::Tipo::Anagrafica, S::Listino::VenditaDoppio, false, 93},
        {S::Tipo::Anagrafica, S::Listino::Completo, false, 79},
        {S::Tipo::AcquistoVendita, S::Listino::Completo, false, 48},
    };
    for (const Case &c : cases) {
        S s;
        s.tipo = c.tipo;
        s.listino = c.listino;
        s.layoutGdo = c.gdo;
        EXPECT_EQ(masterdata::CodiceReport(s), c.code) << c.code;
    }
}

// ---- Special sales conditions ----------------------------------------------------------------

TEST(SalesConditions, TheMostSpecificValidRowPrices)
{
    using masterdata::Eccezione;
    const QDate oggi(2026, 6, 15);
    // Builds a condition where supplier or department 0 means any. An unset list holds for all
    // lists, and a null date means that the condition does not expire.
    auto riga = [](int rif, int rep, double sc1, QVariant listino = {}, QDate validita = {}) {
        Eccezione e;
        e.codRif = rif;
        e.codRep = rep;
        e.sconti[0] = sc1;
        e.listino = listino;
        e.validita = validita;
        return e;
    };
    // Each row has its own first discount, from 1 to 6, so the discount returned tells which row
    // was chosen.
    const QList<Eccezione> righe{riga(0, 0, 1), riga(9, 0, 2),    riga(0, 4, 3),
                                 riga(9, 4, 4), riga(9, 5, 5, 2), riga(0, 6, 6, {}, QDate(2026, 6, 14))};
    struct Case {
        int fornitore, reparto, listino;
        double sconto; // 0: none
    };
    // The order of preference is supplier with department, then department, then supplier, then
    // the general row. A row for another list or past its date is skipped and the search goes on:
    // for 8/6 the department's row ended on 14 June, so the general row gives 1.
    const Case cases[] = {
        {9, 4, 1, 4},               // supplier and department
        {8, 4, 1, 3},               // the department's row
        {9, 7, 1, 2},               // the supplier's row
        {8, 7, 1, 1},               // the first row without department
        {9, 5, 1, 2},               // the department's row holds for list 2 only
        {9, 5, 2, 5}, {8, 6, 1, 1}, // expired yesterday
    };
    for (const Case &c : cases) {
        const auto scelta = masterdata::ScegliEccezione(righe, c.fornitore, c.reparto, c.listino, oggi);
        ASSERT_TRUE(scelta.has_value()) << c.fornitore << "/" << c.reparto;
        EXPECT_EQ(scelta->sconti[0], c.sconto) << c.fornitore << "/" << c.reparto << "/" << c.listino;
    }
    // When no row fits, the result is empty, and the caller must check it before reading a
    // discount.
    EXPECT_FALSE(masterdata::ScegliEccezione({riga(0, 4, 3)}, 9, 7, 1, oggi).has_value());
}

TEST_F(PriceListTest, ConditionsCopiedFromOneCustomerArePastedIntoAnother)
{
    using masterdata::VociMenuAppunti;
    // With nothing in the cart, copying is offered and pasting is not.
    EXPECT_TRUE(VociMenuAppunti(masterdata::PrimoNumDocCarrello(), 0).copia);
    EXPECT_FALSE(VociMenuAppunti(masterdata::PrimoNumDocCarrello(), 0).incolla);
    EXPECT_FALSE(VociMenuAppunti(QVariant(12), 0).incolla); // order lines in the cart

    // The company prices list 2, which the first exception is bound to.
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIE) VALUES (9, 2, 1)"));
    // This condition has every field filled, including commission and expiry date, so that the
    // checks after pasting show which fields are carried over.
    Exec(QStringLiteral(
        "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP, LISTINO, SC1, SC2, SC3, SC4, PROVV, "
        "VALIDITA) VALUES ('Clienti', 1, 9, 4, 2, 10, 5, 0, 0, 3, '2030-01-01')"));
    Exec(QStringLiteral(
        "INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP, SC1) VALUES ('Clienti', 1, 0, 0, 7)"));
    // ApriEccezioni returns a query that the caller owns when no parent is given, hence the
    // unique_ptr.
    std::unique_ptr<db::Query> origine(masterdata::ApriEccezioni(QStringLiteral("Clienti"), 1, nullptr));
    masterdata::CopiaEccezioni(*origine, {0, 1});
    // Copied conditions are kept in the cart under document number -1, which tells them from order
    // lines such as the 12 above and makes pasting available.
    EXPECT_EQ(masterdata::PrimoNumDocCarrello().toInt(), -1);
    EXPECT_TRUE(VociMenuAppunti(masterdata::PrimoNumDocCarrello(), 1).incolla);
    EXPECT_FALSE(VociMenuAppunti(masterdata::PrimoNumDocCarrello(), 2).incolla);

    std::unique_ptr<db::Query> destinazione(masterdata::ApriEccezioni(QStringLiteral("Clienti"), 2, nullptr));
    // Like the price-list update, pasting is done inside a transaction opened and committed by the
    // caller.
    Dati->Database2->StartTransaction();
    EXPECT_EQ(masterdata::IncollaEccezioni(*destinazione), 2);
    Dati->Database2->Commit();
    EXPECT_EQ(Committed(QStringLiteral("SELECT COUNT(*) FROM ECCEZIONI WHERE COD_CLI=2")).toInt(), 2);
    // The commission of 3 and the expiry date of the original are not carried to the new customer;
    // the list and the discounts are.
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT PROVV FROM ECCEZIONI WHERE COD_CLI=2 AND COD_RIF=9")).toDouble(), 0);
    EXPECT_TRUE(
        Committed(QStringLiteral("SELECT VALIDITA FROM ECCEZIONI WHERE COD_CLI=2 AND COD_RIF=9")).isNull());
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT LISTINO FROM ECCEZIONI WHERE COD_CLI=2 AND COD_RIF=9")).toInt(), 2);
    EXPECT_EQ(Committed(QStringLiteral("SELECT SC2 FROM ECCEZIONI WHERE COD_CLI=2 AND COD_RIF=9")).toDouble(),
              5);
}

} // namespace
