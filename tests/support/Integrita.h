#pragma once

#include <QStringList>

namespace db {
class Database;
}

namespace test {

// Runs the company's integrity audit and fails the calling test once per rule that some row
// breaks, naming the rule and its rows. Tests that change a company end with it.
// Rules named in `noti` are faults known and not yet mended: they are reported, not failed.
void ControllaIntegrita(db::Database &database, const QStringList &noti = {});

} // namespace test
