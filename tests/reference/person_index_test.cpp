// Which lines of the person file open an entry, the one order of the person names, the
// index file (used while current, rebuilt when older or lying) and an entry taken apart.

#include "reference/person_index.h"

#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "tests/reference/reference_helpers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <gtest/gtest.h>

using namespace reference;

namespace {

struct LifeDatesCase {
    const char *line;
    int position;
};

TEST(PersonIndexTest, FindLifeDatesRecognisesTheNameLineForms)
{
    const LifeDatesCase cases[] = {
        {"Иванов Иван (1799-1837). Поэт.", 12},
        {"Иванов Иван (1799 - 1837). Поэт.", 12},
        {"Петров (р. 1950). Учёный.", 7},
        {"Сидоров (годы жизни не известны). Мастер.", 8},
        {"Кузнецов (ум. 1700). Купец.", 9},
        {"Гомер (?-?). Певец.", 6},
        {"Ли (960-1027). (Ли)P_li Монах.", 3},
        // Roman numerals are no life dates.
        {"Карл (XIV-XV). Король.", 0},
        // Dash too far from the bracket or from the closing "). ".
        {"Некто (1799 года рождения-1837). Текст.", 0},
        {"Некто (1799-1837 год по старому стилю). Текст.", 0},
        // No closing "). " on the line.
        {"Иванов (1799-1837)", 0},
        {"Простая строка текста.", 0},
        // The worded forms stand anywhere in the line and need no "). " at all.
        {"Его учитель (в Москве) Петров (р. 1950). Продолжил.", 30},
        {"Сын (Пётр) Кузнецов (ум. 1700). Наследовал.", 20},
        {"Он встретил Петрова (р. 1950) в Париже.", 20},
        {"Кузнецов Иван (ум. 1870)", 14},
        {"Некто (2000-1) (ум. 1900). Текст.", 15},
        // A bracket in the name does not hide the life dates after it.
        {"Кузнецов (Кузя) (1800-1870). Купец.", 16},
        {"Некто (а-б) (1799-1837). Текст.", 12},
        // The first year form found wins, wherever it stands.
        {"Некто (5 лет) (1799-1837). Текст.", 14},
        // A biography line holding a span of years opens an entry: content avoids it.
        {"Он служил (1812-1814). Потом вернулся.", 10},
        // The 12-character limits on each side of the "-".
        {"Некто (1234567890-1). Текст.", 6},
        {"Некто (12345678901-1). Текст.", 0},
        {"Некто (1-12345678901). Текст.", 6},
        {"Некто (1-123456789012). Текст.", 0},
        // A year of one to three digits, "?" for the first year, the close within 12 of "-".
        {"Ольга (?-969). Княгиня.", 6},
        {"Рюрик (862-879). Князь.", 6},
        {"Некто (1799-1837) и другие люди). Текст.", 0},
        {"Некто (1799-1837)). Текст.", 6},
        {"Некто (1799). Текст.", 0},
    };
    for (const LifeDatesCase &c : cases) {
        EXPECT_EQ(FindLifeDates(QString::fromUtf8(c.line)), c.position) << c.line;
    }
}

TEST(PersonIndexTest, NamesSortCaseInsensitivelyKeepingTwinsInFileOrder)
{
    QStringList names = {QStringLiteral("борис"), QStringLiteral("Анна"), QStringLiteral("Борис"),
                         QStringLiteral("анна")};
    std::stable_sort(names.begin(), names.end(), PersonNameLess);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Анна"), QStringLiteral("анна"), QStringLiteral("борис"),
                                  QStringLiteral("Борис")}));
}

// ---- the index -------------------------------------------------------------------------

