// Pricing of document lines on a real company: the sale list walk, last sales, exceptions,
// supplier codes and lists with their fall-backs, VAT codes, kits and the commands over every
// line.

#include "DocumentFixture.h"

#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "masterdata/RArticoli.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Modal.h"

#include <QDateTime>

using documents::DocumentoPrezzi;
using documents::Prezzi;
using documents::RigaListino;

namespace {

// Checks how a document line gets its price, discounts, VAT code and quantity. Two free functions
// are called with plain values; the other tests write lists, codes, periods and exceptions to a
// company database with SQL and then price real rows. Nuova appends a row to Mov and has m_prezzi
// fill it, and Campo reads the row the cursor stands on. The values in m_prezzi->documento choose
// between the sale and the purchase path, so a test sets them before it calls Nuova. CodiciTest
// puts the article search in front of the same steps. The day is read once, so list periods and
// the document date agree.
const QDate kOggi = QDate::currentDate();

// Gives midnight at the start of the day. An end date of today is therefore stored as an instant
// already past, and the cases "valid through today" hold only if validity is compared by day.
QDateTime Giorno(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// --- The list walk on its own -------------------------------------------------------------------

TEST(PercorriListini, AppliesRowsByTheStopRules)
{
    // Leaves periodo, inizio and fine at their defaults, so the row counts as a plain one with no
    // dates to check.
    const auto riga = [](int listino, int codAlt = 0) {
        RigaListino r;
        r.listino = listino;
        r.codAlt = codAlt;
        return r;
    };
    // A null fine stands for a period without end.
    const auto promo = [](int listino, const QDate &inizio, const QDate &fine) {
        RigaListino r;
        r.listino = listino;
        r.periodo = true;
        r.inizio = inizio;
        r.fine = fine;
        return r;
    };
    struct Case {
        const char *name;
        QList<RigaListino> righe;
        int corrente;
        bool avanzata;
        int codAlt;
        // Indexes into righe, in the order the rows are applied. Each applied row replaces the one
        // before, so the last index is the row whose price stays.
        QList<int> attese;
    };
    // In the first case the current list is 2 and the rows belong to lists 1, 3 and 3: index 0 is
    // applied as a lower list, index 1 as the first higher one, and index 2 is never reached. In
    // the second, both rows of list 2 are applied and list 3 is left out because the current list
    // had a row.
    const QList<Case> cases = {
        {"lower list first, then the first row of a higher one",
         {riga(1), riga(3), riga(3)},
         2,
         false,
         0,
         {0, 1}},
        {"last valid row of the current list wins", {riga(2), riga(2), riga(3)}, 2, false, 0, {0, 1}},
        {"a valid promotion ends the walk", {promo(2, kOggi, kOggi), riga(2)}, 2, false, 0, {0}},
        {"a promotion ended yesterday is skipped",
         {promo(2, kOggi.addDays(-10), kOggi.addDays(-1)), riga(2)},
         2,
         false,
         0,
         {1}},
        {"periods include both ends", {promo(2, kOggi.addDays(-3), kOggi)}, 2, false, 0, {0}},
        {"a period without end runs on", {promo(2, kOggi.addDays(-300), QDate()), riga(2)}, 2, false, 0, {0}},
        {"a period without end has not begun before its start",
         {promo(2, kOggi.addDays(1), QDate()), riga(2)},
         2,
         false,
         0,
         {1}},
        {"advanced lists take only the line's code", {riga(2, 5), riga(2, 7)}, 2, true, 7, {1}},
        {"without advanced lists the code does not count", {riga(2, 5), riga(2, 7)}, 2, false, 7, {0, 1}},
    };
    // The function takes codAlt before avanzata, the reverse of their order in Case. An int and a
    // bool convert to each other silently, so swapping them would still compile.
    for (const Case &c : cases)
        EXPECT_EQ(documents::PercorriListini(c.righe, c.corrente, c.codAlt, c.avanzata, kOggi), c.attese)
            << c.name;
}

// The arguments are packages, content of each and the article's package size. The total content is
// divided by the size and rounded up: 7 x 1 / 6 is 1.17 and gives 2, 12 / 6 is exactly 2 and stays
// 2, 13 / 6 gives 3.
TEST(ColliInteri, RoundsUpToWholePackagesAndRefusesAZeroPackage)
{
    EXPECT_EQ(documents::ColliInteri(7, 1, 6), 2);
    EXPECT_EQ(documents::ColliInteri(12, 1, 6), 2);
    EXPECT_EQ(documents::ColliInteri(13, 1, 6), 3);
    // Fractional contents work alike: 1 x 0.5 / 0.25 = 2.
    EXPECT_EQ(documents::ColliInteri(1, 0.5, 0.25), 2);
    // A size of 0 has no quotient, so the result is empty rather than a number, and a caller has
    // to test for it.
    EXPECT_EQ(documents::ColliInteri(7, 1, 0), std::nullopt);
}

// --- Lines filled on a real company ---------------------------------------------------------------

class PrezziTest : public test::DocumentTest {
protected:
    // The base SetUp has to run first, because m_dati and the databases used below come from it.
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Article 1 (PEN) is in department 1 with VAT code 1 and a package of 6; article 2 (QUA)
        // is in department 2 with VAT code 2, at 10 %, and a package of 1. VAT code 1 is not
        // inserted here and must already be in the company. The expected values of the tests rest
        // on these rows.
        for (const char *sql : {
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (3, 'E', 'Esente', 0)",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')",
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (2, 'Libri', 2, 'N')",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (1, 'PEN', "
                 "'Penna', 1, 6)",
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (2, 'QUA', "
                 "'Quaderno', 2, 1)",
                 "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, LISTINO) VALUES (10, 'Rossi', '2')",
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Grossista')",
             })
            Exec(QLatin1String(sql));
        m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
        m_tabelle->CreaTabelle(1);
        m_tabelle->ApriDocumento(false);
        m_righe = std::make_unique<documents::RigheDocumento>(*m_tabelle);
        m_righe->opzioni.aliquotaStandard = 1;
        m_prezzi = std::make_unique<Prezzi>(*m_tabelle, *m_dati->Database2);
        Vendita();
    }
    // Releases in reverse order of creation: prices and lines were built on m_tabelle, which in
    // turn was built on a database of the base fixture.
    void TearDown() override
    {
        m_prezzi.reset();
        m_righe.reset();
        m_tabelle.reset();
        DocumentTest::TearDown();
    }
    // Sets the document up as a sale to customer 10 on list 2. It leaves ivaCompresa and
    // senzaVendiUltimo as they are, so calling it again does not undo a test's change to those.
    void Vendita(int soggetto = 10, int listino = 2)
    {
        DocumentoPrezzi &d = m_prezzi->documento;
        d.arkRif = QStringLiteral("Clienti");
        d.listinoCorrente = listino;
        d.soggetto = soggetto;
        d.data = kOggi;
        d.divisa = QStringLiteral("EUR");
        d.modello = QStringLiteral("FAT");
        d.formatoPrezzo = QStringLiteral("0.0000");
        d.costoDaAcquisti = true;
    }
    // The supplier reference has to be set after Vendita, which writes "Clienti" into the same
    // field. The current list becomes 1.
    void Acquisto(int soggetto = 20)
    {
        Vendita(soggetto, 1);
        m_prezzi->documento.arkRif = QStringLiteral("Fornitori");
    }
    // prezzo is the price without VAT. A periodo of 0 makes a plain row, another value is the key
    // returned by Periodo, and idFor links the row to one code of the article. The price with VAT
    // is computed at 22 %, the rate of article 1; for article 2 the tests read only UnitarioIE.
    void Listino(int articolo, int listino, double prezzo, int periodo = 0, double sconto1 = 0,
                 const QString &idFor = {})
    {
        Exec(QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA, "
                 "SCONTO1) VALUES (?, ?, ?, ?, ?, ?, 'EUR', ?)"),
             {articolo, listino, idFor, periodo, prezzo, prezzo * 1.22, sconto1});
    }
    // The insert names no key, so the new one is read back as the highest COD_PER. This relies on
    // later periods getting higher keys and on nobody else inserting in between.
    int Periodo(const QDate &inizio, const QDate &fine)
    {
        Exec(QStringLiteral("INSERT INTO CALENDARI (INIZIO, FINE, PROMOZIONE) VALUES (?, ?, 'Promo')"),
             {Giorno(inizio), Giorno(fine)});
        return Value(QStringLiteral("SELECT MAX(COD_PER) FROM CALENDARI")).toInt();
    }
    // The text of the code is made from its key: codAlt 5 becomes "C5". That is the string to pass
    // to Listino as idFor to link a list row to it.
    void Codice(int codAlt, int articolo, int fornitore, double prezzo, const QVariant &dataVal = {})
    {
        Exec(
            QStringLiteral(
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, PREZZOIC, "
                "DIVISA, DATAVAL) VALUES (?, ?, ?, ?, 'Fornitore', ?, ?, 'EUR', ?)"),
            {codAlt, articolo, fornitore, QStringLiteral("C%1").arg(codAlt), prezzo, prezzo * 1.22, dataVal});
    }
    // Only the first discount is given, the other three are 0. A null listino binds the exception
    // to no list, and a null validita gives it no end.
    void Eccezione(int cliente, int riferimento, int reparto, double sc1, const QVariant &listino = {},
                   const QVariant &validita = {})
    {
        Exec(QStringLiteral("INSERT INTO ECCEZIONI (SOGGETTO, COD_CLI, COD_RIF, COD_REP, SC1, SC2, SC3, SC4, "
                            "LISTINO, VALIDITA) VALUES ('Clienti', ?, ?, ?, ?, 0, 0, 0, ?, ?)"),
             {cliente, riferimento, reparto, sc1, listino, validita});
    }
    // LavorazioneArticolo posts the row it fills, so Mov is back in Browse on the new line and
    // Campo can read it at once. Lines of earlier calls stay in the document and count in
    // RecordCount.
    void Nuova(int articolo, int codAlt = 0)
    {
        m_tabelle->Mov->Append();
        m_prezzi->LavorazioneArticolo(articolo, codAlt, false);
    }
    // Reads the current row of Mov, so any First, Last, Next or Locate changes which line it
    // answers for.
    double Campo(const char *name) { return m_tabelle->Mov->FieldByName(QLatin1String(name)).AsFloat(); }

    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
    std::unique_ptr<documents::RigheDocumento> m_righe;
    std::unique_ptr<Prezzi> m_prezzi;
};

TEST_F(PrezziTest, FillsTheLineFromTheArticleAndPostsIt)
{
    Listino(1, 2, 1.50);
    Nuova(1);
    db::Table &mov = *m_tabelle->Mov;
    EXPECT_EQ(mov.State(), db::DataSetState::Browse);
    EXPECT_EQ(mov.FieldByName(QStringLiteral("Interno")).AsString(), QStringLiteral("PEN"));
    EXPECT_EQ(mov.FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Penna"));
    EXPECT_EQ(Campo("Colli"), 1);
    EXPECT_EQ(Campo("Confezione"), 6);
    EXPECT_EQ(Campo("Cod_Iva"), 1);
    // The rate is reached in two steps: the article's department 1 names VAT code 1, and that code
    // carries 22 %.
    EXPECT_EQ(Campo("Aliquota"), 22);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 1.50);
    EXPECT_EQ(mov.FieldByName(QStringLiteral("FlagCauzione")).AsString(), QStringLiteral("N"));

    // An article key of 0 changes nothing.
    const int righe = mov.RecordCount();
    // No row is appended beforehand, so an unchanged count shows that the call neither adds a line
    // nor needs one open.
    m_prezzi->LavorazioneArticolo(0, 0, false);
    EXPECT_EQ(mov.RecordCount(), righe);
}

// The document is on list 2, which has no row for the article. The walk applies 1.00 from list 1,
// then 3.00 from list 3, the first higher list.
TEST_F(PrezziTest, SaleListsWalkFromLowerToHigherUnlessTheCurrentListIsLocked)
{
    Listino(1, 1, 1.00);
    Listino(1, 3, 3.00);
    Nuova(1);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 3.00) << "list 1 applied, then replaced by list 3";

