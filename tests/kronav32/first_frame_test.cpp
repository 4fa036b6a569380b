// The start-up trace's report of the first frame rides on the application's exposures. It
// must leave them to the window as well: the program's own wait for its first exposure
// watches the window, and a report that kept the exposure to itself made every traced
// start wait that whole time out.
#include "kronav32/first_frame.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct ExposuresSeen : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Expose;
        return false;
    }
};

struct Drawn : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

TEST(FirstFrameReport, TheWindowsOwnFiltersSeeTheExposureItReports)
{
    FirstFrameReport::install();
    Drawn window;
    window.resize(64, 48);
    window.winId();
    ExposuresSeen seen;
    window.windowHandle()->installEventFilter(&seen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.paints > 0, 10000);
    EXPECT_GE(seen.count, 1) << "the report kept the exposure from the window";
    EXPECT_EQ(window.paints, 1) << "the exposure was drawn twice";
}

} // namespace
