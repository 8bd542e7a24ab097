// The warranty-claim files: the fixed-width records by position, amounts in the company
// currency, a value too wide refusing the file, and the dBase table refilled per export.

#include "SchedeFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/FixedWidth.h"
#include "service/Referti.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {
namespace {

// Turns repair cards into claim records with LeggiReferto and checks what the two export functions
// make of them. TracciatoSony returns the file as bytes, compared here column by column, while
// TracciatoKenwood rewrites a dBase table that must already exist, read back here with DbfReader.
// The fixture saves one card with two parts and returns its field map; altered copies of that map,
// or of a new card's, stand for further cards without being saved. Since LeggiReferto works from
// the database as well as the map, the saved data must be in place before it is called.
class RefertiTest : public SchedeTest {
protected:
    // Card 42: two parts (one fitted, one on order), labour 30 in EUR, 3 units, state "US".
    QVariantMap SchedaConRicambi()
    {
        service::Schede schede(*m_dati);
        service::Scheda s = NuovaScheda();
        s.Imposta(QStringLiteral("COMPENSO"), 30.0);
        s.Imposta(QStringLiteral("SPESE_VAL"), 5.5);
        s.Imposta(QStringLiteral("UNITA_LAV"), 3);
        s.Imposta(QStringLiteral("ACQUISTO"), QDate(2025, 7, 4));
        s.Imposta(QStringLiteral("STATO_LAV"), QStringLiteral("US"));
        s.Imposta(QStringLiteral("TIPO_CLI"), QStringLiteral("P"));
        s.Imposta(QStringLiteral("TIPO_INT"), QStringLiteral("H"));
        schede.Posta(s);
        // The parts differ where the exports do: the first has quantity 2, a symptom and a
        // position, the second has only a board besides its code, state and price. The expected
        // columns in the tests below follow from these values, so a change here has to be carried
        // over there.
        QList<service::Ricambio> righe{Riga(100, service::kSostituito, 12.5),
                                       Riga(101, service::kInOrdine, 4)};
        righe[0].quantita = 2;
        righe[0].condizione = QStringLiteral("A");
        righe[0].sintomo = QStringLiteral("123");
        righe[0].posizione = QStringLiteral("IC1");
        righe[0].pcBoard = QStringLiteral("MAIN");
        righe[1].pcBoard = QStringLiteral("PWR");
        schede.Registra(s, righe);
        return s.campi;
    }
    service::SchedaReferto Referto(const QVariantMap &scheda)
    {
        // Reads the database at the moment of the call, so changes to customers or parts made
        // later do not reach a record already read.
        return service::LeggiReferto(*m_dati, scheda);
    }
};

TEST_F(RefertiTest, SonyRecordsCarryTheCardAndItsPartsAtTheirPositions)
{
    // Must come before the calls to Referto, which read the customer.
    Exec(QStringLiteral(
        "UPDATE CLIENTI SET TELEFONO = '0577 123', CAP = '53100', PROV = 'SI' WHERE COD_CLI = 10"));
    const QVariantMap conRicambi = SchedaConRicambi();
    QVariantMap senza = NuovaScheda().campi; // no parts, no purchase date, in dollars
    senza.insert(QStringLiteral("NUMERO"), 7);
    // Moves the copy to a different key, so that it does not find the parts saved for card 42.
    senza.insert(QStringLiteral("SERIEPRIMA"), 999);
    senza.insert(QStringLiteral("DIVISA"), QStringLiteral("USD"));
    senza.insert(QStringLiteral("COMPENSO"), 10.0);
    QVariantMap zero = senza;
    // A card numbered 0 is passed between the two others and must leave no record in the file.
    zero.insert(QStringLiteral("NUMERO"), 0);

    const QByteArray file =
        service::TracciatoSony(*m_dati, {Referto(conRicambi), Referto(zero), Referto(senza)},
                               QStringLiteral("L01"), QStringLiteral("EUR"));
    // Each record ends with a newline, so four records split into five pieces, the last one empty.
    const QList<QByteArray> righe = file.split('\n');
    ASSERT_EQ(righe.size(), 5) << "three records of the first card, one of the last, and the end";
    for (int i = 0; i < 4; ++i) {
        // 512 columns and the carriage return; the newline was removed by the split.
        EXPECT_EQ(righe[i].size(), 513) << i;
        EXPECT_TRUE(righe[i].endsWith('\r')) << i;
    }
    // Columns are given from 1 with both ends included, while mid() wants an offset from 0 and a
    // length: 14 to 15 becomes mid(13, 2).
    auto campo = [&righe](int riga, int da, int a) {
        return QString::fromLatin1(righe[riga].mid(da - 1, a - da + 1));
    };
    const struct {
        int riga, da, a;
        const char *atteso;
    } casi[] = {
        {0, 1, 13, "NL01041000042"},
        {0, 14, 15, "02"},
        {0, 18, 35, "TV100             "},
        {0, 68, 77, "04.07.2025"},
        {0, 78, 87, "10.03.2026"},
        {0, 88, 97, "00.00.0000"},
        {0, 117, 121, "04500"},
        {0, 122, 132, "00000003000"},
        {0, 133, 143, "00000002900"}, // 2 x 12.50 + 1 x 4.00
        {0, 145, 155, "00000000550"},
        {0, 156, 163, "Bianchi "},
        {0, 276, 282, "SI53100"},
        {0, 283, 298, "0577 123        "},
        {1, 1, 13, "NL01042000042"},
        {1, 14, 18, "A123N"},
        {1, 19, 34, "V-100           "},
        {1, 35, 37, "002"},
        {1, 38, 52, "IC1            "},
        {1, 56, 70, "MAIN           "},
        {1, 75, 85, "00000001250"},
        {2, 19, 34, "D-101           "},
        {2, 35, 37, "001"},
        {3, 1, 15, "NL0104100000700"},
        {3, 68, 77, "00.00.0000"},
        {3, 122, 132, "00000000800"}, // 10 dollars at 0.8
    };
    for (const auto &c : casi)
        EXPECT_EQ(campo(c.riga, c.da, c.a), QString::fromLatin1(c.atteso)) << c.riga << ":" << c.da;
    // Offset 467 and 45 bytes are columns 468 to 512, the end of the record.
    EXPECT_EQ(righe[0].mid(467, 45), QByteArray(45, ' ')) << "reserved";
}

TEST_F(RefertiTest, SonyValueWiderThanItsFieldRefusesTheFileNamingCardAndField)
{
    const QVariantMap scheda = SchedaConRicambi();
    // Caught by hand instead of with EXPECT_THROW, because the message itself is examined. The
    // laboratory code passed here is one character longer than the L01 accepted in the test above.
    try {
        service::TracciatoSony(*m_dati, {Referto(scheda)}, QStringLiteral("L012"), QStringLiteral("EUR"));
        FAIL() << "the file was written";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Scheda 42"))) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("CodiceLab"))) << error.Message().toStdString();
    }
}

// The customer's name, address and city, the dealer and the repair's description are cut to their
// columns, every other byte of the record where it stood; a code one character wider than its
// field refuses the file naming card and field.
TEST_F(RefertiTest, SonyTextsAreCutToTheirColumnsAndAWiderCodeIsRefused)
{
    const service::SchedaReferto solito = Referto(SchedaConRicambi());
    // Ten accented letters eight times make 80 characters. Each takes one byte in Windows-1252 but
    // two in UTF-8, so a cut measured on UTF-8 bytes would fall in the wrong place.
    const QString lungo = QStringLiteral("àèéìòùÀÈÉÌ").repeated(8);
    service::SchedaReferto lunghi = solito;
    for (const char *campo : {"NOMINATIVO", "INDIRIZZO", "CITTA"})
        lunghi.cliente.insert(QLatin1String(campo), lungo);
    lunghi.scheda.insert(QStringLiteral("RIVENDITORE"), lungo);
    // The description column is 115 wide, more than the 80 characters of the text, so it is
    // doubled to 160 to be cut as well.
    lunghi.scheda.insert(QStringLiteral("DIF_RISC"), lungo.repeated(2));
    const auto scrivi = [&](const service::SchedaReferto &r) {
        return service::TracciatoSony(*m_dati, {r}, QStringLiteral("L01"), QStringLiteral("EUR"));
    };
    // The normal card's file is the starting point for the expected one; only the cut columns are
    // replaced in it, so the final comparison covers the remaining bytes too.
    QByteArray atteso = scrivi(solito);
    const QByteArray scritto = scrivi(lunghi);
    // Asserted before the columns are overlaid, since a file of another length would make every
    // position meaningless.
    ASSERT_EQ(scritto.size(), atteso.size());
    // Start column and width. They lie in the first record, the card's, so a column in the record
    // is also a position in the file.
    const struct {
        int inizio, larghezza;
    } colonne[] = {{156, 50}, {206, 40}, {246, 30}, {306, 45}, {351, 115}};
    // Each replacement is exactly as wide as what it covers, so the columns after it do not shift.
    for (const auto &c : colonne)
        atteso.replace(c.inizio - 1, c.larghezza, io::ToWindows1252(lungo.repeated(2).left(c.larghezza)));
    EXPECT_EQ(scritto, atteso);

    const struct {
        bool cliente;
        const char *campo;
        int larghezza;
    } codici[] = {{false, "COD_ART", 18}, {false, "MATRICOLA", 20}, {false, "NUM_DOC", 7},
                  {true, "PROV", 2},      {true, "CAP", 5},         {true, "TELEFONO", 16}};
    for (const auto &c : codici) {
        // Starts from the good card each time, so the field just widened is the only one that can
        // be refused. PROV, 2 wide, is given 999.
        service::SchedaReferto r = solito;
        (c.cliente ? r.cliente : r.scheda).insert(QLatin1String(c.campo), QString(c.larghezza + 1, u'9'));
        try {
            scrivi(r);
            // ADD_FAILURE records the error and goes on to the remaining codes, where FAIL would
            // end the test.
            ADD_FAILURE() << c.campo << ": the file was written";
        } catch (const db::Error &error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("Scheda 42: il valore del campo %1 supera i %2 caratteri "
                                     "previsti.")
                          .arg(QLatin1String(c.campo))
                          .arg(c.larghezza));
        }
    }
}

