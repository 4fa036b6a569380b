#include "reference/full_text_search.h"
#include "reference/term_index.h"

#include "reference/person_index.h"

#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/textutil.h"

#include <QFile>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace reference {

namespace {

constexpr int64_t kPollMs = 20;                // pending events at least this often
constexpr int kClockEvery = 64;                // lines between two looks at the clock
constexpr unsigned char kParagraphSign = 0xA7; // "§" in the code page

// Where the course texts are read: one buffer a file open at a time, kept for the next
// file and the next search. A file read whole into a buffer of its own, with a folded copy
// beside it, cost more in page faults on the new memory than the search itself.
constexpr qsizetype kBufferBytes = 64 * 1024; // well above a line's block, kTextLineBlock

class BufferPool {
public:
    static char *take()
    {
        auto &kept = pool().kept;
        if (kept.empty())
            return new char[kBufferBytes];
        char *buffer = kept.back().release();
        kept.pop_back();
        return buffer;
    }
    static void give(char *buffer) { pool().kept.emplace_back(buffer); }

private:
    static BufferPool &pool()
    {
        static BufferPool p;
        return p;
    }
    std::vector<std::unique_ptr<char[]>> kept;
};

// A course text read in blocks: its lines one after the other as the filtered line reader
// gives them (condition lines applied and consumed). Each line is taken from the first
// kTextLineBlock bytes at its start, as the line reader takes it, so the buffer always
// holds that many (or the rest of the file) before a line is split off.
class CourseText {
public:
    explicit CourseText(const Cp1251WordMatcher &match) : m_match(match), m_data(BufferPool::take()) {}
    ~CourseText() { BufferPool::give(m_data); }
    CourseText(const CourseText &) = delete;
    CourseText &operator=(const CourseText &) = delete;

    // Opens the file found at `path` and reads its first block; false when it was not found
    // (an empty path) or cannot be read.
    bool open(const QString &path)
    {
        if (path.isEmpty())
            return false;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || m_file.size() > INT32_MAX)
            return false;
        if (!fill(0))
            return false;
        m_skipped = script::LineIsSkipped();
        return true;
    }

    // The next line that passes the conditions; false at the end (where the V and X
    // conditions end, as at the end of every filtered reading).
    bool next()
    {
        readStart = static_cast<int32_t>(m_offset);
        for (;;) {
            qsizetype at = m_offset - m_base;
            if (m_length - at < shell::kTextLineBlock && !m_atEnd) {
                fill(at);
                at = 0;
            }
            shell::TextLineSpan span;
            if (at >= m_length
                || !shell::SplitTextLine(m_data + at, std::min<int64_t>(shell::kTextLineBlock, m_length - at), span)) {
                script::EndFileConditions();
                return false;
            }
            m_line = at + span.first;
            raw = m_data + m_line;
            size = span.length;
            m_offset += span.next;
            if (isConditionLine() && script::ApplyScriptConditionLine(text(), static_cast<int32_t>(m_offset))) {
                m_skipped = script::LineIsSkipped();
                continue;
            }
            if (!m_skipped)
                return true;
        }
    }

    QString text() const { return plat::fromCp1251(raw, size); }
    bool startsWith(char c) const { return size > 0 && raw[0] == c; }
    // The line starts with these folded bytes, in any case.
    bool startsWithFolded(const QByteArray &folded) const
    {
        if (size < folded.size())
            return false;
        m_folded.assign(raw, raw + folded.size());
        Cp1251WordMatcher::FoldCp1251(m_folded.data(), folded.size());
        return std::memcmp(m_folded.data(), folded.constData(), static_cast<size_t>(folded.size())) == 0;
    }

    // The query matches the line. Most lines hold none of the query's key words: they are
    // passed over by the search for the keys through the buffer, and only a line holding
    // one is folded and matched.
    bool matches() const
    {
        if (!mayMatch())
            return false;
        m_folded.assign(raw, raw + size);
        Cp1251WordMatcher::FoldCp1251(m_folded.data(), size);
        return m_match.find(m_folded.data(), size) > 0;
    }

