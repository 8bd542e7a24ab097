// Receipt recall: the SWEDA and RCH receipt files read at their positions, the SWEDA command
// file byte for byte, the reference line.

#include "platform/db/Error.h"
#include "pos/RichiamaScontrino.h"
#include "support/ValoriLimite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A record with each text at its 1-based position, blanks elsewhere.
QString Record(std::initializer_list<std::pair<int, const char *>> campi, int lunghezza = 80)
{
    // Starting from blanks over the whole width means that a column no test fills reads as blank
    // instead of lying past the end of the line.
    QString riga(lunghezza, QLatin1Char(' '));
    for (const auto &[posizione, testo] : campi)
        riga.replace(posizione - 1, int(qstrlen(testo)), QString::fromLatin1(testo));
    return riga;
}

// Flattens the items into one string, "code|description|quantity|price|rate" joined by ";", so a
// whole reading is compared at once. No items give an empty string, which is what QString() stands
// for in the tables below.
QString Voci(const pos::LetturaScontrino &l)
{
    // QString::arg writes a number without trailing zeros, so a rate read from "22.00" shows as 22
    // and a price of 12.50 as 12.5.
    QStringList testi;
    for (const pos::VoceScontrino &v : l.voci)
        testi << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(v.codice, v.descrizione)
                     .arg(v.quantita)
                     .arg(v.venduto)
                     .arg(v.costo);
    return testi.join(QLatin1Char(';'));
}

// Columns 2 to 4 holding "000" mark an item. Records of another kind and empty lines are passed
// over, while an item that does not read sets the error.
TEST(RichiamaScontrino, SwedaItemsAtTheirPositions)
{
    // The price is in hundredths, so 1250 comes back as 12.5; the quantity 3 and the rate 22.00
    // are taken as they stand.
    const QString voce = Record({{2, "000"},
                                 {8, "8001234567897"},
                                 {25, "VITE ZINCATA"},
                                 {46, "      1250"},
                                 {60, "        3"},
                                 {70, "22.00"}});
    // Items and error are separate expectations: a bad record sets the error, yet the good items
    // read before it stay in the result.
    const struct {
        const char *caso;
        QStringList righe;
        QString voci;
        bool errore;
    } casi[] = {
        {"an item", {voce}, QStringLiteral("8001234567897|VITE ZINCATA|3|12.5|22"), false},
        {"other records skipped",
         {Record({{2, "001"}, {8, "TOTALE"}}), QString(), voce},
         QStringLiteral("8001234567897|VITE ZINCATA|3|12.5|22"),
         false},
        // Once read as 0: an item at no quantity or no price.
        {"a letter in the quantity",
         {voce, Record({{2, "000"}, {8, "A1"}, {46, "       500"}, {60, "       3a"}, {70, "10"}})},
         QStringLiteral("8001234567897|VITE ZINCATA|3|12.5|22"),
         true},
        {"a price that is no number",
         {Record({{2, "000"}, {8, "A1"}, {46, "   12,50"}, {60, "1"}, {70, "4"}})},
         QString(),
         true},
        {"blank quantity and price",
         {Record({{2, "000"}, {8, "A1"}, {70, "4"}})},
         QStringLiteral("A1||0|0|4"),
         false},
        {"a short line has no rate: the items before stay",
         {voce, QStringLiteral(" 000   A2")},
         QStringLiteral("8001234567897|VITE ZINCATA|3|12.5|22"),
         true},
        {"a rate that is no number", {Record({{2, "000"}, {8, "A1"}, {70, "22,0"}})}, QString(), true},
    };
    for (const auto &c : casi) {
        // Just the presence of an error is compared here; how its text begins is checked in the
        // next test.
        const pos::LetturaScontrino l = pos::LeggiSweda(c.righe);
        EXPECT_EQ(Voci(l), c.voci) << c.caso;
        EXPECT_EQ(!l.errore.isEmpty(), c.errore) << c.caso << " " << l.errore.toStdString();
    }
}

