#include "setup/copying.h"

#include "platform/files/paths.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "shell/folders.h"
#include "shell/layout.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace {
plat::FormSlot<FR_WaitForm> g_wait;
constexpr int32_t kGrey = 0xC0C0C0;
constexpr int32_t kBlue = 0xFF0000; // the run time's colour numbers: blue in the highest byte

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// What the per-file rule counts as an existing target: a file that can be opened for reading.
bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

// The folder part of a path as bytes ("." for a bare name).
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Level 3 copies only the plain files; deeper folders stay behind.
void copyFiles(const QString &source, const QString &target)
{
    for (const QString &name : FolderEntries(source, false))
        CopyIfNewer(joined(source, name), joined(target, name));
}

void walk(const QString &source, const QString &target, int level)
{
    if (level == 3) {
        copyFiles(source, target);
        return;
    }
    QDir dir(source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name == QLatin1String(shell::kWorkFolderMarker))
            continue; // the marker is the program's word on a folder it made, never a copy
        if (entry.isDir()) {
            MakeFolder(joined(target, name));
            walk(joined(source, name), joined(target, name), level + 1);
        } else {
            CopyIfNewer(joined(source, name), joined(target, name));
        }
    }
}
} // namespace

FR_WaitForm::FR_WaitForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Wait"));
    // A fixed dialog without control box: only "Прервать" leaves it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setBackColor(kGrey);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(8.4);
    Move(0, 0, 7248, 3132);

    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setAlignment(2);
    Label1->setBackStyle(0);
    Label1->setForeColor(kBlue);
    Label1->setFontBold(true);
    Label1->Move(120, 120, 6900, 330);
    List1 = new plat::ListBox(this);
    List1->setName(QStringLiteral("List1"));
    List1->setBackColor(0xFFFFFF);
    List1->setForeColor(0);
    List1->setUniformItemSizes(true); // one line a path: laying out thousands stays cheap
    List1->Move(120, 540, 6900, 1680);
    Cancel = new plat::CommandButton(this);
    Cancel->setName(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("Прервать"));
    Cancel->Move(2700, 2340, 1800, 420);
    Cancel->onClick = [this] { Cancel_Click(); };

    onLoad = [this] {
        shell::CenterForm(*this);
        setTag(QStringLiteral("False"));
    };
}

void FR_WaitForm::ShowCopied(const QString &target)
{
    List1->AddItem(target);
    // The list lays out its lines on a zero timer, which the copy loop's single DoEvents
    // between files never reaches (the posted paint events come first every time), so on
    // a real display it stayed blank for the whole copy. Laid out here, with the newest
    // line brought into view, the next DoEvents paints it.
    List1->doItemsLayout();
    List1->scrollToBottom();
}

void FR_WaitForm::Cancel_Click()
{
    Cancel->setCaption(QStringLiteral("Ждите..."));
    Cancel->repaint();
    setTag(QStringLiteral("True"));
}

void FR_WaitForm::closeEvent(QCloseEvent *event)
{
    event->ignore(); // no control box: the window closes with its copy step
}

FR_WaitForm &FR_Wait() { return g_wait.get(); }

FR_WaitForm *FR_WaitIfLoaded() { return g_wait.peek(); }

void UnloadFR_Wait() { g_wait.unload(); }

QStringList FolderEntries(const QString &folder, bool folders)
{
    const QDir::Filters kind = folders ? QDir::Dirs : QDir::Files;
    QStringList names = QDir(folder).entryList(kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QLatin1String(shell::kWorkFolderMarker));
    return names;
}

