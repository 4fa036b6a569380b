#pragma once
// What the shell and the script engine ask of the lecture stage: the lecture screen's
// picture slots, captions, running text, text panel, legend and tooltip window. The
// stage itself installs its implementation with setStageServices(); until it does, a
// placeholder that draws nothing stands in.

#include <QString>
#include <array>
#include <cstdint>

// Globals of the stage that other parts of the program read or set.
struct StageState {
    int16_t AbortPicture = 0;        // -1: the picture being drawn gives up at its next check
    int16_t MediaVariant = 1;        // 1: last media path used as written, 2: its "\X4" part dropped
    int16_t LaunchedFromWindow = 0;  // -1 while a link or illustration command runs from a window
    int16_t IllustrationMode = 0;    // -1 while one script line is shown as an illustration
    int16_t CurrentContentsItem = 0; // index of the contents item T(i) entered last
    int16_t TextLabelCount = 0;      // text-panel lines in use
    // PictureZones: the file a left click on picture slot 1..9 shows enlarged ("" none).
    std::array<QString, 10> PictureZoneFile{};
};

class StageServices {
public:
    virtual ~StageServices() = default;

    // Picture commands: slot 0 (background) to 9; x, y and the caption place are texts in
    // design pixels ("" = centred); an empty file removes the slot's picture.
    virtual void ShowPicture(int16_t slot, const QString &file, const QString &caption,
                             const QString &x, const QString &y, int16_t effect, int16_t speed,
                             const QString &captionX, const QString &captionY) = 0;
    virtual void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) = 0;
    virtual void HideCaptions() = 0;
    virtual void HideVideo() = 0;
    // "" hides the legend; a text with "." is a picture; other text waits for its click.
    virtual void ShowLegend(const QString &text, int16_t x, int16_t y) = 0;
    // Running text; "" clears it.
    virtual void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t width,
                                int16_t height) = 0;
    // The text panel of up to 48 lines; "" hides it.
    virtual void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t width,
                               int16_t height) = 0;
    virtual void ClearTextLines() = 0;
    virtual void SetLabelsRunState(bool flag) = 0;
    virtual void ShowMinimizeLabel() = 0;
    // Full path of a clip or picture, "" when it is nowhere; sets MediaVariant.
    virtual QString ResolveMediaPath(const QString &path, bool forced) = 0;
    virtual QString MapFontName(const QString &name) = 0;

    // The share of the player defaults that lives on the stage: no running-text lines in
    // use; picture slots 1 to 9 without a pending transition (effect 0, step 10).
    virtual void ResetMovingTextLines() = 0;
    virtual void ResetPictureTransitions() = 0;
};

// The stage in force.
StageServices &stage();
// Installs an implementation (not owned); nullptr restores the placeholder.
void setStageServices(StageServices *services);
StageState &stageState();

// Stands in until the stage exists: pictures appear at once, without transition, frame or
// caption; a text goes on one text line; other drawing is left out. Media paths and font
// names are resolved as the stage will resolve them.
class PlaceholderStage : public StageServices {
public:
    void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x,
                     const QString &y, int16_t effect, int16_t speed, const QString &captionX,
                     const QString &captionY) override;
    void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) override;
    void HideCaptions() override {}
    void HideVideo() override {}
    void ShowLegend(const QString &, int16_t, int16_t) override {}
    // Running text on the lines the lecture screen installed (stage/running_text.h).
    void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t unused, int16_t speed) override;
    // One text line a call on the lecture screen (StandInTextPanel in stage/fr_photo.h).
    void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t w, int16_t h) override;
    void ClearTextLines() override {}
    void SetLabelsRunState(bool) override {}
    void ShowMinimizeLabel() override {}
    QString ResolveMediaPath(const QString &path, bool forced) override;
    QString MapFontName(const QString &name) override;
    void ResetMovingTextLines() override;
    void ResetPictureTransitions() override {}
};