TEST_F(RefertiTest, KenwoodTableIsRefilledWithOneRowPerCard)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString path = QDir(cartella.path()).filePath(QStringLiteral("KENWOOD.DBF"));
    QList<io::DbfCampo> campi;
    for (const char *nome :
         {"CAT",        "CLIENTE",    "PRIV_RIV", "INDIRIZZO",  "CITTA",     "CAP",     "PV",
          "TEL",        "MODELLO",    "MATR",     "GARANZIA",   "STATO_LAV", "GARA_SN", "DOCUM_OUT",
          "DIFET_DEN1", "DIFET_RIP1", "GUASTO",   "COMPONENTE", "RIC1",      "RIC2",    "RIC3"})
        campi << io::DbfCampo{QString::fromLatin1(nome), 'C', 40};
    // The table has room for three parts and the card has two, so the third pair of columns must
    // stay empty.
    for (const char *nome : {"SCHEDA", "MD", "QRIC1", "QRIC2", "QRIC3"})
        campi << io::DbfCampo{QString::fromLatin1(nome), 'N', 6};
    for (const char *nome : {"DATA_IN", "DATA_OUT", "DATA_RIP", "DATA_VEND"})
        campi << io::DbfCampo{QString::fromLatin1(nome), 'D', 8};
    {
        // The block destroys the writer before the export opens the same file. The OLD row must be
        // gone after the export.
        auto tabella = io::DbfWriter::Create(path, campi);
        tabella->Append({{QStringLiteral("CAT"), QStringLiteral("OLD")}});
        tabella->Commit();
    }
    QVariantMap scheda = SchedaConRicambi();
    // The copy keeps the key of card 42, and differs from it only in number, customer type and
    // state.
    QVariantMap rivenditore = scheda;
    rivenditore.insert(QStringLiteral("NUMERO"), 43);
    rivenditore.insert(QStringLiteral("TIPO_CLI"), QStringLiteral("R"));
    rivenditore.insert(QStringLiteral("STATO_LAV"), QStringLiteral("AC"));

    // Exported twice: rows that piled up would give four or more instead of two.
    for (int volta = 0; volta < 2; ++volta)
        service::TracciatoKenwood(path, {Referto(scheda), Referto(rivenditore)}, QStringLiteral("K9"));
    io::DbfReader letta(path);
    ASSERT_EQ(letta.RecordCount(), 2) << "only the last export's rows";
    ASSERT_TRUE(letta.Next());
    EXPECT_EQ(letta.Text(QStringLiteral("CAT")), QStringLiteral("K9"));
    EXPECT_EQ(letta.Value(QStringLiteral("SCHEDA")).toInt(), 42);
    // The card's state US is written as CO, while the AC of the second card passes unchanged.
    EXPECT_EQ(letta.Text(QStringLiteral("STATO_LAV")), QStringLiteral("CO"));
    EXPECT_EQ(letta.Text(QStringLiteral("GARA_SN")), QStringLiteral("NO")) << "type H";
    EXPECT_EQ(letta.Text(QStringLiteral("RIC1")), QStringLiteral("V-100"));
    EXPECT_EQ(letta.Value(QStringLiteral("QRIC1")).toInt(), 2);
    EXPECT_EQ(letta.Text(QStringLiteral("RIC2")), QStringLiteral("D-101"));
    EXPECT_TRUE(letta.Text(QStringLiteral("RIC3")).isEmpty());
    // The two columns do not follow the same part: MAIN is the board of the first part, but its
    // position IC1 is not what COMPONENTE holds.
    EXPECT_EQ(letta.Text(QStringLiteral("GUASTO")), QStringLiteral("MAIN"));
    EXPECT_EQ(letta.Text(QStringLiteral("COMPONENTE")), QString())
        << "the last part with a board has no position";
    EXPECT_EQ(letta.Value(QStringLiteral("DATA_VEND")).toDate(), QDate(2025, 7, 4));
    EXPECT_EQ(letta.Value(QStringLiteral("MD")).toInt(), 3);
    ASSERT_TRUE(letta.Next());
    // This card is of type H as well; the customer type R prevails and gives PV instead of NO.
    EXPECT_EQ(letta.Text(QStringLiteral("GARA_SN")), QStringLiteral("PV")) << "a dealer's card";
    EXPECT_EQ(letta.Text(QStringLiteral("STATO_LAV")), QStringLiteral("AC"));
}

