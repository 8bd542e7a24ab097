/*
 * Clears numbered working tables out of the local SQLite store. For each prefix, PuliziaLocale
 * lists the store's tables afresh, takes those whose name begins with the prefix and lets
 * NumeroTemporaneo decide which carry a run number and may go. The in-use test reaches
 * PuliziaLocale as an argument; the hook set by SetLocalTableInUse is only kept here for callers
 * to read back.
 */
#include "shell/LocalCleanup.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QSqlQuery>

namespace shell {

namespace {

TableInUse &InUseHook()
{
    static TableInUse hook;
    return hook;
}

QStringList LocalTables(db::Database &local)
{
    QStringList names;
    // All names are read into the list before the caller drops anything, so no catalogue query is
    // still being stepped through while tables disappear.
    QSqlQuery rows =
        local.Run(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    while (db::Avanti(rows))
        names << rows.value(0).toString();
    return names;
}

} // namespace

const QStringList &PrefissiTemporanei()
{
    static const QStringList prefixes = {
        QStringLiteral("INT"), QStringLiteral("IVA"), QStringLiteral("SCAD"),  QStringLiteral("TOT"),
        QStringLiteral("MOV"), QStringLiteral("DET"), QStringLiteral("LOTTO"), QStringLiteral("REG"),
        QStringLiteral("PRI"), QStringLiteral("FAT"), QStringLiteral("PRO"),   QStringLiteral("SCA"),
        QStringLiteral("PRES")};
    return prefixes;
}

int NumeroTemporaneo(const QString &tableName, const QString &prefix)
{
    const QString upper = tableName.toUpper();
    if (!upper.startsWith(prefix.toUpper())) return 0;
    QString rest = upper;
    // "INT12.DB" leaves "12" and gives 12; "INT" leaves nothing and gives 0; "SCAD7" under "SCA"
    // leaves "D7" and gives 0, so it is dropped under "SCAD" alone.
    rest.remove(prefix.toUpper());
    rest.remove(QStringLiteral(".DB"));
    if (rest.isEmpty()) return 0;
    // toInt would also take a sign or surrounding blanks, so plain digits are required first; a
    // number too large for int then fails the conversion and counts as 0.
    for (const QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

void SetLocalTableInUse(TableInUse inUse)
{
    InUseHook() = std::move(inUse);
}

const TableInUse &LocalTableInUse()
{
    return InUseHook();
}

int PuliziaLocale(db::Database &local, const TableInUse &inUse,
                  const std::function<void(const CleanupProgress &)> &progress)
{
    int dropped = 0;
    const QStringList &prefixes = PrefissiTemporanei();
    for (int p = 0; p < prefixes.size(); ++p) {
        QStringList matching;
        for (const QString &name : LocalTables(local))
            if (name.startsWith(prefixes.at(p), Qt::CaseInsensitive)) matching << name;
        // The first report has file 0 and no table name, and comes even for a prefix without
        // matches. Templates and tables in use count in files too.
        CleanupProgress step{p, prefixes.at(p), 0, int(matching.size()), QString()};
        if (progress) progress(step);
        for (const QString &name : matching) {
            step.table = name;
            ++step.file;
            if (NumeroTemporaneo(name, prefixes.at(p)) > 0 && !(inUse && inUse(name))) {
                try {
                    // The name comes from the store's own catalogue and is a prefix and digits.
                    local.ExecSQL(QStringLiteral("DROP TABLE \"%1\"").arg(name));
                    ++dropped;
                } catch (const std::exception &error) {
                    qWarning() << "Local table not dropped:" << name << error.what();
                }
            }
            if (progress) progress(step);
        }
    }
    return dropped;
}

} // namespace shell
