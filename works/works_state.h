#pragma once
// The works editor's own globals, one part of the program state; what it shares with
// other floors is behind the functions of services/works_services.h.

#include "services/works_services.h"

#include <QString>
#include <cstdint>

namespace works {

struct WorksState {
    bool WorkChanged = false; // the work was changed
    bool EditorOpen = false;  // the editor is open
    QString ViewerCaption;    // FR_View's caption, set by the text and album loaders
    ViewerContent ViewerShows = ViewerContent::LectureText;
    QString ViewerText; // what FR_View lays out, as its loader handed it
};

// The start-up's clean slate: the work counts as unchanged.
void ForgetWorkChanges();

} // namespace works