TEST_F(RefertiTest, KenwoodTableWithTooFewPartColumnsIsRefusedAndKept)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString path = QDir(cartella.path()).filePath(QStringLiteral("KENWOOD.DBF"));
    // The columns of the test above without RIC2, RIC3, QRIC2 and QRIC3: room for one part, while
    // the card has two.
    QList<io::DbfCampo> campi;
    for (const char *nome :
         {"CAT",     "SCHEDA",   "CLIENTE",    "PRIV_RIV",  "INDIRIZZO", "CITTA",      "CAP",
          "PV",      "TEL",      "MODELLO",    "MATR",      "GARANZIA",  "STATO_LAV",  "GARA_SN",
          "DATA_IN", "DATA_OUT", "DATA_RIP",   "DATA_VEND", "DOCUM_OUT", "DIFET_DEN1", "DIFET_RIP1",
          "MD",      "GUASTO",   "COMPONENTE", "RIC1",      "QRIC1"})
        campi << io::DbfCampo{QString::fromLatin1(nome), 'C', 20};
    {
        auto tabella = io::DbfWriter::Create(path, campi);
        tabella->Append({{QStringLiteral("CAT"), QStringLiteral("OLD")}});
        tabella->Commit();
    }
    EXPECT_THROW(service::TracciatoKenwood(path, {Referto(SchedaConRicambi())}, QStringLiteral("K9")),
                 db::Error);
    // The refusal has to come before the table is emptied, so the OLD row is still there.
    io::DbfReader letta(path);
    ASSERT_EQ(letta.RecordCount(), 1);
    ASSERT_TRUE(letta.Next());
    EXPECT_EQ(letta.Text(QStringLiteral("CAT")), QStringLiteral("OLD"));
    // The export refills a table and does not create one: a missing file is an error even with no
    // cards to write.
    EXPECT_THROW(service::TracciatoKenwood(QDir(cartella.path()).filePath(QStringLiteral("NONE.DBF")), {},
                                           QStringLiteral("K9")),
                 db::Error);
}

} // namespace
} // namespace test
