// Batches and pallet codes without a window: expiry dates, the GS1 texts and what the symbol
// carries, the checks before a batch is registered, pallet codes built and read back, and the
// package count of a pallet row.

#include "platform/report/BarcodeEncoder.h"
#include "warehouse/Lotti.h"
#include "warehouse/Sscc.h"

#include <gtest/gtest.h>

namespace {

namespace lotti = warehouse::lotti;
namespace sscc = warehouse::sscc;

// A month count that lands on a day the target month lacks is clamped to that month's own last
// day, so 31 August plus 3 months gives 30 November. Day 15 needs no clamp and stays 15 even when
// 18 months carry into 2026.
TEST(Lotti, ExpiryAddsMonthsAndFallsBackToTheMonthsLastDay)
{
    const struct {
        QDate produzione;
        int mesi;
        QDate scadenza;
    } casi[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)}, // leap February
        {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2024, 11, 15), 18, QDate(2026, 5, 15)}, // a year and a half, month carried
        {QDate(2024, 12, 31), 12, QDate(2025, 12, 31)},
        {QDate(2024, 8, 31), 3, QDate(2024, 11, 30)},
        {QDate(2024, 5, 10), 0, QDate(2024, 5, 10)},
    };
    for (const auto &c : casi)
        EXPECT_EQ(lotti::Scadenza(c.produzione, c.mesi), c.scadenza)
            << c.produzione.toString(Qt::ISODate).toStdString() << " + " << c.mesi;
    // Without a valid production date the result must be invalid too, so that no expiry is
    // invented from a missing date.
    EXPECT_FALSE(lotti::Scadenza(QDate(), 6).isValid());
}

TEST(Lotti, Gs1TextsAndTheSymbolKeepTheWholeBatchNumber)
{
    // The 13-digit ean is padded with a leading zero to the 14 digits that identifier 01 requires,
    // and the date is written as yymmdd, so 5 March 2025 becomes 250305.
    const lotti::TestiGs1 t =
        lotti::Gs1(QStringLiteral("8001234567897"), QDate(2025, 3, 5), QStringLiteral("4711"));
    EXPECT_EQ(t.ean128, QStringLiteral("(01)08001234567897(15)250305(10)4711"));
    // The same elements without brackets: 01 + 08001234567897, 15 + 250305, 10 + 4711, thirty
    // digits in all. The batch has a variable length under GS1 rules; standing last, it needs no
    // separator after it.
    EXPECT_EQ(t.code128, QStringLiteral("010800123456789715250305104711"));

    // Letters in the batch number stay in the human line and in the symbol itself.
    const lotti::TestiGs1 lettere =
        lotti::Gs1(QStringLiteral("8001234567897"), QDate(2025, 3, 5), QStringLiteral("A47"));
    EXPECT_EQ(lettere.ean128, QStringLiteral("(01)08001234567897(15)250305(10)A47"));
    const rep::EncodedBarcode simbolo = rep::EncodeBarcode(rep::Symbology::Gs1_128, lettere.elementi, true);
    // The encoder's text means nothing if encoding failed, so the test stops here and prints the
    // error.
    ASSERT_TRUE(simbolo.ok) << simbolo.error.toStdString();
    // The symbol is built from elementi and the human line is a separate text; comparing them
    // catches a batch letter lost in just one of the two.
    EXPECT_EQ(simbolo.text, lettere.ean128);

    // With the fourth argument false the human line stays empty, even though ean, date and batch
    // are all present.
    EXPECT_TRUE(lotti::Gs1(QStringLiteral("8001234567897"), QDate(2025, 3, 5), QStringLiteral("1"), false)
                    .ean128.isEmpty());
}

TEST(Lotti, RegistrationChecksComeInOrderAndNameTheirField)
{
    // The shared starting point: each failing case below is this batch with just the fields under
    // test spoiled, so the message it gets can be traced to that change.
    const lotti::DatiLotto buono{.provenienza = 20,
                                 .codiceArticolo = 100,
                                 .ean = QStringLiteral("8001234567897"),
                                 .dettagliArticolo = QStringLiteral("S"),
                                 .produzione = QDate(2025, 1, 10),
                                 .colli = 2,
                                 .confezione = 1.5};
    // Proves the baseline passes; otherwise a case below could fail for a reason it did not set.
    EXPECT_TRUE(lotti::Controlla(buono).Valido());
    using C = lotti::CampoLotto;
    // Works on a copy, so one case's change cannot leak into the next. The parameter is auto
    // because every lambda passed in has its own type.
    auto con = [&](auto modifica) {
        lotti::DatiLotto l = buono;
        modifica(l);
        return l;
    };
    // The ean case uses two spaces, so a plain test for an empty string would not catch it. A
    // package content of 0 and one of -1 are both refused, and they report the same field and
    // message as a zero package count.
    const struct {
        lotti::DatiLotto lotto;
        C campo;
        const char *messaggio;
    } casi[] = {
        {con([](auto &l) {
             l.provenienza = 0;
             l.codiceArticolo = 0; // the first failure wins
         }),
         C::Provenienza, "Non è stata specificata la provenienza del lotto!"},
        {con([](auto &l) { l.codiceArticolo = 0; }), C::Prodotto, "Non è stato indicato il prodotto!"},
        {con([](auto &l) { l.ean = QStringLiteral("  "); }), C::Prodotto,
         "Il codice ean del prodotto non è valido!"},
        {con([](auto &l) { l.dettagliArticolo = QStringLiteral("N"); }), C::Prodotto,
         "Articolo non abilitato alla gestione dei lotti!"},
        {con([](auto &l) { l.produzione = QDate(); }), C::Produzione,
         "Non è stata specificata la data di produzione!"},
        {con([](auto &l) { l.colli = 0; }), C::Colli, "La quantità indicata non è corretta!"},
        {con([](auto &l) { l.confezione = 0; }), C::Colli, "La quantità indicata non è corretta!"},
        {con([](auto &l) { l.confezione = -1; }), C::Colli, "La quantità indicata non è corretta!"},
    };
    for (const auto &c : casi) {
        const lotti::EsitoControllo esito = lotti::Controlla(c.lotto);
        EXPECT_EQ(esito.messaggio, QString::fromUtf8(c.messaggio));
        EXPECT_EQ(esito.campo, c.campo) << c.messaggio;
    }
}

