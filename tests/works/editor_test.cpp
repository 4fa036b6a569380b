// The works editor window: its file commands and the question on changes, the rows and
// their clipboard, drops of the viewer's labels, and what the window shows. Real clicks on
// the row numbers, keys into the boxes, drags of the forms layer.

#include "services/journal_services.h"
#include "platform/forms/screen.h"
#include "platform/text/text.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/as_owner.h"
#include "tests/tools/caption_ink.h"
#include "tests/tools/full_disk.h"
#include "tests/tools/testenv.h"
#include "works/fr_script.h"
#include "works/work_grid.h"
#include "works/works_editor.h"
#include "works/works_frame.h"
#include "works/works_state.h"
#include "works/writable_state.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace works;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

using testenv::asOwnerWith;

class Editor : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().ScrambledFiles = true;
        InstallWorks();
        works::services().ShowScript();
        ed = &FR_Script();
        QApplication::processEvents();
    }
    void TearDown() override { UnloadScriptEditor(); }

    void menu(const char *name, int index = -1)
    {
        for (QAction *a : ed->findChildren<QAction *>())
            if (a->objectName() == QLatin1String(name) && (index < 0 || a->property("Index").toInt() == index)) {
                a->trigger();
                return;
            }
        FAIL() << "no menu item " << name;
    }
    // A press on row number k, as the pupil's mouse gives it.
    void pressLabel(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *b = ed->Border[static_cast<size_t>(k)];
        env.clock.advance(1000); // a new press, not the last one coming round again
        QTest::mouseClick(b, Qt::LeftButton, mods, b->rect().center());
    }
    void typeInto(int box, const QString &text)
    {
        QWidget *e = ed->T[static_cast<size_t>(box)]->editor();
        e->setFocus(Qt::MouseFocusReason);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &press);
        }
    }
    void fillRow(int row, const QString &text, const QString &link = QString())
    {
        ed->grid().setCell(row, 1, text);
        ed->grid().setLink(row, link);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &r : env.answers.records())
            out << r.request.text;
        return out;
    }
    // The message boxes alone (the file dialogs are recorded as "<file> <title>").
    QStringList boxes() const { return messages().filter(QRegularExpression(QStringLiteral("^(?!<file> )"))); }
    // A viewer label dragged onto box i with the forms layer's drag.
    void dropLabel(int box, const QString &tag, const QString &caption)
    {
        auto *source = new plat::Label(ed);
        source->setName(QStringLiteral("Source"));
        source->setTag(tag);
        source->setCaption(caption);
        source->setDragMode(1);
        source->setGeometry(0, 0, 30, 10);
        source->show();
        QWidget *target = ed->T[static_cast<size_t>(box)];
        QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, source->rect().center());
        QTest::mouseMove(target, target->rect().center());
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        delete source;
    }

    // The work's rows shown again and the frame as the screen shows it, kept under
    // build*/screenshots/<name>.
    QImage shownWork(const char *name)
    {
        ed->Refill();
        QApplication::processEvents();
        const QImage shot = MDIFrm().grab().toImage();
        QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
        shot.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/") + QLatin1String(name));
        return shot;
    }
    // An unchanged new work and no boxes recorded, as after "&Новая".
    void StartFresh()
    {
        ed->StartEmptyWork();
        env.answers.clear();
    }

    FR_ScriptForm *ed = nullptr;
};

TEST_F(Editor, ATypedTextIsTheWorksCellAndMarksItChangedWithoutTilde)
{
    typeInto(21, u("Мой~ текст"));
    EXPECT_EQ(ed->grid().cell(1, 1), u("Мой текст"));
    EXPECT_TRUE(worksState().WorkChanged);
}