    const char *raw = nullptr;
    qsizetype size = 0;
    int32_t readStart = 0; // where reading began for this line (condition lines included)

private:
    // Only the lines a condition letter opens ("P", "P 50", "Z 2", ...) can be one.
    bool isConditionLine() const
    {
        if (size < 1 || (size > 1 && raw[1] != ' '))
            return false;
        return std::strchr("PZVXU", raw[0]) != nullptr && raw[0] != '\0';
    }

    // Keeps the bytes from `at` on at the buffer's start and reads behind them until the
    // buffer is full or the file ends. A read error ends the file there.
    bool fill(qsizetype at)
    {
        if (at > m_length) { // the line before ended in a CR that was the last byte read
            m_file.seek(m_offset);
            at = m_length;
        }
        const qsizetype kept = m_length - at;
        std::memmove(m_data, m_data + at, static_cast<size_t>(kept));
        m_base = m_offset; // the buffer now starts at the reading position
        m_length = kept;
        while (m_length < kBufferBytes) {
            const qint64 got = m_file.read(m_data + m_length, kBufferBytes - m_length);
            if (got <= 0) {
                m_atEnd = true;
                if (got < 0)
                    return false;
                break;
            }
            if (shell::state().ScrambledFiles)
                shell::ScrambleBuffer(m_data + m_length, static_cast<int32_t>(got));
            m_length += got;
        }
        m_keyAt.assign(m_match.keys().size(), kUnknown);
        return true;
    }

    // A key word starts inside the current line. Each key's next place is looked for once
    // from a line on and kept for the lines before it.
    bool mayMatch() const
    {
        const std::vector<Cp1251WordMatcher::Key> &keys = m_match.keys();
        if (keys.empty())
            return true;
        const qsizetype end = m_line + size;
        for (size_t k = 0; k < keys.size(); ++k) {
            qsizetype &at = m_keyAt[k];
            if (at != kNone && at < m_line) {
                at = Cp1251WordMatcher::findKey(keys[k], m_data, m_length, m_line);
                if (at < 0)
                    at = kNone;
            }
            if (at != kNone && at < end)
                return true;
        }
        return false;
    }

    static constexpr qsizetype kUnknown = -1;
    static constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max(); // not in the buffer

    const Cp1251WordMatcher &m_match;
    char *m_data;
    QFile m_file;
    qsizetype m_length = 0; // bytes in the buffer
    qint64 m_base = 0;      // the file offset of the buffer's first byte
    qint64 m_offset = 0;    // the file offset reading goes on from
    bool m_atEnd = false;
    qsizetype m_line = 0; // the current line's place in the buffer
    bool m_skipped = false;
    mutable std::vector<qsizetype> m_keyAt;
    mutable std::vector<char> m_folded;
};

class Search {
public:
    Search(const SearchQuery &query, SearchHits &hits, const SearchHooks &hooks)
        : m_match(query), m_hits(hits), m_hooks(hooks)
    {
    }

    SearchEnd run()
    {
        lectures();
        if (m_end == SearchEnd::Done)
            persons();
        if (m_end == SearchEnd::Done)
            chronology();
        if (m_end == SearchEnd::Done)
            glossary();
        return m_end;
    }

private:
    bool stopped() const { return m_end != SearchEnd::Done; }

    void poll()
    {
        m_lastPoll = plat::runtime().elapsedMs();
        if (m_hooks.poll && m_hooks.poll())
            m_end = SearchEnd::Aborted;
    }
    // Between two lines: pending events when 20 ms have passed since the last time.
    bool stopBetweenLines()
    {
        if (++m_lines % kClockEvery == 0 && plat::runtime().elapsedMs() - m_lastPoll >= kPollMs)
            poll();
        return stopped();
    }
    bool open(CourseText &file, const QString &path)
    {
        poll();
        return !stopped() && file.open(m_files.find(path));
    }

