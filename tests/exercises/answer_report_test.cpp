/*
 * Checks what an answer sets off: the clip or sound command, the protocol line and the ticks taken
 * from a stored progress record. Commands reach the tests through a trace observer and protocol
 * lines through a journal double, both collected in the fixture. report() puts the question, the
 * remark and the paragraph into the shared exercise and lecture state and then calls ReportAnswer;
 * record() reads the user's stored digits back. That state lives outside the fixture, so its
 * fields must be set before the answer is reported.
 */
#include "exercises/answer_report.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "lecture/writable_state.h"

#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/forms/screen.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "script/progress_digits.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/exercises/exercise_helpers.h"
#include "tests/tools/testenv.h"

using namespace exercises;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

class AnswerReport : public testenv::Test {
protected:
    void SetUp() override
    {
        // Shell state outlives a test: EditionNumber and HumorOff set by one would reach the next
        // without this reset.
        shell::resetShellState();
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        env.folder("work/USERS");
        journal::setServices(&journalDouble);
        journal::setCurrentUser(QStringLiteral("ivan"));
        plat::setTraceObserver([this](plat::TraceTopic topic, const QString &text) {
            if (topic == plat::TraceTopic::Commands)
                commands << text;
        });
    }
    // The observer captured this fixture's pointer, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { plat::setTraceObserver(nullptr); }
    // Reports one answer in paragraph `paragraph` (0: an in-lecture question) with R `remark`.
    void report(bool right, const QString &picture, int paragraph = 5, const QString &remark = QString())
    {
        // Emptied first, so value(0) in a test is the first entry of this very report.
        commands.clear();
        journalDouble.protocol.clear();
        testState().TestParagraph = static_cast<int16_t>(paragraph == 0 ? 0 : paragraph);
        // The text brings its own leading space; with the one the report puts before it, the
        // logged line has two.
        testState().AnswerLogText = QStringLiteral(" Вопрос: q");
        answerReport().FragmentComment = remark;
        lecture::writableChoiceState().CurrentParagraph = paragraph == 0 ? QString() : script::ParagraphKey(paragraph);
        ReportAnswer(right, picture);
    }
    QString record(int paragraph)
    {
        QString v;
        shell::ReadUserIni(journal::currentUser(), script::ParagraphKey(paragraph), v, QString());
        return v;
    }
    RecordingJournal journalDouble;
    QStringList commands;
};

TEST_F(AnswerReport, ClipsSoundsAndProtocolLines)
{
    struct Case {
        const char *name;
        int edition, humorOff;
        bool right;
        const char *picture;
        const char *command; // "" none
        const char *protocol;
    };
    // In these cases a clip needs both edition 20 and humour on; with either missing, a wrong
    // answer falls back to Error.wav and a right one gives nothing. The picture's name moves the
    // wrong answer's clip: fon3, in capitals here, to 196,290 and fon4 to 390,208, while no
    // picture leaves it at 190,-20.
    const Case cases[] = {
        {"wrong, fon3", 20, 0, false, "X_FON3.pic", "Video \"\\zast\\anek6.avi\",196,290,35,20,0",
         "Неверный ответ.  Вопрос: q"},
        {"wrong, fon4", 20, 0, false, "a_fon4.pic", "Video \"\\zast\\anek6.avi\",390,208,35,20,0",
         "Неверный ответ.  Вопрос: q"},
        {"wrong, no picture", 20, 0, false, "", "Video \"\\zast\\anek6.avi\",190,-20,35,20,0",
         "Неверный ответ.  Вопрос: q"},
        {"right", 20, 0, true, "", "Video \"\\zast\\anek5.avi\",190,-20,35,20,0", ""},
        {"right, humour off", 20, 1, true, "", "", ""},
        {"wrong, humour off", 20, 1, false, "", "Wav \"\\zast\\Error.wav\",0.001", "Неверный ответ.  Вопрос: q"},
        {"right, edition 19", 19, 0, true, "", "", ""},
        {"wrong, edition 19", 19, 0, false, "", "Wav \"\\zast\\Error.wav\",0.001", "Неверный ответ.  Вопрос: q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell::writableState().EditionNumber = static_cast<int16_t>(c.edition);
        shell::writableState().HumorOff = static_cast<int16_t>(c.humorOff);
        report(c.right, QString::fromLatin1(c.picture));
        // value(0) of an empty list is an empty string, so "" in the table also states that no
        // command or protocol line came.
        EXPECT_EQ(commands.value(0), QString::fromUtf8(c.command));
        EXPECT_EQ(journalDouble.protocol.value(0), QString::fromUtf8(c.protocol));
        // The log text is used up by a right answer as well, so it cannot slip into the next
        // question's line.
        EXPECT_TRUE(testState().AnswerLogText.isEmpty());
    }
}

TEST_F(AnswerReport, AWrongAnswerTakesBackTheTicksItsQuestionNames)
{
    shell::writableState().HumorOff = 1;
    // A record of 36 characters: position 0 holds a value of its own and position n the tick
    // numbered n, so the remark 11;12 concerns at(11) and at(12).
    const QString ticked = QString(script::EncodeProgress(4, 5)) + QString(35, script::EncodeProgress(1, 5));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), script::ParagraphKey(5), ticked));
    report(false, QString(), 5, QStringLiteral("11;12"));
    const QString after = record(5);
    EXPECT_EQ(after.at(11), u'0');
    EXPECT_EQ(after.at(12), u'0');
    // Ticks 1 and 2 must survive: a remark read character by character would clear them instead of
    // 11 and 12.
    EXPECT_EQ(after.at(1), ticked.at(1));
    EXPECT_EQ(after.at(2), ticked.at(2));
    EXPECT_EQ(journalDouble.protocol.value(0), QStringLiteral("Неверный ответ.  Вопрос: q Сняты \"галочки\": 11;12"));

    // No number from 1 to 20: nothing is removed, the whole list is logged.
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), script::ParagraphKey(5), ticked));
    report(false, QString(), 5, QStringLiteral("a;25;x"));
    EXPECT_EQ(record(5), ticked);
    EXPECT_EQ(journalDouble.protocol.value(0), QStringLiteral("Неверный ответ.  Вопрос: q Сняты \"галочки\": a;25;x"));

    // A final test logs the remark as a comment and changes no tick.
    const QString final61 = QString(script::EncodeProgress(3, 61)) + QString(35, script::EncodeProgress(1, 61));
    ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), script::ParagraphKey(61), final61));
    report(false, QString(), 61, QStringLiteral("11;12"));
    EXPECT_EQ(record(61), final61);
    EXPECT_EQ(journalDouble.protocol.value(0), QStringLiteral("Неверный ответ.  Вопрос: q Комментарий: 11;12"));
}

