// The table window on the real lecture screen, driven by real mouse events: swaps within a
// column, refused and cancelled drops, merged first-column cells, the check as one
// question, the structure error and the rows left out, the scale-2 layout.

#include "exercises/check_para.h"
#include "exercises/test_runner.h"
#include "exercises/tables.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "services/journal_services.h"
#include "lecture/fr_menu.h"
#include "platform/runtime/trace.h"
#include "shell/writable_state.h"
#include "tests/exercises/exercise_helpers.h"
#include "tests/stage/screen_helpers.h"

#include <QGuiApplication>
#include <QTest>

using namespace exercises;

// Opens the table window inside the test process, works it with mouse events and checks cells,
// counters, journal and commands. A fixture first calls prepare(), which builds the screen and
// resets the shared test state; show() then writes a table file and loads it into the window, and
// drag() or a click on invis acts as the pupil. The cells carry a caption to read and a tag to
// judge by, and both move together in a swap. The window is the same one on each show(), so what
// an earlier table left in it can matter.
KRON_FIXED_TEST_SCREEN(1400, 1050);

namespace {

// Ends inside [TABLE 1], so a test just adds its rows. Those that need three columns add a second
// PROPORTION, which takes the place of this one. The tests add to a copy, which keeps the constant
// as it is.
const QStringList kTwoColumns = {"[DEFAULT]",
                                 "FORMPICTURE=zast\\fon3.pic",
                                 "RECTANGLE=600,900,6000,4000",
                                 "HIDEBOX=6900,6300,2400,480",
                                 "CAPTION=600,300,8400,500,Города",
                                 "[TABLE 1]",
                                 "PROPORTION=1;1"};

class TablesWindow : public stagetest::ScreenTest {
protected:
    void SetUp() override { prepare(1); }
    void TearDown() override
    {
        // The observer and the journal service both point into this fixture, so they are taken
        // away before its fields are destroyed.
        plat::setTraceObserver(nullptr);
        journal::setServices(nullptr);
        // Override cursors are stacked, and a test that stops in the middle of a drag can leave
        // some behind; the loop takes them off until none is left for the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        ScreenTest::TearDown();
    }
    // Kept apart from SetUp so that the fixture for scale 2 can run the same steps with another
    // number.
    void prepare(int scale)
    {
        setUpScreen(scale);
        InstallExercises();
        journal::setServices(&journal);
        journal::setCurrentUser(QStringLiteral("ivan"));
        env.folder("work/USERS");
        shell::writableState().EditionNumber = 20;
        shell::writableState().HumorOff = 1;
        // The counters are global. Starting from zero lets the tests expect exact totals after one
        // check.
        testState() = TestState();
        testState().TestParagraph = 5;
        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(QColor(0x2b, 0x45, 0x36));
        board.save(env.folder("course/zast") + QStringLiteral("/fon3.pic"), "PNG");
        // The top of the menu bar is the lower limit for the table's rows. At 7200 twips it leaves
        // room for the small tables here; one test moves it up to force rows out.
        lecture::FR_Menu().Move(0, 7200.0 * scale, 9600.0 * scale, 600);
        plat::host().grab(); // pending moves and resizes are delivered now, not over the table
        plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
            if (topic == plat::TraceTopic::Commands)
                commands << text;
        });
    }
    // Shows the table "[TABLE 1]" of the file's lines.
    TablesForm &show(const QStringList &lines)
    {
        env.writeText(QStringLiteral("course/ini/table.ini"),
                      lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        TestState &t = testState();
        t.TableRegistry.clear();
        t.TableRegistry.emplace_back();
        t.TableRegistry.back().Name = QStringLiteral("[TABLE 1]");
        TablesForm &w = Tables();
        w.CurrentExerciseEntry = 1;
        w.setVisible(true);
        w.loadtable();
        return w;
    }
    // A real drag: press on `from`, the mouse onto `to` (a point of the window when null),
    // let go there.
    void drag(QWidget *from, QWidget *to, QPoint windowPoint = {})
    {
        QWidget *target = to ? to : static_cast<QWidget *>(&Tables());
        const QPoint at = to ? to->rect().center() : windowPoint;
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, from->rect().center());
        QTest::mouseMove(target, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    }
    static QStringList column(const std::array<plat::FxLabel *, kTableCellRows> &cells, int rows, bool tags = false)
    {
        QStringList out;
        for (int i = 0; i < rows; ++i)
            out << (tags ? cells[i]->Tag() : cells[i]->Caption());
        return out;
    }

    RecordingJournal journal;
    QStringList commands;
};

