// The chronology window, driven with real keys and clicks on the offscreen screen while
// ShowHron waits for it to close.
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "services/journal_services.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "reference/fr_hron.h"
#include "reference/reference_library.h"
#include "script/engine_state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/tools/caption_ink.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

using namespace reference;

namespace {

// Drives the chronology window with key presses and mouse events while ShowHron is blocked waiting
// for it to close, then checks what the window showed and what it left behind. A test queues
// lambdas in steps and calls run(), which adds a final Esc and opens the window; the fixture's
// onDoEvents hook then takes the steps off the queue one at a time. The two recorders stand in for
// the journal and works services and keep what the window sent them. Edition, scale factor and
// menu tag are put in place before the window opens. Locals that steps capture by reference stay
// alive because the test body goes on only after ShowHron returns.
struct RecordingJournal : PlaceholderJournal {
    QStringList protocol;
    void WriteProtocol(const QString &text) override { protocol << text; }
};

struct RecordingWorks : PlaceholderWorks {
    QStringList edited;
    // File and argument are joined with a bar, so a call with an empty argument is recorded as the
    // path followed by a lone "|".
    void RunEditor(const QString &file, const QString &argument) override { edited << file + u'|' + argument; }
};

// Sees whether a widget was hidden (and so drawn again).
struct HideWatch : QObject {
    bool hidden = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            hidden = true;
        // Returning false lets the watched widget handle the event as usual, so watching does not
        // change what is watched.
        return false;
    }
};

// Holds the service recorders and the step queue. The global service pointers and the clock hook
// refer to this object, so TearDown has to take them back before it is destroyed.
class HronWindow : public reftest::ChronoTest {
protected:
    void SetUp() override
    {
        ChronoTest::SetUp();
        shell::writableState().CourseTitle = QStringLiteral("Демо");
        // Positions count fifteen units to a design pixel, so the lecture frame is 640 by 480
        // pixels with its corner at the origin. The edition 19 test measures from this frame.
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        journal::setServices(&journal);
        works::setServices(&works);
        reference::setServices(&referenceLibrary());
        // The window opens at the year in this tag; the demo course test replaces it with a year
        // and an event.
        script::writableEngine().MenuButtonTag[7] = QStringLiteral("1917~~1917");
        QStringList lines = reftest::fixtureLines(120);
        // Index 44 lies a few lines below the first visible line, 40, so the link is in view as
        // soon as the window opens at 1917.
        lines[44] = QStringLiteral("*45 марта. См. <a1Hron 1890 : Hron>девяностые годы</a> и далее");
        writeChronology(lines);
        QDir().mkpath(env.folder(QStringLiteral("course/zast")));
        // The picture is copied under the environment's root, so the background test can rewrite
        // it without touching the demo course in the source tree.
        QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/kalend.pic"),
                    env.root() + QStringLiteral("/course/zast/kalend.pic"));
        // Each step runs once, at an event pump while the window waits for the user.
        env.clock.onDoEvents = [this] {
            FR_HronForm *f = FR_HronIfOpen();
            if (!f || !f->Back->Visible()) {
                // With no window open, or one not visible yet, the wait starts afresh, so every
                // opening gets its own start time.
                shownAt = -1;
                return;
            }
            // The window waits for the user once time passes after it was shown.
            if (shownAt < 0)
                shownAt = env.clock.elapsedMs();
            // A step waits until the clock has moved past the moment the window was first seen,
            // and until both Back and BTop are enabled. The call that sets shownAt therefore runs
            // no step itself. The running flag keeps a step that pumps events from starting the
            // next one inside itself.
            if (running || steps.empty() || env.clock.elapsedMs() == shownAt || !f->Back->isEnabled()
                || !f->BTop->isEnabled())
                return;
            running = true;
            // The step is copied out and popped before it is called, because it may push itself
            // back onto the front of the queue.
            auto step = steps.front();
            steps.pop_front();
            step(*f);
            running = false;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes first; nothing pumped during the rest of the
        // teardown can then reach the queue.
        env.clock.onDoEvents = nullptr;
        journal::setServices(nullptr);
        works::setServices(nullptr);
        reference::setServices(nullptr);
        plat::destroyHost();
        ChronoTest::TearDown();
    }
    // Queues Esc behind the test's own steps, so the window closes once they are done and ShowHron
    // returns. An empty queue gives a plain open and Esc. It can be called several times in a
    // test, each call being a new opening.
    void run()
    {
        steps.push_back([](FR_HronForm &f) { QTest::keyClick(&f, Qt::Key_Escape); });
        ShowHron();
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps did not run";
        EXPECT_EQ(FR_HronIfOpen(), nullptr);
    }
    static void key(FR_HronForm &f, Qt::Key k) { QTest::keyClick(&f, k); }
    static void screenshot(FR_HronForm &, const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }

