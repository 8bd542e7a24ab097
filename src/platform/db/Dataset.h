#pragma once

#include "platform/core/Money.h"
#include "platform/db/Error.h"
#include "platform/db/Event.h"
#include "platform/db/RowKey.h"
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
class QSqlRecord;

namespace db {

class Database;
class Dataset;
class StoreStatement;

enum class FieldType {
    Unknown,
    String,
    FixedString,
    SmallInt,
    Integer,
    LargeInt,
    AutoInc,
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,
    Blob
};
enum class FieldKind { Data, Calculated, Lookup };

// One column of a dataset. Values are read from the dataset's active record (the current row,
// the edit buffer, or the row being filtered or calculated) and written into the edit buffer.
class Field {
public:
    Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind);

    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    FieldKind Kind() const { return m_kind; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    Dataset *DataSet() const { return m_dataset; }
    bool IsNumeric() const;

    // Properties, chainable where they are set at declaration time.
    Field &SetRequired(bool on)
    {
        m_required = on;
        return *this;
    }
    bool Required() const { return m_required; }
    Field &SetReadOnly(bool on)
    {
        m_readOnly = on;
        return *this;
    }
    bool ReadOnly() const { return m_readOnly; }
    Field &SetDisplayLabel(const QString &label)
    {
        m_label = label;
        return *this;
    }
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &SetDisplayFormat(const QString &mask)
    {
        m_displayFormat = mask;
        return *this;
    }
    const QString &DisplayFormat() const { return m_displayFormat; }
    Field &SetEditFormat(const QString &mask)
    {
        m_editFormat = mask;
        return *this;
    }
    const QString &EditFormat() const { return m_editFormat; }
    Field &SetEditMask(const QString &mask)
    {
        m_editMask = mask;
        return *this;
    }
    const QString &EditMask() const { return m_editMask; }
    Field &SetRange(const QVariant &minValue, const QVariant &maxValue);
    const QVariant &MinValue() const { return m_min; }
    const QVariant &MaxValue() const { return m_max; }
    Field &SetVisible(bool on)
    {
        m_visible = on;
        return *this;
    }
    bool Visible() const { return m_visible; }
    Field &SetDisplayWidth(int chars)
    {
        m_displayWidth = chars;
        return *this;
    }
    int DisplayWidth() const;

    // Validation runs before a value is stored; throw db::Error to refuse it (the field keeps
    // its old value). OnChange runs after a value was stored. Each may have several handlers
    // (see Event).
    Event<Field &, const QVariant &> OnValidate;
    Event<Field &> OnChange;

    // Values.
    QVariant Value() const;
    void SetValue(const QVariant &value);
    QVariant OldValue() const; // the value before the current edit
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value as SetValue would store it; throws the refusal SetValue would give for a value
    // the column or the field's range cannot hold. Lets a job check every value before it
    // touches a row.
    QVariant Checked(const QVariant &value) const;

    QString AsString() const;
    void SetAsString(const QString &text); // typed text: numbers and dates in Italian form
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    Money AsMoney() const; // the stored float, rounded to ten-thousandths
    void SetAsMoney(Money value) { SetValue(value.ToDouble()); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value) { SetValue(value); }
    QDate AsDate() const;
    void SetAsDate(const QDate &value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    // "S"/"N" columns: true only for "S" (an empty value counts as "N").
    bool IsYes() const { return AsString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }
    void SetYes(bool yes) { SetValue(yes ? QStringLiteral("S") : QStringLiteral("N")); }

    // Text shown in grids and labels (display mask applied), and the text an editor starts with.
    QString DisplayText() const;
    QString EditText() const;

    // Lookup fields: the dataset searched, the key fields of this dataset (";"-separated), the
    // key fields of the lookup dataset and the result field. The values found are kept per key
    // until the lookup dataset changes or reads its rows again, whatever cache says.
    struct LookupDef {
        Dataset *dataset = nullptr;
        QString keyFields;
        QString lookupKeyFields;
        QString resultField;
        bool cache = false;
    };
    const LookupDef &Lookup() const { return m_lookup; }

private:
    friend class Dataset;
    QVariant Converted(const QVariant &value) const;
    void CheckIntegerRange(qint64 value) const;

    Dataset *m_dataset;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    int m_displayWidth = 0;
    QString m_label, m_displayFormat, m_editFormat, m_editMask;
    QVariant m_min, m_max;
    LookupDef m_lookup;
    mutable QHash<QString, QVariant> m_lookupCache;
    // The key last found or remembered and its value: a row's lookups are asked for again at each
    // of its calculations, the one just remembered at once.
    mutable QString m_lookupLastKey;
    mutable QVariant m_lookupLastValue;
    // The indexes of a lookup's key fields in its own dataset, for the layout they were found in.
    mutable QList<int> m_lookupKeyIndexes;
    mutable int m_lookupKeyLayout = -1;
    // Whether the lookup dataset reads the result field as text, for the layout it had then.
    mutable bool m_lookupResultText = false;
    mutable int m_lookupResultLayout = -1;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateMode { WhereKeyOnly, WhereChanged };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A position that survives a refresh: the row's key values, or its number when it has none.
struct Bookmark {
    int row = -1;
    QVariantList key;
    bool IsValid() const { return row >= 0; }
};

// What Table, Query and StoredProc have in common: a cursor over rows read lazily from the
// server, fields, editing written through to one table by primary key in the connection's
// transaction, filters, calculated and lookup fields, and the events of the old engine.
class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(Database *database, QObject *parent = nullptr);
    ~Dataset() override;

    Database *GetDatabase() const;
    void SetDatabase(Database *database); // closes the dataset

    // Field declarations, made before Open. A declared data field sets how the column of that
    // name is shown and checked (labels, masks, ranges); its type and size are the column's.
    // Calculated and lookup fields are added after the data fields.
    Field &AddField(const QString &name, FieldType type = FieldType::Unknown, int size = 0);
    Field &AddCalcField(const QString &name, FieldType type, int size = 0);
    Field &AddLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataset,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &resultField, bool cache = false);

    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    // Reads the rows again with the same parameters and keeps the position (by key).
    void Refresh();
    DataSetState State() const { return m_state; }

    // Navigation. RecNo is 1-based, 0 on an empty dataset.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty();
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount(); // reads every remaining row

    Bookmark GetBookmark() const;
    void GotoBookmark(const Bookmark &bookmark);

    // While controls are disabled, grids, bindings and detail datasets are not told about
    // moves and changes; EnableControls tells them everything at once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Fields.
    Field &FieldByName(const QString &name) const; // throws db::Error when missing
    // Changes whenever the fields are laid out anew (an open whose columns differ): a Field
    // found by name stays valid while this stays the same and the dataset is active.
    int FieldLayout() const { return m_fieldLayout; }
    Field *FindField(const QString &name) const;
    Field &FieldAt(int index) const { return *m_fields.at(index); }
    int FieldCount() const { return int(m_fields.size()); }
    QStringList FieldNames() const;
    Field &operator[](const QString &name) const { return FieldByName(name); }

    // Editing.
    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    bool CanModify() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    UpdateMode GetUpdateMode() const { return m_updateMode; }
    void SetUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    void CheckBrowseMode(); // posts a pending edit, as the old engine did before moving

    // Bound editors register a writer for text they hold but have not stored yet; Post and
    // CheckBrowseMode run the writers first. A writer returns false when its text was refused
    // (it has shown why), and the post is then abandoned with db::Abort.
    void AddPendingWriter(const void *owner, std::function<bool()> writer);
    void RemovePendingWriter(const void *owner);
    void WritePending();

    // Search. keyFields and resultFields are ";"-separated.
    bool Locate(const QString &keyFields, const QVariantList &values, LocateOptions options = {});
    bool Locate(const QString &keyField, const QVariant &value, LocateOptions options = {})
    {
        return Locate(keyField, QVariantList{value}, options);
    }
    // Value of resultFields (a QVariantList when several) in the first row whose keys match,
    // without moving; null when there is none.
    QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields);
    QVariant Lookup(const QString &keyField, const QVariant &value, const QString &resultFields)
    {
        return Lookup(keyField, QVariantList{value}, resultFields);
    }