class PersonIndexFiles : public reftest::ReferenceTest {
protected:
    QString writePersons(const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/ini/person.TXT"), lines.join(u'\n') + u'\n');
    }
    QString indexPath() const { return env.root() + QStringLiteral("/work/ini/person.ndx"); }
    QString writeIndex(const QByteArray &bytes) const
    {
        return env.writeFile(QStringLiteral("work/ini/person.ndx"), bytes);
    }
    static void setAge(const QString &file, const QDateTime &when)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    static QStringList names(const std::vector<PersonListItem> &items)
    {
        QStringList n;
        for (const PersonListItem &i : items)
            n << i.name + u'@' + QString::number(i.offset);
        return n;
    }
    static const QStringList &fourPersons()
    {
        static const QStringList lines = {
            QStringLiteral("' Персоналии курса"),         // 0
            QStringLiteral("' вторая строка примечаний"), // 26 bytes later
            QStringLiteral("Юрий (1799-1837). Поэт."),    // name line 1
            QStringLiteral("Его сосед (тоже поэт) здесь не в счёт."),
            QStringLiteral("анна (р. 1950). Учёный."),
            QStringLiteral("Юрий (ум. 1700). Другой Юрий."),
            QStringLiteral("Борис (?-1200). Князь."),
        };
        return lines;
    }
    // The byte offset just past line n (0-based) of the lines written with CR LF.
    static int32_t pastLine(const QStringList &lines, int n)
    {
        int32_t at = 0;
        for (int i = 0; i <= n; ++i)
            at += static_cast<int32_t>(plat::toCp1251(lines[i]).size()) + 2;
        return at;
    }
};

// A person file of a million names (once 17 s and 535 MB) is read only as far as the list
// holds names, kMaxPersons: ten times the file costs about the same time, the peak memory
// grows by far less than 300 MiB, and the list holds the first kMaxPersons names in order.
// An index naming more persons than the list holds is built anew from the file.
TEST_F(PersonIndexFiles, AMillionNamesAreReadOnlyAsFarAsTheListHoldsThem)
{
    const auto write = [&](int count) {
        QByteArray file;
        file.reserve(qsizetype(count) * 40);
        for (int i = 0; i < count; ++i)
            file += plat::toCp1251(QStringLiteral("Персона%1 (1800-1850). Текст.\r\n").arg(i, 7, 10, QLatin1Char('0')));
        env.writeFile(QStringLiteral("course/ini/person.TXT"), file);
    };
    const auto load = [&](std::vector<PersonListItem> &items) {
        QFile::remove(indexPath());
        QElapsedTimer timer;
        timer.start();
        items = LoadPersonList();
        return timer.nsecsElapsed();
    };
    std::vector<PersonListItem> items;
    write(100000);
    qint64 small = load(items);
    small = std::min(small, load(items));
    write(1000000);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    qint64 large = load(items);
    getrusage(RUSAGE_SELF, &after);
    large = std::min(large, load(items));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300 * 1024) << "kilobytes";
    EXPECT_LE(large, 20 * small) << large << " ns against " << small << " ns for a tenth";
    std::fprintf(stderr, "a million persons: %.1f ms, a tenth of them %.1f ms\n", large / 1e6, small / 1e6);
    ASSERT_EQ(items.size(), kMaxPersons);
    EXPECT_EQ(items.front().name, QStringLiteral("Персона0000000"));
    EXPECT_EQ(items.back().name, QStringLiteral("Персона%1").arg(kMaxPersons - 1, 7, 10, QLatin1Char('0')));

    // An index of more persons than the list holds was not made here: the file is read.
    QByteArray index;
    for (int i = 0; i <= int(kMaxPersons); ++i)
        index += "0#Лишний" + QByteArray::number(i) + "\r\n";
    setAge(writeIndex(index), QDateTime::currentDateTime().addSecs(3600));
    EXPECT_EQ(LoadPersonList().front().name, QStringLiteral("Персона0000000"));
}

