/*
 * Checks the reader that takes a text file line by line, starting from an offset that the caller
 * keeps. ReadTextLine moves the offset past the line it returns; at the end, or on a bad handle,
 * it returns false and leaves the text as it was. A plain restatement of the reading rule serves
 * as the measure, first proved on fixed cases and then compared with the reader on random bytes.
 * Other tests rewind, rewrite or unscramble a file between two calls, to show that nothing read
 * ahead is served when it no longer holds.
 */
#include "platform/files/handles.h"
#include "platform/text/text.h"
#include "shell/linereader.h"
#include "shell/writable_state.h"
#include "tests/shell/shell_helpers.h"

#include <QFile>
#include <QThread>
#include <random>

using namespace shell;

namespace {

// One line as raw bytes, with the offset at which the next read begins. Both are compared, so a
// reader that gets the text right but stops at the wrong byte still fails.
struct Line {
    QByteArray text;
    int32_t next;
    bool operator==(const Line &) const = default;
};

// Lets a failed comparison print its lines. The text is cut at 40 bytes, since a line can have
// 8192.
std::ostream &operator<<(std::ostream &os, const Line &l)
{
    return os << '"' << l.text.left(40).toStdString() << (l.text.size() > 40 ? "...\"(" : "\"(") << l.text.size()
              << ") next " << l.next;
}

// The reading rule as a reader that reads one 8192-byte block per line would apply it to
// the file's bytes: the oracle for the buffered reader. A CR ends a line and skips the
// byte after it; an LF before any CR ends a line by itself.
std::vector<Line> oracle(const QByteArray &file, int32_t offset = 0)
{
    std::vector<Line> lines;
    for (;;) {
        QByteArray block = offset < file.size() ? file.mid(offset, 8192) : QByteArray();
        // The block is filled up with blanks, so the end of the file looks like trailing blanks
        // and needs no rule of its own.
        block.append(QByteArray(8192 - block.size(), ' '));
        const qsizetype cr = block.indexOf('\r');
        // An LF is sought before the CR alone; the one in a CR LF pair lies after it and is the
        // byte that gets skipped.
        const qsizetype lf = block.left(cr >= 0 ? cr : block.size()).indexOf('\n');
        if (lf >= 0) {
            offset += static_cast<int32_t>(lf + 1);
            lines.push_back({block.left(lf), offset});
            continue;
        }
        if (cr >= 0) {
            // The skipped byte is counted even where the file has none: "A" with a lone CR is 2
            // bytes long, and the next offset is 3. That is why the offset is compared with the
            // size before a block is taken.
            offset += static_cast<int32_t>(cr + 2);
            lines.push_back({block.left(cr), offset});
            continue;
        }
        // No line end in the block: the blanks at both ends are cut off, unlike in a line that has
        // an end. The offset moves just past the last byte that is not blank, so "   abc   " read
        // from offset 3 gives "abc" and 3 + 6 = 9.
        qsizetype first = 0, last = block.size();
        while (first < last && block[first] == ' ')
            ++first;
        while (last > first && block[last - 1] == ' ')
            --last;
        // A block of nothing but blanks is the end, even if text follows further on in the file.
        if (first == last)
            return lines;
        offset += static_cast<int32_t>(last);
        lines.push_back({block.mid(first, last - first), offset});
    }
}

class LineReaderTest : public shelltest::ShellTest {
protected:
    QString write(const QString &name, const QByteArray &bytes) const
    {
        return env.writeFile(QStringLiteral("work/") + name, bytes);
    }
    std::vector<Line> readAll(const QString &path, int32_t offset = 0)
    {
        std::vector<Line> lines;
        const int16_t h = OpenTextFile(path, 0);
        EXPECT_GE(h, 0);
        QString text = QStringLiteral("unchanged");
        while (ReadTextLine(h, offset, text))
            lines.push_back({plat::toCp1251(text), offset});
        // The call that returned false must not have touched the text: it still holds the last
        // line, or the starting word if there was none.
        EXPECT_EQ(text, lines.empty() ? QStringLiteral("unchanged") : plat::fromCp1251(lines.back().text));
        plat::closeFile(h);
        return lines;
    }
};

TEST_F(LineReaderTest, LinesAndOffsets)
{
    const QByteArray x8191(8191, 'x'), x9000(9000, 'x');
    struct Case {
        const char *name;
        QByteArray file;
        std::vector<Line> lines;
    };
    // Three cases turn on single bytes. In "CR skips any one byte" the x is lost, being the byte
    // after the CR. With the CR as the 8192nd byte, at index 8191, the LF lies outside the block,
    // yet the next offset is 8191 + 2 = 8193. After a block of blanks the B is not reached.
    const Case cases[] = {
        {"empty file", "", {}},
        {"empty line between", "A\r\n\r\nB", {{"A", 3}, {"", 5}, {"B", 6}}},
        {"blanks kept before CR", "  A b  \r\n", {{"  A b  ", 9}}},
        {"last line without CR LF", "x\r\n   abc   ", {{"x", 3}, {"abc", 9}}},
        {"ends with CR alone", "A\r", {{"A", 3}}},
        {"LF alone ends a line", "a\nb\n", {{"a", 2}, {"b", 4}}},
        {"LF alone, last line without one", "a\n\n  b  ", {{"a", 2}, {"", 3}, {"b", 6}}},
        {"CR LF stays one line end", "a\r\nb\r\n", {{"a", 3}, {"b", 6}}},
        {"LF then CR LF", "a\nb\r\n", {{"a", 2}, {"b", 5}}},
        {"CR skips any one byte", "a\rxb\r\n", {{"a", 3}, {"b", 6}}},
        {"blank tail is the end", "A\r\n     ", {{"A", 3}}},
        {"a block of blanks is the end", "A\r\n" + QByteArray(8192, ' ') + "B\r\n", {{"A", 3}}},
        {"CR as the 8192nd byte", x8191 + "\r\nB", {{x8191, 8193}, {"B", 8194}}},
        {"9000-byte line", x9000, {{x9000.left(8192), 8192}, {x9000.left(808), 9000}}},
        {"Cyrillic",
         plat::toCp1251(QStringLiteral("Параграф §1\r\nЁлка\r\n")),
         {{plat::toCp1251(QStringLiteral("Параграф §1")), 13}, {plat::toCp1251(QStringLiteral("Ёлка")), 19}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The oracle is held to the lines written by hand first, so that the random test can rely
        // on it.
        EXPECT_EQ(oracle(c.file), c.lines);
        EXPECT_EQ(readAll(write(QStringLiteral("case.txt"), c.file)), c.lines);
    }
}

TEST_F(LineReaderTest, BufferedReadGivesTheSameLinesAsOneBlockPerLine)
{
    // Lines of every length around the block size, blanks and stray LFs, across many
    // read-ahead chunks.
    std::mt19937 random(7);
    QByteArray file;
    while (file.size() < 600000) {
        // Kind 0 gives 8000 to 8399 bytes, on both sides of the 8192 limit, kind 1 gives none, and
        // the others up to 199. Kinds 2 and 3 differ in their ending: 5000 blanks without a line
        // end, or a lone CR, which swallows the first byte of what follows.
        const int kind = random() % 10;
        const int length = kind == 0 ? 8000 + random() % 400 : kind == 1 ? 0 : random() % 200;
        for (int i = 0; i < length; ++i) {
            // Of 40 values one gives an LF within the line and seven give a blank; the rest are
            // letters.
            const int r = random() % 40;
            file.append(r == 0 ? '\n' : r < 8 ? ' ' : static_cast<char>('a' + r % 26));
        }
        file.append(kind == 2 ? QByteArray(5000, ' ') : kind == 3 ? QByteArray("\r") : QByteArray("\r\n"));
    }
    file.append("tail");
    const QString path = write(QStringLiteral("random.txt"), file);
    const std::vector<Line> expected = oracle(file);
    // A guard against an early end: without it two short lists could agree and prove little.
    ASSERT_GT(expected.size(), 300u);
    EXPECT_EQ(readAll(path), expected);
    // From the middle of a line as well.
    EXPECT_EQ(readAll(path, 123457), oracle(file, 123457));
}

TEST_F(LineReaderTest, InterleavedFilesKeepTheirOwnOffsets)
{
    const int16_t a = OpenTextFile(write(QStringLiteral("a.txt"), "a1\r\na2\r\na3\r\n"), 0);
    const int16_t b = OpenTextFile(write(QStringLiteral("B.txt"), "b1\r\nb2\r\n"), 64);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto &offsets = shell::writableState().LineReaderOffsets;
    // The offsets are kept per handle in the shared state and must be zero before the first read.
    offsets[a] = offsets[b] = 0;
    QStringList seen;
    QString text;
    // B.txt has two lines, so its third turn gives "end" while a.txt is still at its third line.
    for (int16_t h : {a, b, a, b, a, b}) {
        if (ReadTextLine(h, offsets[h], text))
            seen << text;
        else
            seen << QStringLiteral("end");
    }
    EXPECT_EQ(seen.join(u' '), QStringLiteral("a1 b1 a2 b2 a3 end"));
    // Each line takes 4 bytes with its CR LF: three of them end at 12, two at 8.
    EXPECT_EQ(offsets[a], 12);
    EXPECT_EQ(offsets[b], 8);
    // A rewound handle starts its file again; the other keeps its place.
    shell::writableState().LineReaderAtEnd[a] = true;
    // The rewind clears the end flag and sets the handle's offset back to the start, as the next
    // read shows.
    RewindLineReader(a);
    EXPECT_FALSE(shell::state().LineReaderAtEnd[a]);
    ASSERT_TRUE(ReadTextLine(a, offsets[a], text));
    EXPECT_EQ(text, QStringLiteral("a1"));
    EXPECT_EQ(offsets[b], 8);
    plat::closeFile(a);
    plat::closeFile(b);
}

TEST_F(LineReaderTest, ScrambledFileFromMidBlockComesOutPlain)
{
    QByteArray plain = plat::toCp1251(QStringLiteral("Pic 1 \\ini\\Фон.pic\r\nПауза 5\r\nТекст конец\r\n"));
    QByteArray scrambled = plain;
    // Applying the same XOR twice gives the byte back, so the reader undoes this with the same
    // key. Each byte is changed by itself, so offsets stay those of the plain text and reading can
    // start in mid-file.
    for (char &c : scrambled)
        c = static_cast<char>(c ^ kDefaultScrambleKey);
    const QString path = write(QStringLiteral("P1.SCR"), scrambled);
    // The first byte of the second line, which leaves two lines to read.
    const int32_t middle = static_cast<int32_t>(plain.indexOf("\r\n") + 2);
    shell::writableState().ScrambledFiles = true;
    EXPECT_EQ(readAll(path, middle), oracle(plain, middle));
    ASSERT_EQ(readAll(path, middle).size(), 2u);
    // The same file read plain is not the text (the script engine relies on that).
    shell::writableState().ScrambledFiles = false;
    const auto asStored = readAll(path, middle);
    ASSERT_FALSE(asStored.empty());
    EXPECT_NE(asStored[0].text, QByteArray(plat::toCp1251(QStringLiteral("Пауза 5"))));
}

TEST_F(LineReaderTest, SwitchingScrambledFilesBetweenLines)
{
    QByteArray file = "plain\r\n";
    // Everything after the first line is scrambled, its line ends included, so the lines cannot be
    // told apart until the bytes are decoded.
    for (char c : QByteArray("hidden\r\nplain again\r\n"))
        file.append(static_cast<char>(c ^ kDefaultScrambleKey));
    const int16_t h = OpenTextFile(write(QStringLiteral("mixed.txt"), file), 0);
    int32_t offset = 0;
    QString text;
    ASSERT_TRUE(ReadTextLine(h, offset, text));
    EXPECT_EQ(text, QStringLiteral("plain"));
    // The scrambled bytes may already have been read ahead with the first line, so the flag has to
    // count at the moment a line is taken and not when the bytes were fetched.
    shell::writableState().ScrambledFiles = true;
    ASSERT_TRUE(ReadTextLine(h, offset, text));
    EXPECT_EQ(text, QStringLiteral("hidden"));
    ASSERT_TRUE(ReadTextLine(h, offset, text));
    EXPECT_EQ(text, QStringLiteral("plain again"));
    plat::closeFile(h);
}

TEST_F(LineReaderTest, FailuresAreReported)
{
    // A file that cannot be opened gives -1, and passing that on to ReadTextLine just returns
    // false.
    EXPECT_EQ(OpenTextFile(env.root() + QStringLiteral("/work/missing.txt"), 0), -1);
    int32_t offset = 0;
    QString text = QStringLiteral("kept");
    // Neither a negative handle nor one that was not opened may change the text or the offset.
    EXPECT_FALSE(ReadTextLine(-1, offset, text));
    EXPECT_FALSE(ReadTextLine(999, offset, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(offset, 0);
}

TEST_F(LineReaderTest, ReadingFromTheStartAgainSeesARewrittenFile)
{
    const QString path = write(QStringLiteral("index.txt"), "old\r\n");
    const int16_t h = OpenTextFile(path, 64);
    int32_t offset = 0;
    QString text;
    ASSERT_TRUE(ReadTextLine(h, offset, text));
    // The new content is as long as the old, 5 bytes, so its size does not give the change away.
    // The handle stays open while the file is rewritten.
    write(QStringLiteral("index.txt"), "new\r\n");
    offset = 0;
    ASSERT_TRUE(ReadTextLine(h, offset, text));
    EXPECT_EQ(text, QStringLiteral("new"));
    plat::closeFile(h);
}

TEST_F(LineReaderTest, AFileChangedOnDiscIsReadAgainAtTheNextLine)
{
    // An outside editor saves the file in place while it is being read: the next line
    // comes from the new content, not from what was read ahead.
    struct Case {
        const char *name;
        QByteArray after;
        const char *second;
    };
    // Each new content starts with the same 10 bytes, so the offset reached after the first line
    // still falls on the start of a line. In "shorter" the file ends right there, and the null
    // pointer stands for a read that must return false.
    const Case cases[] = {
        {"same size", "line one\r\nLINE TWO\r\n", "LINE TWO"},
        {"longer", "line one\r\nanother second line\r\n", "another second line"},
        {"shorter", "line one\r\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("edited.txt"), "line one\r\nline two\r\n");
        const int16_t h = OpenTextFile(path, 64);
        int32_t offset = 0;
        QString text;
        ASSERT_TRUE(ReadTextLine(h, offset, text));
        QThread::msleep(20); // a later tick of the file system's clock
        QFile f(path);
        // The file is emptied and refilled rather than replaced, so the open handle still refers
        // to it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(c.after);
        // Closing writes out what QFile holds in its buffer; without it the next read could meet
        // an empty file.
        f.close();
        EXPECT_EQ(ReadTextLine(h, offset, text), c.second != nullptr);
        if (c.second) {
            EXPECT_EQ(text, QString::fromLatin1(c.second));
        }
        plat::closeFile(h);
    }
}

} // namespace
