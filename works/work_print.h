#pragma once
// The printing of works (the editor's menu "П&ечать"): the work's text alone, the work
// with its illustrations (every row's link replayed on the lecture stage and the stage
// printed above the row's text), and the lecture text the viewer shows. Only the text
// column of a row is printed; link captions and comments are not.

#include "works/work_grid.h"

#include <QString>
#include <cstdint>

namespace works {

// The line that opens a printed work: "Работа" and "Автор: " with the pupil's display name
// (key "UN" of the pupil's file; nothing when nobody works), then CR LF.
QString WorkTitleLine();

// "Печать &текста работы": the title line, then every row's text as a paragraph of its own.
void PrintWorkText(const WorkGrid &grid);
// "Печать работы с &иллюстрациями": per row the stage picture at each capture point of its
// link (0.8 of the page width, 4:3; one that does not fit below begins a new page), then
// its text. A printer that fails says so; the player's state and the current folder are
// restored on every way out.
void PrintWorkWithPictures(const WorkGrid &grid);
// "Печать текста лекции": the viewer's caption and the lecture text it shows.
void PrintViewerText();

} // namespace works