    // Filter: a predicate read on each row (through the fields); applied while Filtered is on.
    std::function<bool(Dataset &)> Filter;
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // Events of the old engine. Handlers may throw db::Error (shown by the caller) or db::Abort.
    // Each may have several handlers (see Event).
    Event<Dataset &> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event<Dataset &> BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event<Dataset &> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event<Dataset &> BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event<Dataset &> OnNewRecord, OnCalcFields;

    // Master-detail: the detail shows the rows whose detailFields equal the master's
    // masterFields and follows the master's moves.
    void SetMasterSource(Dataset *master, const QString &masterFields, const QString &detailFields);
    Dataset *MasterSource() const { return m_master; }
    const QStringList &MasterFields() const { return m_masterFields; }
    const QStringList &DetailFields() const { return m_detailFields; }

    // Access for grid models: rows read so far, and values of any read row by field index.
    int FetchedCount() const { return int(m_rows.size()); }
    bool CanFetchMore() const { return m_cursorOpen; }
    void FetchMore(int rows);
    QVariant ValueAt(int row, int fieldIndex) const;
    QString DisplayTextAt(int row, int fieldIndex) const;
    int CurrentRow() const { return m_current; } // 0-based index into the read rows, -1 if none
    void SetCurrentRow(int row);                 // moves, with the scroll events

