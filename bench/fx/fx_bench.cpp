// The transition frames of a 1920 x 1440 picture (640 x 480 at scale 3) for every effect,
// averaged over a whole transition of 60 frames, against a plain QPainter drawImage of the
// same picture (goal: at most 4 ms a frame); each effect's first frame apart from the mean
// of its later ones (goal: at most 4 ms and 2 x; the old image is copied into the frame
// buffer when the transition is made, before its clock starts, and timed apart); decoding a 1920 x 1440 ".pic" through
// FxPic against a bare QImage load of the same bytes (goal: at most 1.2 x); the picture reader's true-colour BMP
// against Qt's own load of the same bytes, and its 256-colour PCX against that load (Qt has no PCX reader; both give a
// true-colour picture of the same size).
// "--first-transitions [turns [busy loops]]" times instead the first transition of new
// processes beside busy loops (firstTransitions below).
#include "platform/forms/picture.h"
#include "platform/fx/fxeffects.h"
#include "platform/fx/fxpicture.h"
#include "bench/best_times.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bench::best;

const QSize kFrame(1920, 1440);

QImage picture(QColor a, QColor b)
{
    QImage img(kFrame, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, kFrame.width(), kFrame.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 40; ++i)
        p.fillRect(i * 48, (i * 97) % 1400, 40, 40, QColor((i * 37) % 256, (i * 71) % 256, (i * 13) % 256));
    return img;
}

QString picFile() { return QDir::tempPath() + QStringLiteral("/kronav_fx_bench.pic"); }

template <typename F> void timed(benchmark::State &state, const std::string &name, F &&work)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        bench::record(name, start);
    }
}