// Every number of a SWEDA item over the edge values, in a field as wide as its own: whole numbers
// for the price in hundredths and the quantity, a point for the VAT rate. What does not read is
// an error naming the line, and no item.
TEST(RichiamaScontrino, SwedaNumbersAreReadStrictlyOverTheEdgeValues)
{
    // The flag picks the expected reading: false for a whole number, true for one with a decimal
    // point. The position is 1-based, as in Record.
    const struct {
        const char *campo;
        int posizione, larghezza;
        bool decimale;
    } campi[] = {{"prezzo", 46, 10, false}, {"quantità", 60, 9, false}, {"aliquota", 70, 5, true}};
    for (const auto &campo : campi)
        for (const test::ValoreLimite &v : test::ValoriLimite()) {
            // A text wider than the field would push the following columns to the right, and the
            // failure would then belong to another field.
            if (v.testo.size() > campo.larghezza) continue;
            SCOPED_TRACE(std::string(campo.campo) + " " + v.testo.toStdString());
            // The other fields hold good values, so an error can come just from the field under
            // test.
            QString riga = Record({{2, "000"}, {8, "A1"}, {46, "       500"}, {60, "        3"}, {70, "22"}});
            // Padding to the full width wipes the old content: "7" in the price field leaves
            // nothing of the 500 that stood at its right end.
            riga.replace(campo.posizione - 1, campo.larghezza, v.testo.leftJustified(campo.larghezza));
            const pos::LetturaScontrino l = pos::LeggiSweda({riga});
            // An empty optional means the text must be refused.
            std::optional<double> atteso = campo.decimale ? v.punto : v.intero;
            // Blank price and quantity count as 0, as in the table of the test before; a blank
            // rate gets no such default.
            if (v.vuoto && !campo.decimale) atteso = 0;
            // A negative number is refused in all three fields, even where it is well formed.
            if (atteso && *atteso < 0) atteso.reset();
            if (!atteso) {
                EXPECT_TRUE(l.voci.isEmpty());
                EXPECT_TRUE(l.errore.startsWith(QStringLiteral("Riga 1: "))) << l.errore.toStdString();
                continue;
            }
            // Stops the test here when there is no item, since voci[0] is read just below.
            ASSERT_EQ(l.voci.size(), 1) << l.errore.toStdString();
            // The price is scaled back to hundredths to meet the raw text: 500 is read as 5.00 and
            // compared as 500. The comparison below allows for the rounding of that round trip.
            const double letto = campo.posizione == 46   ? l.voci[0].venduto * 100
                                 : campo.posizione == 60 ? l.voci[0].quantita
                                                         : l.voci[0].costo;
            EXPECT_DOUBLE_EQ(letto, *atteso);
        }
}

