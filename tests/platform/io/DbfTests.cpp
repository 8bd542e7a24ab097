// dBase tables: a new file with its fields, records appended and updated in place, read back;
// headers that do not match their file refused with a message naming it.

#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/FixedWidth.h"
#include "support/ValoriLimite.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using io::DbfCampo;

// A file that cannot be opened gives empty bytes, so the failure shows in the comparison made by
// the caller.
QByteArray Leggi(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// It returns void because the ASSERT macros need it. A failed one leaves only this function, and
// the calling test goes on.
void Scrivi(const QString &path, const QByteArray &bytes)
{
    // The old content is dropped first: a shorter copy must not keep the tail of a longer one
    // written before it under the same name.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each entry is name, type, width and decimals. The widths add up to 67, so a record takes 68
// bytes with its deletion flag. Moving or resizing a field also moves the offsets kept in kPrezzo
// and kPezzi.
const QList<DbfCampo> kCampi = {
    {QStringLiteral("CODICE"), 'C', 13, 0}, {QStringLiteral("DESCRIZ"), 'C', 30, 0},
    {QStringLiteral("PREZZO"), 'N', 10, 2}, {QStringLiteral("PEZZI"), 'N', 5, 0},
    {QStringLiteral("DATA"), 'D', 8, 0},    {QStringLiteral("ATTIVO"), 'L', 1, 0},
};

class DbfTest : public ::testing::Test {
protected:
    // Values follow from the record number, so a test can foresee them: record 1 has code 8001,
    // price 1.25, one piece, 2 December 2026 and ATTIVO false. The first key is in lower case on
    // purpose, as field names match in any case.
    QString Crea(const QString &nome, int record)
    {
        const QString path = m_dir.filePath(nome);
        auto writer = io::DbfWriter::Create(path, kCampi);
        for (int i = 0; i < record; ++i)
            writer->Append({{QStringLiteral("codice"), QStringLiteral("800%1").arg(i)},
                            {QStringLiteral("DESCRIZ"), QStringLiteral("Caffè n. %1").arg(i)},
                            {QStringLiteral("PREZZO"), 1.25 * i},
                            {QStringLiteral("PEZZI"), i},
                            {QStringLiteral("DATA"), QDate(2026, 12, 1).addDays(i)},
                            {QStringLiteral("ATTIVO"), i % 2 == 0}});
        // Without the commit the file would never appear under its name.
        writer->Commit();
        return path;
    }
    // Writes `bytes` over a field of a record, as a damaged or foreign writer leaves it: `inizio`
    // counts from the record's deletion flag.
    static void Sovrascrivi(const QString &path, int riga, int inizio, const QByteArray &bytes)
    {
        // The sizes come from the header of the file itself, so the position stays right if the
        // fields change.
        const io::DbfIntestazione h = io::ControllaDbf(path);
        QFile file(path);
        // ReadWrite keeps the content, while WriteOnly alone would empty the file before the seek.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Row 1 with kCodice, for example, lies 68 + 1 = 69 bytes after the header. The cast makes
        // the product 64 bits wide.
        ASSERT_TRUE(file.seek(h.lunghezzaIntestazione + qint64(riga) * h.lunghezzaRecord + inizio));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir m_dir;
};

// Where the fields of kCampi start in a record, after the deletion flag.
constexpr int kCodice = 1, kPrezzo = 44, kPezzi = 54;

TEST_F(DbfTest, ANewFileAppendedAndUpdatedReadsBackAsWritten)
{
    const QString path = m_dir.filePath(QStringLiteral("listino.dbf"));
    {
        auto writer = io::DbfWriter::Create(path, kCampi);
        writer->Append({{QStringLiteral("CODICE"), QStringLiteral("8001234567890")},
                        {QStringLiteral("DESCRIZ"), QStringLiteral("Caffè più buono")},
                        {QStringLiteral("PREZZO"), -0.001},
                        {QStringLiteral("PEZZI"), 12},
                        {QStringLiteral("DATA"), QDate(2026, 2, 28)},
                        {QStringLiteral("ATTIVO"), true}});
        writer->Append({{QStringLiteral("CODICE"), QStringLiteral("X")}}); // the rest empty
        EXPECT_FALSE(QFile::exists(path)) << "a new file takes its name only when complete";
        writer->Commit();
    }
    {
        // The first writer is gone by now, closed by its block, so this one starts from the
        // finished file.
        auto writer = io::DbfWriter::Open(path);
        EXPECT_EQ(writer->RecordCount(), 2);
        // 9999999.99 takes exactly the 10 characters of PREZZO, the largest value with two
        // decimals that fits.
        writer->Append(
            {{QStringLiteral("CODICE"), QStringLiteral("TERZO")}, {QStringLiteral("PREZZO"), 9999999.99}});
        // Records count from 0, so this is the second one. Only the two named fields change: its
        // code X is still expected below.
        writer->Update(1, {{QStringLiteral("PEZZI"), 7}, {QStringLiteral("ATTIVO"), false}});
        writer->Commit();
    }
    io::DbfReader reader(path);
    EXPECT_EQ(reader.RecordCount(), 3);
    EXPECT_EQ(reader.CodePage(), QStringLiteral("LDID/87"));
    EXPECT_EQ(reader.FieldNames(), (QStringList{"CODICE", "DESCRIZ", "PREZZO", "PEZZI", "DATA", "ATTIVO"}));
    // The reader starts before the first record, so Next must be called once before any field is
    // read.
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(QStringLiteral("CODICE")), QStringLiteral("8001234567890"));
    EXPECT_EQ(reader.Text(QStringLiteral("DESCRIZ")), QStringLiteral("Caffè più buono"));
    EXPECT_EQ(reader.Value(QStringLiteral("PREZZO")).toDouble(), 0) << "no \"-0.00\"";
    EXPECT_EQ(reader.Value(QStringLiteral("PEZZI")).toInt(), 12);
    EXPECT_EQ(reader.Value(QStringLiteral("DATA")).toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(reader.Value(QStringLiteral("ATTIVO")), QVariant(true));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(QStringLiteral("CODICE")), QStringLiteral("X"));
    // A field left out of Append is stored blank and comes back as null, not as an empty text or
    // an invalid date.
    EXPECT_TRUE(reader.Value(QStringLiteral("DESCRIZ")).isNull());
    EXPECT_TRUE(reader.Value(QStringLiteral("DATA")).isNull());
    EXPECT_EQ(reader.Value(QStringLiteral("PEZZI")).toInt(), 7) << "updated in place";
    EXPECT_EQ(reader.Value(QStringLiteral("ATTIVO")), QVariant(false));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(QStringLiteral("CODICE")), QStringLiteral("TERZO"));
    EXPECT_DOUBLE_EQ(reader.Value(QStringLiteral("PREZZO")).toDouble(), 9999999.99);
    EXPECT_FALSE(reader.Next());
}

// Numbers round halves away from zero on the value as stored: the conversion alone rounded the
// binary neighbour, writing 1,005 as 1.00 and 2,675 as 2.67; whole units rounded 2,5 to 2.
TEST_F(DbfTest, NumbersRoundHalvesAwayFromZeroAsStored)
{
    // Each text is PREZZO, 10 characters, followed by PEZZI, 5 characters, both aligned right. The
    // double nearest to 1.005 lies just below it, yet 1.01 is expected. -2.5 goes to -3, away from
    // zero, while 2.4999 is below the half and gives 2.
    const struct {
        double prezzo, pezzi;
        const char *scritto;
    } casi[] = {{1.005, 0.5, "      1.01    1"},
                {2.675, 2.5, "      2.68    3"},
                {-0.125, -2.5, "     -0.13   -3"},
                {0.004, 2.4999, "      0.00    2"}};
    const QString path = m_dir.filePath(QStringLiteral("mezzi.dbf"));
    {
        auto writer = io::DbfWriter::Create(path, kCampi);
        for (const auto &c : casi)
            writer->Append({{QStringLiteral("CODICE"), QStringLiteral("A")},
                            {QStringLiteral("PREZZO"), c.prezzo},
                            {QStringLiteral("PEZZI"), c.pezzi}});
        writer->Commit();
    }
    const io::DbfIntestazione h = io::ControllaDbf(path);
    // The bytes are read directly, since a reader would turn them into numbers and hide the
    // padding and the decimals written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (int i = 0; i < int(std::size(casi)); ++i) {
        ASSERT_TRUE(file.seek(h.lunghezzaIntestazione + qint64(i) * h.lunghezzaRecord + kPrezzo));
        // PEZZI follows PREZZO in the record, so 10 + 5 bytes from kPrezzo cover both.
        EXPECT_EQ(file.read(15), QByteArray(casi[i].scritto)) << casi[i].prezzo;
    }
}

