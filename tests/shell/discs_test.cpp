/*
 * Checks how the shell finds out which disc of the course is in the drive and what it asks the
 * user when the wrong one, or none, is there. The program folder plays the drive: a test fills it
 * with a marker file and a main script, calls a disc function, and reads the outcome from the
 * return value, the shared shell state and the boxes recorded by env.answers. A message hook can
 * change the folder while a box is up, which is how a swap of discs is played. The tests of Cancel
 * let the call end the process, so they run it in a child process.
 */
#include "shell/course.h"
#include "shell/discs.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"

#include <QDir>
#include <cstdio>

using namespace shell;

namespace {

class DiscsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCourseTables(); // edition 20: discs 2, 3, 4 begin at paragraphs 18, 31, 41
    }
    // Puts disc `n` of edition 20 (0: a foreign disc) into "the drive", the program folder.
    void insertDisc(int n)
    {
        // The folder is emptied first, or the marker of the disc inserted before would still be
        // there beside the new one.
        QDir(shell::state().ProgramFolder).removeRecursively();
        // Indexed by n without a check, so n must lie within 0 to 4. The markers differ in letter
        // case as well as in paragraph.
        const char *markers[] = {"other/x.txt", "P1/P1.SCR", "p18/P18.scr", "P31/P31.SCR", "P41/P41.SCR"};
        env.writeFile(QStringLiteral("course/") + QString::fromLatin1(markers[n]), "Pic 1\r\n");
        // The foreign disc gets main.scr too, so what sets it apart is its marker alone.
        env.writeFile(QStringLiteral("course/main.scr"), "Call \\Klass\r\n");
    }
    int64_t now() const { return plat::runtime().elapsedMs(); }
};

constexpr const char16_t *kForeign = u"Установлен чужой или дефектный диск. Замените диск и выберите \"ОК\"";

TEST_F(DiscsTest, DiscNumberFromTheMarkers)
{
    const int cases[] = {1, 2, 3, 4};
    for (int disc : cases) {
        insertDisc(disc);
        EXPECT_EQ(GetDiscNumber(), disc);
    }
    // Disc 4's marker is still in the folder from the last round, yet the flag makes the answer 1.
    // Paragraph 50 lies past 41, so by the table it would be on disc 4.
    shell::writableState().OneDiscLayout = true;
    EXPECT_EQ(GetDiscNumber(), 1);
    EXPECT_EQ(DiscOfParagraph(50), 1);
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(DiscsTest, ForeignDiscIsReplacedAfterTenSeconds)
{
    insertDisc(0);
    // The swap happens while the box is up, so the look that follows the answer finds disc 3.
    env.answers.onMessage = [&](const plat::MessageRequest &) { insertDisc(3); };
    const int64_t start = now();
    EXPECT_EQ(GetDiscNumber(), 3);
    EXPECT_GE(now() - start, 10000);
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, QString::fromUtf16(kForeign));
    EXPECT_EQ(env.answers.records()[0].request.style, plat::vbOKCancel);
}

TEST_F(DiscsTest, AskForDiscUntilTheRightOneIsIn)
{
    insertDisc(1);
    int prompts = 0;
    // First the wrong disc of the course, then the right one.
    env.answers.onMessage = [&](const plat::MessageRequest &) { insertDisc(++prompts == 1 ? 3 : 2); };
    // Paragraph 20 falls between 18 and 30, so disc 2 is wanted. The first box puts in disc 3,
    // which brings the same box again; the second puts in disc 2, and the call returns 1.
    EXPECT_EQ(AskForDisc(20), 1);
    EXPECT_EQ(shell::state().PresentDisc, 2);
    EXPECT_EQ(env.answers.texts(), QStringList({QStringLiteral("Установите диск № 2 и выберите \"ОК\""),
                                                QStringLiteral("Установите диск № 2 и выберите \"ОК\"")}));
    env.answers.clear();
    env.answers.onMessage = nullptr;
    // With the hook gone the disc stays as it is, so Cancel has to end the loop: paragraph 45
    // wants disc 4, and the result is 2.
    env.answers.answer(plat::vbCancel);
    EXPECT_EQ(AskForDisc(45), 2);
    EXPECT_EQ(env.answers.texts(), QStringList({QStringLiteral("Установите диск № 4 и выберите \"ОК\"")}));
}

