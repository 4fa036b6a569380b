#pragma once
// Waiting for what a started child program writes: the test programs that start our own
// programs (or stand-ins for them) read their record files through this.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace testenv {

// The text the child writes into `path`, once it ends with a line end; "<not started>"
// when that has not happened within `ms` milliseconds of real time.
inline QString waitForWrittenLine(const QString &path, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    while (t.elapsed() < ms) {
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                return QString::fromUtf8(text);
            f.close();
        }
        QThread::msleep(20);
    }
    return QStringLiteral("<not started>");
}

} // namespace testenv
