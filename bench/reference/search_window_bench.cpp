// The search as a pupil waits for it in its window: the real FR_Find over the generated
// 30 MB course (search_course.h), from Return in the query box to the hit list shown, and
// to the "not found" box shown (a real message box, closed as soon as it has painted) for
// the query's two words the other way round, a phrase the course never holds though each
// word stands in it. Each turn runs `rg -i -c` over the same files for the same words
// first; the figures are min and median of the turns and their ratio to rg's (goal: at
// most 1.0 x for both). Without rg it says so and prints its own figures alone.
//   search_window_bench [turns]     (default 9)
#include "bench/reference/search_course.h"
#include "platform/files/paths.h"
#include "platform/runtime/runtime.h"
#include "reference/fr_find.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace reference;

using namespace searchbench;

namespace {

// The query's words the other way round: each word stands in the course, the phrase never.
const QString kMissing = QStringLiteral("ярмарка Новгородская");

// Closes a message box as soon as it has painted and keeps the time it took to get there.
class BoxCloser : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    double shownMs = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *box = qobject_cast<QMessageBox *>(o);
        if (!box || e->type() != QEvent::Paint || (clock && shownMs >= 0))
            return false;
        static_cast<QObject *>(box)->event(e); // painted, then timed
        if (clock)
            shownMs = clock->nsecsElapsed() / 1e6;
        QMetaObject::invokeMethod(
            box, [box] { box->done(0); }, Qt::QueuedConnection);
        return true;
        return false;
    }
};

// Types the query and presses Return: the time until the list is painted after the
// search, or until the box has painted when it comes.
double searchMs(FR_FindForm &f, const QString &query, BoxCloser &closer, int &hits)
{
    f.Text1->setText(query);
    QApplication::processEvents();
    QElapsedTimer clock;
    closer.clock = &clock;
    closer.shownMs = -1;
    clock.start();
    QTest::keyClick(f.Text1->editor(), Qt::Key_Return);
    QApplication::processEvents(); // the list's last lines painted
    const double ms = closer.shownMs >= 0 ? closer.shownMs : clock.nsecsElapsed() / 1e6;
    closer.clock = nullptr;
    hits = f.hits.HitCount;
    return ms;
}

void report(const char *what, const std::vector<double> &window, const std::vector<double> &rg, bool haveRg, int hits)
{
    const Spread w = spread(window);
    std::printf("%s (%d hits): min %.1f ms, median %.1f ms", what, hits, w.min, w.median);
    if (haveRg) {
        const Spread r = spread(rg);
        std::printf("; rg -i -c min %.1f ms, median %.1f ms: %.2f x rg's min, %.2f x its median (goal: at most 1.0 x)",
                    r.min, r.median, w.min / r.min, w.median / r.median);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/course");
    const QString work = dir.path() + QStringLiteral("/work");
    qputenv("KRONAV_WINDOWS_DIR", (dir.path() + QStringLiteral("/windows")).toUtf8());
    qputenv("KRONAV_TEMP_DIR", (dir.path() + QStringLiteral("/temp")).toUtf8());
    const int64_t bytes = makeCourse(root, 1.0);
    QDir().mkpath(root + QStringLiteral("/zast"));
    QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/zast/lupa.pic"),
                root + QStringLiteral("/zast/lupa.pic"));
    QDir().mkpath(work);
    shell::writableState().ProgramFolder = root;
    shell::writableState().WorkFolder = work;
    plat::clearPathCache();
    BoxCloser closer; // also the boxes of the stage's missing marks
    app.installEventFilter(&closer);
    lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
    std::printf("course: %.1f MB\n", bytes / 1e6);

    const bool haveRg = ripgrepSeconds(root, queryWords()) >= 0; // also the files into the page cache
    if (!haveRg)
        std::printf("rg is not installed: no comparison (scripts/install-deps.sh installs it)\n");
    std::vector<double> found, missing, rgFound, rgMissing;
    int hitCount = 0, missingHits = 0;
    bool done = false;
    // Once the window waits for the pupil: the turns, then Esc.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        FR_FindForm *f = FR_FindIfOpen();
        if (done || !f || !f->isVisible() || !f->LExit->Visible() || !f->Text1->isVisible())
            return;
        done = true;
        driver.stop();
        for (int turn = 0; turn < turns; ++turn) {
            if (haveRg)
                rgFound.push_back(ripgrepSeconds(root, queryWords()) * 1000);
            found.push_back(searchMs(*f, QString::fromUtf8(kQuery), closer, hitCount));
            if (haveRg)
                rgMissing.push_back(ripgrepSeconds(root, kMissing.split(u' ')) * 1000);
            missing.push_back(searchMs(*f, kMissing, closer, missingHits));
        }
        QTest::keyClick(f, Qt::Key_Escape);
    });
    driver.start();
    ShowFind();
    if (found.empty()) {
        std::printf("the search window never waited for a query\n");
        return 1;
    }
    report("from Return to the hit list shown", found, rgFound, haveRg, hitCount);
    report("from Return to the \"not found\" box shown", missing, rgMissing, haveRg, missingHits);
    return hitCount > 0 && missingHits == 0 ? 0 : 1;
}
