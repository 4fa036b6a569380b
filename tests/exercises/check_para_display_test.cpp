// How the test window lays a question out: the gaps of the choice layout, the term rows'
// pitch and widths, what is shown and what stays parked, the script record's hold on the
// lecture screen and the on-screen alphabet. The window is the real one, over the real
// lecture screen; its fragments are written here directly.

#include "exercises/check_para.h"
#include "exercises/writable_state.h"
#include "services/exercise_services.h"
#include "exercises/test_runner.h"
#include "exercises/test_state.h"
#include "shell/writable_state.h"
#include "tests/stage/screen_helpers.h"
#include "platform/forms/controls.h"
#include "platform/forms/vb.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace exercises;

namespace {

constexpr double kTpp = 15; // twips a pixel at 96 dpi

class CheckParaDisplay : public stagetest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        InstallExercises();
        testState() = TestState();
    }
    void TearDown() override
    {
        window.reset();
        ScreenTest::TearDown();
    }
    // A choice question at (600, top) in a rectangle 6000 twips wide.
    static TestFragment choice(float top, float distance, const QStringList &answers)
    {
        TestFragment f;
        f.LayoutRect = {600, top, 6000, 4000};
        f.RectDistance = distance;
        f.QuestionText() = QStringLiteral("Когда основан город?");
        for (const QString &a : answers)
            f.AnswerTexts[static_cast<size_t>(f.AnswerCount++)] = a;
        for (TextStyleBlock *b : {&f.TextStyle, &f.AnswerStyle, &f.CaptionStyle}) {
            b->FontName = QStringLiteral("Liberation Sans");
            b->FontSize = 12;
        }
        return f;
    }
    // Shows fragment `number` of the given ones in a fresh window.
    int show(const std::vector<TestFragment> &fragments, int number = 1)
    {
        testState().Fragments = fragments;
        window.reset();
        window = std::make_unique<CheckParaForm>();
        shown = number;
        return window->ShowFragment(shown);
    }
    std::unique_ptr<CheckParaForm> window;
    int shown = 0;
};

TEST_F(CheckParaDisplay, ChoiceGapsFollowTheRectDistanceOrTheDefaultGapAtEveryScale)
{
    struct Case {
        int scale;
        float distance;
        double afterQuestion, betweenAnswers; // twips
    };
    for (const Case &c : {Case{1, 0, 4 * kTpp, 4 * kTpp}, Case{2, 0, 8 * kTpp, 8 * kTpp}, Case{1, 300, 300, 600},
                          Case{2, 450, 450, 900}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " distance " << c.distance);
        window.reset();
        setUpScreen(c.scale);
        ASSERT_EQ(show({choice(
                      900, c.distance,
                      {QStringLiteral("в 862 году"), QStringLiteral("в 1147 году"), QStringLiteral("в 1240 году")})}),
                  -1);
        EXPECT_EQ(shown, 2);
        const CheckParaForm &w = *window;
        EXPECT_NEAR(w.quest->Top(), 900, kTpp);
        EXPECT_NEAR(w.answ[0]->Top(), w.quest->Top() + w.quest->Height() + c.afterQuestion, kTpp);
        for (int i = 1; i < 3; ++i)
            EXPECT_NEAR(w.answ[i]->Top(), w.answ[i - 1]->Top() + w.answ[i - 1]->Height() + c.betweenAnswers, kTpp) << i;
        // Every answer stands the default gap right of the rectangle, its mark box before
        // its text; nothing is shuffled.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(w.answ[i]->Left(), 600 + 4 * kTpp * c.scale, 1) << i;
            EXPECT_TRUE(w.answ[i]->Visible()) << i;
        }
        EXPECT_EQ(w.answ[1]->Caption(), QStringLiteral("в 1147 году"));
        EXPECT_FALSE(w.answ[3]->Visible());
        EXPECT_FALSE(w.thermin[0]->Visible());
    }
}

TEST_F(CheckParaDisplay, AnItemPlacedAtTheVeryTopIsShownAndAQuestionWithoutAnswersStillWaits)
{
    // The scheme places the question itself, so the answers stack from the rectangle's
    // top, which is the window's top edge.
    TestFragment top = choice(0, 0, {QStringLiteral("да"), QStringLiteral("нет")});
    top.TextStyle.Place = {600, 5000, 6000, 0};
    ASSERT_EQ(show({top}), -1);
    EXPECT_EQ(window->answ[0]->Top(), 0);
    EXPECT_TRUE(window->answ[0]->Visible()); // placed, though at Top 0
    EXPECT_TRUE(window->answ[1]->Visible());
    EXPECT_NEAR(window->quest->Top(), 5000, kTpp);

    ASSERT_EQ(show({choice(900, 0, {})}), -1);
    EXPECT_TRUE(window->quest->Visible());
    EXPECT_FALSE(window->answ[0]->Visible());
}

