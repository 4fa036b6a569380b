// The glossary window and its opener, driven through real clicks and keys while the
// opener waits: the targets, the reuse of the window at depth 1, cross-references and the
// back stack, the type size, the link labels of a pane, F3 and the stack of windows.

#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/reference/glossary_helpers.h"

#include "reference/fr_therm.h"
#include "reference/show_therm.h"

#include "services/journal_services.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "script/engine_state.h"
#include "lecture/fr_photo.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace reference;

namespace {

// Keeps the protocol lines in the order they were written, so a test can compare the whole
// sequence; the other journal calls stay with the placeholder.
class ProtocolJournal : public PlaceholderJournal {
public:
    void WriteProtocol(const QString &text) override { lines << text; }
    QStringList lines;
};

// Records each editor call as one string, file and argument joined by a bar. An empty argument
// therefore leaves a trailing bar, as the F3 test expects.
class EditorWorks : public PlaceholderWorks {
public:
    void RunEditor(const QString &file, const QString &argument) override { runs << file + u'|' + argument; }
    QStringList runs;
};

using Step = std::function<void(FR_ThermForm &)>;

class GlossaryWindowTest : public reftest::GlossaryTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the steps below use what it prepares, such as the
        // term file and the clock in env.
        GlossaryTest::SetUp();
        script::resetEngineState();
        journal::setServices(&journal);
        works::setServices(&works);
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        // The frame that the window is laid out against, at 15 units to a pixel: 192 x 40 pixels
        // from the corner and 640 x 480 in size. The edition 20 test derives its expected
        // positions from these same numbers.
        photo.PicE(0).Move(2880, 600, 9600, 7200);
        plat::host().showHost();
        writeTerms({
            "Глоссарий курса",
            "1,a,Вече,-.Народное собрание в Новгороде; его решения исполнял <a1Therm Посадник+Посадник>посадник</a>.",
            "2,a,Посадник,-.Выборный правитель Новгорода, избранный на <a1Therm Вече+Вече>вече</a>.",
            "3,a,Тысяцкий,-.Глава городского ополчения.",
            "4,a,Цикл,-.Ссылка на <a1Therm Цикл+Цикл>цикл</a> и на <a1Therm Вече+Вече>вече</a>.",
            "5,a,Боярин,-.Крупный землевладелец, член <a1Therm Дума+x>думы</a>.",
            "6,a,Дума,-.Совет бояр при князе.",
        });
    }
    void TearDown() override
    {
        // The services are registered as plain pointers to members of this fixture, so they are
        // taken back here, before the members are destroyed. The base class is torn down last, in
        // the reverse of SetUp.
        env.clock.onDoEvents = nullptr;
        plat::destroyHost();
        journal::setServices(nullptr);
        works::setServices(nullptr);
        script::resetEngineState();
        GlossaryTest::TearDown();
    }

    // Opens the glossary on a target; the steps run one per event pump of the wait, each
    // on the window now on top. When they are done the window is closed with its exit
    // label (and any still open below it).
    void open(const QString &target, std::vector<Step> steps)
    {
        // The opener takes its target from this slot, so it has to be filled before ShowTherm
        // runs.
        script::writableEngine().MenuButtonTag[3] = target;
        size_t next = 0;
        // The handler refers to locals of this function. That holds because ShowTherm returns only
        // after its wait is over, and the handler is removed right after it.
        env.clock.onDoEvents = [&] {
            if (plat::Screen::MousePointer() != plat::vbDefault)
                return; // the opener or a handler is busy
            // The window is looked up again at each pump, because a step may have opened another
            // window or closed the one on top.
            FR_ThermForm *top = ThermWindow(referenceState().ThermDepth);
            // A non-empty tag on the exit label is the request to close. From then on no further
            // step may run on that window, as it is on its way out.
            if (!top || !top->Visible() || !top->LExit->Tag().isEmpty())
                return;
            // The index advances before the step is called. A step may itself call ShowTherm,
            // whose nested wait comes back into this handler; it must then find the following step
            // and not start the same one again.
            if (next < steps.size())
                steps[next++](*top);
            else
                top->LExit->setTag(QStringLiteral("1"));
        };
        ShowTherm();
        env.clock.onDoEvents = nullptr;
        // A window that closes too early would skip the remaining steps and their checks without a
        // trace; this count turns that into a failure.
        EXPECT_EQ(next, steps.size()) << "steps left when the window closed";
    }

    // Clicks close to the top left corner and not at the centre, QTest's default.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    static void key(FR_ThermForm &w, Qt::Key k) { QTest::keyClick(&w, k); }

    // The title above a pane carries the name of the term shown in it, so comparing titles is
    // enough to tell which term is selected.
    static QString shown(FR_ThermForm &w, int pane) { return w.Therm[pane]->Caption(); }

    ProtocolJournal journal;
    EditorWorks works;
};

