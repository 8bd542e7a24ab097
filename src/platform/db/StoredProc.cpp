/*
 * Calls a stored procedure through Database, keeping its inputs and outputs as two ordered lists
 * of Param. The lists are filled either by DeclareParams or, on first use, by Prepare from
 * Firebird's system tables, and m_described records that this is done. Callers set inputs through
 * the references handed out, run ExecProc, and read the outputs from the same objects.
 */
#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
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

// StoredProc

StoredProc::StoredProc(Database *database, const QString &procName, QObject *parent)
    : QObject(parent), m_database(database), m_name(procName)
{
}

void StoredProc::DeclareParams(const QStringList &inputs, const QStringList &outputs)
{
    m_inputs.clear();
    m_outputs.clear();
    for (const QString &name : inputs)
        m_inputs << Param(name);
    for (const QString &name : outputs)
        m_outputs << Param(name);
    // Prepare now returns at once, which skips both its engine check and its catalogue queries.
    m_described = true;
}

void StoredProc::Prepare()
{
    if (m_described) return;
    if (m_database->GetEngine() != Engine::Firebird)
        throw Error(QStringLiteral("Procedura '%1' non disponibile su questo archivio").arg(m_name));
    // Type 0 marks an input and 1 an output; ordering by number within each type gives the
    // positions that ExecProc relies on.
    QSqlQuery query = m_database->Run(
        QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS "
                       "WHERE RDB$PROCEDURE_NAME = ? ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
        {m_name.toUpper()});
    bool found = false;
    while (Avanti(query)) {
        found = true;
        (query.value(1).toInt() == 0 ? m_inputs : m_outputs) << Param(query.value(0).toString());
    }
    // No rows can also mean a procedure without parameters, so its own existence is checked before
    // failing.
    if (!found && !m_database
                       ->SelectValue(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE "
                                                    "RDB$PROCEDURE_NAME = ?"),
                                     {m_name.toUpper()})
                       .isValid())
        throw Error(QStringLiteral("Procedura '%1' non trovata").arg(m_name));
    m_described = true;
}

// Inputs are searched first, so a name present in both lists gives the input. The reference lasts
// until DeclareParams rebuilds the lists.
Param &StoredProc::ParamByName(const QString &name)
{
    Prepare();
    for (Param &param : m_inputs)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    for (Param &param : m_outputs)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    throw Error(QStringLiteral("Parametro '%1' non trovato").arg(name));
}

Param &StoredProc::Input(int index)
{
    Prepare();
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
    // A quoted name is matched exactly, hence the upper case. Two inputs add "(?, ?)"; with none
    // the parentheses are left out.
    QString sql = QStringLiteral("EXECUTE PROCEDURE \"%1\"").arg(m_name.toUpper());
    if (!marks.isEmpty()) sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery query = m_database->Run(sql, values);
    // Outputs are matched by position to the columns of a single row; if no row comes, they keep
    // their earlier values.
    if (!m_outputs.isEmpty() && Avanti(query))
        for (int i = 0; i < m_outputs.size(); ++i)
            m_outputs[i].SetValue(query.value(i));
    query.finish();
}

} // namespace db