TEST_F(CheckParaDisplay, TermRowsKeepTheirPitchSortTheTermsAndWrapAtTheDefinitionWidth)
{
    TestFragment f = choice(900, 120, {});
    f.AskType = 1;
    f.ComboStyle.Place.Width = 1800;
    f.ComboStyle.FontName = QStringLiteral("Liberation Sans");
    f.ComboStyle.FontSize = 10;
    f.ComboDist = 500; // less than the long definition's height
    f.DefineWidth = 2000;
    const QString longText = QStringLiteral("- выборный глава города, которого вече ставило и смещало, когда "
                                            "находило нужным, и который вёл дела города с князем");
    for (const QString &d : {longText, QStringLiteral("- народное собрание")})
        f.AnswerTexts[static_cast<size_t>(f.AnswerCount++)] = d;
    for (const QString &t : {QStringLiteral("Посадник"), QStringLiteral("Вече"), QStringLiteral("Тиун")})
        f.Terms[static_cast<size_t>(f.TermCount++)] = t;
    ASSERT_EQ(show({f}), -1);
    const CheckParaForm &w = *window;
    EXPECT_NEAR(w.thermin[0]->Top(), 900, kTpp);
    EXPECT_NEAR(w.thermin[1]->Top() - w.thermin[0]->Top(), 500, kTpp);
    EXPECT_GT(w.answ[0]->Height(), 500);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.thermin[i]->Visible());
        EXPECT_TRUE(w.thermin[i]->isEnabled());
        EXPECT_EQ(w.thermin[i]->ListIndex(), -1); // nothing chosen
        ASSERT_EQ(w.thermin[i]->ListCount(), 3);
        EXPECT_EQ(w.thermin[i]->List(0), QStringLiteral("Вече"));
        EXPECT_EQ(w.thermin[i]->List(2), QStringLiteral("Тиун"));
        EXPECT_NEAR(w.answ[i]->Width(), 2000, 1); // the definition's width, set after measuring
        EXPECT_NEAR(w.answ[i]->Left(), 600 + 1800 + 4 * kTpp, 1);
        EXPECT_EQ(w.answ[i]->prop(plat::FxProp::MousePointer).toInt(), plat::vbDefault); // no click target
    }
    EXPECT_EQ(w.quest->Top(), -10000); // a term question has no question text
    EXPECT_FALSE(w.thermin[2]->Visible());

    // Without a fixed pitch the rows follow the definitions' heights, measured at the
    // width beside the combo box: wrapped later at the narrower definition width, the
    // long definition reaches below the next row's top.
    f.ComboDist = 0;
    ASSERT_EQ(show({f}), -1);
    EXPECT_LT(window->thermin[1]->Top(), window->answ[0]->Top() + window->answ[0]->Height());
    f.DefineWidth = 0;
    ASSERT_EQ(show({f}), -1);
    EXPECT_NEAR(window->thermin[1]->Top(), window->answ[0]->Top() + window->answ[0]->Height() + 2 * 120, kTpp);
}

TEST_F(CheckParaDisplay, ANumberPastTheLastFragmentClearsAndParksEverything)
{
    ASSERT_EQ(show({choice(900, 0, {QStringLiteral("да"), QStringLiteral("нет")})}), -1);
    int past = 2;
    EXPECT_EQ(window->ShowFragment(past), 0);
    EXPECT_EQ(past, 2);
    const CheckParaForm &w = *window;
    EXPECT_FALSE(w.quest->Visible());
    EXPECT_FALSE(w.cap->Visible());
    EXPECT_FALSE(w.Abc->Visible());
    for (int k = 0; k < 15; ++k) {
        EXPECT_FALSE(w.answ[k]->Visible()) << k;
        EXPECT_EQ(w.answ[k]->Top(), -10000) << k;
        EXPECT_FALSE(w.thermin[k]->Visible()) << k;
        EXPECT_EQ(w.thermin[k]->Top(), -10000) << k;
    }
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(w.Inp[k]->Visible()) << k;
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE(w.FXPod[k]->Visible()) << k;
}

