// The article files of the till and scale drivers, compared byte for byte with records put
// together by hand from the drivers' layouts.

#include "platform/db/Error.h"
#include "pos/FileArticoli.h"

#include <gtest/gtest.h>

using namespace pos;

namespace {

// Three queue rows: an insert of a 13-digit EAN without promotion, a change of a weight code in
// promotion table 3 (3 for 2), and the cancellation of a short code with leading zeros.
QList<RigaVariazione> Variazioni()
{
    // The code ends with a space that the writers must trim, and the description holds a comma,
    // which is a separator in some formats. The receipt text is left empty, so the description is
    // used in its place. The two departments differ, to show which one a record takes.
    RigaVariazione pasta;
    pasta.codice = QStringLiteral("8001234567890 ");
    pasta.descrizione = QStringLiteral("PASTA, CORTA 500G");
    pasta.prezzo = 1.5;
    pasta.azione = QStringLiteral("I");
    pasta.iva = 10;
    pasta.reparto = QStringLiteral("2");
    pasta.repartoCassa = QStringLiteral("3");
    pasta.idArt = QStringLiteral("A1");

    // Sold by weight ("S") and in promotion, this row exercises the weight-code and promotion
    // fields. Its receipt text is shorter than the description and is the one expected in the
    // records.
    RigaVariazione crudo;
    crudo.codice = QStringLiteral("2012345000007");
    crudo.descrizione = QStringLiteral("PROSCIUTTO CRUDO");
    crudo.scontrino = QStringLiteral("PROSCIUTTO");
    crudo.prezzo = 22.9;
    crudo.azione = QStringLiteral("V");
    crudo.tabella = 3;
    crudo.nxm = 3;
    crudo.iva = 4;
    crudo.reparto = QStringLiteral("1");
    crudo.repartoCassa = QStringLiteral("1");
    crudo.peso = QStringLiteral("S");

    // The two leading zeros show whether a writer keeps or drops them, and the two-digit
    // department fills its field.
    RigaVariazione birra;
    birra.codice = QStringLiteral("00123456");
    birra.descrizione = QStringLiteral("BIRRA CHIARA");
    birra.scontrino = QStringLiteral("BIRRA");
    birra.prezzo = 0.99;
    birra.azione = QStringLiteral("C");
    birra.iva = 22;
    birra.reparto = QStringLiteral("12");
    birra.repartoCassa = QStringLiteral("12");
    return {pasta, crudo, birra};
}

// The last row is terminated too. Splitting a file on the line feed therefore gives one empty
// element more than its records, and each record keeps its carriage return at the end.
QByteArray Crlf(std::initializer_list<QByteArray> righe)
{
    QByteArray testo;
    for (const QByteArray &riga : righe)
        testo += riga + "\r\n";
    return testo;
}

QByteArray Rip(char c, int n)
{
    return QByteArray(n, c);
}

OpzioniFile Codice()
{
    OpzioniFile o;
    o.soloCodice = true;
    return o;
}

} // namespace

TEST(FileCasse, MonitorXtLoadsArticlesPromotionsAndCancellations)
{
    // Prices are in cents over eight digits, so 1.5 becomes 00000150. The text is cut to ten
    // characters and its comma turned into a dot, as commas separate the fields. The department is
    // the till's, 3 and not 2. The weight code goes out with its last digit set to 0, the
    // promotion 3 for 2 as X03,Y02, and the cancelled article gets K1 on its main record.
    const QByteArray atteso = Crlf({
        "DISP,:- LOAD -;",
        "LOAD,@B,N1,C8001234567890,:PASTA. COR,P00000150,R03;",
        "LOAD,@E,N1,C8001234567890,K1;",
        "LOAD,@B,N1,C2012345000000,:PROSCIUTTO,P00002290,R01;",
        "LOAD,@E,N1,M1,X03,Y02,P003,C2012345000000;",
        "LOAD,@B,N1,C0000000123456,:BIRRA     ,P00000099,R12,K1;",
        "CLEA;",
    });
    EXPECT_EQ(FileMonitorXT(Variazioni(), {}), atteso);

    // With soloCodice the article code takes the place of the description, in a field of 14
    // characters instead of 10.
    const QByteArray codice = FileMonitorXT(Variazioni().mid(0, 1), Codice());
    EXPECT_TRUE(codice.contains("LOAD,@B,N1,C8001234567890,:8001234567890 ,P00000150,R03;\r\n"))
        << codice.constData();
}

