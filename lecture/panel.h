#pragma once
// The lecture control panel on the screen: showing it over a paused lecture, leaving it
// to go on, and stopping the lecture from it. The panel state is the Tag of FR_Menu:
// "" never shown, "-1" shown (a pause for the user waits), "0" left to go on, "99" the
// lecture was stopped. Only these three and the call levels write it.

#include <QString>

namespace lecture {

// Panel state values of FR_Menu's Tag.
inline const QString kPanelShown = QStringLiteral("-1");
inline const QString kPanelLeft = QStringLiteral("0");
inline const QString kPanelStopped = QStringLiteral("99");

// Puts the panel at the bottom edge in the lecture's menu colours, reads the lecture
// clock into PanelStartTime and SliderTime, shows it and sets the state "-1".
void ShowControlPanel();
// Takes the panel away (closing an open slider, the tooltip and the legend) and sets the
// state "0": the waiting pause goes on with the lecture.
void HideMenu();
// Hides the panel, forgets the level's measured length, sets the state "99" and ends the
// current call level (command End).
void StopLecture();

} // namespace lecture
