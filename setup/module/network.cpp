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

    QElapsedTimer clock;
    clock.start();
    qint64 lastActivity = 0;
    bool begun = false;
    bool finished = false;
    qint64 lastBlock = 0;        // when the reply began, or its last whole block came
    bool closeDelimited = false; // a 2xx body that only the closing connection ends
    auto readStatus = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            if (!begun)
                lastBlock = clock.elapsed();
            out.status = status.toInt();
            begun = true;
            out.replied = true;
            closeDelimited = statusIsSuccess(out.status) && !call.headersOnly
                             && !reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                             && !reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        lastActivity = clock.elapsed();
        readStatus();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { lastActivity = clock.elapsed(); });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, [&] { lastActivity = clock.elapsed(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, [&] { finished = true; });
    QUrl refusedRedirect;
    QObject::connect(reply.get(), &QNetworkReply::redirected, [&](const QUrl &target) {
        lastActivity = lastBlock = clock.elapsed();
        const QUrl resolved = url.resolved(target);
        if (sameServer(url, resolved))
            Q_EMIT reply->redirectAllowed();
        else
            refusedRedirect = resolved;
    });

    // Hands over whole blocks, and at the end what is left; false to stop (a cancel, or
    // more than the cap).
    qint64 delivered = 0;
    auto deliver = [&](bool all) {
        if (!statusIsSuccess(out.status))
            return true;
        while (reply->bytesAvailable() >= kHttpBlockSize || (all && reply->bytesAvailable() > 0)) {
            const QByteArray block = reply->read(kHttpBlockSize);
            if (block.isEmpty())
                break;
            delivered += block.size();
            lastBlock = clock.elapsed();
            if (call.maxBytes >= 0 && delivered > call.maxBytes) {
                out.tooLarge = true;
                return false;
            }
            if (call.onBlock && !call.onBlock(block))
                return false;
        }
        return true;
    };
    auto declaredTooLarge = [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return call.maxBytes >= 0 && statusIsSuccess(out.status) && length.isValid()
               && length.toLongLong() > call.maxBytes;
    };
    auto stop = [&] {
        if (out.tooLarge)
            out.error = QStringLiteral("more than %1 bytes").arg(call.maxBytes);
        else
            out.cancelled = true;
    };

    for (;;) {
        if (!refusedRedirect.isEmpty()) {
            out.error = QStringLiteral("redirect to %1 refused: another server").arg(refusedRedirect.toString());
            break;
        }
        if (finished) {
            readStatus();
            if (reply->error() == QNetworkReply::NoError && !deliver(true)) {
                stop();
                break;
            }
            out.complete = reply->error() == QNetworkReply::NoError;
            if (!out.complete)
                out.error = reply->errorString();
            break;
        }
        if (begun) {
            if (call.headersOnly)
                break;
            // A redirect goes on to its target; an error status brings nothing we use.
            if (out.status < 200 || out.status >= 400) {
                out.error = QStringLiteral("status %1").arg(out.status);
                break;
            }
            if (declaredTooLarge()) {
                out.tooLarge = true;
                stop();
                break;
            }
            if (!deliver(false)) {
                stop();
                break;
            }
        }
        const qint64 now = clock.elapsed();
        if (timedOut(call, limits, begun, now, now - lastActivity, now - lastBlock, out))
            break;
        if (closeDelimited)
            paceReadBuffer(*reply, now - lastActivity);
        if (call.onWait && !call.onWait(begun, delivered + reply->bytesAvailable())) {
            out.cancelled = true;
            break;
        }
        plat::DoEvents();
        if (!finished && reply->bytesAvailable() < kHttpBlockSize)
            waitForNetwork(reply.get(), 5);
    }

    if (!finished) {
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
