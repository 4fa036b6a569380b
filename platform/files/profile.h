#pragma once
// Private-profile (INI) files as the Windows functions treat them: section and key names
// compare case-insensitively, a line splits at its first '=', values are trimmed, lines
// the call does not touch are kept, nothing is cached between calls. Files are
// Windows-1251 with CR LF; rewrites are atomic.

#include <QString>
#include <QStringList>

namespace plat {

// The stored value of key in section, or `fallback` when the file, section or key is
// missing. A stored empty value reads as empty. The result holds at most bufferSize - 1
// characters, as a read into a buffer of that size would.
QString readProfileString(const QString &file, const QString &section, const QString &key,
                          const QString &fallback, int bufferSize = 200);

// Writes key=value into section, creating the file, section or key. False when the file
// cannot be written, or when it exists but cannot be read (a rewrite would lose every
// other key); the old file is then untouched.
bool writeProfileString(const QString &file, const QString &section, const QString &key,
                        const QString &value);

// Removes one key; removes the whole section when key is empty. False, with the file
// untouched, when it cannot be read or written.
bool deleteProfileKey(const QString &file, const QString &section, const QString &key);

// The key names of a section, in file order.
QStringList profileKeys(const QString &file, const QString &section);

} // namespace plat
