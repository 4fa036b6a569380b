// The demo course's main menu end to end, through the headless runner.
#include "tests/tools/runner/runner_client.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Runs the demo course once through the headless runner, with both clicks set in advance by time,
// then checks the exit code and the order of the printed lines. Each search starts from the hit
// before it, so the second search for the menu item can only find the menu drawn again after the
// script call.
TEST(ChoiceRun, TheDemoMenuRunsTheChosenParagraphBuildsItselfAgainAndQuits)
{
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
         QStringLiteral("\\Main"), QStringLiteral("--do"), QStringLiteral("at 2000 click FR_Photo.T(1)"),
         QStringLiteral("--do"), QStringLiteral("at 120000 click FR_Photo.T(2)"), QStringLiteral("--limit"),
         QStringLiteral("600000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    const QString item = QStringLiteral("stage ShowTextPanel(§ 1. Первый параграф,40,120,560,0)");
    const qsizetype first = r.find(item);
    const qsizetype click = r.find(QStringLiteral("action click FR_Photo.T(1)"), first);
    const qsizetype call = r.find(QStringLiteral("engine CallScript(\\P1\\P1)"), click);
    const qsizetype again = r.find(item, call);
    const qsizetype quit = r.find(QStringLiteral("action click FR_Photo.T(2)"), again);
    // A line that is not found gives a negative index, so a missing step fails the comparison with
    // the step before it.
    ASSERT_GE(first, 0) << all;
    EXPECT_GT(click, first) << all;
    EXPECT_GT(call, click) << all;
    EXPECT_GT(again, call) << all;
    EXPECT_GT(quit, again) << all;
    // The user session must be closed after the second click, as part of quitting.
    EXPECT_GT(r.find(QStringLiteral("journal EndUserSession()"), quit), quit) << all;
}

} // namespace