TEST_F(CheckParaDisplay, AScriptRecordEnablesTheLectureScreenOnlyWhileItsScriptRuns)
{
    env.writeText(QStringLiteral("course/Side.SCR"), QStringLiteral("Pause 1\r\n"));
    bool enabledDuring = false;
    env.clock.onDoEvents = [&] { enabledDuring = enabledDuring || lecture::FR_Photo().isEnabled(); };
    lecture::FR_Photo().setEnabled(false);
    TestFragment f;
    f.AskType = 4;
    f.CallTarget = QStringLiteral("\\Side");
    ASSERT_EQ(show({f}), -2);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(enabledDuring);
    EXPECT_FALSE(lecture::FR_Photo().isEnabled());
}

TEST_F(CheckParaDisplay, TheMouseOnlyAlphabetComesWithAFillInBoxOnly)
{
    shell::writableState().MouseOnly = 1;
    TestFragment blank = choice(900, 0, {});
    blank.QuestionText() = QStringLiteral("Город стоит на реке <a>Волхов</a>.");
    ASSERT_EQ(show({blank}), -1);
    const plat::ListBox &abc = *window->Abc;
    ASSERT_TRUE(abc.Visible());
    ASSERT_EQ(abc.ListCount(), 32 + 10 + 1);
    EXPECT_EQ(abc.List(0), QStringLiteral("А"));
    EXPECT_EQ(abc.List(31), QStringLiteral("Я"));
    EXPECT_EQ(abc.List(32), QStringLiteral("0"));
    EXPECT_EQ(abc.List(41), QStringLiteral("9"));
    EXPECT_EQ(abc.List(42), QStringLiteral("<"));
    EXPECT_NEAR(abc.Left() + abc.Width(), window->Width(), 1); // the top right corner
    EXPECT_EQ(abc.Top(), 0);

    ASSERT_EQ(show({choice(900, 0, {QStringLiteral("да")})}), -1);
    EXPECT_FALSE(window->Abc->Visible());
}

} // namespace

