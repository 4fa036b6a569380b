#pragma once
// The program's one download routine. The whole resource at an http(s) URL goes into the
// file at a local path, replacing it, at the network's pace: the bytes arrive in blocks of
// 4096 bytes, written as many at a time as have come. From the second block on
// FR_WaitFTP's list shows "Загружено <n> килобайт" for what arrived before a block: the
// second block's line at once, then the latest block's at most a few dozen times a
// second, and the last block's at the end. While the window is up and that line is not
// there yet, the list says what is going on (the connection, the bytes come so far). A
// Cancel there stops the download within moments, whether a block is complete or not: a
// slow server cannot hold it.
//
// True only for a 2xx reply that arrived whole and was not cancelled; an empty 200 gives
// true and an empty file. Anything else (an error status, a broken connection, a time-out,
// Cancel, more than the limits allow) gives false and leaves no file at the path: the
// bytes stream to a temporary file beside it, renamed only on success, so a half download
// is never taken for the whole.

#include "setup/http.h"

#include <QString>
#include <QtGlobal>

namespace setup {

// What one kind of download may take: its size and its whole time on the real clock. A
// server that sends more, or trickles past the deadline, gives a failed download.
struct DownloadLimits {
    qint64 maxBytes;
    int limitMs;
    int blockWaitMs = -1;     // > 0: the reply and then each whole block must come within this
    int showWaitAfterMs = -1; // >= 0: FR_WaitFTP, loaded by the caller, shows after this wait
};
// The update information file is a few lines, read at every start: it must never hold the
// start-up for long.
constexpr DownloadLimits kUpdateInfoDownload{16 * 1024, 5000};
// A detached signature is 64 bytes.
constexpr DownloadLimits kSignatureDownload{1024, 10000};
// A pupil's journal archive: a pupil file and a protocol, zipped. It holds up a pupil's
// section entry: a server that gives nothing useful (no reply, or less than a block) for a
// few seconds is given up, and a longer wait shows its window with a Cancel.
constexpr DownloadLimits kJournalArchiveDownload{8 * 1024 * 1024, kJournalExchangeMs, 5000, 700};
// The update program; its window has a Cancel.
constexpr DownloadLimits kUpdateProgramDownload{qint64(512) * 1024 * 1024, 30 * 60 * 1000};

// `cancelled`, when given, tells a Cancel of the user apart from a failure.
[[nodiscard]] bool DownloadFile(const QString &url, const QString &path, const DownloadLimits &limits,
                                bool *cancelled = nullptr);

} // namespace setup
