#pragma once
// The class journal loop: the journal window is shown again and again, and each command
// chosen there (a section's lecture) runs in between, until the pupil leaves the journal;
// the difficulty level is then "3" again for whoever works next.

namespace journal {

class FR_JornForm;

// The journal window while the loop shows it, else nullptr.
FR_JornForm *FR_JornIfOpen();

void ShowJorn();

} // namespace journal
