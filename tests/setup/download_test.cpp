// DownloadFile against a loopback server: the bytes, the progress lines of FR_WaitFTP,
// and that a failed, stalled or cancelled download leaves no file behind.

#include "setup/download.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/writable_state.h"
#include "tests/setup/net_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

namespace {

QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + i / 251);
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DownloadTest : public NetTest {
protected:
    DownloadTest()
    {
        // Every progress line shown, in order, as a person would have seen them.
        env.clock.onDoEvents = [this] {
            FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
            if (!wait || wait->List1->ListCount() != 1)
                return;
            const QString line = wait->List1->List(0);
            if (lines.isEmpty() || lines.last() != line)
                lines << line;
            if (cancelAt == line)
                QTest::mouseClick(wait->Cancel, Qt::LeftButton);
        };
    }
    QString target() const { return env.root() + QStringLiteral("/work/file.bin"); }
    QStringList lines;
    QString cancelAt;
};

} // namespace

TEST_F(DownloadTest, TheWholeBodyArrivesWithALineFromTheSecondBlockOn)
{
    env.folder(QStringLiteral("work"));
    const struct {
        int size;
        QStringList lines;
    } cases[] = {
        {10000, {QStringLiteral("Загружено 4 килобайта"), QStringLiteral("Загружено 8 килобайт")}},
        {4096, {}},
        {0, {}},
    };
    for (const auto &c : cases) {
        lines.clear();
        server.route(QStringLiteral("/f"), Route{200, pattern(c.size)});
        EXPECT_TRUE(DownloadFile(ExchangeUrl(QStringLiteral("/f")), target(), kJournalArchiveDownload)) << c.size;
        EXPECT_TRUE(QFile::exists(target())) << c.size;
        EXPECT_EQ(readAll(target()), pattern(c.size)) << c.size;
        EXPECT_EQ(lines, c.lines) << c.size;
    }
}

TEST_F(DownloadTest, AFailedStalledOrCancelledDownloadLeavesNoFile)
{
    env.folder(QStringLiteral("work"));
    httpLimits().stallMs = 300;
    Route stalled{200, pattern(10000)};
    stalled.stallAfterHeaders = true;
    Route paced{200, pattern(10000)};
    paced.pieceBytes = 4096;
    paced.pieceGapMs = 50;
    server.route(QStringLiteral("/missing"), Route{404, "<html>gone</html>"});
    server.route(QStringLiteral("/stalled"), stalled);
    server.route(QStringLiteral("/paced"), paced);
    const struct {
        const char *path;
        const char *cancelAt;
    } cases[] = {{"/missing", ""}, {"/stalled", ""}, {"/paced", "Загружено 4 килобайта"}};
    for (const auto &c : cases) {
        QFile old(target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();
        lines.clear();
        cancelAt = QString::fromUtf8(c.cancelAt);
        EXPECT_FALSE(DownloadFile(ExchangeUrl(QString::fromLatin1(c.path)), target(), kJournalArchiveDownload))
            << c.path;
        EXPECT_FALSE(QFile::exists(target())) << c.path;
    }
    // The cancel came at the line of the second block: no third block was asked for.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Загружено 4 килобайта")});
    EXPECT_EQ(QDir(env.root() + QStringLiteral("/work")).entryList(QDir::Files), QStringList{});
}

// A download takes no more than its kind allows: a reply over the cap, whether its length
// is declared or it just goes on (3 GiB here), and one that trickles past the deadline
// fail within moments and leave no file; a reply of exactly the cap arrives.
TEST_F(DownloadTest, ADownloadStopsAtItsSizeCapAndItsDeadline)
{
    env.folder(QStringLiteral("work"));
    Route endless;
    endless.streamBytes = qint64(3) << 30;
    Route trickle{200, pattern(100)};
    trickle.pieceBytes = 1;
    trickle.pieceGapMs = 200;
    server.route(QStringLiteral("/exact"), Route{200, pattern(6000)});
    server.route(QStringLiteral("/declared"), Route{200, pattern(6001)});
    server.route(QStringLiteral("/endless"), endless);
    server.route(QStringLiteral("/trickle"), trickle);
    const DownloadLimits limits{6000, 1000};
    const struct {
        const char *path;
        bool arrives;
    } cases[] = {{"/exact", true}, {"/declared", false}, {"/endless", false}, {"/trickle", false}};
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(DownloadFile(ExchangeUrl(QString::fromLatin1(c.path)), target(), limits), c.arrives) << c.path;
        EXPECT_LT(clock.elapsed(), 3000) << c.path;
        EXPECT_EQ(QFile::exists(target()), c.arrives) << c.path;
        QFile::remove(target());
    }
}