    // With the current list locked, lists 1 and 3 are out of reach and list 2 is empty, so the new
    // line gets no price.
    Setting(QStringLiteral("BLOCCALISTINO"), QStringLiteral("S"));
    Nuova(1);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 0) << "only rows of list 2 are seen";
}

TEST_F(PrezziTest, PromotionsHoldOnlyInsideTheirPeriod)
{
    // The plain row is linked to the line's code, so it comes after the promotion in the walk.
    Codice(5, 1, 20, 0.40);
    // The period ends today, its last valid day, so the promotion still applies.
    Listino(1, 2, 0.90, Periodo(kOggi.addDays(-5), kOggi));
    Listino(1, 2, 1.50, 0, 0, QStringLiteral("C5"));
    Nuova(1, 5);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 0.90) << "the promotion ends the walk";

    // Without a WHERE this moves the end of every calendar row, which here is the one created
    // above. The line priced before keeps its price; the next Nuova adds another.
    Exec(QStringLiteral("UPDATE CALENDARI SET FINE = ?"), {Giorno(kOggi.addDays(-1))});
    Nuova(1, 5);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 1.50) << "a promotion ended yesterday is skipped";

    Exec(QStringLiteral("UPDATE CALENDARI SET FINE = NULL"));
    Nuova(1, 5);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 0.90) << "a promotion without end runs on";
}

