// TEMPORARY: link stand-ins for the datasets until Dataset.cpp is in the tree; delete this file
// when merging it. None of these runs in the connection tests.
#include "platform/db/Dataset.h"

namespace db {
Dataset::~Dataset() = default;
void Dataset::FinishCursor() {}
QStringList Dataset::KeyFieldsForUpdate()
{
    return {};
}
QString Table::SelectSql() const
{
    return {};
}
QVariantList Table::SelectParams() const
{
    return {};
}
QString Query::UpdateTableName() const
{
    return {};
}
QString Query::SelectSql() const
{
    return {};
}
QVariantList Query::SelectParams() const
{
    return {};
}
} // namespace db
