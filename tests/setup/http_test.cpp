// The HTTP layer and the online test against a loopback server: the ExchangeHost setting,
// what a request carries, the time-outs on the real clock, and the probe's limits.

#include "platform/runtime/modules.h"
#include "platform/runtime/trace.h"
#include "script/line_filter.h"
#include "script/writable_state.h"
#include "setup/http.h"
#include "setup/online.h"
#include "setup/writable_state.h"
#include "tests/setup/net_helpers.h"

#include <QElapsedTimer>
#include <QUrl>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

// A port is accepted from 1 to 65535: the table takes 65535 and refuses 0, 65536 and a colon with
// no digits after it. An IPv6 address stands in brackets, which must hold a real address, so
// "[nonsense]" fails where "[::1]:80" passes.
TEST(ExchangeHostTest, AcceptsOnlyAHostAndAnOptionalPort)
{
    const struct {
        const char *value;
        bool valid;
    } cases[] = {
        {"files.example.org", true},
        {"files.example.org:8080", true},
        {"127.0.0.1:65535", true},
        {"[::1]:80", true},
        {"", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:", false},
        {"user@host", false},
        {"host/path", false},
        {"http://host", false},
        {"host name", false},
        {"a..b", false},
        {"-host", false},
        {"[nonsense]", false},
    };
    // EXPECT keeps the loop going after a mismatch, and the streamed value names the row that
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(IsValidExchangeHost(QString::fromLatin1(c.value)), c.valid) << c.value;
}

TEST(ExchangeHostTest, TheLoopbackHostIsThisComputerInEveryWritingOfItsAddress)
{
    const struct {
        const char *value;
        bool loopback;
    } cases[] = {
        {"localhost", true},          {"LocalHost:8080", true},
        {"127.0.0.1:80", true},       {"127.1", true},
        {"127.3.4.5:8080", true},     {"[::1]:80", true},
        {"[::ffff:127.0.0.1]", true}, {"[::ffff:7f00:1]", true},
        {"files.example.org", false}, {"10.0.0.1", false},
        {"128.0.0.1", false},         {"[::2]", false},
        {"[::ffff:10.0.0.1]", false}, {"localhost.example.org", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLoopbackHost(QString::fromLatin1(c.value)), c.loopback) << c.value;
}

// The comparison has a direction: http may move to https, but https never back to http. A port
// left out means the scheme's default, so http on 80 may go to https on 443, and 8080 to 8080;
// from 8080 to 443 is another server. A relative address has neither scheme nor host to compare
// and is refused.
TEST(ExchangeHostTest, TheSameServerIsItsHostAndPortOrItsOwnMoveToHttps)
{
    const struct {
        const char *from, *to;
        bool same;
    } cases[] = {
        {"http://files.example.org/a", "http://FILES.example.org:80/b", true},
        {"http://files.example.org/a", "https://files.example.org/a", true},
        {"http://files.example.org:8080/a", "https://files.example.org:8080/a", true},
        {"https://files.example.org/a", "https://files.example.org/b", true},
        {"http://files.example.org/a", "http://files.example.org:8080/a", false},
        {"http://files.example.org:8080/a", "https://files.example.org/a", false},
        {"https://files.example.org/a", "http://files.example.org/a", false},
        {"http://files.example.org/a", "http://other.example.org/a", false},
        {"http://files.example.org/a", "ftp://files.example.org/a", false},
        {"http://files.example.org/a", "/relative", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameServer(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.same)
            << c.from << " -> " << c.to;
}

// Without the network module (a copy of the program that lost it) every request fails
// without reaching the server, the program counts as offline, and the user is told once.
TEST_F(NetTest, WithoutTheNetworkModuleRequestsFailAndTheUserIsToldOnce)
{
    setSetting(QStringLiteral("ExchangeHost"), server.host());
    plat::setModuleFolder(env.folder(QStringLiteral("lib")));
    // These two requests and the IsOnline call below make three failed attempts, yet a single
    // message is expected afterwards.
    for (int request = 0; request < 2; ++request) {
        HttpCall call;
        call.url = ExchangeUrl(QStringLiteral("/test.html"));
        const HttpOutcome out = HttpExchange(call);
        EXPECT_FALSE(out.replied);
        EXPECT_FALSE(out.succeeded());
        EXPECT_TRUE(out.error.contains(QStringLiteral("no network module"))) << out.error.toStdString();
    }
    EXPECT_FALSE(IsOnline());
    // The empty name brings back the usual module folder, which the last check needs. That check
    // also shows that an earlier failed load does not keep the module from being loaded later.
    plat::setModuleFolder(QString());
    // This has to come before the final IsOnline, whose probe does reach the server and would add
    // a path.
    EXPECT_TRUE(server.paths().isEmpty());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_TRUE(env.answers.records()[0].request.text.startsWith(
        QStringLiteral("Не удалось загрузить модуль libkronavia_net.so, нужный для связи с сервером:\n")))
        << env.answers.records()[0].request.text.toStdString();
    EXPECT_TRUE(IsOnline()) << "with the module the same server answers";
}

TEST_F(NetTest, NoUsableHostMeansOfflineWithoutAnyRequest)
{
    // The last two values contain the address of a server that is really listening, so only their
    // form can make them unusable; a request sent in spite of it would show up in the server's
    // paths.
    for (const QString &value :
         {QString(), server.host() + QStringLiteral("/x"), QStringLiteral("me@") + server.host()}) {
        setSetting(QStringLiteral("ExchangeHost"), value);
        EXPECT_TRUE(ExchangeUrl(QStringLiteral("/test.html")).isEmpty()) << value.toStdString();
        EXPECT_FALSE(IsOnline()) << value.toStdString();
    }
    EXPECT_TRUE(server.paths().isEmpty());
}

TEST_F(NetTest, ARequestNamesTheProgramAsksPastCachesAndSpeaksHttp11)
{
    server.route(QStringLiteral("/a.txt"), Route{200, "hello"});
    QByteArray body;
    HttpCall call;
    call.url = ExchangeUrl(QStringLiteral("/a.txt"));
    // The body may come in several blocks, so they are joined here and compared only after
    // HttpExchange has returned.
    call.onBlock = [&body](const QByteArray &b) {
        body += b;
        return true;
    };
    const HttpOutcome out = HttpExchange(call);
    EXPECT_TRUE(out.succeeded());
    EXPECT_EQ(body, "hello");
    // The ASSERT stops the test before first() is called on an empty list, and it also rules out a
    // second request.
    ASSERT_EQ(server.requests().size(), 1);
    const nettest::Request &r = server.requests().first();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.headers.value("user-agent"), "kronav32");
    EXPECT_EQ(r.headers.value("cache-control"), "no-cache");
}

// The trace names the address as it was asked for: its percent signs are no place markers.
TEST_F(NetTest, TheTraceNamesTheAddressAsAsked)
{
    QStringList lines;
    plat::setTraceObserver([&lines](plat::TraceTopic topic, const QString &text) {
        // Lines of other topics are dropped, since the count below expects exactly one.
        if (topic == plat::TraceTopic::Net)
            lines << text;
    });
    HttpCall call;
    // QString::arg would take %2, %3 and %25 in this address for markers. In a text built by
    // chained arg calls, a later value such as the status 404 could replace the %2 and turn
    // "a%2Bb" into "a404Bb".
    call.url = ExchangeUrl(QStringLiteral("/files/a%2Bb%3Dc%25d.zip"));
    HttpExchange(call);
    // The observer holds a reference to the local list, so it must be removed before the test
    // returns.
    plat::setTraceObserver(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("GET ") + call.url + QStringLiteral(": status 404")))
        << lines[0].toStdString();
}

TEST_F(NetTest, OtherSchemesAreRefusedWithoutARequest)
{
    for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "notaurl"}) {
        HttpCall call;
        call.url = QString::fromLatin1(url);
        EXPECT_FALSE(HttpExchange(call).replied) << url;
    }
    EXPECT_TRUE(server.paths().isEmpty());
}

