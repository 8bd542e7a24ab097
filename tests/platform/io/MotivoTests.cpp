/*
 * Checks how a failure described in English, or by an errno value, becomes the Italian reason
 * shown to the user. A text or an errno is first reduced to an io::Causa, the cause gives a fixed
 * phrase, and ConMotivo joins that phrase to the start of a message. The second test follows the
 * same path from the outside, through the LastError that RawPrinter leaves after a failed
 * BeginDoc.
 */
#include "platform/core/Motivo.h"
#include "platform/io/RawPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Asks the C library for its text at run time, so the expected input follows the wording and
// locale of the machine that runs the test.
QString Libreria(int codice)
{
    return QString::fromLocal8Bit(std::strerror(codice));
}

TEST(Motivo, TheCommonCausesReadInItalianFromTheLibrarysOwnTexts)
{
    struct Case {
        QString originale;
        io::Causa causa;
        // Null where the phrase is not compared; another row with the same cause checks it.
        const char *italiano;
    };
    // The second row puts a device name before the library's text, so the cause has to be found
    // inside a longer message. An empty text counts as Altra, like an unknown one.
    const QList<Case> cases = {
        {Libreria(ENOENT), io::Causa::Mancante, "il file o il dispositivo non esiste"},
        {QStringLiteral("Error opening /dev/ttyS9: ") + Libreria(ENOENT), io::Causa::Mancante, nullptr},
        {Libreria(EACCES), io::Causa::Permesso, "permesso negato"},
        {Libreria(EROFS), io::Causa::Permesso, nullptr},
        {Libreria(EBUSY), io::Causa::Occupato, "il file o il dispositivo è occupato da un altro programma"},
        {Libreria(ENOSPC), io::Causa::DiscoPieno, "il disco è pieno"},
        {QStringLiteral("Unknown error"), io::Causa::Altra,
         "errore di sistema (i dettagli sono nel registro)"},
        {QString(), io::Causa::Altra, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.originale.toStdString());
        EXPECT_EQ(io::CausaDiTesto(c.originale), c.causa);
        if (c.italiano) {
            EXPECT_EQ(io::TestoCausa(c.causa), QString::fromUtf8(c.italiano));
        }
    }
    // The errno route groups codes too: a missing device counts as Mancante, and an exhausted
    // quota as a full disk.
    EXPECT_EQ(io::CausaDiErrno(ENODEV), io::Causa::Mancante);
    EXPECT_EQ(io::CausaDiErrno(EDQUOT), io::Causa::DiscoPieno);
    EXPECT_EQ(io::ConMotivo(QStringLiteral("Impossibile aprire il file x"), Libreria(ENOENT)),
              QStringLiteral("Impossibile aprire il file x: il file o il dispositivo non esiste."));
    // When a cause is passed, it decides the phrase. The text here is a status keyword and not a C
    // library message.
    EXPECT_EQ(io::ConMotivo(QStringLiteral("Stampante A"), QStringLiteral("client-error-not-found"),
                            io::Causa::Mancante),
              QStringLiteral("Stampante A: il file o il dispositivo non esiste."));
}

// No English from the C library, Qt or the driver reaches the user.
TEST(Motivo, DevicesAndPrintersSayWhyInItalian)
{
    QTemporaryDir dir;
    io::RawPrinter stampante;
    // The folder "manca" is never created, so opening the device fails with ENOENT.
    stampante.PrinterName = dir.filePath(QStringLiteral("manca/lpt1"));
    ASSERT_FALSE(stampante.BeginDoc());
    EXPECT_EQ(stampante.LastError(),
              QStringLiteral(
                  "Stampante %1: impossibile aprire il dispositivo: il file o il dispositivo non esiste.")
                  .arg(stampante.PrinterName));
    EXPECT_FALSE(stampante.LastError().contains(Libreria(ENOENT)));

    // A directory cannot be a printer device: an uncommon cause is named generically.
    io::RawPrinter cartella;
    cartella.PrinterName = dir.path();
    ASSERT_FALSE(cartella.BeginDoc());
    // Only the start of the message is compared, which leaves the wording of the reason open.
    EXPECT_TRUE(cartella.LastError().startsWith(
        QStringLiteral("Stampante %1: impossibile aprire il dispositivo: ").arg(dir.path())))
        << cartella.LastError().toStdString();
}

} // namespace
