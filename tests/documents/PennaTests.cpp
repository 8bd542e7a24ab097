// Barcode-reader files: the layout cut into code and quantity, the code rules, the lines they
// make on a real company, and the file written from the lines.

#include "PennaFixture.h"

#include "documents/Edi.h"
#include "documents/Penna.h"

#include <QFile>

using documents::TracciatoPenna;

namespace {

// Columns count from 1: (1, 13, 14, 5) puts the code in columns 1-13 and the quantity in 14-18.
// The import flags keep their defaults, and a test sets the ones it is about.
TracciatoPenna Tracciato(int inizioCodice, int lunghezzaCodice, int inizioQuantita, int lunghezzaQuantita,
                         const QString &lettore = QStringLiteral("Generico"))
{
    TracciatoPenna t;
    t.inizioCodice = inizioCodice;
    t.lunghezzaCodice = lunghezzaCodice;
    t.inizioQuantita = inizioQuantita;
    t.lunghezzaQuantita = lunghezzaQuantita;
    t.lettore = lettore;
    return t;
}

// The cut does not trim: the blanks before a quantity and after a code stay in the result, and
// later steps deal with them.
TEST(TracciatoPenna, CutsCodeAndQuantityInEveryForm)
{
    struct Case {
        const char *name;
        TracciatoPenna tracciato;
        QString riga, codice, quantita;
    };
    // A separator counts only inside the code field. In "123;2.5" it is the 4th character of a
    // 7-wide field, so the line is split there and the columns are ignored. In "8001234567890;12"
    // it is the 14th, past a 13-wide field, so the columns hold and the quantity is ";12". In the
    // last case the quantity would start at column 16 of a 5-character line, so it is empty.
    const QList<Case> cases = {
        {"fixed columns", Tracciato(1, 13, 14, 5), QStringLiteral("8001234567890    3"),
         QStringLiteral("8001234567890"), QStringLiteral("    3")},
        {"separated form", Tracciato(1, 7, 14, 5), QStringLiteral("123;2.5"), QStringLiteral("123"),
         QStringLiteral("2.5")},
        {"a separator past the code field is no separated form", Tracciato(1, 13, 14, 5),
         QStringLiteral("8001234567890;12"), QStringLiteral("8001234567890"), QStringLiteral(";12")},
        {"Formula734 splits on a bar and ends the quantity at the next one",
         Tracciato(1, 7, 14, 5, QStringLiteral("Formula734")), QStringLiteral("123|4|xx"),
         QStringLiteral("123"), QStringLiteral("4")},
        {"Formula734 does not split on a semicolon", Tracciato(1, 7, 8, 3, QStringLiteral("Formula734")),
         QStringLiteral("12;4   7"), QStringLiteral("12;4   "), QStringLiteral("7")},
        {"a short line gives what exists", Tracciato(3, 13, 16, 5), QStringLiteral("  PEN"),
         QStringLiteral("PEN"), QString()},
    };
    for (const Case &c : cases) {
        const documents::LetturaPenna l = documents::TagliaRigaPenna(c.riga, c.tracciato);
        EXPECT_EQ(l.codice, c.codice) << c.name;
        EXPECT_EQ(l.quantita, c.quantita) << c.name;
    }
}

TEST(TracciatoPenna, ReadsQuantitiesWithEitherSeparatorAndMarksTheUnreadable)
{
    // 999 stands for a quantity that can't be read, which covers empty text, exponents and "inf"
    // as well as letters. A written 0 is readable and counts as 1.
    const QList<std::pair<QString, double>> cases = {
        {QStringLiteral("    3"), 3},   {QStringLiteral("2.5"), 2.5}, {QStringLiteral("2,5"), 2.5},
        {QStringLiteral("0"), 1},       {QStringLiteral("abc"), 999}, {QString(), 999},
        {QStringLiteral("1.2.3"), 999}, {QStringLiteral("3e9"), 999}, {QStringLiteral("1e14"), 999},
        {QStringLiteral("inf"), 999},
    };
    for (const auto &[testo, attesa] : cases) {
        bool leggibile = false;
        EXPECT_DOUBLE_EQ(documents::QuantitaPenna(testo, &leggibile), attesa) << testo.toStdString();
        // The expected flag is derived from the expected value, so a readable quantity of 999
        // can't be added to this table as it stands.
        EXPECT_EQ(leggibile, attesa != 999) << testo.toStdString();
    }
}

TEST(TracciatoPenna, TurnsScannedCodesIntoStoredCodes)
{
    TracciatoPenna tutto = Tracciato(1, 13, 14, 5);
    tutto.importa = tutto.ean2 = tutto.plu = true;
    const TracciatoPenna niente = Tracciato(1, 13, 14, 5);
    struct Case {
        const char *name;
        TracciatoPenna tracciato;
        QString codice, atteso, tipo;
    };
    // The stored form of a weight code has zeros in place of the amount and a check digit computed
    // anew, so scans of different weights lead to the same article.
    const QString base =
        QStringLiteral("212345000000") + QString::number(TDati::EanDigit(QStringLiteral("2123450000000")));
    // The flags decide most conversions: without them a PLU gets no type, 12 digits get no leading
    // 0 and a weight code passes unchanged. The EAN-8 padded with five zeros is cut back to 8
    // digits even with the flags off.
    const QList<Case> cases = {
        {"PLU", tutto, QStringLiteral("12  "), QStringLiteral("12"), QStringLiteral("PLU")},
        {"PLU off", niente, QStringLiteral("12"), QStringLiteral("12"), QString()},
        {"PLU 0 is no PLU", tutto, QStringLiteral("0"), QStringLiteral("0"), QString()},
        {"12 digits", tutto, QStringLiteral("123456789012"), QStringLiteral("0123456789012"), QString()},
        {"12 digits kept", niente, QStringLiteral("123456789012"), QStringLiteral("123456789012"), QString()},
        {"EAN-8 in 13 positions", niente, QStringLiteral("0000012345678"), QStringLiteral("12345678"),
         QString()},
        {"variable measure", tutto, QStringLiteral("2123450012347"), base, QStringLiteral("EAN")},
        {"variable measure off", niente, QStringLiteral("2123450012347"), QStringLiteral("2123450012347"),
         QString()},
    };
    for (const Case &c : cases) {
        const documents::CodicePenna r = documents::NormalizzaCodicePenna(c.codice, 2, c.tracciato);
        EXPECT_EQ(r.codice, c.atteso) << c.name;
        EXPECT_EQ(r.tipo, c.tipo) << c.name;
    }
    // The five digits 01234 are an amount of 12.34, and times the quantity 2 they give 24.68. The
    // quantity comes back as 0 because it can be known only once the amount is divided by the
    // article's price.
    const documents::CodicePenna peso =
        documents::NormalizzaCodicePenna(QStringLiteral("2123450012347"), 2, tutto);
    EXPECT_TRUE(peso.pesoVariabile);
    EXPECT_DOUBLE_EQ(peso.importo, 24.68) << "012,34 times the quantity";
    EXPECT_DOUBLE_EQ(peso.quantita, 0);
}

TEST(TracciatoPenna, WritesTheLineOfEachReaderKind)
{
    struct Case {
        QString lettore;
        QString attesa;
    };
    // 7.6 is rounded to 8 and the code is padded to its 6 columns in each form. Generico, also
    // used for an empty reader name, then adds the bare number; Formula73x adds a comma and the
    // number padded on the right to 5; ASAC Tiddy pads it on the left to 5 and closes with "@".
    const QList<Case> cases = {
        {QStringLiteral("Generico"), QStringLiteral("PEN   8")},
        {QString(), QStringLiteral("PEN   8")},
        {QStringLiteral("Formula73x"), QStringLiteral("PEN   ,8    ")},
        {QStringLiteral("ASAC Tiddy"), QStringLiteral("PEN       8@")},
    };
    for (const Case &c : cases) {
        QString errore;
        EXPECT_EQ(
            documents::RigaFilePenna(QStringLiteral("PEN"), 7.6, Tracciato(1, 6, 7, 5, c.lettore), &errore),
            c.attesa)
            << c.lettore.toStdString();
    }
    QString errore;
    // Nothing is cut to fit: an 11-character code in 6 columns, or a 6-digit quantity in 5, gives
    // no line and a message naming the field.
    EXPECT_FALSE(documents::RigaFilePenna(QStringLiteral("CODICELUNGO"), 1, Tracciato(1, 6, 7, 5), &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("campo codice"))) << errore.toStdString();
    EXPECT_FALSE(documents::RigaFilePenna(QStringLiteral("PEN"), 123456, Tracciato(1, 6, 7, 5), &errore));
    EXPECT_TRUE(errore.contains(QStringLiteral("campo quantità"))) << errore.toStdString();
}

// --- On a real company -----------------------------------------------------------------------------

class PennaTest : public test::RigheDaFileTest {
protected:
    // Hands the document's current model to the reader, so a test that changes
    // m_prezzi->documento.modello must do so before the call. Lines already in the document stay,
    // and new readings can merge into them. The result is the list of warnings, which name the
    // file as penna.txt.
    QStringList Leggi(const QByteArray &contenuto, const TracciatoPenna &tracciato)
    {
        documents::LettorePenna lettore(*m_file, tracciato);
        lettore.modello = m_prezzi->documento.modello;
        return lettore.RecuperaFile(File(QStringLiteral("penna.txt"), contenuto));
    }
};

// Lines of the same article are merged even when they came by different codes, and they stand in
// the order in which each article first appeared. The last line has no line end and is read all
// the same.
TEST_F(PennaTest, ReadsAFileIntoMergedArticleLinesAndMarksUnknownCodes)
{
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.importa = true;
    t.plu = true;
    t.valorizza = false;
    const QStringList avvisi = Leggi("8001234567890    3\r\n"
                                     "9999999999999    2\r\n"
                                     "8001234567890    3\r\n"
                                     "0000012345678  abc\r\n"
                                     "\r\n"
                                     "123456789012     1\r\n"
                                     "12               6",
                                     t);
    // Only the unreadable quantity gives a warning. The unknown code gives none, as it is marked
    // in the description of its own line.
    EXPECT_EQ(avvisi, QStringList{documents::kQuantitaIlleggibile +
                                  QStringLiteral(" penna.txt: rigo 4 (12345678).")});
    const QList<QVariantHash> righe = Righe();
    ASSERT_EQ(righe.size(), 3);
    // 3 + 3 + the PLU's 6 = 12 pieces of the package of 6: two packages.
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 1);
    EXPECT_EQ(righe[0].value("Colli").toInt(), 2);
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 6);
    EXPECT_EQ(righe[0].value("Descrizione").toString(), QStringLiteral("Penna"));
    // The merged line shows the code read last, here the PLU, and not the EAN that opened it.
    EXPECT_EQ(righe[0].value("Prodotto").toString(), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(righe[0].value("UnitarioIE").toDouble(), 0) << "not priced";
    EXPECT_EQ(righe[1].value("CodiceArticolo").toInt(), 0);
    EXPECT_EQ(righe[1].value("Descrizione").toString(), QStringLiteral("Codice non trovato: 9999999999999"));
    // With no article there is no package size to divide by, so the quantity 2 goes into
    // Confezione with a single package.
    EXPECT_EQ(righe[1].value("Colli").toInt(), 1);
    EXPECT_DOUBLE_EQ(righe[1].value("Confezione").toDouble(), 2);
    // The EAN-8 with an unreadable quantity (999) and the 12-digit code read as 0123456789012.
    EXPECT_EQ(righe[2].value("CodiceArticolo").toInt(), 2);
    EXPECT_EQ(righe[2].value("Colli").toInt(), 1000);
    EXPECT_DOUBLE_EQ(righe[2].value("Confezione").toDouble(), 1);
    EXPECT_EQ(righe[2].value("Cod_Iva").toInt(), 1);
}

