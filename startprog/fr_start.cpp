/*
 * Builds the start question and the about box and runs the start-up sequence behind them.
 * Form_Load() puts edition, folders and start mode into the shared shell and start state, then
 * ends the run, goes straight to Command1_Click() or shows the form. Command3_Click() fills the
 * about box, keeps the start form disabled in WaitWhileShown() until that box is hidden, and
 * unloads it. Both forms live in slots that the accessors at the end hand out. End() may go to a
 * callback that returns, so its callers must leave by themselves.
 */
#include "startprog/fr_start.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/instance.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "shell/course.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace startprog {

namespace {
// get() hands out the form itself, while peek() may give null and has to be tested. Code that only
// wants something from a form that is already there, as the about box wants the icon, goes through
// peek().
plat::FormSlot<FR_StartForm> g_start;
plat::FormSlot<FR_LicenForm> g_licen;

// The run time's face colour of forms and labels where the edition brings no colours.
constexpr int32_t kButtonFace = 0xC8D0D4;

// With CustomizeWindowHint Qt adds no title bar parts of its own accord. Only the title is asked
// for here, so the start form gets no close button; the about box names its close button
// separately.
constexpr Qt::WindowFlags kFixedWindow =
    Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A button of these forms: placed in twips, bold Arial of the given size, raised.
TovrelButton *makeButton(plat::Form *form, const QString &name, const QString &caption, double left, double top,
                         double width, double height, double points, bool raised)
{
    // Caption and font have to be set before the width is measured below, and the form must
    // already have its size, because the widened button is kept inside form->width(). Both
    // constructors therefore call Move() before they make buttons.
    auto *b = new TovrelButton(form, name);
    b->initNew();
    b->setCaption(caption);
    b->buttonFont().setName(QStringLiteral("Arial"));
    b->buttonFont().setSize(points);
    b->buttonFont().setBold(true);
    b->buttonFont().setCharset(204);
    b->setRaised(raised);
    b->setEnabled(true);
    QRect place(int(std::lround(left / plat::kTwipsPerPixel)), int(std::lround(top / plat::kTwipsPerPixel)),
                int(std::lround(width / plat::kTwipsPerPixel)), int(std::lround(height / plat::kTwipsPerPixel)));
    // Our stand-in fonts set "Настройка программы" a few pixels wider than the design
    // button, which wrapped it onto a second line cut by the bottom edge: a caption that
    // does not fit on one line widens its button evenly, kept inside the form.
    const int grow = b->oneLineCaptionSize().width() - place.width();
    // Zero or less means the caption fits and the design place stands. With grow = 5 the left edge
    // moves out by 3 and the right edge by 2, so odd pixels go to the left and the width grows by
    // exactly 5.
    if (grow > 0) {
        place.adjust(-(grow - grow / 2), 0, grow / 2, 0);
        // The inner max() keeps the upper bound from falling below 0 when the button is wider than
        // the form; std::clamp is undefined when its bounds are reversed. Such a button starts at
        // 0.
        place.moveLeft(std::clamp(place.left(), 0, std::max(0, form->width() - place.width())));
    }
    b->setGeometry(place);
    return b;
}

// The modification date of the main program for the about box: the system-folder copy,
// else the installed one; empty when there is none.
QString mainProgramDate()
{
    QString file = plat::resolvePath(shell::GetSystemDir() + QStringLiteral("kronav32"));
    // The two copies are not compared by age: the installed one counts only when the system folder
    // has none.
    if (!shell::FileExists(file))
        file = FindInstalledFile(QStringLiteral("\\LIB\\kronav32"));
    if (file.isEmpty())
        return QString();
    return QFileInfo(file).lastModified().toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

// Runs an event loop of its own, so the caller's next line waits until the window is hidden or
// unloaded. The window object has to outlive the loop, since it is asked again on each pass; the
// caller unloads it afterwards.
void WaitWhileShown(FR_StartForm &start, plat::Form &window)
{
    window.Show();
    start.setEnabled(false);
    while (window.Visible() && window.isLoaded()) {
        // Events must be handled here, or the click that hides the window would never arrive. The
        // short sleep keeps the loop from taking a whole processor core.
        plat::DoEvents();
        plat::Sleep(10);
    }
    // Enabled before it is activated, because a disabled window cannot take the keyboard.
    start.setEnabled(true);
    start.raise();
    start.activateWindow();
}

void End(int code)
{
    // A callback set in the start state replaces the real end of the program. It may return, so
    // every call in Form_Load() is followed by a return.
    if (const auto &end = startState().end)
        end(code);
    else
        plat::EndProgram(code);
}

FR_StartForm::FR_StartForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Start"));
    setWindowFlags(kFixedWindow);
    setFontName(QStringLiteral("Arial"));
    setFontSize(11.4);
    setFontBold(true);
    setBackColor(kButtonFace);
    Move(0, 0, 4536, 3144);

    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setFontName(QStringLiteral("MS Sans Serif"));
    Label1->setFontSize(12);
    Label1->setFontBold(true);
    Label1->setWordWrap(true);
    Label1->setBackColor(kButtonFace);
    Label1->Move(240, 120, 3615, 855);

    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("Да"), 240, 1320, 1812, 612, 13.8, true);
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Нет"), 2400, 1320, 1932, 612, 13.8, true);
    Command3 =
        makeButton(this, QStringLiteral("Command3"), QStringLiteral("О программе"), 120, 2640, 1932, 372, 9, false);
    Command4 = makeButton(this, QStringLiteral("Command4"), QStringLiteral("Настройка программы"), 2280, 2640, 2172,
                          372, 9, false);
    // The big buttons' own pointer: a hand, as over a link.
    Command1->setCursor(Qt::PointingHandCursor);
    Command2->setCursor(Qt::PointingHandCursor);
    // The form is the context object of these connections, so Qt drops them when the form is
    // destroyed and no click reaches a dead form.
    connect(Command1, &TovrelButton::Click, this, [this] { Command1_Click(); });
    connect(Command2, &TovrelButton::Click, this, [this] { Command2_Click(); });
    connect(Command3, &TovrelButton::Click, this, [this] { Command3_Click(); });
    connect(Command4, &TovrelButton::Click, this, [this] { Command4_Click(); });
}

