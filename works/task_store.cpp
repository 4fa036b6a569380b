/*
 * Stores the tasks of a section as pairs of files, a ".txt" whose first line is the title and a
 * ".rft" work, in a folder per section under the work folder. The base name shared by the pair is
 * the task's identity: listing and creating hand it out, deleting and opening for a pupil take it
 * back. A pupil works on an own copy of the ".rft", made at the first opening. Nothing is
 * remembered here between calls, and the path cache is cleared whenever files or folders may have
 * changed.
 */
#include "works/task_store.h"

#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/runtime/messages.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "works/work_grid.h"

#include <QDir>
#include <QFile>

namespace works {

namespace {

const QString kNewTaskTitle = QStringLiteral("Новое задание");

QString baseNameOf(const QString &fileName) { return fileName.section(QLatin1Char('.'), 0, 0); }

// An empty file, emptied when it exists.
bool createEmpty(const QString &path)
{
    QFile f(shell::LocalPath(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace

// Section 3 gives "<work folder>\R3", with backslashes, so callers pass it through
// shell::LocalPath before handing it to Qt.
QString TaskFolder(int section) { return shell::state().WorkFolder + QStringLiteral("\\R") + QString::number(section); }

QString PupilTaskFolder(int section, const QString &pupil)
{
    return shell::state().WorkFolder + QStringLiteral("\\USERS\\") + pupil + QStringLiteral("\\R")
           + QString::number(section);
}

std::vector<TaskEntry> ListTasks(int section)
{
    std::vector<TaskEntry> tasks;
    const QString folder = TaskFolder(section);
    const QDir dir(shell::LocalPath(folder));
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name); // any case
    for (const QString &file : files) {
        if (file.contains(QLatin1Char('"')))
            continue;
        const int16_t handle = shell::OpenTextFile(dir.filePath(file), plat::OpenShareDenyNone);
        if (handle == -1)
            break; // the tasks found before it are listed
        QString line;
        script::RewindReader(handle);
        script::ReadFilteredLine(handle, line);
        plat::closeFile(handle);
        // A task fresh from CreateTask has an empty text, so it is listed under the stock title.
        tasks.push_back({line.isEmpty() ? kNewTaskTitle : line, baseNameOf(file)});
    }
    return tasks;
}

QString CreateTask(int section)
{
    const QString folder = TaskFolder(section);
    QDir().mkpath(shell::LocalPath(folder));
    plat::clearPathCache();
    // Takes the lowest free number, judged by the ".txt" alone: with Task_0 and Task_2 present the
    // new task is Task_1.
    for (int k = 0;; ++k) {
        const QString name = QStringLiteral("Task_") + QString::number(k);
        if (plat::pathExists(folder + u'\\' + name + QStringLiteral(".txt")))
            continue;
        // Giving up here also ends the loop: in a folder that refuses writing, every further
        // number would look free and fail too.
        if (!createEmpty(folder + u'\\' + name + QStringLiteral(".txt")))
            return QString();
        // The result may be ignored, since PupilTaskWork starts an empty work when the template is
        // absent.
        createEmpty(folder + u'\\' + name + QStringLiteral(".rft"));
        plat::clearPathCache();
        return name;
    }
}

// Pupils' copies of the work stay in their own folders.
void DeleteTask(int section, const QString &name)
{
    const QString base = TaskFolder(section) + u'\\' + name;
    QFile::remove(shell::LocalPath(base + QStringLiteral(".txt")));
    QFile::remove(shell::LocalPath(base + QStringLiteral(".rft")));
    plat::clearPathCache();
}

// Returns the path below the work folder, such as "\USERS\<pupil>\R2\Task_0.rft", even when the
// copy could not be made.
QString PupilTaskWork(int section, const QString &pupil, const QString &name)
{
    const QString relative = QStringLiteral("\\USERS\\") + pupil + QStringLiteral("\\R") + QString::number(section)
                             + u'\\' + name + QStringLiteral(".rft");
    QDir().mkpath(shell::LocalPath(PupilTaskFolder(section, pupil)));
    plat::clearPathCache();
    const QString copy = shell::LocalPath(shell::state().WorkFolder + relative);
    // An existing copy holds the pupil's own work, so the template never overwrites it.
    if (!QFileInfo::exists(copy)) {
        const QString tmpl = shell::LocalPath(TaskFolder(section) + u'\\' + name + QStringLiteral(".rft"));
        // Only a regular template is copied, never through a link: the copy lands in the
        // pupil's folder, where it would hand on whatever file the link names.
        QByteArray bytes;
        if (!plat::readRegularFile(tmpl, bytes, kMaxWorkFileBytes))
            createEmpty(shell::state().WorkFolder + relative); // no template: the task starts on an empty work
        else if (!plat::writeWholeFile(copy, bytes))           // no copy: the next opening tries again
            plat::MsgBox(plat::writeFailureText(copy), plat::vbExclamation);
        plat::clearPathCache();
    }
    return relative;
}

} // namespace works
