// What the control panel's buttons and slider do (members of FR_MenuForm, fr_menu.h). They
// reach the narration, the pauses, seeking, the choice and the reference windows, so they
// stand here, above the rest of the lecture, while the panel form itself (fr_menu.cpp)
// stands low for every part of the lecture to show, hide and read.
#include "lecture/fr_menu.h"
#include "lecture/writable_state.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_help.h"
#include "lecture/idle.h"
#include "lecture/narration.h"
#include "lecture/panel.h"
#include "lecture/seek.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/call_levels.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace lecture {

namespace {

const QString kTipMark = QStringLiteral("~~");

// The tooltip part of a Tag: the text after the first "~~"; none without "~~".
bool tooltipOf(const QString &tag, QString &tip)
{
    const qsizetype at = tag.indexOf(kTipMark);
    if (at < 0)
        return false;
    tip = tag.mid(at + kTipMark.size());
    return true;
}

QString secondsCaption(double seconds)
{
    return QString::number(std::nearbyint(seconds), 'f', 0) + QStringLiteral(" c");
}

void setPicturesDrawing()
{
    if (!FR_PhotoLoaded())
        return;
    for (plat::FxLabel *pic : FR_Photo().PictureSlots())
        if (pic->Visible())
            pic->setProp(plat::FxProp::DrawSwitch, true);
}

// The captions of the pictures on screen come up again over their pictures: a window
// opened from the panel may have rebuilt the screen (the editor's return replays the
// lecture), and a rebuilt caption waits hidden for a pause that is already on.
void showCaptionsOfPictures()
{
    if (!FR_PhotoLoaded())
        return;
    FR_PhotoForm &photo = FR_Photo();
    const auto drawPictures = [&photo](bool on) {
        for (plat::FxLabel *pic : photo.PictureSlots())
            if (pic->Visible())
                pic->setProp(plat::FxProp::DrawSwitch, on);
    };
    for (size_t i = 1; i < photo.PictureSlots().size() && i < photo.Captions().size(); ++i) {
        plat::FxLabel &caption = photo.Podpis(i);
        if (!photo.PicE(i).Visible() || caption.Caption().isEmpty())
            continue;
        drawPictures(false);
        if (!caption.Visible()) {
            caption.setProp(plat::FxProp::DrawSwitch, true);
            caption.ZOrder(0);
            caption.setVisible(true);
        } else if (!caption.prop(plat::FxProp::DrawSwitch).toBool()) {
            caption.ZOrder(0);
            caption.setProp(plat::FxProp::DrawSwitch, true);
        }
        drawPictures(true);
    }
}

// A press on the panel: the tip gone, the panel disabled under the hourglass, the pictures
// drawing. It is the pupil's activity: the call sound stops and the idle count starts
// again from now.
void beginPanelPress(FR_MenuForm &menu)
{
    HideHelp();
    FR_Help().Help->setCaption(QString());
    plat::Screen::setMousePointer(plat::vbHourglass);
    menu.setEnabled(false);
    if (FR_AviForm *avi = FR_AviIfLoaded(); avi && avi->Visible())
        avi->Video->Refresh();
    setPicturesDrawing();
    EndIdle();
    idleState().IdleSince = plat::runtime().secondsSinceMidnight();
    plat::DoEvents();
}

// The extra information (button 5) or the document (button 6), written to the protocol
// with the Tag's tooltip when it has one: the Tag's "Call " line, else the reference window.
void showExtraOrDocument(FR_MenuForm &menu, int index)
{
    const QString tag = menu.CommTag(index);
    QString line =
        index == 5 ? QStringLiteral("Просмотр дополнительной информации") : QStringLiteral("Просмотр документа");
    QString tip;
    if (tooltipOf(tag, tip))
        line += QStringLiteral(" по бегущей строке: ") + tip;
    journal::services().WriteProtocol(line);
    if (tag.startsWith(QStringLiteral("Call ")))
        menu.CallCall(int16_t(index));
    else if (index == 5)
        reference::services().ShowDop();
    else
        reference::services().ShowDoc();
}

} // namespace

