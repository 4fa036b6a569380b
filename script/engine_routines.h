#pragma once
// The engine's own routines that the dispatcher hands commands to but that live with the
// call levels, the media and the waits: calling a script, narration, clips, pauses,
// choice items, tests and questions, the album and the creative tasks. In the program
// they are the engine's functions (ProductRoutines); dispatcher tests install a recorder
// or the placeholder below, which does nothing.

#include "script/arguments.h"

#include <QString>
#include <cstdint>

class EngineRoutines {
public:
    virtual ~EngineRoutines() = default;
    // Runs the script or single command (":...") on the next call level.
    virtual void CallScript(const QString &name) = 0;
    // The Video command; an empty file closes the video window.
    virtual void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect,
                           int16_t speed, int16_t mode, float start) = 0;
    // Plays the narration file (already looked up; "" when it is nowhere) from start seconds.
    virtual void PlayWav(const QString &path, float start, int16_t flags) = 0;
    // Lets a pending resume of the narration happen before time is measured.
    virtual void FlushNarrationResume() = 0;
    virtual void WaitSoundTime(float seconds) = 0;
    virtual void PauseLecture(float seconds) = 0;
    // One choice item, or with an empty a1 the end of the list and the wait for the choice.
    virtual void AddSelectItem(const CommandArgs &args) = 0;
    virtual void RunTest(const CommandArgs &args) = 0;       // Test
    virtual void RunQuestion(const CommandArgs &args) = 0;   // Q
    virtual void ViewParagraph(const CommandArgs &args) = 0; // ViewPar
    virtual void RunTraining() = 0;                           // Training
    virtual void ShowAlbum(const CommandArgs &args) = 0;     // Album
    virtual void Beep() = 0;
    // Quitting: the sound player gets the volume it had at start; the video window goes.
    virtual void RestoreSoundVolume(int32_t volume) = 0;
    virtual void UnloadVideoWindow() = 0;
};

EngineRoutines &routines();
// Installs an implementation (not owned); nullptr restores the engine's own.
void setEngineRoutines(EngineRoutines *r);
// The engine's own routines (defined with the lecture, lecture/product_routines.cpp).
EngineRoutines &productRoutines();

// The engine's own routines: each forwards to the function of the same name.
class ProductRoutines : public EngineRoutines {
public:
    void CallScript(const QString &name) override;
    void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect,
                   int16_t speed, int16_t mode, float start) override;
    void PlayWav(const QString &path, float start, int16_t flags) override;
    void FlushNarrationResume() override;
    void WaitSoundTime(float seconds) override;
    void PauseLecture(float seconds) override;
    void AddSelectItem(const CommandArgs &args) override;
    void RunTest(const CommandArgs &args) override;
    void RunQuestion(const CommandArgs &args) override;
    void ViewParagraph(const CommandArgs &args) override;
    void RunTraining() override;
    void ShowAlbum(const CommandArgs &args) override;
    void Beep() override;
    void RestoreSoundVolume(int32_t volume) override;
    void UnloadVideoWindow() override;
};

class PlaceholderRoutines : public EngineRoutines {
public:
    void CallScript(const QString &) override {}
    void PlayVideo(const QString &, const QString &, const QString &, int16_t, int16_t, int16_t,
                   float) override {}
    void PlayWav(const QString &, float, int16_t) override {}
    void FlushNarrationResume() override {}
    void WaitSoundTime(float) override {}
    void PauseLecture(float) override {}
    void AddSelectItem(const CommandArgs &) override {}
    void RunTest(const CommandArgs &) override {}
    void RunQuestion(const CommandArgs &) override {}
    void ViewParagraph(const CommandArgs &) override {}
    void RunTraining() override {}
    void ShowAlbum(const CommandArgs &) override {}
    void Beep() override;
    void RestoreSoundVolume(int32_t) override {}
    void UnloadVideoWindow() override {}
};