// ---- targets -----------------------------------------------------------------------

struct TargetCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    QString target;
    QString left, right;
};

class GlossaryTargets : public GlossaryWindowTest, public ::testing::WithParamInterface<TargetCase> {};

// Each pane resolves its own half of the target. Where the left half matches nothing the first
// term of the index is shown, and where the right half is absent or matches nothing, the last. The
// match is exact: "вече+Дума " misses on both sides, by case and by the trailing blank, and gives
// Боярин and Цикл.
TEST_P(GlossaryTargets, SelectTheirTermsInThePanes)
{
    const TargetCase &c = GetParam();
    QString left, right;
    open(c.target, {[&](FR_ThermForm &w) {
             left = shown(w, 0);
             right = shown(w, 1);
             click(w.LExit);
         }});
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    // The depth counts the open windows, so it has to be back at 0 once the opener has returned.
    EXPECT_EQ(referenceState().ThermDepth, 0);
}

// Index order: Боярин, Вече, Дума, Посадник, Тысяцкий, Цикл.
INSTANTIATE_TEST_SUITE_P(Tags, GlossaryTargets,
                         ::testing::Values(TargetCase{"OneTermAndATooltip", "Вече~~Народное собрание", "Вече", "Цикл"},
                                           TargetCase{"TwoTermsJoinedByPlus", "Дума+Посадник", "Дума", "Посадник"},
                                           TargetCase{"EmptyTarget", "", "Боярин", "Цикл"},
                                           TargetCase{"OtherCaseOrTrailingBlankMatchesNothing", "вече+Дума ", "Боярин",
                                                      "Цикл"}),
                         [](const ::testing::TestParamInfo<TargetCase> &i) { return std::string(i.param.name); });

TEST_F(GlossaryWindowTest, ReopeningAtDepthOneReusesTheWindowWithTheNewTerms)
{
    FR_ThermForm *first = nullptr;
    QImage background;
    open(QStringLiteral("Вече"), {[&](FR_ThermForm &w) {
             first = &w;
             background = w.FXPhon->Picture();
             click(w.LExit);
         }});
    // Closing at depth 1 only hides the window; it remains registered and can be opened again.
    ASSERT_NE(ThermWindow(1), nullptr);
    EXPECT_FALSE(ThermWindow(1)->Visible());
    EXPECT_TRUE(lecture::FR_Photo().Visible());

    // The script stores a new target; the same window comes back with it.
    script::writableEngine().MenuButtonTag[3] = QString();
    FR_ThermForm *second = nullptr;
    QString left;
    open(QStringLiteral("Тысяцкий+Дума"), {[&](FR_ThermForm &w) {
             second = &w;
             left = shown(w, 0);
             EXPECT_EQ(shown(w, 1), QStringLiteral("Дума"));
             // An equal cache key means that both images share the same data, so the background
             // was kept and not drawn or loaded anew.
             EXPECT_EQ(w.FXPhon->Picture().cacheKey(), background.cacheKey());
             click(w.LExit);
         }});
    EXPECT_EQ(second, first);
    EXPECT_EQ(left, QStringLiteral("Тысяцкий"));
}

TEST_F(GlossaryWindowTest, EveryTermShownIsWrittenToTheProtocol)
{
    // Opening writes the two terms, left pane first. The link in Вече adds Посадник, and Esc,
    // which returns to Вече, writes that name a second time: going back counts as showing a term.
    open(QStringLiteral("Вече+Дума"),
         {[&](FR_ThermForm &w) { click(w.paneLink(0, 0)); }, [&](FR_ThermForm &w) { key(w, Qt::Key_Escape); }});
    EXPECT_EQ(journal.lines, QStringList({"Просмотр термина Вече", "Просмотр термина Дума", "Просмотр термина Посадник",
                                          "Просмотр термина Вече"}));
}

