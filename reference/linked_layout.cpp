#include "reference/linked_layout.h"

#include "platform/text/text.h"

#include <algorithm>

namespace reference {

namespace {

QString withoutBlanks(QString word)
{
    word.remove(u' ');
    return word;
}

class Layouter {
public:
    Layouter(const LinkedLayoutParams &p, const TextMeasure &measure) : m_p(p), m_measure(measure)
    {
        m_out.lines.emplace_back();
    }

    void paragraph(QString rest)
    {
        m_out.paragraphLines.push_back(line());
        int pending = -1;
        double linkWidth = 0;
        bool first = true;
        while (!rest.isEmpty()) {
            const shell::links::PageWord w =
                shell::links::takePageWord(rest, m_p.reader, m_p.userLevel, m_p.showAllLinks);
            if (w.isLink) {
                pending = std::min(m_out.linkCount, m_p.linkLabels - 1);
                if (static_cast<int>(m_out.links.size()) <= pending)
                    m_out.links.resize(static_cast<size_t>(pending) + 1);
                LaidLink &l = m_out.links[static_cast<size_t>(pending)];
                l.tag = w.tag;
                l.caption = w.caption;
                linkWidth = plat::roundHalfEven(m_measure(w.dottedCaption));
            }
            if (w.word.isEmpty())
                continue; // only an empty link caption gives none: that link stays unplaced
            for (const QString &piece : pieces(w.word, w.isLink)) {
                if (passesEdge(piece))
                    wrap();
                if (first) {
                    m_out.paragraphLines.back() = line(); // a first word that moved down
                    first = false;
                }
                if (pending >= 0) {
                    LaidLink &l = m_out.links[static_cast<size_t>(pending)];
                    if (l.caption.endsWith(u' '))
                        l.caption.chop(1);
                    l.x = m_x;
                    l.line = line();
                    l.y = line() * m_p.linePitch;
                    l.width = linkWidth;
                    if (m_out.linkCount < m_p.linkLabels - 1)
                        ++m_out.linkCount;
                    pending = -1;
                }
                m_out.lines.back() += piece;
                m_out.caption += piece;
                m_x += plat::roundHalfEven(m_measure(piece));
            }
        }
        m_out.caption += m_p.lineEnd;
        m_out.lines.emplace_back();
        m_x = 0;
    }

    LinkedLayout finish()
    {
        m_out.lines.pop_back(); // the line the last paragraph end opened
        m_out.height = static_cast<double>(m_out.lines.size()) * m_p.linePitch;
        return std::move(m_out);
    }

private:
    int line() const { return static_cast<int>(m_out.lines.size()) - 1; }

    bool passesEdge(const QString &word) const
    {
        if (m_p.breakLines && m_out.lines.back().isEmpty())
            return false; // nothing to gain: the word starts a line already
        if (m_p.wrap == LinkedLayoutParams::Wrap::LinePastEdge)
            return plat::roundHalfEven(m_measure(m_out.lines.back() + word)) >= m_p.width;
        return m_x + m_measure(withoutBlanks(word)) - m_p.width > m_p.edgeTolerance;
    }

    bool fitsALine(const QString &word) const
    {
        if (m_p.wrap == LinkedLayoutParams::Wrap::LinePastEdge)
            return plat::roundHalfEven(m_measure(word)) < m_p.width;
        return m_measure(withoutBlanks(word)) <= m_p.width;
    }

    void wrap()
    {
        if (m_p.breakLines)
            m_out.caption += m_p.lineEnd;
        m_out.lines.emplace_back();
        m_x = 0;
    }

    // The word, or the pieces of a plain word too wide for any line (each as long as
    // fits, at least one character). Each cut is searched from the length of the piece
    // before (a gallop, then bisection), so a word of a million characters costs about two
    // measurements of one line a piece, never a measurement of the rest of the word.
    std::vector<QString> pieces(const QString &word, bool isLink) const
    {
        // A long word is not measured whole (shaping a megabyte costs seconds): the search
        // below gives it back as one piece when it fits after all.
        constexpr qsizetype kMeasuredWhole = 1024;
        if (!m_p.splitLongWords || isLink || (word.size() <= kMeasuredWhole && fitsALine(word)))
            return {word};
        std::vector<QString> out;
        const QStringView all(word);
        qsizetype at = 0, guess = 1;
        while (at < all.size()) {
            const qsizetype n = longestFitting(all.mid(at), guess);
            out.push_back(all.mid(at, n).toString());
            at += n;
            guess = n;
        }
        return out;
    }

    // The longest beginning of `rest` that fits a line (at least one character), searched
    // from `guess`; the whole rest is measured only when it is short.
    qsizetype longestFitting(QStringView rest, qsizetype guess) const
    {
        const qsizetype size = rest.size();
        const auto fits = [&](qsizetype n) { return fitsALine(rest.left(n).toString()); };
        qsizetype good = 0, bad = size + 1; // fits(good) (0: nothing yet), !fits(bad)
        const qsizetype start = std::clamp<qsizetype>(guess, 1, size);
        if (fits(start)) {
            good = start;
            for (qsizetype step = 1; good < size; step *= 2) {
                const qsizetype next = std::min(size, good + step);
                if (!fits(next)) {
                    bad = next;
                    break;
                }
                good = next;
            }
        } else {
            bad = start;
            for (qsizetype step = 1; bad > 1; step *= 2) {
                const qsizetype next = std::max<qsizetype>(1, bad - step);
                if (fits(next)) {
                    good = next;
                    break;
                }
                bad = next;
            }
        }
        while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
        }
        return std::max<qsizetype>(1, good);
    }

    const LinkedLayoutParams &m_p;
    const TextMeasure &m_measure;
    LinkedLayout m_out;
    double m_x = 0; // whole twips
};

} // namespace

LinkedLayout LayOutLinkedText(const QString &text, const LinkedLayoutParams &params, const TextMeasure &measure)
{
    Layouter layouter(params, measure);
    if (!params.lineEnd.isEmpty()) {
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype end = text.indexOf(params.lineEnd, from);
            if (end < 0)
                end = text.size();
            layouter.paragraph(text.mid(from, end - from));
            from = end + params.lineEnd.size();
        }
    } else if (!text.isEmpty()) {
        layouter.paragraph(text);
    }
    LinkedLayout laid = layouter.finish();
    laid.text = text;
    return laid;
}

} // namespace reference
