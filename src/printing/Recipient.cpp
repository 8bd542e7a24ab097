/*
 * Builds and checks e-mail targets and decides which one the next output uses; checking a whole
 * target splits it at the first "#" and passes the left part to the address check.
 */
#include "printing/Recipient.h"

#include <algorithm>

namespace printing {

QString DestinatarioOf(const QString &address, bool cliente)
{
    return address + (cliente ? QLatin1String("#C#") : QLatin1String("#F#"));
}

bool IsValidAddress(const QString &address)
{
    if (!address.contains(QLatin1Char('@')) || address.contains(QLatin1String(".."))) return false;
    return std::none_of(address.begin(), address.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|#").contains(c);
    });
}

bool IsValidRecipient(const QString &destinatario)
{
    // The first "#" ends the address, so "X#C##F#" yields the kind "#C##F#" and is refused.
    const qsizetype hash = destinatario.indexOf(QLatin1Char('#'));
    if (hash < 0) return false;
    const QString kind = destinatario.mid(hash);
    return (kind == QLatin1String("#C#") || kind == QLatin1String("#F#")) &&
           IsValidAddress(destinatario.left(hash));
}

QString NextDestinatario(const QString &current, const QString &fromBox, bool boxTicked,
                         const QString &boxTarget)
{
    if (boxTicked) return boxTarget;
    // With fromBox "X#C#", a current target "Y#C#" differs and stays.
    if (!fromBox.isEmpty() && current == fromBox) return QString();
    return current;
}

} // namespace printing
