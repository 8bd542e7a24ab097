#include "platform/db/Engine.h"

#include <QSqlDatabase>

#include <ibase.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace db {

void ShutdownEngine()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (!connection.isOpen()) continue;
        connection.rollback();
        connection.close();
    }
    // Waits for the engine's threads to end (a copy that failed may have left one still tidying
    // up an attachment it refused).
    fb_shutdown(5000, fb_shutrsn_app_stopped);
}

void KeepEngineLoaded()
{
    std::vector<std::string> engines;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const char *name = info->dlpi_name;
            if (name != nullptr && std::strstr(name, "/libEngine") != nullptr)
                static_cast<std::vector<std::string> *>(data)->emplace_back(name);
            return 0;
        },
        &engines);
    // Taken once more and marked never to be unloaded; the handle is never closed.
    for (const std::string &engine : engines)
        dlopen(engine.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace db
