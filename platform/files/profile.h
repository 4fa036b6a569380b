#pragma once
// Private-profile (INI) files as the Windows functions treat them: section and key names
// compare case-insensitively, a line splits at its first '=', values are trimmed, lines
// the call does not touch are kept. Files are Windows-1251 with CR LF; rewrites are atomic.
// A file a text editor saved as "Unicode" (UTF-16 or UTF-8 behind a byte-order mark) is
// read as well, and rewritten in that form.
// A file is parsed once and kept while its size, modification time and inode stay the
// same (a change by another program or by hand is read at the next call); a write that
// would leave the file as it is writes nothing.
// Each write reads the file anew under an exclusive lock on it (flock), changes its one
// key and renames the new file over it, so programs on several computers sharing a folder
// never undo each other's writes of other keys; the last writer of a key wins. A file
// that is missing appears with its first keys at once, never empty. A write
// waits a few seconds at most for a lock another program holds, then gives up (false,
// errno EWOULDBLOCK) and leaves the file as it is; for half a minute after that, writes
// of the same file try once without waiting. A link,
// pipe or device at a file's name is neither followed nor read (refused as unreadable),
// nor is a file over 64 MiB.

#include <QString>
#include <QStringList>

#include <cerrno>

namespace plat {

// The stored value of key in section, or `fallback` when the file, section or key is
// missing. A stored empty value reads as empty. The result holds at most bufferSize - 1
// characters, as a read into a buffer of that size would.
QString readProfileString(const QString &file, const QString &section, const QString &key, const QString &fallback,
                          int bufferSize = 200);

// Writes key=value into section, creating the file, section or key. False when the file
// cannot be written, or when it exists but cannot be read (a rewrite would lose every
// other key), or when the section, key or value holds a line break; the old file is then
// untouched.
[[nodiscard]] bool writeProfileString(const QString &file, const QString &section, const QString &key,
                                      const QString &value);

// Removes one key; removes the whole section when key is empty. False, with the file
// untouched, when it cannot be read or written.
[[nodiscard]] bool deleteProfileKey(const QString &file, const QString &section, const QString &key);

// False when the file exists but cannot be read (errno telling why): its keys then read
// as their fallbacks, and nothing may be written in its place.
bool profileReadable(const QString &file);

// The key names of a section, in file order.
QStringList profileKeys(const QString &file, const QString &section);

// Reads that belong together (one listing of the pupils, their keys read one by one):
// while a snapshot is open (nested ones count), each file's name is resolved and the file
// looked at on the disk once, at its first read; later reads of it give what that look
// found. Writes go to the disk as ever, and reads after them see them.
class ProfileReadSnapshot {
public:
    ProfileReadSnapshot();
    ~ProfileReadSnapshot();
    ProfileReadSnapshot(const ProfileReadSnapshot &) = delete;
    ProfileReadSnapshot &operator=(const ProfileReadSnapshot &) = delete;
};

// Writes that belong together (the start-up's settings): while a batch is open, writes only
// change the kept contents, which reads already see; when the outermost batch ends, each
// file that changed is rewritten once, atomically, with the batch's key changes applied
// under the lock to the file as it is then (another program's keys stay).
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    ~ProfileWriteBatch(); // commits when commit() was not called
    ProfileWriteBatch(const ProfileWriteBatch &) = delete;
    ProfileWriteBatch &operator=(const ProfileWriteBatch &) = delete;
    // Ends the batch; false when a file could not be written (its kept contents are
    // dropped, so the next read sees the file as it is).
    [[nodiscard]] bool commit();

private:
    bool open_ = true;
};

// Writes what open batches hold now (the program's end does, so nothing pending is lost).
// False when a file could not be written.
[[nodiscard]] bool flushProfileWrites();

// An exclusive lock on a file of its own (made when missing), for changes of several keys
// that must not interleave with another program's: waits for another holder as long as
// a write does. Anything but a plain file that this account can open at the lock's name
// (a folder, a pipe, a link, another account's unreadable file) is replaced, never
// followed (regular_files.h). The lock goes with the object.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const QString &path);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;
    bool held() const { return fd_ >= 0; }
    // Why the lock is not held: EWOULDBLOCK when another program kept it longer than a write
    // waits, else the error that kept a lock file from being made (ENOSPC, EACCES...).
    int error() const { return error_; }
    const QString &path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    int error_ = EAGAIN;
};

// Drops every kept file (tests that change files behind the stamp's back).
void forgetProfileFiles();

} // namespace plat
