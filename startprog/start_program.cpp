#include "startprog/start_program.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/forms/control.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "setup/copying.h"
#include "setup/program_group.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "startprog/fr_black.h"
#include "startprog/writable_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace startprog {

const QString kProgramTitle = QStringLiteral("Кронавия. Тарвион");

StartState &startState() { return plat::program().part<StartState>(); }

namespace {

// Times compared in whole seconds: the copy keeps the time to the millisecond, the file
// system may hold nanoseconds, and a removable disc only seconds; equal is up to date.
qint64 modifiedSeconds(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 ? qint64(info.st_mtim.tv_sec) : 0;
}
qint64 modifiedSeconds(const QString &path) { return modifiedSeconds(QFile::encodeName(path)); }

// What the copy rule counts as an existing target: a file that can be opened for reading.
bool readable(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool file = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return file;
}

// The rest of the command line as the one argument it was (none when empty).
QStringList lineArguments(const QString &line) { return line.isEmpty() ? QStringList() : QStringList{line}; }

} // namespace

QString JoinedCommandLine(const QStringList &arguments) { return arguments.join(u' '); }

StartLine ParseStartCommandLine(const QString &commandLine, const QString &currentFolder)
{
    StartLine r;
    QString line = commandLine;
    while (line.startsWith(u' '))
        line.remove(0, 1);
    r.StartMode = line;
    const int p = line.indexOf(u'#');
    if (p >= 0) {
        r.EditionNumber = plat::textToInt(line.mid(p + 1));
        r.StartMode = line.left(p);
    }
    const QString &mode = r.StartMode;
    if (mode.startsWith(u'*')) {
        r.ProgramFolder = mode.mid(1);
    } else if (mode == u"UW" || mode == u"U") {
        r.InstallRun = true;
        r.ProgramFolder = currentFolder;
    } else if (mode == u"W" || mode.isEmpty()) {
        r.ProgramFolder = currentFolder;
    } else {
        r.ProgramFolder = mode;
    }
    // One trailing separator goes ("\" as Windows callers write it, "/" as our launcher).
    if (r.ProgramFolder.size() > 1 && (r.ProgramFolder.endsWith(u'\\') || r.ProgramFolder.endsWith(u'/')))
        r.ProgramFolder.chop(1);
    return r;
}

int16_t WholeNumberOr(const QString &text, int16_t fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= -32768 && value <= 32767 ? int16_t(value) : fallback;
}

int TitledMsgBox(const QString &text, int style, const QString &title)
{
    // A box under the black cover could never be answered: the cover goes first.
    if (FR_BlackForm *black = FR_BlackIfLoaded(); black && black->Visible())
        black->Hide();
    return plat::MsgBox(text, style, title.isEmpty() ? kProgramTitle : title);
}

void PaintEditionColours(QObject *target)
{
    const int edition = shell::state().EditionNumber;
    if (!target || (edition != 19 && edition != 20))
        return;
    const int32_t back = edition == 19 ? 246 + (158 << 8) + (12 << 16) : 173;
    const int32_t fore = edition == 19 ? 0 : 0xFFFFFF;
    if (auto *button = qobject_cast<TovrelButton *>(target)) {
        button->setBackColor(uint32_t(back));
        button->setForeColor(uint32_t(fore));
    } else if (auto *control = dynamic_cast<plat::ControlBase *>(target)) {
        control->setBackColor(back);
        control->setForeColor(fore);
    }
}

void WaitSeconds(float seconds) { shell::Delay(seconds); }

QString FindInstalledFile(const QString &relativePath)
{
    for (const QString &folder : {shell::state().WorkFolder, shell::state().ProgramFolder})
        if (!folder.isEmpty() && shell::FileListed(folder + relativePath))
            return shell::LocalPath(folder + relativePath);
    return QString();
}

bool CopyIfNewer(const QString &source, const QString &givenTarget)
{
    // The installer's rule of where a file goes: a course's "zast" lands in the "ZAST"
    // already copied, not in a folder that was never made.
    return CopyIfNewer(QFile::encodeName(source), QFile::encodeName(setup::CopyDestination(givenTarget)));
}

bool CopyIfNewer(const QByteArray &source, const QByteArray &target)
{
    struct stat sourceInfo {};
    const bool sourceThere = ::stat(source.constData(), &sourceInfo) == 0;
    setup::CopyFailure failure{sourceThere ? EISDIR : ENOENT, true, QFile::decodeName(source)};
    bool failed = !sourceThere || !S_ISREG(sourceInfo.st_mode);
    if (!failed && readable(target)) {
        if (modifiedSeconds(source) <= modifiedSeconds(target))
            return true;
        struct stat targetInfo {};
        if (::stat(target.constData(), &targetInfo) == 0)
            ::chmod(target.constData(), targetInfo.st_mode | S_IWUSR);
    }
    setup::FR_WaitForm &wait = setup::FR_Wait();
    plat::DoEvents();
    if (wait.Cancelled())
        plat::EndProgram(0);
    if (!failed) {
        failed = !setup::CopyFileKeepingTime(source, target, &failure);
        plat::DoEvents();
    }
    if (!failed && readable(target) && modifiedSeconds(target) >= modifiedSeconds(source)) {
        wait.ShowCopied(QFile::decodeName(target));
        if (wait.List1->ListCount() > 7 && !wait.Visible()) {
            wait.Label1->setCaption(QStringLiteral("Ждите. Идт копирование файлов..."));
            wait.Show();
            plat::DoEvents();
        }
        return true;
    }
    // Only missing rights on the target are mended by an administrator's run; any other
    // cause is named as it is.
    const QString head = QStringLiteral("Не удалось скопировать файл ") + QFile::decodeName(source)
                         + QStringLiteral(" в ") + QFile::decodeName(target);
    if (!failed || failure.needsRights())
        TitledMsgBox(head
                     + QStringLiteral(". Вероятно, проблема в том, что программа запущено от имени пользователя. "
                                      "Для решения проблемы следует один раз запустить программу от имени "
                                      "администратора."));
    else
        TitledMsgBox(head + QStringLiteral(". ") + failure.cause());
    return false;
}

bool SelfUpdate(QString &line)
{
    while (line.startsWith(u' '))
        line.remove(0, 1);
    const QString lib = plat::resolvePath(QDir::currentPath() + QStringLiteral("/Lib/Kronavru"));
    const QString system = shell::GetSystemDir() + QStringLiteral("Kronavru");
    if (!shell::FileExists(lib) || !shell::FileExists(system))
        return false;
    if (line.startsWith(u'$')) {
        line.remove(0, 1);
        WaitSeconds(10);
        // Only a copy that took starts the system-folder program: the old one would find the
        // Lib copy newer again and start it with "$", and the two would restart each other
        // every ten seconds for ever. Without the copy this run carries on as the start.
        return startprog::CopyIfNewer(lib, system) && StartProgram(system, lineArguments(line));
    }
    if (modifiedSeconds(lib) > modifiedSeconds(system))
        return StartProgram(lib, {QStringLiteral("$") + line});
    return false;
}

void CreateStartProgramShortcuts() { setup::CreateProgramShortcuts(false); }

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (const auto &start = startState().startProgram)
        return start(program, arguments);
    return QProcess::startDetached(program, arguments, QDir::currentPath());
}

} // namespace startprog