// Both scans lead to the stored code of article 3, so they end in one line. The price of 10 comes
// from the LISTCLI row for list 1, which SetUp inserts and the sale selects.
TEST_F(PennaTest, PricesLinesThroughTheArticleRulesAndTurnsAmountsIntoQuantities)
{
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.ean2 = true;
    Leggi((CodicePeso(QStringLiteral("01234")) + QStringLiteral("    1\r\n") +
           CodicePeso(QStringLiteral("00500")) + QStringLiteral("    1\r\n"))
              .toLatin1(),
          t);
    const QList<QVariantHash> righe = Righe();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].value("CodiceArticolo").toInt(), 3);
    EXPECT_DOUBLE_EQ(righe[0].value("UnitarioIC").toDouble(), 10);
    EXPECT_EQ(righe[0].value("Colli").toInt(), 1);
    // 12.34 / 10.00 = 1.23, then 5.00 / 10.00 added to the same line.
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 1.73);
}

// The deleted row was the only price, so the amount 12.34 has nothing to be divided by. The line
// is still made, with quantity 0. Article 1 has no price either but causes no warning, since its
// quantity is written in the file.
TEST_F(PennaTest, AWeightCodeWithoutAVatIncludedPriceGetsNoQuantityAndAWarning)
{
    Exec(QStringLiteral("DELETE FROM LISTCLI"));
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.ean2 = true;
    const QStringList avvisi = Leggi((CodicePeso(QStringLiteral("01234")) + QStringLiteral("    1\r\n") +
                                      QStringLiteral("8001234567890    6\r\n"))
                                         .toLatin1(),
                                     t);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(documents::kPesoVariabileSenzaPrezzo));
    const QList<QVariantHash> righe = Righe();
    ASSERT_EQ(righe.size(), 2) << "the reading goes on";
    EXPECT_DOUBLE_EQ(righe[0].value("Confezione").toDouble(), 0);
    EXPECT_EQ(righe[1].value("CodiceArticolo").toInt(), 1);
}

