#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the online tests: it records every request
// (line, headers, body) and answers each path as its route says: a status and body, after
// a delay, in pieces with pauses, or stalling (never answering, or stopping after the
// headers); it can also keep uploaded files and serve them back, as the maker's upload
// script and file folder do. No outside network is touched. It runs in the test's own
// thread: it answers while the code under test lets events run, as every wait of the
// program does.

#include "tests/setup/stream_helpers.h"
#include "tests/tools/testenv.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace nettest {

struct Route {
    int status = 200;
    QByteArray body;
    int delayMs = 0;                // before anything is sent
    bool neverAnswer = false;       // the connection stays open, nothing is sent
    bool stallAfterHeaders = false; // headers (with the full length) and then nothing
    int pieceBytes = 0;             // > 0: the body in pieces of this size ...
    int pieceGapMs = 0;             // ... with these pauses between them
    qint64 streamBytes = 0;         // > 0: instead of body, this many bytes with no declared
                                    // length, written as fast as the client takes them
    QByteArray headers = {};        // more header lines, each ending in CR LF ("Location: ...")
    bool noLength = false;          // the body with no declared length, ended by closing
};

struct Request {
    QByteArray method, path, version;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool tls = false; // came over https
};

// Takes each connection as plain HTTP or, once TLS is set, as TLS when its first byte opens
// a TLS handshake: one port speaks both, as a site that moved to https on its own port.
class SniffingTcpServer : public QTcpServer {
public:
    void setTls(const QSslConfiguration &tls) { m_tls = tls; }
    bool tls() const { return !m_tls.localCertificate().isNull(); }

protected:
    void incomingConnection(qintptr fd) override;

private:
    QSslConfiguration m_tls;
};

// A certificate and key for 127.0.0.1, made at test time with openssl; the certificate is
// also its own authority (SSL_CERT_FILE). Empty, with `why`, when it cannot be made.
struct TestCertificate {
    QString certFile, keyFile, why;
};
TestCertificate MakeTestCertificate(const QString &folder);

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    LoopbackServer();
    // "127.0.0.1:<port>", the ExchangeHost value for this server.
    QString host() const;
    void route(const QString &path, const Route &r) { m_routes[path.toUtf8()] = r; }
    // What the path answers over https, where it differs from plain http.
    void routeTls(const QString &path, const Route &r) { m_tlsRoutes[path.toUtf8()] = r; }
    // Keeps the file of every multipart upload posted to `script` under its file name (the
    // bytes between the quotes after "filename=") and serves it back, status 200, at
    // `folder` + that name percent-encoded; a body not framed by its boundary gets 400.
    void keepUploads(const QString &script, const QString &folder);
    // Paths requested so far, in order.
    QStringList paths() const;
    const QList<Request> &requests() const { return m_requests; }
    void close() { m_server.close(); }
    // From now on the port speaks https too; false (and no https) when the certificate or
    // Qt's TLS cannot be had.
    bool serveTlsToo(const TestCertificate &certificate);

private:
    void accept();
    Route keep(const Request &r);
    Route kept(const Request &r) const;
    SniffingTcpServer m_server;
    QMap<QByteArray, Route> m_routes, m_tlsRoutes;
    QList<Request> m_requests;
    QByteArray m_uploadScript, m_uploadFolder;
    QMap<QByteArray, QByteArray> m_kept; // file name -> bytes
};

// An ExchangeHost on which nothing listens (a port just freed).
QString deadHost();

// A test of the online part: short time-outs, the settings file in the test's Windows
// folder, ExchangeMode 1, a server to talk to.
class NetTest : public testenv::Test {
protected:
    NetTest();
    ~NetTest() override;
    // Writes the settings key (section VemraSoft of the settings file).
    static void setSetting(const QString &key, const QString &value);
    LoopbackServer server;
};

} // namespace nettest
