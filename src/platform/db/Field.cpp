/*
 * Reads, writes and converts the value of one dataset column. A field keeps no data of its own: it
 * reads through the dataset's ActiveValue at its index and writes through StoreValue. The getters
 * turn the stored variant into a C++ type and give zero, false or an invalid date for null, while
 * the text getters bring it to the column's type before ValueText formats it. In the other
 * direction Checked calls Converted, which parses or converts the value and throws Error with an
 * Italian message when it refuses it, and then applies the limits of SetRange.
 */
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
#include <limits>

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

// Decides whether Checked applies the SetRange limits and whether EditText looks at the number
// formats.
bool Field::IsNumeric() const
{
    return IsIntegerType(m_type) || IsFloatType(m_type);
}

// An invalid variant leaves that side open, and both limits are inclusive. They are only stored
// here: a value already in the dataset is not tested again.
Field &Field::SetRange(const QVariant &minValue, const QVariant &maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    return *this;
}

// An explicit width wins. Otherwise a text column of size 5 gives 5 and one of size 100 is held to
// 40; anything else, including text without a size, gets 10.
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

// Passes the value on as it came; no conversion or range test happens at this point.
void Field::SetValue(const QVariant &value)
{
    m_dataset->StoreValue(*this, value);
}

QVariant Field::OldValue() const
{
    const Dataset &ds = *m_dataset;
    // The saved values count only while a record is being edited or inserted. The size test covers
    // a field whose index lies beyond them, which then answers with its current value.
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
    // Typed text goes through the same conversion and refusals as any other value.
    if (m_type == FieldType::Boolean) {
        // The text is decided here because QVariant reads any string except an empty one, "0" and
        // "false" as true, so "N" would become true. Text outside these three words, empty text
        // included, stores false and not null.
        const QString t = text.trimmed().toUpper();
        SetValue(t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1"));
        return;
    }
    // Spaces around the text are part of the value in a text column and noise in the others.
    SetValue(IsTextType(m_type) ? text : text.trimmed());
}

int Field::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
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
    // Text that ParseFloat refuses counts as 0.0, the same answer as null, so a caller that must
    // tell them apart has to look at the value itself.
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
    // A plain date becomes midnight of that day, so date and date-time columns can be read alike.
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
    // Dates are edited in the form they are typed, whatever mask shows them. A number without an
    // edit format is edited as it is shown, so that entering a field does not change its look.
    if (!IsNumeric()) return ValueText(TypedValue(*this), QString());
    return ValueText(TypedValue(*this), m_editFormat.isEmpty() ? m_displayFormat : m_editFormat);
}

namespace {

// Looks at the type of the incoming value, not of the field: Converted uses it to choose rounding
// for integer columns and Italian formatting for text columns.
bool IsFloatValue(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float;
}

QString NotAnInteger(const QString &text)
{
    return QStringLiteral("'%1' non è un numero intero valido").arg(text);
}

QString NotANumber(const QString &text)
{
    return QStringLiteral("'%1' non è un valore numerico valido").arg(text);
}

QString NotADate(const QString &text)
{
    return QStringLiteral("'%1' non è una data valida").arg(text);
}

// Italian integer text ("1.250", "-3"); a decimal comma is refused rather than rounded away.
qint64 ParseInteger(const QString &text)
{
    // The form is judged before the dots go, since afterwards a misplaced one could not be
    // noticed. "1.250" becomes "1250" and then 1250, while "2,0" is refused although it is whole.
    if (text.contains(QLatin1Char(',')) || !ParseFloat(text)) throw Error(NotAnInteger(text));
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Digits beyond 64 bits make toLongLong fail, so an overflow is refused and does not wrap.
    if (!ok) throw Error(NotAnInteger(text));
    return value;
}

// "dd/mm/yyyy" with an optional "hh:mm" or "hh:mm:ss".
QDateTime ParseDateTime(const QString &text, bool withTime)
{
    const QString trimmed = text.trimmed();
    const QDate date = ParseDate(trimmed.section(QLatin1Char(' '), 0, 0));
    const QString timeText = trimmed.section(QLatin1Char(' '), 1).trimmed();
    // For a column without time, anything after the date is an error and is not dropped.
    if (!date.isValid() || (!withTime && !timeText.isEmpty())) throw Error(NotADate(trimmed));
    QTime time(0, 0);
    if (!timeText.isEmpty()) {
        // fromString must match the whole text, so each form needs its own attempt: "14:30" fails
        // the first and passes the second. With no time at all the result is midnight.
        time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
        if (!time.isValid()) time = QTime::fromString(timeText, QStringLiteral("H:mm"));
        if (!time.isValid()) throw Error(NotADate(trimmed));
    }
    return QDateTime(date, time);
}

} // namespace

