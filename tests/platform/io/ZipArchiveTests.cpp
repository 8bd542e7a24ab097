// Zip archives written whole under a temporary name, and extracted only when every entry is safe
// and sound: archives made by another zip writer (Python's zipfile) with hostile names, a cut
// and a CRC error.

#include "platform/io/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Overwrites an existing file but does not create folders, so callers make them first. A failed
// ASSERT_TRUE leaves this helper, not the calling test.
void Scrivi(const QString &percorso, const QByteArray &contenuto)
{
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contenuto);
}

QByteArray Leggi(const QString &percorso)
{
    QFile file(percorso);
    // The marker text sets a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
}

// Runs a Python snippet with `zf` (the zipfile module) and `path` (the archive) bound.
void Python(const QString &archivio, const QString &codice)
{
    QProcess python;
    // The archive path goes in as sys.argv[1], so it needs no quoting inside the snippet.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile as zf\npath = sys.argv[1]\n") + codice, archivio});
    ASSERT_TRUE(python.waitForFinished(30000));
    // A failed assert in the snippet ends Python with a non-zero exit code, and its traceback
    // becomes the failure message.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

class ZipArchiveTest : public ::testing::Test {
protected:
    QString Percorso(const QString &nome) const { return m_dir.filePath(nome); }
    QStringList Contenuto(const QString &cartella) const
    {
        // Hidden entries are listed so that a leftover temporary file with a leading dot would be
        // noticed. Sorting is case-sensitive with capitals first, so "Fatture" precedes
        // "doc1.rtf".
        return QDir(cartella).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Name);
    }
    QTemporaryDir m_dir;
};

TEST_F(ZipArchiveTest, WritesFlatDeflatedMembersThatAnotherReaderOpens)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Fatture")));
    Scrivi(Percorso(QStringLiteral("Fatture/Art10012.db")), QByteArray(5000, 'a'));
    Scrivi(Percorso(QStringLiteral("doc1.rtf")), "{\\rtf1 ciao}");
    const QString archivio = Percorso(QStringLiteral("05000101.ZIP"));
    // The first source lies in a subfolder, yet its member must be named plain Art10012.db.
    io::ScriviZip(archivio,
                  {Percorso(QStringLiteral("Fatture/Art10012.db")), Percorso(QStringLiteral("doc1.rtf"))});

    EXPECT_EQ(Contenuto(m_dir.path()), (QStringList{"05000101.ZIP", "Fatture", "doc1.rtf"}))
        << "no temporary name left";
    // testzip() returns None when the members' checksums hold. The snippet also fixes the member
    // order, which follows the list given to ScriviZip.
    Python(archivio,
           QStringLiteral("z = zf.ZipFile(path)\n"
                          "assert z.testzip() is None\n"
                          "assert [i.filename for i in z.infolist()] == ['Art10012.db', 'doc1.rtf'], "
                          "z.namelist()\n"
                          "assert all(i.compress_type == zf.ZIP_DEFLATED for i in z.infolist())\n"
                          "assert z.read('Art10012.db') == b'a' * 5000\n"));
}

TEST_F(ZipArchiveTest, AFileThatCannotBeReadLeavesNoArchive)
{
    Scrivi(Percorso(QStringLiteral("a.db")), "x");
    const QString archivio = Percorso(QStringLiteral("00000101.ZIP"));
    // The first file is readable, so the failure comes with the second, when writing may already
    // have begun. Neither the archive nor a temporary one may remain.
    EXPECT_THROW(
        io::ScriviZip(archivio, {Percorso(QStringLiteral("a.db")), Percorso(QStringLiteral("manca.db"))}),
        std::runtime_error);
    EXPECT_EQ(Contenuto(m_dir.path()), QStringList{"a.db"});
}

TEST_F(ZipArchiveTest, AGoodArchiveReplacesFilesOfTheSameName)
{
    const QString arrivo = Percorso(QStringLiteral("arrivo"));
    ASSERT_TRUE(QDir().mkpath(arrivo));
    Scrivi(arrivo + QStringLiteral("/TxArt12.db"), "vecchio");
    Scrivi(arrivo + QStringLiteral("/altro.txt"), "resta");
    const QString archivio = Percorso(QStringLiteral("01001205.ZIP"));
    Python(archivio, QStringLiteral("with zf.ZipFile(path, 'w', zf.ZIP_DEFLATED) as z:\n"
                                    "    z.writestr('TxArt12.db', b'nuovo')\n"
                                    "    z.writestr('Listino.pdf', b'%PDF')\n"));
    const io::EsitoEstrazione esito = io::EstraiZip(archivio, arrivo);
    EXPECT_TRUE(esito.riuscita) << esito.voce.toStdString() << ": " << esito.motivo.toStdString();
    // The result lists entries in archive order, while the folder listing below is sorted by name.
    EXPECT_EQ(esito.estratti, (QStringList{"TxArt12.db", "Listino.pdf"}));
    EXPECT_EQ(Leggi(arrivo + QStringLiteral("/TxArt12.db")), "nuovo");
    EXPECT_EQ(Leggi(arrivo + QStringLiteral("/altro.txt")), "resta");
    EXPECT_EQ(Contenuto(arrivo), (QStringList{"Listino.pdf", "TxArt12.db", "altro.txt"}))
        << "the private subfolder is gone";
}

