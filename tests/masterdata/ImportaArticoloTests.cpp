// Import of supplier-catalogue products into the article master, on a real company: attach or
// create, codes, purchase conditions, EAN rows, sale rows by the settings, and every failure
// rolled back with no choice left.

#include "ArticoliFixture.h"

#include "masterdata/ArticoliRegole.h"
#include "masterdata/ImportaArticolo.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QSqlQuery>

namespace {

using masterdata::ImportazioneArticolo;
using masterdata::ProdottoCatalogo;

// Runs Importa on made-up supplier products and checks what it leaves in the article, code and
// sale price tables. A test takes a product from Prodotto and an import from Importazione, changes
// the fields or settings it is about, and then calls Importa. The outcome is read in two places:
// the chosen article and code row and the error text on the import object, and the stored rows
// read through Committed or the observer's connection. Expected prices follow from VAT at 22 and
// from the fixed day the import is given.
class ImportaArticoloTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        // Starting values for the tests below; those about other settings write over them before
        // they import.
        Setting(QStringLiteral("COLLEGARTICOLI"), QStringLiteral("S"));
        Setting(QStringLiteral("COLLEGALISTINI"), QStringLiteral("S"));
        Setting(QStringLiteral("AGGIORNALISTINO"), QStringLiteral("S"));
        Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QStringLiteral("N"));
        // Supplier 1 gets list 5, so its sale rows appear under that number and not under 99, the
        // list used when a supplier has none.
        Exec(QStringLiteral("UPDATE FORNITORI SET LISTINO = 5 WHERE COD_CLI = 1"));
    }

    // The amounts differ so that a stored price tells where it came from: 50 less 10 and 5 is the
    // list condition, 40 less 3 and 2 the offer, while 100, 80 and 90 go to list 1, list 2 and the
    // supplier's list. No offer date is set, so the list condition applies unless a test adds one.
    static ProdottoCatalogo Prodotto(const QString &codice = QStringLiteral("P-1"))
    {
        ProdottoCatalogo p;
        p.codice = codice;
        p.idVendor = QStringLiteral("F001");
        p.descrizione = QStringLiteral("TRAPANO A PERCUSSIONE");
        p.descInterna = QStringLiteral("TRAPANO");
        p.divisa = QStringLiteral("EUR");
        p.confezione = 6.0;
        p.lottoMin = 2.0;
        p.listino = 50;
        p.sc1Acq = 10;
        p.sc2Acq = 5;
        p.offerta = 40;
        p.sc1Off = 3;
        p.sc2Off = 2;
        p.pubblico = 100;
        p.tecnico = 80;
        p.prezzo = 90;
        return p;
    }

    // An import that takes department 1 (VAT 22) for a new article.
    ImportazioneArticolo Importazione()
    {
        ImportazioneArticolo imp;
        // The import compares offer dates with this day and not with the clock, which keeps the
        // offer cases stable.
        imp.oggi = QDate(2026, 6, 15);
        // The two questions are answered by callbacks, so no window opens during the test; tests
        // of a cancelled choice replace them.
        imp.scegliReparto = [] { return 1; };
        imp.chiediAggancio = [] { return int(ui::mrYes); };
        return imp;
    }

    QVariant Valore(const QString &sql, const QVariantList &params = {}) { return Committed(sql, params); }
    int Conta(const QString &sql, const QVariantList &params = {}) { return Valore(sql, params).toInt(); }
    // The row carries the same supplier, F001, as the products of Prodotto, so the import can
    // match it by code and supplier.
    void Ean(const QString &codice, const QString &ean)
    {
        Dati->Database4->ExecSQL(
            QStringLiteral("INSERT INTO EANCODE (CODICE, EAN, IDVENDOR) VALUES (?, ?, 'F001')"),
            {codice, ean});
    }
};