TEST_F(PersonIndexFiles, ARebuildListsEveryNameLineWithTheOffsetPastThePersonBefore)
{
    const QStringList &lines = fourPersons();
    writePersons(lines);
    const std::vector<PersonListItem> items = LoadPersonList();
    // Comments before the first name line still give it offset 0; the twins keep file order.
    EXPECT_EQ(names(items), (QStringList{QStringLiteral("анна@%1").arg(pastLine(lines, 2)),
                                         QStringLiteral("Борис@%1").arg(pastLine(lines, 5)), QStringLiteral("Юрий@0"),
                                         QStringLiteral("Юрий@%1").arg(pastLine(lines, 4))}));
    QByteArray written;
    QFile f(indexPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    written = f.readAll();
    EXPECT_EQ(written, EncodePersonIndex(items));
    EXPECT_TRUE(written.startsWith(plat::toCp1251(QStringLiteral("%1#анна\r\n").arg(pastLine(lines, 2)))));
    // Each stored offset leads the reader to its own person.
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Юрий"), items[3].offset).entry.left(4), QStringLiteral("Юрий"));
    EXPECT_TRUE(ReadPersonEntry(QStringLiteral("Юрий"), items[3].offset).entry.contains(QStringLiteral("Другой")));
    EXPECT_TRUE(ReadPersonEntry(QStringLiteral("Юрий"), 0).entry.contains(QStringLiteral("Поэт")));
}

TEST_F(PersonIndexFiles, AnIndexAsOldAsThePersonFileIsUsedAnOlderOneRebuilt)
{
    const QString persons = writePersons(fourPersons());
    const QString index = writeIndex("5#Name#with hash\r\nno hash line\r\n0#Fake\r\n");
    const QDateTime t = QDateTime::currentDateTime().addSecs(-3600);
    setAge(persons, t);
    setAge(index, t);
    EXPECT_EQ(names(LoadPersonList()), (QStringList{QStringLiteral("Fake@0"), QStringLiteral("Name#with hash@5")}));

    setAge(index, t.addSecs(-1));
    EXPECT_EQ(LoadPersonList().size(), 4u);
    QFile f(indexPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("Fake")) << "the rebuilt index replaced the old one";
}

TEST_F(PersonIndexFiles, AnIndexWhoseOffsetLiesBeyondThePersonFileIsRebuiltAndNeverFollowed)
{
    const QString persons = writePersons(fourPersons());
    const QString index = writeIndex("99999#Юрий\r\n");
    setAge(persons, QDateTime::currentDateTime().addSecs(-3600));
    EXPECT_EQ(LoadPersonList().size(), 4u);
    // An offset beyond the file (as from an index of another file) is not followed.
    const PersonEntryRead read = ReadPersonEntry(QStringLiteral("Юрий"), 99999);
    ASSERT_EQ(read.result, PersonEntryRead::Found);
    EXPECT_TRUE(read.entry.startsWith(QStringLiteral("Юрий (1799-1837)")));
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Юрий"), -5).result, PersonEntryRead::Found);
    // An offset past the person (a list older than an edit) finds it from the start.
    const PersonEntryRead again = ReadPersonEntry(QStringLiteral("анна"), pastLine(fourPersons(), 5));
    ASSERT_EQ(again.result, PersonEntryRead::Found);
    EXPECT_TRUE(again.entry.startsWith(QStringLiteral("анна (р. 1950)")));
    // Twins: the first of that name at or after the offset.
    EXPECT_TRUE(
        ReadPersonEntry(QStringLiteral("Юрий"), pastLine(fourPersons(), 2)).entry.contains(QStringLiteral("Другой")));
}

// An entry that runs on for megabytes or gigabytes (no name line after it) is read up to
// its bound, cut at a whole line, in little memory, and the trace says so: a 2.1 GiB one
// once ended the program for want of memory.
TEST_F(PersonIndexFiles, AnEntryOfMegabytesOrGigabytesIsCutAtItsBoundInLittleMemory)
{
    QStringList traced;
    plat::setTraceObserver([&](plat::TraceTopic topic, const QString &text) {
        if (topic == plat::TraceTopic::Reference)
            traced << text;
    });
    const QString path = writePersons({QStringLiteral("Юрий (1900-1980). Поэт.")});
    for (const qint64 size : {qint64(16) << 20, (qint64(2150) << 20)}) {
        SCOPED_TRACE(size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (size < (qint64(1) << 30)) {
            // Lines of text.
            const QByteArray line = plat::toCp1251(QStringLiteral("Строка биографии. ").repeated(4)) + "\r\n";
            file.seek(file.size());
            while (file.size() < size)
                file.write(line.repeated(1000));
        } else {
            ASSERT_TRUE(file.resize(size)); // a hole: gigabytes that take no disc
        }
        file.close();
        traced.clear();
        struct rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        const PersonEntryRead read = ReadPersonEntry(QStringLiteral("Юрий"), 0);
        struct rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(read.result, PersonEntryRead::Found);
        EXPECT_TRUE(read.entry.startsWith(QStringLiteral("Юрий (1900-1980). Поэт.\r")));
        EXPECT_LE(read.entry.size(), kMaxPersonEntryChars);
        EXPECT_GT(read.entry.size(), kMaxPersonEntryChars - 9000) << "cut at the last whole line";
        EXPECT_EQ(traced.size(), 1);
        EXPECT_TRUE(!traced.isEmpty() && traced[0].contains(QStringLiteral("Юрий"))) << traced.join(u'|').toStdString();
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
        std::fprintf(stderr, "entry of %lld MiB: peak +%ld KiB\n", size >> 20, after.ru_maxrss - before.ru_maxrss);
    }
    plat::setTraceObserver(nullptr);
}

TEST_F(PersonIndexFiles, AnEntryRunsToTheNextNameLineOrCommentAndTheLastEndsWithAnEmptyParagraph)
{
    writePersons({QStringLiteral("Анна (р. 1950). Учёный."), QStringLiteral("Вторая строка."),
                  QStringLiteral("' конец"), QStringLiteral("Борис (?-1200). Князь."), QStringLiteral("Жил долго.")});
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Анна"), 0).entry,
              QStringLiteral("Анна (р. 1950). Учёный.\rВторая строка."));
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Борис"), 0).entry,
              QStringLiteral("Борис (?-1200). Князь.\rЖил долго.\r"));
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Вера"), 0).result, PersonEntryRead::NotFound);
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("анна"), 0).result, PersonEntryRead::NotFound) << "names match by case";
    QFile::remove(env.root() + QStringLiteral("/course/ini/person.TXT"));
    EXPECT_EQ(ReadPersonEntry(QStringLiteral("Анна"), 0).result, PersonEntryRead::NoFile);
    EXPECT_TRUE(LoadPersonList().empty());
}