// ---- cross-references and the back stack ---------------------------------------------

TEST_F(GlossaryWindowTest, TheEleventhCrossReferenceBeepsAndEscWalksBackThenCloses)
{
    std::vector<Step> steps;
    // Pane 0 shows "Вече"; its link leads to "Посадник", whose link leads back.
    QStringList seen;
    // Each click pushes the term shown before it; Esc pops them latest first.
    for (int i = 0; i < 10; ++i)
        steps.push_back([&](FR_ThermForm &w) { click(w.paneLink(0, 0)); });
    int beeps = 0;
    steps.push_back([&](FR_ThermForm &w) {
        // Ten clicks from Вече alternate between the two terms and end on Вече again, with
        // Посадник as the latest entry. A full stack holds ten.
        ASSERT_EQ(w.ThermBackStack.size(), 10u);
        const QString before = shown(w, 0);
        beeps = plat::beepCount();
        // With the stack full the link is refused as a whole: one beep, and neither the panes nor
        // the stack change.
        click(w.paneLink(0, 0));
        EXPECT_EQ(plat::beepCount(), beeps + 1);
        EXPECT_EQ(shown(w, 0), before);
        EXPECT_EQ(shown(w, 1), QStringLiteral("Цикл"));
        EXPECT_EQ(w.ThermBackStack.size(), 10u);
    });
    for (int i = 0; i < 10; ++i)
        steps.push_back([&](FR_ThermForm &w) {
            key(w, Qt::Key_Escape);
            seen << shown(w, 0);
            // As long as an entry was popped, Esc must not ask for the window to close, not even
            // when that entry was the last one.
            EXPECT_TRUE(w.LExit->Tag().isEmpty());
        });
    // The stack is empty by now, so the same key closes the window instead of going back.
    steps.push_back([&](FR_ThermForm &w) { key(w, Qt::Key_Escape); }); // the eleventh closes
    open(QStringLiteral("Вече"), steps);
    // Latest first: the tenth click left Посадник, so that comes back first, and the tenth Esc
    // ends at Вече, the term the window opened with.
    EXPECT_EQ(seen, QStringList({"Посадник", "Вече", "Посадник", "Вече", "Посадник", "Вече", "Посадник", "Вече",
                                 "Посадник", "Вече"}));
    EXPECT_EQ(referenceState().ThermDepth, 0);
}

TEST_F(GlossaryWindowTest, ALinkReplacesTheTermOfItsOwnPaneAndGoingBackRestoresThatPane)
{
    open(QStringLiteral("Дума+Вече"), {[&](FR_ThermForm &w) {
                                           click(w.paneLink(1, 0)); // "посадник" in the right pane
                                           EXPECT_EQ(shown(w, 1), QStringLiteral("Посадник"));
                                           EXPECT_EQ(shown(w, 0), QStringLiteral("Дума"));
                                           // The left pane changed through its chooser meanwhile.
                                           click(w.Therm[0]);
                                           EXPECT_TRUE(w.ComboTherm[0]->Visible());
                                           w.ComboTherm[0]->setCurrentIndex(4);
                                           // Setting the index from code does not emit activated
                                           // in Qt, so the signal of a user's choice is sent by
                                           // hand. Index 4 counts from 0 in index order and is
                                           // Тысяцкий.
                                           emit w.ComboTherm[0]->activated(4);
                                           EXPECT_FALSE(w.ComboTherm[0]->Visible());
                                           EXPECT_EQ(shown(w, 0), QStringLiteral("Тысяцкий"));
                                       },
                                       [&](FR_ThermForm &w) {
                                           // The exit label follows the same rule as Esc: with an
                                           // entry on the stack it goes back one step, and only
                                           // the click in the next step closes the window.
                                           click(w.LExit);
                                           EXPECT_EQ(shown(w, 1), QStringLiteral("Вече"));
                                           // The choice made in the left pane survives, since an
                                           // entry restores only the pane whose link was clicked
                                           // and a choice from the list adds no entry of its own.
                                           EXPECT_EQ(shown(w, 0), QStringLiteral("Тысяцкий"));
                                       },
                                       [&](FR_ThermForm &w) { click(w.LExit); }});
}

