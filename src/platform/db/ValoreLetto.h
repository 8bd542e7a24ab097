#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// A value read from the server as a text to compare with a later read of the same column: a
// claim that holds a row WITH LOCK and reads it again compares what the window read with what
// stands now, column by column, whatever the column's type.
inline QString ValoreLetto(const QVariant &value)
{
    if (value.isNull()) return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

} // namespace db
