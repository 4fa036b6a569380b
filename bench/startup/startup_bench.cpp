// Time from the start of kronav32 to the hand-over to the main script, on the demo course,
// offscreen, as the program itself reports it (KRONAV_TRACE_STARTUP). The command line is
// empty (the demo course is the current folder), so the start-up's one-second wait for a
// start program does not apply. Goal: under 150 ms. The second case starts with a settings
// file of 10 MiB (one key with a long value): the start-up reads it once, however many
// keys it asks for and writes nothing back that did not change. Goal: at most twice the
// time of the small file.
//
// The first frame on a 2560 x 1440 screen against a bare Qt program that shows one black
// full-screen window (bare_window.cpp), the two started in turns: the CPU time of each
// process until its first frame is drawn (libraries loaded, the first frame painted), as
// each reports it, and the time on the clock from the start as this bench sees it. Goal:
// kronav32 at most 1.2 x the bare window in 9 of 10 pairs. The page faults of each are
// printed too: most of either's time goes to new pages here, and their count does not vary
// with the load. kronav32's first frame is its black host, drawn before the start-up form's
// font loads the font database; the same window drawing one line of text, started in the
// same turns, shows what that first load (fontconfig reading its configuration) costs.
// With KRONAV_BENCH_OTHER_KRONAV32 naming another build's kronav32 (a copy with its
// libraries beside it), that one starts in the same turns too, and its pairs are printed
// beside this build's: a change measured against the program before it, under one load.
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// A temporary tree in which kronav32 starts on the demo course as an installed program
// starts every day (after one untimed start that does what a first start does).
struct DemoStart {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit DemoStart(qint64 settingsPadding, QSize screen = {})
    {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (screen.isValid()) {
            QFile json(dir.path() + "/screen.json");
            if (json.open(QIODevice::WriteOnly))
                json.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                          "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                               .arg(screen.width())
                               .arg(screen.height())
                               .toUtf8());
            env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + json.fileName());
        }
        env.insert("KRONAV_TRACE_STARTUP", "1");
        env.insert("KRONAV_WINDOWS_DIR", dir.path() + "/windows");
        env.insert("KRONAV_TEMP_DIR", dir.path() + "/temp");
        env.insert("KRONAV_TEST_MESSAGES", dir.path() + "/messages.txt");
        // The work folder goes to the temporary tree, not into the demo course.
        QDir().mkpath(dir.path() + "/windows");
        QFile ini(dir.path() + "/windows/KRONAV20.INI");
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write(("[VemraSoft]\r\nVDIR=" + dir.path() + "/work\r\n").toUtf8());
            if (settingsPadding > 0)
                ini.write("Notes=" + QByteArray(settingsPadding, 'x') + "\r\n");
        }
        ini.close();
        // Installed (a first run shows the installer and waits for it); menus and shortcuts in
        // the temporary tree.
        for (const char *xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "KRONAV_DESKTOP_DIR"})
            env.insert(xdg, dir.path() + "/xdg/" + xdg);
        shell::writableState().WorkFolder = dir.path() + "/work";
        QDir().mkpath(shell::state().WorkFolder + "/USERS");
        // Without it the program takes this for a first run and waits for the installer.
        if (!shell::WriteCommonValue("FIRSTLOAD", "1"))
            qFatal("the settings of the temporary tree cannot be written");
        start(KRONAV_BINARY_DIR "/bin/kronav32", "startup-ms (\\d+)");
    }

    // The page faults of the last program started, until it was stopped: a count the
    // machine's load does not change, where a page costs much on a virtual machine.
    long faults = 0;

    // Starts the program and stops it once it printed the report; the number the report
    // carries and the time on the clock until then (both in seconds; 0 without a report).
    std::pair<double, double> start(const QString &program, const QString &pattern, const QStringList &args = {})
    {
        rusage before{};
        getrusage(RUSAGE_CHILDREN, &before);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(KRONAV_SOURCE_DIR "/demo/course");
        p.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        p.start(program, args);
        // The demo's main menu then waits for a pupil: stop the program once it reported.
        const QRegularExpression report(pattern);
        QString err;
        QRegularExpressionMatch m;
        while (!(m = report.match(err)).hasMatch() && p.waitForReadyRead(60000))
            err += QString::fromUtf8(p.readAllStandardError());
        const double wall = clock.nsecsElapsed() / 1e9;
        p.kill();
        p.waitForFinished(10000);
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        faults = after.ru_minflt - before.ru_minflt;
        return m.hasMatch() ? std::pair{m.captured(1).toDouble() / 1000.0, wall} : std::pair{0.0, 0.0};
    }
};

