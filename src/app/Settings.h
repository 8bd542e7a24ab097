#pragma once

#include <QString>
#include <QVariant>

// The settings record of the company (PUNTATORI, one row, Dati->Puntatori), read by column.
//
// Every reader goes through these functions: while the record is not open or has no row (before
// the connection, or a form built without a company) each gives its empty value (null, "", 0,
// false). A column the record does not have is a programming error: db::Error.
namespace app {

bool SettingsOpen();
QVariant SettingValue(const QString &column);
QString Setting(const QString &column);
int SettingInteger(const QString &column); // 0 also for an empty column
bool SettingYes(const QString &column);    // the column holds "S"

} // namespace app