TEST_F(ZipArchiveTest, AHostileOrDamagedArchiveExtractsNothing)
{
    struct Caso {
        const char *nome;
        QString python; // writes the archive at `path`; a good entry "TxArt12.db" comes first
        QString voce;   // the entry named as the fault, when the case fixes it
    };
    // Stored, not deflated, so the bytes 'nuovo' appear as they are in the archive. The CRC case
    // depends on this: it finds them and turns the first into 'N', leaving the recorded checksum
    // unchanged.
    const QString buono = QStringLiteral("with zf.ZipFile(path, 'w', zf.ZIP_STORED) as z:\n"
                                         "    z.writestr('TxArt12.db', b'nuovo')\n");
    // The name is passed as a Python literal, quotes included. The four leading spaces keep the
    // line inside the `with` block; code added without them runs after the archive is closed and
    // complete.
    auto conVoce = [&](const QString &nome) {
        return buono + QStringLiteral("    z.writestr(%1, b'dentro')\n").arg(nome);
    };
    // The cut case adds 256 * 40 = 10,240 stored bytes, so half the file ends inside that entry
    // and the central directory, which a zip keeps at its end, is lost. In the backslash case two
    // levels of escaping leave a\b as the name.
    const QList<Caso> casi = {
        {"parent folder", conVoce(QStringLiteral("'../x'")), QStringLiteral("../x")},
        {"absolute", conVoce(QStringLiteral("'/etc/x'")), QStringLiteral("/etc/x")},
        {"subfolder", conVoce(QStringLiteral("'a/b'")), QStringLiteral("a/b")},
        {"backslash", conVoce(QStringLiteral("'a\\\\b'")), QStringLiteral("a\\b")},
        {"drive letter", conVoce(QStringLiteral("'C:x'")), QStringLiteral("C:x")},
        {"control character", conVoce(QStringLiteral("'x\\x01y'")), QString()},
        {"dot dot", conVoce(QStringLiteral("'..'")), QStringLiteral("..")},
        {"empty name",
         buono + QStringLiteral("    i = zf.ZipInfo('z')\n    i.filename = ''\n    z.writestr(i, b'v')\n"),
         QString()},
        {"cut short",
         buono + QStringLiteral("    z.writestr('grande.db', bytes(range(256)) * 40)\n") +
             QStringLiteral(
                 "data = open(path, 'rb').read()\nopen(path, 'wb').write(data[:len(data) // 2])\n"),
         QString()},
        {"crc error",
         buono + QStringLiteral("data = bytearray(open(path, 'rb').read())\n"
                                "at = data.index(b'nuovo')\ndata[at] = ord('N')\n"
                                "open(path, 'wb').write(bytes(data))\n"),
         QStringLiteral("TxArt12.db")},
        {"not a zip", QStringLiteral("open(path, 'wb').write(b'PK\\x03\\x04 non un archivio')\n"), QString()},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir arrivo;
        Scrivi(arrivo.filePath(QStringLiteral("TxArt12.db")), "vecchio");
        const QString archivio = Percorso(QStringLiteral("00001201.ZIP"));
        // The cases share one archive name; removing the old file keeps a failed snippet from
        // leaving the previous case's archive to be tested.
        QFile::remove(archivio);
        Python(archivio, caso.python);

        const io::EsitoEstrazione esito = io::EstraiZip(archivio, arrivo.path());
        EXPECT_FALSE(esito.riuscita);
        EXPECT_TRUE(esito.estratti.isEmpty());
        EXPECT_FALSE(esito.motivo.isEmpty());
        // A null name skips this check; those cases still require a reason and an untouched
        // folder.
        if (!caso.voce.isNull()) {
            EXPECT_EQ(esito.voce, caso.voce);
        }
        // Where a bad entry was added, the good one comes before it, so extracting straight into
        // place would already have replaced 'vecchio'.
        EXPECT_EQ(Leggi(arrivo.filePath(QStringLiteral("TxArt12.db"))), "vecchio");
        EXPECT_EQ(Contenuto(arrivo.path()), QStringList{"TxArt12.db"});
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("x"))));
    }
}

TEST(NomeVoceSicuro, RefusesWhatWouldLeaveTheFolder)
{
    for (const char *nome : {"TxArt0012.db", "05.Art10012.db", "Listino prezzi.pdf", "àèì.txt", "a..b"})
        EXPECT_TRUE(io::NomeVoceSicuro(QString::fromUtf8(nome))) << nome;
    // Besides separators and "..", a drive prefix and control characters such as tab and DEL are
    // refused. Dots within a name, as in "a..b" above, do not lead to a parent folder and are
    // accepted.
    for (const char *nome : {"", ".", "..", "../x", "/x", "a/b", "a\\b", "C:x", "x\ty", "x\x7fy"})
        EXPECT_FALSE(io::NomeVoceSicuro(QString::fromUtf8(nome))) << nome;
}

} // namespace
