#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/StoreStatement.h"

#include <QRegularExpression>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <algorithm>

#include <algorithm>
#include <cmath>
#include <functional>

namespace db {

using namespace detail;

// Writing to the server

QString Dataset::QuotedName(const QString &name) const
{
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
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::make_shared<QSqlQuery>(m_database->Prepare(sql)));
    return *it;
}

QStringList Dataset::KeyFieldsForUpdate()
{
    if (!m_keyFields.isEmpty()) return m_keyFields;
    const QString table = UpdateTableName();
    if (table.isEmpty() || !m_database) return {};
    QStringList keys = m_database->PrimaryKey(table);
    QStringList present;
    for (const QString &key : keys)
        if (FindField(key) && FindField(key)->m_kind == FieldKind::Data) present << key;
    m_keyless = present.isEmpty() || present.size() != keys.size();
    if (m_keyless) {
        // No usable key: the row is found by every comparable column.
        present.clear();
        for (int i = 0; i < m_dataFieldCount; ++i)
            if (m_fields[i]->m_type != FieldType::Memo && m_fields[i]->m_type != FieldType::Blob)
                present << m_fields[i]->m_name;
    }
    m_keyFields = present;
    return m_keyFields;
}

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

QString Dataset::KeyText(const QVariantList &key)
{
    QString text;
    for (const QVariant &value : key)
        text += value.toString() + QLatin1Char('\x1f');
    return text;
}

// Data fields whose stored value may differ from the one sent: every column when the table
// has a trigger that runs before an insert, otherwise fixed-length text (padded) and scaled
// numbers (rounded) on Firebird. SQLite changes nothing it is given.
QVector<bool> Dataset::ChangedOnInsert()
{
    if (m_changedOnInsert.size() == m_dataFieldCount) return m_changedOnInsert;
    QVector<bool> changed(m_dataFieldCount, false);
    if (m_database->GetEngine() == Engine::Firebird) {
        const QString table = UpdateTableName().toUpper();
        bool beforeInsert = false;
        QSqlQuery triggers = m_database->Run(
            QStringLiteral("SELECT RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? "
                           "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
            {table});
        while (Avanti(triggers)) {
            // Type codes: (type + 1) even for a "before" trigger, actions in 2-bit slots from
            // bit 1 of type + 1, 1 standing for insert.
            const qint64 code = triggers.value(0).toLongLong() + 1;
            if (code > 8192 || (code & 1) != 0) continue;
            for (int slot = 0; slot < 3; ++slot)
                if (((code >> (1 + 2 * slot)) & 3) == 1) beforeInsert = true;
        }
        QHash<QString, bool> altered;
        QSqlQuery columns = m_database->Run(
            QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE "
                           "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                           "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ?"),
            {table});
        constexpr int CharType = 14;
        while (Avanti(columns))
            altered.insert(columns.value(0).toString().toUpper(),
                           columns.value(1).toInt() == CharType || columns.value(2).toInt() < 0);
        for (int i = 0; i < m_dataFieldCount; ++i)
            changed[i] = beforeInsert || altered.value(m_fields[i]->m_name.toUpper(), false);
    }
    m_changedOnInsert = changed;
    return m_changedOnInsert;
}

// Columns left null and never assigned are left to the column's default, generator or trigger.
// A column assigned null is written as the literal NULL on Firebird (see WrittenAsNull).
const Dataset::InsertPlan &Dataset::PlanInsert()
{
    QByteArray given(m_dataFieldCount, '0');
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (m_assigned.at(i) && WrittenAsNull(i))
            given[i] = '2';
        else if (!m_editBuffer.at(i).isNull() || m_assigned.at(i))
            given[i] = '1';
    auto it = m_insertPlans.constFind(given);
    if (it != m_insertPlans.constEnd()) return *it;

    const QVector<bool> changed = ChangedOnInsert();
    InsertPlan plan;
    QStringList columns, marks, returning;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const QString name = QuotedName(m_fields[i]->m_name);
        if (given.at(i) == '1') {
            columns << name;
            marks << QStringLiteral("?");
            plan.bound << i;
        } else if (given.at(i) == '2') {
            columns << name;
            marks << QStringLiteral("NULL");
        }
        if (given.at(i) == '0' || changed.at(i)) {
            returning << name;
            plan.returned << i;
        }
    }
    plan.sql = columns.isEmpty()
                   ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(UpdateTableName()))
                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(QuotedName(UpdateTableName()), columns.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", ")));
    if (!returning.isEmpty())
        plan.sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
    return *m_insertPlans.insert(given, plan);
}

