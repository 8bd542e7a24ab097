#pragma once

#include "platform/db/Alias.h"

#include <QString>

class QFileDevice;

namespace db {

// A consistent copy of a Firebird database while it is open and in use: the server's own backup
// (the services manager, in this process for an embedded database, on the server for a server
// one) streamed into `file` on this computer, in the format Firebird's restore reads. The account
// and password go to the services manager with the request, never on a command line. The copy is
// written under a temporary name and renamed when complete, so an interrupted one leaves no file
// that looks whole. Throws db::Error with the server's reason.
void BackupDatabase(const Alias &alias, const QString &file);
// The same copy written into a file already open for writing; a write it refuses ends the copy
// with the system's reason in Italian ("il disco è pieno").
void BackupDatabase(const Alias &alias, QFileDevice &uscita);

} // namespace db
