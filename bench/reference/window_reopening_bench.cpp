// A window opened a second time against its first opening in the same process: the
// glossary, the persons, the chronology and the classroom of the demo course on a
// 1920 x 1440 screen (scale 3), each opening timed from the call to the window waiting for
// the pupil. Every run is a new process (a child of this bench) that opens windows in one
// order, the window measured being X and the others Y and Z:
//   alone     X X           second X / first X
//   after     Y X X         X opened again after another window was opened first
//   between   X Y X         X opened again after another window in between
//   lecture   X X           the same with a lecture on the screen behind (background, a
//                           picture with its transition, its caption)
//   every     lecture X Y Z X, for every X and every order of two others Y and Z
// In the first four, among the three reference windows, Y is the next window in the list
// at even turns and the one after it at odd turns. A last child shows a lecture and opens
// the three reference windows on a 2560 x 1440 screen and reports its peak resident set
// (VmHWM). The runs go in turns, every case once a turn; the bench prints each ratio's and
// the peak's min/median/max over the turns (goals: at most 1.0 each; at most 100 MiB) with
// the load. "every:W" measures only the orders that open W again; "verbose" prints every
// child's openings as they come: ms, then the page faults and involuntary context switches of
// the program's thread and of the whole process during each.
//   window_reopening_bench [turns [all|pairs|every|every:W|memory [verbose]]]   (default 9 all)
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "reference/fr_hron.h"
#include "reference/fr_klass.h"
#include "reference/fr_pers.h"
#include "reference/fr_therm.h"
#include "reference/show_therm.h"
#include "reference/writable_state.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/writable_state.h"
#include "services/reference_services.h"
#include "shell/state.h"
#include "tests/setup/stream_helpers.h"
#include "lecture/fr_photo.h"
#include "reference/reference_state.h"
#include "shell/writable_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace reference;

namespace {

struct Kind {
    const char *name;
    int tag; // MenuButtonTag entry of its target; -1: none
    const char *target;
    std::function<void()> show;
    std::function<plat::Form *()> top; // the window on top while it is open
    std::function<plat::ControlBase *()> exit;
    const char *choice; // the exit's Tag that closes the window
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> k{
        {"glossary", 3, "", ShowTherm, [] { return ThermWindow(referenceState().ThermDepth); },
         []() -> plat::ControlBase * {
             FR_ThermForm *w = ThermWindow(referenceState().ThermDepth);
             return w ? w->LExit : nullptr;
         },
         "1"},
        {"persons", 4, "", ShowPers, [] { return PersWindow(referenceState().PersDepth); },
         []() -> plat::ControlBase * {
             FR_PersForm *w = PersWindow(referenceState().PersDepth);
             return w ? w->LExit : nullptr;
         },
         "1"},
        {"chronology", 7, "", ShowHron, [] { return FR_HronIfOpen(); },
         []() -> plat::ControlBase * {
             FR_HronForm *w = FR_HronIfOpen();
             return w ? w->LExit : nullptr;
         },
         "1"},
        // Its choice runs once it has gone: marking the lecture time, which changes nothing here.
        {"classroom", -1, "", ShowKlass, [] { return FR_KlassIfOpen(); },
         []() -> plat::ControlBase * {
             FR_KlassForm *w = FR_KlassIfOpen();
             return w ? w->LExit : nullptr;
         },
         "Time 0"},
    };
    return k;
}

// What one opening cost besides its time: page faults and involuntary switches of the
// program's thread and of the whole process, the times the program's thread waited (gave the
// processor up) and its processor time.
struct Costs {
    long threadFaults = 0, threadSwitches = 0, faults = 0, switches = 0, threadWaits = 0;
    double threadCpuMs = 0;
};

Costs costsNow()
{
    rusage thread{}, self{};
    getrusage(RUSAGE_THREAD, &thread);
    getrusage(RUSAGE_SELF, &self);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {thread.ru_minflt, thread.ru_nivcsw, self.ru_minflt,
            self.ru_nivcsw,   thread.ru_nvcsw,  ms(thread.ru_utime) + ms(thread.ru_stime)};
}

// Opens the window, waits until it waits for the pupil and closes it: the opening's ms.
// The exit label is set at every pump that finds it clear while the window is up: the
// wait for the pupil clears it once when it starts, so the last time it was set is the
// first pump of that wait.
double openOnce(const Kind &kind, Costs &spent)
{
    if (kind.tag >= 0)
        script::writableEngine().MenuButtonTag[kind.tag] = QString::fromUtf8(kind.target);
    QElapsedTimer clock;
    double ms = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        plat::Form *w = kind.top();
        plat::ControlBase *exit = kind.exit();
        if (!w || !w->isVisible() || !exit || !exit->widget()->isVisible()
            || plat::Screen::MousePointer() != plat::vbDefault || !exit->Tag().isEmpty())
            return;
        ms = clock.nsecsElapsed() / 1e6;
        const Costs now = costsNow();
        spent = {now.threadFaults - spent.threadFaults,
                 now.threadSwitches - spent.threadSwitches,
                 now.faults - spent.faults,
                 now.switches - spent.switches,
                 now.threadWaits - spent.threadWaits,
                 now.threadCpuMs - spent.threadCpuMs};
        exit->setTag(QString::fromLatin1(kind.choice));
    });
    watch.start();
    spent = costsNow();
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
// opening's ms, then the process's peak resident set in KiB, then each opening's costs.
int child(const QStringList &order)
{
    QStringList out, costs;
    for (const QString &name : order) {
        if (name == QLatin1String("lecture")) {
            showLecture();
            continue;
        }
        const Kind *kind = kindNamed(name);
        Costs spent;
        const double ms = kind ? openOnce(*kind, spent) : -1;
        if (ms <= 0)
            return 1;
        out << QString::number(ms, 'f', 3);
        costs << QStringLiteral("%1:%2ms,cpu %3,faults %4/%5,switches %6/%7,waits %8")
                     .arg(name)
                     .arg(ms, 0, 'f', 1)
                     .arg(spent.threadCpuMs, 0, 'f', 1)
                     .arg(spent.threadFaults)
                     .arg(spent.faults)
                     .arg(spent.threadSwitches)
                     .arg(spent.switches)
                     .arg(spent.threadWaits);
    }
    std::printf("%s\n%lld\n%s\n", qPrintable(out.join(u' ')), static_cast<long long>(nettest::PeakMemoryKiB()),
                qPrintable(costs.join(u' ')));
    return 0;
}