TEST_F(DbfTest, AValueThatDoesNotFitWritesNothingAndNamesFileAndField)
{
    const QString path = Crea(QStringLiteral("a.dbf"), 2);
    // The content before the attempts is the yardstick: after each refused pair of writes the file
    // must match it byte for byte.
    const QByteArray prima = Leggi(path);
    struct Case {
        const char *nome;
        QVariantHash valori;
        const char *messaggio;
    };
    // The first two miss by one character. The code has 14 digits for 13 places, and 12345678.9 is
    // written with two decimals as 12345678.90, 11 characters for 10.
    const QList<Case> cases = {
        {"text",
         {{QStringLiteral("CODICE"), QStringLiteral("80012345678901")}},
         "del campo CODICE supera le 13"},
        {"number", {{QStringLiteral("PREZZO"), 12345678.9}}, "del campo PREZZO supera le 10"},
        {"not a number",
         {{QStringLiteral("PEZZI"), QStringLiteral("tre")}},
         "non è valido per il campo PEZZI"},
        {"not a date", {{QStringLiteral("DATA"), QStringLiteral("ieri")}}, "non è valido per il campo DATA"},
        {"unknown field", {{QStringLiteral("COLORE"), 1}}, "il campo COLORE non esiste"},
    };
    for (const Case &c : cases) {
        auto writer = io::DbfWriter::Open(path);
        QVariantHash valori = c.valori;
        // A valid value goes along with the bad one. If fields were stored before all of them were
        // checked, this text could reach the file, and the hash gives no order to rely on.
        valori.insert(QStringLiteral("DESCRIZ"), QStringLiteral("scritto per sbaglio"));
        // The same values are tried first as a new record, then as a change to record 0.
        for (int modo = 0; modo < 2; ++modo) {
            try {
                if (modo == 0)
                    writer->Append(valori);
                else
                    writer->Update(0, valori);
                ADD_FAILURE() << c.nome << ": accepted";
            } catch (const db::Error &e) {
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.messaggio))) << e.what();
            }
        }
        // Committing after refused writes is allowed and must leave the file as it was, record
        // count included.
        writer->Commit();
        EXPECT_EQ(Leggi(path), prima) << c.nome;
    }
    // The table has records 0 and 1, so 2 is the first number past the end, refused even with no
    // values to write.
    EXPECT_THROW(io::DbfWriter::Open(path)->Update(2, {}), db::Error);

    // Bad field lists refuse the new file, and an abandoned one leaves nothing.
    const QString nuovo = m_dir.filePath(QStringLiteral("nuovo.dbf"));
    // Refused in turn: no fields, a name over the ten characters dBase allows, a text wider than
    // 254, a number whose four decimals, point and first digit need 6 places out of 5, the memo
    // type, and two names that differ only in case.
    for (const QList<DbfCampo> &campi :
         {QList<DbfCampo>{}, QList<DbfCampo>{{QStringLiteral("NOMETROPPOLUNGO"), 'C', 5, 0}},
          QList<DbfCampo>{{QStringLiteral("A"), 'C', 255, 0}},
          QList<DbfCampo>{{QStringLiteral("A"), 'N', 5, 4}},
          QList<DbfCampo>{{QStringLiteral("A"), 'M', 10, 0}},
          QList<DbfCampo>{{QStringLiteral("A"), 'C', 5, 0}, {QStringLiteral("a"), 'N', 5, 0}}})
        EXPECT_THROW(io::DbfWriter::Create(nuovo, campi), db::Error);
    // The writer is a temporary and is destroyed at the end of this statement without a commit.
    io::DbfWriter::Create(nuovo, kCampi)->Append({{QStringLiteral("CODICE"), QStringLiteral("1")}});
    // The pattern also catches a working file whose name begins like the final one.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("nuovo*")}).isEmpty());
}

