#pragma once
// What the reading windows share (literature, additional texts): their labels, and their
// keys: Esc closes, PgUp goes back, PgDn and End go on, Home as the window has it, F3 opens
// the window's data file in the outside lecture editor and then closes the window, F4 quits
// the program.

#include <QString>
#include <functional>

class QWidget;
namespace plat {
class ControlBase;
class Form;
class FxLabel;
} // namespace plat

namespace reference {

// A transparent effect label at a design place (twips), hidden.
plat::FxLabel *ReadingLabel(QWidget *parent, const QString &name, double left, double top, double width, double height);

struct ReadingKeys {
    std::function<void()> back;    // PgUp
    std::function<void()> forward; // PgDn, End
    std::function<void()> home;    // Home; unset: nothing
    QString editorFile;            // F3
};

// Handles one key of the window; the exit label's Tag "1" ends the window's step.
void ReadingWindowKeyDown(plat::Form &window, plat::ControlBase &exitLabel, int keyCode, const ReadingKeys &keys);

} // namespace reference
