// Looking up the 15 glossary entries of a term question in a glossary of 2,600 lines,
// against one plain pass of the line reader over the same file (goal: at most 1.5 times
// that pass).
#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"

#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <algorithm>
#include <utility>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace exercises;

namespace {

// Borrowed from main, which points it at a local directory object before the first call of
// glossary(); that object must outlive every pass over the file.
QTemporaryDir *g_dir = nullptr;

QString glossary() { return g_dir->filePath(QStringLiteral("ini/therm.ini")); }

void writeGlossary()
{
    QDir(g_dir->path()).mkpath(QStringLiteral("ini"));
    QFile f(glossary());
    f.open(QIODevice::WriteOnly);
    for (int i = 1; i <= 2600; ++i)
        f.write(plat::toCp1251(
            QStringLiteral("%1,%2,Термин %1,- определение %3\r\n").arg(i).arg(i % 7).arg(QString(200, u'д'))));
    // LoadTermEntries gets names but no path, so the shell state is pointed at the temporary
    // directory before any lookup runs.
    shell::writableState().ProgramFolder = g_dir->path();
    shell::writableState().WorkFolder = g_dir->path();
}

// Names spread over the file, the last near its end.
QStringList names()
{
    QStringList n;
    // The keys run from "170,2" to "2550,2" in steps of 170 lines, so all 15 fall inside the 2,600
    // written.
    for (int k = 1; k <= 15; ++k) {
        const int line = k * 170;
        n << QStringLiteral("%1,%2").arg(line).arg(line % 7);
    }
    return n;
}

int plainPass()
{
    const int16_t h = shell::OpenTextFile(glossary(), 0);
    // Passed to every read and therefore kept outside the loop; 0 starts the pass at the top of
    // the file.
    int32_t offset = 0;
    QString line;
    int lines = 0;
    while (shell::ReadTextLine(h, offset, line))
        ++lines;
    plat::closeFile(h);
    return lines;
}

// Building the 15 names is part of the measured time.
void lookUp() { benchmark::DoNotOptimize(LoadTermEntries(names())); }

void BM_PlainReadPass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainPass());
}
BENCHMARK(BM_PlainReadPass)->Unit(benchmark::kMillisecond);

void BM_DefinitionPass(benchmark::State &state)
{
    for (auto _ : state) {
        // A new reader for each iteration, as the loop below runs it to its end; constructing it
        // is timed too.
        DefinitionFile f(glossary());
        QString line;
        while (f.next(line) != kDefinitionEnd)
            benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_DefinitionPass)->Unit(benchmark::kMillisecond);

void BM_LoadTermEntries(benchmark::State &state)
{
    for (auto _ : state)
        lookUp();
}
BENCHMARK(BM_LoadTermEntries)->Unit(benchmark::kMillisecond);

// The median times of both, measured in turns so that both meet the same machine load.
std::pair<double, double> medianMs(int (*a)(), void (*b)())
{
    std::vector<double> ta, tb;
    // An odd number of turns leaves one middle value: index 20 of 41 sorted times, with 20 on
    // either side.
    for (int i = 0; i < 41; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        ta.push_back(t.nsecsElapsed() / 1e6);
        // Restarted after a's time is stored, so that b is not charged for the push_back.
        t.restart();
        b();
        tb.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    writeGlossary();
    std::printf("lines %d\n", plainPass());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Timed separately from the registered benchmarks, so the ratio is printed even when a
    // command-line filter leaves those out.
    const auto [plain, entries] = medianMs(plainPass, lookUp);
    std::printf("15 entries of 2600 lines: %.2f ms; one plain read pass %.2f ms; ratio %.2f (goal: at most 1.5)\n",
                entries, plain, entries / plain);
    return 0;
}
