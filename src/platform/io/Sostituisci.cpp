/*
 * Renames through the C library, which works only when both paths share one file system.
 */
#include "platform/io/Sostituisci.h"

#include <QFile>

#include <cstdio>

namespace io {

bool SostituisciFile(const QString &origine, const QString &destinazione)
{
    return std::rename(QFile::encodeName(origine).constData(), QFile::encodeName(destinazione).constData()) ==
           0;
}

} // namespace io
