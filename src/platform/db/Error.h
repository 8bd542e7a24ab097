#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure of the data layer or of the server, with its (Italian or server) message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Thrown from an event handler to abandon the current operation without a message,
// as the old engine's silent abort did.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "abort"; }
};

} // namespace db
