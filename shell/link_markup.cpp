#include "shell/link_markup.h"

namespace shell {

namespace links {

namespace {
const QString kOpen = QStringLiteral("<a");
const QString kClose = QStringLiteral("</a>");
const QString kSeparator = QStringLiteral(" : ");
} // namespace

Markup readMarkup(const QString &text, qsizetype at, const LinkReaderRules &rules)
{
    Markup m;
    m.end = at;
    if (at < 0 || !QStringView(text).mid(at).startsWith(kOpen))
        return m;
    const qsizetype gt = text.indexOf(QLatin1Char('>'), at + 2);
    const qsizetype close = text.indexOf(kClose, at + 2);
    // The "</a>" must stand behind the tag's ">": otherwise the ">" found is that of the
    // "</a>" itself and there is no caption to take.
    const bool closed = gt >= 0 && close > gt;
    if (closed && gt == at + 2 && rules.fillInBoxes) {
        m.kind = Markup::FillIn;
        m.caption = text.mid(gt + 1, close - gt - 1);
        m.end = close + kClose.size();
        return m;
    }
    if (closed && gt >= at + 3) {
        m.kind = Markup::Link;
        m.level = text.at(at + 2);
        m.command = text.mid(at + 3, gt - at - 3);
        m.caption = text.mid(gt + 1, close - gt - 1);
        m.end = close + kClose.size();
        return m;
    }
    m.kind = Markup::Broken;
    if (rules.broken == BrokenMarkup::OpeningTagAsWord)
        m.end = gt < 0 ? text.size() : gt + 1;
    return m;
}

bool isLinkActive(QChar level, const QString &currentLevel, bool showAllLinks)
{
    if (showAllLinks || currentLevel == u"3")
        return true;
    if (level == u'1')
        return currentLevel == u"1" || currentLevel == u"2";
    return level == u'2' && currentLevel == u"2";
}

CaptionLink readCaptionLink(const QString &text)
{
    const Markup m = readMarkup(text, 0, kCaptionReader);
    if (m.kind != Markup::Link)
        return {text, QString()};
    return {m.caption + text.mid(m.end), m.command, true};
}

PageWord takePageWord(QString &rest, const LinkReaderRules &rules, const QString &currentLevel, bool showAllLinks)
{
    PageWord w;
    qsizetype length = -1; // characters of the word when the markup decides them
    const Markup m = readMarkup(rest, 0, rules);
    if (m.kind == Markup::Link || m.kind == Markup::FillIn) {
        const bool active =
            m.kind == Markup::FillIn || !rules.levelFilter || isLinkActive(m.level, currentLevel, showAllLinks);
        QString shown = m.caption;
        if (active) {
            w.isLink = m.kind == Markup::Link;
            w.isFillIn = m.kind == Markup::FillIn;
            w.tag = m.command;
            w.caption = m.caption;
            w.dottedCaption = QString(m.caption).replace(QLatin1Char(' '), QLatin1Char('.'));
            if (w.isLink)
                shown = w.dottedCaption;
        }
        rest = shown + rest.mid(m.end);
        if (rules.captionIsOneWord && !shown.isEmpty())
            length = shown.size();
        else if (rules.captionIsOneWord)
            length = rest.size(); // an empty caption takes the rest of the line with it
    } else if (m.kind == Markup::Broken && rules.broken == BrokenMarkup::OpeningTagAsWord) {
        length = m.end;
    }
    if (length < 0) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        length = blank < 0 ? rest.size() : blank + 1;
    }
    w.word = rest.left(length);
    rest = rest.mid(length);
    return w;
}

qsizetype nextCommandSeparator(const QString &text, qsizetype from)
{
    for (;;) {
        const qsizetype s = text.indexOf(kSeparator, from);
        const qsizetype a = text.indexOf(kOpen, from);
        if (s < 0 || a < 0 || a > s)
            return s;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), a);
        if (gt < 0)
            return s; // a tag that never closes protects nothing
        from = gt + 1;
    }
}

QString stripMarkup(QString text)
{
    for (;;) {
        const qsizetype open = text.indexOf(kOpen);
        if (open < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), open);
        if (gt < 0)
            break; // an opening tag that never closes stays, with all after it
        text.remove(open, gt - open + 1);
        // The link's own end: a stray "</a>" earlier in the text stays.
        const qsizetype end = text.indexOf(kClose, open);
        if (end >= 0)
            text.remove(end, kClose.size());
    }
    return text;
}

QString convertLineBreaks(const QString &text, int &lines)
{
    QString out = text;
    lines = 1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype p = out.indexOf(QLatin1String("//"), start);
        if (p < 0)
            break;
        // Inside a link when the last " <a" before it is closed only after it: another
        // link earlier on the line, or a stray "</a>", does not decide for this one.
        const qsizetype a = out.lastIndexOf(QLatin1String(" <a"), p);
        const qsizetype e = a >= 0 ? out.indexOf(kClose, a) : -1;
        if (a >= 0 && e > p) {
            start = e + kClose.size(); // the rest of this link stays as it is
            continue;
        }
        out.replace(p, 2, QChar(u'\r'));
        ++lines;
        start = p + 1;
    }
    return out;
}

} // namespace links

} // namespace shell
