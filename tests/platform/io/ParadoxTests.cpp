// Paradox tables through pxlib: a new table, records appended and updated, read back; headers
// and block chains that do not match their file refused with a message naming it.

#include "platform/db/Error.h"
#include "platform/io/Paradox.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

using io::ParadoxCampo;

// A missing file reads as empty here, so it compares equal only to empty content.
QByteArray Leggi(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. The damaged-header test writes the same path again and again with
// different lengths, and a tail left from a longer round would make a cut file look complete.
void Scrivi(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Only the 'A' fields give a length, which is the most characters they accept; the other types
// pass 0. Tests name these fields in upper or lower case, so lookups must ignore case.
const QList<ParadoxCampo> kCampi = {
    {QStringLiteral("Codice"), 'A', 13}, {QStringLiteral("Descrizione"), 'A', 30},
    {QStringLiteral("Prezzo"), 'N', 0},  {QStringLiteral("Importo"), '$', 0},
    {QStringLiteral("Pezzi"), 'S', 0},   {QStringLiteral("Progressivo"), 'I', 0},
    {QStringLiteral("Data"), 'D', 0},    {QStringLiteral("Attivo"), 'L', 0},
};

class ParadoxTest : public ::testing::Test {
protected:
    // Builds a committed table with predictable rows: record 2 has code "8002", price 2.5, 2
    // pieces and the date 3 December 2026. Importo, Progressivo and Attivo are left unset. The
    // commit must come before the return, because the table object ends there and the file has its
    // name only after it.
    QString Crea(const QString &nome, int record)
    {
        const QString path = m_dir.filePath(nome);
        auto table = io::ParadoxTable::Create(path, kCampi);
        for (int i = 0; i < record; ++i)
            table->Append({{QStringLiteral("codice"), QStringLiteral("800%1").arg(i)},
                           {QStringLiteral("DESCRIZIONE"), QStringLiteral("Caffè n. %1").arg(i)},
                           {QStringLiteral("PREZZO"), 1.25 * i},
                           {QStringLiteral("PEZZI"), i},
                           {QStringLiteral("DATA"), QDate(2026, 12, 1).addDays(i)}});
        table->Commit();
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(ParadoxTest, ANewTableAppendedAndUpdatedReadsBackAsWritten)
{
    const QString path = m_dir.filePath(QStringLiteral("Vendite.db"));
    {
        auto table = io::ParadoxTable::Create(path, kCampi);
        table->Append({{QStringLiteral("CODICE"), QStringLiteral("8001234567890")},
                       {QStringLiteral("DESCRIZIONE"), QStringLiteral("Caffè più buono")},
                       {QStringLiteral("PREZZO"), -2.5},
                       {QStringLiteral("IMPORTO"), 1234.56},
                       {QStringLiteral("PEZZI"), -3},
                       {QStringLiteral("PROGRESSIVO"), 100000},
                       {QStringLiteral("DATA"), QDate(2026, 2, 28)},
                       {QStringLiteral("ATTIVO"), true}});
        EXPECT_FALSE(QFile::exists(path)) << "a new table takes its name only when complete";
        table->Commit();
    }
    {
        // The second argument opens the table for changes; without it Append throws, as the end of
        // this test checks.
        auto table = io::ParadoxTable::Open(path, true);
        // Enough records to need a second data block.
        for (int i = 0; i < 150; ++i)
            table->Append(
                {{QStringLiteral("CODICE"), QStringLiteral("R%1").arg(i)}, {QStringLiteral("PEZZI"), i}});
        // Records count from 0, so this changes the one written before the table was reopened.
        // Just two fields are given, and the checks below show that the others keep their values.
        table->Update(0, {{QStringLiteral("PEZZI"), 7}, {QStringLiteral("ATTIVO"), false}});
        table->Commit();
    }
    auto table = io::ParadoxTable::Open(path);
    // One record from the first session and 150 from the second, with indexes 0 to 150. The last
    // therefore holds "R149", and 151 is the first index refused.
    ASSERT_EQ(table->RecordCount(), 151);
    EXPECT_TRUE(table->HasField(QStringLiteral("descrizione")));
    const QVariantHash primo = table->Record(0);
    EXPECT_EQ(primo.value("CODICE").toString(), QStringLiteral("8001234567890"));
    EXPECT_EQ(primo.value("DESCRIZIONE").toString(), QStringLiteral("Caffè più buono"));
    EXPECT_DOUBLE_EQ(primo.value("PREZZO").toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(primo.value("IMPORTO").toDouble(), 1234.56);
    EXPECT_EQ(primo.value("PEZZI").toInt(), 7) << "updated in place";
    EXPECT_EQ(primo.value("PROGRESSIVO").toInt(), 100000);
    EXPECT_EQ(primo.value("DATA").toDate(), QDate(2026, 2, 28));
    // Compares the variant itself, because toBool() would also give false for a field that is
    // absent from the record.
    EXPECT_EQ(primo.value("ATTIVO"), QVariant(false));
    const QVariantHash ultimo = table->Record(150);
    EXPECT_EQ(ultimo.value("CODICE").toString(), QStringLiteral("R149"));
    EXPECT_EQ(ultimo.value("PEZZI").toInt(), 149);
    // Fields that Append was not given must come back null, so that a reader can tell them from a
    // real zero, false or blank.
    for (const char *vuoto : {"DESCRIZIONE", "PREZZO", "DATA", "ATTIVO", "PROGRESSIVO"})
        EXPECT_TRUE(ultimo.value(QLatin1String(vuoto)).isNull()) << vuoto;
    EXPECT_THROW(table->Record(151), db::Error);
    EXPECT_THROW(table->Append({}), db::Error) << "opened for reading";
}

TEST_F(ParadoxTest, AValueThatDoesNotFitWritesNothingAndNamesFileAndField)
{
    const QString path = Crea(QStringLiteral("a.db"), 2);
    const QByteArray prima = Leggi(path);
    struct Case {
        const char *nome;
        QVariantHash valori;
        const char *messaggio;
    };
    // Each value breaks one rule: 14 characters in a field of 13, 40000 in a 16-bit field that
    // ends at 32767, a fraction in a whole-number field, a text that is no date, and a name the
    // table lacks.
    const QList<Case> cases = {
        {"text",
         {{QStringLiteral("CODICE"), QStringLiteral("80012345678901")}},
         "del campo CODICE supera le 13"},
        {"short", {{QStringLiteral("PEZZI"), 40000}}, "non è valido per il campo PEZZI"},
        {"fraction", {{QStringLiteral("PROGRESSIVO"), 1.5}}, "non è valido per il campo PROGRESSIVO"},
        {"not a date", {{QStringLiteral("DATA"), QStringLiteral("ieri")}}, "non è valido per il campo DATA"},
        {"unknown field", {{QStringLiteral("COLORE"), 1}}, "il campo COLORE non esiste"},
    };
    for (const Case &c : cases) {
        auto table = io::ParadoxTable::Open(path, true);
        QVariantHash valori = c.valori;
        // A good value goes along with the bad one. If fields were stored while they were still
        // being checked, this text would reach the file and the comparison of bytes below would
        // fail.
        valori.insert(QStringLiteral("DESCRIZIONE"), QStringLiteral("scritto per sbaglio"));
        for (int modo = 0; modo < 2; ++modo) {
            try {
                if (modo == 0)
                    table->Append(valori);
                else
                    table->Update(0, valori);
                ADD_FAILURE() << c.nome << ": accepted";
            } catch (const db::Error &e) {
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.messaggio))) << e.what();
            }
        }
        // Committing after both refusals must leave the file the same byte for byte, so a rejected
        // record may not leave even a changed count behind.
        table->Commit();
        EXPECT_EQ(Leggi(path), prima) << c.nome;
    }
    const QString nuovo = m_dir.filePath(QStringLiteral("nuovo.db"));
    // Refused in turn: no fields at all, a text of length 0, a text of length 256, the type 'M',
    // and two names that differ only in case.
    for (const QList<ParadoxCampo> &campi :
         {QList<ParadoxCampo>{}, QList<ParadoxCampo>{{QStringLiteral("A"), 'A', 0}},
          QList<ParadoxCampo>{{QStringLiteral("A"), 'A', 256}},
          QList<ParadoxCampo>{{QStringLiteral("A"), 'M', 10}},
          QList<ParadoxCampo>{{QStringLiteral("A"), 'S', 0}, {QStringLiteral("a"), 'N', 0}}})
        EXPECT_THROW(io::ParadoxTable::Create(nuovo, campi), db::Error);
    // The table is destroyed at the end of this statement without a commit. The pattern below then
    // finds neither the final name nor a leftover file whose name starts the same way.
    io::ParadoxTable::Create(nuovo, kCampi)->Append({{QStringLiteral("CODICE"), QStringLiteral("1")}});
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("nuovo*")}).isEmpty());
}