    RecordingJournal journal;
    RecordingWorks works;
    // A deque, since steps are taken from the front and a step that came too early puts itself
    // back there, ahead of the closing Esc.
    std::deque<std::function<void(FR_HronForm &)>> steps;
    bool running = false;
    // Clock time at which the open window was first seen visible, or -1 while there is none.
    int64_t shownAt = -1;
};

TEST_F(HronWindow, OpensOnTheButtonsQueryAndPagesWithTheKeys)
{
    std::vector<int> seen;
    const auto look = [&](FR_HronForm &f) { seen.push_back(f.view.firstVisibleLine()); };
    steps.push_back([&](FR_HronForm &f) {
        look(f);
        EXPECT_TRUE(f.FXT->Caption().startsWith(QStringLiteral("1917 Революция\r")));
        EXPECT_EQ(f.view.heldCount(), 30);
        screenshot(f, QStringLiteral("hron_window.png"));
        key(f, Qt::Key_PageDown);
    });
    steps.push_back([&](FR_HronForm &f) {
        look(f);
        key(f, Qt::Key_End);
    });
    steps.push_back([&](FR_HronForm &f) {
        look(f);
        key(f, Qt::Key_PageUp);
    });
    steps.push_back([&](FR_HronForm &f) {
        look(f);
        key(f, Qt::Key_Home);
    });
    steps.push_back([&](FR_HronForm &f) {
        look(f);
        EXPECT_EQ(f.FXT->propInt(plat::FxProp::TextOffsetY), f.view.offset());
        EXPECT_EQ(f.FXPhon->propInt(plat::FxProp::Effect), 0) << "the opening blinds ran once";
    });
    run();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], 40);
    for (int i : {1, 2})
        EXPECT_NEAR(seen[i] - seen[i - 1], 10, 1) << "about ten lines a page";
    EXPECT_EQ(seen[3], seen[1]) << "back up one page";
    EXPECT_EQ(seen[4], seen[0]) << "back at the first line";
    EXPECT_EQ(journal.protocol, QStringList{QStringLiteral("Просмотр хронологии")});
    EXPECT_GT(referenceState().ChronoCount, 0) << "the table stays loaded after the window";
}

