// From the start of a paragraph test to its first question on the screen: a test of 30
// questions, every third a term question of 15 rows on a glossary of 2,600 lines, read,
// laid out and shown by the real test window; against one plain read of the three files
// (scheme file, test file, glossary). Goal: at most 5 times that read.
#include "exercises/check_para.h"
#include "exercises/writable_state.h"
#include "services/exercise_services.h"
#include "exercises/test_runner.h"
#include "exercises/test_state.h"
#include "platform/files/handles.h"
#include "platform/forms/form.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "shell/linereader.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "shell/writable_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace exercises;

namespace {

QString g_root;

void write(const QString &relative, const QString &text)
{
    QDir(g_root).mkpath(QFileInfo(relative).path());
    QFile f(g_root + u'/' + relative);
    f.open(QIODevice::WriteOnly);
    f.write(plat::toCp1251(text));
}

void writeCourse()
{
    QString glossary;
    for (int i = 1; i <= 2600; ++i)
        glossary += QStringLiteral("%1,%2,Термин %1,- определение %3\r\n").arg(i).arg(i % 7).arg(QString(200, u'д'));
    write(QStringLiteral("ini/therm.ini"), glossary);
    write(QStringLiteral("ini/check.ini"),
          QStringLiteral("[DEFAULT]\r\nRECTANGLE=600,900,8400,5000\r\nCAPTION=600,300,8400,500,Контрольные вопросы\r\n"
                         "CAPFONTSIZE=14\r\nTEXTFONTSIZE=12\r\nANSWFONTSIZE=12\r\nHIDEBOX=7000,6500,2200,400\r\n"));
    QString test = QStringLiteral("[PARAGRAPH1]\r\n");
    for (int q = 0; q < 30; ++q) {
        if (q % 3 == 0) {
            // Fifteen rows spread over the glossary, the last near its end.
            QStringList rows;
            for (int k = 1; k <= 14; ++k) {
                const int line = (k * 170 + q) % 2600 + 1;
                rows << QStringLiteral("%1,%2").arg(line).arg(line % 7);
            }
            test += QStringLiteral("ASKTYPE=THERM\r\nINCLUDE=") + rows.join(u';')
                    + QStringLiteral("\r\nADDFALSE=2599,2\r\n?\r\n");
        } else {
            test += QStringLiteral("TEXT=Вопрос %1: когда был основан <a>город,Город</a>?\r\n").arg(q + 1);
            for (int a = 0; a < 4; ++a)
                test += QStringLiteral("ANSWER=Ответ %1|%2\r\n").arg(a + 1).arg(a == 0 ? 1 : 0);
            test += QStringLiteral("?\r\n");
        }
    }
    write(QStringLiteral("ini/check1.ini"), test);
    // The mark pictures the lecture screen loads.
    QDir(g_root).mkpath(QStringLiteral("ZAST"));
    QImage mark(16, 16, QImage::Format_RGB32);
    mark.fill(Qt::green);
    for (int k = 1; k <= 7; ++k)
        mark.save(g_root + QStringLiteral("/ZAST/O%1.bmp").arg(k), "BMP");
}

int plainRead()
{
    int lines = 0;
    for (const char *name : {"ini/check.ini", "ini/check1.ini", "ini/therm.ini"}) {
        const int16_t h = shell::OpenTextFile(g_root + u'/' + QLatin1String(name), 0);
        int32_t offset = 0;
        QString line;
        while (shell::ReadTextLine(h, offset, line))
            ++lines;
        plat::closeFile(h);
    }
    return lines;
}

// The real window; the run is ended as soon as its first question is on the screen.
class FirstQuestionOnly : public TestWindow {
public:
    explicit FirstQuestionOnly(std::unique_ptr<TestWindow> real) : m_real(std::move(real)) {}
    void Open() override { m_real->Open(); }
    void Show() override
    {
        m_real->Show();
        testState().TestDone = true;
    }

private:
    std::unique_ptr<TestWindow> m_real;
};

double toFirstQuestionMs()
{
    int16_t questions = 0, right = 0;
    QElapsedTimer t;
    t.start();
    RunParagraphCheck(1, questions, right, QString());
    const double ms = t.nsecsElapsed() / 1e6;
    if (testState().Fragments.size() != 31) // 30 records and the one the last "?" opens
        std::fprintf(stderr, "the test was not read: %zu records\n", testState().Fragments.size());
    return ms;
}

// The reading part alone (schemes, test file, glossary), as the window's opening does it.
double readingMs()
{
    TestState &t = testState();
    t.TestSchemeFile = g_root + QStringLiteral("/ini/check.ini");
    t.TestParagraph = 1;
    QElapsedTimer timer;
    timer.start();
    OpenTestRecords();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_root = dir.path();
    writeCourse();
    plat::resetProgramState();
    shell::ShellState &sh = shell::writableState();
    sh.ProgramFolder = g_root;
    sh.WorkFolder = g_root;
    sh.ScaleFactor = 1;
    sh.BasePicWidth = 9600;
    sh.BasePicHeight = 7200;
    InstallExercises();
    setTestWindowMaker([] { return std::make_unique<FirstQuestionOnly>(MakeCheckParaWindow()); });
    lecture::FR_Photo().Show();
    std::printf("lines %d\n", plainRead());

    std::vector<double> plain, opening, reading;
    const int turns =
        qEnvironmentVariableIntValue("KRON_BENCH_TURNS") > 0 ? qEnvironmentVariableIntValue("KRON_BENCH_TURNS") : 15;
    for (int i = 0; i < turns; ++i) {
        reading.push_back(readingMs());
        QElapsedTimer t;
        t.start();
        plainRead();
        plain.push_back(t.nsecsElapsed() / 1e6);
        opening.push_back(toFirstQuestionMs());
    }
    std::sort(plain.begin(), plain.end());
    std::sort(opening.begin(), opening.end());
    std::sort(reading.begin(), reading.end());
    const double p = plain[plain.size() / 2], o = opening[opening.size() / 2];
    std::printf("30-question test to its first question: %.2f ms; one plain read of its three files %.2f ms; "
                "ratio %.2f (goal: at most 5)\n",
                o, p, o / p);
    std::printf("of which reading the records: %.2f ms\n", reading[reading.size() / 2]);
    return 0;
}