TEST_F(ParadoxTest, TruncatedAndMutatedHeadersAreRefusedNamingTheFile)
{
    const QString originale = Crea(QStringLiteral("originale.db"), 130);
    const QByteArray intero = Leggi(originale);
    const io::ParadoxIntestazione h = io::ControllaParadox(originale);
    ASSERT_EQ(h.record, 130);
    // With at least two blocks the file has a chain between blocks to damage, not just a single
    // block head.
    ASSERT_GE(h.blocchi, 2);
    const QString path = m_dir.filePath(QStringLiteral("rotto.db"));
    // The places whose change matters most: sizes and counts, the password mark, the field types,
    // and the heads of the data blocks.
    QList<int> sensibili;
    for (int at = 0; at < 0x12; ++at)
        sensibili << at;
    sensibili << 0x21 << 0x22 << 0x25 << 0x26 << 0x27 << 0x28 << 0x39;
    // Two bytes for each field, so the eight fields of kCampi cover 16 places starting at 0x78.
    for (int at = 0x78; at < 0x78 + 2 * h.campi.size(); ++at)
        sensibili << at;
    // Blocks follow the header one after another at a fixed size, so each head is found by
    // multiplication; its first six bytes are added.
    for (int blocco = 0; blocco < h.blocchi; ++blocco)
        for (int k = 0; k < 6; ++k)
            sensibili << h.lunghezzaIntestazione + blocco * h.dimensioneBlocco + k;
    // A fixed seed makes every run build the same damaged files, so the round number in a
    // failure's trace is enough to reproduce it.
    std::mt19937 caso(20261215);
    int rifiutati = 0, letti = 0;
    // Round 0 makes one fixed change, the 100 odd rounds cut the file, and the remaining 99 even
    // rounds change single bytes. Only the first two kinds must be refused.
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = intero;
        bool deveRifiutare = false;
        if (i == 0) {
            bytes[6] = bytes[7] = bytes[8] = bytes[9] = char(0xFF);
            deveRifiutare = true;
        } else if (i % 2 == 1) {
            // The new length lies between 0 and the size less 2, so the file is always really
            // shorter and can even be empty.
            bytes.truncate(int(caso() % (intero.size() - 1)));
            deveRifiutare = true;
        } else {
            const int volte = 1 + int(caso() % 3);
            for (int k = 0; k < volte; ++k) {
                // Three draws in four hit a listed place and the fourth any byte of the header.
                // The new value may equal the old one or do no harm, so these rounds may end in
                // either a refusal or a reading.
                const int at = caso() % 4 != 0 ? sensibili.at(int(caso() % sensibili.size()))
                                               : int(caso() % h.lunghezzaIntestazione);
                bytes[at] = char(caso() % 256);
            }
        }
        Scrivi(path, bytes);
        SCOPED_TRACE(i);
        // Opening and reading every record share one try block, so a refusal counts wherever the
        // damage is noticed. Any exception other than db::Error escapes and fails the test.
        try {
            auto table = io::ParadoxTable::Open(path);
            for (int r = 0; r < table->RecordCount(); ++r)
                table->Record(r);
            // A changed header that is still accepted may not claim more records than were
            // written.
            EXPECT_LE(table->RecordCount(), 130);
            EXPECT_FALSE(deveRifiutare) << "a cut file was read";
            ++letti;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
            ++rifiutati;
        }
    }
    // Round 0 and the 100 cut files already make 101 refusals. The second count keeps the test
    // from passing with a reader that refuses everything.
    EXPECT_GE(rifiutati, 100);
    EXPECT_GT(letti, 0);
}

} // namespace
