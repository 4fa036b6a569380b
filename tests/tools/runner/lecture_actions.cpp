// Actions for steering a running lecture: a right click, moving a scroll bar as the user
// drags it, and reading values of the lecture's windows and players:
//   screen                                 loads and shows the lecture screen, as the
//                                          start-up does before the main script
//   shot <file.png> [<Form>]               saves what the screen shows (or the window
//                                          named so: the panel and dialogs are windows of their own)
//   screenshot <file.png>                  saves the whole screen as the window system shows
//                                          it (on an X server the root window, as xwd -root),
//                                          after the paints pending now: what incremental
//                                          painting put on the screen, not a fresh render
//   close <Form>                           closes the window named so, as its close box does
//   rclick <Form>[.<Control>[(<index>)]]   a right click on the control's centre
//   value <Form>.<Control>[(<index>)] <n>  sets a scroll bar's value (its Change follows)
//   probe <name>                           prints "probe <name>=<value>"; names:
//     MenuTag, MenuVisible, IdleSoundOn, SliderTime, PanelStartTime, SeekTarget, ClipMode, Volume (the narration
//     player's property 13), VideoVolume (the clip player's 38), NarrationFile,
//     NarrationPosition, NarrationStart (17), ClipFile, ClipPosition, ClipSeek (31),
//     ClipVisible, LectureLength(<level>), LevelClipIndex(<level>), Common:<key>,
//     Caption:<Form>.<Control>(<index>) (a button's or label's caption, a window's title),
//     Text:<Form>.<Control>(<index>) (a text box's text, its line ends shown as \r and \n)
//     Visible:<Form>.<Control>(<index>) (1 while the control is not hidden itself, 0 else)

#include "lecture/writable_state.h"
#include "script/writable_state.h"
#include "tests/tools/runner/actions.h"
#include "tests/tools/runner/recorders.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/idle.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/fx/fxlabel.h"
#include "platform/media/fxsnd.h"
#include "platform/media/fxvid.h"
#include "script/engine_state.h"
#include "shell/fr_r1.h"
#include "shell/scramble.h"
#include "lecture/fr_photo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