// An item takes two lines: the "31" line carries the code without its check digit, the next one
// the amount and the quantity. The unit price is the amount divided by the quantity, which is why
// a quantity of 0 is an error.
TEST(RichiamaScontrino, RchItemsWithTheirFiguresOnTheNextLine)
{
    // Amount 00010 and 00 is 10.00, quantity 0004 is 4, so the unit price is 2.5.
    const QString cifre = Record({{12, "00010"}, {17, "00"}, {19, "0004"}, {23, "00"}}, 30);
    // For 800123456789 the EAN-13 sum is 28 + 3 * 25 = 103, so the check digit is 7. After five
    // zeros the remaining 1234567 is an EAN-8 with sum 60 and check digit 0.
    const struct {
        const char *caso;
        QStringList righe;
        QString voci;
        bool errore;
    } casi[] = {
        {"EAN-13 check digit, 10.00 for 4",
         {QStringLiteral("01 header"), Record({{1, "31"}, {5, "800123456789"}}, 20), cifre},
         QStringLiteral("8001234567897|VARIE|4|2.5|22"),
         false},
        {"five zeros: EAN-8",
         {Record({{1, "31"}, {5, "000001234567"}}, 20), cifre},
         QStringLiteral("12345670|VARIE|4|2.5|22"),
         false},
        {"the figures line is read whatever its kind",
         {Record({{1, "31"}, {5, "800123456789"}}, 20),
          Record({{1, "31"}, {12, "00003"}, {17, "50"}, {19, "0001"}, {23, "00"}}, 30)},
         QStringLiteral("8001234567897|VARIE|1|3.5|22"),
         false},
        {"a letter in the amount",
         {Record({{1, "31"}, {5, "800123456789"}}, 20),
          Record({{12, "000A0"}, {17, "00"}, {19, "0001"}, {23, "00"}}, 30)},
         QString(),
         true},
        {"a quantity of 0",
         {Record({{1, "31"}, {5, "800123456789"}}, 20),
          Record({{12, "00010"}, {17, "00"}, {19, "0000"}, {23, "00"}}, 30)},
         QString(),
         true},
        {"a short figures line",
         {Record({{1, "31"}, {5, "800123456789"}}, 20), QStringLiteral("12345")},
         QString(),
         true},
        {"an item as the last line: the items before stay",
         {Record({{1, "31"}, {5, "800123456789"}}, 20), cifre, Record({{1, "31"}, {5, "800123456780"}}, 20)},
         QStringLiteral("8001234567897|VARIE|4|2.5|22"),
         true},
    };
    for (const auto &c : casi) {
        // These lines carry neither rate nor description: the rate is the 22 passed in, and the
        // description comes back as VARIE.
        const pos::LetturaScontrino l = pos::LeggiRch(c.righe, 22);
        EXPECT_EQ(Voci(l), c.voci) << c.caso;
        EXPECT_EQ(!l.errore.isEmpty(), c.errore) << c.caso << " " << l.errore.toStdString();
    }
}

TEST(RichiamaScontrino, CommandFileAndReferenceLine)
{
    // The date is written as day, month and two-digit year, so 5 March 2026 becomes 050326.
    EXPECT_EQ(pos::ComandoSweda(123, 2, QDate(2026, 3, 5)),
              QByteArray("\\brainpos\\run\\getsct /s123 /t2 /d050326 /bdata.dc\r\n"));
    // Only digits reach the file.
    EXPECT_EQ(pos::ComandoSweda(-5, 1, QDate(2026, 12, 31)),
              QByteArray("\\brainpos\\run\\getsct /s0 /t1 /d311226 /bdata.dc\r\n"));
    // The SWEDA line quotes the receipt number; the RCH one, given number 0, has blanks in its
    // place.
    EXPECT_EQ(
        pos::RiferimentoScontrino(pos::kModelloSweda, QStringLiteral("123"), QStringLiteral("05/03/2026")),
        QStringLiteral("Rif.scontr.fisc.nr.123 del 05/03/2026"));
    EXPECT_EQ(pos::RiferimentoScontrino(pos::kModelloRch, QStringLiteral("0"), QStringLiteral("05/03/2026")),
              QStringLiteral("Rif.scontr.fisc.nr.      del 05/03/2026"));
}

TEST(RichiamaScontrino, ReceiptFileInTheWindowsCodePage)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("scontrino.txt"));
    // The missing file is tried first, because the same path is created further down.
    try {
        pos::LeggiFileScontrino(percorso);
        FAIL() << "a missing file must be refused";
    } catch (const db::Error &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("File ") + percorso + QStringLiteral(" non trovato."));
    }
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In Windows-1252 the single byte C8 is È; alone before a line end it would not be valid
    // UTF-8, so reading the file as UTF-8 would lose the letter.
    file.write("prima\r\nPERCH\xC8\r\n");
    // Closing flushes the buffered bytes to disk before the reader opens the file.
    file.close();
    // The line end after the last text does not produce a third, empty line.
    EXPECT_EQ(pos::LeggiFileScontrino(percorso),
              (QStringList{QStringLiteral("prima"), QStringLiteral("PERCHÈ")}));
}

} // namespace
