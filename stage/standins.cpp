/*
 * Shows panel texts one label per call, with the shared TextLabelCount carrying the position
 * between calls.
 */
#include "stage/standins.h"

#include "script/player_style.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "stage/fr_photo.h"
#include "stage/stage_services.h"

void StandInTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height)
{
    FR_PhotoForm &photo = FR_Photo();
    StageState &s = stageState();
    if (text.isEmpty()) {
        for (int i = 1; i <= s.TextLabelCount && i < static_cast<int>(photo.T.size()); ++i) {
            photo.TLine(i).setVisible(false);
            photo.TLine(i).setProp(plat::FxProp::Picture, QImage());
        }
        s.TextLabelCount = 0;
        return;
    }
    // The last usable index is size - 1: with 49 entries T(48) is still filled, and further texts
    // are dropped silently.
    if (s.TextLabelCount + 1 >= static_cast<int>(photo.T.size()))
        return;
    const int n = ++s.TextLabelCount;
    const double unit = 15.0 * shell().ScaleFactor; // twips of a design pixel
    const plat::FxLabel &frame = *photo.PicE[0];
    // At scale 2 a unit is 30 twips, so the default height of 24 gives 720.
    const double lineHeight = (height > 0 ? height : 24) * unit;
    double top = frame.Top() + (y > 0 ? y : 40) * unit;
    // Without a y, only the first text takes the default top of 40; later ones stack under their
    // predecessor.
    if (y <= 0 && n > 1)
        top = photo.TLine(n - 1).Top() + photo.TLine(n - 1).Height();
    plat::FxLabel &t = photo.TLine(n);
    t.setFontSize(14.0 * shell().ScaleFactor);
    t.setProp(plat::FxProp::TextColor, 0xFFFFFF);
    t.setCaption(text);
    t.Move(frame.Left() + (x > 0 ? x : 40) * unit, top, (width > 0 ? width : 560) * unit, lineHeight);
}
