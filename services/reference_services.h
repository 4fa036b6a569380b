#pragma once
// What the shell and the script engine ask of the reference library and navigation: the
// openers of the reference windows (each returns when its window has closed), the
// classroom screen, the album and lecture-text loaders, the chronology's records. The subsystem
// installs its implementation with setReferenceServices(); until then its own serves
// (registered as the library loads; test programs register stand-ins instead).

#include <QString>
#include <cstdint>

// Globals of the subsystem that others read or set (the start-up sets them to 0).
struct ReferenceState {
    int16_t AlbumEntry = 0;       // album entry the viewer shows, 0 = none
    int16_t PersDepth = 0;        // open person windows (0 to 5)
    int16_t DocDepth = 0;         // open document windows
    int16_t ThermDepth = 0;       // open glossary windows
    int16_t ChronoCount = 0;      // chronology records loaded
    int16_t ThermCount = 0;       // glossary records loaded, 0 = not loaded (an outside edit clears it)
    int16_t ShowAllLinks = 0;     // -1 while the album and the works editor show every level's links
    int16_t AppMinimized = 0;     // -1 while the classroom screen is minimised or the teacher panel is open
    int16_t FindOpen = 0;         // -1 while the search window runs
    QString LastAlbumFile;        // the album read last, as its caller named it
    int32_t AlbumEntryOffset = 0; // characters of the album before the heading of AlbumEntry
    QString DopFile;              // the additional text shown last
};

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

ReferenceServices &reference();
// Installs an implementation (not owned); nullptr restores the subsystem's own.
void setReferenceServices(ReferenceServices *services);
ReferenceState &referenceState();