// Firebird's Qt driver binds a null to a parameter of a NOT NULL column as zero, so the column's
// own refusal never came: a required code cleared by a form was stored as 0. A number or a date
// left null is written as the literal NULL, which reaches the server as it is. Texts keep the
// driver's binding: the tables hold '' where a text key is blank (a price row's linked code).
bool Dataset::WrittenAsNull(int field) const
{
    if (m_database->GetEngine() != Engine::Firebird) return false;
    switch (m_fields[field]->m_type) {
    case FieldType::Unknown:
    case FieldType::String:
    case FieldType::FixedString:
    case FieldType::Memo:
    case FieldType::Blob:
        return false;
    default:
        break;
    }
    const QVariant &value = m_editBuffer.at(field);
    if (value.isNull()) return true;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return false;
    }
}

void Dataset::WriteInsert()
{
    const InsertPlan &plan = PlanInsert();
    const std::shared_ptr<QSqlQuery> statement = Statement(plan.sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < plan.bound.size(); ++i)
        query.bindValue(i, m_editBuffer.at(plan.bound.at(i)));
    if (!query.exec()) throw ServerError(query.lastError());
    if (!plan.returned.isEmpty() && Avanti(query)) {
        const bool sqlite = m_database->GetEngine() == Engine::SQLite;
        for (int k = 0; k < plan.returned.size(); ++k) {
            const int i = plan.returned.at(k);
            m_editBuffer[i] = sqlite ? FromSQLite(query.value(k), m_fields[i]->m_type)
                                     : DecodeBlob(query.value(k), m_fields[i]->m_type);
        }
    }
    query.finish();
}

namespace {

const QString MoreThanOneRow = QStringLiteral("Il record non si distingue da altri uguali della tabella: la "
                                              "modifica toccherebbe più righe ed è stata annullata.");

// One condition of a WHERE that finds a row by the values it had: NULL-safe, and a float within
// a hair of the value read, since a double read from the server need not bind back to exactly
// the value stored (NUMERIC and FLOAT columns).
void AppendCondition(QStringList &conditions, QVariantList &params, const QString &column, FieldType type,
                     const QVariant &value)
{
    // A null string is bound as NULL, although the variant that holds it is not null.
    const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
    if (value.isNull() || nullText) {
        // A text left empty is held as null, while the table may store it as '' (a column's
        // default, or a text written as empty): either one is the row's value.
        if (type == FieldType::String || type == FieldType::FixedString)
            conditions << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
        else
            conditions << column + QStringLiteral(" IS NULL");
    } else if (IsFloatType(type)) {
        const double v = value.toDouble();
        const double tolerance = std::max(1.0, std::abs(v)) * 1e-9;
        conditions << column + QStringLiteral(" BETWEEN ? AND ?");
        params << v - tolerance << v + tolerance;
    } else {
        conditions << column + QStringLiteral(" = ?");
        params << value;
    }
}

} // namespace

QString Dataset::RowCondition(const QStringList &fields, const QVector<QVariant> &values,
                              QVariantList &params) const
{
    QStringList conditions;
    for (const QString &name : fields) {
        const Field &field = FieldByName(name);
        AppendCondition(conditions, params, QuotedName(field.m_name), field.m_type, values.at(field.m_index));
    }
    return conditions.join(QStringLiteral(" AND "));
}