namespace {

using plat::SndProp;
using plat::VidProp;

QString number(double v) { return QString::number(v, 'g', 12); }

QString clipValue(VidProp p)
{
    const lecture::FR_AviForm *avi = lecture::FR_AviIfLoaded();
    return avi ? avi->Video->prop(p).toString() : QString();
}

bool probeValue(const QString &name, QString &value)
{
    script::EngineState &e = script::writableEngine();
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    static const QRegularExpression levelField(QStringLiteral("^(LectureLength|LevelClipIndex)\\((\\d+)\\)$"));
    if (const auto m = levelField.match(name); m.hasMatch()) {
        const int i = m.captured(2).toInt();
        if (i >= script::EngineState::kLevels)
            return false;
        const script::CallLevelEntry &l = e.CallLevelState[static_cast<size_t>(i)];
        value = number(m.captured(1) == QLatin1String("LectureLength") ? l.LectureLength : l.LevelClipIndex);
        return true;
    }
    if (name.startsWith(QLatin1String("Common:"))) {
        shell::ReadCommonValue(name.mid(7), value, QStringLiteral("(none)"));
        return true;
    }
    if (name.startsWith(QLatin1String("Text:"))) {
        const auto *box = dynamic_cast<plat::TextBox *>(runner::findWidget(name.mid(5)));
        if (!box)
            return false;
        value = box->Text();
        value.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return true;
    }
    if (name.startsWith(QLatin1String("Visible:"))) {
        const QWidget *w = runner::findWidget(name.mid(8));
        if (!w)
            return false;
        value = QString::number(w->isHidden() ? 0 : 1);
        return true;
    }
    if (name.startsWith(QLatin1String("Caption:"))) {
        QWidget *w = runner::findWidget(name.mid(8));
        if (const auto *b = qobject_cast<TovrelButton *>(w))
            value = b->caption();
        else if (const auto *l = dynamic_cast<plat::FxLabel *>(w))
            value = l->Caption();
        else if (w && !w->windowTitle().isEmpty())
            value = w->windowTitle(); // a window: its caption bar's text
        else
            return false;
        return true;
    }
    const QHash<QString, std::function<QString()>> plain = {
        {QStringLiteral("MenuTag"), [] { return lecture::FR_MenuLoaded() ? lecture::FR_Menu().Tag() : QString(); }},
        {QStringLiteral("IdleSoundOn"), [] { return number(lecture::idleState().IdleSoundOn); }},
        {QStringLiteral("MenuVisible"),
         [] { return QString::number(lecture::FR_MenuLoaded() && lecture::FR_Menu().Visible() ? 1 : 0); }},
        {QStringLiteral("SliderTime"), [&] { return number(e.SliderTime); }},
        {QStringLiteral("PanelStartTime"), [&] { return number(e.PanelStartTime); }},
        {QStringLiteral("SeekTarget"), [&] { return number(e.SeekTarget); }},
        {QStringLiteral("ClipMode"), [&] { return number(e.ClipMode); }},
        {QStringLiteral("Volume"), [&] { return number(snd.prop(SndProp::Volume).toDouble()); }},
        {QStringLiteral("VideoVolume"), [] { return clipValue(VidProp::Volume); }},
        {QStringLiteral("NarrationFile"), [&] { return snd.prop(SndProp::FileName).toString(); }},
        {QStringLiteral("NarrationPosition"), [&] { return number(snd.prop(SndProp::Position).toDouble()); }},
        {QStringLiteral("NarrationStart"), [&] { return number(snd.prop(SndProp::StartPosition).toDouble()); }},
        {QStringLiteral("ClipFile"), [] { return clipValue(VidProp::FileName); }},
        {QStringLiteral("ClipPosition"), [] { return clipValue(VidProp::Position); }},
        {QStringLiteral("ClipSeek"), [] { return clipValue(VidProp::SeekPosition); }},
        {QStringLiteral("ClipVisible"),
         [] {
             const lecture::FR_AviForm *avi = lecture::FR_AviIfLoaded();
             return QString::number(avi && avi->Visible() ? 1 : 0);
         }},
    };
    const auto f = plain.constFind(name);
    if (f == plain.constEnd())
        return false;
    value = f.value()();
    return true;
}

const bool g_registered = [] {
    runner::registerAction(QStringLiteral("screen"), [](const QString &) {
        lecture::FR_Photo().Show();
        // A grab sends the move and resize events that hidden forms still have pending (a
        // screen delivers them as it shows the host); the menu bar's resize raises the
        // lecture screen. Sent now, they cannot cover a window opened later.
        plat::host().grab();
        return QString();
    });
    runner::registerAction(QStringLiteral("shot"), [](const QString &rest) {
        const QString path = rest.trimmed().section(QLatin1Char(' '), 0, 0);
        const QString form = rest.trimmed().section(QLatin1Char(' '), 1).trimmed();
        QWidget *window = form.isEmpty() ? &plat::host() : runner::findWidget(form);
        if (!window)
            return QStringLiteral("no window ") + form;
        if (!window->grab().save(path))
            return QStringLiteral("cannot save ") + path;
        runner::emitLine(QStringLiteral("action shot ") + path);
        return QString();
    });
    runner::registerAction(QStringLiteral("screenshot"), [](const QString &rest) {
        const QString path = rest.trimmed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QScreen *screen = plat::host().screen();
        if (!screen || !screen->grabWindow(0).save(path))
            return QStringLiteral("cannot save ") + path;
        runner::emitLine(QStringLiteral("action screenshot ") + path);
        return QString();
    });
    runner::registerAction(QStringLiteral("close"), [](const QString &rest) {
        QWidget *w = runner::findWidget(rest);
        if (!w || !w->isWindow())
            return QStringLiteral("no window ") + rest;
        runner::emitLine(QStringLiteral("action close ") + rest.trimmed());
        w->close();
        return QString();
    });
    runner::registerAction(QStringLiteral("rclick"), [](const QString &rest) {
        QWidget *w = runner::findWidget(rest);
        if (!w)
            return QStringLiteral("no control ") + rest;
        runner::emitLine(QStringLiteral("action rclick ") + rest.trimmed());
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, w->rect().center());
        return QString();
    });
    runner::registerAction(QStringLiteral("value"), [](const QString &rest) {
        const QString target = rest.section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const int v = rest.section(QLatin1Char(' '), 1).trimmed().toInt(&ok);
        auto *bar = dynamic_cast<plat::ScrollBar *>(runner::findWidget(target));
        if (!bar || !ok)
            return QStringLiteral("no scroll bar or value: ") + rest;
        runner::emitLine(QStringLiteral("action value ") + rest.trimmed());
        bar->setValue(v);
        return QString();
    });
    runner::registerAction(QStringLiteral("probe"), [](const QString &rest) {
        QString value;
        if (!probeValue(rest.trimmed(), value))
            return QStringLiteral("no probe ") + rest;
        runner::emitLine(QStringLiteral("probe ") + rest.trimmed() + QLatin1Char('=') + value);
        return QString();
    });
    return true;
}();

} // namespace
