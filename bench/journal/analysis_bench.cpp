// The analysis of a full 500000-byte work protocol (read at once, walked once) against a
// plain read of the same file, the two in turns. Prints both times and their ratio (goal:
// at most 5), for the walk this processor takes and for the one every processor of the
// family has.
#include "journal/protocol_analysis.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Each turn reads the file plainly, then reads and analyses it, so that both meet the
// same machine load; the best and the median of the turns are printed. By walk.
std::vector<double> g_read[2], g_analysis[2];

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainReadAndAnalysisInTurns(benchmark::State &state)
{
    const auto how = static_cast<ProtocolWalk>(state.range(0));
    std::vector<double> &reads = g_read[state.range(0)], &analyses = g_analysis[state.range(0)];
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            // Gone before the analysis reads: one buffer at a time, as in a lone call.
            QByteArray bytes = readAll();
            benchmark::DoNotOptimize(bytes);
        }
        reads.push_back(secondsSince(start));
        start = std::chrono::steady_clock::now();
        ProtocolAnalysis r = AnalyzeProtocol(readAll(), how);
        benchmark::DoNotOptimize(r);
        analyses.push_back(secondsSince(start));
        state.SetIterationTime(analyses.back());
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

} // namespace

int main(int argc, char **argv)
{
    makeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int walk : {0, 1}) {
        const std::vector<double> &reads = g_read[walk], &analyses = g_analysis[walk];
        if (reads.empty())
            continue;
        const double read = median(reads), analysis = median(analyses);
        const double bestRead = *std::min_element(reads.begin(), reads.end());
        const double bestAnalysis = *std::min_element(analyses.begin(), analyses.end());
        std::printf("%s walk:\n", walk == static_cast<int>(ProtocolWalk::Widest) ? "this processor's widest"
                                                                                 : "the family's baseline");
        std::printf("plain read of %lld bytes, best / median of %zu turns: %.3f / %.3f ms\n",
                    static_cast<long long>(QFile(benchFile()).size()), reads.size(), bestRead * 1000, read * 1000);
        std::printf("AnalyzeLog (read and analysis), best / median: %.3f / %.3f ms: %.1f / %.1f x the read "
                    "(goal: at most 5)\n",
                    bestAnalysis * 1000, analysis * 1000, bestAnalysis / bestRead, analysis / read);
        // Each turn's analysis against the read just before it: the two met the same load.
        std::vector<double> ratios;
        for (size_t i = 0; i < reads.size(); ++i)
            ratios.push_back(analyses[i] / reads[i]);
        std::printf("median of the turns' own ratios: %.1f x\n", median(ratios));
    }
    QFile::remove(benchFile());
    return 0;
}
