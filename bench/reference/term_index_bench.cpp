// Building the glossary's index from 2,600 term lines: taking the lines, sorting the
// 1700-character records and encoding the index file (goal: at most 50 ms), timed in
// milliseconds.
#include "reference/term_index.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace reference;

namespace {

// Terms in scrambled order, Cyrillic and Latin, definitions of a few hundred characters.
QStringList termLines()
{
    const QString alphabet = QStringLiteral("АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЭЮЯабвгдеёжзиклмнопрстуabcxyz");
    QStringList lines;
    uint32_t seed = 2600;
    for (int i = 0; i < kMaxTerms; ++i) {
        QString term;
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            term += alphabet.at(static_cast<int>((seed >> 16) % alphabet.size()));
        }
        lines << QStringLiteral("%1,k,%2 %3,-.").arg(i % 100).arg(term).arg(i) + QString(300 + i % 200, u'ж');
    }
    return lines;
}

void BM_BuildTermIndex(benchmark::State &state)
{
    const QStringList lines = termLines();
    for (auto _ : state) {
        TermRecordBuilder builder(20);
        for (const QString &line : lines)
            builder.take(line);
        builder.sort();
        benchmark::DoNotOptimize(EncodeTermIndex(builder.records(), builder.count()));
    }
}
BENCHMARK(BM_BuildTermIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal: building and sorting the index of 2600 terms in at most 50 ms\n");
    return 0;
}
