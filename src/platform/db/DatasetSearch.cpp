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

namespace {

// A number held in a variant, read without the general conversion for the types rows hold.
double NumberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Short:
        return *static_cast<const short *>(value.constData());
    case QMetaType::Double:
        return *static_cast<const double *>(value.constData());
    default:
        return value.toDouble();
    }
}

// Whether a text searched for is longer than its field: no row can hold it, so nothing is found,
// as for any other value that no row has (the server would refuse to compare it).
bool LongerThanItsField(const QList<const Field *> &fields, const QVariantList &values)
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = *fields[i];
        const QVariant &value = values.value(i);
        if (IsTextType(field.DataType()) && field.Size() > 0 && value.typeId() == QMetaType::QString &&
            value.toString().size() > field.Size())
            return true;
    }
    return false;
}

} // namespace

int Dataset::FindRow(const QStringList &fields, const QVariantList &values, LocateOptions options, int from,
                     bool fetch)
{
    QList<const Field *> keyFields;
    keyFields.reserve(fields.size());
    for (const QString &name : fields)
        keyFields << &FieldByName(name);
    return FindRow(keyFields, values, options, from, fetch);
}

int Dataset::FindRow(const QList<const Field *> &keyFields, const QVariantList &values, LocateOptions options,
                     int from, bool fetch)
{
    QVariantList wanted;
    wanted.reserve(keyFields.size());
    for (int i = 0; i < keyFields.size(); ++i) {
        const Field &field = *keyFields[i];
        QVariant value = values.value(i);
        if (!(options.partialKey && IsTextType(field.m_type))) value = field.Converted(value);
        wanted << value;
    }
    // The rows read searched for their key: through the index of the rows by key (no row is
    // being edited, whose values would be in the edit buffer).
    if ((!fetch || !m_cursorOpen) && m_state == DataSetState::Browse && !options.partialKey &&
        !options.caseInsensitive) {
        QVector<QVariant> key;
        if (IdentityKeyOf(keyFields, wanted, key)) return m_rows.FindKey(key, from);
    }
    // The rows read searched for a number: in place (no row is being edited).
    if (!fetch && keyFields.size() == 1 && keyFields.constFirst()->IsNumeric() &&
        !wanted.constFirst().isNull() && m_state == DataSetState::Browse)
        return m_rows.FindNumber(keyFields.constFirst()->m_index, NumberOf(wanted.constFirst()), from);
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
                if (NumberOf(have) != NumberOf(want)) return false;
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
    SearchFields &cached = FieldList(keyFields);
    const bool onServer = SearchesOnServer(cached, options);
    const SearchFields search = cached; // a copy: reading rows may forget the plans
    if (LongerThanItsField(search.fields, values)) return false;
    int row;
    if (onServer) {
        row = FindRow(search.fields, values, options, 0, false);
        if (row < 0) {
            const std::shared_ptr<QSqlQuery> found = FindOnServer(keyFields, search, values, options);
            if (found) row = BringInFound(*found, SearchesIdentity(search.names, options));
        }
    } else {
        row = FindRow(search.fields, values, options, 0, true);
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
    if (LongerThanItsField(FieldList(keyFields).fields, values)) return QVariant();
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
    // A row read: only the columns asked for, not the whole row (a look-up per row of a grid).
    const auto resultOfRow = [&](int row) -> QVariant {
        if (resultIndexes.size() == 1) return m_rows.Value(row, resultIndexes.first());
        QVariantList list;
        for (int index : resultIndexes)
            list << m_rows.Value(row, index);
        return list;
    };

    if (SearchesOnServer(fields, {})) {
        const int row = FindRow(fields, values, {}, 0, false);
        if (row >= 0) return resultOfRow(row);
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
    return resultOfRow(row);
}

// The table's primary key, when every field of it is a data field of the dataset: a row found
// on the server is told apart from the rows read by it.
QStringList Dataset::IdentityFields()
{
    if (m_identityKnown) return m_identityFields;
    m_identityKnown = true;
    m_identityFields.clear();
    m_identityIndexes.clear();
    QString table = UpdateTableName();
    if (table.isEmpty()) table = GuessedTable();
    if (table.isEmpty() || !m_database) return {};
    const QStringList key = m_database->PrimaryKey(table);
    QList<int> indexes;
    for (const QString &name : key) {
        const Field *field = FindField(name);
        if (!field || field->m_kind != FieldKind::Data) return {};
        indexes << field->m_index;
    }
    m_identityFields = key;
    m_identityIndexes = indexes;
    return m_identityFields;
}

const QList<int> &Dataset::OrderIndexes()
{
    if (!m_orderKnown) {
        m_orderIndexes.clear();
        for (const QString &name : OrderFields())
            if (const Field *field = FindField(name)) m_orderIndexes << field->m_index;
        m_orderKnown = true;
    }
    return m_orderIndexes;
}

Dataset::SearchFields &Dataset::FieldList(const QString &fields)
{
    auto found = m_fieldLists.find(fields);
    if (found == m_fieldLists.end()) {
        SearchFields search;
        search.names = SplitFields(fields);
        for (const QString &name : std::as_const(search.names))
            search.fields << &FieldByName(name);
        found = m_fieldLists.insert(fields, search);
    }
    return *found;
}

Dataset::SearchFields &Dataset::UpdateKeySearch()
{
    if (m_updateKeyList.isEmpty()) m_updateKeyList = KeyFieldsForUpdate().join(QLatin1Char(';'));
    return FieldList(m_updateKeyList);
}

// Whether a row found on the server is one of the rows read (by its key).
bool Dataset::IsRead(const QVector<QVariant> &values)
{
    IdentityFields();
    // Without a key every row read could be it.
    if (m_identityIndexes.isEmpty()) return !m_rows.empty();
    m_rows.IndexBy(m_identityIndexes);
    return m_rows.FindKey(IdentityOf(values)) >= 0;
}

// The values searched for, in the order of the table's key, when the fields searched are the
// key's; the rows are then indexed by it.
bool Dataset::IdentityKeyOf(const QList<const Field *> &fields, const QVariantList &values,
                            QVector<QVariant> &key)
{
    IdentityFields();
    if (m_identityIndexes.isEmpty() || fields.size() != m_identityIndexes.size()) return false;
    key.fill(QVariant(), fields.size());
    QList<bool> given(fields.size(), false);
    for (int i = 0; i < fields.size(); ++i) {
        const int at = m_identityIndexes.indexOf(fields.at(i)->m_index);
        if (at < 0 || given[at]) return false;
        given[at] = true;
        key[at] = values.at(i);
    }
    m_rows.IndexBy(m_identityIndexes);
    return true;
}

// Whether an exact search on these fields is a search on the rows' identity: a row the rows
// read do not hold under those values is then not among them at all.
bool Dataset::SearchesIdentity(const QStringList &fields, LocateOptions options)
{
    if (options.partialKey || options.caseInsensitive) return false;
    const QStringList identity = IdentityFields();
    if (identity.size() != fields.size()) return false;
    for (const QString &name : fields)
        if (!identity.contains(name, Qt::CaseInsensitive)) return false;
    return true;
}

QVector<QVariant> Dataset::IdentityOf(const QVector<QVariant> &values)
{
    IdentityFields();
    QVector<QVariant> key;
    key.reserve(m_identityIndexes.size());
    for (int index : std::as_const(m_identityIndexes))
        key << values.value(index);
    return key;
}

QVector<QVariant> Dataset::IdentityOfRow(int row)
{
    IdentityFields();
    QVector<QVariant> key;
    key.reserve(m_identityIndexes.size());
    for (int index : std::as_const(m_identityIndexes))
        key << m_rows.Value(row, index);
    return key;
}

// Whether a search on these fields goes to the server: rows are still unread, the rows are
// not filtered on the client, the table is known with its key, and the fields are the leading
// fields of one of its indexes (in any order). Case-insensitive searches stay on the client,
// where no index helps either.
bool Dataset::SearchesOnServer(const QStringList &fields, LocateOptions options)
{
    if (!m_cursorOpen || options.caseInsensitive || (m_filtered && Filter) || fields.isEmpty()) return false;
    if (m_state == DataSetState::Insert) return false;
    const QString plan = fields.join(QLatin1Char(';'));
    const auto known = m_serverSearchable.constFind(plan);
    if (known != m_serverSearchable.constEnd()) return *known;
    const bool searchable = IndexLeads(fields);
    m_serverSearchable.insert(plan, searchable);
    return searchable;
}

bool Dataset::SearchesOnServer(SearchFields &search, LocateOptions options)
{
    if (!m_cursorOpen || options.caseInsensitive || (m_filtered && Filter) || search.names.isEmpty())
        return false;
    if (m_state == DataSetState::Insert) return false;
    if (search.indexLeads < 0) search.indexLeads = SearchesOnServer(search.names, options) ? 1 : 0;
    return search.indexLeads == 1;
}

// Whether the table's key is known and the fields lead one of its indexes (in any order).
bool Dataset::IndexLeads(const QStringList &fields)
{
    const QStringList identity = IdentityFields();
    if (identity.isEmpty()) return false;
    QString table = UpdateTableName();
    if (table.isEmpty()) table = GuessedTable();
    QSet<QString> wanted;
    for (const QString &name : fields) {
        const Field *field = FindField(name);
        if (!field || field->m_kind != FieldKind::Data) return false;
        wanted.insert(name.toUpper());
    }
    // The primary key has an index of its own: a search on it needs no reading of the table's
    // indexes, which the first search of a table in a session would otherwise pay.
    QSet<QString> key;
    for (const QString &name : identity)
        key.insert(name.toUpper());
    if (key == wanted) return true;
    for (const QStringList &index : m_database->Indexes(table)) {
        if (index.size() < wanted.size()) continue;
        QSet<QString> leading;
        for (int i = 0; i < wanted.size(); ++i)
            leading.insert(index.at(i).toUpper());
        if (leading == wanted) return true;
    }
    return false;
}

void Dataset::ForgetSearchPlans()
{
    m_orderKnown = false;
    m_fieldLists.clear();
    m_updateKeyList.clear();
    m_searchByPlan.clear();
    m_serverSearchable.clear();
    m_searchConditions.clear();
    m_searchSql.clear();
}

QString Dataset::SearchSql(const QString &conditions, bool, QVariantList &params) const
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
    QList<const Field *> searched;
    searched.reserve(fields.size());
    for (const QString &name : fields)
        searched << &FieldByName(name);
    return FindOnServer(fields, searched, values, options);
}

std::shared_ptr<QSqlQuery> Dataset::FindOnServer(const QStringList &fields,
                                                 const QList<const Field *> &searched,
                                                 const QVariantList &values, LocateOptions options)
{
    const bool firebird = m_database->GetEngine() == Engine::Firebird;
    QVariantList conditionValues;
    // The conditions depend on the fields, the options and which values are null.
    QString plan = fields.join(QLatin1Char(';')) + (options.partialKey ? QLatin1Char('P') : QLatin1Char('E'));
    QVector<bool> partial(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = *searched[i];
        partial[i] = options.partialKey && IsTextType(field.m_type);
        const QVariant value =
            partial[i] ? QVariant(values.value(i).toString()) : field.Converted(values.value(i));
        if (value.isNull()) {
            plan += QLatin1Char('0');
        } else {
            conditionValues << value;
            if (partial[i] && !firebird)
                conditionValues << QVariant(value.toString() + QString(QChar(0xDBFF)) + QChar(0xDFFF));
            plan += QLatin1Char('1');
        }
    }
    // The statement of this plan, prepared on the browsing connection, runs as it is.
    const bool reusable = !HasMasterLink() && !m_database->InTransaction();
    if (reusable) {
        const auto prepared = m_searchByPlan.constFind(plan);
        if (prepared != m_searchByPlan.constEnd())
            return ExecSearch(*prepared, SelectParams() + conditionValues);
    }
    auto conditions = m_searchConditions.constFind(plan);
    if (conditions == m_searchConditions.constEnd()) {
        QStringList terms;
        for (int i = 0; i < fields.size(); ++i) {
            const QString column = QuotedName(searched[i]->m_name);
            if (plan.at(plan.size() - fields.size() + i) == QLatin1Char('0'))
                terms << column + QStringLiteral(" IS NULL");
            else if (partial[i] && firebird)
                terms << column + QStringLiteral(" STARTING WITH ?");
            else if (partial[i])
                terms << QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
            else
                terms << column + QStringLiteral(" = ?");
        }
        conditions = m_searchConditions.insert(plan, terms.join(QStringLiteral(" AND ")));
    }
    return RunSearch(*conditions, conditionValues, reusable ? plan : QString(),
                     SearchesIdentity(fields, options));
}

// A search with every value given, exactly, repeats one prepared statement: it is kept with the
// fields searched, so that neither its plan nor its statement is looked up again.
std::shared_ptr<QSqlQuery> Dataset::FindOnServer(const QString &list, const SearchFields &search,
                                                 const QVariantList &values, LocateOptions options)
{
    const bool reusable = !options.partialKey && !HasMasterLink() && !m_database->InTransaction();
    if (reusable) {
        if (const std::shared_ptr<QSqlQuery> prepared = search.exact.lock()) {
            QVariantList params = SelectParams();
            bool given = true;
            for (int i = 0; given && i < search.fields.size(); ++i) {
                params << search.fields[i]->Converted(values.value(i));
                given = !params.constLast().isNull();
            }
            if (given) return ExecSearch(prepared, params);
        }
    }
    std::shared_ptr<QSqlQuery> found = FindOnServer(search.names, search.fields, values, options);
    if (reusable && search.exact.expired()) {
        const QString plan = search.names.join(QLatin1Char(';')) + QLatin1Char('E') +
                             QString(search.names.size(), QLatin1Char('1'));
        const auto prepared = m_searchByPlan.constFind(plan);
        const auto cached = m_fieldLists.find(list);
        if (prepared != m_searchByPlan.constEnd() && cached != m_fieldLists.end()) cached->exact = *prepared;
    }
    return found;
}

// Runs the dataset's SELECT narrowed by the conditions, first row only; returns the query on
// the row found, or null.
std::shared_ptr<QSqlQuery> Dataset::RunSearch(const QString &conditions, const QVariantList &conditionValues,
                                              const QString &plan, bool unique)
{
    QVariantList params;
    QString sql;
    // A detail's SELECT changes with its master's values: it is built each time.
    const auto planned = HasMasterLink() ? m_searchSql.constEnd() : m_searchSql.constFind(conditions);
    if (planned != m_searchSql.constEnd()) {
        sql = *planned;
        params = SelectParams();
    } else {
        sql = SearchSql(conditions, unique, params);
        if (!HasMasterLink()) m_searchSql.insert(conditions, sql);
    }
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
    if (!plan.isEmpty() && !inTransaction) m_searchByPlan.insert(plan, query);
    return ExecSearch(query, params);
}

// Runs a prepared search with its values; returns it standing on the row found, or null.
std::shared_ptr<QSqlQuery> Dataset::ExecSearch(const std::shared_ptr<QSqlQuery> &query,
                                               const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, params.at(i));
    const bool found = query->exec() && query->next();
    if (!found && query->lastError().isValid()) {
        const Error error = ServerError(query->lastError());
        query->finish();
        // A value longer than its column (of a field whose length the dataset does not know),
        // refused as the search runs or fetches, can be no row's: nothing is found.
        if (error.Fault() == ServerFault::TooLong) return nullptr;
        throw error;
    }
    if (!found) {
        query->finish();
        return nullptr;
    }
    return query;
}

