// The work file: its bytes for a grid and the grid for its bytes, plain and scrambled, and
// the load and save of the program's files.

#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "works/work_grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace works;

namespace {

QByteArray cp(const char *utf8) { return plat::toCp1251(QString::fromUtf8(utf8)); }
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

QByteArray xored(QByteArray bytes, uint8_t key)
{
    for (char &b : bytes)
        b = static_cast<char>(static_cast<uint8_t>(b) ^ key);
    return bytes;
}

const char *const kExample = "#0~0~§12. Лекция Введение~Call \\P12\\P12_1\r\n"
                             "#1~0~Вступление к работе\r\n"
                             "#1~1~Первая строка\r\n"
                             "вторая строка\r\n"
                             "#2~1~Задание: ответить на вопрос\r\n";

TEST(WorkFile, TheExampleRoundTripsByteForBytePlainAndScrambledWithTwoKeys)
{
    for (const int key : {16, 201}) {
        for (const bool scrambled : {false, true}) {
            const QByteArray file = scrambled ? xored(cp(kExample), static_cast<uint8_t>(key)) : cp(kExample);
            WorkGrid grid;
            ASSERT_TRUE(ParseWorkFile(file, static_cast<uint8_t>(key), grid)) << key << scrambled;
            EXPECT_EQ(grid.link(0), u("Call \\P12\\P12_1"));
            EXPECT_EQ(grid.cell(0, 0), u("§12. Лекция Введение"));
            EXPECT_EQ(grid.cell(1, 1), u("Первая строка\r\nвторая строка"));
            EXPECT_EQ(grid.cell(1, 2), u("Задание: ответить на вопрос"));
            EXPECT_EQ(WorkFileBytes(grid, scrambled, static_cast<uint8_t>(key)), file) << key << scrambled;
        }
    }
}

TEST(WorkFile, CellsAndTheirRecords)
{
    struct Case {
        int row, column;
        const char *text, *link;
        const char *record;              // what the file holds
        const char *textBack, *linkBack; // what reads back
    };
    const Case cases[] = {
        {2000, 2, "комментарий", "", "#2~2000~комментарий\r\n", "комментарий", ""},
        {5, 0, "без ссылки", "", "#0~5~без ссылки~\r\n", "без ссылки", ""},
        {6, 1, "", "Pic1 a.jpg", "", "", ""}, // a link without a column-0 text is lost
        {7, 1, "раз\r\nдва", "", "#1~7~раз\r\nдва\r\n", "раз\r\nдва", ""},
        {8, 0, "раз\r\nдва", "Pic1 a.jpg", "#0~8~раз\r\nдва~Pic1 a.jpg\r\n", "раз\r\nдва", "Pic1 a.jpg"},
        {9, 0, "со ссылкой", "Pic1 a.jpg ~~ примечание", "#0~9~со ссылкой~Pic1 a.jpg ~~ примечание\r\n", "со ссылкой",
         "Pic1 a.jpg ~~ примечание"},
        {10, 1, "a~b", "", "#1~10~ab\r\n", "ab", ""}, // "~" never enters a text
        {11, 1, "раз\r\n#два", "", "#1~11~раз\r\n #два\r\n", "раз\r\n #два", ""},
        {12, 0, "x", "Pic1 a\r\nb", "#0~12~x~Pic1 a  b\r\n", "x", "Pic1 a  b"}, // a link is one line
    };
    for (const Case &c : cases) {
        WorkGrid grid;
        grid.setCell(c.row, c.column, u(c.text));
        grid.setLink(c.row, u(c.link));
        const QByteArray bytes = WorkFileBytes(grid, false, 16);
        EXPECT_EQ(bytes, cp(c.record)) << c.record;
        WorkGrid back;
        back.setCell(0, 1, u("старое"));
        ASSERT_TRUE(ParseWorkFile(bytes, 16, back));
        EXPECT_EQ(back.cell(c.row, c.column), u(c.textBack)) << c.record;
        EXPECT_EQ(back.link(c.row), u(c.linkBack)) << c.record;
        EXPECT_TRUE(c.row == 0 || back.cell(0, 1).isEmpty()) << "the grid is emptied first";
    }
}

TEST(WorkFile, ARecordThatIsNoRecordIsSkippedWithItsContinuationLines)
{
    struct Case {
        const char *file;
        int row;
        int column;
        const char *text;
    };
    const Case cases[] = {
        {"#1~3 no second\r\nfolgt\r\n#1~4~da\r\n", 4, 1, "da"},
        {"#3~3~column\r\nfolgt\r\n#1~4~da\r\n", 3, 1, ""},
        {"#1~2001~row\r\n#1~4~da\r\n", 2000, 1, ""},
        {"#1~-1~row\r\nmehr\r\n#2~4~da\nzwei\n", 4, 2, "da\r\nzwei"}, // Linux line ends read too
        {"#x~1~a\r\n", 1, 0, "a"},                                    // no number is 0, as the run time takes it
    };
    for (const Case &c : cases) {
        WorkGrid grid;
        ASSERT_TRUE(ParseWorkFile(QByteArray(c.file), 16, grid)) << c.file;
        EXPECT_EQ(grid.cell(c.row, c.column), u(c.text)) << c.file;
        int used = 0;
        for (int r = 0; r < WorkGrid::kRows; ++r)
            used += grid.rowEmpty(r) ? 0 : 1;
        EXPECT_LE(used, 1) << c.file;
    }
}

TEST(WorkFile, ATextOfSeveralLinesReadsWithCrLfBetweenThemWhateverItsLineEndsAndLinks)
{
    struct Case {
        const char *file, *text, *link;
    };
    const Case cases[] = {
        {"#1~3~раз\r\nдва\r\nтри\r\n", "раз\r\nдва\r\nтри", ""},
        {"#1~3~раз\r\nдва~Pic1 a.jpg\r\nтри\r\n", "раз\r\nдва\r\nтри", "Pic1 a.jpg"}, // a link in a middle line
        {"#1~3~раз~Pic1 a.jpg\r\nдва\r\n", "раз\r\nдва", "Pic1 a.jpg"},
        {"#1~3~раз\r\r\nдва\r\n", "раз\r\n\r\nдва", ""}, // a CR alone ends a line
        {"#1~3~раз\rдва\n\nтри", "раз\r\nдва\r\n\r\nтри", ""},
        {"#1~3~\r\nдва\r\n#1~4~x\r\n", "\r\nдва", ""},
    };
    for (const Case &c : cases) {
        WorkGrid grid;
        ASSERT_TRUE(ParseWorkFile(cp(c.file), 16, grid)) << c.file;
        EXPECT_EQ(grid.cell(3, 1), u(c.text)) << c.file;
        EXPECT_EQ(grid.link(3), u(c.link)) << c.file;
    }
}

TEST(WorkFile, ALineOverTheCapIsRefusedInEveryFormAUtf8OneBeforeTheRestIsDecoded)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray head("#1~0~");
    const QByteArray zhe = QStringLiteral("ж").toUtf8(); // two bytes in UTF-8, one in the code page
    // A line of the cap's length in the code page plus `over`: the longest text a cell
    // takes, then its link.
    const auto line = [&](const QByteArray &letter, qsizetype over) {
        const qsizetype link = kMaxWorkLineBytes - head.size() - kMaxWorkCellChars - 1 + over;
        return head + letter.repeated(kMaxWorkCellChars) + '~' + QByteArray(link, 'l');
    };
    struct Case {
        const char *what;
        QByteArray file;
        bool read;
    };
    const Case cases[] = {
        {"plain at the cap", line("a", 0) + "\r\n", true},
        {"plain one over", line("a", 1) + "\r\n", false},
        {"plain one over as the last line", "#1~1~x\r\n" + line("a", 1), false},
        {"scrambled one over", xored(line("a", 1), 16), false},
        {"UTF-8 at the cap in the code page", bom + line(zhe, 0) + "\r\n", true},
        {"UTF-8 one over in the code page", bom + line(zhe, 1) + "\r\n", false},
        {"UTF-8 too long to be decoded, then a valid line",
         bom + head + QByteArray(4 * kMaxWorkLineBytes + 1, 'a') + "\r\n#1~1~x\r\n", false},
    };
    for (const Case &c : cases) {
        WorkGrid grid;
        grid.setCell(5, 2, u("bleibt"));
        EXPECT_EQ(ParseWorkFile(c.file, 16, grid), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(grid.cell(0, 1).size(), kMaxWorkCellChars) << c.what;
            EXPECT_EQ(grid.cell(5, 2), QString()) << c.what;
        } else {
            EXPECT_EQ(grid.cell(5, 2), u("bleibt")) << c.what << ": the grid stays";
        }
    }
}

