#pragma once
// A small course for the full-text search: every kind of hit for the word "Владимир",
// with the cases around them that must not hit (a second line of the same item, a text
// before any item, a paragraph without items whose documents stay unsearched, a document
// title, a person line without life dates, a year line, a line in a skipped condition
// block, a word inside a longer word).

#include "tests/tools/testenv.h"

#include <QStringList>
#include <ostream>

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace reftest {

inline void writeLines(const testenv::Environment &env, const QString &file, const QStringList &lines)
{
    env.writeText(QStringLiteral("course/") + file, lines.join(u'\n') + u'\n');
}

inline void writeSearchCourse(const testenv::Environment &env)
{
    writeLines(env, QStringLiteral("ini/R1.TXT"),
               {QStringLiteral("Владимир до первого параграфа."), QStringLiteral("§1. Древняя Русь"),
                QStringLiteral("Владимир до первого пункта."), QStringLiteral("#1.1. Крещение <a3Hron 988>Руси</a>"),
                QStringLiteral("Князь Владимир крестил Русь."), QStringLiteral("Владимир правил долго."),
                QStringLiteral("#1.2. Ярослав"), QStringLiteral("Ярослав Мудрый, сын Владимира."),
                QStringLiteral("Князь (Владимир) упомянут снова."), QStringLiteral("#1.3. Скрытый пункт"),
                QStringLiteral("Z 5"), QStringLiteral("Владимир в другом варианте курса."), QStringLiteral("Z"),
                QStringLiteral("§2. Без пунктов"), QStringLiteral("Владимир вне пункта.")});
    writeLines(env, QStringLiteral("P1/Doc.txt"),
               {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Повесть временных лет"),
                QStringLiteral("Владимир в летописи."), QStringLiteral("Владимир снова."),
                QStringLiteral("Документ 02"), QStringLiteral("Ок"), QStringLiteral("Устав о церкви"),
                QStringLiteral("Текст: Владимир."), QStringLiteral("ДОКУМЕНТ 3"), QStringLiteral("Владимир в заглавии"),
                QStringLiteral("Текст без имени.")});
    // Doc2.txt is missing: Doc3.txt is not read.
    writeLines(env, QStringLiteral("P1/Doc3.txt"),
               {QStringLiteral("ДОКУМЕНТ 9"), QStringLiteral("Заглавие"), QStringLiteral("Владимир")});
    writeLines(env, QStringLiteral("P2/Doc.txt"),
               {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Заглавие"), QStringLiteral("Владимир")});
    writeLines(
        env, QStringLiteral("ini/R2.TXT"),
        {QStringLiteral("§3-4. Диапазон"), QStringLiteral("#3-4.1. Пункт диапазона"), QStringLiteral("Владимир.")});
    writeLines(env, QStringLiteral("P3_4/Doc.txt"),
               {QStringLiteral("ДОКУМЕНТ 1"), QStringLiteral("Грамота"), QStringLiteral("Владимир")});
    writeLines(env, QStringLiteral("ini/person.TXT"),
               {QStringLiteral("Владимир Святославич (ум. 1015). Князь киевский."),
                QStringLiteral("Крестил Русь; Владимир упомянут без дат."),
                QStringLiteral("Ярослав Мудрый (р. 978). Сын, Владимир его отец.")});
    writeLines(env, QStringLiteral("ini/hronolog.txt"),
               {QStringLiteral("988 Владимир"), QStringLiteral("*Крещение. Владимир крестил Русь."),
                QStringLiteral("Владимир в строке без звездочки."), QStringLiteral("1015"),
                QStringLiteral("*Смерть. Умер Владимир.")});
    writeLines(env, QStringLiteral("ini/therm.ini"),
               {QStringLiteral("1,1,Русь,-Страна, где правил Владимир."),
                QStringLiteral("2,1,Владимир : Call \\ini\\x,-Князь."), QStringLiteral("3,Владимир без определения")});
}

} // namespace reftest