TEST_F(ImportaArticoloTest, NewArticleWithCodeRowEanRowsAndSalePrices)
{
    // Two EANs for the same product code, each of which must become a code row of its own.
    Ean(QStringLiteral("P-1"), QStringLiteral("8001234567893"));
    Ean(QStringLiteral("P-1"), QStringLiteral("8009876543217"));
    ImportazioneArticolo imp = Importazione();
    ASSERT_TRUE(imp.Importa(Prodotto())) << imp.errore.toStdString();

    const int codArt = imp.codArtScelto;
    EXPECT_GT(codArt, 100);
    // The product carries no EAN itself and this test asks for no code by the settings, so the
    // article gets ANAG and its number: article 101 would be ANAG101. The EANs stored above do not
    // become its code.
    EXPECT_EQ(Valore(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {codArt}).toString(),
              QStringLiteral("ANAG") + QString::number(codArt));
    EXPECT_EQ(Valore(QStringLiteral("SELECT COD_REP FROM ARTICOLI WHERE COD_ART = ?"), {codArt}).toInt(), 1);
    EXPECT_EQ(Valore(QStringLiteral("SELECT CONFEZIONE FROM ARTICOLI WHERE COD_ART = ?"), {codArt}).toInt(),
              6);
    EXPECT_EQ(Valore(QStringLiteral("SELECT DISTINTA FROM ARTICOLI WHERE COD_ART = ?"), {codArt}).toString(),
              QStringLiteral("No"));
    // The supplier code row with the list conditions (no offer date), then the two EAN rows.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ?"), {codArt}), 3);
    QSqlQuery riga = m_observer.varnetica->Run(QStringLiteral(
        "SELECT COD_FOR, PREZZOIE, PREZZOIC, SCONTO1, SCONTO2, LOTTOMIN, TIPOCODICE, PERIFERICA "
        "FROM LISTFOR WHERE ID_FOR = 'P-1'"));
    ASSERT_TRUE(riga.next());
    EXPECT_EQ(riga.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(riga.value(1).toDouble(), 50);
    // The price with VAT is derived from the one without: 50 × 1.22 = 61. The discounts below, 10
    // and 5, confirm that the list condition was taken and not the offer's 3 and 2.
    EXPECT_DOUBLE_EQ(riga.value(2).toDouble(), 61);
    EXPECT_DOUBLE_EQ(riga.value(3).toDouble(), 10);
    EXPECT_DOUBLE_EQ(riga.value(4).toDouble(), 5);
    EXPECT_DOUBLE_EQ(riga.value(5).toDouble(), 2);
    // P-1 is not a valid EAN, so its row is the standard code of supplier 1.
    EXPECT_EQ(riga.value(6).toString(), QStringLiteral("<Standard>"));
    EXPECT_EQ(riga.value(7).toString(), QStringLiteral("Manuale"));
    // EAN rows differ from the supplier's row in three ways: their type, POS as PERIFERICA, and no
    // supplier at all.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ? AND TIPOCODICE = 'EAN' AND "
                             "PERIFERICA = 'POS' AND COD_FOR IS NULL"),
              {codArt}),
        2);
    // The choice is the last code row written; the sale rows hang on it.
    const int ultimo =
        Valore(QStringLiteral("SELECT MAX(COD_ALT) FROM LISTFOR WHERE COD_ART = ?"), {codArt}).toInt();
    EXPECT_EQ(imp.codAltScelto, ultimo);
    // The prices with VAT are 100, 80 and 90 times 1.22. Only the row in the supplier's list 5
    // carries the product code; the rows of lists 1 and 2 leave it empty.
    struct Vendita {
        int listino;
        double ie, ic;
        const char *idFor;
    } const vendite[] = {{1, 100, 122, ""}, {2, 80, 97.6, ""}, {5, 90, 109.8, "P-1"}};
    for (const Vendita &v : vendite) {
        SCOPED_TRACE(v.listino);
        QSqlQuery s = m_observer.varnetica->Run(
            QStringLiteral(
                "SELECT PREZZOIE, PREZZOIC, ID_FOR, COD_ALT FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ?"),
            {codArt, v.listino});
        // Asserted because reading values without a current record would compare defaults and hide
        // a missing row.
        ASSERT_TRUE(s.next());
        EXPECT_DOUBLE_EQ(s.value(0).toDouble(), v.ie);
        EXPECT_DOUBLE_EQ(s.value(1).toDouble(), v.ic);
        EXPECT_EQ(s.value(2).toString(), QLatin1String(v.idFor));
        EXPECT_EQ(s.value(3).toInt(), ultimo);
    }
}