TEST_F(Editor, AWorkIsReadInEitherFormAndNoWorkGivesTheMessage)
{
    WorkGrid grid;
    grid.setCell(2, 1, u("Строка"));
    const QString plain = env.writeFile("p.rft", WorkFileBytes(grid, false, shell::state().ScrambleKey));
    const QString scrambled = env.writeFile("s.rft", WorkFileBytes(grid, true, shell::state().ScrambleKey));
    shell::writableState().ScrambledFiles = false;
    ed->ImpRef(scrambled);
    EXPECT_EQ(ed->T[22]->Text(), u("Строка"));
    ed->grid().clear();
    shell::writableState().ScrambledFiles = true;
    ed->ImpRef(plain);
    EXPECT_EQ(ed->T[22]->Text(), u("Строка"));
    EXPECT_FALSE(worksState().WorkChanged);

    const QString bad = env.writeFile("x.rft", "xyz");
    ed->ImpRef(bad);
    EXPECT_EQ(messages(), QStringList{u("Ошибка при открытии файла ") + bad});
    EXPECT_EQ(ed->grid().cell(2, 1), u("Строка"));
}

TEST_F(Editor, CancelOnNewOpenAndExitKeepsTheWorkItsCaptionAndItsMark)
{
    const QString path = env.writeFile("w.rft", WorkFileBytes(WorkGrid(), true, shell::state().ScrambleKey));
    ed->ImpRef(path);
    ed->setCaption(path);
    typeInto(20, u("изменено"));
    for (const auto &[name, index] : {std::pair{"file1", 0}, std::pair{"file1", 1}, std::pair{"Exit", -1}}) {
        env.answers.clear();
        env.answers.answer(plat::vbCancel);
        menu(name, index);
        EXPECT_EQ(messages(), QStringList{u("Работа изменена, сохранить её?")}) << name << index;
        EXPECT_EQ(ed->caption(), path);
        EXPECT_EQ(ed->grid().cell(0, 1), u("изменено"));
        EXPECT_TRUE(worksState().WorkChanged);
        EXPECT_TRUE(worksState().EditorOpen);
    }
}

TEST_F(Editor, YesThenACancelledDialogOnExitKeepsTheEditor)
{
    typeInto(20, u("новое"));
    env.answers.answer(plat::vbYes);
    env.answers.answerFile(QString());
    menu("Exit");
    EXPECT_TRUE(worksState().EditorOpen);
    EXPECT_FALSE(MDIFrm().isHidden());
    EXPECT_EQ(ed->grid().cell(0, 1), u("новое"));
    EXPECT_EQ(ed->caption(), u("Новая работа"));
}

TEST_F(Editor, SaveAsWritesTheWorkAndASaveIntoAReadOnlyFolderKeepsTheOldFileAndTheMark)
{
    typeInto(20, u("первое"));
    const QString path = env.root() + QStringLiteral("/work/w.rft");
    env.answers.answerFile(path);
    menu("file1", 3);
    EXPECT_EQ(ed->caption(), path);
    EXPECT_FALSE(worksState().WorkChanged);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    WorkGrid back;
    ASSERT_TRUE(ParseWorkFile(saved, shell::state().ScrambleKey, back));
    EXPECT_EQ(back.cell(0, 1), u("первое"));

    // A work in a read-only folder: the save fails with the message, the old file stays,
    // the work stays marked changed.
    const QString folder = env.folder(QStringLiteral("ro"));
    const QString old = env.writeFile(QStringLiteral("ro/alt.rft"), saved);
    ed->setCaption(old);
    typeInto(21, u("второе"));
    EXPECT_TRUE(asOwnerWith(env.root(), folder, 0500, old, S_IRUSR | S_IWUSR, [&] {
        env.answers.clear();
        menu("file1", 2);
        return messages() == QStringList{u("Ошибка при открытии файла ") + old} && worksState().WorkChanged;
    }));
    QFile o(old);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), saved);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("alt.rft")}) << "no copy left beside it";
}