TEST_F(TablesWindow, ADragWithinAColumnSwapsCaptionAndTag)
{
    // The keys are in order mode, so each cell's tag ends in the row it started in: 21, 22, 23 in
    // the second column. The expected lists below can then be read as where each cell came from.
    TablesForm &w = show(QStringList(kTwoColumns) << "PROPORTION=1;1;1"
                                                  << "a;Рюрик;862"
                                                  << "b;Ольга;945"
                                                  << "c;Олег;882"
                                                  << "CORRECT=a;3;1"
                                                  << "CORRECT=b;2;3"
                                                  << "CORRECT=c;1;2");
    // Done step by step and not with drag(), because the cursors have to be looked at while the
    // button is still down.
    QTest::mousePress(w.col2[0], Qt::LeftButton, Qt::NoModifier, w.col2[0]->rect().center());
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbSizeNS);
    QTest::mouseMove(w.col3[1], w.col3[1]->rect().center());
    EXPECT_EQ(w.col2[0]->DragIcon().shape(), Qt::ForbiddenCursor) << "over the other column";
    QTest::mouseMove(w.col2[2], w.col2[2]->rect().center());
    EXPECT_EQ(w.col2[0]->DragIcon().shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(w.col2[2], Qt::LeftButton, Qt::NoModifier, w.col2[2]->rect().center());

    EXPECT_EQ(column(w.col2, 3), (QStringList{"Олег", "Ольга", "Рюрик"}));
    // The tags went with the captions. Had they stayed behind, the check would judge the old
    // order.
    EXPECT_EQ(column(w.col2, 3, true), (QStringList{"23", "22", "21"}));
    EXPECT_EQ(column(w.col1, 3, true), (QStringList{"1a", "1b", "1c"})) << "the first column never moves";
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);

    // Rows 2 and 0 change places: 862, 945, 882 becomes 882, 945, 862.
    drag(w.col3[2], w.col3[0]);
    EXPECT_EQ(column(w.col3, 3), (QStringList{"882", "945", "862"}));
    drag(w.col3[1], w.col3[1]); // onto itself: swapped with itself
    EXPECT_EQ(column(w.col3, 3, true), (QStringList{"33", "32", "31"}));
}

TEST_F(TablesWindow, ARefusedDropBeepsAndADropOnTheBackgroundIsCancelled)
{
    TablesForm &w = show(QStringList(kTwoColumns) << "PROPORTION=1;1;1"
                                                  << "a;b;c"
                                                  << "d;e;f"
                                                  << "CORRECT=1;-1;-1"
                                                  << "CORRECT=1;-1;-1");
    // The count runs on through the whole process, so the test compares with its value from before
    // the drags.
    const int beeps = plat::beepCount();
    // Another movable column refuses the drop with one beep; the first column and the caption
    // below refuse without a sound, and the count stays at one more.
    drag(w.col2[0], w.col3[1]);
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    drag(w.col2[0], w.col1[1]); // the first column takes nothing, silently
    drag(w.col2[0], w.cap);
    EXPECT_EQ(plat::beepCount(), beeps + 1);

    QTest::mousePress(w.col2[1], Qt::LeftButton, Qt::NoModifier, w.col2[1]->rect().center());
    // The table's left edge is at 600 twips, which is 40 pixels at scale 1, so x = 20 lies beside
    // it.
    QTest::mouseMove(&w, QPoint(20, 400)); // the board beside the table
    EXPECT_EQ(plat::draggedControl(), nullptr) << "cancelled as soon as it leaves the cells";
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
    // The drag is already over, so letting go must neither beep nor swap.
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 400));
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    // The captions are what shows that nothing moved; both tags of the column are "21", and a swap
    // would not be seen in them.
    EXPECT_EQ(column(w.col2, 2), (QStringList{"b", "e"}));
    EXPECT_EQ(column(w.col3, 2), (QStringList{"c", "f"}));
    EXPECT_EQ(column(w.col2, 2, true), (QStringList{"21", "21"}));
}

