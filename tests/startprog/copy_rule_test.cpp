// The start program's copy rule and the self-update of its system-folder copy, on real
// files in a temporary tree.
#include "platform/files/paths.h"
#include "setup/copying.h"
#include "startprog/start_program.h"
#include "tests/startprog/startprog_helpers.h"
#include "tests/tools/as_owner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace startprog;

// Runs CopyIfNewer and SelfUpdate on real files whose modification times are set to a chosen age,
// because those times decide what is copied. The first tests watch the result, the list and window
// of FR_Wait and the message box. The later ones place a copy under disc/Lib and one in the system
// folder and follow a restart in two steps: a plain run starts the Lib copy with "$" before the
// line, and the "$" run copies the file and starts the system copy without it.
class CopyRule : public startprog_test::StartTest {
protected:
    // The age counts back from now, so 10 is a newer file than 50. setFileTime needs an open file,
    // hence the handle; without it the file would keep the moment of writing as its time.
    QString file(const QString &relative, const QByteArray &content, int ageSeconds)
    {
        const QString path = env.writeFile(relative, content);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    }
    // The word for a file that cannot be opened keeps an absent target apart from an empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(CopyRule, TheEighthCopyShowsTheWindow)
{
    env.folder("to");
    for (int i = 1; i <= 8; ++i) {
        const QString target = env.root() + QString("/to/f%1").arg(i);
        EXPECT_TRUE(startprog::CopyIfNewer(file(QString("from/f%1").arg(i), "x", 100), target));
        // The list grows from the first copy on, while the window stays hidden: after copy 7 there
        // are seven lines and no window, after copy 8 eight lines and the window.
        EXPECT_EQ(setup::FR_Wait().List1->ListCount(), i);
        EXPECT_EQ(setup::FR_Wait().List1->List(i - 1), target);
        EXPECT_EQ(setup::FR_Wait().isVisible(), i == 8) << "after copy " << i;
    }
    EXPECT_EQ(setup::FR_Wait().Label1->Caption(), "Ждите. Идт копирование файлов...");
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(CopyRule, OnlyANewerSourceIsCopied)
{
    struct Case {
        const char *name;
        int sourceAge, targetAge;
        bool readOnly;
        bool copied;
    };
    // A target age of -1 means that no target is written. The source is stamped before the target,
    // so with equal ages it does not come out as the newer one.
    const Case cases[] = {
        {"equal times", 50, 50, false, false}, {"older source", 90, 50, false, false},
        {"newer source", 10, 50, false, true}, {"newer source, read-only target", 10, 50, true, true},
        {"no target", 10, -1, false, true},
    };
    for (const Case &c : cases) {
        const QString source = file(QString(c.name) + "/source", "new", c.sourceAge);
        const QString target = env.root() + "/" + c.name + "/target";
        if (c.targetAge >= 0) {
            file(QString(c.name) + "/target", "old", c.targetAge);
            if (c.readOnly)
                QFile::setPermissions(target, QFileDevice::ReadOwner);
        }
        // The cases share one FR_Wait, whose list keeps the lines of earlier cases, so only the
        // growth within this case is checked.
        const int listed = setup::FR_Wait().List1->ListCount();
        // True means that nothing failed, not that a copy was made: the rows with an older or
        // equal source expect it too.
        EXPECT_TRUE(startprog::CopyIfNewer(source, target)) << c.name;
        EXPECT_EQ(read(target), c.copied ? "new" : (c.targetAge >= 0 ? "old" : "<missing>")) << c.name;
        EXPECT_EQ(setup::FR_Wait().List1->ListCount(), listed + (c.copied ? 1 : 0)) << c.name;
        if (c.copied) {
            // The copy takes over the source's time instead of the moment of copying. A second run
            // then meets equal times and copies nothing.
            EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(),
                      QFileInfo(source).lastModified().toSecsSinceEpoch())
                << c.name;
        }
    }
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(CopyRule, AFailureNamesBothPathsAndTheNextFileFollows)
{
    // A plain file stands where the target's folder would have to be, so the copy fails whatever
    // rights the user has.
    env.writeFile("not-a-folder", "x");
    const QString bad = env.root() + "/not-a-folder/target";
    const QString source = file("from/a", "a", 10);
    env.folder("to");
    EXPECT_FALSE(startprog::CopyIfNewer(source, bad));
    ASSERT_EQ(env.answers.records().size(), 1u);
    const plat::MessageRequest &box = env.answers.records()[0].request;
    // The cause as it is: a file where the folder should be is no matter of rights.
    EXPECT_EQ(box.text, "Не удалось скопировать файл " + source + " в " + bad + ". Путь " + env.root()
                            + "/not-a-folder не является каталогом.");
    EXPECT_EQ(box.style, plat::vbOKOnly);
    EXPECT_EQ(box.title, "Кронавия. Тарвион");
    EXPECT_EQ(setup::FR_Wait().List1->ListCount(), 0) << "a failed file is not counted";
    EXPECT_TRUE(startprog::CopyIfNewer(file("from/b", "b", 10), env.root() + "/to/b"));
    EXPECT_EQ(read(env.root() + "/to/b"), "b");
}

class SelfUpdating : public CopyRule {
protected:
    void SetUp() override
    {
        CopyRule::SetUp();
        disc = env.folder("disc");
        enterFolder(disc);
        system = plat::systemFolder() + "/Kronavru";
    }
    QString disc, system;
};

TEST_F(SelfUpdating, ANewerLibCopyRestartsWithDollarAndTheLine)
{
    // The folder and file are in capitals here and in mixed case in the other tests; both are
    // found, and the program is started under the spelling on the disc.
    const QString lib = file("disc/LIB/KRONAVRU", "new", 10);
    // file() takes a path relative to the root, so the root and the "/" after it are cut from the
    // absolute system path.
    file(system.mid(env.root().size() + 1), "old", 100);
    QString line = " *D:\\#20";
    EXPECT_TRUE(SelfUpdate(line));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, lib);
    // The leading blank of the line is dropped before "$" is put in front.
    EXPECT_EQ(started[0].second, QStringList{"$*D:\\#20"});
    EXPECT_EQ(read(system), "old") << "the running copy is not overwritten";
}

TEST_F(SelfUpdating, NothingHappensWithoutBothCopiesOrWithAnOlderLibCopy)
{
    QString line = "#20";
    file("disc/Lib/Kronavru", "new", 10);
    EXPECT_FALSE(SelfUpdate(line)) << "no system-folder copy";
    // Five seconds old against ten for the Lib copy, so the system copy is the newer one and
    // stays.
    file(system.mid(env.root().size() + 1), "newer", 5);
    EXPECT_FALSE(SelfUpdate(line)) << "the system-folder copy is newer";
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(line, "#20");
}

TEST_F(SelfUpdating, TheDollarRunWaitsCopiesAndStartsTheSystemCopy)
{
    file("disc/Lib/Kronavru", "new", 10);
    file(system.mid(env.root().size() + 1), "old", 100);
    QString line = "$*D:\\#20";
    const int64_t before = env.clock.elapsedMs();
    EXPECT_TRUE(SelfUpdate(line));
    // The wait of more than 10,000 ms is read from the test's own clock.
    EXPECT_GT(env.clock.elapsedMs() - before, 10000);
    EXPECT_EQ(read(system), "new");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, system);
    // The "$" has to be gone: with it, the started copy would take itself for another copying run.
    EXPECT_EQ(started[0].second, QStringList{"*D:\\#20"});
}

