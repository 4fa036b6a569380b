// The demo course's classroom zones lead somewhere: the script each zone calls runs
// through the headless runner to its end, with no "insert the disc" prompt, and does what
// the zone's caption says (the map on the lecture screen, the credits as running text,
// the documents of the first paragraph).
#include "tests/tools/runner/runner_client.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

runner::RunResult runZone(const QString &script, const QStringList &actions = {})
{
    QStringList args{QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                     QStringLiteral("--script"), script, QStringLiteral("--limit"), QStringLiteral("600000")};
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
    const qsizetype map =
        r.find(QStringLiteral("stage ShowPicture(1,\\Maps\\map1.pic,Окрестности города (нажмите на карту),40,40,22,8,,)"));
    const qsizetype back = r.find(QStringLiteral("action click FR_Photo.T(1)"), map);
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
    const qsizetype first = r.find(QStringLiteral("stage ShowMovingText(Кронавия: демонстрационный курс,0,160,0,200)"));
    const qsizetype last = r.find(QStringLiteral("stage ShowMovingText(Спасибо за внимание!,0,240,0,200)"), first);
    ASSERT_GE(first, 0) << all;
    EXPECT_GT(last, first) << all;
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
