// Supplier order files and document text files, byte for byte against hand-written lines, and
// a value too wide for its field refusing the file.

#include "outside/OrdiniFornitore.h"

#include <gtest/gtest.h>

namespace {

using outside::RigaTracciato;

// Article code 1 makes this an article line. A line with code 0, like libera further down, is left
// out of the document text and of the till sales. Fields not set here keep the defaults of
// RigaTracciato.
RigaTracciato Riga(const char *prodotto, double quantita)
{
    RigaTracciato r;
    r.codiceArticolo = 1;
    r.prodotto = QString::fromLatin1(prodotto);
    r.quantita = quantita;
    return r;
}

// The line without a product takes no number: X is the third input but goes out as 10020, right
// after 10010. The product is written at its own length and the quantity is right-aligned in five
// characters with a decimal comma.
TEST(OrdiniFornitoreTest, SonyHeaderAndNumberedLinesSkipLinesWithoutProduct)
{
    const QByteArray file = outside::TracciatoOrdineSony(QStringLiteral("AB1"), 57,
                                                         {Riga("123456789", 3), Riga("", 4), Riga("X", 2.5)});
    const QByteArray atteso = "AB1   157    RIC " + QByteArray(200, ' ') + "\r\n" +
                              "10010123456789    3      0                \r\n"
                              "10020X  2,5      0                \r\n";
    EXPECT_EQ(file, atteso);
}

// After the customer come the date as dd/MM/yy, the number in five digits, the product padded to
// 13 and the quantity in four digits, where 2.5 rounds up to 0003. The last letter follows scheda:
// S when it is set, R otherwise.
TEST(OrdiniFornitoreTest, RamuLinesCarryDateNumberAndCommitmentMark)
{
    RigaTracciato impegnata = Riga("P9", 12);
    impegnata.scheda = true;
    const QByteArray file = outside::TracciatoOrdineRamu(QStringLiteral("77"), QDate(2024, 3, 5), 12,
                                                         {Riga("ABC", 2.5), Riga("", 1), impegnata});
    EXPECT_EQ(file, QByteArray("7705/03/2400012ABC          0003R\r\n"
                               "7705/03/2400012P9           0012S\r\n"));
}

TEST(OrdiniFornitoreTest, ReaderLinesFollowTheModelAndTheOutboxName)
{
    RigaTracciato ean = Riga("", 5);
    ean.ean = QStringLiteral("8001234567890");
    RigaTracciato codice = Riga("", 12);
    codice.codice = QStringLiteral("A1");
    // With neither an EAN nor a code, this line must be missing from the output of all three
    // models.
    const RigaTracciato nessuno = Riga("", 7);
    struct Case {
        const char *modello;
        QByteArray atteso;
    };
    // The code is padded to 13 in all three. Formula73x puts a comma and then the quantity
    // left-aligned in four, ASAC Tiddy right-aligns it and closes with @, and the last one writes
    // it unpadded.
    const Case cases[] = {
        {"Formula73x", "8001234567890,5   \r\nA1           ,12  \r\n"},
        {"ASAC Tiddy", "8001234567890   5@\r\nA1             12@\r\n"},
        {"Altro", "80012345678905\r\nA1           12\r\n"},
    };
    for (const Case &k : cases) {
        const outside::Penna penna{QString::fromLatin1(k.modello), 13, 4};
        EXPECT_EQ(outside::TracciatoOrdineLettore(penna, {ean, codice, nessuno}), k.atteso) << k.modello;
    }
    EXPECT_EQ(outside::FileOrdineLettore(QStringLiteral("/posta/"), QStringLiteral("f@x.it"), 1234567, 3),
              QStringLiteral("/posta/f@x.it#F#Ord34567Pdv03.txt"));
}

TEST(OrdiniFornitoreTest, DocumentTextAndTillSalesLayouts)
{
    RigaTracciato a = Riga("PRD1", 2.5);
    a.codice = QStringLiteral("A1");
    a.ean = QStringLiteral("8001234567890");
    a.unitarioIE = 12.345;
    a.unitarioIC = 1.22;
    RigaTracciato mezzo = Riga("PRD2", 0.5);
    mezzo.unitarioIC = 0;
    mezzo.unitarioIE = 2.195;
    RigaTracciato libera = Riga("", 1);
    libera.codiceArticolo = 0;

    // Quantities and prices round halves away from zero, on the value as stored: 2,5 is 3 pieces,
    // 0,5 is 1, 2,195 is 2,20.
    const QByteArray fa = outside::TracciatoDocumentoTesto({a, mezzo, libera});
    EXPECT_EQ(fa, "B       A1             8001234567890" + QByteArray(21, ' ') + "000003   00001235\r\n" +
                      "B       " + QByteArray(49, ' ') + "000001   00000220\r\n");
    // A record is 8 characters for the B, 15 for the code, 13 for the EAN, 21 blanks, 6 for the
    // quantity, 3 blanks and 8 for the price in cents, then CR LF. Two records, because libera has
    // no article.
    EXPECT_EQ(fa.size(), 2 * (74 + 2));
    EXPECT_EQ(outside::FileDocumentoTesto(42), QStringLiteral("C:\\FA000042.DOC"));

    // The amount is quantity times VAT-inclusive price in cents: 2.5 x 1.22 = 3.05 gives 305,
    // followed by the 20 that ends both lines. For mezzo the price is 0 and the amount stays
    // blank.
    const QByteArray movtot = outside::TracciatoMovtot(QDate(2024, 3, 5), {a, mezzo, libera});
    EXPECT_EQ(movtot, QByteArray("240305PRD1         000        2.500         30520\r\n"
                                 "240305PRD2         000         .500            20\r\n"));
}

TEST(OrdiniFornitoreTest, AValueWiderThanItsFieldRefusesTheFileNamingTheField)
{
    // The code has 16 characters, one more than the 15 of the document text and twice the 8 given
    // to the reader below.
    RigaTracciato lungo = Riga("P", 1);
    lungo.codice = QStringLiteral("CODICE-DI-16-CAR");
    struct Case {
        const char *campo;
        std::function<void()> scrivi;
    };
    const Case cases[] = {
        {"Codice", [&] { outside::TracciatoDocumentoTesto({lungo}); }},
        {"Id_Cli", [] { outside::TracciatoOrdineSony(QStringLiteral("1234567"), 1, {}); }},
        {"Quantita", [] { outside::TracciatoOrdineSony(QStringLiteral("A"), 1, {Riga("P", 123456)}); }},
        {"NumDoc",
         [] {
             outside::TracciatoOrdineRamu(QStringLiteral("A"), QDate(2024, 1, 1), 123456, {Riga("P", 1)});
         }},
        {"NumDoc",
         [] { outside::FileOrdineLettore(QStringLiteral("/p/"), QStringLiteral("f@x.it"), 123456789, 1); }},
        {"Prodotto", [] { outside::TracciatoMovtot(QDate(2024, 1, 1), {Riga("PRODOTTO-DI-14", 1)}); }},
        // Codes were cut to their field: another article's code, or another reader's.
        {"Prodotto", [] { outside::TracciatoOrdineSony(QStringLiteral("A"), 1, {Riga("123456789012", 1)}); }},
        {"Codice",
         [&] {
             outside::TracciatoOrdineLettore(outside::Penna{QStringLiteral("Altro"), 8, 4}, {lungo});
         }},
        {"Quantita",
         [] { outside::TracciatoOrdineRamu(QStringLiteral("A"), QDate(2024, 1, 1), 1, {Riga("P", 1e300)}); }},
    };
    // Only CampoTroppoLungo is caught, so another exception fails the test as well, and the field
    // name shows that the refusal came from the intended value.
    for (const Case &k : cases) {
        try {
            k.scrivi();
            ADD_FAILURE() << k.campo << " accepted";
        } catch (const outside::CampoTroppoLungo &e) {
            EXPECT_EQ(e.Campo(), QString::fromLatin1(k.campo));
        }
    }
}

} // namespace