// The first row after the given one in the dataset's order (its order fields, then its key to
// tell equal ones apart), found on the server; null when no row follows, or when the search
// cannot be made (searched false: the order is not known, or a value of it is null).
std::shared_ptr<QSqlQuery> Dataset::FindAfterOnServer(const QVector<QVariant> &row, bool &searched)
{
    searched = false;
    if (row.isEmpty()) return nullptr;
    QStringList fields;
    for (const QString &name : OrderFields())
        if (!fields.contains(name, Qt::CaseInsensitive)) fields << name;
    if (fields.isEmpty()) return nullptr;
    for (const QString &name : IdentityFields())
        if (!fields.contains(name, Qt::CaseInsensitive)) fields << name;
    QStringList columns;
    QVariantList values;
    for (const QString &name : fields) {
        const Field *field = FindField(name);
        if (!field || field->m_kind != FieldKind::Data || row.value(field->m_index).isNull()) return nullptr;
        columns << QuotedName(field->m_name);
        values << row.at(field->m_index);
    }
    // (a > ?) OR (a = ? AND b > ?) OR ..., led by a >= ? so that the index on a is used.
    QStringList alternatives;
    QVariantList params{values.constFirst()};
    for (int i = 0; i < columns.size(); ++i) {
        QStringList terms;
        for (int j = 0; j < i; ++j) {
            terms << columns.at(j) + QStringLiteral(" = ?");
            params << values.at(j);
        }
        terms << columns.at(i) + QStringLiteral(" > ?");
        params << values.at(i);
        alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    const QString conditions = QStringLiteral("%1 >= ? AND (%2)")
                                   .arg(columns.constFirst(), alternatives.join(QStringLiteral(" OR ")));
    searched = true;
    return RunSearch(conditions, params);
}

// A refresh that needs no cursor yet: the row with the bookmark's key (or, when another
// workstation deleted it, the row that now follows it) is found on the server and waits alone,
// and the cursor opens from the first row when rows are wanted. False, with the rows left as
// they were, when that cannot be done.
bool Dataset::RefreshOnServer(const Bookmark &bookmark, const QVector<QVariant> &was)
{
    SearchFields &keys = UpdateKeySearch();
    if (bookmark.key.isEmpty() || bookmark.key.size() != keys.names.size()) return false;
    const bool cursorOpen = m_cursorOpen;
    m_cursorOpen = true; // the rows to come are unread
    const bool searchable = SearchesOnServer(keys, {});
    m_cursorOpen = cursorOpen;
    if (!searchable) return false;
    const SearchFields search = keys; // a copy: the plans may be forgotten below
    std::shared_ptr<QSqlQuery> found = FindOnServer(m_updateKeyList, search, bookmark.key, {});
    bool searched = true;
    if (!found) found = FindAfterOnServer(was, searched);
    if (!found) return false;

    m_rows.Clear();
    m_postedKeys.clear();
    m_heldRows.Clear();
    ForgetWaitingRows();
    detail::LetGo(m_cursor);
    m_cursorOpen = true;
    m_cursorDelivered = 0;
    m_current = -1;
    m_current = BringInFound(*found, true);
    m_eof = m_bof = false;
    return true;
}

// Where a refresh puts the dataset back: on the row with the bookmark's key, found on the server
// when rows remain unread, or, when another workstation deleted it, on the row that now follows
// it (or on the last row, when it was the last). -1 when neither can be told without reading the
// rows up to it.
int Dataset::FindPlace(const Bookmark &bookmark, const QVector<QVariant> &was)
{
    const QStringList keys = KeyFieldsForUpdate();
    if (bookmark.key.isEmpty() || bookmark.key.size() != keys.size()) return -1;
    if (!SearchesOnServer(keys, {})) return FindRow(keys, bookmark.key, {}, 0);
    int row = FindRow(keys, bookmark.key, {}, 0, false);
    if (row >= 0) return row;
    if (const std::shared_ptr<QSqlQuery> found = FindOnServer(keys, bookmark.key, {})) {
        row = BringInFound(*found, SearchesIdentity(keys, {}));
        if (row >= 0) return row;
    }
    bool searched = false;
    if (const std::shared_ptr<QSqlQuery> next = FindAfterOnServer(was, searched)) return BringInFound(*next);
    if (!searched) return -1;
    // It was the last row: the new last one takes its place.
    FetchAll();
    return int(m_rows.size()) - 1;
}

// Brings the row the query stands on into the rows, waiting after those the cursor has read,
// among the other waiting rows in the order the cursor will reach them; returns its position,
// or -1 when the row is among the rows read already (changed here, so it no longer matches).
int Dataset::BringInFound(QSqlQuery &found, bool knownUnread)
{
    const QVector<QVariant> row = RowValuesOf(found);
    found.finish();
    if (!knownUnread && IsRead(row)) return -1;

    int position = int(m_rows.size());
    if (m_waitingAt < 0) {
        m_waitingAt = position;
    } else if (const QList<int> &orderIndexes = OrderIndexes(); !orderIndexes.isEmpty()) {
        const auto before = [&](int waiting) {
            for (int index : orderIndexes) {
                const QPartialOrdering c = QVariant::compare(row.at(index), m_rows.Value(waiting, index));
                if (c == QPartialOrdering::Less) return true;
                if (c == QPartialOrdering::Greater) return false;
            }
            return false;
        };
        // The waiting rows are in order already: the new one goes after those not after it.
        int low = m_waitingAt;
        int high = int(m_rows.size());
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (before(middle))
                high = middle;
            else
                low = middle + 1;
        }
        position = low;
    }
    m_waitingKeys.Insert(IdentityOf(row));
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
    const QVector<QVariant> identity = IdentityOf(row);
    if (!m_waitingKeys.Remove(identity)) return false;
    m_rows.IndexBy(m_identityIndexes);
    const int i = m_rows.FindKey(identity, m_waitingAt);
    if (i > m_waitingAt) {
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
    ++m_waitingAt;
    if (m_waitingKeys.IsEmpty()) m_waitingAt = -1;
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
    m_waitingKeys.Clear();
}

} // namespace db
