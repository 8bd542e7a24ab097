// The receipt lines of every till model, against the bytes each till expects, and the model
// catalogue.

#include "pos/Periferiche.h"
#include "pos/Scontrino.h"

#include <gtest/gtest.h>

namespace {

using namespace pos;

// Two sales, a zero-quantity line, a return and 2.5 units with a discount; VAT rows of 25.00,
// -3.00 (no department) and 0; rounding -0.02 and 5.00 already paid.
DocumentoScontrino Documento()
{
    DocumentoScontrino doc;
    doc.documento = QStringLiteral("ft");
    doc.numero = 12;
    doc.arrotondamento = -0.02;
    doc.crediti = 5;
    // The first two numbers of a row multiply to its quantity; then come price, line amount,
    // discount, code, description and department. The amount is taken before the discount: 1 x 2.5
    // x 1.99 = 4.975, stored as 4.98, with the 10 kept apart.
    doc.righe = {
        {2, 1, 12.5, 25, 0, QStringLiteral("A100"), QStringLiteral("Vite, zincata"), 2},
        {0, 1, 7, 0, 0, QStringLiteral("A105"), QStringLiteral("Omaggio"), 2},
        {-1, 1, 3, -3, 0, QStringLiteral("A101"), QStringLiteral("Dado"), QVariant()},
        {1, 2.5, 1.99, 4.98, 10, QStringLiteral("A102"), QStringLiteral("Cavo"), QStringLiteral("3")},
    };
    // Each row is net amount, tax and department, and the tills get the sum: 20.49 + 4.51 = 25.00.
    // The row with a null department must still print, while the all-zero row must leave no line.
    doc.iva = {{20.49, 4.51, 2}, {-2.46, -0.54, QVariant()}, {0, 0, 5}};
    return doc;
}

// Department 4 appears in no sale or VAT row, so the 4 in an expected deposit line can only come
// from these options.
OpzioniScontrino Opzioni()
{
    OpzioniScontrino opzioni;
    opzioni.idScontrino = true;
    opzioni.decimali = 2;
    opzioni.repartoStandard = 4;
    return opzioni;
}

// Joining lets one comparison check the content, the number and the order of the lines.
QByteArray Unite(const QList<QByteArray> &righe)
{
    return righe.join('|');
}

TEST(ScontrinoCodifiche, FieldsAreWrittenAsTheTillsRead)
{
    EXPECT_EQ(ImportoCifre(12.5, 2), QStringLiteral("1250"));
    EXPECT_EQ(ImportoCifre(12, 0), QStringLiteral("12"));
    EXPECT_EQ(ImportoCifre(12.5, 0), QStringLiteral("13"));
    EXPECT_EQ(ImportoCifre(0.05, 2), QStringLiteral("5"));
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 267.
    EXPECT_EQ(ImportoCifre(2.675, 2), QStringLiteral("268")); // halves away from zero on the decimal text
    EXPECT_EQ(ImportoPunto(-0.02, 2), QStringLiteral("-0.02"));
    EXPECT_EQ(ImportoPunto(1234.5, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(ImportoPunto(12.4, 0), QStringLiteral("12"));
    EXPECT_EQ(Centesimi(12.5, 10), QStringLiteral("0000001250"));
    // At least two digits remain here, where ImportoCifre(0.05, 2) above gives a bare 5.
    EXPECT_EQ(CentesimiLiberi(0.05), QStringLiteral("05"));
    EXPECT_EQ(CentesimiLiberi(4.975), QStringLiteral("498"));
    EXPECT_EQ(NumeroBreve(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(NumeroBreve(3), QStringLiteral("3"));
    EXPECT_EQ(NumeroBreve(0.3333), QStringLiteral("0.33"));
    EXPECT_EQ(NumeroBreve(-1), QStringLiteral("-1"));
    EXPECT_EQ(Sconto(0.5), QStringLiteral(".5"));
    EXPECT_EQ(Sconto(10), QStringLiteral("10"));
    EXPECT_EQ(Sconto(12.25), QStringLiteral("12.25"));
    // A department that is null, empty or not a number falls back to 1, while a numeric text only
    // loses its leading zero.
    EXPECT_EQ(Reparto(QVariant()), 1);
    EXPECT_EQ(Reparto(QString()), 1);
    EXPECT_EQ(Reparto(QStringLiteral("x")), 1);
    EXPECT_EQ(Reparto(QStringLiteral("07")), 7);
    EXPECT_EQ(Reparto(4), 4);
    EXPECT_EQ(Quantita({3, 0.33333, 0, 0, 0, {}, {}, {}}), 1.0); // four decimals: 0.99999 is whole
}

TEST(ScontrinoIbm, LinesPerAnalyticAndDepartmentReceipt)
{
    const QByteArray chiusura = QByteArray("=2H4M=") + '\x17';
    // The zero-quantity line vanishes and the null department becomes 1. The return and the
    // deposit go out as positive amounts behind 9M. Descriptions are in upper case and cut to ten
    // characters, with their comma kept.
    EXPECT_EQ(Unite(RigheIbm(Documento(), Opzioni(), true, true)),
              QByteArray("\"VITE, ZINC\"2*1250H2R|9M\"DADO\"1*300H1R|\"CAVO\"2.5*199H3R10*1M|"
                         "9M\"ACCONTO   \"500H4R|\"FT12\"@|") +
                  chiusura);
    // Here the row without a department prints 9M300HR, with no number after the H, unlike the
    // analytic receipt, which writes 1.
    EXPECT_EQ(Unite(RigheIbm(Documento(), Opzioni(), true, false)),
              QByteArray("2500H2R|9M300HR|9M\"ACCONTO   \"500H4R|\"FT12\"@|") + chiusura);

    // Not confirmed, or no sale line: nothing is opened on the till, not even the closing.
    EXPECT_TRUE(RigheIbm(Documento(), Opzioni(), false, true).isEmpty());
    // Zeroing the first factor makes every quantity 0. The deposit and the rounding are still set,
    // so an empty result shows that they do not open a receipt by themselves.
    DocumentoScontrino zero = Documento();
    for (RigaDocumento &riga : zero.righe)
        riga.colli = 0;
    EXPECT_TRUE(RigheIbm(zero, Opzioni(), true, true).isEmpty());

    // Positive rounding, no transaction line, a currency without decimals, the code as text.
    DocumentoScontrino doc = Documento();
    doc.righe = {{1, 1, 12, 12, 0, QStringLiteral("a100"), QStringLiteral("Vite"), 2}};
    doc.arrotondamento = 1;
    doc.crediti = 0;
    OpzioniScontrino opzioni = Opzioni();
    opzioni.idScontrino = false;
    opzioni.decimali = 0;
    opzioni.testoCodice = true;
    // Without decimals 12 is written as 12, not 1200. The sign of the rounding shows only in the
    // code after the amount: 8M here for +1, 4M above for -0.02.
    EXPECT_EQ(Unite(RigheIbm(doc, opzioni, true, true)), QByteArray("\"A100\"1*12H2R|=1H8M=") + '\x17');
}

TEST(ScontrinoFileComandi, LinesPerModelAnalyticAndConfirmation)
{
    // One expected output. The model name also picks the formatter in the loop below, where a name
    // other than SID or Host goes to RigheDitron.
    struct Caso {
        const char *modello;
        bool analitico;
        bool confermato;
        QStringList righe;
    };
    // The models treat the quantity 2.5 and the return differently. SID writes 2.5 and a quantity
    // of -1. Host has a whole quantity of six digits, so 2.5 becomes Q000003, and it marks the
    // return with R. DITRON drops QTY for 2.5 and sends the line amount, 498, as the price,
    // marking the return with RESO. When not confirmed, SID and Host write nothing, but DITRON
    // still sends its two opening commands.
    const QList<Caso> casi{
        {"SID",
         true,
         true,
         {"PLU,VITE ZINCATA,12.50,2,2", "PLU,DADO,3.00,1,-1", "PLU,CAVO,1.99,3,2.5", "TXT1,FT12", "SCV,-0.02",
          "SBT"}},
        {"SID", false, true, {"REP,2,25.00,1", "REP,,-3.00,1", "TXT1,FT12", "SCV,-0.02", "SBT"}},
        {"SID", true, false, {}},
        {"Host",
         true,
         true,
         {"PLUD,C[]:VITE ZINCATA  ,Q000002,P0000001250,N02    ",
          "PLUD,C[]:DADO           ,Q000001,P0000000300,N01,R   ",
          "PLUD,C[]:CAVO           ,Q000003,P0000000199,N03    ",
          "PLUD,C[]:ACCONTO        ,Q000001,P0000000500,N01,S   "}},
        {"Host",
         false,
         true,
         {"PLUD,C[]:REPARTO 02     ,P0000002500,N02    ", "PLUD,C[]:REPARTO 01     ,P0000000300,N01,R   ",
          "PLUD,C[]:ACCONTO        ,Q000001,P0000000500,N01,S   "}},
        {"Host", false, false, {}},
        {"DITRON",
         true,
         true,
         {"CLEAR", "CHIAVE REG", "VEND REP=2,QTY=2,PREZZO=1250,DES='VITE ZINCATA'",
          "VEND REP=1,QTY=1,PREZZO=300,DES='DADO',RESO", "VEND REP=3,PREZZO=498,DES='CAVO'",
          "SCONTO VALORE=500,SUBT", "CORT R1='FT12'", "CHIUS T=1"}},
        {"DITRON",
         false,
         true,
         {"CLEAR", "CHIAVE REG", "VEND REP=2,PREZZO=2500", "VEND REP=1,PREZZO=300,RESO",
          "SCONTO VALORE=500,SUBT", "CORT R1='FT12'", "CHIUS T=1"}},
        {"DITRON", true, false, {"CLEAR", "CHIAVE REG"}},
    };
    for (const Caso &caso : casi) {
        const QString modello = QString::fromLatin1(caso.modello);
        const QStringList righe = modello == QLatin1String("SID")
                                      ? RigheSid(Documento(), Opzioni(), caso.confermato, caso.analitico)
                                  : modello == QLatin1String("Host")
                                      ? RigheHost(Documento(), Opzioni(), caso.confermato, caso.analitico)
                                      : RigheDitron(Documento(), Opzioni(), caso.confermato, caso.analitico);
        EXPECT_EQ(righe, caso.righe) << caso.modello << " analitico " << caso.analitico << " confermato "
                                     << caso.confermato << ": " << righe.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ScontrinoFileComandi, TextsLoseTheirCommasAndGoOutInTheWindowsCodePage)
{
    DocumentoScontrino doc;
    doc.righe = {{1, 1, 1, 1, 0, {}, QStringLiteral("Caffè, tazza, piattino"), 1}};
    // The commas go before the cut: cutting first would spend two of the 13 places on commas and
    // lose the P.
    EXPECT_EQ(RigheHost(doc, Opzioni(), true, true).value(0),
              QStringLiteral("PLUD,C[]:CAFFÈ TAZZA P,Q000001,P0000000100,N01    ")); // 13 characters
    // Index 2 is the first sale line, after CLEAR and CHIAVE REG. This till gets the whole
    // description, uncut.
    EXPECT_EQ(RigheDitron(doc, Opzioni(), true, true).value(2),
              QStringLiteral("VEND REP=1,QTY=1,PREZZO=100,DES='CAFFÈ TAZZA PIATTINO'"));
    // È is the single byte C8 in Windows-1252, where UTF-8 would need two. Each line ends in CR
    // LF, the last one included.
    EXPECT_EQ(FileComandi({QStringLiteral("PLU,CAFFÈ"), QStringLiteral("SBT")}),
              QByteArray("PLU,CAFF\xC8\r\nSBT\r\n"));
    EXPECT_TRUE(FileComandi({}).isEmpty());
}

TEST(ScontrinoAcconto, IbmAndHostDepositLines)
{
    EXPECT_EQ(Unite(RigheAccontoIbm(12.5, 3)), QByteArray("\"ACCONTO   \"1250H3R|=") + '\x17');
    EXPECT_EQ(Unite(RigheAccontoIbm(12.345, QVariant())), QByteArray("\"ACCONTO   \"12345H1R|=") + '\x17');
    // A deposit taken by itself is an ordinary sale line ending in blanks, whereas the deposit
    // already paid, inside a receipt, ends in S.
    EXPECT_EQ(RigaAccontoHost(12.5), QStringLiteral("PLUD,C[]:ACCONTO        ,Q000001,P0000001250,N01    "));
}

TEST(Periferiche, CatalogueNamesAreWholeAndCaseSensitive)
{
    // ASSERT, because first() and last() below need a list that is not empty.
    ASSERT_EQ(ModelliCassa().size(), 13);
    ASSERT_EQ(ModelliBilancia().size(), 6);
    EXPECT_EQ(ModelliCassa().first().nome, kIbmEntry01);
    EXPECT_EQ(ModelliCassa().last().nome, kDitronDs280);
    EXPECT_TRUE(TrovaCassa(kIbmEntry01)->seriale);
    EXPECT_EQ(TrovaCassa(kHostSystem)->scontrinoAcconto, QStringLiteral("ScontrinoHost"));
    EXPECT_TRUE(TrovaCassa(kSidSmart)->scontrinoAcconto.isEmpty());
    EXPECT_EQ(TrovaCassa(QStringLiteral("SWEDA Pos50"))->richiamoScontrino, QStringLiteral("SwedaPos50"));
    // This model is in the catalogue but has these fields empty, so finding a model does not mean
    // that it has a procedure: the field has to be checked as well as the pointer.
    const ModelloCassa *kp = TrovaCassa(QStringLiteral("RCH KP3002"));
    ASSERT_NE(kp, nullptr);
    EXPECT_TRUE(kp->scontrinoDocumento.isEmpty() && kp->fileArticoli.isEmpty() && !kp->postaVendite);
    EXPECT_EQ(TrovaCassa(QStringLiteral("ibm entry 01")), nullptr);
    EXPECT_EQ(TrovaCassa(QStringLiteral("IBM Entry 01 ")), nullptr);
    EXPECT_EQ(TrovaBilancia(QStringLiteral("Berkel XMA 95c"))->fileArticoli, QStringLiteral("BerkelMX"));
    EXPECT_TRUE(TrovaBilancia(QStringLiteral("Berkel XMA 95c"))->primaDellaRicezione.isEmpty());
    EXPECT_EQ(TrovaBilancia(QStringLiteral("mettler")), nullptr);
}

} // namespace