TEST_F(GlossaryWindowTest, ThermLinksWithoutPlusOrToUnknownNamesActAsThePanesRulesSay)
{
    writeTerms({"1,a,Аз,-.<a1Therm Буки>без плюса</a> <a1Therm Нет такого+x>неизвестный</a> "
                "<a1Therm Веди+Аз : Therm>с хвостом</a>",
                "2,a,Буки,-.б", "3,a,Веди,-.в"});
    open(QStringLiteral("Буки"), {[&](FR_ThermForm &w) {
             // The target names only Буки, so the right pane opened on the last term, Веди. The
             // left pane now moves to Аз, whose definition holds the three links.
             w.ComboTherm[0]->setListIndex(0); // "Аз"
             click(w.paneLink(0, 0));
             EXPECT_EQ(shown(w, 0), QStringLiteral("Аз"));
             // A link without a plus does nothing at all: the term stays and no entry is added.
             EXPECT_TRUE(w.ThermBackStack.empty());
             click(w.paneLink(0, 2)); // "Therm Веди+Аз : Therm": only Веди, in its own pane
             EXPECT_EQ(shown(w, 0), QStringLiteral("Веди"));
             // This is still the term from the opening. Had the part after the plus been applied
             // to the other pane, Аз would stand here.
             EXPECT_EQ(shown(w, 1), QStringLiteral("Веди"));
             w.ComboTherm[0]->setListIndex(0);
             click(w.paneLink(0, 1)); // no such term: the first of the list, a stack entry
             EXPECT_EQ(shown(w, 0), QStringLiteral("Аз"));
             // One entry from the link to Веди and one from the unknown name; the two moves
             // through the list added none.
             EXPECT_EQ(w.ThermBackStack.size(), 2u);
             // With entries left, the click on the exit label would only go back, so the stack is
             // emptied first.
             w.ThermBackStack.clear();
             click(w.LExit);
         }});
}

// ---- type size and link labels -------------------------------------------------------

TEST_F(GlossaryWindowTest, DefinitionsUpTo300CharactersWithoutMarkupGetTheLargerType)
{
    // The link shows ten characters, and only these count towards the limit. The first definition
    // has 290 + 10 = 300 and just qualifies; the second has 291 + 10 = 301 and does not. Counting
    // the tags too would push both over.
    const QString link = QStringLiteral("<a1Therm Б+Б>") + QString(10, u'ж') + QStringLiteral("</a>");
    writeTerms({"1,a,А,-." + QString(290, u'ж') + link, "2,a,Б,-." + QString(291, u'ж') + link});
    shell::writableState().ScaleFactor = 2;
    open(QStringLiteral("А+Б"), {[&](FR_ThermForm &w) {
             // Both sizes are multiplied by the scale factor, here to 19.5 and 16.5.
             EXPECT_DOUBLE_EQ(w.FXT[0]->FontSize(), 9.75 * 2);
             EXPECT_DOUBLE_EQ(w.FXT[1]->FontSize(), 8.25 * 2);
             // A label lies over the words in the text, so it needs the type size of its pane.
             EXPECT_EQ(w.paneLink(0, 0)->FontSize(), w.FXT[0]->FontSize());
             click(w.LExit);
         }});
}

TEST_F(GlossaryWindowTest, APaneNeverTakesMoreLinkLabelsThanItsSixteen)
{
    QString definition;
    for (int i = 1; i <= 20; ++i)
        definition += QStringLiteral("<a1Therm Б+Б>ссылка %1</a> ").arg(i);
    writeTerms({"1,a,А,-." + definition, "2,a,Б,-.<a1Therm А+А>одна</a>"});
    open(QStringLiteral("А+Б"), {[&](FR_ThermForm &w) {
             // The count belongs to the pane laid out last and is no total over both.
             EXPECT_EQ(w.LinkCount, 1); // pane 1 was laid out last
             int shownLinks = 0;
             for (int i = 0; i < FR_ThermForm::kLinksPerPane; ++i)
                 shownLinks += w.paneLink(0, i)->Visible();
             EXPECT_EQ(shownLinks, 16);
             // Labels are indexed from 0 and the captions count from 1, so the last label holds
             // link 16.
             EXPECT_EQ(w.paneLink(0, 15)->Caption(), QStringLiteral("ссылка 16"));
             EXPECT_TRUE(w.paneLink(1, 0)->Visible());
             EXPECT_EQ(w.paneLink(1, 0)->Caption(), QStringLiteral("одна"));
             EXPECT_FALSE(w.paneLink(1, 1)->Visible());
             // The seventeenth and later stay in the text as dotted words.
             EXPECT_TRUE(w.FXT[0]->Caption().contains(QStringLiteral("ссылка.20")));
             // Every label lies inside its pane's text.
             for (int i = 0; i < 16; ++i) {
                 EXPECT_GE(w.paneLink(0, i)->Left(), w.FXT[0]->Left());
                 // One unit of slack allows for rounding in the position and width.
                 EXPECT_LE(w.paneLink(0, i)->Left() + w.paneLink(0, i)->Width(),
                           w.FXT[0]->Left() + w.FXT[0]->Width() + 1);
             }
             click(w.LExit);
         }});
}

