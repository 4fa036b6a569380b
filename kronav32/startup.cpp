#include "kronav32/startup.h"

#include "exercises/check_para.h"
#include "exercises/test_runner.h"
#include "shell/fr_r1.h"

#include "journal/fr_jorn.h"
#include "journal/fr_prof.h"
#include "journal/journal_store.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/narration.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxeffects.h"
#include "platform/print/printer.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/instance.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "reference/reference_library.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/player_style.h"
#include "setup/installer.h"
#include "services/setup_services.h"
#include "shell/course.h"
#include "shell/delay.h"
#include "shell/discs.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/scramble.h"
#include "shell/settings.h"
#include "kronav32/startup_logic.h"
#include "shell/form_scaling.h"
#include "shell/state.h"
#include "stage/fr_leg.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "works/works_editor.h"
#include "services/works_services.h"
#include "works/works_state.h"
#include "reference/reference_state.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

// The command line the program was started with.
struct MainCommandLine {
    QString line;
};

QString &commandLine() { return plat::program().part<MainCommandLine>().line; }

QString withoutTrailingBackslash(QString folder)
{
    if (folder.endsWith(u'\\') || (folder.endsWith(u'/') && folder.size() > 1))
        folder.chop(1);
    return folder;
}

// The start-up's bound on the colour count: the depth of the screen the program runs on.
double screenColorCount()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return GetColorCount(screen ? screen->depth() : 32, 1);
}

void chooseOrCheckFonts(shell::FR_R1Form &r1)
{
    const shell::ShellState &s = shell::state();
    const QStringList installed = plat::Screen::Fonts();
    if (s.LaunchCount > 0) {
        r1.showMessage(QStringLiteral("Ждите. Идет проверка шрифтов..."));
        shell::ReadCourseFonts();
        if (CourseFontsPresent({s.FontArial, s.FontSansSerif, s.FontCourier, s.FontTimes}, installed))
            return;
    }
    r1.showMessage(QStringLiteral("Ждите. Идет подбор шрифтов..."));
    const CourseFonts chosen = ChooseCourseFonts(installed);
    shell::StoreCourseFonts(chosen.arial, chosen.sansSerif, chosen.courier, chosen.times);
}

} // namespace

void SetMainCommandLine(const QString &line) { commandLine() = line; }

QElapsedTimer &StartupClock()
{
    static QElapsedTimer clock;
    return clock;
}

namespace {

const QString kLoadingMessage = QStringLiteral("Ждите. Идет загрузка программы...");

// Takes the start-up's words off the black screen once the main script shows its first
// window (the classroom, a lecture, a box): until then the screen is the start-up's, and a
// person waiting there is told why, however long the first screen takes to load.
class MessageUntilFirstWindow : public QObject {
public:
    explicit MessageUntilFirstWindow(plat::FxLabel &message) : QObject(&message), m_message(message)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool form = dynamic_cast<plat::Form *>(watched) && watched != &shell::FR_R1();
        if (!widget || !(form || (widget->isWindow() && widget != &plat::host())))
            return false;
        qApp->removeEventFilter(this);
        m_message.setCaption(QString());
        m_message.setVisible(false);
        deleteLater();
        return false;
    }

private:
    plat::FxLabel &m_message;
};

double beginStartup()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    plat::Runtime &rt = plat::runtime();

    plat::Screen::setMousePointer(plat::vbHourglass);
    setup::InstallSetup();
    const double startTime = rt.secondsSinceMidnight();
    r1.showMessage(kLoadingMessage);

    shell::UseSystemTempFolder();
    reference::setAppMinimized(false);
    reference::setShowAllLinks(false);

    plat::host().showHost();
    r1.Message->Move(0, plat::Screen::Height() / 2, plat::Screen::Width(), 600);
    r1.Message->setVisible(true);
    // The screen is already black (the host's first frame): the form comes onto it now, so
    // the words stand there from the start-up's first drawn frame on, not only once the
    // folders are read and the second start waited for (a second or more).
    r1.setWindowState(2);
    r1.Show();
    plat::DoEvents();

    works::ForgetWorkChanges();
    shell::RememberPlayerVolume(r1.FXSnd1->prop(plat::SndProp::Volume).toInt());
    script::ForgetAlternations();
    return startTime;
}

// A work folder the pupils' files cannot go to ends the start before anything is made or
// shown in the course: every registration would fail later with a message that does not
// say why.
[[noreturn]] void refuseWorkFolder(const QString &stored, const QString &problem)
{
    plat::MsgBox(shell::UnusableWorkFolderMessage(stored, problem)
                     + QStringLiteral(" Задайте рабочий каталог заново в программе запуска (\"Настройка программы\")."),
                 plat::vbCritical);
    plat::EndProgram(0);
}