// COD_ALT 1 is the EAN 8001234567890. The same file and layout are read twice and only the model
// changes: IMP, named by the MODELLOIMP setting, drops the code, while FAT keeps it. The first
// reading leaves no line, so the one found at the end comes from the second.
TEST_F(PennaTest, DropsDeletedCodesOnlyInCommitmentsAndOrders)
{
    Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IMP"));
    Exec(QStringLiteral("UPDATE LISTFOR SET ELIMINATO='S' WHERE COD_ALT=1"));
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.tagliaEliminati = true;
    t.valorizza = false;
    m_prezzi->documento.modello = QStringLiteral("IMP");
    Leggi("8001234567890    3\r\n", t);
    EXPECT_TRUE(Righe().isEmpty());
    m_prezzi->documento.modello = QStringLiteral("FAT");
    Leggi("8001234567890    3\r\n", t);
    EXPECT_EQ(Righe().size(), 1);
}

TEST_F(PennaTest, ACutFileKeepsTheRuleOf999AndNamesTheLinesReadSo)
{
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.valorizza = false;
    const QByteArray intero = "8001234567890    3\r\n8001234567890    2\r\n";
    // Cut inside the second quantity's blanks, and inside the second code.
    const QList<std::pair<QByteArray, QString>> cases = {
        {intero.left(33), QStringLiteral("rigo 2 (8001234567890)")},
        {intero.left(27), QStringLiteral("rigo 2 (8001234)")},
    };
    for (const auto &[contenuto, rigo] : cases) {
        m_tabelle->Riavvia();
        const QStringList avvisi = Leggi(contenuto, t);
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(avvisi.first(),
                  documents::kQuantitaIlleggibile + QStringLiteral(" penna.txt: ") + rigo + QLatin1Char('.'));
        EXPECT_FALSE(avvisi.first().contains(QStringLiteral("rigo 1")));
    }
}

