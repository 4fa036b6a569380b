#pragma once
// What the shell and the script engine ask of the lecture stage: the lecture screen's
// picture slots, captions, running text, text panel, legend and tooltip window. stage::services()
// is the lecture stage itself (stage/lecture_stage.h); tests and the headless runner may
// put a double in its place with stage::setServices().

#include <QString>
#include <array>
#include <cstdint>

namespace stage {

// A framed slot's click zone: the rectangle its frame PicW had when the picture was shown,
// in twips from the top left corner of PicE(0), and the file a left click shows enlarged.
struct PictureZone {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    QString File; // as written in the command; "" = no zone
};

// What the stage shares with the floors below it; the rest of its state is its own
// (stage/stage_state.h). Each value has a reader and a writer, so that who changes what
// stays in sight.

// The picture being drawn gives up at its next check (a pause asks for it).
bool pictureAborted();
void setPictureAborted(bool aborted);
// 1: the last media path was used as written, 2: its "\X4" part was dropped.
int16_t pictureVariant();
void setPictureVariant(int16_t variant);
// True while a link or illustration command runs from a window.
bool launchedFromWindow();
void setLaunchedFromWindow(bool launched);
// True while one script line is shown as an illustration.
bool illustrationMode();
void setIllustrationMode(bool on);
// The index of the contents item T(i) entered last.
int16_t currentContentsItem();
void setCurrentContentsItem(int16_t item);
// The text-panel lines in use.
int16_t textLabelCount();
void setTextLabelCount(int16_t count);
// The click zones of the framed slots 1..9.
const PictureZone &pictureZone(int slot);
void setPictureZone(int slot, const PictureZone &zone);
// The slot's picture no longer opens enlarged.
void forgetPictureZone(int slot);
// The slot whose zone holds the point (twips from PicE(0)'s corner, edges included),
// upper slots first, so that a picture drawn over another wins; 0 for none.
int pictureZoneAt(double x, double y);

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
StageServices &services();
// Installs an implementation (not owned); nullptr restores the lecture stage.
void setServices(StageServices *implementation);

} // namespace stage
