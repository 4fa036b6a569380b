// A reference window run as one step of the script: the exit label's Tag ends the wait,
// unattended runs close a visible window after ten minutes, the lecture screen comes back
// on top as it was, with its own background, before the window hides.
#include "script/writable_state.h"
#include "stage/modal_step.h"

#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "script/player_style.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "tests/tools/testenv.h"

#include <QEvent>
#include <QImage>

using namespace stage;

// Drives WaitFormExit and RunFormModal against a small window on the test clock, then checks what
// ended the wait and what is left on screen. The fixture opens the window and installs an
// event-pump hook that plays the user by writing the exit label's Tag at a chosen time. Elapsed
// clock time, the Tag and the visibility of both forms then tell which condition ended the wait.
// The hook has to be installed before the wait starts, because the waiting call returns only after
// something has ended it.
KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// The smallest window that follows the exit-label contract.
class StepWindow : public plat::Form {
public:
    StepWindow()
    {
        // ShowLog builds its entries from this name; the order test expects "FR_Step hidden".
        setName(QStringLiteral("FR_Step"));
        LExit = new plat::Label(this);
        LExit->setName(QStringLiteral("LExit"));
        FXPhon = new plat::FxLabel(this);
        FXPhon->setName(QStringLiteral("FXPhon"));
        onLoad = [this] { setWindowState(2); };
    }
    plat::Label *LExit = nullptr;
    plat::FxLabel *FXPhon = nullptr;
};

// Records the Show and Hide events of the forms it watches, in order.
class ShowLog : public QObject {
public:
    QStringList events;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            events << watched->objectName() + QStringLiteral(" shown");
        else if (event->type() == QEvent::Hide)
            events << watched->objectName() + QStringLiteral(" hidden");
        // False passes the event on to the form; true would swallow it and change the behaviour
        // being recorded.
        return false;
    }
};

class ModalStep : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        script::writablePlayerSettings() = script::PlayerSettings();
        // The lecture screen starts hidden, so finding it visible after a wait shows that the wait
        // brought it up.
        lecture::FR_Photo().Hide();
    }
    void TearDown() override
    {
        script::writablePlayerSettings() = script::PlayerSettings();
        plat::destroyHost();
    }

    // Returns a loaded and shown window for the caller to dispose of. The background is set
    // between Load and Show, so it is in place when the window first appears.
    StepWindow *open(const QImage &background = QImage())
    {
        auto *w = new StepWindow;
        w->Load();
        w->FXPhon->setProp(plat::FxProp::Picture, background);
        w->Show();
        return w;
    }
    // Writes `tag` into the window's exit label at the first event pump at or after `atMs`.
    void writeTagAt(StepWindow *w, int64_t atMs, const QString &tag)
    {
        // The delay counts from this call, so windows opened one after another in a loop get the
        // same delay although the clock runs on.
        const int64_t due = env.clock.elapsedMs() + atMs;
        // Assigning the hook replaces the earlier one. Once due, it writes the same Tag again at
        // every further pump.
        env.clock.onDoEvents = [=, this] {
            if (env.clock.elapsedMs() >= due)
                w->LExit->setTag(tag);
        };
    }
};

