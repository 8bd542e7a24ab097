/*
 * Redirects XDG_DATA_HOME to a temporary folder while an object lives, then writes the earlier
 * value back.
 */
#include "support/DataFolder.h"

#include "platform/db/Alias.h"

#include <QFile>

namespace test {

TempDataFolder::TempDataFolder() : m_previous(qgetenv("XDG_DATA_HOME"))
{
    // Checked before the variable changes: a throwing constructor gets no destructor call to
    // restore it.
    if (!m_home.isValid()) throw std::runtime_error("temporary data folder not available");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

TempDataFolder::~TempDataFolder()
{
    qputenv("XDG_DATA_HOME", m_previous);
}

QString TempDataFolder::Path() const
{
    return db::DataFolder();
}

} // namespace test
