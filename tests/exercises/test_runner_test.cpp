/*
 * Checks what finishing a paragraph test leaves behind: the mark in the pupil's record and in the
 * call level, the protocol line, the prize clip, and the program's exit when there is no test to
 * give. A fixture points the shared shell, script and journal state at test folders and doubles. A
 * test then writes definition files, sets the pupil and the entered paragraph, and calls
 * FinishTest, which gets its window from the installed maker. That window supplies the counts from
 * which the mark is made. Results are read back through the settings files, the engine state and
 * the trace.
 */
#include "exercises/test_runner.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "journal/writable_state.h"
#include "lecture/writable_state.h"
#include "script/writable_state.h"

#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/trace.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/progress_digits.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "services/stage_services.h"
#include "shell/writable_state.h"
#include "tests/exercises/exercise_helpers.h"
#include "tests/tools/testenv.h"
#include "journal/journal_state.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

using namespace exercises;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

// Answers the test as the pupil would: the counts are given, the window is read as the
// real one reads it and ends the test at once.
class AnsweringWindow : public TestWindow {
public:
    AnsweringWindow(int16_t questions, int16_t right) : m_questions(questions), m_right(right) {}
    void Open() override
    {
        // The records are read first, so the counts set below stand whatever the reading left in
        // the state.
        OpenTestRecords();
        testState().TestQuestions = m_questions;
        testState().TestRight = m_right;
        // Set before Open returns: Show does nothing here, so no later step could end the test.
        testState().TestDone = true;
    }
    void Show() override {}

private:
    int16_t m_questions, m_right;
};

class TestRunner : public testenv::Test {
protected:
    // The shell reset comes first; done later it could undo the folders, font and install flag set
    // after it.
    void SetUp() override
    {
        shell::resetShellState();
        script::writableLineFilter().reset();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        // Called for the folder itself, where the pupil files go; the result is not needed.
        env.folder("work/USERS");
        shell::writableState().FontArial = QStringLiteral("Liberation Sans");
        shell::writableState().FullInstall = 1;
        journal::setServices(&journalDouble);
        script::writableEngine().CallLevel = 0;
        answer(0, 0);
        plat::setTraceObserver([this](plat::TraceTopic, const QString &text) { trace << text; });
    }
    // The observer holds a pointer to this fixture, so it must be gone before the fixture is.
    void TearDown() override { plat::setTraceObserver(nullptr); }
    // The counts are captured by value and every call of the maker builds a new window, so one
    // answer() serves repeated FinishTest calls until the next answer() replaces it.
    void answer(int16_t questions, int16_t right)
    {
        setTestWindowMaker([questions, right] { return std::make_unique<AnsweringWindow>(questions, right); });
    }
    QString write(const QString &name, const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/") + name,
                             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // Writes the smallest test that can be given: the section header, a text and one "?" line.
    // Without the "?" line the section counts as a missing test.
    void testFile(int paragraph)
    {
        write(QStringLiteral("ini/check%1.ini").arg(paragraph),
              {QStringLiteral("[PARAGRAPH%1]").arg(paragraph), "TEXT=q", "?"});
    }
    // Gives "none" when the key is not set, so an unwritten record can be told from one of zeros.
    QString record(int paragraph)
    {
        QString value;
        shell::ReadUserIni(journal::currentUser(), script::ParagraphKey(paragraph), value, QStringLiteral("none"));
        return value;
    }
    // Puts the pupil in a paragraph with an empty record and the given contents item chosen, the
    // state in which a mark belongs to the lecture's contents.
    void enter(int paragraph, int item)
    {
        lecture::writableChoiceState().CurrentParagraph = script::ParagraphKey(paragraph);
        lecture::writableChoiceState().ParagraphProgress = script::EmptyParagraphRecord();
        stage::setCurrentContentsItem(static_cast<int16_t>(item));
    }
    QString common(const QString &key)
    {
        QString v;
        shell::ReadCommonValue(key, v, QStringLiteral("none"));
        return v;
    }
    // Looks only at trace lines that begin with "level", so a clip merely mentioned elsewhere does
    // not count as played. The trace keeps growing, so clear it before asking about a second run.
    bool ran(const QString &clip) const
    {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const QString &l) { return l.startsWith(u"level") && l.contains(clip); });
    }

    RecordingJournal journalDouble;
    QStringList trace;
};

