#include "startprog/start_course.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/instance.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "setup/copying.h"
#include "setup/program_group.h"
#include "shell/folders.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "startprog/fr_black.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/offers.h"
#include "startprog/rights.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <sys/stat.h>

namespace startprog {

namespace {
QString InstallTrueTypeFont(const QString &fileName, const QString &folder);

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

// The main program and our libraries from "<folder>/Lib" into the system folder.
void copyProgramFiles(const QString &system)
{
    const shell::ShellState &s = shell::state();
    for (const QString &folder : {s.ProgramFolder, s.WorkFolder}) {
        if (folder.isEmpty())
            continue;
        const QString main = plat::resolvePath(shell::LocalPath(folder) + QStringLiteral("/Lib/kronav32"));
        if (shell::FileExists(main))
            (void)startprog::CopyIfNewer(main, system + QStringLiteral("kronav32")); // says a failure itself
    }
    const QString lib = plat::resolvePath(shell::LocalPath(s.ProgramFolder) + QStringLiteral("/Lib"));
    for (const QString &name : setup::FolderEntries(lib, false))
        if (name.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive))
            (void)startprog::CopyIfNewer(joined(lib, name), system + name); // says a failure itself
}

// The course's TrueType fonts that the user's font folder lacks go there, where every
// later program finds them, each with its WIN.INI entry "<family> (TrueType)".
void copyFonts()
{
    const QString lib = plat::resolvePath(shell::LocalPath(shell::state().ProgramFolder) + QStringLiteral("/Lib"));
    const QString fonts = setup::DataHome() + QStringLiteral("/fonts");
    for (const QString &name : setup::FolderEntries(lib, false)) {
        if (!name.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive) || QFileInfo::exists(joined(fonts, name)))
            continue;
        setup::MakeFolder(fonts);
        if (startprog::CopyIfNewer(joined(lib, name), joined(fonts, name)))
            InstallTrueTypeFont(name, fonts);
    }
}

// The course tree is walked by the file system's bytes: a name that is not UTF-8 (a
// course written on a Windows computer) has no QString that names it again, and Qt's
// listings leave it out: a walk by them would neither copy nor count it.
QByteArray joined(const QByteArray &folder, const QByteArray &name) { return folder + '/' + name; }

// Where a copy of the tree goes: its part up to the first name that is not text as
// CopyDestination finds it on the disk (in any letter case), the rest as it is.
QByteArray destination(const QByteArray &target)
{
    const QList<QByteArray> parts = target.split('/');
    qsizetype text = 0;
    while (text < parts.size() && setup::NameIsText(parts[text]))
        ++text;
    const QByteArray head = parts.mid(0, text).join('/');
    if (head.isEmpty())
        return target;
    const QByteArray found = QFile::encodeName(setup::CopyDestination(QFile::decodeName(head)));
    return text == parts.size() ? found : found + '/' + parts.mid(text).join('/');
}

void makeFolder(const QByteArray &path)
{
    if (setup::NameIsText(path)) {
        setup::MakeFolder(QFile::decodeName(path));
        return;
    }
    ::mkdir(destination(path).constData(), 0777); // its parents were made before it
    plat::clearPathCache();
}

void copyFile(const QByteArray &source, const QByteArray &target)
{
    (void)startprog::CopyIfNewer(source, destination(target)); // says a failure itself
}

// Copies the plain files of a folder (level 3: nothing below it).
void copyFiles(const QByteArray &source, const QByteArray &target)
{
    for (const QByteArray &name : setup::FolderEntryNames(source, false))
        copyFile(joined(source, name), joined(target, name));
}

// Enters a font file of the folder into WIN.INI (section "fonts", "<family> (TrueType)" =
// its path) with the family the file names (its base name when it cannot be read); the
// family.
QString InstallTrueTypeFont(const QString &fileName, const QString &folder)
{
    const QString path = joined(folder, fileName);
    QString face = fileName.left(fileName.size() - 4);
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            face = families.first();
        QFontDatabase::removeApplicationFont(id);
    }
    // Only a record of the font, which this run has already: unwritten, the next start
    // enters it again.
    (void)plat::writeProfileString(plat::windowsFolder() + QStringLiteral("/WIN.INI"), QStringLiteral("fonts"),
                                   face + QStringLiteral(" (TrueType)"), path);
    return face;
}

// The main program's argument: "W#<nn>" in the mode "W", else "*<ProgramFolder>#<nn>".
QString MainProgramArgument()
{
    const shell::ShellState &s = shell::state();
    const QString nn = QString::number(s.EditionNumber);
    const QString mode = startState().StartMode;
    if (mode == u"W" || mode == u"UW")
        return QStringLiteral("W#") + nn;
    return QStringLiteral("*") + s.ProgramFolder + QStringLiteral("#") + nn;
}