TEST_F(ImportaArticoloTest, CodesAndConditionsOfNewArticles)
{
    // An offer counts on its last day: valid until 15 June, today's date, gives 40 less 3 and
    // stores the date, while 14 June gives 50 less 10 and no date. For the EAN cases the check
    // digit decides: in 8009876543217 the odd places add up to 28 and the even ones to 25, so 28 +
    // 3 × 25 = 103 and the digit is 7. With 0 at the end the code is stored as a standard one.
    struct Case {
        const char *name;
        QString codice;
        QString ean;
        QDate dataVal;
        bool creaCodice;
        QString idArt; // expected; "ANAG" = ANAG + Cod_Art
        QString tipoCodice;
        double prezzoIE;
        double sconto1;
        bool conDataVal;
    } const cases[] = {
        {"ean of the catalogue is the code",
         QStringLiteral("P-2"),
         QStringLiteral("8001234567893"),
         {},
         true,
         QStringLiteral("8001234567893"),
         QStringLiteral("<Standard>"),
         50,
         10,
         false},
        {"provisional code",
         QStringLiteral("P-3"),
         QString(),
         {},
         false,
         QStringLiteral("ANAG"),
         QStringLiteral("<Standard>"),
         50,
         10,
         false},
        {"code by the settings",
         QStringLiteral("P-4"),
         QString(),
         {},
         true,
         QStringLiteral("AR"),
         QStringLiteral("<Standard>"),
         50,
         10,
         false},
        {"offer valid until today", QStringLiteral("P-5"), QString(), QDate(2026, 6, 15), false,
         QStringLiteral("ANAG"), QStringLiteral("<Standard>"), 40, 3, true},
        {"offer ended yesterday", QStringLiteral("P-6"), QString(), QDate(2026, 6, 14), false,
         QStringLiteral("ANAG"), QStringLiteral("<Standard>"), 50, 10, false},
        {"13 digits with a right check digit",
         QStringLiteral("8009876543217"),
         QString(),
         {},
         false,
         QStringLiteral("ANAG"),
         QStringLiteral("EAN"),
         50,
         10,
         false},
        {"13 digits with a wrong check digit",
         QStringLiteral("8009876543210"),
         QString(),
         {},
         false,
         QStringLiteral("ANAG"),
         QStringLiteral("<Standard>"),
         50,
         10,
         false},
    };
    Setting(QStringLiteral("PREFISSOCODICE"), QStringLiteral("AR"));
    Setting(QStringLiteral("CIFRECODICE"), 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before each import, since the cases alternate. The first case has it on and also
        // an EAN in the product, and the EAN wins.
        Setting(QStringLiteral("CREACODICE"), c.creaCodice ? QStringLiteral("S") : QStringLiteral("N"));
        ProdottoCatalogo p = Prodotto(c.codice);
        p.ean = c.ean;
        p.dataVal = c.dataVal;
        ImportazioneArticolo imp = Importazione();
        ASSERT_TRUE(imp.Importa(p)) << imp.errore.toStdString();
        const QString idArt =
            Valore(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {imp.codArtScelto})
                .toString();
        // ANAG and AR in the table are marks, not whole codes, because the article number is known
        // only after the import. The AR branch builds its expected value with CreaCodice, so it
        // checks that prefix, digits and number reach that function, not how the code is laid out.
        if (c.idArt == QStringLiteral("ANAG"))
            EXPECT_EQ(idArt, QStringLiteral("ANAG") + QString::number(imp.codArtScelto));
        else if (c.idArt == QStringLiteral("AR"))
            EXPECT_EQ(idArt, masterdata::CreaCodice(QStringLiteral("AR"), 6, imp.codArtScelto));
        else
            EXPECT_EQ(idArt, c.idArt);
        // Each case has its own product code, so this finds just the row that the case wrote.
        QSqlQuery riga = m_observer.varnetica->Run(
            QStringLiteral("SELECT TIPOCODICE, PREZZOIE, SCONTO1, DATAVAL FROM LISTFOR WHERE ID_FOR = ?"),
            {c.codice});
        ASSERT_TRUE(riga.next());
        EXPECT_EQ(riga.value(0).toString(), c.tipoCodice);
        EXPECT_DOUBLE_EQ(riga.value(1).toDouble(), c.prezzoIE);
        EXPECT_DOUBLE_EQ(riga.value(2).toDouble(), c.sconto1);
        // The validity date is stored only along with offer conditions; a row with list conditions
        // keeps it null even when the product had a date that has passed.
        EXPECT_EQ(!riga.value(3).isNull(), c.conDataVal);
    }
}

