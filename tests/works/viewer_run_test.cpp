// The viewer in the running program (kronrun --real works,reference): the demo course's album
// opened with the pupil's work, a link label dragged into the editor with the runner's
// "drag" action, the work saved through the menu, and the viewer left with Esc.

#include "platform/text/text.h"
#include "tests/tools/file_trees.h"
#include "tests/tools/runner/runner_client.h"
#include "works/work_grid.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace works;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ViewerRun, ALinkDraggedFromTheDemoAlbumIsSavedInTheWork)
{
    QTemporaryDir dir;
    const QString course = dir.filePath(QStringLiteral("course"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QDir().mkpath(course);
    {
        QFile f(course + QStringLiteral("/main.scr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plat::toCp1251(QStringLiteral("Album \\ini\\p1.TXT,0\r\n")));
    }
    const QString saved = work + QStringLiteral("/dragged.rft");
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), course, QStringLiteral("--work"), work, QStringLiteral("--extra"),
         QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--real"), QStringLiteral("works,reference"),
         QStringLiteral("--do"), QStringLiteral("at 1000 drag FR_View.FXPod(5) FR_Script.T(0)"), QStringLiteral("--do"),
         QStringLiteral("at 1100 file ") + saved, QStringLiteral("--do"),
         QStringLiteral("at 1200 menu FR_Script.file1(3)"), QStringLiteral("--do"),
         QStringLiteral("at 1300 key 27 FR_View"), QStringLiteral("--limit"), QStringLiteral("60000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_GE(r.find(QStringLiteral("action drag FR_View.FXPod(5) FR_Script.T(0)")), 0) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;

    const QByteArray bytes = readAll(saved);
    ASSERT_FALSE(bytes.isEmpty()) << all;
    WorkGrid grid;
    ASSERT_TRUE(ParseWorkFile(bytes, 16, grid));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("крепость на мысу"));
    EXPECT_EQ(grid.link(0), QStringLiteral("Pic1 \\P1\\1.pic,Крепость на мысу,30,50"));
}

// "Тексты и литература" -> "Текст лекции § 1", a link in the text opens the glossary, Esc
// closes it and Esc the viewer: the pupil is back on the drawn choice list, which
// takes a click (the viewer again) and Esc (the paragraph ends, and with it the run), no F4.
TEST(ViewerRun, AfterALinkAndEscTheChoiceListIsOnScreenAndTakesClicksAndKeys)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString shot = dir.filePath(QStringLiteral("back.png"));
    const QString screen = runner::offscreenScreen(dir.path(), 1024, 768);
    const runner::RunResult r = runner::runScript(
        runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work,
                          {QStringLiteral("--script"), QStringLiteral("\\P3\\P3"), QStringLiteral("--real"),
                           QStringLiteral("stage,reference,exercises,works"), QStringLiteral("--limit"),
                           QStringLiteral("60000")},
                          {QStringLiteral("1000 click FR_Photo.T(1)"), QStringLiteral("4000 click FR_View.FXPod(0)"),
                           QStringLiteral("9000 key 27"), QStringLiteral("10500 key 27"),
                           QStringLiteral("12000 screenshot ") + shot, QStringLiteral("13000 click FR_Photo.T(1)"),
                           QStringLiteral("15000 key 27"), QStringLiteral("17000 key 27")}),
        60000, screen);
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    EXPECT_LT(r.find(QStringLiteral("limit 60000")), 0) << "only the time limit ended the run: " << all;
    EXPECT_EQ(r.starting(QStringLiteral("works ShowViewer()")).size(), 2) << "the click after the link" << all;
    EXPECT_GE(r.find(QStringLiteral("command End"), r.find(QStringLiteral("action key 27"))), 0) << all;

    // The choice list's seven white lines, not a black screen.
    const QImage back(shot);
    ASSERT_FALSE(back.isNull()) << all;
    int ink = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            ink += qGray(back.pixel(x, y)) > 160;
    EXPECT_GT(ink, 1500) << "the screen after the viewer is black";
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/viewer_link_back.png"));
    QFile::copy(shot, QStringLiteral(KRONAV_BINARY_DIR "/screenshots/viewer_link_back.png"));
}

// The same way, looked at: the glossary opened from the lecture text's link and closed
// with Esc gives back the viewer as it was (not blank) and runs nothing the pupil did not
// choose (the paragraph's earlier lines "ViewPar" and "List" are no part of the screen's
// rebuilding), so Esc on the viewer gives back the choice list as it was.
TEST(ViewerRun, TheGlossaryFromALinkClosesBackToTheViewerAsItWasAndNothingElseRuns)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString list = dir.filePath(QStringLiteral("list.png")),
                  listBack = dir.filePath(QStringLiteral("list_back.png"));
    const QString viewer = dir.filePath(QStringLiteral("viewer.png")),
                  viewerBack = dir.filePath(QStringLiteral("viewer_back.png"));
    const runner::RunResult r = runner::runScript(
        runner::courseRun(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), work,
                          {QStringLiteral("--script"), QStringLiteral("\\P3\\P3"), QStringLiteral("--real"),
                           QStringLiteral("stage,reference,exercises,works"), QStringLiteral("--limit"),
                           QStringLiteral("60000")},
                          {QStringLiteral("900 screenshot ") + list, QStringLiteral("1000 click FR_Photo.T(1)"),
                           QStringLiteral("3000 screenshot ") + viewer, QStringLiteral("4000 click FR_View.FXPod(0)"),
                           QStringLiteral("9000 key 27"), QStringLiteral("10000 screenshot ") + viewerBack,
                           QStringLiteral("10500 key 27"), QStringLiteral("12000 screenshot ") + listBack,
                           QStringLiteral("13000 key 115")}),
        60000, runner::offscreenScreen(dir.path(), 1024, 768));
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    const qsizetype link = r.find(QStringLiteral("action click FR_View.FXPod(0)"));
    ASSERT_GT(link, 0) << all;
    EXPECT_LT(r.find(QStringLiteral("command ViewPar §1.,1"), link), 0) << all;
    EXPECT_LT(r.find(QStringLiteral("command List"), link), 0) << all;
    const auto same = [](const QString &a, const QString &b) {
        const QImage x(a), y(b);
        if (x.isNull() || y.isNull() || x.size() != y.size())
            return false;
        return x.convertToFormat(QImage::Format_RGB32) == y.convertToFormat(QImage::Format_RGB32);
    };
    // The viewer as it was but for its visited link, now red: the text's dark ink is all
    // there, and only the link's word changed.
    const QImage before(viewer), after(viewerBack);
    ASSERT_FALSE(before.isNull() || after.isNull()) << all;
    ASSERT_EQ(before.size(), after.size());
    int ink = 0, changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            ink += qGray(after.pixel(x, y)) < 60;
            changed += before.pixel(x, y) != after.pixel(x, y);
        }
    EXPECT_GT(ink, 3000) << "the viewer after the glossary is blank";
    EXPECT_LT(changed, 800) << "the viewer after the glossary is not the viewer before it";
    EXPECT_TRUE(same(list, listBack)) << "the choice list after the viewer is not the list before it";
}

} // namespace

