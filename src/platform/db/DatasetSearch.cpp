#include "platform/db/Dataset.h"

#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace db {

using namespace detail;

// Search
//
// Rows already read are searched where they are. When rows remain unread, a search on the
// leading fields of one of the table's indexes goes to the server instead of reading the rows
// in between: the row found is brought in and waits after the rows read so far (see
// m_waitingAt), so that Locate costs about as much as the one SELECT that finds it.

int Dataset::FindRow(const QStringList &fields, const QVariantList &values, LocateOptions options, int from,
                     bool fetch)
{
    QList<const Field *> keyFields;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = FieldByName(fields[i]);
        keyFields << &field;
        QVariant value = values.value(i);
        if (!(options.partialKey && IsTextType(field.m_type))) value = field.Converted(value);
        wanted << value;
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](int row) {
        const bool editing = row == m_current && m_state != DataSetState::Browse;
        for (int i = 0; i < keyFields.size(); ++i) {
            const Field &field = *keyFields[i];
            const QVariant have = editing ? m_editBuffer.at(field.m_index) : m_rows.Value(row, field.m_index);
            const QVariant &want = wanted.at(i);
            if (want.isNull() || have.isNull()) {
                if (want.isNull() != have.isNull()) return false;
                continue;
            }
            if (IsTextType(field.m_type)) {
                const QString h = have.toString();
                const QString w = want.toString();
                if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0) return false;
            } else if (field.IsNumeric()) {
                if (have.toDouble() != want.toDouble()) return false;
            } else if (have != want) {
                return false;
            }
        }
        return true;
    };
    for (int row = from;; ++row) {
        if (fetch) FetchUntil(row);
        if (row >= int(m_rows.size())) return -1;
        if (matches(row)) return row;
    }
}

bool Dataset::Locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const QStringList fields = SplitFields(keyFields);
    int row;
    if (SearchesOnServer(fields, options)) {
        row = FindRow(fields, values, options, 0, false);
        if (row < 0) {
            const std::shared_ptr<QSqlQuery> found = FindOnServer(fields, values, options);
            if (found) row = BringInFound(*found);
        }
    } else {
        row = FindRow(fields, values, options, 0);
    }
    if (row < 0) return false;
    if (row != m_current) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(row, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        m_eof = m_bof = false;
    }
    return true;
}

QVariant Dataset::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    if (!Active()) return QVariant();
    const QStringList fields = SplitFields(keyFields);
    const QStringList results = SplitFields(resultFields);
    QList<int> resultIndexes;
    for (const QString &name : results)
        resultIndexes << FieldByName(name).m_index;
    const auto resultOf = [&](const QVector<QVariant> &rowValues) -> QVariant {
        if (resultIndexes.size() == 1) return rowValues.at(resultIndexes.first());
        QVariantList list;
        for (int index : resultIndexes)
            list << rowValues.at(index);
        return list;
    };

    if (SearchesOnServer(fields, {})) {
        const int row = FindRow(fields, values, {}, 0, false);
        if (row >= 0) return resultOf(m_rows.Values(row));
        const std::shared_ptr<QSqlQuery> found = FindOnServer(fields, values, {});
        if (!found) return QVariant();
        // The row is read but not kept: Lookup does not move, and the cursor will bring it.
        const QVector<QVariant> foundValues = RowValuesOf(*found);
        found->finish();
        if (IsRead(foundValues)) return QVariant(); // changed here since it was read
        return resultOf(foundValues);
    }
    const int row = FindRow(fields, values, {}, 0);
    if (row < 0) return QVariant();
    return resultOf(m_rows.Values(row));
}

// The table's primary key, when every field of it is a data field of the dataset: a row found
// on the server is told apart from the rows read by it.
QStringList Dataset::IdentityFields()
{
    if (m_identityKnown) return m_identityFields;
    m_identityKnown = true;
    m_identityFields.clear();
    QString table = UpdateTableName();
    if (table.isEmpty()) table = GuessedTable();
    if (table.isEmpty() || !m_database) return {};
    const QStringList key = m_database->PrimaryKey(table);
    for (const QString &name : key) {
        const Field *field = FindField(name);
        if (!field || field->m_kind != FieldKind::Data) return {};
    }
    m_identityFields = key;
    return m_identityFields;
}

