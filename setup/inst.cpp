#include "setup/inst.h"

#include "blkcode/blkcode32.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/print/printer.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/modules.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "setup/copying.h"
#include "services/setup_services.h"
#include "shell/delay.h"
#include "shell/discs.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "shell/state.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace setup {

namespace {
QString RuntimeFilesFolder();

void CopyRemover(const QString &discFolder);
void InstallAllDiscs(const QString &sourceFolder);
void CopyContentFolders();

plat::FormSlot<InstForm> g_inst;

plat::Label *caption(QWidget *parent, const QString &text, double top)
{
    auto *l = new plat::Label(parent);
    l->setCaption(text);
    l->setBackStyle(0);
    l->Move(120, top + 40, 2200, 300);
    return l;
}

plat::TextBox *box(QWidget *parent, const QString &name, double top)
{
    auto *t = new plat::TextBox(parent);
    t->setName(name);
    t->Move(2400, top, 3900, 330);
    return t;
}

QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

// Says why the work folder cannot be used, when there is a problem (the form then stays
// open, with the default pointer); true when it said so.
bool saidUnusable(const QString &folder, const QString &problem)
{
    if (problem.isEmpty())
        return false;
    plat::MsgBox(shell::UnusableWorkFolderMessage(folder, problem) + QStringLiteral(" Задайте другой рабочий каталог."),
                 plat::vbCritical);
    plat::Screen::setMousePointer(plat::vbDefault);
    return true;
}

// The headline of the progress window while the course's files are copied.
void showCopyHeadline() { FR_Wait().Label1->setCaption(QStringLiteral("Ждите. Идет копирование файлов...")); }

// A section content folder: "R" and one more character, no dot.
bool isSectionFolder(const QString &name) { return name.size() == 2 && name[0].toUpper() == u'R' && name[1] != u'.'; }

// A run-time file: from KRONAV_RUNTIME_FILES_DIR when set; else a library from where it
// was loaded (found by a function it holds), the programs from the running program's
// folder.
QString runtimeFileSource(const QString &name)
{
    if (qEnvironmentVariableIsEmpty("KRONAV_RUNTIME_FILES_DIR") && name.endsWith(QStringLiteral(".so"))) {
        void *inside = name == u"libblkcode32.so" ? reinterpret_cast<void *>(&CRCBlock)
                                                  : reinterpret_cast<void *>(&RuntimeFileList);
        Dl_info info{};
        if (dladdr(inside, &info) && info.dli_fname)
            return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + u'/' + name;
    }
    return joined(RuntimeFilesFolder(), name);
}
} // namespace

InstForm &Inst() { return g_inst.get(); }
InstForm *InstIfLoaded() { return g_inst.peek(); }
void UnloadInst() { g_inst.unload(); }

InstForm::InstForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("Inst"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(8.4);
    Move(0, 0, 6540, 4692);

    Label3 = caption(this, QStringLiteral("CD/DVD:"), 120);
    CDDIR = box(this, QStringLiteral("CDDIR"), 120);
    LCurdir = caption(this, QStringLiteral("Каталог с программой:"), 540);
    TCurdir = box(this, QStringLiteral("TCurdir"), 540);
    Label2 = caption(this, QStringLiteral("Рабочий каталог:"), 960);
    WORKDIR = box(this, QStringLiteral("WORKDIR"), 960);
    Option1 = new plat::OptionButton(this);
    Option1->setName(QStringLiteral("Option1"));
    Option1->setCaption(QStringLiteral("Минимальная установка (занимает"));
    Option1->Move(120, 1440, 6200, 300);
    Option2 = new plat::OptionButton(this);
    Option2->setName(QStringLiteral("Option2"));
    Option2->setCaption(QStringLiteral("Полная установка (занимает"));
    Option2->Move(120, 1800, 6200, 300);
    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setBackStyle(0);
    Label1->setWordWrap(true);
    Label1->setCaption(QStringLiteral(
        "После полной установки с программой можно работать, не используя DVD дисковод. При полной установке можно "
        "задать каталог с программой, отличный от рабочего каталога. Это позволяет хранить обновления отдельно от "
        "первоначальной версии курса. Для реализации сетевого режима работы программы полная установка программы на "
        "главном компьютере (сервере) обязательна."));
    Label1->Move(120, 2220, 6200, 1380);
    OK = new plat::CommandButton(this);
    OK->setName(QStringLiteral("OK"));
    OK->setCaption(QStringLiteral("Начать установку"));
    OK->Move(600, 3720, 2400, 420);
    OK->onClick = [this] { OK_Click(); };
    Command1 = new plat::CommandButton(this);
    Command1->setName(QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Выход"));
    Command1->Move(3540, 3720, 2400, 420);
    Command1->onClick = [this] { Command1_Click(); };
    Option1->onClick = [this] { Option2_Click(); };
    Option2->onClick = [this] { Option2_Click(); };

    onLoad = [this] { Form_Load(); };
    onUnload = [this](int &) {
        if (!ClosingKeepsProgram())
            plat::EndProgram(0);
    };
}

void InstForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    shell::FR_R1().Message->setCaption(QString());
    setIcon(shell::FR_R1().Icon());
    setCaption(s.CourseTitle);
    Option1->setValue(true);
    Option1->setCaption(Option1->Caption() + u' ' + QString::number(s.MinInstallMB) + QStringLiteral(" Мб)"));
    Option2->setCaption(Option2->Caption() + u' ' + QString::number(s.FullInstallMB) + QStringLiteral(" Мб)"));
    shell::CenterForm(*this);
    setTag(QStringLiteral("0"));
    // Offered the folder in use when it is not the course folder itself; else a folder of
    // its own in the home folder.
    WORKDIR->setText(s.WorkFolder != s.ProgramFolder ? s.WorkFolder : QDir::homePath() + u'/' + shell::IniFile());
    CDDIR->setText(s.ProgramFolder);
    plat::DoEvents();
    plat::Screen::setMousePointer(plat::vbDefault);
    Option2_Click();
}

