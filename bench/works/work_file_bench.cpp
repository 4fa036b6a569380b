// Reading a work of 2000 rows (every row with a link caption and its link, a two-line text
// and a comment; Windows-1251, CR LF) from the file into the grid, against a plain read of
// the same file's bytes. Prints both and their ratio (goal: at most 10 x the plain read).
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "works/work_grid.h"
#include "bench/best_times.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace works;

namespace {

using bench::best;
using bench::record;

QString g_path;

void writeWork(const QString &path)
{
    WorkGrid grid;
    for (int r = 0; r < WorkGrid::kShownRows; ++r) {
        grid.setCell(r, 0, QStringLiteral("Рисунок %1").arg(r));
        grid.setLink(r, QStringLiteral("Pic1 \\P12\\%1.pic,Рисунок %1,30,50").arg(r));
        grid.setCell(r, 1,
                     QStringLiteral("Город вырос на высоком берегу, там, где малая река впадает в большую.\r\n"
                                    "Торговые пути шли через него на север и на юг (строка %1).")
                         .arg(r));
        grid.setCell(r, 2, QStringLiteral("Задание %1: сравните с картой и подпишите").arg(r));
    }
    // An unwritten work is found by the reads, which skip with an error.
    (void)plat::writeWholeFile(path, WorkFileBytes(grid, false, 0));
}

void BM_PlainRead(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes;
        const auto start = std::chrono::steady_clock::now();
        plat::readRegularFile(g_path, bytes, kMaxWorkFileBytes);
        record("plain read", start);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ReadWork(benchmark::State &state)
{
    for (auto _ : state) {
        WorkGrid grid;
        const auto start = std::chrono::steady_clock::now();
        const bool read = ReadWorkFile(g_path, grid);
        record("work read", start);
        if (!read)
            state.SkipWithError("the work was not read");
    }
}
BENCHMARK(BM_ReadWork)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_path = dir.path() + QStringLiteral("/work.rft");
    writeWork(g_path);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (best().count("plain read") && best().count("work read")) {
        const double plain = best().at("plain read"), work = best().at("work read");
        std::printf("a work of %d rows (%lld KB): read into the grid %.3f ms, plain read %.3f ms: %.1f x (goal: at "
                    "most 10 x)\n",
                    WorkGrid::kShownRows, static_cast<long long>(QFileInfo(g_path).size() / 1024), work * 1000,
                    plain * 1000, work / plain);
    }
    return 0;
}