// A row linked to one code of the article prices only the lines found by that code where its list
// has a row for every code; a list with nothing but such a row still prices every line.
TEST_F(PrezziTest, ARowLinkedToAnotherCodeNeverPricesTheLineOverTheListsOwnRow)
{
    Codice(5, 1, 20, 0.40); // "C5", the code the linked row is for
    Codice(6, 1, 0, 0.40);  // "C6", another code of the same article
    Listino(1, 2, 4.00);
    Listino(1, 2, 9.00, 0, 0, QStringLiteral("C5"));
    Codice(7, 2, 20, 0.40);
    Listino(2, 2, 5.00, 0, 0, QStringLiteral("C7")); // the quaderno's only row, linked to "C7"
    // Article 1 has an unlinked row at 4.00, so without a code, or with "C6", the 9.00 row linked
    // to "C5" is passed over, and only code 5 gets 9.00. Article 2 has nothing but a linked row,
    // so its line takes 5.00 even without a code.
    const struct {
        int articolo, codAlt;
        double prezzo;
    } cases[] = {{1, 0, 4.00}, {1, 6, 4.00}, {1, 5, 9.00}, {2, 0, 5.00}};
    for (const auto &c : cases) {
        Nuova(c.articolo, c.codAlt);
        EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), c.prezzo)
            << "article " << c.articolo << " found by code " << c.codAlt;
    }
    // Re-pricing the document walks the same rows.
    Exec(QStringLiteral("UPDATE LISTCLI SET PREZZOIE = 4.10 WHERE ID_FOR = ''"));
    // Works on the four lines left by the loop. Only the unlinked row changed to 4.10, so the
    // third line must still be priced by its own code at 9.00 and the fourth by its linked row at
    // 5.00.
    m_prezzi->RicalcolaPrezziCliente();
    QList<double> prezzi;
    for (m_tabelle->Mov->First(); !m_tabelle->Mov->Eof(); m_tabelle->Mov->Next())
        prezzi << Campo("UnitarioIE");
    EXPECT_EQ(prezzi, (QList<double>{4.10, 4.10, 9.00, 5.00}));
}

