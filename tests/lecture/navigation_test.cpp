/*
 * Runs single script lines and checks what they leave behind: tags on the menu buttons, lines in
 * the protocol, marks in the pupil's record and calls to the exercise services. The question tests
 * go further and put a narration in the middle of its playback, because a Q line has to stop it,
 * ask, and then either resume it or ask for a seek back. They replace the exercise services with a
 * double whose score the test sets before the line runs, and take it out again when the fixture is
 * destroyed.
 */
#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/lecture/choice_helpers.h"

#include "platform/media/fakemedia.h"
#include "platform/media/fxsnd.h"
#include "shell/fr_r1.h"
#include "services/works_services.h"
#include "services/stage_services.h"

using namespace lecture;

namespace {

using scripttest::calls;
using scripttest::ChoiceTest;
using NavigationTest = ChoiceTest;

// A reference command writes its arguments into its button's tag and remembers the button. The
// first running text after it is appended behind "~~" as the tooltip, and the button is then
// forgotten.
TEST_F(NavigationTest, ReferenceCommandsFillTheMenuButtonsAndTheRunningTextBecomesTheTooltip)
{
    struct Case {
        QStringList lines;
        int button;
        QString tag;
    };
    // In the fifth row Therm gives "a, b", the first MText makes it "a, b~~text", and "more" finds
    // no remembered button. In the last row the empty text uses up the button, so "later" is not
    // added either. Hron fills both halves itself from its first argument.
    const Case cases[] = {
        {{QStringLiteral("Therm \"a\",\"b\"")}, 3, QStringLiteral("a, b")},
        {{QStringLiteral("Hron 1905")}, 7, QStringLiteral("1905~~1905")},
        {{QStringLiteral("Hron \"*война\",\"\",\"мир\"")}, 7, QStringLiteral("*война~~*война")},
        {{QStringLiteral("Doc \"\\ini\\d1.txt\",\"3;5\"")}, 6, QStringLiteral("\\ini\\d1.txt,3;5")},
        {{QStringLiteral("Therm \"a\",\"b\""), QStringLiteral("MText \"text\""), QStringLiteral("MText \"more\"")},
         3,
         QStringLiteral("a, b~~text")},
        {{QStringLiteral("Dop \\ini\\dop1"), QStringLiteral("MText \"Читайте\"")},
         5,
         QStringLiteral("\\ini\\dop1~~Читайте")},
        {{QStringLiteral("Pers Пётр"), QStringLiteral("MText \"\""), QStringLiteral("MText \"later\"")},
         4,
         QStringLiteral("Пётр")}, // an empty running text forgets the button
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1String(" | ")).toStdString());
        // Both are cleared for each row; a button remembered from the row before would otherwise
        // take this row's running text.
        script::writableEngine().MenuButtonTag = {};
        script::writableEngine().LastTaggedButton = 0;
        for (const QString &l : c.lines)
            EXPECT_FALSE(script::ExecCommand(l));
        EXPECT_EQ(script::engine().MenuButtonTag[static_cast<size_t>(c.button)], c.tag);
    }
    // Starts from 0 so that a value other than 0 afterwards could come from Hron alone.
    script::writableEngine().LastTaggedButton = 0;
    script::ExecCommand(QStringLiteral("Hron 1812"));
    EXPECT_EQ(script::engine().LastTaggedButton, 0); // Hron has no running-text tooltip
}