// A cell's text is capped as the editor caps it: at kMaxWorkCellBytes it reads, one byte
// more and the file is no work the editor wrote (the grid stays), whether its lines follow
// one another or a link line stands between them.
TEST(WorkFile, ACellOverItsCapIsRefusedInEveryShape)
{
    // "#0~0~" and lines of text until the text holds `textBytes` bytes (CR LF between lines);
    // with `linkBetween` the second line carries the row's link, so the text's pieces are
    // no longer one run of the file's bytes.
    const auto cell = [](qsizetype textBytes, bool linkBetween) {
        QByteArray file = "#0~0~a";
        qsizetype size = 1;
        if (linkBetween) {
            file += "\r\nb~Pic1 a.jpg";
            size += 3;
        }
        const QByteArray line(998, 'c');
        while (textBytes - size - 2 - line.size() >= 3) {
            file += "\r\n" + line;
            size += 2 + line.size();
        }
        return file + "\r\n" + QByteArray(textBytes - size - 2, 'd') + "\r\n";
    };
    struct Case {
        const char *what;
        qsizetype textBytes;
        bool linkBetween;
        bool read;
    };
    const Case cases[] = {
        {"lines at the cap", kMaxWorkCellBytes, false, true},
        {"lines one byte over", kMaxWorkCellBytes + 1, false, false},
        {"joined pieces one byte over", kMaxWorkCellBytes + 1, true, false},
    };
    for (const Case &c : cases) {
        WorkGrid grid;
        grid.setCell(5, 2, u("bleibt"));
        EXPECT_EQ(ParseWorkFile(cell(c.textBytes, c.linkBetween), 16, grid), c.read) << c.what;
        if (c.read)
            EXPECT_EQ(grid.cell(0, 0).size(), c.textBytes) << c.what;
        else
            EXPECT_EQ(grid.cell(5, 2), u("bleibt")) << c.what;
    }
}

