/*
 * Chooses the folder for a pupil's works, and writes or finds the copy kept of an unsaved work.
 * Writing and finding use the same ordered list of places, so a copy is looked for wherever it can
 * have been put.
 */
#include "works/work_files.h"

#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "services/journal_services.h"
#include "shell/folders.h"
#include "shell/state.h"

#include <QDir>
#include <QFileInfo>

namespace works {

namespace {

// Where a work kept at the end of the program goes: "<base name>.unsaved.rft" beside its
// file, else (and for a new work) in the work folder. Both places, in that order.
QStringList recoveryPlaces(const QString &caption)
{
    const QString workFolder = shell::LocalPath(shell::state().WorkFolder);
    if (caption == kNewWork)
        return {workFolder + QLatin1Char('/') + kNewWork + QStringLiteral(".unsaved.rft")};
    const QFileInfo file(shell::LocalPath(caption));
    // Only the last extension is cut: "a.b.rft" becomes "a.b.unsaved.rft".
    const QString name = file.completeBaseName() + QStringLiteral(".unsaved.rft");
    return {file.absolutePath() + QLatin1Char('/') + name, workFolder + QLatin1Char('/') + name};
}

} // namespace

void KeepInRecoveryFile(const QString &caption, const WorkGrid &grid)
{
    // The same form as a normal save, so the copy can be opened like any work.
    const QByteArray bytes = WorkFileBytes(grid, shell::state().ScrambledFiles, shell::state().ScrambleKey);
    for (const QString &place : recoveryPlaces(caption)) {
        // The result is not checked: if the folder is still missing, the write fails and the next
        // place is tried.
        QDir().mkpath(QFileInfo(place).absolutePath());
        if (plat::writeWholeFile(place, bytes)) {
            plat::MsgBox(QStringLiteral("Работа не сохранена. Её копия записана в файл ") + place, plat::vbInformation);
            return;
        }
    }
    plat::MsgBox(QStringLiteral("Работа не сохранена, и её копию записать не удалось."), plat::vbCritical);
}

QString KeptCopyOf(const QString &caption)
{
    // The copy beside the work's file wins over one in the work folder.
    for (const QString &place : recoveryPlaces(caption))
        if (QFileInfo(place).isFile())
            return place;
    return QString();
}

QString WorksFolder()
{
    const QString work = shell::LocalPath(shell::state().WorkFolder);
    const QString pupil = journal::currentUser();
    if (!pupil.isEmpty()) {
        const QString own = shell::LocalPath(shell::state().WorkFolder + QStringLiteral("\\USERS\\") + pupil);
        // Also succeeds when the folder already exists; if it cannot be made, the work folder is
        // used.
        if (QDir().mkpath(own))
            return own;
    }
    return work;
}

} // namespace works