TEST(Marks, FollowTheSchoolTable)
{
    struct Case {
        int questions, right, mark;
    };
    // Two wrong answers give 3 out of 9, 4 out of 10 or 13, and 5 out of 36, so the mark depends
    // on the test's length too. More right answers than questions, 4 of 3, gives 2.
    for (const Case &c : {Case{10, 8, 4}, Case{9, 7, 3}, Case{36, 33, 4}, Case{13, 11, 4}, Case{12, 9, 3},
                          Case{36, 27, 2}, Case{0, 0, 5}, Case{3, 4, 2}, Case{9, 9, 5}, Case{36, 34, 5}})
        EXPECT_EQ(MarkFor(c.questions, c.right), c.mark) << c.questions << "," << c.right;
}

TEST_F(TestRunner, TheMarkGoesToTheRecordTheLevelAndTheProtocol)
{
    testFile(5);
    journal::setCurrentUser(QStringLiteral("ivan"));
    enter(5, 1);
    answer(2, 1);
    FinishTest(5);
    // The record holds coded digits: the mark is 4, as LevelResult shows below, yet the record
    // begins with two fives. With the 34 zeros it is 36 characters long.
    EXPECT_EQ(record(5), QStringLiteral("55") + QString(34, u'0'));
    // The mark goes one level above the current one: CallLevel 0 fills slot 1. At kLevels - 1 that
    // slot would lie past the last.
    EXPECT_EQ(script::engine().CallLevelState[1].LevelResult, 4);
    EXPECT_EQ(
        journalDouble.protocol,
        QStringList{QStringLiteral("Конец тестирования. Оценка - 4. Правильных ответов - 1. Число заданий - 2.")});

    // Without a pupil nothing is written.
    journal::setCurrentUser(QString());
    FinishTest(5);
    // An empty pupil name would make the file name ".ini", so that is the file looked for.
    EXPECT_FALSE(QFileInfo::exists(shell::state().WorkFolder + QStringLiteral("/USERS/.ini")));
    // At the deepest call level the mark has no slot and nothing goes out of range.
    script::writableEngine().CallLevel = script::EngineState::kLevels - 1;
    FinishTest(5);
}