TEST_F(GlossaryWindowTest, LinksOfAHigherLevelThanThePupilsAreText)
{
    // The digit after the "a" in the tag is the level of the link. At level 2 the first two become
    // labels, and the third remains as plain words.
    writeTerms({"1,a,А,-.<a1Therm Б+Б>раз</a> <a2Therm Б+Б>два</a> <a3Therm Б+Б>три</a>", "2,a,Б,-.б"});
    shell::writableState().CurrentLevel = QStringLiteral("2");
    open(QStringLiteral("А"), {[&](FR_ThermForm &w) {
             EXPECT_EQ(w.paneLink(0, 0)->Caption(), QStringLiteral("раз"));
             EXPECT_EQ(w.paneLink(0, 1)->Caption(), QStringLiteral("два"));
             EXPECT_FALSE(w.paneLink(0, 2)->Visible());
             // The words of a link stay in the pane's text whether or not a label covers them.
             EXPECT_TRUE(w.FXT[0]->Caption().startsWith(QStringLiteral("раз два три")));
             click(w.LExit);
         }});
}

// ---- keys, editions, the stack of windows --------------------------------------------

TEST_F(GlossaryWindowTest, F3HandsTheWorkFoldersTermFileToTheEditorAndCloses)
{
    open(QStringLiteral("Вече"), {[&](FR_ThermForm &w) { key(w, Qt::Key_F3); }});
    // The path is built from the work folder, whereas the window reads its terms from the program
    // folder.
    EXPECT_EQ(works.runs, QStringList{shell::state().WorkFolder + QStringLiteral("\\ini\\therm.ini|")});
    EXPECT_EQ(referenceState().ThermDepth, 0);
}

TEST_F(GlossaryWindowTest, BelowEdition20ArrowButtonsStandRightOfTheTitles)
{
    env.writeFile(QStringLiteral("course/ZAST/ARROWB.BMP"), QByteArray());
    shell::writableState().EditionNumber = 19;
    open(QStringLiteral("Вече+Дума"), {[&](FR_ThermForm &w) {
             for (int p = 0; p < 2; ++p) {
                 EXPECT_TRUE(w.Butt[p]->Visible());
                 // The button touches the right edge of the title, and the chooser covers title
                 // and button together.
                 EXPECT_DOUBLE_EQ(w.Butt[p]->Left(), w.Therm[p]->Left() + w.Therm[p]->Width());
                 EXPECT_DOUBLE_EQ(w.Butt[p]->Top(), w.Therm[p]->Top());
                 EXPECT_DOUBLE_EQ(w.ComboTherm[p]->Width(), w.Therm[p]->Width() + w.Butt[p]->Width());
             }
             EXPECT_TRUE(w.LExit->Caption().isEmpty());
             // The arrow opens the chooser of its own pane, as a click on the title does.
             click(w.Butt[1]);
             EXPECT_TRUE(w.ComboTherm[1]->Visible());
             click(w.LExit);
         }});
    shell::writableState().EditionNumber = 20;
    // The window kept at depth 1 was laid out for edition 19 and would be reused. Destroying the
    // host forces a new one, and the photo frame has to be placed again for it.
    plat::destroyHost();
    lecture::FR_Photo().PicE(0).Move(2880, 600, 9600, 7200);
    plat::host().showHost();
    open(QStringLiteral("Вече"), {[&](FR_ThermForm &w) {
             EXPECT_FALSE(w.Butt[0]->Visible());
             EXPECT_DOUBLE_EQ(w.ComboTherm[0]->Width(), w.Therm[0]->Width());
             EXPECT_EQ(w.LExit->Caption(), QStringLiteral("Выход"));
             // Edition 20 places the left title 11 x 38 design pixels into the frame.
             EXPECT_DOUBLE_EQ(w.Therm[0]->Left(), 2880 + 11 * 15);
             EXPECT_DOUBLE_EQ(w.Therm[0]->Top(), 600 + 38 * 15);
             EXPECT_DOUBLE_EQ(w.FXT[0]->Top(), w.Therm[0]->Top() + 32 * 15);
             click(w.LExit);
         }});
}

