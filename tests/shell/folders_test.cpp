/*
 * Exercises how a course path with backslashes and free letter case becomes a real file, and how
 * temporary files, the current folder and the chosen folders are handled. A lookup covers the work
 * folder, the program folder and the entries of ExtraFolders, and FindFile and FileFinder are held
 * to the same answers. The tests lay out files under env's root, set the folders in the shared
 * writable state and compare the paths that come back. Drive D: is mapped to a folder under that
 * root by an environment variable, which has to be set before a path on D: is used.
 */
#include "platform/files/paths.h"
#include "platform/state/program_state.h"
#include "shell/folders.h"
#include "shell/settings.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"

#include <QDir>
#include <QFileInfo>

using namespace shell;

namespace {

class FoldersTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // With this, D:\A in a test stands for the folder d/A under env's root.
        qputenv("KRONAV_DRIVE_D", env.folder(QStringLiteral("d")).toUtf8());
    }
    void TearDown() override
    {
        // The variable belongs to the whole process and would otherwise reach the tests that run
        // later.
        qunsetenv("KRONAV_DRIVE_D");
        ShellTest::TearDown();
    }
    QString put(const QString &relative) const { return env.writeFile(relative, "x"); }
};

TEST_F(FoldersTest, LookupOrder)
{
    put(QStringLiteral("work/ini/Both.txt"));
    put(QStringLiteral("course/ini/Both.txt"));
    put(QStringLiteral("course/ini/Ico.Ico"));
    put(QStringLiteral("d/A/P2/P2.SCR"));
    put(QStringLiteral("d/B/P3/P3.SCR"));
    // The file lies in both folders and must still not be found: a name that begins with a dot is
    // passed over.
    put(QStringLiteral("work/.Hidden.scr"));
    put(QStringLiteral("course/.Hidden.scr"));
    // A folder that bears the name asked for; a lookup finds files and not folders.
    env.folder(QStringLiteral("work/ini/Folder.txt"));
    put(QStringLiteral("rootfile.txt"));
    const QString root = env.root();
    struct Case {
        const char *extra;
        const char *relative;
        QString found;
    };
    // An entry of ExtraFolders counts once a semicolon closes it. With "D:\A;D:\B" P2 is found in
    // A but P3 in B is not; with a semicolon after B it is. A missing folder in the list does not
    // stop the search, and a backslash at the end of an entry leaves no double slash in the
    // result.
    const Case cases[] = {
        {"", "\\ini\\Both.txt", root + "/work/ini/Both.txt"},
        {"", "\\INI\\ico.ICO", root + "/course/ini/Ico.Ico"},
        {"", "\\.Hidden.scr", QString()},
        {"", "\\ini\\Folder.txt", QString()},
        {"", "\\ini\\none.txt", QString()},
        {"D:\\A;D:\\B", "\\P2\\P2.SCR", root + "/d/A/P2/P2.SCR"},
        {"D:\\A;D:\\B", "\\P3\\P3.SCR", QString()},
        {"D:\\A;D:\\B;", "\\p3\\p3.scr", root + "/d/B/P3/P3.SCR"},
        {"D:\\Missing;d:\\b;", "\\P3\\P3.SCR", root + "/d/B/P3/P3.SCR"},
        {"D:\\A\\;", "\\P2\\P2.SCR", root + "/d/A/P2/P2.SCR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " " + c.relative);
        shell::writableState().ExtraFolders = QString::fromLatin1(c.extra);
        EXPECT_EQ(FindFile(QString::fromLatin1(c.relative)), c.found);
        // A finder is made anew for each case, because one kept over would answer from the folders
        // as it first listed them.
        EXPECT_EQ(FileFinder().find(QString::fromLatin1(c.relative)), c.found) << "the finder of many files";
    }
    // An empty first entry tries the path on its own, from the root.
    shell::writableState().ExtraFolders = QStringLiteral(";D:\\A;");
    // The path is absolute and gets backslashes before the lookup, which has to turn them back to
    // slashes to reach the file. Joined to an empty entry it stays the path it is.
    const QString fromRoot = root + QStringLiteral("/rootfile.txt");
    EXPECT_EQ(FindFile(QString(fromRoot).replace(u'/', u'\\')), fromRoot);
    EXPECT_EQ(FileFinder().find(QString(fromRoot).replace(u'/', u'\\')), fromRoot);
}

TEST_F(FoldersTest, AFinderListsEachFolderOnceAndANewOneSeesFilesMadeSince)
{
    put(QStringLiteral("course/P1/Doc.txt"));
    FileFinder finder;
    // The path found carries the spelling on disc, P1/Doc.txt, and not the one asked for.
    EXPECT_EQ(finder.find(QStringLiteral("\\p1\\DOC.TXT")), env.root() + QStringLiteral("/course/P1/Doc.txt"));
    EXPECT_EQ(finder.find(QStringLiteral("\\P1\\Doc2.txt")), QString());
    // The finder has listed P1 by now, so this file is not in its listing. Code that writes files
    // and then wants them found needs a new finder.
    put(QStringLiteral("course/P1/Doc2.txt"));
    EXPECT_EQ(finder.find(QStringLiteral("\\P1\\Doc2.txt")), QString()) << "the folder as it was listed";
    EXPECT_EQ(FileFinder().find(QStringLiteral("\\P1\\Doc2.txt")), env.root() + QStringLiteral("/course/P1/Doc2.txt"));
    put(QStringLiteral("work/P1/Doc.txt"));
    EXPECT_EQ(FileFinder().find(QStringLiteral("\\P1\\Doc.txt")), env.root() + QStringLiteral("/work/P1/Doc.txt"))
        << "the work folder first";
}

TEST_F(FoldersTest, PathsLeavingTheirFolderAreNowhere)
{
    // A secret beside the course folders, and a script in the course that may be reached.
    put(QStringLiteral("secret.SCR"));
    put(QStringLiteral("course/P1/P1.SCR"));
    put(QStringLiteral("d/A/x.SCR"));
    const QString root = env.root();
    // The empty first entry searches from the root, the widest reach a lookup has, so paths that
    // climb out must be refused there as well.
    shell::writableState().ExtraFolders = QStringLiteral(";D:\\A;");
    struct Case {
        const char *relative;
        QString found;
    };
    // What counts is where the path ends up. "\P1\..\P1\P1.SCR" leaves P1 but stays within course
    // and is found; "\P1\..\..\secret.SCR" climbs one level more, to the root, where the file does
    // exist, and must still give nothing.
    const Case cases[] = {
        {"\\..\\secret.SCR", QString()},
        {"..\\secret.SCR", QString()},
        {"\\P1\\..\\..\\secret.SCR", QString()},
        {"/../secret.SCR", QString()},
        {"\\P1\\..\\P1\\P1.SCR", root + "/course/P1/P1.SCR"},
        {"\\.\\P1\\P1.SCR", root + "/course/P1/P1.SCR"},
        // A drive letter names another place, even through the empty extra entry.
        {"D:\\A\\x.SCR", QString()},
        {"\\D:\\A\\x.SCR", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        for (const QString &found :
             {FindFile(QString::fromLatin1(c.relative)), FileFinder().find(QString::fromLatin1(c.relative))}) {
            // A path that stays inside comes back joined as written, "." and ".." included.
            EXPECT_EQ(found.isEmpty() ? found : QFileInfo(found).canonicalFilePath(), c.found);
        }
    }
    // An absolute path is joined to each folder like any other: never the file itself,
    // except through the empty extra entry that stands for the root.
    shell::writableState().ExtraFolders = QStringLiteral("D:\\A;");
    // The file exists at this very path. The semicolon that closes "D:\A;" does not count as an
    // empty entry, so the path is sought below the listed folders and not found.
    EXPECT_EQ(FindFile(root + QStringLiteral("/secret.SCR")), QString());
}

TEST_F(FoldersTest, MissingProgramFolderIsNoError)
{
    put(QStringLiteral("d/A/main.scr"));
    // Neither this folder nor the work folder can be listed, so the search has to go past both to
    // reach D:\A.
    shell::writableState().ProgramFolder = QStringLiteral("E:\\");
    shell::writableState().WorkFolder = QStringLiteral("/nonexistent/work");
    shell::writableState().ExtraFolders = QStringLiteral("D:\\A;");
    EXPECT_EQ(FindFile(QStringLiteral("\\main.scr")), env.root() + QStringLiteral("/d/A/main.scr"));
    EXPECT_EQ(FileFinder().find(QStringLiteral("\\main.scr")), env.root() + QStringLiteral("/d/A/main.scr"));
}

TEST_F(FoldersTest, FindImageTellsWhatIsMissing)
{
    put(QStringLiteral("course/pic/A.pic"));
    EXPECT_FALSE(FindImage(QStringLiteral("\\pic\\a.PIC")).isEmpty());
    EXPECT_TRUE(env.answers.records().empty());
    // A miss gives an empty path and one box, which shows the path with slashes but in the letter
    // case asked for. The hit above, in another case than on disc, brings no box.
    EXPECT_TRUE(FindImage(QStringLiteral("\\pic\\B.pic")).isEmpty());
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("Кронавия|0|Не найдено изображение /pic/B.pic|1"));
}

TEST_F(FoldersTest, FileExists)
{
    const QString file = put(QStringLiteral("work/USERS/All.txt"));
    EXPECT_TRUE(FileExists(file));
    // Slashes and backslashes are mixed here and the letter case differs, yet it is the same file.
    EXPECT_TRUE(FileExists(shell::state().WorkFolder + QStringLiteral("\\users\\ALL.TXT")));
    // A folder does not count as a file, and an empty path is answered with false.
    EXPECT_FALSE(FileExists(env.root() + QStringLiteral("/work/USERS")));
    EXPECT_FALSE(FileExists(env.root() + QStringLiteral("/work/none.txt")));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(FoldersTest, TempFilesAndFolders)
{
    // The edition number becomes part of the name: 19 gives the prefix K19.
    shell::writableState().EditionNumber = 19;
    const QString temp = MakeTempFileName();
    ASSERT_FALSE(temp.isEmpty());
    // The file is already created when its name comes back, which keeps the next call from giving
    // the same name.
    EXPECT_TRUE(QFileInfo(temp).isFile());
    EXPECT_EQ(QFileInfo(temp).absolutePath(), env.root() + QStringLiteral("/work"));
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral("K19")));
    EXPECT_NE(MakeTempFileName(), temp);
    // Without a work folder there is nowhere to create the file; the empty name is how a caller
    // learns of it.
    shell::writableState().WorkFolder = env.root() + QStringLiteral("/gone");
    EXPECT_TRUE(MakeTempFileName().isEmpty());

    EXPECT_EQ(GetTempDir(), env.root() + QStringLiteral("/temp/"));
    EXPECT_EQ(GetSystemDir(), env.root() + QStringLiteral("/system/"));
    // Set with its closing slash, the folder still comes back with one slash and not two.
    qputenv("KRONAV_TEMP_DIR", (env.root() + QStringLiteral("/temp/")).toUtf8());
    EXPECT_EQ(GetTempDir(), env.root() + QStringLiteral("/temp/"));
}

