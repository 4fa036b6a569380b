#pragma once
// The lecture control panel: a borderless strip across the bottom of the screen, scaled
// by the real ratio of the screen width to 640 (not by ScaleFactor). Twelve buttons
// Comm(0..11): minimise, continue, stop, the five reference windows of the paragraph,
// notes, search, volume and time; the last two turn the strip into a slider. Loaded the
// first time the start-up reads its height and kept until the program ends. Its Tag holds
// the panel state (see lecture/panel.h).
//
// The Tags of the buttons live in engine().MenuButtonTag (the reference commands write
// them there); CommTag/setCommTag are the buttons' view of that one array. A Tag is an
// action, "~~" and the tooltip text.
//
// What the buttons and the slider do is in panel_buttons.cpp, above the rest of the
// lecture; the form here stands low, so every part of the lecture can show, hide and read it.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class TovrelButton;

namespace lecture {

class FR_MenuForm : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kButtons = 12;

    FR_MenuForm();
    ~FR_MenuForm() override;
    plat::FxLabel *Panel = nullptr;
    plat::FxLabel *Comment = nullptr;
    plat::ScrollBar *Cursor1 = nullptr;

    // Button n (0..11).
    TovrelButton *Comm(int n) const { return m_comm.at(size_t(n)); }
    // Geometry of a button in twips on the strip (read back as written).
    double CommLeft(int n) const { return m_geo.at(size_t(n)).left; }
    double CommTop(int n) const { return m_geo.at(size_t(n)).top; }
    double CommWidth(int n) const { return m_geo.at(size_t(n)).width; }
    double CommHeight(int n) const { return m_geo.at(size_t(n)).height; }
    void moveComm(int n, double left, double top, double width, double height);
    QString CommTag(int n) const;
    void setCommTag(int n, const QString &tag);
    // The Tags the buttons get at load (the reference buttons 3 to 7 get none).
    void setLoadTags();

    // The start-up's font choice: the design font "Arial" becomes the chosen Arial font;
    // at scale factor 1 the other buttons lose bold.
    void applyChosenFonts(const QString &fontArial, int scaleFactor);

    // The notes button: the pupil's folder, then the album with the pupil's work.
    void GoKonspekt();
    // Runs the Tag of button Index: a "Call " command line, else a script name.
    void CallCall(int16_t index);
    // The slider: applies its value and closes it; follows its value.
    void Cursor1_Save();
    void Cursor1_Change();

    // A window that opens over the paused lecture from elsewhere than the panel (a
    // caption's link): while `open` runs, the panel stands disabled under it as under the
    // panel's own windows, and afterwards the stage and the panel come back as after
    // those. A panel not on the screen is left alone.
    void RunOverPanel(const std::function<void()> &open);

    // Event handling (also for tests and key handling).
    void commClick(int index);
    void commMouseMove(int index);

private:
    struct Geometry {
        double left = 0, top = 0, width = 0, height = 0;
    };
    void load();
    void layout();
    void ShowSlider();
    void openVolume();
    void openTime();
    void restoreStage();
    // The end of a press that opened a window or ran a command: the stage back (`restore`),
    // the panel enabled again.
    void endPanelPress(bool restore);
    // The time slider inside the lecture clip on screen shows the clip at that moment.
    void showClipAt(double seconds);
    std::array<TovrelButton *, kButtons> m_comm{};
    std::array<Geometry, kButtons> m_geo{};
};

FR_MenuForm &FR_Menu();
// True once the panel was loaded.
bool FR_MenuLoaded();

} // namespace lecture