TEST_F(HronWindow, TheRulerShowsTheYearUnderTheMouseAndJumpsThereOnAClick)
{
    // The edition gives the century, the index the decade and the share of the label's width the
    // year in it. Edition 19, index 4, share 0.5 is 1800 + 40 + 5 = 1845. Shares are cut down, not
    // rounded: 0.95 still gives 1919, not 1920.
    struct Case {
        int16_t edition;
        int index;
        double share;
        int16_t year;
    };
    const Case table[] = {
        {20, 1, 0.0, 1910},  {20, 1, 0.9, 1919}, {20, 1, 0.95, 1919}, {20, 0, 0.35, 1903},
        {20, 9, 0.99, 1999}, {19, 4, 0.5, 1845}, {18, 0, 0.0, 1700},
    };
    for (const Case &c : table)
        EXPECT_EQ(ChronoRulerYear(c.edition, c.index, c.share * 2100, 2100), c.year) << c.edition << " " << c.index;

    steps.push_back([](FR_HronForm &f) {
        plat::FxLabel *hot = f.FXHot[1];
        const int w = hot->width();
        QTest::mouseMove(hot, QPoint(0, 2));
        EXPECT_EQ(f.Help->Caption(), QStringLiteral("1910"));
        EXPECT_TRUE(f.Help->Visible());
        // Beside its decade, level with it.
        EXPECT_EQ(f.Help->Left(), hot->Left() + hot->Width() + 120);
        EXPECT_EQ(f.Help->Top(), hot->Top() + (hot->Height() - f.Help->Height()) / 2);
        // The extra pixel makes up for the integer division. With a width of 145, 145 * 9 / 10 is
        // 130, which is still in the ninth tenth (0.897), while 131 is in the last one (0.903).
        QTest::mouseMove(hot, QPoint(w * 9 / 10 + 1, 2));
        EXPECT_EQ(f.Help->Caption(), QStringLiteral("1919"));
        // Within the same tenth nothing is drawn again: the tip stays up.
        HideWatch watch;
        f.Help->installEventFilter(&watch);
        QTest::mouseMove(hot, QPoint(w * 9 / 10 + 3, 3));
        EXPECT_FALSE(watch.hidden);
        f.Help->removeEventFilter(&watch);
        QTest::mouseMove(hot, QPoint(w * 3 / 10 + 1, 2));
        QTest::mouseClick(hot, Qt::LeftButton, {}, QPoint(w * 3 / 10 + 1, 2));
        EXPECT_EQ(f.view.firstVisibleLine(), 37) << "1913 stands on line 37";
        // Pages away from 1913 first, so the click on the first decade has to bring the view back
        // from another place and set its offset to 0.
        key(f, Qt::Key_PageDown);
        QTest::mouseMove(f.FXHot[0], QPoint(1, 1));
        QTest::mouseClick(f.FXHot[0], Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(f.view.firstVisibleLine(), 24) << "1900 stands on line 24";
        EXPECT_EQ(f.view.offset(), 0);
    });
    run();
}

// The year tip shows all four digits, at every scale (its design size holds two).
TEST_F(HronWindow, TheYearTipShowsTheWholeYear)
{
    for (int16_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        shell::writableState().ScaleFactor = scale;
        steps.push_back([](FR_HronForm &f) {
            plat::FxLabel *hot = f.FXHot[1];
            QTest::mouseMove(hot, QPoint(hot->width() * 9 / 10 + 1, 2));
            // A failed ASSERT leaves only this lambda. The queue goes on, so the Esc from run()
            // still closes the window.
            ASSERT_EQ(f.Help->Caption(), QStringLiteral("1919"));
            plat::DoEvents();
            const QImage tip =
                plat::host().grab(f.Help->geometry().translated(f.mapTo(&plat::host(), QPoint()))).toImage();
            const QColor ink = plat::vbColor(f.Help->propInt(plat::FxProp::TextColor));
            const QColor ground = plat::vbColor(f.Help->propInt(plat::FxProp::BackColor));
            const int whole = testink::wholeCaptionInk(QStringLiteral("1919"), f.Help->font(), ink, ground);
            // Nine tenths leaves room for small drawing differences, yet fails on a cut caption:
            // if the whole year has 200 ink pixels, 180 are needed, and two digits of four would
            // give only about half.
            EXPECT_GE(testink::inkPixels(tip, ink, ground), whole * 9 / 10) << "of " << whole;
            screenshot(f, QStringLiteral("hron_year_tip.png"));
        });
        run();
    }
}

// The tip of a decade's year leaves the next decade's label as it was, and a click on the
// year takes the tip away: the screen where it stood is the screen before it came.
TEST_F(HronWindow, TheYearTipCoversNoOtherDecadeAndGoesWithTheClick)
{
    shell::writableState().ScaleFactor = 2;
    steps.push_back([](FR_HronForm &f) {
        const auto grab = [&f](const QRect &r) {
            return plat::host().grab(r.translated(f.mapTo(&plat::host(), QPoint()))).toImage();
        };
        plat::FxLabel *hot = f.FXHot[1];
        // Parks the mouse on the background, so that the picture taken before shows no year tip.
        QTest::mouseMove(f.FXPhon, QPoint(2, 2));
        plat::DoEvents();
        // The ten decade labels plus 300 pixels to their right, where the tip appears. The tip has
        // to lie inside this area, or there would be nothing to compare it with after the click;
        // the ASSERT on ruler.contains checks that.
        const QRect ruler = f.FXHot[0]->geometry().united(f.FXHot[9]->geometry()).adjusted(0, 0, 300, 0);
        const QImage before = grab(ruler);
        QTest::mouseMove(hot, QPoint(hot->width() * 9 / 10 + 1, 2));
        ASSERT_EQ(f.Help->Caption(), QStringLiteral("1919"));
        ASSERT_TRUE(f.Help->Visible());
        plat::DoEvents();
        for (int i : {0, 2}) {
            const QRect other = f.FXHot[i]->geometry();
            // The saved picture starts at the ruler's corner, so rectangles are shifted by it:
            // with the ruler at (800, 300), a label at (800, 343) is read from (0, 43).
            EXPECT_EQ(grab(other), before.copy(other.translated(-ruler.topLeft()))) << "the tip covers decade " << i;
        }
        screenshot(f, QStringLiteral("hron_year_tip_beside.png"));
        const QRect tip = f.Help->geometry();
        ASSERT_TRUE(ruler.contains(tip));
        QTest::mouseClick(hot, Qt::LeftButton, {}, QPoint(hot->width() * 9 / 10 + 1, 2));
        plat::DoEvents();
        EXPECT_FALSE(f.Help->Visible());
        EXPECT_EQ(grab(tip), before.copy(tip.translated(-ruler.topLeft()))) << "the tip stayed after the click";
    });
    run();
}

TEST_F(HronWindow, EditionsBelowTwentyPlaceTheRulerAndTheTextThemselves)
{
    shell::writableState().EditionNumber = 19;
    steps.push_back([](FR_HronForm &f) {
        const double frameLeft = lecture::FR_Photo().PicE(0).Left(), frameTop = lecture::FR_Photo().PicE(0).Top();
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(f.FXHot[i]->Left(), frameLeft + 420 * 15) << i;
            // Decades stand 21.5 pixels apart, so every other one falls on half a pixel: decade 1
            // is at 181.5 * 15 = 2722.5 units below the frame's top.
            EXPECT_DOUBLE_EQ(f.FXHot[i]->Top(), frameTop + (160 + 21.5 * i) * 15) << i;
        }
        EXPECT_EQ(f.FXT->Left(), frameLeft + 35 * 15);
        EXPECT_EQ(f.LExit->Left(), frameLeft + 540 * 15);
        EXPECT_EQ(f.BTop->Left(), f.Back->Left());
        EXPECT_EQ(std::fmod(f.FXT->Height(), f.view.frame.lineHeight), 0.0) << "whole lines";
    });
    run();
}