TEST_F(NavigationTest, ATestInAParagraphMarksTheRecordAndWritesItsProtocolLine)
{
    // Paragraph 12 with MarkShift 2: offset (2 + 12) mod 4 = 2.
    journal::setMarkShift(2);
    const QString captions[] = {QStringLiteral("1. Бой"), QStringLiteral("Введение"), QStringLiteral("3. Итоги")};
    const bool bold[] = {true, true, false};
    // The TLine controls count from 1, the arrays from 0.
    for (int i = 0; i < 3; ++i) {
        FR_Photo().TLine(i + 1).setCaption(captions[i]);
        FR_Photo().TLine(i + 1).setFontBold(bold[i]);
    }
    writableChoiceState().CurrentParagraph = QStringLiteral("12");
    // The record starts empty, so whatever differs from the empty record afterwards was written by
    // the Test line.
    writableChoiceState().ParagraphProgress = script::EmptyParagraphRecord();
    stage::setCurrentContentsItem(4);
    script::ExecCommand(QStringLiteral("Test 12"));
    // The first five characters change and the rest of the empty record, from index 5 on, must
    // come through untouched.
    const QString expected = QStringLiteral("43004") + script::EmptyParagraphRecord().mid(5);
    EXPECT_EQ(pupilValue(QStringLiteral("12")), expected);
    EXPECT_EQ(protocol(), QStringList{QStringLiteral("Начало тестирования по §12.")});
    EXPECT_TRUE(calls().contains(QStringLiteral("FinishTest(12)")));
}

