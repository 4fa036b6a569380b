/*
 * Runs an HTTP server on the loopback address inside the test process and answers each request
 * from scripted routes, so client code can be tested against slow, stalled, endless or encrypted
 * replies. A connection is accepted, its bytes are gathered until a whole request has arrived, the
 * request is logged, and a route is chosen and played back. Uploaded files can be kept in memory
 * and served again by later requests. Everything runs on Qt's event loop, so replies progress only
 * while that loop is running. The fixture at the end points the program's settings at this server.
 */
#include "tests/setup/net_helpers.h"

#include "platform/files/profile.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "setup/fr_banner.h"
#include "setup/fr_waitftp.h"
#include "setup/http.h"
#include "setup/writable_state.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <sys/socket.h>

using namespace setup;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace nettest {

namespace {

// Parses what arrived; true once a whole request is there.
bool parseRequest(const QByteArray &data, Request &r)
{
    // Without the blank line the headers are still incomplete, so the caller has to keep the bytes
    // and try again when more arrive.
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
        // Names are stored in lower case, which is why lookups use "content-length" whatever the
        // client sent. Trimming also removes the carriage return left by splitting on the line
        // feed.
        if (colon > 0)
            r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // A missing length counts as 0, so such a request is complete at its blank line. With a length
    // of 184 and 100 body bytes present, the result is false until the other 84 come.
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    if (data.size() - (end + 4) < length)
        return false;
    r.body = data.mid(end + 4, length);
    return true;
}

// Sends one piece, then schedules itself with the remainder: 10 bytes in pieces of 4 go out as 4,
// 4 and 2, and the connection closes one gap later. The piece size must be positive or the
// remainder would never shrink. The socket is the timer's context, so a destroyed socket ends the
// chain.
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
    // Shared, because connecting the lambda copies it and both copies must count down the same
    // total.
    auto rest = std::make_shared<qint64>(left);
    auto more = [socket, rest] {
        // Waiting for an empty buffer keeps a huge body from piling up in memory. For 150000 bytes
        // the chunks are 65536, 65536 and 18928.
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

// The cases are tried in order, so a route that sets several follows the first that matches:
// silence, stream, stall, pieces, then the whole reply at once. Extra route headers must each end
// with their own line break, since only the final blank line is added here.
void answer(QTcpSocket *socket, const Route &route)
{
    if (route.neverAnswer)
        return;
    // No length is sent for a stream, so the client learns of the end from the close.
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
    // The headers announce a body that never comes and the connection stays open, which leaves the
    // client waiting.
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
    // Port 0 lets the system pick a free one; host() reports which.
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
    // The buffer belongs to one connection and outlives each readyRead call, so a request split
    // over several reads is joined. Requests are logged before a route is picked, so unanswered
    // ones are listed too. An upload script takes precedence over routes, then a TLS route over a
    // plain one, and a path without a route falls back to the kept uploads.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto data = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, data] {
            *data += socket->readAll();
            Request r;
            if (data->isEmpty() || !parseRequest(*data, r))
                return;
            data->clear();
            const auto *ssl = qobject_cast<QSslSocket *>(socket);
            r.tls = ssl && ssl->isEncrypted();
            m_requests << r;
            Route route;
            if (!m_uploadScript.isEmpty() && r.method == "POST" && r.path == m_uploadScript)
                route = keep(r);
            else if (r.tls && m_tlsRoutes.contains(r.path))
                route = m_tlsRoutes[r.path];
            else
                route = m_routes.value(r.path, kept(r));
            if (route.delayMs > 0)
                QTimer::singleShot(route.delayMs, socket, [socket, route] { answer(socket, route); });
            else
                answer(socket, route);
        });
    }
}

// Lets one port serve both plain and TLS clients, once a TLS configuration is set.
void SniffingTcpServer::incomingConnection(qintptr fd)
{
    if (!tls()) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        addPendingConnection(socket);
        return;
    }
    // Nothing is read before the first byte says which of the two the client speaks.
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The notifier is switched off before a socket takes over the descriptor, and deleted later
    // because its own signal is still running. Peeking leaves the byte in place for that socket;
    // 0x16 is the record type that opens a TLS handshake. The signal is emitted by hand because
    // Qt's own came while the queue was still empty.
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        notifier->deleteLater();
        notifier->setEnabled(false);
        char first = 0;
        const bool handshake = ::recv(int(fd), &first, 1, MSG_PEEK) == 1 && first == 0x16;
        QTcpSocket *socket = nullptr;
        if (handshake) {
            auto *ssl = new QSslSocket(this);
            ssl->setSslConfiguration(m_tls);
            ssl->setSocketDescriptor(fd);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(fd);
        }
        addPendingConnection(socket);
        Q_EMIT newConnection();
    });
}

