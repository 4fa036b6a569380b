// The editor in the running program (kronrun --real works): a work opened by the Album
// command, typed into, saved through the menu, then changed again and F4 answered with
// Cancel: the program ends, and the kept work is in its recovery file beside the work.

#include "platform/text/text.h"
#include "shell/state.h"
#include "tests/tools/child_processes.h"
#include "tests/tools/runner/runner_client.h"
#include "works/work_grid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace works;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList workRun(const QString &course, const QString &work, const QStringList &actions,
                    const QStringList &options = {})
{
    QStringList args = {QStringLiteral("--content"), course,
                        QStringLiteral("--work"),    work,
                        QStringLiteral("--extra"),   QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                        QStringLiteral("--real"),    QStringLiteral("works")};
    args << options;
    for (const QString &a : actions)
        args << QStringLiteral("--do") << a;
    return args << QStringLiteral("--limit") << QStringLiteral("60000");
}

// A course whose main script opens the album with the work "\w.rft" (the grid, written
// scrambled by an older version, under its key 16) from the course folder, and an empty
// work folder, in a temporary folder.
struct AlbumWorkCourse {
    explicit AlbumWorkCourse(const WorkGrid &grid)
    {
        QDir().mkpath(work);
        writeAll(course + QStringLiteral("/main.scr"),
                 plat::toCp1251(QStringLiteral("Album \\ini\\p1.TXT,\\w.rft\r\n")));
        writeAll(course + QStringLiteral("/w.rft"), WorkFileBytes(grid, true, shell::kLegacyScrambleKey));
    }
    // kronrun with the real editor on this course; `actions` are "<ms> <action>".
    runner::RunResult run(const QStringList &actions) const
    {
        QStringList at;
        for (const QString &action : actions)
            at << QStringLiteral("at ") + action;
        return runner::runScript(workRun(course, work, at));
    }
    QTemporaryDir dir;
    const QString course = dir.filePath(QStringLiteral("course"));
    const QString work = dir.filePath(QStringLiteral("work"));
};

TEST(EditorRun, AWorkSavedFromTheMenuAndOneKeptAtF4GoesToItsRecoveryFile)
{
    WorkGrid grid;
    grid.setCell(0, 0, QStringLiteral("Alt"));
    grid.setLink(0, QStringLiteral("Pic1 a.jpg"));
    const AlbumWorkCourse folders(grid);
    const QString &work = folders.work;
    const QString saved = work + QStringLiteral("/saved.rft");

    const runner::RunResult r =
        folders.run({"100 type FR_Script.T(20) Erste", "200 file " + saved, "300 menu FR_Script.file1(3)",
                     "400 type FR_Script.T(21) Zweite", "500 answer Cancel", "600 key 115 FR_Script.T(21)"});
    ASSERT_EQ(r.exitCode, 0) << r.lines.join(QLatin1Char('\n')).toStdString() << r.errors.toStdString();
    EXPECT_GE(r.find(QStringLiteral("action menu FR_Script.file1(3)")), 0);
    // The question, then where the kept work went.
    const QStringList boxes = r.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 2) << r.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("| Работа изменена, сохранить её? -> Cancel")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("| Работа не сохранена. Её копия записана в файл ") + work
                                  + QStringLiteral("/saved.unsaved.rft ->")))
        << boxes[1].toStdString();

    WorkGrid first;
    first.setCell(0, 0, QStringLiteral("Alt"));
    first.setLink(0, QStringLiteral("Pic1 a.jpg"));
    first.setCell(0, 1, QStringLiteral("Erste"));
    const QByteArray savedBytes = readAll(saved);
    ASSERT_FALSE(savedBytes.isEmpty());
    const bool scrambled = DetectWorkFileForm(savedBytes, shell::kDefaultScrambleKey) == WorkFileForm::Scrambled;
    EXPECT_EQ(savedBytes, WorkFileBytes(first, scrambled, shell::kDefaultScrambleKey));

    WorkGrid kept = first;
    kept.setCell(1, 1, QStringLiteral("Zweite"));
    const QByteArray recovery = readAll(work + QStringLiteral("/saved.unsaved.rft"));
    EXPECT_EQ(recovery,
              WorkFileBytes(kept, DetectWorkFileForm(recovery, shell::kDefaultScrambleKey) == WorkFileForm::Scrambled,
                            shell::kDefaultScrambleKey));
    EXPECT_EQ(readAll(saved), savedBytes); // the saved work stays as it was saved
}

