#pragma once
// Pupils' passwords. A pupil file never holds a recoverable password: PA keeps an Argon2id
// hash (libsodium's crypto_pwhash_str, interactive limits) of the password upper-cased
// letter by letter (Cyrillic too), so that typing ignores case as it always did. An empty
// PA means no password. Any other stored value is an older plain password: it is compared
// upper-cased in constant time, and the caller stores the hash in its place once it was
// typed right.

#include <QString>

namespace journal {

// The password as it is compared: every letter in upper case, one character for one.
QString PasswordForm(const QString &password);

// The value PA stores for a password: "" for an empty one, else the hash (under 147
// characters, the longest pupil value that reads back whole). "" when hashing fails
// (out of memory), which callers treat as a failed registration, never as no password.
QString HashPassword(const QString &password);

// True for a stored value in the form HashPassword makes (the whole string parsed).
bool IsPasswordHash(const QString &stored);

// Whether `typed` is the password behind the stored PA value (hash or older plain text). A
// hash made with other limits than ours is never verified (false): a pupil file could
// otherwise make the check take any memory and time.
bool CheckPassword(const QString &typed, const QString &stored);

} // namespace journal
