// Downloads that a server sends without a length, ended by closing the connection, of
// 1 MiB, 100 MiB, 600 MiB and 3 GiB, with the update program's limits (the cap of 512 MiB):
// the growth of the process's peak resident set (goal: at most 32 MiB, whatever the size)
// and the time against a plain read of the same stream from the same server.
//
//     build/bench/setup/setup_download_bench [MiB...]
#include "setup/download.h"
#include "tests/setup/stream_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The anchor: the same stream read and dropped with plain recv calls, in ms.
double plainRead(const QString &host)
{
    const QUrl url(QStringLiteral("http://") + host + QStringLiteral("/"));
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(url.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QElapsedTimer clock;
    clock.start();
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = "GET / HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\n\r\n";
        ::send(s, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        static char buffer[64 * 1024];
        while (::recv(s, buffer, sizeof buffer, 0) > 0) {
        }
    }
    ::close(s);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<qint64> sizes{1, 100, 600, 3072};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes << QByteArray(argv[i]).toLongLong();
    }
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("LastUpdate.exe"));
    std::printf("%10s %10s %12s %12s %8s %16s\n", "MiB sent", "loaded", "plain ms", "download ms", "ratio",
                "peak grew KiB");
    for (const qint64 mib : sizes) {
        const qint64 bytes = mib * 1024 * 1024;
        double plain = 0;
        {
            nettest::StreamingServer server(bytes);
            plain = plainRead(server.host());
        }
        nettest::StreamingServer server(bytes);
        nettest::ResetPeakMemory();
        const qint64 before = nettest::PeakMemoryKiB();
        QElapsedTimer clock;
        clock.start();
        const bool loaded = setup::DownloadFile(QStringLiteral("http://") + server.host() + QStringLiteral("/u.exe"),
                                                target, setup::kUpdateProgramDownload);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const qint64 grew = nettest::PeakMemoryKiB() - before;
        std::printf("%10lld %10s %12.0f %12.0f %8.1f %16lld\n", static_cast<long long>(mib),
                    loaded ? "whole" : "refused", plain, ms, ms / plain, static_cast<long long>(grew));
        QFile::remove(target);
    }
    std::printf("goal: the peak grows at most 32768 KiB, whatever the size; over the cap of %lld MiB refused\n",
                static_cast<long long>(setup::kUpdateProgramDownload.maxBytes / (1024 * 1024)));
    return 0;
}
