// The article form's commands that compute or write: picture size, label count, the inputs of
// the sale price-list update, and the transfer and merge of code rows on a real company.

#include "ArticoliFixture.h"

#include "masterdata/ArticoliAzioni.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

namespace {

// The picture cases pin a 600 by 230 box that keeps proportions: 2000x1000 is held by its height,
// factor 0.23, giving 460x230, while 1200x300 is held by its width, factor 0.5. A picture already
// inside the box, or exactly filling it, keeps its size and is not enlarged.
TEST(ArticoliAzioni, PictureSizeLabelsAndPriceInputs)
{
    struct Picture {
        QSize in, out;
    } const pictures[] = {{{1200, 300}, {600, 150}},
                          {{400, 460}, {200, 230}},
                          {{2000, 1000}, {460, 230}},
                          {{300, 200}, {300, 200}},
                          {{600, 230}, {600, 230}}};
    for (const Picture &p : pictures)
        EXPECT_EQ(masterdata::DimensioneImmagine(p.in), p.out) << p.in.width() << "x" << p.in.height();

    // The sign of the quantity is dropped and the fraction goes to a whole label, so -7.6 asks for
    // 8. With the flag set the same quantity gives a single label.
    EXPECT_EQ(masterdata::NumeroEtichette(-7.6, false), 8);
    EXPECT_EQ(masterdata::NumeroEtichette(-7.6, true), 1);
    EXPECT_EQ(masterdata::NumeroEtichette(0, false), 0);

    // A zero quantity is replaced by 1, so the value is still the cost of one piece, and a
    // negative last cost loses its sign: 1 x 12.5 = 12.5.
    const masterdata::CostoListino vuoto = masterdata::CostoPerListino(0, -12.5);
    EXPECT_DOUBLE_EQ(vuoto.quantita, 1);
    EXPECT_DOUBLE_EQ(vuoto.ultimoCosto, 12.5);
    EXPECT_DOUBLE_EQ(vuoto.valore, 12.5);
    // The quantity is rounded to four decimals before the multiplication: 3.1235 x 2 = 6.247,
    // whereas the unrounded quantity would give 6.246912.
    const masterdata::CostoListino pieno = masterdata::CostoPerListino(3.123456, 2);
    EXPECT_DOUBLE_EQ(pieno.quantita, 3.1235);
    EXPECT_DOUBLE_EQ(pieno.valore, 6.247);
}

// Article 1 owns code rows 10 and 11, article 2 owns row 20. Price, stock movement and detail line
// hang on row 10 alone, so row 11 shows whether a command touches more than the row it was given.
class TrasferisciTest : public test::ArticoliTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, since it inserts supplier 1, which the code rows refer
        // to.
        ArticoliTest::SetUp();
        // The stock checks expect the ACQ movement of 5 x 1 to count as plus 5, hence the
        // multiplier of 1.
        Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
        Articolo(1, QStringLiteral("M100"), QStringLiteral("MARTELLO"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
        Codice(11, 1, QStringLiteral("X-101"), QStringLiteral("<Standard>"), 1);
        Articolo(2, QStringLiteral("M200"), QStringLiteral("MAZZUOLO"), 1);
        Codice(20, 2, QStringLiteral("Y-200"), QStringLiteral("<Standard>"), 1);
        Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, COD_ALT, PREZZOIE) "
                            "VALUES (1, 1, 'X-100', 0, 10, 9)"));
        Exec(QStringLiteral(
            "INSERT INTO MAGAZZINO (SERIEMAG, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, MAGAZZINO, "
            "COLLI, CONFEZIONE, CALCOLA) VALUES (1, 1, 10, 'ACQ', 1, 5, 1, 'S')"));
        Exec(QStringLiteral("INSERT INTO DETTAGLI (SERIEMAG, COD_ALT) VALUES (1, 10)"));
    }
    int Intero(const QString &sql, const QVariantList &params = {}) { return Committed(sql, params).toInt(); }
    // SUM over no rows is NULL, which reads as 0, so an article without movements needs no special
    // case.
    double Stock(int articolo)
    {
        return Committed(QStringLiteral("SELECT SUM(GIACENZA) FROM GIACENZE WHERE CODICEARTICOLO = ?"),
                         {articolo})
            .toDouble();
    }
};

TEST_F(TrasferisciTest, WithoutTargetNothingHappens)
{
    // A zero target code and a zero target article are each refused, in both modes.
    for (bool unifica : {false, true}) {
        EXPECT_FALSE(masterdata::TrasferisciCodice(1, 10, 2, 0, unifica));
        EXPECT_FALSE(masterdata::TrasferisciCodice(1, 10, 0, 20, unifica));
    }
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 10")), 1);
}

TEST_F(TrasferisciTest, TransferMovesTheCodeRowWithItsStockAndCommitsWhatWasPending)
{
    // The description is changed inside an open transaction and left uncommitted, so the later
    // read shows whether the transfer committed it too.
    Dati->Database2->StartTransaction();
    Dati->Database2->ExecSQL(
        QStringLiteral("UPDATE ARTICOLI SET DESCRIZ = 'MARTELLO NUOVO' WHERE COD_ART = 1"));
    ASSERT_TRUE(masterdata::TrasferisciCodice(1, 10, 2, 20, false));
    // A transaction must still be open after the call, although the pending edit has already been
    // committed.
    EXPECT_TRUE(Dati->Database2->InTransaction());
    EXPECT_EQ(Committed(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = 1")).toString(),
              QStringLiteral("MARTELLO NUOVO"));
    // Row 10 keeps its key and only its owning article changes, from 1 to 2; price and stock
    // movement follow it.
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 10")), 2);
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 11")), 1);
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ART FROM LISTCLI WHERE COD_ALT = 10")), 2);
    EXPECT_EQ(Intero(QStringLiteral("SELECT CODICEARTICOLO FROM MAGAZZINO WHERE SERIEMAG = 1")), 2);
    EXPECT_DOUBLE_EQ(Stock(1), 0);
    EXPECT_DOUBLE_EQ(Stock(2), 5);
}

TEST_F(TrasferisciTest, UnifyMergesTheCodeRowIntoTheTargetRow)
{
    // Unlike the plain transfer, unifying deletes row 10 and rewrites the references to it as 20.
    ASSERT_TRUE(masterdata::TrasferisciCodice(1, 10, 2, 20, true));
    EXPECT_EQ(Intero(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ALT = 10")), 0);
    EXPECT_EQ(Intero(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = 2")), 1);
    EXPECT_EQ(Intero(QStringLiteral("SELECT CODICEPRODOTTO FROM MAGAZZINO WHERE SERIEMAG = 1")), 20);
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ALT FROM DETTAGLI WHERE SERIEMAG = 1")), 20);
    // Filtering by the new article and reading the code checks both keys of the price row at once.
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ALT FROM LISTCLI WHERE COD_ART = 2")), 20);
    EXPECT_DOUBLE_EQ(Stock(2), 5);
    // The row left on the first article is untouched.
    EXPECT_EQ(Intero(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = 11")), 1);
}

} // namespace
