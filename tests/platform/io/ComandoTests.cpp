// The drive map, parameter lines split as the Windows shell splits them, and programs started
// without waiting whose failure is reported.

#include "platform/db/Alias.h"
#include "platform/db/Error.h"
#include "platform/io/Comando.h"
#include "platform/io/Unita.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The default C: folder and drives.json both lie under db::DataFolder(), which is why these tests
// need the data folder fixture.
class UnitaTest : public test::DataFolderTest {};

TEST_F(UnitaTest, DriveCMapsToItsFolderAndOtherDrivesAreRefused)
{
    // With nothing set, C: is the subfolder "C" of the data folder. The value is kept because the
    // end of the test expects it back.
    const QString c = QDir(db::DataFolder()).filePath(QStringLiteral("C"));
    EXPECT_EQ(io::CartellaUnitaC(), c);
    // The folders must exist in this mixed case: the second case asks for brainpos/dati and
    // expects the names as they are on disk. cassa.txt is never created, so a missing last part is
    // still mapped.
    ASSERT_TRUE(QDir().mkpath(QDir(c).filePath(QStringLiteral("BrainPos/Dati"))));
    struct Case {
        const char *windows;
        QString locale;
    };
    const QList<Case> cases = {
        {"C:\\FA12.DOC", c + QStringLiteral("/FA12.DOC")},
        {"c:/brainpos/dati/cassa.txt",
         c + QStringLiteral("/BrainPos/Dati/cassa.txt")}, // any case, as Windows
        {"C:\\MX100\\", c + QStringLiteral("/MX100")},
        {"C:\\a\\.\\..\\b", c + QStringLiteral("/b")},
        {"C:", c},
        {"/srv/negozio/file.txt", QStringLiteral("/srv/negozio/file.txt")}, // not a drive path
        {"relativo/file.txt", QStringLiteral("relativo/file.txt")},
    };
    for (const Case &k : cases)
        EXPECT_EQ(io::PercorsoLocale(QString::fromLatin1(k.windows)), k.locale) << k.windows;

    struct Rifiuto {
        const char *windows;
        const char *messaggio;
    };
    // The drive letter is shown in upper case even when typed as a:. A path that climbs above the
    // root of C: is refused, not cut back to the root.
    const Rifiuto rifiuti[] = {
        {"D:\\DATI\\x.txt", "L'unità D: non è disponibile su questa postazione (percorso D:\\DATI\\x.txt)"},
        {"a:\\x", "L'unità A: non è disponibile"},
        {"C:\\..\\etc\\passwd", "Il percorso C:\\..\\etc\\passwd esce dall'unità C:."},
        {"\\\\server\\dati\\x", "Il percorso di rete \\\\server\\dati\\x non è disponibile"},
    };
    for (const Rifiuto &r : rifiuti) {
        try {
            io::PercorsoLocale(QString::fromLatin1(r.windows));
            // ADD_FAILURE records the failure and goes on, so one accepted path does not hide the
            // result of the next.
            ADD_FAILURE() << r.windows << " accepted";
        } catch (const db::Error &e) {
            // Only the beginning is compared, so an entry in the table may leave out the end of
            // its message.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(r.messaggio))) << e.what();
        }
    }

    // Set per workstation, beside the aliases.
    QTemporaryDir altrove;
    io::ImpostaCartellaUnitaC(altrove.path());
    EXPECT_TRUE(QFile::exists(QDir(db::DataFolder()).filePath(QStringLiteral("drives.json"))));
    EXPECT_EQ(io::PercorsoLocale(QStringLiteral("C:\\FA1.DOC")), altrove.filePath(QStringLiteral("FA1.DOC")));
    EXPECT_THROW(io::ImpostaCartellaUnitaC(QStringLiteral("relativa")), db::Error);
    // A null string is accepted where a relative folder is not: it takes the setting away and C:
    // goes back to the default folder.
    io::ImpostaCartellaUnitaC(QString());
    EXPECT_EQ(io::CartellaUnitaC(), c);
}

