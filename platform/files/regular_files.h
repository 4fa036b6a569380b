#pragma once
// Files of a folder that every account may write (the pupils' folder): a link, a pipe or a
// device put at a file's name is never followed, opened for long or read without end.

#include <QByteArray>
#include <QString>

namespace plat {

// The descriptor of a regular file at `path` opened for reading (O_NOFOLLOW, never waiting
// on a pipe), or -1 (errno ENOENT for a missing one); `flags` may add O_CREAT.
int openRegularFile(const QString &path, int flags = 0);
// Reads a regular file whole when it holds at most maxBytes; false otherwise. `absent`
// (when given) tells a missing file. The room `content` already has is used again.
bool readRegularFile(const QString &path, QByteArray &content, qint64 maxBytes, bool *absent = nullptr);
// The last maxBytes of a regular file (all of it when smaller) and the file's size.
bool readRegularFileTail(const QString &path, qint64 maxBytes, QByteArray &content, qint64 *size = nullptr);
// Reads `length` bytes from `offset` of an open file; false on a read error.
bool readAt(int fd, qint64 offset, qint64 length, QByteArray &content);
// Appends to a regular file, creating it when missing; false for anything else. A write
// that fails part-way leaves the file as it was.
bool appendToRegularFile(const QString &path, const QByteArray &bytes);

} // namespace plat
