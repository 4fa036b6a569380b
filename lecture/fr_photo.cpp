/*
 * Builds the lecture screen, stacks its layers and routes presses, keys and notifications from its
 * controls. Lecture logic is reached through two handler pointers and the hooks in g_parts, and an
 * unset one is skipped. The hooks have to be installed before the first FR_Photo() call, since the
 * constructor already uses attach; the others are looked up when their event arrives. Companion
 * windows come from lectureNeighbours() as pointers that may be null, so raising, minimising or
 * restoring the screen never loads one.
 */
#include "lecture/fr_photo.h"

#include "services/exercise_services.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxpointer.h"
#include "services/reference_services.h"
#include "script/engine_state.h"
#include "lecture/lecture_clock.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "services/stage_services.h"

#include <QApplication>

namespace lecture {

namespace {

plat::FormSlot<FR_PhotoForm> g_photo;
LectureInputHandler g_lectureMouseDown = nullptr;
LectureInputHandler g_lectureKeyDown = nullptr;
LectureScreenParts g_parts;

// The two fill colours a region switches between. Red sits in the low byte, so 255 is pure red.
constexpr int32_t kRegionWhite = 16777215;
constexpr int32_t kRegionRed = 255;

// Controls start hidden, so nothing shows until a command asks for it. An index of -1 marks a
// control that stands alone and belongs to no array.
template <class C> C *makeControl(QWidget *parent, const char *name, int index)
{
    auto *c = new C(parent);
    c->setName(QString::fromLatin1(name));
    c->setIndex(index);
    c->setVisible(false);
    return c;
}

} // namespace

void setLectureScreenParts(const LectureScreenParts &parts) { g_parts = parts; }

// Caption, font and position keep their old values here, so code that reuses the line has to set
// them itself.
void ResetTextLine(plat::FxLabel &t)
{
    t.setTag(QString());
    t.setVisible(false);
    t.setProp(plat::FxProp::CaptureState, 2);
    t.setProp(plat::FxProp::LinkLook, false);
    t.setProp(plat::FxProp::MousePointer, plat::vbDefault);
    t.setProp(plat::FxProp::TextOffsetX, 0);
    t.setProp(plat::FxProp::Picture, QImage());
}

void ClearTextLabels()
{
    FR_PhotoForm &photo = FR_Photo();
    for (int i = 1; i < static_cast<int>(photo.TextLines().size()); ++i)
        ResetTextLine(photo.TLine(i));
}

void setLectureInputHandlers(LectureInputHandler mouseDown, LectureInputHandler keyDown)
{
    g_lectureMouseDown = mouseDown;
    g_lectureKeyDown = keyDown;
}

void PassLectureClick(int button)
{
    if (g_lectureMouseDown)
        g_lectureMouseDown(button);
}

void PassLectureKey(int keyCode)
{
    if (g_lectureKeyDown)
        g_lectureKeyDown(keyCode);
}

FR_PhotoForm &FR_Photo() { return g_photo.get(); }

bool FR_PhotoLoaded() { return g_photo.loaded(); }

FR_PhotoForm::FR_PhotoForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Photo"));
    setBackColor(0); // black
    // Created bottom to top: the working frame lies under everything (what it captures
    // beneath itself is the black form), then the slots, the region shapes over the
    // background, captions, text lines, running text, the mark icons and the minimise label.
    PicW = makeControl<plat::FxLabel>(this, "PicW", -1);
    // Each lambda captures its own i, which is how the shared handlers learn which control of the
    // array fired.
    for (size_t i = 0; i < m_picE.size(); ++i) {
        plat::FxLabel *slot = m_picE[i] = makeControl<plat::FxLabel>(this, "PicE", static_cast<int>(i));
        slot->onMouseDown = [this, i](int button, int shift, double x, double y) {
            PicE_MouseDown(static_cast<int>(i), button, shift, x, y);
        };
        slot->onNotify = [this, i] { PicE_Notify(static_cast<int>(i)); };
    }
    for (size_t i = 0; i < m_fxShape.size(); ++i) {
        plat::FxShape *shape = m_fxShape[i] = makeControl<plat::FxShape>(this, "FXShape", static_cast<int>(i));
        shape->onMouseDown = [this, i](int, int, double, double) { FXShape_MouseDown(static_cast<int>(i)); };
        shape->onMouseMove = [this, i](int, int, double, double) { FXShape_MouseMove(static_cast<int>(i)); };
    }
    // Captions are numbered from 1 and element 0 is never created here, so a loop over m_podpis
    // has to start at 1, as raisePicture does.
    for (size_t i = 1; i < m_podpis.size(); ++i) {
        plat::FxLabel *caption = m_podpis[i] = makeControl<plat::FxLabel>(this, "Podpis", static_cast<int>(i));
        caption->onMouseDown = [i](int button, int shift, double, double) {
            if (g_parts.captionMouseDown)
                g_parts.captionMouseDown(static_cast<int>(i), button, shift);
        };
        caption->onNotify = [this, i] { Podpis_Notify(static_cast<int>(i)); };
    }
    for (size_t i = 0; i < m_t.size(); ++i) {
        plat::FxLabel *line = m_t[i] = makeControl<plat::FxLabel>(this, "T", static_cast<int>(i));
        line->onMouseDown = [i](int button, int shift, double, double) {
            if (g_parts.textLineMouseDown)
                g_parts.textLineMouseDown(static_cast<int>(i), button, shift);
        };
        line->onNotify = [this, i] { T_Notify(static_cast<int>(i)); };
    }
    for (size_t i = 0; i < m_f.size(); ++i) {
        plat::FxLabel *line = m_f[i] = makeControl<plat::FxLabel>(this, "F", static_cast<int>(i));
        line->onMouseDown = [](int button, int, double, double) { PassLectureClick(button); };
    }
    for (size_t k = 0; k < m_pok.size(); ++k) {
        m_pok[k] = makeControl<plat::FxImage>(this, "POK", static_cast<int>(k));
        m_pok[k]->Move(0, 0, 240, 240);
    }
    FXShape1 = makeControl<plat::FxShape>(this, "FXShape1", -1);
    Minim = makeControl<plat::FxLabel>(this, "Minim", -1);
    Minim->Move(0, 0, 252, 240);
    Minim->setCaption(QStringLiteral("_"));
    Minim->onClick = [this] { Minim_Click(); };
    // This runs after the controls above exist, so the hook receives a form whose arrays are
    // already filled.
    if (g_parts.attach)
        TimerMtxt = g_parts.attach(*this);

