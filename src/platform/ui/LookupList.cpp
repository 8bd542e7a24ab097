#include "platform/ui/LookupList.h"

#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/ui/KeyLookup.h"

#include <QComboBox>
#include <QPalette>
#include <QStandardItemModel>

#include <cmath>

namespace ui {

namespace {

QString KeyText(const QVariant &key)
{
    return IsNumberValue(key) ? QString::number(key.toDouble(), 'g', 17) : key.toString().trimmed();
}

// A whole table, neither filtered nor a detail: its rows are the server table's rows.
bool IsWholeTable(db::Dataset &list)
{
    return qobject_cast<db::Table *>(&list) != nullptr && !list.Filtered() && list.MasterSource() == nullptr;
}

} // namespace

LookupList::LookupList(db::Dataset *list, const QString &keyField, const QString &listField, QObject *parent)
    : db::DatasetModel(list, parent), m_keyField(keyField), m_listField(listField)
{
    if (BeforeBind && list != nullptr) BeforeBind(*list);
    SetColumns({listField});
    ReadFirstScreen();
    // After the model's own reset, which drops the rows it had.
    connect(list, &db::Dataset::DataReset, this, [this] {
        Forget();
        ForgetRows();
        ReadFirstScreen();
    });
    connect(list, &db::Dataset::RowChanged, this, [this] {
        Forget();
        ForgetRows();
    });
    connect(list, &db::Dataset::RowRemoved, this, [this] {
        Forget();
        ForgetRows();
    });
    // Rows read further down only extend the index; rows put before it shift what it holds.
    connect(list, &db::Dataset::RowsInserted, this, [this](int first, int) {
        if (first < m_indexedRows) ForgetRows();
    });
}

LookupList::~LookupList() = default;

bool LookupList::SameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (IsNumberValue(a) && IsNumberValue(b)) return a.toDouble() == b.toDouble();
    return a.toString().trimmed() == b.toString().trimmed();
}

bool LookupList::Usable() const
{
    const db::Dataset *list = GetDataset();
    if (list == nullptr || !list->Active()) return false;
    if (m_layoutOf != list || m_layout != list->FieldLayout()) {
        m_key = list->FindField(m_keyField);
        m_shown = list->FindField(m_listField);
        m_keyIndex = m_key != nullptr && m_shown != nullptr ? m_key->Index() : -1;
        m_layout = list->FieldLayout();
        m_layoutOf = list;
    }
    return m_keyIndex >= 0;
}

QVariant LookupList::data(const QModelIndex &index, int role) const
{
    if (role == KeyRole) return index.isValid() ? KeyAt(index.row()) : QVariant();
    return db::DatasetModel::data(index, role);
}

QVariant LookupList::KeyAt(int row) const
{
    if (!Usable() || row < 0 || row >= GetDataset()->FetchedCount()) return QVariant();
    return GetDataset()->ValueAt(row, m_keyIndex);
}

std::optional<QVariant> LookupList::ListKey(const QVariant &key) const
{
    if (key.isNull() || !Usable()) return std::nullopt;
    // A key of another kind than the list's (a text kept from a list keyed by codes, shown against
    // one keyed by numbers) is no key of this list, not a failure of the form showing it.
    if (m_key->IsNumeric()) {
        if (IsNumberValue(key)) return key;
        const std::optional<double> number = ParseFloat(key.toString().trimmed());
        if (!number) return std::nullopt;
        const bool whole =
            m_key->DataType() != db::FieldType::Float && m_key->DataType() != db::FieldType::Currency;
        if (whole && *number != std::trunc(*number)) return std::nullopt;
        return *number;
    }
    if (m_key->DataType() == db::FieldType::String || m_key->DataType() == db::FieldType::FixedString) {
        const QString text = IsNumberValue(key) ? KeyText(key) : key.toString();
        if (m_key->Size() > 0 && text.trimmed().size() > m_key->Size()) return std::nullopt;
        return text;
    }
    return key;
}

