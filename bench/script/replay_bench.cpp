// Rebuilding a level's screen: the replay of a 2,000-line lecture up to its last line, with
// a stage that records every call, against a straight run of the same lecture. The goal
// for the replay is under 10 ms. And the cost of one script line in the line loop, over a
// 100,000-line script of style lines (goal: at most 1 us a line).
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/line_source.h"
#include "script/player_style.h"
#include "script/replay.h"
#include "script/writable_state.h"

#include "platform/files/handles.h"
#include "platform/media/fakemedia.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "stage/lecture_stage.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace script;

namespace {

// Times generated scripts in three ways, each on its own Fixture, which writes both scripts to a
// temporary folder and installs a recording stage, scripted answers and a virtual clock as
// process-wide services. The replay benchmark fills in a call level by hand and then calls
// ReplayScreenState on every pass, while the other two reset the engine and go through CallScript
// each time. Building the fixture stays outside the timed loops, but the engine resets and the
// clearing of recorded calls inside them are timed.
constexpr int kLines = 2000;
constexpr int kLineCostLines = 100000;

// Only these three overrides add to calls, so the stage_calls counters cover pictures, legends and
// text panels and nothing else. The list grows until a benchmark clears it.
class RecordingStage : public stage::LectureStage {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &, const QString &) override
    {
        // Each arg call fills the lowest-numbered markers left: slot takes %1, the four strings
        // take %2 to %5 in one pass, then effect and speed take %6 and %7. The two unnamed strings
        // are not recorded.
        calls << QStringLiteral("ShowPicture(%1,%2,%3,%4,%5,%6,%7)")
                     .arg(slot)
                     .arg(file, caption, x, y)
                     .arg(effect)
                     .arg(speed);
    }
    void ShowLegend(const QString &text, int16_t x, int16_t y) override
    {
        calls << QStringLiteral("ShowLegend(%1,%2,%3)").arg(text).arg(x).arg(y);
    }
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override
    {
        calls << QStringLiteral("ShowTextPanel(%1,%2,%3,%4,%5)").arg(text).arg(x).arg(y).arg(w).arg(h);
    }
    QStringList calls;
};

// A lecture as the course writes them: a background now and then, pictures, captions,
// style lines, timing marks and comments.
QByteArray lectureScript()
{
    QString text;
    for (int i = 0; i < kLines; ++i) {
        QString line;
        // The mix repeats every 20 lines, so 2,000 lines hold 100 rounds; the default case covers
        // remainders 15 to 19.
        switch (i % 20) {
        case 0:
            line = QStringLiteral("Phon \\P1\\bg%1.pic,,,,5,3").arg(i);
            break;
        case 1:
        case 5:
        case 9:
            line = QStringLiteral("Pic%1 \\P1\\p%2.pic,Подпись %2,100,80,12,4").arg(1 + i % 9).arg(i);
            break;
        case 2:
            line = QStringLiteral("TextFontColor Белый");
            break;
        case 3:
            line = QStringLiteral("Time %1").arg(i / 2);
            break;
        case 4:
            line = QStringLiteral("Legenda Карта %1,10,20").arg(i);
            break;
        case 6:
            line = QStringLiteral("' Комментарий к кадру %1").arg(i);
            break;
        case 7:
            line = QStringLiteral("Wait %1").arg(i / 2 + 1);
            break;
        case 8:
            line = QStringLiteral("PFontSize 14");
            break;
        case 10:
            line = QStringLiteral("Text Текст панели %1,10,10,200,100").arg(i);
            break;
        case 11:
            line = QStringLiteral("Therm Термин %1").arg(i);
            break;
        case 12:
            line = QStringLiteral("Pic2 \\P1\\x%1.pic").arg(i);
            break;
        case 13:
            line = QStringLiteral("Pause 2");
            break;
        case 14:
            line = QStringLiteral("метка%1:").arg(i);
            break;
        default:
            line = QStringLiteral("Pic%1 \\P1\\q%2.pic").arg(1 + i % 9).arg(i);
            break;
        }
        text += line + QStringLiteral("\r\n");
    }
    return plat::toCp1251(text);
}

