/*
 * Stores rows in numbered slots that stay put while m_order maps each row position to its slot, so
 * inserting or removing a row rewrites no other row's values. A slot number splits into a block
 * and a place in it, and each column reads and writes its own blocks through Store and Load.
 * Removed slots go to a free list and are handed out again first. Once IndexBy has run, every
 * change of a row must also keep m_slotsByKey and m_position right: the old key is taken out while
 * the slot still holds it, and positions are renumbered after rows move.
 */
#include "platform/db/RowStore.h"

#include "platform/db/RowKey.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

#include <cstring>

namespace db::detail {

namespace {

// A slot's high bits pick the block and its low 12 bits the place in it: slot 5000 is place 904 of
// block 1, as blocks hold 4096 rows.
constexpr int BlockBits = 12;
constexpr std::uint32_t BlockRows = 1u << BlockBits;
constexpr std::uint32_t InBlock = BlockRows - 1;
constexpr std::uint32_t NullText = 0xFFFFFFFFu; // length of a null QString

// How a column keeps its values, chosen by the type of the first value stored in it.
enum class Kind : std::uint8_t {
    Unset,
    Int16,
    Int32,
    Int64,
    Double,
    Bool,
    Date,
    Time,
    DateTime,
    Text,
    Variant
};

Kind KindOf(int metaType)
{
    switch (metaType) {
    case QMetaType::Short:
        return Kind::Int16;
    case QMetaType::Int:
        return Kind::Int32;
    case QMetaType::LongLong:
        return Kind::Int64;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Variant;
    }
}

// Bytes per value in a block's typed array (text: offset and length in the block's buffer).
std::size_t WidthOf(Kind kind)
{
    // Each width must equal the size of the type that StoreTyped writes and Load reads for the
    // kind: the array is allocated by these widths, while ReadAt and WriteAt step through it by
    // sizeof(T).
    switch (kind) {
    case Kind::Int16:
        return 2;
    case Kind::Int32:
    case Kind::Time:
        return 4;
    case Kind::Bool:
        return 1;
    case Kind::Int64:
    case Kind::Double:
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Text:
        return 8;
    case Kind::Unset:
    case Kind::Variant:
        break;
    }
    return 0;
}

struct TextRef {
    std::uint32_t offset;
    std::uint32_t length;
};
// Holds no zone, which is why StoreTyped takes only local times here.
struct DateTimeValue {
    std::int32_t julianDay;
    std::int32_t msecs;
};

bool Bit(const std::uint64_t *bits, std::uint32_t i)
{
    return (bits[i >> 6] >> (i & 63)) & 1u;
}
void SetBit(std::uint64_t *bits, std::uint32_t i, bool on)
{
    const std::uint64_t mask = std::uint64_t(1) << (i & 63);
    if (on)
        bits[i >> 6] |= mask;
    else
        bits[i >> 6] &= ~mask;
}

template <typename T> T ReadAt(const std::byte *data, std::uint32_t i)
{
    T value;
    std::memcpy(&value, data + std::size_t(i) * sizeof(T), sizeof(T));
    return value;
}
template <typename T> void WriteAt(std::byte *data, std::uint32_t i, const T &value)
{
    std::memcpy(data + std::size_t(i) * sizeof(T), &value, sizeof(T));
}

// One block of rows of one column. States of a value, by its two bits:
// null 0, special 0: in the typed array; null 1, special 0: a null of the column's type;
// null 1, special 1: an invalid QVariant; null 0, special 1: kept aside in the column.
struct Block {
    std::unique_ptr<std::uint64_t[]> nulls{new std::uint64_t[BlockRows / 64]()};
    std::unique_ptr<std::uint64_t[]> special{new std::uint64_t[BlockRows / 64]()};
    // Allocated at the first typed value in the block. The bits start at 0, which means a value in
    // the typed array, so a slot must be written before it is loaded.
    std::unique_ptr<std::byte[]> data;
    std::unique_ptr<QVariant[]> variants;
    // Only grows until Clear: text replaced in a row stays here unused, and the offsets of the
    // other rows remain valid.
    QString text;
};

} // namespace

struct RowStore::Column {
    Kind kind = Kind::Unset;
    int metaType = QMetaType::UnknownType;
    std::vector<Block> blocks;
    QHash<std::uint32_t, QVariant> aside; // values of another type, by slot