// The number picks the wording: 103 is 100 + section 3, 100 itself is the whole course, and 0
// writes no protocol line at all. FinishTest still receives the number unchanged in each case.
TEST_F(NavigationTest, FinalTestsAndTestZeroWriteTheirOwnLines)
{
    struct Case {
        QString line;
        QStringList protocol;
        QString finish;
    };
    const Case cases[] = {
        {QStringLiteral("Test 103"),
         {QStringLiteral("Начало итогового тестирования по разделу 3.")},
         QStringLiteral("FinishTest(103)")},
        {QStringLiteral("Test 100"),
         {QStringLiteral("Начало итогового тестирования по курсу.")},
         QStringLiteral("FinishTest(100)")},
        {QStringLiteral("Test 0"), {}, QStringLiteral("FinishTest(0)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Cleared so that a FinishTest call found below belongs to this row.
        calls().clear();
        script::ExecCommand(c.line);
        EXPECT_EQ(protocol(), c.protocol);
        EXPECT_TRUE(calls().contains(c.finish));
    }
    // No paragraph entered: no record is written.
    EXPECT_EQ(pupilValue(QStringLiteral("00")), QStringLiteral("<none>"));
}

// "Контроль к § 1" in section 2's menu runs "Test 1" with no paragraph entered: the
// protocol names the test's own paragraph, and no item of any record gets a mark.
TEST_F(NavigationTest, AParagraphTestChosenFromASectionMenuNamesItsOwnParagraph)
{
    writableChoiceState().CurrentParagraph.clear();
    // A contents item is selected although no paragraph is entered, so the missing paragraph alone
    // has to keep the mark from being written.
    stage::setCurrentContentsItem(6);
    script::ExecCommand(QStringLiteral("Test 1"));
    EXPECT_EQ(protocol(), QStringList{QStringLiteral("Начало тестирования по §1.")});
    EXPECT_TRUE(calls().contains(QStringLiteral("FinishTest(1)")));
    EXPECT_EQ(pupilValue(QStringLiteral("01")), QStringLiteral("<none>"));
    EXPECT_EQ(pupilValue(QStringLiteral("00")), QStringLiteral("<none>"));
}

// Stands in for the pupil: it reports two questions and as many right answers as the test asks
// for, while the base class records the call.
class Answers : public scripttest::RecordingExercises {
public:
    int16_t RunParagraphCheck(int16_t p, float &questions, float &right, const QString &name) override
    {
        RecordingExercises::RunParagraphCheck(p, questions, right, name);
        // Assigned after the base call, so these are the values the caller reads through the
        // references.
        questions = 2;
        right = rightAnswers;
        return -1;
    }
    float rightAnswers = 2;
};

// Each test starts with the narration 12.3 s into its 60 s, which is the state a lecture is in
// when it reaches a question.
class QuestionTest : public NavigationTest {
protected:
    QuestionTest()
    {
        exercises::setServices(&answers);
        narration = env.writeFile(QStringLiteral("work/P1/P1.wav"), "RIFF");
        media.add(narration, {60000});
        plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
        snd.setProp(plat::SndProp::FileName, narration);
        snd.command(plat::MediaCmd::Open);
        snd.setProp(plat::SndProp::StatusNotify, true);
        snd.command(plat::MediaCmd::Play);
        // Moves the virtual clock while the sound plays; this is where the 12300 in the tests
        // comes from.
        plat::Sleep(12300);
        script::writableEngine().CallLevel = 1;
        // The level is chosen first, so the file name lands in the entry of level 1, the one the Q
        // line works on.
        script::writableEngine().level().LevelSoundFile = narration;
        // Set to on hold beforehand, so that the 0 checked after right answers shows a real
        // change.
        script::writableEngine().LectureOnHold = -1;
    }
    ~QuestionTest() override
    {
        // The player is closed while the fake media still exists, and the services are detached
        // before the member `answers` they point to is destroyed.
        shell::FR_R1().FXSnd1->command(plat::MediaCmd::Close);
        exercises::setServices(nullptr);
    }
    plat::FakeMedia media;
    Answers answers;
    QString narration;
};

// Two right answers out of two pass. The replay time 30 is then ignored: SeekTarget stays 0 and
// the sound goes on from the saved 12300.
TEST_F(QuestionTest, RightAnswersResumeTheNarrationWhereItStopped)
{
    script::ExecCommand(QStringLiteral("Q \\ini\\q1,30"));
    const plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    EXPECT_TRUE(calls().contains(QStringLiteral("RunParagraphCheck(0,\\ini\\q1)")));
    EXPECT_EQ(script::engine().level().LevelSoundPos, 12300);
    EXPECT_EQ(snd.mode(), QStringLiteral("playing"));
    EXPECT_NEAR(snd.prop(plat::SndProp::Position).toInt(), 12300, 50);
    EXPECT_EQ(script::engine().level().LevelSoundFile, narration);
    EXPECT_EQ(script::engine().LectureOnHold, 0);
    EXPECT_EQ(script::engine().SeekTarget, 0);
}

// One right answer out of two fails. The narration stays silent but its file stays in both the
// player and the level, ready for the seek to 30 s.
TEST_F(QuestionTest, AWrongAnswerSendsTheLectureBackToTheReplayTime)
{
    answers.rightAnswers = 1;
    script::ExecCommand(QStringLiteral("Q \\ini\\q1,30"));
    EXPECT_NE(shell::FR_R1().FXSnd1->mode(), QStringLiteral("playing"));
    EXPECT_EQ(script::engine().SeekTarget, 30); // the level's loop seeks as soon as the command returns
    EXPECT_EQ(script::engine().level().LevelSoundFile, narration);
    EXPECT_EQ(shell::FR_R1().FXSnd1->prop(plat::SndProp::FileName).toString(), narration);
}

TEST_F(QuestionTest, SilentModeAndTheDemoSkipTheQuestion)
{
    // Each run turns on one condition alone, first volume 0 without the demo, then the demo at
    // full volume, so either must be enough to skip the question.
    for (int run = 0; run < 2; ++run) {
        shell::writableState().SoundVolume = run == 0 ? 0 : 100;
        script::writableEngine().IdleDemo = run == 0 ? 0 : 1;
        script::ExecCommand(QStringLiteral("Q \\ini\\q1,30"));
        // The calls are joined into one text, so the check finds the name whatever arguments it
        // was called with.
        EXPECT_FALSE(calls().join(QLatin1Char(' ')).contains(QLatin1String("RunParagraphCheck")));
        EXPECT_EQ(shell::FR_R1().FXSnd1->mode(), QStringLiteral("playing"));
    }
}

TEST_F(QuestionTest, WithSkipQuestionsTheNarrationIsOnlyStoppedAndResumed)
{
    shell::writableState().SkipQuestions = 1;
    // With no right answers a check that did run would send the lecture back, so a playing
    // narration shows that the score was not used.
    answers.rightAnswers = 0;
    script::ExecCommand(QStringLiteral("Q \\ini\\q1,30"));
    EXPECT_FALSE(calls().join(QLatin1Char(' ')).contains(QLatin1String("RunParagraphCheck")));
    EXPECT_EQ(shell::FR_R1().FXSnd1->mode(), QStringLiteral("playing"));
}

} // namespace