    // Stores a hit; false (and the search ends) for the 1001st.
    bool add(const QString &line, const QString &command)
    {
        if (m_hits.HitCount >= SearchHits::kMaxHits) {
            m_end = SearchEnd::TooManyHits;
            return false;
        }
        ++m_hits.HitCount;
        m_hits.Lines << line;
        m_hits.HitCommands << command;
        if (m_hooks.added)
            m_hooks.added(m_hits.HitCount - 1);
        return true;
    }

    void lectures()
    {
        QString item, itemTitle; // kept from file to file, as the reading does
        for (int n = 1; n <= 9 && !stopped(); ++n) {
            CourseText file(m_match);
            if (!open(file, QStringLiteral("\\ini\\R%1.TXT").arg(n)))
                return;
            QString paragraph, folder, lastHitItem;
            while (file.next()) {
                if (stopBetweenLines())
                    return;
                if (file.size > 0 && static_cast<unsigned char>(file.raw[0]) == kParagraphSign) {
                    if (!folder.isEmpty() && !item.isEmpty() && !documents(paragraph, folder))
                        return;
                    item.clear();
                    itemTitle.clear();
                    const QString text = file.text();
                    if (const qsizetype dot = text.indexOf(QLatin1String(". ")); dot >= 0) {
                        paragraph = text.mid(1, dot - 1).trimmed();
                        folder = DashToUnderscore(paragraph);
                    }
                } else if (file.startsWith('#')) {
                    // The store has 1000 places; a heading read when the list is full
                    // has none (the next hit ends the search anyway).
                    if (m_hits.HitCount < SearchHits::kMaxHits)
                        m_hits.HitPosition[m_hits.HitCount] = file.readStart;
                    const QString text = file.text();
                    if (const qsizetype dot = text.indexOf(QLatin1String(". ")); dot >= 0) {
                        item = text.mid(1, dot - 1);
                        itemTitle = text.mid(dot + 2);
                    }
                }
                if (!item.isEmpty() && item != lastHitItem && file.matches()) {
                    lastHitItem = item;
                    if (!add(shell::StripLinks(u'§' + item + u' ' + itemTitle), QString()))
                        return;
                    m_hits.HitSection[m_hits.HitCount - 1] = static_cast<int16_t>(n);
                }
            }
            if (!folder.isEmpty() && !item.isEmpty() && !documents(paragraph, folder))
                return;
        }
    }

    // The documents of one paragraph; false when the search ends.
    bool documents(const QString &paragraph, const QString &folder)
    {
        static const QByteArray header = [] {
            QByteArray h = plat::toCp1251(QStringLiteral("ДОКУМЕНТ "));
            Cp1251WordMatcher::FoldCp1251(h.data(), h.size());
            return h;
        }();
        for (const QString &name :
             {QStringLiteral("Doc.txt"), QStringLiteral("Doc2.txt"), QStringLiteral("Doc3.txt")}) {
            const QString path = QStringLiteral("\\P") + folder + u'\\' + name;
            CourseText file(m_match);
            if (!open(file, path))
                return !stopped();
            int number = 0;
            QString title;
            while (file.next()) {
                if (stopBetweenLines())
                    return false;
                bool hit = false;
                if (file.startsWithFolded(header)) {
                    number = static_cast<int>(plat::roundHalfEven(plat::leadingNumber(file.text().mid(header.size()))));
                    hit = file.matches();
                    // The title is the next line, or the one after it when that is too short
                    // to be one; neither is searched.
                    if (file.next())
                        title = file.text();
                    if (title.size() < 4 && file.next())
                        title = file.text();
                } else {
                    hit = file.matches();
                }
                if (hit && number >= 1) {
                    const QString n = QString::number(number);
                    if (!add(shell::StripLinks(u'§' + paragraph + QStringLiteral(" Документ ") + n
                                               + QStringLiteral(": ") + title),
                             QStringLiteral("Doc \"\\P%1\\%2,%3;\" : Doc").arg(folder, name, n)))
                        return false;
                    number = 0;
                }
            }
        }
        return true;
    }

