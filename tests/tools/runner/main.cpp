// kronrun: runs a lecture script headless on the real engine, with the virtual clock, the
// fake media back end and recording doubles of the engine's neighbours, and prints what
// happens one event a line. The exit code is the program's. See docs/TESTING.md.

#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/tools/runner/actions.h"
#include "tests/tools/runner/recorders.h"
#include "tests/tools/stand_ins.h"

#include "lecture/fr_menu.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/media/fakemedia.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/shellopen.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/course.h"
#include "shell/fr_r1.h"
#include "shell/scramble.h"
#include "kronav32/startup_logic.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include "platform/runtime/trace.h"
#include "platform/runtime/usage.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// Turns the command line into a complete course run in one process and prints what happens as text
// lines. main collects the options first, then installs the virtual clock, the scripted answers
// and the recorders, fills the shell state, registers the media files and loads the forms, and
// then runs or queues the action lines. After that the script is called, and the clock's event
// hook runs the queued actions and enforces the time limit. The order matters, since each stage
// uses what earlier ones put in place. Bad input found on the way ends the run through fail with
// code 2.
const char *const kUsage = "usage: kronrun --content <folder> [options]\n"
                           "  --help, -h             this usage\n"
                           "  --content <folder>     the course as a disc holds it (ProgramFolder)\n"
                           "  --work <folder>        the work folder (default: a new temporary folder)\n"
                           "  --extra <folder>       an extra folder (repeatable; ExtraFolders)\n"
                           "  --script <name>        the script to call (default \\Main)\n"
                           "  --set <Name>=<value>   a start-up value (repeatable; see --help-set)\n"
                           "  --media <path>=<ms>[x<w>x<h>]  a media file for the fake back end (repeatable)\n"
                           "  --media-length <ms>    length of every other media file found (default 5000)\n"
                           "  --actions <file>       scripted answers and actions, one a line\n"
                           "  --do <action line>     one more such line (repeatable)\n"
                           "  --show <state>         prints \"state <state>=<value>\" when the program ends\n"
                           "                         (repeatable; e.g. ScrambledFiles, LevelResult(1))\n"
                           "  --limit <ms>           virtual time after which the run ends with code 124\n"
                           "                         (default 3600000)\n"
                           "  --real <list>          these subsystems run for real, the other neighbours stay\n"
                           "                         recording doubles (comma list of stage, reference,\n"
                           "                         exercises, journal, setup, works); with journal the records are\n"
                           "                         printed and written to the work folder's pupil files;\n"
                           "                         with stage the lecture stage draws (its calls\n"
                           "                         are still printed): the picture frame is laid out for the\n"
                           "                         screen as the start-up does, and pictures load from the\n"
                           "                         course; with setup the update check, the banner and the\n"
                           "                         journal exchange talk to the server of the settings key\n"
                           "                         ExchangeHost (actions upload <id>, fetch <id> [<password>])\n"
                           "  --real-stage           the short form of --real stage\n";

// The button set sits in the low three bits of the style. A style of 35 gives 35 & 7 = 3, so
// YesNoCancel. The table covers 0 to 5, and the two remaining values, 6 and 7, are printed as
// digits.
QString buttonsName(int style)
{
    static const char *const names[] = {"OK", "OKCancel", "AbortRetryIgnore", "YesNoCancel", "YesNo", "RetryCancel"};
    const int b = style & 7;
    return b < 6 ? QString::fromLatin1(names[b]) : QString::number(b);
}

// The icon is read from bits 4 to 6, apart from the button bits: 35 & 0x70 is 32, the question
// mark. The comma is part of the result, so the caller can append it directly to the button name
// and a box without an icon adds nothing.
QString iconName(int style)
{
    switch (style & 0x70) {
    case plat::vbCritical:
        return QStringLiteral(",Critical");
    case plat::vbQuestion:
        return QStringLiteral(",Question");
    case plat::vbExclamation:
        return QStringLiteral(",Exclamation");
    case plat::vbInformation:
        return QStringLiteral(",Information");
    default:
        return QString();
    }
}

