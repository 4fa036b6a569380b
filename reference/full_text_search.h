#pragma once
// The full-text search over the course, without its window: in one pass the lecture
// texts "\ini\R1.TXT".."\ini\R9.TXT" with the documents of their paragraphs
// ("\P<folder>\Doc.txt", "Doc2.txt", "Doc3.txt"), the persons ("\ini\person.TXT"), the
// chronology ("\ini\hronolog.txt") and the glossary ("\ini\therm.ini"). Every hit is one
// list line and what going to it needs: a command line, or for a lecture item the lecture
// file and the offset its heading's reading began at.
//
// Each file is read once in blocks, through the same condition lines and descrambling as
// the line reader. A line is folded and tested against the query's words only when one of
// the query's key words (Cp1251WordMatcher::keys) starts in it.
// Lecture hits: one per run of lines of the same item. Document hits: one per document.
// A missing lecture file ends the lecture part, a missing document file its paragraph's
// documents; a missing person, chronology or glossary file is passed over.

#include "reference/word_search.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace reference {

struct SearchHits {
    static constexpr int kMaxHits = 1000;

    int16_t HitCount = 0;
    QStringList Lines;                           // the hit list's lines
    QStringList HitCommands;                     // entry k: the command of list line k ("" for a lecture item)
    std::array<int16_t, kMaxHits> HitSection{};  // lecture item hits: the file number 1..9
    std::array<int32_t, kMaxHits> HitPosition{}; // lecture item hits: the heading's offset

    void clear();
};

enum class SearchEnd {
    Done,
    Aborted,     // poll asked to stop
    TooManyHits, // a 1001st hit was found; the first 1000 stay
};

struct SearchHooks {
    // Runs at every file opened and at least every 20 ms while reading (pending events);
    // true stops the search.
    std::function<bool()> poll;
    // A hit was stored as entry `index` of the hits.
    std::function<void(int index)> added;
};

SearchEnd SearchCourse(const SearchQuery &query, SearchHits &hits, const SearchHooks &hooks = {});

// A hit's stored command cut into the commands to run one after the other: the stored
// line ends with " : " and the one-word command that opens the window, and everything
// before that separator is one command, whatever it holds (text from the course files
// never starts a command of its own).
QStringList HitCommandParts(const QString &stored);

} // namespace reference
