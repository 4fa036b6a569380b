#pragma once
// The keys that every reference window shares: Esc is the exit label's click (the window
// may step back first), F3 hands the window's data file to the outside lecture editor and
// closes the window once the editor has ended (the next opening reads the edited file),
// F4 quits the program. The page keys are each window's own.

#include <QString>
#include <functional>

namespace plat {
class ControlBase;
class Form;
} // namespace plat

namespace reference {

// Handles Esc, F3 and F4 for `window`; false for any other key. `exitClick` is the
// window's exit handler; `dataFile` the file F3 edits (a path under the work folder, as
// "\ini\therm.ini"); `exitLabel` gets the Tag "1" that ends the window's step.
bool HandleReferenceWindowKey(int keyCode, plat::Form &window, plat::ControlBase &exitLabel,
                              const std::function<void()> &exitClick, const QString &dataFile);

} // namespace reference
