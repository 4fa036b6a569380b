// The stage's parts of the lecture screen, plugged in as the program's library loads: the
// screen belongs to the lecture, which sits below the stage and so cannot call it.

#include "lecture/fr_photo.h"
#include "stage/captions.h"
#include "stage/contents_items.h"
#include "stage/fr_pic.h"
#include "stage/running_text.h"
#include "stage/screen_pictures.h"

namespace stage {

namespace {

plat::Timer *attach(lecture::FR_PhotoForm &screen)
{
    // Running text moves on F(1..8) over the frame PicE(0); its end-of-effect handler
    // lets the next step of a running line come.
    setTickerLines({&screen, &screen.PicE(0), screen.RunningLines()});
    setCaptionLabels({&screen, &screen.PicE(0), screen.PicW, screen.Captions()});
    return &TickerTimer();
}

void detach()
{
    setTickerLines({});
    setCaptionLabels({});
}

const bool g_wired = (lecture::setLectureScreenParts({attach, detach, Podpis_MouseDown, T_MouseDown,
                                                      ShowPictureEnlarged, [] { FR_Pic().Show(); }}),
                      true);

} // namespace

} // namespace stage
