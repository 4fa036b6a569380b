#include "stage/lecture_stage.h"

#include "platform/forms/screen.h"
#include "platform/runtime/messages.h"
#include "shell/state.h"
#include "stage/clearing.h"
#include "stage/fr_photo.h"
#include "stage/legend.h"
#include "stage/picture_command.h"
#include "stage/picture_helpers.h"
#include "stage/running_text.h"
#include "stage/standins.h"

LectureStage &lectureStage()
{
    static LectureStage s;
    return s;
}

void LectureStage::ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x,
                               const QString &y, int16_t effect, int16_t speed, const QString &captionX,
                               const QString &captionY)
{
    ::ShowPicture(slot, file, caption, x, y, effect, speed, captionX, captionY);
}

void LectureStage::ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed)
{
    ::ClearPicturesWithEffect(slot, effect, speed);
}

void LectureStage::HideCaptions() { ::HideCaptions(); }

void LectureStage::HideVideo() { ::HideVideo(); }

void LectureStage::ShowLegend(const QString &text, int16_t x, int16_t y) { ::ShowLegend(text, x, y); }

void LectureStage::ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t, int16_t speed)
{
    ::ShowMovingText(text, x, y, speed);
}

void LectureStage::ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height)
{
    StandInTextPanel(text, x, y, width, height);
}

void LectureStage::ClearTextLines() { ::ClearTextLines(); }

void LectureStage::SetLabelsRunState(bool flag) { ::SetLabelsRunState(flag); }

void LectureStage::ShowMinimizeLabel() { ::ShowMinimizeLabel(); }

QString LectureStage::ResolveMediaPath(const QString &path, bool keepLarge)
{
    return ::ResolveMediaPath(path, keepLarge);
}

QString LectureStage::MapFontName(const QString &name)
{
    const ShellState &s = shell();
    QString mapped = name;
    if (name == u"Arial" || name == u"Arial Cyr")
        mapped = s.FontArial;
    else if (name == u"MS Sans Serif")
        mapped = (plat::Screen::TwipsPerPixelX() == 15 && s.ScaleFactor == 1) ? s.FontSansSerif : s.FontArial;
    else if (name == u"Times New Roman" || name == u"Times New Roman Cyr")
        mapped = s.FontTimes;
    else if (name == u"Courier New" || name == u"Courier New Cyr")
        mapped = s.FontCourier;
    if (!plat::isFontInstalled(mapped) && !plat::isFontInstalled(plat::resolveFontFamily(mapped))) {
        plat::MsgBox(QStringLiteral("Неверное имя шрифта ") + name);
        return s.FontArial;
    }
    return mapped;
}

void LectureStage::ResetMovingTextLines() { ResetTickerLineCount(); }

void LectureStage::ResetPictureTransitions()
{
    if (!FR_PhotoLoaded())
        return;
    for (int i = 1; i <= 9; ++i) {
        plat::FxLabel &slot = *FR_Photo().PicE[static_cast<size_t>(i)];
        slot.setProp(plat::FxProp::Effect, 0);
        slot.setProp(plat::FxProp::Step, 10);
    }
}
