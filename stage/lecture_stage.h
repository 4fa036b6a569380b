#pragma once
// The lecture stage: what the script engine's picture, text, caption and legend commands
// draw on the lecture screen FR_Photo. stage::services() hands it out unless a test has put a
// double in its place.

#include "services/stage_services.h"

namespace stage {

class LectureStage : public StageServices {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x, const QString &y,
                     int16_t effect, int16_t speed, const QString &captionX, const QString &captionY) override;
    void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) override;
    void HideCaptions() override;
    void HideVideo() override;
    void ShowLegend(const QString &text, int16_t x, int16_t y) override;
    void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t unused, int16_t speed) override;
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t effect, int16_t speed) override;
    void ClearTextLines() override;
    void SetLabelsRunState(bool flag) override;
    void ShowMinimizeLabel() override;
    QString ResolveMediaPath(const QString &path, bool keepLarge) override;
    void UnloadPictureViewer() override;
    void ResetMovingTextLines() override;
    void ResetPictureTransitions() override;
};

} // namespace stage
