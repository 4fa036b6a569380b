/*
 * Binds the words of the script language to the code that carries them out. Small handlers convert
 * the text arguments and pass them to the lecture, stage, reference, journal and exercise
 * services, or change the engine state that the level loop and the replay also use. The groups are
 * joined into one list on first use, together with the style words, and lookups go through an
 * index built over that list. The index points into the list, so the list must stay unchanged once
 * it is built.
 */
#include "script/command_table.h"

#include "script/dispatcher.h"
#include "script/call_levels.h"
#include "script/writable_state.h"
#include "services/lecture_services.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "script/reference_tags.h"

#include "services/exercise_services.h"
#include "platform/runtime/messages.h"
#include "services/journal_services.h"
#include "services/reference_services.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "services/stage_services.h"

#include <QHash>

namespace script {

namespace {

using A = const CommandArgs &;

// Reference targets ride in the Tags of the menu buttons until the button is pressed.
void setReferenceTag(int button, const QString &tag)
{
    // The tag replaces what the button held before, so the latest line for a button decides its
    // target. The number is used directly as an index into the tags; the callers pass 3 to 6.
    writableEngine().MenuButtonTag[button] = tag;
    writableEngine().LastTaggedButton = static_cast<int16_t>(button);
}

void showPicture(int16_t slot, A a)
{
    // The positions a3, a4, a7 and a8 go on as text, so an empty one can still be told from a
    // written 0. Effect and speed become 16-bit numbers here.
    stage::services().ShowPicture(slot, a[1], a[2], a[3], a[4], argInt(a[5]), argInt(a[6]), a[7], a[8]);
}

// The table holds plain function pointers, which cannot carry a slot number, so each slot gets its
// own instance with the signature the table needs.
template <int Slot> void picture(A a) { showPicture(Slot, a); }

void callCommand(A a)
{
    // The animation script is left out while animations are switched off, except the
    // prize and bell animations.
    const QString label = plat::lowerCase(a[2]);
    // Both comparisons ignore case. With animations off, "Call \ini\anim,Bell" still runs, while
    // the same call with another label returns here and leaves LastCallLabel as it was.
    if (plat::lowerCase(a[1]) == QLatin1String("\\ini\\anim") && shell::state().NoAnimation != 0
        && label != QLatin1String("priz") && label != QLatin1String("bell"))
        return;
    // Set before the call because CallScript returns only after the whole level has run, and a
    // Goto without a label inside that level looks for this one. A nested Call overwrites it, and
    // it is not put back afterwards.
    writableEngine().LastCallLabel = a[2];
    CallScript(a[1]);
}

void endCommand(A)
{
    // On a called level this only raises a flag. The line loop sees it once the handler has
    // returned, clears it, closes the script and leaves, after which CallScript restores the
    // caller. Leaving the level from here directly would skip those steps.
    if (engine().CallLevel > 0)
        writableEngine().ScriptJump = true;
    else
        QuitProgram();
}

void clickCommand(A a)
{
    // The words match in exact case and must stand unquoted, since SplitCommand turns a quoted
    // "True" into "-1". Anything else leaves ClickMode unchanged and is reported below. CallScript
    // puts the mode back to 0 at the start of each level.
    static const QHash<QString, int16_t> modes = {
        {QStringLiteral("True"), 0}, {QStringLiteral("False"), 1}, {QStringLiteral("Abort"), 2}};
    const auto it = modes.constFind(a[1]);
    if (it != modes.constEnd()) {
        writableEngine().ClickMode = it.value();
        return;
    }
    lecture::services().LectureBeep();
    plat::MsgBox(QStringLiteral("Click ") + a[1] + QStringLiteral(" ?"), plat::vbOKOnly);
}

void pauseCommand(A a)
{
    EngineState &e = writableEngine();
    const double v = argNumber(a[1]);
    bool run = true;
    // A missing argument and text without a leading number also read as 0, so "Pause" and "Pause
    // 0" take the same path. A timed pause, such as "Pause 3", is kept in the demo.
    if (v == 0) {
        e.ZeroPauseActive = true;
        run = e.IdleDemo == 0; // the demo does not stop for the user
    }
    // With the volume at 0 neither kind of pause is made, and the script goes straight on.
    if (run && shell::state().SoundVolume != 0)
        lecture::services().PauseLecture(static_cast<float>(v));
    // Cleared on the skipped paths too, so the flag never outlasts this command.
    e.ZeroPauseActive = false;
}

// A replay (a seek, or the return from a called level) runs the lines read so far again
// to rebuild the screen. A window that waits for the pupil is not opened again then: it
// would stop the replay, and come up over whatever window called the level.
bool replaying() { return engine().SuppressInteractive != 0; }

// Lets four reference words share one rule: an empty first argument calls the given member on the
// current service, any other stores the target for the button. The caller builds the target
// beforehand, because the words join their arguments differently.
void referenceCommand(int button, void (reference::ReferenceServices::*show)(), A a, const QString &target)
{
    if (a[1].isEmpty())
        (reference::services().*show)();
    else
        setReferenceTag(button, target);
}

const CommandGroup interpreterGroup = {
    "interpreter",
    {
        {u"Call", 1, 2, callCommand, "runs a script, or a single command line \":...\", on the next call level"},
        {u"Stop", 0, 0, [](A) { QuitProgram(); }, "ends the program"},
        {u"End", 0, 0, endCommand, "ends the call level; on the first level, the program"},
        {u"Goto", 1, 1, [](A a) { GotoLabel(a[1]); }, "goes on at the first label line that contains a1"},
        {u"Click", 1, 1, clickCommand, "what a click on the lecture screen does: True, False or Abort"},
    }};

const CommandGroup lectureGroup = {
    "lecture",
    {
        {u"Video", 0, 7,
         [](A a) {
             // GotoLabel reads the same lines by itself: it looks for "Video " at the start and
             // takes argument 6 as the mode, counting only clips of mode 0 on the lecture clock. A
             // change to the word or to the order of its arguments has to be made there as well.
             lecture::services().PlayVideo(a[1], a[2], a[3], argInt(a[4]), argInt(a[5]), argInt(a[6]), argSingle(a[7]));
         },
         "plays a clip (file, x, y, effect, speed, mode, start); no file closes the video window"},
        {u"Wav", 0, 2,
         [](A a) {
             // The file search is skipped for an empty name, so that the empty path reaches
             // PlayWav and stops the narration.
             const QString path = a[1].isEmpty() ? QString() : shell::FindFile(a[1]);
             lecture::services().PlayWav(path, argSingle(a[2]), 0);
         },
         "narrates the file from a2 seconds; no file stops the narration"},
        {u"Wait", 1, 1,
         [](A a) {
             lecture::services().FlushNarrationResume();
             lecture::services().WaitSoundTime(argSingle(a[1]));
         },
         "waits until the narration reaches a1 seconds"},
        {u"Time", 1, 1,
         [](A a) {
             lecture::services().FlushNarrationResume();
             writableEngine().TimeMark = argSingle(a[1]);
         },
         "marks the lecture time a1 seconds for the lines that follow"},
        {u"Pause", 0, 1, pauseCommand, "pauses a1 seconds; 0 or none waits for the user"},
        {u"Select", 0, 5, [](A a) { lecture::services().AddSelectItem(a); },
         "adds a choice item (text, x, y, width, height); without text waits for the choice"},
        {u"Test", 1, 1, [](A a) { lecture::services().RunTest(a); }, "runs the paragraph test a1"},
        {u"Q", 1, 2, [](A a) { lecture::services().RunQuestion(a); }, "asks the control question a1 (a2: replay time)"},
        {u"ViewPar", 1, 3,
         [](A a) {
             if (!replaying())
                 lecture::services().ViewParagraph(a);
         },
         "shows a paragraph's text"},
        {u"Training", 0, 0, [](A) { lecture::services().RunTraining(); }, "opens the creative tasks"},
        {u"Album", 1, 2, [](A a) { lecture::services().ShowAlbum(a); }, "shows the album a1 from picture a2"},
    }};

// Twelve words share ten slots: Pic and Pic1 both draw in slot 1, Phon and Pic0 both in slot 0, so
// within each pair the two words address the same picture.
const CommandGroup stageGroup = {
    "stage",
    {
        {u"Pic", 0, 8, picture<1>, "shows a picture in slot 1 (file, caption, x, y, effect, speed, caption x, y)"},
        {u"Pic1", 0, 8, picture<1>, "shows a picture in slot 1"},
        {u"Pic2", 0, 8, picture<2>, "shows a picture in slot 2"},
        {u"Pic3", 0, 8, picture<3>, "shows a picture in slot 3"},
        {u"Pic4", 0, 8, picture<4>, "shows a picture in slot 4"},
        {u"Pic5", 0, 8, picture<5>, "shows a picture in slot 5"},
        {u"Pic6", 0, 8, picture<6>, "shows a picture in slot 6"},
        {u"Pic7", 0, 8, picture<7>, "shows a picture in slot 7"},
        {u"Pic8", 0, 8, picture<8>, "shows a picture in slot 8"},
        {u"Pic9", 0, 8, picture<9>, "shows a picture in slot 9"},
        {u"Phon", 0, 8, picture<0>, "shows the background picture (slot 0)"},
        {u"Pic0", 0, 8, picture<0>, "shows the background picture (slot 0)"},
        {u"Legenda", 0, 3, [](A a) { stage::services().ShowLegend(a[1], argInt(a[2]), argInt(a[3])); },
         "shows the legend text at x, y; no text hides it"},
        {u"MText", 0, 5,
         [](A a) {
             AttachRunningText(a[1]);
             stage::services().ShowMovingText(a[1], argInt(a[2]), argInt(a[3]), argInt(a[4]), argInt(a[5]));
         },
         "runs a text across the stage (text, x, y, width, height)"},
        {u"Text", 0, 5,
         [](A a) { stage::services().ShowTextPanel(a[1], argInt(a[2]), argInt(a[3]), argInt(a[4]), argInt(a[5])); },
         "adds a line to the text panel (text, x, y, width, height)"},
    }};

const CommandGroup referenceGroup = {
    "reference",
    {
        {u"Therm", 0, 2,
         [](A a) {
             // Splitting removed the comma and the blanks after it, so they are put back here:
             // "Therm Wars, Punic" arrives as two arguments and becomes the single target "Wars,
             // Punic".
             referenceCommand(3, &reference::ReferenceServices::ShowTherm, a,
                              a[2].isEmpty() ? a[1] : a[1] + QStringLiteral(", ") + a[2]);
         },
         "the glossary: without a term opens it, with one makes it the glossary button's target"},
        {u"Pers", 0, 1, [](A a) { referenceCommand(4, &reference::ReferenceServices::ShowPers, a, a[1]); },
         "the persons: without a name opens them, with one makes it the persons button's target"},
        {u"Dop", 0, 2,
         [](A a) {
             // Joined with a bare comma, unlike the glossary term: arguments 12 and 3 give "12,3".
             referenceCommand(5, &reference::ReferenceServices::ShowDop, a,
                              a[2].isEmpty() ? a[1] : a[1] + QLatin1Char(',') + a[2]);
         },
         "the additional texts: opens them, or sets the target of their button"},
        {u"Doc", 0, 2,
         [](A a) {
             referenceCommand(6, &reference::ReferenceServices::ShowDoc, a,
                              a[2].isEmpty() ? a[1] : a[1] + QLatin1Char(',') + a[2]);
         },
         "the documents: opens them, or sets the target of their button"},
        {u"Hron", 0, 3,
         [](A a) {
             if (a[1].isEmpty()) {
                 if (!replaying())
                     reference::services().ShowHron();
                 return;
             }
             // The third part counts only together with the second.
             QString q = a[1];
             if (!a[2].isEmpty()) {
                 q += QLatin1Char(' ') + a[2];
                 if (!a[3].isEmpty())
                     q += QLatin1Char(' ') + a[3];
             }
             // Written directly, so LastTaggedButton keeps its value, unlike with setReferenceTag.
             // The same text stands on both sides of the mark: "Hron 1812,9" stores "1812 9~~1812
             // 9", and "Hron 1812,,7" stores "1812~~1812".
             writableEngine().MenuButtonTag[7] = q + QStringLiteral("~~") + q;
         },
         "the chronology: opens it, or sets the date the chronology button goes to"},
        {u"Jorn", 0, 0, [](A) { journal::services().ShowJorn(); }, "opens the class journal"},
        {u"Find", 0, 0, [](A) { reference::services().ShowFind(); }, "opens the full-text search"},
        {u"List", 0, 0,
         [](A) {
             if (!replaying())
                 reference::services().ShowList();
         },
         "opens the literature list"},
        {u"Klass", 0, 0, [](A) { reference::services().ShowKlass(); }, "opens the classroom screen"},
    }};

// CheckHotspot adds a plus sign at each end of its list, so 2+5 is passed on as "+2+5+" and the
// first and last entries are bounded like those between.
const CommandGroup exercisesGroup = {
    "exercises",
    {
        {u"Hotspot", 1, 1, [](A a) { exercises::services().LoadHotspot(a[1]); },
         "loads the answer zones of a picture question"},
        {u"CheckHotspot", 1, 1,
         [](A a) { exercises::services().CheckPictureAnswer(QLatin1Char('+') + a[1] + QLatin1Char('+')); },
         "checks the zones the pupil chose against the list a1"},
    }};

std::vector<CommandGroup> buildGroups()
{
    // Copies the group constants above, which are themselves filled during static initialisation.
    // The first call must therefore come after that, not from the initialiser of a global in
    // another source.
    return {interpreterGroup, {"style", StyleCommands()}, lectureGroup, stageGroup, referenceGroup, exercisesGroup};
}

} // namespace

const std::vector<CommandGroup> &CommandGroups()
{
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid between calls.
    static const std::vector<CommandGroup> groups = buildGroups();
    return groups;
}

const CommandSpec *FindCommand(QStringView word)
{
    // Keys are views of the table's own words and values are addresses of its entries; nothing is
    // copied. The loops must therefore go by reference, as the address of a loop copy would
    // dangle. If a word stood in two groups, the later insertion would replace the earlier one.
    static const QHash<QStringView, const CommandSpec *> index = [] {
        QHash<QStringView, const CommandSpec *> h;
        for (const CommandGroup &g : CommandGroups())
            for (const CommandSpec &c : g.commands)
                h.insert(QStringView(c.word), &c);
        return h;
    }();
    // The lookup compares characters, not addresses, so the caller's text is needed only during
    // this call.
    return index.value(word, nullptr);
}

} // namespace script
