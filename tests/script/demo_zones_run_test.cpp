// The demo course's classroom zones lead somewhere: the script each zone calls runs
// through the headless runner to its end, with no "insert the disc" prompt, and does what
// the zone's caption says (the map on the lecture screen, the credits as running text,
// the documents of the first paragraph).
#include "tests/tools/runner/runner_client.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

runner::RunResult runZone(const QString &script, const QStringList &actions = {})
{
    QStringList args{QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                     QStringLiteral("--script"),  script,
                     QStringLiteral("--limit"),   QStringLiteral("600000")};
    for (const QString &a : actions)
        args << QStringLiteral("--do") << a;
    return runner::runScript(args);
}

TEST(DemoZonesRun, EveryZoneScriptOfTheClassroomIsThere)
{
    // The scripts the classroom's zones call (the examination zone waits for the paragraph
    // tests and is no zone of the demo yet).
    const QDir ini(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/ini"));
    for (const char *name : {"List", "Titres", "Hron", "Term", "Find", "Jorn", "Maps", "Exit", "Person", "Doc"})
        EXPECT_TRUE(ini.exists(QString::fromLatin1(name) + QStringLiteral(".SCR"))) << name;
}

TEST(DemoZonesRun, TheMapsZoneShowsTheMapUntilThePupilGoesBack)
{
    const runner::RunResult r = runZone(QStringLiteral("\\ini\\Maps"), {QStringLiteral("at 3000 click FR_Photo.T(1)")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    // On a ground of its own (not the classroom's picture), its caption shown at once ("+").
    const qsizetype ground = r.find(QStringLiteral("stage ShowPicture(0,\\Black.pcx,,,,0,0,,)"));
    const qsizetype map = r.find(
        QStringLiteral("stage ShowPicture(1,\\Maps\\map1.pic,+Окрестности города (нажмите на карту),40,40,22,8,,)"),
        ground);
    const qsizetype back = r.find(QStringLiteral("action click FR_Photo.T(1)"), map);
    ASSERT_GE(ground, 0) << all;
    ASSERT_GE(map, 0) << all;
    EXPECT_GT(back, map) << all;
    EXPECT_TRUE(QDir(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/Maps")).exists(QStringLiteral("map1.pic")));
}

TEST(DemoZonesRun, TheCreditsZoneRunsItsLinesAsRunningText)
{
    const runner::RunResult r = runZone(QStringLiteral("\\ini\\Titres"));
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    const qsizetype first = r.find(QStringLiteral("stage ShowMovingText(Кронавия: демонстрационный курс,0,160,0,25)"));
    const qsizetype last = r.find(QStringLiteral("stage ShowMovingText(Спасибо за внимание!,0,240,0,25)"), first);
    ASSERT_GE(first, 0) << all;
    EXPECT_GT(last, first) << all;
}

// The credits on the real stage of a 1280 x 1024 screen: each line crosses the frame in a
// few seconds (the three end within 20 s), and Esc ends them at once, within a second.
TEST(DemoZonesRun, TheCreditsRunBrisklyAndEscEndsThemAtOnce)
{
    QTemporaryDir dir;
    const QString screen = runner::offscreenScreen(dir.path(), 1280, 1024);
    const auto run = [&](const QStringList &actions) {
        QStringList args{QStringLiteral("--content"),    QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                         QStringLiteral("--script"),     QStringLiteral("\\ini\\Titres"),
                         QStringLiteral("--real-stage"), QStringLiteral("--limit"),
                         QStringLiteral("120000"),       QStringLiteral("--do"),
                         QStringLiteral("screen")};
        for (const QString &a : actions)
            args << QStringLiteral("--do") << a;
        return runner::runScript(args, 60000, screen);
    };
    const runner::RunResult whole = run({QStringLiteral("at 20000 print still running")});
    EXPECT_EQ(whole.exitCode, 0) << whole.lines.join(u'\n').toStdString();
    EXPECT_GE(whole.find(QStringLiteral("stage ShowMovingText(Спасибо за внимание!,0,240,0,25)")), 0);
    EXPECT_LT(whole.find(QStringLiteral("print still running")), 0) << "the credits took more than 20 s";

    const runner::RunResult ended =
        run({QStringLiteral("at 2000 key 27"), QStringLiteral("at 3000 print still running")});
    const std::string all = ended.lines.join(u'\n').toStdString();
    EXPECT_EQ(ended.exitCode, 0) << all;
    EXPECT_GE(ended.find(QStringLiteral("action key 27")), 0) << all;
    EXPECT_LT(ended.find(QStringLiteral("print still running")), 0)
        << "Esc did not end the credits within a second: " << all;
    EXPECT_LT(ended.find(QStringLiteral("stage ShowMovingText(Спасибо за внимание!,0,240,0,25)")), 0) << all;
}

TEST(DemoZonesRun, TheDocumentsZoneOpensTheFirstParagraphsDocumentsBeforeAnyLecture)
{
    const runner::RunResult r = runZone(QStringLiteral("\\ini\\Doc"));
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
    const qsizetype target = r.find(QStringLiteral("command Doc \\P1\\Doc.txt"));
    const qsizetype open = r.find(QStringLiteral("reference ShowDoc()"), target);
    ASSERT_GE(target, 0) << all;
    EXPECT_GT(open, target) << all;
    EXPECT_TRUE(QDir(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/P1")).exists(QStringLiteral("Doc.txt")));
}

} // namespace
