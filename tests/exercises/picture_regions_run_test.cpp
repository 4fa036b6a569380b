// The demo's town-plan question as a pupil meets it: paragraph 2 ends on the plan, the
// pupil clicks quarters, continues the lecture with a right click, and the answer counts.
#include "tests/tools/runner/runner_client.h"
#include "tests/tools/testenv.h"

#include <QImage>

namespace {

// Pixels of a marked region in a screenshot: the red fill laid over the plan gives an
// orange-red that the plan's own colours never reach.
int marked(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += p.red() > 200 && p.red() - p.green() > 90 && p.blue() < 110;
        }
    return n;
}

TEST(PictureRegionsRun, TheDemoPlanQuestionCountsTheMarkedQuarters)
{
    // Quarter centres on the 640 x 480 design (the screen is laid out at scale 1):
    // 1 the market, 2 the citadel, 3 the pier; the question wants 1 and 3.
    const QString market = QStringLiteral("165 225"), citadel = QStringLiteral("390 180"),
                  pier = QStringLiteral("520 365");
    struct Case {
        const char *name;
        QStringList quarters;
        bool right;
    };
    for (const Case &c : {Case{"market and pier", {market, pier}, true}, Case{"market alone", {market}, false},
                          Case{"all three", {market, citadel, pier}, false}}) {
        SCOPED_TRACE(c.name);
        testenv::Environment env;
        const QString before = env.root() + QStringLiteral("/before.png"),
                      after = env.root() + QStringLiteral("/after.png");
        QStringList args = {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                            QStringLiteral("--work"),    env.folder(QStringLiteral("work")),
                            QStringLiteral("--script"),  QStringLiteral("\\P2\\P2"),
                            QStringLiteral("--real"),    QStringLiteral("exercises,stage"),
                            QStringLiteral("--set"),     QStringLiteral("HumorOff=1"),
                            QStringLiteral("--set"),     QStringLiteral("CurrentUser=ivan"),
                            QStringLiteral("--media"),   QStringLiteral("\\P2\\P2.avi=4000x320x240"),
                            QStringLiteral("--limit"),   QStringLiteral("60000"),
                            QStringLiteral("--do"),      QStringLiteral("screen"),
                            QStringLiteral("--do"),      QStringLiteral("at 14000 shot ") + before};
        int at = 14100;
        for (const QString &q : c.quarters)
            args << QStringLiteral("--do") << QStringLiteral("at %1 click FR_Photo.FXShape(2) %2").arg(at++).arg(q);
        args << QStringLiteral("--do") << QStringLiteral("at 14200 shot ") + after << QStringLiteral("--do")
             << QStringLiteral("at 15000 rclick FR_Photo");
        const runner::RunResult r = runner::runScript(args, 120000, runner::offscreenScreen(env.root(), 800, 800));
        const std::string log = r.lines.join(u'\n').toStdString();
        EXPECT_EQ(r.exitCode, 0) << log;
        EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << log;
        const qsizetype check = r.find(QStringLiteral("command CheckHotspot 1+3"));
        ASSERT_GT(check, r.find(QStringLiteral("action click FR_Photo.FXShape(2)"))) << log;
        const qsizetype wrong =
            r.find(QStringLiteral("protocol Неверный ответ при внутрилекционном контроле. "), check);
        EXPECT_EQ(wrong >= 0, !c.right) << log;
        // The plan shows no such colour of its own; each marked quarter is tinted red.
        const QImage shotBefore(before), shotAfter(after);
        ASSERT_FALSE(shotBefore.isNull() || shotAfter.isNull()) << log;
        EXPECT_EQ(marked(shotBefore), 0);
        EXPECT_GT(marked(shotAfter), 8000 * static_cast<int>(c.quarters.size()));
    }
}

} // namespace
