#include "platform/runtime/instance.h"
#include "platform/files/paths.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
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
            held = plat::claimWindow(plat::kFormWindowClass, title) == plat::WindowClaim::Claimed;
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

// The account's own lock folder in the test's temporary folder.
QString ownLockFolder(uid_t uid = geteuid()) { return plat::tempFolder() + QStringLiteral("/kronav-%1").arg(uid); }

// The name of the lock file of a course title.
QString lockName(const QString &title)
{
    const QByteArray digest =
        QCryptographicHash::hash((plat::kFormWindowClass + u'\n' + title).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kronav-") + QString::fromLatin1(digest.toHex().left(20)) + QStringLiteral(".lock");
}

// Runs `step` in a child that became "nobody" (the test runs as root, as in CI); its pid,
// the child's result read from the pipe once it reported. The child keeps running (and
// holding what it claimed) until it is ended.
pid_t asNobody(const std::function<bool()> &step, bool *result)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        (void)!write(ready[1], step() ? "1" : "0", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    if (child > 0 && read(ready[0], &c, 1) != 1)
        c = 0;
    *result = c == '1';
    close(ready[0]);
    close(ready[1]);
    return child;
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
    EXPECT_EQ(plat::claimWindow(plat::kFormWindowClass, title), plat::WindowClaim::HeldElsewhere)
        << "a second instance is still refused";
    end(child);
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
}

TEST_F(InstanceTest, AGivenBackWindowLeavesNoFileAndALateClaimantTakesTheNameAfresh)
{
    const QString title = QStringLiteral("Кронавия. Возврат");
    ASSERT_EQ(plat::claimWindow(plat::kFormWindowClass, title), plat::WindowClaim::Claimed);
    EXPECT_FALSE(QDir(ownLockFolder()).entryList({"kronav-*"}, QDir::Files | QDir::Hidden).isEmpty());
    plat::releaseAllWindows();
    // The lock file goes, and with the last one the account's lock folder.
    EXPECT_TRUE(
        QDir(plat::tempFolder()).entryList({"kronav-*"}, QDir::AllEntries | QDir::System | QDir::Hidden).isEmpty());
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    EXPECT_EQ(plat::claimWindow(plat::kFormWindowClass, title), plat::WindowClaim::Claimed);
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
                const char result =
                    plat::claimWindow(plat::kFormWindowClass, title) == plat::WindowClaim::Claimed ? '1' : '0';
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
        EXPECT_EQ(plat::claimWindow(plat::kFormWindowClass, title), plat::WindowClaim::HeldElsewhere);
        EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (int fd : {go[0], go[1], results[0], results[1]})
            close(fd);
        // The holder died: the next claim succeeds.
        EXPECT_EQ(plat::claimWindow(plat::kFormWindowClass, title), plat::WindowClaim::Claimed);
        plat::unregisterWindow(plat::kFormWindowClass, title);
    }
}

// Anything put at a lock's name, in the temporary folder all accounts share or in the
// account's own lock folder: a pipe (an open of it used to wait for a writer for ever), a
// link or a folder (they used to count as a running course). None of them hangs a look,
// counts as a running course or keeps the course from starting; a started course is
// still found and a second one refused.
TEST_F(InstanceTest, APipeALinkOrAFolderAtALockNameNeitherHangsNorCountsAsARunningCourse)
{
    const QString title = QStringLiteral("Кронавия. Подброшенное");
    const QString shared = plat::tempFolder() + u'/' + lockName(title);
    const QString own = ownLockFolder() + u'/' + lockName(title);
    struct Planting {
        const char *what;
        std::function<bool(const QByteArray &)> plant;
    };
    const Planting plantings[] = {
        {"a pipe", [](const QByteArray &p) { return mkfifo(p.constData(), 0666) == 0; }},
        {"a link", [](const QByteArray &p) { return symlink("/etc/hostname", p.constData()) == 0; }},
        {"a folder", [](const QByteArray &p) { return mkdir(p.constData(), 0777) == 0; }},
        {"a folder with a file",
         [](const QByteArray &p) {
             return mkdir(p.constData(), 0777) == 0 && QFile(QFile::decodeName(p) + "/x").open(QIODevice::WriteOnly);
         }},
    };
    for (const QString &place : {shared, own}) {
        for (const Planting &p : plantings) {
            SCOPED_TRACE(std::string(p.what) + " at " + place.toStdString());
            QDir(plat::tempFolder()).removeRecursively();
            QDir().mkpath(QFileInfo(place).path());
            ASSERT_TRUE(p.plant(QFile::encodeName(place)));
            alarm(60); // a look that hangs ends the test program
            EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
            bool claimed = false;
            const pid_t first = holder(title, true, &claimed);
            EXPECT_TRUE(claimed);
            EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
            bool second = true;
            const pid_t other = holder(title, true, &second);
            EXPECT_FALSE(second) << "a second start is still refused";
            end(other);
            end(first);
            EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
            alarm(0);
        }
    }
}