TEST(WorkFile, FormIsToldByTheFirstByte)
{
    EXPECT_EQ(DetectWorkFileForm(QByteArray(), 16), WorkFileForm::Empty);
    EXPECT_EQ(DetectWorkFileForm("#1~0~a", 16), WorkFileForm::Plain);
    EXPECT_EQ(DetectWorkFileForm(xored("#1~0~a", 16), 16), WorkFileForm::Scrambled);
    EXPECT_EQ(DetectWorkFileForm("x", 16), WorkFileForm::NotAWork);
    WorkGrid grid;
    grid.setCell(3, 1, u("bleibt"));
    EXPECT_FALSE(ParseWorkFile("xyz", 16, grid));
    EXPECT_EQ(grid.cell(3, 1), u("bleibt"));
}

TEST(WorkFile, TheScrollRangeFollowsTheHighestUsedRow)
{
    struct Case {
        int row;
        int column;
        int max;
    };
    const Case cases[] = {{-1, 0, 100}, {150, 1, 250}, {1950, 1, 1980}, {2000, 2, 1980}};
    for (const Case &c : cases) {
        WorkGrid grid;
        grid.setCell(3, 2, u("Kommentar"));
        if (c.row >= 0)
            grid.setCell(c.row, c.column, u("Text"));
        EXPECT_EQ(ScrollMaximumFor(grid), c.row < 0 ? 103 : c.max) << c.row;
    }
}

TEST(WorkFile, RowsMoveButRow2000StaysAndRow1999IsLostOnInsert)
{
    WorkGrid grid;
    grid.setCell(1999, 1, u("letzte"));
    grid.setCell(2000, 1, u("fest"));
    grid.setCell(5, 0, u("fünf"));
    grid.setLink(5, u("Pic1 a.jpg"));
    grid.insertRow(5);
    EXPECT_TRUE(grid.cell(5, 0).isEmpty());
    EXPECT_EQ(grid.link(6), u("Pic1 a.jpg"));
    EXPECT_TRUE(grid.cell(1999, 1).isEmpty());
    EXPECT_EQ(grid.cell(2000, 1), u("fest"));
    grid.deleteRow(5);
    EXPECT_EQ(grid.cell(5, 0), u("fünf"));
    EXPECT_EQ(grid.cell(2000, 1), u("fest"));
}

