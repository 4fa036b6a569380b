#pragma once
// One Xvfb of its own per test, on a display number no other server holds; stopped with
// the object. start() says why when no server could be started (the test then skips).
// grabScreen() reads the X screen's pixels as the server holds them (xwd -root).
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>

#include <cstring>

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
        // The server says its display number once it listens. Without a first number it
        // takes the lowest one nobody holds; from KRONAV_TEST_FIRST_DISPLAY on, each number
        // is tried in turn, and a server that finds its number held (its lock file there)
        // ends at once. Either way two tests starting at once never end up on one server
        // (a number merely picked as free could be taken by the other's server in between,
        // and this test would then talk to a display that goes away with the other test).
        bool given = false;
        const int first = qEnvironmentVariableIntValue("KRONAV_TEST_FIRST_DISPLAY", &given);
        if (!given)
            return startOn(xvfb, {}, width, height);
        QString why;
        for (int display = first; display < first + kDisplaysTried; ++display) {
            why = startOn(xvfb, {QStringLiteral(":%1").arg(display)}, width, height);
            if (why.isEmpty())
                return why;
        }
        return QStringLiteral("no display from :%1 to :%2 was free (KRONAV_TEST_FIRST_DISPLAY): ")
                   .arg(first)
                   .arg(first + kDisplaysTried - 1)
               + why;
    }

    QString display() const { return m_display; }

    // The environment of a program shown on this server (and nowhere else).
    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", m_display);
        e.remove("WAYLAND_DISPLAY");
        e.remove("XAUTHORITY");
        e.insert("QT_QPA_PLATFORM", "xcb");
        return e;
    }

private:
    static constexpr int kDisplaysTried = 200;

    // Starts the server, on the display given or the lowest free one; empty when it listens.
    QString startOn(const QString &xvfb, const QStringList &displayGiven, int width, int height)
    {
        m_server.setProgram(xvfb);
        m_server.setArguments(displayGiven
                              + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("%1x%2x24").arg(width).arg(height),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            // The server would start afresh each time its last client
                                            // goes (an xdotool between two programs), and a client
                                            // connecting meanwhile is refused: "could not connect".
                                            QStringLiteral("-noreset")});
        // Nobody reads the server's notices; a pipe left full would stall it.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("Xvfb does not start");
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains('\n') && t.elapsed() < 20000 && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(100);
            said += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int display = said.trimmed().toInt(&ok);
        if (!ok || !said.contains('\n')) {
            const bool running = m_server.state() == QProcess::Running;
            m_server.kill(); // the next number gets a server of its own
            m_server.waitForFinished(3000);
            return running ? QStringLiteral("Xvfb gave no display number")
                           : QStringLiteral("Xvfb ended before it listened");
        }
        m_display = QStringLiteral(":%1").arg(display);
        return QString();
    }

    QProcess m_server;
    QString m_display;
};

// What xwd gives with `args` (32-bit pixels), or a null image.
inline QImage grabWithXwd(const QProcessEnvironment &x, const QString &xwd, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(x);
    p.start(xwd, args);
    if (!p.waitForFinished(10000))
        return QImage();
    const QByteArray d = p.readAllStandardOutput();
    if (d.size() < 100)
        return QImage();
    const auto field = [&d](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
    const quint32 header = field(0), width = field(4), height = field(5), bits = field(11), line = field(12),
                  colours = field(19);
    const qsizetype start = header + colours * 12;
    if ((bits != 32 && bits != 24) || width == 0 || line < width * (bits / 8)
        || d.size() < start + qsizetype(line) * height)
        return QImage();
    QImage img(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char *row = d.constData() + start + qsizetype(line) * y;
        if (bits == 32) {
            memcpy(img.scanLine(int(y)), row, width * 4);
            continue;
        }
        // Three bytes a pixel, blue first: what xwd writes for a screen it put together
        // from windows of several colormaps.
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const auto *p = reinterpret_cast<const uchar *>(row + 3 * x);
            out[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    return img;
}

// The whole screen as xwd gives it, or a null image.
inline QImage grabScreen(const QProcessEnvironment &x, const QString &xwd)
{
    return grabWithXwd(x, xwd, {"-root", "-silent"});
}

// One window's pixels as the screen shows them (no frame), or a null image.
inline QImage grabWindow(const QProcessEnvironment &x, const QString &xwd, const QString &id)
{
    return grabWithXwd(x, xwd, {"-id", id, "-silent"});
}

} // namespace testenv
