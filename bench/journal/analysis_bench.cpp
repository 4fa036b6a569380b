// The analysis of a full 500000-byte work protocol (read at once, walked once) against a
// plain read of the same file. Prints both times and their ratio (goal: at most 5).
#include "journal/protocol_analysis.h"
#include "platform/text/text.h"
#include "bench/best_times.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using bench::best;
using bench::record;

QString benchFile() { return QDir::tempPath() + QStringLiteral("/kronav_analysis_bench.log"); }

// Finished sessions of a dozen records with the phrases the program writes, up to the
// protocol's limit.
void makeFile()
{
    const QStringList texts = {
        QStringLiteral("Просмотр альбома Город на реке"), QStringLiteral("Просмотр термина Дума"),
        QStringLiteral("Просмотр персоналии Петр I"), QStringLiteral("Просмотр документа Манифест"),
        QStringLiteral("Просмотр дополнительной информации 12"), QStringLiteral("Просмотр хронологии"),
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
            content += plat::toCp1251(QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss ")) + texts[i % texts.size()])
                       + "\r\r\n";
        }
        content += plat::toCp1251(QTime(0, 0).addSecs(second + 30).toString(QStringLiteral("hh:mm:ss ")) + QStringLiteral("Конец работы"))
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

void BM_PlainRead(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QByteArray bytes = readAll();
        benchmark::DoNotOptimize(bytes);
        record("plain read", start);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_AnalyzeLog(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ProtocolAnalysis r = AnalyzeProtocol(readAll());
        benchmark::DoNotOptimize(r);
        record("analysis", start);
    }
}
BENCHMARK(BM_AnalyzeLog)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    makeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (best().count("plain read") && best().count("analysis")) {
        const double read = best().at("plain read"), analysis = best().at("analysis");
        std::printf("plain read of %lld bytes: %.3f ms\n", static_cast<long long>(QFile(benchFile()).size()), read * 1000);
        std::printf("AnalyzeLog (read and analysis): %.3f ms: %.1f x the read (goal: at most 5)\n", analysis * 1000,
                    analysis / read);
    }
    QFile::remove(benchFile());
    return 0;
}
