#include "platform/runtime/instance.h"
#include "platform/files/paths.h"
#include "tests/tools/testenv.h"

#include <QDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using InstanceTest = testenv::Test;

// A child process that registers the window (or claims it) and then only waits: it runs
// no event loop. Its pid once it holds the window (-1 when it could not start); `claimed`
// tells whether a claim succeeded.
pid_t holder(const QString &title, bool claim, bool *claimed = nullptr)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        bool held = true;
        if (claim)
            held = plat::claimWindow(plat::kFormWindowClass, title);
        else
            plat::registerWindow(plat::kFormWindowClass, title);
        (void)!write(ready[1], held ? "1" : "0", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    if (child > 0 && read(ready[0], &c, 1) != 1)
        c = 0;
    if (claimed)
        *claimed = c == '1';
    close(ready[0]);
    close(ready[1]);
    return child;
}

void end(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(InstanceTest, WindowsOfThisProcessAreCounted)
{
    const QString title = QStringLiteral("Кронавия. Тест");
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    plat::registerWindow(plat::kFormWindowClass, title);
    plat::registerWindow(plat::kFormWindowClass, title);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    EXPECT_FALSE(plat::findWindow(QStringLiteral("OtherClass"), title));
    plat::unregisterWindow(plat::kFormWindowClass, title);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    plat::unregisterWindow(plat::kFormWindowClass, title);
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, QString()));
}

TEST_F(InstanceTest, AnotherLiveProcessIsFoundAndADeadOneIsNot)
{
    const QString title = QStringLiteral("Кронавия. Другой процесс");
    const pid_t child = holder(title, false);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    end(child);
    // The lock the dead process left behind does not count.
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    plat::registerWindow(plat::kFormWindowClass, title);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    plat::unregisterWindow(plat::kFormWindowClass, title);
}

TEST_F(InstanceTest, AHolderThatRunsNoEventLoopIsFoundByAThousandLooksInARow)
{
    // The start program's wait looks ten times a second for as long as the course runs,
    // and the course may be busy between its event loops: no look may use anything up.
    const QString title = QStringLiteral("Кронавия. Тысяча взглядов");
    bool claimed = false;
    const pid_t child = holder(title, true, &claimed);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(claimed);
    int found = 0;
    for (int look = 0; look < 1000; ++look)
        found += plat::findWindow(plat::kFormWindowClass, title) ? 1 : 0;
    EXPECT_EQ(found, 1000);
    EXPECT_FALSE(plat::claimWindow(plat::kFormWindowClass, title)) << "a second instance is still refused";
    end(child);
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
}

TEST_F(InstanceTest, AGivenBackWindowLeavesNoFileAndALateClaimantTakesTheNameAfresh)
{
    const QString title = QStringLiteral("Кронавия. Возврат");
    ASSERT_TRUE(plat::claimWindow(plat::kFormWindowClass, title));
    EXPECT_FALSE(QDir(plat::tempFolder()).entryList({"kronav-*"}, QDir::Files | QDir::Hidden).isEmpty());
    plat::releaseAllWindows();
    EXPECT_TRUE(QDir(plat::tempFolder()).entryList({"kronav-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    EXPECT_TRUE(plat::claimWindow(plat::kFormWindowClass, title));
    plat::unregisterWindow(plat::kFormWindowClass, title);
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
}

TEST_F(InstanceTest, OfTwoClaimsAtTheSameInstantExactlyOneSucceeds)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QString title = QStringLiteral("Кронавия. Одновременно %1").arg(round);
        int go[2], results[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(results), 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                char c;
                (void)!read(go[0], &c, 1); // both start together
                const char result = plat::claimWindow(plat::kFormWindowClass, title) ? '1' : '0';
                (void)!write(results[1], &result, 1);
                pause(); // the winner holds its claim while the other looks
                _exit(0);
            }
        }
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        char got[2];
        ASSERT_EQ(read(results[0], &got[0], 1), 1);
        ASSERT_EQ(read(results[0], &got[1], 1), 1);
        EXPECT_EQ((got[0] == '1') + (got[1] == '1'), 1);
        // Neither this process nor a later one can claim what a live one holds.
        EXPECT_FALSE(plat::claimWindow(plat::kFormWindowClass, title));
        EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (int fd : {go[0], go[1], results[0], results[1]})
            close(fd);
        // The holder died: the next claim succeeds.
        EXPECT_TRUE(plat::claimWindow(plat::kFormWindowClass, title));
        plat::unregisterWindow(plat::kFormWindowClass, title);
    }
}

} // namespace
