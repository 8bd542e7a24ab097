/*
 * Hashes and compares key values under one rule: values that match must hash alike, or a lookup by
 * hash would miss them. Single values are folded into a whole key's hash in column order, and
 * KeySet uses that hash to narrow the search before it compares the keys themselves. RowStore
 * repeats the same folding, so a change to it must be made there too.
 */
#include "platform/db/RowKey.h"

#include <QHash>

#include <cstdint>
#include <cstring>

namespace db::detail {

namespace {

// Bool is left out, so true does not match 1. A 64-bit integer goes through double, which is exact
// up to 2^53.
bool IsNumber(const QVariant &value, double &number)
{
    switch (value.typeId()) {
    case QMetaType::Short:
        number = *static_cast<const short *>(value.constData());
        return true;
    case QMetaType::Int:
        number = *static_cast<const int *>(value.constData());
        return true;
    case QMetaType::LongLong:
        number = double(*static_cast<const qlonglong *>(value.constData()));
        return true;
    case QMetaType::Double:
        number = *static_cast<const double *>(value.constData());
        return true;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float:
        number = value.toDouble();
        return true;
    default:
        return false;
    }
}

constexpr std::size_t NullHash = 0x9e3779b97f4a7c15ull;

} // namespace

std::size_t KeyValueHash(const QVariant &value)
{
    if (value.isNull()) return NullHash;
    double number;
    if (IsNumber(value, number)) {
        // The bits are hashed, and -0.0 and 0.0 compare equal although their bits differ.
        if (number == 0) number = 0; // -0 is 0
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        return qHash(quint64(bits));
    }
    if (value.typeId() == QMetaType::QString) return qHash(*static_cast<const QString *>(value.constData()));
    return qHash(value.typeId()) ^ qHash(value.toString());
}

bool KeyValuesMatch(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    double x, y;
    const bool numberA = IsNumber(a, x);
    const bool numberB = IsNumber(b, y);
    // A number never matches text: 5 and 5.0 match, 5 and "5" do not.
    if (numberA || numberB) return numberA && numberB && x == y;
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    return a.toString() == b.toString();
}

std::size_t KeyHash(const QVector<QVariant> &key)
{
    std::size_t hash = 0;
    for (const QVariant &value : key)
        hash = hash * 31 + KeyValueHash(value);
    return hash;
}

bool KeysMatch(const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!KeyValuesMatch(a.at(i), b.at(i))) return false;
    return true;
}

bool KeySet::Insert(const QVector<QVariant> &key)
{
    const std::size_t hash = KeyHash(key);
    const auto [first, last] = m_keys.equal_range(hash);
    // Different keys can share a hash, so only KeysMatch decides whether the key is held.
    for (auto it = first; it != last; ++it)
        if (KeysMatch(it->second, key)) return false;
    m_keys.emplace(hash, key);
    return true;
}

bool KeySet::Remove(const QVector<QVariant> &key)
{
    const auto [first, last] = m_keys.equal_range(KeyHash(key));
    for (auto it = first; it != last; ++it) {
        if (!KeysMatch(it->second, key)) continue;
        // One entry is enough to erase, as Insert holds each key once.
        m_keys.erase(it);
        return true;
    }
    return false;
}

} // namespace db::detail