TEST_F(ImportaArticoloTest, ExistingArticlesAndSaleRowsFollowTheSettings)
{
    // Article 1 already has code P-1 from supplier 1, the one the products come from. Article 2
    // has only a code from supplier 2 and a sale row in list 1 at 7, which is 8.54 with VAT.
    Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO"), 1);
    Codice(10, 1, QStringLiteral("P-1"), QStringLiteral("<Standard>"), 1);
    Articolo(2, QStringLiteral("C100"), QStringLiteral("CACCIAVITE"), 1);
    Codice(20, 2, QStringLiteral("K-9"), QStringLiteral("<Standard>"), 2);
    Exec(
        QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE, PREZZOIC) "
                       "VALUES (2, 1, '', 0, 20, 7, 8.54)"));
    const QString saleRows = QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = ?");

    // The product already coded for this supplier: nothing written, it only becomes the choice.
    {
        ImportazioneArticolo imp = Importazione();
        ASSERT_TRUE(imp.Importa(Prodotto()));
        EXPECT_EQ(imp.codArtScelto, 1);
        EXPECT_EQ(imp.codAltScelto, 10);
        // Still the two code rows inserted above, so the import added none.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTFOR")), 2);
        EXPECT_EQ(Conta(saleRows, {1}), 0);
    }
    // Attached from the article form to article 2: its normal row of list 1 keeps its price
    // without AggiornaListino, list 2 and the supplier's list are written.
    Setting(QStringLiteral("AGGIORNALISTINO"), QStringLiteral("N"));
    {
        ImportazioneArticolo imp = Importazione();
        // With this flag and the two choices filled in, the product is attached to article 2
        // instead of becoming a new article.
        imp.daArticolo = true;
        imp.codArtScelto = 2;
        imp.codAltScelto = 20;
        ASSERT_TRUE(imp.Importa(Prodotto(QStringLiteral("P-7")))) << imp.errore.toStdString();
        EXPECT_EQ(imp.codArtScelto, 2);
        // The price stays 7, not the product's 100, since the row existed and updating is off.
        EXPECT_DOUBLE_EQ(
            Valore(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 2 AND LISTINO = 1"))
                .toDouble(),
            7);
        // The kept row of list 1 plus new rows in lists 2 and 5: the setting stops overwriting,
        // not adding.
        EXPECT_EQ(Conta(saleRows, {2}), 3);
    }
    // The same with AggiornaListino: the row of list 1 is written over.
    Setting(QStringLiteral("AGGIORNALISTINO"), QStringLiteral("S"));
    {
        ImportazioneArticolo imp = Importazione();
        imp.daArticolo = true;
        imp.codArtScelto = 2;
        imp.codAltScelto = 20;
        ASSERT_TRUE(imp.Importa(Prodotto(QStringLiteral("P-8")))) << imp.errore.toStdString();
        // The old 8.54 gives way to 100 × 1.22 = 122. The import of P-8 also adds to list 5 beside
        // the row left by P-7.
        EXPECT_DOUBLE_EQ(
            Valore(QStringLiteral("SELECT PREZZOIC FROM LISTCLI WHERE COD_ART = 2 AND LISTINO = 1"))
                .toDouble(),
            122);
        // The supplier's list keeps one row per linked code.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = 2 AND LISTINO = 5")), 2);
    }
}

