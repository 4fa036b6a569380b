#pragma once
// The line reader of the exercise definition files (check schemes, paragraph tests and
// question files, the glossary as tests read it, tables, crosswords). It hands a parser
// its next content line: empty lines and ";" comments are dropped, and the condition
// lines (Z, V, X, U, P) are obeyed over the one filter state that the script reader
// uses too, so a definition file can hold variants by level, scale and content variant
// and alternate blocks at random. The reader knows nothing of sections or keys.

#include <QString>
#include <cstdint>

namespace exercises {

// Results of ReadDefinitionLine.
constexpr int16_t kDefinitionLine = -1;       // a content line was found
constexpr int16_t kDefinitionEnd = 0;         // end of the file
constexpr int16_t kDefinitionFormatError = 1; // a condition line that is no valid number

// One definition file, open for ReadDefinitionLine. An alternation block left open at the
// end of one file must not hide the next file or the lecture read after it, so the file
// starts with no alternation skipping and gives the caller's skip state back when it is
// closed. The Z, V, X and U conditions stay shared, as content expects.
class DefinitionFile {
public:
    // Opens the file at the full path (nothing is looked up).
    explicit DefinitionFile(const QString &path);
    ~DefinitionFile();
    DefinitionFile(const DefinitionFile &) = delete;
    DefinitionFile &operator=(const DefinitionFile &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    // ReadDefinitionLine on this file.
    int16_t next(QString &line);
    // Closes the file now (the destructor does it otherwise).
    void close();

private:
    int16_t m_handle = -1;
    int32_t m_offset = 0;
    int16_t m_savedSkip = 0;
};

} // namespace exercises