    // The table that Post, Delete and Refresh by key write to; empty for a read-only result.
    virtual QString UpdateTableName() const { return QString(); }
    // The one table a result reads, when the program can tell it.
    virtual QString GuessedTable() const { return UpdateTableName(); }

    // Called by the connection before its transaction ends: a cursor reading in that transaction
    // lets its result go, and is opened again where it stood when more rows are wanted.
    void FinishCursor();
    // Drops the statements it keeps on the connection, the open cursor too (it reopens where it
    // was when more rows are wanted): Database::FinishReads.
    void ReleaseStatements();
    // Called by the connection before it closes: the rows read so far stay, the cursor and the
    // statements prepared on the connection go.
    void DropCursor();
    // Called by the connection after its transaction ended: the rows posted in it are read
    // again by key, so that the dataset shows what the database now holds.
    void RereadPosted();
    // Forgets cached lookup values (after the lookup dataset changed).
    void ClearLookupCaches();
    // The value that a look-up in `lookupDataset` of `resultField` by `lookupKeyField` gives for
    // a key of `keyField`, found by the caller on the server: the lookup fields that would search
    // for it keep it instead, so that showing them reads nothing more.
    void RememberLookup(const QString &keyField, const QVariant &key, const Dataset *lookupDataset,
                        const QString &lookupKeyField, const QString &resultField, const QVariant &result);

Q_SIGNALS:
    // For grids and bindings; not emitted while controls are disabled.
    void DataReset(); // opened, closed, refreshed, filtered, re-enabled
    void CurrentChanged(int row, int previousRow);
    void RowChanged(int row); // a row's values changed (post, or a field of the edit buffer)
    void RowsAboutToBeInserted(int first, int last);
    void RowsInserted(int first, int last);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);
    void StateChanged();

