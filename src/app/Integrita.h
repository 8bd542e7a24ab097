#pragma once

#include "app/RegolaIntegrita.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace app {

// The rules of a company's integrity: one per reference of the deletion map (the rows that name a
// row that is not there) and those the schema enforces.
std::vector<RegolaIntegrita> RegoleIntegrita(db::Database &database);

// A rule some rows break, with those rows (each as its columns' values, separated by ", ").
struct Violazione {
    QString regola;
    QStringList righe;
};

// Runs every rule on the company and returns those that some row breaks, in the rules' order (a
// sound company returns none). A rule that cannot run is returned with the server's refusal as its
// one row, never passed over.
std::vector<Violazione> VerificaIntegrita(db::Database &database);

} // namespace app
