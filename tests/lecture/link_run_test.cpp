// Running a clicked link: "Call " links keep the lecture position and text style and
// clear the pictures; other Tags are command lines; the document window follows web
// addresses; "Select" and "Legenda" run as from a window.
#include "lecture/link_run.h"
#include "script/writable_state.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "services/stage_services.h"

#include <optional>

using namespace lecture;

namespace {

using scripttest::calls;

// What a called level records: it opens on a fresh screen, and level 0 comes back
// rebuilt.
QStringList calledLevel(const QString &name)
{
    const QStringList freshScreen = {"UnloadPictureViewer()", "ResetMovingTextLines()", "ResetPictureTransitions()",
                                     "ShowLegend(,0,0)"};
    return QStringList{"level 0 opened " + name} + freshScreen
           + QStringList{"level 0 closed " + name, "ClearTextLines()"} + freshScreen;
}

class LinkRunTest : public scripttest::ScriptTest {
protected:
    // The called scripts lie in the course: no disc to look for.
    LinkRunTest() { shell::writableState().FullInstall = 1; }
    void TearDown() override { plat::destroyHost(); }
};

TEST_F(LinkRunTest, ACallLinkKeepsTheWholeSecondAndTheTextStyleAndClearsThePictures)
{
    script::EngineState &e = script::writableEngine();
    script::PlayerStyle &style = script::writablePlayerStyle();
    e.SliderTime = 42.6;
    style.TextFontBold = 0;
    style.TextFontName = QStringLiteral("Georgia");
    int16_t boldInside = -5;
    int pointerInside = -1;
    writeScript(QStringLiteral("\\P1\\P1"), {});
    onLevel = [&](const QString &) {
        boldInside = style.TextFontBold;
        pointerInside = plat::Screen::MousePointer();
        style.TextFontName = QStringLiteral("Courier New");
        style.TextFontBold = 0;
        e.SliderTime = 3.2;
    };
    RunLink(QStringLiteral("Call \\P1\\P1"), kCaptionLinkRun);
    EXPECT_EQ(boldInside, 1);
    EXPECT_EQ(pointerInside, 11);
    EXPECT_EQ(style.TextFontBold, 0);
    EXPECT_EQ(style.TextFontName, QStringLiteral("Georgia"));
    EXPECT_EQ(e.SliderTime, 43.0);
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbDefault);
    EXPECT_EQ(calls(), calledLevel(QStringLiteral("\\P1\\P1")) + QStringList{"HideCaptions()"}); // then the captions go
}

TEST_F(LinkRunTest, OtherTagsAreCommandListsAndThePicturesStay)
{
    struct Case {
        const char *tag;
        LinkRunOptions options;
        QStringList calls;
    };
    const Case cases[] = {
        {" Call \\P1", kCaptionLinkRun, calledLevel("\\P1")}, // a leading blank: a command line
        {"Pic9 \\x.pic : Jorn", kCaptionLinkRun, {"ShowPicture(9,\\x.pic,,,,0,0,,)", "ShowJorn()"}},
        {"", kWindowLinkRun, {}},
        // Only the document window follows web addresses.
        {"Doc HTTP://www.example.org/a", kDocumentLinkRun, {}},
        {"Jorn http://www.example.org/a", kWindowLinkRun, {"ShowJorn()"}},
    };
    writeScript(QStringLiteral("\\P1"), {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        calls().clear();
        RunLink(QString::fromUtf8(c.tag), c.options);
        EXPECT_EQ(calls(), c.calls);
    }
}

TEST_F(LinkRunTest, SelectAndWhereTheReaderSaysSoLegendaRunAsFromAWindow)
{
    struct Case {
        const char *tag;
        LinkRunOptions options;
        bool before, during, after;
    };
    const Case cases[] = {
        {"Legenda Далее", kCaptionLinkRun, false, true, false},
        {"Select x", kCaptionLinkRun, true, true, true}, // a caption puts the former value back
        {"Select x", kWindowLinkRun, true, true, false}, // a window clears it
        // The person, glossary and additional-text windows know "Select" only; documents
        // and the chronology take "Legenda" too.
        {"Legenda Далее", kWindowLinkRun, false, false, false},
        {"Legenda Далее", kChronologyLinkRun, false, true, false},
        {"Legenda Далее", kDocumentLinkRun, false, true, false},
        {"Jorn", kCaptionLinkRun, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        stage::setLaunchedFromWindow(c.before);
        std::optional<bool> during; // empty until the journal opens
        onLevel = nullptr;
        // Every command here reaches a recorded neighbour; read the flag from the log's side.
        calls().clear();
        struct Probe : scripttest::RecordingJournal {
            std::optional<bool> *seen;
            void ShowJorn() override { *seen = stage::launchedFromWindow(); }
        } probe;
        probe.seen = &during;
        journal::setServices(&probe);
        const QString tag = QString::fromUtf8(c.tag);
        if (tag.startsWith(QLatin1String("Jorn")))
            RunLink(tag, c.options);
        else
            RunLink(tag + QStringLiteral(" : Jorn"), c.options);
        journal::setServices(&journalDouble);
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(stage::launchedFromWindow(), c.after);
    }
}

TEST_F(LinkRunTest, WindowLinksLiftAnEarlierSuppression)
{
    script::writableEngine().SuppressInteractive = -1;
    RunLink(QStringLiteral("Jorn"), kCaptionLinkRun);
    EXPECT_EQ(script::engine().SuppressInteractive, -1);
    RunLink(QStringLiteral("Jorn"), kWindowLinkRun);
    EXPECT_EQ(script::engine().SuppressInteractive, 0);
}

} // namespace
