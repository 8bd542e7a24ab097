#pragma once

#include "platform/report/DataSource.h"

namespace db {
class Dataset;
}

namespace rep {

// A dataset of the data layer as the rows of a band. Display texts follow the fields' display
// formats; moving the source moves the dataset (with its scroll events).
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(db::Dataset &dataset) : m_dataset(&dataset) {}

    db::Dataset &Dataset() const { return *m_dataset; }
    void SetDataset(db::Dataset &dataset) { m_dataset = &dataset; }

    void First() override;
    void Next() override;
    bool Eof() const override;
    int RecNo() const override;

    bool HasField(const QString &field) const override;
    QStringList FieldNames() const override;
    QVariant Value(const QString &field) const override;
    QString DisplayText(const QString &field) const override;
    QString DisplayTextOf(const QString &field, const QVariant &value) const override;

private:
    db::Dataset *m_dataset;
};

} // namespace rep