// Command line, then the folders of the settings file; true when the work folder is the
// course folder.
bool readCommandLineAndFolders()
{
    const shell::ShellState &s = shell::state();
    shell::ParseMainCommandLine(commandLine());
    // The folder as it is on this file system: a course given in another letter case or
    // with a drive letter is the folder that exists, so the work folder defaulted from it
    // and the stored Currdir name that folder and no stray copy of it.
    if (!s.ProgramFolder.isEmpty())
        shell::SetProgramFolder(shell::LocalPath(s.ProgramFolder));
    shell::SetCourseTitle();
    // A course folder whose name did not come whole names a folder that is not there: the
    // real cause, and nothing made in its name.
    if (const QString undecodable = shell::UndecodableFolderMessage(s.ProgramFolder); !undecodable.isEmpty()) {
        plat::MsgBox(undecodable, plat::vbCritical);
        plat::EndProgram(0);
    }
    // A settings file that is there but cannot be read is no first start: the installer
    // would write new folders over the ones it holds.
    if (const QString settings = shell::SettingsFilePath(); !plat::profileReadable(settings)) {
        plat::MsgBox(plat::readFailureText(settings), plat::vbCritical);
        plat::EndProgram(0);
    }
    shell::ReadScrambleKey();
    const QString storedWork = shell::ReadIniUpTo(QStringLiteral("VDIR"), QString(), 200);
    shell::ReadExtraFolders();
    // A work folder that cannot be used as it is given is not replaced by another one: the
    // pupils' files would go where nobody chose.
    if (const QString problem = storedWork.isEmpty() ? QString() : shell::WorkFolderProblem(storedWork);
        !problem.isEmpty()) {
        refuseWorkFolder(storedWork, problem);
    }
    const bool workIsProgramFolder = storedWork.isEmpty();
    shell::SetWorkFolder(
        withoutTrailingBackslash(workIsProgramFolder ? s.ProgramFolder : shell::LocalPath(storedWork)));
    return workIsProgramFolder;
}

void setProgramIcon()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    const QString icon = shell::FindFile(QStringLiteral("\\ini\\Ico.Ico"));
    if (!icon.isEmpty()) {
        const plat::PictureFile picture = plat::loadPictureFile(icon);
        if (!picture.image.isNull()) {
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture.image)));
            r1.setIcon(QApplication::windowIcon());
        }
    }
}

// A second start of the same course refuses to run; the first is not touched. Claiming
// the title (not only looking for it) keeps two starts at the same instant from both
// running.
void refuseSecondStart()
{
    const shell::ShellState &s = shell::state();
    if (!commandLine().isEmpty())
        shell::Delay(1.0f);
    const plat::WindowClaim claim = plat::findWindow(plat::kFormWindowClass, s.CourseTitle)
                                        ? plat::WindowClaim::HeldElsewhere
                                        : plat::claimWindow(plat::kFormWindowClass, s.CourseTitle);
    if (claim == plat::WindowClaim::HeldElsewhere) {
        plat::MsgBox(QStringLiteral("Программа ''") + s.CourseTitle + QStringLiteral("'' уже запущена!"),
                     plat::vbCritical);
        plat::EndProgram(0);
    }
    // Without a lock a second start of this account would run beside the first unseen,
    // and the start program would take the course for ended: the user is told instead.
    if (claim == plat::WindowClaim::NoLockPlace) {
        QString places;
        for (const QString &place : plat::lockPlaces())
            places += s.LineEndCR + plat::shownPath(place);
        plat::MsgBox(QStringLiteral("Программа ''") + s.CourseTitle
                         + QStringLiteral("'' не может проверить, не запущена ли она уже, и будет закрыта: "
                                          "не удалось создать ни один из каталогов")
                         + places,
                     plat::vbCritical);
        plat::EndProgram(0);
    }
}

// The course moved: its program group is made anew for the new folder once the first
// screen is drawn (true), or the folder of the last start is taken instead.
bool followMovedCourse()
{
    const shell::ShellState &s = shell::state();
    QString lastFolder;
    shell::ReadIni(QStringLiteral("Currdir"), lastFolder, QString());
    lastFolder = shell::LocalPath(lastFolder);
    if (lastFolder != s.ProgramFolder) {
        if (shell::FileExists(s.ProgramFolder + QStringLiteral("\\main.scr"))) {
            return true;
        } else if (!lastFolder.isEmpty()) {
            shell::SetProgramFolder(lastFolder);
        } // with no folder of a last start the given one stays, and the disc prompt names it
    }
    return false;
}

