#pragma once

namespace db {
class Database;
}

namespace test {

// Runs the company's integrity audit and fails the calling test once per rule that some row
// breaks, naming the rule and its rows. Tests that change a company end with it.
void ControllaIntegrita(db::Database &database);

} // namespace test