TEST_F(SelfUpdating, ADollarRunThatCannotCopyGoesOnItselfInsteadOfRestarting)
{
    file("disc/Lib/Kronavru", "new", 10);
    file(system.mid(env.root().size() + 1), "old", 100);
    // Missing rights are the one cause an administrator's run mends. The box cuts a line
    // longer than 300 characters (a long temporary folder): the advice then goes too.
    QString said = "Не удалось скопировать файл " + disc + "/Lib/Kronavru в " + system
                   + ". Вероятно, проблема в том, что программа запущено от имени пользователя. Для решения "
                     "проблемы следует один раз запустить программу от имени администратора.";
    // 299 characters and the ellipsis make exactly 300; a text of 300 or fewer stays whole.
    if (said.size() > 300)
        said = said.left(299) + QChar(0x2026);
    // The system folder is not writable for the user running the start program.
    const bool carriesOn = testenv::asOwnerWith(env.root(), plat::systemFolder(), 0500, system, 0400, [&] {
        QString line = "$*D:\\#20";
        const bool ends = SelfUpdate(line);
        // False together with the line freed of its "$" lets the caller go on as in a normal
        // start. The checks are joined into one bool, so a failure does not tell which of them
        // broke.
        return !ends && started.empty() && line == "*D:\\#20" && env.answers.records().size() == 1
               && env.answers.records()[0].request.text == said;
    });
    EXPECT_TRUE(carriesOn);
    EXPECT_EQ(read(system), "old");
}

} // namespace
