/*
 * Decides which server the program may talk to and sends single HTTP requests there. The host
 * setting is read and checked each time an address is built, and a bad value gives an empty
 * address, which the request function then refuses before it looks for the network module. The
 * module is found by entry name at run time and fills the outcome through a reference. Two further
 * checks compare servers and recognise this computer, both on addresses parsed by QUrl.
 */
#include "setup/http.h"

#include "platform/runtime/modules.h"
#include "platform/state/program_state.h"
#include "platform/runtime/trace.h"
#include "setup/writable_state.h"
#include "shell/settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <arpa/inet.h>

namespace setup {

HttpLimits &httpLimits() { return plat::program().part<HttpLimits>(); }

bool IsValidExchangeHost(const QString &value)
{
    // A DNS name or dotted address, or an IPv6 address in brackets; then an optional port.
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?)|\[([0-9A-Fa-f:.]{2,45})\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return false;
    // The pattern lets dots stand next to each other, so "a..b" gets this far and is refused here.
    if (!m.captured(1).isEmpty() && m.captured(1).contains(QStringLiteral("..")))
        return false;
    in6_addr v6{};
    // The pattern checks only the characters and length of a bracketed address; "[1:2]" matches it
    // but is no IPv6 address, which inet_pton finds out.
    if (!m.captured(2).isEmpty() && inet_pton(AF_INET6, m.captured(2).toLatin1().constData(), &v6) != 1)
        return false;
    if (!m.captured(3).isEmpty()) {
        const int port = m.captured(3).toInt();
        // Up to five digits always fit an int, so "0" and "99999" are turned down by the range
        // alone.
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

QString ExchangeHost()
{
    QString value;
    shell::ReadIni(QStringLiteral("ExchangeHost"), value, QString());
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
    // The URL parser writes every form of an address out in full ("127.1", "[::ffff:7f00:1]").
    const QUrl url(QStringLiteral("http://") + hostAndPort + QStringLiteral("/"));
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    // The address is in network byte order, so its first byte in memory is the 127 of 127.x.x.x on
    // any processor.
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return reinterpret_cast<const unsigned char *>(&v4)[0] == 127;
    in6_addr v6{};
    // QUrl gives the host without brackets, as inet_pton needs it. A mapped IPv4 address lies in
    // bytes 12 to 15: "::ffff:7f00:1" has 0x7f, that is 127, in byte 12.
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

bool SameServer(const QUrl &from, const QUrl &to)
{
    const QString a = from.scheme().toLower();
    const QString b = to.scheme().toLower();
    const auto isHttp = [](const QString &scheme) {
        return scheme == QLatin1String("http") || scheme == QLatin1String("https");
    };
    if (!isHttp(a) || !isHttp(b) || from.host().isEmpty() || to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    const auto defaultPort = [](const QString &scheme) { return scheme == QLatin1String("https") ? 443 : 80; };
    if (a == b)
        return to.port(defaultPort(b)) == from.port(defaultPort(a));
    if (a != QLatin1String("http"))
        return false; // never down from https
    // From http to https, 8080 to 8080 and 80 to 443 pass; 8080 to 443 does not.
    return to.port(443) == from.port(80) || (from.port(80) == 80 && to.port(443) == 443);
}

namespace {

void traceNet(const QString &text) { plat::trace(plat::TraceTopic::Net, text); }

} // namespace

HttpOutcome HttpExchange(const HttpCall &call)
{
    HttpOutcome out;
    // Percent-encoded bytes stay as they are (a name in the course's code page is no UTF-8).
    const QUrl url = QUrl::fromEncoded(call.url.toUtf8());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        out.error = QStringLiteral("not an http(s) address");
        traceNet(QStringLiteral("refused %1: %2").arg(call.url, out.error));
        return out;
    }
    QString why;
    // The cast takes its type from the header's declaration, so the module must be built with the
    // same signature and structs. Without the entry, status stays 0 and complete false, so
    // succeeded() is false.
    if (auto exchange = reinterpret_cast<decltype(&kronavHttpExchange)>(
            plat::moduleEntry(plat::kNetModule, "kronavHttpExchange", &why)))
        exchange(call, url, httpLimits(), out);
    else
        out.error = QStringLiteral("no network module (%1)").arg(why);
    // One arg() of strings: a "%2B" of the address is no place marker.
    traceNet(QStringLiteral("%1 %2: status %3%4%5%6")
                 .arg(QString::fromLatin1(call.method), call.url, QString::number(out.status),
                      out.complete ? QStringLiteral(", complete") : QString(),
                      out.timedOut ? QStringLiteral(", timed out") : QString(),
                      out.cancelled ? QStringLiteral(", cancelled")
                                    : (out.error.isEmpty() ? QString() : QStringLiteral(", ") + out.error)));
    return out;
}

} // namespace setup
