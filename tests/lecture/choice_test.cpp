/*
 * Runs short choice-list scripts through the script engine and checks the item lines, the engine's
 * levels and the pupil's stored values afterwards. A test lays out a level with runLevel and runs
 * it with runScript; where a list waits at a bare Select, the clock's event hook plays the pupil.
 * The result of a chosen item travels in two places: ChosenItem on the list's level and
 * LevelResult one level deeper. Building the list again turns that pair into a stored digit, a
 * protocol line and a mark picture. The state is global, so tests that loop over cases reset the
 * label count and whatever else the previous case left.
 */
#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/lecture/choice_helpers.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpointer.h"
#include "stage/contents_items.h"
#include "services/stage_services.h"

#include <QTest>

using namespace lecture;

namespace {

using scripttest::calls;
using scripttest::ChoiceTest;

// Gives the picture placement of item line i, counted from 1. An item without a mark has 9 and a
// plain mark m has 9 + m, so mark 1 gives 10 and mark 4 gives 13.
int placement(int i) { return FR_Photo().TLine(i).propInt(plat::FxProp::PicturePlacement); }

// The list blocks inside runScript, so the click has to come from the event hook while the script
// is still running.
TEST_F(ChoiceTest, AClickOnAnItemRunsItsCommandAndTheLevelGoesOn)
{
    runLevel({QStringLiteral("Select \"1. Первый\""), QStringLiteral("Call \\P1\\A"),
              QStringLiteral("Select \"2. Второй\""), QStringLiteral("Call \\P1\\B"),
              QStringLiteral("Select \"3. Третий\""), QStringLiteral("Call \\P1\\C"), QStringLiteral("Select"),
              QStringLiteral("Pers Пётр")});
    for (const char *item : {"\\P1\\A", "\\P1\\B", "\\P1\\C"})
        writeScript(QString::fromLatin1(item), {}); // each runs to its end: a result of 1
    // The hook is called again and again during the run; this flag limits it to one click.
    bool clicked = false;
    env.clock.onDoEvents = [&] {
        plat::FxLabel &item = FR_Photo().TLine(2);
        // The pupil clicks once the list waits.
        if (!clicked && calls().contains(QStringLiteral("ShowMinimizeLabel()"))) {
            // Set before the click is sent, so that a nested event round during the click cannot
            // send a second one.
            clicked = true;
            for (int i = 1; i <= 3; ++i) {
                EXPECT_TRUE(FR_Photo().TLine(i).isVisible());
                EXPECT_EQ(placement(i), 9) << i; // nothing done yet
                EXPECT_EQ(FR_Photo().TLine(i).propInt(plat::FxProp::MousePointer), plat::kFxLinkPointer);
            }
            QTest::mouseClick(&item, Qt::LeftButton);
        }
    };
    runScript();

    // Without this check the test could go on although the hook never found the list waiting.
    ASSERT_TRUE(clicked);
    // The count stays at 3 although the lines themselves are hidden and emptied.
    EXPECT_EQ(stage::textLabelCount(), 3);
    // The chosen list has gone: every line hidden, without its command.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(FR_Photo().TLine(i).isVisible()) << i;
        EXPECT_EQ(FR_Photo().TLine(i).Tag(), QString()) << i;
    }
    EXPECT_TRUE(calls().contains(QStringLiteral("level 1 opened \\P1\\B")));
    // Just one level was opened, so the commands of items 1 and 3 did not run.
    EXPECT_EQ(calls().filter(QStringLiteral("opened")).size(), 1);
    EXPECT_EQ(script::engine().CallLevelState[0].ChosenItem, 2);
    EXPECT_EQ(stage::currentContentsItem(), 2);
    EXPECT_FALSE(script::engine().CallLevelState[0].LevelContinue);       // consumed by the wait
    EXPECT_EQ(script::engine().MenuButtonTag[4], QStringLiteral("Пётр")); // the line after the list ran
}