    void persons()
    {
        CourseText file(m_match);
        if (!open(file, QStringLiteral("\\ini\\person.TXT")))
            return;
        while (file.next()) {
            if (stopBetweenLines())
                return;
            if (!file.matches())
                continue;
            const QString text = file.text();
            if (const int16_t dates = FindLifeDates(text); dates > 0) {
                const QString name = text.left(dates - 1);
                if (!add(QStringLiteral("Персоналия: ") + name,
                         QStringLiteral("Pers ") + name + QStringLiteral(" : Pers")))
                    return;
            }
        }
    }

    void chronology()
    {
        CourseText file(m_match);
        if (!open(file, QStringLiteral("\\ini\\hronolog.txt")))
            return;
        QString year = QStringLiteral("0");
        while (file.next()) {
            if (stopBetweenLines())
                return;
            if (!file.startsWith('*')) {
                // A year line: its number is above 0; it is never a hit itself.
                const double value =
                    plat::leadingNumber(plat::fromCp1251(file.raw, std::min<qsizetype>(file.size, 40)));
                if (value > 0) {
                    year = QString::number(value, 'g', 15);
                    continue;
                }
            }
            if (!file.matches())
                continue;
            const QString text = file.text();
            QString event;
            if (text.startsWith(u'*'))
                if (const qsizetype dot = text.indexOf(QLatin1String(". ")); dot >= 0)
                    event = text.left(dot);
            const QString shown = event.isEmpty() ? QString() : event.mid(1) + QStringLiteral("  ");
            if (!add(shell::StripLinks(QStringLiteral("Хронология: ") + year + u' ' + shown),
                     QStringLiteral("Hron ") + year + u' ' + event + QStringLiteral(" : Hron")))
                return;
        }
    }

    // The term as the glossary takes it (after the key, commas and all), so that the hit
    // opens the very term the glossary lists; lines the glossary passes over keep the
    // text after their last comma.
    static QString termOf(const QString &text)
    {
        const TermLine line = ParseTermLine(text);
        if (line.kind == TermLine::Entry)
            return line.term;
        const QString before = text.left(text.indexOf(QLatin1String(",-")));
        return before.mid(before.lastIndexOf(u',') + 1);
    }
    // A term holding a comma would arrive split at it (and the second half would be
    // joined to the first with ", "): quoted, it reaches the glossary whole.
    static QString termCommand(const QString &term)
    {
        QString target = term + u'+' + term;
        if (term.contains(u',') && !term.contains(u'"'))
            target = u'"' + target + u'"';
        return QStringLiteral("Therm ") + target + QStringLiteral(" : Therm");
    }

    void glossary()
    {
        CourseText file(m_match);
        if (!open(file, QStringLiteral("\\ini\\therm.ini")))
            return;
        while (file.next()) {
            if (stopBetweenLines())
                return;
            if (!memmem(file.raw, static_cast<size_t>(file.size), ",-", 2) || !file.matches())
                continue;
            const QString text = file.text();
            if (!add(QStringLiteral("Термин: ") + termOf(text), termCommand(termOf(text))))
                return;
        }
    }

    Cp1251WordMatcher m_match;
    shell::FileFinder m_files; // the course's folders listed once a search
    SearchHits &m_hits;
    const SearchHooks &m_hooks;
    SearchEnd m_end = SearchEnd::Done;
    int64_t m_lastPoll = 0;
    uint32_t m_lines = 0;
};

} // namespace

void SearchHits::clear() { *this = SearchHits(); }

SearchEnd SearchCourse(const SearchQuery &query, SearchHits &hits, const SearchHooks &hooks)
{
    return Search(query, hits, hooks).run();
}

QStringList HitCommandParts(const QString &stored)
{
    static const QString separator = QStringLiteral(" : ");
    const qsizetype last = stored.lastIndexOf(separator);
    if (last < 0)
        return {stored.trimmed()};
    return {stored.left(last).trimmed(), stored.mid(last + separator.size()).trimmed()};
}

} // namespace reference
