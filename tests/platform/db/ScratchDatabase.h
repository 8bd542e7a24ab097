#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test {

// An empty database of either engine in its own temporary folder, and further connections to
// the same file (embedded Firebird lets one process hold several).
class ScratchDatabase : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_alias.name = QStringLiteral("Varnetica");
        m_alias.engine = GetParam();
        m_alias.user = QStringLiteral("SYSDBA");
        if (m_alias.engine == db::Engine::Firebird) {
            m_alias.database = m_dir.filePath(QStringLiteral("t.fdb"));
            db::CreateFirebirdDatabase(m_alias);
            // A scratch database needs no synchronous writes: its commits need not wait for the disk.
            db::SetForcedWrites(m_alias, false);
        } else {
            m_alias.database = m_dir.filePath(QStringLiteral("t.sqlite"));
        }
        m_db = Connect(QStringLiteral("Varnetica"));
    }

    std::unique_ptr<db::Database> Connect(const QString &name) const
    {
        auto database = std::make_unique<db::Database>(name);
        database->SetAlias(m_alias);
        database->Open();
        return database;
    }

    bool IsFirebird() const { return m_alias.engine == db::Engine::Firebird; }
    int Count(const QString &table, const QString &where = QString()) const
    {
        return m_db
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                          (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    QTemporaryDir m_dir;
    db::Alias m_alias;
    std::unique_ptr<db::Database> m_db;
};

inline std::string EngineName(const ::testing::TestParamInfo<db::Engine> &info)
{
    return info.param == db::Engine::Firebird ? "Firebird" : "SQLite";
}

} // namespace test
