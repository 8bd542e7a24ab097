#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Server failures that a user can cause, told apart so that callers can react (a conflict is
// worth a retry) whatever the language of the message.
enum class ServerFault {
    None,
    Duplicate,
    Conflict,
    TooLong,
    OutOfRange,
    Required,
    Referenced,
    ConnectionLost
};

// A failure of the data layer or of the server, with its (Italian or server) message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, ServerFault fault = ServerFault::None,
                   const QString &fieldName = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_fault(fault),
          m_fieldName(fieldName)
    {
    }
    const QString &Message() const { return m_message; }
    ServerFault Fault() const { return m_fault; }
    // The field (column) the failure is about, when it names one (a required value missing).
    const QString &FieldName() const { return m_fieldName; }

private:
    QString m_message;
    ServerFault m_fault;
    QString m_fieldName;
};

// The refusals of a write that finds its row changed, or gone, since it was read.
inline const QString ChangedByOther = QStringLiteral("Il record è stato modificato da un altro utente: "
                                                     "rileggere i dati e ripetere la modifica.");
inline const QString DeletedByOther =
    QStringLiteral("Il record non esiste più: è stato eliminato da un altro utente.");
// Whether the error is such a refusal (alone or after the name of the row): the way on is to read
// the row again, never to write what was read before.
inline bool ChangedElsewhere(const Error &error)
{
    return error.Message().endsWith(ChangedByOther) || error.Message().endsWith(DeletedByOther);
}

// Thrown from an event handler to abandon the current operation without a message,
// as the old engine's silent abort did.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "abort"; }
};

} // namespace db