TEST_F(PrezziTest, LastSaleToTheSubjectComesBeforeTheLists)
{
    Listino(1, 2, 1.50);
    // The past sale takes three rows: REGISTRO by PROTOCOLLO 1, FATTURE naming customer 10, and
    // the MAGAZZINO line of article 1, tied to the invoice by SERIEPRIMA 1.
    Exec(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (1, 'EUR')"));
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DATADOC, DOCUMENTO) "
                        "VALUES (1, 1, "
                        "10, 'Clienti', ?, 'FAT')"),
         {Giorno(kOggi.addDays(-3))});
    Exec(QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
        "UNITARIOIE, UNITARIOIC, SC1, SC2, SC3, SC4, DIVISA, PROVV, CALCOLA) VALUES (1, 1, 1, 'VEN', 2, "
        "1, 1.20, 1.464, 5, 0, 0, 0, 'EUR', 3, 'S')"));
    Nuova(1);
    // The sold price of 1.20 wins over 1.50 from the list, and the discount and Provv come from
    // the same sold line.
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 1.20);
    EXPECT_DOUBLE_EQ(Campo("Sc1"), 5);
    EXPECT_DOUBLE_EQ(Campo("Provv"), 3);

    // Switches the last sale off, and the next line falls back to the list price.
    m_prezzi->documento.senzaVendiUltimo = true;
    Nuova(1);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 1.50);
}

