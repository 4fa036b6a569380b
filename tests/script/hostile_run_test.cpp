// Scripts as outside editors and hostile content write them, run end to end through the
// headless runner: they run as written, or fail with a message, never hang or crash.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class HostileRunTest : public testenv::Test {
protected:
    // Runs the bytes as the course's \Main script.
    runner::RunResult runMain(const QByteArray &script, const QStringList &more = {}, int timeoutMs = 60000)
    {
        env.writeFile(QStringLiteral("course/main.scr"), script);
        QDir().mkpath(env.folder(QStringLiteral("work/USERS")));
        return runner::runScript(QStringList{QStringLiteral("--content"), env.folder(QStringLiteral("course")),
                                             QStringLiteral("--work"), env.folder(QStringLiteral("work")),
                                             QStringLiteral("--limit"), QStringLiteral("600000")}
                                     + more,
                                 timeoutMs);
    }
};

TEST_F(HostileRunTest, AScriptWithLinuxLineEndsRunsLineByLine)
{
    // As any Linux editor saves it: LF alone. The CR LF line in the middle stays one end.
    const runner::RunResult r = runMain("Pic1 \\P1\\1.pic\nPic2 \\P1\\2.pic\r\nPic3 \\P1\\3.pic\n");
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList shown = r.starting(QStringLiteral("stage ShowPicture("));
    ASSERT_EQ(shown.size(), 3) << r.lines.join(u'\n').toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("stage ShowPicture(1,\\P1\\1.pic,,,,0,0,,)"));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("stage ShowPicture(3,\\P1\\3.pic,"))) << shown[2].toStdString();
}

TEST_F(HostileRunTest, AScriptThatLoopsOnItselfStillHandlesF4)
{
    // The loop never waits, so no virtual time passes: the key arrives only because the
    // line loop pumps events by itself.
    const runner::RunResult r =
        runMain("L:\r\nGoto L\r\n",
                {QStringLiteral("--extra"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--do"),
                 QStringLiteral("screen"), QStringLiteral("--do"), QStringLiteral("at 0 key 115 FR_Photo")},
                30000);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_GE(r.find(QStringLiteral("action key 115 FR_Photo")), 0) << r.lines.join(u'\n').toStdString();
    EXPECT_GE(r.find(QStringLiteral("journal EndUserSession()")), 0) << r.lines.join(u'\n').toStdString();
}

TEST_F(HostileRunTest, HugeNumbersInTimesAndSizesRunToTheEnd)
{
    // 300-digit times become the largest time there is; a huge border is held to the
    // frame. Nothing hangs, the lecture reaches its last line.
    const QByteArray huge(300, '9');
    const runner::RunResult r = runMain("Wav \\P1\\n.wav\r\nWait " + huge + "\r\nTime " + huge
                                            + "\r\nBorderWidth 99999\r\n"
                                              "BorderWidth -"
                                            + huge + "\r\nPic1 \\P1\\end.pic\r\n",
                                        {QStringLiteral("--media"), QStringLiteral("P1/n.wav=3000")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_GE(r.find(QStringLiteral("stage ShowPicture(1,\\P1\\end.pic,,,,0,0,,)")), 0)
        << r.lines.join(u'\n').toStdString();
}

TEST_F(HostileRunTest, ACallAfterAnyNumberOfLinesRunsOnceAndTheScriptGoesOn)
{
    // The return to the caller replays its lines up to the Call: a count that stopped (or
    // wrapped) at 32767 returned before the Call, which then ran again for ever.
    for (const int lines : {32766, 32767, 32768, 100000}) {
        SCOPED_TRACE(lines);
        QByteArray script;
        for (int i = 0; i < lines; ++i)
            script += "' a comment line\r\n";
        script += "Call \\x\r\nPic1 \\P1\\after.pic\r\n";
        env.writeFile(QStringLiteral("course/x.scr"), "Pic2 \\P1\\called.pic\r\n");
        const runner::RunResult r = runMain(script, {}, 120000);
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_EQ(r.starting(QStringLiteral("stage ShowPicture(2,\\P1\\called.pic")).size(), 1);
        EXPECT_EQ(r.starting(QStringLiteral("stage ShowPicture(1,\\P1\\after.pic")).size(), 1);
    }
}

} // namespace
