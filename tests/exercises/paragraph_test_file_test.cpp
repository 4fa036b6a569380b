/*
 * Checks how ReadParagraphTest turns one [PARAGRAPHn] section of a definition file into the
 * question records of testState().Fragments. Each test writes ini/check1.ini through read() and
 * then looks at the records, at the registries they point into and at the messages shown to the
 * user. INCLUDE and ADDFALSE keys are resolved against the glossary that SetUp writes, so that
 * file has to exist before the reading. Schemes and test state are globals and are put back before
 * each test.
 */
#include "exercises/paragraph_test_file.h"
#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "script/writable_state.h"

#include "script/line_filter.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

using namespace exercises;

namespace {

class ParagraphTestFile : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        script::writableLineFilter().reset();
        checkSchemes() = CheckSchemeState{};
        testState() = TestState{};
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().FontArial = QStringLiteral("Liberation Sans");
        QStringList therm;
        // The glossary holds the keys 1,1 to 20,1; any other key, such as 99,1, is unknown to the
        // tests below.
        for (int i = 1; i <= 20; ++i)
            therm << QStringLiteral("%1,1,Термин%1,- определение %1").arg(i);
        text(QStringLiteral("ini/therm.ini"), therm);
    }
    QString text(const QString &name, const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/") + name,
                             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // The result tells whether the section was found, not whether it was well formed: a format
    // error still returns true. Only the records are cleared here, so tables registered by an
    // earlier reading in the same test remain.
    bool read(const QStringList &lines, int16_t paragraph = 1)
    {
        testState().Fragments.clear();
        return ReadParagraphTest(text(QStringLiteral("ini/check1.ini"), lines), paragraph);
    }
    // Counts from 1, as the paragraph's records do, and at() throws for a record that does not
    // exist. The reference is good only until the next read(), which clears the records.
    const TestFragment &record(int k) { return testState().Fragments.at(static_cast<size_t>(k - 1)); }
    // "a;b;c" as 1,1;2,1;3,1 keys of the glossary above.
    static QString keys(int from, int to)
    {
        QStringList k;
        for (int i = from; i <= to; ++i)
            k << QStringLiteral("%1,1").arg(i);
        return k.join(u';');
    }
};

TEST_F(ParagraphTestFile, SectionsAndRecords)
{
    // A "?" closes a record and opens the next, so two of them give three records, the last one
    // empty. Section names match in either case, and the next section ends the reading. A line is
    // cut at its first "=", so "2x=4?" stays whole, and "//" becomes a line break.
    EXPECT_TRUE(read({"[paragraph1]", "TEXT=Сколько будет 2x=4?//Ответ", "ANSWER=да=нет|1", "?", "TEXT=b", "?",
                      "[PARAGRAPH2]", "TEXT=other"}));
    ASSERT_EQ(testState().TestFragments(), 3);
    EXPECT_EQ(record(1).QuestionText(), u"Сколько будет 2x=4?\rОтвет");
    EXPECT_EQ(record(1).AnswerTexts[0], u"да=нет");
    EXPECT_EQ(record(1).AnswerFlags[0], 1);
    EXPECT_EQ(record(2).QuestionText(), u"b");
    EXPECT_TRUE(record(3).QuestionText().isEmpty());

    // The blank before the number makes this a different section. Not finding the section returns
    // false without a message.
    EXPECT_FALSE(read({"[PARAGRAPH 1]", "TEXT=a"}));
    EXPECT_TRUE(read({"[PARAGRAPH1]", "TEXT=no question mark"}));
    EXPECT_EQ(testState().TestFragments(), 1);
    EXPECT_TRUE(env.answers.texts().isEmpty());
}

TEST_F(ParagraphTestFile, KeysFillTheRecord)
{
    text(QStringLiteral("ini/check.ini"), {"[SCHEME1]", "RECTANGLE=15"});
    // Scheme 1 is already loaded, so its Left of 99 must win over the 15 in check.ini. SCHEME
    // replaces the whole record, which is why the TEXT before it is lost.
    checkSchemes().Schemes.push_back(TestFragment{});
    checkSchemes().Schemes[0].LayoutRect.Left = 99;
    ASSERT_TRUE(read({"[PARAGRAPH1]", "TEXT=dropped", "SCHEME=1", "ASKTYPE= therm ", "?", "ASKTYPE=x", "TABLE= t1", "?",
                      "TABLE=t1", "CROSSWORD=c", "R=1;2=3", "CALL=\\P1\\x", "HIDEBOX=15,30", "?"}));
    EXPECT_TRUE(record(1).QuestionText().isEmpty());
    EXPECT_EQ(record(1).LayoutRect.Left, 99);
    EXPECT_EQ(record(1).AskType, 1);
    EXPECT_EQ(record(2).AskType, 0);
    // Each TABLE line registers a table of its own: the same name, with and without a leading
    // blank, gets the indexes 1 and 2.
    EXPECT_EQ(record(2).TableIndex, 1);
    EXPECT_EQ(record(3).TableIndex, 2);
    ASSERT_EQ(testState().TableRegistry.size(), 2u);
    EXPECT_EQ(testState().TableRegistry[0].Name, u"T1");
    EXPECT_EQ(record(3).CrosswordIndex, 1);
    EXPECT_EQ(record(3).Remark, u"1;2=3");
    EXPECT_EQ(record(3).CallTarget, u"\\P1\\x");
    EXPECT_EQ(record(3).HideBoxRect.Top, 30);
}