// A read grid keeps the file's texts undecoded until asked for; what is set since, and
// rows that move, must read and save as they would in a grid filled by hand.
TEST(WorkFile, AReadWorkEditedAndItsRowsMovedReadsAndSavesAsEdited)
{
    WorkGrid grid;
    ASSERT_TRUE(ParseWorkFile(cp(kExample) + cp("#1~3~раз~Pic1 b.jpg\r\nдва\r\n"), 16, grid));
    grid.setCell(1, 1, u("neu"));     // a read text replaced
    grid.setCell(1, 2, QString());    // and one emptied
    grid.setLink(0, u("Pic1 a.jpg")); // a read link replaced
    grid.setCell(2, 1, u("fünf"));    // a character the code page lacks stays while the grid lives
    grid.insertRow(1);                // rows 1.. move down, read and set texts alike
    EXPECT_EQ(grid.cell(0, 0), u("§12. Лекция Введение"));
    EXPECT_EQ(grid.cell(0, 1), u("Вступление к работе"));
    EXPECT_EQ(grid.link(0), u("Pic1 a.jpg"));
    EXPECT_TRUE(grid.rowEmpty(1));
    EXPECT_EQ(grid.cell(2, 1), u("neu"));
    EXPECT_TRUE(grid.cell(2, 2).isEmpty());
    EXPECT_EQ(grid.cell(3, 1), u("fünf"));
    EXPECT_EQ(grid.cell(4, 1), u("раз\r\nдва")); // a text the file held in pieces
    EXPECT_EQ(grid.link(4), u("Pic1 b.jpg"));
    grid.deleteRow(0);
    EXPECT_TRUE(grid.rowEmpty(0));
    EXPECT_TRUE(grid.link(0).isEmpty());
    EXPECT_EQ(grid.cell(1, 1), u("neu"));
    EXPECT_EQ(grid.highestUsedRow(), 3);
    // Row 3's link is lost without a column-0 text; "ü" is not in the code page.
    EXPECT_EQ(WorkFileBytes(grid, false, 16), cp("#1~1~neu\r\n#1~2~f?nf\r\n#1~3~раз\r\nдва\r\n"));
    grid.clear();
    EXPECT_EQ(grid.highestUsedRow(), -1);
    EXPECT_TRUE(WorkFileBytes(grid, false, 16).isEmpty());
}

// The grid shares the bytes it was read from: whatever the caller does with them afterwards,
// its texts stay.
TEST(WorkFile, AReadGridKeepsItsTextsWhenTheBytesItWasReadFromChange)
{
    QByteArray file = cp(kExample);
    QByteArray lent = cp(kExample);
    WorkGrid shared, borrowed;
    ASSERT_TRUE(ParseWorkFile(file, 16, shared));
    ASSERT_TRUE(ParseWorkFile(QByteArray::fromRawData(lent.constData(), lent.size()), 16, borrowed));
    file.fill('x');
    lent.fill('x');
    for (const WorkGrid *grid : {&shared, &borrowed}) {
        EXPECT_EQ(grid->cell(1, 1), u("Первая строка\r\nвторая строка"));
        EXPECT_EQ(grid->link(0), u("Call \\P12\\P12_1"));
    }
}

class WorkFiles : public testenv::Test {};

TEST_F(WorkFiles, AWorkIsReadInTheFormItWasWrittenWhateverScrambledFilesSays)
{
    WorkGrid grid;
    grid.setCell(4, 1, u("Привет"));
    grid.setCell(4, 0, u("Ссылка"));
    grid.setLink(4, u("Pic1 a.jpg"));
    const QString plain = env.writeFile("plain.rft", WorkFileBytes(grid, false, 16));
    const QString scrambled = env.writeFile("scrambled.rft", WorkFileBytes(grid, true, shell::kDefaultScrambleKey));
    // A work an older version saved under its key 16 reads too.
    const QString older = env.writeFile("older.rft", WorkFileBytes(grid, true, shell::kLegacyScrambleKey));
    for (const bool mode : {false, true}) {
        shell::writableState().ScrambledFiles = mode;
        for (const QString &path : {plain, scrambled, older}) {
            WorkGrid back;
            ASSERT_TRUE(ReadWorkFile(path, back)) << path.toStdString();
            EXPECT_EQ(back.cell(4, 1), u("Привет"));
            EXPECT_EQ(back.link(4), u("Pic1 a.jpg"));
        }
    }
    EXPECT_TRUE(env.answers.records().empty());
}

