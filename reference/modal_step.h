#pragma once
// The reference windows' share of running a window as a modal step over the lecture
// screen: the wait for the window's exit label and the screen pictures from "\zast\".
// Kept small here until the stage's modal-step protocol serves every window.

#include <QImage>
#include <QString>

namespace plat {
class ControlBase;
class Form;
} // namespace plat

// Polls (events, then a 10 ms sleep) until the exit label's Tag is set, then unloads the
// form. Returns at once when the form goes away by other means.
void RunFormModal(plat::Form *form, plat::ControlBase *exitLabel);

// The screen picture "\zast\<name>" (the "\zast\x4\" one at scale 2 and above when there
// is one); an empty picture when there is none.
QImage LoadScreenPicture(const QString &name);