TEST_F(HronWindow, ExitLabelEscAndF3CloseTheWindowAndF3HandsTheTextToTheEditor)
{
    // The exit label.
    steps.push_back([](FR_HronForm &f) { QTest::mouseClick(f.LExit, Qt::LeftButton); });
    // Calls ShowHron directly, because the step closes the window itself; the Esc that run() adds
    // would be left in the queue.
    ShowHron();
    EXPECT_EQ(FR_HronIfOpen(), nullptr);
    EXPECT_TRUE(works.edited.isEmpty());

    steps.push_back([](FR_HronForm &f) { key(f, Qt::Key_F3); });
    ShowHron();
    EXPECT_EQ(FR_HronIfOpen(), nullptr);
    EXPECT_EQ(works.edited, QStringList{shell::state().WorkFolder + QStringLiteral("\\ini\\Hronolog.txt|")});
    // F3 leaves the table unloaded, so the next opening reads the text again, with whatever the
    // editor changed in it.
    EXPECT_EQ(referenceState().ChronoCount, 0) << "loaded again at the next use";

    run(); // Esc
    // One protocol line for each of the three openings, however the window was closed.
    EXPECT_EQ(journal.protocol.size(), 3);
}

TEST_F(HronWindow, AChronologyLinkOpensTheNextWindowAndEscGoesBackToTheOneUnderIt)
{
    FR_HronForm *outer = nullptr;
    int outerFirst = -1;
    steps.push_back([&](FR_HronForm &f) {
        ASSERT_GE(f.view.layout().linkCount, 1);
        plat::FxLabel *pod = f.FXPod[0];
        EXPECT_TRUE(pod->Visible());
        EXPECT_EQ(pod->Caption(), QStringLiteral("девяностые годы"));
        // The tag is the link's markup without the leading "a1". The label's caption keeps the
        // space in the phrase, while the text behind it holds a dot there.
        EXPECT_EQ(pod->Tag(), QStringLiteral("Hron 1890 : Hron"));
        EXPECT_TRUE(f.FXT->Caption().contains(QStringLiteral("девяностые.годы")));
        outer = &f;
        outerFirst = f.view.firstVisibleLine();
        // Clicked from the event loop, so the next steps run in the window it opens.
        QTimer::singleShot(0, pod, [pod] { QTest::mouseClick(pod, Qt::LeftButton); });
    });
    steps.push_back([&](FR_HronForm &f) {
        EXPECT_NE(&f, outer) << "a window of its own";
        EXPECT_EQ(f.view.firstVisibleLine(), 14) << "1890 stands on line 14";
        EXPECT_FALSE(stage::launchedFromWindow());
        key(f, Qt::Key_Escape);
    });
    // Declared as std::function because the lambda names itself to queue another try. While the
    // inner window is still closing, with its exit label tagged "1", the step goes back to the
    // front, so the final Esc cannot reach that window instead of the outer one.
    std::function<void(FR_HronForm &)> back = [&](FR_HronForm &f) {
        if (&f != outer && f.LExit->Tag() == QStringLiteral("1")) {
            steps.push_front(back); // the window on top is closing
            return;
        }
        EXPECT_EQ(&f, outer) << "Esc closed only the window on top";
        EXPECT_EQ(f.view.firstVisibleLine(), outerFirst) << "the one under it as it was left";
        EXPECT_TRUE(f.LExit->Visible());
        // On top of the lecture screen that the closing window left raised, with the keys.
        const QImage screen = plat::host().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = f.LExit->mapTo(&f, f.LExit->rect().center());
        // Compares one pixel of the exit label as the host shows it with the window's own drawing.
        // If the lecture screen lay on top, the host would show that screen's pixel here.
        EXPECT_EQ(screen.pixel(f.mapTo(&plat::host(), at)), own.pixel(at));
        EXPECT_TRUE(plat::holdsKeyboard(f));
    };
    steps.push_back(back);
    run();
}

} // namespace

