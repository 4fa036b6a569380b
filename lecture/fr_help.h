#pragma once
// The floating tooltip window of the lecture screens: a label sized to its text and a
// timer. Asked for, the tooltip appears one second later and goes five seconds after that.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>

class FR_HelpForm : public plat::Form {
    Q_OBJECT
public:
    FR_HelpForm();
    plat::Label *Help = nullptr;
    plat::Timer *TimerHelp = nullptr;

    // Sets the text of Help; the label and the window take the size of the text.
    void setHelpCaption(const QString &text);

    static constexpr int kShowDelayMs = 1000;
    static constexpr int kShowTimeMs = 5000;

private:
    void timerTick();
};

FR_HelpForm &FR_Help();

// Hides the tooltip window and arms its timer for the next tooltip (stopped, 1000 ms).
void HideHelp();