// Copies the course tree: top-level files (not setup.exe, not *.inf), then three folder
// levels below it; top-level folders with a dot in the name stay behind.
void CopySourceTree()
{
    const QString sourceText = shell::LocalPath(shell::state().ProgramFolder);
    const QString targetText = shell::LocalPath(shell::state().WorkFolder);
    // A work folder made here is marked, so the removal program may take it whole.
    shell::MakeWorkFolder(targetText);
    // The course's own spelling of its program folder ("Lib" on our discs): a second
    // "lib" beside it would be an empty folder on a file system that tells case.
    QString lib = QStringLiteral("lib");
    for (const QString &f : setup::FolderEntries(sourceText, true))
        if (f.compare(lib, Qt::CaseInsensitive) == 0)
            lib = f;
    setup::MakeFolder(plat::resolvePath(joined(targetText, lib)));
    const QByteArray source = QFile::encodeName(sourceText), target = QFile::encodeName(targetText);
    for (const QByteArray &name : setup::FolderEntryNames(source, false)) {
        const QByteArray lower = name.toLower();
        if (lower == "setup.exe" || lower.endsWith(".inf"))
            continue;
        copyFile(joined(source, name), joined(target, name));
    }
    for (const QByteArray &f : setup::FolderEntryNames(source, true)) {
        if (f.contains('.'))
            continue;
        const QByteArray s1 = joined(source, f), t1 = joined(target, f);
        makeFolder(t1);
        copyFiles(s1, t1);
        for (const QByteArray &n : setup::FolderEntryNames(s1, true)) {
            const QByteArray s2 = joined(s1, n), t2 = joined(t1, n);
            makeFolder(t2);
            copyFiles(s2, t2);
            for (const QByteArray &m : setup::FolderEntryNames(s2, true)) {
                makeFolder(joined(t2, m));
                copyFiles(joined(s2, m), joined(t2, m));
            }
        }
    }
}

// Installs or updates the course from ProgramFolder into WorkFolder (asking for the work
// folder when none is set), builds the program group, reports the count and ends.
void InstallCourse()
{
    const shell::ShellState &s = shell::state();
    const bool update = startState().StartMode == u"U";
    if (FR_StartForm *start = FR_StartIfLoaded())
        start->Hide();
    if (s.WorkFolder.isEmpty()) {
        if (setup::FR_WaitForm *wait = setup::FR_WaitIfLoaded())
            wait->Hide();
        const QString answer = plat::InputBox(
            update ? QStringLiteral("Задайте каталог для установки обновленной версии учебника.")
                   : QStringLiteral("Задайте каталог для установки учебника."),
            s.CourseTitle, QDir::homePath() + QStringLiteral("/KRONAV") + QString::number(s.EditionNumber));
        if (answer.isEmpty()) {
            End(0);
            return;
        }
        shell::ChooseWorkFolder(answer);
    }
    CopySourceTree();
    CreateStartProgramShortcuts();
    plat::DoEvents();
    plat::DoEvents();
    if (setup::FR_WaitForm *wait = setup::FR_WaitIfLoaded())
        wait->Hide();
    const QString n = QString::number(setup::FR_Wait().List1->ListCount());
    TitledMsgBox(update ? QStringLiteral("Установка обновленной версии курса завершена. Всего обновлено ") + n
                              + QStringLiteral(" файлов.")
                        : QStringLiteral("Установка завершена. Всего установлено ") + n + QStringLiteral(" файлов."));
    End(0);
}

} // namespace

void PrepareAndStartCourse(FR_StartForm &start)
{
    const shell::ShellState &s = shell::state();
    StartState &st = startState();
    start.setEnabled(false);
    start.Command1->setEnabled(false);
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    const QString system = shell::GetSystemDir();
    copyProgramFiles(system);
    copyFonts();
    if (st.InstallRun) {
        const QString own = plat::resolvePath(shell::LocalPath(s.ProgramFolder) + QStringLiteral("/Kronavru"));
        if (shell::FileListed(own))
            (void)startprog::CopyIfNewer(own, system + QStringLiteral("Kronavru")); // says a failure itself
        InstallCourse();
        return;
    }
    if (setup::FR_WaitForm *wait = setup::FR_WaitIfLoaded(); wait && wait->Visible())
        setup::UnloadFR_Wait();
    if (MakeInstallerOffers(start))
        return; // an installer runs: the user comes back with "Да"

    QString newIndex;
    shell::ReadIni(QStringLiteral("NewIndex"), newIndex, QStringLiteral("-1"));
    st.AutoModeIndex = WholeNumberOr(newIndex, -1);
    // The screen stays black while the mode changes and the main program comes up.
    FR_BlackForm &black = FR_Black();
    black.Show();
    // From here the start form is no window of the course: the main program must not take
    // it for a running copy of itself.
    start.Hide();
    start.setCaption(QString());
    int initial = st.InitialModeIndex >= 0 ? st.InitialModeIndex : -1;
    if (st.AutoModeIndex >= 0) {
        FR_NewSizeForm &dialog = FR_NewSize(); // loaded unseen: it reads the modes
        if (initial < 0)
            initial = st.InitialModeIndex;
        dialog.RestoreMode(st.AutoModeIndex);
    }
    const QString program = plat::resolvePath(system + QStringLiteral("kronav32"));
    if (!StartProgram(program, {MainProgramArgument()})) {
        plat::Screen::setMousePointer(plat::vbDefault);
        TitledMsgBox(QStringLiteral("Не удалось запустить программу ") + program + QStringLiteral("."),
                     plat::vbCritical);
        if (initial >= 0 && (st.AutoModeIndex >= 0 || st.CurrentModeIndex != initial))
            FR_NewSize().RestoreMode(initial);
        End(0);
        return;
    }
    GrantRightsOnUsers();
    plat::Screen::setMousePointer(plat::vbDefault);
    plat::DoEvents();
    plat::Sleep(5000);
    black.Hide();
    black.setEnabled(false);
    if (st.AutoModeIndex >= 0 || st.CurrentModeIndex != initial) {
        bool running = true;
        while (running) {
            plat::Sleep(100);
            plat::DoEvents();
            running = plat::findWindow(plat::kFormWindowClass, s.CourseTitle);
            plat::DoEvents();
        }
        if (initial >= 0)
            FR_NewSize().RestoreMode(initial);
    }
    End(0);
}

} // namespace startprog
