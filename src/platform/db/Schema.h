#pragma once

#include "platform/db/Alias.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

class Database;

// Creates a Firebird database through the client API
// (CREATE DATABASE '<path>' ... DEFAULT CHARACTER SET UTF8). Throws db::Error on failure.
void CreateFirebirdDatabase(const Alias &alias);
// True when the database of an embedded alias exists (its file is there); a server alias is
// assumed to exist.
bool DatabaseExists(const Alias &alias);

// Switches the synchronous writes of a Firebird database, kept in its header: without them a
// commit does not wait for the disk. Throws db::Error when the database cannot be reached.
void SetForcedWrites(const Alias &alias, bool on);

// One DDL script; scripts are applied in the order of their names ("001_...sql").
struct SchemaScript {
    QString name;
    QString text;
};

// Splits a script into statements as isql does: ";" ends a statement, "SET TERM x ;"
// changes the terminator (for procedure and trigger bodies), comments and quoted text are
// respected. SET TERM lines themselves are not returned.
QStringList SplitStatements(const QString &script);

// Applies the scripts not yet recorded in the table SCHEMA_VERSION (created when missing),
// each script in its own transaction, and records their names. Returns how many it applied.
int ApplySchema(Database &database, const QList<SchemaScript> &scripts);

// Opens an embedded Firebird alias, creating the file and its folder first when missing, and
// brings its schema up to date; for a SQLite alias the file is created by opening it.
void EnsureDatabase(Database &database, const QList<SchemaScript> &scripts);

} // namespace db
