#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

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
        while (triggers.next()) {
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
        while (columns.next())
            altered.insert(columns.value(0).toString().toUpper(),
                           columns.value(1).toInt() == CharType || columns.value(2).toInt() < 0);
        for (int i = 0; i < m_dataFieldCount; ++i)
            changed[i] = beforeInsert || altered.value(m_fields[i]->m_name.toUpper(), false);
    }
    m_changedOnInsert = changed;
    return m_changedOnInsert;
}

// Columns left null and never assigned are left to the column's default, generator or trigger.
const Dataset::InsertPlan &Dataset::PlanInsert()
{
    QByteArray given(m_dataFieldCount, '0');
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (!m_editBuffer.at(i).isNull() || m_assigned.at(i)) given[i] = '1';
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

void Dataset::WriteInsert()
{
    const InsertPlan &plan = PlanInsert();
    const std::shared_ptr<QSqlQuery> statement = Statement(plan.sql);
    QSqlQuery &query = *statement;
    for (int i = 0; i < plan.bound.size(); ++i)
        query.bindValue(i, m_editBuffer.at(plan.bound.at(i)));
    if (!query.exec()) throw Error(SqlErrorText(query.lastError()));
    if (!plan.returned.isEmpty() && query.next()) {
        const bool sqlite = m_database->GetEngine() == Engine::SQLite;
        for (int k = 0; k < plan.returned.size(); ++k) {
            const int i = plan.returned.at(k);
            m_editBuffer[i] = sqlite ? FromSQLite(query.value(k), m_fields[i]->m_type)
                                     : DecodeBlob(query.value(k), m_fields[i]->m_type);
        }
    }
    query.finish();
}

void Dataset::WriteUpdate()
{
    QStringList assignments;
    QVariantList params;
    QStringList changed;
    for (int i = 0; i < m_dataFieldCount; ++i) {
        if (SameValue(m_editBuffer.at(i), m_oldValues.at(i))) continue;
        assignments << QuotedName(m_fields[i]->m_name) + QStringLiteral(" = ?");
        params << m_editBuffer.at(i);
        changed << m_fields[i]->m_name;
    }
    if (assignments.isEmpty()) return;
    QStringList whereFields = KeyFieldsForUpdate();
    if (m_updateMode == UpdateMode::WhereChanged)
        for (const QString &name : changed)
            if (!whereFields.contains(name, Qt::CaseInsensitive)) whereFields << name;
    QStringList conditions;
    for (const QString &name : whereFields) {
        const Field &field = FieldByName(name);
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
    if (query.numRowsAffected() == 0)
        throw Error(m_updateMode == UpdateMode::WhereChanged
                        ? QStringLiteral("Il record è stato modificato da un altro utente: rileggere i dati "
                                         "e ripetere la modifica.")
                        : QStringLiteral("Il record non esiste più: è stato eliminato da un altro utente."));
}

void Dataset::WriteDelete()
{
    QStringList conditions;
    QVariantList params;
    const QVector<QVariant> values = m_rows.Values(m_current);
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

} // namespace db
