#pragma once

#include "platform/db/Schema.h"

// The server schema built into the program from src/datamodel/sql, in the order of the file
// names: sql/company/*.sql for a company database ("Varnetica" and "System"), sql/support/*.sql
// for the supplier catalogue ("Supporto").
QList<db::SchemaScript> CompanySchemaScripts();
QList<db::SchemaScript> SupportSchemaScripts();