    onMouseDown = [](int button, int, double, double) { PassLectureClick(button); };
    setKeyPreview(true);
    onKeyDown = [](int &keyCode, int) { PassLectureKey(keyCode); };
    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
    onGotFocus = [this] { Form_GotFocus(); };
}

// Bringing a slot to the front would cover the writing on the stage, so every layer that belongs
// above it is raised again afterwards. The region shapes are not among them and end up beneath the
// slot.
void FR_PhotoForm::raisePicture(plat::FxLabel &slot)
{
    slot.ZOrder(0);
    // In the order they were created, so that they keep their own stacking.
    for (size_t i = 1; i < m_podpis.size(); ++i)
        m_podpis[i]->ZOrder(0);
    for (plat::FxLabel *line : m_t)
        line->ZOrder(0);
    for (plat::FxLabel *line : m_f)
        line->ZOrder(0);
    for (plat::FxImage *mark : m_pok)
        mark->ZOrder(0);
    Minim->ZOrder(0);
}

// The window raised last ends on top, so the calls run from the bottom layer up: screen, control
// panel, legend, exit label.
void FR_PhotoForm::raiseScreen()
{
    ZOrder(0);
    // A paused lecture keeps its control panel over the screen.
    if (plat::Form *panel = lectureNeighbours().panelWindow; panel && panel->Visible())
        panel->ZOrder(0);
    raiseLegends();
}

// Kept apart from raiseScreen because the control panel's resize handler also needs it, after
// raising the screen and itself.
void FR_PhotoForm::raiseLegends()
{
    if (plat::Form *legend = lectureNeighbours().legendWindow; legend && legend->Visible())
        legend->ZOrder(0);
    if (plat::Form *exit = lectureNeighbours().exitWindow; exit && exit->Visible())
        exit->ZOrder(0);
}

FR_PhotoForm::~FR_PhotoForm()
{
    if (g_parts.detach)
        g_parts.detach();
}

