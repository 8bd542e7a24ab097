#pragma once

#include "platform/db/Schema.h"

// The schemas built into the program from src/datamodel/sql, each in the order of its file
// names: sql/company for a company database ("Varnetica" and "System"), sql/support for the
// supplier catalogue ("Supporto"), sql/local for the workstation's SQLite tables ("Local") and
// sql/list for the company list.
QList<db::SchemaScript> CompanySchemaScripts();
QList<db::SchemaScript> SupportSchemaScripts();
QList<db::SchemaScript> LocalSchemaScripts();
QList<db::SchemaScript> CompanyListSchemaScripts();
// What a company database the program has just created starts with (sql/seed): the Italian
// basics (currency, decimals, VAT rates, chart of accounts, stock causali, payment terms,
// deposit, document models and numbering). Applied once, at creation only: an existing company
// is never filled with it.
QList<db::SchemaScript> CompanyStartingSet();
