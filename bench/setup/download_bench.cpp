// The update program's download (its limits: the cap of 512 MiB) against the curl program
// from the same loopback server, in turns: 1, 100 and 512 MiB, each with and without a
// declared length (the latter ended by closing the connection). Each turn times both, in
// alternating order, and its ratio is download / curl; the table gives min/median/max over
// the turns, the growth of the process's peak resident set (goal: at most 32 MiB) and the
// load average before and after each row. As in the update check, the download's window
// shows before each download begins, and the network module has been loaded by an earlier
// download (the information file): one download before the table loads it, and its time
// is printed on its own. Then Cancel, clicked in the download's window: the
// time from the click until the download has ended and left no file (goal: within a
// second), while the bytes stream as fast as the loopback goes and while a server that
// declared 512 MiB stalls after 16 MiB.
//
//     build/bench/setup/setup_download_bench [--turns N] [MiB...]
#include "setup/download.h"
#include "setup/fr_waitftp.h"
#include "platform/runtime/runtime.h"
#include "tests/setup/stream_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The anchor: the curl program saving the same reply into the same folder, in ms; a
// negative time when it could not run or failed.
double curlDownload(const QString &url, const QString &target)
{
    const QByteArray u = url.toLocal8Bit();
    const QByteArray t = target.toLocal8Bit();
    char *argv[] = {const_cast<char *>("curl"),
                    const_cast<char *>("-s"),
                    const_cast<char *>("-f"),
                    const_cast<char *>("-o"),
                    const_cast<char *>(t.constData()),
                    const_cast<char *>(u.constData()),
                    nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return msSince(clock);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// The offscreen platform says at every show that it cannot raise a window.
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QLatin1String("does not support raise()")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

QString urlOf(const nettest::StreamingServer &server)
{
    return QStringLiteral("http://") + server.host() + QStringLiteral("/u.exe");
}

// The download's window shows before it begins, as the update check shows it.
void showWindow()
{
    setup::FR_WaitFTP().Show();
    plat::DoEvents();
}

// The first download of the process: it loads the network module, as the update check's
// information file does before the program comes.
bool firstDownload(const QString &target)
{
    nettest::StreamingServer server(4096, true);
    QElapsedTimer clock;
    clock.start();
    const bool loaded = setup::DownloadFile(urlOf(server), target, setup::kUpdateProgramDownload);
    std::printf("first download (loads the network module): %.0f ms\n", msSince(clock));
    QFile::remove(target);
    return loaded;
}

// One row of the table: `turns` downloads of `mib` MiB against curl, in alternating order.
bool transferRow(qint64 mib, bool declared, int turns, const QString &ours, const QString &theirs)
{
    const qint64 bytes = mib * 1024 * 1024;
    nettest::StreamingServer server(bytes, declared);
    const QString url = urlOf(server);
    const double loadBefore = loadAverage();
    std::vector<double> downloadMs, curlMs, ratios;
    qint64 grewMost = 0;
    bool allWhole = true;
    for (int turn = 0; turn < turns; ++turn) {
        double mine = -1, anchor = -1;
        const auto runOurs = [&] {
            showWindow();
            nettest::ResetPeakMemory();
            const qint64 before = nettest::PeakMemoryKiB();
            QElapsedTimer clock;
            clock.start();
            const bool loaded = setup::DownloadFile(url, ours, setup::kUpdateProgramDownload);
            mine = msSince(clock);
            grewMost = std::max(grewMost, nettest::PeakMemoryKiB() - before);
            if (!loaded || QFile(ours).size() != bytes)
                allWhole = false;
            QFile::remove(ours);
        };
        const auto runCurl = [&] {
            anchor = curlDownload(url, theirs);
            QFile::remove(theirs);
        };
        if (turn % 2) {
            runCurl();
            runOurs();
        } else {
            runOurs();
            runCurl();
        }
        if (anchor <= 0) {
            std::printf("the curl program did not load the reply\n");
            return false;
        }
        downloadMs.push_back(mine);
        curlMs.push_back(anchor);
        ratios.push_back(mine / anchor);
    }
    const Spread d = spread(downloadMs), c = spread(curlMs), r = spread(ratios);
    std::printf("%6lld %7s %6.0f/%6.0f/%6.0f  %6.0f/%6.0f/%6.0f  %5.2f/%5.2f/%5.2f %10lld %5.1f-%-5.1f\n",
                static_cast<long long>(mib), declared ? "given" : "none", d.min, d.median, d.max, c.min, c.median,
                c.max, r.min, r.median, r.max, static_cast<long long>(grewMost), loadBefore, loadAverage());
    std::fflush(stdout);
    return allWhole;
}

// One cancelled download: Cancel is clicked in its window once `ready` says so (given the
// kilobytes its line shows); the ms from the click until DownloadFile returned, negative
// when it was not cancelled or left a file in `folder`.
double cancelTurn(const QString &url, const QString &folder, const std::function<bool(qint64)> &ready)
{
    QElapsedTimer sinceClick;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        setup::FR_WaitFTPForm *wait = setup::FR_WaitFTPIfLoaded();
        if (sinceClick.isValid() || !wait || wait->List1->ListCount() != 1)
            return;
        if (ready(wait->List1->List(0).split(QLatin1Char(' ')).value(1).toLongLong())) {
            wait->Cancel_Click();
            sinceClick.start();
        }
    });
    watch.start();
    showWindow();
    bool cancelled = false;
    const bool loaded =
        setup::DownloadFile(url, folder + QStringLiteral("/LastUpdate.exe"), setup::kUpdateProgramDownload, &cancelled);
    const double ms = sinceClick.isValid() ? msSince(sinceClick) : -1;
    const bool clean = QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty();
    return !loaded && cancelled && clean ? ms : -1;
}

