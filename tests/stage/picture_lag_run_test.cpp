// How late a picture comes on screen, measured on the virtual clock: a paragraph of the
// demo's pictures whose background has a slow transition after the narration started,
// through kronrun on the real stage at 1280 x 1024, a screenshot every 100 ms.
// A picture's first changed pixel comes within a frame of the moment its command runs;
// what makes pictures come seconds after their narration marks are the waits before the
// command (the background's transition, the picture before it), which the runner prints.
#include "tests/tools/runner/runner_client.h"

#include "platform/text/text.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int kStep = 100; // ms between screenshots

// Pixels that differ between two screenshots within the columns [from, to).
int changedIn(const QImage &a, const QImage &b, int from, int to)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = from; x < to; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

TEST(PictureLagRun, APictureShowsWithinAFrameOfItsCommandAndIsLateOnlyByTheWaitsBeforeIt)
{
    QTemporaryDir work;
    const int from = 2000, to = 5000;
    // The narration first, then a background whose transition takes seconds.
    QFile script(work.filePath(QStringLiteral("Lag.scr")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(plat::toCp1251(QStringLiteral("Wav \\P1\\P1.wav\r\nPhon \\P1\\phon.pic,,,,44,6\r\n"
                                               "Pic1 \\P1\\1.pic,Основание города,30,50,22,8\r\nWait 8\r\n")));
    script.close();
    QStringList args = {QStringLiteral("--content"),      QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                        QStringLiteral("--work"),         work.path(),
                        QStringLiteral("--extra"),        work.path(),
                        QStringLiteral("--script"),       QStringLiteral("\\Lag"),
                        QStringLiteral("--real-stage"),   QStringLiteral("--media"),
                        QStringLiteral("P1/P1.wav=8000"), QStringLiteral("--do"),
                        QStringLiteral("screen"),         QStringLiteral("--limit"),
                        QStringLiteral("30000")};
    for (int t = from; t <= to; t += kStep)
        args << QStringLiteral("--do") << QStringLiteral("at %1 shot %2/s%1.png").arg(t).arg(work.path());
    const runner::RunResult r = runner::runScript(args, 180000, runner::offscreenScreen(work.path(), 1280, 1024));
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all;

    // The narration starts at virtual time 0 (nothing before it waits), so a "wait"
    // line's seconds are the virtual time at which the script went on.
    const qsizetype command = r.find(QStringLiteral("command Pic1 \\P1\\1.pic,Основание города,30,50,22,8"));
    ASSERT_GT(command, 0) << all;
    double ranAt = 0;
    static const QRegularExpression wait(QStringLiteral("^wait ([0-9.]+)$"));
    for (qsizetype i = 0; i < command; ++i)
        if (const auto m = wait.match(r.lines.at(i)); m.hasMatch())
            ranAt = m.captured(1).toDouble() * 1000;
    // The background's transition held the script for seconds before the first picture.
    EXPECT_GT(ranAt, 1000) << all;
    ASSERT_GE(ranAt, from + kStep) << all;
    ASSERT_LE(ranAt, to - 3 * kStep) << all;

    // Pic1 stands at 30..310 design pixels (60..620 at scale 2); after the background's
    // transition has run, the first change there is the picture's.
    int firstChange = -1;
    QImage before(work.filePath(QStringLiteral("s%1.png").arg(from)));
    ASSERT_FALSE(before.isNull()) << all;
    for (int t = from + kStep; t <= to && firstChange < 0; t += kStep) {
        const QImage now(work.filePath(QStringLiteral("s%1.png").arg(t)));
        ASSERT_FALSE(now.isNull()) << t;
        if (t > ranAt && changedIn(before, now, 60, 620) > 0)
            firstChange = t;
        before = now;
    }
    ASSERT_GT(firstChange, 0) << "Pic1 never showed";
    EXPECT_LE(firstChange - ranAt, 2 * kStep) << "first pixel at " << firstChange << " ms, command at " << ranAt;
}

} // namespace

namespace {

// Seeking forward on the control panel's time slider inside a copy of the demo's \P4\P4
// (marks "Wait 7" and "Wait 15"), paused at 3 s: a target of 14 s lies between the marks, so the lecture
// resumes at the 7 s mark with the narration from 7 s; the first page is replayed at once
// (the screen as it stood at the mark) and the evening page after the mark comes within
// half a second of going on, not after seconds of the first page again. The seek itself
// runs after the click that goes on, so the narration is asked for after it.
TEST(PictureLagRun, SeekingToFourteenSecondsResumesAtTheSevenSecondMarkAndRebuildsTheScreenAtOnce)
{
    QTemporaryDir work;
    const int cont = 5000, last = cont + 12000;
    // The demo's new-page paragraph with its first background still changing at 3 s (a
    // transition of seconds after the narration started), so that the replayed first
    // page shows on the screen.
    QFile script(work.filePath(QStringLiteral("Seek.scr")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(plat::toCp1251(QStringLiteral(
        "Text\r\nWav \\P4\\P4.wav\r\nPhon \\P1\\phon.pic,,,,44,6\r\nPic1 \\P1\\1.pic,Основание города,30,50,22,8\r\n"
        "Wait 7\r\nPhon \\P4\\phon.pic,,,,5,-10\r\nShadowDropX 8\r\nShadowDropY 8\r\n"
        "Pic1 \\P1\\2.pic,Картина с тенью,40,40,22,8\r\nShadowDropX 0\r\nShadowDropY 0\r\nShape 1\r\n"
        "Pic2 \\P1\\3.pic,Картина в овале,380,220,12,6\r\nWait 15\r\nPic1 ,,,,5,10\r\nWait 17\r\n")));
    script.close();
    QStringList args = {QStringLiteral("--content"),
                        QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                        QStringLiteral("--work"),
                        work.path(),
                        QStringLiteral("--extra"),
                        work.path(),
                        QStringLiteral("--script"),
                        QStringLiteral("\\Seek"),
                        QStringLiteral("--real-stage"),
                        QStringLiteral("--media"),
                        QStringLiteral("P4/P4.wav=20000"),
                        QStringLiteral("--do"),
                        QStringLiteral("screen"),
                        QStringLiteral("--limit"),
                        QStringLiteral("40000")};
    for (const QString &a :
         {QStringLiteral("3000 click FR_Photo"), QStringLiteral("4000 click FR_Menu.Comm(11)"),
          QStringLiteral("4100 value FR_Menu.Cursor1 14"), QStringLiteral("4200 click FR_Menu.Comm(11)"),
          QStringLiteral("%1 click FR_Menu.Comm(1)").arg(cont),
          QStringLiteral("%1 probe NarrationStart").arg(cont + 500)})
        args << QStringLiteral("--do") << QStringLiteral("at ") + a;
    for (int t = cont; t <= last; t += kStep)
        args << QStringLiteral("--do") << QStringLiteral("at %1 shot %2/k%1.png").arg(t).arg(work.path());
    const runner::RunResult r = runner::runScript(args, 180000, runner::offscreenScreen(work.path(), 1280, 1024));
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all;
    const qsizetype goOn = r.find(QStringLiteral("action click FR_Menu.Comm(1)"));
    ASSERT_GT(goOn, 0) << all;
    const qsizetype resumed = r.find(QStringLiteral("probe NarrationStart=7000"), goOn);
    EXPECT_GT(resumed, goOn) << all;
    // The first page replayed, the mark passed at once, the evening page: all before the
    // probe half a second after going on.
    const qsizetype first = r.find(QStringLiteral("command Pic1 \\P1\\1.pic,Основание города,30,50,22,8"), goOn);
    const qsizetype mark = r.find(QStringLiteral("wait 7"), first);
    const qsizetype evening = r.find(QStringLiteral("command Phon \\P4\\phon.pic,,,,5,-10"), mark);
    EXPECT_TRUE(first > goOn && mark > first && evening > mark && evening < resumed) << all;

    // The screen is rebuilt at once when the pupil goes on; the figure is printed.
    const QImage atContinue(work.filePath(QStringLiteral("k%1.png").arg(cont)));
    ASSERT_FALSE(atContinue.isNull()) << all;
    int firstChange = -1;
    for (int t = cont + kStep; t <= last && firstChange < 0; t += kStep) {
        const QImage now(work.filePath(QStringLiteral("k%1.png").arg(t)));
        ASSERT_FALSE(now.isNull()) << t;
        if (changedIn(atContinue, now, 0, now.width()) > now.width() * now.height() / 20)
            firstChange = t;
    }
    std::printf("seek to 14 s: narration resumes at 7 s; the screen first changes %d ms after the pupil goes on\n",
                firstChange < 0 ? -1 : firstChange - cont);
    ASSERT_GT(firstChange, 0) << "the screen never changed after the seek";
    EXPECT_LE(firstChange - cont, 2 * kStep);
}

} // namespace
