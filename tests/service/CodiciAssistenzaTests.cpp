// The service code tables: dBase files of the installation beside the local store, found under
// any case of their names, read only, and a missing or broken one reported by name.

#include "service/CodiciAssistenza.h"

#include "platform/io/DbfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Scrivi(const QString &path, const QList<io::DbfCampo> &campi, const QList<QVariantHash> &righe)
{
    auto dbf = io::DbfWriter::Create(path, campi);
    for (const QVariantHash &riga : righe)
        dbf->Append(riga);
    dbf->Commit();
}

TEST(CodiciAssistenza, TablesAreFoundInAnyCaseAndReadWithTheirColumns)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Scrivi(QDir(cartella.path()).filePath(QStringLiteral("tipoint.DBF")),
           {{QStringLiteral("COD"), 'C', 1},
            {QStringLiteral("TIPO"), 'C', 30},
            {QStringLiteral("GARANZIA"), 'C', 1}},
           {{{QStringLiteral("COD"), QStringLiteral("G")},
             {QStringLiteral("TIPO"), QStringLiteral("Garanzia 1 Anno")},
             {QStringLiteral("GARANZIA"), QStringLiteral("S")}},
            {{QStringLiteral("COD"), QStringLiteral("H")},
             {QStringLiteral("TIPO"), QStringLiteral("Fuori Garanzia")},
             {QStringLiteral("GARANZIA"), QStringLiteral("N")}}});
    Scrivi(QDir(cartella.path()).filePath(QStringLiteral("Condiz.dbf")),
           {{QStringLiteral("CODE"), 'C', 1}, {QStringLiteral("ITALIAN"), 'C', 40}},
           {{{QStringLiteral("CODE"), QStringLiteral("B")},
             {QStringLiteral("ITALIAN"), QStringLiteral("Intermittente")}},
            {{QStringLiteral("CODE"), QStringLiteral("A")},
             {QStringLiteral("ITALIAN"), QStringLiteral("Costante")}}});

    QString avviso;
    const QList<service::Codice> tipi =
        service::LeggiCodici(cartella.path(), QStringLiteral("TIPOINT"), &avviso);
    EXPECT_TRUE(avviso.isEmpty()) << avviso.toStdString();
    ASSERT_EQ(tipi.size(), 2);
    EXPECT_EQ(tipi[0].tipo, QStringLiteral("Garanzia 1 Anno"));
    EXPECT_TRUE(service::RichiedeGaranzia(tipi, QStringLiteral("G")));
    EXPECT_FALSE(service::RichiedeGaranzia(tipi, QStringLiteral("H")));
    EXPECT_FALSE(service::RichiedeGaranzia(tipi, QStringLiteral("X")));

    const QList<service::Codice> condizioni =
        service::LeggiCodiciOrdinati(cartella.path(), QStringLiteral("CONDIZ"), &avviso);
    ASSERT_EQ(condizioni.size(), 2);
    EXPECT_EQ(condizioni[0].cod, QStringLiteral("A"));
    EXPECT_EQ(condizioni[0].tipo, QStringLiteral("Costante"));
}

TEST(CodiciAssistenza, MissingOrBrokenTableGivesAnEmptyListAndItsName)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QString avviso;
    EXPECT_TRUE(service::LeggiCodici(cartella.path(), QStringLiteral("STATOLAV"), &avviso).isEmpty());
    EXPECT_TRUE(avviso.contains(QStringLiteral("STATOLAV.DBF"))) << avviso.toStdString();

    QFile rotto(QDir(cartella.path()).filePath(QStringLiteral("CODGAR.DBF")));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    rotto.write("non una tabella");
    rotto.close();
    avviso.clear();
    EXPECT_TRUE(service::LeggiCodici(cartella.path(), QStringLiteral("CODGAR"), &avviso).isEmpty());
    EXPECT_FALSE(avviso.isEmpty());
}

} // namespace