// The reader reuses its read buffer from work to work: grids read earlier keep their texts.
TEST_F(WorkFiles, WorksReadOneAfterAnotherEachKeepTheirTexts)
{
    std::vector<WorkGrid> grids(4);
    for (int i = 0; i < 4; ++i) {
        WorkGrid grid;
        grid.setCell(i, 1, u("Работа %1").arg(i));
        const QString path = env.writeFile(QStringLiteral("w%1.rft").arg(i),
                                           WorkFileBytes(grid, i % 2 == 1, shell::kDefaultScrambleKey));
        ASSERT_TRUE(ReadWorkFile(path, grids[static_cast<size_t>(i)])) << i;
        if (i == 2)
            grids[0] = WorkGrid(); // its bytes are free for the next work
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(grids[static_cast<size_t>(i)].cell(i, 1), u("Работа %1").arg(i));
        EXPECT_EQ(grids[static_cast<size_t>(i)].highestUsedRow(), i);
    }
}

TEST_F(WorkFiles, AFileThatIsNoWorkGivesTheOpenErrorAndLeavesTheGrid)
{
    const QString path = env.writeFile("x.rft", "x garbage");
    WorkGrid grid;
    grid.setCell(1, 1, u("bleibt"));
    EXPECT_FALSE(ReadWorkFile(path, grid));
    EXPECT_EQ(grid.cell(1, 1), u("bleibt"));
    ASSERT_EQ(env.answers.records().size(), 1u);
    EXPECT_EQ(env.answers.records()[0].request.text, u("Ошибка при открытии файла ") + path);
}

// Only a regular file opens as a work: a pipe neither hangs the editor nor opens empty, a
// link (to a work or to an endless device) is not followed; each is named in the message.
TEST_F(WorkFiles, APipeOrALinkIsRefusedAndNamed)
{
    WorkGrid grid;
    grid.setCell(0, 1, u("Привет"));
    const QString work = env.writeFile("real.rft", WorkFileBytes(grid, false, 16));
    const QString fifo = env.root() + "/pipe.rft", toWork = env.root() + "/link.rft", toZero = env.root() + "/zero.rft";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(work, toWork));
    ASSERT_TRUE(QFile::link("/dev/zero", toZero));
    for (const QString &path : {fifo, toWork, toZero}) {
        env.answers.clear();
        WorkGrid back;
        back.setCell(1, 1, u("bleibt"));
        EXPECT_FALSE(ReadWorkFile(path, back)) << path.toStdString();
        EXPECT_EQ(back.cell(1, 1), u("bleibt"));
        EXPECT_EQ(env.answers.texts(), QStringList{u("Ошибка при открытии файла ") + path});
    }
}

// A work of one cell of 63 MiB, under the file cap (once 36 s and 480 MB, half that with a
// UTF-8 mark), is refused with the open message at about the cost of reading its bytes:
// a few times a plain read of the same file into fresh memory (where fresh pages are dear,
// as on this virtual machine, both pay for them; decoding the UTF-8 makes it some 6 times),
// and the peak memory grows by far less than 300 MiB. Both are timed in this thread's CPU
// time, which a machine busy with other work does not stretch as it does the clock.
TEST_F(WorkFiles, AHugeCellIsRefusedWithTheMessageAtTheCostOfAReadInBoundedMemory)
{
    for (const bool bom : {false, true}) {
        SCOPED_TRACE(bom ? "UTF-8 with its mark" : "code page");
        QByteArray file = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        file += "#1~0~";
        const QByteArray line = (bom ? QStringLiteral("ж").toUtf8().repeated(4000) : QByteArray(8000, 'z')) + "\r\n";
        while (file.size() < (qsizetype(63) << 20))
            file += line;
        const QString path = env.writeFile(QStringLiteral("huge.rft"), file);
        file = QByteArray();
        const auto cpuNs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        const auto plainRead = [&] {
            const qint64 start = cpuNs();
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().size(), QFileInfo(path).size());
            return cpuNs() - start;
        };
        const auto refuse = [&] {
            env.answers.clear();
            WorkGrid grid;
            const qint64 start = cpuNs();
            EXPECT_FALSE(ReadWorkFile(path, grid));
            const qint64 ns = cpuNs() - start;
            EXPECT_EQ(env.answers.texts(), QStringList{u("Ошибка при открытии файла ") + path});
            return ns;
        };
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        qint64 refused = refuse();
        getrusage(RUSAGE_SELF, &after);
        qint64 read = plainRead();
        for (int turn = 0; turn < 2; ++turn) {
            refused = std::min(refused, refuse());
            read = std::min(read, plainRead());
        }
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300 * 1024) << "kilobytes";
        // The fault this guards against cost hundreds of reads; twice the usual ratio is room
        // enough for a machine whose other work shares its caches.
        EXPECT_LE(refused, 16 * read) << refused << " ns against a plain read's " << read << " ns";
        std::fprintf(stderr, "63 MiB cell (%s): refused in %.1f ms, a plain read %.1f ms, peak +%ld MiB\n",
                     bom ? "UTF-8" : "code page", refused / 1e6, read / 1e6,
                     (after.ru_maxrss - before.ru_maxrss) / 1024);
    }
}

