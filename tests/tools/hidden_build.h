#pragma once
// Runs a program as a computer that never had the build runs it: in a mount namespace of its
// own (util-linux unshare) where an empty file system lies over the build folder, so that
// nothing there is found (a RUNPATH into the build, a module beside build/lib's
// libkronavia.so). It runs in a process namespace of its own too: everything it starts
// (the launcher's start program, the start program's main program) runs under the same
// cover, and ending the one process the test started ends them all. The standard error of
// all of them (their trace) goes to one file.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace testenv {

namespace hidden_build {
// Lays the empty file system over the build folder ($1) and makes sure it hides it.
inline const char *const kCover = "build=$1 trace=$2; shift 2\n"
                                  "mount -t tmpfs -o size=64k,mode=0755 kronav-no-build \"$build\" || exit 97\n"
                                  "if [ -e \"$build/bin\" ]; then exit 98; fi\n";
// Then runs the program with its arguments, its standard error appended to the file $2,
// and stays: the namespaces live until the test ends them.
inline const char *const kRun = "\"$@\" 2>>\"$trace\" </dev/null\n"
                                "while :; do sleep 3600; done\n";

inline QStringList arguments(const QString &script, const QString &trace, const QStringList &command)
{
    return QStringList{
               "--mount", "--propagation", "private", "--pid", "--fork",       "--kill-child",    "--mount-proc",
               "--",      "/bin/sh",       "-c",      script,  "hidden-build", KRONAV_BINARY_DIR, trace}
           + command;
}
} // namespace hidden_build

// Why programs cannot run with the build hidden here (no unshare, not allowed to make the
// namespaces or to mount), or an empty text.
inline QString buildCannotBeHidden()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return QStringLiteral("unshare (util-linux) is not installed");
    QProcess probe;
    probe.start(unshare,
                hidden_build::arguments(QString::fromLatin1(hidden_build::kCover), QStringLiteral("/dev/null"), {}));
    if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return QString();
    return QStringLiteral("no mount and process namespace with the build folder covered here (exit %1: %2)")
        .arg(probe.exitCode())
        .arg(QString::fromUtf8(probe.readAllStandardError()).trimmed());
}

// One program (and all it starts) with the build folder hidden.
class HiddenBuildRun {
public:
    explicit HiddenBuildRun(const QString &traceFile) : m_trace(traceFile) {}
    ~HiddenBuildRun() { end(); }

    // Starts `program` in `folder` with the environment; false when it did not start.
    bool start(const QString &program, const QStringList &arguments, const QString &folder,
               const QProcessEnvironment &environment)
    {
        end();
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(
            QStandardPaths::findExecutable(QStringLiteral("unshare")),
            hidden_build::arguments(QString::fromLatin1(hidden_build::kCover) + QString::fromLatin1(hidden_build::kRun),
                                    m_trace, QStringList{program} + arguments));
        return m_process.waitForStarted(10000);
    }
    // Ends the program and everything it started.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The trace of every program of the run so far.
    QString trace() const
    {
        QFile f(m_trace);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Waits until the trace holds `line`, within the time.
    bool traceReaches(const QString &line, int ms) const
    {
        QElapsedTimer t;
        t.start();
        while (!trace().contains(line) && t.elapsed() < ms && m_process.state() == QProcess::Running)
            QThread::msleep(100);
        return trace().contains(line);
    }
    // The cover's own failure: it ends at once with 97 (no mount) or 98 (the build still seen).
    QString failure() const
    {
        return m_process.state() == QProcess::Running
                   ? QString()
                   : QStringLiteral("the run ended with %1").arg(m_process.exitCode());
    }

private:
    QString m_trace;
    QProcess m_process;
};

} // namespace testenv
