// The creative tasks: the task files of a section, the window FR_Prakt with real clicks
// on its buttons and menu, and the start of the outside lecture editor with stand-in
// editors (shell scripts) that record what they were given.

#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/writable_state.h"
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/files/handles.h"
#include "platform/forms/screen.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "script/engine_state.h"
#include "script/line_source.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/linereader.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/testenv.h"
#include "works/fr_prakt.h"
#include "works/fr_script.h"
#include "works/run_editor.h"
#include "works/task_store.h"
#include "works/work_grid.h"
#include "tests/tools/stand_ins.h"
#include "reference/term_index.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QTest>

using namespace works;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The works services with the viewer closed at once: an Album command returns as soon as
// it has opened the work, which is recorded.
class AlbumRecorder : public PlaceholderWorks {
public:
    void BringViewerToFront() override {}
    void OpenWork(const QString &path) override { opened << path; }
    // Showing the frame marks the viewer as closed within the same call, which is what lets a
    // click on StartWork return to the test. Hiding it changes nothing.
    void SetFrameVisible(bool visible) override
    {
        if (visible)
            setViewerOpen(false);
    }
    QStringList opened;
};

class Tasks : public testenv::Test {
protected:
    // Section 1 and the user ivan fix the folders the tests look in: work/R1 for the tasks and
    // work/USERS/ivan/R1 for the pupil's copies.
    void SetUp() override
    {
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().CurrentSection = 1;
        journal::setCurrentUser(QStringLiteral("ivan"));
        lecture::writableChoiceState().CurrentAlbum = QStringLiteral("p1,0"); // the item named a work too
        works::setServices(&recorder);
    }
    void TearDown() override
    {
        UnloadPrakt();
        // The recorder is a member of the fixture, so the services must let go of it before the
        // fixture is destroyed.
        works::setServices(nullptr);
    }
    // Only builds the path; writeTask() is what puts a file there.
    QString task(const QString &file) const { return env.root() + QStringLiteral("/work/R1/") + file; }
    void writeTask(const QString &file, const QString &text) const
    {
        env.writeText(QStringLiteral("work/R1/") + file, text);
    }
    QStringList listed() const
    {
        // Gives the titles in the order the window shows them, while names() gives the task names
        // behind them.
        QStringList out;
        for (int i = 0; i < prakt->ListPr->ListCount(); ++i)
            out << prakt->ListPr->List(i);
        return out;
    }
    void open()
    {
        // prakt is null until this runs, so listed(), teacher() and click() need it first. The
        // tests write their task files before calling it, so that the window finds them when it
        // opens.
        prakt = &FR_Prakt();
        prakt->Show();
        QApplication::processEvents();
    }
    void teacher(int index)
    {
        // Finds a menu item by the Index it carries. In the tests below, 1 creates a task, 5
        // deletes the selected one after a question, and 2 needs a task to exist.
        for (QAction *a : prakt->findChildren<QAction *>())
            if (a->objectName() == QLatin1String("Teacher") && a->property("Index").toInt() == index) {
                a->trigger();
                return;
            }
        FAIL() << "no teacher item " << index;
    }
    void click(TovrelButton *b) { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center()); }

    AlbumRecorder recorder;
    FR_PraktForm *prakt = nullptr;
};

TEST_F(Tasks, NewTasksTakeTheFirstFreeNumberAndAnEmptyTitleListsAsANewTask)
{
    open();
    for (int i = 0; i < 3; ++i)
        teacher(1);
    EXPECT_EQ(prakt->names(), (QStringList{"Task_0", "Task_1", "Task_2"}));
    EXPECT_EQ(listed(), (QStringList(3, u("Новое задание"))));
    EXPECT_TRUE(QFile::exists(task("Task_2.rft")));
    EXPECT_EQ(prakt->StartWork->backColor(), 173u); // edition 20's dark red

    // All three titles read the same here, so the row has to be found through names() and not by
    // its text.
    prakt->ListPr->setListIndex(prakt->names().indexOf("Task_1"));
    // The answer is queued before the command, because the question is asked while teacher(5) is
    // still running.
    env.answers.answer(plat::vbYes);
    teacher(5);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, u("Вы уверены, что холите удалить задание Новое задание?"));
    EXPECT_FALSE(QFile::exists(task("Task_1.txt")));
    EXPECT_FALSE(QFile::exists(task("Task_1.rft")));
    // With Task_0 and Task_2 left, the new task must fill the gap at 1 and not go on to 3.
    teacher(1);
    EXPECT_TRUE(QFile::exists(task("Task_1.txt")));
}

