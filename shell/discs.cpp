#include "shell/discs.h"

#include "platform/files/paths.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "shell/course.h"
#include "shell/folders.h"
#include "shell/settings.h"
#include "shell/state.h"

#include "shell/delay.h"
#include "shell/writable_state.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

namespace shell {

namespace {

// Ten seconds for the drive to settle after the user pressed OK; events keep running.
void waitForDrive() { Delay(10.0f); }

QString paragraphMarker(int paragraph)
{
    const QString p = QString::number(paragraph);
    return QStringLiteral("\\P") + p + QStringLiteral("\\P") + p + QStringLiteral(".SCR");
}

// The default arrow while a prompt is up; the caller's pointer comes back afterwards.
class ArrowPointer {
public:
    ArrowPointer()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowPointer()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowPointer(const ArrowPointer &) = delete;
    ArrowPointer &operator=(const ArrowPointer &) = delete;
};

// The folder the content prompt names: the course folder as given; for a command line
// that gave none ("*" alone), the folder the look for "\main.scr" went to, the root, so
// that the prompt never names nothing.
QString promptedFolder(const QString &programFolder)
{
    if (!programFolder.isEmpty())
        return plat::shownPath(programFolder);
    return QFileInfo(LocalPath(QStringLiteral("\\main.scr"))).path();
}

} // namespace

void CheckDiscPresent()
{
    for (;;) {
        if (FileListed(shell::state().ProgramFolder + QStringLiteral("\\main.scr")))
            return;
        const int answer = plat::MsgBox(QStringLiteral("Нет доступа к ") + promptedFolder(shell::state().ProgramFolder)
                                            + QStringLiteral(". Установите диск с программой."),
                                        plat::vbOKCancel);
        if (answer == plat::vbCancel)
            plat::EndProgram(0);
    }
}

int16_t GetDiscNumber()
{
    for (;;) {
        const ShellState &s = shell::state();
        if (s.OneDiscLayout || FileExists(s.ProgramFolder + paragraphMarker(1)))
            return 1;
        for (int i = 1; i <= s.ExtraDiscCount && i <= 3; ++i)
            if (FileExists(s.ProgramFolder + paragraphMarker(s.DiscFirstParagraph[i - 1])))
                return static_cast<int16_t>(i + 1);
        const int answer = plat::MsgBox(
            QStringLiteral("Установлен чужой или дефектный диск. Замените диск и выберите \"ОК\""), plat::vbOKCancel);
        if (answer == plat::vbCancel)
            plat::EndProgram(0);
        waitForDrive();
    }
}

int16_t AskForDisc(int16_t paragraph)
{
    const int16_t disc = DiscOfParagraph(paragraph);
    ArrowPointer arrow;
    if (shell::state().InterruptIdleDemo && shell::state().InterruptIdleDemo())
        return 0;
    for (;;) {
        const int answer = plat::MsgBox(QStringLiteral("Установите диск № ") + QString::number(disc)
                                            + QStringLiteral(" и выберите \"ОК\""),
                                        plat::vbOKCancel);
        if (answer == plat::vbCancel)
            return 2;
        waitForDrive();
        writableState().PresentDisc = GetDiscNumber();
        if (shell::state().PresentDisc == disc)
            return 1;
    }
}

int16_t PresentDiscNumber()
{
    ShellState &s = writableState();
    if (s.PresentDisc == 0)
        s.PresentDisc = GetDiscNumber();
    return s.PresentDisc;
}

void MarkFullInstall()
{
    writableState().FullInstall = -1;
    // This run knows it; a settings file that takes no write only lets the next start
    // look for the disc's files again.
    (void)WriteIni(QStringLiteral("Full"), QStringLiteral("-1"));
}

void LookForOneDiscLayout()
{
    ShellState &s = writableState();
    s.OneDiscLayout = FileExists(s.ProgramFolder + QStringLiteral("\\D3.SCR"));
}

void SetIdleDemoInterrupter(std::function<bool()> interrupt)
{
    writableState().InterruptIdleDemo = std::move(interrupt);
}

} // namespace shell
