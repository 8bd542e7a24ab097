#pragma once
// Keys of rows (the values of a table's key columns), hashed and compared without turning them
// into text; internal to the data layer.

#include <QVariant>
#include <QVector>

#include <cstddef>
#include <unordered_map>

namespace db::detail {

// Key values compare as the rows' search compares them: numbers of any type by value, text
// exactly, null only with null, other values by type and text.
std::size_t KeyValueHash(const QVariant &value);
bool KeyValuesMatch(const QVariant &a, const QVariant &b);

std::size_t KeyHash(const QVector<QVariant> &key);
bool KeysMatch(const QVector<QVariant> &a, const QVector<QVariant> &b);

// A set of keys, each held once.
class KeySet {
public:
    // False when the key was held already.
    bool Insert(const QVector<QVariant> &key);
    // False when the key was not held.
    bool Remove(const QVector<QVariant> &key);
    bool IsEmpty() const { return m_keys.empty(); }
    int Size() const { return int(m_keys.size()); }
    void Clear() { m_keys.clear(); }

private:
    std::unordered_multimap<std::size_t, QVector<QVariant>> m_keys; // by KeyHash
};

} // namespace db::detail
