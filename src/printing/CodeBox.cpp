/*
 * Points a code field at whichever list its callers set last. Each setter stores its part and ends
 * in Repoint, which rebuilds the look-up and the row filter from the stored list and names, or
 * clears both while one is missing. The filter values come from a function that reads the master's
 * current row, so they follow the master without another call.
 */
#include "printing/CodeBox.h"

#include "platform/db/Dataset.h"

#include <QStringList>

namespace printing {

CodeBox::CodeBox(QWidget *parent) : ui::DBCodeField(parent) {}

void CodeBox::SetListSource(db::Dataset *list)
{
    m_source = list;
    Repoint();
}

void CodeBox::SetKeyField(const QString &field)
{
    m_keyField = field;
    Repoint();
}

void CodeBox::SetListField(const QString &field)
{
    m_listField = field;
    Repoint();
}

void CodeBox::SetList(db::Dataset *list, const QString &keyField, const QString &listField)
{
    // Both names are stored directly so that Repoint runs once, with a list and names that belong
    // together.
    m_keyField = keyField;
    m_listField = listField;
    SetListSource(list);
}

QVariant CodeBox::KeyValue() const
{
    const QVariant code = Value();
    return code.isNull() ? m_none : code;
}

void CodeBox::SetKeyValue(const QVariant &key)
{
    // A numeric 0 chooses nothing, but the string "0" is not blank and stays a code.
    const bool none = key.isNull() || (key.typeId() == QMetaType::QString ? key.toString().trimmed().isEmpty()
                                                                          : key.toDouble() == 0);
    if (none) m_none = key;
    SetValue(none ? QVariant() : key);
}

void CodeBox::Repoint()
{
    // Otherwise the end of a list set earlier would clear the present one.
    disconnect(m_destroyed);
    const QString table = m_source != nullptr ? m_source->GuessedTable() : QString();
    if (m_source == nullptr || table.isEmpty() || m_keyField.isEmpty() || m_listField.isEmpty()) {
        SetFilter(QString());
        SetLookup(nullptr, QString(), QString(), QString());
        return;
    }
    m_destroyed = connect(m_source, &QObject::destroyed, this, [this] {
        m_source = nullptr;
        Repoint();
    });
    QStringList conditions;
    const db::Dataset *master = m_source->MasterSource();
    if (master != nullptr)
        for (const QString &field : m_source->DetailFields())
            conditions << QStringLiteral("%1 = ?").arg(field);
    if (conditions.isEmpty()) {
        SetFilter(QString());
    } else {
        db::Dataset *list = m_source;
        SetFilter(conditions.join(QStringLiteral(" AND ")), [list] {
            QVariantList values;
            db::Dataset *from = list->MasterSource();
            for (const QString &field : list->MasterFields()) {
                // A closed or empty master gives nulls, and in SQL "= NULL" matches no row.
                const bool positioned = from != nullptr && from->Active() && !from->IsEmpty();
                values << (positioned ? from->FieldByName(field).Value() : QVariant());
            }
            return values;
        });
    }
    SetLookup(m_source, table, m_keyField, m_listField);
}

} // namespace printing
