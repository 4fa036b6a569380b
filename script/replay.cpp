#include "script/replay.h"

#include "script/arguments.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/writable_state.h"
#include "services/lecture_services.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "script/player_style.h"

#include "services/stage_services.h"

#include <QSet>

namespace script {

namespace {

using WordSet = QSet<QString>;

WordSet words(std::initializer_list<const char *> list)
{
    WordSet s;
    for (const char *w : list)
        s.insert(QString::fromLatin1(w));
    return s;
}

// Lines that wait, ask, navigate or play: never run again. The lecture-text viewer and
// the literature window wait for the pupil as the album does: run again, they would open
// over the screen being rebuilt, unasked.
const WordSet &neverReplayed()
{
    static const WordSet s = words({"Video", "Call", "Select", "Pause", "Wav", "End", "Stop", "Goto", "Test", "Jorn",
                                    "Find", "Q", "Album", "Training", "ViewPar", "List"});
    return s;
}

// The first pass leaves out besides these the marks and the reference targets.
const WordSet &skippedInFirstPass()
{
    static const WordSet s = [] {
        WordSet w = neverReplayed();
        w.remove(QStringLiteral("Video"));
        w.unite(words({"Time", "Wait", "Therm", "Doc", "Dop", "Pers", "Klass"}));
        return w;
    }();
    return s;
}

// Before the background the second pass leaves out every picture and what lies on one.
const WordSet &skippedBeforeBackground()
{
    static const WordSet s = [] {
        WordSet w = neverReplayed();
        w.unite(words({"Phon", "Pic0", "Pic", "Pic1", "Pic2", "Pic3", "Pic4", "Pic5", "Pic6", "Pic7", "Pic8", "Pic9",
                       "Hotspot", "CheckHotspot", "Time", "Wait", "Text"}));
        return w;
    }();
    return s;
}

const WordSet &closesBackgroundRun()
{
    static const WordSet s = words(
        {"Pic2", "Pic3", "Pic4", "Pic5", "Pic6", "Pic7", "Pic8", "Pic9", "Hotspot", "CheckHotspot", "Video", "Text"});
    return s;
}

QString readTrimmed()
{
    QString line;
    ReadScriptLine(line);
    return TrimCommandLine(line); // as the line was run
}

void run(QString line) { ExecCommandLine(line); }

} // namespace

QString ScriptLineWord(const QString &line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

void ReplayScreenState()
{
    EngineState &e = writableEngine();
    ResetPlayerDefaults();
    e.SuppressInteractive = -1;
    lecture::services().ShowBusyPointer(true);

    const int n = e.level().LinesRead;
    SetLevelReadPlace(0, 0);

    // First pass: the state lines, and where the last background was drawn.
    int background = 0;
    QString backgroundLine;
    bool runOpen = false;
    for (int i = 1; i <= n; ++i) {
        const QString line = readTrimmed();
        const QString word = ScriptLineWord(line);
        if (word == QLatin1String("Phon") || word == QLatin1String("Pic0")) {
            const PlayerStyle &style = playerStyle();
            if (style.TransparentColor < 0 && style.UpdateArea == 0) {
                background = i;
                if (line.size() > word.size() + 1 && line.at(word.size() + 1) != QLatin1Char(',')) {
                    backgroundLine = line;
                    runOpen = true;
                }
            }
        } else if (word == QLatin1String("Pic") || word == QLatin1String("Pic1")) {
            if (runOpen)
                background = i;
        } else if (closesBackgroundRun().contains(word)) {
            runOpen = false;
        } else if (!skippedInFirstPass().contains(word)) {
            run(line);
        }
    }

    if (background > 0) {
        ResetPlayerDefaults();
        // The background at once: its word and file, without effect, place or speed.
        const qsizetype comma = backgroundLine.indexOf(QLatin1Char(','));
        if (comma >= 0)
            backgroundLine.truncate(comma);
        if (!stage::illustrationMode())
            run(backgroundLine);

        SetLevelReadPlace(0, 0);
        for (int i = 1; i <= n; ++i) {
            const QString line = readTrimmed();
            const QString word = ScriptLineWord(line);
            const WordSet &skip = i < background - 1 ? skippedBeforeBackground() : neverReplayed();
            if (!skip.contains(word))
                run(line);
        }
    }

    e.SuppressInteractive = 0;
    lecture::services().ShowBusyPointer(false);
}

} // namespace script