// Whether a row found on the server is one of the rows read (by its key).
bool Dataset::IsRead(const QVector<QVariant> &values)
{
    QList<int> indexes;
    for (const QString &name : IdentityFields())
        indexes << FieldByName(name).m_index;
    for (int row = 0; row < m_rows.size(); ++row) {
        bool same = true;
        for (int index : indexes)
            same = same && SameValue(m_rows.Value(row, index), values.at(index));
        if (same) return true;
    }
    return false;
}

QString Dataset::IdentityText(const QVector<QVariant> &values)
{
    QVariantList key;
    for (const QString &name : IdentityFields())
        key << values.value(FieldByName(name).m_index);
    return KeyText(key);
}

// Whether a search on these fields goes to the server: rows are still unread, the rows are
// not filtered on the client, the table is known with its key, and the fields are the leading
// fields of one of its indexes (in any order). Case-insensitive searches stay on the client,
// where no index helps either.
bool Dataset::SearchesOnServer(const QStringList &fields, LocateOptions options)
{
    if (!m_cursorOpen || options.caseInsensitive || (m_filtered && Filter) || fields.isEmpty()) return false;
    if (m_state == DataSetState::Insert) return false;
    if (IdentityFields().isEmpty()) return false;
    QString table = UpdateTableName();
    if (table.isEmpty()) table = GuessedTable();
    QSet<QString> wanted;
    for (const QString &name : fields) {
        const Field *field = FindField(name);
        if (!field || field->m_kind != FieldKind::Data) return false;
        wanted.insert(name.toUpper());
    }
    for (const QStringList &index : m_database->Indexes(table)) {
        if (index.size() < wanted.size()) continue;
        QSet<QString> leading;
        for (int i = 0; i < wanted.size(); ++i)
            leading.insert(index.at(i).toUpper());
        if (leading == wanted) return true;
    }
    return false;
}

QString Dataset::SearchSql(const QString &conditions, QVariantList &params) const
{
    params << SelectParams();
    if (m_database->GetEngine() == Engine::Firebird)
        return QStringLiteral("SELECT FIRST 1 * FROM (%1) V2K_FOUND WHERE %2").arg(SelectSql(), conditions);
    return QStringLiteral("SELECT * FROM (%1) WHERE %2 LIMIT 1").arg(SelectSql(), conditions);
}

// Runs the search and returns the query on the row found, or null when there is none. A partial
// key matches text by its start: STARTING WITH on Firebird, a range of the prefix on SQLite
// (both use an index, and both compare exactly as the client does).
std::shared_ptr<QSqlQuery> Dataset::FindOnServer(const QStringList &fields, const QVariantList &values,
                                                 LocateOptions options)
{
    const bool firebird = m_database->GetEngine() == Engine::Firebird;
    QStringList conditions;
    QVariantList conditionValues;
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = FieldByName(fields[i]);
        const QString column = QuotedName(field.m_name);
        const bool partial = options.partialKey && IsTextType(field.m_type);
        const QVariant value =
            partial ? QVariant(values.value(i).toString()) : field.Converted(values.value(i));
        if (value.isNull()) {
            conditions << column + QStringLiteral(" IS NULL");
        } else if (partial && firebird) {
            conditions << column + QStringLiteral(" STARTING WITH ?");
            conditionValues << value;
        } else if (partial) {
            conditions << QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
            conditionValues << value << QVariant(value.toString() + QString(QChar(0xDBFF)) + QChar(0xDFFF));
        } else {
            conditions << column + QStringLiteral(" = ?");
            conditionValues << value;
        }
    }
    QVariantList params;
    const QString sql = SearchSql(conditions.join(QStringLiteral(" AND ")), params);
    params << conditionValues;

    bool inTransaction = false;
    std::shared_ptr<QSqlQuery> query;
    const auto cached = m_searchStatements.constFind(sql);
    if (cached != m_searchStatements.constEnd() && !m_database->InTransaction()) {
        query = *cached;
    } else {
        // Prepared on the connection the cursor reads from; kept while that is the browsing one.
        query = std::make_shared<QSqlQuery>(m_database->PrepareBrowse(sql, inTransaction));
        if (!inTransaction) m_searchStatements.insert(sql, query);
    }
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, params.at(i));
    if (!query->exec()) throw ServerError(query->lastError());
    if (!query->next()) {
        if (query->lastError().isValid()) throw ServerError(query->lastError());
        query->finish();
        return nullptr;
    }
    return query;
}

