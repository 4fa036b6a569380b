#pragma once
// Link markup inside course texts: "<aL command>caption</a>", where L is a level
// character ("1", "2", "3", or a blank in captions and question texts) and the command a
// script command line (" : "-joined). Every reader of the markup goes through here:
// picture captions, the page layouts of the reference windows (document, chronology,
// person, glossary, additional text), question texts, the command-line splitter, the
// markup stripper and the line-break converter. The readers differ only in the rules of
// LinkReaderRules; running a clicked link is lecture/link_run.h.
//
// Positions are 0-based indexes into a QString. Nothing here touches widgets or state.

#include <QChar>
#include <QString>

namespace shell {

namespace links {

// How a reader takes markup that is not a whole link (no ">", no "</a>" after it, or
// nothing between "<a" and ">").
enum class BrokenMarkup {
    WholeTextAsIs,    // picture captions: the whole text stays as written, no link
    OpeningTagAsWord, // document pages: the tag through its ">" (or the rest of the line
                      // when there is none) is one word of the page
    PlainWords,       // other pages and questions: ordinary words, split at blanks
};

struct LinkReaderRules {
    bool levelFilter = false; // inactive links (by the user's level) show as plain text
    BrokenMarkup broken = BrokenMarkup::PlainWords;
    bool fillInBoxes = false;      // "<a>answers</a>" is a fill-in box (question texts)
    bool captionIsOneWord = false; // the caption alone is a word; otherwise the word runs
                                   // on to the next blank (punctuation after "</a>" joins it)
};

// The readers of the program.
inline constexpr LinkReaderRules kCaptionReader{false, BrokenMarkup::WholeTextAsIs, false, false};
inline constexpr LinkReaderRules kDocumentReader{true, BrokenMarkup::OpeningTagAsWord, false, true};
inline constexpr LinkReaderRules kChronologyReader{true, BrokenMarkup::PlainWords, false, false};
// Person, glossary and additional-text windows.
inline constexpr LinkReaderRules kLinkedTextReader{true, BrokenMarkup::PlainWords, false, false};
inline constexpr LinkReaderRules kQuestionReader{false, BrokenMarkup::PlainWords, true, false};

// What stands at a place where markup may begin.
struct Markup {
    enum Kind {
        None,   // no "<a" here
        Link,   // a whole link
        FillIn, // a fill-in box of a question ("<a>answers</a>"), only with fillInBoxes
        Broken, // "<a" that is no whole link; see BrokenMarkup
    };
    Kind kind = None;
    QChar level;       // the character after "<a" (Link)
    QString command;   // Link: from after the level character up to ">" (may be empty)
    QString caption;   // Link: between ">" and "</a>"; FillIn: the answers
    qsizetype end = 0; // just past "</a>" (Link, FillIn); Broken: just past what the
                       // reader shows as one word (OpeningTagAsWord), else `at`
};

// Reads the markup that begins at `at` in `text`. The first ">" after the "<a" ends the
// tag and the first "</a>" after the "<a" ends the link; a link needs a level character
// (">" not right after "<a") and its "</a>" behind its ">".
Markup readMarkup(const QString &text, qsizetype at, const LinkReaderRules &rules);

// Whether a link of level character `level` is active for the user's level "1", "2" or
// "3": level 1 everywhere, level 2 at levels 2 and 3, any other character (a blank too)
// at level 3; every link while all links are shown (album and works editor).
bool isLinkActive(QChar level, const QString &currentLevel, bool showAllLinks);

// A picture caption: only a text that begins with a whole link is one; the caption
// shown is the link's caption followed by the rest of the text, the Tag its command
// (the level character is skipped and no filter applies). Anything else is shown as it
// stands with an empty Tag.
struct CaptionLink {
    QString text;
    QString tag;
    bool isLink = false;
};
CaptionLink readCaptionLink(const QString &text);

// One word of a page layout, cut off the front of `rest`. Markup that begins the rest is
// replaced by its caption first: an active link's caption with its blanks made dots (so it
// never breaks), an inactive one's caption as plain text. `rest` loses the word.
struct PageWord {
    QString word;          // with its trailing blank, if any
    bool isLink = false;   // an active link begins this word
    QString tag;           // its command
    QString caption;       // its caption with blanks, as the link label shows it
    QString dottedCaption; // the caption with blanks made dots, as the page text holds it
    bool isFillIn = false; // a fill-in box (questions): caption holds the answers
};
PageWord takePageWord(QString &rest, const LinkReaderRules &rules, const QString &currentLevel, bool showAllLinks);

// The command-line splitter's share: the first " : " at or after `from` that does not
// stand inside a link's opening tag ("<a" up to its ">"); -1 when there is none.
qsizetype nextCommandSeparator(const QString &text, qsizetype from = 0);

// The text without markup: every opening tag "<a" through the first ">" after it is
// removed, with the first "</a>" after it; an "<a" without a ">" ends the removing and
// stays with everything after it.
QString stripMarkup(QString text);

// Every "//" becomes a CR, except inside a link written " <a...</a>" (with a blank before
// it), so web addresses in link commands survive. `lines` = 1 + the replacements.
QString convertLineBreaks(const QString &text, int &lines);

} // namespace links

} // namespace shell
