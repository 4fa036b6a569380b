#pragma once
// A fast HTTP server and the process's peak memory, for the tests and the benchmark of
// downloads that a server sends without a length. Neither needs a test framework.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <thread>

namespace nettest {

// A server in a thread of its own, as fast as the loopback lets it: every request gets a
// 200 reply of `bytes` bytes of 'x', ended by closing the connection, so the client alone
// decides how much of it waits in its memory; without a length unless `declareLength`.
// With `stallAfter` >= 0 it sends only that many body bytes and then nothing, holding the
// connection open until the client goes: a server that stalls mid-body.
class StreamingServer {
public:
    explicit StreamingServer(qint64 bytes, bool declareLength = false, qint64 stallAfter = -1);
    ~StreamingServer();
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The stalling server has sent all it will send of the current reply.
    bool stalled() const { return m_stalled; }

private:
    void serve();
    void holdUntilClientGoes(int client);
    qint64 m_bytes;
    bool m_declareLength;
    qint64 m_stallAfter;
    std::atomic<bool> m_stalled{false};
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The process's peak resident set since the last reset, in KiB (0 where the system keeps
// none); ResetPeakMemory starts the count again from what is resident now.
qint64 PeakMemoryKiB();
void ResetPeakMemory();

} // namespace nettest
