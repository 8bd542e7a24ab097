// The service code tables: dBase files of the installation beside the local store, found under
// any case of their names, read only, and a missing or broken one reported by name; a folder
// with none of them given the starting set, one with any of them left alone.

#include "service/CodiciAssistenza.h"

#include "platform/io/DbfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes small dBase tables into temporary folders and checks what the service code readers make
// of them. Scrivi creates a table from its columns and rows; LeggiCodici and LeggiCodiciOrdinati
// then look it up by folder and name, return the codes and put any complaint into avviso. Trova
// and RichiedeGaranzia work on the lists so read. DaiCodiciIniziali is tried on an empty folder,
// where it creates tables, and on one that already holds a table, where it must create none.
void Scrivi(const QString &path, const QList<io::DbfCampo> &campi, const QList<QVariantHash> &righe)
{
    auto dbf = io::DbfWriter::Create(path, campi);
    for (const QVariantHash &riga : righe)
        dbf->Append(riga);
    // The readers open the file by its path, so the rows have to be written out before Scrivi
    // returns.
    dbf->Commit();
}

TEST(CodiciAssistenza, TablesAreFoundInAnyCaseAndReadWithTheirColumns)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // The name on disk is in mixed case while the reader is asked for "TIPOINT", without
    // extension.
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
    // This table names its columns CODE and ITALIAN instead of COD and TIPO, yet they must arrive
    // in the same cod and tipo members. B is written before A to give the ordered reader something
    // to sort.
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
    // A code that is not in the table counts as needing no warranty.
    EXPECT_FALSE(service::RichiedeGaranzia(tipi, QStringLiteral("X")));

    const QList<service::Codice> condizioni =
        service::LeggiCodiciOrdinati(cartella.path(), QStringLiteral("CONDIZ"), &avviso);
    ASSERT_EQ(condizioni.size(), 2);
    // The file has B first; the ordered list starts with A.
    EXPECT_EQ(condizioni[0].cod, QStringLiteral("A"));
    EXPECT_EQ(condizioni[0].tipo, QStringLiteral("Costante"));
}

TEST(CodiciAssistenza, MissingOrBrokenTableGivesAnEmptyListAndItsName)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QString avviso;
    EXPECT_TRUE(service::LeggiCodici(cartella.path(), QStringLiteral("STATOLAV"), &avviso).isEmpty());
    // The warning gives the file name with its extension, though the caller passed the bare table
    // name.
    EXPECT_TRUE(avviso.contains(QStringLiteral("STATOLAV.DBF"))) << avviso.toStdString();

    QFile rotto(QDir(cartella.path()).filePath(QStringLiteral("CODGAR.DBF")));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    // Fifteen bytes of text, shorter than the 32 bytes with which a dBase header begins, so the
    // file exists but cannot be read as a table.
    rotto.write("non una tabella");
    rotto.close();
    // Cleared so that the warning about STATOLAV cannot pass for the one expected about CODGAR.
    avviso.clear();
    EXPECT_TRUE(service::LeggiCodici(cartella.path(), QStringLiteral("CODGAR"), &avviso).isEmpty());
    EXPECT_FALSE(avviso.isEmpty());
}

TEST(CodiciAssistenza, AFolderWithNoTablesGetsTheStartingSetAndAnyTableKeepsItAsItIs)
{
    QTemporaryDir nuova;
    ASSERT_TRUE(nuova.isValid());
    service::DaiCodiciIniziali(nuova.path());
    QString avviso;
    const QList<service::Codice> stati =
        service::LeggiCodici(nuova.path(), QStringLiteral("statolav"), &avviso);
    EXPECT_TRUE(avviso.isEmpty()) << avviso.toStdString();
    // Fatal on null: without this state the starting set would not do for a new card.
    ASSERT_NE(service::Trova(stati, QStringLiteral("AC")), nullptr) << "the state of a new card";
    const QList<service::Codice> tipi =
        service::LeggiCodici(nuova.path(), QStringLiteral("TIPOINT"), &avviso);
    ASSERT_NE(service::Trova(tipi, QStringLiteral("H")), nullptr);
    EXPECT_FALSE(service::RichiedeGaranzia(tipi, QStringLiteral("H")));
    // The list is a temporary that ends with this statement, so the pointer is compared here and
    // not kept.
    EXPECT_NE(service::Trova(service::LeggiCodici(nuova.path(), QStringLiteral("TIPOCLI"), &avviso),
                             QStringLiteral("P")),
              nullptr)
        << "the kind of a new card's customer";
    // These tables exist without rows. The empty warning is what tells them from missing ones,
    // which also give an empty list.
    for (const char *vuota : {"CODGAR", "TIPOGAR", "CODINT", "CODSPESA"}) {
        EXPECT_TRUE(service::LeggiCodici(nuova.path(), QLatin1String(vuota), &avviso).isEmpty()) << vuota;
        EXPECT_TRUE(avviso.isEmpty()) << vuota << ": " << avviso.toStdString();
    }
    // A second call changes nothing.
    service::DaiCodiciIniziali(nuova.path());
    // Three tables with rows, STATOLAV, TIPOINT and TIPOCLI, plus the four empty ones make 7.
    EXPECT_EQ(QDir(nuova.path()).entryList(QDir::Files).size(), 7);

    // The installation's own table stays as it is and a missing one stays missing, named.
    QTemporaryDir installata;
    ASSERT_TRUE(installata.isValid());
    // One table, in lower case and without the GARANZIA column, is enough to make the folder count
    // as an installation's own.
    Scrivi(QDir(installata.path()).filePath(QStringLiteral("tipoint.dbf")),
           {{QStringLiteral("COD"), 'C', 1}, {QStringLiteral("TIPO"), 'C', 30}},
           {{{QStringLiteral("COD"), QStringLiteral("G")},
             {QStringLiteral("TIPO"), QStringLiteral("Garanzia")}}});
    service::DaiCodiciIniziali(installata.path());
    // The whole listing is compared, so an added table or a changed file name would both show.
    EXPECT_EQ(QDir(installata.path()).entryList(QDir::Files), QStringList{QStringLiteral("tipoint.dbf")});
    avviso.clear();
    EXPECT_TRUE(service::LeggiCodici(installata.path(), QStringLiteral("STATOLAV"), &avviso).isEmpty());
    EXPECT_EQ(avviso, QStringLiteral("Tabella STATOLAV.DBF non trovata."));
}

} // namespace
