#pragma once

#include "platform/db/Error.h"

namespace db {

// A commit whose reply was lost with the connection (ServerFault::ConnectionLost): it may have
// been done or not. Whoever can tell (a registration can, by its rows) checks before anything is
// repeated; the connection stays broken until it is opened again.
class UncertainCommit : public Error {
public:
    explicit UncertainCommit(const QString &message) : Error(message, ServerFault::ConnectionLost) {}
};

// A commit the server refused: the transaction was rolled back, and the message says why.
class CommitRefused : public Error {
public:
    CommitRefused(const QString &message, ServerFault fault) : Error(message, fault) {}
};

} // namespace db
