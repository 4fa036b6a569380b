#pragma once
// The floating tooltip window of the lecture screens: a yellow label sized to its text and
// a timer on the runtime's clock. Three states: idle (hidden, timer off), pending (hidden,
// timer on at 1000 ms: the tooltip appears at the tick) and shown (visible, timer on at
// 5000 ms: it goes at the tick and its text is emptied, so the same button asks anew).
// The control panel puts the text in and starts the timer; asking again for the text that
// is pending or shown changes nothing, so moving over a button does not restart the delay.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>

namespace lecture {

class FR_HelpForm : public plat::Form {
    Q_OBJECT
public:
    FR_HelpForm();
    plat::Label *Help = nullptr;
    plat::Timer *TimerHelp = nullptr;

    // Sets the text of Help; the label and the window take the size of the text.
    void setHelpCaption(const QString &text);

    enum class State { Idle, Pending, Shown };
    State state() const;

    static constexpr int kShowDelayMs = 1000;
    static constexpr int kShowTimeMs = 5000;

private:
    void load();
    void timerTick();
};

FR_HelpForm &FR_Help();

// Hides the tooltip window and arms its timer for the next tooltip (stopped, 1000 ms).
void HideHelp();

} // namespace lecture
