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

namespace {

// Adds one registration of the pair. The first one takes the lock file: `exclusive`
// then refuses (false, nothing registered) when another live process holds it.
bool addRegistration(const QString &windowClass, const QString &title, bool exclusive)
{
    const QString key = keyOf(windowClass, title);
    Registered &r = registry()[key];
    if (r.count > 0) {
        ++r.count;
        return true;
    }
    // The lock makes this process the owner of the name, so it may clear a socket that a
    // process which died left behind; the listening socket is what others look for.
    auto lock = std::make_unique<QLockFile>(lockPath(key));
    lock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
    const bool owner = lock->tryLock(exclusive ? 0 : 1000);
    if (!owner && exclusive) {
        registry().erase(key);
        return false;
    }
    if (owner)
        QLocalServer::removeServer(socketPath(key));
    r.count = 1;
    r.lock = std::move(lock);
    r.server = std::make_unique<QLocalServer>();
    r.server->listen(socketPath(key));
    return true;
}

} // namespace

void registerWindow(const QString &windowClass, const QString &title)
{
    if (!title.isEmpty())
        addRegistration(windowClass, title, false);
}

bool claimWindow(const QString &windowClass, const QString &title)
{
    return title.isEmpty() || addRegistration(windowClass, title, true);
}

void unregisterWindow(const QString &windowClass, const QString &title)
{
    const QString key = keyOf(windowClass, title);
    auto it = registry().find(key);
    if (it == registry().end() || --it->second.count > 0)
        return;
    registry().erase(it);
}

void releaseAllWindows()
{
    // A listening server removes its socket file when it is deleted, a held lock file its
    // file when it is unlocked.
    for (auto &[key, r] : registry()) {
        if (r.server)
            r.server->close();
        if (r.lock)
            r.lock->unlock();
    }
    registry().clear();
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