QList<QByteArray> FolderEntryNames(const QByteArray &folder, bool folders)
{
    QList<QByteArray> names;
    DIR *d = ::opendir(folder.constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        struct stat info {};
        if (name == "." || name == ".." || name == shell::kWorkFolderMarker
            || ::fstatat(::dirfd(d), e->d_name, &info, 0) != 0)
            continue;
        if (folders ? S_ISDIR(info.st_mode) : !S_ISDIR(info.st_mode))
            names << name;
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool NameIsText(const QByteArray &name) { return QFile::encodeName(QFile::decodeName(name)) == name; }

void MakeFolder(const QString &path)
{
    // Making the missing parents too: with only the last level made, a work folder two
    // levels below an absent one made every copy fail. A folder that is there in another
    // letter case is the one meant ("INI" is the course's "ini"): no empty twin beside it.
    QDir().mkpath(CopyDestination(path));
    plat::clearPathCache();
}

QString CopyDestination(const QString &target) { return plat::resolvePath(target); }

bool CopyFileKeepingTime(const QString &source, const QString &target, CopyFailure *failure)
{
    return CopyFileKeepingTime(QFile::encodeName(source), QFile::encodeName(QFileInfo(target).absoluteFilePath()),
                               failure);
}

bool CopyFileKeepingTime(const QByteArray &source, const QByteArray &target, CopyFailure *failure)
{
    const QByteArray folderName = folderOf(target);
    const auto fail = [&](int error, bool atSource) {
        if (failure)
            *failure = CopyFailure{error, atSource, QFile::decodeName(atSource ? source : folderName)};
        return false;
    };
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno, true);
    const FileCloser closeIn{in};
    struct stat sourceInfo {};
    if (::fstat(in, &sourceInfo) != 0)
        return fail(errno, true);
    if (S_ISDIR(sourceInfo.st_mode))
        return fail(EISDIR, true);
    plat::removeDeadWritersFiles(QFile::decodeName(folderName));
    QByteArray temp = plat::temporaryPrefixFor(target) + "XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0)
        return fail(errno, false);
    const FileCloser closeOut{out};
    // Until it takes the target's name the temporary file is ours to remove.
    const auto failOut = [&](int error, bool atSource) {
        ::unlink(temp.constData());
        return fail(error, atSource);
    };
    char buffer[1 << 16];
    bool program = (sourceInfo.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    for (bool first = true;; first = false) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failOut(errno, true);
        }
        if (n == 0)
            break;
        // A program or library that lost its run bit on the way (a disc, an archive) is
        // still one: its first bytes say so.
        if (first
            && ((n >= 4
                 && std::memcmp(buffer,
                                "\x7f"
                                "ELF",
                                4)
                        == 0)
                || (n >= 2 && std::memcmp(buffer, "#!", 2) == 0)))
            program = true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return failOut(w < 0 ? errno : ENOSPC, false);
            done += w;
        }
    }
    if (::fsync(out) != 0)
        return failOut(errno, false);
    // The time the rule compares and the mode, set before the name is taken, so a
    // newer-dated target is always a whole one. The mode is ours, never the source's: a
    // group- or world-writable program in the system folder could be replaced by any
    // account before an administrator runs it.
    if (::fchmod(out, program ? 0755 : 0644) != 0)
        return failOut(errno, false);
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    if (::futimens(out, times) != 0)
        return failOut(errno, false);
    if (::rename(temp.constData(), target.constData()) != 0)
        return failOut(errno, false);
    return true;
}

void RemoveKilledCopies(const QString &target) { plat::removeDeadWritersFiles(QFileInfo(target).absolutePath()); }

bool CopyFailure::needsRights() const { return !atSource && (error == EACCES || error == EPERM); }

QString CopyFailure::cause() const { return plat::fileFailureCause(error, where, atSource); }

void CopyIfNewer(const QString &source, const QString &target)
{
    if (target == source)
        return;
    const QString destination = CopyDestination(target);
    if (destination == source)
        return;
    if (readableFile(destination)) {
        const QFileInfo sourceInfo(source), targetInfo(destination);
        if (!sourceInfo.exists())
            return; // no time to compare: the copy there stays
        if (sourceInfo.lastModified() < targetInfo.lastModified())
            return;
        QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner);
    }
    FR_WaitForm &wait = FR_Wait();
    if (!wait.Visible()) {
        wait.Show();
    }
    wait.ShowCopied(destination);
    plat::DoEvents();
    if (wait.Cancelled())
        plat::EndProgram(0);
    CopyFailure failure;
    if (!CopyFileKeepingTime(source, destination, &failure)) {
        plat::MsgBox(QStringLiteral("Не удалось скопировать файл ") + plat::shownPath(source) + QStringLiteral(". ")
                         + failure.cause(),
                     plat::vbCritical);
        plat::EndProgram(0);
    }
}

void CopyFolderTree(const QString &source, const QString &target) { walk(source, target, 1); }

} // namespace setup
