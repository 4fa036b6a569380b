#pragma once
// One Xvfb of its own per test, on a display number no other server holds; stopped with
// the object. start() says why when no server could be started (the test then skips).
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

namespace testenv {

class Xvfb {
public:
    ~Xvfb()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

    // Empty when the server runs, else why not.
    QString start(int width = 1280, int height = 1024)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed (scripts/install-deps.sh brings it)");
        for (int n = 0; n < 40; ++n) {
            const int display = 180 + (getpid() + n * 7) % 600;
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            m_server.setProgram(xvfb);
            m_server.setArguments({QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("%1x%2x24").arg(width).arg(height),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            // Nobody reads the server's notices; a pipe left full would stall it.
            m_server.setStandardOutputFile(QProcess::nullDevice());
            m_server.setStandardErrorFile(QProcess::nullDevice());
            m_server.start();
            if (!m_server.waitForStarted(5000))
                return QStringLiteral("Xvfb does not start");
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                    m_display = QStringLiteral(":%1").arg(display);
                    return QString();
                }
                m_server.waitForFinished(50);
            }
            if (m_server.state() == QProcess::Running)
                return QStringLiteral("Xvfb started but opened no socket");
            // Another server took the number meanwhile: try the next.
        }
        return QStringLiteral("no free X display number for Xvfb");
    }

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace testenv