TEST_F(PrezziTest, ExceptionsChangeDiscountsByValidityAndListNeverThePrice)
{
    // The list row brings a discount of 3 of its own, so a result of 3 means that the exception
    // was not applied and 10 that it was.
    Listino(1, 2, 2.00, 0, 3);
    struct Case {
        const char *name;
        QVariant listino, validita;
        double sc1;
    };
    const QList<Case> cases = {
        {"no list, no end", {}, {}, 10},
        {"bound to the list in use", 2, {}, 10},
        {"bound to list 4", 4, {}, 3},
        {"valid through today", {}, Giorno(kOggi), 10},
        {"ended yesterday", {}, Giorno(kOggi.addDays(-1)), 3},
    };
    for (const Case &c : cases) {
        // Clears the exception of the case before, which would otherwise still apply to this one.
        Exec(QStringLiteral("DELETE FROM ECCEZIONI"));
        Eccezione(10, 0, 1, 10, c.listino, c.validita);
        Nuova(1);
        EXPECT_DOUBLE_EQ(Campo("Sc1"), c.sc1) << c.name;
        EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 2.00) << c.name;
    }
}

TEST_F(PrezziTest, ALineWithoutCodeRowTakesReferenceZeroAndTheLastCostFromPurchases)
{
    Listino(1, 2, 2.00);
    // A row of another reference must not apply to an article found by its own code.
    Eccezione(10, 20, 1, 15);
    // Both rows fit customer 10 and department 1 and differ only in reference and discount, so 7
    // rather than 15 shows which one was chosen.
    Eccezione(10, 0, 1, 7);
    m_prezzi->documento.costoDaAcquisti = false;
    Nuova(1);
    EXPECT_DOUBLE_EQ(Campo("Sc1"), 7);
    EXPECT_DOUBLE_EQ(Campo("UltimoPrezzo"), 0) << "no purchases yet";
}

TEST_F(PrezziTest, CustomerVatCodeHoldsOnlyWhileValid)
{
    // The validity ends today and still holds, so code 3 of the customer replaces code 1 of the
    // department. Set to yesterday, it no longer does.
    Exec(QStringLiteral("UPDATE CLIENTI SET COD_IVA = 3, VALIDITA = ?"), {Giorno(kOggi)});
    Nuova(1);
    EXPECT_EQ(Campo("Cod_Iva"), 3);
    Exec(QStringLiteral("UPDATE CLIENTI SET VALIDITA = ?"), {Giorno(kOggi.addDays(-1))});
    Nuova(1);
    EXPECT_EQ(Campo("Cod_Iva"), 1) << "the department's code stays";
}

