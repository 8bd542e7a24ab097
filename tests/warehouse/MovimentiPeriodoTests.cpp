// The fixed-width lines of the period movements file.

#include "platform/db/Error.h"
#include "warehouse/MovimentiPeriodo.h"

#include "platform/io/FixedWidth.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using warehouse::ArticoloMovimentato;

// The widths add up to the full line: 3 + 20 for the company, 16 for the two dates, 40 for the
// address, 5 for the postcode, 30 for the city, 2 for the province, then 1 and 33 blanks, 150 in
// all.
TEST(MovimentiPeriodo, HeaderLineLaysOutCompanyPeriodAndDeposit)
{
    // The address comes with outer spaces, which must go before it is padded. The extreme dates
    // check that day, month and year keep their 2, 2 and 4 digits: year 1 is written 0001.
    const QString riga =
        warehouse::RigaTestata({QStringLiteral("Ferramenta Rossi di "), QDate(1, 1, 1), QDate(9999, 1, 1),
                                QStringLiteral(" Via Roma 1 "), QStringLiteral("53100"),
                                QStringLiteral("Siena"), QStringLiteral("SI")});
    EXPECT_EQ(riga, QStringLiteral("0GBFerramenta Rossi di 0101000101019999Via Roma 1") +
                        QString(30, QLatin1Char(' ')) + QStringLiteral("53100Siena") +
                        QString(25, QLatin1Char(' ')) + QStringLiteral("SI1     ") +
                        QString(28, QLatin1Char(' ')));
    EXPECT_EQ(riga.size(), 150);
}

TEST(MovimentiPeriodo, ArticleLineRoundsCentsAndKeepsTextsWhole)
{
    ArticoloMovimentato a;
    a.codice = QStringLiteral("A100");
    a.descrizione = QStringLiteral("Vite a testa svasata in acciaio inox A2 ");
    a.unita = QStringLiteral("PZ");
    a.fornitore = QStringLiteral("Verdi Srl");
    a.carico = 12.5;
    a.scarico = 3;
    // Amounts are written in cents without a decimal point: 1234.567 becomes 123457, and the 0.05
    // below becomes 005. Quantities are rounded to whole units, 12.5 up to 13.
    a.valore = 1234.567;
    a.listino = 0.05;
    a.aliquota = 22;
    const QString riga = warehouse::RigaArticolo(a);
    EXPECT_EQ(riga.size(), 150);
    EXPECT_EQ(riga.left(29), QStringLiteral("2A100  ") + QString(22, QLatin1Char(' ')));
    EXPECT_EQ(riga.mid(29, 40), QStringLiteral("Vite a testa svasata in acciaio inox A2 "));
    // The unit takes two positions, seven blanks follow and the supplier's name fills the
    // remaining 22, starting at position 78 counted from zero.
    EXPECT_EQ(riga.mid(69, 31), QStringLiteral("PZ       Verdi Srl             "));
    EXPECT_EQ(riga.mid(100, 30), QStringLiteral("      13     3  123457   00522"));
    EXPECT_EQ(riga.mid(130), QString(20, QLatin1Char(' ')));
}

TEST(MovimentiPeriodo, ANumberWiderThanItsFieldIsRefusedNamingArticleAndField)
{
    ArticoloMovimentato a;
    a.codice = QStringLiteral("A100");
    // The quantity field holds six digits, up to 999999, so this is the smallest whole number that
    // must be refused.
    a.scarico = 1000000;
    // A plain check for the exception would not reach its message, which has to tell the user
    // which article and which field to correct.
    try {
        warehouse::RigaArticolo(a);
        FAIL() << "a seven-digit quantity fits six positions";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Scarico"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("A100"))) << e.Message().toStdString();
    }
}