void FR_MenuForm::commMouseMove(int index)
{
    QString tip;
    FR_HelpForm &help = FR_Help();
    if (!tooltipOf(CommTag(index), tip) || tip == help.Help->Caption())
        return;
    help.TimerHelp->setEnabled(false);
    help.Hide();
    help.setHelpCaption(tip);
    const double screenWidth = plat::Screen::Width();
    double left = CommLeft(index) - (help.Width() - CommWidth(index)) / 2;
    if (left + help.Width() > screenWidth)
        left = screenWidth - help.Width();
    if (left < 0)
        left = 0;
    help.Move(left, Top() - help.Height() - 260);
    help.TimerHelp->setInterval(FR_HelpForm::kShowDelayMs);
    help.TimerHelp->setEnabled(true);
}

void FR_MenuForm::commClick(int index)
{
    beginPanelPress(*this);

    bool restore = true; // step back to the stage, else only re-enable
    switch (index) {
    case 0:
        if (!script::playerSettings().NonStopMode && FR_PhotoLoaded()) {
            FR_Photo().setWindowState(1);
            if (FR_Photo().WindowState() == plat::vbMinimized) {
                plat::Screen::setMousePointer(plat::vbDefault);
                return; // the restore of the lecture screen brings the panel back
            }
        }
        break; // nothing minimised (no window manager): the panel is back at once
    case 1:
        HideMenu();
        restore = false;
        break;
    case 2:
        StopLecture();
        restore = false;
        break;
    case 3:
        reference::services().ShowTherm();
        break;
    case 4:
        reference::services().ShowPers();
        break;
    case 7:
        reference::services().ShowHron();
        break;
    case 5:
    case 6:
        showExtraOrDocument(*this, index);
        break;
    case 8:
        GoKonspekt();
        break;
    case 9:
        // The panel stays, disabled, under the search as under every reference window.
        reference::services().ShowFind();
        script::SetSuppressInteractive(true);
        ShowControlPanel();
        break;
    case 10:
        restore = false;
        if (!script::playerSettings().NonStopMode) {
            if (Cursor1->Tag() == QLatin1String("Snd"))
                Cursor1_Save();
            else
                openVolume();
        }
        break;
    case 11:
        restore = false;
        if (Cursor1->Tag() == QLatin1String("Time"))
            Cursor1_Save();
        else
            openTime();
        break;
    default:
        break;
    }
    endPanelPress(restore);
}