// Two saves of a work, one after a retyping: a teacher's copies beside it, whatever their
// age and however much their names look like the editor's own ("w.rft.backup",
// "Essay.RFT.former"), stay; what a save killed halfway left is cleared.
TEST(EditorRun, SavesKeepEveryFileBesideTheWorkAndClearOnlyAKilledSavesLeftover)
{
    WorkGrid grid;
    grid.setCell(0, 0, QStringLiteral("Alt"));
    const AlbumWorkCourse folders(grid);
    const QString &work = folders.work;
    const QString saved = work + QStringLiteral("/w.rft");
    const QStringList own = {work + QStringLiteral("/w.rft.backup"), work + QStringLiteral("/w.rft.Kopija"),
                             work + QStringLiteral("/w.rft.AbCdEf"), work + QStringLiteral("/Essay.RFT.former")};
    const QDateTime old = QDateTime::currentDateTime().addYears(-1);
    for (const QString &path : own) {
        writeAll(path, "a teacher's copy");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QString leftover = testenv::leftoverOfAKilledWriter(saved);
    ASSERT_FALSE(leftover.isEmpty());

    const runner::RunResult r =
        folders.run({"100 type FR_Script.T(20) Erste", "200 file " + saved, "300 menu FR_Script.file1(3)",
                     "400 type FR_Script.T(21) Zweite", "500 menu FR_Script.file1(2)", "600 key 115 FR_Script.T(21)"});
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    EXPECT_GE(r.find(QStringLiteral("action menu FR_Script.file1(2)")), 0) << all;
    for (const QString &path : own)
        EXPECT_EQ(readAll(path), QByteArray("a teacher's copy")) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    WorkGrid twice = grid;
    twice.setCell(0, 1, QStringLiteral("Erste"));
    twice.setCell(1, 1, QStringLiteral("Zweite"));
    const QByteArray bytes = readAll(saved);
    EXPECT_EQ(bytes,
              WorkFileBytes(twice, DetectWorkFileForm(bytes, shell::kDefaultScrambleKey) == WorkFileForm::Scrambled,
                            shell::kDefaultScrambleKey));
    // Nothing else is left in the folder: the two saves' own temporary files went.
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden).size(), own.size() + 1)
        << QDir(work).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

} // namespace