// Brings the row the query stands on into the rows, waiting after those the cursor has read,
// among the other waiting rows in the order the cursor will reach them; returns its position,
// or -1 when the row is among the rows read already (changed here, so it no longer matches).
int Dataset::BringInFound(QSqlQuery &found)
{
    const QVector<QVariant> row = RowValuesOf(found);
    found.finish();
    if (IsRead(row)) return -1;
    const QString identity = IdentityText(row);

    int position = int(m_rows.size());
    if (m_waitingAt < 0) {
        m_waitingAt = position;
    } else if (const QStringList order = OrderFields(); !order.isEmpty()) {
        QList<int> orderIndexes;
        for (const QString &name : order)
            if (const Field *field = FindField(name)) orderIndexes << field->m_index;
        const auto before = [&](const QVector<QVariant> &a, const QVector<QVariant> &b) {
            for (int index : orderIndexes) {
                const QPartialOrdering c = QVariant::compare(a.at(index), b.at(index));
                if (c == QPartialOrdering::Less) return true;
                if (c == QPartialOrdering::Greater) return false;
            }
            return false;
        };
        // The waiting rows are in order already: the new one goes after those not after it.
        position = m_waitingAt;
        while (position < m_rows.size() && !before(row, m_rows.Values(position)))
            ++position;
    }
    m_waitingKeys.insert(identity);
    if (!Quiet()) Q_EMIT RowsAboutToBeInserted(position, position);
    m_rows.Insert(position, row);
    if (!Quiet()) Q_EMIT RowsInserted(position, position);
    if (m_current >= position) {
        ++m_current;
        if (!Quiet()) Q_EMIT CurrentChanged(m_current, m_current - 1);
    }
    return position;
}

// The values of the row a search query stands on, as the cursor would have read them.
QVector<QVariant> Dataset::RowValuesOf(const QSqlQuery &query)
{
    QVector<QVariant> values;
    ReadColumns(query, values);
    ComputeCalcFields(values);
    return values;
}

// A row of the cursor while rows wait: it goes in front of them.
void Dataset::InsertBeforeWaiting(const QVector<QVariant> &row)
{
    const int position = m_waitingAt++;
    if (!Quiet()) Q_EMIT RowsAboutToBeInserted(position, position);
    m_rows.Insert(position, row);
    if (!Quiet()) Q_EMIT RowsInserted(position, position);
    if (m_current >= position) {
        ++m_current;
        if (!Quiet()) Q_EMIT CurrentChanged(m_current, m_current - 1);
    }
}

// The cursor reached a row that was found before: the waiting row (which may have been edited
// here since) takes its place among the rows read, and the cursor's copy is dropped.
bool Dataset::ReachWaitingRow(const QVector<QVariant> &row)
{
    const QString identity = IdentityText(row);
    if (!m_waitingKeys.remove(identity)) return false;
    for (int i = m_waitingAt; i < int(m_rows.size()); ++i) {
        if (IdentityText(m_rows.Values(i)) != identity) continue;
        if (i != m_waitingAt) {
            const bool wasCurrent = m_current == i;
            const int previous = m_current;
            if (!Quiet()) Q_EMIT RowAboutToBeRemoved(i);
            const QVector<QVariant> waiting = m_rows.Values(i);
            m_rows.Remove(i);
            if (!Quiet()) Q_EMIT RowRemoved(i);
            if (!Quiet()) Q_EMIT RowsAboutToBeInserted(m_waitingAt, m_waitingAt);
            m_rows.Insert(m_waitingAt, waiting);
            if (!Quiet()) Q_EMIT RowsInserted(m_waitingAt, m_waitingAt);
            if (wasCurrent)
                m_current = m_waitingAt;
            else if (m_current >= m_waitingAt && m_current < i)
                ++m_current;
            if (m_current != previous && !Quiet()) Q_EMIT CurrentChanged(m_current, previous);
        }
        break;
    }
    ++m_waitingAt;
    if (m_waitingKeys.isEmpty()) m_waitingAt = -1;
    return true;
}

// Stepping from a waiting row: its neighbours in the dataset's order are the rows the cursor
// reads before reaching it, so the cursor reads up to it first.
void Dataset::ReachCurrent()
{
    while (m_waitingAt >= 0 && m_current >= m_waitingAt && FetchRow()) {}
}

void Dataset::ForgetWaitingRows()
{
    m_waitingAt = -1;
    m_waitingKeys.clear();
}

} // namespace db