// A work saved on a full disk (its folder a full small file system): "Сохранить" after a
// typed row leaves the old file as it was, byte for byte, shows the message and keeps the
// work marked changed. The file was once emptied to 0 bytes without a word.
TEST_F(Editor, ASaveOnAFullDiskKeepsTheOldWorkWholeAndSaysSo)
{
    const QString folder = env.folder(QStringLiteral("full"));
    const QString path = folder + QStringLiteral("/w.rft");
    const QByteArray old = "#1~0~keep me\r\n";
    const testenv::FullDiskResult run = testenv::onFullDisk(
        folder, [&] { env.writeFile(QStringLiteral("full/w.rft"), old); },
        [&]() -> QString {
            if (!ed->ImpRef(path))
                return QStringLiteral("not opened");
            ed->setCaption(path);
            typeInto(20, u("новая строка"));
            env.answers.clear();
            menu("file1", 2);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return QStringLiteral("the work is gone");
            const QByteArray now = f.readAll();
            if (now != old)
                return QStringLiteral("the work is now %1 bytes: ").arg(now.size()) + QString::fromLatin1(now.left(40));
            if (boxes() != QStringList{u("Ошибка при открытии файла ") + path})
                return QStringLiteral("boxes: ") + boxes().join(u'|');
            if (!worksState().WorkChanged)
                return QStringLiteral("the work is no longer marked changed");
            return QString();
        });
    EXPECT_EQ(run.failure, QString()) << (run.mounted ? "full tmpfs" : "size limit");
}

// The largest cell a work holds opens in the editor at about the cost of its text box
// alone: at most a few times a plain text box of the same size and type showing the same
// text (the row's height once laid the whole text out: a 63 MiB cell took half a minute).
// A text typed or pasted beyond the cap is cut there, so that the saved work reads back.
TEST_F(Editor, TheLargestCellOpensAtTheCostOfItsBoxAndALongerTextIsCutToIt)
{
    for (const bool oneLine : {false, true}) {
        SCOPED_TRACE(oneLine ? "one line" : "many lines");
        QByteArray file = "#1~0~";
        const QByteArray line = oneLine ? QByteArray(kMaxWorkCellChars - 10, 'w')
                                        : plat::toCp1251(u("слово за словом ").repeated(6)) + "\r\n";
        do
            file += line;
        while (!oneLine && file.size() + line.size() < kMaxWorkCellBytes - 10);
        const QString path = env.writeFile(QStringLiteral("big.rft"), file);
        const auto open = [&] {
            StartFresh();
            QElapsedTimer timer;
            timer.start();
            EXPECT_TRUE(ed->ImpRef(path));
            QApplication::processEvents();
            return timer.nsecsElapsed();
        };
        qint64 editor = open();
        const QString text = ed->T[20]->Text();
        const auto plain = [&] {
            QPlainTextEdit box;
            box.setFont(ed->T[20]->editor()->font());
            box.setGeometry(ed->T[20]->geometry());
            box.show();
            QElapsedTimer timer;
            timer.start();
            box.setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            QApplication::processEvents();
            return timer.nsecsElapsed();
        };
        qint64 alone = plain();
        for (int turn = 0; turn < 2; ++turn) {
            editor = std::min(editor, open());
            alone = std::min(alone, plain());
        }
        EXPECT_FALSE(ed->grid().cell(0, 1).isEmpty());
        EXPECT_GT(text.size(), kMaxWorkCellChars - 100) << "the whole text is in the box";
        EXPECT_LE(editor, 5 * alone) << editor << " ns against the box alone " << alone << " ns";
    }
    StartFresh();
    ed->T[20]->setText(QString(kMaxWorkCellChars + 5, QChar(u'я'))); // as a paste gives it
    EXPECT_EQ(ed->grid().cell(0, 1).size(), kMaxWorkCellChars);
}

TEST_F(Editor, ANameTypedWithoutItsExtensionIsSavedAsAWorkThatOpenListsAgain)
{
    typeInto(20, u("без расширения"));
    const QString typed = env.root() + QStringLiteral("/work/meine");
    env.answers.answerFile(typed);
    menu("file1", 3);
    EXPECT_EQ(ed->caption(), typed + QStringLiteral(".rft"));
    EXPECT_FALSE(QFile::exists(typed));
    EXPECT_EQ(QDir(env.root() + QStringLiteral("/work")).entryList({QStringLiteral("*.rft")}, QDir::Files),
              QStringList{QStringLiteral("meine.rft")});

    // The name with its extension is taken: the pupil is asked, and No writes nothing.
    env.answers.clear();
    typeInto(21, u("ещё"));
    env.answers.answerFile(typed);
    env.answers.answer(plat::vbNo);
    menu("file1", 3);
    EXPECT_EQ(boxes(), QStringList{u("Файл ") + typed + u(".rft уже существует. Заменить его?")});
    EXPECT_TRUE(worksState().WorkChanged);
    WorkGrid back;
    ASSERT_TRUE(ReadWorkFile(typed + QStringLiteral(".rft"), back));
    EXPECT_TRUE(back.cell(1, 1).isEmpty());
}

