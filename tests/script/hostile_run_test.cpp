// Scripts as outside editors and hostile content write them, run end to end through the
// headless runner: they run as written, or fail with a message, never hang or crash.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <gtest/gtest.h>

namespace {

class HostileRunTest : public testenv::Test {
protected:
    // Runs the bytes as the course's \Main script.
    runner::RunResult runMain(const QByteArray &script, const QStringList &more = {})
    {
        env.writeFile(QStringLiteral("course/main.scr"), script);
        return runner::runScript(QStringList{QStringLiteral("--content"), env.folder(QStringLiteral("course")),
                                             QStringLiteral("--limit"), QStringLiteral("600000")}
                                 + more);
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

} // namespace
