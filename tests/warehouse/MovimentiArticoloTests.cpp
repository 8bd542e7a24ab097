// The server's view of one article's movements: week numbers, sales by week and month, purchase
// documents, purchase and sale rows by year and the stock at a date, against hand-counted
// movements.

#include "support/Archivio.h"

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace test {
namespace {

// The helpers query the database through the observer's connection and flatten the answers, so a
// test can compare whole result sets with plain texts. Movimenti supplies the common stock
// history; tests add their own documents after it, with numbers from 6 upwards so as not to
// collide with its 1 to 5.
class MovimentiArticoloTest : public ArchivioTest {
protected:
    // Rows of a query as "a|b|c" texts.
    QStringList Righe(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery query = m_observer.varnetica->Run(sql, params);
        QStringList righe;
        while (query.next()) {
            QStringList campi;
            // A null is spelled out, because toString would turn it into an empty text and hide
            // the difference from a real empty value.
            for (int i = 0; i < query.record().count(); ++i)
                campi << (query.value(i).isNull() ? QStringLiteral("null") : query.value(i).toString());
            righe << campi.join(QLatin1Char('|'));
        }
        return righe;
    }
    double Giacenza(int articolo, const QDate &limite)
    {
        // The limit is passed as midnight at the start of the day, yet the movements dated that
        // day are expected in the result: a limit of 31 December 2025 already includes that day's
        // sale.
        QSqlQuery query = m_observer.varnetica->Run(QStringLiteral("EXECUTE PROCEDURE GIACENZASTORICA(?, ?)"),
                                                    {articolo, QDateTime(limite, QTime(0, 0))});
        // Returns -1 when no row comes back, so a missing answer cannot pass for a stock of 0.
        return query.next() ? query.value(0).toDouble() : -1;
    }
    // The sales and purchases of article 100: sales on Sunday 4 January 2026 (week 0), Monday
    // 5 January (week 1) and 31 December 2025 (week 52 of 2025), a purchase in deposit 2 taken
    // over by an invoice, and the invoice.
    void Movimenti()
    {
        // Movements hang on their document through serieprima. This first sale is 2 packages of 1
        // at 10, so quantity 2 and value 20.
        Registra(Doc{.protocollo = 1, .serieprima = 1, .numDoc = 1, .data = QDate(2026, 1, 4)});
        Registra(Mov{.seriemag = 1, .serieprima = 1, .colli = 2, .confezione = 1, .unitario = 10});
        Registra(Doc{.protocollo = 2, .serieprima = 2, .numDoc = 2, .data = QDate(2026, 1, 5)});
        // One package of 3 at 5 less 10 percent: quantity 3, value 13.5.
        Registra(Mov{.seriemag = 2, .serieprima = 2, .colli = 1, .confezione = 3, .unitario = 5, .sc1 = 10});
        Registra(Doc{.protocollo = 3, .serieprima = 3, .numDoc = 3, .data = QDate(2025, 12, 31)});
        // One package of 4 at 2, so quantity 4 and value 8; it is the only sale in deposit 2.
        Registra(
            Mov{.seriemag = 3, .serieprima = 3, .colli = 1, .confezione = 4, .unitario = 2, .magazzino = 2});
        // The delivery note refers to document 5, the invoice registered further down. That
        // reference is what lets the purchase queries count the goods once.
        Registra(Doc{.protocollo = 4,
                     .serieprima = 4,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ddt"),
                     .documento = QStringLiteral("DF"),
                     .data = QDate(2025, 12, 1),
                     .riferimentoFattura = 5});
        Registra(Mov{.seriemag = 4,
                     .serieprima = 4,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 10,
                     .unitario = 3,
                     .magazzino = 2});
        Registra(Doc{.protocollo = 5,
                     .serieprima = 5,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .documento = QStringLiteral("FF"),
                     .data = QDate(2025, 12, 20)});
        // Same article, quantity and price as the delivery note. Whatever ignores the link between
        // the two would report 20 pieces and 60 instead of 10 and 30.
        Registra(Mov{.seriemag = 5,
                     .serieprima = 5,
                     .idMag = QStringLiteral("ACQ"),
                     .colli = 10,
                     .unitario = 3,
                     .magazzino = 2});
        // The invoice repeats the delivered goods without moving the stock again.
        Exec(QStringLiteral("UPDATE MAGAZZINO SET CALCOLA = 'N' WHERE SERIEMAG = 5"));
    }
};

TEST_F(MovimentiArticoloTest, WeekOfTheYearStartsOnTheFirstMonday)
{
    // Days before the first Monday are week 0. For 2 February 2026 the count starts on Monday 5
    // January as week 1, and four weeks later gives 5. A year that begins on a Monday and is not a
    // leap year reaches 53 on its last day.
    struct Caso {
        QDate data;
        int anno, settimana;
    } casi[] = {
        {QDate(2017, 1, 1), 2017, 0},    // 1 January on a Sunday: before the first Monday
        {QDate(2017, 1, 2), 2017, 1},    // the first Monday
        {QDate(2018, 1, 1), 2018, 1},    // 1 January on a Monday
        {QDate(2018, 12, 31), 2018, 53}, // 31 December on a Monday
        {QDate(2017, 12, 31), 2017, 52}, // 31 December on a Sunday
        {QDate(2026, 2, 2), 2026, 5},
    };
    for (const Caso &caso : casi) {
        // A time in the middle of the morning checks that the hour does not disturb the year or
        // the week.
        const QVariantList data{QDateTime(caso.data, QTime(10, 30))};
        // The inner cast gives the parameter a type; the outer one makes the comparison numeric,
        // so a leading zero in the text would not matter.
        EXPECT_EQ(Value(QStringLiteral("SELECT CAST(DATETOSTR(CAST(? AS TIMESTAMP), '%Y') AS INTEGER) FROM "
                                       "RDB$DATABASE"),
                        data)
                      .toInt(),
                  caso.anno);
        EXPECT_EQ(Value(QStringLiteral("SELECT CAST(DATETOSTR(CAST(? AS TIMESTAMP), '%W') AS INTEGER) FROM "
                                       "RDB$DATABASE"),
                        data)
                      .toInt(),
                  caso.settimana)
            << caso.data.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DATETOSTR(DATE '2026-03-05', '%d/%m/%Y') FROM RDB$DATABASE")).toString(),
        QStringLiteral("05/03/2026"));
    // A null date stays null instead of becoming an empty text or failing.
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATETOSTR(NULL, '%Y') FROM RDB$DATABASE")).isNull());
}

TEST_F(MovimentiArticoloTest, SalesByWeekAndMonthAsTheInformationWindowGroupsThem)
{
    Movimenti();
    // The procedure returns sales as negative quantities and values, hence the factor -1. The last
    // column counts the movements, which shows when a group has merged rows or taken in extra
    // ones.
    const QString settimane = QStringLiteral(
        "select anno,rif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp,count(*) from settmov(?) "
        "where anno>0 group by anno,rif order by anno desc,rif desc");
    // The December purchases must not appear: the only 2025 row is the sale of the 31st.
    EXPECT_EQ(Righe(settimane, {100}),
              (QStringList{QStringLiteral("2026|1|3|13.5|1"), QStringLiteral("2026|0|2|20|1"),
                           QStringLiteral("2025|52|4|8|1")}));
    // Both procedures return the same columns, with rif holding the week in one and the month in
    // the other, so the query needs only its source changed.
    QString mesi = settimane;
    mesi.replace(QStringLiteral("settmov"), QStringLiteral("mesemov"));
    // January joins the two weeks: 2 + 3 pieces, 20 + 13.5 in value, two movements.
    EXPECT_EQ(Righe(mesi, {100}),
              (QStringList{QStringLiteral("2026|1|5|33.5|2"), QStringLiteral("2025|12|4|8|1")}));
    // One deposit only.
    EXPECT_EQ(Righe(QStringLiteral("select anno,rif,magazzino from settmov(?) where magazzino=2"), {100}),
              QStringList{QStringLiteral("2025|52|2")});
    // An article without movements gives no rows at all, not a row of zeros.
    EXPECT_TRUE(Righe(settimane, {101}).isEmpty());
}

// What a statistic sums is what the documents charge: a line in dollars at its rate, less its
// value discount; a line under a free-goods VAT code counts in the quantity only.
TEST_F(MovimentiArticoloTest, SalesAndPurchaseValuesAreInTheCompanyCurrencyWithoutFreeGoods)
{
    Movimenti();
    // Both codes have the same 22 percent rate and differ in the OMAGGIO flag, so the rate cannot
    // be what removes a line's value.
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES "
                        "(1, '22', 'Iva 22%', 22, 'N')"));
    Exec(QStringLiteral("INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO) VALUES "
                        "(2, 'OM', 'Omaggio 22%', 22, 'S')"));
    // 7 January falls in week 1 together with the sale of 5 January, so both end up in one group.
    Registra(Doc{.protocollo = 6, .serieprima = 6, .numDoc = 6, .data = QDate(2026, 1, 7)});
    // 5 x 10 dollars less 5 dollars: 45 dollars, 36 euros; 2 more given away.
    Registra(Mov{.seriemag = 6,
                 .serieprima = 6,
                 .colli = 5,
                 .unitario = 10,
                 .divisa = QStringLiteral("USD"),
                 .valoreOmaggio = 5});
    // Belongs to the same document as the dollar line; it becomes a free-goods line when its VAT
    // code is set below.
    Registra(Mov{.seriemag = 7, .serieprima = 6, .colli = 2, .unitario = 10});
    Registra(Doc{.protocollo = 7,
                 .serieprima = 7,
                 .soggetto = QStringLiteral("Fornitori"),
                 .codSub = 20,
                 .numDoc = 7,
                 .data = QDate(2026, 2, 2)});
    // 10 x 5 dollars: 40 euros; 2 more free of charge.
    Registra(Mov{.seriemag = 8,
                 .serieprima = 7,
                 .idMag = QStringLiteral("ACQ"),
                 .colli = 10,
                 .unitario = 5,
                 .divisa = QStringLiteral("USD")});
    Registra(Mov{.seriemag = 9, .serieprima = 7, .idMag = QStringLiteral("ACQ"), .colli = 2, .unitario = 5});
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = 1"));
    Exec(QStringLiteral("UPDATE MAGAZZINO SET COD_IVA = 2 WHERE SERIEMAG IN (7, 9)"));

    const QString settimane =
        QStringLiteral("select anno,rif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp from settmov(?) "
                       "where anno>0 group by anno,rif order by anno desc,rif desc");
    // Quantity 3 + 5 + 2 = 10, value 13.5 + 36 + 0 = 49.5: the given-away pieces count, their 20
    // does not.
    EXPECT_EQ(Righe(settimane, {100}).first(), QStringLiteral("2026|1|10|49.5"));
    QString mesi = settimane;
    // The whole of January adds the sale of the 4th: 12 pieces, 49.5 + 20 = 69.5.
    EXPECT_EQ(Righe(mesi.replace(QStringLiteral("settmov"), QStringLiteral("mesemov")), {100}).first(),
              QStringLiteral("2026|1|12|69.5"));
    EXPECT_EQ(Righe(QStringLiteral("select anno,(sum(quantita)*-1),(sum(valore)*-1) from annomov(?) "
                                   "group by anno order by anno desc"),
                    {100}),
              (QStringList{QStringLiteral("2026|12|69.5"), QStringLiteral("2025|4|8")}));
    // Takes the supplier as second parameter and returns purchases as positive, so no change of
    // sign. In 2026, 10 + 2 pieces are worth 40; in 2025 the note and its invoice count once, 10
    // and 30.
    EXPECT_EQ(Righe(QStringLiteral("select anno,sum(quantita),sum(valore) from settacqf(?, ?) group by anno "
                                   "order by anno desc"),
                    {100, 20}),
              (QStringList{QStringLiteral("2026|12|40"), QStringLiteral("2025|10|30")}));
}

