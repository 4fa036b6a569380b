// The demo's paragraphs as a pupil sees them start, on the virtual clock through kronrun on
// the real stage at 1280 x 1024: each is called from its section's menu (whose picture is
// on screen), shows its own background within its first second, and its pictures come one
// after the other at their own times, not together after a long transition.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QImage>
#include <QProcess>

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kScale = 2;
constexpr int kStep = 250; // ms between screenshots

class DemoTimingRun : public testenv::Test {
protected:
    // Calls `paragraph` from a script that first shows the section menu's picture, and
    // shoots the screen every kStep ms up to `until`.
    void run(const QString &paragraph, int until)
    {
        // A copy of the demo course with the starting script beside its own.
        const QString course = env.folder(QStringLiteral("course"));
        if (!QFile::exists(course + QStringLiteral("/main.scr"))) {
            QProcess copy;
            copy.start(QStringLiteral("cp"),
                       {QStringLiteral("-r"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/."), course});
            ASSERT_TRUE(copy.waitForFinished(30000));
        }
        env.writeText(QStringLiteral("course/Start.scr"),
                      QStringLiteral("Phon \\zast\\menu.pic\r\nCall ") + paragraph + QStringLiteral("\r\n"));
        shots = env.folder(QStringLiteral("shots"));
        QDir(shots).removeRecursively();
        QDir().mkpath(shots);
        QStringList args = {QStringLiteral("--content"),
                            course,
                            QStringLiteral("--work"),
                            env.folder(QStringLiteral("work")),
                            QStringLiteral("--script"),
                            QStringLiteral("\\Start"),
                            QStringLiteral("--real-stage"),
                            QStringLiteral("--media"),
                            QStringLiteral("P1/P1.wav=8000"),
                            QStringLiteral("--media"),
                            QStringLiteral("P4/P4.wav=20000"),
                            QStringLiteral("--media"),
                            QStringLiteral("P2/P2.avi=4000x320x240"),
                            QStringLiteral("--do"),
                            QStringLiteral("screen"),
                            QStringLiteral("--limit"),
                            QStringLiteral("%1").arg(until + 1000)};
        for (int t = 0; t <= until; t += kStep)
            args << QStringLiteral("--do") << QStringLiteral("at %1 shot %2/s%1.png").arg(t).arg(shots);
        last = runner::runScript(args, 300000, runner::offscreenScreen(env.root(), kWidth, kHeight));
    }
    QImage shot(int t) const { return QImage(QStringLiteral("%1/s%2.png").arg(shots).arg(t)); }
    std::string log() const { return last.lines.join(u'\n').toStdString(); }

    QString shots;
    runner::RunResult last;
};

// The mean colour of the strip along the frame's top (the background's title band, which
// no picture of the demo covers).
QColor topStrip(const QImage &img)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < 8 * kScale; ++y)
        for (int x = 0; x < 640 * kScale; x += 4) {
            const QColor c = img.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// The same strip of a course picture drawn over the frame.
QColor topStripOf(const QString &picture)
{
    QImage img(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/") + picture);
    return img.isNull() ? QColor() : topStrip(img.scaled(640 * kScale, 480 * kScale));
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string name(QColor c) { return c.name().toStdString(); }

TEST_F(DemoTimingRun, EveryParagraphShowsItsOwnBackgroundWithinItsFirstSecond)
{
    const QColor menu = topStripOf(QStringLiteral("zast/menu.pic"));
    struct Case {
        const char *paragraph, *background;
    };
    for (const Case &c :
         {Case{"\\P1\\P1", "P1/phon.pic"}, Case{"\\P2\\P2", "P2/phon.pic"}, Case{"\\P4\\P4", "P1/phon.pic"}}) {
        SCOPED_TRACE(c.paragraph);
        run(QString::fromLatin1(c.paragraph), 1000);
        ASSERT_GE(last.find(QStringLiteral("level 1 opened ") + QString::fromLatin1(c.paragraph)), 0) << log();
        const QColor own = topStripOf(QString::fromLatin1(c.background));
        ASSERT_TRUE(own.isValid() && menu.isValid());
        ASSERT_FALSE(near(own, menu)) << "the test cannot tell the two pictures apart";
        const QImage first = shot(1000);
        ASSERT_FALSE(first.isNull()) << log();
        EXPECT_TRUE(near(topStrip(first), own))
            << "at 1 s: " << name(topStrip(first)) << ", its background " << name(own) << ", the menu " << name(menu);
    }
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/demo_p4_first_second.png"));
    shot(1000).save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/demo_p4_first_second.png"));
}

// The first changed moment of each picture's place in § 1: the first within two seconds,
// each next one at least half a second after the one before, the third well after the
// second (its mark lies 2.5 s and a pause of 2 s later).
TEST_F(DemoTimingRun, TheFirstParagraphsPicturesComeEachAtItsOwnTime)
{
    const int until = 7000;
    run(QStringLiteral("\\P1\\P1"), until);
    ASSERT_GE(last.find(QStringLiteral("level 1 opened \\P1\\P1")), 0) << log();
    // The pictures' places at scale 2 (design x, y of each Pic line, inside its frame).
    const QRect places[] = {QRect(80, 120, 400, 300), QRect(700, 140, 400, 300), QRect(460, 600, 300, 220)};
    int cameAt[3] = {-1, -1, -1};
    QImage before = shot(1000); // the background has come by then
    ASSERT_FALSE(before.isNull()) << log();
    for (int t = 1000 + kStep; t <= until; t += kStep) {
        const QImage now = shot(t);
        ASSERT_FALSE(now.isNull()) << t;
        for (int i = 0; i < 3; ++i) {
            if (cameAt[i] >= 0)
                continue;
            const QRect &r = places[i];
            for (int y = r.top(); y <= r.bottom() && cameAt[i] < 0; y += 8)
                for (int x = r.left(); x <= r.right() && cameAt[i] < 0; x += 8)
                    if (now.pixel(x, y) != before.pixel(x, y))
                        cameAt[i] = t;
        }
        before = now;
    }
    EXPECT_GT(cameAt[0], 0) << log();
    EXPECT_LE(cameAt[0], 2000);
    EXPECT_GE(cameAt[1] - cameAt[0], 500) << cameAt[0] << " " << cameAt[1];
    EXPECT_GE(cameAt[2] - cameAt[1], 1500) << cameAt[1] << " " << cameAt[2];
}

} // namespace
