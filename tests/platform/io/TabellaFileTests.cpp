// Table files exchanged between installations: a file cut in transit or holding other rows than it
// declares is refused, never read as a shorter valid table.

#include "platform/io/TabellaFile.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QList<io::CampoTabella> kCampi{{QStringLiteral("Cod_Art"), io::TipoCampo::Intero},
                                     {QStringLiteral("Descriz"), io::TipoCampo::Testo},
                                     {QStringLiteral("Prezzo"), io::TipoCampo::Numero},
                                     {QStringLiteral("Note"), io::TipoCampo::Memo}};

QList<QVariantList> Righe(int quante)
{
    QList<QVariantList> righe;
    for (int i = 1; i <= quante; ++i)
        righe << QVariantList{i, QStringLiteral("Articolo %1").arg(i), i * 1.5,
                              QString(300, QLatin1Char('a' + i % 26))};
    return righe;
}

QStringList Nomi()
{
    QStringList nomi;
    for (const io::CampoTabella &c : kCampi)
        nomi << c.nome;
    return nomi;
}

TEST(TabellaFile, AWholeFileReadsBackItsRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TxVen5.db"));
    io::ScriviTabellaFile(file, QStringLiteral("TxVen"), kCampi, Righe(5));
    const QList<QVariantList> letti = io::LeggiTabellaFile(file, Nomi());
    ASSERT_EQ(letti.size(), 5);
    EXPECT_EQ(letti.at(4).at(1).toString(), QStringLiteral("Articolo 5"));
    EXPECT_DOUBLE_EQ(letti.at(4).at(2).toDouble(), 7.5);
    // An empty table declares none.
    io::ScriviTabellaFile(file, QStringLiteral("TxVen"), kCampi, {});
    EXPECT_TRUE(io::LeggiTabellaFile(file, Nomi()).isEmpty());
}

// Every cut, every 256 bytes from the second page on and at each page boundary, is refused with
// the file named; none reads as a table of fewer rows.
TEST(TabellaFile, AFileCutAnywhereIsRefusedNamingIt)
{
    QTemporaryDir dir;
    const QString intero = dir.filePath(QStringLiteral("intero.db"));
    io::ScriviTabellaFile(intero, QStringLiteral("TxArt"), kCampi, Righe(40));
    QFile f(intero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    f.close();
    ASSERT_GT(dati.size(), 3 * 4096);
    QList<int> tagli;
    for (int taglio = 4096 + 256; taglio < dati.size(); taglio += 256)
        tagli << taglio;
    for (int pagina = 4096; pagina < dati.size(); pagina += 4096)
        tagli << pagina;
    tagli << dati.size() - 1 << 200;
    const QString tagliato = dir.filePath(QStringLiteral("TxArt7.db"));
    int rifiutati = 0;
    for (int taglio : tagli) {
        QFile out(tagliato);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dati.left(taglio));
        out.close();
        try {
            const QList<QVariantList> letti = io::LeggiTabellaFile(tagliato, Nomi());
            ADD_FAILURE() << "cut at " << taglio << " read as " << letti.size() << " rows";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("TxArt7.db"))) << e.what();
            ++rifiutati;
        }
    }
    EXPECT_EQ(rifiutati, tagli.size());
}

// A file whose rows differ from the count its writer declared (rows lost in a page the reader
// cannot tell apart from a whole one) is refused as well.
TEST(TabellaFile, AFileHoldingOtherRowsThanItDeclaresIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TxAcq3.db"));
    io::ScriviTabellaFile(file, QStringLiteral("TxAcq"), kCampi, Righe(5));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mutato"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("delete from TxAcq where Cod_Art = 5")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mutato"));
    try {
        io::LeggiTabellaFile(file, Nomi());
        FAIL() << "read";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Il file %1 è incompleto: dichiara 5 righe e ne contiene 4.").arg(file));
    }
}

} // namespace
