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

// Search

int Dataset::FindRow(const QStringList &fields, const QVariantList &values, LocateOptions options, int from)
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
        FetchUntil(row);
        if (row >= int(m_rows.size())) return -1;
        if (matches(row)) return row;
    }
}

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
        m_eof = m_bof = false;
    }
    return true;
}

QVariant Dataset::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    if (!Active()) return QVariant();
    const int row = FindRow(SplitFields(keyFields), values, {}, 0);
    if (row < 0) return QVariant();
    const QStringList results = SplitFields(resultFields);
    if (results.size() == 1) return m_rows.Value(row, FieldByName(results.first()).m_index);
    QVariantList list;
    for (const QString &name : results)
        list << m_rows.Value(row, FieldByName(name).m_index);
    return list;
}

} // namespace db
