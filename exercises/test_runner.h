#pragma once
// Running a paragraph test or an in-lecture question set in the test window, turning its
// counts into a school mark, storing the mark in the pupil's record and the protocol, and
// awarding the section's prize clips (\ANEK\A<section>_<stage>.scr) for a run of fives.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace exercises {

// The mark (2..5) of a test with this weight of questions and points for right answers.
int MarkFor(int questions, int right);

// The test window as the runner drives it.
class TestWindow {
public:
    virtual ~TestWindow() = default;
    // The window's opening: reads the test (OpenTestRecords) and shows its first question;
    // it may finish the test at once.
    virtual void Open() = 0;
    // Brings the window and its ready label to the front and shows them.
    virtual void Show() = 0;
};
// Makes the window of one run (released when the run ends). Until the test window is
// installed, a run shows nothing and ends at once with no questions.
using TestWindowMaker = std::function<std::unique_ptr<TestWindow>()>;
void setTestWindowMaker(TestWindowMaker maker);

// The reading part of the window's opening: clears the records and registries, loads the
// check schemes and reads the test's section. A section not found, or one without a "?"
// line (no question to ask, which would give a mark for nothing), ends the program after
// "Параграф<n> не найден." (critical, title "Контрольные вопросы").
void OpenTestRecords();

// Runs one test (paragraph > 0) or question file (paragraph 0, name without ".ini") and
// waits until it is done: -1, with the weight of questions and points for right answers.
int16_t RunParagraphCheck(int16_t paragraph, int16_t &questions, int16_t &right, const QString &name);

// The command "Test <n>": runs the paragraph test and records its mark; 0 plays the prize
// clip pending for the current journal row.
void FinishTest(int16_t paragraph);

// The exercise services of the script engine, installed (InstallExercises in check_para.h
// installs them with the real test window).
void InstallExerciseServices();

} // namespace exercises
