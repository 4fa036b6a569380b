#pragma once
// The program's one way to the maker's file server: HTTP/1.1 requests on libcurl with
// the agent "kronav32", never answered from a cache, through the system's proxy; the
// network is read in a thread of its own, as fast as it goes. Every
// request has time-outs on the real monotonic clock (a stalled server must not hang the
// start-up, and a server's slowness is real time even while tests run a virtual clock):
// 10 s until the reply begins, 30 s without data once it has begun. A request waits by
// polling like every other wait of the program, so events (a Cancel click, timers) keep
// flowing while it runs. Every request stays on the server it was sent to (`SameServer`):
// a redirect to another host or port, or from https down to http, is refused.
//
// The server is the setting `ExchangeHost`: "host" or "host:port", with no built-in value
// (a name someone else could own would receive pupils' files and serve updates). An
// empty or malformed value means offline: no request is made at all.

#include <QByteArray>
#include <QString>
#include <functional>

class QUrl;

namespace setup {

// The longest a pupil's journal may take to go up, or one of its archives to come down.
constexpr int kJournalExchangeMs = 60000;

struct HttpLimits {
    int firstReplyMs = 10000;                 // from the request (or the last byte sent) until the reply begins
    int stallMs = 30000;                      // without a byte once the reply has begun
    int journalUploadMs = kJournalExchangeMs; // one pupil's whole journal upload, both files
};

// True for "host" or "host:port": a DNS name or IPv4 address, or an IPv6 address in
// brackets, and a port 1..65535. A path, a user part, a scheme or blanks make it false.
bool IsValidExchangeHost(const QString &value);
// The setting `ExchangeHost`, trimmed; empty when it is missing or malformed.
QString ExchangeHost();
// "http://" + ExchangeHost() + path (path begins with "/"); empty without a valid host.
QString ExchangeUrl(const QString &path);
// The host part of an ExchangeHost value names this computer (localhost, 127.x, ::1).
bool IsLoopbackHost(const QString &hostAndPort);
// `to` is on the server of `from`: the same host, and the same scheme and port, or the
// server's own move from http to https (the same port, or the default port of each).
// Pupils' files and updates never travel to a host the settings do not name, and never
// from https back to plain http.
bool SameServer(const QUrl &from, const QUrl &to);

// The body of a reply is handed over in whole blocks of this size, as many at a time as
// have come (up to a few MiB), and at the end what is left.
constexpr int kHttpBlockSize = 4096;

struct HttpCall {
    QString url;               // http or https only; other schemes fail without a request
    QByteArray method = "GET"; // or "POST"
    QByteArray body;           // POST only
    QByteArray contentType;    // POST only
    int limitMs = -1;          // the whole exchange, real time; -1 = only the time-outs
    int firstReplyMs = -1;     // > 0: this call's own wait for the reply to begin (else the general one)
    qint64 maxBytes = -1;      // the most body bytes taken; a larger reply fails (-1: no cap)
    bool headersOnly = false;  // done as soon as the reply begins (its status is enough)
    // > 0: the reply must begin, and then each whole block (or the end) arrive, within this
    // time, or the request fails: a server that trickles gives nothing worth the wait.
    int blockWaitMs = -1;
    // Gets a 2xx reply's body, whole blocks at a time; returning false cancels the request.
    std::function<bool(const QByteArray &block)> onBlock;
    // Called at every turn of the wait, a few milliseconds apart, also before the reply
    // begins and while a block is still short: whether the reply has begun and how many body
    // bytes have arrived. Returning false cancels the request at once.
    std::function<bool(bool replied, qint64 received)> onWait;
};

struct HttpOutcome {
    bool replied = false;  // a reply (status line and headers) arrived
    int status = 0;        // its HTTP status, 0 before a reply
    bool complete = false; // the whole body arrived without an error
    bool timedOut = false;
    bool cancelled = false; // onBlock or onWait returned false
    bool tooLarge = false;  // the reply declared or sent more than maxBytes
    QString error;          // why it failed, for the trace
    bool succeeded() const { return complete && status >= 200 && status < 300; }
};

// Runs one request to its end, a time-out or a cancel. A reply with a status outside 2xx
// (after redirects on the same server) delivers no body and is given up at once; so is one whose declared
// length is over maxBytes, and one whose body grows past it. The reply's bytes wait in a
// bounded buffer: a huge reply never sits in memory. The request itself is made by the
// network module (platform/runtime/modules.h); without it every request fails.
HttpOutcome HttpExchange(const HttpCall &call);

// The network module's entries: the request of HttpExchange (on its checked address), and
// whether the system knows that no network is there.
extern "C" void kronavHttpExchange(const HttpCall &call, const QUrl &url, const HttpLimits &limits, HttpOutcome &out);
extern "C" bool kronavSystemSaysDisconnected();

} // namespace setup
