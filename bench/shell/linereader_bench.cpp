// ReadTextLine over a 50 MB Windows-1251 file, plain and scrambled, against a plain
// buffered line read (QFile::readLine and the same code-page conversion) and against
// `wc -l` over the same file. Prints the line reader's speed as a share of the plain
// read's and its time as a multiple of wc's.
#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace shell;

namespace {

// Generates one text in memory, writes it to the temporary folder plain and scrambled, and times
// reading it line by line. Both benchmarks leave their fastest pass in a shared map under a fixed
// name, and main looks those names up afterwards to print the ratios. The files must therefore
// exist before the benchmarks run and stay until the wc runs are over. A benchmark that was
// filtered out or could not open its file leaves no entry, and its ratio is not printed.
constexpr int64_t kFileBytes = 50LL << 20;

QString benchFile(bool scrambled)
{
    return QDir::tempPath()
           + (scrambled ? QStringLiteral("/kronav_linereader_bench_s.txt")
                        : QStringLiteral("/kronav_linereader_bench_p.txt"));
}

// Lines of 10 to 150 characters, Cyrillic and Latin, CR LF.
void makeFiles()
{
    const QByteArray words = plat::toCp1251(
        QStringLiteral("Кронавия урок параграф Раздел 1900-1916 Pic 1 \\ini\\Ico.Ico Стоп пауза текст вопрос "));
    QByteArray content;
    // The loop can overshoot kFileBytes by at most 151 bytes (a line of 150 characters plus CR LF,
    // begun one byte short), so the spare 256 avoid a reallocation.
    content.reserve(kFileBytes + 256);
    // A fixed seed and wrapping unsigned arithmetic give the same text on every run, which keeps
    // results comparable.
    uint32_t seed = 12345;
    while (content.size() < kFileBytes) {
        seed = seed * 1103515245u + 12345u;
        // The remainder is 0 to 140, so lengths run from 10 to 150. The first seed becomes
        // 3554416254; shifted by 16 bits that is 54236, the remainder is 92 and the first line has
        // 102 characters.
        const int length = 10 + static_cast<int>((seed >> 16) % 141);
        // Shifting the seed by 8 bits leaves at most 24, so the cast to int cannot turn negative
        // and the index stays inside words.
        for (int i = 0; i < length; ++i)
            content.append(words[(static_cast<int>(seed >> 8) + i * 7) % words.size()]);
        content.append("\r\n");
    }
    QFile plain(benchFile(false));
    if (plain.open(QIODevice::WriteOnly | QIODevice::Truncate))
        plain.write(content);
    // The buffer is changed in place, so the plain file has to be written first. Every byte is
    // XORed, line ends included, and the same key applied again restores the text.
    for (char &c : content)
        c = static_cast<char>(c ^ kDefaultScrambleKey);
    QFile scrambled(benchFile(true));
    if (scrambled.open(QIODevice::WriteOnly | QIODevice::Truncate))
        scrambled.write(content);
}

std::map<std::string, double> &secondsPerRead()
{
    static std::map<std::string, double> best;
    return best;
}

void record(benchmark::State &state, const std::string &name, double seconds)
{
    auto &best = secondsPerRead();
    // The count test comes first because best[name] would insert 0 for a new name, and no measured
    // time would ever be below that.
    if (!best.count(name) || seconds < best[name])
        best[name] = seconds;
}

void BM_PlainBufferedRead(benchmark::State &state)
{
    for (auto _ : state) {
        // The clock starts before the file is opened, here and in BM_ReadTextLine, so both times
        // include the opening.
        const auto start = std::chrono::steady_clock::now();
        QFile file(benchFile(false));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no file");
            return;
        }
        // The longest generated line is 152 bytes with its CR LF, so readLine never has to split
        // one.
        char line[8192];
        int64_t lines = 0;
        for (;;) {
            qint64 n = file.readLine(line, sizeof line);
            if (n <= 0)
                break;
            // readLine keeps the line end, which is cut here so that only the text is converted.
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
                --n;
            QString text = plat::fromCp1251(line, n);
            benchmark::DoNotOptimize(text);
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
        record(state, "plain read", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
// With the count fixed at three passes, record picks the best of three.
BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTextLine(benchmark::State &state)
{
    const bool scrambled = state.range(0) != 0;
    // The flag is shared state and must match the file's form before the file is opened and read.
    shell::writableState().ScrambledFiles = scrambled;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int16_t handle = OpenTextFile(benchFile(scrambled), 0);
        if (handle < 0) {
            state.SkipWithError("no file");
            return;
        }
        int32_t offset = 0;
        QString text;
        int64_t lines = 0;
        while (ReadTextLine(handle, offset, text)) {
            benchmark::DoNotOptimize(text);
            ++lines;
        }
        plat::closeFile(handle);
        benchmark::DoNotOptimize(lines);
        record(state, scrambled ? "ReadTextLine scrambled" : "ReadTextLine plain",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
    shell::writableState().ScrambledFiles = false;
}
BENCHMARK(BM_ReadTextLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    makeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto &best = secondsPerRead();
    if (best.count("plain read")) {
        // Speed is the inverse of time, so the plain time goes on top: 100 ms against 160 ms for
        // ReadTextLine prints 0.62 or 0.63, above the goal.
        const double plain = best.at("plain read");
        for (const char *name : {"ReadTextLine plain", "ReadTextLine scrambled"})
            if (best.count(name))
                std::printf("%s: %.2f x the plain read's speed (goal: at least 0.50)\n", name, plain / best.at(name));
    }
    // wc -l over the same bytes: the floor of any line reader (best of three runs).
    for (const bool scrambled : {false, true}) {
        const char *name = scrambled ? "ReadTextLine scrambled" : "ReadTextLine plain";
        // The start value is larger than any real run, so the first run replaces it. Each time
        // includes starting the wc process.
        double wc = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            QProcess wcRun;
            wcRun.setStandardOutputFile(QProcess::nullDevice());
            wcRun.start(QStringLiteral("wc"), {QStringLiteral("-l"), benchFile(scrambled)});
            wcRun.waitForFinished();
            wc = std::min(wc, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (best.count(name))
            std::printf("%s: %.0f ms, wc -l %.0f ms: %.1f x (goal: at most %d)\n", name, best.at(name) * 1000,
                        wc * 1000, best.at(name) / wc, scrambled ? 6 : 5);
    }
    // The wc runs above still read these files, so they are removed last.
    QFile::remove(benchFile(false));
    QFile::remove(benchFile(true));
    return 0;
}