// Runs an UPDATE or DELETE meant for one row and returns the rows it touched; on Firebird the
// statement ends in RETURNING, whose values go to `returned`. Where rows are found by all their
// columns two equal rows would both be written: Firebird refuses a RETURNING statement that
// touches several rows and undoes it; on SQLite the statement runs under a savepoint (in a
// transaction of its own when none is open) and is undone when it touched more than one.
int Dataset::ExecuteOneRowWrite(const QString &sql, const QVariantList &params, QVector<QVariant> *returned)
{
    const bool firebird = m_database->GetEngine() == Engine::Firebird;
    std::optional<Transaction> transaction;
    if (m_keyless && !firebird) {
        transaction.emplace(*m_database);
        m_database->ExecSQL(QStringLiteral("SAVEPOINT V2K_ONE_ROW"));
    }
    const std::shared_ptr<QSqlQuery> statement = Statement(sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        if (m_keyless && firebird &&
            error.databaseText().contains(QLatin1String("multiple rows in singleton")))
            throw Error(MoreThanOneRow);
        throw ServerError(error);
    }
    const int rows = query.numRowsAffected();
    if (returned && rows > 0 && Avanti(query)) {
        returned->resize(int(m_fields.size()));
        for (int i = 0; i < m_dataFieldCount; ++i)
            (*returned)[i] = DecodeBlob(query.value(i), m_fields[i]->m_type);
    }
    query.finish();
    if (transaction) {
        if (rows > 1) {
            m_database->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT V2K_ONE_ROW"));
            m_database->ExecSQL(QStringLiteral("RELEASE SAVEPOINT V2K_ONE_ROW"));
            throw Error(MoreThanOneRow);
        }
        m_database->ExecSQL(QStringLiteral("RELEASE SAVEPOINT V2K_ONE_ROW"));
        transaction->Commit();
    }
    return rows;
}

QString Dataset::ReturningAll() const
{
    QStringList columns;
    for (int i = 0; i < m_dataFieldCount; ++i)
        columns << QuotedName(m_fields[i]->m_name);
    return columns.join(QStringLiteral(", "));
}

namespace {

// The detail's own fields of its master link that are columns of its table: a detail row is its
// master's as read, and one moved to another master elsewhere is not written.
QStringList LinkFields(const Dataset &dataset, const QStringList &detailFields, int dataFieldCount)
{
    QStringList fields;
    for (const QString &name : detailFields) {
        const Field *field = dataset.FindField(name);
        if (field && field->Kind() == FieldKind::Data && field->Index() >= 0 &&
            field->Index() < dataFieldCount)
            fields << field->FieldName();
    }
    return fields;
}

} // namespace

void Dataset::WriteUpdate()
{
    QStringList assignments;
    QVariantList params;
    QStringList changed;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        if (SameValue(m_editBuffer.at(i), m_oldValues.at(i))) continue;
        if (WrittenAsNull(i)) {
            assignments << QuotedName(m_fields[i]->m_name) + QStringLiteral(" = NULL");
        } else {
            assignments << QuotedName(m_fields[i]->m_name) + QStringLiteral(" = ?");
            params << m_editBuffer.at(i);
        }
        changed << m_fields[i]->m_name;
    }
    if (assignments.isEmpty()) return;
    // The changed columns' old values join the key, so that a row another workstation changed
    // since it was read is refused instead of overwritten (unless the dataset opted out).
    QStringList whereFields = KeyFieldsForUpdate();
    if (m_updateMode == UpdateMode::WhereChanged) {
        for (const QString &name : changed)
            if (!whereFields.contains(name, Qt::CaseInsensitive) &&
                FieldByName(name).m_type != FieldType::Blob)
                whereFields << name;
        // A detail row is its master's as read: one moved to another master elsewhere is refused.
        if (HasMasterLink())
            for (const QString &name : LinkFields(*this, m_detailFields, m_dataFieldCount))
                if (!whereFields.contains(name, Qt::CaseInsensitive)) whereFields << name;
    }
    const bool firebird = m_database->GetEngine() == Engine::Firebird;
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(QuotedName(UpdateTableName()), assignments.join(QStringLiteral(", ")),
                           RowCondition(whereFields, m_oldValues, params));
    // Triggers may have set columns: the row is read back as the database now holds it.
    if (firebird) sql += QStringLiteral(" RETURNING ") + ReturningAll();
    QVector<QVariant> returned;
    if (ExecuteOneRowWrite(sql, params, &returned) == 0) {
        QVariantList keyParams;
        const QString found = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                  .arg(QuotedName(UpdateTableName()),
                                       RowCondition(KeyFieldsForUpdate(), m_oldValues, keyParams));
        const bool exists = m_database->SelectValue(found, keyParams).toInt() > 0;
        throw Error(exists && m_updateMode == UpdateMode::WhereChanged ? ChangedByOther : DeletedByOther);
    }
    if (!firebird) {
        try {
            KeyReader reader;
            if (const auto fresh = ReadByKey(KeyOf(m_editBuffer), ReaderFor(reader))) {
                returned = *fresh;
                m_readBackAt = m_database->ChangeCount();
            }
        } catch (const Error &error) {
            // A result with columns of its own cannot be read back from the table: the row
            // shows what was posted, and the update itself stands.
            qWarning("Rilettura della riga aggiornata non riuscita: %s", qPrintable(error.Message()));
        }
    }
    for (int i = 0; i < m_dataFieldCount && i < returned.size(); ++i)
        m_editBuffer[i] = returned.at(i);
}

