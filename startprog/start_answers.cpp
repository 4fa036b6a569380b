// The start form's answers that lead on to the course's start and to the settings dialog,
// above the form itself: those steps take the form as it stands (its buttons, its place).
#include "startprog/fr_black.h"
#include "startprog/fr_newsize.h"
#include "startprog/fr_start.h"
#include "startprog/start_course.h"
#include "startprog/start_program.h"
#include "startprog/writable_state.h"

namespace startprog {

void FR_StartForm::Command1_Click()
{
    if (const auto &yes = startState().yes) {
        yes();
        return;
    }
    PrepareAndStartCourse(*this);
}

void FR_StartForm::Command2_Click()
{
    StartState &st = startState();
    if (st.InitialModeIndex != st.CurrentModeIndex && st.InitialModeIndex >= 0 && st.CurrentModeIndex >= 0) {
        const int initial = st.InitialModeIndex;
        FR_NewSize().RestoreMode(initial);
    }
    End(0);
}

void FR_StartForm::Command4_Click()
{
    FR_NewSizeForm &dialog = FR_NewSize();
    dialog.setCaption(Caption() + QStringLiteral(". Настройка программы"));
    dialog.setBackColor(BackColor());
    dialog.setForeColor(ForeColor());
    dialog.paintControls(BackColor(), ForeColor());
    WaitWhileShown(*this, dialog);
    UnloadFR_NewSize();
}

void UnloadStartForms()
{
    UnloadFR_NewSize();
    UnloadFR_Licen();
    UnloadFR_Black();
    UnloadFR_Start();
}

} // namespace startprog