// A reply without a length that ends when the server closes the connection is plain
// HTTP/1.1: it loads whole up to its cap, however large, like one with a length.
TEST_F(DownloadTest, AReplyEndedByClosingTheConnectionLoadsWhole)
{
    env.folder(QStringLiteral("work"));
    const struct {
        qint64 size;
        qint64 cap;
        bool arrives;
    } cases[] = {
        {2 * 1024 * 1024, 4 * 1024 * 1024, true}, {100, 4 * 1024 * 1024, true}, {2 * 1024 * 1024, 1024 * 1024, false}};
    for (const auto &c : cases) {
        Route closing;
        closing.streamBytes = c.size;
        server.route(QStringLiteral("/closing"), closing);
        EXPECT_EQ(DownloadFile(ExchangeUrl(QStringLiteral("/closing")), target(), DownloadLimits{c.cap, 60000}),
                  c.arrives)
            << c.size;
        EXPECT_EQ(QFileInfo(target()).size(), c.arrives ? c.size : 0) << c.size;
        if (c.arrives) {
            EXPECT_EQ(readAll(target()), QByteArray(qsizetype(c.size), 'x')) << c.size;
        }
        QFile::remove(target());
    }
}

// Every request stays on the server it was sent to: a redirect there is followed, one to
// another server (another port of the same machine here) or to a file is refused before
// that server hears of it.
TEST_F(DownloadTest, ARedirectIsFollowedOnlyOnTheSameServer)
{
    env.folder(QStringLiteral("work"));
    nettest::LoopbackServer other;
    other.route(QStringLiteral("/20.txt"), Route{200, "elsewhere"});
    server.route(QStringLiteral("/there.txt"), Route{200, "here"});
    const struct {
        const char *what;
        QString location;
        QByteArray arrives; // empty: refused
    } cases[] = {
        {"same server, relative", QStringLiteral("/there.txt"), "here"},
        {"same server, absolute", QStringLiteral("http://") + server.host() + QStringLiteral("/there.txt"), "here"},
        {"another server", QStringLiteral("http://") + other.host() + QStringLiteral("/20.txt"), {}},
        {"a file", QStringLiteral("file:///etc/passwd"), {}},
    };
    for (const auto &c : cases) {
        Route redirect{302, "moved"};
        redirect.headers = "Location: " + c.location.toUtf8() + "\r\n";
        server.route(QStringLiteral("/20.txt"), redirect);
        EXPECT_EQ(DownloadFile(ExchangeUrl(QStringLiteral("/20.txt")), target(), kUpdateInfoDownload),
                  !c.arrives.isEmpty())
            << c.what;
        EXPECT_EQ(readAll(target()), c.arrives) << c.what;
        QFile::remove(target());
    }
    EXPECT_EQ(other.paths(), QStringList{});
}

// A site that moved to https answers its old http address with a redirect to https on the
// same host and port: the download follows it there, with the certificate checked, and
// never back down from https to plain http.
TEST_F(DownloadTest, ASiteThatMovedToHttpsIsFollowedThereAndNeverBack)
{
    env.folder(QStringLiteral("work"));
    const nettest::TestCertificate certificate = nettest::MakeTestCertificate(env.folder(QStringLiteral("tls")));
    if (!server.serveTlsToo(certificate))
        GTEST_SKIP() << "no https server: " << certificate.why.toStdString();
    const QByteArray https = "https://" + server.host().toLatin1();
    const QByteArray http = "http://" + server.host().toLatin1();
    Route moved{301, "moved"};
    moved.headers = "Location: " + https + "/secure/20.txt\r\n";
    Route back{302, "back"};
    back.headers = "Location: " + http + "/plain.txt\r\n";
    server.route(QStringLiteral("/20.txt"), moved);
    server.route(QStringLiteral("/secure/20.txt"), Route{200, "over https"});
    server.route(QStringLiteral("/secure/back.txt"), back);
    server.route(QStringLiteral("/plain.txt"), Route{200, "over http"});
    const struct {
        const char *what;
        QByteArray url;
        bool trusted;       // the certificate's authority known to the system
        QByteArray arrives; // empty: refused
        QStringList paths;
    } cases[] = {
        {"moved to https", http + "/20.txt", true, "over https", {"/20.txt", "/secure/20.txt"}},
        {"an unknown certificate", http + "/20.txt", false, {}, {"/20.txt"}},
        {"back to http", https + "/secure/back.txt", true, {}, {"/secure/back.txt"}},
    };
    for (const auto &c : cases) {
        const qsizetype before = server.requests().size();
        if (c.trusted)
            qputenv("SSL_CERT_FILE", certificate.certFile.toLocal8Bit());
        else
            qunsetenv("SSL_CERT_FILE");
        EXPECT_EQ(DownloadFile(QString::fromLatin1(c.url), target(), kUpdateInfoDownload), !c.arrives.isEmpty())
            << c.what;
        EXPECT_EQ(readAll(target()), c.arrives) << c.what;
        QStringList paths;
        for (qsizetype i = before; i < server.requests().size(); ++i) {
            const nettest::Request &r = server.requests()[i];
            paths << QString::fromLatin1(r.path);
            EXPECT_EQ(r.tls, r.path.startsWith("/secure/")) << c.what << " " << r.path.constData();
        }
        EXPECT_EQ(paths, c.paths) << c.what;
        QFile::remove(target());
    }
    qunsetenv("SSL_CERT_FILE");
}