// The program group of a moved course: written after the first frame, so that encoding
// the icon and writing the entries do not keep the screen waiting.
void writeMovedCourseShortcuts()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    r1.setEnabled(true);
    setup::services().CreateProgramShortcuts();
    r1.setEnabled(false);
}

// The course's disc, then the work folder with its USERS folder.
void makeWorkFolders(bool workIsProgramFolder)
{
    const shell::ShellState &s = shell::state();
    shell::CheckDiscPresent();

    // Only now is the course folder known to be there: a work folder that is the course
    // folder follows it to the folder of the last start, and none is made for a course
    // that is missing.
    if (workIsProgramFolder)
        shell::WorkInProgramFolder();
    shell::MakeWorkFolder(s.WorkFolder);
    // What the look before could not foresee (a full disc, a folder taken away meanwhile).
    if (!s.WorkFolder.isEmpty() && !QFileInfo(s.WorkFolder).isDir())
        refuseWorkFolder(s.WorkFolder, QStringLiteral("его не удалось создать"));
    if (!s.WorkFolder.isEmpty()) // never "/USERS"
        QDir().mkpath(s.WorkFolder + QStringLiteral("/USERS"));
    plat::setPrintFolder(s.WorkFolder);
    shell::TellUsersScrambleKey();
}

// The lecture's start state, the size of the base picture, the pupil's choices and the
// scale of the screen.
void readDisplaySettings()
{
    script::SetStartValues();
    stage::setIllustrationMode(false);

    shell::ReadLectureChoices();
    shell::ReadLaunchCount();

    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    shell::SetScreenScale(ComputeScaleFactor(plat::Screen::Width(), plat::Screen::Height(), tppX, tppY), tppX, tppY);
}

void showFirstScreen()
{
    const shell::ShellState &s = shell::state();
    shell::FR_R1Form &r1 = shell::FR_R1();
    r1.setWindowState(2);
    r1.Show();
    reference::setFindOpen(false);
    plat::DoEvents();
    // A program killed while it rewrote a settings, pupil or common file left the
    // unfinished copy beside it. Nothing before reads those copies: the folders are
    // scanned once the first screen is drawn, before the first of the start-up's writes.
    plat::removeDeadWritersFiles(plat::windowsFolder());
    plat::removeDeadWritersFiles(s.WorkFolder + QStringLiteral("/USERS"));
    stage::setLaunchedFromWindow(false);
    shell::ChooseLevel(QStringLiteral("3"));
    script::LeaveAlternationBlock();
}

// The settings written back with the start-up's others; the picture frames placed. The
// control panel's height.
double readSettingsAndPlaceFrames()
{
    const shell::ShellState &s = shell::state();
    const double tppY = plat::Screen::TwipsPerPixelY();
    shell::SetCourseTables();
    shell::ReadStartSettings();

    // The lecture picture frame: reading the panel's height loads the control panel, the
    // first touch of the frame loads the lecture screen.
    const double panelHeight = lecture::FR_Menu().Height();
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &frame = photo.PicE(0);
    frame.setTop(PictureFrameTop(plat::Screen::Height(), s.BasePicHeight, panelHeight, tppY));

    shell::ReadBannerHours();

    frame.setLeft((plat::Screen::Width() - s.BasePicWidth) / 2);
    frame.setHeight(s.BasePicHeight);
    frame.setWidth(s.BasePicWidth);
    shell::ReadPointerSettings();
    for (int i = 1; i <= 9; ++i)
        photo.PicE(i).Move(frame.Left(), frame.Top(), s.BasePicWidth, s.BasePicHeight);
    // The memory of the first transition's frames is filled meanwhile, not when it comes.
    plat::fxPrepareFrameMemory(frame.size());

    shell::LookForOneDiscLayout();
    shell::ReadExchangeMode();
    // The zip component needs no registration here: archives are written by our own code.
    return panelHeight;
}

void warnAboutFewColours()
{
    const double colors = screenColorCount();
    if (colors < 256) {
        plat::Screen::setMousePointer(plat::vbDefault);
        plat::MsgBox(QStringLiteral("Программа рассчитана на работу в режимах 256 цветов и (рекомендуется!) более. "
                                    "У Вашего компьютера установлен режим ")
                         + QString::number(colors)
                         + QStringLiteral(" цветов. Качество картинки и устойчивость работы программы будут "
                                          "неудовлетворительными."),
                     plat::vbExclamation);
    }
}

