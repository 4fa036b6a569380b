// The text panel on the real lecture screen: word wrap against the frame's right edge,
// forced breaks, centring, choice items' continuation lines, several blocks at once, the
// line limit, the effect check, the transition steps and the per-line waits.
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/stage/screen_helpers.h"

#include "lecture/choice.h"
#include "platform/runtime/messages.h"
#include "shell/fr_r1.h"
#include "services/stage_services.h"
#include "stage/text_panel.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using plat::FxProp;

// Each test drives the real panel through ShowTextPanel and reads the result back from the lecture
// screen's labels, which are numbered from 1 in the order the lines were laid out. Label positions
// are in twips, 15 to a pixel, while the coordinates passed to the panel are pixels of the frame,
// hence the factor 15 in the checks. Blocks add up until an empty text clears them, so cases that
// share one test clear the panel first.
class TextPanel : public stagetest::ScreenTest {
protected:
    plat::FxLabel &line(int i) { return photo->TLine(i); }
    int count() const { return textLabelCount(); }
    // In twips, like the labels' Left and Width, so the three can be compared without conversion.
    double rightEdge() const { return frame->Left() + shell::state().BasePicWidth; }
    QStringList messages() const { return env.answers.texts(); }
    // Marks the next line as a choice item, as the Select command prepares it.
    void prepareChoiceItem()
    {
        // This is the label the next block's first line will take, so call it after clearing the
        // panel and before show(); called earlier, it would mark a label the block does not start
        // on.
        plat::FxLabel &t = line(count() + 1);
        t.setProp(FxProp::LinkLook, true);
        t.setProp(FxProp::TextOffsetX, 24);
    }
    // Virtual milliseconds the block took to show.
    int64_t show(const QString &text, int16_t x, int16_t y, int16_t effect = 0, int16_t speed = 0)
    {
        // The difference counts time on the runtime's clock, so a block that waits for nothing
        // measures close to 0 and the tests can set tight limits.
        const int64_t start = plat::runtime().elapsedMs();
        ShowTextPanel(text, x, y, effect, speed);
        return plat::runtime().elapsedMs() - start;
    }
};

const QString kLong =
    QStringLiteral("Город вырос на высоком берегу, там, где малая река впадает в большую. Сюда сходились торговые "
                   "пути, и уже в первых летописях город назван богатым и многолюдным.");

