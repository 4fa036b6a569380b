// One script line shown as an illustration outside a lecture, on the real engine: the
// black background, the flags around the call, and the pupil's lines that may only show.
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "stage/illustration.h"
#include "stage/writable_state.h"

#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/lecture_stage.h"
#include "tests/tools/testenv.h"
#include "stage/stage_state.h"
#include "services/stage_services.h"

#include <QDir>
#include <QImage>

using namespace stage;

// These tests run single script lines through RunCommandInPhoto and check what reaches the stage,
// which flags hold meanwhile and what state is left behind. A recording stage is installed as the
// stage service, so the engine's show commands arrive there and are noted together with the flags.
// Engine, player, shell and stage state are all global, so SetUp resets them before each test and
// TearDown detaches the recorder. The last test covers the stricter rules for lines that come from
// a pupil's work.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// The stage, noting what it is asked to show and the window flag at that moment.
class WatchingStage : public LectureStage {
public:
    QStringList shown;
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &cx, const QString &cy) override
    {
        // The note is taken before the real stage runs, so a picture that turns out to be missing
        // is still recorded with the flags of that moment.
        note(QStringLiteral("Pic%1 %2").arg(slot).arg(file));
        LectureStage::ShowPicture(slot, file, caption, x, y, effect, speed, cx, cy);
    }
    // Legends are only noted, not drawn. An empty text takes a legend away rather than showing
    // one, so it leaves no entry.
    void ShowLegend(const QString &text, int16_t, int16_t) override
    {
        if (!text.isEmpty())
            note(QStringLiteral("Legenda ") + text);
    }
    // The panel is noted without being drawn, since the tests need only its text and the flags.
    void ShowTextPanel(const QString &text, int16_t, int16_t, int16_t, int16_t) override
    {
        note(QStringLiteral("Text ") + text);
    }

private:
    // The flags must be read during the call because they are cleared again by the time
    // RunCommandInPhoto returns. They are written as -1 for true and 0 for false.
    void note(const QString &what)
    {
        shown << what
                     + QStringLiteral(" window=%1 illustration=%2")
                           .arg(launchedFromWindow() ? -1 : 0)
                           .arg(illustrationMode() ? -1 : 0);
    }
};

class Illustration : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        script::resetEngineState();
        script::writablePlayerSettings() = script::PlayerSettings();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().ScaleFactor = 1;
        stageState() = StageState();
        // From here on the engine's show commands go to the recorder, which lives as long as the
        // fixture.
        stage::setServices(&watching);
        script::ResetPlayerDefaults();
        // The illustration puts this picture behind every line, so the course folder has to hold
        // one.
        image(QStringLiteral("Black.pcx"), Qt::black);
        image(QStringLiteral("a.jpg"), QColor(220, 180, 40));
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        photo.PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        QImage blue(640, 480, QImage::Format_RGB32);
        // The lecture starts on blue, so a black background later can only come from the
        // illustration.
        blue.fill(Qt::blue);
        photo.PicE(0).setProp(plat::FxProp::Picture, blue);
        photo.Show();
        // Anything noted during the preparation is dropped, so the tests count only their own
        // line's output.
        watching.shown.clear();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and is about to be destroyed, so the service
        // pointer is cleared first.
        stage::setServices(nullptr);
        stageState() = StageState();
        plat::destroyHost();
    }
    void image(const QString &name, QColor colour)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        // The content is PNG whatever the name says; the format is given outright because Qt
        // cannot write .pcx.
        ASSERT_TRUE(img.save(env.root() + QStringLiteral("/course/") + name, "PNG"));
    }
    WatchingStage watching;
};

TEST_F(Illustration, APictureLineShowsOnBlackAndLeavesTheLectureOnHold)
{
    script::writablePlayerStyle().TextFontBold = 0;
    ASSERT_TRUE(RunCommandInPhoto(QStringLiteral("Pic1 \\a.jpg"), LineOrigin::Course));
    // The background goes into slot 0 before the line's own picture, and the illustration flag is
    // already set for both.
    EXPECT_EQ(watching.shown,
              (QStringList{"Pic0 \\Black.pcx window=0 illustration=-1", "Pic1 \\a.jpg window=0 illustration=-1"}));
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    const QImage background = photo.PicE(0).Picture();
    ASSERT_FALSE(background.isNull());
    EXPECT_EQ(background.pixelColor(background.width() / 2, background.height() / 2), QColor(Qt::black));
    EXPECT_TRUE(photo.PicE(1).Visible());
    EXPECT_FALSE(illustrationMode());
    EXPECT_FALSE(launchedFromWindow());
    EXPECT_EQ(script::engine().ClickMode, 1);
    // The flags around the call are cleared, but the hold remains, so the lecture does not run on
    // behind the illustration.
    EXPECT_NE(script::engine().LectureOnHold, 0);
    EXPECT_EQ(script::engine().SuppressInteractive, 0);
    EXPECT_FALSE(script::engine().ScriptJump);
    EXPECT_TRUE(photo.Visible());
    // The lecture screen stays visible but takes no input.
    EXPECT_FALSE(photo.isEnabled());
    // The forms are listed from the lowest to the uppermost, so the last visible one found is on
    // top.
    plat::Form *top = nullptr; // the uppermost visible form
    for (plat::Form *f : plat::host().forms())
        if (f->Visible())
            top = f;
    EXPECT_EQ(top, &photo);
}

