/*
 * Answers HTTP requests from raw sockets on a thread of its own, and reads and resets the
 * process's peak memory through /proc. The constructor opens the listener and starts the thread,
 * which takes one client at a time: it reads the request head, sends a reply head, then filler
 * bytes. Waits are polls of at most 50 ms, so the stop flag set by the destructor is soon noticed.
 */
#include "tests/setup/stream_helpers.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

StreamingServer::StreamingServer(qint64 bytes, bool declareLength, qint64 stallAfter)
    : m_bytes(bytes), m_declareLength(declareLength), m_stallAfter(stallAfter)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname then reads it back for host().
    // If any of these calls fails, no thread starts and the port remains 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

StreamingServer::~StreamingServer()
{
    // The order matters: the thread polls the listener until it is joined, so the descriptor is
    // closed only afterwards.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void StreamingServer::serve()
{
    const QByteArray chunk(64 * 1024, 'x');
    while (!m_stop) {
        pollfd listening{m_listener, POLLIN, 0};
        if (::poll(&listening, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && !m_stop) {
            pollfd in{client, POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray length =
            m_declareLength ? "Content-Length: " + QByteArray::number(m_bytes) + "\r\n" : QByteArray();
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + length + "Connection: close\r\n\r\n";
        bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        m_stalled = false;
        // The declared length stays m_bytes even when less is sent: with 1000000 bytes and a stall
        // after 5000, the client is promised 1000000 and gets 5000.
        const qint64 sent = m_stallAfter >= 0 ? std::min(m_stallAfter, m_bytes) : m_bytes;
        for (qint64 left = sent; open && left > 0 && !m_stop;) {
            pollfd out{client, POLLOUT, 0};
            if (::poll(&out, 1, 50) <= 0)
                continue;
            const ssize_t n =
                ::send(client, chunk.constData(), size_t(std::min<qint64>(left, chunk.size())), MSG_NOSIGNAL);
            if (n <= 0)
                open = false; // the client has gone (it stopped at its cap)
            else
                left -= n;
        }
        if (open && m_stallAfter >= 0)
            holdUntilClientGoes(client);
        ::close(client);
    }
}

void StreamingServer::holdUntilClientGoes(int client)
{
    // Set only once the body bytes are sent. Whatever the client still sends is read and dropped;
    // a recv of 0 or less means it has gone.
    m_stalled = true;
    char buffer[4096];
    while (!m_stop) {
        pollfd in{client, POLLIN, 0};
        if (::poll(&in, 1, 50) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

qint64 PeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For "VmHWM:   5120 kB", cutting six characters and trimming leaves "5120 kB", whose first
    // word gives 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace nettest
