#include "platform/runtime/modules.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/program_state.h"
#include "platform/runtime/trace.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace plat {

namespace {

struct ModuleState {
    QString folder;     // set by tests; empty: beside libkronavia.so
    QSet<QString> told; // the modules the user was told about in this run
};
ModuleState &moduleState() { return program().part<ModuleState>(); }

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&moduleFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return {};
}

} // namespace

QString moduleFolder()
{
    const QString &own = moduleState().folder;
    if (!own.isEmpty())
        return own;
    static const QString beside = libraryFolder();
    return beside;
}

void setModuleFolder(const QString &folder) { moduleState().folder = folder; }

void *moduleEntry(const ModuleName &module, const char *entry, QString *why)
{
    const QString path = moduleFolder() + u'/' + QLatin1String(module.file);
    // The exact file, no other names tried (the loader's reason then names it); all its
    // symbols bound now, so that a mismatched module fails here and not at a later call.
    // A module stays loaded for the rest of the process: objects it made may live on.
    static std::mutex lock;
    static std::map<QString, void *> loaded;
    QString error;
    void *function = nullptr;
    {
        const std::lock_guard<std::mutex> guard(lock);
        void *&handle = loaded[path];
        if (!handle)
            handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = QString::fromLocal8Bit(dlerror());
        } else if (!(function = dlsym(handle, entry))) {
            error = QStringLiteral("%1: no function %2").arg(path, QLatin1String(entry));
        }
    }
    if (function)
        return function;
    trace(TraceTopic::Platform, QStringLiteral("module %1 not loaded: %2").arg(path, error));
    if (why)
        *why = error;
    if (!moduleState().told.contains(path)) {
        moduleState().told.insert(path);
        MsgBox(QStringLiteral("Не удалось загрузить модуль %1, нужный для %2:\n%3")
                   .arg(QLatin1String(module.file), QString::fromUtf8(module.what), error),
               vbCritical);
    }
    return nullptr;
}

} // namespace plat
