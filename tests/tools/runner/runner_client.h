#pragma once
// Starting the headless runner (kronrun) from a test as a child process and reading what
// it printed. Header only: test programs include it without linking anything more.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#ifndef KRONAV_BINARY_DIR
#error "runner_client.h is for test programs (KRONAV_BINARY_DIR)"
#endif

namespace runner {

struct RunResult {
    int exitCode = -1; // the program's exit code; -1 when it crashed or timed out
    QStringList lines; // what it printed, one event a line
    QString errors;    // its standard error
    // The lines that begin with prefix (e.g. "box ", "stage ").
    QStringList starting(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // The index of the first line at or after `from` equal to `line`, -1 when none.
    qsizetype find(const QString &line, qsizetype from = 0) const { return lines.indexOf(line, from); }
};

// The QT_QPA_PLATFORM of a child with one offscreen screen of w x h pixels at 96 dpi; the
// screen's description is written into `folder`.
inline QString offscreenScreen(const QString &folder, int w, int h)
{
    const QString path = QDir(folder).filePath(QStringLiteral("screen-%1x%2.json").arg(w).arg(h));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(w)
                    .arg(h)
                    .toUtf8());
    return QStringLiteral("offscreen:configfile=") + path;
}

// The arguments of a run on a course of the test's own in `content`, with its work folder;
// the demo course lends what the lecture screen loads (the mark pictures). `options` come
// next, then the screen is shown and each action runs at its time ("5000 click ...").
inline QStringList courseRun(const QString &content, const QString &work, const QStringList &options,
                             const QStringList &actions)
{
    QStringList args = {QStringLiteral("--content"), content,
                        QStringLiteral("--work"),    work,
                        QStringLiteral("--extra"),   QStringLiteral(KRONAV_SOURCE_DIR "/demo/course")};
    args << options << QStringLiteral("--do") << QStringLiteral("screen");
    for (const QString &a : actions)
        args << QStringLiteral("--do") << QStringLiteral("at ") + a;
    return args;
}

inline QString runnerProgram() { return QStringLiteral(KRONAV_BINARY_DIR "/bin/kronrun"); }

// Runs kronrun with the arguments; waits at most timeoutMs of real time. `platform` is the
// child's QT_QPA_PLATFORM (an offscreen screen of a given size: "offscreen:configfile=...").
// `inChild` runs in the child before kronrun starts (another account's run sets its ids).
inline RunResult runScript(const QStringList &arguments, int timeoutMs = 60000,
                           const QString &platform = QStringLiteral("offscreen"),
                           const std::function<void()> &inChild = {})
{
    QProcess p;
    p.setProgram(runnerProgram());
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    RunResult r;
    p.start();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.errors = QStringLiteral("kronrun did not finish");
        return r;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    r.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.errors += QString::fromUtf8(p.readAllStandardError());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace runner