TEST(Comando, ParameterLinesSplitAsTheWindowsShellSplitsThem)
{
    struct Case {
        const char *riga;
        QStringList argomenti;
    };
    // The raw strings hold the backslashes exactly as typed. In "a""b" c the doubled quote gives
    // one literal quote and the quoted part goes on, so the quote after b closes it and c stands
    // alone. In "C:\Programmi\" x the backslash makes the second quote literal, so nothing closes
    // the first and the argument runs to the end of the line, blank included.
    const QList<Case> cases = {
        {"a b  c", {"a", "b", "c"}},
        {"  \"a b\"\tc ", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("a""b" c)", {"a\"b", "c"}},
        {R"("" x)", {"", "x"}},
        {R"(C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},   // backslashes stay
        {R"(a\\b\c)", {R"(a\\b\c)"}},                     // ...also several
        {R"(a\"b)", {R"(a"b)"}},                          // 1 before a quote: a literal quote
        {R"(a\\\"b)", {R"(a\"b)"}},                       // 3: one backslash and a quote
        {R"("a\\" b)", {R"(a\)", "b"}},                   // 2: one backslash, the quote closes
        {R"("C:\Programmi\" x)", {R"(C:\Programmi" x)"}}, // the classic trap, as Windows reads it
        {R"(/c "dir & del *")", {"/c", "dir & del *"}},   // shell words are only text
    };
    for (const Case &c : cases)
        EXPECT_EQ(io::DividiArgomenti(QString::fromLatin1(c.riga)), c.argomenti) << c.riga;

    // The program name keeps its backslashes and ends at its closing quote.
    EXPECT_EQ(io::DividiArgomenti(QStringLiteral(R"("C:\Program Files\Pos\pos.exe" /s "a b")"), true),
              (QStringList{R"(C:\Program Files\Pos\pos.exe)", "/s", "a b"}));
    // With true the first word follows the rule for program names: the backslash does not escape
    // the quote and both stay. Read as an argument, the same text would lose the backslash and
    // give x.exe"y.
    EXPECT_EQ(io::DividiArgomenti(QStringLiteral(R"(C:\pos\x.exe\"y)"), true),
              (QStringList{R"(C:\pos\x.exe\"y)"}));
    // Blanks alone give no argument at all, unlike a pair of quotes, which gives one empty
    // argument.
    EXPECT_TRUE(io::DividiArgomenti(QStringLiteral("   ")).isEmpty());
}

// The data folder is needed here too, since a program on C: is looked for under it.
class ComandoTest : public test::DataFolderTest {};

TEST_F(ComandoTest, AProgramStartsDetachedWithItsArgumentsOrItsFailureIsReported)
{
    QTemporaryDir dir;
    // The program reports its arguments through a pipe: reading waits for it without a sleep.
    const QString fifo = dir.filePath(QStringLiteral("argomenti"));
    // The pipe must exist before the program starts, or the script's redirection would create an
    // ordinary file and the read below would not wait for it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString script = dir.filePath(QStringLiteral("programma con spazi"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script takes its first argument as the output path, shifts it away and prints each
        // of the others in brackets, so the output shows where one argument ends and the next
        // begins.
        file.write(
            "#!/bin/sh\nout=\"$1\"; shift; for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out\"\n");
        // Closing flushes the text, and it must come before the start because Linux can refuse to
        // run a file that is still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A line that names the file as a whole is the program, blanks and all.
    EXPECT_EQ(io::LeggiRigaComando(script).programma, script);
    EXPECT_TRUE(io::LeggiRigaComando(script).argomenti.isEmpty());
    // Both paths are filled in by a single arg call, so a percent sign in the first could not be
    // taken for the second placeholder. The script path is quoted because its name has blanks.
    const io::RigaComando comando = io::LeggiRigaComando(
        QStringLiteral("\"%1\" \"%2\" uno \"due tre\" a\\\"b $HOME;ls").arg(script, fifo));
    EXPECT_EQ(comando.programma, script);
    EXPECT_GT(io::AvviaStaccato(comando.programma, comando.argomenti), 0);
    // Opening a pipe for reading blocks until the script opens it for writing, and the read ends
    // when the script closes it.
    QFile uscita(fifo);
    ASSERT_TRUE(uscita.open(QIODevice::ReadOnly));
    // The quotes around "due tre" are gone, a\"b has become a"b, and $HOME;ls arrives untouched
    // because no shell reads the line.
    EXPECT_EQ(uscita.readAll(), QByteArray("[uno][due tre][a\"b][$HOME;ls]"));

    // A program on C: goes through the drive map.
    EXPECT_EQ(io::LeggiRigaComando(QStringLiteral("C:\\POS\\CASSA.EXE /x")).programma,
              QDir(db::DataFolder()).filePath(QStringLiteral("C/POS/CASSA.EXE")));
    // A drive that is not mapped is refused while the line is read, before anything is started.
    EXPECT_THROW(io::LeggiRigaComando(QStringLiteral("E:\\POS\\CASSA.EXE")), db::Error);

    const QString testo = dir.filePath(QStringLiteral("nota.txt"));
    {
        QFile file(testo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("testo");
    }
    // This file has the execute permission but no content the system can run, so the failure comes
    // from the start itself and not from the permission, as it does for nota.txt.
    const QString illeggibile = dir.filePath(QStringLiteral("binario"));
    {
        QFile file(illeggibile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x01\x02\x03\x04", 4));
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    struct Rifiuto {
        QString programma;
        QString messaggio;
    };
    // A path and a bare name fail with different words: the path does not exist, the name was not
    // found. The folder is refused like a plain file, although folders usually carry the execute
    // permission. For the binary file the reason after the colon is left open.
    const QList<Rifiuto> rifiuti = {
        {QStringLiteral("/nessuna/cartella/backup"),
         QStringLiteral(
             "Impossibile avviare il programma \"/nessuna/cartella/backup\": il file o il dispositivo "
             "non esiste.")},
        {QStringLiteral("programma-che-non-esiste-v2k"),
         QStringLiteral(
             "Impossibile avviare il programma \"programma-che-non-esiste-v2k\": programma non trovato.")},
        {testo,
         QStringLiteral("Impossibile avviare il programma \"%1\": il file non è un programma eseguibile.")
             .arg(testo)},
        {dir.path(),
         QStringLiteral("Impossibile avviare il programma \"%1\": il file non è un programma eseguibile.")
             .arg(dir.path())},
        {illeggibile, QStringLiteral("Impossibile avviare il programma \"%1\": ").arg(illeggibile)},
        {QString(), QStringLiteral("Impossibile avviare il programma: nessun programma indicato.")},
    };
    for (const Rifiuto &r : rifiuti) {
        try {
            io::AvviaStaccato(r.programma, {});
            ADD_FAILURE() << r.programma.toStdString() << " started";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.Message().startsWith(r.messaggio)) << e.what();
        }
    }
}

} // namespace
