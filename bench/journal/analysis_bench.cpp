// The analysis of a full 500000-byte work protocol (read at once, walked once) against a
// plain read of the same file, and the analysis of the bytes in memory against a plain
// memchr pass over them that finds every line feed (the least a line scan does), all in turns.
// Prints the times and the turns' own ratios, min / median / max (goals: at most 3 x the
// read, at most 1.3 x the memchr pass), with the machine's load, for the walk this
// processor takes and for the one every processor of the family has.
#include "journal/protocol_analysis.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace journal;

namespace {

QString benchFile() { return QDir::tempPath() + QStringLiteral("/kronav_analysis_bench.log"); }

// Finished sessions of a dozen records with the phrases the program writes, up to the
// protocol's limit.
void makeFile()
{
    const QStringList texts = {QStringLiteral("Просмотр альбома Город на реке"),
                               QStringLiteral("Просмотр термина Дума"),
                               QStringLiteral("Просмотр персоналии Петр I"),
                               QStringLiteral("Просмотр документа Манифест"),
                               QStringLiteral("Просмотр дополнительной информации 12"),
                               QStringLiteral("Просмотр хронологии"),
                               QStringLiteral("Неверный ответ при внутрилекционном тестировании, параграф 3"),
                               QStringLiteral("Выставлена оценка 5 за параграф 3"),
                               QStringLiteral("Оценка не выставлена, лекция прослушана не полностью")};
    QByteArray content;
    int day = 1, second = 36000;
    while (content.size() < 500000 - 400) {
        content += plat::toCp1251(QStringLiteral("%1 %2.12.2026 Вход в раздел 3\r\r\n")
                                      .arg(QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss")))
                                      .arg(day % 28 + 1, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < 12; ++i) {
            second += 45;
            content += plat::toCp1251(QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss "))
                                      + texts[i % texts.size()])
                       + "\r\r\n";
        }
        content += plat::toCp1251(QTime(0, 0).addSecs(second + 30).toString(QStringLiteral("hh:mm:ss "))
                                  + QStringLiteral("Конец работы"))
                   + "\r\r\n\r\n";
        ++day;
        second = 36000 + (day % 7) * 600;
    }
    QFile file(benchFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray readAll()
{
    QFile file(benchFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each turn reads the file plainly, then reads and analyses it, then passes memchr over the
// bytes read and analyses them in memory, so that all four meet the same machine load. By
// walk.
struct Turns {
    std::vector<double> read, analysis, memchrPass, walk;
};
Turns g_turns[2];
long long g_records = 0;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The line feeds of the bytes, found by memchr one after another: one a record.
__attribute__((noinline)) long long memchrPass(QByteArrayView bytes)
{
    long long lines = 0;
    const char *p = bytes.data(), *end = p + bytes.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++lines;
        ++p;
    }
    return lines;
}

void BM_PlainReadAndAnalysisInTurns(benchmark::State &state)
{
    const auto how = static_cast<ProtocolWalk>(state.range(0));
    Turns &turns = g_turns[state.range(0)];
    const QByteArray inMemory = readAll();
    g_records = inMemory.count("\r\r\n");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            // Gone before the analysis reads: one buffer at a time, as in a lone call.
            QByteArray bytes = readAll();
            benchmark::DoNotOptimize(bytes);
        }
        turns.read.push_back(secondsSince(start));
        start = std::chrono::steady_clock::now();
        {
            ProtocolAnalysis r = AnalyzeProtocol(readAll(), how);
            benchmark::DoNotOptimize(r);
        }
        turns.analysis.push_back(secondsSince(start));
        state.SetIterationTime(turns.analysis.back());
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(memchrPass(inMemory));
        turns.memchrPass.push_back(secondsSince(start));
        start = std::chrono::steady_clock::now();
        {
            ProtocolAnalysis r = AnalyzeProtocol(inMemory, how);
            benchmark::DoNotOptimize(r);
        }
        turns.walk.push_back(secondsSince(start));
    }
}
BENCHMARK(BM_PlainReadAndAnalysisInTurns)
    ->Arg(static_cast<int>(ProtocolWalk::Widest))
    ->Arg(static_cast<int>(ProtocolWalk::Baseline))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min / median / max" of the turns' own ratios: each pair met the same load.
void printRatios(const char *what, const std::vector<double> &num, const std::vector<double> &den, double goal)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < num.size(); ++i)
        ratios.push_back(num[i] / den[i]);
    std::printf("  %s, the turns' own ratios min / median / max: %.2f / %.2f / %.2f x (goal: at most %g)\n", what,
                *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), goal);
}

} // namespace

QByteArray load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

int main(int argc, char **argv)
{
    const QByteArray loadBefore = load();
    makeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("load %s before, %s after\n", loadBefore.constData(), load().constData());
    for (const int walk : {0, 1}) {
        const Turns &t = g_turns[walk];
        if (t.read.empty())
            continue;
        const auto ms = [](const std::vector<double> &v) { return median(v) * 1000; };
        const auto ns = [](const std::vector<double> &v) { return median(v) * 1e9 / double(g_records); };
        std::printf("%s walk, %zu turns, %lld records of %lld bytes:\n",
                    walk == static_cast<int>(ProtocolWalk::Widest) ? "this processor's widest"
                                                                   : "the family's baseline",
                    t.read.size(), g_records, static_cast<long long>(QFile(benchFile()).size()));
        std::printf("  medians: plain read %.3f ms, read and analysis %.3f ms, memchr pass %.3f ms (%.1f ns a "
                    "record), analysis in memory %.3f ms (%.1f ns a record)\n",
                    ms(t.read), ms(t.analysis), ms(t.memchrPass), ns(t.memchrPass), ms(t.walk), ns(t.walk));
        printRatios("read and analysis against the plain read", t.analysis, t.read, 3);
        printRatios("analysis in memory against the memchr pass", t.walk, t.memchrPass, 1.3);
    }
    QFile::remove(benchFile());
    return 0;
}