// Nothing is clicked here. Each case sets the state as it stands just after item 2's level has
// returned, then lets the list be built and checks what it makes of the result.
TEST_F(ChoiceTest, ClosingAChosenSubParagraphStoresItsDigitAndWritesTheProtocol)
{
    struct Case {
        int16_t result;
        QString record; // the stored record, "<none>" when nothing is stored
        QStringList protocol;
        int placement;
    };
    // Paragraph 5 with MarkShift 0: offset 1, so value v is stored as v + 1.
    const QString zeros = script::EmptyParagraphRecord();
    // The digit of item 2 is character 2 of the record. Result 1 becomes 1 + 1 = 2 there, giving
    // "002"; result 4 becomes 5 and is written to character 0 as well, giving "505". Result 0
    // stores nothing but still writes a protocol line.
    const Case cases[] = {
        {1,
         QStringLiteral("002") + zeros.mid(3),
         {QStringLiteral("Работа с подпараграфом закончена. Выставлена \"галочка\".")},
         10},
        {0,
         QStringLiteral("<none>"),
         {QStringLiteral("Работа с подпараграфом закончена, но \"галочка\" не выставлена, т.к. лекция "
                         "прослушана не полностью.")},
         9},
        {4, QStringLiteral("505") + zeros.mid(3), {}, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // The second case expects nothing stored, so the record written by the first must be gone.
        QFile::remove(shell::UserFilePath(QStringLiteral("pupil")));
        calls().clear();
        stage::setTextLabelCount(0);
        ChoiceState &ch = writableChoiceState();
        ch.CurrentParagraph = QStringLiteral("5");
        ch.ParagraphProgress = zeros;
        // The paragraph counts as entered on level 0, and the list of its parts runs one level
        // deeper, on level 1.
        ch.ParagraphLevel = 0;
        // There is no closing Select, so the script runs to its end without a choice.
        runLevel({QStringLiteral("Select \"1. Начало\""), QStringLiteral("Call \\P5\\A"),
                  QStringLiteral("Select \"2. Продолжение\""), QStringLiteral("Call \\P5\\B")},
                 1);
        // The choice belongs to the list's level 1, the result to the called level 2.
        script::writableEngine().CallLevelState[1].ChosenItem = 2;
        script::writableEngine().CallLevelState[2].LevelResult = c.result;
        runScript();

        EXPECT_EQ(pupilValue(QStringLiteral("05")), c.record);
        EXPECT_EQ(protocol(), c.protocol);
        EXPECT_EQ(placement(2), c.placement);
        // Only the chosen item takes the result; its neighbour keeps the look of an item not done.
        EXPECT_EQ(placement(1), 9);
        // Both halves of the pair are reset even when nothing was stored, so the same result is
        // not counted again at the next build.
        EXPECT_EQ(script::engine().CallLevelState[1].ChosenItem, -1);
        EXPECT_EQ(script::engine().CallLevelState[2].LevelResult, 0);
    }
}

// Item 2 needs character 2, but "00" has only characters 0 and 1. The record is neither extended
// nor stored, and no protocol line is written.
TEST_F(ChoiceTest, ARecordTooShortForTheItemIsLeftAlone)
{
    writableChoiceState().CurrentParagraph = QStringLiteral("5");
    writableChoiceState().ParagraphProgress = QStringLiteral("00");
    runLevel({QStringLiteral("Select \"2. Продолжение\""), QStringLiteral("Call \\P5\\B")}, 1);
    stage::setTextLabelCount(1);
    script::writableEngine().CallLevelState[1].ChosenItem = 2;
    script::writableEngine().CallLevelState[2].LevelResult = 1;
    runScript();
    EXPECT_EQ(choiceState().ParagraphProgress, QStringLiteral("00"));
    EXPECT_TRUE(protocol().isEmpty());
    EXPECT_EQ(pupilValue(QStringLiteral("05")), QStringLiteral("<none>"));
}

// Building a section menu gathers the marks of its paragraphs and stores their mean under R, but
// only when every item has a test mark. Section 2 is character 1 of that value, and the mark is
// stored plus 1: (5 + 4 + 4) / 3 = 4.33 rounds to 4 and is stored as 5.
TEST_F(ChoiceTest, ASectionMenuWithEveryParagraphMarkedStoresTheRoundedMean)
{
    struct Case {
        std::vector<int> marks; // plain mark of paragraphs 1, 2, 3...; 0 = not done
        // Adds the course test as an item without a mark; it blocks the mean even though both
        // paragraphs have a 5.
        bool courseTestUnmarked;
        QString r;
    };
    // MarkShift 1: section offset 1.
    const Case cases[] = {
        {{5, 4, 4}, false, QStringLiteral("05000000000")}, // 4.33 -> 4
        {{4, 5}, false, QStringLiteral("05000000000")},    // exactly 4.5 -> 4
        {{5, 5, 4}, false, QStringLiteral("06000000000")}, // 4.67 -> 5
        {{5, 0, 4}, false, QStringLiteral("<none>")},      // one paragraph without a mark
        {{5, 1, 4}, false, QStringLiteral("<none>")},      // heard, but no test mark
        {{5, 5}, true, QStringLiteral("<none>")},          // the course test has no mark
    };
    journal::setMarkShift(1);
    shell::writableState().CurrentSection = 2;
    // The script ends in a bare Select, which would wait for good without this.
    env.clock.onDoEvents = [] { script::writableEngine().level().LevelContinue = true; }; // the pupil picks at once
    for (const Case &c : cases) {
        SCOPED_TRACE(c.r.toStdString());
        QFile::remove(shell::UserFilePath(QStringLiteral("pupil")));
        stage::setTextLabelCount(0);
        QStringList script;
        for (size_t i = 0; i < c.marks.size(); ++i) {
            const int p = static_cast<int>(i) + 1;
            // For a mark of 0 no record is written at all, so the paragraph is absent from the
            // pupil's file rather than stored as zero.
            if (c.marks[i] > 0) {
                // The paragraph's own mark is character 0; the rest of the empty record follows so
                // that the length stays right.
                ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("pupil"), script::ParagraphKey(p),
                                                  QString(script::EncodeProgress(c.marks[i], p))
                                                      + script::EmptyParagraphRecord().mid(1)));
            }
            script << QStringLiteral("Select \"§ %1. Параграф\"").arg(p) << QStringLiteral("Call \\P%1\\P%1").arg(p);
        }
        if (c.courseTestUnmarked)
            script << QStringLiteral("Select \"Итоговый контроль по курсу\"") << QStringLiteral("Test 100");
        script << QStringLiteral("Select");
        runLevel(script);
        runScript();
        EXPECT_EQ(pupilValue(QStringLiteral("R")), c.r);
        // Each paragraph item shows its mark picture (mark m -> POK(m - 1)).
        for (size_t i = 0; i < c.marks.size(); ++i)
            EXPECT_EQ(placement(static_cast<int>(i) + 1), c.marks[i] > 0 ? c.marks[i] + 9 : 9);
        // The tally is back at zero, so the next menu does not start with this one's marks.
        EXPECT_EQ(choiceState().SectionMarkCount, 0);
    }
}

