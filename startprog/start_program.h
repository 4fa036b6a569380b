#pragma once
// The start program's own state and procedures: its command line, the edition's colours,
// the timed wait, the per-file copy rule with its progress window, the self-update of the
// system-folder copy and the program group. The folders, the edition and the course title
// are the shell's (the settings file and the program group read them there).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QObject;

namespace startprog {

struct StartState {
    QString StartMode;             // the command line less "#<nn>"
    bool InstallRun = false;       // StartMode is exactly "U" or "UW"
    QString OwnWindowClass;        // the class the instance test looks for
    int16_t AutoModeIndex = -1;    // NewIndex: the mode set at every start, -1 none
    int16_t InitialModeIndex = -1; // the mode in force when the settings dialog loaded
    int16_t CurrentModeIndex = -1; // the mode the dialog last switched to
    // "Да" (preparing the computer and starting the main program). Tests replace it.
    std::function<void()> yes;
    // Starts a program with its arguments in the current folder, not waited for; false when
    // it could not be started. Tests replace it.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
    // Whether a font family or a media decoder is there for the installer offers
    // (FontPresent, DecoderPresent when unset). Tests say present or absent.
    std::function<bool(const QString &face)> fontPresent;
    std::function<bool(const QString &factory)> decoderPresent;
    // The file with the range of ordinary accounts' user ids (UID_MIN, UID_MAX).
    QString LoginDefs = QStringLiteral("/etc/login.defs");
    // Ends the process (plat::EndProgram). Tests record the code instead.
    std::function<void(int code)> end;
};

// What a command line gives (leading blanks dropped, "$" already taken off).
struct StartLine {
    QString StartMode;
    int16_t EditionNumber = 20;
    QString ProgramFolder;
    bool InstallRun = false;
};
StartLine ParseStartCommandLine(const QString &line, const QString &currentFolder);
// The command line as the process got it: its arguments joined by blanks.
QString JoinedCommandLine(const QStringList &arguments);

// Starts a program with its arguments (each one argument, no shell) in the current folder,
// not waited for (startState().startProgram in tests); false when it could not start.
bool StartProgram(const QString &program, const QStringList &arguments);

// The number a setting holds when it is a whole number of 16 bits ("-1", " 12"), else the
// fallback: a hand-edited "abc" or "1e9" gives the key's default, not 0 or a clamped value.
int16_t WholeNumberOr(const QString &text, int16_t fallback);

// The title of message boxes that name none, in every edition. The black cover, when shown,
// goes before a box.
extern const QString kProgramTitle; // "Кронавия. Тарвион"
int TitledMsgBox(const QString &text, int style = 0, const QString &title = QString());

// The edition's colours (editions 19 and 20) on a form, a control or a TovrelButton; other
// editions leave the target as it is.
void PaintEditionColours(QObject *target);

// Returns when more than `seconds` have passed, letting events run (monotonic clock).
void WaitSeconds(float seconds);
// "<WorkFolder><path>" when a listing shows that file, else "<ProgramFolder><path>", else "".
QString FindInstalledFile(const QString &relativePath);

// Copies source over target (at CopyDestination(target): folders in whatever case they
// are) unless the target exists and is not older. A copied file is listed in the progress
// window, which shows after the seventh; a failure names both paths and its cause (the
// advice to run as an administrator only for missing rights) and returns. True when the target is up to date
// afterwards. Cancel in the window ends the program before the next copy.
[[nodiscard]] bool CopyIfNewer(const QString &source, const QString &target);
// The same for paths as the file system's bytes (a name that is not UTF-8), the target
// already where the copy goes; what it shows and says names the paths as text.
[[nodiscard]] bool CopyIfNewer(const QByteArray &source, const QByteArray &target);

// The system-folder copy brought up to date from "<current folder>/Lib". `line` is the
// whole command line. Returns true when this process is to end (another one was started);
// a "$" run whose copy failed goes on as an ordinary start with the rest of the line,
// which it leaves in `line`.
bool SelfUpdate(QString &line);

// The program group, its items and the desktop shortcut (the removal item without the
// edition).
void CreateStartProgramShortcuts();

} // namespace startprog
