// The network module (platform/runtime/modules.h): HTTP on libcurl and the system's word on
// the network (QtNetwork), the only code of the program that speaks to a server.
//
// libcurl runs in this thread, driven by the wait below: the program reads the network
// only as fast as it takes the blocks, so whatever a server sends (no length, gigabytes)
// at most kReadAhead bytes of it wait in memory.
#include "setup/http.h"

#include "platform/runtime/runtime.h"

#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QUrl>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>

namespace setup {

namespace {

bool statusIsSuccess(int status) { return status >= 200 && status < 300; }

// The network is read no further ahead than this while a block is handled.
constexpr qint64 kReadAhead = 256 * 1024;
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

// The body bytes taken from the network and not yet handed over, read from the front.
class Pending {
public:
    qint64 size() const { return m_bytes.size() - m_read; }
    void append(const char *data, size_t n) { m_bytes.append(data, qsizetype(n)); }
    QByteArray take(qint64 n)
    {
        const QByteArray out = m_bytes.mid(m_read, n);
        m_read += out.size();
        if (m_read >= m_bytes.size() / 2) { // the front dropped now and then, not at every block
            m_bytes.remove(0, m_read);
            m_read = 0;
        }
        return out;
    }

private:
    QByteArray m_bytes;
    qsizetype m_read = 0;
};

// One request on its way: the curl handles and what the wait has seen of them. A redirect
// ends it; the next request goes to the target.
struct Exchange {
    Exchange(const HttpCall &c, const HttpLimits &l, HttpOutcome &o, QElapsedTimer &k)
        : call(c), limits(l), out(o), clock(k)
    {
    }
    ~Exchange()
    {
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
    Pending pending;
    qint64 lastActivity = 0;
    qint64 lastBlock = 0; // when the reply began, or its last whole block came
    qint64 delivered = 0; // body bytes handed over
    curl_off_t sent = 0;  // body bytes of the request sent
    bool begun = false;   // the final status and its headers are here
    bool paused = false;  // the network is not read until the caller has taken blocks
    bool finished = false;
    CURLcode result = CURLE_OK;
    QUrl redirect; // where a 3xx reply sends the request
};

// A status is final once its headers end; 1xx replies ("100 Continue") come before one.
size_t onHeader(char *data, size_t size, size_t count, void *self)
{
    auto &x = *static_cast<Exchange *>(self);
    const size_t n = size * count;
    x.lastActivity = x.clock.elapsed();
    if (n > 2 || (n == 2 && data[0] != '\r') || (n == 1 && data[0] != '\n'))
        return n;
    long status = 0;
    curl_easy_getinfo(x.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200)
        return n;
    x.begun = true;
    x.lastBlock = x.clock.elapsed();
    x.out.replied = true;
    x.out.status = int(status);
    return n;
}

size_t onBody(char *data, size_t size, size_t count, void *self)
{
    auto &x = *static_cast<Exchange *>(self);
    const size_t n = size * count;
    x.lastActivity = x.clock.elapsed();
    // Only a 2xx body is taken: the wait ends the others once their status is known.
    if (!statusIsSuccess(x.out.status))
        return n;
    if (x.pending.size() >= kReadAhead) {
        x.paused = true;
        return CURL_WRITEFUNC_PAUSE; // curl keeps this piece and gives it again on resume
    }
    x.pending.append(data, n);
    return n;
}

int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto &x = *static_cast<Exchange *>(self);
    if (sent != x.sent) {
        x.sent = sent;
        x.lastActivity = x.clock.elapsed();
    }
    return 0;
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
    x.lastActivity = x.lastBlock = x.clock.elapsed();
    return true;
}

// Lets curl move the transfer; notes its end.
void perform(Exchange &x)
{
    int running = 0;
    curl_multi_perform(x.multi, &running);
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(x.multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == x.easy) {
            x.finished = true;
            x.result = msg->data.result;
        }
    }
}

// Hands over whole blocks, and with `all` what is left; false to stop (a cancel, or more
// than the cap).
bool deliver(Exchange &x, bool all)
{
    while (x.pending.size() >= kHttpBlockSize || (all && x.pending.size() > 0)) {
        const QByteArray block = x.pending.take(kHttpBlockSize);
        x.delivered += block.size();
        x.lastBlock = x.clock.elapsed();
        if (x.call.maxBytes >= 0 && x.delivered > x.call.maxBytes) {
            x.out.tooLarge = true;
            return false;
        }
        if (x.call.onBlock && !x.call.onBlock(block))
            return false;
    }
    // Taken: the network may be read again.
    if (x.paused && x.pending.size() < kReadAhead / 2) {
        x.paused = false;
        curl_easy_pause(x.easy, CURLPAUSE_CONT);
    }
    return true;
}

// Stopped by the caller's cancel or by the cap.
void stop(Exchange &x)
{
    if (x.out.tooLarge)
        x.out.error = QStringLiteral("more than %1 bytes").arg(x.call.maxBytes);
    else
        x.out.cancelled = true;
}

QString curlWhy(const Exchange &x)
{
    return QString::fromLocal8Bit(*x.curlError ? x.curlError : curl_easy_strerror(x.result));
}

// A reply that has begun: its status judged, a redirect noted, its whole blocks handed
// over. True when that ends the request.
bool takeReply(Exchange &x, const QUrl &url)
{
    if (x.call.headersOnly)
        return true;
    const int status = x.out.status;
    if (status >= 300 && status < 400) {
        char *location = nullptr;
        curl_easy_getinfo(x.easy, CURLINFO_REDIRECT_URL, &location);
        if (location) {
            x.redirect = url.resolved(QUrl::fromEncoded(QByteArray(location)));
            return true;
        }
    }
    // Nothing of another status is of use: its body is never read.
    if (!statusIsSuccess(status)) {
        x.out.error = QStringLiteral("status %1").arg(status);
        return true;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(x.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (x.call.maxBytes >= 0 && length > x.call.maxBytes) {
        x.out.tooLarge = true;
        stop(x);
        return true;
    }
    if (!deliver(x, x.finished)) {
        stop(x);
        return true;
    }
    if (x.finished) {
        x.out.complete = x.result == CURLE_OK;
        if (!x.out.complete)
            x.out.error = curlWhy(x);
        return true;
    }
    return false;
}

// A turn of the wait: the limits, the caller's word, the program's events, then the
// network for a few milliseconds unless a block is waiting. True when it ends the request.
bool waitTurn(Exchange &x)
{
    const qint64 now = x.clock.elapsed();
    if (timedOut(x.call, x.limits, x.begun, now, now - x.lastActivity, now - x.lastBlock, x.out))
        return true;
    if (x.call.onWait && !x.call.onWait(x.begun, x.delivered + x.pending.size())) {
        x.out.cancelled = true;
        return true;
    }
    plat::DoEvents();
    if (!x.finished && x.pending.size() < kHttpBlockSize)
        curl_multi_poll(x.multi, nullptr, 0, 5, nullptr);
    return false;
}

// One request to its end, a redirect, a time-out or a cancel.
void request(Exchange &x, const QUrl &url)
{
    if (!start(x, url))
        return;
    for (;;) {
        perform(x);
        if (x.begun && takeReply(x, url))
            return;
        if (x.finished) { // ended before a final status: no connection, no reply
            x.out.error = curlWhy(x);
            return;
        }
        if (waitTurn(x))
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