// The bold item 1 has no mark, which leaves the part above the test unfinished. That closes the
// test for level 1 unless ExternSetting is 1; at level 3 the test closes only when it already has
// a mark.
TEST_F(ChoiceTest, ATestItemBelowAnUnfinishedBoldPartIsInactiveForALevelOnePupil)
{
    struct Case {
        QString level;
        int16_t extern_;
        char testMark; // plain mark of the test item's record digit, '0' none
        bool active;
    };
    const Case cases[] = {
        {QStringLiteral("1"), 0, '0', false},
        {QStringLiteral("1"), 1, '0', true},
        {QStringLiteral("3"), 0, '0', true},
        {QStringLiteral("3"), 0, '4', false}, // the test already has a mark
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level.toStdString() + " " + std::to_string(c.extern_) + " " + c.testMark);
        stage::setTextLabelCount(0);
        shell::writableState().CurrentLevel = c.level;
        shell::writableState().ExternSetting = c.extern_;
        // A full reset, so that an unfinished part noted in one case does not carry over to the
        // next.
        writableChoiceState() = ChoiceState();
        writableChoiceState().CurrentParagraph = QStringLiteral("7");
        QString record = script::EmptyParagraphRecord();
        if (c.testMark != '0')
            record[2] = script::EncodeProgress(c.testMark - '0', 7);
        writableChoiceState().ParagraphProgress = record;
        writableChoiceState().ParagraphLevel = 0;
        // The test's caption has no number, so only item 1 can count as an unfinished bold item.
        runLevel({QStringLiteral("TextFontBold 1"), QStringLiteral("Select \"1. Главное\""),
                  QStringLiteral("Call \\P7\\A"), QStringLiteral("Select \"Контроль\""), QStringLiteral("Test 7")},
                 1);
        runScript();
        plat::FxLabel &test = FR_Photo().TLine(2);
        // The look and the command must agree: a closed item neither looks like a link nor holds
        // anything to run.
        EXPECT_EQ(test.flag(static_cast<int>(plat::FxProp::LinkLook)), c.active);
        EXPECT_EQ(test.Tag(), c.active ? QStringLiteral("Test 7") : QString());
    }
}