TEST_F(WorkFiles, ASaveWritesInTheFormScrambledFilesGives)
{
    WorkGrid grid;
    grid.setCell(0, 1, u("Текст"));
    const QString path = env.root() + QStringLiteral("/w.rft");
    for (const bool mode : {false, true}) {
        shell::writableState().ScrambledFiles = mode;
        ASSERT_TRUE(WriteWorkFile(path, grid));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), WorkFileBytes(grid, mode, shell::state().ScrambleKey));
    }
}

// Every work the editor saves opens again: cells of the editor's longest texts typed as one
// line, beside the longest link, in every column and the last row, plain and scrambled.
TEST_F(WorkFiles, AWorkWithTheEditorsLongestCellsAndLinkOpensAgain)
{
    const QString path = env.root() + QStringLiteral("/long.rft");
    for (qsizetype chars = kMaxWorkCellChars - 5; chars <= kMaxWorkCellChars; ++chars) {
        for (const bool scrambled : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 characters, scrambled %2").arg(chars).arg(scrambled).toStdString());
            shell::writableState().ScrambledFiles = scrambled;
            WorkGrid grid;
            for (int column = 0; column < WorkGrid::kColumns; ++column)
                grid.setCell(WorkGrid::kRows - 1, column, QString(chars, QChar(u'я')));
            grid.setLink(WorkGrid::kRows - 1, QString(kMaxWorkCellChars + 10, u'l'));
            ASSERT_TRUE(WriteWorkFile(path, grid));
            WorkGrid back;
            ASSERT_TRUE(ReadWorkFile(path, back));
            for (int column = 0; column < WorkGrid::kColumns; ++column)
                EXPECT_EQ(back.cell(WorkGrid::kRows - 1, column).size(), chars);
            EXPECT_EQ(back.link(WorkGrid::kRows - 1).size(), kMaxWorkCellChars);
        }
    }
}

TEST_F(WorkFiles, ASaveKilledBeforeItsRenameLeavesACopyTheNextSaveClears)
{
    // A program killed while it saves: a child saves a large work again and again and is
    // killed -9 the moment its unfinished copy is seen, until a kill leaves one behind.
    WorkGrid grid;
    for (int row = 0; row < 100; ++row)
        grid.setCell(row, 1, QString(20'000, u'ж'));
    const QString path = env.root() + QStringLiteral("/w.rft");
    const auto leftovers = [&] {
        return QDir(env.root()).entryList({QStringLiteral(".w.rft.kronav-*")}, QDir::Files | QDir::Hidden);
    };
    for (int round = 0; round < 50 && leftovers().isEmpty(); ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;)
                ASSERT_TRUE(WriteWorkFile(path, grid));
        }
        ASSERT_GT(child, 0);
        QElapsedTimer waited;
        waited.start();
        while (leftovers().isEmpty() && waited.elapsed() < 30000) {
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    const QStringList left = leftovers();
    ASSERT_FALSE(left.isEmpty()) << "no kill fell between a copy's creation and its rename";
    // A save in progress in a program that runs (this one) stays, and so does a teacher's
    // copy of any name; the killed one's goes with the next save.
    const QString killed = env.root() + u'/' + left.first();
    const QString live = QFile::decodeName(plat::temporaryPrefixFor(QFile::encodeName(path))) + "Zzzzzz";
    env.writeFile(QFileInfo(live).fileName(), "in progress");
    env.writeFile(QStringLiteral("w.rft.Zzzzzz"), "a teacher's copy");
    ASSERT_TRUE(WriteWorkFile(path, grid));
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(env.root() + QStringLiteral("/w.rft.Zzzzzz")));
    WorkGrid back;
    EXPECT_TRUE(ReadWorkFile(path, back));
}
} // namespace
