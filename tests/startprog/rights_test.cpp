// The rights on the pupils' folder USERS: one ACL entry per local ordinary account on the
// folder (access and default) and on each file, that account's old entries replaced and
// the others kept; the accounts from the passwd database in login.defs' range.
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "shell/state.h"
#include "startprog/fr_start.h"
#include "startprog/rights.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"
#include "tests/startprog/startprog_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <acl/libacl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

namespace {

using namespace startprog;

// The entries of an ACL as acl_to_any_text writes them ("user:root:rwx"), the default ones
// with "default:" in front; empty when it cannot be read.
QStringList entries(const QString &path)
{
    QStringList lines;
    for (acl_type_t type : {ACL_TYPE_ACCESS, ACL_TYPE_DEFAULT}) {
        const bool folder = QFileInfo(path).isDir();
        // Only a folder can have a default ACL. Asking for one on a plain file fails, and the
        // branch below would then throw away the access entries already gathered.
        if (type == ACL_TYPE_DEFAULT && !folder)
            continue;
        acl_t acl = acl_get_file(QFile::encodeName(path).constData(), type);
        if (!acl)
            return {};
        char *text = acl_to_any_text(acl, type == ACL_TYPE_DEFAULT ? "default:" : nullptr, '\n', 0);
        for (const QString &line : QString::fromLocal8Bit(text).split(u'\n', Qt::SkipEmptyParts))
            lines << line;
        // libacl hands both the text and the ACL over to the caller, and each needs its own
        // acl_free. The lines are already copies by now.
        acl_free(text);
        acl_free(acl);
    }
    return lines;
}

// A named entry written the way setfacl would; false when the file system refuses.
bool setEntries(const QString &path, const char *text, acl_type_t type = ACL_TYPE_ACCESS)
{
    acl_t acl = acl_from_text(text);
    // A text that cannot be parsed gives a null ACL; the check keeps it from acl_set_file and
    // makes the result false.
    const bool ok = acl && acl_set_file(QFile::encodeName(path).constData(), type, acl) == 0;
    acl_free(acl);
    return ok;
}

// Finds the account running the test, narrows the range of ordinary accounts to its id (for id
// 1000 both UID_MIN and UID_MAX are 1000) and creates USERS. The two limits are set off by a tab
// and by blanks, so the reader of the file has to take both.
class Rights : public startprog_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        const passwd *pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        // getpwuid returns static storage that a later passwd call may overwrite, so the name is
        // copied at once.
        me = QString::fromLocal8Bit(pw->pw_name);
        // The only ordinary account is the one running the test.
        startState().LoginDefs = env.writeFile(
            "login.defs", QStringLiteral("# accounts\nUID_MIN\t%1\nUID_MAX  %1\n").arg(getuid()).toUtf8());
        users = env.folder("work/USERS");
        const QString probe = env.folder("probe");
        // The trial entry goes on a folder of its own, which leaves USERS without named entries
        // for the tests.
        if (!setEntries(probe, "u::rwx,u:0:r--,g::r-x,m::r-x,o::---"))
            GTEST_SKIP() << "the file system of " << qPrintable(probe) << " keeps no ACLs: " << strerror(errno);
    }
    // Keeps the order of entries(), access before default, which the tests compare. The colon
    // after the name matters: without it "ann" would also match the entries of "anna".
    QStringList mine(const QString &path) const
    {
        QStringList own;
        for (const QString &line : entries(path))
            if (line.startsWith("user:" + me + ":") || line.startsWith("default:user:" + me + ":"))
                own << line;
        return own;
    }
    QString me, users;
};

TEST_F(Rights, TheAccountsAreThoseOfTheOrdinaryRange)
{
    EXPECT_EQ(GetLocalUsers(), QStringList{me});
    // Without the file: 1000..60000.
    startState().LoginDefs = env.root() + "/missing.defs";
    QStringList expected;
    // Rewinds the database, since an earlier reader may have left the position in the middle.
    setpwent();
    while (const passwd *pw = getpwent())
        if (pw->pw_uid >= 1000 && pw->pw_uid <= 60000)
            expected << QString::fromLocal8Bit(pw->pw_name);
    endpwent();
    // A name listed twice counts once, at its first place, as the comparison with GetLocalUsers()
    // also depends on order.
    expected.removeDuplicates();
    EXPECT_EQ(GetLocalUsers(), expected);
}

TEST_F(Rights, AnAccountGetsOneSetOfEntriesAndTheOthersKeepTheirs)
{
    const QString file = env.writeFile("work/USERS/Jorn.ini", "x");
    // Earlier entries of the account (narrower) and of another account (kept as they are).
    const passwd *other = getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    // An ACL with named entries must have a mask, hence "m::r-x"; without it the system refuses
    // the whole set. Ids are written here, while entries() gives names back.
    const QByteArray before =
        QStringLiteral("u::rwx,u:%1:r--,u:%2:r--,g::r-x,m::r-x,o::---").arg(getuid()).arg(other->pw_uid).toUtf8();
    ASSERT_TRUE(setEntries(users, before.constData()));
    ASSERT_TRUE(setEntries(users, QStringLiteral("u::rwx,u:%1:---,g::r-x,m::r-x,o::---").arg(getuid()).toUtf8(),
                           ACL_TYPE_DEFAULT));
    // The second run would show an entry being added again instead of replaced. The blanks around
    // the path and the name must not matter either.
    for (int run = 0; run < 2; ++run) {
        UnlockF(" " + users + " ", {" " + me + " "});
        UnlockF(file, {me});
    }
    // The whole list is compared, so the account's earlier "r--" and its default "---" must be
    // gone. A folder gets rwx, a file only rw-.
    EXPECT_EQ(mine(users), (QStringList{"user:" + me + ":rwx", "default:user:" + me + ":rwx"}));
    EXPECT_EQ(mine(file), QStringList{"user:" + me + ":rw-"});
    EXPECT_TRUE(entries(users).contains("user:nobody:r--")) << entries(users).join(", ").toStdString();
    EXPECT_TRUE(env.answers.records().empty()) << env.answers.texts().join("\n").toStdString();
}

