/*
 * Keeps a result set in memory and binds it to fields, navigation, editing and write-back over
 * QtSql. Opening runs the select text that Table or Query supplies, lays out Field objects over
 * its columns and pulls rows from the cursor as they are needed. Field reads and writes go through
 * the owning dataset, which picks a temporary row, the edit buffer or the current row. An edit
 * runs from Edit or Insert through StoreValue to Post or Cancel, and navigation first settles a
 * pending edit. Signals are held back while controls are disabled, then replaced by one reset.
 * Stored procedures, row copying and table creation build on the same parts.
 */
#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

namespace db {

namespace {

// Turns a list such as "ID; NAME" into "ID" and "NAME". Doubled or trailing semicolons add no
// entry, so "ID;;NAME;" gives the same two names.
QStringList SplitFields(const QString &fields)
{
    QStringList result;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result << part.trimmed();
    return result;
}

// Maps the type the driver reports. Byte arrays count as Memo, so DecodeBlob later reads them as
// UTF-8 text unless the field was declared Blob. Types not listed here become String.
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

bool IsTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedString || type == FieldType::Memo;
}

// Delphi-style date masks ("dd/mm/yyyy hh:nn") in Qt's notation.
QString QtDateFormat(const QString &mask)
{
    QString result;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // "m" is a month in the mask but minutes in Qt, and "n" stands for minutes, so both
        // letters shift in the same pass. "dd/mm/yyyy hh:nn" becomes "dd/MM/yyyy hh:mm"; other
        // characters pass through.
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
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0,3" and not as
    // a long tail of decimals. No thousands separator is added.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Turns the bytes of a memo column into text. A Blob field falls through the first test and keeps
// its raw bytes.
QVariant DecodeBlob(const QVariant &value, FieldType type)
{
    if (type != FieldType::Memo || value.metaType().id() != QMetaType::QByteArray) return value;
    return QString::fromUtf8(value.toByteArray());
}

// SQLite keeps dates as ISO text and booleans as integers; QtSql hands them back as they are
// stored, so values are brought to the field's type when a row is read.
QVariant FromSQLite(const QVariant &value, FieldType type)
{
    if (value.isNull()) return value;
    switch (type) {
    case FieldType::Date:
        // The first ten characters are the YYYY-MM-DD part, so a stored time after the date is
        // ignored. Values that are not text pass unchanged.
        if (value.metaType().id() == QMetaType::QString)
            return QDate::fromString(value.toString().left(10), Qt::ISODate);
        break;
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QString) {
            QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
            // Text that does not parse as a full ISO date-time still yields its date, set at
            // midnight.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(value.toString().left(10), Qt::ISODate), QTime(0, 0));
            return dt;
        }
        break;
    case FieldType::Boolean:
        // A non-zero integer counts as true, so the stored 0 and 1 become false and true.
        if (value.metaType().id() != QMetaType::Bool) return value.toInt() != 0;
        break;
    case FieldType::Float:
    case FieldType::Currency:
        if (value.metaType().id() != QMetaType::Double) return value.toDouble();
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // SQLite integers can arrive as 64-bit values. These three types are narrowed to int,
        // while LargeInt takes the default branch and keeps its width.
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
    static const QRegularExpression length(QStringLiteral("\\((\\d+)"));
    const QRegularExpressionMatch m = length.match(t);
    // The size is the first number after an opening parenthesis: "VARCHAR(30)" gives 30,
    // "NUMERIC(15,2)" gives 15 and "DOUBLE" gives 0, meaning no declared size.
    size = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The order of the tests matters because they look for substrings. "SMALLINT" and "BIGINT"
    // both contain "INT", so the general test has to come after them.
    if (t.contains(QLatin1String("SMALLINT"))) return FieldType::SmallInt;
    if (t.contains(QLatin1String("BIGINT"))) return FieldType::LargeInt;
    if (t.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("REAL")) ||
        t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("NUMERIC")) ||
        t.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (t.contains(QLatin1String("BOOL"))) return FieldType::Boolean;
    // Tested before DATE and TIME, since "DATETIME" contains both words and "TIMESTAMP" contains
    // "TIME".
    if (t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATETIME")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("DATE"))) return FieldType::Date;
    if (t.contains(QLatin1String("TIME"))) return FieldType::Time;
    if (t.contains(QLatin1String("BLOB"))) return FieldType::Blob;
    // TEXT has to be the whole declaration, while MEMO may appear anywhere in it. Anything still
    // unmatched is treated as String.
    if (t == QLatin1String("TEXT") || t.contains(QLatin1String("MEMO"))) return FieldType::Memo;
    return FieldType::String;
}

// Two nulls are equal, and a null differs from any value. WriteUpdate depends on this to notice
// that a field was cleared or filled for the first time.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
}

bool Field::IsNumeric() const
{
    return IsIntegerType(m_type) || IsFloatType(m_type);
}

// Sets the bounds StoreValue checks on numeric fields. An invalid QVariant leaves that side open.
// The field itself is returned so that settings can be chained.
Field &Field::SetRange(const QVariant &minValue, const QVariant &maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    return *this;
}

// An explicit width wins. Otherwise a sized text field uses its size up to 40, so size 12 gives 12
// and size 100 gives 40; everything else gets 10.
int Field::DisplayWidth() const
{
    if (m_displayWidth > 0) return m_displayWidth;
    if (IsTextType(m_type) && m_size > 0) return std::min(m_size, 40);
    return 10;
}

// What this reads depends on the dataset's mode at that moment; ActiveValues holds the order of
// precedence. An index outside the active row gives an invalid QVariant.
QVariant Field::Value() const
{
    return m_dataset->ActiveValue(m_index);
}

// The typed and text setters end up here too, so StoreValue is the one place where state,
// read-only flag, range and events are handled.
void Field::SetValue(const QVariant &value)
{
    m_dataset->StoreValue(*this, value);
}

// While editing, returns the value saved when the edit began; on a new row that is an empty value.
// In other states it is the same as Value.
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

// Gives the text form without the field's display format. Null becomes an empty string, and
// numbers of the float types use a decimal comma.
QString Field::AsString() const
{
    const QVariant v = Value();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::Float:
    case FieldType::Currency:
        return ItalianNumber(v.toDouble());
    case FieldType::Date:
        return FormatDate(v.toDate());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as "no time", so just the date is shown.
        if (dt.time() == QTime(0, 0)) return FormatDate(dt.date());
        return FormatDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

void Field::SetAsString(const QString &text)
{
    if (IsNumeric() || m_type == FieldType::Date || m_type == FieldType::DateTime) {
        // Blank text clears a numeric or date field to null instead of failing to parse. Text
        // fields skip this and keep the blank as typed.
        if (text.trimmed().isEmpty()) {
            SetValue(QVariant());
            return;
        }
    }
    if (IsNumeric()) {
        // The parsed number goes on as a double, and Converted rounds it for Integer and SmallInt
        // fields, so 2.6 is stored there as 3.
        const std::optional<double> number = ParseFloat(text);
        if (!number) throw Error(QStringLiteral("'%1' non è un valore numerico valido").arg(text.trimmed()));
        SetValue(*number);
        return;
    }
    if (m_type == FieldType::Date || m_type == FieldType::DateTime) {
        // Parsing stops at the first blank, so the text sets just the date; Converted then places
        // a DateTime field at midnight.
        const QDate date = ParseDate(text.trimmed().section(QLatin1Char(' '), 0, 0));
        if (!date.isValid()) throw Error(QStringLiteral("'%1' non è una data valida").arg(text.trimmed()));
        SetValue(date);
        return;
    }
    if (m_type == FieldType::Boolean) {
        // TRUE, S and 1 count as true in either case. Any other text, empty text included, stores
        // false and not null.
        const QString t = text.trimmed().toUpper();
        SetValue(t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1"));
        return;
    }
    SetValue(text);
}

// Null reads as 0. Float fields are rounded with nearbyint, which by default sends ties to the
// even number: 2.5 gives 2 and 3.5 gives 4. Text that is not an integer also gives 0.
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
    // Rounds in the same way as AsInteger, so both give the same result for values that fit an
    // int.
    if (IsFloatType(m_type)) return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

// Null and unreadable text both give 0.0, so use IsNull where the difference matters.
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
    // A pure date is placed at midnight, so AsDate can take the date part for Date and DateTime
    // fields alike.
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
    // Text columns used as flags count S, TRUE, T and 1 as true, whatever the case and surrounding
    // blanks.
    if (IsTextType(m_type)) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("S") || t == QLatin1String("TRUE") || t == QLatin1String("T") ||
               t == QLatin1String("1");
    }
    return v.toBool();
}

// Text for showing a value: the display format is used where one is set for a number or date,
// otherwise the result follows AsString. Contrast EditText, which uses the edit format.
QString Field::DisplayText() const
{
    const QVariant v = Value();
    if (v.isNull()) return QString();
    if (IsNumeric()) {
        if (!m_displayFormat.isEmpty()) return FormatFloat(m_displayFormat, v.toDouble());
        return IsFloatType(m_type) ? ItalianNumber(v.toDouble()) : v.toString();
    }
    if ((m_type == FieldType::Date || m_type == FieldType::DateTime) && !m_displayFormat.isEmpty())
        return AsDateTime().toString(QtDateFormat(m_displayFormat));
    return AsString();
}

QString Field::EditText() const
{
    const QVariant v = Value();
    if (v.isNull()) return QString();
    // The edit format applies to the float types only; integers and dates are edited in their
    // AsString form.
    if (IsFloatType(m_type) && !m_editFormat.isEmpty()) return FormatFloat(m_editFormat, v.toDouble());
    return AsString();
}

// Brings a value to the field's type, or throws if text for a number cannot be read. StoreValue
// uses it before storing and FindRow before comparing, so stored and searched values take the same
// form. Null and invalid input give an invalid QVariant.
QVariant Field::Converted(const QVariant &value) const
{
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.metaType().id() == QMetaType::QString;
    // Empty text means null for numbers, dates and booleans, but is a real value for text fields.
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
        // Rounds explicitly so that a double and its text form end in the same integer.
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
        // A date-time loses its time part here, so that values of a Date field compare equal by
        // day.
        return value.metaType().id() == QMetaType::QDateTime ? QVariant(value.toDateTime().date())
                                                             : QVariant(value.toDate());
    case FieldType::DateTime:
        if (isText) return QDateTime(ParseDate(value.toString()), QTime(0, 0));
        // The start of the day fills in the missing time, as in AsDateTime.
        if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        return value.toDateTime();
    case FieldType::Time:
        return value.toTime();
    case FieldType::String:
    case FieldType::FixedString: {
        // A double assigned to a text field gets the decimal comma, so 1.5 is stored as "1,5".
        QString text =
            value.metaType().id() == QMetaType::Double ? ItalianNumber(value.toDouble()) : value.toString();
        // Text that is too long is cut silently, not refused: with size 5, "ABCDEFG" is stored as
        // "ABCDE". Size 0 means no limit.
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

// ---------------------------------------------------------------------------------------------
// Dataset: life cycle and fields

Dataset::Dataset(Database *database, QObject *parent) : QObject(parent), m_database(database)
{
    if (m_database) m_database->RegisterDataset(this);
}

// Undoes the registration made by the constructor or SetDatabase. It does not call Close, so the
// close events do not run from here.
Dataset::~Dataset()
{
    if (m_database) m_database->UnregisterDataset(this);
}

// Moves the dataset to another connection. Close comes first, while the old connection is still
// set, and a call with the same database changes nothing.
void Dataset::SetDatabase(Database *database)
{
    if (database == m_database) return;
    Close();
    if (m_database) m_database->UnregisterDataset(this);
    m_database = database;
    // Prepared statements and key names belong to the old connection. Close clears the statements
    // only if the dataset was open, so they are cleared here in either case.
    m_statements.clear();
    m_keyFields.clear();
    if (m_database) m_database->RegisterDataset(this);
}

// Declares a data field ahead of opening; CreateFields later pairs it with the result column of
// the same name. The reference stays valid as more fields are added, because the vector owns
// pointers and not the fields themselves.
Field &Dataset::AddField(const QString &name, FieldType type, int size)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Data));
    return *m_declared.back();
}

