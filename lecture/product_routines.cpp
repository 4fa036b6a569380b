// The engine's own routines: the interpreter reaches the lecture's calls, media, waits and
// choice items through them (script/engine_routines.h).
#include "script/engine_routines.h"

#include "lecture/choice.h"
#include "lecture/narration.h"
#include "lecture/video.h"
#include "script/call_levels.h"

#include "platform/forms/screen.h"

// Hands out one shared object, built on the first call and kept until the program exits, so
// callers must not delete it.
EngineRoutines &productRoutines()
{
    static ProductRoutines product;
    return product;
}

void PlaceholderRoutines::Beep() { plat::Beep(); }

// The leading :: reaches the free function; without it the name would find this member first and
// the call would recurse without end. The same holds for the other forwarders written this way.
void ProductRoutines::CallScript(const QString &name) { ::CallScript(name); }
// The start offset is in seconds: a seek landing 1500 ms into a clip passes 1.5.
void ProductRoutines::PlayVideo(const QString &file, const QString &x, const QString &y,
                                int16_t effect, int16_t speed, int16_t mode, float start)
{
    ::PlayVideo(file, x, y, effect, speed, mode, start);
}
void ProductRoutines::PlayWav(const QString &path, float start, int16_t flags) { ::PlayWav(path, start, flags); }
void ProductRoutines::FlushNarrationResume() { ::FlushNarrationResume(); }
void ProductRoutines::WaitSoundTime(float seconds) { ::WaitSoundTime(seconds); }
// The sign of seconds picks the kind of pause: 2.5 is a timed gap, 0 can wait at the panel or end
// the lecture, and a negative value makes no pause.
void ProductRoutines::PauseLecture(float seconds) { ::PauseLecture(seconds); }
void ProductRoutines::AddSelectItem(const CommandArgs &args) { ::AddSelectItem(args); }
void ProductRoutines::RunTest(const CommandArgs &args) { ::RunTest(args); }
void ProductRoutines::RunQuestion(const CommandArgs &args) { ::RunQuestion(args); }
void ProductRoutines::ViewParagraph(const CommandArgs &args) { ::ViewParagraph(args); }
void ProductRoutines::RunTraining() { ::RunTraining(); }
void ProductRoutines::ShowAlbum(const CommandArgs &args) { ::ShowAlbum(args); }
void ProductRoutines::Beep() { plat::Beep(); }
void ProductRoutines::RestoreSoundVolume(int32_t volume) { ::RestoreSoundVolume(volume); }
void ProductRoutines::UnloadVideoWindow() { ::UnloadVideoWindow(); }
