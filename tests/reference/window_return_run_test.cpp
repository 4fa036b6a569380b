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
    // shot comes at 13 s.
    void run(const QStringList &steps, const QString &before, const QString &after)
    {
        const QStringList actions = QStringList{"5000 click FR_Photo", "6000 screenshot " + before} + steps +
                                    QStringList{"13000 screenshot " + after, "14000 key 115"};
        const QStringList options = {QStringLiteral("--script"), QStringLiteral("\\P1\\P1"), QStringLiteral("--real"),
                                     QStringLiteral("stage,reference,exercises"), QStringLiteral("--media"),
                                     QStringLiteral("P1/P1.wav=8000"), QStringLiteral("--limit"),
                                     QStringLiteral("60000")};
        const QString course = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        last = runner::runScript(runner::courseRun(course, env.folder(QStringLiteral("work")), options, actions), 120000,
                                 runner::offscreenScreen(env.root(), kWidth, kHeight));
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
        {"nested chronology", {"7000 click FR_Menu.Comm(7)", "8000 click FR_Hron.FXPod(0)", "10000 key 27",
                               "11000 key 27"}},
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
        EXPECT_GE(last.find(QStringLiteral("stage SetLabelsRunState(1)"), last.find("action " + c.steps.front().section(u' ', 1))), 0)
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

} // namespace
