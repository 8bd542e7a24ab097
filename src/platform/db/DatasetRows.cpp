#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

namespace db {

using namespace detail;

// Dataset: life cycle and fields

Dataset::Dataset(Database *database, QObject *parent) : QObject(parent), m_database(database)
{
    if (m_database) m_database->RegisterDataset(this);
}

Dataset::~Dataset()
{
    detail::LetGo(m_cursor);
    if (m_database) m_database->UnregisterDataset(this);
}

Database *Dataset::GetDatabase() const
{
    return m_database;
}

void Dataset::SetDatabase(Database *database)
{
    if (database == m_database) return;
    Close();
    if (m_database) m_database->UnregisterDataset(this);
    m_database = database;
    m_statements.clear();
    m_storeReader = {};
    ForgetSearchPlans();
    m_keyFields.clear();
    m_insertPlans.clear();
    m_changedOnInsert.clear();
    if (m_database) m_database->RegisterDataset(this);
}

Field &Dataset::AddField(const QString &name, FieldType type, int size)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Data));
    return *m_declared.back();
}

Field &Dataset::AddCalcField(const QString &name, FieldType type, int size)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Calculated));
    return *m_declared.back();
}

Field &Dataset::AddLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataset,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &resultField, bool cache)
{
    CheckInactive();
    m_declared.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Lookup));
    Field &field = *m_declared.back();
    field.m_lookup = {lookupDataset, keyFields, lookupKeyFields, resultField, cache};
    field.m_readOnly = true;
    // Found values are kept per key (each may have cost a search on the server) until the
    // lookup dataset changes or reads its rows again.
    if (lookupDataset) {
        connect(lookupDataset, &Dataset::DataReset, this, &Dataset::ClearLookupCaches);
        connect(lookupDataset, &Dataset::RowChanged, this, &Dataset::ClearLookupCaches);
        connect(lookupDataset, &Dataset::RowsInserted, this, &Dataset::ClearLookupCaches);
        connect(lookupDataset, &Dataset::RowRemoved, this, &Dataset::ClearLookupCaches);
    }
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
    // Names are mostly written as the columns are: that lookup allocates nothing.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.constEnd()) it = m_fieldIndex.constFind(name.toUpper());
    if (it != m_fieldIndex.constEnd()) return m_fields.at(*it).get();
    // Before opening, declared fields can be reached to set their properties.
    for (const auto &field : m_declared)
        if (field->m_name.compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

Field &Dataset::FieldByName(const QString &name) const
{
    if (Field *field = FindField(name)) return *field;
    throw Error(QStringLiteral("Campo '%1' non trovato").arg(name));
}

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
    bool sameLayout = m_dataFieldCount == record.count() && !m_fields.empty();
    for (int i = 0; sameLayout && i < record.count(); ++i)
        sameLayout = m_fields[i]->m_name.compare(record.fieldName(i), Qt::CaseInsensitive) == 0;
    if (sameLayout) return;

    // Fields created by an earlier open go back to the declarations.
    for (auto &field : m_fields)
        if (field->m_index >= 0) field->m_index = -1;
    std::vector<std::unique_ptr<Field>> declared = std::move(m_declared);
    m_declared.clear();
    for (auto &field : m_fields)
        declared.push_back(std::move(field));
    m_fields.clear();
    m_fieldIndex.clear();
    ++m_fieldLayout;

    // SQLite reports few types: the table's declared column types say more. Firebird reports
    // every blob as bytes: the table's sub-types tell binary data from text.
    QHash<QString, QString> sqliteTypes;
    QSet<QString> binaryColumns;
    QString table = m_database ? UpdateTableName() : QString();
    if (m_database && table.isEmpty()) table = GuessedTable();
    if (m_database && !table.isEmpty() && m_database->GetEngine() == Engine::Firebird)
        binaryColumns = m_database->BinaryColumns(table);
    if (m_database && m_database->GetEngine() == Engine::SQLite) {
        if (!table.isEmpty()) {
            QSqlQuery info = m_database->Run(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            while (Avanti(info))
                sqliteTypes.insert(info.value(1).toString().toUpper(), info.value(2).toString());
        }
    }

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
        if (detected == FieldType::Memo && binaryColumns.contains(column.name().toUpper()))
            detected = FieldType::Blob;
        constexpr int FirebirdSmallInt = 500; // SQL_SHORT, which the driver hands over as an int
        if (detected == FieldType::Integer && m_database && m_database->GetEngine() == Engine::Firebird &&
            (column.typeID() & ~1) == FirebirdSmallInt)
            detected = FieldType::SmallInt;
        int size = declaredSize > 0 ? declaredSize : std::max(column.length(), 0);
        if (m_database && m_database->GetEngine() == Engine::Firebird && detected == FieldType::String)
            size = size / 4 > 0 ? size / 4 : size; // UTF8 columns report bytes
        if (!field) {
            field = std::make_unique<Field>(this, column.name(), detected, size, FieldKind::Data);
        } else {
            // The column's type and size come from the database; a declaration only chooses how
            // a value of that kind is shown (a fixed text, an amount, a counter).
            // (SQLite tells a column's type only through the table's declaration.)
            const bool typeKnown =
                m_database->GetEngine() == Engine::Firebird || sqliteType != sqliteTypes.constEnd();
            if (field->m_type == FieldType::Unknown || typeKnown)
                field->m_type = ShownAs(field->m_type, detected);
            if (typeKnown && size > 0 && IsTextType(field->m_type)) field->m_size = size;
            field->m_name = column.name();
        }
        m_fields.push_back(std::move(field));
    }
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
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[i]->m_index = i;
        m_fieldIndex.insert(m_fields[i]->m_name, i);
        m_fieldIndex.insert(m_fields[i]->m_name.toUpper(), i);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading rows

void Dataset::Open()
{
    if (Active()) return;
    if (!m_database) throw Error(QStringLiteral("Archivio senza connessione"));
    if (BeforeOpen) BeforeOpen(*this);
    try {
        ReadRows();
        SetState(DataSetState::Browse);
        m_current = -1;
        FetchUntil(0);
    } catch (...) {
        // Half opened, its views would read the failed cursor again while the error is shown.
        AbandonOpen();
        throw;
    }
    MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    if (!Quiet())
        Q_EMIT DataReset();
    else
        m_pendingReset = true;
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

void Dataset::ReadRows()
{
    m_rows.Clear();
    m_postedKeys.clear();
    m_heldRows.Clear();
    ForgetWaitingRows();
    ForgetSearchPlans();
    m_identityKnown = false;
    m_cursor =
        std::make_unique<QSqlQuery>(m_database->Browse(SelectSql(), SelectParams(), m_cursorInTransaction));
    m_cursorOpen = true;
    m_cursorDelivered = 0;
    CreateFields(m_cursor->record());
    m_rows.Reset(int(m_fields.size()));
}

void Dataset::AbandonOpen()
{
    detail::LetGo(m_cursor);
    m_cursorOpen = false;
    m_postedKeys.clear();
    m_heldRows.Clear();
    ForgetWaitingRows();
    m_rows.Reset(0);
    m_current = -1;
    m_eof = m_bof = true;
    SetState(DataSetState::Inactive);
    if (!Quiet()) Q_EMIT DataReset();
}

void Dataset::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    detail::LetGo(m_cursor);
    m_cursorOpen = false;
    ForgetWaitingRows();
    m_searchStatements.clear();
    m_searchByPlan.clear();
    ForgetSearchPlans();
    m_storeReader = {};
    m_rows.Reset(0);
    m_current = -1;
    m_eof = m_bof = true;
    m_editBuffer.clear();
    m_modified = false;
    m_statements.clear();
    m_insertPlans.clear();
    m_changedOnInsert.clear();
    SetState(DataSetState::Inactive);
    if (!Quiet()) Q_EMIT DataReset();
    if (AfterClose) AfterClose(*this);
}

// The data columns of the row the query stands on, brought to their fields' types.
void Dataset::ReadColumns(const QSqlQuery &query, QVector<QVariant> &values) const
{
    values.resize(int(m_fields.size()));
    if (m_database->GetEngine() == Engine::SQLite) {
        for (int i = 0; i < m_dataFieldCount; ++i)
            values[i] = FromSQLite(query.value(i), m_fields[i]->m_type);
    } else {
        for (int i = 0; i < m_dataFieldCount; ++i)
            values[i] = DecodeBlob(query.value(i), m_fields[i]->m_type);
    }
}

bool Dataset::FillRow(QVector<QVariant> &values)
{
    ReadColumns(*m_cursor, values);
    ComputeCalcFields(values);
    return Accepted(values);
}

bool Dataset::FetchRow()
{
    while (m_cursorOpen) {
        if (!m_cursor) ReopenCursor();
        if (!m_cursor->next()) {
            const QSqlError failure = m_cursor->lastError();
            // A failed cursor is ended: its views never ask it for rows again.
            detail::LetGo(m_cursor);
            m_cursorOpen = false;
            m_postedKeys.clear();
            m_heldRows.Clear();
            ForgetWaitingRows();
            if (failure.isValid()) throw ServerError(failure);
            return false;
        }
        ++m_cursorDelivered;
        if (FillRow(m_fetchValues)) {
            if (!m_heldRows.IsEmpty() && m_heldRows.Remove(IdentityOf(m_fetchValues)))
                continue; // met again by a cursor opened anew: already in the rows
            if (!m_postedKeys.isEmpty() && m_postedKeys.remove(KeyText(KeyOf(m_fetchValues))))
                continue; // posted here after the cursor opened: already in the rows
            if (m_waitingAt >= 0) {
                if (!ReachWaitingRow(m_fetchValues)) InsertBeforeWaiting(m_fetchValues);
                return true;
            }

            const int position = int(m_rows.size());
            const bool tell = !Quiet() && RowSignalsWanted();
            if (tell) Q_EMIT RowsAboutToBeInserted(position, position);
            m_rows.Append(m_fetchValues);
            if (tell) Q_EMIT RowsInserted(position, position);
            return true;
        }
    }
    return false;
}

void Dataset::FetchUntil(int row)
{
    while (int(m_rows.size()) <= row && FetchRow()) {}
}

// Reads until the row at this position is one the cursor has read, not a row found ahead of it
// (which the cursor reaches later, in its place).
void Dataset::ReadUpTo(int row)
{
    while (m_waitingAt >= 0 && row >= m_waitingAt && FetchRow()) {}
}

void Dataset::FetchAll()
{
    while (FetchRow()) {}
}

void Dataset::FetchMore(int rows)
{
    const int target = int(m_rows.size()) + rows;
    FetchUntil(target - 1);
}

void Dataset::FinishCursor()
{
    m_statements.clear();
    // Its result ends with the transaction; reading the rest now would make every commit pay
    // for rows nobody may look at.
    if (m_cursorOpen && m_cursorInTransaction) detail::LetGo(m_cursor);
}

// The cursor's SELECT runs again, after the end of the transaction it read in, and goes on after
// the rows read: where the rows have an identity (the table's key), the rows it meets again are
// those held, and are dropped; without one, it steps over as many rows as it had returned.
void Dataset::ReopenCursor()
{
    m_cursor =
        std::make_unique<QSqlQuery>(m_database->Browse(SelectSql(), SelectParams(), m_cursorInTransaction));
    if (!IdentityFields().isEmpty()) {
        const int read = m_waitingAt >= 0 ? m_waitingAt : int(m_rows.size());
        for (int row = 0; row < read; ++row)
            m_heldRows.Insert(IdentityOfRow(row));
        return;
    }
    for (int skipped = 0; skipped < m_cursorDelivered && Avanti(*m_cursor); ++skipped) {}
}

void Dataset::DropCursor()
{
    detail::LetGo(m_cursor);
    m_cursorOpen = false;
    m_postedKeys.clear();
    m_heldRows.Clear();
    ForgetWaitingRows();
    m_statements.clear();
    m_searchStatements.clear();
    m_searchByPlan.clear();
    m_storeReader = {};
}

void Dataset::ReleaseStatements()
{
    m_statements.clear();
    m_searchStatements.clear();
    m_searchByPlan.clear();
    m_storeReader = {};
    // The cursor reopens where it was when more rows are wanted.
    if (m_cursorOpen) detail::LetGo(m_cursor);
}

void Dataset::ComputeCalcFields(QVector<QVariant> &values)
{
    if (m_dataFieldCount == int(m_fields.size())) return;
    QVector<QVariant> *saved = m_tempValues;
    const bool savedCalc = m_calculating;
    m_tempValues = &values;
    m_calculating = true;
    try {
        for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
            const Field &field = *m_fields[i];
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
    if (!def.dataset || !def.dataset->Active()) return QVariant();
    if (field.m_lookupKeyLayout != m_fieldLayout) {
        field.m_lookupKeyIndexes.clear();
        for (const QString &name : SplitFields(def.keyFields)) {
            const Field *keyField = FindField(name);
            field.m_lookupKeyIndexes << (keyField != nullptr ? keyField->m_index : -1);
        }
        field.m_lookupKeyLayout = m_fieldLayout;
    }
    // Found values are mostly at hand: the key list is made only for a search.
    QString cacheKey;
    for (const int index : std::as_const(field.m_lookupKeyIndexes)) {
        if (index < 0 || index >= values.size()) return QVariant();
        const QVariant &key = values.at(index);
        if (key.isNull()) return QVariant();
        cacheKey += key.toString() + QLatin1Char('\x1f');
    }
    if (!cacheKey.isEmpty() && cacheKey == field.m_lookupLastKey) return field.m_lookupLastValue;
    const auto it = field.m_lookupCache.constFind(cacheKey);
    if (it != field.m_lookupCache.constEnd()) {
        field.m_lookupLastKey = cacheKey;
        field.m_lookupLastValue = *it;
        return *it;
    }
    QVariantList keys;
    for (const int index : std::as_const(field.m_lookupKeyIndexes))
        keys << values.at(index);
    const QVariant result = def.dataset->Lookup(def.lookupKeyFields, keys, def.resultField);
    field.m_lookupCache.insert(cacheKey, result);
    field.m_lookupLastKey = cacheKey;
    field.m_lookupLastValue = result;
    return result;
}

void Dataset::RememberLookup(const QString &keyField, const QVariant &key, const Dataset *lookupDataset,
                             const QString &lookupKeyField, const QString &resultField,
                             const QVariant &result)
{
    if (key.isNull() || lookupDataset == nullptr) return;
    // Text comes from the server as the dataset would read it; other types it converts.
    if (!result.isNull() && result.typeId() != QMetaType::QString) return;
    // Names are mostly written alike on both sides: equal ones need no case folding.
    const auto same = [](const QString &a, const QString &b) {
        return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
    };
    QString cacheKey;
    for (const auto &field : m_fields) {
        const Field::LookupDef &def = field->m_lookup;
        if (field->m_kind != FieldKind::Lookup || def.dataset != lookupDataset ||
            !same(def.keyFields, keyField) || !same(def.lookupKeyFields, lookupKeyField) ||
            !same(def.resultField, resultField))
            continue;
        if (field->m_lookupResultLayout != lookupDataset->FieldLayout()) {
            const Field *resultColumn = lookupDataset->FindField(def.resultField);
            field->m_lookupResultText = resultColumn != nullptr && resultColumn->m_type == FieldType::String;
            field->m_lookupResultLayout = lookupDataset->FieldLayout();
        }
        if (!field->m_lookupResultText) continue;
        // The key as LookupValue writes it for a field with one key.
        if (cacheKey.isNull()) cacheKey = key.toString() + QLatin1Char('\x1f');
        field->m_lookupCache.insert(cacheKey, result);
        field->m_lookupLastKey = cacheKey;
        field->m_lookupLastValue = result;
    }
}

void Dataset::ClearLookupCaches()
{
    for (const auto &field : m_fields) {
        field->m_lookupCache.clear();
        field->m_lookupLastKey = QString();
        field->m_lookupLastValue = QVariant();
    }
}

bool Dataset::RowSignalsWanted() const
{
    static const QMetaMethod aboutToBeInserted = QMetaMethod::fromSignal(&Dataset::RowsAboutToBeInserted);
    static const QMetaMethod inserted = QMetaMethod::fromSignal(&Dataset::RowsInserted);
    return isSignalConnected(aboutToBeInserted) || isSignalConnected(inserted);
}

QVariant Dataset::ActiveValue(int index) const
{
    if (m_tempValues) return m_tempValues->value(index);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return m_editBuffer.value(index);
    return m_rows.Value(m_current, index);
}

QVariant Dataset::ValueAt(int row, int fieldIndex) const
{
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_editBuffer.value(fieldIndex);
    return m_rows.Value(row, fieldIndex);
}

QString Dataset::DisplayTextAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QString();
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_fields[fieldIndex]->DisplayText();
    auto *self = const_cast<Dataset *>(this);
    // A cell's text needs its own value only: the grid asks for each cell it paints, and making
    // values of the whole row for each of them cost a repaint as many rows as it has cells.
    QVector<QVariant> values(int(m_fields.size()));
    values[fieldIndex] = m_rows.Value(row, fieldIndex);
    QVector<QVariant> *saved = self->m_tempValues;
    self->m_tempValues = &values;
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
    ReadUpTo(0);
    FetchUntil(0);
    const bool moved = m_current != (m_rows.empty() ? -1 : 0);
    MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    if (moved && AfterScroll) AfterScroll(*this);
}

void Dataset::Last()
{
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    FetchAll();
    const int last = int(m_rows.size()) - 1;
    const bool moved = m_current != last;
    MoveTo(last, true, m_rows.empty());
    if (moved && AfterScroll) AfterScroll(*this);
}

void Dataset::Next()
{
    CheckActive();
    CheckBrowseMode();
    ReachCurrent();
    ReadUpTo(m_current + 1);
    FetchUntil(m_current + 1);
    if (m_current + 1 < int(m_rows.size())) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(m_current + 1, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        m_eof = true;
    }
}

void Dataset::Prior()
{
    CheckActive();
    CheckBrowseMode();
    ReachCurrent();
    if (m_current > 0) {
        if (BeforeScroll) BeforeScroll(*this);
        MoveTo(m_current - 1, false, false);
        if (AfterScroll) AfterScroll(*this);
    } else {
        m_bof = true;
    }
}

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

bool Dataset::IsEmpty()
{
    if (!Active()) return true;
    FetchUntil(0);
    return m_rows.empty();
}

int Dataset::RecNo() const
{
    // A row found ahead of the cursor has its number once the rows before it are read.
    const_cast<Dataset *>(this)->ReachCurrent();
    return m_current < 0 ? 0 : m_current + 1;
}

void Dataset::SetRecNo(int recNo)
{
    SetCurrentRow(recNo - 1);
}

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

int Dataset::RecordCount()
{
    if (!Active()) return 0;
    FetchAll();
    return int(m_rows.size());
}

Bookmark Dataset::GetBookmark() const
{
    Bookmark bookmark;
    bookmark.row = m_current;
    if (m_current >= 0 && m_current < int(m_rows.size()))
        bookmark.key = const_cast<Dataset *>(this)->KeyOf(m_rows.Values(m_current));
    return bookmark;
}

void Dataset::GotoBookmark(const Bookmark &bookmark)
{
    CheckActive();
    CheckBrowseMode();
    int row = -1;
    const QStringList keys = KeyFieldsForUpdate();
    if (!bookmark.key.isEmpty() && bookmark.key.size() == keys.size())
        row = FindRow(keys, bookmark.key, {}, 0);
    if (row < 0) {
        FetchUntil(bookmark.row);
        row = std::min(bookmark.row, int(m_rows.size()) - 1);
    }
    if (row < 0) return;
    if (row != m_current && BeforeScroll) BeforeScroll(*this);
    const bool moved = row != m_current;
    MoveTo(row, false, false);
    if (moved && AfterScroll) AfterScroll(*this);
}

void Dataset::DisableControls()
{
    ++m_disableCount;
}

void Dataset::EnableControls()
{
    if (m_disableCount == 0) return;
    if (--m_disableCount == 0) {
        m_pendingReset = false;
        Q_EMIT DataReset();
    }
}

void Dataset::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    const QVector<QVariant> was =
        m_current >= 0 && m_current < int(m_rows.size()) ? m_rows.Values(m_current) : QVector<QVariant>();
    Bookmark bookmark; // as GetBookmark, from the values read once
    bookmark.row = m_current;
    if (!was.isEmpty()) bookmark.key = KeyOf(was);
    DisableControls();
    try {
        if (RefreshOnServer(bookmark, was)) {
            EnableControls();
            return;
        }
        ReadRows();
        m_current = -1;
        FetchUntil(0);
        m_eof = m_bof = m_rows.empty();
        if (!m_rows.empty()) {
            int row = FindPlace(bookmark, was);
            if (row < 0) {
                FetchUntil(std::max(bookmark.row, 0));
                row = std::clamp(bookmark.row, 0, int(m_rows.size()) - 1);
            }
            m_current = row;
            m_bof = row == 0;
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void Dataset::SetFiltered(bool on)
{
    if (m_filtered == on) return;
    m_filtered = on;
    if (Active()) Refresh();
}

} // namespace db
