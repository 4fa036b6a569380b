// A reference window opened a second time against its first opening in the same process:
// the glossary, the persons and the chronology of the demo course on a 1920 x 1440 screen
// (scale 3), each opening timed from the call to the window waiting for the pupil. Every
// run is a new process (a child of this bench) that opens windows in one of these orders,
// the window measured being X and another window Y:
//   alone     X X       second X / first X
//   after     Y X X     X opened again after another window was opened first
//   between   X Y X     X opened again after another window in between
//   lecture   X X       the same with a lecture on the screen behind (background, a
//                       picture with its transition, its caption)
// Y is the next window in the list at even turns and the one after it at odd turns. The
// runs go in turns, every order of every window once a turn; the bench prints each
// ratio's min/median/max over the turns (goal: at most 1.0 each) with the load.
//   window_reopening_bench [turns]     (default 9)
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "reference/fr_hron.h"
#include "reference/fr_pers.h"
#include "reference/fr_therm.h"
#include "reference/show_therm.h"
#include "reference/writable_state.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/writable_state.h"
#include "services/reference_services.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "reference/reference_state.h"
#include "shell/writable_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace reference;

namespace {

struct Kind {
    const char *name;
    int tag; // MenuButtonTag entry of its target
    const char *target;
    std::function<void()> show;
    std::function<plat::Form *()> top; // the window on top while it is open
    std::function<plat::FxLabel *()> exit;
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> k{
        {"glossary", 3, "", ShowTherm, [] { return ThermWindow(referenceState().ThermDepth); },
         [] {
             FR_ThermForm *w = ThermWindow(referenceState().ThermDepth);
             return w ? w->LExit : nullptr;
         }},
        {"persons", 4, "", ShowPers, [] { return PersWindow(referenceState().PersDepth); },
         [] {
             FR_PersForm *w = PersWindow(referenceState().PersDepth);
             return w ? w->LExit : nullptr;
         }},
        {"chronology", 7, "", ShowHron, [] { return FR_HronIfOpen(); },
         [] {
             FR_HronForm *w = FR_HronIfOpen();
             return w ? w->LExit : nullptr;
         }},
    };
    return k;
}

// Opens the window, waits until it waits for the pupil and closes it: the opening's ms.
// The exit label is set at every pump that finds it clear while the window is up: the
// wait for the pupil clears it once when it starts, so the last time it was set is the
// first pump of that wait.
double openOnce(const Kind &kind)
{
    script::writableEngine().MenuButtonTag[kind.tag] = QString::fromUtf8(kind.target);
    QElapsedTimer clock;
    double ms = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        plat::Form *w = kind.top();
        plat::FxLabel *exit = kind.exit();
        if (!w || !w->isVisible() || !exit || !exit->isVisible() || plat::Screen::MousePointer() != plat::vbDefault
            || !exit->Tag().isEmpty())
            return;
        ms = clock.nsecsElapsed() / 1e6;
        exit->setTag(QStringLiteral("1"));
    });
    watch.start();
    clock.start();
    kind.show();
    return ms;
}

const Kind *kindNamed(const QString &name)
{
    for (const Kind &k : kinds())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// What a pupil sees during a lecture of the demo: its background, a picture that came with
// its transition, and the picture's caption. Returns when the transition has ended.
void showLecture()
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    photo.Show();
    script::ExecCommand(QStringLiteral("Phon \\P1\\phon.pic,,,,44,6"));
    script::ExecCommand(QStringLiteral("Pic1 \\P1\\1.pic,Основание города,30,50,22,8"));
    const auto moving = [&photo] {
        return std::any_of(photo.PictureSlots().begin(), photo.PictureSlots().end(),
                           [](plat::FxLabel *l) { return l && l->transitionRunning(); });
    };
    QElapsedTimer waited;
    waited.start();
    while (moving() && waited.elapsed() < 60000)
        plat::DoEvents();
}