TEST_F(PrezziTest, PurchasesPriceFromTheCodeRowTheSupplierListsThenTheLastCost)
{
    // Has to come before the first Nuova, since the sale setup of SetUp would search the customer
    // lists instead.
    Acquisto();
    // The code row's own price does not hold on its DataVal, while the list query still reads it.
    Codice(100, 1, 20, 4.00, Giorno(kOggi));
    Nuova(1, 100);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 4.00);
    EXPECT_EQ(m_tabelle->Mov->FieldByName(QStringLiteral("Prodotto")).AsString(), QStringLiteral("C100"));

    // Nothing valid anywhere: the last cost, with VAT when prices include it.
    Exec(QStringLiteral("UPDATE LISTFOR SET DATAVAL = ?"), {Giorno(kOggi.addDays(-1))});
    // Vendita set this to true. With it false the line also gets UltimoPrezzo, here the 4.00 of
    // the code row although its date has passed, and the unit price falls back to it.
    m_prezzi->documento.costoDaAcquisti = false;
    Nuova(1, 100);
    EXPECT_DOUBLE_EQ(Campo("UltimoPrezzo"), 4.00);
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 4.00);
    // Prices and lines each hold their own flag for VAT included, so both are set together.
    m_prezzi->documento.ivaCompresa = m_righe->opzioni.ivaCompresa = true;
    Nuova(1, 100);
    // 4.00 x 1.22 = 4.88, compared with a tolerance because the product is a floating-point
    // result.
    EXPECT_NEAR(Campo("UnitarioIC"), 4.88, 1e-9);
}

TEST_F(PrezziTest, KitsExpandExceptOnOrderModels)
{
    Exec(QStringLiteral(
        "UPDATE ARTICOLI SET DISTINTA = 'Si', ELABORA = 'S', MOVIMENTADETTAGLI = 'S' WHERE COD_ART = 1"));
    Exec(QStringLiteral("INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (1, 2, 0, 3)"));
    // Article 99 is not in ARTICOLI: the expansion has to pass over this component and still
    // finish the kit.
    Exec(QStringLiteral("INSERT INTO DISTINTA (COD_ART, COMPONENTE, COD_ALT, PEZZI) VALUES (1, 99, 0, 1)"));
    Listino(2, 2, 0.80);
    Setting(QStringLiteral("MODELLOORD"), QStringLiteral("ORD"));

    // The document model equals MODELLOORD, so the kit stays one line under its own article key.
    m_prezzi->documento.modello = QStringLiteral("ORD");
    Nuova(1);
    EXPECT_EQ(m_tabelle->Mov->RecordCount(), 1);
    EXPECT_EQ(Campo("CodiceArticolo"), 1);

    m_prezzi->documento.modello = QStringLiteral("FAT");
    Nuova(1);
    db::Table &mov = *m_tabelle->Mov;
    // The 5 includes the line left by the order model above; the expansion itself adds 4.
    ASSERT_EQ(mov.RecordCount(), 5) << "heading, text, one component (99 is missing), closing text";
    mov.Locate(QStringLiteral("Descrizione"), QStringLiteral("Quaderno"));
    EXPECT_EQ(Campo("CodiceArticolo"), 2);
    // The 6 is the package of the kit article, taken as the quantity of kits, and 3 is PEZZI of
    // the component.
    EXPECT_DOUBLE_EQ(Campo("Confezione"), 18) << "kit quantity 6 x 3 pieces";
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 0.80);
    EXPECT_EQ(Campo("Cod_Iva"), 2);
    // Read before the next Locate moves the cursor. The component's Base holds the Rigo of its
    // heading, and the heading is the line marked with Base -1; it carries neither article nor
    // price, so the kit is not counted twice.
    const int base = mov.FieldByName(QStringLiteral("Base")).AsInteger();
    mov.Locate(QStringLiteral("Base"), -1);
    EXPECT_EQ(mov.FieldByName(QStringLiteral("Rigo")).AsInteger(), base);
    EXPECT_EQ(Campo("CodiceArticolo"), 0);
    EXPECT_EQ(Campo("UnitarioIE"), 0);
    mov.Last();
    EXPECT_EQ(mov.FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("* * * fine composizione * * *"));
}