// The script engine, the stage and the reference start from nothing; the launch is counted.
void resetLecture()
{
    shell::FR_R1Form &r1 = shell::FR_R1();
    // The font messages are over; the program still loads: the words say so again rather
    // than leave the black screen without any.
    r1.showMessage(kLoadingMessage);
    script::SeedAlternation(static_cast<uint32_t>(plat::runtime().secondsSinceMidnight() * 1000));

    script::ResetLevels();

    shell::ReadSoundVolume();

    stage::services().ResetMovingTextLines();
    stage::setTextLabelCount(0);
    script::ResetPlayerDefaults();

    shell::CountLaunch();

    script::ReleaseLecture();
    script::SetSuppressInteractive(false);
    script::SetClickMode(0);
    lecture::FR_Avi(); // the video window, loaded hidden
    stage::FR_Leg();   // the legend window, loaded hidden

    reference::ForgetReferenceWindows();
}

void lookForUpdates()
{
    const shell::ShellState &s = shell::state();
    shell::FR_R1Form &r1 = shell::FR_R1();
    plat::DoEvents();
    if (s.ExchangeMode == 1)
        r1.showMessage(QStringLiteral("Поиск обновлений к курсу на сайте техподдержки..."));
    plat::DoEvents();

    shell::SetScrambledFiles(true);
    setup::services().CheckForUpdate();
}

void endStartupMessage(double panelHeight)
{
    const shell::ShellState &s = shell::state();
    shell::FR_R1Form &r1 = shell::FR_R1();
    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    plat::Screen::setMousePointer(plat::vbDefault);
    // The words stay on the black screen until the main script's first window comes.
    r1.showMessage(kLoadingMessage);
    new MessageUntilFirstWindow(*r1.Message);

    if (qEnvironmentVariableIsSet("KRONAV_TRACE_STARTUP")) {
        std::fprintf(stderr, "scale-factor %d frame-top %g panel-height %g\n", s.ScaleFactor, frame.Top(), panelHeight);
        std::fprintf(stderr, "startup-ms %lld\n", static_cast<long long>(StartupClock().elapsed()));
    }
}

// Each subsystem plugs itself into the services the others reach it by.
void installSubsystems()
{
    lecture::InstallNarrationHandlers();
    reference::setServices(&reference::referenceLibrary());
    exercises::InstallExercises();
    journal::InstallJournal();
    works::InstallWorks();
    journal::setTeacherPanelHook(journal::OpenTeacherPanel);
}

} // namespace

void RunStartup()
{
    const shell::ShellState &s = shell::state();
    shell::FR_R1Form &r1 = shell::FR_R1();
    const double startTime = beginStartup();

    const bool workIsProgramFolder = readCommandLineAndFolders();
    setProgramIcon();
    refuseSecondStart();
    const bool courseMoved = followMovedCourse();
    makeWorkFolders(workIsProgramFolder);
    readDisplaySettings();
    showFirstScreen();
    if (courseMoved)
        writeMovedCourseShortcuts();

    // The settings the start-up writes back (a dozen keys, the fonts, the launch count)
    // are written once, together, each file atomically, not rewritten key by key.
    plat::ProfileWriteBatch settingsWrites;
    const double panelHeight = readSettingsAndPlaceFrames();

    if (s.LaunchCount == 0) {
        r1.setEnabled(false);
        setup::services().RunInstaller();
        r1.setEnabled(true);
    }

    warnAboutFewColours();
    // A pointing device is always present for Qt's windows; the no-mouse warning never shows.

    chooseOrCheckFonts(r1);
    // Section windows map their design fonts to the chosen ones as they lay themselves out.
    shell::setFontNameMapper(shell::MapFontName);
    lecture::FR_Menu().applyChosenFonts(s.FontArial, s.ScaleFactor);

    resetLecture();

    // Inside the batch a write only changes the kept contents. The batch holds the start-up's
    // write-backs of what it read and the folder it runs from, which holds for this run; a
    // settings file that takes none of them loses nothing, and the next start writes them again.
    (void)shell::WriteIni(QStringLiteral("Currdir"), s.ProgramFolder);
    (void)settingsWrites.commit();

    shell::SetStartupSeconds(plat::runtime().secondsSinceMidnight() - startTime);

    lookForUpdates();
    endStartupMessage(panelHeight);
    installSubsystems();
    script::CallScript(QStringLiteral("\\Main"));
    plat::EndProgram(0);
}
