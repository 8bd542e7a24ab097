// Shared pieces of the shop network's exchange: table files, folders and packet numbers.

#include "exchange/Cartelle.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One column of each type. The rows below give their values in this order, and the table files
// carry the same names.
const QList<io::CampoTabella> Campi{{QStringLiteral("Cod_Art"), io::TipoCampo::Intero},
                                    {QStringLiteral("Id_Art"), io::TipoCampo::Testo},
                                    {QStringLiteral("Confezione"), io::TipoCampo::Numero},
                                    {QStringLiteral("DataMan"), io::TipoCampo::Data},
                                    {QStringLiteral("Note"), io::TipoCampo::Memo}};

// The first row has a value in each column, the second is empty except for its number, so values
// and NULLs pass through each type but the integer one. The memo has a line break and accented
// letters, which must survive unchanged.
TEST(TabellaFileScrittura, WritesWhatTheReaderReadsBackWithTypesAndNulls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TxArt7.db"));
    const QString memo = QStringLiteral("riga uno\nriga due, àèìòù");
    io::ScriviTabellaFile(
        path, QStringLiteral("TxArt"), Campi,
        {{12, QStringLiteral("A000123"), 2.5, QDateTime(QDate(2024, 3, 1), QTime(10, 5)), memo},
         {13, QString(), QVariant(), QVariant(QMetaType::fromType<QDate>()), QVariant()}});
    // Column names read in another case, as the receivers name them.
    const QList<QVariantList> rows = io::LeggiTabellaFile(
        path, {QStringLiteral("COD_ART"), QStringLiteral("id_art"), QStringLiteral("Confezione"),
               QStringLiteral("DataMan"), QStringLiteral("Note")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), 12);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("A000123"));
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 2.5);
    // A date and time of 2024-03-01 10:05 was written to a date column: the time is dropped and
    // the day comes back as ISO text.
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(rows[0][4].toString(), memo);
    // A null QString compares equal to an empty one, so this accepts either; the number and date
    // columns below must come back as real NULLs.
    EXPECT_EQ(rows[1][1].toString(), QString());
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_TRUE(rows[1][3].isNull());
    // Hidden files are listed too, so a leftover temporary with a dotted name would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("TxArt7.db")})
        << "no temporary file is left";
}