// A field is read whole. A NUL inside it refuses it naming field and row: read as the end of a C
// string it made "P1", NUL, "ZZ" the code P1 and "1", NUL, "2" the number 1. NULs that pad the
// field's end are read as blanks are.
TEST_F(DbfTest, ANulInsideAFieldRefusesItNamingFieldAndRow)
{
    const QString path = Crea(QStringLiteral("nul.dbf"), 3);
    // The length is given because QByteArray would otherwise stop at the first NUL. Here P1 is
    // followed by eleven NULs, all of them padding.
    Sovrascrivi(path, 0, kCodice, QByteArray("P1\0\0\0\0\0\0\0\0\0\0\0", 13));
    // Blanks follow ZZ up to the 13 characters, so this NUL has text on both sides and cannot be
    // padding.
    Sovrascrivi(path, 1, kCodice, QByteArray("P1\0ZZ        ", 13));
    // The literal is split because \0 followed directly by 2 would be read as a single octal
    // escape, not as a NUL and the digit 2.
    Sovrascrivi(path, 2, kPezzi,
                QByteArray("  1\0"
                           "2",
                           5));
    io::DbfReader reader(path);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(QStringLiteral("CODICE")), QStringLiteral("P1"));
    EXPECT_EQ(reader.Raw(QStringLiteral("CODICE")), QStringLiteral("P1"));
    EXPECT_EQ(reader.Untrimmed(QStringLiteral("CODICE")), QStringLiteral("P1"));
    // The three ways of reading a field must all refuse it with the same whole message. The row in
    // the message counts from 1, while Sovrascrivi counts from 0.
    const auto rifiutato = [&](const char *campo, int riga) {
        const QString nome = QLatin1String(campo);
        const QString atteso = QStringLiteral("Valore non valido nel campo %1, riga %2, del file %3.")
                                   .arg(nome)
                                   .arg(riga)
                                   .arg(path);
        for (const auto &leggi : std::initializer_list<std::function<void()>>{
                 [&] { reader.Value(nome); }, [&] { reader.Raw(nome); }, [&] { reader.Untrimmed(nome); }}) {
            try {
                leggi();
                ADD_FAILURE() << campo << " read";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.Message(), atteso);
            }
        }
    };
    // Moving to the damaged record succeeds. The refusal comes only when the bad field is asked
    // for.
    ASSERT_TRUE(reader.Next());
    rifiutato("CODICE", 2);
    EXPECT_EQ(reader.Text(QStringLiteral("DESCRIZ")), QStringLiteral("Caffè n. 1"))
        << "the others still read";
    ASSERT_TRUE(reader.Next());
    rifiutato("PEZZI", 3);
}