TEST_F(TablesWindow, EqualFirstColumnTextsShowOneTallCellButNeverWithTheParkedRow)
{
    // A first table leaves "Города" in row 3; the second has only rows 0 to 2.
    show(QStringList(kTwoColumns) << "x;1"
                                  << "Города;2"
                                  << "Города;3"
                                  << "Города;4");
    TablesForm &w = show(QStringList(kTwoColumns) << "Города;Киев"
                                                  << "Города;Псков"
                                                  << "Города;Тверь");
    // Row 3 still holds the "Города" of the first table. The merge has to stop at the rows laid
    // out now, or the tall cell would take in a row that is not shown.
    ASSERT_EQ(w.LaidRows, 3);
    const double row = w.Sheet.RowHeight, overlap = 15;
    EXPECT_TRUE(w.col1[0]->Visible());
    EXPECT_FALSE(w.col1[1]->Visible());
    EXPECT_FALSE(w.col1[2]->Visible());
    // Neighbouring rows share 15 twips, so three rows lose two overlaps: with a row of 300 the
    // cell is 900 - 30 = 870 high.
    EXPECT_DOUBLE_EQ(w.col1[0]->Height(), 3 * row - 2 * overlap);
    EXPECT_DOUBLE_EQ(w.col1[3]->Top(), -10000);
    // Equal texts are merged in the first column alone; the second keeps a cell for each row,
    // every one starting a row less the overlap below the last.
    EXPECT_TRUE(w.col2[2]->Visible());
    EXPECT_DOUBLE_EQ(w.col2[2]->Top(), w.col2[0]->Top() + 2 * (row - overlap));
}

TEST_F(TablesWindow, OneWrongRowMakesTheTableOneWrongQuestion)
{
    shell::writableState().HumorOff = 0; // the reaction clip's place shows the picture handed on
    // As loaded, the first row reads "1122" where "1121" is asked for, and the second "1221" where
    // it is "1222".
    TablesForm &w = show(QStringList(kTwoColumns) << "Города;Посадник"
                                                  << "Должности;Новгород"
                                                  << "CORRECT=1;-2"
                                                  << "CORRECT=2;-1");
    // Starting from 3 and 2 shows that the check adds to the totals: one question more however
    // many rows are wrong, and no right answer more.
    testState().TestQuestions = 3;
    testState().TestRight = 2;
    QTest::mouseClick(w.invis, Qt::LeftButton, Qt::NoModifier, w.invis->rect().center());
    EXPECT_EQ(testState().TestQuestions, 4);
    EXPECT_EQ(testState().TestRight, 2);
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(commands.contains(QStringLiteral("Video \"\\zast\\anek6.avi\",196,290,35,20,0")))
        << commands.join(u'\n').toStdString();
    // The journal names the table by its caption, here the "Города" inherited from the defaults.
    EXPECT_EQ(journal.protocol, QStringList{QStringLiteral("Неверный ответ.  Таблица: Города")});

    // Put right by one drag, the same table counts right.
    commands.clear();
    show(QStringList(kTwoColumns) << "Города;Посадник"
                                  << "Должности;Новгород"
                                  << "CORRECT=1;-2"
                                  << "CORRECT=2;-1");
    drag(w.col2[0], w.col2[1]);
    QTest::mouseClick(w.invis, Qt::LeftButton, Qt::NoModifier, w.invis->rect().center());
    EXPECT_EQ(testState().TestQuestions, 5);
    EXPECT_EQ(testState().TestRight, 3);
    EXPECT_TRUE(commands.contains(QStringLiteral("Video \"\\zast\\anek5.avi\",196,290,35,20,0")));
}

TEST_F(TablesWindow, ARowWithoutKeyEndsTheCheckWithTheMessageAndTheTestGoesOn)
{
    // Three rows and two keys. The first two rows are right, so the check gets as far as the third
    // before it finds no key.
    TablesForm &w = show(QStringList(kTwoColumns) << "a;b"
                                                  << "c;d"
                                                  << "e;f"
                                                  << "CORRECT=1;-1"
                                                  << "CORRECT=1;-1");
    journal.protocol.clear();
    QTest::mouseClick(w.invis, Qt::LeftButton, Qt::NoModifier, w.invis->rect().center());
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибки в структуре файла.")});
    EXPECT_FALSE(w.Visible()) << "the pupil is not left in front of a dead table";
    // The table counts as asked but not as right, and since no judgement was reached, neither the
    // journal nor the error sound may report a wrong answer.
    EXPECT_EQ(testState().TestQuestions, 1);
    EXPECT_EQ(testState().TestRight, 0);
    EXPECT_FALSE(testState().AnswerChecked);
    EXPECT_TRUE(journal.protocol.isEmpty()) << "no answer was reported";
    EXPECT_FALSE(commands.contains(QStringLiteral("Wav \"\\zast\\Error.wav\",0.001")));
}

