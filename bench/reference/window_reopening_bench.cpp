// A reference window opened a second time against its first opening: the glossary, the
// persons and the chronology of the demo course on a 1920 x 1440 screen, each opened,
// closed and opened again in a new process (a child of this bench), timed from the call
// to the window waiting for the pupil. The children run in turns, window after window;
// the bench prints the medians and the ratio second / first (goal: at most 1.0).
//   window_reopening_bench [turns]     (default 7)
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "reference/fr_hron.h"
#include "reference/fr_pers.h"
#include "reference/fr_therm.h"
#include "reference/show_therm.h"
#include "script/engine_state.h"
#include "services/reference_services.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "reference/reference_state.h"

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
    script::engine().MenuButtonTag[kind.tag] = QString::fromUtf8(kind.target);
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

int child(const Kind &kind)
{
    const double first = openOnce(kind);
    const double second = openOnce(kind);
    std::printf("%.3f %.3f\n", first, second);
    return first > 0 && second > 0 ? 0 : 1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
        shell::state().ProgramFolder = QStringLiteral(KRONAV_SOURCE_DIR "/demo/course");
        shell::state().WorkFolder = dir.path() + QStringLiteral("/work");
        QDir().mkpath(shell::state().WorkFolder);
        shell::state().ScaleFactor = 3;
        lecture::FR_Photo().PicE[0]->Move(0, 0, 1920 * plat::Screen::TwipsPerPixelX(),
                                          1440 * plat::Screen::TwipsPerPixelY());
        plat::host().showHost();
        for (const Kind &k : kinds())
            if (std::strcmp(k.name, argv[2]) == 0)
                return child(k);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString screen = dir.path() + QStringLiteral("/screen.json");
    QFile f(screen);
    f.open(QIODevice::WriteOnly);
    f.write(
        R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1440,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    std::vector<std::vector<double>> first(kinds().size()), second(kinds().size()), ratio(kinds().size());
    for (int turn = 0; turn < turns; ++turn) {
        for (size_t k = 0; k < kinds().size(); ++k) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::fromUtf8(kinds()[k].name), screen});
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                std::printf("%s: the child failed: %s\n", kinds()[k].name,
                            p.readAllStandardError().right(400).constData());
                continue;
            }
            const QStringList ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
            first[k].push_back(ms.value(0).toDouble());
            second[k].push_back(ms.value(1).toDouble());
            ratio[k].push_back(ms.value(1).toDouble() / ms.value(0).toDouble());
        }
    }
    for (size_t k = 0; k < kinds().size(); ++k) {
        if (first[k].empty())
            continue;
        std::printf("%s at 1920 x 1440: first opening median %.1f ms, second %.1f ms; second / first median %.2f "
                    "(range %.2f-%.2f; goal: at most 1.0)\n",
                    kinds()[k].name, median(first[k]), median(second[k]), median(ratio[k]),
                    *std::min_element(ratio[k].begin(), ratio[k].end()),
                    *std::max_element(ratio[k].begin(), ratio[k].end()));
    }
    return 0;
}
