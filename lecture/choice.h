#pragma once
// Choice items and the commands that hand the lecture to tests, questions, the album and
// the paragraph viewer.
//
// A Select line makes one choice item on the next text line T(n) of the lecture screen:
// the line after it is the item's command (its Tag), the mark picture shows the pupil's
// progress. An empty Select ends the list: the items appear and the level waits until an
// item is clicked. When the list is built again after the chosen item's sub-level ran,
// that item is closed: its progress digit goes to the pupil's record and a line to the
// protocol.

#include "script/arguments.h"

#include <QString>
#include <functional>
#include <cstdint>

namespace lecture {

struct ChoiceState {
    int16_t ParagraphLevel = 0;   // call level on which the current paragraph was entered
    QString ParagraphProgress;    // the current paragraph's record (36 digits)
    QString CurrentParagraph;     // the current paragraph's number, "" = none
    int16_t SectionMarkSum = 0;   // progress values of the list's "§ " and section-test items
    int16_t SectionMarkCount = 0; // below 1 at the end: no section mark
    bool UnfinishedItem = false;  // a bold numbered item is not done yet
    QString CurrentAlbum;         // the paragraph's album (from an "Album " item)
};

const ChoiceState &choiceState();

// The record a test's marks and ticks belong to. Entered from the lecture's contents, the
// test goes with the paragraph entered (a final test with the final-test item's record,
// 60 and up), and the entered item gets its tick. Otherwise (a test chosen from a
// section's menu, the classroom's examination) it goes with its own: paragraph test n with
// paragraph n, the course's final test (100) with record 60, section N's (100 + N) with
// 60 + N, and no item is ticked.
struct TestRecord {
    int Paragraph = 0;
    bool Entered = false; // the paragraph was entered: ParagraphProgress is its record
};
TestRecord TestRecordOf(int test);
// The pupil enters a paragraph or a final test: its record (`key`) becomes the current one.
void EnterRecord(const QString &key);
// Changes the progress record of test `test`'s paragraph with `change` (given the record
// and the paragraph) and writes it to the pupil's file. A paragraph entered from the lecture
// keeps its record in ParagraphProgress, which changes with it; with `reread` that record is
// first read from the file, as another paragraph's always is.
void ChangeTestRecord(int test, bool reread, const std::function<void(QString &record, int paragraph)> &change);

// The Select command and the commands that hand the lecture on
// (services/lecture_services.h says what each does).
void AddSelectItem(const script::CommandArgs &args);
void RunTest(const script::CommandArgs &args);
void RunQuestion(const script::CommandArgs &args);
void ViewParagraph(const script::CommandArgs &args);
void RunTraining();
void ShowAlbum(const script::CommandArgs &args);
// Waits until the current level's LevelContinue is set, then clears it.
void WaitForChoice();
// Makes the prepared text lines T(1..TextLabelCount) appear.
void ShowTextLabels();
// Hides the nine picture slots and their captions without a transition.
void ClearPictures();

// The protocol lines of a closed sub-paragraph.
extern const char16_t *const kTickSetLine;
extern const char16_t *const kTickNotSetLine;

} // namespace lecture