TEST_F(Rights, AnUnknownAccountIsNamedAndTheNextFollows)
{
    // The unknown name comes first, so the rights of the second account prove that the loop went
    // on.
    UnlockF(users, {"kronavia-no-such-account", me});
    EXPECT_EQ(env.answers.texts(),
              QStringList{"Error: Unable to Lookup the Current User Account: kronavia-no-such-account"});
    EXPECT_EQ(mine(users), (QStringList{"user:" + me + ":rwx", "default:user:" + me + ":rwx"}));
}

TEST_F(Rights, ALinkInUsersPassesNoRightsOn)
{
    const QString outside = env.writeFile("outside.txt", "secret");
    // Taken before the call, so that the comparison shows any change to the file behind the link.
    const QStringList was = entries(outside);
    ASSERT_TRUE(QFile::link(outside, users + "/link.txt"));
    // The ACL calls follow links: without a check for them the rights would land on outside.txt,
    // which is not in USERS.
    UnlockF(users + "/link.txt", {me});
    EXPECT_EQ(entries(outside), was);
}

// Adds a course folder and the stored work folder, so that the rights are given by a click on the
// start form's Command1 instead of by a direct call of UnlockF.
class RightsOnYes : public Rights {
protected:
    void SetUp() override
    {
        Rights::SetUp();
        // GTEST_SKIP in the base leaves only the base's SetUp. Without this check the rest here
        // would still run on a file system that keeps no ACLs.
        if (IsSkipped())
            return;
        enterFolder(env.folder("course"));
        shellWork = env.root() + "/work";
        ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", shellWork));
        env.writeFile("work/USERS/Jorn.ini", "x");
        env.folder("work/USERS/sub");
    }
    QString shellWork;
};

TEST_F(RightsOnYes, WithTheMarkerTheFolderAndEachFileGetTheRightsAndEachFileItsBox)
{
    // The marker may be empty; its presence counts. It lies in USERS itself, so it gets rights and
    // a box like the other files.
    env.writeFile("work/USERS/All1.txt", "");
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(mine(users), (QStringList{"user:" + me + ":rwx", "default:user:" + me + ":rwx"}));
    for (const char *name : {"All1.txt", "Jorn.ini"})
        EXPECT_EQ(mine(users + "/" + name), QStringList{"user:" + me + ":rw-"}) << name;
    EXPECT_TRUE(mine(users + "/sub").isEmpty()) << "only the folder and its plain files";
    // One box per file, in the order of the names, and none for the folder or for "sub".
    EXPECT_EQ(env.answers.texts(), (QStringList{users + "/All1.txt", users + "/Jorn.ini"}));
}

TEST_F(RightsOnYes, WithoutTheMarkerNothingChanges)
{
    FR_Start().Form_Load("");
    click(FR_Start().Command1);
    // The program is started with or without the marker.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(mine(users).isEmpty());
    EXPECT_TRUE(mine(users + "/Jorn.ini").isEmpty());
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(RightsOnYes, TheWorkFolderInEitherFormOfThisSystemGetsTheRightsAndAnUnusableOneIsNamed)
{
    struct Case {
        const char *name;
        const char *folder;
        bool backslashes; // the absolute path with "\" as older settings hold it
        bool relative;
    };
    const Case cases[] = {
        {"as this system writes it", "work1", false, false},
        {"with backslashes, as older settings hold it", "work2", true, false},
        {"relative to the course folder", "work3", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.root() + '/' + c.folder;
        env.writeFile(QString(c.folder) + "/USERS/All1.txt", "");
        // For a root of /tmp/t the three rows store "/tmp/t/work1", "\tmp\t\work2" and "../work3".
        // The last leads to the right place from the course folder, which lies beside it.
        QString stored = c.relative ? "../" + QString(c.folder) : folder;
        if (c.backslashes)
            stored.replace('/', '\\');
        ASSERT_TRUE(plat::writeProfileString(plat::windowsFolder() + "/KRONAV20.INI", "VemraSoft", "VDIR", stored));
        // Starts and boxes of the previous row would spoil the counts below, and the form has to
        // be loaded anew to take the changed VDIR.
        started.clear();
        env.answers.clear();
        UnloadStartForms();
        FR_Start().Form_Load("");
        click(FR_Start().Command1);
        ASSERT_EQ(started.size(), 1u);
        // A relative folder is refused with its text as stored, and no rights are given, yet the
        // program has been started all the same.
        if (c.relative) {
            EXPECT_TRUE(mine(folder + "/USERS").isEmpty());
            EXPECT_EQ(env.answers.texts(),
                      QStringList{"Error: Unable to Grant Access on " + stored + ": not a folder of this computer"});
        } else {
            // The rights are looked up under the real path, so the backslashes must have been
            // turned round; the box shows the path with "/" too.
            EXPECT_EQ(mine(folder + "/USERS"), (QStringList{"user:" + me + ":rwx", "default:user:" + me + ":rwx"}));
            EXPECT_EQ(env.answers.texts(), QStringList{folder + "/USERS/All1.txt"});
        }
    }
}

} // namespace