TEST_F(MovimentiArticoloTest, PurchaseDocumentsAndYearlyRowsCountDeliveredGoodsOnce)
{
    Movimenti();
    // Both purchase documents are listed; the note taken over by the invoice says so.
    EXPECT_EQ(Righe(QStringLiteral("select documento,tipodoc,numdoc,cod_mas,cod_sub,protocollo,quantita,"
                                   "valore,riferimentofattura,magazzino from docacq(?) order by serieprima"),
                    {100}),
              (QStringList{QStringLiteral("DF|Ddt|1|2|20|4|10|30|5|2"),
                           QStringLiteral("FF|Fattura|1|2|20|5|10|30|0|2")}));
    // The condition on rif leaves out the delivery note, which refers to invoice 5, and keeps the
    // invoice. Without it the year would show 20 pieces and 60.
    EXPECT_EQ(Righe(QStringLiteral("select ann,sum(qnt),sum(val),max(nom) from movacq(?) "
                                   "where rif=0 or rif is null group by ann"),
                    {100}),
              QStringList{QStringLiteral("2025|10|30|Verdi Srl")});
    // Here the signs are left as stored, so sales read negative: -2 - 3 = -5 pieces and -20 - 13.5
    // = -33.5 for 2026.
    EXPECT_EQ(Righe(QStringLiteral("select ann,cau,sum(qnt),sum(val),min(dat) from movven(?) "
                                   "where rif=0 or rif is null or sch='S' group by ann,cau order by ann"),
                    {100}),
              (QStringList{QStringLiteral("2025|VEN|-4|-8|2025-12-31"),
                           QStringLiteral("2026|VEN|-5|-33.5|2026-01-04")}));
}

