#include "printing/LookupBox.h"

#include "platform/db/Dataset.h"

#include <QKeyEvent>

namespace printing {

namespace {

// Keys compare by value: an integer key set by a caller matches the list's integer or float
// column, a text key its text column.
bool SameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return false;
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    if (aNumber && bNumber) return x == y;
    return a.toString() == b.toString();
}

} // namespace

LookupBox::LookupBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &LookupBox::UserChose);
}

void LookupBox::SetListSource(db::Dataset *list)
{
    m_list = list;
    Watch();
    Reload();
}

void LookupBox::SetKeyField(const QString &field)
{
    m_keyField = field;
    Reload();
}

void LookupBox::SetListField(const QString &field)
{
    m_listField = field;
    Reload();
}

void LookupBox::SetList(db::Dataset *list, const QString &keyField, const QString &listField)
{
    m_keyField = keyField;
    m_listField = listField;
    SetListSource(list);
}

void LookupBox::SetKeyValue(const QVariant &key)
{
    m_key = key;
    ShowKey();
}

void LookupBox::Watch()
{
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    if (m_list == nullptr) return;
    m_connections << connect(m_list, &db::Dataset::DataReset, this, &LookupBox::Reload)
                  << connect(m_list, &db::Dataset::RowChanged, this, &LookupBox::Reload)
                  << connect(m_list, &db::Dataset::RowsInserted, this, &LookupBox::Reload)
                  << connect(m_list, &db::Dataset::RowRemoved, this, &LookupBox::Reload)
                  << connect(m_list, &QObject::destroyed, this, [this] {
                         m_list = nullptr;
                         Reload();
                     });
}

void LookupBox::Reload()
{
    if (m_loading) return;
    m_loading = true;
    clear();
    m_keys.clear();
    const db::Field *key = m_list && m_list->Active() ? m_list->FindField(m_keyField) : nullptr;
    const db::Field *shown = m_list && m_list->Active() ? m_list->FindField(m_listField) : nullptr;
    if (key != nullptr && shown != nullptr) {
        m_list->RecordCount(); // reads every row
        for (int row = 0; row < m_list->FetchedCount(); ++row) {
            m_keys << m_list->ValueAt(row, key->Index());
            addItem(m_list->DisplayTextAt(row, shown->Index()));
        }
    }
    m_loading = false;
    ShowKey();
}

void LookupBox::ShowKey()
{
    int index = -1;
    for (int i = 0; i < m_keys.size() && index < 0; ++i)
        if (SameKey(m_keys[i], m_key)) index = i;
    setCurrentIndex(index);
}

void LookupBox::UserChose(int index)
{
    if (index < 0 || index >= m_keys.size()) return;
    m_key = m_keys[index];
    if (m_list != nullptr && m_list->Active()) m_list->Locate(m_keyField, m_key);
    Q_EMIT Picked();
}

void LookupBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT DeletePressed();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupBox::showPopup()
{
    Reload();
    QComboBox::showPopup();
}

} // namespace printing