TEST_F(ImportaArticoloTest, AdvancedPriceListsTakeASecondProductIntoOneArticle)
{
    // Two products of the catalogue chosen together become one article: the public and technical
    // rows have one key per article and list, so the second writes over the first; the supplier's
    // list keeps a row per product code.
    Setting(QStringLiteral("GESTIONEAVANZATALISTINI"), QStringLiteral("S"));
    // The two products differ in code and prices, so each sale row shows which of them wrote it
    // last.
    ProdottoCatalogo primo = Prodotto(QStringLiteral("P-1"));
    ProdottoCatalogo secondo = Prodotto(QStringLiteral("P-2"));
    secondo.pubblico = 120;
    secondo.tecnico = 0; // nothing to write for list 2
    secondo.prezzo = 95;
    secondo.sc1List = 4;
    ImportazioneArticolo imp = Importazione();
    // The second argument holds all the products chosen, the first one included; together they
    // give one article number.
    ASSERT_TRUE(imp.Importa(primo, {primo, secondo})) << imp.errore.toStdString();
    const int codArt = imp.codArtScelto;
    // The second product's code row is written last, so the highest row number is its own.
    const int ultimo =
        Valore(QStringLiteral("SELECT MAX(COD_ALT) FROM LISTFOR WHERE COD_ART = ?"), {codArt}).toInt();
    // dalSecondo marks the rows that must hang on the second product's code row. List 1 shows 120,
    // written over the first product's 100; list 2 stays at 80 because the second product has no
    // technical price.
    struct Riga {
        int listino;
        const char *idFor;
        double ie;
        double sconto1;
        bool dalSecondo;
    } const righe[] = {
        {1, "", 120, 0, true}, {2, "", 80, 0, false}, {5, "P-1", 90, 0, false}, {5, "P-2", 95, 4, true}};
    // One row each for lists 1 and 2 and two for list 5, so an overwritten row was not also kept
    // as a duplicate.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = ?"), {codArt}), 4);
    for (const Riga &r : righe) {
        SCOPED_TRACE(r.listino);
        SCOPED_TRACE(r.idFor);
        QSqlQuery s = m_observer.varnetica->Run(
            QStringLiteral("SELECT PREZZOIE, SCONTO1, COD_ALT FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? "
                           "AND ID_FOR = ? AND COD_PER = 0"),
            {codArt, r.listino, QString::fromLatin1(r.idFor)});
        ASSERT_TRUE(s.next());
        EXPECT_DOUBLE_EQ(s.value(0).toDouble(), r.ie);
        EXPECT_DOUBLE_EQ(s.value(1).toDouble(), r.sconto1);
        // The code row is compared only for the sale rows that the second product wrote.
        if (r.dalSecondo) {
            EXPECT_EQ(s.value(2).toInt(), ultimo);
        }
    }
}

TEST_F(ImportaArticoloTest, LockedPricesAndSupplierWithoutPriceList)
{
    // With no list of its own, the supplier's sale price must fall back to list 99.
    Exec(QStringLiteral("UPDATE FORNITORI SET LISTINO = NULL WHERE COD_CLI = 1"));
    Articolo(3, QStringLiteral("B100"), QStringLiteral("BLINDATO"), 1);
    // The lock is on the article, so it applies although the settings of the fixture would have
    // the sale rows written.
    Exec(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = 3"));
    Codice(30, 3, QStringLiteral("Z-1"), QStringLiteral("<Standard>"), 2);
    ImportazioneArticolo imp = Importazione();
    imp.daArticolo = true;
    imp.codArtScelto = 3;
    imp.codAltScelto = 30;
    ASSERT_TRUE(imp.Importa(Prodotto())) << imp.errore.toStdString();
    // A locked article gets no public or technical row, not even a first one.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_ART = 3 AND LISTINO IN (1, 2)")),
              0);
    // The lock does not reach the supplier's price: 90 is still written, under list 99.
    EXPECT_DOUBLE_EQ(
        Valore(QStringLiteral("SELECT PREZZOIE FROM LISTCLI WHERE COD_ART = 3 AND LISTINO = 99")).toDouble(),
        90);
}