TEST_F(Tasks, TheMenuBarIsReadableOverTheEditionColour)
{
    open();
    QMenuBar *bar = prakt->Menu;
    // The shot covers just the bar, so its pixel (0, 0) is the bar's own corner and the rectangles
    // from actionGeometry() can be used on it without shifting.
    const QImage shot = prakt->grab(bar->geometry()).toImage();
    const auto grey = [&](QPoint p) { return qGray(shot.pixel(p)); };
    // An empty stretch of the bar, right of the last item: the desktop's colour, not the
    // edition's dark red that the form and its buttons take.
    const QColor empty = shot.pixelColor(shot.width() - 4, shot.height() / 2);
    // The edition's dark red, with 173 in the red channel alone, has a grey value of about 59 and
    // would fail here. The limit also leaves room for the contrast check below, which asks for a
    // pixel 100 darker than the bar.
    EXPECT_GT(qGray(empty.rgb()), 150) << empty.name().toStdString();
    // Each item's caption stands out from the bar clearly.
    for (QAction *a : bar->actions()) {
        // Cutting the item to the shot keeps the pixel reads inside the image, and an item wholly
        // outside it is reported as a failure.
        const QRect r = bar->actionGeometry(a).intersected(shot.rect());
        ASSERT_FALSE(r.isEmpty()) << a->text().toStdString();
        // The darkest pixel stands for the caption's ink. On a bar with a grey of 240, at least
        // one pixel of the item must be below 140.
        int darkest = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                darkest = std::min(darkest, grey({x, y}));
        EXPECT_LT(darkest, qGray(empty.rgb()) - 100) << a->text().toStdString();
    }
}

TEST_F(Tasks, SortedTitlesOpenTheirOwnTasksAndAPupilKeepsTheFirstCopy)
{
    // The first line is the title and the second stays out of the list. The task name ends at the
    // first dot, so a.b.txt belongs to the template a.rft written below.
    writeTask("a.b.txt", u("Яблоко\r\nкомментарий"));
    writeTask("c.txt", u("Апельсин"));
    WorkGrid grid;
    grid.setCell(0, 1, u("шаблон а"));
    env.writeFile("work/R1/a.rft", WorkFileBytes(grid, false, shell::state().ScrambleKey));
    open();
    EXPECT_EQ(listed(), (QStringList{u("Апельсин"), u("Яблоко")}));

    // Sorting by title puts c.txt first and a.b.txt second, the reverse of the file names. Row 1
    // must therefore open the work a.rft; an index taken from the order of the files would open
    // c.rft.
    prakt->ListPr->setListIndex(1);
    click(prakt->StartWork);
    ASSERT_EQ(recorder.opened.size(), 1);
    const QString copy = env.root() + QStringLiteral("/work/USERS/ivan/R1/a.rft");
    EXPECT_EQ(recorder.opened[0], copy);
    EXPECT_TRUE(prakt->Visible()); // back once the viewer closed

    // The teacher changes the template; the pupil's copy is not refreshed.
    QFile copyFile(copy);
    ASSERT_TRUE(copyFile.open(QIODevice::ReadOnly));
    const QByteArray first = copyFile.readAll();
    // The file has to be closed here, since the same object is opened again below to read the copy
    // from its start.
    copyFile.close();
    // The new bytes differ from the template the copy was made from, so a second copying would
    // show in the comparison below.
    env.writeFile("work/R1/a.rft", QByteArray("changed"));
    click(prakt->StartWork);
    ASSERT_TRUE(copyFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(copyFile.readAll(), first);

    // A task without its template starts on an empty work.
    prakt->ListPr->setListIndex(0);
    click(prakt->StartWork);
    EXPECT_EQ(recorder.opened.last(), env.root() + QStringLiteral("/work/USERS/ivan/R1/c.rft"));
    EXPECT_EQ(QFileInfo(recorder.opened.last()).size(), 0);
}

// Tasks on a full disk: the teacher's save of a task's work keeps the old template byte for
// byte with the editor's message; a pupil's first start of the task cannot take its copy of
// the template and says so, leaving no empty copy that would later pass for the pupil's work.
TEST_F(Tasks, OnAFullDiskATaskSaveKeepsTheOldFileAndAPupilsCopyThatCannotBeMadeIsTold)
{
    const QString work = env.folder(QStringLiteral("work"));
    WorkGrid grid;
    grid.setCell(0, 1, u("шаблон"));
    const QByteArray old = WorkFileBytes(grid, false, shell::state().ScrambleKey);
    // The first lambda lays down the task and its template. The second does the work under test
    // and returns a description of the first thing that went wrong, or an empty string when all
    // went well, which is what the final check compares with.
    const testenv::FullDiskResult run = testenv::onFullDisk(
        work,
        [&] {
            writeTask("a.txt", u("Яблоко"));
            env.writeFile("work/R1/a.rft", old);
        },
        [&]() -> QString {
            WorkGrid changed;
            // 5000 letters make the new work far larger than the one-word template it is to
            // replace.
            changed.setCell(0, 1, QString(5000, QChar(u'н')));
            if (WriteWorkFile(task("a.rft"), changed))
                return QStringLiteral("the save reported success");
            // Reads the template back from the disk, so a save that failed after touching the old
            // file would be caught as well as one that wrongly reported success.
            QFile f(task("a.rft"));
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != old)
                return QStringLiteral("the template changed");
            open();
            prakt->ListPr->setListIndex(0);
            click(prakt->StartWork);
            const QString copy = work + QStringLiteral("/USERS/ivan/R1/a.rft");
            if (QFileInfo::exists(copy))
                return QStringLiteral("a copy of %1 bytes was left").arg(QFileInfo(copy).size());
            const QStringList texts = env.answers.texts();
            // Two wordings are accepted because the run uses either a small full disk or a limit
            // on file size, and each gives its own reason for the failed write. The message at the
            // end names which of the two it was.
            const QStringList told = {u("Не удалось записать файл ") + copy + u(": на диске нет места."),
                                      u("Не удалось записать файл ") + copy
                                          + u(": файл больше, чем разрешено записывать.")};
            // The boxes come in the order of the two actions: the teacher's failed save first,
            // then the pupil's copy. The size is tested first so that both indexes exist when they
            // are read.
            if (texts.size() < 2 || texts[0] != u("Ошибка при открытии файла ") + task("a.rft")
                || !told.contains(texts[1]))
                return QStringLiteral("boxes: ") + texts.join(u'|');
            return QString();
        });
    EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
}