TEST_F(FoldersTest, ChangeToFolder)
{
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end.
    const QString before = QDir::currentPath();
    env.folder(QStringLiteral("d/Works/Out"));
    // The path is resolved without regard to case: D:\works\OUT leads to d/Works/Out.
    EXPECT_TRUE(ChangeToFolder(QStringLiteral("D:\\works\\OUT")));
    EXPECT_EQ(QDir::currentPath(), env.root() + QStringLiteral("/d/Works/Out"));
    EXPECT_TRUE(ChangeToFolder(env.root()));
    EXPECT_EQ(QDir::currentPath(), env.root());
    EXPECT_FALSE(ChangeToFolder(QStringLiteral("D:\\none")));
    QDir::setCurrent(before);
}

// A folder chosen is what the next start finds; where the settings file cannot take it,
// the user is told (the next start would not find the pupils' files or the course), and
// this run works there all the same.
TEST_F(FoldersTest, AChosenFolderReachesTheNextStartOrTheUserHearsItDidNot)
{
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "settings file writable" : "settings file a folder");
        plat::resetProgramState();
        env.answers.clear();
        // The path may hold a file or a folder, depending on what ran before, so both kinds are
        // cleared. Each round then starts without stored settings.
        QDir(SettingsFilePath()).removeRecursively();
        QFile::remove(SettingsFilePath());
        // A folder in the place of the settings file makes writing fail without any change of
        // access rights.
        if (!writable)
            QDir().mkpath(SettingsFilePath());
        ChooseWorkFolder(QStringLiteral("/home/pupil/kurs"));
        ChooseProgramFolder(QStringLiteral("D:\\Kronav"));
        EXPECT_EQ(shell::state().WorkFolder, QStringLiteral("/home/pupil/kurs"));
        EXPECT_EQ(shell::state().ProgramFolder, QStringLiteral("D:\\Kronav"));

        plat::resetProgramState(); // the next start
        QString work, program;
        // "none" is the default that comes back when nothing is stored. The work folder is kept
        // under VDIR and the program folder under Currdir.
        ReadIni(QStringLiteral("VDIR"), work, QStringLiteral("none"));
        ReadIni(QStringLiteral("Currdir"), program, QStringLiteral("none"));
        EXPECT_EQ(work, writable ? QStringLiteral("/home/pupil/kurs") : QStringLiteral("none"));
        EXPECT_EQ(program, writable ? QStringLiteral("D:\\Kronav") : QStringLiteral("none"));
        // Each folder that could not be stored brings a box of its own, hence two; in the writable
        // round there is none, and the loop below has nothing to check.
        EXPECT_EQ(env.answers.texts().size(), writable ? 0 : 2) << env.answers.texts().join(u'|').toStdString();
        for (const QString &said : env.answers.texts())
            EXPECT_TRUE(said.contains(plat::shownPath(SettingsFilePath()))) << said.toStdString();
    }
}

} // namespace