TEST(FileCasse, RecordsOfTheOtherTills)
{
    const auto righe = Variazioni();
    // The writers share one signature, so a table can drive them. The field riga is the index of
    // the row in Variazioni() whose record is compared: 0 pasta, 1 ham, 2 beer.
    struct Caso {
        const char *nome;
        QByteArray (*scrivi)(const QList<RigaVariazione> &, const OpzioniFile &);
        OpzioniFile opzioni;
        int riga;
        QByteArray atteso;
    };
    // With this option BrainPos keeps the leading zeros of a short code: 00123456 instead of
    // 123456, aligned to the right in the same 13 characters.
    OpzioniFile penna;
    penna.pennaImporta = true;
    const QByteArray coda = ".00!99999999900!0!0!0!0!0!3!2!3!2!1!1!1!1!1!2!" + Rip(' ', 16) +
                            "!0!0!0!0!0!0!0!0!0!0!0!0!0!0!1!PEZ.!0002!" + Rip(' ', 12) + "0000!" +
                            Rip(' ', 40) + "!" + Rip(' ', 16) + "!626525!090202";
    const Caso casi[] = {
        {"BrainPos",
         FileSwedaBrainPos,
         {},
         1,
         "\"2012345000007\",\"PROSCIUTTO    \",00002290,03,00,7,01, 000000000, 0000000"},
        {"BrainPos senza zeri",
         FileSwedaBrainPos,
         {},
         2,
         "\"       123456\",\"BIRRA         \",00000099,00,00,7,12, 000000000, 0000000"},
        {"BrainPos con la penna", FileSwedaBrainPos, penna, 2,
         "\"     00123456\",\"BIRRA         \",00000099,00,00,7,12, 000000000, 0000000"},
        {"Pos50", FileSwedaPos50, {}, 0, "I!   8001234567890!1!PASTA, CORTA 500G   !000000150!10" + coda},
        {"S-2000",
         FileRch2000,
         {},
         0,
         "11800123456789PASTA, CORTA 500G   000001500303"
         "0000"},
        {"S-2000 codice", FileRch2000, Codice(), 0,
         "118001234567898001234567890 000001500303"
         "0000"},
        {"Globe", FileRchGlobe, {}, 2, ">>/?P/(110000000123456BIRRA               000000991212)"},
        {"Server",
         FileRchServer,
         {},
         1,
         "0000201234500000"
         "01"
         "PROSCIUTTO          " +
             Rip('0', 28) + "8" + Rip('0', 43) + "000002290" + Rip('0', 72) + "01" + Rip('0', 18) + "01" +
             Rip('0', 13)},
        {"Mistral",
         FileFasyMistral,
         {},
         0,
         "54800123456789 PASTA, CORTA 500G    " + Rip(' ', 9) + "1.50      2  9 "},
    };
    for (const Caso &caso : casi) {
        const QList<QByteArray> linee = caso.scrivi(righe, caso.opzioni).split('\n');
        // One record per row plus the empty piece after the last line end. It must hold before the
        // list is indexed, hence ASSERT.
        ASSERT_EQ(linee.size(), righe.size() + 1) << caso.nome;
        EXPECT_EQ(linee[caso.riga], caso.atteso + "\r") << caso.nome;
    }
    // These two formats have records of fixed length, 226 and 60 characters; the added 1 is the
    // carriage return left by the split.
    EXPECT_EQ(FileRchServer(righe, {}).split('\n').first().size(), 226 + 1);
    EXPECT_EQ(FileFasyMistral(righe, {}).split('\n').first().size(), 60 + 1);
}