// A test taken outside the lecture's contents (the classroom's examination, a test in a
// section's menu) keeps its mark in its own record's first digit, never in a paragraph
// left entered before; a final test shows the mark, since no list does.
TEST_F(TestRunner, ATestOutsideTheContentsKeepsItsMarkInItsOwnRecord)
{
    plat::setMessageSink(&env.answers);
    journal::setCurrentUser(QStringLiteral("ivan"));
    // Tests 100 and 103 keep their marks in records 60 and 63, forty lower, while test 1 uses
    // record 1. The third case leaves paragraph 02 entered, and record 2 must still be unset
    // afterwards.
    const struct {
        int test;
        const char *entered; // the paragraph entered before, "" none
        int record;
        bool box;
    } cases[] = {{100, "", 60, true}, {103, "", 63, true}, {100, "02", 60, true}, {1, "", 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        testFile(c.test);
        lecture::writableChoiceState().CurrentParagraph = QString::fromLatin1(c.entered);
        lecture::writableChoiceState().ParagraphProgress = script::EmptyParagraphRecord();
        // With item 3 still chosen, a mark put in that item's place would break the 35 zeros
        // expected below.
        stage::setCurrentContentsItem(3);
        env.answers.clear();
        answer(2, 1);
        FinishTest(static_cast<int16_t>(c.test));
        EXPECT_EQ(record(c.record), QString(script::EncodeProgress(4, c.record)) + QString(35, u'0'));
        EXPECT_EQ(record(2), QStringLiteral("none"));
        EXPECT_EQ(lecture::choiceState().ParagraphProgress, script::EmptyParagraphRecord());
        // (The course has no check schemes: the reader's own box about it is not looked at.)
        const QStringList boxes = env.answers.texts().filter(QStringLiteral("Конец тестирования"));
        if (c.box)
            EXPECT_EQ(boxes, QStringList{QStringLiteral("Конец тестирования. Оценка - 4. Правильных ответов - 1. "
                                                        "Число заданий - 2.")});
        else
            EXPECT_TRUE(boxes.isEmpty());
    }
    plat::setMessageSink(nullptr);
}

// Places the pupil in section 3, whose five paragraphs are 25 to 29, with every answer right.
// Section n stands at index n - 1 of the section tables, and journal row 4 makes PRZ4 the key of
// the pupil's prize.
class Prizes : public TestRunner {
protected:
    void SetUp() override
    {
        // Must run first: it resets the shell state that the lines below fill in.
        TestRunner::SetUp();
        shell::writableState().EditionNumber = 20;
        shell::writableState().CurrentSection = 3;
        shell::writableState().SectionStart[2] = 25;
        shell::writableState().SectionStart[3] = 30;
        shell::writableState().SectionCount[2] = 5;
        journal::setCurrentUser(QStringLiteral("ivan"));
        journal::journalState().JournalRow = 4;
        for (int p = 20; p <= 31; ++p)
            testFile(p);
        answer(3, 3);
    }
    // The number of clips decides how the prizes are spread: three give stages within the section,
    // a single one needs a five in all its paragraphs.
    void clips(int count)
    {
        for (int i = 1; i <= count; ++i)
            write(QStringLiteral("ANEK/A3_%1.scr").arg(i), {"Wait 0"});
    }
    // Stores a five as if earned earlier, without running a test, so no prize is awarded on the
    // way. A failed assertion leaves only this helper, not the test that called it.
    void five(int paragraph)
    {
        ASSERT_TRUE(shell::WriteUserValue(journal::currentUser(), script::ParagraphKey(paragraph),
                                          QString(script::EncodeProgress(5, paragraph)) + QString(35, u'0')));
    }
    // Empties PRZ4 first, so the value returned comes from this run and an empty one means no
    // award. The five itself stays in the record and counts for later calls in the same test.
    QString prizeAfterFiveAt(int paragraph)
    {
        EXPECT_TRUE(shell::WriteCommonValue(QStringLiteral("PRZ4"), QString()));
        enter(paragraph, 2);
        FinishTest(static_cast<int16_t>(paragraph));
        return common(QStringLiteral("PRZ4"));
    }
};

TEST_F(Prizes, TheStageFollowsTheParagraphsPlaceInTheSection)
{
    // Places 1 and 2 of the section earn the first clip, place 3 the second and place 5 the third.
    // The order of the calls matters, since each leaves its five behind.
    clips(3);
    EXPECT_EQ(prizeAfterFiveAt(25), u"A3_1.scr");
    EXPECT_EQ(prizeAfterFiveAt(26), u"A3_1.scr");
    EXPECT_EQ(prizeAfterFiveAt(27), u"A3_2.scr");
    EXPECT_EQ(prizeAfterFiveAt(29), u"A3_3.scr");
    EXPECT_EQ(prizeAfterFiveAt(28), u"A3_3.scr"); // 29 has its five by now: the last stage is earned
}

TEST_F(Prizes, APrizePlaysOnceAndIsNotAwardedTwice)
{
    clips(3);
    EXPECT_EQ(prizeAfterFiveAt(27), u"A3_2.scr");
    EXPECT_TRUE(ran(QStringLiteral("\\ANEK\\A3_2")));
    EXPECT_EQ(script::engine().CallLevelState[1].LevelResult, 5);
    // Otherwise the line of the first playing would still be found below.
    trace.clear();
    // Not through prizeAfterFiveAt, which would empty PRZ4 and with it the memory of the award.
    enter(27, 2);
    FinishTest(27);
    EXPECT_FALSE(ran(QStringLiteral("A3_2")));
    EXPECT_EQ(common(QStringLiteral("PRZ4")), u"A3_2.scr");
}

TEST_F(Prizes, TheNeighbourSearchSkipsUnvisitedParagraphsButNeverLeavesTheSection)
{
    clips(1); // one clip: a run of five fives is needed
    // With 26 these make five fives, but only four lie in section 3. A search that passed over 25
    // and went on to 24 would wrongly award the clip.
    for (int p : {24, 27, 28, 29})
        five(p);
    EXPECT_EQ(prizeAfterFiveAt(26), u""); // 25 is unvisited; 24 belongs to section 2
    five(25);
    EXPECT_EQ(prizeAfterFiveAt(26), u"A3_1.scr");
}

TEST_F(Prizes, TestZeroPlaysThePendingPrizeOnlyFromItsOwnFolder)
{
    clips(3);
    ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("XYZ"), QStringLiteral("4")));
    struct Case {
        const char *pending;
        bool plays;
        const char *after;
    };
    // Only a bare name of an existing clip plays, and its key is then emptied. A3_9.scr does not
    // exist, and the third value reaches an existing clip through a path; both are refused and
    // stay stored.
    for (const Case &c : {Case{"A3_2.scr", true, ""}, Case{"A3_9.scr", false, "A3_9.scr"},
                          Case{"..\\ANEK\\A3_1.scr", false, "..\\ANEK\\A3_1.scr"}, Case{"", false, ""}}) {
        SCOPED_TRACE(c.pending);
        trace.clear();
        ASSERT_TRUE(shell::WriteCommonValue(QStringLiteral("PRZ4"), QString::fromLatin1(c.pending)));
        FinishTest(0);
        EXPECT_EQ(ran(QStringLiteral("ANEK")), c.plays);
        EXPECT_EQ(common(QStringLiteral("PRZ4")), QString::fromLatin1(c.after));
    }
}

