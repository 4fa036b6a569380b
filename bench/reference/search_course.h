#pragma once
// The generated course of the search benches: about 30 MB at scale 1 (nine lecture texts,
// the documents of their paragraphs, persons, chronology and glossary, Windows-1251 with
// CR LF, 102 files) where the two words of kQuery stand together now and then, and
// `rg -i -c` over it as the anchor.
#include "platform/text/text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <vector>
#include <chrono>
#include <cstdint>

namespace searchbench {

inline const char *const kQuery = "Новгородская ярмарка";
inline const char *const kRgWords[] = {"Новгородская", "ярмарка"};

// Lines of running text from a vocabulary with near misses of the query words; the query
// words stand together now and then.
class TextMaker {
public:
    QByteArray line()
    {
        static const QStringList words =
            QStringLiteral("город река торг купец ладья соль меха железо вече посадник тысяцкий князь дружина летопись "
                           "Новгород новгородский Новгородской ярмарочный ярмарки ярмарку мост ров вал посад "
                           "церковь монастырь грамота устав пошлина гость заморский хлеб лён воск мёд пожар двор "
                           "Kronavia Pic 1900-1916 (год) \"слово\" земля волок зимой летом весной осенью")
                .split(u' ');
        QString text;
        const int length = 8 + static_cast<int>(next() % 22);
        for (int i = 0; i < length; ++i) {
            if (i)
                text += u' ';
            text += words.at(static_cast<qsizetype>(next() % words.size()));
        }
        if (next() % 1500 == 0)
            text += QStringLiteral(" Новгородская ярмарка шумела");
        return plat::toCp1251(text) + "\r\n";
    }
    uint32_t next()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return m_seed >> 8;
    }

private:
    uint32_t m_seed = 2026;
};

inline void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline QByteArray cp(const QString &text) { return plat::toCp1251(text) + "\r\n"; }

// Writes the course under root; `scale` 1 is about 30 MB. Returns the bytes written.
inline int64_t makeCourse(const QString &root, double scale)
{
    TextMaker maker;
    int64_t total = 0;
    const int paragraphsPerFile = 10;
    const int64_t lectureBytes = static_cast<int64_t>(2'000'000 * scale);
    const int64_t documentBytes = static_cast<int64_t>(90'000 * scale);
    int paragraph = 0;
    for (int n = 1; n <= 9; ++n) {
        QByteArray lecture;
        for (int p = 0; p < paragraphsPerFile; ++p) {
            ++paragraph;
            lecture += cp(QStringLiteral("§%1. Параграф %1").arg(paragraph));
            int item = 0;
            const int64_t end = lecture.size() + lectureBytes / paragraphsPerFile;
            while (lecture.size() < end) {
                if (lecture.size() % 5000 < 150)
                    lecture += cp(QStringLiteral("#%1.%2. Пункт %2").arg(paragraph).arg(++item));
                lecture += maker.line();
            }
            QByteArray documents;
            for (int d = 1; documents.size() < documentBytes; ++d) {
                documents += cp(QStringLiteral("ДОКУМЕНТ %1").arg(d)) + cp(QStringLiteral("Грамота номер %1").arg(d));
                for (int k = 0; k < 40; ++k)
                    documents += maker.line();
            }
            write(root + QStringLiteral("/P%1/Doc.txt").arg(paragraph), documents);
            total += documents.size();
        }
        write(root + QStringLiteral("/ini/R%1.TXT").arg(n), lecture);
        total += lecture.size();
    }
    QByteArray persons, chronology, glossary;
    for (int i = 0; persons.size() < 2'000'000 * scale; ++i) {
        persons += cp(QStringLiteral("Лицо номер%1 (р. %2). Купец.").arg(i).arg(1000 + i % 900));
        for (int k = 0; k < 6; ++k)
            persons += maker.line();
    }
    for (int year = 1000; chronology.size() < 1'500'000 * scale; ++year) {
        chronology += cp(QString::number(year));
        for (int k = 0; k < 5; ++k)
            chronology += "*" + maker.line().replace(' ', ". ");
    }
    for (int i = 0; glossary.size() < 500'000 * scale; ++i)
        glossary += cp(QStringLiteral("%1,k%1,Термин%1,-").arg(i)) + maker.line();
    write(root + QStringLiteral("/ini/person.TXT"), persons);
    write(root + QStringLiteral("/ini/hronolog.txt"), chronology);
    write(root + QStringLiteral("/ini/therm.ini"), glossary);
    return total + persons.size() + chronology.size() + glossary.size();
}

// rg -i -c for the words over the course (its files are Windows-1251): the time of one
// run of the process; a negative time when rg is missing.
inline double ripgrepSeconds(const QString &root, const QStringList &words)
{
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (rg.isEmpty())
        return -1;
    QStringList args{QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("--encoding"),
                     QStringLiteral("windows-1251")};
    for (const QString &w : words)
        args << QStringLiteral("-e") << w;
    args << root;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    p.start(rg, args);
    p.waitForFinished();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline QStringList queryWords()
{
    QStringList words;
    for (const char *w : kRgWords)
        words << QString::fromUtf8(w);
    return words;
}

// The least and the middle of a run's figures.
struct Spread {
    double min = 0, median = 0;
};
inline Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

} // namespace searchbench