    void Store(std::uint32_t slot, const QVariant &value)
    {
        Block &block = blocks[slot >> BlockBits];
        const std::uint32_t i = slot & InBlock;
        // Must run before the bits change, as they alone tell that the slot has an entry in aside.
        if (Bit(block.special.get(), i) && !Bit(block.nulls.get(), i)) aside.remove(slot);
        if (!value.isValid()) {
            SetStates(block, i, true, true);
            return;
        }
        const int type = value.metaType().id();
        // An invalid QVariant has returned above and does not choose the kind; a null of a known
        // type does.
        if (kind == Kind::Unset) {
            kind = KindOf(type);
            metaType = type;
        }
        // In a column begun with an int, the double 2.5 goes aside and reads back as a double; a
        // null double goes aside too, to keep its type.
        if (type != metaType) {
            KeepAside(block, slot, value);
        } else if (value.isNull()) {
            SetStates(block, i, true, false);
        } else if (StoreTyped(block, i, value)) {
            SetStates(block, i, false, false);
        } else {
            KeepAside(block, slot, value);
        }
    }

    QVariant Load(std::uint32_t slot) const
    {
        const Block &block = blocks[slot >> BlockBits];
        const std::uint32_t i = slot & InBlock;
        const bool special = Bit(block.special.get(), i);
        // The null bit is tested first because such a slot may have no array behind it: a block
        // holding only nulls never allocates data.
        if (Bit(block.nulls.get(), i)) return special ? QVariant() : QVariant(QMetaType(metaType));
        if (special) return aside.value(slot);
        const std::byte *data = block.data.get();
        switch (kind) {
        case Kind::Int16:
            return QVariant::fromValue(ReadAt<short>(data, i));
        case Kind::Int32:
            return QVariant(ReadAt<int>(data, i));
        case Kind::Int64:
            return QVariant(ReadAt<qlonglong>(data, i));
        case Kind::Double:
            return QVariant(ReadAt<double>(data, i));
        case Kind::Bool:
            return QVariant(ReadAt<bool>(data, i));
        case Kind::Date:
            return QVariant(QDate::fromJulianDay(ReadAt<qint64>(data, i)));
        case Kind::Time: {
            const int msecs = ReadAt<int>(data, i);
            return QVariant(msecs < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(msecs));
        }
        case Kind::DateTime: {
            const auto value = ReadAt<DateTimeValue>(data, i);
            return QVariant(QDateTime(QDate::fromJulianDay(value.julianDay),
                                      QTime::fromMSecsSinceStartOfDay(value.msecs)));
        }
        case Kind::Text: {
            const auto ref = ReadAt<TextRef>(data, i);
            if (ref.length == NullText) return QVariant(QString());
            return QVariant(QString(block.text.constData() + ref.offset, qsizetype(ref.length)));
        }
        case Kind::Variant:
            return block.variants[i];
        case Kind::Unset:
            break;
        }
        return QVariant();
    }

    // Whether the slot holds a number equal to value, read from the typed array where it is.
    bool HoldsNumber(std::uint32_t slot, double value) const
    {
        const Block &block = blocks[slot >> BlockBits];
        const std::uint32_t i = slot & InBlock;
        if (Bit(block.nulls.get(), i)) return false;
        if (!Bit(block.special.get(), i)) {
            const std::byte *data = block.data.get();
            switch (kind) {
            case Kind::Int16:
                return ReadAt<short>(data, i) == value;
            case Kind::Int32:
                return ReadAt<int>(data, i) == value;
            case Kind::Int64:
                return double(ReadAt<qlonglong>(data, i)) == value;
            case Kind::Double:
                return ReadAt<double>(data, i) == value;
            default:
                break;
            }
        }
        // Values kept aside and columns of other kinds are converted here, so the text "12" equals
        // 12.
        const QVariant held = Load(slot);
        return !held.isNull() && held.toDouble() == value;
    }

