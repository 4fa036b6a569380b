// Lectures with narration run end to end through the headless runner (fake media on the
// virtual clock): the demo paragraph, a missing narration file, a pause beyond 65 seconds.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <gtest/gtest.h>

namespace {

// The message boxes of a run, but for those of the mark pictures this bare course lacks.
QStringList narrationBoxes(const runner::RunResult &r)
{
    QStringList out;
    // Filters by the text of the box, so a box about anything else stays in the result and the
    // callers can demand an exact count.
    for (const QString &b : r.starting(QStringLiteral("box ")))
        if (!b.contains(QStringLiteral("Не найдено изображение /ZAST/")))
            out << b;
    return out;
}

class NarrationRunTest : public testenv::Test {
protected:
    // Runs `script` (lines) as \P1\P1 of a course folder with a 20-second narration.
    runner::RunResult runParagraph(const QStringList &script, const QStringList &more = {})
    {
        // The lines are joined with CR LF and the last one is ended too: {"Wait 2", "Pause 100"}
        // becomes two complete lines.
        env.writeText(QStringLiteral("course/P1/P1.SCR"), script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // These four bytes hold no sound. The file only has to exist, and its length of 20000 ms
        // comes from the --media option below.
        env.writeFile(QStringLiteral("course/P1/P1.wav"), "RIFF");
        return runner::runScript(QStringList{QStringLiteral("--content"), env.folder(QStringLiteral("course")),
                                             QStringLiteral("--script"), QStringLiteral("\\P1\\P1"),
                                             QStringLiteral("--media"), QStringLiteral("P1\\P1.wav=20000")}
                                 + more);
    }
};

TEST_F(NarrationRunTest, TheDemoParagraphNarratesWithMarksAndAPause)
{
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
         QStringLiteral("\\P1\\P1"), QStringLiteral("--media"), QStringLiteral("P1\\P1.wav=8000"),
         QStringLiteral("--do"), QStringLiteral("at 100 probe NarrationFile"), QStringLiteral("--do"),
         QStringLiteral("at 100 probe NarrationStart"), QStringLiteral("--limit"), QStringLiteral("60000")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Takes the raw box lines, not narrationBoxes: the demo course must run without any box, even
    // one about a mark picture.
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << r.lines.join(u'\n').toStdString();
    // The narration plays the file as found, from its start.
    const qsizetype wav = r.find(QStringLiteral("command Wav \\P1\\P1.wav"));
    // The index must be valid before going on, because every later search starts from it. A search
    // that finds nothing then gives a negative index and fails the "greater than wav" checks.
    ASSERT_GE(wav, 0) << r.lines.join(u'\n').toStdString();
    // The script names \P1\P1.wav, while the probe must give the full path with forward slashes,
    // which shows that the name was resolved inside the course folder.
    EXPECT_GT(r.find(QStringLiteral("probe NarrationFile=") + QStringLiteral(KRONAV_SOURCE_DIR)
                         + QStringLiteral("/demo/course/P1/P1.wav"),
                     wav),
              wav)
        << r.lines.join(u'\n').toStdString();
    EXPECT_GT(r.find(QStringLiteral("probe NarrationStart=0"), wav), wav) << r.lines.join(u'\n').toStdString();
    const qsizetype pause = r.find(QStringLiteral("pause 2"), wav);
    EXPECT_GT(pause, wav);
    // Searching from the pause fixes the order: narration, then pause 2, then wait 8.
    EXPECT_GT(r.find(QStringLiteral("wait 8"), pause), pause);
}

TEST_F(NarrationRunTest, AMissingNarrationShowsThePlayerErrorAndTheLectureGoesOn)
{
    // P1.wav is in the course, but the script asks for nowhere.wav, so opening the narration
    // fails.
    const runner::RunResult r = runParagraph(
        {QStringLiteral("Wav \\P1\\nowhere.wav"), QStringLiteral("Wait 3"), QStringLiteral("Pic1 \\P1\\1.pic")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList boxes = narrationBoxes(r);
    // Stops the test on a wrong count, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("| Кронавия | Ошибка проигрывателя звука. ->")))
        << boxes[0].toStdString();
    // Pic1 stands after the failed Wav and the Wait, so its call in the log proves that the script
    // ran past both.
    EXPECT_GE(r.find(QStringLiteral("stage ShowPicture(1,\\P1\\1.pic,,,,0,0,,)")), 0);
}

TEST_F(NarrationRunTest, APauseBeyondSixtyFiveSecondsIsCutWithTheMessage)
{
    // Pause 100 exceeds the limit of 65, while Wait 2 and Wait 19 both lie within the 20-second
    // narration.
    const runner::RunResult r =
        runParagraph({QStringLiteral("Wav \\P1\\P1.wav"), QStringLiteral("Wait 2"), QStringLiteral("Pause 100"),
                      QStringLiteral("Pic1 \\P1\\1.pic"), QStringLiteral("Wait 19")},
                     {QStringLiteral("--limit"), QStringLiteral("120000")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString() << r.lines.join(u'\n').toStdString();
    const QStringList boxes = narrationBoxes(r);
    ASSERT_EQ(boxes.size(), 1) << r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral(
        "Слишком большая пауза (100) Паузы большие 65 секунд надо набирать несколькими командами Pause.")))
        << boxes[0].toStdString();
}

} // namespace
