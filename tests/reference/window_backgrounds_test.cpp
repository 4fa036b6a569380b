// The backgrounds of the glossary, the persons, the chronology and the classroom when the
// pupil goes from one to another during a lecture of the demo course: a window opened
// again after two others shows the very picture it showed at its first opening (the file
// is not read and scaled once more; the glossary, kept hidden between openings, gives its
// picture up meanwhile and shows the same pixels again), and every window shows its own
// picture at the scaled size. Every order of a window and two others, with real windows
// closed by Esc.
#include "lecture/fr_photo.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "reference/fr_hron.h"
#include "reference/fr_klass.h"
#include "reference/fr_pers.h"
#include "reference/fr_therm.h"
#include "reference/reference_library.h"
#include "reference/section_windows.h"
#include "reference/show_therm.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/tools/file_trees.h"

#include <QTest>
#include <algorithm>
#include <map>

using namespace reference;

namespace {

constexpr int kScale = 2;

// The parts of an open window the test reads and presses.
struct Parts {
    plat::Form *form = nullptr;
    plat::FxLabel *background = nullptr;
    plat::ControlBase *exit = nullptr; // its Tag set: the window closes
};

template <class F> Parts partsOf(F *w) { return w ? Parts{w, w->FXPhon, w->LExit} : Parts{}; }

// A window of the four: how to open it, and its parts while it is open.
struct Window {
    const char *name;
    void (*open)();
    Parts (*parts)();
};

const Window kWindows[] = {
    {"glossary", ShowTherm, [] { return partsOf(ThermWindow(referenceState().ThermDepth)); }},
    {"persons", ShowPers, [] { return partsOf(PersWindow(referenceState().PersDepth)); }},
    {"chronology", ShowHron, [] { return partsOf(FR_HronIfOpen()); }},
    {"classroom", ShowKlass, [] { return partsOf(FR_KlassIfOpen()); }},
};

class WindowBackgrounds : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        testenv::copyTree(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), env.folder(QStringLiteral("course")));
        // The classroom's Esc calls the exit script: here it does nothing.
        env.writeText(QStringLiteral("course/ini/Exit.SCR"), QStringLiteral("' x\n"));
        reference::setServices(&referenceLibrary());
        shell::writableState().ScaleFactor = kScale;
        plat::host().showHost();
        plat::host().setGeometry(0, 0, 640 * kScale, 480 * kScale);
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15 * kScale, 480 * 15 * kScale);
        showLecture();
    }
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        if (plat::Form *kept = sectionWindows().Therm[1])
            plat::Form::Unload(kept);
        reference::setServices(nullptr);
        script::resetEngineState();
        plat::destroyHost();
        ReferenceTest::TearDown();
    }

    // The demo's first lecture page: its background and a picture with its transition.
    static void showLecture()
    {
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        photo.Show();
        script::ExecCommand(QStringLiteral("Phon \\P1\\phon.pic,,,,44,6"));
        script::ExecCommand(QStringLiteral("Pic1 \\P1\\1.pic,Основание города,30,50,22,8"));
        while (std::any_of(photo.PictureSlots().begin(), photo.PictureSlots().end(),
                           [](plat::FxLabel *l) { return l && l->transitionRunning(); }))
            plat::Sleep(10); // on the test's clock
    }

    // Opens the window and returns its background's picture as it waits for the pupil
    // (its opening transition over), then closes it with Esc: again at every pump until
    // its exit label takes it, as the wait for the pupil clears the label when it begins.
    QImage openAndClose(const Window &window)
    {
        QImage seen;
        bool waited = false;
        env.clock.onDoEvents = [&] {
            const Parts open = window.parts();
            if (!open.form || !open.form->isVisible() || !open.background || !open.exit->Tag().isEmpty()
                || plat::Screen::MousePointer() != plat::vbDefault)
                return;
            if (open.background->transitionRunning()) {
                env.clock.advance(10); // the opening transition goes on by the test's clock
                return;
            }
            if (!waited) {
                seen = open.background->Picture();
                shot = open.form->grab().toImage();
            }
            waited = true;
            QTest::keyClick(open.form, Qt::Key_Escape);
        };
        window.open();
        env.clock.onDoEvents = nullptr;
        EXPECT_TRUE(waited) << window.name << " never waited for the pupil";
        return seen;
    }
    QImage shot; // the whole window as openAndClose saw it waiting
};

constexpr int kGlossary = 0;

TEST_F(WindowBackgrounds, TheClosedGlossaryHoldsNoPictureAndShowsTheSameWindowAgain)
{
    const QImage picture = openAndClose(kWindows[kGlossary]);
    const QImage window = shot;
    FR_ThermForm *kept = ThermWindow(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->Visible());
    EXPECT_TRUE(kept->FXPhon->Picture().isNull());
    openAndClose(kWindows[1]); // the persons in between
    const QImage again = openAndClose(kWindows[kGlossary]);
    EXPECT_EQ(ThermWindow(1), kept) << "the kept window is shown again";
    EXPECT_NE(again.cacheKey(), picture.cacheKey()) << "the picture was kept";
    EXPECT_EQ(again, picture);
    EXPECT_EQ(shot.copy(window.rect()), window);
}

TEST_F(WindowBackgrounds, AWindowOpenedAgainAfterTwoOthersShowsThePictureItShowedFirst)
{
    // The picture each window showed at its first opening.
    std::map<int, QImage> first;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z) {
                if (y == x || z == x || z == y)
                    continue;
                SCOPED_TRACE(std::string(kWindows[x].name) + ", " + kWindows[y].name + ", " + kWindows[z].name + ", "
                             + kWindows[x].name);
                for (int w : {x, y, z, x}) {
                    const QImage picture = openAndClose(kWindows[w]);
                    ASSERT_EQ(picture.size(), QSize(640 * kScale, 480 * kScale)) << kWindows[w].name;
                    if (!first.count(w))
                        first[w] = picture;
                    if (w == kGlossary)
                        EXPECT_EQ(picture, first[w]) << "the glossary shows other pixels";
                    else
                        EXPECT_EQ(picture.cacheKey(), first[w].cacheKey())
                            << kWindows[w].name << " read and scaled again";
                }
            }
    ASSERT_EQ(first.size(), 4u);
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(first[a].cacheKey(), first[b].cacheKey())
                << kWindows[a].name << " shows " << kWindows[b].name << "'s picture";
}

} // namespace