protected:
    // The SELECT to run and its parameter values in order, for Open and Refresh.
    virtual QString SelectSql() const = 0;
    virtual QVariantList SelectParams() const { return {}; }
    // Extra conditions for a detail dataset ("A = ? AND B = ?") are added by the subclass from
    // MasterConditions().
    QString MasterConditions(QVariantList &params) const;
    bool HasMasterLink() const { return m_master != nullptr && !m_detailFields.isEmpty(); }
    virtual QStringList KeyFieldsForUpdate();

    void CheckActive() const;
    void CheckInactive() const;
    // A table or column name quoted for the connection's engine (upper case on Firebird).
    QString QuotedName(const QString &name) const;
    // A search on the server: the dataset's SELECT narrowed by conditions ("A = ? AND ..."),
    // in the dataset's order, first row only; params gets the select's values (the caller adds
    // those of the conditions). unique: the conditions give the whole of the table's key, so at
    // most one row matches and neither the order nor the limit is needed.
    virtual QString SearchSql(const QString &conditions, bool unique, QVariantList &params) const;
    // The fields the rows are ordered by, when the program knows them.
    virtual QStringList OrderFields() const { return {}; }
    // The SELECT's order changed while open: the searches planned on the old one are dropped.
    void OrderChanged() { ForgetSearchPlans(); }