// Declares a field that has no column. Its value is reset to null and then filled by OnCalcFields
// each time the row is calculated.
Field &Dataset::AddCalcField(const QString &name, FieldType type, int size)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Calculated));
    return *m_declared.back();
}

// Declares a field whose value comes from another dataset: the values of keyFields here are
// searched in lookupKeyFields there, and resultField is returned. The two key lists pair up by
// position.
Field &Dataset::AddLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataset,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &resultField, bool cache)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Lookup));
    Field &field = *m_declared.back();
    field.m_lookup = {lookupDataset, keyFields, lookupKeyFields, resultField, cache};
    field.m_readOnly = true;
    // Cached results are kept until the lookup dataset announces a reset, as it does when opened,
    // closed or refreshed.
    if (lookupDataset && cache)
        connect(lookupDataset, &Dataset::DataReset, this, &Dataset::ClearLookupCaches);
    return field;
}

void Dataset::CheckActive() const
{
    if (!Active()) throw Error(QStringLiteral("Operazione non consentita su un archivio chiuso"));
}

void Dataset::CheckInactive() const
{
    if (Active()) throw Error(QStringLiteral("Operazione non consentita su un archivio aperto"));
}

Field *Dataset::FindField(const QString &name) const
{
    // The index is keyed by upper-case names, so the search ignores case. If two columns share a
    // name, the later one is found.
    const auto it = m_fieldIndex.constFind(name.toUpper());
    if (it != m_fieldIndex.constEnd()) return m_fields.at(*it).get();
    // Before opening, declared fields can be reached to set their properties.
    for (const auto &field : m_declared)
        if (field->m_name.compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

// For names that must exist: throws where FindField would return null.
Field &Dataset::FieldByName(const QString &name) const
{
    if (Field *field = FindField(name)) return *field;
    throw Error(QStringLiteral("Campo '%1' non trovato").arg(name));
}

// Lists the fields laid out by an open. Before the first one the list is empty, even though
// FindField can already reach declared fields.
QStringList Dataset::FieldNames() const
{
    QStringList names;
    for (const auto &field : m_fields)
        names << field->m_name;
    return names;
}

// Builds the fields from the result's columns: declared data fields lend their properties,
// calculated and lookup fields follow. Fields survive a reopen with the same layout, so that
// bindings keep valid pointers.
void Dataset::CreateFields(const QSqlRecord &record)
{
    // Compares the column count and names only. When they match, the existing fields keep their
    // types, sizes and positions.
    bool sameLayout = m_dataFieldCount == record.count() && !m_fields.empty();
    for (int i = 0; sameLayout && i < record.count(); ++i)
        sameLayout = m_fields[i]->m_name.compare(record.fieldName(i), Qt::CaseInsensitive) == 0;
    if (sameLayout) return;

    // Fields created by an earlier open go back to the declarations.
    for (auto &field : m_fields)
        if (field->m_index >= 0) field->m_index = -1;
    // Declarations go ahead of the fields of the earlier layout, so takeDeclared finds a new
    // declaration before an older field with the same name.
    std::vector<std::unique_ptr<Field>> declared = std::move(m_declared);
    m_declared.clear();
    for (auto &field : m_fields)
        declared.push_back(std::move(field));
    m_fields.clear();
    m_fieldIndex.clear();

    // SQLite reports few types: the table's declared column types say more.
    QHash<QString, QString> sqliteTypes;
    if (m_database && m_database->GetEngine() == Engine::SQLite) {
        // The declared types can be read only when a single table is known. A join, for instance,
        // gives no name, and the types reported by the driver are used.
        QString table = UpdateTableName();
        if (table.isEmpty()) table = GuessedTable();
        if (!table.isEmpty()) {
            // In each row of table_info, column 1 is the column name and column 2 its declared
            // type.
            QSqlQuery info = m_database->Run(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            while (info.next())
                sqliteTypes.insert(info.value(1).toString().toUpper(), info.value(2).toString());
        }
    }

    // Hands over the first field of that name and kind and removes it from the list, so one
    // declaration cannot serve two columns. It returns right after erasing, because the iterator
    // is no longer valid.
    auto takeDeclared = [&declared](const QString &name, FieldKind kind) -> std::unique_ptr<Field> {
        for (auto it = declared.begin(); it != declared.end(); ++it) {
            if ((*it) && (*it)->m_kind == kind && (*it)->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                std::unique_ptr<Field> field = std::move(*it);
                declared.erase(it);
                return field;
            }
        }
        return nullptr;
    };

    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        std::unique_ptr<Field> field = takeDeclared(column.name(), FieldKind::Data);
        FieldType detected = TypeOf(column);
        int declaredSize = 0;
        const auto sqliteType = sqliteTypes.constFind(column.name().toUpper());
        if (sqliteType != sqliteTypes.constEnd()) detected = TypeOfDeclared(*sqliteType, declaredSize);
        if (!field) {
            // The size from the DDL wins. The driver reports an unknown length as -1, which
            // becomes 0, meaning unlimited.
            int size = declaredSize > 0 ? declaredSize : std::max(column.length(), 0);
            // With four bytes to a character, a reported length of 120 becomes 30. Lengths below 4
            // would divide to 0 and are kept as they are.
            if (m_database && m_database->GetEngine() == Engine::Firebird && detected == FieldType::String)
                size = size / 4 > 0 ? size / 4 : size; // UTF8 columns report bytes
            field = std::make_unique<Field>(this, column.name(), detected, size, FieldKind::Data);
        } else {
            // A declared type and size take precedence over the detected ones, and Unknown asks
            // for detection. The name takes the column's own spelling, since it is quoted in
            // generated SQL.
            if (field->m_type == FieldType::Unknown) field->m_type = detected;
            field->m_name = column.name();
        }
        m_fields.push_back(std::move(field));
    }
    // From here on, positions below m_dataFieldCount match the cursor's columns one for one, and
    // calculated and lookup fields lie beyond. FillRow, the write methods and ComputeCalcFields
    // rely on this split.
    m_dataFieldCount = int(m_fields.size());
    for (auto &field : declared) {
        if (!field) continue;
        if (field->m_kind == FieldKind::Data) {
            // A declared column the result does not have: keep it for a later layout.
            m_declared.push_back(std::move(field));
            continue;
        }
        m_fields.push_back(std::move(field));
    }
    // Positions are assigned once the order is final, because m_index addresses both m_fields and
    // the values of each row.
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[i]->m_index = i;
        m_fieldIndex.insert(m_fields[i]->m_name.toUpper(), i);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading rows

void Dataset::Open()
{
    if (Active()) return;
    if (!m_database) throw Error(QStringLiteral("Archivio senza connessione"));
    // Runs before the select text and parameters are built, so a handler can still change them.
    if (BeforeOpen) BeforeOpen(*this);
    // Runs while the state is still inactive: if the statement fails, the exception leaves the
    // dataset closed.
    ReadRows();
    SetState(DataSetState::Browse);
    // Leaving no current row first makes MoveTo see a change and announce row 0.
    m_current = -1;
    FetchUntil(0);
    // An empty result sets both ends at once, so a loop that runs until Eof does not start.
    MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    // While controls are disabled the reset waits for EnableControls.
    if (!Quiet())
        Q_EMIT DataReset();
    else
        m_pendingReset = true;
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

// Reruns the select and drops the loaded rows. It does not touch m_current, so callers have to
// reposition before the old index is used.
void Dataset::ReadRows()
{
    m_rows.clear();
    // The remembered keys concern the previous cursor; the new one starts from the data as it is
    // now.
    m_postedKeys.clear();
    m_cursor = m_database->Run(SelectSql(), SelectParams(), true);
    m_cursorOpen = true;
    // Remembered because FinishCursor drains a cursor only if it was opened inside a transaction.
    m_cursorInTransaction = m_database->InTransaction();
    // Has to precede the first FillRow, which uses the field types and the data field count.
    CreateFields(m_cursor.record());
}

// Discards an edit in progress without posting it. The Field objects stay, so that a later open
// with the same layout can reuse them.
void Dataset::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    m_cursor = QSqlQuery();
    m_cursorOpen = false;
    m_rows.clear();
    // Clearing keeps the vector's capacity, so the memory of a large result is returned
    // explicitly.
    m_rows.shrink_to_fit();
    m_current = -1;
    // Both flags are set so that loops testing either end stop on a closed dataset.
    m_eof = m_bof = true;
    m_editBuffer.clear();
    m_modified = false;
    m_statements.clear();
    SetState(DataSetState::Inactive);
    if (!Quiet()) Q_EMIT DataReset();
    if (AfterClose) AfterClose(*this);
}

// Reads the cursor's present row into the given one and returns whether the filter accepts it.
// Without an active filter the answer is true.
bool Dataset::FillRow(Row &row)
{
    row.values.resize(int(m_fields.size()));
    if (m_database->GetEngine() == Engine::SQLite) {
        for (int i = 0; i < m_dataFieldCount; ++i)
            row.values[i] = FromSQLite(m_cursor.value(i), m_fields[i]->m_type);
    } else {
        for (int i = 0; i < m_dataFieldCount; ++i)
            row.values[i] = DecodeBlob(m_cursor.value(i), m_fields[i]->m_type);
    }
    // Calculated before filtering, so a filter can test calculated and lookup fields as well.
    ComputeCalcFields(row.values);
    if (m_filtered && Filter) {
        // The row is not in m_rows yet, so Field access is pointed at it for the filter. The
        // pointer is reset even on an exception, because the row is a local of FetchRow and would
        // be left dangling.
        m_tempValues = &row.values;
        bool accepted = false;
        try {
            accepted = Filter(*this);
        } catch (...) {
            m_tempValues = nullptr;
            throw;
        }
        m_tempValues = nullptr;
        return accepted;
    }
    return true;
}

// Adds the next accepted row to m_rows and returns true, or false once the cursor is used up. Rows
// refused by the filter are passed over in the same call.
bool Dataset::FetchRow()
{
    while (m_cursorOpen) {
        if (!m_cursor.next()) {
            // next() returns false both at the end and on an error; the last error tells the two
            // apart.
            if (m_cursor.lastError().isValid()) throw Error(SqlErrorText(m_cursor.lastError()));
            m_cursor.finish();
            m_cursorOpen = false;
            m_postedKeys.clear();
            return false;
        }
        Row row;
        if (FillRow(row)) {
            // remove() returns true only if the key was waiting, so a posted row is suppressed
            // once and its key is then forgotten.
            if (!m_postedKeys.isEmpty() && m_postedKeys.remove(KeyText(KeyOf(row.values))))
                continue; // posted here after the cursor opened: already in the rows

            // New rows go to the end, so the position announced to views is the size before the
            // addition.
            const int position = int(m_rows.size());
            if (!Quiet()) Q_EMIT RowsAboutToBeInserted(position, position);
            m_rows.push_back(std::move(row));
            if (!Quiet()) Q_EMIT RowsInserted(position, position);
            return true;
        }
    }
    return false;
}

// Loads just enough for the given index to exist, or stops at the end of the result. Callers
// therefore compare the index with the row count afterwards. A negative index loads nothing.
void Dataset::FetchUntil(int row)
{
    while (int(m_rows.size()) <= row && FetchRow()) {}
}

void Dataset::FetchAll()
{
    while (FetchRow()) {}
}

void Dataset::FetchMore(int rows)
{
    // With 100 rows loaded and 50 requested the target is 150, so the last index asked for is 149.
    const int target = int(m_rows.size()) + rows;
    FetchUntil(target - 1);
}

// Drops the prepared statements and, for a cursor opened inside a transaction, loads the remaining
// rows into memory, so that nothing more has to be read from it later.
void Dataset::FinishCursor()
{
    m_statements.clear();
    if (m_cursorOpen && m_cursorInTransaction) FetchAll();
}

// Fills the positions after the data fields: lookups are searched, then OnCalcFields sets the
// calculated ones. It works on the vector passed in, which may be a fetched row or the edit
// buffer.
void Dataset::ComputeCalcFields(QVector<QVariant> &values)
{
    if (m_dataFieldCount == int(m_fields.size())) return;
    // Saved and restored because calls can nest, for example when reading happens while another
    // row is already active.
    QVector<QVariant> *saved = m_tempValues;
    const bool savedCalc = m_calculating;
    m_tempValues = &values;
    // This flag and m_tempValues together let StoreValue accept writes to calculated fields, and
    // send them into this row.
    m_calculating = true;
    try {
        for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
            const Field &field = *m_fields[i];
            // Calculated fields start from null on each pass, so a handler that skips one does not
            // leave its old value behind.
            values[i] = field.m_kind == FieldKind::Lookup ? LookupValue(field, values) : QVariant();
        }
        if (OnCalcFields) OnCalcFields(*this);
    } catch (...) {
        m_tempValues = saved;
        m_calculating = savedCalc;
        throw;
    }
    m_tempValues = saved;
    m_calculating = savedCalc;
}

QVariant Dataset::LookupValue(const Field &field, const QVector<QVariant> &values) const
{
    const Field::LookupDef &def = field.m_lookup;
    // A closed lookup dataset gives null; it is not opened from here.
    if (!def.dataset || !def.dataset->Active()) return QVariant();
    QVariantList keys;
    QString cacheKey;
    for (const QString &name : SplitFields(def.keyFields)) {
        const Field *keyField = FindField(name);
        if (!keyField || keyField->m_index < 0 || keyField->m_index >= values.size()) return QVariant();
        const QVariant key = values.at(keyField->m_index);
        // A null in any part of the key ends the search with null, so lookup rows with null keys
        // are not matched.
        if (key.isNull()) return QVariant();
        keys << key;
        // The separator keeps composite keys apart: "1" with "23" and "12" with "3" would
        // otherwise share the cache entry "123".
        cacheKey += key.toString() + QLatin1Char('\x1f');
    }
    if (def.cache) {
        const auto it = field.m_lookupCache.constFind(cacheKey);
        if (it != field.m_lookupCache.constEnd()) return *it;
    }
    const QVariant result = def.dataset->Lookup(def.lookupKeyFields, keys, def.resultField);
    // A key that was not found is cached as well, so rows with the same missing key do not scan
    // the lookup dataset again.
    if (def.cache) field.m_lookupCache.insert(cacheKey, result);
    return result;
}

void Dataset::ClearLookupCaches()
{
    for (const auto &field : m_fields)
        field->m_lookupCache.clear();
}

const QVector<QVariant> &Dataset::ActiveValues() const
{
    static const QVector<QVariant> empty;
    // The order of these tests decides what every field reads: a row being filtered, calculated or
    // displayed first, then the edit buffer, then the current stored row. Changing it would make
    // handlers see the wrong row.
    if (m_tempValues) return *m_tempValues;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return m_editBuffer;
    if (m_current >= 0 && m_current < int(m_rows.size())) return m_rows[m_current].values;
    return empty;
}

QVariant Dataset::ActiveValue(int index) const
{
    const QVector<QVariant> &values = ActiveValues();
    if (index < 0 || index >= values.size()) return QVariant();
    return values.at(index);
}

// Reads a loaded row without moving to it or fetching more. The row being edited shows the values
// from the buffer, which are not in m_rows until Post.
QVariant Dataset::ValueAt(int row, int fieldIndex) const
{
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_editBuffer.value(fieldIndex);
    if (row < 0 || row >= int(m_rows.size())) return QVariant();
    return m_rows[row].values.value(fieldIndex);
}

QString Dataset::DisplayTextAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QString();
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_fields[fieldIndex]->DisplayText();
    auto *self = const_cast<Dataset *>(this);
    // DisplayText reads through ActiveValues, so the requested row is made the temporary one while
    // its text is built. The former pointer is put back because this can run inside another
    // calculation.
    QVector<QVariant> *saved = self->m_tempValues;
    self->m_tempValues = &self->m_rows[row].values;
    const QString text = m_fields[fieldIndex]->DisplayText();
    self->m_tempValues = saved;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void Dataset::SetState(DataSetState state)
{
    if (m_state == state) return;
    m_state = state;
    if (!Quiet()) Q_EMIT StateChanged();
}

void Dataset::MoveTo(int row, bool eof, bool bof)
{
    // The end flags are set even when the row stays the same, while the signal needs a change of
    // index. Callers that put different data under the same index set m_current to -1 first to
    // force it.
    m_eof = eof;
    m_bof = bof;
    if (row == m_current) return;
    const int previous = m_current;
    m_current = row;
    if (!Quiet()) Q_EMIT CurrentChanged(row, previous);
}

void Dataset::First()
{
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    FetchUntil(0);
    // Worked out before MoveTo changes m_current. BeforeScroll has already run by now, but
    // AfterScroll runs only after a real move.
    const bool moved = m_current != (m_rows.empty() ? -1 : 0);
    MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    if (moved && AfterScroll) AfterScroll(*this);
}

void Dataset::Last()
{
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    // The last row is known only when the cursor is used up, so this loads the whole result into
    // memory.
    FetchAll();
    const int last = int(m_rows.size()) - 1;
    const bool moved = m_current != last;
    MoveTo(last, true, m_rows.empty());
    if (moved && AfterScroll) AfterScroll(*this);
}

// On the last row the position stays and only Eof is set. A loop over three rows therefore handles
// the third one and ends after the next call.
void Dataset::Next()
{
    CheckActive();
    CheckBrowseMode();
    FetchUntil(m_current + 1);
    if (m_current + 1 < int(m_rows.size())) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(m_current + 1, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        m_eof = true;
    }
}

// Mirrors Next: on the first row only Bof is set and no scroll event runs.
void Dataset::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (m_current > 0) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(m_current - 1, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        m_bof = true;
    }
}

// Returns the signed number of rows really moved. From the third of five rows, MoveBy(10) steps to
// the fifth, reaches Eof on the next try and returns 2.
int Dataset::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !Eof()) {
        const int before = m_current;
        Next();
        if (m_current != before) ++moved;
        --distance;
    }
    while (distance < 0 && !Bof()) {
        const int before = m_current;
        Prior();
        if (m_current != before) --moved;
        ++distance;
    }
    return moved;
}