TEST_F(ModalStep, ATagWrittenDuringTheWaitEndsItWhateverItSays)
{
    for (const QString &tag : {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Call \\ini\\Hron")}) {
        StepWindow *w = open();
        // In the first case the old and the new Tag are both "1", so a wait of at least 3000 ms
        // shows that a Tag left from before does not end it.
        w->LExit->setTag(QStringLiteral("1")); // written while the opener prepared the window
        writeTagAt(w, 3000, tag);
        const int64_t start = env.clock.elapsedMs();
        WaitFormExit(*w);
        const int64_t waited = env.clock.elapsedMs() - start;
        EXPECT_GE(waited, 3000) << tag.toStdString();
        // The 20 ms leave room for the clock's advance between two pumps.
        EXPECT_LE(waited, 3020) << tag.toStdString();
        EXPECT_EQ(w->LExit->Tag(), tag);
        // The wait hides the window but keeps it loaded, so the test deletes it itself.
        EXPECT_TRUE(w->isLoaded());
        EXPECT_FALSE(w->Visible());
        EXPECT_TRUE(lecture::FR_Photo().Visible());
        EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
        delete w;
    }
}

TEST_F(ModalStep, UnattendedRunsCloseAVisibleWindowAfterTenMinutes)
{
    struct Case {
        int nonStop;
        bool visible;
        bool endsByItself;
    };
    // Of these, only mode 1 with a visible window ends by itself. Modes 0 and 2, and mode 1 with a
    // hidden window, last until the Tag comes at 700 s.
    const Case cases[] = {{1, true, true}, {0, true, false}, {2, true, false}, {1, false, false}};
    for (const Case &c : cases) {
        script::writablePlayerSettings().NonStopMode = static_cast<int16_t>(c.nonStop);
        StepWindow *w = open();
        w->setVisible(c.visible);
        writeTagAt(w, 700 * 1000, QStringLiteral("1")); // the user, long after
        const int64_t start = env.clock.elapsedMs();
        WaitFormExit(*w);
        const int64_t waited = env.clock.elapsedMs() - start;
        const std::string trace = "NonStop " + std::to_string(c.nonStop) + (c.visible ? " visible" : " hidden");
        if (c.endsByItself) {
            EXPECT_GT(waited, kUnattendedWindowMs) << trace;
            EXPECT_LE(waited, kUnattendedWindowMs + 20) << trace;
            // An empty Tag confirms that time ended the wait, since the hook writes nothing before
            // 700 s.
            EXPECT_TRUE(w->LExit->Tag().isEmpty()) << trace;
        } else {
            EXPECT_GE(waited, 700 * 1000) << trace;
            EXPECT_EQ(w->LExit->Tag(), QStringLiteral("1")) << trace;
        }
        EXPECT_FALSE(w->Visible()) << trace;
        delete w;
    }
}

TEST_F(ModalStep, TheLectureScreenIsOnTopWithItsOwnBackgroundBeforeTheWindowHides)
{
    QImage before(64, 48, QImage::Format_RGB32);
    before.fill(Qt::blue);
    // Blue on the lecture screen against red in the window: a window background left behind in
    // PicE(0) would fail the comparison with `before`.
    lecture::FR_Photo().PicE(0).setProp(plat::FxProp::Picture, before);
    QImage background(64, 48, QImage::Format_RGB32);
    background.fill(QColor(200, 30, 30));
    StepWindow *w = open(background);
    ASSERT_TRUE(w->Visible());
    ShowLog log;
    // Attached after open(), so the window's own first Show is not logged and the list can be
    // compared exactly.
    lecture::FR_Photo().installEventFilter(&log);
    w->installEventFilter(&log);
    writeTagAt(w, 50, QStringLiteral("1"));
    WaitFormExit(*w);
    EXPECT_EQ(log.events, (QStringList{"FR_Photo shown", "FR_Step hidden"}));
    EXPECT_EQ(lecture::FR_Photo().PicE(0).Picture(), before) << "the window's background is not the lecture's";
    const QVector<plat::Form *> stack = plat::host().forms();
    ASSERT_FALSE(stack.isEmpty());
    EXPECT_EQ(stack.last(), &lecture::FR_Photo()) << stack.last()->Name().toStdString();
    lecture::FR_Photo().removeEventFilter(&log);
    delete w;
}

TEST_F(ModalStep, RunFormModalUnloadsTheWindowAndTheNextOpeningIsAFreshInstance)
{
    plat::FormInstances<StepWindow> windows;
    StepWindow *w = windows.add();
    w->Show();
    int unloads = 0;
    w->onUnload = [&](int &) { ++unloads; };
    // RunFormModal nulls the pointer it is given, which alone says nothing about the object; the
    // QPointer turns null when the window is really destroyed.
    const QPointer<StepWindow> first(w);
    writeTagAt(w, 20, QStringLiteral("1"));
    RunFormModal(w);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(windows.count(), 0);
    EXPECT_TRUE(lecture::FR_Photo().Visible());

    StepWindow *again = windows.add();
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(again->LExit->Tag().isEmpty());
    EXPECT_EQ(windows.count(), 1);
}

TEST_F(ModalStep, AWindowDeletedDuringTheWaitEndsIt)
{
    StepWindow *w = open();
    // The hook holds w by reference and nulls it after the delete, so later pumps do not delete
    // the window twice.
    env.clock.onDoEvents = [&] {
        if (env.clock.elapsedMs() >= 100 && w) {
            delete w;
            w = nullptr;
        }
    };
    // A separate pointer, because the hook nulls w itself; a null ref must come from RunFormModal.
    StepWindow *ref = w;
    RunFormModal(ref);
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(lecture::FR_Photo().Visible());
}

} // namespace
