/*
 * Keeps a key of its own beside a combo box whose rows come from a list dataset. Each change of
 * list or field goes through Rebuild, which makes a new row model and shows the key again; rows
 * that arrive later do the same. The key therefore outlives a list that does not hold it.
 */
#include "printing/LookupBox.h"

#include "platform/db/Dataset.h"
#include "platform/ui/LookupList.h"

#include <QKeyEvent>

namespace printing {

LookupBox::LookupBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &LookupBox::UserChose);
    Rebuild();
}

void LookupBox::SetListSource(db::Dataset *list)
{
    m_list = list;
    Rebuild();
}

void LookupBox::SetKeyField(const QString &field)
{
    m_keyField = field;
    Rebuild();
}

void LookupBox::SetListField(const QString &field)
{
    m_listField = field;
    Rebuild();
}

void LookupBox::SetList(db::Dataset *list, const QString &keyField, const QString &listField)
{
    // The fields are set directly so that the list is rebuilt once, not three times.
    m_keyField = keyField;
    m_listField = listField;
    SetListSource(list);
}

void LookupBox::SetKeyValue(const QVariant &key)
{
    m_key = key;
    ShowKey();
}

QString LookupBox::Text() const
{
    return currentIndex() >= 0 ? currentText() : placeholderText().trimmed();
}

void LookupBox::Rebuild()
{
    // Otherwise the end of a previous list would clear the current one.
    disconnect(m_destroyed);
    m_rows = m_list != nullptr ? new ui::LookupList(m_list, m_keyField, m_listField, this) : nullptr;
    ui::SetLookupList(*this, m_rows);
    if (m_rows != nullptr) {
        connect(m_rows, &QAbstractItemModel::rowsInserted, this, &LookupBox::ShowKey);
        connect(m_rows, &QAbstractItemModel::modelReset, this, &LookupBox::ShowKey);
        m_destroyed = connect(m_list, &QObject::destroyed, this, [this] {
            // Cleared first, so that Rebuild makes no model over the dying dataset.
            m_list = nullptr;
            Rebuild();
        });
    }
    ShowKey();
}

void LookupBox::LoadList()
{
    if (m_rows != nullptr) m_rows->ReadAll();
    ShowKey();
}

void LookupBox::ShowKey()
{
    ui::ShowLookupKey(*this, m_rows, m_key);
}

void LookupBox::UserChose(int index)
{
    if (m_rows == nullptr || index < 0 || index >= m_rows->rowCount()) return;
    // Key and dataset are up to date before Picked, so its receivers can read either.
    m_key = m_rows->KeyAt(index);
    setCurrentIndex(index);
    if (m_list != nullptr && m_list->Active()) m_list->Locate(m_keyField, m_key);
    Q_EMIT Picked();
}

void LookupBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        // The key is left as it is; clearing it is up to the receiver.
        Q_EMIT DeletePressed();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace printing