// May fetch one row to find out, which is far cheaper than RecordCount on a long result.
bool Dataset::IsEmpty()
{
    if (!Active()) return true;
    FetchUntil(0);
    return m_rows.empty();
}

// Counts from 1, unlike the row indexes used elsewhere; 0 means there is no current row.
int Dataset::RecNo() const
{
    return m_current < 0 ? 0 : m_current + 1;
}

void Dataset::SetRecNo(int recNo)
{
    SetCurrentRow(recNo - 1);
}

// An index outside the result, or the current one, is ignored without an error. By then a pending
// edit has already been settled and rows up to the index have been fetched.
void Dataset::SetCurrentRow(int row)
{
    CheckActive();
    CheckBrowseMode();
    FetchUntil(row);
    if (row < 0 || row >= int(m_rows.size()) || row == m_current) return;
    if (BeforeScroll) BeforeScroll(*this);
    MoveTo(row, false, false);
    if (AfterScroll) AfterScroll(*this);
}

// Counts by loading the rest of the result, so the first call on a large one can be slow. The
// filter is taken into account.
int Dataset::RecordCount()
{
    if (!Active()) return 0;
    FetchAll();
    return int(m_rows.size());
}

// Keeps both the key values and the position: the key finds the row again after a reread, and the
// position serves when the key is gone or unknown.
Bookmark Dataset::GetBookmark() const
{
    Bookmark bookmark;
    bookmark.row = m_current;
    if (m_current >= 0 && m_current < int(m_rows.size()))
        bookmark.key = const_cast<Dataset *>(this)->KeyOf(m_rows[m_current].values);
    return bookmark;
}

