#include "tests/setup/net_helpers.h"

#include "platform/files/profile.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "setup/fr_banner.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "shell/settings.h"
#include "shell/state.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace setup;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace nettest {

namespace {

// Parses what arrived; true once a whole request is there.
bool parseRequest(const QByteArray &data, Request &r)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    r.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    if (data.size() - (end + 4) < length)
        return false;
    r.body = data.mid(end + 4, length);
    return true;
}

void sendPieces(QTcpSocket *socket, QByteArray rest, int pieceBytes, int gapMs)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(pieceBytes));
    socket->flush();
    rest.remove(0, pieceBytes);
    QTimer::singleShot(gapMs, socket,
                       [socket, rest, pieceBytes, gapMs] { sendPieces(socket, rest, pieceBytes, gapMs); });
}

// A body of `left` bytes, the next 64 KiB each time the socket has sent what it had.
void stream(QTcpSocket *socket, qint64 left)
{
    auto rest = std::make_shared<qint64>(left);
    auto more = [socket, rest] {
        if (socket->bytesToWrite() > 0)
            return;
        if (*rest <= 0) {
            socket->disconnectFromHost();
            return;
        }
        const qint64 n = std::min<qint64>(*rest, 64 * 1024);
        socket->write(QByteArray(static_cast<qsizetype>(n), 'x'));
        *rest -= n;
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void answer(QTcpSocket *socket, const Route &route)
{
    if (route.neverAnswer)
        return;
    if (route.streamBytes > 0) {
        socket->write("HTTP/1.1 " + QByteArray::number(route.status)
                      + " Answer\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n" + route.headers
                      + "\r\n");
        stream(socket, route.streamBytes);
        return;
    }
    const QByteArray length =
        route.noLength ? QByteArray() : "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Answer\r\nContent-Type: text/html\r\n" + length
                      + "Connection: close\r\n" + route.headers + "\r\n";
    if (route.stallAfterHeaders) {
        socket->write(head);
        socket->flush();
        return;
    }
    if (route.pieceBytes > 0) {
        socket->write(head);
        sendPieces(socket, route.body, route.pieceBytes, route.pieceGapMs);
        return;
    }
    socket->write(head + route.body);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace

LoopbackServer::LoopbackServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
}

QString LoopbackServer::host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

QStringList LoopbackServer::paths() const
{
    QStringList out;
    for (const Request &r : m_requests)
        out << QString::fromUtf8(r.path);
    return out;
}

void LoopbackServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto data = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, data] {
            *data += socket->readAll();
            Request r;
            if (data->isEmpty() || !parseRequest(*data, r))
                return;
            data->clear();
            m_requests << r;
            Route route;
            route.status = 404;
            route.body = "<html><body>Not here</body></html>";
            route = m_routes.value(r.path, route);
            if (route.delayMs > 0)
                QTimer::singleShot(route.delayMs, socket, [socket, route] { answer(socket, route); });
            else
                answer(socket, route);
        });
    }
}

QString deadHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

NetTest::NetTest()
{
    httpLimits().firstReplyMs = 1500;
    httpLimits().stallMs = 1500;
    shell::state().ExchangeMode = 1;
    setSetting(QStringLiteral("ExchangeHost"), server.host());
}

NetTest::~NetTest()
{
    UnloadFR_WaitFTP();
    plat::destroyHost();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void NetTest::setSetting(const QString &key, const QString &value) { shell::WriteIni(key, value); }

} // namespace nettest