void FR_MenuForm::endPanelPress(bool restore)
{
    if (restore)
        restoreStage();
    setEnabled(true);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_MenuForm::RunOverPanel(const std::function<void()> &open)
{
    if (!Visible() || !Enabled()) {
        open();
        return;
    }
    beginPanelPress(*this);
    open();
    endPanelPress(true);
}

void FR_MenuForm::restoreStage()
{
    plat::DoEvents();
    setPicturesDrawing();
    showCaptionsOfPictures();
    idleState().IdleSince = plat::runtime().secondsSinceMidnight();
    Show();
    ZOrder(0);
    script::SetSuppressInteractive(false);
}

void FR_MenuForm::CallCall(int16_t index)
{
    stage::services().SetLabelsRunState(false);
    plat::Screen::setMousePointer(plat::vbHourglass);
    Hide();
    const QString tag = CommTag(index);
    if (tag.startsWith(QStringLiteral("Call ")))
        script::ExecCommand(tag);
    else
        script::CallScript(tag);
    plat::DoEvents();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_MenuForm::GoKonspekt()
{
    const QString folder = shell::state().WorkFolder + QStringLiteral("\\USERS\\") + journal::currentUser();
    QDir().mkpath(shell::LocalPath(folder));
    const QString album = choiceState().CurrentAlbum;
    if (album.isEmpty())
        return;
    Hide();
    // The return from the album's level rebuilds the lecture's own screen (its background
    // takes away whatever the album's links drew): clearing the pictures after it would
    // leave the pupil a paused lecture with its background alone.
    script::CallScript(QStringLiteral(":Album ") + album + QStringLiteral(",\"0\""));
    Show();
    script::SetSuppressInteractive(true);
    ShowControlPanel();
}

void FR_MenuForm::openVolume()
{
    Cursor1->setTag(QString()); // the set-up's own value changes are not followed
    Cursor1->setMin(0);
    Cursor1->setValue(0);
    Cursor1->setMax(100);
    Cursor1->setValue(shell::state().SoundVolume);
    Cursor1->setTag(QStringLiteral("Snd"));
    Comment->setCaption(QStringLiteral("Громкость"));
    ShowSlider();
}

void FR_MenuForm::openTime()
{
    const script::EngineState &e = script::engine();
    const bool photo = FR_PhotoLoaded();
    if (photo)
        FR_Photo().setEnabled(false);
    Cursor1->setTag(QString());
    Cursor1->setMin(0);
    Cursor1->setValue(0);
    if (e.SliderTime < 1)
        script::SetSliderTime(1.0);
    MeasureLectureVideos();
    int top = plat::toInt32(e.level().LectureLength / 1000.0);
    if (e.SliderTime > top)
        top = plat::toInt32(e.SliderTime);
    Cursor1->setMax(top);
    Cursor1->setValue(plat::toInt32(e.SliderTime));
    Cursor1->setTag(QStringLiteral("Time"));
    Comment->setCaption(QStringLiteral("Время"));
    ShowSlider();
    if (photo)
        FR_Photo().setEnabled(true);
}

void FR_MenuForm::Cursor1_Change()
{
    const QString mode = Cursor1->Tag();
    if (mode == QLatin1String("Snd")) {
        if (Cursor1->Value() > 100)
            return;
        shell::SetSoundVolume(int16_t(Cursor1->Value()));
        m_comm[10]->setCaption(QString::number(shell::state().SoundVolume) + QStringLiteral("%"));
    } else if (mode == QLatin1String("Time")) {
        script::SetSliderTime(Cursor1->Value());
        m_comm[11]->setCaption(secondsCaption(script::engine().SliderTime));
        showClipAt(script::engine().SliderTime);
    }
}

void FR_MenuForm::showClipAt(double seconds)
{
    // Only the lecture clip on screen can show the chosen moment.
    FR_AviForm *avi = FR_AviIfLoaded();
    if (!avi || avi->Video->prop(plat::VidProp::FileName).toString().isEmpty() || script::engine().ClipMode != 0)
        return;
    const script::CallLevelEntry &level = script::engine().level();
    const int clip = std::clamp<int>(level.LevelClipIndex, 0, script::CallLevelEntry::kMaxClips - 1);
    const script::VideoClipRecord &rec = level.VideoTimeline[static_cast<size_t>(clip)];
    const double d = std::nearbyint(seconds * 1000.0 - rec.start);
    if (d < 0 || d > rec.length)
        return;
    setEnabled(false);
    plat::Screen::setMousePointer(plat::vbHourglass);
    avi->Video->setProp(plat::VidProp::SeekPosition, d);
    avi->Show();
    avi->ZOrder(0);
    ZOrder(0);
    avi->Video->command(plat::MediaCmd::SeekTo);
    avi->Video->Refresh();
    plat::DoEvents();
    plat::DoEvents();
    setEnabled(true);
    Refresh();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_MenuForm::Cursor1_Save()
{
    const QString mode = Cursor1->Tag();
    if (mode == QLatin1String("Snd")) {
        if (Cursor1->Value() <= 100)
            shell::SetSoundVolume(int16_t(Cursor1->Value()));
        // The players take the volume now only where the sound player can set one (as
        // the narration start tests); the video player follows the sound player.
        plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
        if (snd.prop(plat::SndProp::VolumeAvailable).toBool()) {
            snd.setProp(plat::SndProp::Volume,
                        NarrationVolume(script::playerSettings().ScriptVolume, shell::state().SoundVolume));
            if (FR_AviForm *avi = FR_AviIfLoaded())
                avi->Video->setProp(plat::VidProp::Volume,
                                    static_cast<int32_t>(std::nearbyint(snd.prop(plat::SndProp::Volume).toDouble())));
        }
        // The volume holds for this run; a settings file that takes no write keeps the old
        // one for the next, which is no loss worth a message at every move of the slider.
        (void)shell::WriteCommonValue(QStringLiteral("VOLUME"), QString::number(shell::state().SoundVolume));
        m_comm[10]->setCaption(QString::number(shell::state().SoundVolume) + QStringLiteral("%"));
    } else if (mode == QLatin1String("Time")) {
        script::SetSliderTime(Cursor1->Value());
        m_comm[11]->setCaption(secondsCaption(script::engine().SliderTime));
    }
    Comment->setVisible(false);
    Cursor1->setVisible(false);
    for (int i = 3; i <= 9; ++i)
        m_comm[size_t(i)]->setVisible(i != 5 || !CommTag(5).isEmpty());
    Cursor1->setTag(QString());
    Comment->setCaption(QString());
}

} // namespace lecture