void Dataset::GotoBookmark(const Bookmark &bookmark)
{
    CheckActive();
    CheckBrowseMode();
    int row = -1;
    const QStringList keys = KeyFieldsForUpdate();
    // A key with a different number of parts was taken under another list of key fields and cannot
    // be compared.
    if (!bookmark.key.isEmpty() && bookmark.key.size() == keys.size())
        row = FindRow(keys, bookmark.key, {}, 0);
    if (row < 0) {
        FetchUntil(bookmark.row);
        // Falls back to the old position, limited to the last row: position 7 in a result of five
        // rows becomes 4.
        row = std::min(bookmark.row, int(m_rows.size()) - 1);
    }
    if (row < 0) return;
    if (row != m_current && BeforeScroll) BeforeScroll(*this);
    const bool moved = row != m_current;
    MoveTo(row, false, false);
    if (moved && AfterScroll) AfterScroll(*this);
}

// Calls nest, so each one needs its own EnableControls, also on the error path.
void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    // Extra calls are ignored, so the counter cannot go below zero.
    if (m_disableCount == 0) return;
    if (--m_disableCount == 0) {
        // The outermost call sends one reset, which stands in for all the row and move signals
        // held back in the meantime.
        m_pendingReset = false;
        Q_EMIT DataReset();
    }
}

void Dataset::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    // Taken after CheckBrowseMode, so the key comes from the row as posted, and before ReadRows
    // drops the rows.
    const Bookmark bookmark = GetBookmark();
    DisableControls();
    try {
        ReadRows();
        m_current = -1;
        FetchUntil(0);
        // With rows present both flags start as false, and Bof is set below if the row turns out
        // to be the first.
        m_eof = m_bof = m_rows.empty();
        if (!m_rows.empty()) {
            const QStringList keys = KeyFieldsForUpdate();
            int row = -1;
            if (!bookmark.key.isEmpty() && bookmark.key.size() == keys.size())
                row = FindRow(keys, bookmark.key, {}, 0);
            if (row < 0) {
                FetchUntil(std::max(bookmark.row, 0));
                // If the key is no longer found, the nearest valid position is used, so losing the
                // last of five rows leaves the cursor on the fourth.
                row = std::clamp(bookmark.row, 0, int(m_rows.size()) - 1);
            }
            m_current = row;
            m_bof = row == 0;
        }
    } catch (...) {
        // Balances DisableControls before the error goes on; otherwise the signals would stay
        // blocked.
        EnableControls();
        throw;
    }
    EnableControls();
}

void Dataset::SetFiltered(bool on)
{
    if (m_filtered == on) return;
    m_filtered = on;
    // The filter is applied while rows are fetched, so those already loaded have to be read again.
    if (Active()) Refresh();
}

// ---------------------------------------------------------------------------------------------
// Master-detail

void Dataset::SetMasterSource(Dataset *master, const QString &masterFields, const QString &detailFields)
{
    if (m_masterConnection) disconnect(m_masterConnection);
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
    }
    m_master = master;
    // Master and detail fields pair up by position, and MasterConditions turns each pair into one
    // comparison.
    m_masterFields = SplitFields(masterFields);
    m_detailFields = SplitFields(detailFields);
    // A null master only removes the link. Rows already loaded stay until the next read.
    if (!m_master) return;
    connect(m_master, &Dataset::CurrentChanged, this, &Dataset::MasterChanged);
    connect(m_master, &Dataset::DataReset, this, &Dataset::MasterChanged);
    connect(m_master, &Dataset::RowChanged, this, [this](int row) {
        // StoreValue also emits RowChanged for every assignment. Waiting for the Browse state
        // means the detail is read again once the master row is posted or cancelled, and not on
        // each keystroke.
        if (m_master && row == m_master->CurrentRow() && m_master->State() == DataSetState::Browse)
            MasterChanged();
    });
}