// Files "&Открыть" may be given: one that merely begins with the scrambled "#" is refused
// (and a later Save cannot overwrite it), a work saved by a UTF-8 editor opens.
TEST_F(Editor, AFileThatIsNoWorkIsRefusedAndAByteOrderMarkIsSkipped)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        {"three.rft", plat::toCp1251(u("3 минуты у реки\r\nи ещё строка\r\n")), false},
        {"one-line.rft", plat::toCp1251(u("3 ночи и дни~n")), false},
        {"hash.rft", QByteArray("# notes\r\nplain text\r\n"), false},
        {"bom.rft", QByteArray("\xEF\xBB\xBF") + u("#1~0~Привет\r\n#0~2~Ссылка~Pic1 a.jpg\r\n").toUtf8(), true},
    };
    for (const Case &c : cases) {
        StartFresh();
        const QString path = env.writeFile(c.name, c.bytes);
        env.answers.answerFile(path);
        menu("file1", 1);
        if (c.opens) {
            EXPECT_TRUE(boxes().isEmpty()) << c.name;
            EXPECT_EQ(ed->caption(), path) << c.name;
            EXPECT_EQ(ed->grid().cell(0, 1), u("Привет")) << c.name;
            EXPECT_EQ(ed->grid().cell(2, 0), u("Ссылка")) << c.name;
            EXPECT_EQ(ed->grid().link(2), u("Pic1 a.jpg")) << c.name;
            continue;
        }
        EXPECT_EQ(boxes(), QStringList{u("Ошибка при открытии файла ") + path}) << c.name;
        EXPECT_EQ(ed->caption(), u("Новая работа")) << c.name;
        // Save asks for a name (cancelled here): the file is never written over.
        typeInto(20, u("текст"));
        env.answers.answerFile(QString());
        menu("file1", 2);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes) << c.name;
    }
}

TEST_F(Editor, RowCommandsActOnTheSelectedRowNumbers)
{
    pressLabel(1);
    menu("Cop");
    EXPECT_TRUE(messages().isEmpty());
    env.answers.clear();
    // Nothing selected: the message, nothing else.
    UnloadScriptEditor();
    works::services().ShowScript();
    ed = &FR_Script();
    menu("DelLin");
    EXPECT_EQ(messages(), QStringList{u("Строка не выделена")});

    for (int r = 0; r < 3; ++r)
        fillRow(r, QStringLiteral("r%1").arg(r), QStringLiteral("Pic1 %1.jpg").arg(r));
    ed->Refill();
    pressLabel(1);
    pressLabel(3, Qt::ShiftModifier);
    EXPECT_EQ(ed->SelStart(), 1);
    EXPECT_EQ(ed->SelEnd(), 3);
    menu("Cop");
    // Three rows into two: two.
    pressLabel(6);
    pressLabel(7, Qt::ShiftModifier);
    menu("Inser");
    EXPECT_EQ(ed->grid().cell(5, 1), u("r0"));
    EXPECT_EQ(ed->grid().link(6), u("Pic1 1.jpg"));
    EXPECT_TRUE(ed->grid().cell(7, 1).isEmpty());
    // Into one: the first only.
    pressLabel(10);
    menu("Inser");
    EXPECT_EQ(ed->grid().cell(9, 1), u("r0"));
    EXPECT_TRUE(ed->grid().cell(10, 1).isEmpty());
    // No over a filled row keeps it, link included; the next empty row is pasted.
    fillRow(12, u("eigen"), u("Pic1 eigen.jpg"));
    ed->Refill();
    env.answers.clear();
    env.answers.answer(plat::vbNo);
    pressLabel(13);
    pressLabel(14, Qt::ShiftModifier);
    menu("Inser");
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(ed->grid().cell(12, 1), u("eigen"));
    EXPECT_EQ(ed->grid().link(12), u("Pic1 eigen.jpg"));
    EXPECT_EQ(ed->grid().cell(13, 1), u("r1"));
}

