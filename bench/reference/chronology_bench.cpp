// The chronology table from a 1 MB text (31,250 lines of 30 characters, a year line every
// 20 lines): building the table and its index from the text, loading it from the index,
// and a year query near the end. The year query works on the table in memory: it is also
// run with the text and the index gone, and must give the same answer.
#include "reference/chronology.h"
#include "reference/writable_state.h"
#include "services/reference_services.h"
#include "shell/state.h"
#include "reference/reference_state.h"
#include "shell/writable_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace reference;

namespace {

constexpr int kLines = 31250; // 32 bytes with CR LF: 1,000,000 bytes

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString textPath() { return folder().path() + QStringLiteral("/course/ini/hronolog.txt"); }
QString indexPath() { return folder().path() + QStringLiteral("/work/ini/hronolog.ndx"); }

void makeText()
{
    QDir().mkpath(folder().path() + QStringLiteral("/course/ini"));
    QDir().mkpath(folder().path() + QStringLiteral("/work"));
    QByteArray content;
    content.reserve(kLines * 32);
    for (int i = 0; i < kLines; ++i) {
        QByteArray line = i % 20 == 0 ? QByteArray::number(1000 + i / 20) + " year line"
                                      : "*" + QByteArray::number(i) + " event of the year";
        line = line.leftJustified(30, '.', true);
        content.append(line).append("\r\n");
    }
    QFile f(textPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    shell::writableState().ProgramFolder = folder().path() + QStringLiteral("/course");
    shell::writableState().WorkFolder = folder().path() + QStringLiteral("/work");
}

QString yearQuery()
{
    QString query = QString::number(1000 + (kLines - 40) / 20);
    int16_t start = 0;
    QString text;
    FindChronology(query, start, 30, text);
    return QString::number(start) + u':' + text;
}

void BM_BuildFromText(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(indexPath());
        FreeChronology();
        LoadChronologyIndex();
        benchmark::DoNotOptimize(referenceState().ChronoCount);
    }
    state.counters["records"] = referenceState().ChronoCount;
}

void BM_LoadFromIndex(benchmark::State &state)
{
    for (auto _ : state) {
        FreeChronology();
        LoadChronologyIndex();
        benchmark::DoNotOptimize(referenceState().ChronoCount);
    }
}

void BM_YearQueryNearTheEnd(benchmark::State &state)
{
    FreeChronology();
    LoadChronologyIndex();
    for (auto _ : state)
        benchmark::DoNotOptimize(yearQuery());
}

BENCHMARK(BM_BuildFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearQueryNearTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    makeText();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The year query reads no file: with both files gone it answers the same.
    FreeChronology();
    LoadChronologyIndex();
    const QString before = yearQuery();
    QFile::remove(textPath());
    QFile::remove(indexPath());
    const QString after = yearQuery();
    const bool same = before == after && before.startsWith(QString::number((kLines - 40) / 20 * 20 + 1) + u':');
    std::printf("year query without the files: %s (start %s)\n", same ? "same answer" : "DIFFERENT",
                qPrintable(before.section(u':', 0, 0)));
    return same ? 0 : 1;
}
