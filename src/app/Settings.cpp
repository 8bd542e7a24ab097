/*
 * Reads single columns of the company's settings row. The typed readers share one guarded look-up
 * and differ only in the empty value they give when it finds no record; nothing is cached, so each
 * call sees the dataset's current row.
 */
#include "app/Settings.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"

namespace app {

namespace {

// The column's field, or nothing while the record cannot be read.
const db::Field *SettingField(const QString &column)
{
    return SettingsOpen() ? &Dati->Puntatori->FieldByName(column) : nullptr;
}

} // namespace

bool SettingsOpen()
{
    // The order matters: each test makes the next one possible, from the data module down to the
    // row.
    return Dati != nullptr && Dati->Puntatori != nullptr && Dati->Puntatori->Active() &&
           !Dati->Puntatori->IsEmpty();
}

QVariant SettingValue(const QString &column)
{
    const db::Field *field = SettingField(column);
    return field != nullptr ? field->Value() : QVariant();
}

QString Setting(const QString &column)
{
    const db::Field *field = SettingField(column);
    return field != nullptr ? field->AsString() : QString();
}

int SettingInteger(const QString &column)
{
    const db::Field *field = SettingField(column);
    return field != nullptr && !field->IsNull() ? field->AsInteger() : 0;
}

bool SettingYes(const QString &column)
{
    const db::Field *field = SettingField(column);
    return field != nullptr && field->IsYes();
}

} // namespace app