// An ignored close event leaves the window open, so a close request from the keyboard or the
// window manager has no effect here.
void FR_StartForm::closeEvent(QCloseEvent *event)
{
    event->ignore(); // no control box: "Нет" leaves the program
}

// The steps build on each other: self-update first, then the edition and its colours, the folders,
// the search for a running course, and the choice between an installation run and the question.
void FR_StartForm::Form_Load(const QString &commandLine)
{
    const shell::ShellState &s = shell::state();
    StartState &st = startState();
    plat::Screen::setMousePointer(plat::vbHourglass);
    // A working copy: the parsing and the emptiness test below use the line as it stands after
    // SelfUpdate().
    QString line = commandLine;
    if (SelfUpdate(line)) {
        End(0);
        return;
    }
    shell::CenterForm(*this);
    st.InitialModeIndex = -1;
    st.CurrentModeIndex = -1;
    // A command line without a folder leaves the current directory as the one to work from, so
    // nothing before this point may change it.
    const StartLine parsed = ParseStartCommandLine(line, QDir::currentPath());
    shell::SetEdition(parsed.EditionNumber);
    st.StartMode = parsed.StartMode;
    // The casts give the list one element type; buttons, form and label would otherwise not fit
    // into one initializer list. The edition is set above, before anything is painted.
    for (QObject *target :
         {static_cast<QObject *>(Command1), static_cast<QObject *>(Command2), static_cast<QObject *>(Command3),
          static_cast<QObject *>(Command4), static_cast<QObject *>(this), static_cast<QObject *>(Label1)})
        PaintEditionColours(target);
    st.InstallRun = parsed.InstallRun;
    shell::SetProgramFolder(parsed.ProgramFolder);
    QString workFolder;
    shell::ReadIni(QStringLiteral("VDIR"), workFolder, QString());
    shell::SetWorkFolder(workFolder);
    st.OwnWindowClass = plat::kFormWindowClass;
    if (!line.isEmpty())
        WaitSeconds(1);
    // The search comes before this form gets the course title as its caption, so the form cannot
    // be taken for a running course.
    if (plat::findWindow(st.OwnWindowClass, s.CourseTitle)) {
        End(0);
        return;
    }
    setCaption(s.CourseTitle);
    Label1->setCaption(QStringLiteral("Запустить программу ''") + s.CourseTitle + QStringLiteral("''?"));
    // A missing entry is read as "-1" and text that is no whole number also falls back to -1, so
    // both cases leave the same value.
    QString newIndex;
    shell::ReadIni(QStringLiteral("NewIndex"), newIndex, QStringLiteral("-1"));
    st.AutoModeIndex = WholeNumberOr(newIndex, -1);
    // An installation run asks nothing: it acts as if "Да" had been pressed and returns before the
    // pointer is reset and the form shown.
    if (st.InstallRun) {
        Command1_Click();
        return;
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    plat::DoEvents();
    Show();
    // Lets the form be painted before control goes back to the caller.
    plat::DoEvents();
}

void FR_StartForm::Command3_Click()
{
    const QString date = mainProgramDate();
    FR_LicenForm &licen = g_licen.get();
    // With a date the line reads "title, dd.MM.yyyy"; without one the comma is left out too.
    licen.Label1->setCaption(shell::state().CourseTitle + (date.isEmpty() ? QString() : QStringLiteral(", ") + date));
    WaitWhileShown(*this, licen);
    // Unloading makes the next click build the box anew, so the date and the licence text are read
    // again.
    g_licen.unload();
}

FR_LicenForm::FR_LicenForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Licen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("О программе"));
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    setBackColor(kButtonFace);
    Move(0, 0, 8316, 5652);

    Label1 = new plat::Label(this);
    Label1->setName(QStringLiteral("Label1"));
    Label1->setFontName(QStringLiteral("Arial"));
    Label1->setFontSize(9.6);
    Label1->setFontBold(true);
    Label1->setWordWrap(true);
    Label1->setBackColor(0xC8D0D4); // the menu bar's grey
    Label1->Move(240, 120, 7815, 615);
    Text1 = new plat::TextBox(this, true);
    Text1->setName(QStringLiteral("Text1"));
    Text1->setFontName(QStringLiteral("Arial"));
    Text1->setFontSize(8.4);
    Text1->setFontBold(true);
    Text1->setLocked(true);
    Text1->Move(240, 960, 7815, 3855);
    Cancel = makeButton(this, QStringLiteral("Cancel"), QStringLiteral("Выход"), 3600, 5040, 1212, 372, 9, true);
    // Hiding is enough to end the loop in WaitWhileShown(); the unloading is left to
    // Command3_Click().
    connect(Cancel, &TovrelButton::Click, this, [this] { Hide(); });

    onLoad = [this] {
        shell::CenterForm(*this);
        PaintEditionColours(this);
        PaintEditionColours(Label1);
        PaintEditionColours(Cancel);
        // The start form is only looked up, not loaded, so the about box can also open without it
        // and then keeps its own icon.
        if (FR_StartForm *start = FR_StartIfLoaded())
            setIcon(start->Icon());
        const QString file = FindInstalledFile(QStringLiteral("\\ini\\licen.txt"));
        QFile f(file);
        // The file is read as Windows-1251 text. When it is not found or cannot be opened, the
        // text box is left as it is and no message appears.
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
            Text1->setText(plat::fromCp1251(f.readAll()));
    };
}

void FR_LicenForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps Qt from closing the window itself; the form is hidden just as by
    // the button, and the waiting loop ends the same way.
    event->ignore();
    Hide(); // the window's close button is "Выход"
}

FR_StartForm &FR_Start() { return g_start.get(); }
FR_StartForm *FR_StartIfLoaded() { return g_start.peek(); }
FR_LicenForm *FR_LicenIfLoaded() { return g_licen.peek(); }
void UnloadFR_Start() { g_start.unload(); }
void UnloadFR_Licen() { g_licen.unload(); }

} // namespace startprog