// The windows opened by one child, X, Y and Z standing for the measured and other windows.
struct Order {
    QString name;
    QString sequence;
    // Which openings of the child's output are the second and the first of X.
    int second, first;
};

// X opened again after one other window (Y the next window in the list at even turns and the
// one after it at odd turns), among the three reference windows.
const Order kPairOrders[] = {
    {QStringLiteral("alone"), QStringLiteral("X X"), 1, 0},
    {QStringLiteral("after"), QStringLiteral("Y X X"), 2, 1},
    {QStringLiteral("between"), QStringLiteral("X Y X"), 2, 0},
    {QStringLiteral("lecture"), QStringLiteral("lecture X X"), 1, 0},
};
constexpr size_t kReferenceWindows = 3;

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

// One measured case: a label and the windows its child opens, with the openings compared.
struct Case {
    QString label;
    QString sequence;
    int second = 0, first = 0;
    std::vector<double> firstMs, secondMs, ratio;
};

// The pair orders for the three reference windows at the turn.
std::vector<Case> pairCases(int turn)
{
    std::vector<Case> cases;
    for (const Order &order : kPairOrders)
        for (size_t k = 0; k < kReferenceWindows; ++k) {
            const char *other = kinds()[(k + 1 + turn % 2) % kReferenceWindows].name;
            QString sequence = order.sequence;
            sequence.replace(u'X', QLatin1String(kinds()[k].name)).replace(u'Y', QLatin1String(other));
            cases.push_back({QStringLiteral("%1 %2").arg(QLatin1String(kinds()[k].name), -10).arg(order.name),
                             sequence,
                             order.second,
                             order.first,
                             {},
                             {},
                             {}});
        }
    return cases;
}

// Every window opened again during a lecture with two others in between, in every order;
// only those of the window named when one is.
std::vector<Case> everyOrderCases(const QString &only)
{
    std::vector<Case> cases;
    const size_t n = kinds().size();
    for (size_t x = 0; x < n; ++x)
        for (size_t y = 0; y < n; ++y)
            for (size_t z = 0; z < n; ++z) {
                if (y == x || z == x || z == y || (!only.isEmpty() && only != QLatin1String(kinds()[x].name)))
                    continue;
                const QString sequence = QStringLiteral("%1 %2 %3 %1")
                                             .arg(QLatin1String(kinds()[x].name), QLatin1String(kinds()[y].name),
                                                  QLatin1String(kinds()[z].name));
                cases.push_back({sequence, QStringLiteral("lecture ") + sequence, 3, 0, {}, {}, {}});
            }
    return cases;
}

