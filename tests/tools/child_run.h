#pragma once
// Running one of our own programs as a child of a test: headless, its message boxes
// written to a file instead of shown, and its end awaited.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testenv {

// The environment of a headless child whose message boxes go to `messageFile`.
inline QProcessEnvironment headlessChild(const QString &messageFile)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("KRONAV_TEST_MESSAGES"), messageFile);
    return e;
}

// Runs `program` with `arguments` in `folder`; its exit code, or -1 when it crashed or did
// not end by itself within `ms` (it is killed then: a window waiting for a click). What it
// wrote to standard error goes to `stderrText` when one is given.
inline int runChild(const QString &program, const QStringList &arguments, const QString &folder,
                    const QProcessEnvironment &environment, int ms, QString *stderrText = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (stderrText)
        *stderrText = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testenv