void Dataset::WriteDelete()
{
    QVariantList params;
    QStringList keys = KeyFieldsForUpdate();
    if (m_updateMode == UpdateMode::WhereChanged && !m_keyless && HasMasterLink())
        for (const QString &name : LinkFields(*this, m_detailFields, m_dataFieldCount))
            if (!keys.contains(name, Qt::CaseInsensitive)) keys << name;
    QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(QuotedName(UpdateTableName()), RowCondition(keys, m_rows.Values(m_current), params));
    // RETURNING makes Firebird refuse a delete of several rows (see ExecuteOneRowWrite).
    if (m_database->GetEngine() == Engine::Firebird && m_keyless)
        sql += QStringLiteral(" RETURNING ") + QuotedName(keys.constFirst());
    if (ExecuteOneRowWrite(sql, params, nullptr) == 0) throw Error(DeletedByOther);
}

// Re-reading posted rows

namespace {

// The rows of a table keyed by one integer column whose keys are `wanted`, read by `sql` (its
// condition "key IN" with KeysPerRead parameters) in chunks, each chunk one statement: a long run
// of posts is read again at the transaction's end without a statement a row. Every chunk has the
// same number of keys, the last one repeated, so that one kept statement serves them all. Every
// key wanted is in the result, with no values when its row is gone.
constexpr int KeysPerRead = 64;
using RowsByKey = QHash<qint64, QVector<QVariant>>;

RowsByKey ReadRowsByKeys(Database &database, const QString &sql, const QList<qint64> &wanted, int keyIndex,
                         const std::function<void(const QSqlQuery &, QVector<QVariant> &)> &readColumns)
{
    RowsByKey rows;
    rows.reserve(wanted.size());
    for (const qint64 key : wanted)
        rows.insert(key, {});
    for (qsizetype first = 0; first < wanted.size(); first += KeysPerRead) {
        QVariantList params;
        params.reserve(KeysPerRead);
        for (qsizetype k = first; k < first + KeysPerRead; ++k)
            params << wanted.at(std::min(k, wanted.size() - 1));
        bool inTransaction = false;
        QSqlQuery query = database.Browse(sql, params, inTransaction);
        while (Avanti(query)) {
            QVector<QVariant> values;
            readColumns(query, values);
            rows.insert(values.at(keyIndex).toLongLong(), values);
        }
        if (query.lastError().isValid()) throw ServerError(query.lastError());
        query.finish();
    }
    return rows;
}

} // namespace

Dataset::KeyReader &Dataset::ReaderFor(KeyReader &local)
{
    return m_database->GetEngine() == Engine::SQLite ? m_storeReader : local;
}

