// Call levels end to end through the headless runner (the program ends in most of these),
// and the level bookkeeping in process.

#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/file_trees.h"
#include "tests/tools/runner/runner_client.h"

#include "platform/media/fakemedia.h"
#include "platform/text/text.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/line_source.h"
#include "script/player_style.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "services/works_services.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace script;

namespace {

const QString kCourse = QStringLiteral(KRONAV_FIXTURES_DIR "/script/course");

QByteArray fixture(const QString &name)
{
    QFile f(kCourse + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray scrambled(QByteArray bytes)
{
    shell::ScrambleBuffer(bytes, static_cast<int32_t>(bytes.size()));
    return bytes;
}

QString cp1251Lines(std::initializer_list<const char *> lines)
{
    QString text;
    for (const char *l : lines)
        text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// The lines in the order given, each found after the one before.
void expectInOrder(const runner::RunResult &r, const QStringList &expected, qsizetype from = 0)
{
    for (const QString &line : expected) {
        const qsizetype at = r.find(line, from);
        ASSERT_GE(at, 0) << "missing after line " << from << ": " << line.toStdString() << "\n"
                         << r.lines.join(QLatin1Char('\n')).toStdString();
        from = at + 1;
    }
}

QString picture(int slot, const char *file)
{
    return QStringLiteral("stage ShowPicture(%1,%2,,,,0,0,,)").arg(slot).arg(QString::fromUtf8(file));
}

class CallLevelsRun : public testenv::Test {
protected:
    // A content folder of its own (with the lecture screen's mark pictures), with the
    // fixture scripts named.
    QString contentWith(const QStringList &names = {})
    {
        const QString content = env.folder(QStringLiteral("course"));
        for (int i = 1; i <= 7; ++i)
            env.writeFile(QStringLiteral("course/ZAST/O%1.bmp").arg(i), fixture(QStringLiteral("ZAST/O%1.bmp").arg(i)));
        for (const QString &n : names)
            env.writeFile(QStringLiteral("course/") + n, fixture(n));
        return content;
    }
    runner::RunResult run(const QString &content, const QString &script, QStringList more = {})
    {
        return runner::runScript(QStringList{QStringLiteral("--content"), content, QStringLiteral("--script"), script}
                                 + more);
    }
};

TEST_F(CallLevelsRun, TenNestedCallsWorkAndEachCallerGoesOnAfterItsCall)
{
    const runner::RunResult r = run(kCourse, QStringLiteral("\\N0"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty());
    QStringList expected;
    for (int k = 0; k <= 10; ++k)
        expected << picture(1, QStringLiteral("\\n%1.pic").arg(k).toUtf8().constData());
    for (int k = 9; k >= 0; --k)
        expected << picture(2, QStringLiteral("\\r%1.pic").arg(k).toUtf8().constData());
    expectInOrder(r, expected);
}

TEST_F(CallLevelsRun, AnEleventhNestedCallEndsTheProgramWithItsMessage)
{
    const runner::RunResult r = run(kCourse, QStringLiteral("\\Deep"));
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.lines.isEmpty());
    EXPECT_EQ(r.starting(QStringLiteral("box ")),
              QStringList{QStringLiteral("box OK | Кронавия | Ошибка. Слишком глубокая вложенность вызовов. -> OK")});
    // The message comes before the program's orderly quit, which closes the pupil's session.
    expectInOrder(r, {picture(1, "\\n9.pic"), QStringLiteral("command Call \\N10"),
                      r.starting(QStringLiteral("box ")).value(0), QStringLiteral("journal EndUserSession()")});
    EXPECT_LT(r.find(picture(1, "\\n10.pic")), 0);
}

TEST_F(CallLevelsRun, TheCallerIsRebuiltByReplayAndGoesOnAfterItsCall)
{
    const runner::RunResult r = run(kCourse, QStringLiteral("\\Replay"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    // The rebuild: the state line, the background at once without its effect, then the
    // lines from the background on as written; neither the call nor the narration again.
    expectInOrder(r, {QStringLiteral("level 1 opened \\Sub"), picture(1, "\\sub.pic"),
                      QStringLiteral("stage ShowLegend(Подпись,10,20)"), picture(0, "\\bg.pic"),
                      QStringLiteral("stage ShowPicture(0,\\bg.pic,,,,5,3,,)"), picture(1, "\\a.pic"),
                      picture(3, "\\b.pic"), picture(4, "\\after.pic")});
    EXPECT_EQ(r.starting(QStringLiteral("level 1 opened \\Sub")).size(), 1);
    EXPECT_EQ(r.starting(QStringLiteral("command Wav ")).size(), 1);
}

TEST_F(CallLevelsRun, TheReplayOpensNoWindowThatWaitsForThePupil)
{
    // The caller's lines open the lecture text, the literature and the chronology; when the
    // called level returns, the rebuild must not open them again over the screen.
    const runner::RunResult r = run(kCourse, QStringLiteral("\\ReplayWindows"));
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    expectInOrder(r, {QStringLiteral("reference LoadParagraphText(§1.,1,0)"), QStringLiteral("reference ShowList()"),
                      QStringLiteral("reference ShowHron()"), QStringLiteral("level 1 opened \\Sub"),
                      picture(1, "\\sub.pic"), QStringLiteral("level 1 closed \\Sub"), picture(4, "\\after.pic")});
    for (const char *opened : {"reference LoadParagraphText(", "reference ShowList(", "reference ShowHron("})
        EXPECT_EQ(r.starting(QString::fromUtf8(opened)).size(), 1) << opened;
}

TEST_F(CallLevelsRun, LabelsQuotedArgumentsAndAListWithALinkOnASingleCommandLevel)
{
    const runner::RunResult r = run(kCourse, QStringLiteral("\\Lists"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    EXPECT_LT(r.find(picture(1, "\\never.pic")), 0);
    expectInOrder(r, {QStringLiteral("stage ShowLegend(Один, два,5,6)"),
                      QStringLiteral("stage ShowLegend(<a1 Pic9 \\x.pic : Pic8 \\y.pic>см.</a>,1,2)"),
                      picture(3, "\\three.pic"), picture(4, "\\after.pic")});
    EXPECT_LT(r.find(picture(9, "\\x.pic")), 0);
}

TEST_F(CallLevelsRun, AnAlbumCommandRunsOnALevelOfItsOwnAndTheCallerGoesOn)
{
    const runner::RunResult r =
        run(kCourse, QStringLiteral("\\Album"), {QStringLiteral("--do"), QStringLiteral("at 1000 set ViewerOpen=0")});
    EXPECT_EQ(r.exitCode, 0);
    expectInOrder(r, {QStringLiteral("level 1 opened :Album \\ALB\\A1"),
                      QStringLiteral("reference LoadAlbum(\\ALB\\A1)"), picture(2, "\\after.pic")});
}

TEST_F(CallLevelsRun, TheWorkFolderComesFirstAndAnExtraFolderIsNotSearched)
{
    const QString content = contentWith({QStringLiteral("Folders.SCR"), QStringLiteral("Which.SCR")});
    env.writeText(QStringLiteral("work/Which.SCR"), QStringLiteral("Pic1 \\work.pic\n"));
    env.writeText(QStringLiteral("extra/OnlyExtra.SCR"), QStringLiteral("Pic1 \\extra.pic\n"));
    const runner::RunResult r =
        run(content, QStringLiteral("\\Folders"),
            {QStringLiteral("--work"), env.folder(QStringLiteral("work")), QStringLiteral("--extra"),
             env.folder(QStringLiteral("extra")), QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0"),
             QStringLiteral("--do"), QStringLiteral("answer Cancel")});
    EXPECT_EQ(r.exitCode, 0);
    expectInOrder(r, {picture(1, "\\work.pic"), QStringLiteral("command Call \\OnlyExtra"),
                      QStringLiteral("box OKCancel | Кронавия | Установите диск № 1 и выберите \"ОК\" -> Cancel"),
                      QStringLiteral("level 1 not opened \\OnlyExtra"), picture(2, "\\goes-on.pic")});
    EXPECT_LT(r.find(picture(1, "\\content.pic")), 0);
    EXPECT_LT(r.find(picture(1, "\\extra.pic")), 0);
}

// A pipe at a called script's name is no script, and no disc would bring one: "Call" says
// so instead of waiting for ever for a writer to the pipe, and the caller goes on.
TEST_F(CallLevelsRun, APipeAsACalledScriptIsRefusedAsNoFile)
{
    const QString content = contentWith();
    env.writeText(QStringLiteral("course/Caller.SCR"), QStringLiteral("Call \\Fifo\nPic2 \\goes-on.pic\n"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(content + QStringLiteral("/Fifo.SCR")).constData(), 0600), 0);
    const runner::RunResult r =
        run(content, QStringLiteral("\\Caller"),
            {QStringLiteral("--work"), env.folder(QStringLiteral("work")), QStringLiteral("--set"),
             QStringLiteral("ScrambledFiles=0"), QStringLiteral("--do"), QStringLiteral("answer Cancel")});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    expectInOrder(r, {QStringLiteral("command Call \\Fifo"),
                      QStringLiteral("box OK | Кронавия | Не удалось прочитать файл ") + content
                          + QStringLiteral("/Fifo.SCR: это не обычный файл. -> Cancel"),
                      QStringLiteral("level 1 not opened \\Fifo"), picture(2, "\\goes-on.pic")});
}

TEST_F(CallLevelsRun, AScriptOutsideTheCourseFoldersIsNotCalled)
{
    const QString content = contentWith();
    env.writeText(QStringLiteral("course/Climb.SCR"), QStringLiteral("Call \\..\\Outside\nPic2 \\goes-on.pic\n"));
    // Beside both the course and the work folder: "\..\Outside" from either of them.
    env.writeText(QStringLiteral("Outside.SCR"), QStringLiteral("Pic1 \\outside.pic\n"));
    const runner::RunResult r =
        run(content, QStringLiteral("\\Climb"),
            {QStringLiteral("--work"), env.folder(QStringLiteral("work")), QStringLiteral("--set"),
             QStringLiteral("ScrambledFiles=0"), QStringLiteral("--do"), QStringLiteral("answer Cancel")});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join(u'\n').toStdString();
    expectInOrder(r, {QStringLiteral("level 1 not opened \\..\\Outside"), picture(2, "\\goes-on.pic")});
    EXPECT_LT(r.find(picture(1, "\\outside.pic")), 0);
}

TEST_F(CallLevelsRun, AScriptInTheOtherFormRunsAndTheSettingStaysInverted)
{
    struct Case {
        bool scramble;
        const char *startSetting;
        const char *endSetting;
    };
    for (const Case &c : {Case{true, "0", "1"}, Case{false, "1", "0"}, Case{false, "0", "0"}}) {
        SCOPED_TRACE(std::string(c.scramble ? "scrambled" : "plain") + " from " + c.startSetting);
        const QByteArray plain = fixture(QStringLiteral("Plain.SCR"));
        env.writeFile(QStringLiteral("course/Lecture.SCR"), c.scramble ? scrambled(plain) : plain);
        const runner::RunResult r =
            run(contentWith(), QStringLiteral("\\Lecture"),
                {QStringLiteral("--set"), QStringLiteral("ScrambledFiles=") + QLatin1String(c.startSetting),
                 QStringLiteral("--show"), QStringLiteral("ScrambledFiles")});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
        expectInOrder(r, {picture(1, "\\p1.pic"), QStringLiteral("stage ShowLegend(Текст,1,2)"), picture(2, "\\p2.pic"),
                          QStringLiteral("state ScrambledFiles=") + QLatin1String(c.endSetting)});
    }
}

// A script an editor indented with tabs, or left a blank and a tab after a Call's name in:
// the blanks and tabs around a command are none of its letters.
TEST_F(CallLevelsRun, BlanksAndTabsAroundACommandAreNotPartOfIt)
{
    env.writeFile(QStringLiteral("course/Sub.SCR"), plat::toCp1251(cp1251Lines({"\tPic2 \\sub.pic"})));
    env.writeFile(QStringLiteral("course/Tabs.SCR"),
                  plat::toCp1251(cp1251Lines({"\tPic1 \\first.pic", " \t Call \\Sub \t", "Pic3 \\last.pic\t"})));
    const runner::RunResult r = run(contentWith(), QStringLiteral("\\Tabs"),
                                    {QStringLiteral("--work"), env.folder(QStringLiteral("work")),
                                     QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    expectInOrder(r, {picture(1, "\\first.pic"), picture(2, "\\sub.pic"), picture(3, "\\last.pic")});
}

// A script an editor saved as "Unicode" is said to be so, once, instead of a box of
// garbage for its first line; the caller goes on.
TEST_F(CallLevelsRun, AScriptSavedAsUnicodeIsSaidSo)
{
    const QString text = cp1251Lines({"Pic2 \\unicode.pic"});
    env.writeFile(QStringLiteral("course/Uni.SCR"), testenv::savedAsUnicode(text));
    env.writeFile(QStringLiteral("course/Utf8.SCR"), "\xEF\xBB\xBF" + text.toUtf8());
    env.writeFile(QStringLiteral("course/Main.SCR"),
                  plat::toCp1251(cp1251Lines({"Call \\Uni", "Call \\Utf8", "Pic3 \\last.pic"})));
    const runner::RunResult r = run(contentWith(), QStringLiteral("\\Main"),
                                    {QStringLiteral("--work"), env.folder(QStringLiteral("work")),
                                     QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0")});
    EXPECT_EQ(r.exitCode, 0);
    const QString said = QStringLiteral(" сохранён в Юникоде, а сценарии читаются в кодировке Windows-1251. -> OK");
    EXPECT_EQ(r.starting(QStringLiteral("box ")),
              (QStringList{QStringLiteral("box OK | Кронавия | Сценарий /Uni.SCR") + said,
                           QStringLiteral("box OK | Кронавия | Сценарий /Utf8.SCR") + said}))
        << r.lines.join(u'\n').toStdString();
    expectInOrder(r, {QStringLiteral("level 1 not opened \\Uni"), QStringLiteral("level 1 not opened \\Utf8"),
                      picture(3, "\\last.pic")});
}

// A script that is there but cannot be read (another account's closed file) is said to be
// unreadable, once; no disc is asked for, since none would bring it back.
TEST_F(CallLevelsRun, AScriptThatCannotBeReadIsSaidSoInsteadOfAskingForADisc)
{
    const QString content = contentWith();
    env.writeFile(QStringLiteral("course/Closed.SCR"), plat::toCp1251(cp1251Lines({"Pic2 \\closed.pic"})));
    env.writeFile(QStringLiteral("course/Main.SCR"),
                  plat::toCp1251(cp1251Lines({"Pic1 \\first.pic", "Call \\Closed", "Pic3 \\last.pic"})));
    // As root (as CI runs) the course is read by "nobody", to whom a 0600 file of root's is closed.
    const bool root = ::geteuid() == 0;
    const QString work = env.folder(QStringLiteral("work"));
    testenv::openTreeToEveryAccount(env.root());
    ASSERT_EQ(::chmod(QFile::encodeName(content + QStringLiteral("/Closed.SCR")).constData(), root ? 0600 : 0), 0);
    // Its runtime folder is its own, as a session gives every account one.
    const testenv::NobodysRuntimeFolder runtime;
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    if (root)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const runner::RunResult r = runner::runScript(
        QStringList{QStringLiteral("--content"), content, QStringLiteral("--script"), QStringLiteral("\\Main"),
                    QStringLiteral("--work"), work, QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0")},
        60000, QStringLiteral("offscreen"), [root] {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
        });
    if (runtimeWasSet)
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    ::chmod(QFile::encodeName(content + QStringLiteral("/Closed.SCR")).constData(), 0600);
    const std::string all = r.lines.join(u'\n').toStdString() + r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_EQ(r.starting(QStringLiteral("box ")),
              QStringList{QStringLiteral("box OK | Кронавия | Не удалось прочитать файл ") + content
                          + QStringLiteral("/Closed.SCR: чтение запрещено. -> OK")})
        << all;
    expectInOrder(r, {picture(1, "\\first.pic"), picture(3, "\\last.pic")});
    EXPECT_LT(r.find(picture(2, "\\closed.pic")), 0) << all;
}

TEST_F(CallLevelsRun, AFirstLineUnknownInBothFormsGivesOneMessageAndTheRestRuns)
{
    // Three readings of the first line (plain, scrambled, plain) leave the setting inverted,
    // so the rest is read scrambled: here it is stored so.
    const QByteArray first = QByteArrayLiteral("Nonsense here\r\n");
    const QByteArray rest =
        plat::toCp1251(cp1251Lines({"Pic1 \\rest.pic", "' комментарий", "метка:", "", "Pic2 \\end.pic"}));
    env.writeFile(QStringLiteral("course/Bad.SCR"), first + scrambled(rest));
    const runner::RunResult r = run(contentWith(), QStringLiteral("\\Bad"),
                                    {QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0"),
                                     QStringLiteral("--show"), QStringLiteral("ScrambledFiles")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.starting(QStringLiteral("box ")),
              QStringList{QStringLiteral("box OK | Кронавия | Неверная команда: Nonsense here -> OK")});
    expectInOrder(r, {QStringLiteral("box OK | Кронавия | Неверная команда: Nonsense here -> OK"),
                      picture(1, "\\rest.pic"), picture(2, "\\end.pic"), QStringLiteral("state ScrambledFiles=1")});
}

TEST_F(CallLevelsRun, ACallerWhoseScriptIsGoneEndsTheProgramInOrderOnCancel)
{
    const QString content = contentWith({QStringLiteral("Vanish.SCR")});
    // OK at the prompt for the missing script waits for the drive; meanwhile the caller's
    // script goes. Cancel ends the missing level, Cancel again at the caller's prompt quits.
    const runner::RunResult r =
        run(content, QStringLiteral("\\Vanish"),
            {QStringLiteral("--set"), QStringLiteral("OneDiscLayout=1"), QStringLiteral("--set"),
             QStringLiteral("ScrambledFiles=0"), QStringLiteral("--do"), QStringLiteral("answer OK"),
             QStringLiteral("--do"), QStringLiteral("answer Cancel"), QStringLiteral("--do"),
             QStringLiteral("answer Cancel"), QStringLiteral("--do"),
             QStringLiteral("at 5000 delete ") + content + QStringLiteral("/Vanish.SCR")});
    EXPECT_EQ(r.exitCode, 0);
    const QString prompt = QStringLiteral("box OKCancel | Кронавия | Установите диск № 1 и выберите \"ОК\" -> ");
    expectInOrder(r, {prompt + QStringLiteral("OK"),
                      QStringLiteral("action delete ") + content + QStringLiteral("/Vanish.SCR"),
                      prompt + QStringLiteral("Cancel"), prompt + QStringLiteral("Cancel"),
                      QStringLiteral("journal EndUserSession()")});
    EXPECT_EQ(r.starting(QStringLiteral("box ")).size(), 3);
    EXPECT_LT(r.find(picture(1, "\\never.pic")), 0);
}

TEST_F(CallLevelsRun, TheDemoCourseCallsItsParagraphAndComesBack)
{
    // The lecture menu waits for a choice: the paragraph, then "Назад" (the fifth item).
    const runner::RunResult r = run(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("\\R2"),
                                    {QStringLiteral("--do"), QStringLiteral("at 2000 click FR_Photo.T(1)"),
                                     QStringLiteral("--do"), QStringLiteral("at 120000 click FR_Photo.T(5)")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    const qsizetype back = r.find(QStringLiteral("level 1 opened \\P1\\P1"));
    ASSERT_GE(back, 0);
    // The menu comes back on its own background.
    EXPECT_GE(r.find(picture(0, "\\zast\\menu.pic"), back), 0);
}

// In process: the level table around a call.
class CallLevelsTest : public scripttest::ScriptTest {
protected:
    CallLevelsTest()
    {
        setLineSource(nullptr); // real files
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
    }
};

// Notes the level's result when a picture of one slot is shown.
class ResultProbeStage : public scripttest::RecordingStage {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &captionX, const QString &captionY) override
    {
        if (slot == 1)
            result = engine().level().LevelResult;
        RecordingStage::ShowPicture(slot, file, caption, x, y, effect, speed, captionX, captionY);
    }
    int16_t result = -9;
};

TEST_F(CallLevelsTest, ReturningInSilentModeToALevelWithNarrationCountsItAsNotHeard)
{
    for (int16_t volume : {int16_t(0), int16_t(100)}) {
        SCOPED_TRACE(volume);
        resetEngineState();
        shell::writableState().SoundVolume = volume;
        env.writeText(QStringLiteral("course/Outer.SCR"), QStringLiteral("Call \\Inner\nPic1 \\x.pic\n"));
        env.writeText(QStringLiteral("course/Inner.SCR"), QStringLiteral("Pic2 \\y.pic\n"));
        // The caller narrates; its next line, back from the call, notes its result.
        onLevel = [](const QString &name) {
            if (name == QLatin1String("\\Inner"))
                writableEngine().CallLevelState[static_cast<size_t>(engine().CallLevel - 1)].LevelSoundFile =
                    QStringLiteral("\\n.wav");
        };
        ResultProbeStage probe;
        stage::setServices(&probe);
        CallScript(QStringLiteral("\\Outer~~a comment"));
        stage::setServices(&stageDouble);
        EXPECT_EQ(probe.result, volume == 0 ? 0 : 1);
        EXPECT_EQ(engine().CallLevel, 0);
        EXPECT_TRUE(scripttest::calls().contains(QStringLiteral("ShowPicture(1,\\x.pic,,,,0,0,,)")));
    }
}

// Notes the player style at the moment a picture of one slot is shown.
class StyleProbeStage : public scripttest::RecordingStage {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &captionX, const QString &captionY) override
    {
        if (slot == probedSlot)
            seen = playerStyle();
        RecordingStage::ShowPicture(slot, file, caption, x, y, effect, speed, captionX, captionY);
    }
    int16_t probedSlot = 0;
    PlayerStyle seen;
};

TEST_F(CallLevelsTest, TheCallersStyleComesBackByReplayAndTheCalledLevelsDoesNotLeak)
{
    // The called level starts from the defaults and sets its own style; back at the
    // caller, the caller's setter lines are run again before its next line.
    env.writeText(QStringLiteral("course/Styled.SCR"),
                  QStringLiteral("TextCenter 1\nPFontName Georgia\nPFontColor Blue\nPBackColor 1/2/3\n"
                                 "Call \\Called\nPic1 \\x.pic\n"));
    env.writeText(QStringLiteral("course/Called.SCR"),
                  QStringLiteral("PFontColor Red\nPFontName Times\nPic2 \\y.pic\n"));
    struct Seen {
        int16_t slot;
        int16_t textCenter;
        int32_t fontColor;
        const char *fontName;
        int32_t backColor;
    };
    for (const Seen &c : {Seen{2, 2, 255, "Times", -1}, Seen{1, 6, 255 * 65536, "Georgia", 1 + 2 * 256 + 3 * 65536}}) {
        SCOPED_TRACE(c.slot == 2 ? "in the called level" : "back at the caller");
        resetEngineState();
        StyleProbeStage probe;
        probe.probedSlot = c.slot;
        stage::setServices(&probe);
        CallScript(QStringLiteral("\\Styled"));
        stage::setServices(&stageDouble);
        EXPECT_EQ(probe.seen.TextCenter, c.textCenter);
        EXPECT_EQ(probe.seen.PFontColor, c.fontColor);
        EXPECT_EQ(probe.seen.PFontName, QString::fromLatin1(c.fontName));
        EXPECT_EQ(probe.seen.PBackColor, c.backColor);
    }
}

// Notes the level the album is shown on; the pupil closes the viewer at once.
class AlbumProbe : public scripttest::RecordingReference {
public:
    void LoadAlbum(const QString &file) override
    {
        handle = engine().level().ScriptHandle;
        level = engine().CallLevel;
        name = engine().level().ScriptName;
        RecordingReference::LoadAlbum(file);
    }
    int16_t handle = 0, level = -1;
    QString name = QStringLiteral("?");
};

TEST_F(CallLevelsTest, ASingleCommandLevelHasHandle99AndNoNameAndRestoresItsCaller)
{
    AlbumProbe probe;
    reference::setServices(&probe);
    env.clock.onDoEvents = [] { works::setViewerOpen(false); }; // the viewer closes at once
    env.writeText(QStringLiteral("course/Caller.SCR"),
                  QStringLiteral("Pic1 \\a.pic\nCall \":Album \\ALB\\A1\"\nPic2 \\b.pic\n"));
    CallScript(QStringLiteral("\\Caller"));
    env.clock.onDoEvents = nullptr;
    reference::setServices(&referenceDouble);
    EXPECT_EQ(probe.handle, kSingleCommandHandle);
    EXPECT_EQ(probe.level, 1);
    EXPECT_EQ(probe.name, QString());
    EXPECT_TRUE(scripttest::calls().contains(QStringLiteral("ShowPicture(2,\\b.pic,,,,0,0,,)")));
    EXPECT_EQ(engine().CallLevelState[0].ScriptName, QStringLiteral("\\Caller"));
}

} // namespace