private:
    friend class Field;

    QVariant ActiveValue(int index) const;
    void StoreValue(Field &field, const QVariant &value);
    void CreateFields(const QSqlRecord &record);
    bool FetchRow();
    void FetchUntil(int row);
    void FetchAll();
    bool FillRow(QVector<QVariant> &values);
    void ReadColumns(const QSqlQuery &query, QVector<QVariant> &values) const;
    void ComputeCalcFields(QVector<QVariant> &values);
    QVariant LookupValue(const Field &field, const QVector<QVariant> &values) const;
    void MoveTo(int row, bool eof, bool bof);
    void SetState(DataSetState state);
    void CheckRequired();
    bool OwnsItsWrite() const;
    void WriteInsert();
    void WriteUpdate();
    void WriteDelete();
    QVariantList KeyOf(const QVector<QVariant> &values);
    static QString KeyText(const QVariantList &key);
    int FindRow(const QStringList &fields, const QVariantList &values, LocateOptions options, int from,
                bool fetch = true);
    int FindRow(const QList<const Field *> &keyFields, const QVariantList &values, LocateOptions options,
                int from, bool fetch);
    void MasterChanged();
    void ReadRows();
    void AbandonOpen();
    bool Quiet() const { return m_disableCount > 0; }
    void InsertRow(int position, const QVector<QVariant> &values);
    void RemoveRow(int row);
    void StartInsert(bool append);
    std::shared_ptr<QSqlQuery> Statement(const QString &sql);

    // Searching on the server (DatasetSearch.cpp).
    bool SearchesOnServer(const QStringList &fields, LocateOptions options);
    std::shared_ptr<QSqlQuery> FindOnServer(const QStringList &fields, const QVariantList &values,
                                            LocateOptions options);
    std::shared_ptr<QSqlQuery> FindOnServer(const QStringList &fields, const QList<const Field *> &searched,
                                            const QVariantList &values, LocateOptions options);
    int BringInFound(QSqlQuery &found, bool knownUnread = false);
    bool SearchesIdentity(const QStringList &fields, LocateOptions options);
    QVector<QVariant> RowValuesOf(const QSqlQuery &query);
    QStringList IdentityFields();
    // The values of the table's key in a row's values, or in the row at a position.
    QVector<QVariant> IdentityOf(const QVector<QVariant> &values);
    QVector<QVariant> IdentityOfRow(int row);
    bool IsRead(const QVector<QVariant> &values);
    bool IdentityKeyOf(const QList<const Field *> &fields, const QVariantList &values,
                       QVector<QVariant> &key);
    void KeepChangedKey();
    void InsertBeforeWaiting(const QVector<QVariant> &row);
    bool ReachWaitingRow(const QVector<QVariant> &row);
    void ForgetWaitingRows();
    void ReachCurrent();
    std::shared_ptr<QSqlQuery> RunSearch(const QString &conditions, const QVariantList &conditionValues,
                                         const QString &plan = QString(), bool unique = false);
    std::shared_ptr<QSqlQuery> ExecSearch(const std::shared_ptr<QSqlQuery> &query,
                                          const QVariantList &params);
    std::shared_ptr<QSqlQuery> FindAfterOnServer(const QVector<QVariant> &row, bool &searched);
    int FindPlace(const Bookmark &bookmark, const QVector<QVariant> &was);

    QPointer<Database> m_database; // the connection may go before its datasets
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Field>> m_declared;
    QHash<QString, int> m_fieldIndex; // name as created and in upper case -> index
    int m_fieldLayout = 0;            // counts the layouts of m_fields
    int m_dataFieldCount = 0;

    // Rows read so far (and rows inserted here), by position; see RowStore.
    detail::RowStore m_rows;
    QVector<QVariant> m_fetchValues; // the row being read from the cursor
    bool RowSignalsWanted() const;   // a grid listens for inserted rows
    // The open SELECT while m_cursorOpen; null while it waits to be opened again after the end of
    // the transaction it read in (see ReopenCursor).
    std::unique_ptr<QSqlQuery> m_cursor;
    bool m_cursorOpen = false;
    bool m_cursorInTransaction = false;
    int m_cursorDelivered = 0; // rows the cursor has returned since the dataset read its rows
    detail::KeySet m_heldRows; // identities of the rows held when the cursor was opened again
    void ReopenCursor();

    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;

    QVector<QVariant> m_editBuffer;
    QVector<QVariant> m_oldValues;
    QVector<bool> m_assigned;
    bool m_modified = false;
    QVector<QVariant> *m_tempValues = nullptr; // row being filtered or calculated
    bool m_calculating = false;

    bool m_filtered = false;
    bool m_readOnly = false;
    UpdateMode m_updateMode = UpdateMode::WhereChanged;
    int m_disableCount = 0;
    bool m_pendingReset = false;

    Dataset *m_master = nullptr;
    QStringList m_masterFields, m_detailFields;
    QMetaObject::Connection m_masterConnection;

    QStringList m_keyFields;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    std::vector<std::pair<const void *, std::function<bool()>>> m_pendingWriters;
    QSet<QString> m_postedKeys; // keys of rows posted here while the cursor is still reading

    // The INSERT for one set of given columns, built once: the columns bound in order and the
    // columns read back from RETURNING (those the database fills or may change).
    struct InsertPlan {
        QString sql;
        QVector<int> bound;
        QVector<int> returned;
    };
    const InsertPlan &PlanInsert();
    bool WrittenAsNull(int field) const;
    QVector<bool> ChangedOnInsert();
    QHash<QByteArray, InsertPlan> m_insertPlans;
    QVector<bool> m_changedOnInsert; // per data field; empty until read from the catalogue

    // Rows found by a search on the server before the cursor reached them. They wait from row
    // m_waitingAt on (-1: none), after the rows the cursor has read; the cursor's later rows go
    // in front of them, and a waiting row moves to its place among those rows when the cursor
    // reaches it, so that the rows shown always follow the dataset's order.
    int m_waitingAt = -1;
    detail::KeySet m_waitingKeys; // their identities
    QStringList m_identityFields; // the table's primary key, when the dataset has all of it
    QList<int> m_identityIndexes; // and the indexes of its fields
    QList<int> m_orderIndexes;    // the indexes of OrderFields, once asked (m_orderKnown)
    bool m_orderKnown = false;
    // The fields of a ";"-separated list searched, kept while the fields stay the same, so that a
    // repeated search looks them up once: their names, the fields, whether they lead one of the
    // table's indexes (-1 until asked), and the prepared search on the server for all of them
    // given exactly, while the dataset keeps that statement.
    struct SearchFields {
        QStringList names;
        QList<const Field *> fields;
        int indexLeads = -1;
        std::weak_ptr<QSqlQuery> exact;
    };
    std::shared_ptr<QSqlQuery> FindOnServer(const QString &list, const SearchFields &search,
                                            const QVariantList &values, LocateOptions options);
    QHash<QString, SearchFields> m_fieldLists;
    SearchFields &FieldList(const QString &fields);
    // The fields of KeyFieldsForUpdate, as a search on them is planned; m_updateKeyList is
    // their list, once asked.
    SearchFields &UpdateKeySearch();
    QString m_updateKeyList;
    bool SearchesOnServer(SearchFields &search, LocateOptions options);
    const QList<int> &OrderIndexes();
    bool m_identityKnown = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_searchStatements;
    // What a search costs to plan, kept while the dataset's SELECT stays the same: whether the
    // fields can be searched on the server, the conditions for fields and options, and the SQL
    // for conditions.
    QHash<QString, bool> m_serverSearchable;
    QHash<QString, QString> m_searchConditions;
    QHash<QString, QString> m_searchSql;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_searchByPlan; // plan -> its browsing statement
    void ForgetSearchPlans();
    bool IndexLeads(const QStringList &fields);
    void ReadUpTo(int row);
    bool RefreshOnServer(const Bookmark &bookmark, const QVector<QVariant> &was);
    // Writing one row and following it through the transaction.
    struct PostedRow {
        QVariantList key;
        int row = -1; // where it stood, for a deleted row that comes back
        // The connection's change count (Database::ChangeCount) when the row was last read back
        // as written, or -1: at the transaction's end an unchanged count spares reading it again.
        qint64 readBackAt = -1;
    };
    std::vector<PostedRow> m_posted;   // rows written in the connection's open transaction
    QHash<QString, int> m_postedIndex; // their places by key (KeyText), so a row is remembered once
    qint64 m_readBackAt = -1;          // the last update's, for Post to remember
    bool m_keyless = false;            // rows found by all their columns (no primary key)
    void RememberPosted(const QVariantList &key, int row, qint64 readBackAt = -1);
    QString RowCondition(const QStringList &fields, const QVector<QVariant> &values,
                         QVariantList &params) const;
    int ExecuteOneRowWrite(const QString &sql, const QVariantList &params, QVector<QVariant> *returned);
    QString ReturningAll() const;
    struct KeyReader {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
        // The same read on the store's own handle (see db::StoreStatement).
        std::shared_ptr<StoreStatement> store;
    };
    // The workstation's store keeps a prepared statement across its transactions: its rows are
    // read back by key through one statement for as long as the dataset stays open.
    KeyReader m_storeReader;
    KeyReader &ReaderFor(KeyReader &local);
    std::optional<QVector<QVariant>> ReadByKey(const QVariantList &key, KeyReader &reader);
    int RowOfKey(const QVariantList &key, int hint = -1) const;
    bool Accepted(QVector<QVariant> &values); // by the filter, when one is on
};

