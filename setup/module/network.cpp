// The network module (platform/runtime/modules.h): HTTP on QtNetwork and the system's word
// on the network, the only code of the program that uses QtNetwork.
#include "setup/http.h"

#include "platform/runtime/runtime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace setup {

namespace {

bool statusIsSuccess(int status) { return status >= 200 && status < 300; }

int effectivePort(const QUrl &url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); }

// A redirect is followed only on the server the request went to: same scheme family, host
// and port. Pupils' files and updates never travel to a host the settings do not name.
bool sameServer(const QUrl &from, const QUrl &to)
{
    const QString scheme = to.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && scheme == from.scheme().toLower()
           && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && effectivePort(to) == effectivePort(from);
}

// Waits up to ms of real time for the reply to move; returns at once when it does.
void waitForNetwork(QNetworkReply *reply, int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// The request as every exchange sends it: never from a cache, redirects left to us.
QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("kronav32"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Always from the server, also past a caching proxy.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    return request;
}

// The network is read no further ahead than this while a block is handled.
constexpr qint64 kReadAhead = 256 * 1024;

// The request sent, its reply read ahead no further than kReadAhead.
QNetworkReply *send(QNetworkAccessManager &manager, const HttpCall &call, const QUrl &url)
{
    QNetworkRequest request = requestFor(url);
    QNetworkReply *reply = nullptr;
    if (call.method == "GET") {
        reply = manager.get(request);
    } else {
        if (!call.contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
        reply = manager.sendCustomRequest(request, call.method, call.body);
    }
    reply->setReadBufferSize(kReadAhead);
    return reply;
}

// Qt's HTTP layer can lose track of a reply that only the closing connection ends while
// its read buffer is limited: the rest of the body, already here, never comes. A pause in
// such a reply lifts the limit, which lets what is in flight through; the limit is back as
// soon as data flows again, so a huge reply never sits in memory.
void paceReadBuffer(QNetworkReply &reply, qint64 idleMs)
{
    constexpr qint64 kPauseMs = 250;
    if (reply.readBufferSize() != 0 && idleMs >= kPauseMs)
        reply.setReadBufferSize(0);
    else if (reply.readBufferSize() == 0 && idleMs < kPauseMs)
        reply.setReadBufferSize(kReadAhead);
}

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
    if (!begun && idleMs >= limits.firstReplyMs) {
        out.timedOut = true;
        out.error = QStringLiteral("no reply within %1 ms").arg(limits.firstReplyMs);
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

// One exchange in flight: its request, its reply and what the wait has seen of them.
struct Exchange {
    Exchange(const HttpCall &c, const QUrl &u, const HttpLimits &l, HttpOutcome &o, QNetworkReply &r)
        : call(c), url(u), limits(l), out(o), reply(r)
    {
        clock.start();
    }
    const HttpCall &call;
    const QUrl &url;
    const HttpLimits &limits;
    HttpOutcome &out;
    QNetworkReply &reply;
    QElapsedTimer clock;
    qint64 lastActivity = 0;
    qint64 lastBlock = 0; // when the reply began, or its last whole block came
    qint64 delivered = 0; // body bytes handed over
    bool begun = false;
    bool finished = false;
    bool closeDelimited = false; // a 2xx body that only the closing connection ends
    QUrl refusedRedirect;
};

// The status, once the reply has begun.
void readStatus(Exchange &x)
{
    const QVariant status = x.reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    if (!x.begun)
        x.lastBlock = x.clock.elapsed();
    x.out.status = status.toInt();
    x.begun = true;
    x.out.replied = true;
    x.closeDelimited = statusIsSuccess(x.out.status) && !x.call.headersOnly
                       && !x.reply.header(QNetworkRequest::ContentLengthHeader).isValid()
                       && !x.reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

// Every move of the reply counts as activity; a redirect goes through only on the same
// server.
void watch(Exchange &x)
{
    QNetworkReply *reply = &x.reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&x] {
        x.lastActivity = x.clock.elapsed();
        readStatus(x);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&x] { x.lastActivity = x.clock.elapsed(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, [&x] { x.lastActivity = x.clock.elapsed(); });
    QObject::connect(reply, &QNetworkReply::finished, [&x] { x.finished = true; });
    QObject::connect(reply, &QNetworkReply::redirected, [&x](const QUrl &target) {
        x.lastActivity = x.lastBlock = x.clock.elapsed();
        const QUrl resolved = x.url.resolved(target);
        if (sameServer(x.url, resolved))
            Q_EMIT x.reply.redirectAllowed();
        else
            x.refusedRedirect = resolved;
    });
}

// Hands over whole blocks, and with `all` what is left; false to stop (a cancel, or more
// than the cap).
bool deliver(Exchange &x, bool all)
{
    if (!statusIsSuccess(x.out.status))
        return true;
    while (x.reply.bytesAvailable() >= kHttpBlockSize || (all && x.reply.bytesAvailable() > 0)) {
        const QByteArray block = x.reply.read(kHttpBlockSize);
        if (block.isEmpty())
            break;
        x.delivered += block.size();
        x.lastBlock = x.clock.elapsed();
        if (x.call.maxBytes >= 0 && x.delivered > x.call.maxBytes) {
            x.out.tooLarge = true;
            return false;
        }
        if (x.call.onBlock && !x.call.onBlock(block))
            return false;
    }
    return true;
}

bool declaredTooLarge(const Exchange &x)
{
    const QVariant length = x.reply.header(QNetworkRequest::ContentLengthHeader);
    return x.call.maxBytes >= 0 && statusIsSuccess(x.out.status) && length.isValid()
           && length.toLongLong() > x.call.maxBytes;
}

// Stopped by the caller's cancel or by the cap.
void stop(Exchange &x)
{
    if (x.out.tooLarge)
        x.out.error = QStringLiteral("more than %1 bytes").arg(x.call.maxBytes);
    else
        x.out.cancelled = true;
}

// The reply has ended: what is left of the body handed over, the outcome complete or why not.
void finish(Exchange &x)
{
    readStatus(x);
    if (x.reply.error() == QNetworkReply::NoError && !deliver(x, true)) {
        stop(x);
        return;
    }
    x.out.complete = x.reply.error() == QNetworkReply::NoError;
    if (!x.out.complete)
        x.out.error = x.reply.errorString();
}

// A reply that has begun: its status judged, its whole blocks handed over. True when that
// ends the exchange.
bool takeReply(Exchange &x)
{
    if (x.call.headersOnly)
        return true;
    // A redirect goes on to its target; an error status brings nothing we use.
    if (x.out.status < 200 || x.out.status >= 400) {
        x.out.error = QStringLiteral("status %1").arg(x.out.status);
        return true;
    }
    if (declaredTooLarge(x)) {
        x.out.tooLarge = true;
        stop(x);
        return true;
    }
    if (!deliver(x, false)) {
        stop(x);
        return true;
    }
    return false;
}

// A turn of the wait: the limits, the caller's word, then the network. True when one of
// them ends the exchange.
bool waitTurn(Exchange &x)
{
    const qint64 now = x.clock.elapsed();
    if (timedOut(x.call, x.limits, x.begun, now, now - x.lastActivity, now - x.lastBlock, x.out))
        return true;
    if (x.closeDelimited)
        paceReadBuffer(x.reply, now - x.lastActivity);
    if (x.call.onWait && !x.call.onWait(x.begun, x.delivered + x.reply.bytesAvailable())) {
        x.out.cancelled = true;
        return true;
    }
    plat::DoEvents();
    if (!x.finished && x.reply.bytesAvailable() < kHttpBlockSize)
        waitForNetwork(&x.reply, 5);
    return false;
}

// One step of the exchange; true when it is over.
bool step(Exchange &x)
{
    if (!x.refusedRedirect.isEmpty()) {
        x.out.error = QStringLiteral("redirect to %1 refused: another server").arg(x.refusedRedirect.toString());
        return true;
    }
    if (x.finished) {
        finish(x);
        return true;
    }
    if (x.begun && takeReply(x))
        return true;
    return waitTurn(x);
}

} // namespace

// One request to its end, a time-out or a cancel (HttpExchange has checked the address).
extern "C" Q_DECL_EXPORT void kronavHttpExchange(const HttpCall &call, const QUrl &url, const HttpLimits &limits,
                                                 HttpOutcome &out)
{
    static const bool proxySet = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(proxySet);

    QNetworkAccessManager manager;
    manager.setCache(nullptr);
    const std::unique_ptr<QNetworkReply> reply(send(manager, call, url));
    Exchange x(call, url, limits, out, *reply);
    watch(x);
    while (!step(x)) {
    }
    if (!x.finished) {
        QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);
        reply->abort();
    }
}

extern "C" Q_DECL_EXPORT bool kronavSystemSaysDisconnected()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace setup
