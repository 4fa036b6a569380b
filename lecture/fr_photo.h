#pragma once
// The lecture screen: the one full-screen form on which a running lecture shows its
// pictures, captions, text panel, contents items, running text, picture regions and mark
// icons. It stays loaded until the program ends and carries the course title as its
// caption, so it is the window a second start of the program finds.
//
// The form itself does little: it loads the mark icons, keeps the companion windows (menu
// bar, video window, legend) in step when it is minimised or restored, opens the enlarged
// view of a clicked picture, toggles the region shapes of a picture-region answer, and
// hands every other key and click to the lecture's key and click policy. What is drawn on
// its controls belongs to the stage's commands (the picture command, captions, text
// panel, running text).

#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"
#include "platform/fx/fxshape.h"
#include "platform/runtime/runtime.h"

#include <array>

namespace lecture {

class FR_PhotoForm : public plat::Form {
    Q_OBJECT
public:
    FR_PhotoForm();
    ~FR_PhotoForm() override;

    // The controls of the form's control arrays by index, as the design numbers them.
    // PicE(0) is the background slot and the layout frame of the whole program (640 x 480
    // design pixels x ScaleFactor, placed by the start-up); PicE(1..9) are the framed
    // picture slots, each covering the same frame.
    plat::FxLabel &PicE(int i) const { return *m_picE[static_cast<size_t>(i)]; }
    // Captions of the framed slots: Podpis(1..9) (there is no Podpis(0)).
    plat::FxLabel &Podpis(int i) const { return *m_podpis[static_cast<size_t>(i)]; }
    // Text-panel lines and contents items T(1..48); T(0) only takes part in whole-stage loops.
    plat::FxLabel &TLine(int i) const { return *m_t[static_cast<size_t>(i)]; }
    // Running-text lines F(0..8).
    plat::FxLabel &F(int i) const { return *m_f[static_cast<size_t>(i)]; }
    // Region shapes of a picture-region answer FXShape(0..18), laid over PicE(0).
    plat::FxShape &FXShape(int i) const { return *m_fxShape[static_cast<size_t>(i)]; }
    // The mark icons of the contents items POK(0..6).
    plat::FxImage &POK(int i) const { return *m_pok[static_cast<size_t>(i)]; }
    // The arrays whole, for loops over them and for the stage's parts that keep a view of
    // them: read only, the controls in them stay the form's (Captions()[0] is nullptr).
    const std::array<plat::FxLabel *, 10> &PictureSlots() const { return m_picE; }
    const std::array<plat::FxLabel *, 10> &Captions() const { return m_podpis; }
    const std::array<plat::FxLabel *, 49> &TextLines() const { return m_t; }
    const std::array<plat::FxLabel *, 9> &RunningLines() const { return m_f; }
    const std::array<plat::FxShape *, 19> &RegionShapes() const { return m_fxShape; }
    const std::array<plat::FxImage *, 7> &MarkIcons() const { return m_pok; }
    // The working frame of the picture command: the rectangle the last framed picture
    // occupies, Left and Top measured from PicE(0)'s top left corner. Never shown.
    plat::FxLabel *PicW = nullptr;
    // Composes shadowed or shaped pictures off screen.
    plat::FxShape *FXShape1 = nullptr;
    // The minimise label at the top right corner.
    plat::FxLabel *Minim = nullptr;
    // The running-text clock, 1 ms, off (the running text's own timer; not owned).
    plat::Timer *TimerMtxt = nullptr;

    // Raises a picture slot over the other pictures and keeps the text layers (captions,
    // text lines, running text, mark icons, the minimise label) above it: a picture never
    // covers the words of the lecture, whatever order the commands come in.
    void raisePicture(plat::FxLabel &slot);
    // Brings the lecture screen to the front with the legend windows and a shown control
    // panel still over it.
    void raiseScreen();
    // Keeps the legend window and the label a lecture waits on over the screen and the
    // panel, which have just been raised.
    void raiseLegends();

    // Handlers (public: tests and the other stage parts call them as the events would).
    void PicE_MouseDown(int index, int button, int shift, double x, double y);
    void PicE_Notify(int index);
    void Podpis_Notify(int index);
    // The end of a text line's transition: its transition flag (92) and effect are reset.
    void T_Notify(int index);
    void FXShape_MouseDown(int index);
    void FXShape_MouseMove(int index);
    void Minim_Click();

private:
    std::array<plat::FxLabel *, 10> m_picE{};
    std::array<plat::FxLabel *, 10> m_podpis{};
    std::array<plat::FxLabel *, 49> m_t{};
    std::array<plat::FxLabel *, 9> m_f{};
    std::array<plat::FxShape *, 19> m_fxShape{};
    std::array<plat::FxImage *, 7> m_pok{};

    void Form_Load();
    void Form_Resize();
    void Form_GotFocus();
};

// What the stage lays on the lecture screen. The stage sits above the lecture and plugs
// these in as the program's library loads; without them the screen's captions and text
// lines only pass clicks on to the lecture and a clicked picture is not enlarged.
struct LectureScreenParts {
    // The form's controls exist: the stage lays its running text and captions on them and
    // returns the running text's clock. `detach` comes as the form goes.
    plat::Timer *(*attach)(FR_PhotoForm &screen) = nullptr;
    void (*detach)() = nullptr;
    // Mouse presses on caption Podpis(index) and text line T(index).
    void (*captionMouseDown)(int index, int button, int shift) = nullptr;
    void (*textLineMouseDown)(int index, int button, int shift) = nullptr;
    // The picture viewer: prepared with a clicked slot's picture, then shown (modal).
    void (*prepareEnlarged)(const QString &file) = nullptr;
    void (*showEnlarged)() = nullptr;
};
void setLectureScreenParts(const LectureScreenParts &parts);

// A text line leaves the panel: no command, hidden, no link look, text offset or mark
// picture.
void ResetTextLine(plat::FxLabel &line);
// Resets all 48 text lines T(1..48).
void ClearTextLabels();

// What a mouse press (button 1 left, 2 right, 4 middle) on the lecture screen or its
// picture slots and a key press on it do: the script engine installs the lecture's one
// key and click policy.
using LectureInputHandler = void (*)(int code);
void setLectureInputHandlers(LectureInputHandler mouseDown, LectureInputHandler keyDown);
// A press or a key handed to that policy (nothing happens before it is wired): the
// lecture's other windows hand theirs here too, so one policy holds on all of them.
void PassLectureClick(int button);
void PassLectureKey(int keyCode);

// The lecture screen, loaded at its first use.
FR_PhotoForm &FR_Photo();
// True once the lecture screen was loaded.
bool FR_PhotoLoaded();

} // namespace lecture