TEST_F(Editor, DeleteTakesTheFirstSelectedRowCutTakesAllAndInsertKeepsRow2000)
{
    for (int r = 0; r < 6; ++r)
        fillRow(r, QStringLiteral("r%1").arg(r));
    fillRow(2000, u("fest"));
    ed->Refill();
    pressLabel(1);
    pressLabel(3, Qt::ShiftModifier);
    menu("DelLin");
    EXPECT_EQ(ed->grid().cell(0, 1), u("r1"));
    menu("Cut");
    EXPECT_EQ(ed->grid().cell(0, 1), u("r4"));
    EXPECT_EQ(ed->SelStart(), 1);
    menu("InsLine");
    EXPECT_TRUE(ed->grid().cell(0, 1).isEmpty());
    EXPECT_EQ(ed->grid().cell(1, 1), u("r4"));
    EXPECT_EQ(ed->grid().cell(2000, 1), u("fest"));
    // Row 1999 holds something: no insert, which would lose it.
    fillRow(1999, u("vorletzte"));
    env.answers.clear();
    menu("InsLine");
    EXPECT_EQ(messages(), QStringList{u("Строка вставить нельзя: строка 2000 не пуста.")});
    EXPECT_EQ(ed->grid().cell(1999, 1), u("vorletzte"));
}

TEST_F(Editor, DropsOfLinksHeadingsAndDocuments)
{
    works::services().MaximizeEditor(); // all twenty rows on the screen
    QApplication::processEvents();
    ed->VScroll1->setValue(10);
    dropLabel(15, u("Pic1 \\P1\\1.jpg"), u("Картина"));
    EXPECT_EQ(ed->grid().link(25), u("Pic1 \\P1\\1.jpg"));
    EXPECT_EQ(ed->grid().cell(25, 0), u("Картина"));
    EXPECT_TRUE(worksState().WorkChanged);

    worksState().ViewerCaption = u("§3-4. Реформы (текст лекции)");
    dropLabel(1, u("GoLabel 3"), u("Введение"));
    EXPECT_EQ(ed->grid().link(11), u("Call \\P3_4\\P3_4_3"));
    EXPECT_EQ(ed->grid().cell(11, 0), u("§3-4. Лекция Введение"));
    worksState().ViewerCaption = u("§12. Итоги (текст лекции)");
    dropLabel(2, u("GoLabel 3"), u("Итоги"));
    EXPECT_EQ(ed->grid().link(12), u("Call \\P12\\P12_3"));

    shell::writableState().ScrambledFiles = false; // the course's texts are plain
    env.writeText(QStringLiteral("course/ini/docs.txt"),
                  u("Вступление\nДокумент 2\nВторой <a1Pic1 x.jpg>документ</a>\n\n"
                    "Документ 3\nТретий\nДокумент 5\nПятый\n"));
    dropLabel(21, u("Doc \"\\ini\\docs.txt\",\"2;5;\""), u("Документы"));
    EXPECT_EQ(ed->grid().cell(11, 1), u("Второй документ\r\nПятый\r\n"));
    dropLabel(22, u("Doc \"\\ini\\docs.txt\",\"2;5\""), u("Документы"));
    EXPECT_EQ(ed->grid().cell(12, 1), u("Второй документ\r\n"));
    // A document file that cannot be read leaves the cell's text.
    typeInto(23, u("bleibt"));
    dropLabel(23, u("Doc \"\\ini\\fehlt.txt\",\"2;\""), u("Документы"));
    EXPECT_EQ(ed->grid().cell(13, 1), u("bleibt"));
}

TEST_F(Editor, AScrolledUnchangedWorkAsksNothingOnClose)
{
    WorkGrid grid;
    grid.setCell(150, 1, u("weit unten"));
    const QString path = env.writeFile("w.rft", WorkFileBytes(grid, true, shell::state().ScrambleKey));
    ed->ImpRef(path);
    EXPECT_EQ(ed->VScroll1->maximum(), 250);
    QTest::keyClick(ed->VScroll1, Qt::Key_PageDown);
    ed->VScroll1->setValue(140);
    EXPECT_EQ(ed->T[30]->Text(), u("weit unten"));
    menu("Exit");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_FALSE(worksState().EditorOpen);
    EXPECT_TRUE(MDIFrm().isHidden());
}