// A wrong answer in a test taken outside a paragraph (the classroom's examination, a test
// in a section's menu) goes with the test's own record: a final test logs its remark as a
// comment and takes no tick, a paragraph test takes the ticks of its own paragraph, and
// the lecture's record of a paragraph entered before is left alone.
TEST_F(AnswerReport, AWrongAnswerOutsideAParagraphGoesWithTheTestsOwnRecord)
{
    shell::writableState().HumorOff = 1;
    // The final tests 100 and 103 keep their records under 60 and 63, that is test - 40, and test
    // 1 keeps its own under 1. Taking tick 1 turns 311 into 301; a final test's record stays 311.
    const struct {
        int test;
        const char *suffix;
        int record;
        const char *after; // the record's first three digits afterwards
    } cases[] = {{100, " Комментарий: § 1", 60, "311"},
                 {103, " Комментарий: § 1", 63, "311"},
                 {1, " Сняты \"галочки\": 1", 1, "301"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        journalDouble.protocol.clear();
        const QString before = QStringLiteral("311") + QString(33, u'0');
        ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivan"), script::ParagraphKey(c.record), before));
        journal::setMarkShift(0);
        // The lecture's key is blank here as for an in-lecture question; the non-zero
        // TestParagraph is what tells the two apart.
        lecture::writableChoiceState().CurrentParagraph.clear();
        // A marker value: still finding it afterwards shows that the lecture's copy was not
        // rewritten.
        lecture::writableChoiceState().ParagraphProgress = QStringLiteral("kept");
        testState().TestParagraph = static_cast<int16_t>(c.test);
        testState().AnswerLogText = QStringLiteral(" Вопрос: q");
        answerReport().FragmentComment = c.test >= 100 ? QStringLiteral("§ 1") : QStringLiteral("1");
        ReportAnswer(false, QString());
        EXPECT_EQ(journalDouble.protocol,
                  QStringList{QStringLiteral("Неверный ответ.  Вопрос: q") + QString::fromUtf8(c.suffix)});
        EXPECT_EQ(record(c.record).left(3), QString::fromLatin1(c.after)) << record(c.record).toStdString();
        // The blank key must not lead to a record stored for paragraph 0.
        EXPECT_EQ(record(0), QString());
        EXPECT_EQ(lecture::choiceState().ParagraphProgress, QStringLiteral("kept"));
    }
}

TEST_F(AnswerReport, AWrongInLectureAnswerSoundsWaitsSixSecondsAndIsLogged)
{
    // Measured on the runtime's clock; ReportAnswer returns after the wait, so the difference
    // holds all of it.
    const double before = plat::runtime().elapsedMs();
    report(false, QString(), 0);
    EXPECT_GE(plat::runtime().elapsedMs() - before, 6000);
    EXPECT_EQ(commands.value(0), QStringLiteral("Wav \"\\zast\\Error.wav\",0.001"));
    EXPECT_EQ(journalDouble.protocol,
              QStringList{QStringLiteral("Неверный ответ при внутрилекционном контроле.  Вопрос: q")});
    report(true, QString(), 0); // a right in-lecture answer: no reaction
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(journalDouble.protocol.isEmpty());
}

} // namespace
