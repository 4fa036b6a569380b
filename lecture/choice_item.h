#pragma once
// How a choice item looks and acts, decided from the engine's records alone (no widgets):
// AddSelectItem asks DecideChoiceItem, then applies the answer to the item's text line.

#include <QString>
#include <cstdint>

namespace lecture {

struct ChoiceItemFacts {
    QString command;               // the script line under the item (its Tag)
    int mark = -1;                 // the pupil's mark picture 0..6 for it, -1 none
    bool illustrationMode = false; // marks are not shown
    bool numbered = false;         // the text begins with a number
    bool boldItems = false;        // the player style's text is bold
    bool unfinishedBefore = false; // an earlier item is not done yet
    double pupilLevel = 0;         // the number of CurrentLevel
    int16_t externSetting = 0;
    int16_t scaleFactor = 1;
};

struct ChoiceItemLook {
    int markPicture = -1;          // the mark picture shown in front, -1 none
    int placement = 9;             // the picture placement of the text line
    bool clickable = true;         // link look and the hand pointer
    int textOffsetX = 0;           // pixels before the text
    QString tag;                   // what a click runs ("" for none)
    bool leavesUnfinished = false; // this item is an unfinished numbered one
};

ChoiceItemLook DecideChoiceItem(const ChoiceItemFacts &facts);

} // namespace lecture
