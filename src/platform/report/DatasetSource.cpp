/*
 * Lets a band read a dataset of the data layer by passing each call on to it. The cursor is the
 * dataset's own, and the dataset is not owned here, so it must outlive its use through this
 * source.
 */
#include "platform/report/DatasetSource.h"

#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/report/Error.h"

namespace rep {

void DatasetSource::First()
{
    m_dataset->First();
}

void DatasetSource::Next()
{
    m_dataset->Next();
}

bool DatasetSource::Eof() const
{
    return m_dataset->Eof();
}

int DatasetSource::RecNo() const
{
    return m_dataset->RecNo();
}

bool DatasetSource::HasField(const QString &field) const
{
    return m_dataset->FindField(field) != nullptr;
}

QStringList DatasetSource::FieldNames() const
{
    return m_dataset->FieldNames();
}

// Turns the null that FindField gives for an unknown name into an Error, so the value and text
// readers below can use the field without a check.
static db::Field &FieldOf(const db::Dataset &dataset, const QString &field)
{
    db::Field *found = dataset.FindField(field);
    if (!found) throw Error(QStringLiteral("Campo '%1' non trovato").arg(field));
    return *found;
}

QVariant DatasetSource::Value(const QString &field) const
{
    return FieldOf(*m_dataset, field).Value();
}

QString DatasetSource::DisplayText(const QString &field) const
{
    return FieldOf(*m_dataset, field).DisplayText();
}

QString DatasetSource::DisplayTextOf(const QString &field, const QVariant &value) const
{
    return ValueText(value, FieldOf(*m_dataset, field).DisplayFormat());
}

} // namespace rep
