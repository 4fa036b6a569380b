// The teacher's panel as a teacher uses it, on a 1920 x 1440 screen (scale 3) with 40
// registered pupils of 2,000 protocol records each: a click on the journal's teacher row,
// the panel filled, each pupil clicked in its list, "Выход", and the journal filled and
// drawn again. Against an anchor in the same turn: the same pupil files and the common
// file read plainly, and a plain list of the 40 names filled and shown.
// Prints both times and the turns' own ratios, min / median / max, with the load
// (goal: at most 1.5 x).
//   journal_teacher_panel_bench [turns]     (default 15, at least 9)
#include "journal/fr_jorn.h"
#include "journal/fr_prof.h"
#include "journal/journal_store.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/text/text.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/writable_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace journal;

namespace {

constexpr int kPupils = 40, kRecords = 2000;

QString pupilId(int n) { return QStringLiteral("pupil%1").arg(n, 2, 10, QLatin1Char('0')); }

// Sessions of ten records each, the phrases the program writes, CR CR LF after each.
QByteArray protocol(int pupil)
{
    QByteArray bytes;
    for (int r = 0; r < kRecords; ++r) {
        const int second = 36000 + (r % 10) * 50 + pupil;
        const QString time = QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss "));
        const QString text = r % 10 == 0 ? QStringLiteral("%1.12.2026 Вход в раздел 3").arg(r / 10 % 28 + 1, 2)
                             : r % 10 == 9 ? QStringLiteral("Конец работы")
                                           : QStringLiteral("Просмотр термина Термин %1").arg(r);
        bytes += plat::toCp1251(time + text) + "\r\r\n";
        if (r % 10 == 9)
            bytes += "\r\n";
    }
    return bytes;
}

bool makePupils(const QString &users)
{
    bool ok = true;
    for (int n = 0; n < kPupils; ++n) {
        const QString id = pupilId(n);
        ok = ok && shell::WriteUserValue(id, QStringLiteral("UN"), QStringLiteral("Ученик%1 Иван").arg(n))
             && shell::WriteUserValue(id, QStringLiteral("UR"), QString::number(1 + n % 3))
             && shell::WriteUserValue(id, QStringLiteral("UM"), QStringLiteral("01"))
             && shell::WriteUserValue(id, QStringLiteral("LOG"), QStringLiteral("0"));
        QFile log(users + u'/' + id + QStringLiteral(".log"));
        ok = ok && log.open(QIODevice::WriteOnly) && log.write(protocol(n)) > 0;
        if (n < 10)
            ok = ok && shell::WriteCommonValue(QStringLiteral("U%1").arg(n + 1), id);
    }
    return ok;
}

// The journal picture as the screen shows it: a noisy page, as a scanned one is.
QImage journalPicture()
{
    QImage page(1920, 1440, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < page.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x)
            line[x] = qRgb(0x1e + int(random.bounded(16)), 0x3a, 0x2f + int(random.bounded(16)));
    }
    return page;
}

// The anchor: every pupil file and the common file read, and a plain list of the names.
double anchorMs(const QString &users)
{
    QElapsedTimer t;
    t.start();
    QListWidget list;
    list.resize(400, 600);
    QByteArray all;
    for (const QFileInfo &file : QDir(users).entryInfoList({QStringLiteral("*.ini"), QStringLiteral("All.txt")})) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            all = f.readAll();
        if (file.suffix() == QLatin1String("ini"))
            list.addItem(file.baseName());
    }
    list.show();
    QApplication::processEvents();
    list.repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    return all.isEmpty() || list.count() != kPupils ? -1 : ms;
}

// The teacher row clicked: the panel opens, each pupil is clicked, "Выход"; the time until
// the journal is drawn again.
double panelMs(FR_JornForm &journalForm, int &clicked)
{
    clicked = 0;
    QTimer teacher;
    teacher.setInterval(0);
    QObject::connect(&teacher, &QTimer::timeout, [&] {
        FR_ProfForm *panel = FR_ProfIfOpen();
        if (!panel || !panel->isVisible())
            return;
        teacher.stop();
        for (int i = 0; i < panel->UserList->ListCount(); ++i) {
            panel->UserList->scrollToItem(panel->UserList->item(i));
            const QRect r = panel->UserList->visualItemRect(panel->UserList->item(i));
            QTest::mouseClick(panel->UserList->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            clicked += panel->UserList->ListIndex() == i;
        }
        QTest::mouseClick(panel->LExit, Qt::LeftButton, Qt::NoModifier, panel->LExit->rect().center());
    });
    teacher.start();
    timespec cpu0, cpu1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(journalForm.Uchenik[0], Qt::LeftButton, Qt::NoModifier, journalForm.Uchenik[0]->rect().center());
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    if (qEnvironmentVariableIsSet("KRON_BENCH_VERBOSE"))
        std::printf("cpu %.2f ms\n", (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6);
    return ms;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

struct Range {
    double min, median, max;
};

Range rangeOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Range{0, 0, 0} : Range{v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char **argv)
{
    plat::useFixedOffscreenScreen(1920, 1440);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int turns = std::max(9, argc > 1 ? std::atoi(argv[1]) : 15);
    QTemporaryDir dir;
    shell::ShellState &sh = shell::writableState();
    sh.ProgramFolder = dir.path();
    sh.WorkFolder = dir.path() + QStringLiteral("/work");
    const QString users = sh.WorkFolder + QStringLiteral("/USERS");
    QDir().mkpath(users);
    sh.ScaleFactor = 3;
    for (int n = 0; n < 10; ++n)
        sh.SectionStart[static_cast<size_t>(n)] = static_cast<int16_t>(1 + 10 * n);
    InstallJournal();
    setTeacherPanelHook(OpenTeacherPanel);
    if (!makePupils(users)) {
        std::printf("the pupils could not be written under %s\n", qPrintable(users));
        return 1;
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    auto *journalForm = new FR_JornForm;
    plat::host().showHost();
    journalForm->Load();
    journalForm->setBackground(journalPicture());
    journalForm->FXPhon->setVisible(true);
    journalForm->setVisible(true);
    QApplication::processEvents();

    std::vector<double> anchor, panel, ratio;
    int clicked = 0;
    const QString loadBefore = load();
    for (int turn = 0; turn < turns; ++turn) {
        const double a = anchorMs(users);
        const double p = panelMs(*journalForm, clicked);
        if (a <= 0 || clicked != kPupils) {
            std::printf("turn %d failed: anchor %.3f ms, %d of %d pupils clicked\n", turn, a, clicked, kPupils);
            return 1;
        }
        anchor.push_back(a);
        panel.push_back(p);
        ratio.push_back(p / a);
        if (qEnvironmentVariableIsSet("KRON_BENCH_VERBOSE"))
            std::printf("turn %d: anchor %.2f ms, panel %.2f ms\n", turn, a, p);
    }
    const Range a = rangeOf(anchor), p = rangeOf(panel), r = rangeOf(ratio);
    std::printf("teacher panel, %d pupils x %d records, 1920 x 1440, %d turns; load %s before, %s after\n", kPupils,
                kRecords, turns, qPrintable(loadBefore), qPrintable(load()));
    std::printf("  anchor (files read, plain list) %.2f / %.2f / %.2f ms; panel through the journal %.2f / %.2f / "
                "%.2f ms (min / median / max)\n",
                a.min, a.median, a.max, p.min, p.median, p.max);
    std::printf("  panel against the anchor, the turns' own ratios min / median / max: %.2f / %.2f / %.2f x (goal: "
                "at most 1.5)\n",
                r.min, r.median, r.max);
    delete journalForm;
    return 0;
}
