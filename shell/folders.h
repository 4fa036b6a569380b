#pragma once
// The course's folders and the lookup of data files along them: the work folder first,
// then the program folder, then each extra folder of the settings.

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace shell {

// Maps a path as the settings, the command line or the content write it onto the Linux
// file system: "\" becomes "/", each component is found in any case, and a drive letter
// "X:" stands for the folder in the environment variable KRONAV_DRIVE_X (the root "/"
// when it is unset), so "D:\Course" and "/media/disc" both work.
QString LocalPath(const QString &path);

// The full (local) path of the first place that holds the relative path ("\ini\Ico.Ico"):
// WorkFolder, ProgramFolder, then each ExtraFolders entry that is ended by ";". Folders
// and hidden files do not count. Empty when the file is nowhere.
QString FindFile(const QString &relativePath);
// FindFile for many files in a row (a search through the course): each folder is listed
// once, at its first use, and the listing kept while the finder lives, where FindFile
// looks at every folder on the way again (and lists it again at each name it lacks). A
// file made or removed meanwhile may go unseen.
class FileFinder {
public:
    FileFinder();
    QString find(const QString &relativePath);

private:
    struct Place {
        QString given; // as the settings give it
        QString local; // its folder on the disk (empty for an empty place)
    };
    struct Listing {
        QSet<QString> exact;
        QHash<QString, QString> folded; // lower case -> the name on the disk
    };
    const Listing &listing(const QString &folder);
    std::vector<Place> m_places;
    QHash<QString, Listing> m_listings;
};
// FindFile; when nothing is found, tells the user (ReportMissingImage).
QString FindImage(const QString &relativePath);
// Tells the user "Не найдено изображение <path>", once a run for each path (in any case).
void ReportMissingImage(const QString &path);
// True when a directory listing shows the path as an ordinary file (not a folder, not
// hidden); a failing lookup counts as not found.
bool FileListed(const QString &path);
// True when the file can be opened for reading.
bool FileExists(const QString &path);
// A new empty file with a unique name ("K<edition>...") in WorkFolder; empty on failure.
QString MakeTempFileName();
// The system and temporary folders, each with a trailing separator.
QString GetSystemDir();
QString GetTempDir();
// The marker file of a work folder the course made (".kronavia-work"). Only
// MakeWorkFolder writes it: a copy of a course never carries it into another folder.
inline constexpr char kWorkFolderMarker[] = ".kronavia-work";
// True when the marker text names this very folder: its device and inode, and its birth
// time, or where the file system keeps none the token of the settings file. A marker of
// older versions (the fixed text alone, or device and inode alone) cannot tell the folder
// from one made anew in its place, so it names none.
bool WorkFolderMarkerNamesFolder(const QString &folder, const QByteArray &text);
// Makes the work folder (with its missing parents). A folder made here or found empty gets
// the marker file ".kronavia-work", by which the removal program knows a folder it may
// remove whole; a folder that already held anything (a course folder) gets none.
void MakeWorkFolder(const QString &path);
// A folder whose name's bytes are not UTF-8 reaches the program with U+FFFD in their place:
// every path built from it names another folder, which the program would make. The
// message that says so (in place of a copy or a folder made elsewhere), or empty for a
// name that came whole.
QString UndecodableFolderMessage(const QString &path);
// Why the work folder as stored cannot be used as it is given, or empty when it can:
// longer than a settings value is read (once cut it names another folder), not a full
// path (it would land in whatever folder is current), a name that did not come whole, a
// file in its place, or a folder that this account cannot make or use (a name longer than
// the file system takes, a file or another account's closed folder on the way, another
// account's closed folder itself). Only looks: nothing is made.
QString WorkFolderProblem(const QString &stored);
// The message for a work folder with that problem: "Рабочий каталог <folder> нельзя
// использовать: <problem>." (a folder over 199 characters shown cut, with "...").
QString UnusableWorkFolderMessage(const QString &stored, const QString &problem);
// Makes the path the current folder; false when that fails.
bool ChangeToFolder(const QString &path);

// The course folder for this run (no trailing separator); nothing is stored.
void SetProgramFolder(const QString &folder);
// The work folder for this run (no trailing separator); nothing is stored.
void SetWorkFolder(const QString &folder);
// The folder becomes the course folder, and the settings file keeps it (Currdir) for the
// next start.
void ChooseProgramFolder(const QString &folder);
// The folder becomes the work folder, and the settings file keeps it (VDIR) for the next
// start.
void ChooseWorkFolder(const QString &folder);
// The pupils' files go to the course folder itself: the work folder is the program folder.
void WorkInProgramFolder();
// Temporary files go to the system's temporary folder (TempFolder).
void UseSystemTempFolder();

// The folders looked in after the program folder become those the settings file lists
// (VDIR1, each ended by ";").
void ReadExtraFolders();

} // namespace shell
