/*
 * Keeps a statement as lines of SQL with ":name" parameters and turns it, when first needed, into
 * the "?" text and the list of values the database takes. Each change of the text closes the
 * dataset and clears the parsed and prepared flags, and the next use parses again. The positional
 * text and the order of the names come from the same parse, so text and values line up. The last
 * methods work out which table the query's edits go to.
 */
#include "platform/db/Dataset.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/SqlParams.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <cmath>

namespace db {

using namespace detail;

// Query

Query::Query(Database *database, QObject *parent) : Dataset(database, parent) {}

Query::Query(Database *database, const QString &sql, QObject *parent) : Dataset(database, parent)
{
    SetSQL(sql);
}

void Query::SetSQL(const QString &sql)
{
    SetSQL(sql.split(QLatin1Char('\n')));
}

void Query::SetSQL(const QStringList &lines)
{
    Close();
    m_sql = lines;
    m_parsed = false;
    m_prepared = false;
}

void Query::SetSQLLine(int line, const QString &text)
{
    Close();
    while (m_sql.size() <= line)
        m_sql << QString();
    m_sql[line] = text;
    m_parsed = false;
    m_prepared = false;
}

void Query::AddSQL(const QString &line)
{
    Close();
    m_sql << line;
    m_parsed = false;
    m_prepared = false;
}

// Turns ":name" parameters into "?" and lists them in order. Values of parameters that keep
// their name survive a change of the SQL.
void Query::ParseParams()
{
    if (m_parsed) return;
    detail::PositionalSql parsed = detail::ToPositional(SQLText());
    const QStringList &order = parsed.names;
    QList<Param> params;
    for (const QString &name : order) {
        if (name.isEmpty()) continue; // a "?" written as such binds null
        const bool seen = std::any_of(params.begin(), params.end(), [&](const Param &p) {
            return p.Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        // A name used twice gives one parameter but two entries in m_paramOrder: the names A, B, a
        // make the parameters A and B and three values to bind.
        if (seen) continue;
        Param param(name);
        for (const Param &old : m_params)
            if (old.Name().compare(name, Qt::CaseInsensitive) == 0) param.SetValue(old.Value());
        params << param;
    }
    m_params = params;
    m_paramOrder = order;
    m_positionalSql = parsed.sql;
    m_parsed = true;
}

QList<Param> &Query::Params()
{
    ParseParams();
    return m_params;
}

int Query::ParamCount()
{
    return int(Params().size());
}

// The reference points into m_params, which the first parse after a change of the SQL replaces, so
// it must not be kept across one.
Param &Query::ParamByName(const QString &name)
{
    ParseParams();
    for (Param &param : m_params)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return param;
    throw Error(QStringLiteral("Parametro '%1' non trovato").arg(name));
}

void Query::Prepare()
{
    ParseParams();
    GetDatabase()->Prepare(m_positionalSql);
    m_prepared = true;
}

int Query::ExecSQL()
{
    CheckBrowseMode();
    ParseParams();
    return GetDatabase()->ExecSQL(m_positionalSql, SelectParams());
}

QString Query::SelectSql() const
{
    const_cast<Query *>(this)->ParseParams();
    return m_positionalSql;
}

// Gives one value for each "?", in order. A null value, even one set on purpose, is looked up in
// the active master source.
QVariantList Query::SelectParams() const
{
    const_cast<Query *>(this)->ParseParams();
    QVariantList values;
    for (const QString &name : m_paramOrder) {
        QVariant value;
        for (const Param &param : m_params)
            if (param.Name().compare(name, Qt::CaseInsensitive) == 0) value = param.Value();
        // A query with a master source takes unset parameters from the master's fields.
        if (value.isNull() && MasterSource() && MasterSource()->Active())
            if (Field *field = MasterSource()->FindField(name)) value = field->Value();
        values << value;
    }
    return values;
}

QString Query::UpdateTableName() const
{
    if (!m_updateTable.isEmpty()) return m_updateTable;
    if (!m_requestLive) return QString();
    return GuessedTable();
}

// A name comes out when the table is followed by the end of the text, where or order: "select *
// from A where X = 1" gives A, while "select * from A, B" gives an empty name.
QString Query::GuessedTable() const
{
    static const QRegularExpression single(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*($|where\\b|order\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = single.match(SQLText());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace db