namespace {

// "Текст лекции § 1" (the paragraph's whole text, its heading without an item's number),
// then "Вид" -> "Прослушать лекцию": the paragraph's own lecture plays, on the lecture
// screen, and the viewer comes back for Esc.
TEST(ViewerRun, ListeningToAParagraphsWholeTextPlaysTheParagraphsLecture)
{
    QTemporaryDir dir;
    const QString course = dir.filePath(QStringLiteral("course"));
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    testenv::copyTree(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), course);
    {
        QFile f(course + QStringLiteral("/main.scr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(plat::toCp1251(QStringLiteral("ViewPar §1.,1\r\n")));
    }
    const runner::RunResult r = runner::runScript(
        runner::courseRun(course, work,
                          {QStringLiteral("--real"), QStringLiteral("stage,reference,works"), QStringLiteral("--limit"),
                           QStringLiteral("60000")},
                          {QStringLiteral("500 probe Caption:FR_View"), QStringLiteral("600 menu FR_View.Lett(0)"),
                           QStringLiteral("30000 key 27 FR_View")}),
        90000);
    const std::string all = r.lines.join(u'\n').toStdString();
    ASSERT_EQ(r.exitCode, 0) << all << r.errors.toStdString();
    EXPECT_TRUE(r.starting(QStringLiteral("action-error")).isEmpty()) << all;
    ASSERT_EQ(r.starting(QStringLiteral("probe Caption:FR_View=")).size(), 1) << all;
    EXPECT_FALSE(r.starting(QStringLiteral("probe Caption:FR_View=")).front().contains(QStringLiteral("#1.")))
        << "the view holds an item, not the paragraph's whole text: " << all;
    const qsizetype menu = r.find(QStringLiteral("action menu FR_View.Lett(0)"));
    ASSERT_GE(menu, 0) << all;
    EXPECT_GE(r.find(QStringLiteral("command Call \\P1\\P1"), menu), 0)
        << "the paragraph's lecture was not called: " << all;
    EXPECT_EQ(r.starting(QStringLiteral("command Pic3 \\P1\\3.pic")).size(), 1)
        << "the paragraph's lecture did not play: " << all;
    EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
}

} // namespace