void Dataset::MasterChanged()
{
    // A detail that is being edited is left alone, because a reread would throw away the unposted
    // row.
    if (!Active() || m_state != DataSetState::Browse) return;
    DisableControls();
    try {
        ReadRows();
        m_current = -1;
        FetchUntil(0);
        MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    } catch (...) {
        EnableControls();
        throw;
    }
    // The reset sent here reaches datasets that have this one as their master, so a change travels
    // down a chain of details.
    EnableControls();
    if (AfterScroll) AfterScroll(*this);
}

// Builds the WHERE text for the link and appends its values to params in the order of the "?"
// marks. The select text and its parameters are built by separate calls, so both have to take the
// same path through here.
QString Dataset::MasterConditions(QVariantList &params) const
{
    if (!HasMasterLink()) return QString();
    // Without a master row the condition is false for every record, which gives an empty detail
    // and not the whole table.
    if (!m_master->Active() || m_master->m_current < 0) return QStringLiteral("1 = 0");
    QStringList conditions;
    for (int i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
        const QVariant value = m_master->FieldByName(m_masterFields[i]).Value();
        // In SQL "= NULL" matches nothing, so a null needs its own form and adds no parameter.
        // With A = 5 and B null the result is "A" = ? AND "B" IS NULL, with one value.
        if (value.isNull()) {
            conditions << QuotedName(m_detailFields[i]) + QStringLiteral(" IS NULL");
        } else {
            conditions << QuotedName(m_detailFields[i]) + QStringLiteral(" = ?");
            params << value;
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

// ---------------------------------------------------------------------------------------------
// Editing

bool Dataset::CanModify() const
{
    // A query that names no update table and does not ask for a live result has an empty table
    // name, and so cannot be edited.
    return !m_readOnly && !UpdateTableName().isEmpty();
}

void Dataset::StoreValue(Field &field, const QVariant &value)
{
    if (field.m_kind != FieldKind::Data) {
        // Calculated and lookup fields can be written only while ComputeCalcFields is running. The
        // value goes straight into that row, without validation or signals.
        if (!m_calculating || !m_tempValues)
            throw Error(QStringLiteral("Il campo '%1' non può essere modificato").arg(field.DisplayLabel()));
        (*m_tempValues)[field.m_index] = field.Converted(value);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw Error(QStringLiteral("L'archivio non è in modifica o inserimento"));
    if (field.m_readOnly)
        throw Error(QStringLiteral("Il campo '%1' non può essere modificato").arg(field.DisplayLabel()));
    const QVariant converted = field.Converted(value);
    // Checked on the converted number, so the test applies to what will be stored. Nulls pass, and
    // either bound may be missing.
    if (!converted.isNull() && field.IsNumeric() && (field.m_min.isValid() || field.m_max.isValid())) {
        const double n = converted.toDouble();
        if ((field.m_min.isValid() && n < field.m_min.toDouble()) ||
            (field.m_max.isValid() && n > field.m_max.toDouble()))
            throw Error(QStringLiteral("Il valore %1 non è valido per il campo '%2'. L'intervallo consentito "
                                       "va da %3 a %4")
                            .arg(converted.toString(), field.DisplayLabel(), field.m_min.toString(),
                                 field.m_max.toString()));
    }
    // Runs before the buffer changes, so a handler that throws leaves the old value in place.
    if (field.OnValidate) field.OnValidate(field, converted);
    m_editBuffer[field.m_index] = converted;
    // Tells a column set to null on purpose from one that was not touched; WriteInsert leaves out
    // only the second kind.
    m_assigned[field.m_index] = true;
    m_modified = true;
    // Calculated fields are brought up to date before OnChange, so the handler can read totals
    // that depend on the new value. It may also set other fields, which passes through here again.
    ComputeCalcFields(m_editBuffer);
    if (field.OnChange) field.OnChange(field);
    if (!Quiet()) Q_EMIT RowChanged(m_current);
}

// Registers a function that moves a control's unfinished input into the dataset, called before
// posting. The owner serves as identity only, and a second call for it replaces its writer.
void Dataset::AddPendingWriter(const void *owner, std::function<bool()> writer)
{
    RemovePendingWriter(owner);
    m_pendingWriters.emplace_back(owner, std::move(writer));
}

void Dataset::RemovePendingWriter(const void *owner)
{
    std::erase_if(m_pendingWriters, [owner](const auto &entry) { return entry.first == owner; });
}

void Dataset::WritePending()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    const auto writers = m_pendingWriters; // a writer may unbind its control
    // A writer that returns false stops the operation with Abort, so the row stays in edit mode.
    for (const auto &entry : writers)
        if (!entry.second()) throw Abort();
}

// Brings the dataset back to browsing before it moves, searches or rereads. Changes are posted,
// while an untouched edit or new row is cancelled. If posting throws, the caller's move does not
// take place.
void Dataset::CheckBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Comes before the m_modified test, because input still held by a control may be the only
        // change.
        WritePending();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void Dataset::Edit()
{
    CheckActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    if (!CanModify()) throw Error(QStringLiteral("Impossibile modificare un archivio di sola lettura"));
    // With no row to edit, the call starts a new one instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    // Changes go into a copy, so m_rows keeps the stored values until Post succeeds and Cancel has
    // only to drop the buffer.
    m_editBuffer = m_rows[m_current].values;
    // WriteUpdate compares against these to find the changed columns, and finds the record by them
    // even when a key field was edited.
    m_oldValues = m_editBuffer;
    m_assigned = QVector<bool>(m_editBuffer.size(), false);
    m_modified = false;
    SetState(DataSetState::Edit);
    if (AfterEdit) AfterEdit(*this);
}

void Dataset::Append()
{
    StartInsert(true);
}

void Dataset::Insert()
{
    StartInsert(false);
}

// The two signals must enclose the change, so that views can adjust their own row count in step
// with m_rows.
void Dataset::InsertRow(int position, Row row)
{
    if (!Quiet()) Q_EMIT RowsAboutToBeInserted(position, position);
    m_rows.insert(m_rows.begin() + position, std::move(row));
    if (!Quiet()) Q_EMIT RowsInserted(position, position);
}

void Dataset::RemoveRow(int row)
{
    if (!Quiet()) Q_EMIT RowAboutToBeRemoved(row);
    m_rows.erase(m_rows.begin() + row);
    if (!Quiet()) Q_EMIT RowRemoved(row);
}

void Dataset::StartInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) throw Error(QStringLiteral("Impossibile modificare un archivio di sola lettura"));
    if (BeforeInsert) BeforeInsert(*this);
    // Appending places the row after those fetched so far, which need not be the end of the
    // result; later fetches go behind it. Inserting puts it before the current row.
    const int position = append || m_current < 0 ? int(m_rows.size()) : m_current;
    Row row;
    row.values.resize(int(m_fields.size()));
    m_editBuffer = row.values;
    m_oldValues = row.values;
    m_assigned = QVector<bool>(row.values.size(), false);
    // An empty row is placed in m_rows to give the new record a position. Its values stay in the
    // edit buffer until Post, and Cancel removes it.
    InsertRow(position, std::move(row));
    const int previous = m_current;
    m_current = position;
    m_eof = m_bof = false;
    SetState(DataSetState::Insert);
    // Emitted directly because MoveTo would see no change when a row is inserted at the current
    // index, though another row now stands there.
    if (!Quiet()) Q_EMIT CurrentChanged(position, previous);
    // A new detail row belongs to the master's current row.
    if (HasMasterLink() && m_master->Active() && m_master->m_current >= 0) {
        for (int i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
            if (Field *field = FindField(m_detailFields[i])) {
                // Written straight into the buffer, so the link works on read-only fields too and
                // runs no validation or change events.
                m_editBuffer[field->m_index] =
                    field->Converted(m_master->FieldByName(m_masterFields[i]).Value());
                m_assigned[field->m_index] = true;
            }
        }
    }
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        // Takes the empty row out again if the handler fails, so no half-made record remains.
        Cancel();
        throw;
    }
    // Values set by OnNewRecord do not count as the user's changes: leaving such a row untouched
    // cancels it. They stay marked as assigned, so they are still written if the row is posted.
    m_modified = false;
    ComputeCalcFields(m_editBuffer);
    if (AfterInsert) AfterInsert(*this);
}