// A template that is a link is not copied through: the pupil's copy never holds the file
// the link names; the task starts on an empty work.
TEST_F(Tasks, ATemplateThatIsALinkIsNotCopiedThrough)
{
    writeTask("a.txt", u("Яблоко"));
    // The link's target has content and lies outside the work folder, so a copy of size 0 shows
    // that none of it was taken over.
    const QString secret = env.writeFile("secret.rft", "#0~0~тайна\r\n");
    env.folder("work/R1");
    ASSERT_TRUE(QFile::link(secret, env.root() + "/work/R1/a.rft"));
    open();
    prakt->ListPr->setListIndex(0);
    click(prakt->StartWork);
    ASSERT_EQ(recorder.opened.size(), 1);
    const QFileInfo copy(recorder.opened[0]);
    // The copy must not be a link itself either, or opening the pupil's work would still lead to
    // the target.
    EXPECT_FALSE(copy.isSymLink());
    EXPECT_EQ(copy.size(), 0);
}

TEST_F(Tasks, ATaskNameWithACommaOpensItsOwnWorkAndOneWithAQuoteIsNotListed)
{
    writeTask("x,y.txt", u("Запятая"));
    writeTask("q\"z.txt", u("Кавычка"));
    open();
    EXPECT_EQ(listed(), (QStringList{u("Запятая")}));
    // No row is selected beforehand, so the button has to work on the list as the window opens it.
    // The expected path keeps the comma, which shows the name was not cut there.
    click(prakt->StartWork);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], env.root() + QStringLiteral("/work/USERS/ivan/R1/x,y.rft"));
}

TEST_F(Tasks, AnEmptySectionSaysSoToThePupilAndToTheTeacher)
{
    open();
    // With no tasks, both ways in are tried: the pupil's button and then the teacher's item 2.
    // Each gives its own message, and the check below depends on this order.
    click(prakt->StartWork);
    teacher(2);
    EXPECT_EQ(env.answers.texts(),
              (QStringList{u("В данном разделе заданий пока нет!"), u("Сначала надо создать хотя бы одно задание.")}));
    EXPECT_TRUE(recorder.opened.isEmpty());
    // The key goes to the list and not to the form, so this also shows that Escape closes the
    // window while the list is what receives it.
    QTest::keyClick(prakt->ListPr, Qt::Key_Escape);
    EXPECT_FALSE(prakt->Visible());
}

