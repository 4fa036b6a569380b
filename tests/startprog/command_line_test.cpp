// The start program's command line and the whole numbers of its settings.
#include "startprog/start_program.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal strings to three helpers of the start program and compares the results; no files
// or fixture are needed. The first table splits a line at its first "#" into mode, edition, folder
// and install flag, the second test joins arguments into such a line, and the last table reads a
// setting's text as a number with a fallback.
TEST(StartCommandLine, GivesTheModeTheEditionAndTheProgramFolder)
{
    struct Case {
        const char *line;
        const char *mode;
        int edition;
        const char *folder; // "<cwd>" for the current folder
        bool installRun;
    };
    // Traced for the first row: the leading blank goes, "#" parts "*D:\" from 20, and the folder
    // is the mode without "*" and without one closing separator, "D:". A line without "#" gets
    // edition 20, but an empty number after "#" gives 0.
    const Case cases[] = {
        {" *D:\\#20", "*D:\\", 20, "D:", false},                         // as the launcher of a disc writes it
        {"*/media/disc/#20", "*/media/disc/", 20, "/media/disc", false}, // as ours writes it
        {"#19", "", 19, "<cwd>", false},
        {"X#", "X", 0, "X", false},
        {"UW", "UW", 20, "<cwd>", true},
        {"U#18", "U", 18, "<cwd>", true},
        {"u", "u", 20, "u", false}, // the modes are case-sensitive
        {"W#20", "W", 20, "<cwd>", false},
        {"", "", 20, "<cwd>", false},
        {"C:\\Kurs\\\\#1x", "C:\\Kurs\\\\", 1, "C:\\Kurs\\", false}, // one separator goes
        {"*D:#20#5", "*D:", 20, "D:", false},                        // the first "#" counts
    };
    for (const Case &c : cases) {
        const startprog::StartLine r = startprog::ParseStartCommandLine(QString::fromUtf8(c.line), "/cwd");
        const QString folder = QString::fromUtf8(c.folder) == "<cwd>" ? QString("/cwd") : QString::fromUtf8(c.folder);
        EXPECT_EQ(r.StartMode, QString::fromUtf8(c.mode)) << c.line;
        EXPECT_EQ(r.EditionNumber, c.edition) << c.line;
        EXPECT_EQ(r.ProgramFolder, folder) << c.line;
        EXPECT_EQ(r.InstallRun, c.installRun) << c.line;
    }
}

TEST(StartCommandLine, IsTheArgumentsJoinedByBlanks)
{
    EXPECT_EQ(startprog::JoinedCommandLine({"*/media/my disc/#20"}), "*/media/my disc/#20");
    EXPECT_EQ(startprog::JoinedCommandLine({"*D:\\", "#19"}), "*D:\\ #19");
    EXPECT_EQ(startprog::JoinedCommandLine({}), "");
}

TEST(StartSettings, TakeOnlyWholeSixteenBitNumbers)
{
    const std::pair<const char *, int> cases[] = {
        {"-1", -1},    {" 12 ", 12}, {"0", 0}, {"32767", 32767}, {"-32768", -32768},
        {"32768", 99}, {"abc", 99},  {"", 99}, {"1.5", 99},      {"7x", 99},
    };
    // No text in the table reads as 99, so a 99 can only be the fallback.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(startprog::WholeNumberOr(text, 99), expected) << text;
}

} // namespace
