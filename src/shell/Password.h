#pragma once

#include <QString>

// Profile passwords: stored as salted Argon2id hashes (libsodium's crypto_pwhash_str format).
// A profile may still hold the clear value of an older installation; it is accepted once by
// exact match and the caller then replaces it with its hash.
namespace shell {

enum class PasswordCheck {
    Refused,
    Accepted,
    AcceptedRehash // a clear stored value matched: store HashPassword(typed) in its place
};

// Hashes the password with a fresh salt. Throws db::Error when hashing fails (out of memory).
QString HashPassword(const QString &password);
// True when the stored value is a hash made by HashPassword (rather than a clear value).
bool IsPasswordHash(const QString &stored);
// An empty stored value accepts any typed password: such a profile is open by choice.
PasswordCheck CheckPassword(const QString &stored, const QString &typed);

} // namespace shell