// The index is the message box result number, the same 1 to 7 that the answer action accepts.
// Index 0 shows as "?", and a number outside the table is printed as it is instead of reading past
// the array.
QString answerName(int answer)
{
    static const char *const names[] = {"?", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return answer >= 0 && answer <= 7 ? QString::fromLatin1(names[answer]) : QString::number(answer);
}

// Every box printed as it is answered.
class PrintingAnswers : public plat::ScriptedAnswers {
public:
    // The base class picks the answer first, because the printed line ends with it. The line is
    // still out before the caller acts on the answer, so the events that follow from it are
    // printed after the box.
    int message(const plat::MessageRequest &request) override
    {
        const int answer = ScriptedAnswers::message(request);
        // defaultButton counts from 0 and the output counts from 1: a result of 1 prints
        // ",Default2". When the first button is the default, nothing is added.
        const int def = request.defaultButton();
        runner::emitLine(QStringLiteral("box ") + buttonsName(request.style) + iconName(request.style)
                         + (def ? QStringLiteral(",Default") + QString::number(def + 1) : QString())
                         + QStringLiteral(" | ") + request.title + QStringLiteral(" | ") + runner::oneLine(request.text)
                         + QStringLiteral(" -> ") + answerName(answer));
        return answer;
    }
    // A cancelled dialog returns an empty path, so its line ends right after the arrow.
    QString fileDialog(const plat::FileDialogRequest &request) override
    {
        const QString path = ScriptedAnswers::fileDialog(request);
        runner::emitLine(QStringLiteral("file ") + request.title + QStringLiteral(" in ") + request.folder
                         + QStringLiteral(" -> ") + path);
        return path;
    }
    // The prompt goes through oneLine because it may hold line breaks, and the output keeps one
    // event to a line.
    QString inputBox(const QString &prompt, const QString &title, const QString &initial) override
    {
        const QString text = ScriptedAnswers::inputBox(prompt, title, initial);
        runner::emitLine(QStringLiteral("input ") + runner::oneLine(prompt) + QStringLiteral(" -> ") + text);
        return text;
    }
};

// For errors in the options or the set-up. Exit code 2 and the use of stderr keep them apart from
// the event lines, from the script's own exit code and from the 124 of the time limit. As it never
// returns, callers carry on without an else branch.
[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "kronrun: %s\n%s", text.toLocal8Bit().constData(), kUsage);
    std::exit(2);
}

// Walks each folder with all its subfolders and gives every file found the same length. Sounds get
// the size 0 x 0 and videos 320 x 240; files with other extensions are not registered.
void registerMediaFiles(plat::FakeMedia &media, const QStringList &folders, qint64 lengthMs)
{
    static const QStringList sound = {QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("mid")};
    static const QStringList video = {QStringLiteral("avi"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                      QStringLiteral("wmv"), QStringLiteral("mp4")};
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Lower case makes INTRO.WAV match "wav", as course files may be named in capitals
            // while the lists hold small letters.
            const QString ext = QFileInfo(path).suffix().toLower();
            if (sound.contains(ext))
                media.add(path, {lengthMs, 0, 0, false});
            else if (video.contains(ext))
                media.add(path, {lengthMs, 320, 240, false});
        }
    }
}

// The lecture picture frame PicE(0..9) for the screen, as the start-up places it.
void layOutPictureFrame()
{
    // The scale factor has to be stored before the two sizes that multiply by it. Sizes are in
    // twips: with 15 twips a pixel and a factor of 1, the frame is 640 * 15 = 9600 wide and 480 *
    // 15 = 7200 high. On a screen 15360 twips wide its left edge is then (15360 - 9600) / 2 =
    // 2880. All slots get the same rectangle, so they lie on top of each other.
    shell::ShellState &s = shell::writableState();
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    s.ScaleFactor = ComputeScaleFactor(plat::Screen::Width(), plat::Screen::Height(), tppX, tppY);
    s.BasePicWidth = static_cast<float>(640 * tppX * s.ScaleFactor);
    s.BasePicHeight = static_cast<float>(480 * tppY * s.ScaleFactor);
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const double top = PictureFrameTop(plat::Screen::Height(), s.BasePicHeight, lecture::FR_Menu().Height(), tppY);
    for (plat::FxLabel *slot : photo.PictureSlots())
        slot->Move((plat::Screen::Width() - s.BasePicWidth) / 2, top, s.BasePicWidth, s.BasePicHeight);
}