// The key is written without a passphrase so it can be loaded directly. On failure both paths are
// emptied and the reason is kept, and serveTlsToo() then refuses the certificate.
TestCertificate MakeTestCertificate(const QString &folder)
{
    TestCertificate out{folder + QStringLiteral("/cert.pem"), folder + QStringLiteral("/key.pem"), {}};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), out.keyFile,
                   QStringLiteral("-out"), out.certFile});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        out.why = QStringLiteral("openssl could not make a certificate: ")
                  + QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
        out.certFile.clear();
        out.keyFile.clear();
    }
    return out;
}

bool LoopbackServer::serveTlsToo(const TestCertificate &certificate)
{
    if (!QSslSocket::supportsSsl() || certificate.certFile.isEmpty())
        return false;
    QFile cert(certificate.certFile), key(certificate.keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
    // Clients are not asked for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (tls.localCertificate().isNull() || tls.privateKey().isNull())
        return false;
    m_server.setTls(tls);
    return true;
}

void LoopbackServer::keepUploads(const QString &script, const QString &folder)
{
    m_uploadScript = script.toUtf8();
    m_uploadFolder = folder.toUtf8();
}

// Checks the form strictly before storing its data under the sent file name; a later upload of the
// same name replaces it.
Route LoopbackServer::keep(const Request &r)
{
    const QByteArray type = r.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    const QByteArray boundary = at < 0 ? QByteArray() : type.mid(at + 9);
    const QByteArray close = "\r\n--" + boundary + "--";
    // A missing file name gives -1 + 10 = 9, which the next line turns into a failure.
    const qsizetype nameAt = r.body.indexOf("filename=\"") + 10;
    const qsizetype nameEnd = nameAt < 10 ? -1 : r.body.indexOf('"', nameAt);
    const qsizetype dataAt = r.body.indexOf("\r\n\r\n") + 4;
    if (boundary.isEmpty() || !r.body.startsWith("--" + boundary + "\r\n") || !r.body.endsWith(close) || nameEnd < 0
        || dataAt < nameEnd)
        return Route{400, "bad upload"};
    // For a 184-byte form with 3 bytes of data, the data starts at 143 and the close takes 38,
    // leaving 184 - 38 - 143 = 3.
    m_kept[r.body.mid(nameAt, nameEnd - nameAt)] = r.body.mid(dataAt, r.body.size() - close.size() - dataAt);
    return Route{200, "ok"};
}

Route LoopbackServer::kept(const Request &r) const
{
    // With the folder "/up/", the path "/up/a%20b.zip" looks up "a b.zip". The folder needs its
    // final slash, or the slash would become part of the name.
    const QByteArray name = QByteArray::fromPercentEncoding(r.path).mid(m_uploadFolder.size());
    if (!m_uploadFolder.isEmpty() && r.path.startsWith(m_uploadFolder) && m_kept.contains(name))
        return Route{200, m_kept.value(name)};
    return Route{404, "<html><body>Not here</body></html>"};
}

// Borrows a free port and closes it again, so that a connection to it finds no listener.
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
    // Short limits let the tests of silent and stalled replies finish quickly.
    httpLimits().firstReplyMs = 1500;
    httpLimits().stallMs = 1500;
    shell::writableState().ExchangeMode = 1;
    setSetting(QStringLiteral("ExchangeHost"), server.host());
}

// The forms host and the mouse pointer are not members of the fixture, so they are reset here
// rather than carried into the next test.
NetTest::~NetTest()
{
    UnloadFR_WaitFTP();
    plat::destroyHost();
    plat::Screen::setMousePointer(plat::vbDefault);
}

// A failed assertion leaves only this function; the calling test carries on, marked as failed.
void NetTest::setSetting(const QString &key, const QString &value) { ASSERT_TRUE(shell::WriteIni(key, value)); }

} // namespace nettest
