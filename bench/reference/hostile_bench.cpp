// Hostile course content whose cost once grew with the square of its size, each timed at
// the size that was found and at a tenth of it (goal: the full size within 2 s, a tenth
// within a tenth of that, so the growth is linear):
// - a person index of 100,000 names filling the person window's lists (LoadPersonIndex);
// - a document file of 100,000 headers chosen by a filter of 1,500 numbers;
// - a document holding one word of 1 MiB laid out into page lines;
// - a person entry of 2 MiB drawn at a scroll position deep inside it (one page step).
// "--check" runs every case at both sizes in turns (a ctest); it fails on a growth of
// more than 40 times from a tenth, which no load explains, and only reports the goals.
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "platform/text/text.h"
#include "reference/doc_pages.h"
#include "reference/fr_pers.h"
#include "reference/linked_text.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace reference;

namespace {

constexpr int kNames = 100000;
constexpr int kHeaders = 100000;
constexpr int kFilterNumbers = 1500;
constexpr int kWordChars = 1 << 20;
constexpr int kEntryChars = 2 << 20;

// Names in scrambled order, so the sorted lists see every kind of neighbour.
QString nameOf(int i)
{
    static const QString letters = QStringLiteral("АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ");
    uint32_t seed = static_cast<uint32_t>(i) * 2654435761u;
    QString name;
    for (int k = 0; k < 6; ++k) {
        name += letters.at(static_cast<qsizetype>(seed % letters.size()));
        seed = seed * 1103515245u + 12345u;
    }
    return name + QStringLiteral(" %1").arg(i);
}

// A course folder holding only a person index of `names` persons (the index is all a
// current index needs; the person file is not read).
class PersonCourse {
public:
    explicit PersonCourse(int names)
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/ini"));
        QByteArray index;
        for (int i = 0; i < names; ++i)
            index += QByteArray::number(i * 40) + '#' + plat::toCp1251(nameOf(i)) + "\r\n";
        QFile f(m_dir.path() + QStringLiteral("/ini/person.ndx"));
        if (f.open(QIODevice::WriteOnly))
            f.write(index);
        shell::writableState().ProgramFolder = m_dir.path();
        shell::writableState().WorkFolder = m_dir.path() + QStringLiteral("/work");
        plat::clearPathCache();
    }

private:
    QTemporaryDir m_dir;
};

void openPersonLists(FR_PersForm &w)
{
    shell::FR_R1().ListPers()->Clear();
    LoadPersonIndex(w);
}

QStringList documentLines(int headers)
{
    QStringList lines;
    lines.reserve(headers * 2);
    for (int i = 1; i <= headers; ++i) {
        lines << QStringLiteral("ДОКУМЕНТ %1").arg(i);
        lines << QStringLiteral("Текст документа %1.").arg(i);
    }
    return lines;
}

QString documentFilter(int numbers, int headers)
{
    QString filter = QStringLiteral(";");
    for (int i = 0; i < numbers; ++i)
        filter += QString::number(1 + (i * 67) % headers) + u';';
    return filter;
}

LinkedLayout layOutWord(int chars)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    const LinkedLayoutParams p = DocumentPageParams(4000, 240, QStringLiteral("3"), false);
    return LayOutLinkedText(QString(chars, u'ж'), p, MeasureIn(font));
}

// The person window's text label with an entry of about `chars` characters in lines of
// about 60, laid out once; a step draws it at a scroll position in its middle.
class LongEntry {
public:
    explicit LongEntry(int chars)
    {
        m_label = std::make_unique<plat::FxLabel>();
        m_label->setFontName(QStringLiteral("Arial"));
        m_label->setFontSize(12);
        m_label->setWordWrap(false); // as the person window's text label
        m_label->Move(0, 0, 600 * 15, 400 * 15);
        QString text;
        text.reserve(chars + 64);
        for (int i = 0; text.size() < chars; ++i)
            text += QStringLiteral("Строка %1 длинной биографии, в которой ничего не происходит.\r").arg(i);
        m_lines = static_cast<int>(text.count(u'\r'));
        m_label->setCaption(text);
    }
    void step(int k)
    {
        const double pitch = LinePitchOf(m_label->font()) / plat::Screen::TwipsPerPixelY();
        m_label->setProp(plat::FxProp::TextOffsetY, -static_cast<int>(pitch * (m_lines / 2 + k)));
        benchmark::DoNotOptimize(m_label->grab());
    }

private:
    std::unique_ptr<plat::FxLabel> m_label;
    int m_lines = 0;
};

