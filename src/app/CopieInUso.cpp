/*
 * One map for the whole program links each upper-cased table name to the address of its holder.
 * The address is only compared, so a holder's entries must go before another object can reuse it.
 */
#include "app/CopieInUso.h"

#include <QHash>

namespace app {

namespace {

QHash<QString, const void *> &Held()
{
    static QHash<QString, const void *> held;
    return held;
}

} // namespace

bool PrendiCopia(const QString &table, const void *holder)
{
    const QString key = table.toUpper();
    const auto it = Held().constFind(key);
    // Taking again succeeds without counting, so one release suffices.
    if (it != Held().constEnd()) return it.value() == holder;
    Held().insert(key, holder);
    return true;
}

void RilasciaCopia(const QString &table, const void *holder)
{
    const QString key = table.toUpper();
    const auto it = Held().find(key);
    if (it != Held().end() && it.value() == holder) Held().erase(it);
}

void RilasciaCopie(const void *holder)
{
    // erase() returns the next valid iterator.
    for (auto it = Held().begin(); it != Held().end();)
        it = it.value() == holder ? Held().erase(it) : std::next(it);
}

bool CopiaInUso(const QString &table)
{
    return Held().contains(table.toUpper());
}

QStringList CopieInUso()
{
    return Held().keys();
}

} // namespace app
