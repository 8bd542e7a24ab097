#pragma once

#include <QString>

#include <optional>

// Why a file, device or printer operation failed, in Italian. The C library, Qt and the print
// service describe their failures in English ("No such file or directory"); the user reads the
// Italian words for the common causes, and the original text goes to the log for whoever has
// to look further.
namespace io {

enum class Causa {
    Mancante,   // the file, folder or device does not exist
    Permesso,   // no permission, or a read-only medium
    Occupato,   // held by another program
    DiscoPieno, // no space left
    Altra,
};

// The cause of a C library error code.
Causa CausaDiErrno(int codice);
// The cause a system text names: it is compared with the C library's own texts of the common
// causes, in the language the program runs in, so that Qt's and the drivers' texts (which quote
// them) are recognised too.
Causa CausaDiTesto(const QString &testo);
// The Italian words for a cause.
QString TestoCausa(Causa causa);

// "<messaggio>: <Italian reason>." The cause is taken from `originale` unless given; the
// message with the original text is logged as a warning.
QString ConMotivo(const QString &messaggio, const QString &originale, std::optional<Causa> causa = {});

} // namespace io
