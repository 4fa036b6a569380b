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
class StreamingServer {
public:
    explicit StreamingServer(qint64 bytes, bool declareLength = false);
    ~StreamingServer();
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void serve();
    qint64 m_bytes;
    bool m_declareLength;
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
