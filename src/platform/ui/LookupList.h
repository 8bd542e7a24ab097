#pragma once

#include "platform/db/DatasetModel.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;

namespace db {
class Field;
}

namespace ui {

class KeyLookup;

// The rows of a look-up's list dataset for a drop-down: the list field's text, the key field's
// value under KeyRole. The first screen of rows is at hand (typing in a closed drop-down finds
// its items), the others are read a screen at a time as the drop-down scrolls, never all at
// once; the text of a key not read yet is found without reading the list: by one bound query on
// the server when the list is a whole table, else by the list's own Lookup. Shared by every
// look-up control (bound combo, unbound box, grid cell).
class LookupList : public db::DatasetModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;

    LookupList(db::Dataset *list, const QString &keyField, const QString &listField,
               QObject *parent = nullptr);
    ~LookupList() override;

    // Runs on the list each time a look-up control is built over it, before its rows are read:
    // the application reads again there the shared lists that another workstation may have
    // changed since they were opened.
    static inline std::function<void(db::Dataset &)> BeforeBind;

    const QString &KeyField() const { return m_keyField; }
    const QString &ListField() const { return m_listField; }
    // The list is open and has both fields.
    bool Usable() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant KeyAt(int row) const;
    // The row of a key among the rows read so far; -1 when it has not been read (or is not there).
    int RowOfKey(const QVariant &key) const;
    // The list field's text for a key; nothing when no row has it.
    std::optional<QString> TextOfKey(const QVariant &key);
    // A key's text found by the caller on the server, so that showing it reads nothing more.
    void Remember(const QVariant &key, const QString &text);
    // Reads every row (a caller that wants the whole list at hand).
    void ReadAll();

    // Keys compare as numbers when both are numbers, otherwise as text without the padding of
    // fixed-width columns. Keys asked for are first taken as the list's key field holds them.
    static bool SameKey(const QVariant &a, const QVariant &b);

private:
    void Forget();
    void ForgetRows() const;
    void ReadFirstScreen();
    // RowOfKey for a key's text (KeyText), on a usable list.
    int RowOfKeyText(const QString &keyText) const;

    QString m_keyField, m_listField;
    std::unique_ptr<KeyLookup> m_server;
    QHash<QString, std::optional<QString>> m_found; // key text -> list text
    // The row of each key among the first m_indexedRows rows read, filled as keys are asked for.
    mutable QHash<QString, int> m_rowOfKey;
    // A key as the list's key field holds it; nothing for null or a key of another kind.
    std::optional<QVariant> ListKey(const QVariant &key) const;

    // The key field's index while the list keeps its layout; -1 when a field is missing.
    mutable int m_keyIndex = -1;
    mutable const db::Field *m_key = nullptr;
    mutable const db::Field *m_shown = nullptr;
    mutable int m_layout = -1;
    mutable const db::Dataset *m_layoutOf = nullptr;
    mutable int m_indexedRows = 0;
};

// A drop-down over a look-up list: shows the key's row when it has been read, otherwise the
// key's text (found without reading the list) in place of an item. Empty for a null key.
void ShowLookupKey(QComboBox &box, LookupList *list, const QVariant &key);
// Makes the list the drop-down's items (no items for null); a previous list owned by the box
// is deleted.
void SetLookupList(QComboBox &box, LookupList *list);

} // namespace ui
