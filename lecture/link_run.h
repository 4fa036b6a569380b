#pragma once
// Running a clicked link: the Tag of a caption or of a window's link label (the command of
// its markup, shell/link_markup.h). The readers differ only in LinkRunOptions.

#include <QString>

namespace lecture {

struct LinkRunOptions {
    // The document window opens a Tag holding "http://" (any case) as a web address from
    // there on, and runs nothing else.
    bool webAddresses = false;
    // The document window takes the control panel away while a "Call " link runs.
    bool hidePanelDuringCall = false;
    // Reference windows clear an earlier suppression first, so that a window the command
    // opens is not refused.
    bool clearSuppression = false;
    // Captions put LaunchedFromWindow back to what it was; the windows set it to 0.
    bool restoreLaunchedFlag = true;
    // Captions, documents and the chronology run a "Legenda" Tag as from a window, as they
    // do a "Select" one; the person, glossary and additional-text windows only "Select".
    bool legendaAsFromWindow = true;
};

inline constexpr LinkRunOptions kCaptionLinkRun{false, false, false, true};
// Person, glossary and additional-text windows; the chronology differs only for "Legenda".
inline constexpr LinkRunOptions kWindowLinkRun{false, false, true, false, false};
inline constexpr LinkRunOptions kChronologyLinkRun{false, false, true, false, true};
inline constexpr LinkRunOptions kDocumentLinkRun{true, true, true, false};

// Runs a link's Tag ("" does nothing). A Tag holding "Select" (or "Legenda", where the
// options say so) runs with LaunchedFromWindow -1 (those commands then act as from a window). The pointer is the
// hourglass meanwhile and pending events run once before the command.
// A Tag that begins with "Call " is one command; the lecture position (to the whole
// second), TextFontBold and TextFontName are saved around it, TextFontBold is 1 while it
// runs, and afterwards the pictures of slots 1 to 9 and their captions are cleared. Any
// other Tag is a " : " command line; the pictures stay. The caller brings its window to
// the front afterwards.
void RunLink(const QString &tag, const LinkRunOptions &options);

} // namespace lecture