void FR_PhotoForm::Form_Load()
{
    // Files are numbered from 1 and the array from 0, so mark 0 takes O1.bmp.
    for (size_t k = 0; k < m_pok.size(); ++k)
        m_pok[k]->setProp(plat::FxImageProp::FileName, shell::FindImage(QStringLiteral("\\ZAST\\O%1.bmp").arg(k + 1)));
    setIcon(QApplication::windowIcon());
    setCaption(shell::state().CourseTitle);
    const int scale = shell::state().ScaleFactor;
    // The marks were placed at 240 by 240 twips. With a scale of 2 and screen twips equal to
    // kTwipsPerPixel they become 480 by 480; at scale 1 they keep their size.
    if (scale != 1) {
        for (plat::FxImage *pok : m_pok) {
            pok->setHeight(pok->Height() * scale * plat::Screen::TwipsPerPixelY() / plat::kTwipsPerPixel);
            pok->setWidth(pok->Width() * scale * plat::Screen::TwipsPerPixelX() / plat::kTwipsPerPixel);
            pok->setProp(plat::FxImageProp::CaptureMode, 5); // the picture takes the new size
        }
    }
    Minim->setFontSize(10.0 * scale);
    setWindowState(2);
}

// Minimising hides the companion windows and any other state brings them back. Enabled serves as
// the memory between the two calls, so no extra flag is kept.
void FR_PhotoForm::Form_Resize()
{
    plat::Form *video = lectureNeighbours().clipWindow;
    plat::Form *legend = lectureNeighbours().legendWindow;
    // The menu bar takes part once it exists; a resize never loads it.
    plat::Form *menu = lectureNeighbours().panelWindow;
    if (WindowState() == plat::vbMinimized) {
        reference::setAppMinimized(true);
        // A companion window hidden here is left disabled: that marks it to come back.
        for (plat::Form *w : {video, legend}) {
            // A window that was already hidden is skipped and stays enabled, so the restore below
            // does not bring up something that was not on screen before.
            if (w && w->Visible()) {
                w->setEnabled(false);
                w->setVisible(false);
            }
        }
        if (menu && menu->Visible()) {
            menu->setVisible(false);
            menu->setEnabled(false);
        }
        return;
    }
    reference::setAppMinimized(false);
    // The screen knows only minimised and maximised; any state in between is turned into
    // maximised.
    if (WindowState() != plat::vbMaximized)
        setWindowState(plat::vbMaximized);
    // Only Enabled is tested here, so a disabled panel counts as one hidden by minimising.
    if (menu && !menu->Enabled()) {
        menu->setEnabled(true);
        menu->ZOrder(0);
        menu->setVisible(true);
    }
    for (plat::Form *w : {video, legend}) {
        if (w && !w->Enabled()) {
            w->setEnabled(true);
            w->setVisible(true);
        }
    }
}

// At most one window is raised: the panel if it is usable, and the exit label only when the panel
// is absent, disabled or hidden.
void FR_PhotoForm::Form_GotFocus()
{
    plat::Form *panel = lectureNeighbours().panelWindow;
    if (panel && panel->Enabled() && panel->Visible())
        panel->ZOrder(0);
    else if (plat::Form *exit = lectureNeighbours().exitWindow; exit && exit->Visible())
        exit->ZOrder(0);
}