// ---- the outside editor ----------------------------------------------------------------

class Editor : public Tasks {
protected:
    // The boxes the editor's start gave; the busy pointer's pictures, which this bare work
    // folder lacks, are reported too and left out here.
    QStringList boxes() const
    {
        QStringList out;
        for (const QString &text : env.answers.texts())
            if (!text.startsWith(u("Не найдено изображение")))
                out << text;
        return out;
    }
    // A stand-in editor: records its arguments one a line into args.txt, then runs `body`.
    QString fakeEditor(const QString &body, const QString &where = QString())
    {
        // The work folder is the default place for the program; a test passes another folder when
        // the path is to come from the settings instead.
        const QString path = (where.isEmpty() ? env.root() + QStringLiteral("/work") : where) + QStringLiteral("/Opus");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The shell quotes keep an argument with spaces on one line. Each start overwrites
        // args.txt, so args() tells of the latest run alone. The body comes after the recording
        // and can sleep or change files as an editor would.
        f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + env.root() + "/args.txt'\n" + body + "\n").toUtf8());
        f.close();
        // The file can be started only with this permission; one test takes it away again to get
        // an editor that is there but does not run.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
    QString setting(const QString &key)
    {
        QString value;
        // The default cannot be mistaken for a stored value, so a test can tell a key that was
        // never written from one that holds 0.
        shell::ReadIni(key, value, QStringLiteral("<none>"));
        return value;
    }
    QStringList args() const
    {
        QFile f(env.root() + QStringLiteral("/args.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Dropping empty parts removes the piece after the last line break. An argument that is an
        // empty string would be dropped too, so it cannot be seen through this list.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // A shell command that plays the editor's word that it has finished. It changes a line that
    // starts with Editing=1, so it has an effect only if RunEditor has written that value before
    // the program gets here.
    QString editingDone() const { return "sed -i 's/^Editing=1/Editing=0/' '" + shell::SettingsFilePath() + "'"; }
};

TEST_F(Editor, TheEditorGetsEditionProgramFolderFileAndPosition)
{
    // The space in the folder name shows that the program folder arrives as one argument and is
    // not split.
    shell::writableState().ProgramFolder = env.folder(QStringLiteral("my course"));
    fakeEditor(editingDone());
    const QString file = shell::state().WorkFolder + QStringLiteral("\\ini\\p1.txt");
    // The position is given with a trailing space and must reach the editor as 1234 without it.
    RunEditor(file, QStringLiteral("1234 "));
    EXPECT_EQ(args(), (QStringList{"#20", "*" + shell::state().ProgramFolder, shell::LocalPath(file), "1234"}));
    RunEditor(file, QString());
    EXPECT_EQ(args(), (QStringList{"#20", "*" + shell::state().ProgramFolder, shell::LocalPath(file)}));
    EXPECT_EQ(setting(kEditingKey), u("0"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
}

TEST_F(Editor, AfterTheEditTheScriptReopensWhereItWasAndTheIndexesAreRebuilt)
{
    env.writeText(QStringLiteral("work/P1/P1.SCR"), u("Первая\r\nВторая\r\nТретья"));
    env.writeText(QStringLiteral("work/ini/person.txt"), u("Юрий (1799-1837). Поэт.\r\nБорис (?-1200). Князь."));
    env.writeFile(QStringLiteral("work/ini/person.ndx"), QByteArray("0#old\r\n"));
    script::EngineState &e = script::writableEngine();
    // Makes the script below the one at call level 0, as if it were running when the editor is
    // called. The end of the test sets the level to -1 again.
    e.CallLevel = 0;
    script::CallLevelEntry &level = e.level();
    level.ScriptName = QStringLiteral("\\P1\\P1");
    level.ScriptHandle =
        shell::OpenTextFile(shell::LocalPath(shell::state().WorkFolder + QStringLiteral("\\P1\\P1.SCR")), 64);
    ASSERT_GE(level.ScriptHandle, 0);
    // The script's next line, its offset kept where the script's reader keeps it.
    auto readLine = [&level](QString &text) {
        // The level is captured by reference and its handle read on each call, so the same lambda
        // goes on working if the script has been reopened under another handle.
        int32_t offset = script::ReaderOffset(level.ScriptHandle);
        const bool read = shell::ReadTextLine(level.ScriptHandle, offset, text);
        script::SetReaderOffset(level.ScriptHandle, offset);
        return read;
    };
    QString line;
    // Reading one line moves the offset to the start of the second, and that is the place the
    // script must be at after the edit.
    ASSERT_TRUE(readLine(line));
    // A count other than 0 is needed here, or the check for 0 after the edit would prove nothing.
    reference::ThermCount() = 12;

    fakeEditor("sleep 1\nrm '" + env.root() + "/work/ini/person.ndx'\n" + editingDone() + "\nsleep 5");
    QElapsedTimer timer;
    timer.start();
    RunEditor(shell::state().WorkFolder + QStringLiteral("\\P1\\P1.scr"), QString());
    // The program itself runs for about 6 seconds, so a wait for its end would go over this limit.
    EXPECT_LT(timer.elapsed(), 4000); // the key ended the wait, not the program's end

    ASSERT_GE(level.ScriptHandle, 0);
    ASSERT_TRUE(readLine(line));
    // The second line comes next: an offset lost in the reopening would give the first line again.
    EXPECT_EQ(line, u("Вторая"));
    EXPECT_TRUE(QFile::exists(env.root() + QStringLiteral("/work/ini/person.ndx")));
    // One entry for each of the two lines in person.txt.
    EXPECT_EQ(shell::FR_R1().ListPers()->ListCount(), 2);
    EXPECT_EQ(reference::ThermCount(), 0);
    EXPECT_FALSE(reference::appMinimized());
    plat::closeFile(level.ScriptHandle);
    e.CallLevel = -1;
}

TEST_F(Editor, AnEditorThatEndsWithoutAWordEndsTheWaitSoonAfter)
{
    fakeEditor("sleep 1");
    QElapsedTimer timer;
    timer.start();
    RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\x.txt"), QString());
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(setting(kEditingKey), u("0"));
}

TEST_F(Editor, NoEditorOrOneThatCannotStartSaysSoAndLeavesNothingWaiting)
{
    RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\x.txt"), QString());
    EXPECT_EQ(boxes(), (QStringList{u("Редактор не установлен. Необходимо загрузить с сайта "
                                      "разработчика и установить обновление к учебнику.")}));
    // The key was never written, so the call gave up before it marked an edit as begun.
    EXPECT_EQ(setting(kEditingKey), u("<none>"));

    // Without this the boxes of the first half would be counted with those of the second.
    env.answers.clear();
    const QString opus = fakeEditor(QString());
    QFile(opus).setPermissions(QFile::ReadOwner | QFile::WriteOwner); // there, but no program
    QElapsedTimer timer;
    timer.start();
    RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\x.txt"), QString());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(boxes(), (QStringList{u("Не удалось запустить редактор: ") + opus}));
    // Here the key does exist and holds 0, unlike in the first half, so a failed start leaves no
    // mark that an edit is still going on.
    EXPECT_EQ(setting(kEditingKey), u("0"));
    EXPECT_FALSE(reference::appMinimized());
}

TEST_F(Editor, TheProgramFromTheSettingsAndAWorkFolderThatIsTheProgramFolderStaysPut)
{
    const QString bin = env.folder(QStringLiteral("bin"));
    // The program lies in bin and the work folder has none, so arguments can be recorded only if
    // the path from the settings was used.
    fakeEditor(editingDone(), bin);
    ASSERT_TRUE(shell::WriteIni(kEditorKey, bin + QStringLiteral("/Opus --ru")));
    // Both folders are now the same, and the checks at the end expect neither the stored VDIR nor
    // the work folder to change through the edit.
    shell::writableState().ProgramFolder = shell::writableState().WorkFolder;
    ASSERT_TRUE(shell::WriteIni(QStringLiteral("VDIR"), shell::state().WorkFolder));
    RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\x.txt"), QString());
    // The setting holds a program and an option in one string. The option must be split off and
    // come first, before the arguments RunEditor adds. If nothing was recorded, value(0) gives an
    // empty string and the check fails without reading past the list.
    EXPECT_EQ(args().value(0), u("--ru"));
    EXPECT_EQ(setting(QStringLiteral("VDIR")), shell::state().WorkFolder);
    EXPECT_EQ(shell::state().WorkFolder, env.root() + QStringLiteral("/work"));
}

} // namespace
