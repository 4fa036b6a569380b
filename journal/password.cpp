#include "journal/password.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace journal {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A fixed-size digest of a text, so that texts of different lengths compare in the same time.
QByteArray digest(const QByteArray &text)
{
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char *>(text.constData()), text.size(), nullptr, 0);
    return out;
}

} // namespace

QString PasswordForm(const QString &password)
{
    QString upper = password;
    for (QChar &c : upper)
        c = c.toUpper(); // one character for one: "ß" stays, no "SS"
    return upper;
}

QString HashPassword(const QString &password)
{
    if (password.isEmpty() || !sodiumReady())
        return QString();
    const QByteArray text = PasswordForm(password).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, text.constData(), static_cast<unsigned long long>(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    // The whole string in libsodium's form, not only its prefix: an older plain password
    // may begin with "$argon2id$" too and must still compare as typed.
    static const QRegularExpression hash(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=\\d+,t=\\d+,p=\\d+\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    return hash.match(stored).hasMatch();
}

bool CheckPassword(const QString &typed, const QString &stored)
{
    if (!sodiumReady())
        return false;
    const QByteArray text = PasswordForm(typed).toUtf8();
    if (IsPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        // Only hashes with our own limits are verified: a pupil file is outside input, and
        // a hash naming gigabytes of memory or hours of work would stall the journal.
        if (crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0)
            return false;
        return crypto_pwhash_str_verify(hash.constData(), text.constData(),
                                        static_cast<unsigned long long>(text.size()))
               == 0;
    }
    const QByteArray a = digest(text), b = digest(PasswordForm(stored).toUtf8());
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace journal
