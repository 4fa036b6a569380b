#pragma once
// The document file and what the document window makes of it, without widgets: the
// window's target, the choice of documents by number, the display lines of the open book
// (two pages a spread), the place of every link on the spreads, and the text that printing
// the chosen documents sends to the printer.
//
// A document file holds one or more documents; each begins with a header line whose first
// nine characters, upper-cased, are "ДОКУМЕНТ " followed by the document's number. Lines
// before the first header belong to no document. Any line may carry links
// ("<aL command>caption</a>"); a link does not span lines. Document numbers are compared
// as numbers everywhere (the layout, the print list and the filter): "ДОКУМЕНТ 03" and
// "ДОКУМЕНТ 3." are both document 3.

#include "reference/linked_layout.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace reference {

// The target of the document button ("\P12\Doc.txt,3;5;~~tooltip"): the part from "~~"
// on is cut; the text before the first "," is the file, ";" + the text after it the
// filter (";3;5;"). Nothing is trimmed.
struct DocTarget {
    QString file;
    QString filter; // empty: every document
};
DocTarget ReadDocTarget(const QString &tag);

// A list of document numbers ("3;5;"): the texts before each ";" (so in ";3;5" the 5 is
// not an entry), each read as DocumentNumber reads a header. Read once, asked often.
class DocNumberList {
public:
    explicit DocNumberList(const QString &list);
    bool names(const QString &number) const;

private:
    QSet<QString> m_keys;
};

// The lines of the document file through the course's conditional line reader, the line
// handed back by the read that meets the end included. nullopt when the file cannot be
// opened.
std::optional<QStringList> ReadDocumentFile(const QString &file);

// What the window lays out: the wanted documents' lines (and the lines before the first
// header), each ended by CR, and the number list of the print box: the filter's numbers
// ("3;5" for ";3;5;"), or without a filter the numbers of every document in file order.
struct DocSelection {
    QString text;
    QString listDoc;
};
DocSelection SelectDocuments(const QStringList &lines, const QString &filter);

// The layout of a document page: the page width and line height in twips, 61 link
// labels (60 links show), document markup rules, nothing cut off at the page's edge.
LinkedLayoutParams DocumentPageParams(double pageWidth, double lineHeight, const QString &userLevel, bool showAllLinks);

// The open book: L lines a page, spread s shows the lines s x 2L + 1 .. s x 2L + L on the
// left page and the next L on the right (lines counted from 1).
struct DocBook {
    std::vector<QString> lines;
    int linesPerPage = 1;

    // The lines a page of spread s shows, each followed by `lineEnd`.
    QString pageText(int spread, bool right, const QString &lineEnd) const;
    // The last spread that shows any line (0 for an empty book): turning forward stops
    // there rather than running on into spreads of empty pages.
    int lastSpread() const;
};

// Where a link on display line `line` (0-based) stands while spread `spread` is shown:
// the page (false left, true right) and the row on it (0-based); nullopt on other spreads.
struct DocLinkPlace {
    bool right = false;
    int row = 0;
};
std::optional<DocLinkPlace> PlaceOnSpread(int line, int spread, int linesPerPage);

// The text that printing sends: the lines of the documents that `listDoc` names
// ("3;5"), in file order, each header line with its document, the link markup removed,
// each line followed by CR. Lines before the first header are never printed.
QString DocumentsToPrint(const QStringList &lines, const QString &listDoc);

// The header text of a document printout: " Документы к §" + the paragraph number that
// the file's path holds from its third character on ("\P12\Doc.txt" gives 12).
QString DocumentPrintHeader(const QString &docFile);

} // namespace reference
