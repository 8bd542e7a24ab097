// The shared calculations of the data module on a small company: conversions between the
// currencies of DIVISE, field formats from the settings, internal EAN codes from the "barcode"
// counter, and the stock, order and credit figures of the server procedures.

#include "DatiFixture.h"

#include "app/Calcoli.h"
#include "app/Session.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <memory>

namespace {

// Base of the suites here: SetUp fills DIVISE and the session formats, SetSetting changes the
// settings during a test, and TearDown clears the session. The currency rows cover a rate of 1, a
// large rate without decimals and a NULL rate.
class CalcoliDatiTest : public test::DatiTest {
protected:
    void SetUp() override
    {
        DatiTest::SetUp();
        app::CurrentSession().formats.display = QStringLiteral("###,###,##0.00");
        app::CurrentSession().formats.edit = QStringLiteral("########0.00");
        // SetSetting refreshes Puntatori, so the settings record has to be open before the first
        // call to it below.
        m_dati->OpenPuntatori();
        Exec(QStringLiteral("INSERT INTO DIVISE (div, Descrizione, cambio, DECIMALI) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("EUR"), QStringLiteral("Euro"), 1.0, 2});
        Exec(QStringLiteral("INSERT INTO DIVISE (div, Descrizione, cambio, DECIMALI) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("LIT"), QStringLiteral("Lire"), 1936.27, 0});
        Exec(QStringLiteral("INSERT INTO DIVISE (div, Descrizione, cambio, DECIMALI) VALUES (?, ?, NULL, 2)"),
             {QStringLiteral("NUL"), QStringLiteral("Senza cambio")});
        SetSetting(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    }

    void TearDown() override
    {
        // The session outlives the test object: without the reset, the formats set above and the
        // bloccoMag flag of the stock tests would reach the next test.
        app::CurrentSession().Reset();
        DatiTest::TearDown();
    }

    // Writes one settings column (a name chosen by the test) and rereads the settings record.
    void SetSetting(const QString &column, const QVariant &value)
    {
        // A column name can't be bound as a parameter, so it goes into the SQL text and only the
        // value is bound. There is no WHERE: every row of PUNTATORI is updated.
        Exec(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
        // The UPDATE goes past the open dataset, which would otherwise still show the old value to
        // the calculations.
        m_dati->Puntatori->Refresh();
    }

    // Returns a reference to a field of the shared Divise dataset, so it is valid only as long as
    // m_dati. The tests use it merely to carry formats; its value is not read.
    db::Field &AmountField()
    {
        TDati::OpenShared(m_dati->Divise);
        return m_dati->Divise->FieldByName(QStringLiteral("CAMBIO"));
    }
};

TEST_F(CalcoliDatiTest, CambiaConvertsBetweenCurrenciesOfDivise)
{
    // The source rate multiplies and the target rate divides: 1 * 1936.27 / 1, kept to the two
    // decimals of EUR.
    EXPECT_DOUBLE_EQ(m_dati->Cambia(QStringLiteral("LIT"), QStringLiteral("EUR"), 1), 1936.27);
    // A target missing from DIVISE counts with rate 1 and no decimals, an empty code included.
    EXPECT_DOUBLE_EQ(m_dati->Cambia(QStringLiteral("LIT"), QStringLiteral("XYZ"), 1), 1936);
    // 10 * 1936.27 = 19362.7, which rounds to 19363 because an empty target has no decimals.
    EXPECT_DOUBLE_EQ(m_dati->Cambia(QStringLiteral("LIT"), QString(), 10), 19363);
    EXPECT_DOUBLE_EQ(m_dati->Cambia(QStringLiteral("EUR"), QStringLiteral("EUR"), 0.125), 0.13);
    EXPECT_EQ(m_dati->Cambia3(QStringLiteral("EUR"), QStringLiteral("EUR"), 1234567.891),
              QStringLiteral("1.234.567,89"));
    EXPECT_EQ(m_dati->Cambia3(QStringLiteral("LIT"), QString(), 1000), QStringLiteral("1.936.270"));
    // The caller's format decides the rounding here, not the two decimals of EUR: 1936.27 becomes
    // 1936.3.
    EXPECT_DOUBLE_EQ(
        m_dati->Cambia2(QStringLiteral("LIT"), QStringLiteral("EUR"), 1, QStringLiteral("########0.0")),
        1936.3);
}

TEST_F(CalcoliDatiTest, ConversionFailsForAnUnknownSourceOrAMissingRate)
{
    // The fallback to rate 1 is for targets only; a source that DIVISE does not hold, or an empty
    // one, is an error.
    EXPECT_THROW(m_dati->Cambia(QStringLiteral("XYZ"), QStringLiteral("EUR"), 1), db::Error);
    EXPECT_THROW(m_dati->Cambia3(QString(), QStringLiteral("EUR"), 1), db::Error);
    // Cambia2 needs both currencies.
    EXPECT_THROW(m_dati->Cambia2(QStringLiteral("EUR"), QStringLiteral("XYZ"), 1, QStringLiteral("0.00")),
                 db::Error);
    // A currency that exists with a NULL rate fails on either side. It does not get the rate 1 of
    // a missing target.
    EXPECT_THROW(m_dati->Cambia(QStringLiteral("NUL"), QStringLiteral("EUR"), 1), db::Error);
    EXPECT_THROW(m_dati->Cambia(QStringLiteral("EUR"), QStringLiteral("NUL"), 1), db::Error);
}

TEST_F(CalcoliDatiTest, FieldFormatsComeFromTheSessionTheCurrencyOrThePriceDecimals)
{
    db::Field &field = AmountField();
    m_dati->Display(field);
    EXPECT_EQ(field.DisplayFormat(), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(field.EditFormat(), QStringLiteral("########0.00"));

    // With an empty currency code the decimals come from DecimaliPrezzo, NULL counting as 0. With
    // a code they come from DIVISE and the setting is ignored, which is why LIT is paired with 3
    // and EUR with 0.
    const struct {
        const char *divisa;
        QVariant decimaliPrezzo;
        const char *display;
        const char *edit;
    } cases[] = {
        {"", 3, "###,###,##0.000", "########0.000"},
        {"", 0, "###,###,##0", "########0"},
        {"", QVariant(), "###,###,##0", "########0"},
        {"LIT", 3, "###,###,##0", "########0"},
        {"EUR", 0, "###,###,##0.00", "########0.00"},
        {"XYZ", 3, "###,###,##0", "########0"}, // not in DIVISE: no decimals, as Cambia rounds
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.divisa << " " << c.decimaliPrezzo.toString().toStdString());
        SetSetting(QStringLiteral("DecimaliPrezzo"), c.decimaliPrezzo);
        m_dati->Display2(field, QString::fromUtf8(c.divisa));
        EXPECT_EQ(field.DisplayFormat(), QString::fromUtf8(c.display));
        EXPECT_EQ(field.EditFormat(), QString::fromUtf8(c.edit));
    }
    TDati::Display3(field, 4);
    EXPECT_EQ(field.DisplayFormat(), QStringLiteral("###,###,##0.0000"));
    EXPECT_EQ(field.EditFormat(), QStringLiteral("########0.0000"));
}

TEST_F(CalcoliDatiTest, GeneraEanTakesTheNextBarcodeCounter)
{
    // With false no code is made and the answer is empty, even before a prefix is set.
    EXPECT_EQ(m_dati->GeneraEAN(false), QString());
    SetSetting(QStringLiteral("Indicod"), QStringLiteral("80012340"));
    SetSetting(QStringLiteral("Barcode"), 6);
    // The counter goes from 6 to 7 and the serial is padded to fill twelve digits: 800123400007.
    // The weighted sum 8+3+2+9+4+21 is 47, so the check digit is 3.
    EXPECT_EQ(m_dati->GeneraEAN(true), QStringLiteral("8001234000073"));

    // A prefix with no room for the serial is refused before a counter value is spent.
    SetSetting(QStringLiteral("Indicod"), QStringLiteral("800123401234"));
    EXPECT_THROW(m_dati->GeneraEAN(true), db::Error);
    // Still the 7 left by the successful call above, so the refused one did not advance the
    // counter.
    EXPECT_EQ(Value(QStringLiteral("SELECT Barcode FROM PUNTATORI")).toInt(), 7);

    // Prefix and serial that together pass twelve digits are refused as well.
    SetSetting(QStringLiteral("Indicod"), QStringLiteral("80012340123"));
    // The next serial is 10, and eleven digits plus two make thirteen. A one-digit serial would
    // still have fitted this prefix, so the length depends on the counter value too.
    SetSetting(QStringLiteral("Barcode"), 9);
    EXPECT_THROW(m_dati->GeneraEAN(true), db::Error);

    SetSetting(QStringLiteral("Indicod"), QStringLiteral("80012340"));
    const QString code = m_dati->GeneraEAN(true);
    // Only the first ten digits are compared, which holds for serial 10 as well as 11; the test
    // thus does not depend on whether the refused call used a counter value.
    EXPECT_TRUE(code.startsWith(QStringLiteral("8001234000")));
    EXPECT_TRUE(TDati::EanCheck(code));
}

// Adds stock rows to the currencies and settings: article 1 lies in deposits 1 to 3, article 2
// only in deposit 1 and with negative stock.
class StockTest : public CalcoliDatiTest {
protected:
    void SetUp() override
    {
        CalcoliDatiTest::SetUp();
        for (const auto &[articolo, deposito, giacenza] : {std::tuple{1, 1, 10.004}, std::tuple{1, 2, 5.5},
                                                           std::tuple{1, 3, 2.125}, std::tuple{2, 1, -3.0}})
            Exec(QStringLiteral("INSERT INTO GIACENZE (CodiceArticolo, Deposito, Giacenza) VALUES (?, ?, ?)"),
                 {articolo, deposito, giacenza});
    }
};

TEST_F(StockTest, GiacenzaSumsEveryDepositOrReadsTheReferenceOne)
{
    SetSetting(QStringLiteral("GiacenzaUnita"), QStringLiteral("N"));
    // 10.004 + 5.5 + 2.125 = 17.629, rounded to two decimals. Negative stock is kept as it is, and
    // an article without rows gives 0.
    EXPECT_DOUBLE_EQ(m_dati->Giacenza(1), 17.63); // 17.629
    EXPECT_DOUBLE_EQ(m_dati->Giacenza(2), -3);
    EXPECT_DOUBLE_EQ(m_dati->Giacenza(99), 0);

    SetSetting(QStringLiteral("GiacenzaUnita"), QStringLiteral("S"));
    SetSetting(QStringLiteral("MagRif"), 2);
    EXPECT_DOUBLE_EQ(m_dati->Giacenza(1), 5.5);
    // Article 2 has stock in deposit 1 only, so reading deposit 2 alone finds nothing.
    EXPECT_DOUBLE_EQ(m_dati->Giacenza(2), 0);

    // GiacMagaz reads the deposit passed to it, although MagRif still points to 2.
    EXPECT_DOUBLE_EQ(m_dati->GiacMagaz(1, 1), 10);
    EXPECT_DOUBLE_EQ(m_dati->GiacMagaz(1, 3), 2.13); // two decimals, halves away from zero
    EXPECT_DOUBLE_EQ(m_dati->GiacMagaz(1, 9), 0);
}

TEST_F(StockTest, StockLockedProfileSeesNoStock)
{
    app::CurrentSession().flags.bloccoMag = true;
    // Both ways of reading the stock must respect the lock, the sum over deposits and the single
    // reference deposit.
    for (const char *unita : {"N", "S"}) {
        SetSetting(QStringLiteral("GiacenzaUnita"), QString::fromUtf8(unita));
        EXPECT_DOUBLE_EQ(m_dati->Giacenza(1), 0) << unita;
    }
    EXPECT_DOUBLE_EQ(m_dati->GiacMagaz(1, 1), 0);
}

TEST_F(CalcoliDatiTest, OrderedQuantityAndOrderValue)
{
    Exec(QStringLiteral("INSERT INTO FATTURE (serieprima, tipodoc) VALUES (50, 'Ordine')"));
    // The parameters are Seriemag, the article, confezione and the unit price; colli is fixed at
    // 1, so confezione alone gives the quantity. Each line belongs to order 50 through serieprima.
    const QString line =
        QStringLiteral("INSERT INTO MAGAZZINO (Seriemag, serieprima, CodiceArticolo, colli, "
                       "confezione, UnitarioIE, Divisa, Calcola) VALUES (?, 50, ?, 1, ?, ?, 'EUR', 'N')");
    // The price of 0 keeps this line out of the order value, so that ValoreOrdine below shows the
    // rounding of the second line alone.
    Exec(line, {1, 1, 2.125, 0.0});
    Exec(line, {2, 3, 1.0, 7.00025});
    EXPECT_DOUBLE_EQ(m_dati->Ordinato(1), 2.125); // unrounded
    EXPECT_DOUBLE_EQ(m_dati->Ordinato(2), 0);
    // 7.00025 to four decimals, halves to even.
    EXPECT_EQ(m_dati->ValoreOrdine(50), Money::FromUnits(70002));
    // An order that does not exist is worth zero and raises no error.
    EXPECT_EQ(m_dati->ValoreOrdine(51), Money());
}

TEST_F(CalcoliDatiTest, CreditIsAFixedPointAmountRoundedHalvesToEven)
{
    Exec(QStringLiteral("INSERT INTO REGISTRO (protocollo, Divisa) VALUES (1, 'EUR')"));
    // The entry, its register row and the instalment are tied together by protocol 1. Importo and
    // Rata hold the same figure.
    Exec(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo) "
                        "VALUES (1, 1, 5, 7, 'A', 12.34565)"));
    Exec(QStringLiteral(
        "INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, Rata) VALUES (1, 1, 1, 12.34565)"));
    // 12.34565 lies halfway between two units of a ten-thousandth and goes to the even 12.3456,
    // where rounding away from zero would give 12.3457. The amount counts once, not as Importo
    // plus Rata.
    EXPECT_EQ(m_dati->Credito(5, 7, QStringLiteral("A")), Money::FromUnits(123456));
    // The sign and both parts of the account must match; otherwise the credit is zero.
    EXPECT_EQ(m_dati->Credito(5, 7, QStringLiteral("D")), Money());
    EXPECT_EQ(m_dati->Credito(5, 8, QStringLiteral("A")), Money());
}

} // namespace
