#include "journal/fr_log.h"
#include "tests/tools/testenv.h"

#include <QElapsedTimer>
#include <QTest>
#include <sys/resource.h>

using namespace journal;

namespace {

class FrLogTest : public testenv::Test {
protected:
    // A protocol of `records` records "hh:mm:ss <n>" CR CR LF: 2 lines each.
    QString writeProtocol(int records, const QByteArray &tail = QByteArray())
    {
        QByteArray bytes;
        for (int n = 1; n <= records; ++n)
            bytes += "10:00:00 " + QByteArray::number(n) + "\r\r\n";
        return env.writeFile(QStringLiteral("work/USERS/p.log"), bytes + tail);
    }
    QStringList shownLines(const FR_LogForm &form)
    {
        QStringList lines = form.Log->Text().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()); // every line ends with CR LF
        return lines;
    }
};

TEST_F(FrLogTest, LinesEndAtCrOrCrLf)
{
    const QByteArray threeRecordsAndEnd =
        "10:00:00 a\r\r\n10:00:01 b\r\r\n10:00:02 \xCA\xEE\xED\xE5\xF6 \xF0\xE0\xE1\xEE\xF2\xFB\r\r\n\r\n";
    const QStringList lines = ProtocolLines(threeRecordsAndEnd);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[4], QStringLiteral("10:00:02 Конец работы"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(ProtocolLines("a\rb\nc"), (QStringList{"a", "b\nc"}));
    // The viewer, which reads its lines from the file, splits them the same way.
    for (const QByteArray &bytes : {threeRecordsAndEnd, QByteArray("a\rb\nc"), QByteArray("\r\n\r\r\nx\r")}) {
        FR_LogForm form(env.writeFile(QStringLiteral("work/USERS/p.log"), bytes));
        form.Load();
        EXPECT_EQ(form.ReadLines(1, 100), ProtocolLines(bytes)) << bytes.toStdString();
        EXPECT_EQ(form.LineCount, ProtocolLines(bytes).size());
    }
}

TEST_F(FrLogTest, ScrollBarRangeFromTheLineCount)
{
    struct Case {
        QByteArray protocol;
        int max;
        int largeChange;
    };
    // 7 lines: three records and the empty line after the last; 13 lines; 500 lines.
    const Case cases[] = {
        {"a\r\r\nb\r\r\nc\r\r\n\r\n", 7, 1}, {QByteArray(13, 'x').replace("x", "l\r"), 3, 1}, {QByteArray(), 0, 1}};
    for (const Case &c : cases) {
        FR_LogForm form(env.writeFile(QStringLiteral("work/USERS/p.log"), c.protocol));
        form.Load();
        EXPECT_EQ(form.VScroll1->Min(), 1);
        EXPECT_EQ(form.VScroll1->Max(), c.max);
        EXPECT_EQ(form.VScroll1->LargeChange(), c.largeChange);
        EXPECT_EQ(form.VScroll1->SmallChange(), 1);
        EXPECT_TRUE(form.VScroll1->isVisibleTo(&form));
    }
    FR_LogForm big(writeProtocol(250));
    big.Load();
    EXPECT_EQ(big.VScroll1->Max(), 490);
    EXPECT_EQ(big.VScroll1->LargeChange(), 50);
}

// The text box holds lines v to v + 100 only; the bar pages through the rest.
TEST_F(FrLogTest, ShowsAWindowOf101LinesPagedByTheBar)
{
    FR_LogForm form(writeProtocol(250));
    form.Show();
    QStringList lines = shownLines(form);
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[0], QStringLiteral("10:00:00 1"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[100], QStringLiteral("10:00:00 51"));

    // A click into the bar's groove below the handle pages down by LargeChange.
    QTest::mouseClick(form.VScroll1, Qt::LeftButton, {},
                      QPoint(form.VScroll1->width() / 2, form.VScroll1->height() * 3 / 4));
    EXPECT_EQ(form.VScroll1->Value(), 51);
    lines = shownLines(form);
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[0], QStringLiteral("10:00:00 26"));

    // Near the end: lines past the last one are empty.
    form.VScroll1->setValue(490);
    lines = shownLines(form);
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QStringLiteral("10:00:00 246"));
    EXPECT_EQ(lines[9], QStringLiteral("10:00:00 250"));
    for (int i = 11; i < 101; ++i)
        EXPECT_EQ(lines[i], QString()) << i;
    form.Hide();
}

// A protocol of 50 million bare CRs (50 MB) is paged through the file: the window counts
// its lines once and reads only the lines it shows, so it opens quickly and small.
TEST_F(FrLogTest, AHugeProtocolOfBareCrsIsPagedFromTheFile)
{
    constexpr qint64 kLines = 50'000'000;
    const QString path = env.writeFile(QStringLiteral("work/USERS/p.log"), QByteArray());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, '\r');
        for (qint64 done = 0; done < kLines; done += block.size())
            f.write(block.left(std::min<qint64>(block.size(), kLines - done)));
        f.write("10:00:00 last");
    }
    QElapsedTimer timer;
    timer.start();
    struct rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    FR_LogForm form(path);
    form.Load();
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes";
    EXPECT_EQ(form.LineCount, kLines + 1);
    EXPECT_EQ(form.VScroll1->Max(), kLines + 1 - 10);
    EXPECT_EQ(shownLines(form), QStringList(101, QString()));
    form.VScroll1->setValue(form.VScroll1->Max());
    QStringList lines = shownLines(form);
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[10], QStringLiteral("10:00:00 last"));
    EXPECT_EQ(lines[9], QString());
}

TEST_F(FrLogTest, ReportModeHidesTheBar)
{
    FR_LogForm form;
    form.Show();
    EXPECT_FALSE(form.VScroll1->isVisible());
    EXPECT_EQ(form.Log->Text(), QString());
    form.Hide();
}

// Without a window manager there is no close box: Esc closes the viewer in both modes,
// from its text too.
TEST_F(FrLogTest, EscClosesTheViewer)
{
    for (const bool report : {false, true}) {
        FR_LogForm form(report ? QString() : writeProtocol(30));
        form.Show();
        ASSERT_TRUE(form.isVisible());
        QTest::keyClick(report ? static_cast<QWidget *>(&form) : form.Log, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible()) << (report ? "report" : "protocol");
    }
}

} // namespace
