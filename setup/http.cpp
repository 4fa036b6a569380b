#include "setup/http.h"

#include "platform/runtime/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "shell/settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <memory>

HttpLimits &httpLimits() { return plat::program().part<HttpLimits>(); }

bool IsValidExchangeHost(const QString &value)
{
    // A DNS name or dotted address, or an IPv6 address in brackets; then an optional port.
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?)|\[([0-9A-Fa-f:.]{2,45})\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return false;
    if (!m.captured(1).isEmpty() && m.captured(1).contains(QStringLiteral("..")))
        return false;
    if (!m.captured(2).isEmpty() && QHostAddress(m.captured(2)).protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    if (!m.captured(3).isEmpty()) {
        const int port = m.captured(3).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

QString ExchangeHost()
{
    QString value;
    ReadIni(QStringLiteral("ExchangeHost"), value, QString());
    value = value.trimmed();
    return IsValidExchangeHost(value) ? value : QString();
}

QString ExchangeUrl(const QString &path)
{
    const QString host = ExchangeHost();
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + path;
}

bool IsLoopbackHost(const QString &hostAndPort)
{
    const QUrl url(QStringLiteral("http://") + hostAndPort + QStringLiteral("/"));
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

void traceNet(const QString &text) { plat::trace(plat::TraceTopic::Net, text); }

bool statusIsSuccess(int status) { return status >= 200 && status < 300; }

// Waits up to ms of real time for the reply to move; returns at once when it does.
void waitForNetwork(QNetworkReply *reply, int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

} // namespace

HttpOutcome HttpExchange(const HttpCall &call)
{
    HttpOutcome out;
    // Percent-encoded bytes stay as they are (a name in the course's code page is no UTF-8).
    const QUrl url = QUrl::fromEncoded(call.url.toUtf8());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        out.error = QStringLiteral("not an http(s) address");
        traceNet(QStringLiteral("refused %1: %2").arg(call.url, out.error));
        return out;
    }

    static const bool proxySet = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(proxySet);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("kronav32"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Always from the server, also past a caching proxy.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");

    QNetworkAccessManager manager;
    manager.setCache(nullptr);
    std::unique_ptr<QNetworkReply> reply;
    if (call.method == "GET") {
        reply.reset(manager.get(request));
    } else {
        if (!call.contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
        reply.reset(manager.sendCustomRequest(request, call.method, call.body));
    }

    // The network is read no further ahead than this while a block is handled.
    reply->setReadBufferSize(256 * 1024);

    const HttpLimits limits = httpLimits();
    QElapsedTimer clock;
    clock.start();
    qint64 lastActivity = 0;
    bool begun = false;
    bool finished = false;
    auto readStatus = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            out.status = status.toInt();
            begun = true;
            out.replied = true;
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        lastActivity = clock.elapsed();
        readStatus();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { lastActivity = clock.elapsed(); });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, [&] { lastActivity = clock.elapsed(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, [&] { finished = true; });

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
        return call.maxBytes >= 0 && statusIsSuccess(out.status) && length.isValid() &&
               length.toLongLong() > call.maxBytes;
    };
    auto stop = [&] {
        if (out.tooLarge)
            out.error = QStringLiteral("more than %1 bytes").arg(call.maxBytes);
        else
            out.cancelled = true;
    };

    for (;;) {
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
        if (call.limitMs >= 0 && now >= call.limitMs) {
            out.timedOut = true;
            out.error = QStringLiteral("no answer within %1 ms").arg(call.limitMs);
            break;
        }
        if (!begun && now - lastActivity >= limits.firstReplyMs) {
            out.timedOut = true;
            out.error = QStringLiteral("no reply within %1 ms").arg(limits.firstReplyMs);
            break;
        }
        if (begun && now - lastActivity >= limits.stallMs) {
            out.timedOut = true;
            out.error = QStringLiteral("no data for %1 ms").arg(limits.stallMs);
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
    traceNet(QStringLiteral("%1 %2: status %3%4%5%6")
                 .arg(QString::fromLatin1(call.method), call.url)
                 .arg(out.status)
                 .arg(out.complete ? QStringLiteral(", complete") : QString())
                 .arg(out.timedOut ? QStringLiteral(", timed out") : QString())
                 .arg(out.cancelled ? QStringLiteral(", cancelled")
                                    : (out.error.isEmpty() ? QString() : QStringLiteral(", ") + out.error)));
    return out;
}