// Writes the same path three times: the second write replaces the first, and the third fails and
// must leave the second readable.
TEST(TabellaFileScrittura, ReplacesAFileWholeAndLeavesItOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TxArt7.db"));
    io::ScriviTabellaFile(path, QStringLiteral("TxArt"), Campi,
                          {{1, QStringLiteral("OLD"), 1.0, QVariant(), QVariant()}});
    io::ScriviTabellaFile(path, QStringLiteral("TxArt"), Campi,
                          {{2, QStringLiteral("NEW"), 1.0, QVariant(), QVariant()},
                           {3, QStringLiteral("NEW2"), 1.0, QVariant(), QVariant()}});
    // Two rows, not three: the second write does not append to the first.
    EXPECT_EQ(io::LeggiTabellaFile(path, {QStringLiteral("Id_Art")}).size(), 2);

    // A number that is not one stops the write: the earlier file stays as it was, nothing else.
    EXPECT_THROW(
        io::ScriviTabellaFile(path, QStringLiteral("TxArt"), Campi,
                              {{QStringLiteral("x1"), QStringLiteral("BAD"), 1.0, QVariant(), QVariant()}}),
        std::runtime_error);
    const QList<QVariantList> rows = io::LeggiTabellaFile(path, {QStringLiteral("Id_Art")});
    ASSERT_EQ(rows.size(), 2);
    // The count alone could not tell the surviving file from a damaged one, so the content is
    // checked as well.
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("NEW"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A row of the wrong width is refused too, and a folder that is missing is reported.
    EXPECT_THROW(io::ScriviTabellaFile(path, QStringLiteral("TxArt"), Campi, {{1}}), std::runtime_error);
    // The list of rows is empty, so no value can be at fault and the exception comes from the
    // folder.
    EXPECT_THROW(io::ScriviTabellaFile(dir.filePath(QStringLiteral("missing/TxArt7.db")),
                                       QStringLiteral("TxArt"), Campi, {}),
                 std::runtime_error);
}

TEST(CartelleScambio, MasksIgnoreCaseAndSubfoldersEndWithTheSeparator)
{
    QTemporaryDir dir;
    // Three packets in mixed case, one file with another prefix, and one whose name goes on after
    // ".db". The last two must not be taken for TxArt packets.
    for (const char *name : {"TxArt9.db", "TXART10.DB", "txart11.Db", "TxAcq9.db", "TxArt9.db.bak"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("TxArt12.db")); // a folder is not a packet
    // The numbers come out as integers in ascending order, whatever the case of the names.
    EXPECT_EQ(exchange::PacchettiInAttesa(dir.path()), (QList<int>{9, 10, 11}));
    // Here the order is that of the names, with capitals before small letters: "TX" comes before
    // "Tx", and that before "tx". Number 10 therefore precedes 9, so a caller that needs packet
    // order must go by the numbers.
    EXPECT_EQ(exchange::FileCartella(dir.path(), QStringLiteral("txart*.db")),
              (QStringList{QStringLiteral("TXART10.DB"), QStringLiteral("TxArt9.db"),
                           QStringLiteral("txart11.Db")}));
    // An empty path gives an empty list. QDir would take it for the current directory and list
    // files that have nothing to do with the exchange.
    EXPECT_TRUE(exchange::FileCartella(QString(), QStringLiteral("*")).isEmpty());
    // The separator is added when the folder lacks it and not doubled when it is there, as the
    // next line shows with "/x/up/".
    EXPECT_EQ(exchange::CartellaFatture(QStringLiteral("/x/up")), QStringLiteral("/x/up/Fatture/"));
    EXPECT_EQ(exchange::CartellaStorico(QStringLiteral("/x/up/")), QStringLiteral("/x/up/Storico/"));
}

TEST(CartelleScambio, PacketsInTheOrderTheyWereSent)
{
    struct Case {
        // The packet numbers as found in the folder, in no particular order; below it, the order
        // in which they must be received.
        QList<int> waiting;
        QList<int> order;
    };
    // Numbers start again from 1 after 9000, so a plain sort would put 2 before 8999 although it
    // was sent later. The last case shows that a number found twice is received once.
    const QList<Case> cases{
        {{10, 9}, {9, 10}},     // by number, not as text
        {{2, 8999}, {8999, 2}}, // the numbers wrapped
        {{1, 9000, 8998}, {8998, 9000, 1}},
        {{57}, {57}},
        {{5, 5, 4}, {4, 5}},
    };
    // The first waiting number is printed on failure to tell which case it was.
    for (const Case &c : cases)
        EXPECT_EQ(exchange::OrdinePacchetti(c.waiting), c.order) << c.waiting.first();
    // Asks whether the second number comes after the first, allowing for the restart. From 1, 4500
    // is 4499 steps ahead and still later; 4501 is 4500 steps ahead, half of 9000, and no longer
    // is. A number does not follow itself.
    EXPECT_TRUE(exchange::PacchettoSuccessivo(8999, 2));
    EXPECT_TRUE(exchange::PacchettoSuccessivo(1, 4500));
    EXPECT_FALSE(exchange::PacchettoSuccessivo(1, 4501));
    EXPECT_FALSE(exchange::PacchettoSuccessivo(10, 9));
    EXPECT_FALSE(exchange::PacchettoSuccessivo(9, 9));

    // The prefix is compared without regard to case. What stands between it and the extension must
    // be digits and nothing else: "5a", no digits at all or another prefix give -1.
    EXPECT_EQ(exchange::NumeroPacchetto(QStringLiteral("TXART57.DB"), QStringLiteral("TxArt")), 57);
    EXPECT_EQ(exchange::NumeroPacchetto(QStringLiteral("TxArt5a.db"), QStringLiteral("TxArt")), -1);
    EXPECT_EQ(exchange::NumeroPacchetto(QStringLiteral("TxArt.db"), QStringLiteral("TxArt")), -1);
    EXPECT_EQ(exchange::NumeroPacchetto(QStringLiteral("TxAcq5.db"), QStringLiteral("TxArt")), -1);
    // Digits of other scripts are no packet number, as "+12" is not.
    for (const QString &nome : {QStringLiteral("TxArt\u0661\u0662.db"),
                                QStringLiteral("TxArt\uff11\uff12.db"), QStringLiteral("TxArt+12.db")})
        EXPECT_EQ(exchange::NumeroPacchetto(nome, QStringLiteral("TxArt")), -1) << nome.toStdString();
}

} // namespace