TEST_F(ParagraphTestFile, TermRowsComeFromTheGlossary)
{
    ASSERT_TRUE(read({"[PARAGRAPH1]", "ASKTYPE=THERM", "INCLUDE= 3,1;1,1 ", "ADDFALSE=5,1", "?",
                      "INCLUDE=" + keys(1, 16), "?", "INCLUDE=" + keys(1, 12), "ADDFALSE=" + keys(13, 20), "?"}));
    // INCLUDE terms are answers and ADDFALSE terms are not: two answers plus one extra make three
    // terms.
    const TestFragment &f = record(1);
    EXPECT_EQ(f.AnswerCount, 2);
    EXPECT_EQ(f.TermCount, 3);
    EXPECT_EQ(f.Terms[0], u"Термин1"); // in the glossary's order
    EXPECT_EQ(f.AnswerTexts[1], u"- определение 3");
    EXPECT_EQ(f.AnswerFlags[1], 2);
    EXPECT_EQ(f.Terms[2], u"Термин5");
    // A record holds 15 terms. The list of 16 is cut there, and after 12 included terms only 13,
    // 14 and 15 of the false ones still fit.
    EXPECT_EQ(record(2).TermCount, 15);
    EXPECT_EQ(record(3).TermCount, 15);
    EXPECT_EQ(record(3).Terms[14], u"Термин15");
}

TEST_F(ParagraphTestFile, FormatErrorsStopTheReadingAndKeepTheRecords)
{
    struct Case {
        QStringList lines;
        const char *message;
        int records;
    };
    QStringList sixteen = {"[PARAGRAPH1]"};
    for (int i = 1; i <= 16; ++i)
        sixteen << QStringLiteral("ANSWER=a%1|0").arg(i);
    // Past the cap the reading stops; the count stays whole (it once wrapped at 32768).
    QStringList huge = {"[PARAGRAPH1]", "TEXT=q"};
    for (int i = 0; i < 40000; ++i)
        huge << "?";
    // ANSWER and INCLUDE errors show the value alone, trimmed for INCLUDE, while SCHEME and
    // CAPFONTSIZE show the whole line. Fifteen answers fit, so the sixteenth is reported. Twelve
    // keys followed by four more would make 16, and the second list is refused. After "P x" the
    // two "?" are no longer read, which leaves one record.
    const Case cases[] = {
        {huge, "Ошибочный формат:?", kMaxTestRecords},
        {sixteen, "Ошибочный формат:a16|0", 1},
        {{"[PARAGRAPH1]", "?", "ANSWER=no bar"}, "Ошибочный формат:no bar", 2},
        {{"[PARAGRAPH1]", "ANSWER=a|x"}, "Ошибочный формат:a|x", 1},
        {{"[PARAGRAPH1]", "TEXT"}, "Ошибочный формат:TEXT", 1},
        {{"[PARAGRAPH1]", "SCHEME=one"}, "Ошибочный формат:SCHEME=one", 1},
        {{"[PARAGRAPH1]", "INCLUDE= 1,1;99,1 "}, "Ошибочный формат:1,1;99,1", 1},
        {{"[PARAGRAPH1]", "INCLUDE=" + keys(1, 12), "INCLUDE=" + keys(1, 4)}, "Ошибочный формат:1,1;2,1;3,1;4,1", 1},
        {{"[PARAGRAPH1]", "CAPFONTSIZE="}, "Ошибочный формат:CAPFONTSIZE=", 1},
        {{"[PARAGRAPH1]", "P x", "?", "?"}, "Ошибочный формат:P x", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        env.answers.clear();
        EXPECT_TRUE(read(c.lines));
        EXPECT_EQ(env.answers.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(testState().TestFragments(), c.records);
    }
    EXPECT_EQ(record(1).AnswerCount, 0);
}

TEST_F(ParagraphTestFile, AMissingFileSaysSo)
{
    // A missing file returns false like a missing section, but it also shows a message.
    EXPECT_FALSE(ReadParagraphTest(env.root() + QStringLiteral("/none.ini"), 1));
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Couldn't open definition file.")});
}

} // namespace