TEST(FileCasse, EdgesOfCodesAndDepartments)
{
    RigaVariazione r;
    r.codice = QStringLiteral("2123450000008"); // in-store weight code without price
    r.descrizione = QStringLiteral("Pane àè");
    r.prezzo = 3;
    // The in-store code is known by its first six characters, not by the zeros that follow.
    EXPECT_EQ(FileRchServer({r}, {}).left(16), QByteArray("0000000000212345"));
    // The text is turned to upper case and written with one byte per character, accented letters
    // included, so that the fixed widths still hold.
    EXPECT_EQ(FileRchServer({r}, {}).mid(18, 7), QByteArray("PANE \xC0\xC8"));
    // Without a department the Globe sends department 1; a weight code not sold by weight is "01".
    EXPECT_TRUE(FileRchGlobe({r}, {}).endsWith("00000300101)\r\n"));
    EXPECT_TRUE(FileSwedaBrainPos({r}, {}).contains(",00,01,7,00,"));
    r.peso = QStringLiteral("S");
    EXPECT_TRUE(FileSwedaBrainPos({r}, {}).contains(",00,00,7,00,"));
}

TEST(FileCasse, AValueTooWideRefusesTheFileNamingCodeAndField)
{
    RigaVariazione r = Variazioni().first();
    r.prezzo = 1234567.89; // 9 digits for an 8-digit field
    // A try block is used instead of EXPECT_THROW because the message matters as well: it must
    // name the article and the field, so that the clerk can find the row to correct.
    try {
        FileMonitorXT({r}, {});
        FAIL() << "a price of nine digits was written";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("8001234567890"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("prezzo"))) << e.Message().toStdString();
    }
    // Each case starts again from a valid row, so a single field is at fault: a code of 14 digits,
    // a negative price, a department of three digits.
    r = Variazioni().first();
    r.codice = QStringLiteral("80012345678901");
    EXPECT_THROW(FileRchGlobe({r}, {}), db::Error);
    r = Variazioni().first();
    r.prezzo = -1;
    EXPECT_THROW(FileRch2000({r}, {}), db::Error);
    r = Variazioni().first();
    r.repartoCassa = QStringLiteral("123");
    EXPECT_THROW(FileRchServer({r}, {}), db::Error);
}

// Every till writer rounds a price the same way, halves away from zero on the price as stored,
// and refuses a code too long for its field by name: "FASY Mistral" once cut a 20-character code
// to another valid-looking one and rounded 0,995 and 2,675 down on their binary values.
TEST(FileCasse, EveryTillRoundsPricesAlikeAndRefusesALongCode)
{
    // Most of these values have no exact binary form. 1.005, for instance, is stored slightly
    // below itself, and plain formatting to two decimals would give 1.00 instead of the expected
    // 1.01. The digits are unpadded cents, so 0.005 becomes "1".
    const struct {
        double prezzo;
        const char *cifre;
        const char *mistral;
    } prezzi[] = {
        {0.995, "100", "1.00"}, {2.675, "268", "2.68"}, {1.005, "101", "1.01"},
        {0.005, "1", "0.01"},   {2.5, "250", "2.50"},   {12.345, "1235", "12.35"},
    };
    for (const auto &p : prezzi) {
        SCOPED_TRACE(p.prezzo);
        EXPECT_EQ(CifrePrezzo(p.prezzo, 2), QLatin1String(p.cifre));
        RigaVariazione r = Variazioni().first();
        r.prezzo = p.prezzo;
        // In the Mistral record the price occupies ten characters from position 45, aligned to the
        // left and with a decimal point.
        EXPECT_EQ(FileFasyMistral({r}, {}).mid(45, 10), QByteArray(p.mistral).leftJustified(10, ' '));
    }
    EXPECT_EQ(CifrePrezzo(2.5, 0), QStringLiteral("3"));
    RigaVariazione r = Variazioni().first();
    r.prezzo = 2.5;
    OpzioniFile senzaDecimali;
    // With no decimals in the currency the price is rounded to whole units and written without a
    // point: 2.5 becomes 3.
    senzaDecimali.decimaliDivisa = 0;
    EXPECT_EQ(FileFasyMistral({r}, senzaDecimali).mid(45, 10), QByteArray("3         "));

    using Scrivi = QByteArray (*)(const QList<RigaVariazione> &, const OpzioniFile &);
    const struct {
        const char *nome;
        Scrivi scrivi;
    } casse[] = {{"MonitorXT", FileMonitorXT}, {"BrainPos", FileSwedaBrainPos}, {"Pos50", FileSwedaPos50},
                 {"S-2000", FileRch2000},      {"Globe", FileRchGlobe},         {"Server", FileRchServer},
                 {"Mistral", FileFasyMistral}};
    for (const auto &cassa : casse) {
        SCOPED_TRACE(cassa.nome);
        RigaVariazione lungo = Variazioni().first();
        // The rest of the row is valid, so the code of 20 digits is the sole reason for the
        // refusal. The message must quote it in full, not cut to the width of the field.
        lungo.codice = QStringLiteral("80012345678901234567");
        try {
            cassa.scrivi({lungo}, {});
            ADD_FAILURE() << "a code of 20 characters was written";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("codice dell'articolo 80012345678901234567")))
                << e.Message().toStdString();
        }
    }
}