TEST_F(ImportaArticoloTest, FailuresRollBackAndLeaveNoChoice)
{
    Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO"), 1);
    // Here P-1 belongs to supplier 2 while the product comes from supplier 1, so the match is not
    // settled by the supplier and the attach question matters.
    Codice(10, 1, QStringLiteral("P-1"), QStringLiteral("<Standard>"), 2);
    // A code row that points to article 999, which is not in the article table, for the case of an
    // attachment without an article.
    Codice(40, 999, QStringLiteral("ORFANO"), QStringLiteral("<Standard>"), 2);
    // An empty error means that the user gave up and no message is due. An asterisk stands for
    // some message whose wording is not compared. Department 0 is the picker's answer when
    // cancelled.
    struct Case {
        const char *name;
        QString codice;
        int risposta;
        int reparto;
        QString errore;
        bool libro = false;
    } const cases[] = {
        {"cancel on the attach question", QStringLiteral("P-1"), ui::mrCancel, 1, QString()},
        {"attached code row without article", QStringLiteral("ORFANO"), ui::mrYes, 1,
         masterdata::kBaseNonCollegata},
        {"department picker cancelled", QStringLiteral("NUOVO"), ui::mrYes, 0, QString()},
        {"value too long for the code row", QStringLiteral("NUOVO-CODICE-TROPPO-LUNGO"), ui::mrYes, 1,
         QStringLiteral("*")},
        // A book takes the books' department, which the settings do not name here.
        {"book without the books' department", QStringLiteral("LIBRO"), ui::mrYes, 1,
         QStringLiteral("Il \"Reparto predefinito\" dei libri non è stato indicato nella configurazione: il "
                        "libro non può essere importato!"),
         true},
    };
    // Set to N for the cases that depend on the answer to the attach question.
    Setting(QStringLiteral("COLLEGARTICOLI"), QStringLiteral("N"));
    const int articoli = Conta(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportazioneArticolo imp = Importazione();
        imp.chiediAggancio = [&c] { return c.risposta; };
        imp.scegliReparto = [&c] { return c.reparto; };
        // The choice starts out filled, so the zeros checked afterwards must come from the failed
        // import and not from the initial state.
        imp.codArtScelto = 1;
        imp.codAltScelto = 10;
        ProdottoCatalogo p = Prodotto(c.codice);
        p.idVendor = QStringLiteral("F001");
        if (c.libro) p.libro = QStringLiteral("S");
        EXPECT_FALSE(imp.Importa(p));
        EXPECT_EQ(imp.codArtScelto, 0);
        EXPECT_EQ(imp.codAltScelto, 0);
        if (c.errore == QStringLiteral("*"))
            EXPECT_FALSE(imp.errore.isEmpty());
        else
            EXPECT_EQ(imp.errore, c.errore);
        // Compared with the count taken before the loop, so an article left behind by one case
        // would also fail the ones after it.
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")), articoli);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI")), 0);
        // Read with Pending rather than Committed: only the two code rows inserted above may be
        // there. As the cases share one database, each must leave it as it was for the next.
        EXPECT_EQ(Pending(QStringLiteral("SELECT COUNT(*) FROM LISTFOR")).toInt(), 2);
    }
}

TEST_F(ImportaArticoloTest, CatalogueValuesThatAreNoNumbers)
{
    // Only a whole, positive pack size is taken over: 12.0 gives 12, while 2.5, zero and null all
    // fall back to 1.
    EXPECT_EQ(masterdata::ConfezioneCatalogo(QVariant(12.0)), 12);
    EXPECT_EQ(masterdata::ConfezioneCatalogo(QVariant(2.5)), 1);
    EXPECT_EQ(masterdata::ConfezioneCatalogo(QVariant(0.0)), 1);
    EXPECT_EQ(masterdata::ConfezioneCatalogo(QVariant()), 1);
    EXPECT_EQ(masterdata::ListinoFornitore(QVariant(3)), 3);
    EXPECT_EQ(masterdata::ListinoFornitore(QVariant()), 99);
    // A null variant that has the integer type would convert to 0, so null has to be tested for
    // and not just the conversion.
    EXPECT_EQ(masterdata::ListinoFornitore(QVariant(QMetaType::fromType<int>())), 99);
    EXPECT_EQ(masterdata::ListinoFornitore(QVariant(QStringLiteral("A"))), 99);

    ProdottoCatalogo p = Prodotto();
    p.dataVal = QDate(2026, 6, 15);
    // On the offer's last day, with both flags on, amounts include VAT: 40 × 1.22 = 48.8 for the
    // cost and 100 × 1.22 = 122 for the public price.
    const auto inCorso = masterdata::CalcolaPrezziCatalogo(p, 22, true, true, QDate(2026, 6, 15));
    EXPECT_DOUBLE_EQ(inCorso.costo, 48.8);
    EXPECT_DOUBLE_EQ(inCorso.sc1Cos, 3);
    EXPECT_DOUBLE_EQ(inCorso.prezzoP, 122);
    // One day later the offer is over, so the cost is the list's 50 with its second discount of 5.
    // With both flags off, VAT is not added and the public price stays 100.
    const auto scaduta = masterdata::CalcolaPrezziCatalogo(p, 22, false, false, QDate(2026, 6, 16));
    EXPECT_DOUBLE_EQ(scaduta.costo, 50);
    EXPECT_DOUBLE_EQ(scaduta.sc2Cos, 5);
    EXPECT_DOUBLE_EQ(scaduta.prezzoP, 100);
}

} // namespace
