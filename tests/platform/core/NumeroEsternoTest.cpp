/*
 * Checks the reading of whole and decimal numbers from text and from typed QVariant cells. A
 * shared table gives, for each text, whether it counts as empty and what it should yield as a
 * whole number, with a decimal point and with a decimal comma. Refused input comes back as an
 * empty optional, so presence is compared before the value. The remaining tests cover the numeric
 * limits, Italian grouping and cells that already hold a number.
 */
#include "platform/core/NumeroEsterno.h"

#include "support/ValoriLimite.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <limits>

// The one reader of numbers from outside files, on the shared table of edge values.
TEST(NumeroEsternoTest, EveryEdgeValueReadsAsItsLayoutSays)
{
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        SCOPED_TRACE(v.testo.toStdString());
        EXPECT_EQ(TestoVuoto(v.testo), v.vuoto);
        EXPECT_EQ(CellaVuota(QVariant(v.testo)), v.vuoto);
        const std::optional<qint64> intero = LeggiIntero(v.testo);
        ASSERT_EQ(intero.has_value(), v.intero.has_value());
        if (intero) {
            // The cast to double cannot tell neighbours apart above 2 to the power 53; the exact
            // 64-bit bounds are compared as integers in the next test.
            EXPECT_EQ(double(*intero), *v.intero);
        }
        const std::optional<double> punto = LeggiDecimale(v.testo, SeparatoreDecimale::Punto);
        ASSERT_EQ(punto.has_value(), v.punto.has_value());
        if (punto) {
            EXPECT_EQ(*punto, *v.punto);
        }
        const std::optional<double> virgola = LeggiDecimale(v.testo, SeparatoreDecimale::Virgola);
        ASSERT_EQ(virgola.has_value(), v.virgola.has_value());
        if (virgola) {
            EXPECT_EQ(*virgola, *v.virgola);
        }
    }
}

TEST(NumeroEsternoTest, WholeNumbersReadToTheirSixtyFourBitBoundsAndNoFurther)
{
    EXPECT_EQ(LeggiIntero(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(LeggiIntero(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(LeggiIntero(u"9223372036854775808"));
    EXPECT_FALSE(LeggiIntero(u"-9223372036854775809"));
    EXPECT_EQ(LeggiDecimale(u"922337203685477,5807", SeparatoreDecimale::Virgola), 922337203685477.5807);
    // A 1 followed by 400 zeros is beyond the largest double, about 1.8e308, and must be refused
    // rather than become infinity.
    EXPECT_FALSE(LeggiDecimale(QString(QStringLiteral("1") + QString(400, QLatin1Char('0'))),
                               SeparatoreDecimale::Punto));
}

// Files written with the Italian regional settings may group thousands, only in threes.
TEST(NumeroEsternoTest, ItalianNumbersTakeThousandsDotsWhereTheyBelong)
{
    EXPECT_EQ(LeggiDecimale(u"1.234,5", SeparatoreDecimale::Italiano), 1234.5);
    EXPECT_EQ(LeggiDecimale(u"-922.337.203.685.477,00", SeparatoreDecimale::Italiano), -922337203685477.0);
    EXPECT_EQ(LeggiDecimale(u"1,5", SeparatoreDecimale::Italiano), 1.5);
    // A dot not followed by a full group of three digits refuses the text, so "1.5" is never taken
    // as 15. "1.234e1" has a valid group but fails on the exponent.
    for (const char16_t *testo : {u"1.5", u"12.34", u"1.2345", u".123", u"1..234", u"3.0", u"1.234e1"})
        EXPECT_FALSE(LeggiDecimale(testo, SeparatoreDecimale::Italiano))
            << QString::fromUtf16(testo).toStdString();
}

// Typed cells of table files: a double is itself, and whole only when it has no fraction.
TEST(NumeroEsternoTest, TypedCellsAreTakenAsTheyAre)
{
    EXPECT_EQ(InteroDaCella(QVariant(qlonglong(42))), 42);
    EXPECT_EQ(InteroDaCella(QVariant(3.0)), 3);
    EXPECT_FALSE(InteroDaCella(QVariant(2.5)));
    EXPECT_FALSE(InteroDaCella(QVariant(1e300)));
    EXPECT_FALSE(InteroDaCella(QVariant(std::numeric_limits<double>::quiet_NaN())));
    // Bytes are not read as text, even when they hold digits.
    EXPECT_FALSE(InteroDaCella(QVariant(QByteArray("12"))));
    EXPECT_EQ(DecimaleDaCella(QVariant(2.5), SeparatoreDecimale::Virgola), 2.5);
    EXPECT_EQ(DecimaleDaCella(QVariant(7), SeparatoreDecimale::Virgola), 7.0);
    EXPECT_FALSE(
        DecimaleDaCella(QVariant(std::numeric_limits<double>::infinity()), SeparatoreDecimale::Punto));
    EXPECT_TRUE(CellaVuota(QVariant()));
    // A zero is a value; the cell above, with no value in it, is what counts as empty.
    EXPECT_FALSE(CellaVuota(QVariant(0)));
}