bool InstForm::ClosingKeepsProgram() const { return plat::textToInt(Tag()) == -1; }

void InstForm::Option2_Click()
{
    const bool full = Option2->Value();
    TCurdir->setVisible(full);
    LCurdir->setVisible(full);
    if (full && TCurdir->Text().isEmpty())
        TCurdir->setText(WORKDIR->Text());
}

void InstForm::OK_Click()
{
    const shell::ShellState &s = shell::state();
    // A work folder that cannot be used is said before anything is written or copied, and
    // the form stays for another one: the course must not start with nowhere to put the
    // pupils' files.
    if (saidUnusable(WORKDIR->Text(), shell::WorkFolderProblem(WORKDIR->Text())))
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    shell::ChooseWorkFolder(WORKDIR->Text());
    const bool full = Option2->Value();
    QString source;
    if (full) {
        source = CDDIR->Text();
        // A copy onto itself is refused before the course folder is taken.
        if (TCurdir->Text() == source) {
            plat::MsgBox(QStringLiteral("Каталоги совпадают!"), plat::vbCritical);
            plat::Screen::setMousePointer(plat::vbDefault);
            return;
        }
    }
    shell::ChooseProgramFolder(full ? TCurdir->Text() : CDDIR->Text());
    shell::MakeWorkFolder(s.WorkFolder);
    // What the look before could not foresee: a full disc, a folder taken away meanwhile.
    if (!QFileInfo(s.WorkFolder).isDir() && saidUnusable(s.WorkFolder, QStringLiteral("его не удалось создать")))
        return;
    MakeFolder(s.ProgramFolder);
    MakeFolder(s.ProgramFolder + QStringLiteral("/INI"));
    MakeFolder(s.WorkFolder + QStringLiteral("/INI"));
    MakeFolder(s.WorkFolder + QStringLiteral("/USERS"));
    // The start-up named the folder of printouts before this choice: without a printer a
    // printout is a PDF in the work folder, never in the course's folder (a disc).
    plat::setPrintFolder(s.WorkFolder);
    shell::TellUsersScrambleKey(); // the chosen folder may hold an older version's pupils
    Hide();
    CopyContentFolders();
    if (full)
        InstallAllDiscs(source);
    CopyRemover(CDDIR->Text());
    shell::FR_R1().showMessage(QStringLiteral("Ждите. Идет создание группы программ..."));
    setup::services().CreateProgramShortcuts();
    setTag(QStringLiteral("-1"));
}

void InstForm::Command1_Click()
{
    // Leaving ends the program unless the form may simply close: the waiting caller then
    // sees it hidden and unloads it.
    if (!ClosingKeepsProgram())
        plat::EndProgram(0);
    Hide();
}

void InstForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    Command1_Click();
}

namespace {
// The copy steps of an installation, on WorkFolder, ProgramFolder and the disc folder.
void CopyContentFolders()
{
    const shell::ShellState &s = shell::state();
    showCopyHeadline();
    for (const QString &name : FolderEntries(s.ProgramFolder, true)) {
        if (!isSectionFolder(name))
            continue;
        MakeFolder(joined(s.WorkFolder, name));
        CopyFolderTree(joined(s.ProgramFolder, name), joined(s.WorkFolder, name));
    }
    UnloadFR_Wait();
}
} // namespace

QStringList RuntimeFileList()
{
    // The modules are loaded from beside libkronavia.so (platform/runtime/modules.h).
    return {QStringLiteral("libblkcode32.so"),
            QStringLiteral("libkronavia.so"),
            QLatin1String(plat::kMediaModule.file),
            QLatin1String(plat::kNetModule.file),
            QLatin1String(plat::kPrintModule.file),
            QLatin1String(plat::kZipModule.file),
            QStringLiteral("kronav32"),
            QStringLiteral("Kronavru")};
}