TEST_F(Prizes, BadSectionsAwardNothing)
{
    clips(3);
    // Since section n is looked up at index n - 1, section 0 would read before the start of the
    // tables.
    for (int16_t section : {0, 10, 5}) { // 5: the course tables lack it
        shell::writableState().CurrentSection = section;
        EXPECT_EQ(prizeAfterFiveAt(27), u"");
    }
}

TEST_F(TestRunner, AMissingTestEndsTheProgramThroughItsOrderlyQuit)
{
    // The block runs in a child process, so its exit does not end the test program. The boxes are
    // printed to stderr because the pattern is matched against that output; it also fixes their
    // order, with EndUserSession after both.
    EXPECT_EXIT(
        {
            env.answers.onMessage = [](const plat::MessageRequest &r) {
                std::fprintf(stderr, "box %d %s|%s\n", r.style, qPrintable(r.title), qPrintable(r.text));
            };
            FinishTest(7);
        },
        ::testing::ExitedWithCode(1),
        "box 16 [^|]*\\|Couldn't open definition file\\.(.|\n)*box 16 Контрольные вопросы\\|Параграф7 не "
        "найден\\.(.|\n)*EndUserSession");
}

// A section that asks nothing gives no mark: it is the content error of a missing test,
// never a five for no question.
TEST_F(TestRunner, ASectionWithoutAQuestionEndsTheProgramAsAMissingTestDoes)
{
    struct Case {
        const char *name;
        QStringList lines;
    };
    // Here the file and the section header exist; what is lacking is the "?" line that testFile
    // writes.
    const Case cases[] = {
        {"no question line", {"[PARAGRAPH3]", "TEXT=q"}},
        {"an empty section", {"[PARAGRAPH3]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the child process starts, so that FinishTest finds it there.
        write(QStringLiteral("ini/check3.ini"), c.lines);
        EXPECT_EXIT(
            {
                env.answers.onMessage = [](const plat::MessageRequest &r) {
                    std::fprintf(stderr, "box %d %s|%s\n", r.style, qPrintable(r.title), qPrintable(r.text));
                };
                FinishTest(3);
            },
            ::testing::ExitedWithCode(1), "box 16 Контрольные вопросы\\|Параграф3 не найден\\.(.|\n)*EndUserSession");
    }
}

} // namespace