namespace {

TEST_F(HronWindow, TheDemoCourseOpensAtTheLecturesEventUnderItsYear)
{
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    // Drops whatever table is loaded, so the window has to read the demo course's chronology from
    // the folder just set.
    FreeChronology();
    referenceState().ChronoCount = 0;
    script::writableEngine().MenuButtonTag[7] = QStringLiteral("1961 *12 апреля~~1961 *12 апреля"); // as P1 sets it
    steps.push_back([](FR_HronForm &f) {
        EXPECT_TRUE(f.FXT->Caption().startsWith(QStringLiteral("1961\r*12 апреля. Полёт Юрия Гагарина")))
            << f.FXT->Caption().left(60).toStdString();
        EXPECT_GE(f.view.layout().linkCount, 1);
        screenshot(f, QStringLiteral("hron_demo.png"));
        key(f, Qt::Key_PageUp);
        EXPECT_LT(f.view.firstVisibleLine(), f.view.heldNumbers().back());
        screenshot(f, QStringLiteral("hron_demo_page_up.png"));
    });
    run();
    // The index is written under the environment's work folder, although the course itself is read
    // from the source tree.
    EXPECT_TRUE(QFile::exists(env.root() + QStringLiteral("/work/ini/hronolog.ndx")));
}

} // namespace

