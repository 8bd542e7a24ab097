#pragma once

#include <QString>
#include <stdexcept>

namespace rep {

// A failure of the report engine or of its output (bad expression, unreadable file, printer),
// with an Italian message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

} // namespace rep
