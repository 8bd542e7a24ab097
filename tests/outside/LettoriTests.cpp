// The readers of supplier files, without a database: METEL lines cut by their columns, numbers
// as the writers of these files write them, and the EAN sibling of a group table.

#include "outside/Aggiornamento.h"
#include "outside/LettoreMetel.h"
#include "outside/Valori.h"
#include "platform/db/Error.h"
#include "support/ValoriLimite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Compares what the readers return with values worked out by hand. METEL lines are built here from
// (column, text) pairs, with columns counted from 1 and gaps filled with spaces, and go straight
// to LettoreMetel::Taglia with a version and the line number to report. One test writes a whole
// file instead and takes its rows through Avanti. The last two give plain texts to LeggiNumero and
// FileEanGruppo. Prices come back as whole ten-thousandths, so 12.34 is 123400.
QString Colonne(std::initializer_list<std::pair<int, const char *>> campi)
{
    QString linea;
    for (const auto &[colonna, testo] : campi) {
        if (linea.size() < colonna - 1) linea.append(QString(colonna - 1 - linea.size(), QLatin1Char(' ')));
        linea.replace(colonna - 1, int(qstrlen(testo)), QString::fromLatin1(testo));
    }
    return linea;
}

TEST(LettoreMetel, CutsVersion2LinesByTheirColumns)
{
    struct Caso {
        const char *nome;
        QString linea;
        // The line starts with three characters for the maker, which are not part of the code:
        // ABBCODE1 gives CODE1.
        const char *codice;
        // Thirteen zeros stand for no EAN and come back empty.
        const char *ean;
        int quantita;
        // Eleven digits with two decimals implied, divided by the divisor: 00000012345 is 123.45,
        // and with 00010 it becomes 12.345, held as 123450. Four decimals are kept, so the
        // division does not lose the last digit here.
        std::int64_t acquisto;
        std::int64_t pubblico;
    } const casi[] = {
        {"plain",
         Colonne({{1, "ABBCODE1  "},
                  {20, "8001234567893"},
                  {86, "00012"},
                  {98, "00000001234"},
                  {109, "00000002000"}}),
         "CODE1", "8001234567893", 12, 123400, 200000},
        {"no EAN, divisor 10",
         Colonne({{1, "ABBCODE2"},
                  {20, "0000000000000"},
                  {98, "00000012345"},
                  {109, "00000000001"},
                  {121, "00010"}}),
         "CODE2", "", 0, 123450, 10},
        {"no divisor and no quantity",
         Colonne({{1, "ABBX"}, {86, "     "}, {98, "00000000050"}, {109, "00000000100"}, {121, "     "}}),
         "X", "", 0, 5000, 10000},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const outside::RigaMetel r = outside::LettoreMetel::Taglia(c.linea, 2, 2);
        EXPECT_EQ(r.codice, QLatin1String(c.codice));
        EXPECT_EQ(r.ean, QLatin1String(c.ean));
        EXPECT_EQ(r.quantita, c.quantita);
        EXPECT_EQ(r.acquisto, c.acquisto);
        EXPECT_EQ(r.pubblico, c.pubblico);
    }
    // A line that ends before its prices, prices of letters, a price below 0 name the field and
    // the line.
    for (const QString &linea :
         {Colonne({{1, "ABBCODE3"}}), Colonne({{1, "ABB"}, {98, "0000000x000"}, {109, "00000000100"}}),
          Colonne({{1, "ABB"}, {98, "-0000001000"}, {109, "00000000100"}})}) {
        // The three lines fail in the purchase price, and where a public price is given it is a
        // good one, so the same field is named each time. The 9 passed in is just the number that
        // the message must repeat.
        try {
            outside::LettoreMetel::Taglia(linea, 2, 9);
            ADD_FAILURE() << linea.toStdString();
        } catch (const db::Error &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral(
                    "Valore non valido nel campo Prezzo Rivenditore alla riga 9. Operazione interrotta."));
        }
    }
}

// The pack quantity and the price divisor are whole numbers read strictly: blank is none (a
// quantity of 0, a divisor of 1); anything else that is no whole number, or is negative, refuses
// the line naming its field, where a 0 read for it would store a pack or a price of 0.
TEST(LettoreMetel, QuantityAndDivisorAreWholeNumbersReadStrictly)
{
    const struct {
        const char *campo;
        int colonna;
    } campi[] = {{"Quantità", 86}, {"Divisore", 121}};
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        // Both fields are five characters wide, and a longer text would push the columns after it
        // out of place.
        if (v.testo.size() > 5) continue;
        for (const auto &campo : campi) {
            SCOPED_TRACE(v.testo.toStdString() + " " + campo.campo);
            QString linea = Colonne({{1, "ABBX"}, {98, "00000000050"}, {109, "00000000100"}, {121, "     "}});
            // Padding to exactly five characters keeps the line's length, so the prices and the
            // divisor stay at their columns.
            linea.replace(campo.colonna - 1, 5, v.testo.leftJustified(5));
            // A divisor of 0 divides by nothing.
            const bool letto = v.vuoto || (v.intero && *v.intero >= (campo.colonna == 121 ? 1 : 0));
            try {
                const outside::RigaMetel r = outside::LettoreMetel::Taglia(linea, 2, 4);
                EXPECT_TRUE(letto);
                // A blank counts as 0 here; for the divisor, the max below then turns it into 1.
                const int n = v.vuoto ? 0 : int(*v.intero);
                if (campo.colonna == 86) {
                    EXPECT_EQ(r.quantita, n);
                } else {
                    // The public price is 1.00, or 10000, divided and rounded to the nearest unit:
                    // a divisor of 3 gives 3333 and one of 7 gives 1429.
                    EXPECT_EQ(r.pubblico, std::llround(10000.0 / std::max(n, 1)));
                }
            } catch (const db::Error &e) {
                // An error is right just for the texts that must not read, so a good value that is
                // refused fails here.
                EXPECT_FALSE(letto);
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Valore non valido nel campo %1 alla riga 4. Operazione interrotta.")
                              .arg(QString::fromUtf8(campo.campo)));
            }
        }
    }
    // The divisor that set the public price to 0 without a word, and the one once read as 1.
    for (const char *divisore : {"-0001", "00000", "0    "}) {
        QString linea = Colonne({{1, "ABBX"}, {98, "00000000050"}, {109, "00000000100"}, {121, divisore}});
        EXPECT_THROW(outside::LettoreMetel::Taglia(linea, 2, 4), db::Error) << divisore;
    }
    // A negative public price.
    const QString negativo =
        Colonne({{1, "ABBX"}, {98, "00000000050"}, {109, "-0000000100"}, {121, "     "}});
    EXPECT_THROW(outside::LettoreMetel::Taglia(negativo, 2, 4), db::Error);
}