// While alive, the dataset's controls are disabled (DisableControls): a report or a batch walk
// over a form's live dataset does not redraw its grid and bindings at every row. They are told
// everything at once when the guard ends, also when the walk fails; a dataset freed meanwhile
// is left alone.
class DisabledControls {
public:
    explicit DisabledControls(Dataset &dataset) : m_dataset(&dataset) { dataset.DisableControls(); }
    ~DisabledControls()
    {
        if (m_dataset) m_dataset->EnableControls();
    }
    DisabledControls(const DisabledControls &) = delete;
    DisabledControls &operator=(const DisabledControls &) = delete;

private:
    QPointer<Dataset> m_dataset;
};

// A server or local table by name, ordered by its index fields or its primary key.
class Table : public Dataset {
    Q_OBJECT
public:
    Table(Database *database, const QString &tableName, QObject *parent = nullptr);

    const QString &TableName() const { return m_tableName; }
    void SetTableName(const QString &name); // closes the table
    // Order (";"-separated fields); the primary key when empty.
    void SetIndexFieldNames(const QString &fields);
    const QString &IndexFieldNames() const { return m_indexFields; }
    // Order by a named index of the server table.
    void SetIndexName(const QString &indexName);
    // Master-detail with the detail fields taken from the index fields (the master's field
    // names when no index is set).
    void SetMasterFields(Dataset *master, const QString &masterFields);

    QString UpdateTableName() const override { return m_tableName; }
    bool Exists();

protected:
    QString SelectSql() const override;
    QString SearchSql(const QString &conditions, bool unique, QVariantList &params) const override;
    QStringList OrderFields() const override;
    QVariantList SelectParams() const override;

private:
    QString m_tableName;
    QString m_indexFields;
};