TEST_F(MovimentiArticoloTest, StockAtTheEndOfADayOverAllDeposits)
{
    Movimenti();
    // A transfer from deposit 1 to 2 leaves the total as it is.
    Registra(Doc{.protocollo = 6, .serieprima = 6, .numDoc = 6, .data = QDate(2026, 1, 4)});
    // Three pieces moved on 4 January; had the transfer counted as an issue, that day's stock
    // would be 1 instead of 4.
    Registra(Mov{.seriemag = 6, .serieprima = 6, .idMag = QStringLiteral("TRA"), .colli = 3});
    Exec(QStringLiteral("UPDATE MAGAZZINO SET CORRISPONDENTE = 2 WHERE SERIEMAG = 6"));
    // Running total: 10 delivered on 1 December, less 4, 2 and 3 sold, gives 10, 6, 4 and 1. The
    // invoice of 20 December adds nothing because its movement has CALCOLA set to N.
    struct Caso {
        QDate limite;
        double giacenza;
    } casi[] = {
        {QDate(2025, 11, 30), 0}, {QDate(2025, 12, 1), 10}, {QDate(2025, 12, 31), 6},
        {QDate(2026, 1, 4), 4},   {QDate(2026, 1, 5), 1},
    };
    for (const Caso &caso : casi)
        EXPECT_DOUBLE_EQ(Giacenza(100, caso.limite), caso.giacenza)
            << caso.limite.toString(Qt::ISODate).toStdString();
    // An unmoved article must still return a row with 0; no row would show up as -1.
    EXPECT_DOUBLE_EQ(Giacenza(101, QDate::currentDate()), 0);
}

} // namespace
} // namespace test