TEST(LettoreMetel, ReadsLinesOfAnyEndingAndSkipsBlankOnes)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("l.txt"));
    // Version 1 splits the price: nine whole digits from column 105 and one decimal digit at 114,
    // so 000000012 and 5 make 12.5. The byte e8 is the Latin-1 "è", which must come back as that
    // letter.
    const QByteArray riga1 =
        Colonne({{1, "CODE1"}, {30, "Presa \xe8"}, {105, "000000012"}, {114, "5"}}).toLatin1();
    const QByteArray riga2 = Colonne({{1, "CODE2"}, {105, "000000001"}, {114, "0"}}).toLatin1();
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes both line endings, trailing spaces and two blank lines, one between the rows and one
    // at the end.
    file.write(Colonne({{1, "TESTATA"}, {17, "AB"}}).toLatin1() + "\r\n" + riga1 + "\n\r\n" + riga2 +
               "   \r\n\n");
    // Closing writes the buffered bytes out before the reader opens the same path.
    file.close();
    outside::LettoreMetel lettore(percorso, 1);
    // The header is available before the first Avanti, which then starts with the first row.
    EXPECT_TRUE(lettore.TestataValida());
    EXPECT_EQ(lettore.Identificativo(), QStringLiteral("AB"));
    outside::RigaMetel r;
    ASSERT_TRUE(lettore.Avanti(r));
    EXPECT_EQ(r.descrizione, QString::fromUtf8("Presa è"));
    EXPECT_EQ(r.acquisto, 125000);
    // Version 1 has a single price, so purchase and public are equal.
    EXPECT_EQ(r.pubblico, 125000);
    ASSERT_TRUE(lettore.Avanti(r));
    EXPECT_EQ(r.codice, QStringLiteral("CODE2"));
    // Blank lines are skipped but still counted: the header is 1, CODE1 is 2, the blank is 3 and
    // CODE2 is 4. Error messages can thus point at the real line of the file.
    EXPECT_EQ(lettore.Linea(), 4);
    EXPECT_FALSE(lettore.Avanti(r));
}

TEST(Valori, NumbersAsTheFilesWriteThem)
{
    struct Caso {
        const char *testo;
        bool letto;
        // Comma and dot are both taken as the decimal sign, but not together, so 1.234,5 is
        // refused. The limit is that of ten-thousandths in 64 bits: 922337203685477 x 10000 still
        // fits, 922337203685478 x 10000 does not.
        double valore;
    } const casi[] = {{"12,5", true, 12.5},
                      {" 12.50 ", true, 12.5},
                      {"-3", true, -3},
                      {"1.234,5", false, 0},
                      {"", false, 0},
                      {",", false, 0},
                      {"1e999", false, 0},
                      {"abc", false, 0},
                      // What an amount holds, and beyond.
                      {"922337203685477", true, 922337203685477.0},
                      {"-922337203685477,0", true, -922337203685477.0},
                      {"922337203685478", false, 0},
                      {"1e308", false, 0},
                      {"-0", true, 0},
                      {"nan", false, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        double valore = 0;
        EXPECT_EQ(outside::LeggiNumero(QString::fromLatin1(c.testo), valore), c.letto);
        // For a refused text the number is left unchecked; the returned flag is what counts.
        if (c.letto) {
            EXPECT_DOUBLE_EQ(valore, c.valore);
        }
    }
}

TEST(Valori, EanSiblingOfAGroupTableByFileNameOnly)
{
    // "Art" becomes "Ean" in the file's name, while the folder Articoli, which also holds "Art",
    // stays as it is.
    EXPECT_EQ(outside::FileEanGruppo(QStringLiteral("/home/arturo/Articoli/DocArt12.db")),
              QStringLiteral("/home/arturo/Articoli/DocEan12.db"));
    // The match ignores case but "Ean" is written in its own, and a backslash ends the folder part
    // as well.
    EXPECT_EQ(outside::FileEanGruppo(QStringLiteral("C:\\Art\\ARTICOLI.DB")),
              QStringLiteral("C:\\Art\\EanICOLI.DB"));
    EXPECT_EQ(outside::FileEanGruppo(QStringLiteral("docart.db")), QStringLiteral("docEan.db"));
}

} // namespace