// A query parameter, bound by value.
class Param {
public:
    Param() = default;
    explicit Param(const QString &name) : m_name(name) {}
    const QString &Name() const { return m_name; }
    const QVariant &Value() const { return m_value; }
    void SetValue(const QVariant &value) { m_value = value; }
    void SetAsString(const QString &v) { m_value = v; }
    void SetAsInteger(int v) { m_value = v; }
    void SetAsFloat(double v) { m_value = v; }
    void SetAsMoney(Money v) { m_value = v.ToDouble(); }
    void SetAsDate(const QDate &v) { m_value = v; }
    void SetAsDateTime(const QDateTime &v) { m_value = v; }
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return m_value.isNull(); }
    QString AsString() const { return m_value.toString(); }
    int AsInteger() const { return m_value.toInt(); }
    double AsFloat() const { return m_value.toDouble(); }
    Money AsMoney() const { return Money::FromDouble(m_value.toDouble()); }
    QDateTime AsDateTime() const { return m_value.toDateTime(); }

private:
    QString m_name;
    QVariant m_value;
};

// SQL with ":name" parameters, held as lines so that a form can replace a chosen line.
// A query over one table ("select * from clienti ...") can be edited when RequestLive is on.
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(Database *database, QObject *parent = nullptr);
    Query(Database *database, const QString &sql, QObject *parent = nullptr);

    const QStringList &SQL() const { return m_sql; }
    void SetSQL(const QString &sql); // splits into lines; closes the query
    void SetSQL(const QStringList &lines);
    void SetSQLLine(int line, const QString &text); // adds empty lines up to it when needed
    void AddSQL(const QString &line);
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }

    Param &ParamByName(const QString &name); // throws db::Error "Parametro '<name>' non trovato"
    QList<Param> &Params();
    int ParamCount();

    void Prepare();
    void Unprepare() { m_prepared = false; }
    bool Prepared() const { return m_prepared; }
    // Runs a statement that returns no rows; returns the rows affected.
    int ExecSQL();

    void SetRequestLive(bool on) { m_requestLive = on; }
    void SetUpdateTable(const QString &table) { m_updateTable = table; }
    QString UpdateTableName() const override;
    QString GuessedTable() const override;

protected:
    QString SelectSql() const override;
    QVariantList SelectParams() const override;

private:
    void ParseParams();
    QStringList m_sql;
    QList<Param> m_params;
    QString m_positionalSql;
    QStringList m_paramOrder; // parameter name for each "?" of m_positionalSql
    bool m_parsed = false;
    bool m_prepared = false;
    bool m_requestLive = false;
    QString m_updateTable;
};

// An executable server procedure with input and output parameters. Selectable procedures are
// read through Query ("select ... from proc(:a, :b)").
class StoredProc : public QObject {
    Q_OBJECT
public:
    StoredProc(Database *database, const QString &procName, QObject *parent = nullptr);

    const QString &ProcName() const { return m_name; }
    // Reads the parameter lists from the server when they were not declared.
    void Prepare();
    void Unprepare() {}
    // Declares the parameters in the procedure's order, instead of reading them from the server.
    void DeclareParams(const QStringList &inputs, const QStringList &outputs);

    Param &ParamByName(const QString &name); // inputs and outputs
    Param &Input(int index);
    int InputCount();
    void ExecProc();

private:
    Database *m_database;
    QString m_name;
    QList<Param> m_inputs, m_outputs;
    bool m_described = false;
};

// Batch copy: appends every row of the source (from its first row) to the destination table,
// matching columns by name; returns the rows appended. The destination's transaction rules
// apply: the caller brackets the copy in one transaction when it must be all or nothing.
int BatchAppend(Dataset &source, Table &destination);
// Creates a table on a (local) connection with the columns of the source's data fields.
void CreateTableLike(Database &database, const QString &tableName, Dataset &layout);

} // namespace db