QStringList RemoverLibraryList() { return {QStringLiteral("libblkcode32.so"), QStringLiteral("libkronavia.so")}; }

namespace {
// Where they are taken from: the folder of the running program (KRONAV_RUNTIME_FILES_DIR
// when set).
QString RuntimeFilesFolder()
{
    const QString own = qEnvironmentVariable("KRONAV_RUNTIME_FILES_DIR");
    return own.isEmpty() ? QCoreApplication::applicationDirPath() : own;
}

void CopyProgramFiles(const QString &sourceFolder)
{
    const shell::ShellState &s = shell::state();
    MakeFolder(s.WorkFolder);
    MakeFolder(s.WorkFolder + QStringLiteral("/lib"));
    showCopyHeadline();
    for (const QString &name : FolderEntries(sourceFolder, false)) {
        const QString lower = name.toLower();
        if (lower == QStringLiteral("setup.exe") || lower.endsWith(QStringLiteral(".inf")))
            continue;
        CopyIfNewer(joined(sourceFolder, name), joined(s.ProgramFolder, name));
    }
    for (const QString &name : FolderEntries(sourceFolder, true)) {
        if (name.contains(u'.'))
            continue;
        MakeFolder(joined(s.ProgramFolder, name));
        CopyFolderTree(joined(sourceFolder, name), joined(s.ProgramFolder, name));
    }
    for (const QString &name : RuntimeFileList())
        CopyIfNewer(runtimeFileSource(name), s.WorkFolder + QStringLiteral("/lib/") + name);
    UnloadFR_Wait();
}

// The removal program where the program group's item finds it: when neither the work
// folder nor the program folder holds one (a disc that keeps its programs in "Lib"), ours
// from the disc's "Lib", else from beside the running program, is copied into the work
// folder, which it removes along with itself. The libraries it runs on go into the work
// folder's "lib", where it looks for them: after a minimal installation nothing else put
// them there, and the computer may never have had them anywhere else.
void CopyRemover(const QString &discFolder)
{
    const shell::ShellState &s = shell::state();
    const QString remover = QStringLiteral("remover");
    const QString installed = joined(s.WorkFolder, remover);
    QString source;
    if (!shell::FileExists(installed)) {
        if (shell::FileExists(joined(s.ProgramFolder, remover)))
            return; // the course folder's own, which runs on the course's libraries
        for (const QString &folder : {joined(discFolder, QStringLiteral("Lib")), RuntimeFilesFolder()}) {
            const QString candidate = shell::LocalPath(joined(folder, remover));
            if (shell::FileExists(candidate)) {
                source = candidate;
                break;
            }
        }
        if (source.isEmpty())
            return;
    }
    showCopyHeadline();
    if (!source.isEmpty())
        CopyIfNewer(source, installed);
    MakeFolder(s.WorkFolder + QStringLiteral("/lib"));
    for (const QString &name : RemoverLibraryList())
        CopyIfNewer(runtimeFileSource(name), s.WorkFolder + QStringLiteral("/lib/") + name);
    UnloadFR_Wait();
}

void InstallAllDiscs(const QString &sourceFolder)
{
    const shell::ShellState &s = shell::state();
    plat::Screen::setMousePointer(plat::vbHourglass);
    CopyProgramFiles(sourceFolder);
    for (int disc = 1; disc <= s.ExtraDiscCount; ++disc) {
        plat::Screen::setMousePointer(plat::vbDefault);
        if (s.OneDiscLayout) {
            plat::MsgBox(QStringLiteral("Полная установка завершена."));
            break;
        }
        for (;;) {
            const int answer =
                plat::MsgBox(QStringLiteral("Установите следующий диск и выберите \"ОК\""), plat::vbOKCancel);
            plat::Screen::setMousePointer(plat::vbHourglass);
            if (answer == plat::vbCancel)
                return;
            shell::Delay(5);
            if (QDir(sourceFolder).isReadable() && QDir(sourceFolder).exists())
                break; // the disc is there
        }
        CopyProgramFiles(sourceFolder);
        shell::MarkFullInstall();
    }
}
} // namespace

void RunFirstInstallation()
{
    InstForm &inst = Inst();
    inst.Show();
    while (InstIfLoaded() && inst.Visible()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    UnloadInst();
}

void RunFullInstallation()
{
    InstForm &inst = Inst();
    inst.Option1->setEnabled(false);
    inst.setTag(QStringLiteral("-1"));
    inst.Option2->setValue(true);
    inst.Option2_Click();
    inst.Show(); // without modality: the panel goes on; the form stays loaded when hidden
}

} // namespace setup
