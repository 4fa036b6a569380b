/*
 * Clears the way for a picture or clip: it turns a script's path into a file on disk and takes the
 * video window and old captions off the screen. Results also travel through shared state: the
 * picture variant, which the loader reads straight after resolving a path, and the picture's due
 * time.
 */
#include "stage/picture_helpers.h"

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "lecture/lecture_clock.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "stage/stage_state.h"
#include "stage/writable_state.h"

namespace stage {

QString ResolveMediaPath(const QString &path, bool keepLarge)
{
    const qsizetype pos = plat::upperCase(path).indexOf(QStringLiteral("\\X4\\"));
    QString plain = path;
    if (pos >= 0)
        plain.remove(pos, 3); // "a\X4\b.pic" -> "a\b.pic"
    // Reset on every call, or a 2 left by an earlier picture would double this one's sizes.
    setPictureVariant(1);
    QString work = path;
    if (pos >= 0 && shell::state().ScaleFactor == 1 && !keepLarge) {
        work = plain;
        setPictureVariant(2);
    }
    QString found = shell::FindFile(work);
    // Falls back to the plain path even with keepLarge; the variant stays 2 if that search fails
    // too.
    if (found.isEmpty() && pos >= 0) {
        setPictureVariant(2);
        found = shell::FindFile(plain);
    }
    return found;
}

void HideVideo()
{
    if (script::playerStyle().UpdateArea != 0)
        return; // a picture limited to an update area leaves the video shown
    const lecture::LectureNeighbours &n = lecture::lectureNeighbours();
    if (!n.clipWindow || !n.clipWindow->Visible())
        return;
    plat::DoEvents();
    // The window may have gone while events ran.
    if (plat::Form *window = lecture::lectureNeighbours().clipWindow)
        window->setVisible(false);
    if (plat::FxLabel *frame = lecture::lectureNeighbours().clipFrame)
        frame->setProp(plat::FxProp::CaptureState, 2);
    plat::DoEvents();
    // Reached only after a visible window was found, so other pictures keep their due time.
    stageState().PictureDueTime += 0.1f;
}

void HideCaptions()
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    for (int i = 1; i <= 9; ++i) {
        plat::FxLabel &caption = photo.Podpis(i);
        if (caption.Visible()) {
            caption.setVisible(false);
            caption.setCaption(QString());
        }
    }
}

} // namespace stage
