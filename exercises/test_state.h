#pragma once
// The state of the test that runs now: its files, its records, the counters every checker
// raises (the test window, the table, the crossword, the picture regions) and the guard
// that keeps an answer from being judged twice. One part of the program state.

#include "exercises/check_schemes.h"
#include "exercises/table_file.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace exercises {

// A table or crossword section a test uses; the exercise's own reader completes it when
// its window loads the exercise file.
struct ExerciseEntry {
    QString Name; // the section name, trimmed and upper-cased
};

struct TestState {
    QString TestSchemeFile;    // full path of \ini\check.ini ("" when not found)
    QString TestName;          // the question file of a "Q" command, "" for a paragraph test
    int16_t TestParagraph = 0; // 0: in-lecture questions
    int16_t TestQuestions = 0; // weight of the questions checked so far
    int16_t TestRight = 0;     // points for right answers so far
    bool TestDone = false;     // once the test is finished

    std::vector<TestFragment> Fragments; // the records read; TestFragments() of them
    // Counted in full: a 16-bit count of a huge file wrapped below zero and ended the test
    // at once with a mark 5 for no question asked.
    int TestFragments() const { return static_cast<int>(Fragments.size()); }
    std::vector<TableEntry> TableRegistry;
    std::vector<ExerciseEntry> CrosswordRegistry;

    bool AnswerChecked = false; // while the shown question is being judged
    QString AnswerLogText;      // the protocol text of the answer being judged
};

} // namespace exercises
