#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace rep {

// The rows a band prints. Like the datasets of the data layer, the cursor stays on the last row
// once Eof is reached, so that values read at the end show the last row. Field names are
// matched without regard to letter case.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0; // 1-based; 0 when there are no rows

    virtual bool HasField(const QString &field) const = 0;
    virtual QStringList FieldNames() const = 0;
    // Value of a field of the current row; throws rep::Error for an unknown field.
    virtual QVariant Value(const QString &field) const = 0;
    // Text of the value with the field's display mask applied.
    virtual QString DisplayText(const QString &field) const = 0;
    // Text of a value of the field (of another row) as DisplayText would show it.
    virtual QString DisplayTextOf(const QString &field, const QVariant &value) const;
};

// An in-memory list of rows, for tests and for reports that print computed lists.
class TableSource : public DataSource {
public:
    TableSource() = default;
    explicit TableSource(const QList<QVariantMap> &rows) { SetRows(rows); }

    // Replaces the rows and moves to the first one.
    void SetRows(const QList<QVariantMap> &rows);
    void AddRow(const QVariantMap &row);
    // The same without a map a row: the columns once (the rows are cleared), then each row's
    // values in their order. A long report keeps its rows in a fraction of the memory.
    void SetColumns(const QStringList &fields);
    void AddValues(QList<QVariant> values);
    int RowCount() const { return int(m_rows.size()); }
    // Display mask of a numeric field ("###,###,##0.00").
    void SetDisplayFormat(const QString &field, const QString &mask);

    void First() override;
    void Next() override;
    bool Eof() const override { return m_eof; }
    int RecNo() const override { return m_rows.empty() ? 0 : m_row + 1; }

    bool HasField(const QString &field) const override;
    QStringList FieldNames() const override { return m_names; }
    QVariant Value(const QString &field) const override;
    QString DisplayText(const QString &field) const override;
    QString DisplayTextOf(const QString &field, const QVariant &value) const override;

private:
    int ColumnOf(const QString &field) const;
    int AddColumn(const QString &field);

    QStringList m_names;
    QHash<QString, int> m_index;         // upper-case name -> column
    mutable QHash<QString, int> m_exact; // name as first asked for -> column (saves the case folding)
    QHash<int, QString> m_masks;
    std::vector<QList<QVariant>> m_rows;
    int m_row = 0;
    bool m_eof = true;
};

} // namespace rep
