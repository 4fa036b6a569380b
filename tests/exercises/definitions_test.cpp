/*
 * Checks how definition files are read: which lines the conditions P, Z, V, X and U let through,
 * how text is split into fields, and how glossary entries are looked up. Input files are written
 * into the course folder of the test environment and then go through DefinitionFile, or through
 * LoadTermEntries and TermGlossary for ini/therm.ini. The conditions live in the line filter
 * shared with the script reader, so what one file sets is still there for the next, apart from the
 * P skip, which each file gives back. Tests therefore reset the filter wherever a reading must
 * start from the defaults.
 */
#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/writable_state.h"
#include "script/writable_state.h"

#include "script/line_filter.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QSet>

using namespace exercises;

namespace {

class Definitions : public testenv::Test {
protected:
    void SetUp() override
    {
        // Shell state, line filter and alternation memory are globals that outlive a test, so each
        // test starts by putting them back; otherwise the result would depend on the order of the
        // tests.
        shell::resetShellState();
        script::writableLineFilter().reset();
        LastDefinitionAlternation() = 0;
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        // A fixed seed makes the P draws repeat from run to run, which the alternation test relies
        // on.
        script::SeedAlternation(7);
    }
    QString file(const QString &name, const QStringList &lines)
    {
        // The last line gets its CRLF too, and an empty list still writes one CRLF, so the "empty
        // file" case really reads a single blank line.
        return env.writeText(QStringLiteral("course/") + name,
                             lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // Every content line of the file, joined by "|"; a format error shows as "!" + line.
    QString readAll(const QStringList &lines, const QString &name = QStringLiteral("def.ini"))
    {
        DefinitionFile f(file(name, lines));
        EXPECT_TRUE(f.isOpen());
        QStringList out;
        QString line;
        // Only kDefinitionEnd leaves the loop. A format error does not end the file, so the lines
        // after it are still collected.
        for (;;) {
            const int16_t r = f.next(line);
            if (r == kDefinitionEnd)
                break;
            out << (r == kDefinitionFormatError ? u'!' + line : line);
        }
        return out.join(u'|');
    }
};

TEST_F(Definitions, TheReaderDropsCommentsAndObeysConditionLines)
{
    struct Case {
        const char *name;
        const char *level;
        int16_t scale;
        QStringList lines;
        QString read;
    };
    // Worked examples: "X 1" admits scale 1 alone, while "X 2" admits scales 2 and 3, so b is read
    // in both of those cases. "U 12" lists levels 1 and 2 digit by digit, so level 3 drops a. "V
    // #2" and "Z #1" set the current value, whereas "V 1" tests it. In the format cases 40000 and
    // 70000 do not fit 16 bits; the failed conditions close no block, so a is still read.
    const Case cases[] = {
        {"empty file", "3", 1, {}, ""},
        {"only comments and conditions", "3", 1, {";a", "", "Z 1", "U", "P"}, ""},
        {"blanks and a ; after a blank are content", "3", 1, {"   ", " ;x", ";y"}, "   | ;x"},
        {"V 0 admits value 0 only", "3", 1, {"V 0", "a", "V 1", "b"}, "a"},
        {"V alone and V with text admit every value", "3", 1, {"V #2", "V 1", "a", "V", "b", "V x", "c"}, "b|c"},
        {"V with nothing after it admits every value", "3", 1, {"V #2", "V ", "a"}, "a"},
        {"X 1 at scale 1", "3", 1, {"X 1", "a", "X 2", "b", "X 3", "c", "X 0", "d", "X", "e"}, "a|d|e"},
        {"X at scale 2", "3", 2, {"X 1", "a", "X 2", "b", "X 3", "c", "X 0", "d", "X", "e"}, "b|d|e"},
        {"X at scale 3", "3", 3, {"X 1", "a", "X 2", "b", "X 3", "c", "X 0", "d", "X", "e"}, "b|c|d|e"},
        {"Z with nothing after it admits variant 0 only", "3", 1, {"Z ", "a", "Z #1", "b", "Z", "c"}, "a|c"},
        {"U 12 at level 1", "1", 1, {"U 12", "a", "U", "b"}, "a|b"},
        {"U 12 at level 3", "3", 1, {"U 12", "a", "U ", "b"}, "b"},
        {"lower-case letters and words are content",
         "3",
         1,
         {"z 1", "v 2", "x 3", "u 1", "p 0", "Pic a", "Zz"},
         "z 1|v 2|x 3|u 1|p 0|Pic a|Zz"},
        {"conditions inside a skipped block still apply", "3", 1, {"P 0", "Z #3", "P", "Z 3", "a"}, "a"},
        {"a P line in a rejected block changes nothing", "3", 1, {"P 0", "U 1", "P", "U", "a"}, ""},
        {"format errors name the line",
         "3",
         1,
         {"P x", "Z 40000", "V #-40000", "X 70000", "a"},
         "!P x|!Z 40000|!V #-40000|!X 70000|a"},
        {"P * after a taken block does not read its number", "3", 1, {"P 100", "a", "P * x", "b", "P"}, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "V #2" or "Z #3" from one case would otherwise decide which lines the next case admits.
        script::writableLineFilter().reset();
        shell::writableState().CurrentLevel = QString::fromLatin1(c.level);
        shell::writableState().ScaleFactor = c.scale;
        EXPECT_EQ(readAll(c.lines), c.read);
    }
}

TEST_F(Definitions, AlternationsAlternateBetweenReadingsAndChainAsOneChoice)
{
    // "P *" takes the opposite of the block before it, so one of A and B is read, and the next
    // reading of the same lines must give the other. The closing P lets "end" through both times.
    const QStringList half = {"P 50", "A", "P *", "B", "P", "end"};
    const QString first = readAll(half);
    const QString second = readAll(half);
    EXPECT_TRUE(first == u"A|end" || first == u"B|end") << first.toStdString();
    EXPECT_NE(first, second);

    // "P 50 / P * 50 / P *": exactly one of the three blocks, each of them sometimes.
    const QStringList chain = {"P 50", "A", "P * 50", "B", "P *", "C", "P"};
    QSet<QString> seen;
    // Only the line filter is reset between runs; the alternation memory carries on, so the choice
    // can vary. Forty runs leave ample room for all three blocks to turn up.
    for (int run = 0; run < 40; ++run) {
        script::writableLineFilter().reset();
        const QString read = readAll(chain);
        EXPECT_TRUE(read == u"A" || read == u"B" || read == u"C") << read.toStdString();
        seen.insert(read);
    }
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(Definitions, ABlockLeftOpenAtTheEndOfAFileHidesNothingAfterIt)
{
    // The file ends inside the skipped "P 0" block without a closing P.
    readAll({"P 0", "never"}, QStringLiteral("one.ini"));
    EXPECT_EQ(script::lineFilter().PBlockSkip, 0); // the script reader reads on
    EXPECT_EQ(readAll({"first"}, QStringLiteral("two.ini")), u"first");

    // A test called from inside a skipped script block gives the skip back.
    script::writableLineFilter().PBlockSkip = -1;
    // The file starts with its own open P state although the script is skipping, and the script's
    // -1 is put back afterwards.
    EXPECT_EQ(readAll({"line"}, QStringLiteral("three.ini")), u"line");
    EXPECT_EQ(script::lineFilter().PBlockSkip, -1);
    // Z, V, X and U stay shared.
    readAll({"Z 4"}, QStringLiteral("four.ini"));
    EXPECT_EQ(script::lineFilter().ZBlockVariant, 4);
}

TEST_F(Definitions, SplitFieldsKeepsEveryPiece)
{
    struct Case {
        QString text;
        QStringList parts;
    };
    // Separators are dropped and blanks kept. "KEY = 1,,2\tx" holds four separators and gives five
    // parts, the third one empty; empty text has none and still gives one part.
    const Case cases[] = {
        {"", {""}},
        {"a,b,", {"a", "b", ""}},
        {"KEY = 1,,2\tx", {"KEY ", " 1", "", "2", "x"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitFields(c.text, QStringLiteral("=,\t")), c.parts) << c.text.toStdString();
        EXPECT_EQ(CountSeparators(c.text, QStringLiteral("=,\t")) + 1, c.parts.size());
    }
    // Overlapping matches count: "aa" is found at positions 0 and 1.
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaa"), QStringLiteral("aa")), 2);
}

TEST_F(Definitions, TermEntriesComeInFileOrderWithTheirDefinitions)
{
    QStringList therm;
    for (int i = 1; i <= 45; ++i)
        therm << QStringLiteral("%1,1,Термин %1,- определение %1").arg(i);
    // The first two fields form the key and the third is the term. The rest is the definition, so
    // its own commas survive, while the link tags are removed and their text stays.
    therm[9] = QStringLiteral("10,1,Вече,- народное собрание, <a1 Therm 2>совет</a> города");
    therm << QStringLiteral("  77,1,Пробел,- не найдётся");
    file(QStringLiteral("ini/therm.ini"), therm);

    // The names are trimmed before the comparison, and an unknown name such as 99,1 is simply not
    // found. Entry 10 comes before 40 because the order of the file counts, not that of the
    // request.
    const TermEntriesResult r =
        LoadTermEntries({QStringLiteral("40,1"), QStringLiteral(" 10,1 "), QStringLiteral("99,1")});
    EXPECT_TRUE(r.formatError.isEmpty()) << r.formatError.toStdString();
    ASSERT_EQ(r.entries.size(), 2);
    EXPECT_EQ(r.entries[0].Term, u"Вече");
    EXPECT_EQ(r.entries[0].Field2, u"1");
    EXPECT_EQ(r.entries[0].Definition, u"- народное собрание, совет города");
    EXPECT_EQ(r.entries[1].Term, u"Термин 40");

    EXPECT_TRUE(LoadTermEntries({QStringLiteral("77,1")}).entries.isEmpty()); // leading blanks

    file(QStringLiteral("ini/therm.ini"), {"1,1,a,-b", "oops,one comma", "2,1,c,-d"});
    EXPECT_EQ(LoadTermEntries({QStringLiteral("2,1")}).formatError, u"oops,one comma");
}

// A glossary read once answers every lookup as a walk over its lines would: each
// matching line in file order (a key twice gives two entries), a stop once every name
// is found, and the line where the reading stopped reached only when it is not.
TEST_F(Definitions, GlossaryLookupsMeetTheLinesInFileOrder)
{
    file(QStringLiteral("ini/therm.ini"), {"5,1,Пять,-a", "3,1,Три,-b", "5,1,Пять снова,-c", "4,1,no definition",
                                           "7,1,Семь,-d", "oops,one comma", "8,1,after,-e"});
    struct Case {
        QStringList names;
        QStringList terms;
        QString error;
    };
    const Case cases[] = {
        {{"5,1"}, {"Пять"}, {}},
        {{"5,1", " 5,1"}, {"Пять", "Пять снова"}, {}},
        {{"7,1", "3,1", "5,1"}, {"Пять", "Три", "Пять снова"}, {}},
        {{"3,1", "9,9"}, {"Три"}, "oops,one comma"},
        {{"4,1", "7,1"}, {}, "4,1,no definition"},
        {{"8,1"}, {}, "oops,one comma"},
        {{}, {}, "oops,one comma"},
    };
    // Built after the file is written, since it is read once here and then serves all the cases.
    const TermGlossary glossary;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(u'|').toStdString());
        for (const TermEntriesResult &r : {glossary.find(c.names), LoadTermEntries(c.names)}) {
            QStringList terms;
            for (const TermEntry &e : r.entries)
                terms << e.Term;
            EXPECT_EQ(terms, c.terms);
            EXPECT_EQ(r.formatError, c.error);
        }
    }
}

TEST_F(Definitions, AMissingGlossarySaysSo)
{
    const TermEntriesResult r = LoadTermEntries({QStringLiteral("1,1")});
    EXPECT_TRUE(r.fileMissing);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Couldn't open Therm's file")});
    EXPECT_EQ(env.answers.records().at(0).request.icon(), plat::vbCritical);
}

TEST_F(Definitions, HostileFilesEndWithoutACrash)
{
    const QString longLine = QString(1 << 20, u'x');
    const QString commas = QStringLiteral("1,1") + QString(10000, u',');
    // 7919 is odd, so the products run through all 256 byte values, the same way in every run.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) & 0xff);
    env.writeFile(QStringLiteral("course/ini/therm.ini"), noise);
    LoadTermEntries({QStringLiteral("1,1")});
    file(QStringLiteral("ini/therm.ini"), {longLine, commas});
    const TermEntriesResult r = LoadTermEntries({QStringLiteral("1,1")});
    ASSERT_EQ(r.entries.size(), 1); // the line reader hands a long line over in pieces
    // The first two commas after the key end the second field and an empty term; those that follow
    // belong to the definition.
    EXPECT_TRUE(r.entries[0].Definition.startsWith(QStringLiteral(",,,")));
}

} // namespace
