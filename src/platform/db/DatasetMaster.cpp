/*
 * Keeps a detail dataset showing the rows that belong to its master's current row. SetMasterSource
 * pairs the field names and listens to the master, whose signals lead to MasterChanged, which
 * reads the detail again. MasterConditions expresses the same pairs as an SQL condition on the
 * master's present values.
 */
#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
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

// Master-detail

void Dataset::SetMasterSource(Dataset *master, const QString &masterFields, const QString &detailFields)
{
    // The former master is let go first, or its moves would go on re-reading this dataset.
    if (m_masterConnection) disconnect(m_masterConnection);
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
    }
    m_master = master;
    m_masterFields = SplitFields(masterFields);
    m_detailFields = SplitFields(detailFields);
    if (!m_master) return;
    connect(m_master, &Dataset::CurrentChanged, this, &Dataset::MasterChanged);
    connect(m_master, &Dataset::DataReset, this, &Dataset::MasterChanged);
    connect(m_master, &Dataset::RowChanged, this, [this](int row) {
        // StoreValue emits RowChanged for each value assigned; waiting for Browse re-reads the
        // details once, after Post or Cancel, instead of at every change.
        if (m_master && row == m_master->CurrentRow() && m_master->State() == DataSetState::Browse)
            MasterChanged();
    });
}

void Dataset::MasterChanged()
{
    // A detail row being edited or inserted is left alone, since its edit buffer belongs to the
    // rows now loaded.
    if (!Active() || m_state != DataSetState::Browse) return;
    DisableControls();
    try {
        ReadRows();
        // The old index referred to the rows just replaced.
        m_current = -1;
        FetchUntil(0);
        MoveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    if (AfterScroll) AfterScroll(*this);
}

QString Dataset::MasterConditions(QVariantList &params) const
{
    if (!HasMasterLink()) return QString();
    // With no master row there can be no details: the condition matches nothing, whereas an empty
    // string would add no restriction.
    if (!m_master->Active() || m_master->m_current < 0) return QStringLiteral("1 = 0");
    QStringList conditions;
    for (int i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
        const QVariant value = m_master->FieldByName(m_masterFields[i]).Value();
        // In SQL "= NULL" matches no row, so a null needs IS NULL and adds no parameter. Values 5
        // and null for A and B give "A = ? AND B IS NULL", names quoted, with 5 alone appended.
        if (value.isNull()) {
            conditions << QuotedName(m_detailFields[i]) + QStringLiteral(" IS NULL");
        } else {
            conditions << QuotedName(m_detailFields[i]) + QStringLiteral(" = ?");
            params << value;
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace db