// A code exactly as wide as its field is written, an accented letter counted as its one byte; one
// character more refuses the line by its field and article or header. Names, addresses, cities,
// descriptions and the supplier's name are cut to their fields instead.
TEST(MovimentiPeriodo, ACodeWiderThanItsFieldIsRefusedNamingItsFieldAndATextIsCut)
{
    // Returns the refusal's message, or an empty text if the line was written. Other exceptions
    // pass through and fail the test.
    const auto rifiuto = [](const std::function<void()> &scrivi) {
        try {
            scrivi();
        } catch (const db::Error &e) {
            return e.Message();
        }
        return QString();
    };
    // A pointer to the member lets one loop fill and overfill any text field listed here with its
    // width and its name in the message.
    const struct {
        QString ArticoloMovimentato::*campo;
        int larghezza;
        const char *nome;
    } campi[] = {{&ArticoloMovimentato::unita, 2, "Unità di misura"}};
    for (const auto &c : campi) {
        ArticoloMovimentato a;
        a.codice = QStringLiteral("A100");
        // Two accented letters take four bytes in UTF-8 but two in the file, so measuring the
        // width in UTF-8 would wrongly refuse them.
        a.*c.campo = QStringLiteral("è").repeated(c.larghezza);
        EXPECT_EQ(rifiuto([&] { EXPECT_EQ(warehouse::RigaArticolo(a).size(), 150); }), QString()) << c.nome;
        a.*c.campo += u'x';
        EXPECT_EQ(
            rifiuto([&] { warehouse::RigaArticolo(a); }),
            QStringLiteral("Il valore %1 del campo %2 dell'articolo A100 supera la larghezza del tracciato: "
                           "il file non è stato scritto.")
                .arg(a.*c.campo, QString::fromUtf8(c.nome)))
            << c.nome;
    }
    ArticoloMovimentato a;
    // Six characters fill the code field exactly; the seventh, set below, refuses the line.
    a.codice = QStringLiteral("A10000");
    EXPECT_EQ(rifiuto([&] { warehouse::RigaArticolo(a); }), QString());
    a.codice = QStringLiteral("A100001");
    EXPECT_EQ(
        rifiuto([&] { warehouse::RigaArticolo(a); }),
        QStringLiteral("Il valore A100001 del campo Codice dell'articolo A100001 supera la larghezza del "
                       "tracciato: il file non è stato scritto."));
    EXPECT_EQ(rifiuto([] {
                  // The dates are left unset, yet the refusal names the postcode, whose six
                  // characters exceed its five positions.
                  warehouse::RigaTestata({{}, {}, {}, {}, QStringLiteral("101000"), {}, {}});
              }),
              QStringLiteral("Il valore 101000 del campo Cap dell'intestazione supera la larghezza del "
                             "tracciato: il file non è stato scritto."));

    // Eighty accented characters, more than the widest text field. Cutting by UTF-8 bytes would
    // keep only half of the expected letters.
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    const auto tagliato = [&](int larghezza) { return lungo.left(larghezza); };
    // Back to a code that fits; the previous one would refuse the line before any text could be
    // checked.
    a.codice = QStringLiteral("A100");
    a.descrizione = a.fornitore = lungo;
    const QString riga = warehouse::RigaArticolo(a);
    EXPECT_EQ(riga.size(), 150);
    EXPECT_EQ(riga.mid(29, 40), tagliato(40));
    EXPECT_EQ(riga.mid(78, 22), tagliato(22));
    // The offsets follow from the widths before them: address at 3 + 20 + 16 = 39, city at 39 + 40
    // + 5 = 84. The empty postcode still takes up its five positions.
    const QString testata =
        warehouse::RigaTestata({lungo, QDate(2026, 11, 1), QDate(2026, 11, 30), lungo, {}, lungo, {}});
    EXPECT_EQ(testata.size(), 150);
    EXPECT_EQ(testata.mid(3, 20), tagliato(20));
    EXPECT_EQ(testata.mid(39, 40), tagliato(40));
    EXPECT_EQ(testata.mid(84, 30), tagliato(30));
}

TEST(MovimentiPeriodo, FileIsWrittenWholeInTheWindowsCodePageOrNotAtAll)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("meseout.txt"));
    warehouse::TestataMovimenti testata;
    testata.azienda = QStringLiteral("Caffè Rossi");
    testata.inizio = QDate(2026, 11, 1);
    testata.fine = QDate(2026, 11, 30);
    ArticoloMovimentato a;
    a.codice = QStringLiteral("A100");
    a.descrizione = QStringLiteral("Perù");
    warehouse::ScriviFileMovimenti(percorso, testata, {a});
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A header and one article, each 150 characters plus a carriage return and a line feed; one
    // byte per character, accents included.
    EXPECT_EQ(bytes.size(), 2 * 152);
    EXPECT_EQ(bytes.mid(150, 2), QByteArray("\r\n"));
    EXPECT_EQ(bytes.mid(3, 11), QByteArray("Caff\xe8 Rossi"));
    EXPECT_EQ(bytes.mid(152 + 29, 4), QByteArray("Per\xf9"));
    // Closed before the next writes to the same path, since on Windows an open handle can keep a
    // file from being replaced.
    file.close();

    // A refused line leaves the file that was there; so does a folder that cannot be written.
    a.carico = 123456789;
    EXPECT_THROW(warehouse::ScriviFileMovimenti(percorso, testata, {a}), db::Error);
    EXPECT_EQ(QFileInfo(percorso).size(), 2 * 152);
    // Makes the article valid again, so that the missing folder is the only reason left to fail;
    // it is reported with a different exception type.
    a.carico = 0;
    EXPECT_THROW(
        warehouse::ScriviFileMovimenti(cartella.filePath(QStringLiteral("manca/meseout.txt")), testata, {a}),
        io::WriteError);
    // Neither failed attempt may leave a temporary file behind or create the missing folder.
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("meseout.txt")});
}

} // namespace
