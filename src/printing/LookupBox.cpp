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
    ListChanged();
}

void LookupBox::SetKeyField(const QString &field)
{
    m_keyField = field;
    ListChanged();
}

void LookupBox::SetListField(const QString &field)
{
    m_listField = field;
    ListChanged();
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
    m_connections << connect(m_list, &db::Dataset::DataReset, this, &LookupBox::ListChanged)
                  << connect(m_list, &db::Dataset::RowChanged, this, &LookupBox::ListChanged)
                  << connect(m_list, &db::Dataset::RowsInserted, this, &LookupBox::ListChanged)
                  << connect(m_list, &db::Dataset::RowRemoved, this, &LookupBox::ListChanged)
                  << connect(m_list, &QObject::destroyed, this, [this] {
                         m_list = nullptr;
                         ListChanged();
                     });
}

bool LookupBox::Usable() const
{
    return m_list != nullptr && m_list->Active() && m_list->FindField(m_keyField) != nullptr &&
           m_list->FindField(m_listField) != nullptr;
}

void LookupBox::ListChanged()
{
    if (m_busy) return;
    m_loaded = false;
    ShowKey();
}

void LookupBox::LoadList()
{
    if (m_busy) return;
    m_busy = true;
    clear();
    m_keys.clear();
    if (Usable()) {
        const int key = m_list->FindField(m_keyField)->Index();
        const int shown = m_list->FindField(m_listField)->Index();
        m_list->RecordCount(); // reads every row
        for (int row = 0; row < m_list->FetchedCount(); ++row) {
            m_keys << m_list->ValueAt(row, key);
            addItem(m_list->DisplayTextAt(row, shown));
        }
    }
    m_busy = false;
    m_loaded = true;
    ShowKey();
}

void LookupBox::ShowKey()
{
    if (m_busy) return;
    if (m_loaded) {
        int index = -1;
        for (int i = 0; i < m_keys.size() && index < 0; ++i)
            if (SameKey(m_keys[i], m_key)) index = i;
        setCurrentIndex(index);
        return;
    }
    // Only the key's own row, found without reading the whole list.
    m_busy = true;
    clear();
    m_keys.clear();
    if (!m_key.isNull() && Usable()) {
        const QVariant text = m_list->Lookup(m_keyField, m_key, m_listField);
        if (!text.isNull()) {
            m_keys << m_key;
            addItem(text.toString());
        }
    }
    setCurrentIndex(m_keys.isEmpty() ? -1 : 0);
    m_busy = false;
}

void LookupBox::UserChose(int index)
{
    if (index < 0 || index >= m_keys.size()) return;
    m_key = m_keys[index];
    setCurrentIndex(index);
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
    LoadList();
    QComboBox::showPopup();
}

} // namespace printing