// The two rows of Cancel: in full flow (clicked past 32 MiB of 512) and at a stall.
bool cancelRows(int turns, const QString &folder)
{
    std::printf("%-30s %22s %11s\n", "cancel", "click to end, ms", "load");
    for (const bool stalls : {false, true}) {
        constexpr qint64 kMiB = 1024 * 1024;
        nettest::StreamingServer server(512 * kMiB, stalls, stalls ? 16 * kMiB : -1);
        const double loadBefore = loadAverage();
        std::vector<double> ms;
        for (int turn = 0; turn < turns; ++turn) {
            const double took = cancelTurn(urlOf(server), folder,
                                           [&](qint64 kib) { return stalls ? server.stalled() : kib >= 32 * 1024; });
            if (took < 0) {
                std::printf("a cancelled download did not end cancelled, or left a file\n");
                return false;
            }
            ms.push_back(took);
        }
        const Spread t = spread(ms);
        std::printf("%-30s %6.1f/%6.1f/%6.1f  %5.1f-%-5.1f\n",
                    stalls ? "server stalls after 16 MiB" : "bytes in full flow", t.min, t.median, t.max, loadBefore,
                    loadAverage());
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(dropRaiseWarnings);
    int turns = 9;
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--turns" && i + 1 < argc)
            turns = std::max(1, QByteArray(argv[++i]).toInt());
        else
            sizes << QByteArray(argv[i]).toLongLong();
    }
    if (sizes.isEmpty())
        sizes = {1, 100, 512};
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("LastUpdate.exe"));
    const QString theirs = folder.filePath(QStringLiteral("curl.out"));
    bool allWhole = firstDownload(ours);
    std::printf("%d turns; times in ms, min/median/max\n", turns);
    std::printf("%6s %7s %22s %22s %20s %10s %11s\n", "MiB", "length", "download", "curl", "ratio", "peak+KiB", "load");
    for (const qint64 mib : sizes)
        for (const bool declared : {false, true})
            allWhole = transferRow(mib, declared, turns, ours, theirs) && allWhole;
    const bool cancels = cancelRows(turns, folder.path());
    std::printf("goal: ratio at most 2 for every size, with and without a length; the peak grows at most 32768 "
                "KiB; a Cancel ends the download within 1000 ms%s\n",
                allWhole && cancels ? "" : "; SOME DOWNLOADS FAILED");
    return allWhole && cancels ? 0 : 1;
}
