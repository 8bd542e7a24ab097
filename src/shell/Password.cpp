/*
 * Turns a typed password into the text to store and judges a typed one against the stored text.
 * The stored value's prefix selects the comparison: an empty value ends the check at once, one
 * without the prefix is compared as clear text, and only one with it reaches libsodium, which is
 * initialised first.
 */
#include "shell/Password.h"

#include "platform/db/Error.h"

#include <sodium.h>

namespace shell {

namespace {

void InitSodium()
{
    // sodium_init is safe to call more than once; a negative result means the library is unusable.
    static const bool ready = sodium_init() >= 0;
    // The outcome of the first call is kept, so a failed initialisation is not retried and later
    // calls throw too.
    if (!ready) throw db::Error(QStringLiteral("Impossibile inizializzare la libreria crittografica."));
}

const char HashPrefix[] = "$argon2id$";

} // namespace

QString HashPassword(const QString &password)
{
    InitSodium();
    const QByteArray clear = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, clear.constData(), static_cast<unsigned long long>(clear.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw db::Error(QStringLiteral("Memoria insufficiente per cifrare la password."));
    }
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(HashPrefix));
}

PasswordCheck CheckPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty()) return PasswordCheck::Accepted;
    if (!IsPasswordHash(stored)) {
        return stored == typed ? PasswordCheck::AcceptedRehash : PasswordCheck::Refused;
    }
    InitSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray clear = typed.toUtf8();
    // Salt and cost are read from the stored hash itself, so raising the limits in HashPassword
    // leaves existing hashes verifiable.
    const bool ok = crypto_pwhash_str_verify(hash.constData(), clear.constData(),
                                             static_cast<unsigned long long>(clear.size())) == 0;
    return ok ? PasswordCheck::Accepted : PasswordCheck::Refused;
}

} // namespace shell
