// Drag and drop between controls as the run time has it, driven by real mouse events: a
// press on an automatic control starts the drag, DragOver and DragDrop name the source,
// Drag(vbCancelDrag) ends it with no drop, a refused drop beeps, the pointer shows the
// source's DragIcon.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "tests/tools/testenv.h"

#include <QGuiApplication>
#include <QTest>

namespace {

// Plays drags out on a form holding three labels in a row, sending each press, move and release
// straight to a chosen widget. Every label starts with a DragOver handler that adds a line to
// overs, so a test can check the order of events as well as the outcome; some tests replace that
// handler. Results are read from state outside the widgets: the dragged control, the application's
// override cursor and the running beep count. That cursor outlives a test, so TearDown has to
// clear it.
class Drag : public testenv::Test {
protected:
    void SetUp() override
    {
        form = new plat::Form;
        form->setName(QStringLiteral("F"));
        form->Move(0, 0, 6000, 4500);
        for (int i = 0; i < 3; ++i) {
            cells[i] = new plat::Label(form);
            cells[i]->setName(QStringLiteral("cell%1").arg(i));
            // In twips, 15 to the pixel: each cell is 80 by 40 pixels, and cell 1 starts at x =
            // 1800, pixel 120.
            cells[i]->Move(300 + i * 1500, 300, 1200, 600);
            cells[i]->onDragOver = [this, i](plat::ControlBase &source, double, double, int state) {
                // Reads as target<-source:state, where state is 0 on entering, 1 on leaving and 2
                // while moving over.
                overs << QStringLiteral("%1<-%2:%3").arg(i).arg(source.Name()).arg(state);
            };
        }
        form->Show();
    }
    void TearDown() override
    {
        // Override cursors form a stack, and a failed ASSERT returns before the release that would
        // end the drag, so pop until none is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        plat::destroyHost();
    }
    // Press on `from`, move onto `to` (the form's point when null), let go there.
    void dragTo(QWidget *from, QWidget *to, QPoint formPoint = {})
    {
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, from->rect().center());
        QWidget *target = to ? to : form;
        const QPoint at = to ? to->rect().center() : formPoint;
        // From here on `from` is not touched, because a DragOver handler may delete the source
        // during the move.
        QTest::mouseMove(target, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    }
    plat::Form *form = nullptr;
    std::array<plat::Label *, 3> cells{};
    QStringList overs;
};

TEST_F(Drag, APressOnAnAutomaticControlDragsItOntoTheControlUnderTheMouse)
{
    cells[0]->setDragMode(1);
    int downs = 0, clicks = 0;
    cells[0]->onMouseDown = [&](int, int, double, double) { ++downs; };
    cells[0]->onClick = [&] { ++clicks; };
    QString dropped;
    cells[1]->onDragDrop = [&](plat::ControlBase &source, double x, double y) {
        dropped = QStringLiteral("%1 at %2,%3").arg(source.Name()).arg(x).arg(y);
        return true;
    };
    // The count runs on across tests, so only the difference from this value means anything.
    const int beeps = plat::beepCount();

    QTest::mousePress(cells[0], Qt::LeftButton, Qt::NoModifier, cells[0]->rect().center());
    EXPECT_EQ(plat::draggedControl(), cells[0]);
    // ASSERT rather than EXPECT, since the next line dereferences the cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    QTest::mouseMove(cells[1], cells[1]->rect().center());
    QTest::mouseRelease(cells[1], Qt::LeftButton, Qt::NoModifier, cells[1]->rect().center());

    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0) << "a press that became a drag is no click";
    const QPoint c = cells[1]->rect().center();
    // The drop point is in twips relative to the target: the centre of an 80 by 40 pixel cell is
    // (39, 19), which gives "cell0 at 585,285".
    EXPECT_EQ(dropped, QStringLiteral("cell0 at %1,%2").arg(c.x() * 15).arg(c.y() * 15));
    // The source is itself the first target: the press enters cell 0, and the move leaves it
    // before entering cell 1.
    EXPECT_EQ(overs, (QStringList{"0<-cell0:0", "0<-cell0:1", "1<-cell0:0", "1<-cell0:2"}));
    EXPECT_EQ(plat::draggedControl(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(plat::beepCount(), beeps);
}

TEST_F(Drag, ManualControlsDoNotDragAndTheirClicksStay)
{
    int clicks = 0;
    cells[0]->onClick = [&] { ++clicks; };
    QTest::mouseClick(cells[0], Qt::LeftButton, Qt::NoModifier, cells[0]->rect().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(plat::draggedControl(), nullptr);
    EXPECT_TRUE(overs.isEmpty());
}

TEST_F(Drag, ARefusedDropBeepsAndADropWithoutHandlerPassesSilently)
{
    cells[0]->setDragMode(1);
    // Returning false is what refuses the drop.
    cells[1]->onDragDrop = [](plat::ControlBase &, double, double) { return false; };
    const int beeps = plat::beepCount();
    dragTo(cells[0], cells[1]);
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    dragTo(cells[0], cells[2]); // cell 2 has no DragDrop
    // Still one beep in total: a missing handler does not count as a refusal.
    EXPECT_EQ(plat::beepCount(), beeps + 1);
    EXPECT_EQ(plat::draggedControl(), nullptr);
}

TEST_F(Drag, DragZeroInDragOverCancelsWithNoDropAndTheFormGetsItsBackground)
{
    cells[0]->setDragMode(1);
    bool dropped = false;
    // Cancels on whatever state arrives first, so the drag is over before the release could drop.
    form->onDragOver = [](plat::ControlBase &source, double, double, int) { source.Drag(plat::vbCancelDrag); };
    form->onDragDrop = [&](plat::ControlBase &, double, double) { return dropped = true; };
    const int beeps = plat::beepCount();
    // The form is 400 by 300 pixels and the cells end at x = 300, y = 60, so this point lies on
    // bare form.
    dragTo(cells[0], nullptr, QPoint(380, 250)); // background, below the cells
    EXPECT_FALSE(dropped);
    EXPECT_EQ(plat::beepCount(), beeps);
    EXPECT_EQ(plat::draggedControl(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Once cancelled, the mouse is the controls' own again.
    int clicks = 0;
    cells[2]->onClick = [&] { ++clicks; };
    QTest::mouseClick(cells[2], Qt::LeftButton, Qt::NoModifier, cells[2]->rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(Drag, TheDragIconShowsAtOnceWhenAHandlerChangesIt)
{
    cells[0]->setDragMode(1);
    // Replaces the logging handler from SetUp, so cell 2 adds nothing to overs here.
    cells[2]->onDragOver = [](plat::ControlBase &source, double, double, int) {
        source.setDragIcon(plat::dragRefusedIcon());
    };
    QTest::mousePress(cells[0], Qt::LeftButton, Qt::NoModifier, cells[0]->rect().center());
    QTest::mouseMove(cells[2], cells[2]->rect().center());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Checked before the release, while the drag still holds the cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(cells[2], Qt::LeftButton, Qt::NoModifier, cells[2]->rect().center());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Drag, ASourceUnloadedDuringTheDragEndsIt)
{
    cells[0]->setDragMode(1);
    cells[1]->onDragOver = [this](plat::ControlBase &, double, double, int) {
        delete cells[0];
        // The handler may run again in the same drag; deleting null is harmless, a stale pointer
        // is not.
        cells[0] = nullptr;
    };
    bool dropped = false;
    cells[1]->onDragDrop = [&](plat::ControlBase &, double, double) { return dropped = true; };
    dragTo(cells[0], cells[1]);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(plat::draggedControl(), nullptr);
}

} // namespace