// Whatever a server sends without a length, the download holds no more than a small
// buffer of it in memory: it streams to its file, loads whole up to the cap of an update
// and stops there. The server runs in a thread of its own and sends as fast as the
// loopback goes, as a real one does (tested in the old code: 598 MiB resident for 600).
TEST_F(DownloadTest, AReplyWithoutALengthLoadsWholeOrStopsAtTheCapInLittleMemory)
{
    env.folder(QStringLiteral("work"));
    env.clock.onDoEvents = nullptr; // the fixture's list of every progress line would grow
    if (nettest::PeakMemoryKiB() == 0)
        GTEST_SKIP() << "the system keeps no peak resident set";
    constexpr qint64 kMiB = 1024 * 1024;
    const struct {
        qint64 size;
        bool arrives;
    } cases[] = {{1 * kMiB, true}, {100 * kMiB, true}, {600 * kMiB, false}};
    for (const auto &c : cases) {
        nettest::StreamingServer stream(c.size);
        setSetting(QStringLiteral("ExchangeHost"), stream.host());
        nettest::ResetPeakMemory();
        const qint64 before = nettest::PeakMemoryKiB();
        EXPECT_EQ(DownloadFile(ExchangeUrl(QStringLiteral("/LastUpdate.exe")), target(), kUpdateProgramDownload),
                  c.arrives)
            << c.size;
        const qint64 grown = nettest::PeakMemoryKiB() - before;
        EXPECT_LT(grown, 32 * 1024) << c.size << " bytes: the peak grew by " << grown << " KiB";
        EXPECT_EQ(QFileInfo(target()).size(), c.arrives ? c.size : 0) << c.size;
        QFile::remove(target());
    }
}

// At the network's pace the line still begins at the second block and ends at the last,
// always growing, but it is rewritten only as often as a person can read it.
TEST_F(DownloadTest, AFastDownloadShowsTheSecondBlockTheLastAndAReadablePaceBetween)
{
    env.folder(QStringLiteral("work"));
    constexpr qint64 kBytes = 20 * 1024 * 1024;
    nettest::StreamingServer stream(kBytes, true);
    setSetting(QStringLiteral("ExchangeHost"), stream.host());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(DownloadFile(ExchangeUrl(QStringLiteral("/LastUpdate.exe")), target(), kUpdateProgramDownload));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(QFileInfo(target()).size(), kBytes);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Загружено 4 килобайта"));
    EXPECT_EQ(lines.last(), QStringLiteral("Загружено %1 килобайт").arg((kBytes - 4096) / 1024));
    qint64 before = 0;
    for (const QString &line : lines) {
        const qint64 kib = line.split(QLatin1Char(' ')).value(1).toLongLong();
        EXPECT_GT(kib, before) << line.toStdString();
        before = kib;
    }
    // The first and the last, and between them one line per 40 ms at most.
    EXPECT_LE(lines.size(), 2 + took / 40) << took << " ms";
}

// A Cancel while the bytes come as fast as the loopback goes ends the download within a
// second, with nothing left behind and the window gone.
TEST_F(DownloadTest, ACancelDuringAFastDownloadEndsItWithinASecond)
{
    env.folder(QStringLiteral("work"));
    // A teacher's copy and a file named like a temporary one of ours lie beside the target:
    // the cancel takes away only what the download wrote.
    const QStringList beside = {QStringLiteral("file.bin.backup"), QStringLiteral("file.bin.Ab12Cd")};
    for (const QString &name : beside)
        env.writeFile(QStringLiteral("work/") + name, "kept");
    nettest::StreamingServer stream(qint64(3) << 30);
    setSetting(QStringLiteral("ExchangeHost"), stream.host());
    QElapsedTimer sinceClick;
    env.clock.onDoEvents = [&] {
        FR_WaitFTPForm *wait = FR_WaitFTPIfLoaded();
        if (sinceClick.isValid() || !wait || wait->List1->ListCount() != 1)
            return;
        // Some megabytes in, while they still stream.
        if (wait->List1->List(0).split(QLatin1Char(' ')).value(1).toLongLong() >= 8 * 1024) {
            QTest::mouseClick(wait->Cancel, Qt::LeftButton);
            sinceClick.start();
        }
    };
    bool cancelled = false;
    EXPECT_FALSE(
        DownloadFile(ExchangeUrl(QStringLiteral("/LastUpdate.exe")), target(), kUpdateProgramDownload, &cancelled));
    ASSERT_TRUE(sinceClick.isValid());
    EXPECT_LT(sinceClick.elapsed(), 1000);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(QFile::exists(target()));
    QStringList left = QDir(env.root() + QStringLiteral("/work")).entryList(QDir::Files);
    left.sort();
    QStringList expected = beside;
    expected.sort();
    EXPECT_EQ(left, expected);
    for (const QString &name : beside) {
        QFile kept(env.root() + QStringLiteral("/work/") + name);
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == "kept") << name.toStdString();
    }
    EXPECT_EQ(FR_WaitFTPIfLoaded(), nullptr);
}