// Every case is checked line by line for place, alignment and visibility, then the captions are
// joined again and compared with the source text, so a wrap that loses or doubles a character
// fails even where no exact captions are listed.
TEST_F(TextPanel, LinesEndWithinTheFrameBreakAtDoubleSlashesAndFollowTheStyle)
{
    struct Case {
        const char *name;
        QString text;
        int16_t x;
        int16_t center;    // TextCenter: 2 left, 6 centred
        bool choiceItem;   // laid out as a Select item
        QStringList lines; // expected captions; empty: only the edge rule is checked
    };
    const QString word = QString(60, QChar(u'Ж')); // wider than the frame
    const Case cases[] = {
        {"plain text wraps", kLong, 40, 2, false, {}},
        {"forced breaks",
         QStringLiteral("Один//Два//Три слова"),
         40,
         2,
         false,
         {QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три слова")}},
        {"centred", kLong, 100, 6, false, {}},
        {"a word wider than the frame stands alone",
         QStringLiteral("Начало ") + word + QStringLiteral(" конец"),
         40,
         2,
         false,
         {QStringLiteral("Начало "), word + u' ', QStringLiteral("конец")}},
        {"a choice item", kLong, 40, 2, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing sets the count back to 0, which makes line(1) the first line of this case and
        // lets prepareChoiceItem() mark the right label.
        ShowTextPanel(QString(), 0, 0, 0, 0);
        script::writablePlayerStyle().TextCenter = c.center;
        if (c.choiceItem)
            prepareChoiceItem();
        show(c.text, c.x, 60);
        ASSERT_GT(count(), 1);
        EXPECT_EQ(line(1).Top(), frame->Top() + 60 * 15);
        QString joined;
        QStringList captions;
        for (int i = 1; i <= count(); ++i) {
            plat::FxLabel &t = line(i);
            QString caption = t.Caption();
            captions << caption;
            EXPECT_EQ(t.Left(), frame->Left() + c.x * 15) << i;
            EXPECT_EQ(t.propInt(FxProp::Alignment), c.center) << i;
            // A choice item is laid out hidden; its lines show only when ShowTextLabels() is
            // called below.
            EXPECT_EQ(t.isVisible(), !c.choiceItem) << i;
            if (i > 1) {
                EXPECT_DOUBLE_EQ(t.Top(), line(i - 1).Top() + line(i - 1).Height()) << i;
            }
            // Continuation lines of a choice item start with seven spaces that are not in the
            // source, so they are taken off before joining.
            if (c.choiceItem && i > 1) {
                EXPECT_TRUE(caption.startsWith(QStringLiteral("       "))) << caption.toStdString();
                caption = caption.mid(7);
            }
            joined += caption;
            // A centred line's label reaches from x to the frame's right edge whatever its text,
            // so the letters are centred in that span and not in the whole frame.
            if (c.center == 6) {
                // Only a line with a space inside could have been broken earlier. The trim drops
                // the space left at a break, so the 60-letter word counts as a single word and may
                // pass the edge.
                EXPECT_DOUBLE_EQ(t.Left() + t.Width(), rightEdge()) << i;
            } else if (!c.choiceItem && caption.trimmed().contains(u' ')) {
                EXPECT_LE(t.Left() + t.Width(), rightEdge()) << caption.toStdString();
            }
        }
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(captions, c.lines);
        }
        // The space at a break stays at the end of the upper line, so the double slashes are all
        // that disappears from the text.
        EXPECT_EQ(joined, QString(c.text).remove(QStringLiteral("//")));
        if (c.choiceItem) {
            lecture::ShowTextLabels(); // the whole list comes into view at its end
            for (int i = 1; i <= count(); ++i)
                EXPECT_TRUE(line(i).isVisible()) << i;
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // The wrapped block as a person sees it (clearing leaves the lines' choice-item marks,
    // which a taken list resets).
    ShowTextPanel(QString(), 0, 0, 0, 0);
    line(1).setProp(FxProp::TextOffsetX, 0);
    line(1).setProp(FxProp::LinkLook, false);
    script::writablePlayerStyle().TextCenter = 2;
    show(kLong, 40, 60);
    screenshot(QStringLiteral("text_panel_block"));
}

TEST_F(TextPanel, AShortTextIsOneLineAsWideAsItsTextAndOneLineHeight)
{
    show(QStringLiteral("Коротко"), 40, 40);
    ASSERT_EQ(count(), 1);
    // After the block is shown this label still holds the line's caption and measured size, so it
    // gives the bare text size to compare with.
    const plat::Label &m = *shell::FR_R1().Label1;
    EXPECT_EQ(m.Caption(), QStringLiteral("Коротко"));
    // The label is wider than its text by one text height.
    EXPECT_DOUBLE_EQ(line(1).Width(), m.Width() + m.Height());
    EXPECT_GT(line(1).Height(), m.Height()); // room for the shadow below
}

// The room under a line is a whole number of twips at every step: 1.5 pixels a scale
// (halves to even), then the drop, then the drop again for an underlined line.
TEST_F(TextPanel, TheRoomForTheShadowIsRoundedAtEveryStep)
{
    struct Case {
        int scale;
        bool link;
        double room; // twips
    };
    // At scale 1 the room is 1.5 pixels, or 22.5 twips, which rounds to the even 22; at scale 3 it
    // is 67.5, which rounds to 68. The drop adds 45 twips, and 45 more for an underlined line: 68
    // + 90 = 158 in the last case.
    for (const Case c : {Case{1, false, 22 + 45}, Case{1, true, 22 + 90}, Case{2, false, 45 + 45},
                         Case{3, false, 68 + 45}, Case{3, true, 68 + 90}}) {
        setUpScreen(c.scale);
        line(1).setProp(FxProp::LinkLook, c.link);
        show(QStringLiteral("Строка"), 40, 40);
        EXPECT_DOUBLE_EQ(line(1).Height() - shell::FR_R1().Label1->Height(), c.room) << c.scale << " " << c.link;
        ShowTextPanel(QString(), 0, 0, 0, 0);
        // Clearing the panel does not reset this mark, and the next case uses the same label.
        line(1).setProp(FxProp::LinkLook, false);
    }
}

TEST_F(TextPanel, BlocksStandTogetherUntilTheEmptyTextClearsThem)
{
    // The second block goes on at label 2 and keeps its own x and y, so its place does not depend
    // on where the first one ended.
    show(QStringLiteral("Первый"), 40, 40);
    show(QStringLiteral("Второй//блок"), 100, 300);
    ASSERT_EQ(count(), 3);
    EXPECT_TRUE(line(1).isVisible());
    EXPECT_EQ(line(2).Caption(), QStringLiteral("Второй"));
    EXPECT_EQ(line(2).Left(), frame->Left() + 100 * 15);
    EXPECT_EQ(line(2).Top(), frame->Top() + 300 * 15);
    EXPECT_EQ(line(3).Caption(), QStringLiteral("блок"));
    ShowTextPanel(QString(), 0, 0, 0, 0);
    EXPECT_EQ(count(), 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(line(i).isVisible()) << i;
}

TEST_F(TextPanel, AnEffectOutsideTheListIsReportedOnceAndTheLinesComeAtOnce)
{
    struct Case {
        int16_t effect;
        int16_t suppress; // the engine replays lines: no transitions
        QStringList messages;
        bool waited; // the lines before the last waited for their transitions
    };
    // 113 is still accepted and 114 is not. A rejected number gives one message for the whole
    // block of three lines, and the lines are shown all the same.
    const Case cases[] = {
        {114, 0, {QStringLiteral("Недопустимый номер спецэффекта: 114")}, false},
        {-1, 0, {QStringLiteral("Недопустимый номер спецэффекта: -1")}, false},
        {113, 0, {}, true},
        {1, 0, {}, true},
        {1, -1, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << " " << c.suppress);
        ShowTextPanel(QString(), 0, 0, 0, 0);
        // Messages pile up over the cases, so each one starts from an empty list.
        env.answers.clear();
        script::writableEngine().SuppressInteractive = c.suppress;
        const int64_t took = show(QStringLiteral("Раз//Два//Три"), 40, 40, c.effect, 20);
        EXPECT_EQ(messages(), c.messages);
        ASSERT_EQ(count(), 3);
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(line(i).isVisible()) << i;
        if (c.waited) {
            EXPECT_GT(took, 40);
        } else {
            EXPECT_LT(took, 40); // no transition to wait for
        }
    }
}

TEST_F(TextPanel, TheTransitionStepFollowsEditionGrainScaleAndSilentMode)
{
    struct Case {
        int16_t edition, grain, scale, volume;
        int step;
    };
    // The expected steps fit a base of 5 for edition 20, whatever the grain, and the grain itself
    // for edition 19. The base is multiplied by the scale, tripled at volume 0 and capped at 255:
    // 5 * 2 * 3 = 30, 30 * 3 = 90, and 30 * 3 * 3 = 270 becomes 255.
    const Case cases[] = {
        {20, 9, 1, 100, 5}, {20, 9, 2, 0, 30}, {19, 30, 3, 100, 90}, {19, 30, 3, 0, 255}, {19, 50, 1, 0, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.edition << " " << c.grain << " " << c.scale << " " << c.volume);
        ShowTextPanel(QString(), 0, 0, 0, 0);
        shell::writableState().EditionNumber = c.edition;
        shell::writableState().ScaleFactor = c.scale;
        shell::writableState().SoundVolume = c.volume;
        script::writablePlayerStyle().Grain = c.grain;
        show(QStringLiteral("Слово"), 0, 0, 0, 0);
        EXPECT_EQ(line(1).propInt(FxProp::Step), c.step);
    }
}

TEST_F(TextPanel, WhileTheLectureIsOnHoldLinesComeWithoutTransitionOrWait)
{
    // The call below asks for effect 1 at speed 200, yet the labels must end up with effect 0: the
    // hold overrides the arguments.
    script::writableEngine().LectureOnHold = -1;
    const int64_t took = show(QStringLiteral("Раз//Два//Три"), 40, 40, 1, 200);
    ASSERT_EQ(count(), 3);
    EXPECT_LT(took, 40);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(line(i).isVisible());
        EXPECT_EQ(line(i).propInt(FxProp::Effect), 0);
        EXPECT_FALSE(line(i).transitionRunning());
    }
}

TEST_F(TextPanel, ALineNotDrawnWithinSixteenSecondsEndsTheBlock)
{
    // A step of 5 pixels every 2 seconds: far more than 16 seconds for one line.
    const int64_t took = show(QStringLiteral("Медленная строка//Вторая//Третья"), 40, 40, 1, 2000);
    EXPECT_EQ(count(), 3); // the lines not shown still count
    // The range allows for one wait of sixteen seconds. If the panel went on to the second line
    // after giving up on the first, the total would be about twice as long.
    EXPECT_GE(took, 15500);
    EXPECT_LE(took, 17500);
    // The line given up on is also released from its transition: its notification is off and its
    // effect is back to 0.
    EXPECT_FALSE(line(1).flag(static_cast<int>(FxProp::Notify)));
    EXPECT_EQ(line(1).propInt(FxProp::Effect), 0);
    EXPECT_FALSE(line(2).isVisible());
    EXPECT_FALSE(line(3).isVisible());
}

TEST_F(TextPanel, TheLinesOfTheWholePanelRunOutAtFortyEight)
{
    script::writableEngine().CallLevel = 1; // End then leaves the level instead of the program
    QString twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += QStringLiteral("Строка %1//").arg(i);
    // Takes off the last double slash, so that the text ends with its twentieth line and not with
    // another break.
    twenty.chop(2);
    show(twenty, 40, 0);
    show(twenty, 300, 0);
    ASSERT_EQ(count(), 40);
    show(QStringLiteral("а//б//в//г//д//е//ж//з//и"), 40, 300); // the ninth line is the 49th
    // The message carries the refused block's lines run together, including the ninth, which did
    // not fit.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Слишком много строк абвгдежзи")});
    EXPECT_TRUE(script::engine().ScriptJump);
    // The block is dropped as a whole: the eight lines that would have fitted, 41 to 48, are
    // neither counted nor shown.
    EXPECT_EQ(count(), 40);
    for (int i = 41; i <= 48; ++i)
        EXPECT_FALSE(line(i).isVisible()) << i;

    env.answers.clear();
    ShowTextPanel(QString(), 0, 0, 0, 0);
    // Sets the count by hand to a full panel, so the very first line of the next block is one too
    // many; the message then carries no text.
    setTextLabelCount(48);
    show(QStringLiteral("Ещё"), 40, 40);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Слишком много строк")});
    EXPECT_EQ(count(), 48);
}

TEST_F(TextPanel, TheSerifOfOlderEditionsIsDrawnWithoutAMessage)
{
    // The edition has to be set before the defaults are reset, because the reset chooses the font
    // name by it.
    shell::writableState().EditionNumber = 19;
    script::ResetPlayerDefaults();
    ASSERT_EQ(script::playerStyle().TextFontName, QStringLiteral("Georgia"));
    show(QStringLiteral("Текст старого издания"), 40, 40);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // QFontInfo tells the font really used for drawing, while the style goes on naming Georgia;
    // the substitution must not count as a missing font.
    EXPECT_EQ(QFontInfo(line(1).font()).family(), QStringLiteral("Liberation Serif"));
}

} // namespace