    // Forgets what a slot held, before the slot is reused.
    void Forget(std::uint32_t slot)
    {
        Block &block = blocks[slot >> BlockBits];
        const std::uint32_t i = slot & InBlock;
        if (Bit(block.special.get(), i) && !Bit(block.nulls.get(), i)) aside.remove(slot);
        if (block.variants) block.variants[i] = QVariant();
        SetStates(block, i, true, true);
    }

private:
    static void SetStates(Block &block, std::uint32_t i, bool null, bool special)
    {
        SetBit(block.nulls.get(), i, null);
        SetBit(block.special.get(), i, special);
    }

    void KeepAside(Block &block, std::uint32_t slot, const QVariant &value)
    {
        aside.insert(slot, value);
        SetStates(block, slot & InBlock, false, true);
    }

    // Returns false when the column's form could not give the value back as it was; Store then
    // keeps it aside. The casts below rely on Store having checked that the value's type is the
    // column's.
    bool StoreTyped(Block &block, std::uint32_t i, const QVariant &value)
    {
        if (kind == Kind::Variant) {
            if (!block.variants) block.variants.reset(new QVariant[BlockRows]);
            block.variants[i] = value;
            return true;
        }
        if (!block.data) block.data.reset(new std::byte[BlockRows * WidthOf(kind)]);
        std::byte *data = block.data.get();
        const void *raw = value.constData();
        switch (kind) {
        case Kind::Int16:
            WriteAt(data, i, *static_cast<const short *>(raw));
            return true;
        case Kind::Int32:
            WriteAt(data, i, *static_cast<const int *>(raw));
            return true;
        case Kind::Int64:
            WriteAt(data, i, *static_cast<const qlonglong *>(raw));
            return true;
        case Kind::Double:
            WriteAt(data, i, *static_cast<const double *>(raw));
            return true;
        case Kind::Bool:
            WriteAt(data, i, *static_cast<const bool *>(raw));
            return true;
        case Kind::Date:
            WriteAt(data, i, static_cast<const QDate *>(raw)->toJulianDay());
            return true;
        case Kind::Time: {
            const QTime &time = *static_cast<const QTime *>(raw);
            // A time of day is never negative, so -1 marks an invalid time, and Load turns it back
            // into one.
            WriteAt(data, i, time.isValid() ? time.msecsSinceStartOfDay() : -1);
            return true;
        }
        case Kind::DateTime: {
            const QDateTime &dateTime = *static_cast<const QDateTime *>(raw);
            // Load rebuilds a local time, so a UTC or zoned value would come back changed.
            if (!dateTime.isValid() || dateTime.timeSpec() != Qt::LocalTime) return false;
            const qint64 day = dateTime.date().toJulianDay();
            if (day < INT32_MIN || day > INT32_MAX) return false;
            WriteAt(data, i, DateTimeValue{std::int32_t(day), dateTime.time().msecsSinceStartOfDay()});
            return true;
        }
        case Kind::Text: {
            const QString &text = *static_cast<const QString *>(raw);
            if (text.isNull()) {
                WriteAt(data, i, TextRef{0, NullText});
                return true;
            }
            // Offsets and lengths are 32 bits wide and the highest length means null text, so a
            // value that would fill the buffer that far is refused.
            if (qsizetype(block.text.size()) + text.size() >= qsizetype(NullText)) return false;
            // The buffer's size before the append is the new text's offset: after "Rossi", "Bo" is
            // stored as offset 5, length 2.
            WriteAt(data, i, TextRef{std::uint32_t(block.text.size()), std::uint32_t(text.size())});
            block.text.append(text);
            return true;
        }
        case Kind::Unset:
        case Kind::Variant:
            break;
        }
        return false;
    }
};

// Defined here because destroying m_columns needs the complete Column, which the header only
// declares.
RowStore::RowStore() = default;
RowStore::~RowStore() = default;

// Unlike Clear, this drops the columns' kinds and the index, so FindKey gives -1 until IndexBy is
// called again.
void RowStore::Reset(int columnCount)
{
    m_columns.clear();
    for (int i = 0; i < columnCount; ++i)
        m_columns.push_back(std::make_unique<Column>());
    m_order.clear();
    m_order.shrink_to_fit();
    m_freeSlots.clear();
    m_slotCount = 0;
    m_indexed = false;
    m_keyColumns.clear();
    m_slotsByKey.clear();
    m_position.clear();
}

void RowStore::Clear()
{
    // The first block of each column is kept for the rows to come: a dataset refreshed again and
    // again holds few rows each time, and would otherwise allocate a whole block for each.
    for (auto &column : m_columns) {
        column->aside.clear();
        if (column->blocks.size() > 1) column->blocks.resize(1);
        if (column->blocks.empty()) continue;
        Block &block = column->blocks.front();
        std::fill_n(block.nulls.get(), BlockRows / 64, 0);
        std::fill_n(block.special.get(), BlockRows / 64, 0);
        block.variants.reset();
        block.text.resize(0);
    }
    m_order.clear();
    // Slots count from 0 again, so a freed slot left here would be handed out twice.
    m_freeSlots.clear();
    m_slotCount = 0;
    m_slotsByKey.clear();
    m_position.clear();
}

QVariant RowStore::Value(int row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= ColumnCount()) return QVariant();
    return m_columns[std::size_t(column)]->Load(m_order[std::size_t(row)]);
}

