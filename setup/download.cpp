#include "setup/download.h"

#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "setup/fr_waitftp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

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

// Makes a file's bytes durable while the rest of it still comes, in a thread of its own:
// the sync before the file takes its name (the commit's) then waits only for the last few
// MiB, not for a whole file on a disk that other programs keep busy. A round is asked for
// each kSyncEvery bytes, so a slow transfer does not sync at every block. The thread syncs
// through a descriptor of its own and shares only `Rounds`, so a download given up need not
// wait for a round on a slow disk: the thread goes on alone and ends after it.
class SyncAsItComes {
public:
    explicit SyncAsItComes(QSaveFile &file) : m_file(file) {}
    ~SyncAsItComes()
    {
        if (!m_thread.joinable())
            return;
        stop();
        if (m_givenUp)
            m_thread.detach();
        else
            m_thread.join();
    }
    // The file holds `total` bytes now.
    void written(qint64 total)
    {
        constexpr qint64 kSyncEvery = 4 * 1024 * 1024;
        if (total - m_askedAt < kSyncEvery || !m_file.flush())
            return;
        m_askedAt = total;
        if (!m_thread.joinable()) {
            const int handle = ::fcntl(m_file.handle(), F_DUPFD_CLOEXEC, 0);
            if (handle < 0)
                return;
            m_thread = std::thread(run, m_rounds, handle);
        }
        {
            const std::lock_guard<std::mutex> hold(m_rounds->lock);
            m_rounds->more = true;
        }
        m_rounds->wake.notify_one();
    }
    // No further round begins. A download given up does not wait for the round that runs;
    // one to be committed does (its sync waits for the same bytes).
    void stop(bool givenUp = false)
    {
        m_givenUp = m_givenUp || givenUp;
        {
            const std::lock_guard<std::mutex> hold(m_rounds->lock);
            m_rounds->stop = true;
        }
        m_rounds->wake.notify_one();
    }

private:
    struct Rounds {
        std::mutex lock;
        std::condition_variable wake;
        bool more = false;
        bool stop = false;
    };
    static void run(std::shared_ptr<Rounds> rounds, int handle)
    {
        std::unique_lock<std::mutex> hold(rounds->lock);
        for (;;) {
            rounds->wake.wait(hold, [&rounds] { return rounds->stop || rounds->more; });
            if (rounds->stop)
                break;
            rounds->more = false;
            hold.unlock();
            ::fdatasync(handle);
            hold.lock();
        }
        ::close(handle);
    }

    QSaveFile &m_file;
    qint64 m_askedAt = 0; // the size of the file at the last round asked for
    bool m_givenUp = false;
    std::shared_ptr<Rounds> m_rounds = std::make_shared<Rounds>();
    std::thread m_thread;
};

// What the wait window says while a download comes. The line of a block says what came
// before it. At the network's pace a block comes far more often than anyone can read a
// line: the first line shows at once, then the latest block's at most every kLineEveryMs,
// and the last one before the window goes.
class ProgressLines {
public:
    // A piece written: the file held `before` bytes and holds `total` now.
    void written(qint64 before, qint64 total)
    {
        const qint64 first = std::max<qint64>(before, kHttpBlockSize);
        const qint64 last = (total - 1) / kHttpBlockSize * kHttpBlockSize;
        if (last < first)
            return;
        m_latestFor = last;
        if (m_shownFor == 0)
            show(first);
        if (m_latestFor > m_shownFor && m_sinceLine.elapsed() >= kLineEveryMs)
            show(m_latestFor);
    }
    // Between blocks, however slowly they come: the window shows once its wait is up and
    // says what the download is waiting for.
    void waiting(FR_WaitFTPForm &wait, qint64 showAfterMs, qint64 waitedMs, bool replied, qint64 received)
    {
        if (!wait.Visible() && showAfterMs >= 0 && waitedMs >= showAfterMs)
            wait.Show();
        if (m_shownFor == 0 && wait.Visible()) {
            if (replied)
                m_bytesSaid = received;
            showProgressLine(wait, replied ? bytesLoadedLine(received) : QStringLiteral("Соединение с сервером..."));
        }
    }
    // The latest block's line, if the last one shown was an earlier block's.
    void finish()
    {
        if (m_latestFor > m_shownFor)
            show(m_latestFor);
    }

private:
    void show(qint64 blockStart)
    {
        // Never fewer than the bytes already said: the byte line counts what arrived, this
        // one what was written before the block.
        showProgressLine(FR_WaitFTP(), kilobytesLoadedLine(std::max(blockStart, m_bytesSaid)));
        m_shownFor = blockStart;
        m_sinceLine.start();
        for (int i = 0; i < 5; ++i)
            plat::DoEvents();
    }

    QElapsedTimer m_sinceLine;
    qint64 m_shownFor = 0;  // where the block of the line shown begins; 0: none yet
    qint64 m_latestFor = 0; // where the latest block past the first begins
    qint64 m_bytesSaid = 0; // what the byte line said last
};

// Whether the user asked the wait window to cancel.
bool cancelAskedInWindow()
{
    FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
    return wait && cancelAsked(*wait);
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
    SyncAsItComes syncing(file);
    bool anyBlock = false;
    bool writeFailed = false;
    bool userCancelled = false;
    QElapsedTimer waited;
    waited.start();
    ProgressLines lines;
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
        syncing.written(total + piece.size());
        lines.written(total, total + piece.size());
        total += piece.size();
        userCancelled = cancelAskedInWindow();
        return !userCancelled;
    };
    // The Cancel is seen within moments between blocks too.
    call.onWait = [&](bool replied, qint64 received) {
        FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
        if (!wait)
            return true;
        userCancelled = cancelAsked(*wait);
        if (!userCancelled)
            lines.waiting(*wait, limits.showWaitAfterMs, waited.elapsed(), replied, received);
        return !userCancelled;
    };
    const HttpOutcome outcome = HttpExchange(call);
    if (outcome.succeeded() && !writeFailed && !userCancelled)
        lines.finish();
    // A click that came with the last bytes still counts: what the user cancelled is no
    // download to go on with.
    userCancelled = userCancelled || cancelAskedInWindow();
    const bool ok = outcome.succeeded() && !writeFailed && !userCancelled;
    if (anyBlock)
        UnloadFR_WaitFTP();
    if (cancelled)
        *cancelled = userCancelled;
    syncing.stop(!ok);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace setup
