#pragma once
// Another program that holds a file's lock (flock, as `flock <file> sleep 900` does) until
// this object goes or release() is called: a child process that locks the file and waits.
#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

class LockHolder {
public:
    explicit LockHolder(const QString &file)
    {
        int held[2];
        if (pipe(held) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            (void)!write(held[1], fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? "1" : "0", 1);
            pause();
            _exit(0);
        }
        char c = 0;
        m_held = m_pid > 0 && read(held[0], &c, 1) == 1 && c == '1';
        ::close(held[0]);
        ::close(held[1]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // True once the other program holds the lock.
    bool held() const { return m_held; }
    // The other program ends, and its lock with it.
    void release()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

} // namespace testenv
