#include "platform/runtime/instance.h"
#include "tests/tools/testenv.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using InstanceTest = testenv::Test;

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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::registerWindow(plat::kFormWindowClass, title);
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The lock the dead process left behind does not count.
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    plat::registerWindow(plat::kFormWindowClass, title);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    plat::unregisterWindow(plat::kFormWindowClass, title);
}

} // namespace