TEST_F(TablesWindow, RowsLeftOutBelowTheMenuBarAreNotJudged)
{
    // Rows 0 and 1 are right; rows 2 and 3 start wrong.
    const QStringList lines = {"[DEFAULT]",
                               "RECTANGLE=600,900,6000,4000",
                               "HIDEBOX=6900,6300,2400,480",
                               "[TABLE 1]",
                               "PROPORTION=1;1",
                               "a;b",
                               "c;d",
                               "e;f",
                               "g;h",
                               "CORRECT=1;-1",
                               "CORRECT=1;-1",
                               "CORRECT=2;-1",
                               "CORRECT=2;-1"};
    // The row height depends on the real font, so the table is shown once to learn it and again
    // after the menu bar has been moved.
    const double h = show(lines).Sheet.RowHeight;
    // Two rows end at 900 + 2h - 15 and the bar begins half a row lower. With h = 300 that is 1485
    // and 1635, while a third row would end at 1770.
    lecture::FR_Menu().setTop(900 + 2 * h - 15 + h / 2); // room for two rows, not for the third
    // Drops whatever the first showing put up, so the one message expected below belongs to the
    // second.
    env.answers.clear();
    TablesForm &w = show(lines);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Не хватило высоты прямоугольника.")});
    ASSERT_EQ(w.LaidRows, 2);
    EXPECT_TRUE(w.col2[1]->Visible());
    EXPECT_FALSE(w.col2[2]->Visible());
    // Rows left out are hidden and also moved far above the window, the same place the unused rows
    // get.
    EXPECT_DOUBLE_EQ(w.col2[2]->Top(), -10000);
    // The rows shown are right; the ones left out could never be put right.
    QTest::mouseClick(w.invis, Qt::LeftButton, Qt::NoModifier, w.invis->rect().center());
    EXPECT_EQ(testState().TestQuestions, 1);
    EXPECT_EQ(testState().TestRight, 1);
}

TEST_F(TablesWindow, ATableWithoutRowsCountsRight)
{
    // No PROPORTION and no rows, so there is nothing that could be wrong and the answer counts
    // right. HIDEBOX is still given, because it places the control that is clicked.
    TablesForm &w = show({"[TABLE 1]", "HIDEBOX=6900,6300,2400,480", "CAPTEXT=Пусто"});
    QTest::mouseClick(w.invis, Qt::LeftButton, Qt::NoModifier, w.invis->rect().center());
    EXPECT_EQ(testState().TestQuestions, 1);
    EXPECT_EQ(testState().TestRight, 1);
}

class TablesWindowAtScaleTwo : public TablesWindow {
protected:
    // Replaces the SetUp of the base and does not call it, so the screen is prepared once, at
    // scale 2; the clean-up is inherited.
    void SetUp() override { prepare(2); }
};

TEST_F(TablesWindowAtScaleTwo, CellsOverlapByTwoPixelsAndThePictureIsDoubled)
{
    // Columns of whole pixels (4200 twips), so only the overlap moves the edges.
    TablesForm &w = show(QStringList(kTwoColumns) << "RECTANGLE=600,900,6300,4000"
                                                  << "PROPORTION=1;1;1"
                                                  << "a;b;c"
                                                  << "d;e;f");
    for (plat::FxLabel *c : {w.col1[0], w.col2[0], w.col3[1]})
        EXPECT_EQ(c->prop(static_cast<plat::FxProp>(29)).toInt(), 2) << c->Name().toStdString();
    // Each cell begins two pixels before its neighbour ends, across and down, so the two frames
    // fall on the same line.
    EXPECT_EQ(w.col2[0]->x(), w.col1[0]->x() + w.col1[0]->width() - 2);
    EXPECT_EQ(w.col3[0]->x(), w.col2[0]->x() + w.col2[0]->width() - 2);
    EXPECT_EQ(w.col1[1]->y(), w.col1[0]->y() + w.col1[0]->height() - 2);
    EXPECT_EQ(w.Phon->Picture().size(), QSize(1280, 960));

    // On the screen: white cells framed in the text colour over the board.
    screenshot(QStringLiteral("table-scale2"));
    const QImage shot = plat::host().grab().toImage();
    // A label's geometry counts from the table window, the picture from the host, so the window's
    // own position is added.
    const QRect cell = w.col2[0]->geometry().translated(w.geometry().topLeft());
    // Three pixels down is just inside the two-pixel frame and above the text, so the cell's own
    // background is met.
    EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.top() + 3), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(cell.left(), cell.center().y()), QColor(Qt::black)) << "the shared frame line";
    const QRect last = w.col2[1]->geometry().translated(w.geometry().topLeft());
    EXPECT_EQ(shot.pixelColor(last.center().x(), last.bottom() + 40), QColor(0x2b, 0x45, 0x36)) << "the board below";
}

} // namespace
