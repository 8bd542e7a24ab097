#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

namespace db {

using namespace detail;

namespace {

// The value as its type reads it, so that a float column holding a whole number still shows as
// a float and a date column as a date.
QVariant TypedValue(const Field &field)
{
    const QVariant v = field.Value();
    if (v.isNull()) return v;
    switch (field.DataType()) {
    case FieldType::Float:
    case FieldType::Currency:
        return v.toDouble();
    case FieldType::Date:
        return field.AsDate();
    case FieldType::DateTime:
        return field.AsDateTime();
    case FieldType::Boolean:
        return v.toBool();
    default:
        return v;
    }
}

} // namespace

// Field

Field::Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
}

bool Field::IsNumeric() const
{
    return IsIntegerType(m_type) || IsFloatType(m_type);
}

Field &Field::SetRange(const QVariant &minValue, const QVariant &maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    return *this;
}

int Field::DisplayWidth() const
{
    if (m_displayWidth > 0) return m_displayWidth;
    if (IsTextType(m_type) && m_size > 0) return std::min(m_size, 40);
    return 10;
}

QVariant Field::Value() const
{
    return m_dataset->ActiveValue(m_index);
}

void Field::SetValue(const QVariant &value)
{
    m_dataset->StoreValue(*this, value);
}

QVariant Field::OldValue() const
{
    const Dataset &ds = *m_dataset;
    if ((ds.m_state == DataSetState::Edit || ds.m_state == DataSetState::Insert) &&
        m_index < ds.m_oldValues.size())
        return ds.m_oldValues.at(m_index);
    return Value();
}

bool Field::IsNull() const
{
    return Value().isNull();
}

QString Field::AsString() const
{
    return ValueText(TypedValue(*this));
}

void Field::SetAsString(const QString &text)
{
    if (IsNumeric() || m_type == FieldType::Date || m_type == FieldType::DateTime) {
        if (text.trimmed().isEmpty()) {
            SetValue(QVariant());
            return;
        }
    }
    if (IsNumeric()) {
        const std::optional<double> number = ParseFloat(text);
        if (!number) throw Error(QStringLiteral("'%1' non è un valore numerico valido").arg(text.trimmed()));
        SetValue(*number);
        return;
    }
    if (m_type == FieldType::Date || m_type == FieldType::DateTime) {
        const QDate date = ParseDate(text.trimmed().section(QLatin1Char(' '), 0, 0));
        if (!date.isValid()) throw Error(QStringLiteral("'%1' non è una data valida").arg(text.trimmed()));
        SetValue(date);
        return;
    }
    if (m_type == FieldType::Boolean) {
        const QString t = text.trimmed().toUpper();
        SetValue(t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1"));
        return;
    }
    SetValue(text);
}

int Field::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0;
    if (IsFloatType(m_type)) return int(std::nearbyint(v.toDouble()));
    if (IsTextType(m_type)) return v.toString().trimmed().toInt();
    return v.toInt();
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0;
    if (IsFloatType(m_type)) return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0.0;
    if (IsTextType(m_type)) return ParseFloat(v.toString()).value_or(0.0);
    return v.toDouble();
}

Money Field::AsMoney() const
{
    return Money::FromDouble(AsFloat());
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull()) return QDateTime();
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QDate Field::AsDate() const
{
    return AsDateTime().date();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull()) return false;
    if (IsTextType(m_type)) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("S") || t == QLatin1String("TRUE") || t == QLatin1String("T") ||
               t == QLatin1String("1");
    }
    return v.toBool();
}

QString Field::DisplayText() const
{
    return ValueText(TypedValue(*this), m_displayFormat);
}

QString Field::EditText() const
{
    // Dates are edited in the form they are typed, whatever mask shows them.
    return ValueText(TypedValue(*this), IsNumeric() ? m_editFormat : QString());
}

QVariant Field::Converted(const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.metaType().id() == QMetaType::QString;
    if (isText && value.toString().isEmpty() && !IsTextType(m_type)) return QVariant();
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (isText) {
            const std::optional<double> n = ParseFloat(value.toString());
            if (!n) throw Error(QStringLiteral("'%1' non è un valore intero valido").arg(value.toString()));
            return int(std::nearbyint(*n));
        }
        if (value.metaType().id() == QMetaType::Double) return int(std::nearbyint(value.toDouble()));
        return value.toInt();
    }
    case FieldType::LargeInt:
        return value.toLongLong();
    case FieldType::Float:
    case FieldType::Currency: {
        if (isText) {
            const std::optional<double> n = ParseFloat(value.toString());
            if (!n) throw Error(QStringLiteral("'%1' non è un valore numerico valido").arg(value.toString()));
            return *n;
        }
        return value.toDouble();
    }
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Date:
        if (isText) return ParseDate(value.toString());
        return value.metaType().id() == QMetaType::QDateTime ? QVariant(value.toDateTime().date())
                                                             : QVariant(value.toDate());
    case FieldType::DateTime:
        if (isText) return QDateTime(ParseDate(value.toString()), QTime(0, 0));
        if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        return value.toDateTime();
    case FieldType::Time:
        return value.toTime();
    case FieldType::String:
    case FieldType::FixedString: {
        QString text =
            value.metaType().id() == QMetaType::Double ? ItalianNumber(value.toDouble()) : value.toString();
        if (m_size > 0 && text.size() > m_size) text.truncate(m_size);
        return text;
    }
    case FieldType::Memo:
        return value.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                              : value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return value;
}

} // namespace db
