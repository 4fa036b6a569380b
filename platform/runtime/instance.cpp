#include "platform/runtime/instance.h"

#include "platform/files/paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <map>
#include <memory>

namespace plat {

const QString kFormWindowClass = QStringLiteral("KronaviaForm");

namespace {

struct Registered {
    int count = 0;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
};

std::map<QString, Registered> &registry()
{
    static std::map<QString, Registered> r;
    return r;
}

// One name per pair, safe as a file and socket name whatever the title holds.
QString keyOf(const QString &windowClass, const QString &title)
{
    const QByteArray digest = QCryptographicHash::hash((windowClass + u'\n' + title).toUtf8(),
                                                       QCryptographicHash::Sha1);
    return QStringLiteral("kronav-") + QString::fromLatin1(digest.toHex().left(20));
}

QString lockPath(const QString &key) { return tempFolder() + u'/' + key + QStringLiteral(".lock"); }
QString socketPath(const QString &key) { return tempFolder() + u'/' + key + QStringLiteral(".sock"); }

} // namespace

void registerWindow(const QString &windowClass, const QString &title)
{
    if (title.isEmpty())
        return;
    const QString key = keyOf(windowClass, title);
    Registered &r = registry()[key];
    if (r.count++ > 0)
        return;
    // The lock makes this process the owner of the name, so it may clear a socket that a
    // process which died left behind; the listening socket is what others look for.
    r.lock = std::make_unique<QLockFile>(lockPath(key));
    r.lock->setStaleLockTime(0);
    if (r.lock->tryLock(1000))
        QLocalServer::removeServer(socketPath(key));
    r.server = std::make_unique<QLocalServer>();
    r.server->listen(socketPath(key));
}

void unregisterWindow(const QString &windowClass, const QString &title)
{
    const QString key = keyOf(windowClass, title);
    auto it = registry().find(key);
    if (it == registry().end() || --it->second.count > 0)
        return;
    registry().erase(it);
}

bool findWindow(const QString &windowClass, const QString &title)
{
    if (title.isEmpty())
        return false;
    const QString key = keyOf(windowClass, title);
    if (registry().count(key))
        return true;
    // Only a live holder accepts a connection; a socket file left by a process that died
    // refuses it. Looking takes nothing, so it never disturbs a program that registers.
    QLocalSocket socket;
    socket.connectToServer(socketPath(key));
    const bool reached = socket.waitForConnected(1000);
    socket.abort();
    return reached;
}

} // namespace plat
