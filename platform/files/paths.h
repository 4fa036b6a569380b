#pragma once
// Paths as the content and the settings spell them ("\ini\Ico.Ico", "C:\Course\"),
// mapped onto the Linux file system, and the folders that stand in for the Windows ones.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct stat;

namespace plat {

// Maps "\" to "/" and finds each component case-insensitively, starting from the root
// for an absolute path and from the current folder otherwise. When a component is
// missing, the rest is appended as written (so a new file can be created there).
QString resolvePath(const QString &path);
// While held (nested holds count), each path is resolved once and later calls give that
// answer: for reads that belong together (ProfileReadSnapshot, profile.h).
void holdResolvedPaths(bool hold);
// True when the resolved path exists (file or folder).
bool pathExists(const QString &path);
// True when the resolved path is an existing regular file.
bool isExistingFile(const QString &path);
// Joins a folder and a content path written with either separator.
QString joinPath(const QString &folder, const QString &relative);
// A path as this system writes it, for a message or caption: content and settings paths
// are written "\ZAST\O1.bmp", which is no path here, so every "\" shows as "/". Only for
// showing: stored and compared paths keep their own form.
QString shownPath(const QString &path);
// Why a file could not be read (`atSource`) or written, for a message: one Russian sentence
// ("Вероятно, переполнен диск." for a full disk, "Нет прав на запись в каталог <where>."
// and so on). `where` is the file read, or the folder written into.
QString fileFailureCause(int error, const QString &where, bool atSource);
// Forgets every cached directory listing.
void clearPathCache();

// Stand-ins for the Windows folders. Each is overridden by an environment variable
// (tests point them into temporary trees) and created on first use:
//   KRONAV_WINDOWS_DIR  settings files       (default: $XDG_CONFIG_HOME/kronavia)
//   KRONAV_SYSTEM_DIR   run-time files       (default: $XDG_DATA_HOME/kronavia/system)
//   KRONAV_TEMP_DIR     temporary files      (default: the system's temporary folder)
QString windowsFolder();
QString systemFolder();
QString tempFolder();

// A unique file "<folder>/<prefix up to 3 chars><hex>.tmp", created empty. Empty on failure.
[[nodiscard]] QString makeTempFile(const QString &folder, const QString &prefix);

// Replaces a whole file at once: the new content is written beside it, synced and renamed
// over it, and the folder synced. False (the old file untouched, errno telling why) when it
// cannot be written whole: a full disk, a size limit, no right to write. `written` (when
// given) receives the new file's status as it is renamed into place.
[[nodiscard]] bool writeWholeFile(const QString &path, const QByteArray &content, struct stat *written = nullptr);
// The same for a file that is not there yet: it appears with all of its content or not at
// all (never empty), and only while its name is free. 1 written, 0 another program made
// the file meanwhile (nothing written), -1 it cannot be written (errno telling why).
[[nodiscard]] int writeWholeNewFile(const QString &path, const QByteArray &content, struct stat *written = nullptr);
// The message for a file that could not be written, with the reason errno gives:
// "Не удалось записать файл <path>: на диске нет места."
QString writeFailureText(const QString &path);
// The same for a file that could not be read: "Не удалось прочитать файл <path>: это не
// обычный файл." (a link, a pipe or a device at its name).
QString readFailureText(const QString &path);
// Writes a new file "<folder>/<base><extension>", or "<base> (2)<extension>", " (3)" ...
// when that name is taken: never over an existing file, and complete or not at all (a
// temporary file in the folder, moved onto the free name only when written and synced),
// with the mode a whole-file write gives a new file (0666 less the umask).
// Returns the path written, or "" when the folder takes no file.
[[nodiscard]] QString writeNewFile(const QString &folder, const QString &base, const QString &extension,
                                   const QByteArray &content);
// Reads a whole file; false when it cannot be read. `absent` (when given) then tells a
// file that does not exist from one that exists but could not be read.
bool readWholeFile(const QString &path, QByteArray &content, bool *absent = nullptr);
// The start of the name of a temporary file this program writes beside `target` (a path
// as bytes) before it moves it onto the target's name: ".<name>.kronav-<computer>-<process>-",
// six random letters or digits follow. No person picks such a name, and it says who wrote
// it, so a later run tells a killed writer's leftover from a file being written now, and
// from a user's own file that merely looks like a copy ("w.rft.backup").
QByteArray temporaryPrefixFor(const QByteArray &target);
// Removes in `folder` the plain files and folders named as temporaryPrefixFor makes them
// whose writer, a process of this computer, no longer runs (killed before it moved its
// file into place or took its private folder away). Everything else stays, whatever its
// name or age: another computer's leftover too, since no process number tells whether it
// still writes, and a link, which this program never makes. Returns how many went.
int removeDeadWritersFiles(const QString &folder);
// A private folder for this run in `folder` (0700), named by temporaryPrefixFor after
// `name`, once the folders and files of killed runs there are gone; its path, or empty
// when it cannot be made. The caller removes it when done.
QString makeRunFolder(const QString &folder, const QString &name);

} // namespace plat