// Covers the data fields. Post calls it after BeforePost, which gives a handler the chance to fill
// in required values.
void Dataset::CheckRequired()
{
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field &field = *m_fields[i];
        if (field.m_required && m_editBuffer.at(i).isNull())
            throw Error(QStringLiteral("Il campo '%1' deve avere un valore.").arg(field.DisplayLabel()));
    }
}

// Writes the pending row and returns to browsing. An exception on the way leaves the state and the
// edit buffer as they are, so the user can correct the row and try again.
void Dataset::Post()
{
    CheckActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    WritePending();
    if (BeforePost) BeforePost(*this);
    CheckRequired();
    if (m_state == DataSetState::Insert) {
        WriteInsert();
        // An open cursor may still deliver the new record, so its key is remembered for FetchRow
        // to skip. This follows WriteInsert because a generated key is known only then.
        if (m_cursorOpen) m_postedKeys.insert(KeyText(KeyOf(m_editBuffer)));
    } else if (m_modified)
        WriteUpdate();
    // The insert may have replaced buffer values with those returned by the server, so dependent
    // fields are calculated again.
    ComputeCalcFields(m_editBuffer);
    // The stored row changes only after the write has succeeded.
    m_rows[m_current].values = m_editBuffer;
    m_editBuffer.clear();
    m_modified = false;
    SetState(DataSetState::Browse);
    if (!Quiet()) Q_EMIT RowChanged(m_current);
    if (AfterPost) AfterPost(*this);
}

void Dataset::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    // Read before SetState, which would erase the difference between the two cases.
    const bool inserting = m_state == DataSetState::Insert;
    m_editBuffer.clear();
    m_modified = false;
    SetState(DataSetState::Browse);
    if (inserting) {
        const int removed = m_current;
        RemoveRow(removed);
        // The following row has moved up into the freed index, or else the last row is taken. If
        // row 3 of 0 to 3 is dropped, three rows remain and row 2 becomes current.
        const int row = std::min(removed, int(m_rows.size()) - 1);
        // Forces MoveTo to announce the row, since the index may be the same while the record is
        // another.
        m_current = -1;
        MoveTo(row, m_rows.empty(), m_rows.empty() || row == 0);
    } else if (!Quiet()) {
        Q_EMIT RowChanged(m_current);
    }
    if (AfterCancel) AfterCancel(*this);
}

// Deletes the current record on the server and then from memory. A new row not yet posted exists
// only here, so cancelling it is enough.
void Dataset::Delete()
{
    CheckActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit) Cancel();
    if (IsEmpty()) throw Error(QStringLiteral("Impossibile eliminare: l'archivio è vuoto"));
    if (!CanModify()) throw Error(QStringLiteral("Impossibile modificare un archivio di sola lettura"));
    if (BeforeDelete) BeforeDelete(*this);
    // Comes before the row leaves m_rows, so a refused delete keeps it on show.
    WriteDelete();
    const int removed = m_current;
    RemoveRow(removed);
    // Loads the record that follows, so deleting the last fetched row does not step back while the
    // cursor has more.
    FetchUntil(removed);
    const int row = std::min(removed, int(m_rows.size()) - 1);
    m_current = -1;
    MoveTo(row, m_rows.empty(), m_rows.empty());
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// Writing to the server

QString Dataset::QuotedName(const QString &name) const
{
    // Firebird stores unquoted names in upper case and compares quoted ones exactly, so the name
    // is raised to match. SQLite ignores the case of names even in quotes.
    if (m_database && m_database->GetEngine() == Engine::Firebird)
        return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Write statements are prepared once per transaction. Outside a transaction each statement is
// used once and dropped: the Firebird driver commits a statement's own transaction only when
// the statement goes, which matters for INSERT ... RETURNING.
std::shared_ptr<QSqlQuery> Dataset::Statement(const QString &sql)
{
    if (!m_database->InTransaction()) return std::make_shared<QSqlQuery>(m_database->Prepare(sql));
    // Keyed by the SQL text, so inserts or updates with different column sets get separate
    // statements. The shared pointer keeps one alive for the caller even if the cache is cleared
    // meanwhile.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<QSqlQuery>(m_database->Prepare(sql)));
    return *it;
}

// Names the columns that identify a record for updates, deletes, bookmarks and posted keys. The
// list is worked out once and then reused; without an update table it is empty.
QStringList Dataset::KeyFieldsForUpdate()
{
    if (!m_keyFields.isEmpty()) return m_keyFields;
    const QString table = UpdateTableName();
    if (table.isEmpty() || !m_database) return {};
    QStringList keys = m_database->PrimaryKey(table);
    QStringList present;
    for (const QString &key : keys)
        if (FindField(key) && FindField(key)->m_kind == FieldKind::Data) present << key;
    // Part of a composite key is not enough: with a key of two columns and only the first one
    // selected, a condition on it could match several records.
    if (present.isEmpty() || present.size() != keys.size()) {
        // No usable key: the row is found by every comparable column.
        present.clear();
        for (int i = 0; i < m_dataFieldCount; ++i)
            if (m_fields[i]->m_type != FieldType::Memo && m_fields[i]->m_type != FieldType::Blob)
                present << m_fields[i]->m_name;
    }
    m_keyFields = present;
    return m_keyFields;
}

// An empty list means that no key is available, and callers fall back to the row position.
QVariantList Dataset::KeyOf(const QVector<QVariant> &values)
{
    QVariantList key;
    for (const QString &name : KeyFieldsForUpdate()) {
        const Field *field = FindField(name);
        if (!field || field->m_index < 0) return {};
        key << values.value(field->m_index);
    }
    return key;
}

// Joins a key into one string for the set of posted keys. The separator keeps the parts of
// composite keys from running together.
QString Dataset::KeyText(const QVariantList &key)
{
    QString text;
    for (const QVariant &value : key)
        text += value.toString() + QLatin1Char('\x1f');
    return text;
}

void Dataset::WriteInsert()
{
    QStringList columns, marks, returning;
    QVariantList params;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field &field = *m_fields[i];
        // All data columns are asked back, because defaults, generators and triggers may set any
        // of them. With NAME given and ID left open, the statement is INSERT INTO "T" ("NAME")
        // VALUES (?) RETURNING "ID", "NAME".
        returning << QuotedName(field.m_name);
        if (m_editBuffer.at(i).isNull() && !m_assigned.at(i))
            continue; // left to the column's default, generator or trigger
        columns << QuotedName(field.m_name);
        marks << QStringLiteral("?");
        params << m_editBuffer.at(i);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuotedName(UpdateTableName()), columns.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
    // An empty column list is not valid SQL, so a row without assigned values uses its own form.
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(UpdateTableName()));
    sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
    const std::shared_ptr<QSqlQuery> statement = Statement(sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) throw Error(SqlErrorText(query.lastError()));
    // The returned columns stand in the order of the data fields, so position i fits both. They
    // get the same conversion as fetched rows.
    if (query.next()) {
        const bool sqlite = m_database->GetEngine() == Engine::SQLite;
        for (int i = 0; i < m_dataFieldCount; ++i)
            m_editBuffer[i] = sqlite ? FromSQLite(query.value(i), m_fields[i]->m_type)
                                     : DecodeBlob(query.value(i), m_fields[i]->m_type);
    }
    // Ends the result but keeps the statement prepared, so that it can run again from the cache.
    query.finish();
}

void Dataset::WriteUpdate()
{
    QStringList assignments;
    QVariantList params;
    QStringList changed;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        // Only changed columns are sent, which leaves alone what others wrote to the rest of the
        // record.
        if (SameValue(m_editBuffer.at(i), m_oldValues.at(i))) continue;
        assignments << QuotedName(m_fields[i]->m_name) + QStringLiteral(" = ?");
        params << m_editBuffer.at(i);
        changed << m_fields[i]->m_name;
    }
    // A field changed and then set back leaves nothing to write.
    if (assignments.isEmpty()) return;
    QStringList whereFields = KeyFieldsForUpdate();
    // Adds the old values of the changed columns to the condition. If someone else has changed one
    // of them since it was read, no record matches and the zero row count below reports the
    // conflict.
    if (m_updateMode == UpdateMode::WhereChanged)
        for (const QString &name : changed)
            if (!whereFields.contains(name, Qt::CaseInsensitive)) whereFields << name;
    QStringList conditions;
    for (const QString &name : whereFields) {
        const Field &field = FieldByName(name);
        // The old value is used because the key itself may be among the edited fields. These
        // parameters follow those of SET, in the order of the marks.
        const QVariant old = m_oldValues.at(field.m_index);
        if (old.isNull()) {
            conditions << QuotedName(field.m_name) + QStringLiteral(" IS NULL");
        } else {
            conditions << QuotedName(field.m_name) + QStringLiteral(" = ?");
            params << old;
        }
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(QuotedName(UpdateTableName()), assignments.join(QStringLiteral(", ")),
                                 conditions.join(QStringLiteral(" AND ")));
    const std::shared_ptr<QSqlQuery> statement = Statement(sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) throw Error(SqlErrorText(query.lastError()));
    // A statement that matches nothing is no error to the database, so the row count is what
    // reveals a missing or changed record.
    if (query.numRowsAffected() == 0)
        throw Error(m_updateMode == UpdateMode::WhereChanged
                        ? QStringLiteral("Il record è stato modificato da un altro utente: rileggere i dati "
                                         "e ripetere la modifica.")
                        : QStringLiteral("Il record non esiste più: è stato eliminato da un altro utente."));
}

