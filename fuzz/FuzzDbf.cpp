// Any bytes as a dBase table: the reader either reads every field of every row or refuses the
// file with a message, never crashes.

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
                (void)tabella.Value(campo);
                (void)tabella.Raw(campo);
            }
    } catch (const db::Error &e) {
        if (e.Message().isEmpty()) std::abort();
    }
    return 0;
}
