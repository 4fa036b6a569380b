/*
 * Keeps open QFile objects in a table under small integer handles and reports failures as -1 or
 * false. openFile resolves the path and stores the file under the lowest free number; the other
 * handle calls look it up again, so a number that was closed or never given fails there. The table
 * belongs to program(), so every function here shares it. Both fileStamp forms build their result
 * from stat data through stampOf.
 */
#include "platform/files/handles.h"

#include "platform/files/paths.h"
#include "platform/state/program_state.h"

#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <ctime>
#include <sys/stat.h>

namespace plat {

namespace {

constexpr int32_t kMaxHandle = 32767;

// The files a run has open, by handle; a fresh program has none.
struct OpenFiles {
    std::map<int32_t, std::unique_ptr<QFile>> files;
};

std::map<int32_t, std::unique_ptr<QFile>> &table() { return program().part<OpenFiles>().files; }

int32_t lowestFreeHandle()
{
    // The map iterates in key order, so the first key that differs from h marks the gap: with 0, 1
    // and 3 open, h stops at 2.
    int32_t h = 0;
    for (const auto &entry : table()) {
        if (entry.first != h)
            break;
        ++h;
    }
    return h <= kMaxHandle ? h : -1;
}

QFile *fileOf(int32_t handle)
{
    auto it = table().find(handle);
    return it == table().end() ? nullptr : it->second.get();
}

} // namespace

int32_t openFile(const QString &path, int style)
{
    int32_t handle = lowestFreeHandle();
    if (handle < 0 || path.isEmpty())
        return -1;
    QIODevice::OpenMode mode;
    // OpenCreate is tested first, so the low bits don't matter with it. The mask drops the share
    // flag: 64 & 3 is 0, which opens read only. ExistingOnly makes a missing file fail instead of
    // being created.
    if (style & OpenCreate)
        mode = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((style & 3) == OpenWrite)
        mode = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((style & 3) == OpenReadWrite)
        mode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    else
        mode = QIODevice::ReadOnly;
    auto file = std::make_unique<QFile>(resolvePath(path));
    // Only a regular file (or a new one) is opened: opening a pipe put at a script's name
    // would wait for a writer for ever, and a device would be read without end.
    const QFileInfo info(file->fileName());
    if (info.exists() && !info.isFile())
        return -1;
    if (!file->open(mode))
        return -1;
    // Stored only once the open has succeeded, so a failed call uses up no handle.
    table()[handle] = std::move(file);
    return handle;
}

int64_t seekFile(int32_t handle, int64_t offset, int origin)
{
    QFile *f = fileOf(handle);
    if (!f)
        return -1;
    // With a size of 100, origin 2 and offset -10 give position 90. An unknown origin gets base 0
    // here and is refused below.
    int64_t base = origin == 1 ? f->pos() : origin == 2 ? f->size() : 0;
    if (origin < 0 || origin > 2 || base + offset < 0 || !f->seek(base + offset))
        return -1;
    return f->pos();
}

int64_t readFile(int32_t handle, char *buffer, int64_t size)
{
    QFile *f = fileOf(handle);
    if (!f || size < 0)
        return -1;
    return f->read(buffer, size);
}

int64_t writeFile(int32_t handle, const char *data, int64_t size)
{
    QFile *f = fileOf(handle);
    if (!f || size < 0)
        return -1;
    int64_t written = f->write(data, size);
    if (written != size)
        return -1;
    // Flushing empties QFile's buffer, so a disk error shows in this call and a later fstat sees
    // the new size.
    return f->flush() ? written : -1;
}

int32_t closeFile(int32_t handle)
{
    auto it = table().find(handle);
    if (it == table().end())
        return -1;
    it->second->close();
    table().erase(it);
    return 0;
}

int64_t fileLength(int32_t handle)
{
    QFile *f = fileOf(handle);
    return f ? f->size() : -1;
}

namespace {
FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}
} // namespace

bool fileStamp(int32_t handle, FileStamp &stamp)
{
    QFile *f = fileOf(handle);
    struct stat st;
    if (!f || f->handle() < 0 || ::fstat(f->handle(), &st) != 0)
        return false;
    stamp = stampOf(st);
    return true;
}

bool changedJustNow(int64_t modifiedNs)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr int64_t kTickMarginNs = 50 * 1000000;
    // A time 20 ms old counts as recent, one 60 ms old does not; a time ahead of the clock gives a
    // negative difference and counts too.
    return nowNs - modifiedNs < kTickMarginNs;
}

bool fileStamp(const QString &path, FileStamp &stamp)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(resolvePath(path)).constData(), &st) != 0)
        return false;
    stamp = stampOf(st);
    return true;
}

void closeAllFiles()
{
    for (auto &entry : table())
        entry.second->close();
    table().clear();
}

int openFileCount() { return static_cast<int>(table().size()); }

} // namespace plat
