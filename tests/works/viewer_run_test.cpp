// The viewer in the running program (kronrun --real works,reference): the demo course's album
// opened with the pupil's work, a link label dragged into the editor with the runner's
// "drag" action, the work saved through the menu, and the viewer left with Esc.

#include "platform/text/text.h"
#include "tests/tools/runner/runner_client.h"
#include "works/work_grid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
         QStringLiteral("at 1100 file ") + saved, QStringLiteral("--do"), QStringLiteral("at 1200 menu FR_Script.file1(3)"),
         QStringLiteral("--do"), QStringLiteral("at 1300 key 27 FR_View"), QStringLiteral("--limit"),
         QStringLiteral("60000")});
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

} // namespace