void Field::CheckIntegerRange(qint64 value) const
{
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
    if (m_type == FieldType::SmallInt) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    } else if (m_type != FieldType::LargeInt) {
        // Integer and AutoInc share the 32-bit limits: 40000 is refused for a SmallInt, whose
        // maximum is 32767, and accepted here.
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
    }
    if (value < low || value > high)
        throw Error(QStringLiteral("Il valore %1 non è valido per il campo '%2'. L'intervallo consentito "
                                   "va da %3 a %4")
                        .arg(value)
                        .arg(DisplayLabel())
                        .arg(low)
                        .arg(high));
}

QVariant Field::Checked(const QVariant &value) const
{
    // Conversion comes first so that the limits compare numbers: the text "1.250" is tested as
    // 1250. A null result skips them.
    const QVariant converted = Converted(value);
    if (!converted.isNull() && IsNumeric() && (m_min.isValid() || m_max.isValid())) {
        const double n = converted.toDouble();
        if ((m_min.isValid() && n < m_min.toDouble()) || (m_max.isValid() && n > m_max.toDouble()))
            throw Error(QStringLiteral("Il valore %1 non è valido per il campo '%2'. L'intervallo consentito "
                                       "va da %3 a %4")
                            .arg(converted.toString(), DisplayLabel(), m_min.toString(), m_max.toString()));
    }
    return converted;
}

// Brings a value to the field's type, refusing what the column cannot hold: text that is not a
// number or a date of the field's kind, numbers outside the column's range, text longer than
// the column. Nothing is cut or rounded silently except a computed float stored in an integer.
QVariant Field::Converted(const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    // Blank text means null in every column that is not text; a text column keeps it as typed.
    if (isText && text.trimmed().isEmpty() && !IsTextType(m_type)) return QVariant();
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (isText) {
            n = ParseInteger(text);
        } else if (IsFloatValue(value)) {
            const double d = value.toDouble();
            // Must precede the cast, because converting a double outside the qint64 range is
            // undefined. The bound sits a little below 2^63, about 9.22e18, and also holds for
            // LargeInt.
            if (!std::isfinite(d) || std::abs(d) > 9.0e18) throw Error(NotANumber(ItalianNumber(d)));
            n = qint64(std::nearbyint(d));
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok) throw Error(NotAnInteger(value.toString()));
        }
        // Has to run before the narrowing to int below, which loses nothing only because the value
        // is known to fit.
        CheckIntegerRange(n);
        if (m_type == FieldType::LargeInt) return n;
        return int(n);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double n = 0;
        if (isText) {
            const std::optional<double> parsed = ParseFloat(text);
            if (!parsed) throw Error(NotANumber(text.trimmed()));
            n = *parsed;
        } else {
            bool ok = false;
            n = value.toDouble(&ok);
            if (!ok) throw Error(NotANumber(value.toString()));
        }
        if (!std::isfinite(n)) throw Error(NotANumber(ItalianNumber(n)));
        return n;
    }
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::Date:
        if (isText) return ParseDateTime(text, false).date();
        if (value.metaType().id() == QMetaType::QDateTime) {
            // The time of day is left out when a date-time value goes into a date column; an
            // invalid one becomes null.
            const QDate date = value.toDateTime().date();
            return date.isValid() ? QVariant(date) : QVariant();
        }
        return value.toDate().isValid() ? QVariant(value.toDate()) : QVariant();
    case FieldType::DateTime:
        if (isText) return ParseDateTime(text, true);
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(QDateTime(value.toDate(), QTime(0, 0))) : QVariant();
        // A non-text value that gives no valid date-time becomes null, whereas unreadable text
        // throws.
        return value.toDateTime().isValid() ? QVariant(value.toDateTime()) : QVariant();
    case FieldType::Time:
        return value.toTime();
    case FieldType::String:
    case FieldType::FixedString: {
        // A float is written in Italian form, because QVariant's own toString would use a decimal
        // point.
        const QString converted = IsFloatValue(value) ? ItalianNumber(value.toDouble()) : value.toString();
        // A size of 0 means no limit. The length counts UTF-16 units, so a character outside the
        // basic plane takes two.
        if (m_size > 0 && converted.size() > m_size) {
            // A pasted page of text would fill the message: its start is enough to recognise it.
            constexpr int kQuoted = 20;
            const QString quoted =
                converted.size() > kQuoted ? converted.left(kQuoted) + QChar(0x2026) : converted;
            throw Error(
                QStringLiteral("Il testo '%1' è troppo lungo per il campo '%2': al massimo %3 caratteri.")
                    .arg(quoted, DisplayLabel())
                    .arg(m_size));
        }
        return converted;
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