TEST_F(PennaTest, AQuantityNoLineCanHoldIsRefusedBeforeTheLineIsTouched)
{
    const TracciatoPenna t = Tracciato(1, 13, 14, 5);
    // Pads to the 13 and 5 columns of the layout above. The return type is spelled out so that the
    // sum becomes a QByteArray before its temporaries end, even where Qt's string builder makes +
    // return a proxy.
    const auto riga = [](const char *codice, const char *quantita) -> QByteArray {
        return QByteArray(codice).leftJustified(13, ' ') + QByteArray(quantita).rightJustified(5, ' ') +
               "\r\n";
    };
    Leggi(riga("12345678", "4"), t);
    const QList<QVariantHash> prima = Righe();
    ASSERT_EQ(prima.size(), 1);
    ASSERT_EQ(prima[0].value("Colli").toInt(), 4);
    try {
        Leggi(riga("8001234567890", "3") + riga("12345678", "40000") + riga("8000000000004", "1"), t);
        FAIL() << "a line of 40004 packages was taken";
    } catch (const documents::ErroreCaricamento &e) {
        const QString motivo = QString::fromUtf8(e.what());
        EXPECT_TRUE(motivo.startsWith(
            QStringLiteral("Valore non valido nel campo Colli, riga 2, del file penna.txt.")))
            << e.what();
        // The message carries the total the merged line would have had, 4 + 40000, and not the
        // quantity written in the file.
        EXPECT_TRUE(motivo.contains(QStringLiteral("40004"))) << e.what();
    }
    // The file is refused whole: the line read before the refusal is gone too.
    EXPECT_EQ(Righe(), prima) << "the lines are as they were before the reading";
}

