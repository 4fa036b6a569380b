#pragma once
// What the removal program removes, without its window: the program-group items and the
// desktop shortcut of an edition, the group, the copies of the programs and libraries in
// the system folder, the settings file and the work folder's whole tree. Every removal
// goes on past a failure; the first path that stayed is kept for the final message.
//
// The work folder is free text in the settings file, so the tree goes only when the
// folder is plainly one the course made: no link, on a local file system, not "/", not a
// mount point, not the home folder, a standard user folder, a system folder or any folder
// above one of them, and holding the marker file that the work folder got when it was
// made, naming that folder (a marker copied in from elsewhere, or restored into a folder
// made anew in the old one's place, does not count).

#include <QString>

// The first path that could not be removed (empty while every removal worked).
struct RemovalLog {
    QString FirstFailure;
    void failed(const QString &path)
    {
        if (FirstFailure.isEmpty())
            FirstFailure = path;
    }
};

// The work folder as the settings file stores it (key VDIR), as a local path without a
// trailing separator; empty when the key is missing or empty.
QString ReadWorkFolder();

// Why the work folder must not be removed whole ("network", "link", "mount point",
// "home or above", "no marker", "foreign marker" ...), or empty when it may. `stored` is the value as the
// settings file holds it (a UNC name "\\server\share" is a network folder), `folder`
// the local path.
QString WorkFolderRefusal(const QString &stored, const QString &folder);

// What the window says of a kept work folder: "Каталог не будет удалён: " and the guard
// of the refusal in words, or empty for no refusal.
QString WorkFolderKeptText(const QString &refusal);

// The current edition's four program-group items ("course", "readme", "remover",
// "metod", in this order) and their icon; then the desktop shortcut of CourseTitle.
void DeleteProgramItems(RemovalLog &log);
void DeleteDesktopShortcut(RemovalLog &log);
// The group "Кронавия": its directory entry and its menu.
void DeleteProgramGroup(RemovalLog &log);
// The start program and the main program in the system folder (found in any letter case).
void RemoveSystemPrograms(RemovalLog &log);
// The libraries "<start folder>/Lib/*.so" whose copy of the same name in the system folder
// is not newer (to the second) than the one in Lib.
void RemoveSystemLibs(const QString &startFolder);
// The settings file of the current edition, when it exists.
void DeleteSettingsFile(RemovalLog &log);

// Removes the folder's tree: the files of each folder, then its sub-folders, depth first,
// then the folder itself; the marker file last, so a folder left half removed is still
// known as the course's. A link is removed as a link and never followed; a folder on
// another file system (a mount inside the tree) is left as it is. A read-only folder is
// made writable for its owner first. Entries that cannot be removed stay and the walk
// goes on. `leaveTo` becomes the current folder before the folder itself is removed.
void RemoveWorkTree(const QString &folder, const QString &leaveTo, RemovalLog &log);