// The limits are real time: the virtual clock of the test does not move meanwhile. The
// patient server's pauses stay well under the limit (a machine busy with ten times its
// cores once stretched 250 ms pauses past a 400 ms limit), its whole reply over it.
TEST_F(NetTest, TimeOutsEndStalledRequestsOnTheRealClockAndSparePatientOnes)
{
    httpLimits().firstReplyMs = 1500;
    httpLimits().stallMs = 1500;
    Route silent;
    silent.neverAnswer = true;
    Route stalled{200, QByteArray(5000, 'x')};
    // The headers arrive in time and meet firstReplyMs, so only stallMs can end this request; the
    // silent route is the one that tests firstReplyMs.
    stalled.stallAfterHeaders = true;
    Route slow{200, QByteArray(3000, 'y')};
    // 3000 bytes make six pieces. Each arrival must start the stall limit afresh, because a 1500
    // ms limit on the whole transfer would cut this reply off.
    slow.pieceBytes = 500;
    slow.pieceGapMs = 400; // each pause below the limit, the whole (2.4 s) above it
    server.route(QStringLiteral("/silent"), silent);
    server.route(QStringLiteral("/stalled"), stalled);
    server.route(QStringLiteral("/slow"), slow);
    const struct {
        const char *path;
        bool timedOut;
        bool succeeded;
    } cases[] = {{"/silent", true, false}, {"/stalled", true, false}, {"/slow", false, true}};
    for (const auto &c : cases) {
        const int64_t virtualStart = env.clock.elapsedMs();
        QElapsedTimer real;
        real.start();
        HttpCall call;
        call.url = ExchangeUrl(QString::fromLatin1(c.path));
        const HttpOutcome out = HttpExchange(call);
        EXPECT_EQ(out.timedOut, c.timedOut) << c.path;
        EXPECT_EQ(out.succeeded(), c.succeeded) << c.path;
        // The bound is far above both the 1500 ms limits and the 2.4 s reply, so a loaded machine
        // passes while a request that hangs does not.
        EXPECT_LT(real.elapsed(), 10000) << c.path;
        EXPECT_EQ(env.clock.elapsedMs(), virtualStart) << c.path;
    }
}

