#pragma once
// The rows a dataset has read, kept by column; internal to the data layer.

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db::detail {

// Rows of fixed width kept column by column in blocks of rows: numbers, dates and times in
// typed arrays, text of a block in one buffer, null and special states in bits. A value
// becomes a QVariant only when it is read, and reads back exactly as it was stored (same type,
// null or not); values of another type than their column's are kept aside as they are.
// Rows are addressed by position; inserting or removing a row moves only positions.
class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Drops every row and sets the number of columns.
    void Reset(int columnCount);
    void Clear(); // drops every row, keeps the columns
    int ColumnCount() const { return int(m_columns.size()); }

    int size() const { return int(m_order.size()); }
    bool empty() const { return m_order.empty(); }

    QVariant Value(int row, int column) const;
    // The first row from `from` on whose value in the column is the number, -1 when none;
    // compares in place, without making a QVariant of each value.
    int FindNumber(int column, double value, int from) const;
    QVector<QVariant> Values(int row) const;
    void ReadInto(int row, QVector<QVariant> &values) const;

    // values has one entry per column (missing ones are stored as invalid).
    void Append(const QVector<QVariant> &values) { Insert(size(), values); }
    void Insert(int row, const QVector<QVariant> &values);
    void Set(int row, const QVector<QVariant> &values);
    void Remove(int row);

    // The rows by the values of some columns (a table's key): from the first search on, kept
    // up to date as rows come and go, so that a key is found among many rows without looking
    // at the others. Changing the columns builds it again; a new layout (Reset) drops it.
    void IndexBy(const QList<int> &columns);
    // The first row from `from` on whose indexed columns hold these values (one per indexed
    // column, compared as numbers when both are numbers), -1 when none. Needs IndexBy.
    int FindKey(const QVector<QVariant> &key, int from = 0) const;

private:
    std::size_t SlotKeyHash(std::uint32_t slot) const;
    std::size_t ValuesKeyHash(const QVector<QVariant> &values) const;
    bool SlotHasKey(std::uint32_t slot, const QVector<QVariant> &key) const;
    void Unindex(std::uint32_t slot);
    // Positions of the rows from `row` on, after rows moved.
    void Renumber(int row);

    struct Column;
    std::uint32_t NewSlot();
    void Write(std::uint32_t slot, const QVector<QVariant> &values);

    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<std::uint32_t> m_order; // row position -> storage slot
    std::vector<std::uint32_t> m_freeSlots;
    std::uint32_t m_slotCount = 0; // slots allocated in blocks so far

    bool m_indexed = false;
    QList<int> m_keyColumns;
    std::unordered_multimap<std::size_t, std::uint32_t> m_slotsByKey; // by the key's hash
    std::vector<std::uint32_t> m_position; // storage slot -> row position, while indexed
};

} // namespace db::detail
