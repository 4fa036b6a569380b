#include "setup/download.h"

#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "setup/fr_waitftp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <fcntl.h>
#include <cmath>

namespace setup {

namespace {

// The progress line is rewritten no more often than this while blocks stream in.
constexpr int kLineEveryMs = 40;

bool cancelAsked(const FR_WaitFTPForm &wait) { return wait.Tag() == QLatin1String("1"); }

// The one progress line, rewritten only when it says something new.
void showProgressLine(FR_WaitFTPForm &wait, const QString &line)
{
    if (wait.List1->ListCount() == 1 && wait.List1->List(0) == line)
        return;
    wait.List1->Clear();
    wait.List1->AddItem(line);
    wait.Refresh();
}

// The bytes come so far, in the word's form for the count: 1 байт, 2 байта, 5 байт.
QString bytesLoadedLine(qint64 received)
{
    return QStringLiteral("Загружено ") + QString::number(received) + QLatin1Char(' ')
           + plat::russianPlural(received, QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт"));
}

// The kilobytes come so far, in the word's form for the count (4 килобайта, 5 килобайт).
QString kilobytesLoadedLine(qint64 bytes)
{
    const qint64 kilobytes = std::llround(double(bytes) / 1024.0);
    return QStringLiteral("Загружено ") + QString::number(kilobytes) + QLatin1Char(' ')
           + plat::russianPlural(kilobytes, QStringLiteral("килобайт"), QStringLiteral("килобайта"),
                                 QStringLiteral("килобайт"));
}

// The file is made durable before it takes its name (the commit syncs it); its pages go
// to the disk while the rest still comes, not all at that end.
void startWriteBack(QSaveFile &file, qint64 &from, qint64 written)
{
    constexpr qint64 kWriteBackEvery = 16 * 1024 * 1024;
    if (written - from < kWriteBackEvery || !file.flush())
        return;
    ::sync_file_range(file.handle(), from, written - from, SYNC_FILE_RANGE_WRITE);
    from = written;
}

} // namespace

bool DownloadFile(const QString &url, const QString &path, const DownloadLimits &limits, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (url.isEmpty() || path.isEmpty())
        return false;
    QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    qint64 total = 0;
    qint64 writtenBack = 0; // bytes of the file whose write to the disk has begun
    bool anyBlock = false;
    bool writeFailed = false;
    bool userCancelled = false;
    QElapsedTimer waited;
    waited.start();
    // The line of a block says what came before it. At the network's pace a block comes
    // far more often than anyone can read a line: the first line shows at once, then the
    // latest block's at most every kLineEveryMs, and the last one before the window goes.
    QElapsedTimer sinceLine;
    qint64 shownFor = 0;  // where the block of the line shown begins; 0: none yet
    qint64 latestFor = 0; // where the latest block past the first begins
    qint64 bytesSaid = 0; // what the byte line said last
    const auto showLineFor = [&](qint64 blockStart) {
        FR_WaitFTPForm &wait = FR_WaitFTP();
        // Never fewer than the bytes already said: the byte line counts what arrived, this
        // one what was written before the block.
        showProgressLine(wait, kilobytesLoadedLine(std::max(blockStart, bytesSaid)));
        shownFor = blockStart;
        sinceLine.start();
        for (int i = 0; i < 5; ++i)
            plat::DoEvents();
    };
    HttpCall call;
    call.url = url;
    call.maxBytes = limits.maxBytes;
    call.limitMs = limits.limitMs;
    call.blockWaitMs = limits.blockWaitMs;
    // A piece is whole blocks (the last piece maybe shorter), as many as came since the last.
    call.onBlock = [&](const QByteArray &piece) {
        anyBlock = true;
        plat::DoEvents();
        if (file.write(piece) != piece.size()) {
            writeFailed = true;
            return false;
        }
        startWriteBack(file, writtenBack, total + piece.size());
        const qint64 first = std::max<qint64>(total, kHttpBlockSize);
        total += piece.size();
        const qint64 last = (total - 1) / kHttpBlockSize * kHttpBlockSize;
        if (last >= first) {
            latestFor = last;
            if (shownFor == 0)
                showLineFor(first);
            if (latestFor > shownFor && sinceLine.elapsed() >= kLineEveryMs)
                showLineFor(latestFor);
        }
        if (FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded(); wait && cancelAsked(*wait)) {
            userCancelled = true;
            return false;
        }
        return true;
    };
    // Between blocks, however slowly they come: the Cancel is seen within moments, and the
    // window says what the download is waiting for.
    call.onWait = [&](bool replied, qint64 received) {
        FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
        if (!wait)
            return true;
        if (cancelAsked(*wait)) {
            userCancelled = true;
            return false;
        }
        if (!wait->Visible() && limits.showWaitAfterMs >= 0 && waited.elapsed() >= limits.showWaitAfterMs)
            wait->Show();
        if (shownFor == 0 && wait->Visible()) {
            if (replied)
                bytesSaid = received;
            showProgressLine(*wait, replied ? bytesLoadedLine(received) : QStringLiteral("Соединение с сервером..."));
        }
        return true;
    };
    const HttpOutcome outcome = HttpExchange(call);
    if (outcome.succeeded() && !writeFailed && !userCancelled && latestFor > shownFor)
        showLineFor(latestFor);
    // A click that came with the last bytes still counts: what the user cancelled is no
    // download to go on with.
    if (FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded(); wait && cancelAsked(*wait))
        userCancelled = true;
    const bool ok = outcome.succeeded() && !writeFailed && !userCancelled;
    if (anyBlock)
        UnloadFR_WaitFTP();
    if (cancelled)
        *cancelled = userCancelled;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace setup