// A child's output: the openings' ms and the peak resident set in KiB; empty when it failed.
struct Run {
    QStringList ms;
    double peakKib = 0;
};

bool g_verbose = false;

Run runChild(const QString &sequence, const QString &screen)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), sequence, screen});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("%s: the child failed: %s\n", qPrintable(sequence),
                    p.readAllStandardError().right(400).constData());
        return {};
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    if (g_verbose)
        std::printf("  %s\n", qPrintable(lines.value(2)));
    return {lines.value(0).split(u' '), lines.value(1).toDouble()};
}

void measure(Case &c, const QString &screen)
{
    const Run run = runChild(c.sequence, screen);
    if (run.ms.isEmpty())
        return;
    const double first = run.ms.value(c.first).toDouble(), second = run.ms.value(c.second).toDouble();
    c.firstMs.push_back(first);
    c.secondMs.push_back(second);
    c.ratio.push_back(second / first);
}

void printCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        if (c.ratio.empty())
            continue;
        const Range ratio = rangeOf(c.ratio);
        std::printf("%-46s first median %6.1f ms, second %6.1f ms; second / first %.2f / %.2f / %.2f\n",
                    qPrintable(c.label), rangeOf(c.firstMs).median, rangeOf(c.secondMs).median, ratio.min, ratio.median,
                    ratio.max);
    }
}

QString screenFile(const QTemporaryDir &dir, int width, int height)
{
    const QString path = dir.path() + QStringLiteral("/screen%1.json").arg(width);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96,)"
                               R"("logicalBaseDpi":96,"dpr":1}]})")
                    .arg(width)
                    .arg(height)
                    .toLatin1());
    return path;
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
        // The lecture's picture frame of 640 x 480 at the scale, in the middle of the screen.
        const int across = QGuiApplication::primaryScreen()->size().width();
        lecture::FR_Photo().PicE(0).Move((across - 1920) / 2 * plat::Screen::TwipsPerPixelX(), 0,
                                         1920 * plat::Screen::TwipsPerPixelX(), 1440 * plat::Screen::TwipsPerPixelY());
        plat::host().showHost();
        return child(QString::fromUtf8(argv[2]).split(u' ', Qt::SkipEmptyParts));
    }
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString asked = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("all");
    const QString group = asked.section(u':', 0, 0), only = asked.section(u':', 1);
    g_verbose = argc > 3 && std::strcmp(argv[3], "verbose") == 0;
    const bool all = group == QLatin1String("all");
    QTemporaryDir dir;
    const QString screen = screenFile(dir, 1920, 1440), wide = screenFile(dir, 2560, 1440);
    std::vector<Case> pairs, every = everyOrderCases(only);
    std::vector<double> peaks;
    const QString loadBefore = load();
    for (int turn = 0; turn < turns; ++turn) {
        if (all || group == QLatin1String("pairs")) {
            const std::vector<Case> now = pairCases(turn); // the other window changes with the turn
            pairs.resize(now.size(), {});
            for (size_t i = 0; i < now.size(); ++i) {
                pairs[i].label = now[i].label;
                pairs[i].sequence = now[i].sequence;
                pairs[i].second = now[i].second;
                pairs[i].first = now[i].first;
                measure(pairs[i], screen);
            }
        }
        if (all || group == QLatin1String("every"))
            for (Case &c : every)
                measure(c, screen);
        if (all || group == QLatin1String("memory")) {
            const Run run = runChild(QStringLiteral("lecture glossary persons chronology"), wide);
            if (!run.ms.isEmpty())
                peaks.push_back(run.peakKib / 1024);
        }
    }
    std::printf("reference windows at 1920 x 1440 (scale 3), %d turns; load %s before, %s after\n", turns,
                qPrintable(loadBefore), qPrintable(load()));
    if (group != QLatin1String("memory"))
        std::printf("second opening / first: min / median / max (goal: at most 1.0 each)\n");
    printCases(pairs);
    if (!every.empty() && !every.front().ratio.empty())
        std::printf("during a lecture, opened again with two others in between:\n");
    printCases(every);
    if (!peaks.empty()) {
        const Range peak = rangeOf(peaks);
        std::printf("peak memory (VmHWM) with a lecture, the glossary, the persons and the chronology opened at 2560 x "
                    "1440: %.0f / %.0f / %.0f MiB (min / median / max; goal: at most 100)\n",
                    peak.min, peak.median, peak.max);
    }
    return 0;
}