namespace {

TEST_F(CheckParaDisplay, ATableCellDraggedOverTheTestWindowStopsBeingDragged)
{
    // The window opened as a test opens it, on a test of one question.
    env.writeText(QStringLiteral("course/ini/check1.ini"),
                  QStringLiteral("[PARAGRAPH1]\r\nTEXT=Вопрос\r\nANSWER=да|1\r\n?\r\n"));
    testState().TestParagraph = 1;
    window = std::make_unique<CheckParaForm>();
    window->Show();
    ASSERT_TRUE(window->answ[0]->Visible());
    // A cell of a table window and a plain label, both dragged at a press.
    // (Both windows stand in the program's one window, the cells' below the answers.)
    plat::Form other(plat::Form::Hosted);
    other.Move(0, 5400, 3000, 1500);
    auto *cell = new plat::FxLabel(&other);
    auto *label = new plat::Label(&other);
    for (plat::ControlBase *c : std::initializer_list<plat::ControlBase *>{cell, label}) {
        c->Move(0, 0, 1200, 600);
        c->setDragMode(1);
    }
    label->setTop(700);
    other.Show();
    struct Case {
        const char *name;
        QWidget *source;
        QWidget *over;
        bool cancelled;
    };
    for (const Case &c : {Case{"cell over the page", cell, window->Phon, true},
                          Case{"cell over an answer", cell, window->answ[0], true},
                          Case{"label over the page", label, window->Phon, false}}) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(c.source, Qt::LeftButton, Qt::NoModifier, c.source->rect().center());
        ASSERT_NE(plat::draggedControl(), nullptr);
        QTest::mouseMove(c.over, c.over->rect().center());
        EXPECT_EQ(plat::draggedControl() == nullptr, c.cancelled);
        QTest::mouseRelease(c.over, Qt::LeftButton, Qt::NoModifier, c.over->rect().center());
        EXPECT_EQ(plat::draggedControl(), nullptr);
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

TEST_F(CheckParaDisplay, FillInBoxesLieOverTheirDotsOnEveryLineWhetherOrNotTheSchemeNamesAFont)
{
    // A scheme without a text font leaves the question in the window's own font.
    struct Case {
        const char16_t *font;
        int scale;
    };
    for (const Case c : {Case{u"", 1}, Case{u"", 2}, Case{u"Liberation Sans", 2}}) {
        const QString font = QString::fromUtf16(c.font);
        SCOPED_TRACE(testing::Message() << "font '" << font.toStdString() << "' scale " << c.scale);
        setUpScreen(c.scale);
        TestFragment f = choice(900, 0, {});
        f.TextStyle.FontName = font;
        f.TextStyle.FontSize = 13;
        f.QuestionText() = QStringLiteral("Народное собрание города называлось <a>вече,вечем</a>, а его глава - "
                                          "<a>посадник</a>. Подсказка: <a1 Therm Вече+Посадник>глоссарий</a>.");
        ASSERT_EQ(show({f}), -1);
        CheckParaForm &w = *window;
        EXPECT_EQ(QFontInfo(w.quest->font()).family().toStdString(), "Liberation Sans");
        ASSERT_GT(w.Inp[1]->Top(), w.Inp[0]->Top()); // the second blank is on a later line
        // Where each box lies, the question label shows its dots: under the box's span the
        // dots are the one band of inked rows no taller than a dot, and the box covers it.
        for (int k = 0; k < 2; ++k)
            w.Inp[k]->setVisible(false);
        const QImage img = w.quest->widget()->grab().toImage();
        const QRgb ground = img.pixel(0, 0) & 0xffffff;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const plat::TextBox &box = *w.Inp[k];
            const int left = static_cast<int>((box.Left() - w.quest->Left()) / kTpp) + 2;
            const int right = std::min(img.width(), left + static_cast<int>(box.Width() / kTpp) - 4);
            const int top = static_cast<int>(std::lround((box.Top() - w.quest->Top()) / kTpp));
            const int bottom = top + static_cast<int>(std::lround(box.Height() / kTpp));
            std::vector<std::pair<int, int>> bands; // first and last inked row
            for (int y = 0; y < img.height(); ++y) {
                bool ink = false;
                for (int x = std::max(0, left); x < right && !ink; ++x)
                    ink = (img.pixel(x, y) & 0xffffff) != ground;
                if (ink && (bands.empty() || bands.back().second != y - 1))
                    bands.push_back({y, y});
                else if (ink)
                    bands.back().second = y;
            }
            const auto dots = std::find_if(bands.begin(), bands.end(),
                                           [&](const auto &b) { return b.second - b.first <= 2 * c.scale; });
            ASSERT_NE(dots, bands.end());
            EXPECT_GE(dots->first, top) << "box rows " << top << ".." << bottom;
            EXPECT_LE(dots->second, bottom) << "box rows " << top << ".." << bottom;
        }
    }
}

// A click on the ready label before any question is shown judges nothing (it read the
// record before the first one).
TEST_F(CheckParaDisplay, TheReadyLabelClickedBeforeAQuestionIsShownJudgesNothing)
{
    testState().Fragments = {choice(900, 0, {QStringLiteral("да")}), TestFragment()};
    window = std::make_unique<CheckParaForm>();
    QTest::mouseClick(window->invis, Qt::LeftButton, Qt::NoModifier, window->invis->rect().center());
    EXPECT_EQ(testState().TestQuestions, 0);
    EXPECT_EQ(testState().TestRight, 0);
    EXPECT_FALSE(testState().AnswerChecked);
}

// A link of two words in a question shows both on its line, at scales 1 and 2: the label's
// right end carries the second word, not an empty space left by a wrap.
TEST_F(CheckParaDisplay, ALinkOfSeveralWordsShowsItsWholeCaptionOnItsLine)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        setUpScreen(scale);
        TestFragment f = choice(900, 0, {});
        f.QuestionText() = QStringLiteral("Жители собирались на <a1 Therm Вече+Посадник>Новгородское вече</a> у реки.");
        ASSERT_EQ(show({f}), -1);
        CheckParaForm &w = *window;
        ASSERT_TRUE(w.FXPod[0]->Visible());
        EXPECT_EQ(w.FXPod[0]->Caption(), QStringLiteral("Новгородское вече"));
        const QImage img = w.FXPod[0]->widget()->grab().toImage();
        ASSERT_FALSE(img.isNull());
        const QRgb ground = img.pixel(0, 0);
        int rightInk = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() * 4 / 5; x < img.width(); ++x)
                rightInk += img.pixel(x, y) != ground;
        EXPECT_GT(rightInk, 10 * scale) << "the second word is not on the link's line";
    }
}

} // namespace
