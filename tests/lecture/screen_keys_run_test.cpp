// The lecture screen after windows over it close, and the keyboard in every state, through
// kronrun on the real stage: the album gives the screen back, and F4 ends the program
// while the script waits for a choice, after the album, and inside a loop that never
// waits (and so never moves the virtual clock).
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class ScreenKeysRun : public testenv::Test {
protected:
    // The script as \Main on the real stage; each action an "at" line. Without
    // `showScreen` the lecture screen stays hidden until the script shows it.
    runner::RunResult run(const QString &script, const QStringList &actions, bool showScreen = true)
    {
        env.writeText(QStringLiteral("course/Main.SCR"), script);
        QStringList args = runner::courseRun(
            env.folder(QStringLiteral("course")), env.folder(QStringLiteral("work")),
            {QStringLiteral("--limit"), QStringLiteral("60000"), QStringLiteral("--real-stage")}, actions);
        if (!showScreen) {
            const qsizetype at = args.indexOf(QStringLiteral("screen"));
            args.remove(at - 1, 2);
        }
        last = runner::runScript(args, 30000, runner::offscreenScreen(env.root(), 1024, 768));
        return last;
    }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }
    runner::RunResult last;
};

// Pixels that are neither black nor near it: the lecture screen shows something.
int litPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixelColor(x, y).lightness() > 40)
                ++n;
    return n;
}

const QString kChoice = QStringLiteral("Text\r\nSelect \"a\",40,120,560\r\nStop\r\nSelect\r\n");

TEST_F(ScreenKeysRun, ClosingTheAlbumGivesTheLectureScreenBackAndF4StillEndsTheProgram)
{
    // The background and a choice on the lecture screen; the album over it; the pupil
    // closes the album, the lecture waits for a choice again.
    QDir().mkpath(env.folder(QStringLiteral("course/P1")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1/phon.pic"),
                            env.folder(QStringLiteral("course/P1")) + QStringLiteral("/phon.pic")));
    env.writeText(QStringLiteral("course/alb.txt"), QStringLiteral("#1. Альбом\r\nТекст\r\n"));
    const QString before = env.root() + QStringLiteral("/before.png"),
                  after = env.root() + QStringLiteral("/after.png");
    run(QStringLiteral("Phon \\P1\\phon.pic\r\nAlbum \\alb.txt\r\n") + kChoice,
        {QStringLiteral("3000 shot ") + before, QStringLiteral("4000 set ViewerOpen=0"),
         QStringLiteral("5000 shot ") + after, QStringLiteral("6000 key 115")});
    EXPECT_EQ(last.exitCode, 0) << log();
    EXPECT_GE(last.find(QStringLiteral("action key 115")), 0) << log();
    const QImage shown(after);
    ASSERT_FALSE(shown.isNull()) << log();
    // While the album is open the lecture screen is hidden; afterwards it is back with
    // its background, not black.
    EXPECT_LT(litPixels(QImage(before)), 100);
    EXPECT_GT(litPixels(shown), shown.width() * shown.height() / 4 / 4);
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    shown.save(dir + QStringLiteral("/album_closed_1024x768.png"));
}

// F4 reaches the program's key handling wherever the lecture stands, also with no
// lecture window shown (a script that only loops) and inside a loop that never waits.
TEST_F(ScreenKeysRun, F4EndsTheProgramFromEveryState)
{
    struct Case {
        const char *name;
        QString script;
        QStringList actions;
        bool showScreen;
    };
    const QString loop = QStringLiteral("L:\r\nGoto L\r\n");
    const Case cases[] = {
        {"waiting for a choice", kChoice, {QStringLiteral("2000 key 115")}, true},
        {"the pause panel up", kChoice, {QStringLiteral("2000 click FR_Photo"), QStringLiteral("3000 key 115")}, true},
        {"a loop without a wait", loop, {QStringLiteral("0 key 115")}, true},
        {"a loop with no lecture window shown", loop, {QStringLiteral("0 key 115")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(c.script, c.actions, c.showScreen);
        EXPECT_EQ(last.exitCode, 0) << log();
        EXPECT_GE(last.find(QStringLiteral("action key 115")), 0) << log();
        EXPECT_EQ(last.find(QStringLiteral("action-error")), -1) << log();
    }
}

} // namespace
