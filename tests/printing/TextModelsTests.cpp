/*
 * Checks the bytes that the text models 2, 3 and 4 and the receipt produce, with no printer or
 * database involved. A DocumentoTesto is built in memory, a Stream function turns it into bytes,
 * and Lines cuts these into printed lines that the assertions address by index. Paper forms need
 * fixed positions, so many checks count from an anchor such as the CONAI or the SEGUE line; a line
 * added to a model moves everything after it. Each test builds its own document and changes it
 * freely, so the tests share no state.
 */
#include "printing/TextModels.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

using printing::DocumentoTesto;

namespace {

// The printed lines of a stream: split at LF CR, control codes kept.
QStringList Lines(const QByteArray &bytes)
{
    // Latin-1 maps every byte to one character, so column counts hold and control codes can be
    // compared as characters.
    return QString::fromLatin1(bytes).split(QStringLiteral("\n\r"));
}

// The line amount is passed in and not calculated, so the caller keeps it consistent with quantity
// and price. The IC values are the IE ones times 1.22: a price of 10 gives 12.20.
QVariantHash Riga(const QString &interno, double colli, double confezione, double prezzo, double importo)
{
    // The explicit QString turns the concatenation into a plain string, which a QVariant can hold
    // even when Qt's string builder is enabled.
    return {{"Interno", interno},
            {"Descrizione", QString(QStringLiteral("Articolo ") + interno)},
            {"DescrizioneEstesa", QString(QStringLiteral("Articolo ") + interno)},
            {"Um", QStringLiteral("PZ")},
            {"Colli", colli},
            {"Confezione", confezione},
            {"UnitarioIE", prezzo},
            {"UnitarioIC", prezzo * 1.22},
            {"ImportoIE", importo},
            {"ImportoIC", importo * 1.22},
            {"TotaleQuantita", colli * confezione},
            {"CIva", QStringLiteral("22")},
            {"Ean", QStringLiteral("8001234567890")}};
}

// Builds a document with the given number of lines and VAT rows; either may be 0, and several
// tests then add lines of their own. The header totals stay 100, 22 and 122 whatever the rows add
// up to.
DocumentoTesto Documento(int righe, int righeIva = 1)
{
    DocumentoTesto d;
    d.testata = {{"Numero", 12},
                 {"Serie", QStringLiteral("A")},
                 {"Data", QDate(2026, 12, 14)},
                 {"Divisa", QStringLiteral("EUR")},
                 {"Tipo", QStringLiteral("Fattura")},
                 {"Documento", QStringLiteral("fa")},
                 {"Imponibile", 100.0},
                 {"Imposta", 22.0},
                 {"Totale", 122.0},
                 {"Colli", 3},
                 {"Vettore", 0},
                 {"Note", QStringLiteral("Nota finale")}};
    for (int i = 1; i <= righe; ++i)
        d.righe << Riga(QString::number(i), 1, 1, 10, 10);
    // The amounts grow with the row, so rows can be told apart: the third has 300 taxable and 66
    // tax.
    for (int i = 1; i <= righeIva; ++i)
        d.iva << QVariantHash{{"Cod_Iva", i},
                              {"Imponibile", 100.0 * i},
                              {"ImponibileNetto", 100.0 * i},
                              {"Iva", 22},
                              {"Imposta", 22.0 * i},
                              {"Descrizione", QStringLiteral("Iva 22")},
                              {"IdIva", QStringLiteral("22")}};
    d.intestatario = QStringLiteral("Rossi Mario");
    d.ditta = {{"User_Name", QStringLiteral("Ditta Srl")}};
    return d;
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
int Count(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

} // namespace

TEST(TextModels, FieldNotationPadsButNeverCutsAndDiscountsJoinWithPlus)
{
    using namespace printing::testo;
    EXPECT_EQ(Sinistra(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(Destra(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    // A text longer than its field comes back whole and shifts what follows, rather than losing
    // characters.
    EXPECT_EQ(Sinistra(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    // Rounded to two decimals, with points between the thousands and a decimal comma.
    EXPECT_EQ(Importo(1234567.891), QStringLiteral("1.234.567,89"));
    // A zero discount disappears together with its plus sign, wherever it stands: {0, 5} gives 5%.
    // The sign is repeated after each discount, and nothing but zeros gives an empty text.
    const struct {
        QList<double> sconti;
        const char *segno, *testo;
    } cases[] = {{{10, 5}, "%", "10%+5%"},
                 {{10, 0}, "%", "10%"},
                 {{0, 5}, "%", "5%"},
                 {{10, 5, 0, 0}, "", "10+5"},
                 {{0, 0}, "%", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(Sconti(c.sconti, QString::fromLatin1(c.segno)), QString::fromLatin1(c.testo)) << c.testo;
}

TEST(TextModels, Model2FillsThirtyBodyLinesAndContinuesOnTheThirtyFirst)
{
    // 30 lines exactly fill the body of a page and 31 are the first to need a second one, so the
    // pair fixes the limit from both sides.
    for (int righe : {30, 31}) {
        const QByteArray bytes = printing::StreamModello2(Documento(righe));
        ASSERT_TRUE(bytes.startsWith("\x1B"
                                     "M"));
        ASSERT_TRUE(bytes.endsWith("\x0C\x1B@"));
        const QStringList lines = Lines(bytes);
        EXPECT_EQ(Count(lines, QStringLiteral("**SEGUE**")), righe == 31 ? 1 : 0);
        // indexOf with an expression matches whole strings, which is why the pattern needs .* at
        // both ends.
        const qsizetype conai = lines.indexOf(QRegularExpression(QStringLiteral(".*Contributo CONAI.*")));
        // Stops here when the line is missing, because at() below must not get an index counted
        // from -1.
        ASSERT_GE(conai, 0);
        // 30 lines: the CONAI line follows at once; 31: one line on page 2, then 29 fill lines.
        const qsizetype fill = righe == 30 ? 0 : 29;
        EXPECT_TRUE(lines.at(conai + fill + 1).trimmed().startsWith(QStringLiteral("100,00"))) << righe;
        const QString header = lines.at(righe == 30 ? 12 : 12);
        EXPECT_TRUE(header.endsWith(QStringLiteral("14/12/2026      1"))) << header.toStdString();
        if (righe == 31) {
            const qsizetype segue = lines.indexOf(QRegularExpression(QStringLiteral(".*SEGUE.*")));
            EXPECT_EQ(lines.at(segue), QString(88, QLatin1Char(' ')) + QStringLiteral("**SEGUE**"));
            EXPECT_TRUE(lines.at(segue + 1).startsWith(QLatin1Char('\x0C'))); // form feed, then the header
            EXPECT_TRUE(lines.at(segue + 13).endsWith(QLatin1String("2")));
        }
    }
}

TEST(TextModels, Model2PrintsEveryVatRowAndFillsUpToFive)
{
    // Two rows stay below the five reserved lines, six go beyond them.
    for (int righeIva : {2, 6}) {
        const QStringList lines = Lines(printing::StreamModello2(Documento(1, righeIva)));
        const qsizetype conai = lines.indexOf(QRegularExpression(QStringLiteral(".*Contributo CONAI.*")));
        // The single body line leaves 29 fill lines after the CONAI line, so the VAT rows start 30
        // lines further on.
        const qsizetype totali = conai + 30;
        // The taxable amount ends at column 77: 71 blanks and six characters, as in 100,00. The
        // rate follows, then the tax right-aligned in 12 columns.
        for (int i = 1; i <= righeIva; ++i)
            EXPECT_EQ(lines.at(totali + i - 1), QString(71, QLatin1Char(' ')).left(77 - 6) +
                                                    printing::testo::Importo(100.0 * i).rightJustified(6) +
                                                    QStringLiteral("    22%") +
                                                    printing::testo::Importo(22.0 * i).rightJustified(12));
        // Two rows leave three empty lines. With six the difference is -1, and qMax makes it none.
        const int vuote = qMax(0, 5 - righeIva);
        for (int i = 0; i < vuote; ++i)
            EXPECT_TRUE(lines.at(totali + righeIva + i).isEmpty());
        // The line after the block ends with the tax in the header, 22,00; the rows of the first
        // case would add up to 66.
        EXPECT_TRUE(lines.at(totali + righeIva + vuote).endsWith(QStringLiteral("22,00")));
    }
}

// The carrier's name is filled in from the start, but it appears only once the code in Vettore is
// not 0; the date and time print either way.
TEST(TextModels, Model2FooterNamesTheCarrierOnlyWhenThereIsOne)
{
    DocumentoTesto d = Documento(1);
    d.testata[QStringLiteral("InizioTrasporto")] = QDate(2026, 12, 14);
    d.testata[QStringLiteral("OraTrasporto")] = QStringLiteral("10:30");
    d.nomeVettore = QStringLiteral("Trasporti Bianchi");
    QStringList lines = Lines(printing::StreamModello2(d));
    EXPECT_EQ(Count(lines, QStringLiteral("Trasporti Bianchi")), 0);
    EXPECT_EQ(Count(lines, QStringLiteral(" 14/12/2026   10:30     ")), 1);
    d.testata[QStringLiteral("Vettore")] = 5;
    lines = Lines(printing::StreamModello2(d));
    EXPECT_EQ(Count(lines, QStringLiteral(" 14/12/2026   10:30     Trasporti Bianchi")), 1);
}

TEST(TextModels, Model3ContinuesAfterTwentyEightLinesAndShowsFourDueDates)
{
    for (int righe : {28, 29}) {
        DocumentoTesto d = Documento(righe);
        // Six due dates are given and four have room: the fourth, 80,00, must show and the fifth
        // must not.
        for (int i = 1; i <= 6; ++i)
            d.scadenze << QVariantHash{{"Scadenza", QDate(2027, i, 10)}, {"Importo", 20.0 * i}};
        const QByteArray bytes = printing::StreamModello3(d);
        ASSERT_FALSE(bytes.contains('\x0C')); // pages follow from line counts
        const QStringList lines = Lines(bytes);
        EXPECT_EQ(Count(lines, QStringLiteral("**SEGUE**")), righe == 29 ? 1 : 0);
        const QString scadenze = lines.at(11);
        EXPECT_TRUE(scadenze.contains(QStringLiteral("10/04/2027   80,00;  ")));
        EXPECT_FALSE(scadenze.contains(QStringLiteral("10/05/2027")));
        // Number and series are printed together, followed by the page number.
        EXPECT_TRUE(scadenze.endsWith(QStringLiteral("12A     1")));
        if (righe == 29) {
            const qsizetype segue = lines.indexOf(QRegularExpression(QStringLiteral(".*SEGUE.*")));
            // 18 lines of header, 28 body lines and 12 more come before the continuation mark,
            // which puts it at index 58.
            EXPECT_EQ(segue, 18 + 28 + 12);
            EXPECT_TRUE(lines.at(segue + 25 + 12).endsWith(QStringLiteral("12A     2")));
        }
    }
}

TEST(TextModels, Model3ShowsCodesByTheModelAndOnlyTheTextOfAnEmptyQuantity)
{
    DocumentoTesto d = Documento(0);
    // The first line has 2 x 3 = 6 pieces at 1.50, which makes 9.00. The second has no packages
    // and prints just its code and description, without quantities, price or amount.
    d.righe << Riga(QStringLiteral("ART1"), 2, 3, 1.5, 9) << Riga(QStringLiteral("NOTA"), 0, 1, 0, 0);
    // Discounts 1 and 3 are set and 2 is absent; the gap leaves no trace in the printed 10%+5%.
    d.righe[0][QStringLiteral("Sc1")] = 10;
    d.righe[0][QStringLiteral("Sc3")] = 5;
    d.codiceEan = true;
    QStringList lines = Lines(printing::StreamModello3(d));
    const QString descrizione = QStringLiteral("Articolo ART1").leftJustified(50 + 9);
    EXPECT_EQ(lines.at(18),
              QStringLiteral(" 8001234567890   ") + descrizione +
                  QStringLiteral("       02        6,00   PZ          1,500     10%+5%          ") +
                  QStringLiteral("           9,00   22"));
    EXPECT_EQ(lines.at(19),
              QStringLiteral(" 8001234567890   ") + QStringLiteral("Articolo NOTA").leftJustified(50 + 9));
    // The same lines with the flag off show the Interno code in the column that held the Ean one.
    d.codiceEan = false;
    lines = Lines(printing::StreamModello3(d));
    EXPECT_TRUE(lines.at(18).startsWith(QStringLiteral(" ART1            Articolo ART1")));
}

TEST(TextModels, Model4PrintsNegativeQuantitiesTheExpenseLineAndTheTransportMark)
{
    DocumentoTesto d = Documento(0, 0);
    // -1 package of 2 pieces gives -2,00. The zero padding goes after the minus sign, so the
    // packages print as -01,00.
    d.righe << Riga(QStringLiteral("RESO"), -1, 2, 5, -10);
    d.descrizioneSpesa1 = QStringLiteral("Spese Trasporto");
    const struct {
        double spesa;
        const char *mezzo, *segno;
    } cases[] = {
        {0, "", ""}, {10, "Vettore", "                                        X"}, {0, "Mittente", " X"}};
    // One document serves all the cases, so both fields are set in every round and nothing is left
    // over from the one before.
    for (const auto &c : cases) {
        d.testata[QStringLiteral("Spesa1")] = c.spesa;
        d.testata[QStringLiteral("TrasportoMezzo")] = QString::fromLatin1(c.mezzo);
        const QByteArray bytes = printing::StreamModello4(d);
        ASSERT_TRUE(bytes.startsWith("\x0F"));
        const QStringList lines = Lines(bytes);
        EXPECT_TRUE(lines.at(18).contains(QStringLiteral("   -01,00    02,00    -2,00")))
            << lines.at(18).toStdString();
        // Without an expense its line is still there but empty, so the lines below keep their
        // place on the form.
        EXPECT_EQ(lines.at(19).isEmpty(), c.spesa == 0);
        if (c.spesa > 0) {
            EXPECT_TRUE(lines.at(19).contains(QStringLiteral("Spese Trasporto")));
        }
        // no VAT row: five empty lines and no totals before the transport causale line
        const qsizetype conai = lines.indexOf(QRegularExpression(QStringLiteral(".*CONAI.*")));
        // 18 header lines, one body line, the expense line and 13 more put CONAI at index 33.
        EXPECT_EQ(conai, 18 + 1 + 1 + 13);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(lines.at(conai + 2 + i).isEmpty()) << i;
        const QString trasporto = lines.at(conai + 2 + 5 + 3);
        // The mark for the carrier stands after 40 blanks, so 41 characters are just enough to
        // include it.
        EXPECT_EQ(trasporto.left(41).trimmed(), QString::fromLatin1(c.segno).trimmed());
    }
}

TEST(TextModels, ReceiptCentresTheCompanyAndPrintsQuantitiesAboveOne)
{
    // The cases fit (40 - length) / 2 with halves rounded to the even number: 31 letters give 4.5
    // and so 4 blanks, 29 give 5.5 and so 6. A name of 41 is too long to centre and starts at the
    // margin.
    const struct {
        int nameLength, blanks;
    } centring[] = {{41, 0}, {31, 4}, {29, 6}};
    for (const auto &c : centring) {
        DocumentoTesto d = Documento(0);
        d.ditta[QStringLiteral("User_Name")] = QString(c.nameLength, QLatin1Char('N'));
        const QStringList lines = Lines(printing::StreamScontrino(d, {}));
        EXPECT_EQ(lines.at(2), QString(c.blanks, QLatin1Char(' ')) + QString(c.nameLength, QLatin1Char('N')));
    }

    DocumentoTesto d = Documento(0);
    // 2.5 pieces at 4.00 make 10.00. The two IC prices are overwritten below because the helper
    // would have multiplied them by 1.22.
    QVariantHash lunga = Riga(QStringLiteral("A"), 1, 2.5, 4, 10);
    lunga[QStringLiteral("Descrizione")] = QStringLiteral("  descrizione lunga trentacinque car ");
    lunga[QStringLiteral("UnitarioIC")] = 4.0;
    lunga[QStringLiteral("ImportoIC")] = 10.0;
    QVariantHash corta = Riga(QStringLiteral("B"), 1, 1, 2, 2);
    corta[QStringLiteral("Descrizione")] = QStringLiteral("dieci car.");
    corta[QStringLiteral("ImportoIC")] = 2.44;
    d.righe << lunga << corta;
    d.iva << QVariantHash{
        {"Cod_Iva", 0}, {"Imponibile", 5.0}, {"ImponibileNetto", 5.0}, {"Descrizione", "Esente"}};
    const QByteArray bytes =
        printing::StreamScontrino(d, {false, true, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))});
    const QStringList lines = Lines(bytes);
    // A quantity other than one gets a line of its own, with two decimals for the quantity and
    // three for the price; the replacement writes the expected text with a decimal comma.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("      2.50 X 4,000").replace(QLatin1Char('.'), QLatin1Char(','))));
    // The description is trimmed, put in capitals and cut to 30 characters; the amount takes 10
    // more, which fills a line of 40. The short description below is padded to the same 30.
    EXPECT_TRUE(lines.contains(QStringLiteral("DESCRIZIONE LUNGA TRENTACINQUE     10,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DIECI CAR.") + QString(20, QLatin1Char(' ')) +
                               QStringLiteral("      2,44")));
    // The document code fa in capitals is joined to the number 12. Hours, minutes and seconds keep
    // their leading zeros.
    EXPECT_TRUE(lines.contains(QStringLiteral("14/12/2026 09:05:07        FA12")));
    EXPECT_EQ(Count(lines, QStringLiteral("Esente")), 0); // code 0 is left out of the summary
    // The VAT description may be printed in either case, but it must appear on one line in all.
    EXPECT_EQ(Count(lines, QStringLiteral("IVA 22")) + Count(lines, QStringLiteral("Iva 22")), 1);
    EXPECT_TRUE(bytes.endsWith(QByteArray(QByteArray("\x0A\x0D").repeated(8) + "\x1Bi")));
}