namespace {

// The background is its picture file as the file is at each opening: an unchanged file
// shows the very picture shown before (no new scaled copy), a file rewritten in place in
// between (same size, same file) shows its new pixels on the screen.
TEST_F(HronWindow, TheBackgroundFollowsItsPictureFileFromOneOpeningToTheNext)
{
    shell::writableState().EditionNumber = 20;
    shell::writableState().ScaleFactor = 2; // the design-size picture is stretched to the scale
    const QString file = env.root() + QStringLiteral("/course/zast/kalend.pic");
    const QColor before(200, 30, 30), after(30, 30, 200);
    // BMP pixels are stored uncompressed, so red and blue pictures of 640 by 480 give files of the
    // same size, and the size cannot give the change away. The format is named because a save to a
    // device has no file extension to go by.
    const auto writePicture = [&](const QColor &colour) {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(colour);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&f, "BMP"));
    };
    writePicture(before);
    {
        // Written long ago, as a course's pictures are.
        QFile f(file);
        // ReadWrite keeps the contents; opening with WriteOnly alone would empty the picture just
        // written.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An hour back, so the rewrite before the third opening gets a clearly later time even
        // where file times are coarse.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const qint64 size = QFileInfo(file).size();
    struct Seen {
        qint64 picture;
        int before, after, all;
    };
    std::vector<Seen> seen;
    // Puts itself back while the blinds run, since a grab in mid-transition would mix the picture
    // with what was there before.
    std::function<void(FR_HronForm &)> look = [&](FR_HronForm &f) {
        if (f.FXPhon->transitionRunning()) { // the opening blinds still run
            steps.push_front(look);
            return;
        }
        const QRect place = f.FXPhon->geometry().translated(f.mapTo(&plat::host(), QPoint()));
        const QImage shown = plat::host().grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        // Copies that share one pixmap have the same cacheKey and a newly made one gets another,
        // so equal keys mean that no new scaled copy was made.
        Seen s{f.FXPhon->Picture().cacheKey(), 0, 0, shown.width() * shown.height()};
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                s.before += p == before.rgb();
                s.after += p == after.rgb();
            }
        seen.push_back(s);
    };
    // Openings 0 and 1 see the red file untouched; the blue one is written just before opening 2.
    for (int opening = 0; opening < 3; ++opening) {
        if (opening == 2)
            writePicture(after);
        steps.push_back(look);
        run();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(QFileInfo(file).size(), size) << "rewritten to the same size";
    for (int opening = 0; opening < 2; ++opening) {
        // More than half, not all, because the text and labels cover part of the background. A
        // flat colour stays the same when stretched, so exact matches can be counted.
        EXPECT_GT(seen[opening].before, seen[opening].all / 2) << "opening " << opening << " of " << seen[opening].all;
        EXPECT_EQ(seen[opening].after, 0) << "opening " << opening;
    }
    EXPECT_EQ(seen[1].picture, seen[0].picture) << "the unchanged file's picture is the one shown before";
    EXPECT_EQ(seen[2].before, 0) << "the old picture after the file changed";
    EXPECT_GT(seen[2].after, seen[2].all / 2) << "of " << seen[2].all;
}

} // namespace
