/*
 * Gives the six choice and viewing commands empty bodies, so calling them changes nothing.
 */
#include "script/choice.h"

void AddSelectItem(const CommandArgs &) {}
void RunTest(const CommandArgs &) {}
void RunQuestion(const CommandArgs &) {}
void ViewParagraph(const CommandArgs &) {}
void RunTraining() {}
void ShowAlbum(const CommandArgs &) {}