// Opens the windows named, in order ("lecture" first shows a lecture), and prints each
// opening's ms.
int child(const QStringList &order)
{
    QStringList out;
    for (const QString &name : order) {
        if (name == QLatin1String("lecture")) {
            showLecture();
            continue;
        }
        const Kind *kind = kindNamed(name);
        const double ms = kind ? openOnce(*kind) : -1;
        if (ms <= 0)
            return 1;
        out << QString::number(ms, 'f', 3);
    }
    std::printf("%s\n", qPrintable(out.join(u' ')));
    return 0;
}

struct Order {
    const char *name;
    // The windows opened, X and Y standing for the measured and the other window.
    const char *sequence;
    // Which openings of the child's output are the second and the first of X.
    int second, first;
};

const Order kOrders[] = {
    {"alone", "X X", 1, 0},
    {"after", "Y X X", 2, 1},
    {"between", "X Y X", 2, 0},
    {"lecture", "lecture X X", 1, 0},
};

struct Range {
    double min, median, max;
};

Range rangeOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Range{0, 0, 0} : Range{v.front(), v[v.size() / 2], v.back()};
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + argv[3]);
        QApplication app(argc, argv);
        QTemporaryDir dir;
        qputenv("KRONAV_WINDOWS_DIR", (dir.path() + QStringLiteral("/windows")).toUtf8());
        qputenv("KRONAV_TEMP_DIR", (dir.path() + QStringLiteral("/temp")).toUtf8());
        shell::writableState().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        shell::writableState().WorkFolder = dir.path() + QStringLiteral("/work");
        QDir().mkpath(shell::state().WorkFolder);
        shell::writableState().ScaleFactor = 3;
        lecture::FR_Photo().PicE(0).Move(0, 0, 1920 * plat::Screen::TwipsPerPixelX(),
                                         1440 * plat::Screen::TwipsPerPixelY());
        plat::host().showHost();
        return child(QString::fromUtf8(argv[2]).split(u' ', Qt::SkipEmptyParts));
    }
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString screen = dir.path() + QStringLiteral("/screen.json");
    QFile f(screen);
    f.open(QIODevice::WriteOnly);
    f.write(
        R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1440,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    const size_t kindCount = kinds().size(), orderCount = std::size(kOrders);
    // Per window and order: the first and second openings of X and their ratio, one a turn.
    struct Runs {
        std::vector<double> first, second, ratio;
    };
    std::vector<Runs> runs(kindCount * orderCount);
    const QString loadBefore = load();
    for (int turn = 0; turn < turns; ++turn) {
        for (size_t o = 0; o < orderCount; ++o) {
            for (size_t k = 0; k < kindCount; ++k) {
                const Order &order = kOrders[o];
                const char *other = kinds()[(k + 1 + turn % 2) % kindCount].name;
                const QString sequence = QString::fromLatin1(order.sequence)
                                             .replace(u'X', QLatin1String(kinds()[k].name))
                                             .replace(u'Y', QLatin1String(other));
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), sequence, screen});
                if (!p.waitForFinished(180000) || p.exitCode() != 0) {
                    std::printf("%s: the child failed: %s\n", qPrintable(sequence),
                                p.readAllStandardError().right(400).constData());
                    continue;
                }
                const QStringList ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
                const double first = ms.value(order.first).toDouble(), second = ms.value(order.second).toDouble();
                Runs &r = runs[k * orderCount + o];
                r.first.push_back(first);
                r.second.push_back(second);
                r.ratio.push_back(second / first);
            }
        }
    }
    std::printf("reference windows at 1920 x 1440, %d turns; load %s before, %s after\n", turns, qPrintable(loadBefore),
                qPrintable(load()));
    for (size_t k = 0; k < kindCount; ++k) {
        for (size_t o = 0; o < orderCount; ++o) {
            const Runs &r = runs[k * orderCount + o];
            if (r.ratio.empty())
                continue;
            const Range ratio = rangeOf(r.ratio);
            std::printf("%-10s %-8s first median %6.1f ms, second %6.1f ms; second / first %.2f / %.2f / %.2f "
                        "(min / median / max; goal: at most 1.0)\n",
                        kinds()[k].name, kOrders[o].name, rangeOf(r.first).median, rangeOf(r.second).median, ratio.min,
                        ratio.median, ratio.max);
        }
    }
    return 0;
}
