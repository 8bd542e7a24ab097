#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/TypedNumber.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/DeletionRule.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace db {

using namespace detail;

namespace {

// A duplicate key's message with the fields' labels in place of the server's column names.
QString DuplicateWithLabels(const Dataset &dataset, const Error &error)
{
    QStringList labels;
    for (const QString &column : error.FieldName().split(QStringLiteral(", "))) {
        const Field *field = dataset.FindField(column);
        labels << (field != nullptr ? field->DisplayLabel() : column);
    }
    QString message = error.Message();
    message.replace(QStringLiteral(" di ") + error.FieldName(),
                    QStringLiteral(" di ") + labels.join(QStringLiteral(", ")));
    return message;
}

} // namespace

// Editing

bool Dataset::CanModify() const
{
    return !m_readOnly && !UpdateTableName().isEmpty();
}

void Dataset::StoreValue(Field &field, const QVariant &value)
{
    if (field.m_kind != FieldKind::Data) {
        if (!m_calculating || !m_tempValues)
            throw Error(QStringLiteral("Il campo '%1' non può essere modificato").arg(field.DisplayLabel()));
        // A calculated field only shows a copy of other columns (a customer's name beside a
        // movement, a supplier's beside an offer), often in fewer characters than its source,
        // and is never stored: it shows what fits instead of refusing the row it belongs to.
        const bool tooLong = IsTextType(field.m_type) && field.m_size > 0 &&
                             value.metaType().id() == QMetaType::QString &&
                             value.toString().size() > field.m_size;
        (*m_tempValues)[field.m_index] =
            field.Converted(tooLong ? value.toString().left(field.m_size) : value);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw Error(QStringLiteral("L'archivio non è in modifica o inserimento"));
    if (field.m_readOnly)
        throw Error(QStringLiteral("Il campo '%1' non può essere modificato").arg(field.DisplayLabel()));
    const QVariant converted = field.Checked(value);
    if (field.OnValidate) field.OnValidate(field, converted);
    // An amount is read and summed as Money everywhere: a value Money cannot hold would be stored,
    // and then fail every window and report that reads it. Typed text is named as typed: the
    // converted number of so many digits would read back in exponent form.
    if (!converted.isNull() && IsFloatType(field.m_type))
        if (const QString refusal = RefusalPastMoney(
                converted.toDouble(), field.DisplayLabel(),
                value.metaType().id() == QMetaType::QString ? value.toString().trimmed() : QString());
            !refusal.isEmpty())
            throw Error(refusal, ServerFault::OutOfRange);
    m_editBuffer[field.m_index] = converted;
    m_assigned[field.m_index] = true;
    m_modified = true;
    ComputeCalcFields(m_editBuffer);
    if (field.OnChange) field.OnChange(field);
    if (!Quiet()) Q_EMIT RowChanged(m_current);
}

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
    for (const auto &entry : writers)
        if (!entry.second()) throw Abort();
}

void Dataset::CheckBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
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
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    m_editBuffer = m_rows.Values(m_current);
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

void Dataset::InsertRow(int position, const QVector<QVariant> &values)
{
    if (position < m_waitingAt) ++m_waitingAt;
    if (!Quiet()) Q_EMIT RowsAboutToBeInserted(position, position);
    m_rows.Insert(position, values);
    if (!Quiet()) Q_EMIT RowsInserted(position, position);
}

void Dataset::RemoveRow(int row)
{
    // A waiting row that goes must not come back when the cursor reaches it.
    if (row < m_waitingAt)
        --m_waitingAt;
    else if (m_waitingAt >= 0 && m_waitingKeys.Remove(IdentityOfRow(row)))
        m_postedKeys.insert(KeyText(KeyOf(m_rows.Values(row))));
    if (m_waitingAt >= 0 && m_waitingKeys.IsEmpty()) m_waitingAt = -1;
    if (!Quiet()) Q_EMIT RowAboutToBeRemoved(row);
    m_rows.Remove(row);
    if (!Quiet()) Q_EMIT RowRemoved(row);
}

void Dataset::StartInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) throw Error(QStringLiteral("Impossibile modificare un archivio di sola lettura"));
    if (BeforeInsert) BeforeInsert(*this);
    const int position = append || m_current < 0 ? int(m_rows.size()) : m_current;
    const QVector<QVariant> empty(int(m_fields.size()));
    m_editBuffer = empty;
    m_oldValues = empty;
    m_assigned = QVector<bool>(empty.size(), false);
    InsertRow(position, empty);
    const int previous = m_current;
    m_current = position;
    m_eof = m_bof = false;
    SetState(DataSetState::Insert);
    if (!Quiet()) Q_EMIT CurrentChanged(position, previous);
    // A new detail row belongs to the master's current row.
    if (HasMasterLink() && m_master->Active() && m_master->m_current >= 0) {
        for (int i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
            if (Field *field = FindField(m_detailFields[i])) {
                m_editBuffer[field->m_index] =
                    field->Converted(m_master->FieldByName(m_masterFields[i]).Value());
                m_assigned[field->m_index] = true;
            }
        }
    }
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        Cancel();
        throw;
    }
    m_modified = false;
    ComputeCalcFields(m_editBuffer);
    if (AfterInsert) AfterInsert(*this);
}

void Dataset::CheckRequired()
{
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const Field &field = *m_fields[i];
        if (field.m_required && m_editBuffer.at(i).isNull())
            throw Error(QStringLiteral("Il campo '%1' deve avere un valore.").arg(field.DisplayLabel()),
                        ServerFault::Required, field.FieldName());
    }
}

