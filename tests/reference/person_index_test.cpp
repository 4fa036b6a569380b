// Which lines of the person file open an entry, and the one order of the person names.

#include "reference/person_index.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct LifeDatesCase {
    const char *line;
    int position;
};

TEST(PersonIndexTest, FindLifeDatesRecognisesTheNameLineForms) {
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
        // Biography sentences mentioning someone's life dates stay text.
        {"Его учитель (в Москве) Петров (р. 1950). Продолжил.", 0},
        {"Сын (Пётр) Кузнецов (ум. 1700). Наследовал.", 0},
        {"Он встретил Петрова (р. 1950) в Париже.", 0},
    };
    for (const LifeDatesCase &c : cases) {
        EXPECT_EQ(FindLifeDates(QString::fromUtf8(c.line)), c.position) << c.line;
    }
}

TEST(PersonIndexTest, NamesSortCaseInsensitivelyKeepingTwinsInFileOrder) {
    QStringList names = {QStringLiteral("борис"), QStringLiteral("Анна"), QStringLiteral("Борис"),
                         QStringLiteral("анна")};
    std::stable_sort(names.begin(), names.end(), PersonNameLess);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Анна"), QStringLiteral("анна"),
                                  QStringLiteral("борис"), QStringLiteral("Борис")}));
}

}  // namespace
