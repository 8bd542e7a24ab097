/*
 * Translates between what QtSql delivers and the field types the dataset works with. A column's
 * type comes from the driver's metatype (TypeOf) or from its SQLite DDL text (TypeOfDeclared), and
 * ShownAs lets a declared type refine it. DecodeBlob and FromSQLite then bring single values to
 * that type, and SameValue compares them with nulls taken into account. The functions keep no
 * state between calls, so each can be used alone.
 */
#include "platform/db/DatasetInternal.h"

#include <QRegularExpression>

namespace db::detail {

// The order of the names is kept, because master and detail lists are paired by position. Empty
// parts are dropped before trimming: "A; B;" gives "A" and "B".
QStringList SplitFields(const QString &fields)
{
    QStringList result;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result << part.trimmed();
    return result;
}

// Byte arrays count as Memo, the one type for which DecodeBlob turns bytes into text. A metatype
// not listed here becomes String.
FieldType TypeOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Memo;
    default:
        return FieldType::String;
    }
}

bool IsIntegerType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc ||
           type == FieldType::LargeInt;
}

bool IsFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency;
}

// Blob is left out, so the cut to the field's size that StoreValue makes on calculated text does
// not apply to it.
bool IsTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedString || type == FieldType::Memo;
}

// Delphi-style date masks ("dd/mm/yyyy hh:nn") in Qt's notation.
QString QtDateFormat(const QString &mask)
{
    QString result;
    // One pass over the characters keeps the two swaps apart: "hh:nn" becomes "hh:mm", and that
    // new 'm' is not met again and turned into a month. "dd/mm/yyyy" becomes "dd/MM/yyyy".
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('m'))
            result += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            result += QLatin1Char('m');
        else
            result += c;
    }
    return result;
}

QString ItalianNumber(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0,3". No thousands
    // separator is added, and from 1e15 upwards the text takes exponent form.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QVariant DecodeBlob(const QVariant &value, FieldType type)
{
    if (type != FieldType::Memo || value.metaType().id() != QMetaType::QByteArray) return value;
    // A memo nobody wrote stays null: an empty text would make the update look for '' where
    // the row holds NULL, and refuse the first note as changed by another workstation.
    if (value.isNull()) return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(value.toByteArray());
}

// SQLite keeps dates as ISO text and booleans as integers; QtSql hands them back as they are
// stored, so values are brought to the field's type when a row is read.
QVariant FromSQLite(const QVariant &value, FieldType type)
{
    if (value.isNull()) return value;
    switch (type) {
    case FieldType::Date:
        if (value.metaType().id() == QMetaType::QString)
            return QDate::fromString(value.toString().left(10), Qt::ISODate);
        break;
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QString) {
            // Text whose time part cannot be read still keeps its date, at midnight.
            QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(value.toString().left(10), Qt::ISODate), QTime(0, 0));
            return dt;
        }
        break;
    case FieldType::Boolean:
        if (value.metaType().id() != QMetaType::Bool) return value.toInt() != 0;
        break;
    case FieldType::Float:
    case FieldType::Currency:
        // SQLite may hold a whole number as an integer in a NUMERIC column: 12 arrives as an
        // integer and leaves as 12.0.
        if (value.metaType().id() != QMetaType::Double) return value.toDouble();
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // LargeInt is not among these cases: it falls to the default and keeps its 64 bits.
        if (value.metaType().id() != QMetaType::Int) return value.toInt();
        break;
    default:
        break;
    }
    return value;
}

// Field type and size from a column type declared in SQLite DDL ("VARCHAR(30)", "DOUBLE", ...).
FieldType TypeOfDeclared(const QString &declared, int &size)
{
    const QString t = declared.toUpper();
    // Takes the first number after an opening parenthesis: VARCHAR(30) gives 30, NUMERIC(15,2)
    // gives 15, and a type without one gives 0. The size is set whatever type is returned.
    static const QRegularExpression length(QStringLiteral("\\((\\d+)"));
    const QRegularExpressionMatch m = length.match(t);
    size = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The tests look for substrings, so longer names must come before the names they contain:
    // SMALLINT and BIGINT both contain INT, and would otherwise be taken for Integer.
    if (t.contains(QLatin1String("SMALLINT"))) return FieldType::SmallInt;
    if (t.contains(QLatin1String("BIGINT"))) return FieldType::LargeInt;
    if (t.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("REAL")) ||
        t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("NUMERIC")) ||
        t.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (t.contains(QLatin1String("BOOL"))) return FieldType::Boolean;
    // Must precede the DATE and TIME tests: DATETIME contains both words and TIMESTAMP contains
    // TIME.
    if (t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATETIME")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("DATE"))) return FieldType::Date;
    if (t.contains(QLatin1String("TIME"))) return FieldType::Time;
    if (t.contains(QLatin1String("BLOB"))) return FieldType::Blob;
    // TEXT must match whole, so TEXT(40) is not a memo but a String of size 40.
    if (t == QLatin1String("TEXT") || t.contains(QLatin1String("MEMO"))) return FieldType::Memo;
    return FieldType::String;
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are the same value, but null and an empty text are not.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a == b;
}

FieldType ShownAs(FieldType declared, FieldType column)
{
    // Only these pairs keep the declared type. Currency declared over a text column, for example,
    // yields the column's String.
    const bool sameKind = (declared == FieldType::FixedString && column == FieldType::String) ||
                          (declared == FieldType::Currency && column == FieldType::Float) ||
                          (declared == FieldType::AutoInc && IsIntegerType(column));
    return sameKind ? declared : column;
}

} // namespace db::detail