// Two accounts on one computer (as root, the test's second account is "nobody"): a course
// of one account that was killed, or that runs, or a folder that account made at the other
// one's lock folder's name, never blocks the other; each account still refuses its own
// second start.
TEST_F(InstanceTest, AnotherAccountsCrashedOrRunningCourseOrPlantedFolderNeverBlocksThisOne)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account";
    const QString title = QStringLiteral("Кронавия. Два пользователя");
    // The temporary folder all accounts share.
    ::chmod(QFile::encodeName(env.root()).constData(), 0755);
    ::chmod(QFile::encodeName(plat::tempFolder()).constData(), 01777);
    const auto claim = [&] { return plat::claimWindow(plat::kFormWindowClass, title) == plat::WindowClaim::Claimed; };

    // This account's course ended by kill -9: the other account starts.
    bool claimed = false;
    pid_t mine = holder(title, true, &claimed);
    ASSERT_TRUE(claimed);
    end(mine);
    pid_t theirs = asNobody(claim, &claimed);
    EXPECT_TRUE(claimed) << "the other account starts after this one's crash";
    // While the other account's course runs, this account neither sees it nor is blocked,
    // and the other account's second start is refused.
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    mine = holder(title, true, &claimed);
    EXPECT_TRUE(claimed) << "this account starts beside the other one's course";
    bool again = true;
    const pid_t theirSecond = asNobody(claim, &again);
    EXPECT_FALSE(again) << "the other account's second start is refused";
    end(theirSecond);
    bool mineAgain = true;
    const pid_t mySecond = holder(title, true, &mineAgain);
    EXPECT_FALSE(mineAgain) << "this account's second start is refused";
    end(mySecond);
    end(mine);
    end(theirs);

    // The other account made a folder at the name of this account's lock folder, and a
    // lock file of its own at the old shared name: this account starts all the same, and
    // is refused a second time while it runs.
    QDir(ownLockFolder()).removeRecursively();
    theirs = asNobody(
        [&] {
            return ::mkdir(QFile::encodeName(ownLockFolder(0)).constData(), 0777) == 0
                   && QFile(plat::tempFolder() + u'/' + lockName(title)).open(QIODevice::WriteOnly);
        },
        &claimed);
    ASSERT_TRUE(claimed);
    end(theirs);
    EXPECT_FALSE(plat::findWindow(plat::kFormWindowClass, title));
    mine = holder(title, true, &claimed);
    EXPECT_TRUE(claimed);
    EXPECT_TRUE(plat::findWindow(plat::kFormWindowClass, title));
    mineAgain = true;
    const pid_t refused = holder(title, true, &mineAgain);
    EXPECT_FALSE(mineAgain);
    end(refused);
    end(mine);
}

