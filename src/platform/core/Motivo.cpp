/*
 * Turns system failures into a small set of causes and then into Italian sentences. One table of
 * error codes serves both lookups: directly by code, and by searching a text for the C library's
 * description of each code. ConMotivo joins the steps, logging the original text before it returns
 * the sentence for the user.
 */
#include "platform/core/Motivo.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <utility>

namespace io {

namespace {

// The common causes and the error codes that stand for them.
const std::pair<int, Causa> kCodici[] = {
    {ENOENT, Causa::Mancante},  {ENXIO, Causa::Mancante},    {ENODEV, Causa::Mancante},
    {ENOTDIR, Causa::Mancante}, {EACCES, Causa::Permesso},   {EPERM, Causa::Permesso},
    {EROFS, Causa::Permesso},   {EBUSY, Causa::Occupato},    {ETXTBSY, Causa::Occupato},
    {EAGAIN, Causa::Occupato},  {ENOSPC, Causa::DiscoPieno}, {EDQUOT, Causa::DiscoPieno},
    {EFBIG, Causa::DiscoPieno},
};

} // namespace

Causa CausaDiErrno(int codice)
{
    for (const auto &[errore, causa] : kCodici)
        if (errore == codice) return causa;
    return Causa::Altra;
}

// The first table entry whose description appears anywhere in the text wins, regardless of case.
Causa CausaDiTesto(const QString &testo)
{
    if (testo.trimmed().isEmpty()) return Causa::Altra;
    for (const auto &[errore, causa] : kCodici) {
        const QString libreria = QString::fromLocal8Bit(std::strerror(errore));
        // Every string contains the empty one, so an empty description would match any text.
        if (!libreria.isEmpty() && testo.contains(libreria, Qt::CaseInsensitive)) return causa;
    }
    return Causa::Altra;
}

QString TestoCausa(Causa causa)
{
    switch (causa) {
    case Causa::Mancante:
        return QStringLiteral("il file o il dispositivo non esiste");
    case Causa::Permesso:
        return QStringLiteral("permesso negato");
    case Causa::Occupato:
        return QStringLiteral("il file o il dispositivo è occupato da un altro programma");
    case Causa::DiscoPieno:
        return QStringLiteral("il disco è pieno");
    case Causa::Altra:
        // Without a default label, a compiler can warn when a new Causa has no words here; until
        // then it gets the general sentence below.
        break;
    }
    return QStringLiteral("errore di sistema (i dettagli sono nel registro)");
}

QString ConMotivo(const QString &messaggio, const QString &originale, std::optional<Causa> causa)
{
    qWarning().noquote() << messaggio << "-" << originale;
    // Both arguments go in with one arg call, so a "%1" or "%2" inside the message is not
    // replaced.
    return QStringLiteral("%1: %2.").arg(messaggio, TestoCausa(causa.value_or(CausaDiTesto(originale))));
}

} // namespace io