// Enlarges the picture under a left press while the lecture is on hold. Other buttons, and presses
// while LectureOnHold is 0, go to the lecture's click handler. The slot index is unused because
// the zone is found from the point alone.
void FR_PhotoForm::PicE_MouseDown(int, int button, int, double x, double y)
{
    if (plat::Screen::MousePointer() == plat::vbHourglass)
        return; // a command is busy
    if (button != 1 || script::engine().LectureOnHold == 0) {
        PassLectureClick(button);
        return;
    }
    // The hourglass doubles as a lock: DoEvents below may deliver another press, which then
    // returns at the first test. Every later way out has to restore the pointer, or pictures would
    // stop answering.
    plat::Screen::setMousePointer(plat::vbHourglass);
    // Every slot covers the frame of PicE(0), so the point is measured from its corner.
    const int slot = stage::pictureZoneAt(x, y);
    // Zone 0 means the point lies on no picture.
    if (slot == 0) {
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    if (g_parts.prepareEnlarged)
        g_parts.prepareEnlarged(stage::pictureZone(slot).File);
    // The panel is disabled across DoEvents and the hook, so its buttons cannot start a command in
    // between.
    plat::Form *panel = lectureNeighbours().panelWindow;
    if (panel)
        panel->setEnabled(false);
    plat::DoEvents();
    if (g_parts.showEnlarged)
        g_parts.showEnlarged();
    if (panel)
        panel->setEnabled(true);
    stage::services().SetLabelsRunState(true);
    plat::Screen::setMousePointer(plat::vbDefault);
    Hide(); // the viewer shows the lecture screen again when it closes
}

// Works once per request: Notify is cleared together with the effect settings, so whoever starts
// the next effect has to set them again.
void FR_PhotoForm::PicE_Notify(int index)
{
    plat::FxLabel &slot = *m_picE[static_cast<size_t>(index)];
    slot.setProp(plat::FxProp::Notify, false);
    slot.setProp(plat::FxProp::DrawSwitch, false);
    slot.setProp(plat::FxProp::UpdateArea, 0);
    slot.setProp(plat::FxProp::Effect, 0);
}

// Unlike the slot handler, this leaves Effect and UpdateArea untouched.
void FR_PhotoForm::Podpis_Notify(int index)
{
    plat::FxLabel &caption = *m_podpis[static_cast<size_t>(index)];
    caption.setProp(plat::FxProp::DrawSwitch, false);
    caption.setProp(plat::FxProp::Notify, false);
}

// The line keeps its DrawSwitch; only the notification and the effect are reset.
void FR_PhotoForm::T_Notify(int index)
{
    plat::FxLabel &line = *m_t[static_cast<size_t>(index)];
    line.setProp(plat::FxProp::Notify, false);
    line.setProp(plat::FxProp::Effect, 0);
}

// Toggles the region under the mouse. The shape that received the press need not be that region,
// so the hit is searched by MouseInside and index serves only for the pointer. Where regions
// overlap, the lowest number wins.
void FR_PhotoForm::FXShape_MouseDown(int index)
{
    // RegionCount comes from the exercise and may exceed the shapes created here, so it is capped
    // at the array size; with 0 regions the press does nothing.
    const int count = std::min<int>(exercises::services().RegionCount(), static_cast<int>(m_fxShape.size()));
    int hit = -1;
    for (int i = 0; i < count && hit < 0; ++i)
        if (m_fxShape[static_cast<size_t>(i)]->prop(plat::FxShapeProp::MouseInside).toBool())
            hit = i;
    // Leaving before the hourglass is set means there is nothing to undo.
    if (hit < 0)
        return;
    plat::FxShape &clicked = *m_fxShape[static_cast<size_t>(index)];
    plat::Screen::setMousePointer(plat::vbHourglass);
    stage::services().SetLabelsRunState(false); // the stage stays still while the shapes repaint
    clicked.setProp(plat::FxShapeProp::MousePointer, plat::vbHourglass);
    plat::FxShape &region = *m_fxShape[static_cast<size_t>(hit)];
    // Red (255) turns white (16777215); any other fill, not just white, turns red.
    const bool red = region.prop(plat::FxShapeProp::FillColor).toInt() == kRegionRed;
    region.setProp(plat::FxShapeProp::FillColor, red ? kRegionWhite : kRegionRed);
    // All regions are raised in ascending order, which keeps their mutual stacking. With three
    // regions, 0 and 1 are simply redrawn, while 2 first has its CaptureState set to 2 and then to
    // 1.
    for (int j = 0; j < count; ++j) {
        plat::FxShape &shape = *m_fxShape[static_cast<size_t>(j)];
        shape.ZOrder(0);
        if (j == count - 1) {
            shape.setProp(plat::FxShapeProp::CaptureState, 2);
            shape.setProp(plat::FxShapeProp::CaptureState, 1);
        }
        shape.Command(plat::kFxShapeRedraw);
    }
    for (plat::FxLabel *line : m_t)
        if (line->Visible())
            line->ZOrder(0); // text lines stay above the shapes
    stage::services().SetLabelsRunState(true);
    clicked.setProp(plat::FxShapeProp::MousePointer, plat::vbDefault);
    plat::Screen::setMousePointer(plat::vbDefault);
}

// Shows the link pointer while the mouse is inside some region, even if a different shape received
// the move. The pointer is set on the receiving shape, and the default is written only when it is
// not already in place.
void FR_PhotoForm::FXShape_MouseMove(int index)
{
    const int count = std::min<int>(exercises::services().RegionCount(), static_cast<int>(m_fxShape.size()));
    bool inside = false;
    for (int i = 0; i < count && !inside; ++i)
        inside = m_fxShape[static_cast<size_t>(i)]->prop(plat::FxShapeProp::MouseInside).toBool();
    plat::FxShape &moved = *m_fxShape[static_cast<size_t>(index)];
    if (inside)
        moved.setProp(plat::FxShapeProp::MousePointer, plat::kFxLinkPointer);
    else if (moved.prop(plat::FxShapeProp::MousePointer).toInt() != plat::vbDefault)
        moved.setProp(plat::FxShapeProp::MousePointer, plat::vbDefault);
}

// Form_Resize handles the minimised state, so the companion windows need no care here.
void FR_PhotoForm::Minim_Click() { setWindowState(plat::vbMinimized); }

} // namespace lecture
