#include "lecture/fr_exit.h"

#include "lecture/fr_photo.h"
#include "lecture/lecture_clock.h"
#include "lecture/writable_state.h"
#include "script/engine_state.h"
#include "platform/forms/vb.h"

namespace lecture {

namespace {
plat::FormSlot<FR_ExitForm> g_exit;
// The system window colours of the original form: white background, black text.
constexpr int32_t kWindowColor = 0xFFFFFF;
constexpr int32_t kWindowTextColor = 0x000000;
} // namespace

FR_ExitForm &FR_Exit() { return g_exit.get(); }

FR_ExitForm *FR_ExitIfLoaded() { return g_exit.peek(); }

FR_ExitForm::FR_ExitForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Exit"));
    setVisible(false);
    setKeyPreview(true);
    setCaptionBarWhenTitled(true); // fixed single border: a caption " " gives it a bar
    setBackColor(kWindowColor);
    setForeColor(kWindowTextColor);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    setFontUnderline(true);

    Exit = new plat::Label(this);
    Exit->setName(QStringLiteral("Exit"));
    Exit->setCaption(QStringLiteral("Label1"));
    Exit->Move(120, 120, 1332, 492);
    Exit->setFontName(QStringLiteral("Arial"));
    Exit->setFontSize(7.8);
    Exit->setFontBold(true);
    Exit->setFontUnderline(false); // the form's underline is not the label's
    Exit->setBackColor(kWindowColor);
    Exit->setForeColor(kWindowTextColor);
    Exit->setMousePointer(plat::vbCustom);
    Exit->setCursor(Qt::PointingHandCursor); // the custom pointer: a hand
    Exit->onClick = [this] { Exit_Click(); };
    Exit->onMouseMove = [this](int, int, double, double) { Exit_MouseMove(); };

    onKeyDown = [](int &keyCode, int) { PassLectureKey(keyCode); };
    writableNeighbours().exitWindow = this;
}

FR_ExitForm::~FR_ExitForm()
{
    if (lectureNeighbours().exitWindow == this)
        writableNeighbours().exitWindow = nullptr;
}

void FR_ExitForm::Exit_Click() { script::EndLevelWait(); }

// The label looks like a link once the mouse has been over it (and stays so).
void FR_ExitForm::Exit_MouseMove() { Exit->setFontUnderline(true); }

} // namespace lecture
