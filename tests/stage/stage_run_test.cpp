// The demo paragraph on the real stage, through kronrun on offscreen screens of two sizes:
// the background and the first framed picture are on screen, and the screenshots are kept
// under build/screenshots/ for a person to look at.
#include "tests/tools/runner/runner_client.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels of the first picture's colours (deep teal to sea green) and of the background's
// parchment.
int countPixels(const QImage &img, bool teal)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (teal ? (c.green() > c.red() + 25 && c.blue() > c.red() + 20)
                     : (c.red() > 200 && c.green() > 180 && c.red() > c.blue() + 25))
                ++n;
        }
    }
    return n;
}

TEST(StageRun, TheDemoParagraphShowsItsBackgroundAndFirstPictureOnEveryScreen)
{
    // A larger scale loads and draws four times the area, so the pictures come later.
    struct Case {
        int w, h, scale, shotMs;
    };
    for (const Case c : {Case{1024, 768, 1, 4000}, Case{1920, 1080, 2, 5150}}) {
        QTemporaryDir dir;
        QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
        const QString shot = QStringLiteral(KRONAV_BINARY_DIR "/screenshots/stage_demo_%1x%2.png").arg(c.w).arg(c.h);
        QFile::remove(shot);
        const runner::RunResult r = runner::runScript(
            {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
             QStringLiteral("\\P1\\P1"), QStringLiteral("--real-stage"), QStringLiteral("--media"),
             QStringLiteral("P1\\P1.wav=5200"), QStringLiteral("--do"),
             QStringLiteral("at %1 shot ").arg(c.shotMs) + shot, QStringLiteral("--limit"), QStringLiteral("60000")},
            120000, runner::offscreenScreen(dir.path(), c.w, c.h));
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
        ASSERT_GE(r.find(QStringLiteral("action shot ") + shot), 0) << r.lines.join(u'\n').toStdString();
        const QImage img(shot);
        ASSERT_EQ(img.size(), QSize(c.w, c.h));
        // The whole first picture (280 x 210 design pixels) and most of the background.
        EXPECT_GT(countPixels(img, true), 280 * 210 * c.scale * c.scale * 8 / 10) << c.w;
        EXPECT_GT(countPixels(img, false), 640 * 480 * c.scale * c.scale / 3) << c.w;
    }
}

TEST(StageRun, TheNewPageParagraphFreezesTheOldPageThenShowsTheNewOne)
{
    QTemporaryDir dir;
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    const QString frozen = QStringLiteral(KRONAV_BINARY_DIR "/screenshots/stage_demo_frozen.png");
    const QString page = QStringLiteral(KRONAV_BINARY_DIR "/screenshots/stage_demo_new_page.png");
    QFile::remove(frozen);
    QFile::remove(page);
    const runner::RunResult r =
        runner::runScript({QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                           QStringLiteral("--script"), QStringLiteral("\\P4\\P4"), QStringLiteral("--real-stage"),
                           QStringLiteral("--media"), QStringLiteral("P4\\P4.wav=17200"), QStringLiteral("--do"),
                           QStringLiteral("at 8500 shot ") + frozen, QStringLiteral("--do"),
                           QStringLiteral("at 16500 shot ") + page, QStringLiteral("--limit"), QStringLiteral("60000")},
                          120000, runner::offscreenScreen(dir.path(), 1024, 768));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    // While the new background is laid under it, the old page stays: parchment and picture.
    const QImage before(frozen);
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(countPixels(before, true), 280 * 210 * 8 / 10);
    EXPECT_GT(countPixels(before, false), 640 * 480 / 3);
    // Then the evening page with only its oval picture: the framed one was cleared.
    const QImage after(page);
    ASSERT_FALSE(after.isNull());
    // The frame is centred on the screen; the cleared picture's middle shows the evening.
    const QPoint frame(192, 128);
    const QColor cleared = after.pixelColor(frame + QPoint(40 + 140, 40 + 105));
    EXPECT_GT(cleared.blue(), cleared.red() + 10) << cleared.name().toStdString();
    const QColor title = before.pixelColor(frame + QPoint(320, 300));
    EXPECT_GT(title.red(), title.blue() + 25) << title.name().toStdString(); // parchment before
    int oval = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QColor c = after.pixelColor(x, y);
            oval += c.red() > 200 && c.green() > 140 && c.blue() < 140;
        }
    }
    EXPECT_GT(oval, 200 * 150 / 2);
}

} // namespace