TEST_F(DiscsTest, ThePresentDiscIsLookedForOnlyWhileNoneIsKnown)
{
    insertDisc(3);
    EXPECT_EQ(PresentDiscNumber(), 3);
    insertDisc(2); // not looked at again: the disc found stays the present one
    EXPECT_EQ(PresentDiscNumber(), 3);
    // Zero stands for "not known" and makes the next call look at the folder again.
    shell::writableState().PresentDisc = 0;
    EXPECT_EQ(PresentDiscNumber(), 2);
    EXPECT_TRUE(env.answers.records().empty());
}

TEST_F(DiscsTest, ACourseFolderWithTheThirdDiscHoldsTheWholeCourse)
{
    for (bool whole : {true, false}) {
        // This also removes D3.SCR of the first round, so the second round shows that a flag set
        // earlier is taken back.
        insertDisc(1);
        if (whole)
            env.writeFile(QStringLiteral("course/D3.SCR"), "Pic 1\r\n");
        LookForOneDiscLayout();
        EXPECT_EQ(shell::state().OneDiscLayout, whole);
        EXPECT_EQ(DiscOfParagraph(45), whole ? 1 : 4);
    }
}

TEST_F(DiscsTest, AskForDiscDuringTheIdleDemoAsksNothing)
{
    int idleDemo = 1;
    // True from the callback means that a demonstration was running and has been stopped. It turns
    // 1 into -1, so AskForDisc returns 0 without a box, and the next call gets false.
    SetIdleDemoInterrupter([&] {
        if (idleDemo <= 0)
            return false;
        idleDemo = -idleDemo;
        return true;
    });
    EXPECT_EQ(AskForDisc(45), 0);
    EXPECT_EQ(idleDemo, -1);
    EXPECT_TRUE(env.answers.records().empty());
    // Without a running demonstration the question comes.
    env.answers.answer(plat::vbCancel);
    EXPECT_EQ(AskForDisc(45), 2);
    EXPECT_EQ(env.answers.records().size(), 1u);
}

TEST_F(DiscsTest, ContentPromptRepeatsAtOnceUntilMainScriptIsThere)
{
    int prompts = 0;
    // The first box changes nothing and must come again; the second brings main.scr and lets the
    // call return.
    env.answers.onMessage = [&](const plat::MessageRequest &) {
        if (++prompts == 2)
            insertDisc(1);
    };
    const int64_t start = now();
    CheckDiscPresent();
    EXPECT_EQ(prompts, 2);
    // The clock has not moved, so there was no wait between the boxes, unlike after a foreign
    // disc.
    EXPECT_EQ(now(), start);
    EXPECT_EQ(env.answers.records()[0].line(), QStringLiteral("Кронавия|1|Нет доступа к ")
                                                   + shell::state().ProgramFolder
                                                   + QStringLiteral(". Установите диск с программой.|1"));
}

// The records made in the child process are lost to the parent, so the boxes go to stderr, which
// EXPECT_EXIT matches. Cancel is queued as the answer.
void printMessages(plat::ScriptedAnswers &answers)
{
    answers.onMessage = [](const plat::MessageRequest &r) {
        std::fprintf(stderr, "box: %s\n", r.text.toUtf8().constData());
    };
    answers.answer(plat::vbCancel);
}

TEST_F(DiscsTest, CancelAtTheContentPromptEndsTheProgram)
{
    // The pattern ends right after the box's text, so a "returned" line, printed if the call came
    // back, would break the match.
    EXPECT_EXIT(
        {
            printMessages(env.answers);
            CheckDiscPresent();
            std::fputs("returned\n", stderr);
        },
        ::testing::ExitedWithCode(0), "box: Нет доступа к .*course\\. Установите диск с программой\\.\n$");
}

TEST_F(DiscsTest, CancelAtTheForeignDiscPromptEndsTheProgram)
{
    insertDisc(0);
    EXPECT_EXIT(
        {
            printMessages(env.answers);
            GetDiscNumber();
            std::fputs("returned\n", stderr);
        },
        ::testing::ExitedWithCode(0), "box: Установлен чужой или дефектный диск\\. Замените диск и выберите \"ОК\"\n$");
}

} // namespace
