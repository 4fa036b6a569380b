#pragma once
// The update check of the start-up and the update-information file.
//
// The file "<EditionNumber>.txt" on the maker's server (scrambled like the course's
// files, read through the condition filter) is saved in the work folder as
// "<EditionNumber>.ini". Effective lines: 1-4 not used; 5 the update's date (dd.MM.yyyy
// or yyyy-MM-dd); 6 the update program's http(s) URL; 7 its size, shown as written; 8 the
// banner count n; 9 .. 8+n the banners' weights in percent (only the first ten kept).
//
// A newer date than that of the course file "\ini\Person.txt" is offered to the user, but
// only from a whole file: a date, an http(s) address on the ExchangeHost server, a size,
// and the banner count after them (a file cut on its way offers nothing; the net trace
// says why).
// The update program is never started unchecked: it is downloaded into a fresh private
// folder (0700) together with its Ed25519 signature (the URL + ".sig", 64 bytes), which
// must verify against the setting `UpdateKey` (the public key, 64 hex digits; without a
// key nothing verifies). Only then is it made executable for the user and started,
// without a shell or arguments, and the program ends. A failed check deletes the files
// and says so, as does an update that passed but cannot be started; the start-up goes on.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

namespace setup {

// The banners' weights from the last update-information file read.
struct BannerWeightsState {
    int16_t Count = 0;                // as read, also above 10
    std::array<int16_t, 11> Weight{}; // 1..10 used; percent
};

// Reads lines 5-7 into the three texts and fills BannerWeights; a file that cannot be
// opened leaves everything as it was, a line that is no number leaves its value. True
// when the file holds the banner count line, so lines 5-7 are whole lines.
bool ReadUpdateInfo(const QString &path, QString &date, QString &url, QString &size);

// Line 5's date: dd.MM.yyyy or yyyy-MM-dd; an invalid date otherwise.
QDate ParseUpdateDate(const QString &text);

// True when `signature` (64 bytes) is an Ed25519 signature of `content` by the key
// `keyHex` (64 hex digits). A malformed key or signature verifies nothing.
bool VerifyUpdateSignature(const QByteArray &content, const QByteArray &signature, const QString &keyHex);

// The check itself (once, at start-up, while ExchangeMode is 1). Without a valid
// UpdateKey nothing is offered. Ends the program when it starts a verified update.
void CheckForUpdate();

// The message after an update that failed the check.
extern const QString kUpdateNotVerifiedMessage;
// The message when the update's download failed (not when the user cancelled it).
extern const QString kUpdateNotLoadedMessage;
// The message when the verified update could not be started (no program, say a zip).
extern const QString kUpdateNotStartedMessage;

} // namespace setup
