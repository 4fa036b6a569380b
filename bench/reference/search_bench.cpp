// The full-text search over a generated 30 MB course (nine lecture texts, the documents of
// their paragraphs, persons, chronology and glossary, Windows-1251 with CR LF, 102 files), a
// two-word query in the window's default phrase mode and in all-words mode, against
// `rg -i -c` for the same words over the same files. Two figures: the search as a pupil
// meets it, the first one in a new process (a child of this bench times its first search
// from the call to the last hit stored), run in turns with rg, min / median of five each
// (goal: at most 1.0 x rg); and the same search again in a warm process. Without rg the
// bench says so and prints its own figures alone. "--smoke" runs once over a course of
// about 1 MB and checks only that hits are found.
#include "platform/text/text.h"
#include "reference/full_text_search.h"
#include "shell/state.h"
#include "bench/best_times.h"
#include "bench/reference/search_course.h"
#include "shell/writable_state.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace reference;

namespace {

using bench::best;
using namespace searchbench;

void BM_SearchCourse(benchmark::State &state)
{
    const auto mode = static_cast<SearchMode>(state.range(0));
    const std::string name = mode == SearchMode::Phrase ? "phrase" : "all words";
    SearchQuery query;
    SetSearchQuery(query, QString::fromUtf8(kQuery), mode);
    SearchHits warm;
    SearchCourse(query, warm); // the files into the page cache
    for (auto _ : state) {
        SearchHits hits;
        const auto start = std::chrono::steady_clock::now();
        SearchCourse(query, hits);
        bench::record(name, start);
        state.counters["hits"] = hits.HitCount;
    }
}
BENCHMARK(BM_SearchCourse)
    ->Arg(static_cast<int>(SearchMode::Phrase))
    ->Arg(static_cast<int>(SearchMode::AllWords))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void pointAt(const QString &root, const QString &work)
{
    shell::writableState().ProgramFolder = root;
    shell::writableState().WorkFolder = work;
    QDir().mkpath(work);
}

// The child's part: the first search of this process over the course, in ms on stdout.
int firstSearch(const QString &root, const QString &work, SearchMode mode)
{
    pointAt(root, work);
    const auto start = std::chrono::steady_clock::now();
    SearchQuery query;
    SetSearchQuery(query, QString::fromUtf8(kQuery), mode);
    SearchHits hits;
    SearchCourse(query, hits);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %d\n", ms, hits.HitCount);
    return hits.HitCount > 0 ? 0 : 1;
}

// One first search in a child process, in seconds (negative when the child failed).
double childFirstSearch(const QString &root, const QString &work, SearchMode mode)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-search"), root, work, QString::number(static_cast<int>(mode))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    return QString::fromLatin1(p.readAllStandardOutput()).section(u' ', 0, 0).toDouble() / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--first-search") == 0)
        return firstSearch(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           static_cast<SearchMode>(std::atoi(argv[4])));
    bool smoke = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/course");
    const QString work = dir.path() + QStringLiteral("/work");
    const int64_t bytes = makeCourse(root, smoke ? 1.0 / 30 : 1.0);
    pointAt(root, work);

    if (smoke) {
        SearchQuery query;
        SetSearchQuery(query, QString::fromUtf8(kQuery), SearchMode::Phrase);
        SearchHits hits;
        SearchCourse(query, hits);
        std::printf("smoke: %.1f MB, %d hits\n", bytes / 1e6, hits.HitCount);
        return hits.HitCount > 0 ? 0 : 1;
    }

    std::printf("course: %.1f MB in %s\n", bytes / 1e6, qPrintable(root));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // In turns, so that a busy moment of the machine falls on both sides alike.
    const bool haveRg = ripgrepSeconds(root, queryWords()) >= 0; // also the files into the page cache
    std::vector<double> rg;
    std::map<std::string, std::vector<double>> first;
    const std::pair<std::string, SearchMode> modes[] = {{"phrase", SearchMode::Phrase},
                                                        {"all words", SearchMode::AllWords}};
    for (int round = 0; round < 5; ++round) {
        if (haveRg)
            rg.push_back(ripgrepSeconds(root, queryWords()));
        for (const auto &[name, mode] : modes)
            first[name].push_back(childFirstSearch(root, work, mode));
    }
    if (!haveRg)
        std::printf("rg is not installed: no comparison (scripts/install-deps.sh installs it)\n");
    const Spread r = haveRg ? spread(rg) : Spread{};
    if (haveRg)
        std::printf("rg -i -c --encoding windows-1251, a run of the process: min %.1f ms, median %.1f ms\n",
                    r.min * 1000, r.median * 1000);
    for (const auto &[name, mode] : modes) {
        const Spread f = spread(first[name]);
        if (f.min < 0) {
            std::printf("%s, first search in a new process: the child failed\n", name.c_str());
            continue;
        }
        std::printf("%s, first search in a new process: min %.1f ms, median %.1f ms", name.c_str(), f.min * 1000,
                    f.median * 1000);
        if (haveRg)
            std::printf(": %.2f x rg's min, %.2f x its median (goal: at most 1.0 x)", f.min / r.min,
                        f.median / r.median);
        std::printf("\n");
    }
    for (const auto &[name, seconds] : best()) {
        std::printf("%s, warm process: %.1f ms", name.c_str(), seconds * 1000);
        if (haveRg)
            std::printf(": %.2f x rg's min", seconds / r.min);
        std::printf("\n");
    }
    return 0;
}