// Finds the record by its key values alone, whatever the update mode. The values come from m_rows,
// since Delete has cancelled any edit beforehand.
void Dataset::WriteDelete()
{
    QStringList conditions;
    QVariantList params;
    const QVector<QVariant> &values = m_rows[m_current].values;
    for (const QString &name : KeyFieldsForUpdate()) {
        const Field &field = FieldByName(name);
        const QVariant value = values.at(field.m_index);
        if (value.isNull()) {
            conditions << QuotedName(field.m_name) + QStringLiteral(" IS NULL");
        } else {
            conditions << QuotedName(field.m_name) + QStringLiteral(" = ?");
            params << value;
        }
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(QuotedName(UpdateTableName()), conditions.join(QStringLiteral(" AND ")));
    const std::shared_ptr<QSqlQuery> statement = Statement(sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) throw Error(SqlErrorText(query.lastError()));
    if (query.numRowsAffected() == 0)
        throw Error(QStringLiteral("Il record non esiste più: è stato eliminato da un altro utente."));
}

// ---------------------------------------------------------------------------------------------
// Search

int Dataset::FindRow(const QStringList &fields, const QVariantList &values, LocateOptions options, int from)
{
    // Returns the index of the first match from the given row on, or -1. Rows are fetched as the
    // search goes, so an early match leaves the rest on the cursor. The current row does not move.
    QList<const Field *> keyFields;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = FieldByName(fields[i]);
        keyFields << &field;
        QVariant value = values.value(i);
        // Values are converted once, before the scan. A partial text key is compared as given; a
        // missing value becomes null and matches null columns.
        if (!(options.partialKey && IsTextType(field.m_type))) value = field.Converted(value);
        wanted << value;
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](const QVector<QVariant> &row) {
        for (int i = 0; i < keyFields.size(); ++i) {
            const Field &field = *keyFields[i];
            const QVariant &have = row.at(field.m_index);
            const QVariant &want = wanted.at(i);
            // Null matches only null, so a null key can be searched for.
            if (want.isNull() || have.isNull()) {
                if (want.isNull() != have.isNull()) return false;
                continue;
            }
            if (IsTextType(field.m_type)) {
                const QString h = have.toString();
                const QString w = want.toString();
                if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0) return false;
            } else if (field.IsNumeric()) {
                // Compared as doubles, so an integer 5 finds a stored 5.0.
                if (have.toDouble() != want.toDouble()) return false;
            } else if (have != want) {
                return false;
            }
        }
        return true;
    };
    for (int row = from;; ++row) {
        FetchUntil(row);
        if (row >= int(m_rows.size())) return -1;
        // During an edit or insert the current row is compared by its buffer, since m_rows still
        // holds the former values.
        const QVector<QVariant> &rowValues =
            row == m_current && m_state != DataSetState::Browse ? m_editBuffer : m_rows[row].values;
        if (matches(rowValues)) return row;
    }
}

// Moves to the first matching row and returns true. Without a match the position stays, though a
// pending edit has already been posted or cancelled.
bool Dataset::Locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int row = FindRow(SplitFields(keyFields), values, options, 0);
    if (row < 0) return false;
    if (row != m_current) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(row, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        // Finding the row already current still clears the end flags, so the outcome is the same
        // as after a move.
        m_eof = m_bof = false;
    }
    return true;
}

// Returns values from the first matching row without moving or ending an edit. One result field
// gives the value itself, several give a list in their order, and no match gives an invalid value.
QVariant Dataset::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    if (!Active()) return QVariant();
    const int row = FindRow(SplitFields(keyFields), values, {}, 0);
    if (row < 0) return QVariant();
    const QStringList results = SplitFields(resultFields);
    if (results.size() == 1) return m_rows[row].values.at(FieldByName(results.first()).m_index);
    QVariantList list;
    for (const QString &name : results)
        list << m_rows[row].values.at(FieldByName(name).m_index);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Table

Table::Table(Database *database, const QString &tableName, QObject *parent)
    : Dataset(database, parent), m_tableName(tableName)
{
}

// Closes first, because the loaded rows belong to the former table.
void Table::SetTableName(const QString &name)
{
    Close();
    m_tableName = name;
}

// These fields set the sort order, and SetMasterFields takes the detail fields from them. An open
// table is read again and returns to its row.
void Table::SetIndexFieldNames(const QString &fields)
{
    m_indexFields = fields;
    if (Active()) Refresh();
}

void Table::SetIndexName(const QString &indexName)
{
    // The index is translated into its column names, joined in the form that SetIndexFieldNames
    // expects.
    SetIndexFieldNames(GetDatabase()->IndexFields(m_tableName, indexName).join(QLatin1Char(';')));
}

void Table::SetMasterFields(Dataset *master, const QString &masterFields)
{
    const QStringList index = SplitFields(m_indexFields);
    const QStringList masters = SplitFields(masterFields);
    // The detail fields are the leading index fields, one for each master field: with index
    // "DOC;LINE" and master field "ID", the link is DOC = ID. The index therefore has to be set
    // before this call.
    SetMasterSource(master, masterFields, index.mid(0, masters.size()).join(QLatin1Char(';')));
}

bool Table::Exists()
{
    return GetDatabase()->TableExists(m_tableName);
}

QString Table::SelectSql() const
{
    QString sql = QStringLiteral("SELECT * FROM ") + QuotedName(m_tableName);
    // Only the text is wanted here. SelectParams calls MasterConditions again to collect the
    // values.
    QVariantList unused;
    const QString conditions = MasterConditions(unused);
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions;
    QStringList order = SplitFields(m_indexFields);
    // Without index fields the primary key gives a repeatable order; a table that has neither is
    // read in the order the server chooses.
    if (order.isEmpty()) order = const_cast<Table *>(this)->GetDatabase()->PrimaryKey(m_tableName);
    if (!order.isEmpty()) {
        QStringList quoted;
        for (const QString &name : order)
            quoted << QuotedName(name);
        sql += QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
    }
    return sql;
}

QVariantList Table::SelectParams() const
{
    QVariantList params;
    MasterConditions(params);
    return params;
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Database *database, QObject *parent) : Dataset(database, parent) {}

Query::Query(Database *database, const QString &sql, QObject *parent) : Dataset(database, parent)
{
    SetSQL(sql);
}

void Query::SetSQL(const QString &sql)
{
    SetSQL(sql.split(QLatin1Char('\n')));
}

// Closes the dataset, since its rows no longer fit the text. Parameters are parsed later, at first
// use, so several lines can be added at little cost.
void Query::SetSQL(const QStringList &lines)
{
    Close();
    m_sql = lines;
    m_parsed = false;
    m_prepared = false;
}

void Query::SetSQLLine(int line, const QString &text)
{
    Close();
    while (m_sql.size() <= line)
        m_sql << QString();
    m_sql[line] = text;
    m_parsed = false;
    m_prepared = false;
}

void Query::AddSQL(const QString &line)
{
    Close();
    m_sql << line;
    m_parsed = false;
    m_prepared = false;
}