// A number field is read as every number from outside (platform/core/NumeroEsterno.h, with the
// point): the shared edge values, written into the field as a foreign writer would.
TEST_F(DbfTest, NumberFieldsReadTheEdgeValuesStrictly)
{
    const QString path = Crea(QStringLiteral("numeri.dbf"), 1);
    for (const test::ValoreLimite &v : test::ValoriLimite()) {
        const QByteArray bytes = io::ToWindows1252(v.testo);
        // Longer values cannot stand in PREZZO, which is 10 wide, and are left out.
        if (bytes.size() > 10) continue;
        SCOPED_TRACE(v.testo.toStdString());
        // Padding to the full width overwrites the value left by the previous round.
        Sovrascrivi(path, 0, kPrezzo, bytes.rightJustified(10, ' '));
        io::DbfReader reader(path);
        ASSERT_TRUE(reader.Next());
        // It stays null when Value throws, so a refused value goes through the same check as one
        // that is read as no number.
        QVariant letto;
        try {
            letto = reader.Value(QStringLiteral("PREZZO"));
        } catch (const db::Error &) {
            // Only a value with a NUL in it may throw. Other text that is not a number must come
            // back as null.
            EXPECT_TRUE(bytes.contains('\0'));
        }
        ASSERT_EQ(letto.isNull(), !v.punto.has_value());
        if (v.punto) {
            EXPECT_EQ(letto.toDouble(), *v.punto);
        }
    }
}

