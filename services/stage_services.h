#pragma once
// What the shell and the script engine ask of the lecture stage: the lecture screen's
// picture slots, captions, running text, text panel, legend and tooltip window. stage()
// is the lecture stage itself (stage/lecture_stage.h); tests and the headless runner may
// put a double in its place with setStageServices().

#include <QString>
#include <array>
#include <cstdint>

// A framed slot's click zone: the rectangle its frame PicW had when the picture was shown,
// in twips from the top left corner of PicE(0), and the file a left click shows enlarged.
struct PictureZone {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    QString File; // as written in the command; "" = no zone
};

// Globals of the stage that other parts of the program read or set: one object, reached
// through stageState().
struct StageState {
    int16_t PictureAbort = 0;        // -1: the picture being drawn gives up at its next check
    int16_t PictureVariant = 1;      // 1: last media path used as written, 2: its "\X4" part dropped
    float PictureDueTime = 0;        // lecture seconds at which the picture shown last is in view
    int16_t LastPictureDeferred = 0; // -1: the last picture was prepared but not revealed
    int16_t LaunchedFromWindow = 0;  // -1 while a link or illustration command runs from a window
    int16_t IllustrationMode = 0;    // -1 while one script line is shown as an illustration
    int16_t CurrentContentsItem = 0; // index of the contents item T(i) entered last
    int16_t TextLabelCount = 0;      // text-panel lines in use
    // The click zones of the framed slots 1..9 (slot k at index k - 1).
    std::array<PictureZone, 9> PictureZones{};
    PictureZone &zone(int slot) { return PictureZones[static_cast<size_t>(slot - 1)]; }
    // The slot whose zone holds the point (twips from PicE(0)'s corner, edges included),
    // upper slots first, so that a picture drawn over another wins; 0 for none.
    int zoneAt(double x, double y) const;
};

class StageServices {
public:
    virtual ~StageServices() = default;

    // Picture commands: slot 0 (background) to 9; x, y and the caption place are texts in
    // design pixels ("" = centred); an empty file removes the slot's picture.
    virtual void ShowPicture(int16_t slot, const QString &file, const QString &caption, const QString &x,
                             const QString &y, int16_t effect, int16_t speed, const QString &captionX,
                             const QString &captionY) = 0;
    virtual void ClearPicturesWithEffect(int16_t slot, int16_t effect, int16_t speed) = 0;
    virtual void HideCaptions() = 0;
    virtual void HideVideo() = 0;
    // "" hides the legend; a text with "." is a picture; other text waits for its click.
    virtual void ShowLegend(const QString &text, int16_t x, int16_t y) = 0;
    // Running text; "" clears it.
    virtual void ShowMovingText(const QString &text, int16_t x, int16_t y, int16_t width, int16_t height) = 0;
    // The text panel of up to 48 lines: a block at x, y (design pixels) whose lines appear
    // with the transition effect and speed; "" clears it (stage/text_panel.h).
    virtual void ShowTextPanel(const QString &text, int16_t x, int16_t y, int16_t effect, int16_t speed) = 0;
    virtual void ClearTextLines() = 0;
    virtual void SetLabelsRunState(bool flag) = 0;
    virtual void ShowMinimizeLabel() = 0;
    // Full path of a clip or picture, "" when it is nowhere; sets PictureVariant.
    virtual QString ResolveMediaPath(const QString &path, bool keepLarge) = 0;
    // Unloads the full-screen picture viewer FR_Pic (it is loaded again when next used).
    virtual void UnloadPictureViewer() = 0;

    // The share of the player defaults that lives on the stage: no running-text lines in
    // use; picture slots 1 to 9 without a pending transition (effect 0, step 10).
    virtual void ResetMovingTextLines() = 0;
    virtual void ResetPictureTransitions() = 0;
};

// The stage in force.
StageServices &stage();
// Installs an implementation (not owned); nullptr restores the lecture stage.
void setStageServices(StageServices *services);
StageState &stageState();