TEST_F(PrezziTest, RepricingVisitsEveryArticleLineAndRoundingUpSkipsAZeroPackage)
{
    db::Table &mov = *m_tabelle->Mov;
    // Text lines without an article sit between and after the article lines, so a repricing that
    // stopped at the first one would never reach article 2.
    for (int articolo : {1, 0, 2, 0}) {
        if (articolo > 0) {
            Nuova(articolo);
        } else {
            mov.Append();
            mov.FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("nota"));
            mov.Post();
        }
    }
    // The lists are added only after the lines exist, so the prices found below can come from the
    // repricing alone.
    Listino(1, 2, 1.10);
    Listino(2, 2, 2.20);
    m_prezzi->RicalcolaPrezziCliente();
    QList<double> prezzi;
    for (mov.First(); !mov.Eof(); mov.Next())
        prezzi << Campo("UnitarioIE");
    EXPECT_EQ(prezzi, (QList<double>{1.10, 0, 2.20, 0}));

    mov.First();
    mov.Edit();
    // Seven packages of 1 make 7 pieces. With the article's package of 6 they become 2 packages of
    // 6, that is 12 pieces.
    mov.FieldByName(QStringLiteral("Colli")).SetAsInteger(7);
    mov.FieldByName(QStringLiteral("Confezione")).SetAsFloat(1);
    mov.Post();
    // Article 2 now has no usable package size, and its line has to keep 1 package of 1.
    Exec(QStringLiteral("UPDATE ARTICOLI SET CONFEZIONE = 0 WHERE COD_ART = 2"));
    m_prezzi->AdeguaQuantitaConfezione();
    mov.First();
    EXPECT_EQ(Campo("Colli"), 2);
    EXPECT_EQ(Campo("Confezione"), 6);
    mov.Locate(QStringLiteral("CodiceArticolo"), 2);
    EXPECT_EQ(Campo("Colli"), 1);
    EXPECT_EQ(Campo("Confezione"), 1);
}

TEST_F(PrezziTest, ACompanyWithOneCurrencyPricesWithoutARate)
{
    // Company and document share the currency LIT, and the list row below names no currency at
    // all, so nothing asks for an exchange rate.
    Setting(QStringLiteral("DIVISA"), QStringLiteral("LIT"));
    m_prezzi->documento.divisa = QStringLiteral("LIT");
    m_prezzi->documento.formatoPrezzo = QStringLiteral("0.00");
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE) VALUES (1, 2, '', 0, 1.255)"));
    Nuova(1);
    // Two decimals turn 1.255 into 1.26. The nearest double lies just under 1.255, so a plain
    // binary rounding would give 1.25.
    EXPECT_DOUBLE_EQ(Campo("UnitarioIE"), 1.26) << "the price format still rounds";
}

