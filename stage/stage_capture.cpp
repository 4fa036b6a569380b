#include "stage/stage_capture.h"

#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"
#include "lecture/fr_photo.h"

namespace stage {

QImage CaptureStagePicture()
{
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    photo.raiseScreen();
    photo.Refresh();
    plat::DoEvents();
    // The host draws every hosted form in its stacking order, so the grab shows the
    // stage's slots, captions and text lines as the pupil sees them.
    QWidget &host = plat::host();
    const QWidget *frame = &photo.PicE(0);
    QRect area = photo.geometry();
    if (frame && !frame->size().isEmpty())
        area = QRect(frame->mapTo(&host, QPoint(0, 0)), frame->size());
    return host.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace stage
