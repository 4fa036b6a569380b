#pragma once
// What the interpreter asks of the lecture's screens and players. The interpreter decides
// and keeps its state; the lecture carries the decisions out on the widgets. Reached
// through lecture::services(), so that the interpreter includes nothing of forms, widgets or players
// and links to nothing of the lecture: the lecture registers its implementation as the
// library loads (lecture/lecture_side.cpp); tests may install a double with
// lecture::setServices().

#include "services/command_args.h"

#include <QString>
#include <cstdint>

namespace lecture {

// What the level that is current again gets back when a called level has ended.
struct LevelReturn {
    bool calledLevel = false;       // a called level hides its text lines; level 0 clears them
    QString narrationFile;          // reopened when not empty
    int32_t narrationStart = 0;     // ms
    bool narrationNotHeard = false; // silent mode: a level left with narration is not heard out
    QString clipFile;               // set back into the video window (loaded when not empty)
    int32_t clipStart = 0;          // ms
};

class LectureServices {
public:
    virtual ~LectureServices() = default;

    // The hourglass pointer while a level's screen is rebuilt (true), the arrow after (false).
    virtual void ShowBusyPointer(bool busy) = 0;
    // A level calls another: the narration player closes and the caller keeps the
    // narration's furthest position (soundPos only grows) and the clip's file and position
    // (lecture time is the interpreter's).
    virtual void SaveLevelMedia(int32_t &soundPos, QString &videoFile, int32_t &videoPosition) = 0;
    // Carries a return out up to the lecture time: narration reopened, clip set back, text
    // lines hidden or cleared, the lecture screen closed to input. Returns the clip's start
    // as the player reads it (0 without a clip).
    virtual double RestoreLevelMedia(const LevelReturn &r) = 0;
    // The lecture screen is ready again: the panel state reads "shown" (menu bar's Tag "-1").
    virtual void MarkPanelShown() = 0;
    // The lecture screen takes clicks and keys again.
    virtual void EnableLectureScreen() = 0;

    // The lecture's commands (the command table hands them their converted arguments).
    // Video: a lecture clip (mode 0) stops the narration, waits for the clip's end and
    // resumes the narration where it stopped; a side clip (any other mode) plays beside the
    // narration and returns at once. An empty file closes the window. x and y: design
    // pixels (both empty = centred); start > 0 starts the clip that many seconds in.
    virtual void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect, int16_t speed,
                           int16_t mode, float start) = 0;
    // Starts or repositions the narration: path already looked up ("" keeps the player's
    // file), start in seconds of lecture time, loop flag (-1 loops without end notification).
    virtual void PlayWav(const QString &path, float start, int16_t flags) = 0;
    // Lets a pending resume of the narration happen before time is measured (Wait, Time).
    virtual void FlushNarrationResume() = 0;
    // Waits until the lecture clock reaches `seconds`; in silent mode only moves the start
    // position there.
    virtual void WaitSoundTime(float seconds) = 0;
    // seconds > 0: timed pause (at most 65 s); 0: the pause for the user.
    virtual void PauseLecture(float seconds) = 0;
    // One choice item, or with an empty first argument the end of the list and the wait.
    virtual void AddSelectItem(const script::CommandArgs &args) = 0;
    virtual void RunTest(const script::CommandArgs &args) = 0;       // Test
    virtual void RunQuestion(const script::CommandArgs &args) = 0;   // Q
    virtual void ViewParagraph(const script::CommandArgs &args) = 0; // ViewPar
    virtual void RunTraining() = 0;                                  // Training
    virtual void ShowAlbum(const script::CommandArgs &args) = 0;     // Album
    // A Click word the lecture does not know.
    virtual void LectureBeep() = 0;
    // Quitting: the sound player gets back the volume it had at start; the video window goes.
    virtual void RestoreSoundVolume(int32_t volume) = 0;
    virtual void UnloadVideoWindow() = 0;

    // Seeking. Maps the lecture clips of the current level onto the lecture clock and
    // measures the level's LectureLength; leaves the script reader where it found it.
    virtual void MeasureLectureVideos() = 0;
    // Moves the current level to SeekTarget (seconds).
    virtual void SeekLecture() = 0;
};

// The lecture in force.
LectureServices &services();
// Installs an implementation (not owned); nullptr restores the lecture's own.
void setServices(LectureServices *implementation);

} // namespace lecture