TEST_F(NetTest, AnyReplyToTheProbeWithinItsLimitMeansOnline)
{
    Route late{200, "ok"};
    late.delayMs = 2500;
    const struct {
        const char *what;
        bool listening;
        Route route;
        int variant;
        bool online;
    } cases[] = {
        {"404 at once", true, Route{404, "no"}, 0, true},       {"reply after 2.5 s", true, late, 0, false},
        {"reply after 2.5 s, variant 4", true, late, 4, false}, {"reply after 2.5 s, variant 3", true, late, 3, true},
        {"nothing listening", false, Route{}, 0, false},
    };
    // Shorter than the reply after 2.5 s: the probe's own limit decides, also under
    // variant 3, whose 30 s include the wait for the reply to begin.
    httpLimits().firstReplyMs = 1500;
    for (const auto &c : cases) {
        // A new server for each row keeps its recorded paths apart from those of the rows before.
        nettest::LoopbackServer own;
        own.route(QStringLiteral("/test.html"), c.route);
        setSetting(QStringLiteral("ExchangeHost"), c.listening ? own.host() : nettest::deadHost());
        // The variant is written for every row, 0 included, so that the 3 of one row does not
        // carry over into the next.
        script::writableLineFilter().ContentVariant = static_cast<int16_t>(c.variant);
        EXPECT_EQ(IsOnline(), c.online) << c.what;
        if (c.listening) {
            // The rows that end offline must show the probe too: it was sent once and its reply
            // came too late, rather than never being asked for.
            EXPECT_EQ(own.paths(), QStringList{QStringLiteral("/test.html")}) << c.what;
        }
    }
}
