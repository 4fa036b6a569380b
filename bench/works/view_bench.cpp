// The viewer's layout of a 300 KB lecture text (links, headings, search hits) in the real
// font metrics, against one scroll step over the same layout (anchors shifted, the labels
// of a screen chosen, the visible lines taken). Prints both and their ratio (goal: the step
// at most 1/50 of the layout).
#include "reference/linked_text.h"
#include "works/view_layout.h"
#include "bench/best_times.h"

#include <QFont>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace works;

namespace {

using bench::best;
using bench::record;

// Whole paragraphs are added until the size passes 300 * 1024, so the text ends slightly above
// that. QString::size() counts UTF-16 units, not bytes. Nothing here varies between runs, so every
// call gives the same text.
QString lectureText()
{
    QString text = QStringLiteral("\r");
    int n = 0;
    while (text.size() < 300 * 1024) {
        ++n;
        // Every twentieth paragraph gets a heading in front: at n = 40 it is number 2, and one
        // arg() fills both places of %1.
        if (n % 20 == 0)
            text += QStringLiteral("§12.%1. Заголовок пункта номер %1\r").arg(n / 20);
        text += QStringLiteral("Город вырос на высоком берегу, там, где малая река впадает в большую; см. "
                               "<a2 Pic1 \\P1\\%1.pic,Рисунок %1,30,50>рисунок номер %1</a>, а также кремль и "
                               "торговые пути, о которых рассказывает хроника.\r")
                    .arg(n);
    }
    return text;
}

ViewLayoutInput input()
{
    ViewLayoutInput in;
    in.formWidth = 1024 * 15;
    in.formHeight = 700 * 15;
    in.lectureText = true;
    in.searchHit = [](const QString &w) { return w.startsWith(QStringLiteral("кремль")); };
    return in;
}

ViewMeasure measure()
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(10.4);
    return {reference::MeasureIn(font), reference::LinePitchOf(font)};
}

void BM_LayOut(benchmark::State &state)
{
    // The text and the font metrics are made before the loop, so their cost stays out of the
    // measured time.
    const QString text = lectureText();
    const ViewMeasure m = measure();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ViewLayout l = LayOutViewText(text, input(), m);
        benchmark::DoNotOptimize(l);
        record("layout", start);
    }
}
BENCHMARK(BM_LayOut)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollStep(benchmark::State &state)
{
    // One layout serves all iterations: each step scrolls what the step before left behind, as in
    // a viewer.
    ViewLayout l = LayOutViewText(lectureText(), input(), measure());
    int32_t value = 0;
    for (auto _ : state) {
        // Runs through the scroll positions and wraps before ScrollMax: with ScrollMax = 3 the
        // values are 1, 2, 0, 1. With ScrollMax of 1 or less it stays at 0.
        value = value + 1 < l.ScrollMax ? value + 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        ScrollViewLayout(l, value);
        const std::vector<int32_t> placed = PlacedAnchors(l, 240);
        const QString shown = VisibleViewText(l);
        benchmark::DoNotOptimize(placed);
        benchmark::DoNotOptimize(shown);
        record("scroll step", start);
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave one of the two out; at() would then throw,
    // so nothing is printed.
    if (best().count("layout") && best().count("scroll step")) {
        const double layout = best().at("layout"), step = best().at("scroll step");
        std::printf("layout of a %d KB lecture text: %.3f ms\n", static_cast<int>(lectureText().size() / 1024),
                    layout * 1000);
        // The ratio is printed inverted: a layout of 50 ms and a step of 0.5 ms give 1/100, which
        // meets the goal.
        std::printf("one scroll step: %.3f ms: 1/%.0f of the layout (goal: at most 1/50)\n", step * 1000,
                    layout / step);
    }
    return 0;
}
