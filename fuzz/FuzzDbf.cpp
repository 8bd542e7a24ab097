// Any bytes as a dBase table: the reader either reads every field of every row, refuses a field
// (a NUL inside it) or the file with a message, never crashes.

#include "platform/db/Error.h"
#include "platform/io/DbfReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("tabella.dbf"));
    {
        QFile file(percorso);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        io::DbfReader tabella(percorso);
        while (tabella.Next())
            for (const QString &campo : tabella.FieldNames()) {
                try {
                    (void)tabella.Value(campo);
                    (void)tabella.Raw(campo);
                    (void)tabella.Untrimmed(campo);
                } catch (const db::Error &e) {
                    if (e.Message().isEmpty()) std::abort();
                }
            }
    } catch (const db::Error &e) {
        if (e.Message().isEmpty()) std::abort();
    }
    return 0;
}