int LookupList::RowOfKey(const QVariant &key) const
{
    const std::optional<QVariant> listKey = ListKey(key);
    if (!listKey) return -1;
    return RowOfKeyText(KeyText(*listKey));
}

int LookupList::RowOfKeyText(const QString &keyText) const
{
    const db::Dataset *list = GetDataset();
    const int keyIndex = m_keyIndex;
    // Indexed once per row rather than compared row by row for every key asked for. KeyText
    // gives equal texts to the keys SameKey takes as equal; the first row of a key wins.
    const int fetched = list->FetchedCount();
    if (m_indexedRows > fetched) ForgetRows();
    for (; m_indexedRows < fetched; ++m_indexedRows) {
        const QVariant value = list->ValueAt(m_indexedRows, keyIndex);
        if (value.isNull()) continue;
        const QString text = KeyText(value);
        if (!m_rowOfKey.contains(text)) m_rowOfKey.insert(text, m_indexedRows);
    }
    const auto found = m_rowOfKey.constFind(keyText);
    return found != m_rowOfKey.constEnd() ? *found : -1;
}

std::optional<QString> LookupList::TextOfKey(const QVariant &anyKey)
{
    const std::optional<QVariant> listKey = ListKey(anyKey);
    if (!listKey) return std::nullopt;
    const QVariant &key = *listKey;
    db::Dataset *list = GetDataset();
    const db::Field &shown = *m_shown;
    const QString cacheKey = KeyText(key);
    const int row = RowOfKeyText(cacheKey);
    if (row >= 0) return list->DisplayTextAt(row, shown.Index());
    const auto cached = m_found.constFind(cacheKey);
    if (cached != m_found.constEnd()) return *cached;
    std::optional<QString> text;
    if (IsWholeTable(*list) && shown.Kind() == db::FieldKind::Data) {
        if (!m_server) {
            auto &table = static_cast<db::Table &>(*list);
            m_server =
                std::make_unique<KeyLookup>(list->GetDatabase(), table.TableName(), m_keyField, m_listField);
        }
        if (const auto found = m_server->Find(key)) text = ValueText(found->result, shown.DisplayFormat());
    } else {
        const QVariant value = list->Lookup(m_keyField, key, m_listField);
        if (!value.isNull()) text = ValueText(value, shown.DisplayFormat());
    }
    m_found.insert(cacheKey, text);
    return text;
}

void LookupList::Remember(const QVariant &anyKey, const QString &text)
{
    if (anyKey.isNull()) return;
    const QVariant key = ListKey(anyKey).value_or(anyKey);
    // Codes come back line after line: one already remembered keeps its text when it is the same.
    std::optional<QString> &known = m_found[KeyText(key)];
    if (known != text) known = text;
}

void LookupList::ReadFirstScreen()
{
    if (canFetchMore({})) fetchMore({});
}

void LookupList::ReadAll()
{
    while (canFetchMore({})) {
        const int before = rowCount();
        fetchMore({});
        if (rowCount() == before) break;
    }
}

void LookupList::Forget()
{
    m_found.clear();
}

void LookupList::ForgetRows() const
{
    m_rowOfKey.clear();
    m_indexedRows = 0;
}

void ShowLookupKey(QComboBox &box, LookupList *list, const QVariant &key)
{
    const int row = list != nullptr ? list->RowOfKey(key) : -1;
    QString text;
    if (row < 0 && list != nullptr) text = list->TextOfKey(key).value_or(QString());
    // With an empty placeholder the box would select its first item as soon as rows arrive.
    box.setPlaceholderText(text.isEmpty() ? QStringLiteral(" ") : text);
    box.setCurrentIndex(row);
}

void SetLookupList(QComboBox &box, LookupList *list)
{
    // QComboBox deletes the model it replaces when the box owns it.
    box.setModel(list != nullptr ? static_cast<QAbstractItemModel *>(list) : new QStandardItemModel(&box));
    // The text of a key whose row has not been read yet reads as an item, not as a hint.
    QPalette palette = box.palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    box.setPalette(palette);
}

} // namespace ui
