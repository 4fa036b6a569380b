#include "platform/runtime/instance.h"

#include "platform/files/paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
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

} // namespace

void registerWindow(const QString &windowClass, const QString &title)
{
    if (title.isEmpty())
        return;
    const QString key = keyOf(windowClass, title);
    Registered &r = registry()[key];
    if (r.count++ > 0)
        return;
    r.lock = std::make_unique<QLockFile>(lockPath(key));
    r.lock->setStaleLockTime(0);
    r.lock->tryLock(0);
    r.server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(key); // a socket left by a process that died
    r.server->listen(key);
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
    // A live holder keeps the lock; a lock left by a process that died is stale and taken.
    QLockFile probe(lockPath(key));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

} // namespace plat
