#pragma once

#include <QString>

// The e-mail target of an outbox export: the address followed by "#C#" (customer) or "#F#"
// (supplier), the form in which the e-mail sender reads it back from the file name.
namespace printing {

QString DestinatarioOf(const QString &address, bool cliente);

// An address can be used when it holds "@" and nothing that would change the outbox file's
// folder or name: no separator, drive colon, wildcard, "#", ".." or control character.
bool IsValidAddress(const QString &address);
// A whole target: a valid address, then "#C#" or "#F#".
bool IsValidRecipient(const QString &destinatario);

// DestinatarioPosta for the next output of one print manager. While the e-mail box is ticked
// the box gives the target; once it is unticked, a target the box gave earlier (fromBox) is
// cleared, while one the caller set (the document form's silent print) stays.
QString NextDestinatario(const QString &current, const QString &fromBox, bool boxTicked,
                         const QString &boxTarget);

} // namespace printing