int RowStore::FindNumber(int column, double value, int from) const
{
    if (column < 0 || column >= ColumnCount()) return -1;
    const Column &values = *m_columns[std::size_t(column)];
    for (int row = std::max(from, 0); row < size(); ++row)
        if (values.HoldsNumber(m_order[std::size_t(row)], value)) return row;
    return -1;
}

QVector<QVariant> RowStore::Values(int row) const
{
    QVector<QVariant> values;
    ReadInto(row, values);
    return values;
}

// Reuses the caller's vector. A row out of range throws from at(), where Value gives an invalid
// QVariant.
void RowStore::ReadInto(int row, QVector<QVariant> &values) const
{
    values.resize(ColumnCount());
    const std::uint32_t slot = m_order.at(std::size_t(row));
    for (int c = 0; c < ColumnCount(); ++c)
        values[c] = m_columns[std::size_t(c)]->Load(slot);
}

// row may be 0 to size(), the last meaning an append.
void RowStore::Insert(int row, const QVector<QVariant> &values)
{
    const std::uint32_t slot = NewSlot();
    Write(slot, values);
    m_order.insert(m_order.begin() + row, slot);
    if (!m_indexed) return;
    // Hashes the values given rather than those stored; both give the same hash because Load
    // returns what Store took.
    m_slotsByKey.emplace(ValuesKeyHash(values), slot);
    Renumber(row);
}

void RowStore::Set(int row, const QVector<QVariant> &values)
{
    const std::uint32_t slot = m_order.at(std::size_t(row));
    // Unindex finds the entry by the hash of the values in the slot, so it must run before Write
    // replaces them.
    if (m_indexed) Unindex(slot);
    Write(slot, values);
    if (m_indexed) m_slotsByKey.emplace(SlotKeyHash(slot), slot);
}

void RowStore::Remove(int row)
{
    const std::uint32_t slot = m_order.at(std::size_t(row));
    // Must come before Forget, which wipes the values the entry is found by.
    if (m_indexed) Unindex(slot);
    for (auto &column : m_columns)
        column->Forget(slot);
    m_order.erase(m_order.begin() + row);
    m_freeSlots.push_back(slot);
    if (m_indexed) Renumber(row);
}

void RowStore::Renumber(int row)
{
    // Sized by slots, not rows. With rows in slots 0 and 1, a new one in slot 2 inserted between
    // them makes m_order 0, 2, 1; renumbering from row 1 gives slot 2 position 1 and slot 1
    // position 2.
    if (m_position.size() < m_slotCount) m_position.resize(m_slotCount);
    for (std::size_t i = std::size_t(row); i < m_order.size(); ++i)
        m_position[m_order[i]] = std::uint32_t(i);
}

