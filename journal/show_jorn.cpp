/*
 * Runs the journal as a waiting loop on top of DoEvents. Each pass builds a new form, waits until
 * the form's LExit tag holds some text, unloads the form and returns that text. ShowJorn runs the
 * text as a script command and starts the next pass, or stops at "1". The passes share g_open,
 * which tells the wait, and callers outside it, whether the form is still there.
 */
#include "journal/show_jorn.h"

#include "journal/fr_jorn.h"
#include "lecture/fr_avi.h"
#include "lecture/idle.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "stage/fr_pic.h"
#include "script/dispatcher.h"
#include "shell/course.h"
#include "shell/delay.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/screen_pictures.h"
#include "services/reference_services.h"
#include "services/stage_services.h"

#include <QPointer>

namespace journal {

namespace {

// Set before the form loads. After events have run, peek() is compared with the local pointer
// before that pointer is used again, because a handler may have closed the form meanwhile.
plat::FormSlot<FR_JornForm> g_open;

// How long a hint the journal opens with stays before the pupil can act.
constexpr float kHintSeconds = 7;

// The journal's sample row.
const char16_t *const kSampleRow = u"Иванов Иван, 3-й уровень";

// One showing of the journal; the command chosen there ("1": the pupil left).
QString showJournalOnce()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    stage::services().ShowTextPanel(QString(), 0, 0, 0, 0);
    reference::services().FreeChronology(); // the chronology's records are not kept while the journal is used
    stage::LoadZastPicture(QStringLiteral("jornal.pic"));
    auto *form = new FR_JornForm;
    g_open.hold(form);
    form->Load();
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    form->Uchenik[0]->setTag(QString::fromUtf16(kSampleRow));
    form->setBackground(holder.Picture());
    holder.setFileName(QString());
    form->ZOrder(1);
    form->FXPhon->setVisible(true);
    plat::DoEvents();
    // A form closed this early counts as leaving, so ShowJorn ends instead of opening another.
    if (g_open.peek() != form)
        return QStringLiteral("1");
    form->setVisible(true);
    form->LExit->setVisible(true);
    form->SetFocus();
    if (lecture::FR_AviForm *avi = lecture::FR_AviIfLoaded())
        avi->setVisible(false);
    lecture::FR_Photo().setVisible(false);
    form->ZOrder(0);
    // Empty means nothing is chosen yet; the wait below ends at the first text put here.
    form->LExit->setTag(QString());
    if (form->Help->Visible()) {
        form->Help->Refresh();
        shell::Delay(kHintSeconds);
    }
    plat::Screen::setMousePointer(plat::vbDefault);
    lecture::StartIdleCount();
    if (g_open.peek() == form && !form->Help->Visible())
        form->PointToFirstFreeRow();
    while (g_open.peek() == form && form->LExit->Tag().isEmpty()) {
        lecture::StartIdleCountIfStopped();
        plat::DoEvents();
        plat::Sleep(5);
        lecture::CheckIdle();
        if (g_open.peek() != form)
            break;
        form->setVisible(true); // the idle demonstration may have hidden it
    }
    lecture::EndIdle();
    // The tag has to be read before Unload; a form that is already gone yields "1".
    const QString command = g_open.peek() == form ? form->LExit->Tag() : QStringLiteral("1");
    lecture::FR_Photo().setVisible(true);
    if (g_open.peek() == form) {
        form->setVisible(false);
        plat::Form::Unload(form);
    }
    g_open.hold(nullptr);
    return command;
}

} // namespace

FR_JornForm *FR_JornIfOpen() { return g_open.peek(); }

void JournalStore::ShowJorn() { journal::ShowJorn(); }

void JournalStore::HideForIdleDemo()
{
    // Only hides: g_open still names the form, so the wait goes on and shows it again on a later
    // turn.
    if (FR_JornForm *jorn = FR_JornIfOpen())
        jorn->setVisible(false);
}

void ShowJorn()
{
    for (;;) {
        const QString command = showJournalOnce();
        if (command == QLatin1String("1"))
            break;
        script::ExecCommand(command); // the journal shows again when the lecture ends
    }
    shell::ChooseLevel(QStringLiteral("3"));
    plat::DoEvents();
}

} // namespace journal