TEST(FileCasse, TillMaskAndDatedParameters)
{
    // The arguments are the number of tills and the first and last one selected: of five tills, 2
    // to 4 give 0 1 1 1 0. A range reaching past the last till is harmless, and with no tills a
    // single space remains.
    EXPECT_EQ(MascheraCasse(5, 2, 4), QStringLiteral(" 0 1 1 1 0 "));
    EXPECT_EQ(MascheraCasse(3, 1, 3), QStringLiteral(" 1 1 1 "));
    EXPECT_EQ(MascheraCasse(0, 1, 3), QStringLiteral(" "));
    EXPECT_EQ(ParametriDatati(QStringLiteral("/D%d /F%d -x"), QStringLiteral("05/03/24")),
              QStringLiteral("/D05/03/24 /F05/03/24 -x"));
}

TEST(FileBilance, MettlerTwoLinesOf128)
{
    RigaVariazione r;
    r.codice = QStringLiteral("00042");
    r.descrizione = QStringLiteral("MORTADELLA");
    r.prezzo = 12.5;
    // One article gives two lines, marked 01 for the text and 02 for the prices. The code 00042 is
    // filled to six digits, and 12.5 appears twice as 0001250.
    const QByteArray atteso = Crlf({
        "0000"
        "000042"
        "01"
        "MORTADELLA" +
            Rip(' ', 20) + Rip(' ', 70) +
            "0000"
            "000F" +
            Rip(' ', 8),
        "0000"
        "000042"
        "02" +
            Rip(' ', 13) + "00+0001250+0001250+0000000+" + Rip('0', 34) + "+" + Rip('0', 27) + Rip(' ', 14),
    });
    EXPECT_EQ(FileMettler({r}, {}), atteso);
    // These two checks are on the expected text itself: they prove that the hand-counted fillers
    // add up to 128 characters, plus the carriage return.
    EXPECT_EQ(atteso.split('\n')[0].size(), 128 + 1);
    EXPECT_EQ(atteso.split('\n')[1].size(), 128 + 1);
}

