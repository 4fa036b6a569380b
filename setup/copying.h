#pragma once
// Copying the course onto the hard disk: the per-file rule CopyIfNewer, the folder walk to
// depth 3 and the progress window FR_Wait, whose button "Прервать" ends the program at the
// next file. A copy that fails ends the program with a message that names its cause.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>

namespace setup {

class FR_WaitForm : public plat::Form {
    Q_OBJECT
public:
    FR_WaitForm();

    plat::Label *Label1 = nullptr;  // headline the caller sets
    plat::ListBox *List1 = nullptr; // one line a copied file: its target path
    plat::CommandButton *Cancel = nullptr;

    // The cancel flag lives in the form's Tag: "False" after load, "True" once Cancel was clicked.
    bool Cancelled() const { return Tag() == QStringLiteral("True"); }
    // Lists a copied file's target and shows it at once: the newest line in view.
    void ShowCopied(const QString &target);
    void Cancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The progress window, loaded on first use (flag cleared, list empty).
FR_WaitForm &FR_Wait();
FR_WaitForm *FR_WaitIfLoaded();
// Ends a copy step: the next step starts with a fresh window.
void UnloadFR_Wait();

// Where a copy of a file goes: the target path with every folder and the file itself
// taken as they already are on the disk, in whatever letter case ("ini/Course.ini" lands
// in an existing "INI"), the rest as written. The one rule for every copy and every
// folder the copies make, so a copy always writes where its folder was made.
QString CopyDestination(const QString &target);

// Copies source over target so that the target is never seen half written: the bytes go to
// a temporary file beside the target, which gets the source's modification time and then
// takes the target's name in one step (the old target stays whole until then). The copy's
// mode is 0755 for a program or library (a run bit on the source, or an ELF or "#!" start),
// else 0644, whatever the source's mode. False (target untouched, temporary file removed)
// when the source cannot be read or the target folder cannot be written; `failure` (when
// given) then says why. The temporary file is ".<name>.copy-<computer>-<pid>-XXXXXX";
// those of the target's name that a process of this computer left and that no longer
// runs (killed halfway) are removed first, never one whose writer still runs.
struct CopyFailure {
    int error = 0;         // the errno of the step that failed
    bool atSource = false; // reading the source failed (else writing the target)
    QString where;         // the source file, or the target's folder
    // One Russian sentence: "Вероятно, переполнен диск." only for a full disk, "Нет
    // каталога <folder>." for a missing target folder, and so on.
    QString cause() const;
    // Missing rights on the target's folder: the one failure running as an administrator mends.
    bool needsRights() const;
};
[[nodiscard]] bool CopyFileKeepingTime(const QString &source, const QString &target, CopyFailure *failure = nullptr);
// The same for paths as the file system's bytes: a name that is not UTF-8 has no QString
// that names it again.
[[nodiscard]] bool CopyFileKeepingTime(const QByteArray &source, const QByteArray &target,
                                       CopyFailure *failure = nullptr);
// Removes what copies to `target` that were killed halfway left beside it (their temporary
// files of this computer whose process no longer runs). CopyFileKeepingTime does it before
// every copy; a program that finds nothing to copy calls it itself.
void RemoveKilledCopies(const QString &target);

// Copies source to target unless they are the same text, the target is newer than the
// source, or the source's time cannot be read while a target exists. The copy goes to
// CopyDestination(target). Lists it in FR_Wait (shown on the first copy), lets events run
// once, ends the program when Cancel was clicked, and ends it with "Не удалось скопировать
// файл <source>. <cause>" when the copy failed: the cause is the full disk's "Вероятно,
// переполнен диск." only when the disk is full.
void CopyIfNewer(const QString &source, const QString &target);

// Makes a folder with its missing parents at CopyDestination(path); errors are left to
// show as failed copies.
void MakeFolder(const QString &path);

// Copies the folder source into target (made by the caller): files of levels 1 and 2 (with
// or without a dot in the name), folders of levels 1 and 2 made and walked, the plain files
// of level 3; folders inside a level-3 folder are neither made nor copied. Entries in name
// order, depth first. Whether an entry is a folder is asked of the file system.
void CopyFolderTree(const QString &source, const QString &target);

// The entries of a folder in name order ("." and ".." left out): folders, or plain files.
// The work-folder marker is never among them, so no copy carries it along.
QStringList FolderEntries(const QString &folder, bool folders);
// FolderEntries by the file system's own bytes: Qt's listings leave out every name that
// is not UTF-8 (a course written on a Windows computer: "\xcf\xf0\xe8..."), so a copy that
// must miss nothing lists this way. Links count as what they point to, as in FolderEntries.
QList<QByteArray> FolderEntryNames(const QByteArray &folder, bool folders);
// True when the bytes are a name Qt can give back: decoded and encoded again they are the same.
bool NameIsText(const QByteArray &name);

} // namespace setup