// Where the account's lock folder cannot be made in the first place (XDG_RUNTIME_DIR on a
// full file system, an own runtime folder of mode 0500, an unwritable temporary folder),
// the course locks in the next one: a look (the start program's, the remover's, a second
// start's) must search there too. It used to stop at the first place and found a running
// course 0 times of 1,000. Where no place can be made at all, the claim says so instead of
// running unguarded.
TEST_F(InstanceTest, ALookFindsTheCourseWhereverTheFirstLockPlaceCannotBeMade)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount file systems and to act as a second account";
    const QString title = QStringLiteral("Кронавия. Место замка");
    const QString run = env.folder(QStringLiteral("run")), tmp = env.folder(QStringLiteral("tmp"));
    const QString windows = plat::windowsFolder();
    QDir().mkpath(windows);
    struct Case {
        const char *what;
        bool runtimeDir;              // XDG_RUNTIME_DIR names `run`
        std::function<bool()> mounts; // in the child's own mount namespace
        bool nobody;                  // the account is "nobody"
        plat::WindowClaim claim;      // what a claim gets
    };
    const auto none = [] { return true; };
    const Case cases[] = {
        {"a full runtime folder", true, [&] { return testenv::mountFullTmpfs(run); }, false,
         plat::WindowClaim::Claimed},
        {"an own runtime folder of mode 0500", true, none, true, plat::WindowClaim::Claimed},
        {"a read-only temporary folder", false, [&] { return testenv::mountReadOnlyTmpfs(tmp); }, false,
         plat::WindowClaim::Claimed},
        {"another account's temporary folder", false, none, true, plat::WindowClaim::Claimed},
        {"no place at all", true,
         [&] {
             // The settings folder holds a plain file at the lock folder's name.
             return testenv::mountFullTmpfs(run) && testenv::mountReadOnlyTmpfs(tmp)
                    && QFile(windows + QStringLiteral("/kronav-0")).open(QIODevice::WriteOnly);
         },
         false, plat::WindowClaim::NoLockPlace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &folder : {run, tmp, windows})
            QDir(folder).removeRecursively();
        QDir().mkpath(run);
        QDir().mkpath(tmp);
        QDir().mkpath(windows);
        ::chmod(QFile::encodeName(env.root()).constData(), 0711);
        if (c.nobody) {
            // The runtime folder is the account's own, but it may not write it. Without a
            // runtime folder the temporary folder is root's, as a TMPDIR left pointing at
            // another account's folder is.
            for (const QString &folder : {run, windows})
                (void)!::chown(QFile::encodeName(folder).constData(), 65534, 65534);
            if (c.runtimeDir)
                (void)!::chown(QFile::encodeName(tmp).constData(), 65534, 65534);
            ::chmod(QFile::encodeName(run).constData(), 0500);
            ::chmod(QFile::encodeName(tmp).constData(), 0755);
        }
        // The child's own mount namespace comes with a full disk of its own, which is not used.
        const testenv::FullDiskResult result = testenv::onFullDisk(
            env.folder(QStringLiteral("scratch")), [] {},
            [&]() -> QString {
                if (!c.mounts())
                    return QStringLiteral("the folders could not be mounted");
                if (c.nobody && (setgid(65534) != 0 || setuid(65534) != 0))
                    return QStringLiteral("could not become nobody");
                testenv::useLockPlaces(c.runtimeDir ? run : QString(), tmp);
                if (c.claim == plat::WindowClaim::NoLockPlace) {
                    if (plat::claimWindow(plat::kFormWindowClass, title) != plat::WindowClaim::NoLockPlace)
                        return QStringLiteral("a claim without any lock place was not refused as such");
                    if (plat::lockPlaces().size() != 3)
                        return QStringLiteral("places: ") + plat::lockPlaces().join(u' ');
                    return plat::findWindow(plat::kFormWindowClass, title) ? QStringLiteral("a look found a course")
                                                                           : QString();
                }
                bool claimed = false;
                const pid_t course = holder(title, true, &claimed);
                if (!claimed)
                    return QStringLiteral("the course could not claim its title");
                int found = 0;
                for (int look = 0; look < 1000; ++look)
                    found += plat::findWindow(plat::kFormWindowClass, title) ? 1 : 0;
                const plat::WindowClaim second = plat::claimWindow(plat::kFormWindowClass, title);
                end(course);
                if (found != 1000)
                    return QStringLiteral("the running course was found %1 times of 1000").arg(found);
                if (second != plat::WindowClaim::HeldElsewhere)
                    return QStringLiteral("a second start was not refused");
                if (plat::findWindow(plat::kFormWindowClass, title))
                    return QStringLiteral("a course that ended is still found");
                return QString();
            });
        ASSERT_TRUE(result.mounted) << "no mount namespace";
        EXPECT_EQ(result.failure.toStdString(), "");
        ::chmod(QFile::encodeName(run).constData(), 0700);
        ::chmod(QFile::encodeName(env.root()).constData(), 0700);
    }
}

} // namespace
