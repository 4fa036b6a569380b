#pragma once
// The picture and map viewer: a black full-screen window that shows one picture of the
// lecture screen or a person's portrait fitted to the screen, with the labels "Выход"
// (close) and "Печать" (print). A left press on the picture or any press on the black
// around it closes the viewer; another button on a course picture (".pic") shows it at
// its own size with scroll bars. The stage prepares the viewer (ShowPictureEnlarged in
// stage/screen_pictures.h) and the caller makes it visible.
//
// Its hidden picture controls are also the stage's picture holders: LoadZastPicture loads
// the section windows' backgrounds through FXPic1. Loaded at first use, it stays loaded
// until the player reset unloads it.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"

namespace stage {

class FR_PicForm : public plat::Form {
    Q_OBJECT
public:
    FR_PicForm();
    plat::FxPic *FXPic1 = nullptr;     // course pictures (".pic"); the stage's holder
    plat::FxImage *Pic99 = nullptr;    // every other picture; the control that prints
    plat::FxLabel *FXLabel1 = nullptr; // a hidden picture loader of the stage
    plat::ScrollBar *HScroll1 = nullptr;
    plat::ScrollBar *VScroll1 = nullptr;
    plat::FxLabel *Label_Exit = nullptr;
    plat::FxLabel *Label_Print = nullptr;

    // Hides the viewer and empties its pictures; the lecture screen comes back, and the
    // legend and the exit label window come to the front where they are visible.
    void CloseViewer();
    // FXPic1 at its picture's own size, centred, with scroll bars where it is larger than
    // the screen (a scroll value of -50..50 moves it, 0 centres it).
    void ShowOwnSize();
    // Prints the picture on one page through the program's printer; a printout that
    // cannot be made is reported.
    void PrintPicture();

private:
    void load();
    void scrollH();
    void scrollV();
};

// The viewer, loaded at its first use.
FR_PicForm &FR_Pic();
// The viewer when it is loaded, else nullptr.
FR_PicForm *FR_PicIfLoaded();
// Unloads the viewer (the player reset); the next use loads it again.
void UnloadFR_Pic();

} // namespace stage