TEST_F(ChoiceTest, IllustrationModeShowsNoMarksAndAWindowLinkTakesNoCommandLine)
{
    // Stores a mark for paragraph 1, so placement 9 below shows that the mark was hidden and not
    // merely absent.
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("pupil"), QStringLiteral("01"),
                                      QStringLiteral("3") + script::EmptyParagraphRecord().mid(1)));
    stage::setIllustrationMode(true);
    stage::setLaunchedFromWindow(true);
    // The line after a Select is normally taken as the item's command. Here it must run by itself,
    // which the button tag proves.
    runLevel({QStringLiteral("Select \"§ 1. Параграф\""), QStringLiteral("Pers Пётр")});
    runScript();
    EXPECT_EQ(placement(1), 9);
    EXPECT_EQ(FR_Photo().TLine(1).Tag(), QString());
    EXPECT_EQ(script::engine().MenuButtonTag[4], QStringLiteral("Пётр")); // the next line ran as a command
}

TEST_F(ChoiceTest, ClearingResetsTheLinesAndThePictureZones)
{
    // Builds a real item first, so that clearing has a visible line and a command to remove.
    runLevel({QStringLiteral("Select \"1. Первый\""), QStringLiteral("Call \\P1\\A")});
    runScript();
    FR_Photo().PicE(3).setVisible(true);
    stage::PictureZone zone;
    zone.File = QStringLiteral("\\P1\\big.jpg");
    stage::setPictureZone(3, zone);
    ClearTextLabels();
    ClearPictures();
    plat::FxLabel &t = FR_Photo().TLine(1);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.Tag(), QString());
    EXPECT_EQ(t.propInt(plat::FxProp::TextOffsetX), 0);
    EXPECT_FALSE(FR_Photo().PicE(3).isVisible());
    EXPECT_EQ(stage::pictureZone(3).File, QString());
    EXPECT_TRUE(calls().contains(QStringLiteral("HideCaptions()")));
}

// The click handler is called directly after the run, so what it does on entering a paragraph can
// be seen without a waiting list.
TEST_F(ChoiceTest, EnteringAParagraphItemLoadsItsRecord)
{
    const QString record = QStringLiteral("0200") + script::EmptyParagraphRecord().mid(4);
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("pupil"), QStringLiteral("03"), record));
    runLevel({QStringLiteral("Select \"§ 3. Третий\""), QStringLiteral("Call \\P3\\P3")});
    writeScript(QStringLiteral("\\P3\\P3"), {});
    runScript();
    // Puts the engine back on the list's level, where the click is meant to count.
    script::writableEngine().CallLevel = 0;
    plat::Screen::setMousePointer(plat::vbDefault); // as the list's wait leaves it
    stage::T_MouseDown(1, 1, 0);
    EXPECT_EQ(choiceState().CurrentParagraph, QStringLiteral("03"));
    EXPECT_EQ(choiceState().ParagraphProgress, record);
    EXPECT_EQ(choiceState().ParagraphLevel, 0);
    EXPECT_EQ(script::engine().CallLevelState[0].ChosenItem, 1);
    // No wait is running to consume the flag, so it is still set, unlike after a click on a
    // waiting list.
    EXPECT_TRUE(script::engine().CallLevelState[0].LevelContinue);
    EXPECT_TRUE(calls().contains(QStringLiteral("level 1 opened \\P3\\P3")));
}

// A result of 4 would be stored for a known pupil; with an empty user name no file may appear.
TEST_F(ChoiceTest, WithoutAPupilNothingIsStored)
{
    journal::setCurrentUser(QString());
    writableChoiceState().CurrentParagraph = QStringLiteral("5");
    writableChoiceState().ParagraphProgress = script::EmptyParagraphRecord();
    runLevel({QStringLiteral("Select \"1. Начало\""), QStringLiteral("Call \\P5\\A")}, 1);
    script::writableEngine().CallLevelState[1].ChosenItem = 1;
    script::writableEngine().CallLevelState[2].LevelResult = 4;
    runScript();
    EXPECT_FALSE(
        QDir(shell::state().WorkFolder + QStringLiteral("/USERS")).entryList(QDir::Files | QDir::Hidden).size());
}

} // namespace