TEST(Sscc, BuiltFromPrefixKeyAndPallet)
{
    // The layout is 1, the seven-character prefix, the key in seven digits, the pallet in two and
    // a check digit: 1 8001234 0066955 01 7. From the left, weights 3 and 1 alternate: 3 × 26 + 25
    // = 103, and 7 brings it to 110.
    const QString codice = sscc::Costruisci(QStringLiteral("8001234"), 66955, 1);
    EXPECT_EQ(codice, QStringLiteral("180012340066955017"));
    EXPECT_EQ(sscc::Ean(codice), QStringLiteral("00180012340066955017"));
    EXPECT_EQ(sscc::Ucc(codice), QStringLiteral("(00)180012340066955017"));
    // Longer prefixes are cut to seven characters, shorter ones padded with zeros.
    EXPECT_EQ(sscc::Costruisci(QStringLiteral("800123456"), 66955, 1), codice);
    // The padding goes to the right of the prefix: 800123 becomes 8001230, which follows the
    // leading 1.
    EXPECT_EQ(sscc::Costruisci(QStringLiteral("800123"), 5, 12).left(8), QStringLiteral("18001230"));
    // The largest key fits; one more would push the pallet number out of the code.
    EXPECT_EQ(sscc::Costruisci(QStringLiteral("8001234"), sscc::ChiaveMassima, 1).mid(8, 7),
              QStringLiteral("9999999"));
    // An eight-digit key gives an empty string instead of a longer code, so callers have to test
    // for it.
    EXPECT_TRUE(sscc::Costruisci(QStringLiteral("8001234"), 10000000, 1).isEmpty());
    // Recomputes the last digit from the first seventeen, also for a one-character prefix and a
    // small key, where most positions are padding.
    for (const QString &c : {codice, sscc::Costruisci(QStringLiteral("1"), 7, 3)}) {
        EXPECT_EQ(c.size(), 18);
        EXPECT_EQ(sscc::CifraControllo(c.left(17)), c.right(1).toInt()) << c.toStdString();
    }
}

TEST(Sscc, ReadingBackACode)
{
    const QString prefisso = QStringLiteral("800123"); // six characters: padded in the code
    // Reads 1 8001230 0066955 04 plus the check digit 2 (3 × 29 + 21 = 108). The case ending in 9
    // therefore carries a wrong digit and is still accepted.
    const QString stampato = sscc::Costruisci(prefisso, 66955, 4);
    // An empty errore does not prove the numbers were read: letters in the key or pallet part of a
    // 17-character code give 0 without an error. The code ending in X1 that is refused has only
    // sixteen characters; its twin with one more zero is accepted with pallet 0.
    const struct {
        QString codice;
        QString errore;
        int serieprima, pallet;
    } casi[] = {
        {stampato, {}, 66955, 4},
        {stampato.left(17), {}, 66955, 4},                       // without its check digit
        {stampato.left(17) + QStringLiteral("9"), {}, 66955, 4}, // check digit not verified
        {QString(), QStringLiteral("Non è stato inserito il codice da cercare!"), 0, 0},
        {stampato.left(16), QStringLiteral("Codice formalmente non corretto!"), 0, 0},
        {QStringLiteral("18001239006695501"),
         QStringLiteral("Codice identificativo aziendale (8001239) non corretto!"), 0, 0},
        {QStringLiteral("1800123000A695504"), {}, 0, 4}, // letters in the key: key 0
        {QStringLiteral("18001230066955X1"), QStringLiteral("Codice formalmente non corretto!"), 0, 0},
        {QStringLiteral("180012300066955X1"), {}, 66955, 0},
    };
    for (const auto &c : casi) {
        // The prefix is passed in its six-character form, so reading has to pad it as building
        // does before comparing it with 8001230.
        const sscc::Lettura l = sscc::Leggi(c.codice, prefisso);
        EXPECT_EQ(l.errore, c.errore) << c.codice.toStdString();
        EXPECT_EQ(l.serieprima, c.serieprima) << c.codice.toStdString();
        EXPECT_EQ(l.pallet, c.pallet) << c.codice.toStdString();
    }
}

TEST(Sscc, PackagesRoundHalvesToEvenAndNeedAPackageContent)
{
    EXPECT_EQ(sscc::Colli(5, 2), 2);  // 2.5
    EXPECT_EQ(sscc::Colli(7, 2), 4);  // 3.5
    EXPECT_EQ(sscc::Colli(10, 4), 2); // 2.5
    EXPECT_EQ(sscc::Colli(11, 4), 3); // 2.75
    // Halves go to the even neighbour below zero as well: -2.5 gives -2.
    EXPECT_EQ(sscc::Colli(-5, 2), -2);
    // A zero package content cannot divide the quantity, so the result is an empty optional and
    // not a count of 0.
    EXPECT_FALSE(sscc::Colli(5, 0).has_value());
}

} // namespace