struct Fixture {
    QTemporaryDir dir;
    RecordingStage stage;
    plat::FakeMedia media; // no player reaches a sound device
    plat::ScriptedAnswers answers;
    plat::VirtualRuntime clock;

    Fixture()
    {
        QFile f(dir.path() + QStringLiteral("/Lecture.SCR"));
        f.open(QIODevice::WriteOnly);
        f.write(lectureScript());
        // Closing flushes the buffered bytes, so the whole script is on disk before a benchmark
        // opens it.
        f.close();
        QFile lines(dir.path() + QStringLiteral("/Lines.SCR"));
        lines.open(QIODevice::WriteOnly);
        for (int i = 0; i < kLineCostLines; ++i)
            lines.write(i % 2 ? "NonStop 0\r\n" : "PFontSize 14\r\n");
        lines.close();
        // The reset comes before the assignments, so it cannot undo them.
        shell::resetShellState();
        shell::writableState().ProgramFolder = dir.path();
        shell::writableState().WorkFolder = dir.path() + QStringLiteral("/work");
        // Both scripts were written above without scrambling, so they must be read as they are.
        shell::writableState().ScrambledFiles = false;
        shell::writableState().SoundVolume = 0; // silent mode: the lecture's waits and pauses return at once
        stage::setServices(&stage);
        plat::setMessageSink(&answers);
        plat::setRuntime(&clock);
    }
    ~Fixture()
    {
        // This body runs before the members are destroyed, so the services are unhooked while
        // stage, answers and clock still exist. Left installed, they would point at dead objects
        // once the benchmark returns.
        stage::setServices(nullptr);
        plat::setMessageSink(nullptr);
        plat::setRuntime(nullptr);
    }
};

void BM_ReplayToLastLine(benchmark::State &state)
{
    Fixture fx;
    resetEngineState();
    EngineState &e = writableEngine();
    e.CallLevel = 0;
    CallLevelEntry &level = e.level();
    level.ScriptHandle =
        shell::OpenTextFile(shell::state().ProgramFolder + QStringLiteral("/Lecture.SCR"), plat::OpenShareDenyNone);
    // lectureScript writes exactly kLines lines, so this marks the script as read to its end
    // without running it.
    level.LinesRead = kLines;
    for (auto _ : state) {
        // Without this the list would grow from pass to pass, and stage_calls would no longer be
        // the count of a single replay.
        fx.stage.calls.clear();
        ReplayScreenState();
        benchmark::DoNotOptimize(fx.stage.calls.size());
    }
    state.counters["stage_calls"] = static_cast<double>(fx.stage.calls.size());
    plat::closeFile(level.ScriptHandle);
}
BENCHMARK(BM_ReplayToLastLine)->Unit(benchmark::kMillisecond);

void BM_StraightRun(benchmark::State &state)
{
    Fixture fx;
    for (auto _ : state) {
        resetEngineState();
        fx.stage.calls.clear();
        CallScript(QStringLiteral("\\Lecture"));
        benchmark::DoNotOptimize(fx.stage.calls.size());
    }
    state.counters["stage_calls"] = static_cast<double>(fx.stage.calls.size());
}
BENCHMARK(BM_StraightRun)->Unit(benchmark::kMillisecond);

void BM_LineCost(benchmark::State &state)
{
    Fixture fx;
    for (auto _ : state) {
        resetEngineState();
        CallScript(QStringLiteral("\\Lines"));
    }
    // The counter holds millions of lines; kIsRate divides it by the measured seconds and kInvert
    // turns that over, which leaves microseconds per line. Ten passes of 50 ms give 1 million
    // lines in 0.5 s, a rate of 2, shown as 0.5.
    state.counters["us_per_line"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLineCostLines / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineCost)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform when it is constructed, so the default has to be set before
    // that. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