TEST_F(PennaTest, AMissingFileIsNamedAndTheLinesStay)
{
    TracciatoPenna t = Tracciato(1, 13, 14, 5);
    t.valorizza = false;
    Leggi("8001234567890    3\r\n", t);
    // Built by hand because Leggi would create the file it reads.
    documents::LettorePenna lettore(*m_file, t);
    try {
        lettore.RecuperaFile(QStringLiteral("/nessuna/cartella/penna.txt"));
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/nessuna/cartella/penna.txt")));
    }
    EXPECT_EQ(Righe().size(), 1);
}

// The first call replaces the old contents entirely. In the second, the first entry is valid and
// the second has 11 characters for a 6-wide field; the refusal must leave the file without even
// the valid entry.
TEST_F(PennaTest, WritesTheWholeFileOrNothing)
{
    const QString percorso = File(QStringLiteral("uscita.txt"), "vecchio\r\n");
    const TracciatoPenna t = Tracciato(1, 6, 7, 5, QStringLiteral("ASAC Tiddy"));
    documents::ScriviFilePenna(percorso, {{QStringLiteral("PEN"), 7.6}, {QStringLiteral("QUA"), 2}}, t);
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PEN       8@\r\nQUA       2@\r\n"));
    // Closed before the next write, so that no open handle stands in its way and the later open
    // reads what is then at the path.
    file.close();
    try {
        documents::ScriviFilePenna(percorso, {{QStringLiteral("PEN"), 1}, {QStringLiteral("TROPPOLUNGO"), 1}},
                                   t);
        FAIL() << "a code wider than its field was written";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("rigo 2"))) << e.what();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PEN       8@\r\nQUA       2@\r\n"))
        << "the earlier file stays whole";
}

} // namespace
