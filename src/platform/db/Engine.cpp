#include "platform/db/Engine.h"

#include <QSqlDatabase>

#include <firebird/Interface.h>
#include <ibase.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace db {

namespace {

// The client's plugin manager shuts a provider down once nothing has used it for a while, and
// loads it again when it is next needed. The engine's library kept loaded is not loaded again: it
// would stay shut down, and every later connection to an embedded database would fail with
// "connection shutdown". References to the providers, held until the engine is shut down, keep
// them running.
std::vector<Firebird::IPluginBase *> &HeldProviders()
{
    static std::vector<Firebird::IPluginBase *> held;
    return held;
}

void HoldProviders()
{
    if (!HeldProviders().empty()) return;
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::CheckStatusWrapper status(master->getStatus());
    Firebird::IFirebirdConf *conf = master->getConfigManager()->getFirebirdConf();
    Firebird::IPluginSet *providers = master->getPluginManager()->getPlugins(
        &status, Firebird::IPluginManager::TYPE_PROVIDER, conf->asString(conf->getKey("Providers")), conf);
    conf->release();
    if (providers != nullptr) {
        while (Firebird::IPluginBase *provider = providers->getPlugin(&status)) {
            HeldProviders().push_back(provider);
            providers->next(&status);
        }
        providers->release();
    }
    status.dispose();
}

void ReleaseProviders()
{
    Firebird::IPluginManager *plugins = Firebird::fb_get_master_interface()->getPluginManager();
    for (Firebird::IPluginBase *provider : HeldProviders())
        plugins->releasePlugin(provider);
    HeldProviders().clear();
}

} // namespace

void ShutdownEngine()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (!connection.isOpen()) continue;
        connection.rollback();
        connection.close();
    }
    ReleaseProviders();
    // Waits for the engine's threads to end (a copy that failed may have left one still tidying
    // up an attachment it refused).
    fb_shutdown(5000, fb_shutrsn_app_stopped);
}

void KeepEngineLoaded()
{
    HoldProviders();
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