// Every header that does not match its file is refused with a message naming the file; none
// crashes the program or keeps it reading what is not there.
TEST_F(DbfTest, TruncatedAndMutatedHeadersAreRefusedNamingTheFile)
{
    const QString originale = Crea(QStringLiteral("originale.dbf"), 5);
    const QByteArray intero = Leggi(originale);
    const io::DbfIntestazione h = io::ControllaDbf(originale);
    // This counts the header and the five records only. Whatever follows the last record is not
    // included, so a cut below this length loses something that the header promises.
    const qint64 dati = h.lunghezzaIntestazione + h.record * h.lunghezzaRecord;
    const QString path = m_dir.filePath(QStringLiteral("rotto.dbf"));
    // The fixed seed gives the same cuts and changes on every run, so the round number in a
    // failure is enough to repeat it.
    std::mt19937 caso(20261215);
    int rifiutati = 0, letti = 0;
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = intero;
        bool deveRifiutare = false;
        if (i == 0) {
            // Four billion records claimed.
            bytes[4] = bytes[5] = bytes[6] = bytes[7] = char(0xFF);
            deveRifiutare = true;
        } else if (i % 2 == 1) {
            // The remainder runs from 0 to dati - 1, so an empty file is possible and at least one
            // byte of the data is always missing.
            const int lunghezza = int(caso() % dati);
            bytes.truncate(lunghezza);
            deveRifiutare = true;
        } else {
            // One to three bytes of the header changed, the sizes and the field descriptors
            // most of all.
            const int volte = 1 + int(caso() % 3);
            for (int k = 0; k < volte; ++k) {
                // Half of the draws fall in the first 12 bytes, where the record count and the
                // header and record lengths are, the rest anywhere in the header.
                const int at = caso() % 2 == 0 ? int(caso() % 12) : int(caso() % h.lunghezzaIntestazione);
                // The new byte may equal the old one or touch nothing that matters, so these
                // rounds do not have to be refused.
                bytes[at] = char(caso() % 256);
            }
        }
        Scrivi(path, bytes);
        SCOPED_TRACE(i);
        try {
            io::DbfReader reader(path);
            int record = 0;
            while (reader.Next()) {
                // Every field is read, so a descriptor pointing outside the record would show up
                // here and not only when the file is opened.
                for (const QString &campo : reader.FieldNames())
                    reader.Value(campo);
                ++record;
            }
            // Only five records were written, so a larger number would mean reading past them.
            EXPECT_LE(record, 5);
            EXPECT_FALSE(deveRifiutare) << "a cut file was read";
            // A file that could be read is also opened for writing. If that is refused, the round
            // counts among the refusals below.
            io::DbfWriter::Open(path)->Commit();
            ++letti;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
            // This wording belongs to a file refused as a whole. The refusal of a single field
            // starts with "Valore non valido" and would fail here.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Il file "))) << e.what();
            // What the reader refuses, the writer must refuse too, or it could add records to a
            // broken table.
            EXPECT_THROW(io::DbfWriter::Open(path), db::Error);
            ++rifiutati;
        }
    }
    // The false record count and the 100 cuts on odd rounds must all be refused, which makes 101
    // before any changed header is counted.
    EXPECT_GE(rifiutati, 100);
    EXPECT_GT(letti, 0) << "changes that keep the header whole are still read";
}

} // namespace
