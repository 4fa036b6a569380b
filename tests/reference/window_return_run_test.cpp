// The way back from a reference window to the lecture, as the pupil meets it: the demo's
// first paragraph paused, a window opened from the control panel or a caption link, then
// Esc. The screen after the window closes must be the screen before it opened (the
// panel's clock aside): the lecture's own background, pictures and captions and the panel
// strip, not the closed window's background. Through kronrun with the real stage and
// reference windows; the screen is read as the window system holds it (`screenshot`), so
// what incremental painting left behind counts.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QImage>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class WindowReturnRun : public testenv::Test {
protected:
    std::string log() const { return last.lines.join(u'\n').toStdString(); }

    // Runs the paragraph, pauses it at 5 s (its three pictures are up) and shoots the
    // screen at 6 s; `steps` open the window and leave it between 7 s and 12 s, the second
    // shot comes at 13 s. `start` runs first: from the paragraph's own menu (which names
    // its album) the lecture starts a second later and every time above moves on by that
    // second; the works editor is then the real one too.
    void run(const QStringList &steps, const QString &before, const QString &after,
             const QString &script = QStringLiteral("\\P1\\P1"), const QStringList &start = {})
    {
        const int late = start.isEmpty() ? 0 : 1000;
        const auto at = [late](int ms, const QString &what) { return QString::number(ms + late) + u' ' + what; };
        QStringList actions = start;
        actions << at(5000, QStringLiteral("click FR_Photo")) << at(6000, "screenshot " + before);
        for (const QString &step : steps)
            actions << at(step.section(u' ', 0, 0).toInt(), step.section(u' ', 1));
        actions << at(13000, "screenshot " + after) << at(14000, QStringLiteral("key 115"));
        const QString real = start.isEmpty() ? QStringLiteral("stage,reference,exercises")
                                             : QStringLiteral("stage,reference,exercises,works");
        const QStringList options = {QStringLiteral("--script"), script,
                                     QStringLiteral("--real"),   real,
                                     QStringLiteral("--media"),  QStringLiteral("P1/P1.wav=8000"),
                                     QStringLiteral("--limit"),  QStringLiteral("60000")};
        const QString course = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        last = runner::runScript(runner::courseRun(course, env.folder(QStringLiteral("work")), options, actions),
                                 120000, runner::offscreenScreen(env.root(), kWidth, kHeight));
    }

    runner::RunResult last;
};

// Pixels that differ between two screens, outside the panel's clock (the strip's right
// end, where the time shown moves on).
int changedPixels(const QImage &a, const QImage &b, QRect *where)
{
    const QRect clock(kWidth * 3 / 4, kHeight - 60, kWidth / 4, 60);
    int n = 0;
    QRect box;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x)
            if (!clock.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                box |= QRect(x, y, 1, 1);
            }
    *where = box;
    return n;
}

TEST_F(WindowReturnRun, TheLectureComesBackAsItWasAfterEveryReferenceWindow)
{
    struct Case {
        const char *name;
        QStringList steps;
    };
    const Case cases[] = {
        {"glossary", {"7000 click FR_Menu.Comm(3)", "10000 key 27"}},
        {"persons", {"7000 click FR_Menu.Comm(4)", "10000 key 27"}},
        {"additional text", {"7000 click FR_Menu.Comm(5)", "10000 key 27"}},
        {"documents", {"7000 click FR_Menu.Comm(6)", "10000 key 27"}},
        {"chronology", {"7000 click FR_Menu.Comm(7)", "10000 key 27"}},
        // A link in the chronology opens a second one over it; Esc twice.
        {"nested chronology",
         {"7000 click FR_Menu.Comm(7)", "8000 click FR_Hron.FXPod(0)", "10000 key 27", "11000 key 27"}},
        {"search", {"7000 click FR_Menu.Comm(9)", "10000 key 27"}},
        {"caption link", {"7000 click FR_Photo.Podpis(2)", "10000 key 27"}},
    };
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name).replace(u' ', u'_');
        const QString before = env.root() + QStringLiteral("/before_%1.png").arg(name);
        const QString after = env.root() + QStringLiteral("/after_%1.png").arg(name);
        run(c.steps, before, after);
        EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
        EXPECT_GE(last.find(QStringLiteral("stage SetLabelsRunState(1)"),
                            last.find("action " + c.steps.front().section(u' ', 1))),
                  0)
            << "no window was waited for: " << log();
        const QImage a(before), b(after);
        ASSERT_FALSE(a.isNull()) << log();
        ASSERT_FALSE(b.isNull()) << log();
        QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/window_return_%1.png").arg(name));
        b.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/window_return_%1.png").arg(name));
        QRect where;
        EXPECT_EQ(changedPixels(a, b, &where), 0)
            << "changed within " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
    }
}

