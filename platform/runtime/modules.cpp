#include "platform/runtime/modules.h"

#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/trace.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
QString moduleFolder();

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

// Why the file at `path` cannot be a whole library, or "" when it may be loaded. The loader
// maps a library's segments from the file as its headers place them: a file cut short
// (an interrupted copy) makes the first touch of a missing page kill the program with
// SIGBUS inside dlopen, and a pipe at the name makes dlopen wait for ever. So only a
// regular file whose ELF headers and loaded segments all lie inside it goes to dlopen.
QString unloadableReason(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {}; // dlopen names what is missing
    struct stat info;
    ElfW(Ehdr) header{};
    const auto readAt = [fd](void *to, size_t size, off_t offset) {
        return ::pread(fd, to, size, offset) == ssize_t(size);
    };
    QString reason;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = QStringLiteral("%1: это не файл библиотеки").arg(path);
    } else {
        const auto size = quint64(info.st_size);
        bool whole = readAt(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
                     && header.e_ident[EI_CLASS] == (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32)
                     && header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phnum > 0
                     && header.e_phoff + quint64(header.e_phnum) * sizeof(ElfW(Phdr)) <= size
                     && (header.e_shoff == 0 || header.e_shoff + quint64(header.e_shnum) * header.e_shentsize <= size);
        for (int i = 0; whole && i < header.e_phnum; ++i) {
            ElfW(Phdr) segment{};
            whole = readAt(&segment, sizeof segment, off_t(header.e_phoff + quint64(i) * sizeof segment))
                    && (segment.p_type != PT_LOAD || segment.p_offset + segment.p_filesz <= size);
        }
        if (!whole)
            reason = QStringLiteral("%1: файл библиотеки повреждён или неполон").arg(path);
    }
    ::close(fd);
    return reason;
}

// The folder the modules are loaded from: the folder of libkronavia.so, where the build
// and every installed copy put them. Tests point it elsewhere (an empty string restores it).
QString moduleFolder()
{
    const QString &own = moduleState().folder;
    if (!own.isEmpty())
        return own;
    static const QString beside = libraryFolder();
    return beside;
}
} // namespace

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
        if (!handle && (error = unloadableReason(path)).isEmpty())
            handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (error.isEmpty())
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