// A folder the caller has set in the environment is left alone and not created here. Otherwise the
// path is made and exported, so that code reading the variable later finds an existing folder.
void ensureEnvFolder(const char *variable, const QString &path)
{
    if (qEnvironmentVariableIsSet(variable))
        return;
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

int main(int argc, char **argv)
{
    if (plat::printUsageWhenAsked(argc, argv, kUsage))
        return 0;
    // Has to be set before QApplication is built, since the platform plugin is chosen there. A
    // value given from outside wins, which lets the same run appear on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::routeQtNoticesToTrace();
    registerStandIns();            // what the recorders do not stand for
    std::signal(SIGXFSZ, SIG_IGN); // as kronav32: a write over a size limit fails and is told
    QApplication app(argc, argv);

    // Taken from the application and not from argv, because Qt has already removed the options it
    // handles itself. The first entry is the program's name.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    QString content, work, script = QStringLiteral("\\Main");
    QStringList extras, sets, medias, actionLines, shows;
    qint64 mediaLength = 5000, limit = 3600000;
    QStringList real;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Options without a value are handled before the check below and continue, so they do not
        // swallow the argument after them.
        if (a == QLatin1String("--real-stage")) {
            real << QStringLiteral("stage");
            continue;
        }
        if (a == QLatin1String("--help-set")) {
            std::fputs(runner::settableNames().join(QLatin1Char('\n')).toUtf8().append('\n').constData(), stdout);
            return 0;
        }
        if (i + 1 >= args.size())
            fail(QStringLiteral("missing value after ") + a);
        // Moves the index past the value, so the loop goes on with the next option.
        const QString v = args.at(++i);
        if (a == QLatin1String("--content"))
            content = v;
        else if (a == QLatin1String("--work"))
            work = v;
        else if (a == QLatin1String("--extra"))
            extras << v;
        else if (a == QLatin1String("--script"))
            script = v;
        else if (a == QLatin1String("--set"))
            sets << v;
        else if (a == QLatin1String("--real"))
            real << v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--media"))
            medias << v;
        else if (a == QLatin1String("--media-length"))
            mediaLength = v.toLongLong();
        else if (a == QLatin1String("--limit"))
            limit = v.toLongLong();
        else if (a == QLatin1String("--show"))
            shows << v;
        else if (a == QLatin1String("--do"))
            actionLines << v;
        else if (a == QLatin1String("--actions")) {
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                fail(QStringLiteral("cannot read ") + v);
            // The file's lines go in front of those collected so far. With --do A --actions f --do
            // B the order is f's lines, A, B. A line break at the end of the file yields one empty
            // line, which the action parser skips.
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            actionLines = lines + actionLines;
        } else
            fail(QStringLiteral("unknown option ") + a);
    }
    if (content.isEmpty() || !QFileInfo(content).isDir())
        fail(QStringLiteral("no content folder"));

    // Everything the run writes outside the work folder goes to a temporary tree that
    // the end of the program removes.
    auto *temp = new QTemporaryDir;
    // The object is on the heap and never deleted, so its destructor does not remove the folder.
    // The closing step does, and it holds the pointer by value to stay usable after this scope.
    temp->setAutoRemove(false);
    const QString root = temp->path();
    plat::addClosingStep([temp] { temp->remove(); });
    ensureEnvFolder("KRONAV_WINDOWS_DIR", root + QStringLiteral("/windows"));
    ensureEnvFolder("KRONAV_SYSTEM_DIR", root + QStringLiteral("/system"));
    ensureEnvFolder("KRONAV_TEMP_DIR", root + QStringLiteral("/temp"));
    // Set in any case, unlike the folders above, so a value from outside has no effect.
    qputenv("KRONAV_PRINT_TO_PDF", "1");
    if (work.isEmpty())
        work = root + QStringLiteral("/work");
    QDir().mkpath(work);

    // The clock, the media back end and the answers are static because other code keeps pointers
    // to them, and they must stay valid until the process ends. It also lets the event hook below
    // use the clock without capturing it.
    static plat::VirtualRuntime clock;
    plat::setRuntime(&clock);
    static plat::FakeMedia media;
    static PrintingAnswers answers;
    plat::setMessageSink(&answers);
    const bool realStage = real.contains(QStringLiteral("stage"));
    // Comes before the first use of stage::services() further down. The list decides which
    // subsystems are real, and a returned text means it could not be honoured.
    const QString recorderError = runner::installRecorders(real);
    if (!recorderError.isEmpty())
        fail(recorderError);
    // Must precede the action lines: those without "at" run as soon as they are added and need the
    // answers and the clock.
    runner::setActionContext({&answers, &clock});
    // A document the program wrote is "opened" by printing where it lies.
    plat::setWrittenFileOpener([](const QString &path) {
        runner::emitLine(QStringLiteral("open ") + path);
        return true;
    });

    shell::ShellState &s = shell::writableState();
    // Absolute paths keep the folders right even if the current directory changes later.
    s.ProgramFolder = QDir(content).absolutePath();
    s.WorkFolder = QDir(work).absolutePath();
    // Each folder is closed by a semicolon, the last one too: /a and /b become "/a;/b;".
    for (const QString &e : extras)
        s.ExtraFolders += QDir(e).absolutePath() + QLatin1Char(';');
    s.TempFolder = root + QStringLiteral("/temp/");
    s.ScrambledFiles = true; // as the start-up leaves it before the main script
    // Applied after the defaults above, so --set can override them, and before the course title
    // and tables are set, so those calls see the given values. The split is at the first equals
    // sign: A=b=c sets A to "b=c".
    for (const QString &kv : sets) {
        if (!runner::setStateValue(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1)))
            fail(QStringLiteral("cannot set ") + kv);
    }
    shell::SetCourseTitle();
    shell::SetCourseTables();
    // As the start-up does once the work folder is known: its pupil files may be of the
    // older key (a --set ScrambleKey gives the program's own).
    shell::TellUsersScrambleKey();

    QStringList folders = {s.ProgramFolder, s.WorkFolder};
    for (const QString &e : extras)
        folders << QDir(e).absolutePath();
    registerMediaFiles(media, folders, mediaLength);
    // For clip.avi=4000x640x480 the parts are 4000 ms, 640 and 480. With a length alone, as in
    // a.wav=4000, the missing parts read as empty text and become 0, the size of a sound. A
    // relative path is taken from the program folder.
    for (const QString &m : medias) {
        const QString path = m.section(QLatin1Char('='), 0, 0);
        const QStringList sizes = m.section(QLatin1Char('='), 1).split(QLatin1Char('x'));
        const QString full = QFileInfo(path).isAbsolute() ? path : s.ProgramFolder + QLatin1Char('/') + path;
        media.add(full, {sizes.value(0).toLongLong(), sizes.value(1).toInt(), sizes.value(2).toInt(), false});
    }

    shell::FR_R1().Load();
    plat::host().showHost();
    if (realStage)
        layOutPictureFrame();
    script::EngineState &e = script::writableEngine();
    // Level entries count from 0, so -1 stands for no script level in use before the first call.
    e.CallLevel = -1;
    e.ScriptJump = false;
    stage::services().ResetMovingTextLines();
    script::ResetPlayerDefaults();

    // Follows the loading of the forms because immediate actions may already name windows and
    // controls. The first line that returns an error stops the run before the script starts.
    for (const QString &line : actionLines) {
        const QString error = runner::addActionLine(line);
        if (!error.isEmpty())
            fail(error);
    }
    // Each name is looked up once here so that a misspelt one fails at once and not after a long
    // run. The value found is dropped.
    for (const QString &name : shows) {
        QString value;
        if (!runner::stateValue(name, value))
            fail(QStringLiteral("no state ") + name);
        // Registered now, so it runs after every step the program registers later.
        plat::addClosingStep([name] {
            // Read again at the end, since the script has changed the state by then. The name is
            // captured by value because the loop variable is gone when this runs.
            QString v;
            runner::stateValue(name, v);
            runner::emitLine(QStringLiteral("state ") + name + QLatin1Char('=') + v);
        });
    }
    // The limit is tested before the due actions, so none run once it is passed; at exactly the
    // limit they still do. The hook is set after the action lines are taken, so events pumped by
    // an immediate action do not set off scheduled ones.
    clock.onDoEvents = [limit] {
        const qint64 now = clock.elapsedMs();
        if (now > limit) {
            runner::emitLine(QStringLiteral("limit ") + QString::number(limit));
            plat::EndProgram(124);
        }
        runner::runDueActions(now);
    };

    script::CallScript(script);
    // Reached when the script returns normally. Ending through EndProgram instead of a plain
    // return runs the closing steps, which print the --show values and remove the temporary
    // folder.
    plat::EndProgram(0);
}
