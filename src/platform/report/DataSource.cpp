/*
 * Keeps report rows in memory as plain value lists, with one shared list of column names giving
 * each position its meaning. Rows come in as maps, which add columns as new keys turn up, or as
 * bare values in the order fixed by SetColumns. The cursor is m_row plus m_eof, and reads by name
 * go through ColumnOf to find the position. SetColumns must come before AddValues, which drops
 * values beyond the known columns.
 */
#include "platform/report/DataSource.h"

#include "platform/core/ValueText.h"
#include "platform/report/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace rep {

QString DataSource::DisplayTextOf(const QString &, const QVariant &value) const
{
    return ValueText(value);
}

void TableSource::SetRows(const QList<QVariantMap> &rows)
{
    // Only the rows go; columns and display masks stay for the new ones.
    m_rows.clear();
    for (const QVariantMap &row : rows)
        AddRow(row);
    First();
}

void TableSource::AddRow(const QVariantMap &row)
{
    QList<QVariant> values(m_names.size());
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        int column = ColumnOf(it.key());
        if (column < 0) {
            column = AddColumn(it.key());
            // AddColumn widens the stored rows, and this one is not stored yet.
            values.resize(m_names.size());
        }
        values[column] = it.value();
    }
    m_rows.push_back(std::move(values));
    // An empty table is at Eof, so its first row must bring the cursor back; later rows leave it
    // alone.
    if (m_rows.size() == 1) First();
}

void TableSource::SetColumns(const QStringList &fields)
{
    m_rows.clear();
    m_names.clear();
    m_index.clear();
    m_exact.clear();
    // Masks are keyed by column position and would otherwise land on the new fields.
    m_masks.clear();
    for (const QString &field : fields)
        AddColumn(field);
    First();
}

void TableSource::AddValues(QList<QVariant> values)
{
    values.resize(m_names.size());
    m_rows.push_back(std::move(values));
    if (m_rows.size() == 1) First();
}

int TableSource::AddColumn(const QString &field)
{
    m_names.append(field);
    m_index.insert(field.toUpper(), int(m_names.size()) - 1);
    for (QList<QVariant> &row : m_rows)
        row.resize(m_names.size());
    return int(m_names.size()) - 1;
}

void TableSource::SetDisplayFormat(const QString &field, const QString &mask)
{
    int column = ColumnOf(field);
    if (column < 0) column = AddColumn(field);
    m_masks.insert(column, mask);
}

void TableSource::First()
{
    m_row = 0;
    m_eof = m_rows.empty();
}

void TableSource::Next()
{
    if (m_eof) return;
    // With 3 rows the third Next sets m_eof and leaves m_row at 2, so RecNo still says 3.
    if (m_row + 1 < int(m_rows.size()))
        ++m_row;
    else
        m_eof = true;
}

int TableSource::ColumnOf(const QString &field) const
{
    const auto exact = m_exact.constFind(field);
    if (exact != m_exact.cend()) return exact.value();
    const int column = m_index.value(field.toUpper(), -1);
    // Misses are not remembered, since AddColumn may create the field later.
    if (column >= 0) m_exact.insert(field, column);
    return column;
}

bool TableSource::HasField(const QString &field) const
{
    return ColumnOf(field) >= 0;
}

QVariant TableSource::Value(const QString &field) const
{
    const int column = ColumnOf(field);
    if (column < 0) throw Error(QStringLiteral("Campo '%1' non trovato").arg(field));
    if (m_rows.empty()) return QVariant();
    const QList<QVariant> &row = m_rows[m_row];
    return column < row.size() ? row[column] : QVariant();
}

QString TableSource::DisplayText(const QString &field) const
{
    return ValueText(Value(field), m_masks.value(ColumnOf(field)));
}

QString TableSource::DisplayTextOf(const QString &field, const QVariant &value) const
{
    // An unknown field gives column -1, which has no mask, so the value is shown plain instead of
    // throwing.
    return ValueText(value, m_masks.value(ColumnOf(field)));
}

} // namespace rep