void RowStore::IndexBy(const QList<int> &columns)
{
    if (m_indexed && columns == m_keyColumns) return;
    // Stays false if a column is out of range, and FindKey then gives -1.
    m_indexed = false;
    m_slotsByKey.clear();
    m_position.clear();
    m_keyColumns = columns;
    for (int column : columns)
        if (column < 0 || column >= ColumnCount()) return;
    m_indexed = true;
    // Room for the rows to come, so that the first rows brought in do not hash every key again.
    m_slotsByKey.reserve(std::max<std::size_t>(m_order.size() * 2, 1024));
    for (const std::uint32_t slot : m_order)
        m_slotsByKey.emplace(SlotKeyHash(slot), slot);
    Renumber(0);
}

int RowStore::FindKey(const QVector<QVariant> &key, int from) const
{
    if (!m_indexed) return -1;
    int first = -1;
    // Entries of one hash come in no set order, so all are looked at and the lowest row is kept:
    // with the key in rows 3 and 7, from 0 gives 3 and from 4 gives 7. The row is tested first
    // because SlotHasKey has to load values.
    const auto [begin, end] = m_slotsByKey.equal_range(KeyHash(key));
    for (auto it = begin; it != end; ++it) {
        const int row = int(m_position[it->second]);
        if (row >= from && (first < 0 || row < first) && SlotHasKey(it->second, key)) first = row;
    }
    return first;
}

std::size_t RowStore::SlotKeyHash(std::uint32_t slot) const
{
    // Must fold like KeyHash and ValuesKeyHash: Insert files a row under one, FindKey looks under
    // another.
    std::size_t hash = 0;
    for (int column : m_keyColumns)
        hash = hash * 31 + KeyValueHash(m_columns[std::size_t(column)]->Load(slot));
    return hash;
}

std::size_t RowStore::ValuesKeyHash(const QVector<QVariant> &values) const
{
    // A short row hashes its missing values as invalid, as Write stores them.
    std::size_t hash = 0;
    for (int column : m_keyColumns)
        hash = hash * 31 + KeyValueHash(values.value(column));
    return hash;
}

bool RowStore::SlotHasKey(std::uint32_t slot, const QVector<QVariant> &key) const
{
    if (key.size() != m_keyColumns.size()) return false;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (!KeyValuesMatch(m_columns[std::size_t(m_keyColumns.at(i))]->Load(slot), key.at(i))) return false;
    return true;
}

void RowStore::Unindex(std::uint32_t slot)
{
    const auto [begin, end] = m_slotsByKey.equal_range(SlotKeyHash(slot));
    for (auto it = begin; it != end; ++it) {
        // Rows with equal keys share the hash, so the slot number picks out this row's entry.
        if (it->second != slot) continue;
        m_slotsByKey.erase(it);
        return;
    }
}

std::uint32_t RowStore::NewSlot()
{
    if (!m_freeSlots.empty()) {
        const std::uint32_t slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        return slot;
    }
    const std::uint32_t slot = m_slotCount++;
    // Slots 0, 4096, 8192 and so on open a block, in every column at once.
    if ((slot & InBlock) == 0) {
        for (auto &column : m_columns) {
            if (column->blocks.size() > (slot >> BlockBits)) continue; // kept by Clear
            // The full block before keeps its text without room to grow.
            if (!column->blocks.empty()) column->blocks.back().text.squeeze();
            column->blocks.emplace_back();
        }
    }
    return slot;
}

// Every column is written, even past the end of values, so no slot keeps an earlier row's state;
// values beyond the last column are ignored.
void RowStore::Write(std::uint32_t slot, const QVector<QVariant> &values)
{
    for (int c = 0; c < ColumnCount(); ++c)
        m_columns[std::size_t(c)]->Store(slot, c < values.size() ? values.at(c) : QVariant());
}

} // namespace db::detail
