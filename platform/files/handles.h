#pragma once
// Files by small integer handle, with the results the program's file code expects:
// -1 on failure, handles 0..32767 with the lowest free one given first.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plat {

enum OpenStyle : int {
    OpenRead = 0,           // read only
    OpenWrite = 1,          // write only
    OpenReadWrite = 2,      // read and write
    OpenShareDenyNone = 64, // read, others may open the file too
    OpenCreate = 4096,      // create or truncate, then read and write
};

// Opens a file; the path may use "\" and any case (it is resolved). Returns -1 on failure
// and for a path that names no regular file (a pipe, a device, a folder).
int32_t openFile(const QString &path, int style);
// Moves the position: origin 0 start, 1 current, 2 end. Returns the new position or -1.
int64_t seekFile(int32_t handle, int64_t offset, int origin);
// Reads up to size bytes into buffer; returns the count read (0 at the end) or -1.
int64_t readFile(int32_t handle, char *buffer, int64_t size);
// Writes size bytes; returns the count written or -1.
int64_t writeFile(int32_t handle, const char *data, int64_t size);
// Closes the handle; 0 on success, -1 for a handle not open.
int32_t closeFile(int32_t handle);
// Length of an open file, -1 for a bad handle.
int64_t fileLength(int32_t handle);
// What identifies an open file's content as the file system has it now: the file (device
// and inode), its size and its modification time. Two stamps that differ mean the file
// changed (or the handle is another file) in between.
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};
// False for a bad handle.
bool fileStamp(int32_t handle, FileStamp &stamp);
// The same of a file by its name ("\" and any case, resolved); false when no file is there.
bool fileStamp(const QString &path, FileStamp &stamp);
// File times move in ticks of the kernel's coarse clock (a few milliseconds): a file
// changed in place twice within one tick, to the same size, keeps its stamp. True for a
// modification time that recent: what was read from such a file may be stale under the
// same stamp, so it is read again (as git treats its "racy" entries).
bool changedJustNow(int64_t modifiedNs);
// Closes every open handle (used when the program ends).
void closeAllFiles();
// Count of open handles, for tests.
int openFileCount();

} // namespace plat
