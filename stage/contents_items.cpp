#include "stage/contents_items.h"

#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include "services/journal_services.h"
#include "lecture/choice.h"
#include "lecture/idle.h"
#include "lecture/keys.h"
#include "lecture/narration.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/progress_digits.h"
#include "shell/links.h"
#include "shell/state.h"

namespace stage {

using plat::FxProp;

namespace {

constexpr int kLines = 48;
constexpr int kGrowingBlindUp = 95; // the background's transition while a list goes

// A right click on a paragraph or numbered item: the question, and the printout on Yes.
void offerPrint(const QString &heading)
{
    if (heading.isEmpty())
        return; // nothing to look the text up by
    plat::Screen::setMousePointer(plat::vbDefault);
    const QString shown = heading.mid(1).chopped(1);
    if (plat::MsgBox(QStringLiteral("Вывести на печать текст §") + shown + QStringLiteral(" ?"),
                     plat::vbYesNo + plat::vbExclamation)
        != plat::vbYes)
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    reference::services().PrintParagraphText(heading, QString());
    plat::Screen::setMousePointer(plat::vbDefault);
}

} // namespace

void T_MouseDown(int index, int button, int shift)
{
    if (index < 0 || index > kLines)
        return;
    lecture::EndIdle(); // any press on a line ends the idle state
    lecture::FR_PhotoForm &photo = lecture::FR_Photo();
    plat::FxLabel &t = photo.TLine(index);
    const QString caption = t.Caption();
    if (shift == 1) {
        shell::LookUpInDictionary(caption);
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    if (t.Tag().isEmpty() && !launchedFromWindow()) {
        lecture::LectureClick(static_cast<int16_t>(button));
        return;
    }
    if (plat::Screen::MousePointer() == plat::vbHourglass)
        return; // a choice is already being made
    const script::ContentsItem item = script::ReadContentsItem(caption);
    const bool paragraphOrNumbered =
        item.kind == script::ContentsItemKind::Paragraph || item.kind == script::ContentsItemKind::Numbered;
    if (button == 2 && paragraphOrNumbered) {
        // Only the question: the paragraph is not entered, so the narration, the protocol,
        // the current paragraph, the list and the stage stay as they are.
        offerPrint(script::ContentsItemHeading(caption, lecture::choiceState().CurrentParagraph));
        return;
    }

    plat::Screen::setMousePointer(plat::vbHourglass);
    if (!illustrationMode())
        setCurrentContentsItem(static_cast<int16_t>(index));
    plat::DoEvents();
    script::ReleaseLecture();
    plat::FxSnd &narration = lecture::NarrationPlayer();
    narration.command(plat::MediaCmd::Stop);
    narration.command(plat::MediaCmd::Close);
    stage::services().SetLabelsRunState(false);

    QString command = t.Tag();
    script::ChooseItem(
        static_cast<int16_t>(paragraphOrNumbered || item.kind == script::ContentsItemKind::Control ? index : -1));
    t.setTag(QString());
    plat::FxLabel &phon = photo.PicE(0);
    if (item.kind != script::ContentsItemKind::Exit) {
        phon.setProp(FxProp::Effect, kGrowingBlindUp);
        phon.setProp(FxProp::Speed, 10.0 / shell::state().ScaleFactor);
        if (!item.key.isEmpty())
            lecture::EnterRecord(item.key);
        // Only the lecture's own contents enter a paragraph in the protocol; a list run
        // from a window's link (its items carry no command) is no way into a lecture.
        if (item.kind == script::ContentsItemKind::Paragraph && !launchedFromWindow())
            journal::services().WriteProtocol(QStringLiteral("Вход в §") + caption.mid(2));
    } else {
        stage::services().ClearTextLines();
        phon.setProp(FxProp::Effect, 0);
        phon.setProp(FxProp::Speed, 0);
    }

    // The choice is taken: the list goes while the background plays its transition.
    phon.setProp(FxProp::DrawSwitch, true);
    phon.setProp(FxProp::Step, 5);
    for (int i = 1; i <= kLines; ++i)
        if (i != index)
            lecture::ResetTextLine(photo.TLine(i));
    photo.setEnabled(false); // no further click before the command runs
    plat::DoEvents();
    phon.setProp(FxProp::DrawSwitch, false);
    phon.setProp(FxProp::Effect, 0);
    phon.setProp(FxProp::Speed, 1);
    t.setProp(FxProp::DrawSwitch, false);
    lecture::ResetTextLine(t);
    t.setProp(FxProp::PicturePlacement, 9);
    if (item.kind == script::ContentsItemKind::Numbered)
        journal::services().WriteProtocol(caption);
    photo.setEnabled(true);
    script::ExecCommandLine(command);
    script::EndLevelWait();
    lecture::FR_Photo().setEnabled(true);
}

} // namespace stage