namespace {

// The demo course: the texts' paragraph offers the album with the pupil's work; the
// editor opens below the viewer and takes typing; F4 there ends the program after the
// question on the changed work.
TEST(EditorRun, TheDemoCourseReachesTheEditor)
{
    QTemporaryDir work;
    const runner::RunResult r =
        runner::runScript({QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                           QStringLiteral("--work"),    work.path(),
                           QStringLiteral("--script"),  QStringLiteral("\\R2"),
                           QStringLiteral("--real"),    QStringLiteral("works"),
                           QStringLiteral("--do"),      QStringLiteral("at 2000 click FR_Photo.T(4)"),
                           QStringLiteral("--do"),      QStringLiteral("at 4000 click FR_Photo.T(5)"),
                           QStringLiteral("--do"),      QStringLiteral("at 6000 type FR_Script.T(21) Meine Arbeit"),
                           QStringLiteral("--do"),      QStringLiteral("at 7000 answer No"),
                           QStringLiteral("--do"),      QStringLiteral("at 7001 key 115 FR_Script.T(21)"),
                           QStringLiteral("--limit"),   QStringLiteral("600000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    const qsizetype show = r.find(QStringLiteral("works ShowScript()"));
    ASSERT_GE(show, 0) << all;
    EXPECT_GE(r.find(QStringLiteral("action type FR_Script.T(21) Meine Arbeit"), show), 0) << all;
    const QStringList boxes = r.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 1) << all;
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Работа изменена, сохранить её?"))) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
}

} // namespace

namespace {

// The demo course's creative task: the texts' paragraph offers the tasks of section 1; the
// pupil starts the one task and gets an own copy of its template in the editor; Esc on the
// viewer brings the list back (the rebuilt paragraph opens none of its texts over it), Esc
// there the paragraph's menu, and F4 ends the program.
TEST(EditorRun, TheDemoCoursesCreativeTaskOpensThePupilsOwnCopy)
{
    QTemporaryDir work;
    // The installer copies the section folders into the work folder.
    QDir().mkpath(work.filePath(QStringLiteral("R1")));
    for (const char *file : {"Task_0.txt", "Task_0.rft"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/R1/") + QLatin1String(file),
                                work.filePath(QStringLiteral("R1/")) + QLatin1String(file)));
    const runner::RunResult r =
        runner::runScript({QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                           QStringLiteral("--work"),    work.path(),
                           QStringLiteral("--script"),  QStringLiteral("\\R2"),
                           QStringLiteral("--real"),    QStringLiteral("works,reference"),
                           QStringLiteral("--set"),     QStringLiteral("CurrentUser=ivan"),
                           QStringLiteral("--set"),     QStringLiteral("CurrentSection=1"),
                           QStringLiteral("--do"),      QStringLiteral("at 2000 click FR_Photo.T(4)"),
                           QStringLiteral("--do"),      QStringLiteral("at 4000 click FR_Photo.T(6)"),
                           QStringLiteral("--do"),      QStringLiteral("at 6000 click FR_Prakt.StartWork"),
                           QStringLiteral("--do"),      QStringLiteral("at 8000 key 27 FR_View"),
                           QStringLiteral("--do"),      QStringLiteral("at 10000 key 27 FR_Prakt.ListPr"),
                           QStringLiteral("--do"),      QStringLiteral("at 12000 key 115 FR_Photo"),
                           QStringLiteral("--limit"),   QStringLiteral("600000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    const QString copy = work.filePath(QStringLiteral("USERS/ivan/R1/Task_0.rft"));
    EXPECT_GE(r.find(QStringLiteral("works OpenWork(") + copy + u')'), 0) << all;
    const qsizetype closed =
        r.find(QStringLiteral("level 2 closed :Album \\ini\\p1.TXT,\"\\USERS\\ivan\\R1\\Task_0.rft\""));
    const qsizetype esc = r.find(QStringLiteral("action key 27 FR_Prakt.ListPr"), closed);
    ASSERT_GE(closed, 0) << all;
    ASSERT_GE(esc, 0) << all;
    for (qsizetype i = closed; i < esc; ++i)
        EXPECT_FALSE(r.lines[i].startsWith(QStringLiteral("works SetViewerContent("))
                     || r.lines[i].startsWith(QStringLiteral("works ShowViewer(")))
            << r.lines[i].toStdString();
    EXPECT_GE(r.find(QStringLiteral("works UnloadTraining()"), esc), 0) << all;
    EXPECT_GE(r.find(QStringLiteral("action key 115 FR_Photo"), esc), 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    EXPECT_EQ(readAll(copy), readAll(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/R1/Task_0.rft")));
}

// The export in the running program: the menu writes the document beside the work and
// hands it to the desktop, which kronrun shows as "open <path>".
TEST(EditorRun, AnExportFromTheMenuIsWrittenBesideTheWorkAndOpened)
{
    WorkGrid grid;
    grid.setCell(0, 1, QStringLiteral("Erste Zeile"));
    const AlbumWorkCourse folders(grid);
    const QString &course = folders.course;

    const runner::RunResult r = folders.run({"100 menu FR_Script.file1(5)", "200 key 115 FR_Script.T(21)"});
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    const QString docx = QDir(course).absoluteFilePath(QStringLiteral("w.docx"));
    EXPECT_GE(r.find(QStringLiteral("open ") + docx), 0) << all;
    ASSERT_TRUE(QFile::exists(docx)) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
}

} // namespace

namespace {

// A course whose main script is `script` and a work folder, holding the work `name` (its
// row 0 text "Alt", written scrambled) when one is named.
struct ScriptAndWork {
    explicit ScriptAndWork(const QString &script, const QString &name = QString())
    {
        QDir().mkpath(work);
        writeAll(course + QStringLiteral("/main.scr"), plat::toCp1251(script));
        if (name.isEmpty())
            return;
        WorkGrid grid;
        grid.setCell(0, 1, QStringLiteral("Alt"));
        writeAll(work + u'/' + name, WorkFileBytes(grid, true, 16));
    }
    QTemporaryDir dir;
    const QString course = dir.filePath(QStringLiteral("course"));
    const QString work = dir.filePath(QStringLiteral("work"));
};

// The first cell of row 0's text in a work file ("" when it is no work).
QString firstText(const QString &path)
{
    WorkGrid grid;
    return ParseWorkFile(readAll(path), 16, grid) ? grid.cell(0, 1) : QStringLiteral("<no work>");
}

// The pupil types into the work, leaves the viewer with Esc and opens the same album and
// work again (the script runs Album twice): the question comes before the file replaces
// the edits. Cancel keeps them (the copy saved afterwards has them, the file not); Yes
// saves them into the file, which is then read again; No reads the file as it was.
TEST(EditorRun, OpeningAChangedWorkAgainAsksAndEachAnswerDoesWhatItSays)
{
    struct Case {
        const char *answer;
        const char *inEditor;
        const char *inFile;
    };
    const Case cases[] = {{"Cancel", "Neu", "Alt"}, {"Yes", "Neu", "Neu"}, {"No", "Alt", "Alt"}};
    for (const Case &c : cases) {
        const ScriptAndWork folders(
            QStringLiteral("Album \\ini\\p1.TXT,\\mywork.rft\r\nAlbum \\ini\\p1.TXT,\\mywork.rft\r\n"),
            QStringLiteral("mywork.rft"));
        const QString &course = folders.course, &work = folders.work;
        const QString copy = work + QStringLiteral("/copy.rft");
        const runner::RunResult r = runner::runScript(
            workRun(course, work,
                    {QStringLiteral("at 100 type FR_Script.T(20) Neu"),
                     QStringLiteral("at 150 answer ") + QLatin1String(c.answer),
                     QStringLiteral("at 200 key 27 FR_View"), QStringLiteral("at 300 file ") + copy,
                     QStringLiteral("at 400 menu FR_Script.file1(3)"), QStringLiteral("at 500 key 27 FR_View")}));
        const std::string all = r.lines.join(u'\n').toStdString();
        ASSERT_EQ(r.exitCode, 0) << c.answer << all << r.errors.toStdString();
        const QStringList boxes = r.starting(QStringLiteral("box "));
        ASSERT_EQ(boxes.size(), 1) << c.answer << all;
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("| Работа изменена, сохранить её? -> ") + QLatin1String(c.answer)))
            << boxes[0].toStdString();
        // The question came with the second Album, before its work was handed over.
        EXPECT_GT(r.find(boxes[0]), r.find(QStringLiteral("action key 27 FR_View"))) << all;
        EXPECT_EQ(firstText(copy), QLatin1String(c.inEditor)) << c.answer;
        EXPECT_EQ(firstText(work + QStringLiteral("/mywork.rft")), QLatin1String(c.inFile)) << c.answer;
    }
}

// "Альбом и моя работа" outside a paragraph: the pupil's work takes the album's name in the
// pupil's own folder (made by the save), and "&Открыть" finds it there again.
TEST(EditorRun, ThePupilsWorkOnAnAlbumOutsideAParagraphIsSavedUnderTheAlbumsNameAndOpensAgain)
{
    const ScriptAndWork folders(QStringLiteral("Album \\ini\\p1.TXT,0\r\n"));
    const QString &course = folders.course, &work = folders.work;
    const QString own = work + QStringLiteral("/USERS/ivan/p1.rft");
    const QString copy = work + QStringLiteral("/copy.rft");
    const runner::RunResult r = runner::runScript(workRun(
        course, work,
        {QStringLiteral("at 100 probe Caption:FR_Script"), QStringLiteral("at 150 type FR_Script.T(20) Meine Arbeit"),
         QStringLiteral("at 200 menu FR_Script.file1(2)"), QStringLiteral("at 250 file ") + own,
         QStringLiteral("at 300 menu FR_Script.file1(1)"), QStringLiteral("at 350 probe Caption:FR_Script"),
         QStringLiteral("at 400 file ") + copy, QStringLiteral("at 450 menu FR_Script.file1(3)"),
         QStringLiteral("at 500 key 27 FR_View")},
        {QStringLiteral("--set"), QStringLiteral("CurrentUser=ivan")}));
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    // The caption names the file in the platform's form, before and after "&Открыть".
    EXPECT_EQ(r.starting(QStringLiteral("probe Caption:FR_Script=")),
              QStringList(2, QStringLiteral("probe Caption:FR_Script=") + own))
        << all;
    EXPECT_EQ(firstText(own), QStringLiteral("Meine Arbeit"));
    EXPECT_EQ(firstText(copy), QStringLiteral("Meine Arbeit")); // what "&Открыть" read back
}

// "&Открыть" on a changed work, its changes given up (No), the dialog cancelled: the work
// stays in the editor as it was, with its file and its changed mark (the editor's Esc asks
// again, and Yes saves the edits there). The dialog starts in the pupil's own folder,
// where the pupil's works lie.
TEST(EditorRun, OpenCancelledLeavesTheChangedWorkAsItWasAndStartsInThePupilsFolder)
{
    const ScriptAndWork folders(QStringLiteral("Album \\ini\\p1.TXT,0\r\n"));
    const QString &course = folders.course, &work = folders.work;
    const QString own = work + QStringLiteral("/USERS/ivan/p1.rft");
    const runner::RunResult r = runner::runScript(
        workRun(course, work,
                {QStringLiteral("at 100 type FR_Script.T(20) Neu"), QStringLiteral("at 150 answer No"),
                 QStringLiteral("at 200 menu FR_Script.file1(1)"), QStringLiteral("at 300 probe Caption:FR_Script"),
                 QStringLiteral("at 310 probe Text:FR_Script.T(20)"), QStringLiteral("at 400 answer Yes"),
                 QStringLiteral("at 500 key 27 FR_Script.T(20)")},
                {QStringLiteral("--set"), QStringLiteral("CurrentUser=ivan")}));
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    EXPECT_EQ(r.starting(QStringLiteral("file ")),
              QStringList{QStringLiteral("file Открытие работы in ") + work + QStringLiteral("/USERS/ivan -> ")})
        << all;
    EXPECT_EQ(r.starting(QStringLiteral("probe ")), (QStringList{QStringLiteral("probe Caption:FR_Script=") + own,
                                                                 QStringLiteral("probe Text:FR_Script.T(20)=Neu")}))
        << all;
    // Asked at the opening (No) and again at the close (Yes).
    const QStringList boxes = r.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 2) << all;
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Работа изменена, сохранить её? -> No"))) << all;
    EXPECT_GT(r.find(boxes[1]), r.find(QStringLiteral("action key 27 FR_Script.T(20)"))) << all;
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Работа изменена, сохранить её? -> Yes"))) << all;
    EXPECT_EQ(firstText(own), QStringLiteral("Neu"));
}

// Cancel at the program's end keeps the work in a copy beside it and says where; the next
// time the work is opened the copy is offered, Yes brings the edits back and the copy goes.
TEST(EditorRun, AWorkKeptAtTheEndIsOfferedBackWhenItIsOpenedNext)
{
    const ScriptAndWork folders(QStringLiteral("Album \\ini\\p1.TXT,\\w.rft\r\n"), QStringLiteral("w.rft"));
    const QString &course = folders.course, &work = folders.work;
    const QString kept = work + QStringLiteral("/w.unsaved.rft");

    const runner::RunResult first = runner::runScript(
        workRun(course, work,
                {QStringLiteral("at 100 type FR_Script.T(20) Neu"), QStringLiteral("at 150 answer Cancel"),
                 QStringLiteral("at 200 key 115 FR_Script.T(20)")}));
    ASSERT_EQ(first.exitCode, 0) << first.lines.join(u'\n').toStdString();
    EXPECT_EQ(first.starting(QStringLiteral("box ")).size(), 2) << first.lines.join(u'\n').toStdString();
    EXPECT_TRUE(first.starting(QStringLiteral("box "))
                    .value(1)
                    .contains(QStringLiteral("| Работа не сохранена. Её копия записана в файл ") + kept
                              + QStringLiteral(" ->")));
    EXPECT_EQ(firstText(kept), QStringLiteral("Neu"));
    EXPECT_EQ(firstText(work + QStringLiteral("/w.rft")), QStringLiteral("Alt"));

    const QString copy = work + QStringLiteral("/copy.rft");
    const runner::RunResult second = runner::runScript(
        workRun(course, work,
                {QStringLiteral("answer Yes"), QStringLiteral("at 100 file ") + copy,
                 QStringLiteral("at 200 menu FR_Script.file1(3)"), QStringLiteral("at 300 key 27 FR_View")}));
    const std::string all = second.lines.join(u'\n').toStdString();
    ASSERT_EQ(second.exitCode, 0) << all;
    const QStringList boxes = second.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 1) << all;
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("| Найдена несохранённая версия работы ") + work
                                  + QStringLiteral("/w.rft. Открыть её? -> Yes")))
        << boxes[0].toStdString();
    EXPECT_EQ(firstText(copy), QStringLiteral("Neu"));
    EXPECT_FALSE(QFile::exists(kept));
}

// The demo album's illustrations, all passed into the pupil's work, reach a presentation:
// its links hold a capture point, so the export writes slides instead of telling the pupil
// that there is nothing to pass.
TEST(EditorRun, TheDemoAlbumsIllustrationsReachAPresentation)
{
    const ScriptAndWork folders(QStringLiteral("Album \\ini\\p1.TXT,0\r\n"));
    const QString &course = folders.course, &work = folders.work;
    QStringList args =
        workRun(course, work,
                {QStringLiteral("at 1000 menu FR_Script.file1(9)"), QStringLiteral("at 2000 menu FR_Script.file1(6)"),
                 QStringLiteral("at 3000 answer No"), QStringLiteral("at 3001 key 27 FR_View")},
                {QStringLiteral("--set"), QStringLiteral("CurrentUser=ivan")});
    args[args.indexOf(QStringLiteral("works"))] = QStringLiteral("works,stage,reference");
    const runner::RunResult r = runner::runScript(args);
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    const QStringList opened = r.starting(QStringLiteral("open "));
    ASSERT_EQ(opened.size(), 1) << all;
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".pptx"))) << opened[0].toStdString();
    EXPECT_TRUE(QFile::exists(opened[0].mid(5))) << opened[0].toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).filter(QStringLiteral("нет иллюстраций")).isEmpty()) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).filter(QStringLiteral("not found")).isEmpty()) << all;
}

} // namespace