std::optional<QVector<QVariant>> Dataset::ReadByKey(const QVariantList &key, KeyReader &reader)
{
    const QStringList keys = KeyFieldsForUpdate();
    if (key.isEmpty() || key.size() != keys.size()) return std::nullopt;
    QVector<QVariant> keyValues(m_dataFieldCount);
    for (int i = 0; i < keys.size(); ++i)
        keyValues[FieldByName(keys.at(i)).m_index] = key.at(i);
    QStringList columns;
    for (int i = 0; i < m_dataFieldCount; ++i)
        columns << QuotedName(m_fields[i]->m_name);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(columns.join(QStringLiteral(", ")), QuotedName(UpdateTableName()),
                                 RowCondition(keys, keyValues, params));
    if (reader.sql != sql) {
        reader.query.reset();
        reader.store.reset();
    }
    if (m_database->GetEngine() == Engine::SQLite) {
        // The store's own handle, when it can run the read: see StoreStatement.
        m_database->Open();
        if (!reader.store && !reader.query) {
            reader.store = StoreStatement::Prepare(m_database->Connection(), sql);
            reader.sql = sql;
        }
        if (reader.store && reader.store->Bind(params)) {
            StoreStatement &store = *reader.store;
            if (const std::optional<bool> found = store.Step()) {
                if (!*found) return std::nullopt;
                QVector<QVariant> values(int(m_fields.size()));
                for (int i = 0; i < m_dataFieldCount; ++i)
                    values[i] = detail::FromSQLite(store.Value(i), m_fields[i]->m_type);
                store.Reset();
                return values;
            }
            // A failed read runs again through QtSql, which reports it in its own terms.
        }
    }
    // Rows of one table are read by the same statement: it is prepared once for all of them. On
    // Firebird the connection keeps it, so that the next editing of the table runs it too.
    std::optional<QSqlQuery> kept;
    if (m_database->GetEngine() == Engine::Firebird) {
        bool inTransaction = false;
        kept.emplace(m_database->Browse(sql, params, inTransaction));
    } else {
        if (!reader.query || reader.sql != sql) {
            bool inTransaction = false;
            reader.query = std::make_unique<QSqlQuery>(m_database->PrepareBrowse(sql, inTransaction));
            reader.sql = sql;
        }
        for (int i = 0; i < params.size(); ++i)
            reader.query->bindValue(i, params.at(i));
        if (!reader.query->exec()) throw ServerError(reader.query->lastError());
    }
    QSqlQuery &query = kept ? *kept : *reader.query;
    if (!query.next()) {
        if (query.lastError().isValid()) throw ServerError(query.lastError());
        query.finish();
        return std::nullopt;
    }
    QVector<QVariant> values;
    ReadColumns(query, values);
    query.finish();
    return values;
}