// Codes typed or scanned into the code column, through the program's article search.
class CodiciTest : public PrezziTest {
protected:
    void SetUp() override
    {
        PrezziTest::SetUp();
        Profile(QStringLiteral("RicercaSupporto"), true); // no supplier catalogue in this company
        m_owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        m_owner.reset();
        PrezziTest::TearDown();
    }
    // Appends only from Browse. After a code that found nothing the row is still in Insert, and
    // the next code is written into that same row.
    documents::EsitoCodice Scrivi(const QString &testo, bool ripetizione = false)
    {
        if (m_tabelle->Mov->State() == db::DataSetState::Browse) m_tabelle->Mov->Append();
        return m_righe->InserisciCodice(testo, *m_prezzi, documents::RicercaConSelettore(m_owner.get()),
                                        ripetizione, true);
    }
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(CodiciTest, AVariableMeasureScanBecomesItsQuantity)
{
    Exec(QStringLiteral(
        "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (3, 'FOR', "
        "'Formaggio', 1, 1)"));
    const QString base = QStringLiteral("212345000000");
    // EanDigit is given 13 characters, with a 0 holding the place of the check digit, and the
    // digit it returns closes the code. The stored code has zeros where a scanned one carries the
    // measure.
    const QString codice = base + QString::number(TDati::EanDigit(base + QStringLiteral("0")));
    Exec(QStringLiteral(
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (300, 3, ?, 'EAN')"),
         {codice});
    Exec(QStringLiteral(
        "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) VALUES "
        "(3, 2, '', 0, 8.1967, 10.00, 'EUR')"));
    m_prezzi->documento.ivaCompresa = m_righe->opzioni.ivaCompresa = true;
    // Starts with the same digits as the stored code but carries a measure, so its check digit is
    // computed anew and the two codes never match as whole strings.
    const QString letto = QStringLiteral("212345601234");
    const documents::EsitoCodice esito =
        Scrivi(letto + QString::number(TDati::EanDigit(letto + QStringLiteral("0"))));
    EXPECT_TRUE(esito.avviso.isEmpty());
    EXPECT_TRUE(esito.emulazione) << "the search found one row without showing itself";
    EXPECT_EQ(Campo("CodiceArticolo"), 3);
    EXPECT_EQ(Campo("CodiceProdotto"), 300);
    EXPECT_EQ(Campo("Colli"), 1);
    // The last digits before the check digit, 01234, end up as a content of 1.234 in a single
    // package.
    EXPECT_DOUBLE_EQ(Campo("Confezione"), 1.234);
    // The history keeps the code as it was read, measure included, not the stored one.
    EXPECT_EQ(m_righe->storia.Voce(0), letto + QString::number(TDati::EanDigit(letto + QStringLiteral("0"))));
}

TEST_F(CodiciTest, ARepeatedArticleGoesToItsLineAndAQuotedCodeFindsNothing)
{
    Scrivi(QStringLiteral("PEN"), true);
    Scrivi(QStringLiteral("QUA"), true);
    // Scrivi has already appended a third row. As PEN is on the first line, that row is dropped,
    // the count stays 2 and the cursor moves to the line whose Rigo is returned.
    const documents::EsitoCodice esito = Scrivi(QStringLiteral("PEN"), true);
    EXPECT_TRUE(esito.ripetuto);
    EXPECT_EQ(m_tabelle->Mov->RecordCount(), 2);
    EXPECT_EQ(Campo("CodiceArticolo"), 1);
    EXPECT_EQ(m_tabelle->Mov->FieldByName(QStringLiteral("Rigo")).AsInteger(), esito.rigo);

    // Nothing matches: the search window is shown and left without a choice.
    ui::ModalDriver driver;
    // Registered before Scrivi is called, because the search window is modal and opens inside that
    // call.
    driver.Expect<TRArticoli>([](TRArticoli &picker) { picker.reject(); });
    // The quote and the percent sign have to be taken as plain characters: as SQL the first would
    // end the string and the second would match other articles.
    const documents::EsitoCodice nulla = Scrivi(QStringLiteral("P'EN%"));
    EXPECT_EQ(nulla.rigo, 0);
    EXPECT_FALSE(nulla.emulazione);
    EXPECT_EQ(m_tabelle->Mov->State(), db::DataSetState::Insert) << "the new line waits for its code";
    m_tabelle->Mov->Cancel();
    EXPECT_EQ(m_tabelle->Mov->RecordCount(), 2);
    EXPECT_TRUE(driver.Errors().isEmpty());
}

} // namespace
