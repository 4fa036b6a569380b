#include "script/dispatcher.h"

#include "script/command_line.h"
#include "script/engine_routines.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/reference_tags.h"

#include "exercises/exercise_services.h"
#include "journal/journal_services.h"
#include "platform/files/handles.h"
#include "platform/runtime/endprogram.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/trace.h"
#include "reference/reference_services.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "stage/stage_services.h"
#include "works/works_services.h"

#include <QHash>

namespace {

using A = const CommandArgs &;

// Reference targets ride in the Tags of the menu buttons until the button is pressed.
void setReferenceTag(int button, const QString &tag)
{
    engine().MenuButtonTag[button] = tag;
    engine().LastTaggedButton = static_cast<int16_t>(button);
}

void showPicture(int16_t slot, A a)
{
    stage().ShowPicture(slot, a[1], a[2], a[3], a[4], argInt(a[5]), argInt(a[6]), a[7], a[8]);
}

template <int Slot>
void picture(A a)
{
    showPicture(Slot, a);
}

void callCommand(A a)
{
    // The animation script is left out while animations are switched off, except the
    // prize and bell animations.
    const QString label = plat::lowerCase(a[2]);
    if (plat::lowerCase(a[1]) == QLatin1String("\\ini\\anim") && shell().NoAnimation != 0
        && label != QLatin1String("priz") && label != QLatin1String("bell"))
        return;
    engine().LastCallLabel = a[2];
    routines().CallScript(a[1]);
}

void endCommand(A)
{
    if (engine().CallLevel > 0)
        engine().ScriptJump = -1;
    else
        QuitProgram();
}

void clickCommand(A a)
{
    static const QHash<QString, int16_t> modes = {
        {QStringLiteral("True"), 0}, {QStringLiteral("False"), 1}, {QStringLiteral("Abort"), 2}};
    const auto it = modes.constFind(a[1]);
    if (it != modes.constEnd()) {
        engine().ClickMode = it.value();
        return;
    }
    routines().Beep();
    plat::MsgBox(QStringLiteral("Click ") + a[1] + QStringLiteral(" ?"), plat::vbOKOnly);
}

void pauseCommand(A a)
{
    EngineState &e = engine();
    const double v = argNumber(a[1]);
    bool run = true;
    if (v == 0) {
        e.ZeroPauseActive = -1;
        run = e.IdleDemo == 0; // the demo does not stop for the user
    }
    if (run && shell().SoundVolume != 0)
        routines().PauseLecture(static_cast<float>(v));
    e.ZeroPauseActive = 0;
}

std::vector<CommandEntry> buildTable()
{
    std::vector<CommandEntry> t = {
        {u"Video",
         [](A a) {
             routines().PlayVideo(a[1], a[2], a[3], argInt(a[4]), argInt(a[5]), argInt(a[6]),
                                  argSingle(a[7]));
         }},
        {u"Therm",
         [](A a) {
             if (a[1].isEmpty())
                 reference().ShowTherm();
             else
                 setReferenceTag(3, a[2].isEmpty() ? a[1] : a[1] + QStringLiteral(", ") + a[2]);
         }},
        {u"Pers",
         [](A a) {
             if (a[1].isEmpty())
                 reference().ShowPers();
             else
                 setReferenceTag(4, a[1]);
         }},
        {u"Dop",
         [](A a) {
             if (a[1].isEmpty())
                 reference().ShowDop();
             else
                 setReferenceTag(5, a[2].isEmpty() ? a[1] : a[1] + QLatin1Char(',') + a[2]);
         }},
        {u"Doc",
         [](A a) {
             if (a[1].isEmpty())
                 reference().ShowDoc();
             else
                 setReferenceTag(6, a[2].isEmpty() ? a[1] : a[1] + QLatin1Char(',') + a[2]);
         }},
        {u"Hron",
         [](A a) {
             if (a[1].isEmpty()) {
                 reference().ShowHron();
                 return;
             }
             // The third part counts only together with the second.
             QString q = a[1];
             if (!a[2].isEmpty()) {
                 q += QLatin1Char(' ') + a[2];
                 if (!a[3].isEmpty())
                     q += QLatin1Char(' ') + a[3];
             }
             engine().MenuButtonTag[7] = q + QStringLiteral("~~") + q;
         }},
        {u"Test", [](A a) { routines().RunTest(a); }},
        {u"ViewPar", [](A a) { routines().ViewParagraph(a); }},
        {u"Q", [](A a) { routines().RunQuestion(a); }},
        {u"Jorn", [](A) { reference().ShowJorn(); }},
        {u"Find", [](A) { reference().ShowFind(); }},
        {u"List", [](A) { reference().ShowList(); }},
        {u"Training", [](A) { routines().RunTraining(); }},
        {u"Album", [](A a) { routines().ShowAlbum(a); }},
        {u"Klass", [](A) { reference().ShowKlass(); }},
        {u"Time",
         [](A a) {
             routines().FlushNarrationResume();
             engine().TimeMark = argSingle(a[1]);
         }},
    };
    const std::vector<CommandEntry> &style = StyleCommands();
    t.insert(t.end(), style.begin(), style.end());
    const std::vector<CommandEntry> rest = {
        {u"Call", callCommand},
        {u"Stop", [](A) { QuitProgram(); }},
        {u"End", endCommand},
        {u"Pic", picture<1>},
        {u"Pic1", picture<1>},
        {u"Pic2", picture<2>},
        {u"Pic3", picture<3>},
        {u"Pic4", picture<4>},
        {u"Pic5", picture<5>},
        {u"Pic6", picture<6>},
        {u"Pic7", picture<7>},
        {u"Pic8", picture<8>},
        {u"Pic9", picture<9>},
        {u"Phon", picture<0>},
        {u"Pic0", picture<0>},
        {u"Legenda", [](A a) { stage().ShowLegend(a[1], argInt(a[2]), argInt(a[3])); }},
        {u"Hotspot", [](A a) { exercises().LoadHotspot(a[1]); }},
        {u"CheckHotspot",
         [](A a) { exercises().CheckPictureAnswer(QLatin1Char('+') + a[1] + QLatin1Char('+')); }},
        {u"Wav",
         [](A a) {
             const QString path = a[1].isEmpty() ? QString() : FindFile(a[1]);
             routines().PlayWav(path, argSingle(a[2]), 0);
         }},
        {u"Wait",
         [](A a) {
             routines().FlushNarrationResume();
             routines().WaitSoundTime(argSingle(a[1]));
         }},
        {u"Click", clickCommand},
        {u"Pause", pauseCommand},
        {u"MText",
         [](A a) {
             AttachRunningText(a[1]);
             stage().ShowMovingText(a[1], argInt(a[2]), argInt(a[3]), argInt(a[4]), argInt(a[5]));
         }},
        {u"Text",
         [](A a) {
             stage().ShowTextPanel(a[1], argInt(a[2]), argInt(a[3]), argInt(a[4]), argInt(a[5]));
         }},
        {u"Select", [](A a) { routines().AddSelectItem(a); }},
        {u"Goto", [](A a) { GotoLabel(a[1]); }},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

} // namespace

const std::vector<CommandEntry> &CommandTable()
{
    static const std::vector<CommandEntry> table = buildTable();
    return table;
}

bool ExecCommand(const QString &line)
{
    QString text = TrimBlanks(line);
    // The comment is cut only when a command stands before it; the blank before "~~" stays.
    const qsizetype p = text.indexOf(QLatin1String("~~"));
    if (p > 0)
        text.truncate(p);
    if (text.isEmpty())
        return false;

    QString word;
    CommandArgs args;
    SplitCommand(text, word, args, 10);
    for (const CommandEntry &entry : CommandTable()) {
        if (word == QStringView(entry.word)) {
            plat::trace(plat::TraceTopic::Commands, text);
            entry.run(args);
            return false;
        }
    }
    const bool unknown = !text.startsWith(QLatin1Char('\'')) && !text.endsWith(QLatin1Char(':'));
    if (unknown)
        plat::trace(plat::TraceTopic::Commands, QStringLiteral("unknown word \"") + word + QStringLiteral("\": ") + text);
    return unknown;
}

void QuitProgram()
{
    // The steps run through the program's one way out, in this order, before the
    // closing steps registered earlier (EndProgram runs the latest first).
    const std::vector<std::function<void()>> steps = {
        [] { journal().EndUserSession(); },
        [] { routines().RestoreSoundVolume(shell().SavedSoundVolume); },
        [] {
            int16_t cancel = 0; // a Cancel in the editor does not stop the quit
            works().UnloadEditor(cancel);
        },
        [] { routines().UnloadVideoWindow(); },
        [] {
            const EngineState &e = engine();
            for (int level = 0; level <= e.CallLevel && level < EngineState::kLevels; ++level) {
                const int16_t handle = e.CallLevelState[level].ScriptHandle;
                if (handle >= 0 && handle != 99)
                    plat::closeFile(handle);
            }
        },
    };
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        plat::addClosingStep(*it);
    plat::EndProgram(0);
}
