// The network module (platform/runtime/modules.h): HTTP on libcurl and the system's word on
// the network (QtNetwork), the only code of the program that speaks to a server.
//
// libcurl runs in a thread of its own for each request, so a download goes at the network's
// pace while the program's thread writes what came and lets events run. The two meet in a
// bounded buffer: whatever a server sends (no length, gigabytes), at most kReadAhead bytes
// of it wait in memory, and the network is not read further until the program took them.
#include "setup/http.h"

#include "platform/runtime/runtime.h"

#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <thread>

namespace setup {

namespace {

bool statusIsSuccess(int status) { return status >= 200 && status < 300; }

// The network is read no further ahead than this of what the program has taken.
constexpr qsizetype kReadAhead = 4 * 1024 * 1024;
// What curl reads from the socket at a time.
constexpr long kCurlBuffer = 256 * 1024;
// The program's thread is woken once this much has come; less it takes at its next turn.
constexpr qsizetype kWakeBytes = 256 * 1024;
// The longest the program's thread waits for the network before events run again.
constexpr std::chrono::milliseconds kTurn{5};
// Redirects followed at most, all on the same server.
constexpr int kMaxRedirects = 10;

// The limits of an exchange that ran `now` ms, idle for idleMs, sinceBlockMs since its last
// whole block: true, with the outcome's error, when one of them is reached.
bool timedOut(const HttpCall &call, const HttpLimits &limits, bool begun, qint64 now, qint64 idleMs,
              qint64 sinceBlockMs, HttpOutcome &out)
{
    if (call.limitMs >= 0 && now >= call.limitMs) {
        out.timedOut = true;
        out.error = QStringLiteral("no answer within %1 ms").arg(call.limitMs);
        return true;
    }
    const int firstReplyMs = call.firstReplyMs > 0 ? call.firstReplyMs : limits.firstReplyMs;
    if (!begun && idleMs >= firstReplyMs) {
        out.timedOut = true;
        out.error = QStringLiteral("no reply within %1 ms").arg(firstReplyMs);
        return true;
    }
    if (begun && idleMs >= limits.stallMs) {
        out.timedOut = true;
        out.error = QStringLiteral("no data for %1 ms").arg(limits.stallMs);
        return true;
    }
    if (call.blockWaitMs > 0 && sinceBlockMs >= call.blockWaitMs) {
        out.timedOut = true;
        out.error = begun ? QStringLiteral("no whole block within %1 ms").arg(call.blockWaitMs)
                          : QStringLiteral("no reply within %1 ms").arg(call.blockWaitMs);
        return true;
    }
    return false;
}

// What is known of the reply: what the transfer's thread has seen, and what the program's
// thread took of it at a turn.
struct ReplyState {
    bool begun = false; // the final status and its headers are here
    int status = 0;
    curl_off_t length = -1; // declared, -1 without
    QByteArray location;    // a 3xx reply's Location, as it came
    qint64 received = 0;    // 2xx body bytes come so far
    bool finished = false;
    CURLcode result = CURLE_OK;
    QString why; // curl's word on a failed transfer
};

// What the transfer's thread has seen, guarded by Exchange::lock.
struct Seen : ReplyState {
    QByteArray body;     // 2xx body bytes not yet taken by the program's thread
    bool paused = false; // the network is not read until the program took some
};

// One request on its way: the curl handles, the transfer's thread and what the two threads
// share. A redirect ends it; the next request goes to the target.
struct Exchange {
    Exchange(const HttpCall &c, const HttpLimits &l, HttpOutcome &o, QElapsedTimer &k)
        : call(c), limits(l), out(o), clock(k)
    {
    }
    ~Exchange()
    {
        if (transfer.joinable()) {
            stop = true;
            curl_multi_wakeup(multi);
            transfer.join();
        }
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
    const HttpCall &call;
    const HttpLimits &limits;
    HttpOutcome &out;
    QElapsedTimer &clock;
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    char curlError[CURL_ERROR_SIZE] = {};
    std::thread transfer;
    std::atomic<bool> stop{false};       // the program's thread gave the request up
    std::atomic<qint64> lastActivity{0}; // ms on the clock: a byte came or went
    curl_off_t sent = 0;                 // body bytes of the request sent (transfer's thread)
    QByteArray location;                 // the Location header of this reply (transfer's thread)
    std::mutex lock;
    std::condition_variable arrived; // a reply began, kWakeBytes came, or the end
    Seen seen;
    // The program's thread alone:
    QByteArray taken;     // whole blocks taken from `seen.body`, handed over from here
    qint64 lastBlock = 0; // when the reply began, or its last whole block came
    qint64 delivered = 0; // body bytes handed over
    bool judged = false;  // the reply's status and length were looked at
    QUrl redirect;        // where a 3xx reply sends the request
};

// A status is final once its headers end; 1xx replies ("100 Continue") come before one. The
// Location of a 3xx reply is taken from its header as it comes: curl gives its own view of
// it only once the whole reply is over.
size_t onHeader(char *data, size_t size, size_t count, void *self)
{
    auto &x = *static_cast<Exchange *>(self);
    const size_t n = size * count;
    x.lastActivity = x.clock.elapsed();
    const QByteArray line = QByteArray::fromRawData(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/"))
        x.location.clear();
    else if (line.size() > 9 && line.first(9).compare("location:", Qt::CaseInsensitive) == 0)
        x.location = line.mid(9).trimmed();
    if (!line.isEmpty())
        return n;
    long status = 0;
    curl_easy_getinfo(x.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200)
        return n;
    curl_off_t length = -1;
    curl_easy_getinfo(x.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    {
        const std::lock_guard<std::mutex> hold(x.lock);
        x.seen.begun = true;
        x.seen.status = int(status);
        x.seen.length = length;
        x.seen.location = x.location;
    }
    x.arrived.notify_one();
    return n;
}

size_t onBody(char *data, size_t size, size_t count, void *self)
{
    auto &x = *static_cast<Exchange *>(self);
    const size_t n = size * count;
    x.lastActivity = x.clock.elapsed();
    if (x.stop)
        return 0; // curl ends the transfer
    bool wake = false;
    {
        const std::lock_guard<std::mutex> hold(x.lock);
        // Only a 2xx body is taken: the program's thread ends the others once their status is known.
        if (!statusIsSuccess(x.seen.status))
            return n;
        if (x.seen.body.size() >= kReadAhead) {
            x.seen.paused = true;
            return CURL_WRITEFUNC_PAUSE; // curl keeps this piece and gives it again on resume
        }
        const qsizetype before = x.seen.body.size();
        x.seen.body.append(data, qsizetype(n));
        x.seen.received += qint64(n);
        wake = before < kWakeBytes && x.seen.body.size() >= kWakeBytes;
    }
    if (wake)
        x.arrived.notify_one();
    return n;
}

int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto &x = *static_cast<Exchange *>(self);
    if (sent != x.sent) {
        x.sent = sent;
        x.lastActivity = x.clock.elapsed();
    }
    return x.stop ? 1 : 0;
}

// The transfer's thread: curl moves the request until it ends or the program gives it up,
// and reads on once the program has taken half of what waits.
void transferLoop(Exchange &x)
{
    while (!x.stop) {
        int running = 0;
        curl_multi_perform(x.multi, &running);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(x.multi, &left)) {
            if (msg->msg != CURLMSG_DONE || msg->easy_handle != x.easy)
                continue;
            {
                const std::lock_guard<std::mutex> hold(x.lock);
                x.seen.finished = true;
                x.seen.result = msg->data.result;
                x.seen.why = QString::fromLocal8Bit(*x.curlError ? x.curlError : curl_easy_strerror(msg->data.result));
            }
            x.arrived.notify_one();
            return;
        }
        bool resume = false;
        {
            const std::lock_guard<std::mutex> hold(x.lock);
            if (x.seen.paused && x.seen.body.size() < kReadAhead / 2) {
                x.seen.paused = false;
                resume = true;
            }
        }
        if (resume)
            curl_easy_pause(x.easy, CURLPAUSE_CONT); // may hand the kept piece to onBody at once
        else
            curl_multi_poll(x.multi, nullptr, 0, 1000, nullptr);
    }
}

// The request as every exchange sends it: HTTP/1.1, never from a cache, redirects left to
// us. False when curl has no handle to give.
bool start(Exchange &x, const QUrl &url)
{
    x.multi = curl_multi_init();
    x.easy = curl_easy_init();
    if (!x.multi || !x.easy) {
        x.out.error = QStringLiteral("no curl handle");
        return false;
    }
    CURL *e = x.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "kronav32");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBuffer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, x.curlError);
    // The system's certificates; a school's own store where the usual variables name one.
    if (const char *file = std::getenv("SSL_CERT_FILE"); file && *file)
        curl_easy_setopt(e, CURLOPT_CAINFO, file);
    if (const char *dir = std::getenv("SSL_CERT_DIR"); dir && *dir)
        curl_easy_setopt(e, CURLOPT_CAPATH, dir);
    // Always from the server, also past a caching proxy; no "Expect: 100-continue" wait.
    x.headers = curl_slist_append(x.headers, "Cache-Control: no-cache");
    x.headers = curl_slist_append(x.headers, "Pragma: no-cache");
    x.headers = curl_slist_append(x.headers, "Expect:");
    if (x.call.method != "GET") {
        if (!x.call.contentType.isEmpty())
            x.headers = curl_slist_append(x.headers, ("Content-Type: " + x.call.contentType).constData());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(x.call.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, x.call.body.constData());
        if (x.call.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, x.call.method.constData());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, x.headers);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_multi_add_handle(x.multi, e);
    x.lastActivity = x.clock.elapsed();
    x.lastBlock = x.clock.elapsed();
    x.seen.body.reserve(kReadAhead + kCurlBuffer);
    x.taken.reserve(kReadAhead + kCurlBuffer);
    x.transfer = std::thread(transferLoop, std::ref(x));
    return true;
}

// What the program's thread learns at one turn; the body's whole blocks (all of it at the
// end) move into `taken`.
using Turn = ReplyState;

// Waits until the reply begins, enough body came or the transfer ended, a turn at most.
Turn waitForNetwork(Exchange &x)
{
    Turn t;
    bool wasPaused = false;
    {
        std::unique_lock<std::mutex> hold(x.lock);
        const bool judged = x.judged;
        x.arrived.wait_for(hold, kTurn, [&x, judged] {
            return x.seen.finished || (x.seen.begun && !judged) || x.seen.body.size() >= kWakeBytes;
        });
        t = x.seen;
        // The two buffers change places: no copy of the body, and a tail short of a block
        // (until the end) goes back to wait for the rest of its block.
        x.taken.resize(0);
        x.taken.swap(x.seen.body);
        const qsizetype whole = t.finished ? x.taken.size() : x.taken.size() / kHttpBlockSize * kHttpBlockSize;
        x.seen.body.append(x.taken.constData() + whole, x.taken.size() - whole);
        x.taken.resize(whole);
        wasPaused = x.seen.paused;
    }
    if (wasPaused) { // the waiting was ours, not the server's
        x.lastActivity = x.clock.elapsed();
        curl_multi_wakeup(x.multi);
    }
    return t;
}

// Hands over what was taken, in blocks of whole kHttpBlockSize multiples (the last maybe
// shorter); false to stop (a cancel, or more than the cap).
bool deliver(Exchange &x)
{
    if (x.taken.isEmpty())
        return true;
    x.lastBlock = x.clock.elapsed();
    if (x.call.maxBytes >= 0 && x.delivered + x.taken.size() > x.call.maxBytes) {
        x.out.tooLarge = true;
        return false;
    }
    x.delivered += x.taken.size();
    return !x.call.onBlock || x.call.onBlock(x.taken);
}

// Stopped by the caller's cancel or by the cap.
void stopped(Exchange &x)
{
    if (x.out.tooLarge)
        x.out.error = QStringLiteral("more than %1 bytes").arg(x.call.maxBytes);
    else
        x.out.cancelled = true;
}

// A reply that has begun: its status judged, a redirect noted, its whole blocks handed
// over. True when that ends the request.
bool takeReply(Exchange &x, const Turn &t, const QUrl &url)
{
    if (!x.judged) {
        x.judged = true;
        x.out.replied = true;
        x.out.status = t.status;
        x.lastBlock = x.clock.elapsed();
        if (x.call.headersOnly)
            return true;
        if (t.status >= 300 && t.status < 400 && !t.location.isEmpty()) {
            x.redirect = url.resolved(QUrl::fromEncoded(t.location));
            return true;
        }
        // Nothing of another status is of use: its body is never read.
        if (!statusIsSuccess(t.status)) {
            x.out.error = QStringLiteral("status %1").arg(t.status);
            return true;
        }
        if (x.call.maxBytes >= 0 && t.length > x.call.maxBytes) {
            x.out.tooLarge = true;
            stopped(x);
            return true;
        }
    }
    if (!deliver(x)) {
        stopped(x);
        return true;
    }
    if (t.finished) {
        x.out.complete = t.result == CURLE_OK;
        if (!x.out.complete)
            x.out.error = t.why;
        return true;
    }
    return false;
}

// The rest of a turn: the limits, the caller's word, the program's events. True when it
// ends the request.
bool waitTurn(Exchange &x, const Turn &t)
{
    const qint64 now = x.clock.elapsed();
    if (timedOut(x.call, x.limits, t.begun, now, now - x.lastActivity, now - x.lastBlock, x.out))
        return true;
    if (x.call.onWait && !x.call.onWait(t.begun, t.received)) {
        x.out.cancelled = true;
        return true;
    }
    plat::DoEvents();
    return false;
}

// One request to its end, a redirect, a time-out or a cancel.
void request(Exchange &x, const QUrl &url)
{
    if (!start(x, url))
        return;
    for (;;) {
        const Turn t = waitForNetwork(x);
        if (t.begun && takeReply(x, t, url))
            return;
        if (t.finished && !t.begun) { // ended before a final status: no connection, no reply
            x.out.error = t.why;
            return;
        }
        if (waitTurn(x, t))
            return;
    }
}

} // namespace

// One request to its end, a time-out or a cancel (HttpExchange has checked the address).
// The time-outs run across the redirects: they are one exchange for the caller.
extern "C" Q_DECL_EXPORT void kronavHttpExchange(const HttpCall &call, const QUrl &url, const HttpLimits &limits,
                                                 HttpOutcome &out)
{
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curlReady) {
        out.error = QStringLiteral("libcurl did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QUrl target = url;
    for (int redirects = 0;; ++redirects) {
        out = HttpOutcome();
        const auto x = std::make_unique<Exchange>(call, limits, out, clock);
        request(*x, target);
        if (x->redirect.isEmpty())
            return;
        if (!SameServer(target, x->redirect)) {
            out.error = QStringLiteral("redirect to %1 refused: another server").arg(x->redirect.toString());
            return;
        }
        if (redirects == kMaxRedirects) {
            out.error = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
            return;
        }
        target = x->redirect;
    }
}

extern "C" Q_DECL_EXPORT bool kronavSystemSaysDisconnected()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace setup
