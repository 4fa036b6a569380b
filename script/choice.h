#pragma once
// Choice items and the commands that hand the lecture to tests, questions, the album and
// the paragraph viewer.

#include "script/arguments.h"

// One choice item, or with an empty first argument the end of the list and the wait.
void AddSelectItem(const CommandArgs &args);
void RunTest(const CommandArgs &args);       // Test
void RunQuestion(const CommandArgs &args);   // Q
void ViewParagraph(const CommandArgs &args); // ViewPar
void RunTraining();                          // Training
void ShowAlbum(const CommandArgs &args);     // Album
