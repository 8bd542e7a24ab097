#pragma once

#include <QString>
#include <vector>

namespace app {

// One rule of a company's integrity, as a query that lists the rows breaking it: the audit runs it
// and reports every row it returns (a sound company returns none).
struct RegolaIntegrita {
    QString nome;            // the table, column and what it must name or hold ("MAGAZZINO.ID_MAG")
    QString righeCheViolano; // a SELECT of the offending rows' keys; no parameters
};

// The rules the schema itself enforces (required values, domains, guards of references). The
// integrity audit adds one rule per reference of the deletion map.
std::vector<RegolaIntegrita> RegoleDelloSchema();

} // namespace app