// ---- an entry taken apart ------------------------------------------------------------------

struct SplitCase {
    const char *entry;
    const char *title, *captions, *code, *text;
    bool unclosed = false;
};

TEST(PersonEntrySplit, TitleCaptionFieldPortraitCodeAndText)
{
    const SplitCase cases[] = {
        {"Иванов (1799-1837). (Юноша+Старик)P_iv1 Поэт и\rпрозаик.", "Иванов (1799-1837)", "Юноша+Старик", "P_iv1",
         "Поэт и\rпрозаик."},
        {"Иванов (1799-1837). p_iv Поэт.", "Иванов (1799-1837)", "", "p_iv", "Поэт."},
        {"Иванов (1799-1837). X4\\iv Поэт.", "Иванов (1799-1837)", "", "X4\\iv", "Поэт."},
        // A small x before 4 is no code: the text begins with that word.
        {"Иванов (1799-1837). x4iv Поэт.", "Иванов (1799-1837)", "", "", "x4iv Поэт."},
        {"Иванов (1799-1837). Поэт без портрета.", "Иванов (1799-1837)", "", "", "Поэт без портрета."},
        // The code ends at the end of the name line too.
        {"Иванов (1799-1837). P_iv\rПоэт.", "Иванов (1799-1837)", "", "P_iv", "Поэт."},
        {"Иванов (1799-1837). P_iv", "Иванов (1799-1837)", "", "P_iv", ""},
        {"Иванов (1799-1837). (Подпись P_iv Поэт.", "Иванов (1799-1837)", "", "", "(Подпись P_iv Поэт.", true},
    };
    for (const SplitCase &c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        const PersonEntryParts p = SplitPersonEntry(entry, FindLifeDates(entry.section(u'\r', 0, 0)));
        EXPECT_TRUE(p.titled) << c.entry;
        EXPECT_EQ(p.title, QString::fromUtf8(c.title)) << c.entry;
        EXPECT_EQ(p.captions, QString::fromUtf8(c.captions)) << c.entry;
        EXPECT_EQ(p.code, QString::fromUtf8(c.code)) << c.entry;
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.entry;
        EXPECT_EQ(p.captionUnclosed, c.unclosed) << c.entry;
    }
}

TEST(PersonEntrySplit, CaptionsCountOnFromTheFirstWhenThereAreFewerThanPortraits)
{
    const QString captions = QStringLiteral("Юноша+Зрелый+Старик");
    EXPECT_EQ(PortraitCaption(captions, 1), QStringLiteral("Юноша"));
    EXPECT_EQ(PortraitCaption(captions, 3), QStringLiteral("Старик"));
    EXPECT_EQ(PortraitCaption(captions, 4), QStringLiteral("Юноша"));
    EXPECT_EQ(PortraitCaption(QString(), 2), QString());
}

} // namespace
