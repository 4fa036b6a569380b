// The update program's download (its limits: the cap of 512 MiB) against the curl program
// from the same loopback server, in turns: 1, 100 and 512 MiB, each with and without a
// declared length (the latter ended by closing the connection). Each turn times both, in
// alternating order, and its ratio is download / curl; the table gives min/median/max over
// the turns, the growth of the process's peak resident set (goal: at most 32 MiB) and the
// load average before and after each row.
//
//     build/bench/setup/setup_download_bench [--turns N] [MiB...]
#include "setup/download.h"
#include "tests/setup/stream_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    std::printf("%d turns; times in ms, min/median/max\n", turns);
    std::printf("%6s %7s %22s %22s %20s %10s %11s\n", "MiB", "length", "download", "curl", "ratio", "peak+KiB", "load");
    bool allWhole = true;
    for (const qint64 mib : sizes) {
        for (const bool declared : {false, true}) {
            const qint64 bytes = mib * 1024 * 1024;
            nettest::StreamingServer server(bytes, declared);
            const QString url = QStringLiteral("http://") + server.host() + QStringLiteral("/u.exe");
            const double loadBefore = loadAverage();
            std::vector<double> downloadMs, curlMs, ratios;
            qint64 grewMost = 0;
            for (int turn = 0; turn < turns; ++turn) {
                double mine = -1, anchor = -1;
                const auto runOurs = [&] {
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
                    return 1;
                }
                downloadMs.push_back(mine);
                curlMs.push_back(anchor);
                ratios.push_back(mine / anchor);
            }
            const Spread d = spread(downloadMs), c = spread(curlMs), r = spread(ratios);
            std::printf("%6lld %7s %6.0f/%6.0f/%6.0f  %6.0f/%6.0f/%6.0f  %5.2f/%5.2f/%5.2f %10lld %5.1f-%-5.1f\n",
                        static_cast<long long>(mib), declared ? "given" : "none", d.min, d.median, d.max, c.min,
                        c.median, c.max, r.min, r.median, r.max, static_cast<long long>(grewMost), loadBefore,
                        loadAverage());
            std::fflush(stdout);
        }
    }
    std::printf("goal: ratio at most 2 for every size, with and without a length; the peak grows at most 32768 "
                "KiB%s\n",
                allWhole ? "" : "; SOME DOWNLOADS FAILED");
    return allWhole ? 0 : 1;
}