TEST_F(Editor, TheSplittersKeepTheirPlaceInThePupilsFileOnly)
{
    EXPECT_EQ(ed->Splitter1(), 23);
    EXPECT_EQ(ed->Splitter2(), 75);
    const QList<int> sizes = ed->Splitter->sizes();
    const int total = sizes[0] + sizes[1] + sizes[2];
    EXPECT_NEAR(sizes[0] * 100.0 / total, 23, 1);
    EXPECT_NEAR(sizes[1] * 100.0 / (sizes[1] + sizes[2]), 75, 1);
    // A guest's move writes no pupil file.
    QSplitterHandle *handle = ed->Splitter->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    QTest::mouseMove(handle, handle->rect().center() + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center() + QPoint(60, 0));
    EXPECT_GT(ed->Splitter1(), 23);
    EXPECT_FALSE(QDir(shell::state().WorkFolder + QStringLiteral("/USERS")).exists());
}

TEST_F(Editor, TheWindowShowsLinkCaptionsBlueAndCommentsRed)
{
    fillRow(0, u("Текст"));
    ed->grid().setCell(0, 0, u("ССЫЛКА ССЫЛКА"));
    ed->grid().setCell(0, 2, u("ЗАДАНИЕ ЗАДАНИЕ"));
    const QImage shot = shownWork("works_editor.png");
    auto count = [&](QWidget *box, auto pred) {
        const QRect r(box->mapTo(&MDIFrm(), QPoint(0, 0)), box->size());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += pred(QColor(shot.pixel(x, y))) ? 1 : 0;
        return n;
    };
    const auto blue = [](const QColor &c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; };
    const auto red = [](const QColor &c) { return c.red() > 150 && c.blue() < 90 && c.green() < 90; };
    EXPECT_GT(count(ed->T[0], blue), 40);
    EXPECT_EQ(count(ed->T[0], red), 0);
    EXPECT_GT(count(ed->T[40], red), 40);
    EXPECT_EQ(count(ed->T[20], blue) + count(ed->T[20], red), 0);
    EXPECT_EQ(count(ed->T[1], blue), 0); // an empty row shows nothing
}

// At a larger type (three times "&Крупнее") the column headers show their captions whole,
// and a cell whose text wraps shows all its lines in a row of its own height, without the
// box's own scroll bar.
TEST_F(Editor, HeadersShowWholeAndAWrappedCellFitsItsRowWithoutAScrollBar)
{
    for (int i = 0; i < 3; ++i)
        menu("SS1", 4);
    fillRow(0, u("Первая строка текста, которая длинная и переносится в своей ячейке на несколько строк, "
                 "потому что ячейка узкая.\r\nВторая строка.\r\nТретья."));
    ed->grid().setCell(0, 2, u("Задание: прочитать, сравнить и ответить на вопросы к тексту параграфа."));
    const QImage shot = shownWork("works_editor_large_type.png");

    for (const int k : {21, 22, 23}) {
        plat::Label *header = ed->Border[static_cast<size_t>(k)];
        const QRect inner(header->mapTo(&MDIFrm(), QPoint(1, 1)), header->size() - QSize(2, 2));
        const int ink = testink::inkPixels(shot.copy(inner), Qt::black, QColor(0xC0, 0xC0, 0xC0));
        const int whole =
            testink::wholeCaptionInk(header->Caption(), header->font(), Qt::black, QColor(0xC0, 0xC0, 0xC0));
        EXPECT_GE(ink, whole * 9 / 10) << header->Caption().toStdString() << " of " << whole;
    }
    for (const int box : {20, 40}) {
        auto *edit = qobject_cast<QPlainTextEdit *>(ed->T[static_cast<size_t>(box)]->editor());
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->document()->blockCount(), 1);
        EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0) << box;
        EXPECT_FALSE(edit->verticalScrollBar()->isVisible()) << box;
    }
    EXPECT_GT(ed->T[20]->height(), 3 * QFontMetrics(ed->T[20]->editor()->font()).lineSpacing()) << "more than one line";
}

} // namespace
