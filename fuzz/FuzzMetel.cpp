// Any bytes as a METEL list of either version: the reader either reads every line or refuses the
// file with a message, never crashes.

#include "outside/LettoreMetel.h"
#include "platform/db/Error.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("listino.txt"));
    {
        QFile file(percorso);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (int versione : {1, 2}) {
        try {
            outside::LettoreMetel lettore(percorso, versione);
            (void)lettore.TestataValida();
            (void)lettore.Stima();
            outside::RigaMetel riga;
            while (lettore.Avanti(riga)) {}
        } catch (const db::Error &e) {
            if (e.Message().isEmpty()) std::abort();
        }
    }
    return 0;
}
