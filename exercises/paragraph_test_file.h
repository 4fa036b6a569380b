#pragma once
// The paragraph test files (\ini\check<N>.ini) and the question files of in-lecture
// questions: sections "[PARAGRAPH<n>]" of records, each opened by the section header or a
// "?" line, filled by key lines. Every record starts as a copy of the default scheme.

#include <QString>
#include <cstdint>

namespace exercises {

// The most records a test section may hold, far above any real test: a "?" line past it
// is a format error, so a broken or hostile file cannot take the memory of millions of
// records (each a copy of the default scheme).
constexpr int kMaxTestRecords = 10000;

// Reads the section of the paragraph (0 for in-lecture questions) from the file at the
// full path and appends its records to testState().Fragments, its TABLE and CROSSWORD
// lines to the registries. True when the section was found, also when a format error
// ("Ошибочный формат:" and the line, critical) stopped the reading: the test then runs
// with the records read (so also at the record past kMaxTestRecords). False when the file cannot be opened ("Couldn't
// open definition file.") or holds no such section.
bool ReadParagraphTest(const QString &path, int16_t paragraph);

} // namespace exercises