void BM_PersonLists(benchmark::State &state)
{
    PersonCourse course(static_cast<int>(state.range(0)));
    FR_PersForm w;
    for (auto _ : state)
        openPersonLists(w);
}
BENCHMARK(BM_PersonLists)->Arg(kNames / 10)->Arg(kNames)->Unit(benchmark::kMillisecond);

void BM_DocumentFilter(benchmark::State &state)
{
    const int headers = static_cast<int>(state.range(0));
    const QStringList lines = documentLines(headers);
    const QString filter = documentFilter(kFilterNumbers, headers);
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectDocuments(lines, filter));
}
BENCHMARK(BM_DocumentFilter)->Arg(kHeaders / 10)->Arg(kHeaders)->Unit(benchmark::kMillisecond);

void BM_LongWord(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(layOutWord(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LongWord)->Arg(kWordChars / 10)->Arg(kWordChars)->Unit(benchmark::kMillisecond);

void BM_LongEntryPageStep(benchmark::State &state)
{
    LongEntry entry(static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state)
        entry.step(k++ % 16);
}
BENCHMARK(BM_LongEntryPageStep)->Arg(kEntryChars / 10)->Arg(kEntryChars)->Unit(benchmark::kMillisecond);

// Each case at a tenth and at the full size, timed after its input is made (goals: the
// full size within 2 s, the tenth within 0.2 s).
int check()
{
    using Timed = std::function<void()>;
    struct Case {
        const char *name;
        std::function<Timed(int)> prepare; // makes the input, gives what is timed
        int full;
    };
    FR_PersForm window;
    std::shared_ptr<PersonCourse> course;
    const Case cases[] = {
        {"person lists",
         [&](int n) -> Timed {
             course.reset();
             course = std::make_shared<PersonCourse>(n);
             return [&] { openPersonLists(window); };
         },
         kNames},
        {"document filter",
         [](int n) -> Timed {
             auto lines = std::make_shared<QStringList>(documentLines(n));
             auto filter = std::make_shared<QString>(documentFilter(kFilterNumbers, n));
             return [lines, filter] { benchmark::DoNotOptimize(SelectDocuments(*lines, *filter)); };
         },
         kHeaders},
        {"long word", [](int n) -> Timed { return [n] { benchmark::DoNotOptimize(layOutWord(n)); }; }, kWordChars},
        {"long entry page step",
         [](int n) -> Timed {
             auto entry = std::make_shared<LongEntry>(n);
             return [entry] { entry->step(0); };
         },
         kEntryChars},
    };
    // The goals are for an idle machine and are only reported: what fails is a growth
    // from a tenth to the full size of more than 40 times (linear is 10, quadratic 100),
    // both sizes timed in turns in this run, the least of each kept, so a machine busy
    // with other work slows both alike. A tenth under 10 ms counts as 10 ms: so short a
    // time says little of its growth.
    constexpr int kTurns = 2;
    int failures = 0;
    for (const Case &c : cases) {
        qint64 least[2] = {-1, -1};
        for (int turn = 0; turn < kTurns; ++turn)
            for (int size = 0; size < 2; ++size) {
                const Timed run = c.prepare(size == 0 ? c.full / 10 : c.full);
                QElapsedTimer t;
                t.start();
                run();
                const qint64 ms = t.elapsed();
                if (least[size] < 0 || ms < least[size])
                    least[size] = ms;
            }
        const bool broken = least[1] > 40 * std::max<qint64>(least[0], 10);
        for (int size = 0; size < 2; ++size) {
            const qint64 goal = size == 0 ? 200 : 2000;
            std::printf("%-22s %9d: %6lld ms (goal %lld ms)%s\n", c.name, size == 0 ? c.full / 10 : c.full,
                        static_cast<long long>(least[size]), static_cast<long long>(goal),
                        size == 1 && broken   ? "  FAILED: grows faster than linear"
                        : least[size] <= goal ? ""
                                              : "  over the goal");
        }
        failures += broken;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    shell::writableState().EditionNumber = 20;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--check") == 0)
            return check();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal: each case at its full size within 2 s, at a tenth within 0.2 s\n");
    return 0;
}
