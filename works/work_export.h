#pragma once
// The exports of a work ("&Работа" items 5 to 7): every row's link is replayed on the
// lecture stage and the stage is captured at each capture point; the captures (and, for
// the document, the rows' texts) become a .docx document or a .pptx presentation written
// by the program itself beside the work's file, which the desktop then opens.

#include "works/work_grid.h"

#include <QString>

namespace works {

// The video clip's place on a slide, in EMU, for a "Video" command's design-pixel
// position at twipsPerPixel: k = 0.9 x 15 / twipsPerPixel points a pixel, the clip
// 320 x 240 pixels.
struct ClipPlace {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
};
ClipPlace ClipPlaceFor(const QString &x, const QString &y, double twipsPerPixel);

// At most this many slides a presentation; later captures make none.
constexpr int kMaxSlides = 200;

// "Передача работы в MS Word": per row its captures (a capture at the last piece after one
// blank), then its text (CR removed) as a paragraph. A work with neither writes nothing and
// says so; rows whose links were refused are named in a closing message.
void ExportToWord(const WorkGrid &grid, const QString &workCaption);
// "Передача иллюстраций в MS PowerPoint" (addAvi 0) and "... и видео в PowerPoint" (-1):
// one slide a capture in row order, the first kMaxSlides of them (a closing message counts
// the captures left out); with video a row whose last piece is a "Video" command links its
// clip. A work without a capture writes nothing and says so; refused rows are named.
void PPTRef(const WorkGrid &grid, const QString &workCaption, int addAvi);

} // namespace works