// Turns ":name" parameters into "?" (outside quotes and comments) and lists them in order.
// Values of parameters that keep their name survive a change of the SQL.
void Query::ParseParams()
{
    if (m_parsed) return;
    const QString sql = SQLText();
    QString out;
    out.reserve(sql.size());
    QStringList order;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is copied up to the closing quote, so a colon inside it is not a
            // parameter. A doubled quote ends one literal and starts the next, which comes to the
            // same result; an unclosed one copies the rest.
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? sql.size() - 1 : end;
            out += sql.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? sql.size() - 1 : end;
            out += sql.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // The end of a block comment includes both closing characters, hence the extra one.
            const int stop = end < 0 ? sql.size() - 1 : end + 1;
            out += sql.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
                   (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char(':')))) {
            // A colon counts only before a letter or underscore and not after a letter, digit or
            // another colon. So "::name" and "12:30" pass through unchanged.
            int j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // Each occurrence is listed, repeats included, because each one becomes its own mark.
            // "A = :X OR B = :Y OR C = :x" gives three entries here but two parameters below.
            order << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            // Stops on the last character of the name, as the loop itself steps forward once more.
            i = j - 1;
        } else {
            out += c;
        }
    }
    QList<Param> params;
    for (const QString &name : order) {
        const bool seen = std::any_of(params.begin(), params.end(), [&](const Param &p) {
            return p.Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        // Names are compared without case, so a parameter used twice is set once and supplies both
        // marks.
        if (seen) continue;
        Param param(name);
        for (const Param &old : m_params)
            if (old.Name().compare(name, Qt::CaseInsensitive) == 0) param.SetValue(old.Value());
        params << param;
    }
    m_params = params;
    m_paramOrder = order;
    m_positionalSql = out;
    m_parsed = true;
}

QList<Param> &Query::Params()
{
    ParseParams();
    return m_params;
}

int Query::ParamCount()
{
    return int(Params().size());
}

// The reference points into m_params, which is rebuilt after the SQL changes, so it should be used
// before that and not kept.
Param &Query::ParamByName(const QString &name)
{
    ParseParams();
    for (Param &param : m_params)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    throw Error(QStringLiteral("Parametro '%1' non trovato").arg(name));
}

void Query::Prepare()
{
    ParseParams();
    GetDatabase()->Prepare(m_positionalSql);
    m_prepared = true;
}

int Query::ExecSQL()
{
    // Settles a pending edit before the statement runs. The dataset itself is not opened, and the
    // result comes straight from the database call.
    CheckBrowseMode();
    ParseParams();
    return GetDatabase()->ExecSQL(m_positionalSql, SelectParams());
}

QString Query::SelectSql() const
{
    // Parsing is put off until the text is needed, and the cast lets this const method fill the
    // parsed state.
    const_cast<Query *>(this)->ParseParams();
    return m_positionalSql;
}

// Supplies one value for each "?" in order, so a name used twice contributes its value twice.
QVariantList Query::SelectParams() const
{
    const_cast<Query *>(this)->ParseParams();
    QVariantList values;
    for (const QString &name : m_paramOrder) {
        QVariant value;
        for (const Param &param : m_params)
            if (param.Name().compare(name, Qt::CaseInsensitive) == 0) value = param.Value();
        // A query with a master source takes unset parameters from the master's fields.
        if (value.isNull() && MasterSource() && MasterSource()->Active())
            if (Field *field = MasterSource()->FindField(name)) value = field->Value();
        values << value;
    }
    return values;
}

// A table set explicitly wins. Otherwise the name is read from the SQL, but only if a live result
// was asked for; an empty name makes the query read-only.
QString Query::UpdateTableName() const
{
    if (!m_updateTable.isEmpty()) return m_updateTable;
    if (!m_requestLive) return QString();
    return GuessedTable();
}

QString Query::GuessedTable() const
{
    // Accepts a plain table name after FROM only if the text ends there or goes on with WHERE or
    // ORDER. "select A from T1 where A = 1" gives T1, while a second table, an alias or a join
    // gives no name.
    static const QRegularExpression single(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*($|where\\b|order\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = single.match(SQLText());
    return match.hasMatch() ? match.captured(1) : QString();
}

// ---------------------------------------------------------------------------------------------
// StoredProc

StoredProc::StoredProc(Database *database, const QString &procName, QObject *parent)
    : QObject(parent), m_database(database), m_name(procName)
{
}

// Declares the parameters by hand, so that Prepare does not query the catalog. The order matters,
// because ExecProc binds inputs and reads outputs by position.
void StoredProc::DeclareParams(const QStringList &inputs, const QStringList &outputs)
{
    m_inputs.clear();
    m_outputs.clear();
    for (const QString &name : inputs)
        m_inputs << Param(name);
    for (const QString &name : outputs)
        m_outputs << Param(name);
    m_described = true;
}

void StoredProc::Prepare()
{
    if (m_described) return;
    if (m_database->GetEngine() != Engine::Firebird)
        throw Error(QStringLiteral("Procedura '%1' non disponibile su questo archivio").arg(m_name));
    // Type 0 marks inputs and other types outputs. Sorting by type and number gives the order of
    // the procedure's own declaration, which positional binding needs. Names are trimmed because
    // the catalog pads them with blanks.
    QSqlQuery query = m_database->Run(
        QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS "
                       "WHERE RDB$PROCEDURE_NAME = ? ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
        {m_name.toUpper()});
    bool found = false;
    while (query.next()) {
        found = true;
        (query.value(1).toInt() == 0 ? m_inputs : m_outputs) << Param(query.value(0).toString());
    }
    // A procedure without parameters also returns no rows, so a second query checks whether it
    // exists at all.
    if (!found && !m_database
                       ->SelectValue(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE "
                                                    "RDB$PROCEDURE_NAME = ?"),
                                     {m_name.toUpper()})
                       .isValid())
        throw Error(QStringLiteral("Procedura '%1' non trovata").arg(m_name));
    m_described = true;
}

Param &StoredProc::ParamByName(const QString &name)
{
    Prepare();
    // Inputs are searched first, so if an output has the same name the input is returned.
    for (Param &param : m_inputs)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    for (Param &param : m_outputs)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    throw Error(QStringLiteral("Parametro '%1' non trovato").arg(name));
}

Param &StoredProc::Input(int index)
{
    Prepare();
    // The index counts from 0, but the message counts from 1.
    if (index < 0 || index >= m_inputs.size())
        throw Error(QStringLiteral("Parametro %1 non trovato").arg(index + 1));
    return m_inputs[index];
}

int StoredProc::InputCount()
{
    Prepare();
    return int(m_inputs.size());
}

void StoredProc::ExecProc()
{
    Prepare();
    QStringList marks;
    QVariantList values;
    for (const Param &param : m_inputs) {
        marks << QStringLiteral("?");
        values << param.Value();
    }
    // Two inputs give EXECUTE PROCEDURE "NAME"(?, ?), and none leaves out the parentheses.
    QString sql = QStringLiteral("EXECUTE PROCEDURE \"%1\"").arg(m_name.toUpper());
    if (!marks.isEmpty()) sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery query = m_database->Run(sql, values);
    // Outputs come as one row in declaration order. If no row arrives they keep their former
    // values.
    if (!m_outputs.isEmpty() && query.next())
        for (int i = 0; i < m_outputs.size(); ++i)
            m_outputs[i].SetValue(query.value(i));
    query.finish();
}

// ---------------------------------------------------------------------------------------------
// Batch copy

int BatchAppend(Dataset &source, Table &destination)
{
    // Settles an edit in the source first, so the copied rows include it. Opening the destination
    // does nothing if it is open already.
    source.CheckBrowseMode();
    destination.Open();
    QList<QPair<Field *, Field *>> pairs;
    for (int i = 0; i < destination.FieldCount(); ++i) {
        Field &to = destination.FieldAt(i);
        // Calculated, lookup and read-only targets are skipped, since StoreValue would refuse
        // them.
        if (to.Kind() != FieldKind::Data || to.ReadOnly()) continue;
        // Columns are matched by name without regard to case. Those found on one side only are
        // left out, and the destination's defaults apply to them.
        if (Field *from = source.FindField(to.FieldName())) pairs << qMakePair(from, &to);
    }
    int copied = 0;
    source.DisableControls();
    destination.DisableControls();
    try {
        // Each row passes through Append and Post, so conversion, validation and events apply as
        // in manual entry. The source is left on its last row.
        for (source.First(); !source.Eof(); source.Next()) {
            destination.Append();
            for (const auto &pair : pairs)
                pair.second->SetValue(pair.first->Value());
            destination.Post();
            ++copied;
        }
    } catch (...) {
        // Drops the row in progress. Rows posted before it are not undone here.
        destination.Cancel();
        source.EnableControls();
        destination.EnableControls();
        throw;
    }
    source.EnableControls();
    destination.EnableControls();
    return copied;
}

namespace {

// The column type that holds a field's values on the given engine.
QString SqlTypeOf(const Field &field, bool firebird)
{
    // On SQLite the type names chosen here are the ones TypeOfDeclared reads back, so a created
    // table opens with matching types; AutoInc returns as Integer and Currency as Float.
    switch (field.DataType()) {
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
        return firebird ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("TEXT");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        // A text field of unknown size gets 255 characters.
        return QStringLiteral("VARCHAR(%1)").arg(field.Size() > 0 ? field.Size() : 255);
    }
}

} // namespace

// Creates a table with the names and types of the layout's data fields. Keys, defaults and
// required flags are not carried over.
void CreateTableLike(Database &database, const QString &tableName, Dataset &layout)
{
    const bool firebird = database.GetEngine() == Engine::Firebird;
    QStringList columns;
    for (int i = 0; i < layout.FieldCount(); ++i) {
        const Field &field = layout.FieldAt(i);
        if (field.Kind() != FieldKind::Data) continue;
        const QString type = SqlTypeOf(field, firebird);
        // Upper case on Firebird matches QuotedName, which looks for the names in that form.
        const QString name = firebird ? field.FieldName().toUpper() : field.FieldName();
        columns << QLatin1Char('"') + name + QStringLiteral("\" ") + type;
    }
    const QString table = firebird ? tableName.toUpper() : tableName;
    database.ExecSQL(
        QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

} // namespace db