TEST(FileBilance, BerkelCxRecordAndItsCompanion)
{
    RigaVariazione r;
    r.codice = QStringLiteral("00042");
    r.descrizione = QStringLiteral("MORTADELLA");
    r.prezzo = 12.5;
    r.iva = 4;
    r.idArt = QStringLiteral(" MO1 ");
    const QByteArray riga = FileBerkelCX({r, r}, {}).split('\n').first();
    // The positions below count from the start of a record of 798 characters. The last two blocks
    // close it exactly: 152 + 358 = 510, and 510 + 288 = 798.
    ASSERT_EQ(riga.size(), 798 + 1);
    EXPECT_EQ(riga.left(16), QByteArray("000042"
                                        "0000"
                                        "04"
                                        "0001"));
    EXPECT_EQ(riga.mid(49, 6), QByteArray("001250"));
    EXPECT_EQ(riga.mid(69, 26), QByteArray("MORTADELLA") + Rip(' ', 16));
    // The article identifier loses its surrounding spaces and is filled with zeros on the right up
    // to nine characters.
    EXPECT_EQ(riga.mid(95, 9), QByteArray("MO1000000"));
    EXPECT_EQ(riga.mid(126, 26), riga.mid(69, 26));
    EXPECT_EQ(riga.mid(152, 358), QByteArray(358, char(0xB0)));
    EXPECT_EQ(riga.mid(510, 288), Rip('0', 288));
    // A price of zero is written as zeros and not refused, unlike a negative one in the till
    // files.
    r.prezzo = 0;
    EXPECT_EQ(FileBerkelCX({r}, {}).mid(49, 6), QByteArray("000000"));

    EXPECT_EQ(FileAggBerkelCX(2), QByteArray("0001\r\n0002\r\n"));
    // The companion file stays in the same folder: "arti", in either case, becomes AGG and the
    // rest of the name goes to upper case. A name without "arti" gives nothing to replace and is
    // refused, so the article file cannot be taken for its own companion.
    EXPECT_EQ(PercorsoAggBerkelCX(QStringLiteral("/bil/arti.dat")), QStringLiteral("/bil/AGG.DAT"));
    EXPECT_EQ(PercorsoAggBerkelCX(QStringLiteral("/bil/Arti01.txt")), QStringLiteral("/bil/AGG01.TXT"));
    EXPECT_THROW(PercorsoAggBerkelCX(QStringLiteral("/bil/plu.dat")), db::Error);
}

TEST(FileBilance, BerkelMxCommandFiles)
{
    RigaVariazione r;
    r.codice = QStringLiteral("00042");
    r.descrizione = QStringLiteral("MORTADELLA BOLOGNA IGP AL PISTACCHIO");
    r.prezzo = 12.5;
    const QByteArray testa = "|000042|,|00|,|00|,|00|,|00|,|00|,|0|,|001250|,|0|,|0|,|0|,|01|,";
    // The description is cut to 25 characters, which ends it at "AL", and is preceded by the
    // escape sequences for the print style.
    const QByteArray descr = "\x1b<L>\x1b<V>\x1b<FA>MORTADELLA BOLOGNA IGP AL|,|1|";
    const QList<QByteArray> b = FileBerkelMX({r}, {}, VarianteBerkelMX::B).split('\n');
    // Variant B puts a line with |01| before the article; the third piece is the empty one after
    // the last line end.
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0], QByteArray("|01|\r"));
    EXPECT_TRUE(b[1].startsWith(testa)) << b[1].constData();
    EXPECT_TRUE(b[1].endsWith(QByteArray(descr + "\r"))) << b[1].constData();
    // The variants differ in how a record ends: A adds two fields after those of B, while C
    // repeats the text and closes with fields of its own.
    EXPECT_TRUE(FileBerkelMX({r}, {}, VarianteBerkelMX::A).endsWith(QByteArray(descr + ",|0|,|00|\r\n")));
    const QByteArray c = FileBerkelMX({r}, {}, VarianteBerkelMX::C);
    EXPECT_EQ(c.count("MORTADELLA BOLOGNA IGP AL|,|"), 2);
    EXPECT_TRUE(c.endsWith("MORTADELLA BOLOGNA IGP AL|,|0|,|0|,|000|,||,||\r\n"));
    EXPECT_EQ(ControlloBerkelMX(), QByteArray("Com-File\\Command.001\r\nCSV LEADING CMDinHEADER 1\r\n"));
    EXPECT_EQ(RichiestaTotaliBerkelMX(), QByteArray("|12|\r\n|1|,|1|,|999999|\r\n"));
}