void BM_StartupToMainScript(benchmark::State &state)
{
    DemoStart demo(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(demo.start(KRONAV_BINARY_DIR "/bin/kronav32", "startup-ms (\\d+)").first);
}
BENCHMARK(BM_StartupToMainScript)
    ->ArgName("settings_padding")
    ->Arg(0)
    ->Arg(10 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Each program's reports: CPU seconds and seconds on the clock until the first frame, and
// its page faults.
struct FirstFrames {
    std::vector<double> cpu, wall, faults;
};
std::map<std::string, FirstFrames> &firstFrames()
{
    static std::map<std::string, FirstFrames> runs;
    return runs;
}

void BM_FirstFrameAgainstABareWindow(benchmark::State &state)
{
    DemoStart demo(0, QSize(2560, 1440));
    const QString frame = "first-frame-cpu-ms ([0-9.]+)";
    const QString bare = KRONAV_BINARY_DIR "/bench/startup/bare_window";
    std::vector<std::tuple<const char *, QString, QStringList>> programs = {
        {"kronav32", KRONAV_BINARY_DIR "/bin/kronav32", {}},
        {"bare window", bare, {}},
        {"text window", bare, {"text"}}};
    if (qEnvironmentVariableIsSet("KRONAV_BENCH_OTHER_KRONAV32"))
        programs.emplace_back("other kronav32", qEnvironmentVariable("KRONAV_BENCH_OTHER_KRONAV32"), QStringList());
    for (auto _ : state) {
        // In turns, so that a change in the machine's load falls on all.
        for (const auto &[name, program, args] : programs) {
            const auto [cpu, wall] = demo.start(program, frame, args);
            firstFrames()[name].cpu.push_back(cpu);
            firstFrames()[name].wall.push_back(wall);
            firstFrames()[name].faults.push_back(double(demo.faults));
            if (std::string(name) == "kronav32")
                state.SetIterationTime(cpu);
        }
    }
}
BENCHMARK(BM_FirstFrameAgainstABareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each start of kronav32 against the anchor's started right after it: the two met the same
// load.
void printPairs(const FirstFrames &k, const FirstFrames &anchor, const char *name, const char *goal,
                const char *program = "kronav32")
{
    std::vector<double> pairs;
    std::printf("  pairs, CPU ms %s / %s:", program, name);
    for (size_t i = 0; i < k.cpu.size() && i < anchor.cpu.size(); ++i) {
        pairs.push_back(k.cpu[i] / anchor.cpu[i]);
        std::printf(" %.0f/%.0f=%.2f", k.cpu[i] * 1e3, anchor.cpu[i] * 1e3, pairs.back());
    }
    std::printf("\n  the pairs' ratios min / median / max: %.2f / %.2f / %.2f x; within 1.2 x: %lld of %zu %s\n",
                *std::min_element(pairs.begin(), pairs.end()), median(pairs),
                *std::max_element(pairs.begin(), pairs.end()),
                static_cast<long long>(std::count_if(pairs.begin(), pairs.end(), [](double r) { return r <= 1.2; })),
                pairs.size(), goal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto &runs = firstFrames();
    if (runs.count("kronav32") && runs.count("bare window")) {
        const FirstFrames &k = runs.at("kronav32"), &b = runs.at("bare window");
        const auto least = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
        std::printf("first frame at 2560 x 1440, CPU ms min / median: kronav32 %.0f / %.0f, a bare Qt full-screen "
                    "window %.0f / %.0f: %.2f / %.2f x\n",
                    least(k.cpu) * 1e3, median(k.cpu) * 1e3, least(b.cpu) * 1e3, median(b.cpu) * 1e3,
                    least(k.cpu) / least(b.cpu), median(k.cpu) / median(b.cpu));
        std::printf("  on the clock from the start, ms min / median: kronav32 %.0f / %.0f, the bare window "
                    "%.0f / %.0f: %.2f / %.2f x\n",
                    least(k.wall) * 1e3, median(k.wall) * 1e3, least(b.wall) * 1e3, median(b.wall) * 1e3,
                    least(k.wall) / least(b.wall), median(k.wall) / median(b.wall));
        std::printf("  page faults until then, median: kronav32 %.0f, the bare window %.0f: %.2f x\n", median(k.faults),
                    median(b.faults), median(k.faults) / median(b.faults));
        printPairs(k, b, "bare window", "(goal: 9 of 10)");
        if (runs.count("text window"))
            printPairs(k, runs.at("text window"), "window with a line of text",
                       "(the font database's first load on the text window only)");
        if (runs.count("other kronav32")) {
            const FirstFrames &o = runs.at("other kronav32");
            std::printf("  the other kronav32 (%s), CPU ms median %.0f, page faults median %.0f\n",
                        qPrintable(qEnvironmentVariable("KRONAV_BENCH_OTHER_KRONAV32")), median(o.cpu) * 1e3,
                        median(o.faults));
            printPairs(o, b, "bare window", "(the other kronav32)", "the other kronav32");
            printPairs(k, o, "the other kronav32", "(this build against the other)");
        }
    }
    return 0;
}