TEST_F(GlossaryWindowTest, AWindowAtDepthTwoIsUnloadedWhileTheFirstIsKept)
{
    // A guarded pointer turns null when its object is deleted, which is how the test tells an
    // unloaded window from a hidden one.
    QPointer<FR_ThermForm> second;
    open(QStringLiteral("Вече"), {[&](FR_ThermForm &) {
                                      ShowTherm(); // as a link in another window would
                                      // Reached only after the second window has closed, because
                                      // the inner ShowTherm waits inside this step. The second
                                      // step therefore runs before this line.
                                      EXPECT_EQ(referenceState().ThermDepth, 1);
                                  },
                                  [&](FR_ThermForm &w) {
                                      // Runs in the second window's wait.
                                      second = &w;
                                      EXPECT_EQ(referenceState().ThermDepth, 2);
                                      EXPECT_NE(&w, ThermWindow(1));
                                      click(w.LExit);
                                  },
                                  [&](FR_ThermForm &w) {
                                      EXPECT_EQ(&w, ThermWindow(1));
                                      click(w.LExit);
                                  }});
    EXPECT_TRUE(second.isNull());
    EXPECT_NE(ThermWindow(1), nullptr);
    EXPECT_EQ(ThermWindow(2), nullptr);
}

TEST_F(GlossaryWindowTest, NothingOpensWhileTheEngineReplaysOrAtDepthFive)
{
    // In the manner of VB, -1 stands for True. ShowTherm has to return at once, as no handler is
    // set here that would close a window.
    script::writableEngine().SuppressInteractive = -1;
    ShowTherm();
    EXPECT_EQ(ThermWindow(1), nullptr);
    script::writableEngine().SuppressInteractive = 0;
    // The depth is set by hand without any windows behind it; the opener has to refuse on the
    // number alone and leave it as it was.
    referenceState().ThermDepth = 5;
    ShowTherm();
    EXPECT_EQ(referenceState().ThermDepth, 5);
    EXPECT_EQ(ThermWindow(1), nullptr);
    EXPECT_TRUE(journal.lines.isEmpty());
}

TEST_F(GlossaryWindowTest, WithoutATermFileTheWindowOpensEmpty)
{
    QFile::remove(shell::state().ProgramFolder + QStringLiteral("/ini/therm.ini"));
    open(QStringLiteral("Вече"), {[&](FR_ThermForm &w) {
             EXPECT_EQ(w.ComboTherm[0]->ListCount(), 0);
             EXPECT_TRUE(w.FXT[0]->Caption().isEmpty());
             click(w.LExit);
         }});
    // With no terms there is nothing to select, so the opening itself writes no protocol line.
    EXPECT_TRUE(journal.lines.isEmpty());
}

TEST_F(GlossaryWindowTest, TheDemoCoursesGlossaryOnScreen)
{
    // Must be set before the opening, which reads the glossary from this folder. The macro has to
    // be a string literal, since it is joined with the path at compile time.
    shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
    open(QStringLiteral("Вече+Боярин"), {[&](FR_ThermForm &w) {
             EXPECT_FALSE(w.FXPhon->Picture().isNull());
             EXPECT_EQ(w.LinkCount, 1);
             EXPECT_EQ(w.paneLink(0, 1)->Caption(), QStringLiteral("тысяцкого"));
             const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
             QDir().mkpath(dir);
             // The picture is taken inside the step, while the opener still waits and the window
             // is on screen.
             const QImage shot = plat::host().grab().toImage();
             EXPECT_TRUE(shot.save(dir + QStringLiteral("/glossary_window.png")));
             click(w.LExit);
         }});
}

} // namespace