// A row posted here with another key while the cursor still reads: the cursor will deliver it
// under the new key, which it skips as it skips rows inserted here; found on the server before
// the cursor reached it, the row no longer waits for its old key, which the cursor will not meet.
void Dataset::KeepChangedKey()
{
    const QString oldKey = KeyText(KeyOf(m_oldValues));
    const QString newKey = KeyText(KeyOf(m_editBuffer));
    if (oldKey == newKey) return;
    m_postedKeys.insert(newKey);
    if (m_waitingAt < 0 || m_current < m_waitingAt) return;
    m_waitingKeys.Remove(IdentityOf(m_oldValues));
    if (m_waitingKeys.IsEmpty()) m_waitingAt = -1;
}

// Firebird: a row written with no transaction open is written in a transaction of its own, so
// that a commit the server refuses is an error rather than a row reported stored (see
// Database::Execute).
bool Dataset::OwnsItsWrite() const
{
    return m_database->GetEngine() == Engine::Firebird && !m_database->InTransaction();
}

void Dataset::Post()
{
    CheckActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    WritePending();
    if (BeforePost) BeforePost(*this);
    CheckRequired();
    const bool inserting = m_state == DataSetState::Insert;
    const bool writes = inserting || m_modified;
    m_readBackAt = -1;
    if (writes) {
        std::optional<Transaction> own;
        if (OwnsItsWrite()) own.emplace(*m_database);
        try {
            if (inserting)
                WriteInsert();
            else
                WriteUpdate();
        } catch (const Error &error) {
            // The server names its columns; the user knows the fields by their labels, as the
            // dataset's own required check names them.
            if (error.Fault() == ServerFault::Duplicate && !error.FieldName().isEmpty())
                throw Error(DuplicateWithLabels(*this, error), ServerFault::Duplicate, error.FieldName());
            const Field *field = error.Fault() == ServerFault::Required && !error.FieldName().isEmpty()
                                     ? FindField(error.FieldName())
                                     : nullptr;
            if (field == nullptr) throw;
            throw Error(QStringLiteral("Il campo '%1' deve avere un valore.").arg(field->DisplayLabel()),
                        ServerFault::Required, field->FieldName());
        }
        if (own) own->Commit();
        if (inserting && m_cursorOpen) m_postedKeys.insert(KeyText(KeyOf(m_editBuffer)));
        if (!inserting && m_cursorOpen) KeepChangedKey();
    }
    ComputeCalcFields(m_editBuffer);
    m_rows.Set(m_current, m_editBuffer);
    if (writes) {
        const QVariantList key = KeyOf(m_editBuffer);
        RememberPosted(key, m_current, m_readBackAt);
        if (!inserting && KeyText(KeyOf(m_oldValues)) != KeyText(key))
            RememberPosted(KeyOf(m_oldValues), m_current); // a changed key
    }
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
    const bool inserting = m_state == DataSetState::Insert;
    m_editBuffer.clear();
    m_modified = false;
    SetState(DataSetState::Browse);
    if (inserting) {
        const int removed = m_current;
        RemoveRow(removed);
        const int row = std::min(removed, int(m_rows.size()) - 1);
        m_current = -1;
        MoveTo(row, m_rows.empty(), m_rows.empty() || row == 0);
    } else if (!Quiet()) {
        Q_EMIT RowChanged(m_current);
    }
    if (AfterCancel) AfterCancel(*this);
}

DeletionRule &RuleOfDeletion()
{
    static DeletionRule rule;
    return rule;
}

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
    {
        // What the deletion takes along (written by BeforeDelete and the deletion rule) goes or
        // stays with the row. In a transaction the caller owns, a refusal met half-way undoes
        // what the handlers wrote before it, so that a later commit does not keep it.
        std::optional<Transaction> own;
        if (OwnsItsWrite()) own.emplace(*m_database);
        const bool savepoint =
            !own && m_database->InTransaction() && m_database->GetEngine() == Engine::Firebird;
        if (savepoint) m_database->ExecSQL(QStringLiteral("SAVEPOINT V2K_DELETE"));
        // A handler that hides the row instead (writes, then drops the delete silently) keeps
        // what it wrote.
        bool softDelete = false;
        try {
            try {
                if (BeforeDelete) BeforeDelete(*this);
            } catch (const Abort &) {
                softDelete = true;
                throw;
            }
            if (const DeletionRule &rule = RuleOfDeletion(); rule && !UpdateTableName().isEmpty())
                rule(*this, UpdateTableName());
            WriteDelete();
        } catch (...) {
            if (savepoint && softDelete) {
                m_database->ExecSQL(QStringLiteral("RELEASE SAVEPOINT V2K_DELETE"));
            } else if (savepoint) {
                try {
                    m_database->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT V2K_DELETE"));
                    m_database->ExecSQL(QStringLiteral("RELEASE SAVEPOINT V2K_DELETE"));
                } catch (const Error &error) {
                    qWarning("Annullamento della cancellazione non riuscito: %s",
                             qPrintable(error.Message()));
                }
            }
            throw;
        }
        if (savepoint) m_database->ExecSQL(QStringLiteral("RELEASE SAVEPOINT V2K_DELETE"));
        if (own) own->Commit();
    }
    RememberPosted(KeyOf(m_rows.Values(m_current)), m_current);
    const int removed = m_current;
    RemoveRow(removed);
    FetchUntil(removed);
    const int row = std::min(removed, int(m_rows.size()) - 1);
    m_current = -1;
    MoveTo(row, m_rows.empty(), m_rows.empty());
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

} // namespace db