TEST_F(Illustration, LegendAndSelectInTheLineActAsFromAWindowForItsDurationOnly)
{
    struct Case {
        const char *line;
        const char *expect;
    };
    // The window flag follows the text of the line, not its commands: the file name Selected.jpg
    // sets it because it contains Select, while legenda.jpg in small letters does not.
    const Case cases[] = {
        {"Legenda Осень", "Legenda Осень window=-1 illustration=-1"},
        {"Pic1 Selected.jpg", "Pic1 Selected.jpg window=-1 illustration=-1"},
        {"Pic1 legenda.jpg", "Pic1 legenda.jpg window=0 illustration=-1"},
    };
    for (const Case &c : cases) {
        watching.shown.clear();
        ASSERT_TRUE(RunCommandInPhoto(QString::fromUtf8(c.line), LineOrigin::Course));
        // Two entries are expected, the black background and then the line's own item, which is
        // why index 1 is compared below.
        ASSERT_EQ(watching.shown.size(), 2) << c.line;
        EXPECT_EQ(watching.shown[1], QString::fromUtf8(c.expect)) << c.line;
        EXPECT_FALSE(launchedFromWindow()) << c.line;
    }
}

TEST_F(Illustration, TheLinesOwnBoldSettingIsDroppedAfterTheCall)
{
    // The value 7 differs from the 3 that the line sets, so finding 7 afterwards shows that the
    // old setting came back.
    script::writablePlayerStyle().TextFontBold = 7;
    ASSERT_TRUE(RunCommandInPhoto(QStringLiteral("TextFontBold 3 : Text Итог"), LineOrigin::Course));
    EXPECT_EQ(script::playerStyle().TextFontBold, 7);
    EXPECT_TRUE(watching.shown.last().startsWith(QStringLiteral("Text Итог")));
}

TEST_F(Illustration, APupilsLineMayOnlyShowThings)
{
    struct Case {
        const char *line;
        bool runs;
        const char *word;
    };
    // The word is the command that the refusal must name. Call passes for a script path inside the
    // course, but not with "..", a drive, a forward slash or a command after a colon. Commands
    // inside a link are checked as well, although nobody has clicked it: the link with Call C:\x
    // is refused, while the one with two pictures passes.
    const Case cases[] = {
        {"Call \\..\\x", false, "Call"},
        {"Call C:\\x", false, "Call"},
        {"Call :Goto Start", false, "Call"},
        {"Call /etc/x", false, "Call"},
        {"Call \\ini\\Titres", true, ""},
        {"Pic1 a.jpg : Therm", true, ""},
        {"Pers : Hron : Doc : Dop : List", true, ""},
        {"Goto Start", false, "Goto"},
        {"End", false, "End"},
        {"Training", false, "Training"},
        {"Jorn", false, "Jorn"},
        {"Test 1", false, "Test"},
        {"Q 1", false, "Q"},
        {"Pic1 a.jpg : Stop", false, "Stop"},
        {"Pic1 a.jpg : Wait 0 : Click False", true, ""}, // pacing, as the course's links hold it
        {"Pic1 a.jpg : Text Hello ~~ note", true, ""},
        {"Phon a.jpg : Pic2 a.jpg : MText Бег : Legenda Итог : Time 3", true, ""},
        {"TextFontBold 1 : Pic1 a.jpg", false, "TextFontBold"},
        {"Text <a Pic1 \\a.jpg : Pic2 \\a.jpg>картинки</a>", true, ""},
        {"Text <a3Call C:\\x>ссылка</a> : Pic1 a.jpg", false, "Call"},
        {"Klass", false, "Klass"},
    };
    // The course script a dropped heading calls (a missing one would ask for its disc).
    env.writeText(QStringLiteral("course/ini/Titres.scr"), QStringLiteral("Pic1 a.jpg"));
    for (const Case &c : cases) {
        watching.shown.clear();
        env.answers.clear();
        // Remembering the call depth shows whether a refused Call was entered after all.
        const int16_t level = script::engine().CallLevel;
        // The origin decides: a line setting TextFontBold runs in the test above as a course line
        // and is refused here.
        const bool ran = RunCommandInPhoto(QString::fromUtf8(c.line), LineOrigin::PupilWork);
        EXPECT_EQ(ran, c.runs) << c.line;
        if (c.runs) {
            // The black background is noted too, so this holds even for a line such as Pers :
            // Hron, which shows nothing the recorder notes.
            EXPECT_FALSE(watching.shown.isEmpty()) << c.line;
            // No refusal: at most the stage's word that a named picture is not in the course.
            for (const auto &r : env.answers.records())
                EXPECT_TRUE(r.request.text.startsWith(QStringLiteral("Не найдено изображение "))) << c.line;
            continue;
        }
        // A line is refused as a whole before anything is shown: in "Pic1 a.jpg : Stop" the
        // picture alone would be allowed, yet it does not appear.
        EXPECT_TRUE(watching.shown.isEmpty()) << c.line; // not even the black background
        EXPECT_EQ(script::engine().CallLevel, level) << c.line;
        EXPECT_FALSE(illustrationMode()) << c.line;
        // There is one message per refused line, and the list was cleared at the start of the
        // round, so earlier cases do not count.
        ASSERT_EQ(env.answers.records().size(), 1u) << c.line;
        EXPECT_EQ(env.answers.records()[0].request.text,
                  QStringLiteral("Команда «%1» в работе ученика не выполняется.").arg(QString::fromUtf8(c.word)))
            << c.line;
    }
}

} // namespace
