#pragma once
// The journal archives: zip files of one entry, deflated at level 9 (libzip). Reading
// takes out only the one entry expected, by its exact bare name: a regular file no larger
// than a limit whose checksum holds, written whole or not at all. Other entries, paths,
// links and oversized ("bomb") entries write nothing, so an archive from the server can
// never replace the common file, another pupil's file or anything outside its folder.
// The work is done by the zip module (platform/runtime/modules.h), loaded on first use:
// libzip brings OpenSSL's libcrypto, which the start-up need not load. Without the module
// every call fails as an unreadable or unwritable archive would.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace setup {

// Creates `archive` (replacing it) holding the bytes `data` under the entry name `entry`.
[[nodiscard]] bool ZipAddBytes(const QString &archive, const QByteArray &data, const QString &entry);

// Extracts the entry named exactly `entry` of `archive` into the file `target` (through
// a temporary file, renamed when whole). False, and no file at `target`, when the archive
// cannot be read, has no such entry, the entry is a link or a folder, is larger than
// maxBytes, or its bytes do not match their checksum.
[[nodiscard]] bool ExtractExpectedEntry(const QString &archive, const QString &entry, const QString &target,
                                        qint64 maxBytes);

// The limit for a pupil file or protocol from the server (the protocol is cut to 500000
// bytes when a session opens; a pupil file is far smaller).
constexpr qint64 kJournalEntryLimit = 4 * 1024 * 1024;

// An archive made in memory (the exported office documents): the entries in the given
// order, names in UTF-8, deflated. Empty when libzip refuses.
using ZipEntries = std::vector<std::pair<QString, QByteArray>>;
QByteArray ZipArchiveBytes(const ZipEntries &entries);

// The zip module's entries, behind the three functions above.
extern "C" bool kronavZipAddBytes(const QString &archive, const QByteArray &data, const QString &entry);
extern "C" bool kronavExtractExpectedEntry(const QString &archive, const QString &entry, const QString &target,
                                           qint64 maxBytes);
extern "C" void kronavZipArchiveBytes(const ZipEntries &entries, QByteArray &bytes);

} // namespace setup
