// The demo course's main menu end to end, through the headless runner.
#include "tests/tools/runner/runner_client.h"

#include "platform/text/text.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The checks follow the run's log as a chain: each search starts at the line found before it, and
// each index must be greater than the last. The menu must therefore be drawn, take the click, open
// paragraph 1, be drawn again and only then take the click on item 5.
TEST(ChoiceRun, TheDemoMenuRunsTheChosenParagraphBuildsItselfAgainAndQuits)
{
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
         QStringLiteral("\\R2"), QStringLiteral("--do"), QStringLiteral("at 2000 click FR_Photo.T(1)"),
         QStringLiteral("--do"), QStringLiteral("at 120000 click FR_Photo.T(5)"), QStringLiteral("--limit"),
         QStringLiteral("600000")});
    // The whole log goes with each expectation, so a failure shows what the run did instead.
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    // This line is logged each time the menu draws its first item, so it serves twice: before the
    // click and after the paragraph has returned.
    const QString item = QStringLiteral("stage ShowTextPanel(§ 1. Первый параграф,40,120,1,10)");
    const qsizetype first = r.find(item);
    const qsizetype click = r.find(QStringLiteral("action click FR_Photo.T(1)"), first);
    const qsizetype call = r.find(QStringLiteral("level 1 opened \\P1\\P1"), click);
    // Starting from the call keeps the first drawing of the menu from passing as the second.
    const qsizetype again = r.find(item, call);
    const qsizetype quit = r.find(QStringLiteral("action click FR_Photo.T(5)"), again);
    // A hard stop, because the comparisons below mean nothing without a first match.
    ASSERT_GE(first, 0) << all;
    EXPECT_GT(click, first) << all;
    EXPECT_GT(call, click) << all;
    EXPECT_GT(again, call) << all;
    EXPECT_GT(quit, again) << all;
    EXPECT_GT(r.find(QStringLiteral("journal EndUserSession()"), quit), quit) << all;
}

// Of the five clicks three leave lines of their own to look for: the opened level, the loaded text
// and the literature list. The two steps back, items 7 and 5, show only in the session ending
// after the list.
TEST(ChoiceRun, TheDemoTextsMenuOpensTheLectureTextTheLiteratureAndGoesBack)
{
    // The lecture menu's item 4 is the texts' paragraph; there item 1 is the lecture text,
    // 4 the literature, 5 the album with the pupil's work, 6 the creative tasks, 7 goes
    // back; the lecture menu's item 5 goes back, which on the first level ends the run.
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--script"),
         QStringLiteral("\\R2"), QStringLiteral("--do"), QStringLiteral("at 2000 click FR_Photo.T(4)"),
         QStringLiteral("--do"), QStringLiteral("at 4000 click FR_Photo.T(1)"), QStringLiteral("--do"),
         QStringLiteral("at 6000 click FR_Photo.T(4)"), QStringLiteral("--do"),
         QStringLiteral("at 8000 click FR_Photo.T(7)"), QStringLiteral("--do"),
         QStringLiteral("at 10000 click FR_Photo.T(5)"), QStringLiteral("--limit"), QStringLiteral("600000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    // Item 4 opens \P3\P3: the item's number on the menu is not the paragraph's number.
    const qsizetype call = r.find(QStringLiteral("level 1 opened \\P3\\P3"));
    const qsizetype text = r.find(QStringLiteral("reference LoadParagraphText(§1.,1,0)"), call);
    const qsizetype list = r.find(QStringLiteral("reference ShowList()"), text);
    const qsizetype quit = r.find(QStringLiteral("journal EndUserSession()"), list);
    ASSERT_GE(call, 0) << all;
    EXPECT_GT(text, call) << all;
    EXPECT_GT(list, text) << all;
    EXPECT_GT(quit, list) << all;
}

} // namespace

namespace {

// WAIT -3: a choice list left alone runs "\Demo" after three minutes; a click (which
// turns IdleDemo negative) ends the demo's levels one after the other and the list's wait
// goes on as if the pupil had continued.
TEST(ChoiceRun, TheIdleDemoRunsAfterThreeMinutesAndAClickEndsItsLevels)
{
    // The directory is deleted when this object goes, so it has to outlive the run below.
    QTemporaryDir dir;
    const QString course = dir.path();
    // Writes a script as cp1251 text with CRLF after each line, the last one included.
    const auto write = [&](const QString &name, const QStringList &lines) {
        QFile f(course + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plat::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    };
    // The bare Select closes the list and waits; after.pic is the line behind it, so its picture
    // proves that the wait was left.
    write(QStringLiteral("Main.SCR"), {QStringLiteral("Select \"1. Раз\""), QStringLiteral("Call \\One"),
                                       QStringLiteral("Select"), QStringLiteral("Pic1 \\after.pic")});
    // Pic3 stands after the nested call, so it would show if only the inner level ended and this
    // one went on.
    write(QStringLiteral("Demo.SCR"),
          {QStringLiteral("Pic2 \\demo.pic"), QStringLiteral("Call \\Demo2"), QStringLiteral("Pic3 \\never.pic")});
    // The demo starts at about 180 s and is interrupted at 190 s, while Wait 20 still holds this
    // level, so Pic4 must not be reached either.
    write(QStringLiteral("Demo2.SCR"), {QStringLiteral("Wav \\n.wav"), QStringLiteral("Wait 20"),
                                        QStringLiteral("Pic4 \\never.pic"), QStringLiteral("Wait 40")});
    // An empty file is enough here, since the run is told its length separately with n.wav=60000.
    QFile(course + QStringLiteral("/n.wav")).open(QIODevice::WriteOnly);
    // No pupil clicks an item in this run; setting IdleDemo to -1 at 190000 ms stands for the
    // click that ends the demo.
    const runner::RunResult r =
        runner::runScript({QStringLiteral("--content"), course, QStringLiteral("--script"), QStringLiteral("\\Main"),
                           QStringLiteral("--set"), QStringLiteral("ScrambledFiles=0"), QStringLiteral("--set"),
                           QStringLiteral("IdleMinutes=-3"), QStringLiteral("--media"), QStringLiteral("n.wav=60000"),
                           QStringLiteral("--do"), QStringLiteral("at 190000 set IdleDemo=-1"),
                           QStringLiteral("--limit"), QStringLiteral("600000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    const qsizetype demo = r.find(QStringLiteral("level 1 opened \\Demo"));
    const qsizetype inner = r.find(QStringLiteral("level 2 opened \\Demo2"), demo);
    const qsizetype after = r.find(QStringLiteral("stage ShowPicture(1,\\after.pic,,,,0,0,,)"), inner);
    ASSERT_GE(demo, 0) << all;
    EXPECT_GT(r.find(QStringLiteral("stage ShowPicture(2,\\demo.pic,,,,0,0,,)"), demo), demo) << all;
    EXPECT_GT(inner, demo) << all;
    EXPECT_GT(after, inner) << all;
    // Searching the joined log covers the rest of both demo levels at once, as both use the same
    // picture name.
    EXPECT_FALSE(all.find("never.pic") != std::string::npos) << all;
}

} // namespace
