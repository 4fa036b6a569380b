/*
 * Keeps one constant row per course edition and answers from it. SetEdition stores the number by
 * which the row is found, and SetCourseTables then copies that row's sections, discs and sizes
 * into the shell state. Section titles come straight from the row, while DiscOfParagraph and
 * PartOfParagraph read the copies, so they follow a new edition only after SetCourseTables.
 */
#include "shell/course.h"

#include "shell/state.h"
#include "shell/writable_state.h"

#include <array>

namespace shell {

namespace {

struct Edition {
    int16_t number;
    const char16_t *name;
    // Entry i is the first paragraph of section i + 1; the entry after the last section bounds it,
    // as 49 does for section 7 of edition 18.
    std::array<int16_t, 10> sectionStart;
    std::array<int16_t, 9> sectionCount;
    // Where discs 2, 3 and 4 begin; disc 1 takes whatever comes before the first entry.
    std::array<int16_t, 3> discFirstParagraph;
    int16_t extraDiscs;
    int16_t minMB;
    int16_t fullMB;
    std::array<const char16_t *, 9> sectionTitles; // nullptr past the last section
};

// Editions 18 and 19 carry neutral section titles; the course content names the periods.
const Edition kEditions[] = {
    {18,
     u"Ладорис",
     {0, 7, 12, 20, 23, 30, 41, 49, -1, -1},
     {7, 5, 8, 3, 7, 11, 9, 0, 0},
     {30, 99, 99},
     3,
     2,
     2500,
     {u"Раздел 1", u"Раздел 2", u"Раздел 3", u"Раздел 4", u"Раздел 5", u"Раздел 6", u"Раздел 7", nullptr, nullptr}},
    {19,
     u"Мерисан",
     {1, 8, 10, 16, 18, 21, 30, 32, 34, 37},
     {5, 2, 6, 4, 3, 9, 4, 3, 2},
     {10, 21, 30},
     3,
     2,
     30100,
     {u"Раздел 1", u"Раздел 2", u"Раздел 3", u"Раздел 4", u"Раздел 5", u"Раздел 6", u"Раздел 7", u"Раздел 8",
      u"Раздел 9"}},
    {20,
     u"Тарвион",
     {1, 12, 25, 30, 36, 40, 44, 48, 52, 55},
     {10, 9, 5, 6, 4, 4, 4, 4, 3},
     {18, 31, 41},
     3,
     2,
     2500,
     {u"1900-1916", u"1917-1927", u"1928-1938", u"1939-1945", u"1945-1953", u"1953-1964", u"1964-1985", u"1985-1991",
      u"1991-2000"}},
};

const Edition *currentEdition()
{
    for (const Edition &e : kEditions)
        if (e.number == shell::state().EditionNumber)
            return &e;
    return nullptr;
}

} // namespace

void SetCourseTitle()
{
    const Edition *e = currentEdition();
    writableState().CourseTitle = QStringLiteral("Кронавия. ") + (e ? QString::fromUtf16(e->name) : QString());
}

void SetEdition(int16_t edition)
{
    // Stored first, because SetCourseTitle looks the name up by this number.
    writableState().EditionNumber = edition;
    SetCourseTitle();
}

void SetCourseTables()
{
    const Edition *e = currentEdition();
    if (!e)
        return;
    ShellState &s = writableState();
    s.SectionStart = e->sectionStart;
    s.SectionCount = e->sectionCount;
    s.DiscFirstParagraph = e->discFirstParagraph;
    s.ExtraDiscCount = e->extraDiscs;
    s.MinInstallMB = e->minMB;
    s.FullInstallMB = e->fullMB;
}

QString SectionTitleOf(int section)
{
    const Edition *e = currentEdition();
    if (!e || section < 1 || section > 9 || !e->sectionTitles[section - 1])
        return QString();
    return QString::fromUtf16(e->sectionTitles[section - 1]);
}

void SectionTitle(QString &title)
{
    const QString found = SectionTitleOf(shell::state().CurrentSection);
    if (!found.isEmpty())
        title = found;
}

void ChooseSection(int16_t section) { writableState().CurrentSection = section; }

void ChooseLevel(const QString &level) { writableState().CurrentLevel = level; }

int16_t DiscOfParagraph(int16_t paragraph)
{
    const ShellState &s = shell::state();
    if (s.OneDiscLayout || paragraph < s.DiscFirstParagraph[0])
        return 1;
    // With starts 18, 31 and 41 (edition 20), paragraph 35 is past 31 but below 41, so disc 3;
    // paragraph 41 falls through to disc 4.
    for (int i = 2; i <= s.ExtraDiscCount && i <= 3; ++i)
        if (paragraph < s.DiscFirstParagraph[i - 1])
            return static_cast<int16_t>(i);
    return static_cast<int16_t>(s.ExtraDiscCount + 1);
}

int16_t PartOfParagraph(int16_t paragraph)
{
    const ShellState &s = shell::state();
    // The first later start above the paragraph ends its section: in edition 19 paragraph 9 is
    // below 10, giving 2. Paragraphs before the first start also give 1.
    for (int i = 2; i <= 10; ++i)
        if (paragraph < s.SectionStart[i - 1])
            return static_cast<int16_t>(i - 1);
    return 0;
}

} // namespace shell
