#pragma once
// What the shell and the script engine ask of the reference library and navigation: the
// openers of the reference windows (each returns when its window has closed), the
// classroom screen, the album and lecture-text loaders, the chronology's records. The subsystem
// installs its implementation with reference::setServices(); until then its own serves
// (registered as the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

namespace reference {

// What the reference library shares with the floors below it; the rest of its state is
// its own (reference/reference_state.h). Each value has a reader and a writer, so that
// who changes what stays in sight.
// The album entry the viewer shows, 0 = none (the Album command and the viewer choose it).
int16_t albumEntry();
void setAlbumEntry(int16_t entry);
// The album read last, as its caller named it.
const QString &lastAlbumFile();
void setLastAlbumFile(const QString &file);
// True while the album and the works editor show every level's links.
bool showAllLinks();
void setShowAllLinks(bool all);
// True while the classroom screen is minimised, the teacher panel is open or the outside
// editor runs: the idle demonstration and the banner keep away.
bool appMinimized();
void setAppMinimized(bool minimized);
// True while the search window runs.
bool findOpen();
void setFindOpen(bool open);

class ReferenceServices {
public:
    virtual ~ReferenceServices() = default;
    // Windows opened on the targets held in the menu buttons' Tags.
    virtual void ShowTherm() = 0;
    virtual void ShowPers() = 0;
    virtual void ShowDop() = 0;
    virtual void ShowDoc() = 0;
    virtual void ShowHron() = 0;
    virtual void ShowFind() = 0;
    virtual void ShowList() = 0;
    // The classroom screen; runs the command chosen there.
    virtual void ShowKlass() = 0;
    // "" loads the last album again.
    virtual void LoadAlbum(const QString &file) = 0;
    virtual void LoadParagraphText(const QString &prefix, int16_t section, int32_t offset) = 0;
    // Prints a lecture text: the one given, or with an empty text the one whose heading
    // begins with title (the contents items' right click).
    virtual void PrintParagraphText(const QString & /*title*/, const QString & /*text*/) {}
    // The idle demonstration hides the classroom FR_Klass where it is visible.
    virtual void HideForIdleDemo() {}
    // Releases the chronology's records (the journal screen does not keep them loaded).
    virtual void FreeChronology() {}
};

ReferenceServices &services();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setServices(ReferenceServices *implementation);

} // namespace reference