void BM_DrawImage(benchmark::State &state)
{
    const QImage to = picture(Qt::darkBlue, Qt::yellow);
    QImage out(kFrame, QImage::Format_ARGB32_Premultiplied);
    timed(state, "drawImage", [&] {
        QPainter p(&out);
        p.drawImage(0, 0, to);
        p.end();
        benchmark::DoNotOptimize(out.constBits());
    });
}
BENCHMARK(BM_DrawImage)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Making and the first frame of the first transition in the process, by effect (the
// frame buffers are new then; later transitions reuse them).
std::map<int, std::pair<double, double>> &coldFirstFrames()
{
    static std::map<int, std::pair<double, double>> ms;
    return ms;
}

void BM_TransitionFrame(benchmark::State &state)
{
    const int id = static_cast<int>(state.range(0));
    const QImage from = picture(Qt::black, Qt::darkGreen), to = picture(Qt::darkBlue, Qt::yellow);
    // A whole transition as the label plays it: the frames of 60 moments along the way,
    // each one drawn on the last (the cost a frame is the average). The first frame is
    // timed apart, and so is making the transition, which copies the old image whole.
    constexpr int kFrames = 60;
    const std::string name = "effect " + std::to_string(id);
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    for (auto _ : state) {
        const auto made = Clock::now();
        const plat::FxTransitionFrames frames(plat::fxEffect(id), from, to, QRect(QPoint(), kFrame));
        const auto at = [&](int i) { return int(int64_t(frames.extent()) * i / (kFrames + 1)); };
        const auto start = Clock::now();
        benchmark::DoNotOptimize(frames.frame(at(1)).constBits());
        const auto first = Clock::now();
        for (int i = 2; i <= kFrames; ++i)
            benchmark::DoNotOptimize(frames.frame(at(i)).constBits());
        const auto end = Clock::now();
        if (!coldFirstFrames().count(id))
            coldFirstFrames()[id] = {seconds(made, start), seconds(start, first)};
        bench::keepBest(name, seconds(start, end) / kFrames);
        bench::keepBest(name + " first", seconds(start, first));
        bench::keepBest(name + " later", seconds(first, end) / (kFrames - 1));
        bench::keepBest(name + " making", seconds(made, start));
    }
}
// Every effect number (1 wipe, 34 horizontal blinds, 33 dissolve ...). A fixed count of
// transitions, so that a slow first one does not end an effect's turn.
BENCHMARK(BM_TransitionFrame)->DenseRange(1, plat::kFxLastEffect)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_QImageLoad(benchmark::State &state)
{
    timed(state, "QImage load", [&] {
        QFile f(picFile());
        f.open(QIODevice::ReadOnly);
        QImage img;
        img.loadFromData(f.readAll());
        benchmark::DoNotOptimize(img.constBits());
    });
}
BENCHMARK(BM_QImageLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_FxPicLoad(benchmark::State &state)
{
    plat::FxPic pic;
    timed(state, "FxPic", [&] {
        pic.setProp(plat::FxPicProp::FileName, picFile());
        benchmark::DoNotOptimize(pic.Picture().constBits());
        pic.setProp(plat::FxPicProp::FileName, QString());
    });
}
BENCHMARK(BM_FxPicLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The bench picture as a true-colour BMP, and in 256 colours as a run-length PCX of one 8-bit plane.
const QImage &indexedPicture()
{
    static const QImage img = picture(Qt::darkBlue, Qt::yellow).convertToFormat(QImage::Format_Indexed8);
    return img;
}

QByteArray bmpBytes()
{
    static const QByteArray bytes = [] {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        picture(Qt::darkBlue, Qt::yellow).convertToFormat(QImage::Format_RGB32).save(&b, "BMP");
        return b.data();
    }();
    return bytes;
}

QByteArray pcxBytes()
{
    static const QByteArray bytes = [] {
        const QImage &img = indexedPicture();
        const int w = img.width(), h = img.height(), perLine = w + (w & 1);
        QByteArray d(128, '\0');
        d[0] = 10, d[1] = 5, d[2] = 1, d[3] = 8;
        auto put16 = [&d](int at, int v) { d[at] = char(v & 0xFF), d[at + 1] = char(v >> 8); };
        put16(8, w - 1);
        put16(10, h - 1);
        d[65] = 1;
        put16(66, perLine);
        for (int y = 0; y < h; ++y) {
            const uchar *line = img.constScanLine(y);
            for (int x = 0; x < perLine;) {
                const uchar v = x < w ? line[x] : 0;
                int run = 1;
                while (run < 63 && x + run < perLine && (x + run < w ? line[x + run] : 0) == v)
                    ++run;
                if (run > 1 || (v & 0xC0) == 0xC0)
                    d.append(char(0xC0 | run));
                d.append(char(v));
                x += run;
            }
        }
        d.append(char(12));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < img.colorCount() ? img.color(i) : 0;
            d.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        }
        return d;
    }();
    return bytes;
}

void BM_QtBmp(benchmark::State &state)
{
    const QByteArray bytes = bmpBytes();
    timed(state, "Qt BMP", [&] { benchmark::DoNotOptimize(QImage::fromData(bytes).constBits()); });
}
BENCHMARK(BM_QtBmp)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_OurBmp(benchmark::State &state)
{
    const QByteArray bytes = bmpBytes();
    timed(state, "our BMP", [&] { benchmark::DoNotOptimize(plat::decodePicture(bytes).image.constBits()); });
}
BENCHMARK(BM_OurBmp)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_OurPcx(benchmark::State &state)
{
    const QByteArray bytes = pcxBytes();
    timed(state, "our PCX", [&] { benchmark::DoNotOptimize(plat::decodePicture(bytes).image.constBits()); });
}
BENCHMARK(BM_OurPcx)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The time the host took this virtual machine's processors away, all of them together, in
// ms (the "steal" of /proc/stat): a thread that neither waited nor was taken off its
// processor, yet took far longer than its processor time, lost it there.
double stolenMs()
{
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    return fields.value(8).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The processor time of the calling thread: beside the real time, it tells work from a wait.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The first transition of a process, the frame buffers all new: its preparation (making it
// and drawing its first frame, before its clock starts) and that of a second one of the same
// effect after it, in ms on standard output. As in the program, the memory of the frames
// starts filling when the process knows its frame size (kronav32 at start-up, long before
// its first transition; here only the two pictures are made meanwhile), the buffers are
// asked for when its picture starts loading, and the picture (a 1920 x 1440 ".pic") loads
// before it starts.
int firstTransitionChild(int id)
{
    plat::fxPrepareFrameMemory(kFrame);
    const QImage from = picture(Qt::black, Qt::darkGreen), to = picture(Qt::darkBlue, Qt::yellow);
    plat::fxPrepareTransition(id, kFrame);
    plat::FxPic page;
    page.setProp(plat::FxPicProp::FileName, picFile());
    benchmark::DoNotOptimize(page.Picture().constBits());
    double ms[2], cpuMs = 0;
    rusage before{}, after{};
    double stolen = 0;
    for (double &m : ms) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        if (&m == ms) {
            getrusage(RUSAGE_THREAD, &before);
            stolen = stolenMs();
        }
        const plat::FxTransitionFrames frames(plat::fxEffect(id), from, to, QRect(QPoint(), kFrame));
        benchmark::DoNotOptimize(frames.frame(frames.extent() / 61).constBits());
        m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (&m == ms) {
            cpuMs = threadCpuMs() - cpuStart;
            getrusage(RUSAGE_THREAD, &after);
            stolen = stolenMs() - stolen;
        }
    }
    // The switches tell a wait (the thread gave the processor up: a lock, a page another
    // thread clears) from a busy machine (the thread was taken off it).
    std::printf("%.3f %.3f %.3f %ld %ld %.0f\n", ms[0], ms[1], cpuMs, after.ru_nvcsw - before.ru_nvcsw,
                after.ru_nivcsw - before.ru_nivcsw, stolen);
    return 0;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// A wipe and a push, each the first transition of a new process, in turns: the median and
// the worst of their preparations against the second transition's in the same process, and
// the worst of all the processes (goal: the first at most 20 ms in every one of 60), beside
// `busy` threads that spin all the while (a machine busy that many times over its cores'
// count: its helper threads may then wait long for a processor).
int firstTransitions(int turns, int busy)
{
    std::atomic<bool> spinning{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < busy; ++i)
        loops.emplace_back([&spinning] {
            volatile unsigned long n = 0;
            while (spinning.load(std::memory_order_relaxed))
                n = n + 1;
        });
    const double loadBefore = loadAverage();
    double worst = 0, worstCpu = 0;
    int worstWaits = 0, worstTakenOff = 0;
    double worstStolen = 0;
    int over = 0, waited = 0;
    int processes = 0;
    const std::pair<int, const char *> effects[] = {{1, "wipe (1)"}, {17, "push (17)"}};
    std::map<int, std::vector<double>> first, second;
    for (int turn = 0; turn < turns; ++turn) {
        for (const auto &[id, name] : effects) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-transition"), QString::number(id)});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                continue;
            const QStringList ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
            first[id].push_back(ms.value(0).toDouble());
            second[id].push_back(ms.value(1).toDouble());
            over += first[id].back() > 20 ? 1 : 0;
            if (first[id].back() > worst) {
                worst = first[id].back();
                worstCpu = ms.value(2).toDouble();
                worstWaits = ms.value(3).toInt();
                worstTakenOff = ms.value(4).toInt();
                worstStolen = ms.value(5).toDouble();
            }
            waited += ms.value(3).toInt() > 0 ? 1 : 0;
            ++processes;
        }
    }
    for (const auto &[id, name] : effects) {
        std::vector<double> f = first[id], s = second[id];
        if (f.empty())
            continue;
        std::sort(f.begin(), f.end());
        std::sort(s.begin(), s.end());
        std::printf("the first transition of a process, %s at %d x %d, made and its first frame drawn: median %.1f ms, "
                    "worst %.1f ms (goal: at most 20 ms); the second in the same process median %.2f ms, the first "
                    "%.1f x that\n",
                    name, kFrame.width(), kFrame.height(), f[f.size() / 2], f.back(), s[s.size() / 2],
                    f[f.size() / 2] / s[s.size() / 2]);
    }
    const double loadAfter = loadAverage();
    spinning = false;
    for (std::thread &t : loops)
        t.join();
    std::printf("the worst first transition of all %d new processes: %.1f ms (goal: at most 20 ms), of it %.2f ms on "
                "the processor, %d waits, taken off the processor %d times, the host took %.0f ms of the machine's "
                "processors meanwhile; %d over 20 ms; %d of %d waited (goal: none); beside %d busy loops, load "
                "%.1f-%.1f\n",
                processes, worst, worstCpu, worstWaits, worstTakenOff, worstStolen, over, waited, processes, busy,
                loadBefore, loadAfter);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-transition") == 0)
        return firstTransitionChild(std::atoi(argv[2]));
    picture(Qt::darkBlue, Qt::yellow).convertToFormat(QImage::Format_RGB32).save(picFile(), "JPG", 85);
    if (argc >= 2 && std::strcmp(argv[1], "--first-transitions") == 0) // 60 processes, 3 busy loops a core
        return firstTransitions(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 30,
                                argc >= 4 ? std::max(0, std::atoi(argv[3]))
                                          : 3 * int(std::max(1u, std::thread::hardware_concurrency())));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto &b = best();
    if (b.count("drawImage")) {
        std::string worst;
        for (int id = 1; id <= plat::kFxLastEffect; ++id) {
            const std::string name = "effect " + std::to_string(id);
            if (b.count(name) && (worst.empty() || b.at(name) > b.at(worst)))
                worst = name;
        }
        for (const std::string &name :
             {std::string("effect 1"), std::string("effect 34"), std::string("effect 33"), worst})
            if (b.count(name))
                std::printf("%s: %.2f ms a frame, %.2f x a plain drawImage (goal: at most 4 ms and 3 x)%s\n",
                            name.c_str(), b.at(name) * 1000, b.at(name) / b.at("drawImage"),
                            name == worst ? " (the worst)" : "");
        // The next costliest ids too, so that one run shows every effect near the goal.
        std::vector<std::pair<double, int>> costs;
        for (int id = 1; id <= plat::kFxLastEffect; ++id)
            if (b.count("effect " + std::to_string(id)))
                costs.emplace_back(b.at("effect " + std::to_string(id)), id);
        std::sort(costs.rbegin(), costs.rend());
        std::printf("the costliest effects (ms a frame):");
        for (size_t i = 0; i < std::min<size_t>(8, costs.size()); ++i)
            std::printf(" %d: %.2f%s", costs[i].second, costs[i].first * 1000,
                        i + 1 < std::min<size_t>(8, costs.size()) ? "," : "\n");
        // First frames apart from the later ones: the effects whose first frame costs most.
        std::vector<std::pair<double, int>> firsts;
        for (int id = 1; id <= plat::kFxLastEffect; ++id)
            if (b.count("effect " + std::to_string(id) + " first"))
                firsts.emplace_back(b.at("effect " + std::to_string(id) + " first"), id);
        std::sort(firsts.rbegin(), firsts.rend());
        std::printf("first frame against the mean of the later ones (ms; goal: at most 4 ms and 2 x):");
        for (size_t i = 0; i < std::min<size_t>(8, firsts.size()); ++i) {
            const double later = b.at("effect " + std::to_string(firsts[i].second) + " later");
            std::printf("%s%d: %.3f / %.3f (%.1f x)", i % 4 == 0 ? "\n  " : ", ", firsts[i].second,
                        firsts[i].first * 1000, later * 1000, firsts[i].first / later);
        }
        std::printf("\n");
        // The worst ratio of all, and what making the transition (the old image copied in
        // before its clock starts) costs at most.
        double ratio = 0, making = 0;
        int ratioId = 0, makingId = 0;
        for (int id = 1; id <= plat::kFxLastEffect; ++id) {
            const std::string name = "effect " + std::to_string(id);
            if (!b.count(name + " first"))
                continue;
            if (b.at(name + " first") / b.at(name + " later") > ratio)
                ratio = b.at(name + " first") / b.at(name + " later"), ratioId = id;
            if (b.at(name + " making") > making)
                making = b.at(name + " making"), makingId = id;
        }
        std::printf("the worst first frame against the later ones: %.1f x (effect %d); making a transition "
                    "before its clock starts: at most %.2f ms (effect %d)\n",
                    ratio, ratioId, making * 1000, makingId);
        std::printf("the first transition in the process (new frame buffers), making / first frame in ms:");
        for (const int id : {1, 17, 19})
            if (coldFirstFrames().count(id))
                std::printf(" %d: %.2f / %.2f", id, coldFirstFrames().at(id).first * 1000,
                            coldFirstFrames().at(id).second * 1000);
        std::printf("\n");
    }
    // How long each transition takes over the 640 x 480 frame at speed 40 with the
    // default step of 5 pixels (scale 1): the figure an author chooses a speed by.
    std::printf("durations at speed 40, step 5, 640 x 480:");
    for (int id = 1; id <= plat::kFxLastEffect; ++id) {
        plat::FxTiming t;
        t.speedMs = 40;
        t.step = 5;
        t.extent = plat::fxEffectExtent(plat::fxEffect(id), QSize(640, 480));
        std::printf("%s%d: %.2f s", id % 8 == 1 ? "\n  " : ", ", id, t.durationMs() / 1000.0);
    }
    std::printf("\n");
    if (b.count("QImage load") && b.count("FxPic"))
        std::printf("FxPic decoding: %.2f ms, %.2f x a bare QImage load (goal: at most 1.2)\n", b.at("FxPic") * 1000,
                    b.at("FxPic") / b.at("QImage load"));
    if (b.count("Qt BMP") && b.count("our BMP") && b.count("our PCX")) {
        std::printf("BMP decoding (1920 x 1440, true colour): %.2f ms, %.2f x Qt's own load of the same bytes\n",
                    b.at("our BMP") * 1000, b.at("our BMP") / b.at("Qt BMP"));
        std::printf(
            "PCX decoding (1920 x 1440, 256 colours): %.2f ms, %.2f x Qt's load of the same picture as that BMP\n",
            b.at("our PCX") * 1000, b.at("our PCX") / b.at("Qt BMP"));
    }
    QFile::remove(picFile());
    return 0;
}
