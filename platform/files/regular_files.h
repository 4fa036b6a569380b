#pragma once
// Files of a folder that every account may write (the pupils' folder): a link, a pipe or a
// device put at a file's name is never followed, opened for long or read without end.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/stat.h>

namespace plat {

// The descriptor of a regular file at `path` opened for reading (O_NOFOLLOW, never waiting
// on a pipe), or -1 (errno ENOENT for a missing one); `flags` may add O_CREAT.
int openRegularFile(const QString &path, int flags = 0);
// Reads a regular file whole when it holds at most maxBytes; false otherwise. `absent`
// (when given) tells a missing file. The room `content` already has is used again.
bool readRegularFile(const QString &path, QByteArray &content, qint64 maxBytes, bool *absent = nullptr);
// The last maxBytes of a regular file (all of it when smaller) and the file's size.
bool readRegularFileTail(const QString &path, qint64 maxBytes, QByteArray &content, qint64 *size = nullptr);
// The names of the regular files in `folder` (no links) that end with `suffix`, a
// dot and Latin letters in any case (".ini" takes "A.INI"), hidden ones (a dot first)
// left out, in the folder's own order: as QDir::entryList({"*" + suffix}, QDir::Files |
// QDir::NoSymLinks, QDir::Unsorted) lists them, without a status asked of every name.
QStringList regularFilesEndingWith(const QString &folder, const char *suffix);
// Reads `length` bytes from `offset` of an open file; false on a read error.
bool readAt(int fd, qint64 offset, qint64 length, QByteArray &content);
// Appends to a regular file, creating it when missing; false for anything else. A write
// that fails part-way leaves the file as it was.
[[nodiscard]] bool appendToRegularFile(const QString &path, const QByteArray &bytes);

// Opens the lock file at `path` with `flags` (O_RDONLY or O_RDWR), made with `mode` when
// missing (the mode is set as given, whatever the umask). Anything else standing at the
// name is never followed nor opened: a folder, a pipe, a link (dangling or not), a device,
// a file this account cannot open or one `trusted` refuses is removed (a folder with
// content put aside) and a new file made in its place, so that nobody can jam a lock by
// putting something at its name. The descriptor, or -1 with errno saying why no lock file
// can be had there (EWOULDBLOCK never).
int openLockFile(const QByteArray &path, int flags, mode_t mode,
                 const std::function<bool(const struct stat &)> &trusted = {});
// True while `path` names the very file open as `fd`: a lock taken on a file whose name
// was given to another one meanwhile guards nothing, and is taken again on the new one.
bool stillNamed(int fd, const QByteArray &path);

} // namespace plat