// The search opened from the paused lecture's panel leaves the panel in sight, disabled,
// as the glossary does (and every other reference window): the panel's strip, the clock
// aside, is the same under both.
TEST_F(WindowReturnRun, TheSearchLeavesThePanelInSightAsTheGlossaryDoes)
{
    QImage during[2];
    const char *buttons[] = {"FR_Menu.Comm(3)", "FR_Menu.Comm(9)"};
    for (int i = 0; i < 2; ++i) {
        const QString shot = env.root() + QStringLiteral("/during_%1.png").arg(i);
        run({QStringLiteral("7000 click ") + QLatin1String(buttons[i]), QStringLiteral("9000 screenshot ") + shot,
             QStringLiteral("10000 key 27")},
            env.root() + QStringLiteral("/before.png"), env.root() + QStringLiteral("/after.png"));
        during[i] = QImage(shot);
        ASSERT_FALSE(during[i].isNull()) << log();
    }
    during[1].save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/window_return_search_panel.png"));
    // The strip: the screen's lowest rows, left of the clock.
    const QRect strip(0, kHeight - 24, kWidth * 3 / 4, 24);
    int lit = 0, differ = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            lit += qGray(during[0].pixel(x, y)) > 40;
            differ += during[0].pixel(x, y) != during[1].pixel(x, y);
        }
    ASSERT_GT(lit, strip.width() * strip.height() / 4) << "no panel under the glossary";
    EXPECT_EQ(differ, 0) << "the search's panel strip differs from the glossary's";
}

// "Конспект" in the pause opens the album and the pupil's work in the editor; its
// "Выход" comes back to the paused lecture with its pictures and captions, not to the
// background alone.
TEST_F(WindowReturnRun, ThePausedLectureComesBackWholeFromTheWorksEditor)
{
    const QString before = env.root() + QStringLiteral("/before_editor.png");
    const QString after = env.root() + QStringLiteral("/after_editor.png");
    run({QStringLiteral("7000 click FR_Menu.Comm(8)"), QStringLiteral("10000 menu FR_Script.Exit")}, before, after,
        QStringLiteral("\\P1\\Menu"), {QStringLiteral("1000 click FR_Photo.T(1)")});
    EXPECT_TRUE(last.starting(QStringLiteral("action-error")).isEmpty()) << log();
    const qsizetype opened =
        last.find(QStringLiteral("works ShowScript()"), last.find(QStringLiteral("action click FR_Menu.Comm(8)")));
    const qsizetype back = last.find(QStringLiteral("level 2 closed :Album \\ini\\p1.TXT,\"0\""),
                                     last.find(QStringLiteral("action menu FR_Script.Exit")));
    EXPECT_GT(opened, 0) << "the editor never opened: " << log();
    EXPECT_GT(back, opened) << log();
    const QImage a(before), b(after);
    ASSERT_FALSE(a.isNull()) << log();
    ASSERT_FALSE(b.isNull()) << log();
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/window_return_editor.png"));
    b.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/window_return_editor.png"));
    QRect where;
    EXPECT_EQ(changedPixels(a, b, &where), 0)
        << "changed within " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
}

} // namespace