bool Dataset::Accepted(QVector<QVariant> &values)
{
    if (!m_filtered || !Filter) return true;
    m_tempValues = &values;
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

// The row holding the key, looked for first where it was last seen: rows written in one
// transaction mostly stay where they were posted, so a long run of posts is not searched anew
// from the first row for each one.
int Dataset::RowOfKey(const QVariantList &key, int hint) const
{
    QVector<int> indexes;
    for (const QString &name : m_keyFields)
        indexes << FieldByName(name).m_index;
    const auto holds = [&](int row) {
        for (int i = 0; i < indexes.size(); ++i)
            if (!SameValue(m_rows.Value(row, indexes.at(i)), key.at(i))) return false;
        return true;
    };
    if (hint >= 0 && hint < int(m_rows.size()) && holds(hint)) return hint;
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (holds(row)) return row;
    return -1;
}

void Dataset::RememberPosted(const QVariantList &key, int row, qint64 readBackAt)
{
    if (!m_database->InTransaction() || key.isEmpty()) return;
    const QString text = KeyText(key);
    const auto found = m_postedIndex.constFind(text);
    if (found == m_postedIndex.constEnd()) {
        m_postedIndex.insert(text, int(m_posted.size()));
        m_posted.push_back({key, row, readBackAt});
    } else {
        m_posted[found.value()].readBackAt = readBackAt;
    }
}

void Dataset::RereadPosted()
{
    if (m_posted.empty()) return;
    if (!Active()) {
        m_posted.clear();
        m_postedIndex.clear();
        return;
    }
    // A row still in edit keeps its buffer; its rows are read when the next transaction ends.
    if (m_state != DataSetState::Browse) return;
    const std::vector<PostedRow> posted = std::move(m_posted);
    m_posted.clear();
    m_postedIndex.clear();
    const QVariantList currentKey = m_current >= 0 ? KeyOf(m_rows.Values(m_current)) : QVariantList();
    const int currentRow = m_current;
    // A row read back after its update holds what the table holds when the connection has
    // changed no row since and the transaction committed: it is taken as read again.
    const bool readBack = m_database->LastTransactionCommitted() &&
                          std::any_of(posted.begin(), posted.end(),
                                      [](const PostedRow &entry) { return entry.readBackAt >= 0; });
    try {
        const qint64 changes = readBack ? m_database->ChangeCount() : -1;
        KeyReader local;
        KeyReader &reader = ReaderFor(local);
        // A row read back since the connection's last change is not read again. The others
        // are read together on Firebird where the table is keyed by one integer column, one by
        // one otherwise.
        const auto readBackStands = [&](const PostedRow &entry, int row) {
            return row >= 0 && entry.readBackAt >= 0 && entry.readBackAt == changes;
        };
        std::optional<RowsByKey> read;
        const QStringList keyFields = KeyFieldsForUpdate();
        if (m_database->GetEngine() == Engine::Firebird && !m_keyless && keyFields.size() == 1 &&
            IsIntegerType(FieldByName(keyFields.constFirst()).m_type)) {
            QList<qint64> wanted;
            bool numbers = true;
            for (const PostedRow &entry : posted) {
                if (readBackStands(entry, RowOfKey(entry.key, entry.row))) continue;
                bool number = false;
                wanted << (entry.key.size() == 1 ? entry.key.constFirst().toLongLong(&number) : 0);
                numbers = numbers && number;
            }
            if (numbers && wanted.size() > 1) {
                const Field &keyField = FieldByName(keyFields.constFirst());
                QStringList columns;
                for (int i = 0; i < m_dataFieldCount; ++i)
                    columns << QuotedName(m_fields[i]->m_name);
                const QString sql =
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                        .arg(columns.join(QStringLiteral(", ")), QuotedName(UpdateTableName()),
                             QuotedName(keyField.m_name),
                             QStringList(KeysPerRead, QStringLiteral("?")).join(QStringLiteral(", ")));
                read = ReadRowsByKeys(*m_database, sql, wanted, keyField.m_index,
                                      [this](const QSqlQuery &query, QVector<QVariant> &values) {
                                          ReadColumns(query, values);
                                      });
            }
        }
        const auto readAgain = [&](const QVariantList &key) -> std::optional<QVector<QVariant>> {
            const auto found =
                read ? read->constFind(key.constFirst().toLongLong()) : RowsByKey::const_iterator();
            if (!read || found == read->constEnd()) return ReadByKey(key, reader);
            if (found->isEmpty()) return std::nullopt;
            return *found;
        };
        for (const PostedRow &entry : posted) {
            const int row = RowOfKey(entry.key, entry.row);
            const std::optional<QVector<QVariant>> fresh =
                readBackStands(entry, row) ? std::optional<QVector<QVariant>>(m_rows.Values(row))
                                           : readAgain(entry.key);
            QVector<QVariant> values = fresh ? *fresh : QVector<QVariant>();
            if (fresh) ComputeCalcFields(values);
            if (fresh && Accepted(values)) {
                if (row >= 0) {
                    m_rows.Set(row, values);
                    if (!Quiet()) Q_EMIT RowChanged(row);
                } else {
                    InsertRow(std::clamp(entry.row, 0, int(m_rows.size())), values);
                }
            } else if (row >= 0) {
                RemoveRow(row);
            }
        }
    } catch (const Error &error) {
        // A result with columns the table lacks is read again as a whole.
        qWarning("Rilettura delle righe registrate non riuscita: %s", qPrintable(error.Message()));
        m_current = std::min(m_current, int(m_rows.size()) - 1);
        try {
            Refresh();
        } catch (const Error &again) {
            qWarning("Rilettura dell'archivio non riuscita: %s", qPrintable(again.Message()));
        }
        return;
    }
    int row = currentKey.isEmpty() ? -1 : RowOfKey(currentKey, currentRow);
    if (row < 0) row = std::min(std::max(currentRow, 0), int(m_rows.size()) - 1);
    m_current = -1; // rows may have moved under the old position: tell the controls anew
    MoveTo(row, m_rows.empty(), m_rows.empty() || row == 0);
}

} // namespace db
