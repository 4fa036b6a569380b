#pragma once
// The replay of a work's links on the lecture stage, shared by the printing with
// illustrations and the exports: each row's link runs piece by piece over a black
// background, and at every capture point (a piece at which a lecture would wait for the
// pupil: "Select", a legend "выход", and for the exports with video a "Video" command)
// the caller takes a picture of the stage.

#include "stage/illustration.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace works {

// What happens at a capture point: `piece` is the command there (it is never run), `last`
// tells whether it is the link's last piece.
using CapturePoint = std::function<void(const QString &piece, bool last)>;

// A link's pieces: split at " : " (a separator inside a link's opening tag "<a ...>" is
// none), each without surrounding blanks.
QStringList LinkPieces(const QString &link);

// One run over a work. While it lives: hourglass pointer, the start-up form as a black
// cover, the stage in front, enabled, black, in the illustration mode. Its end, whatever
// way it is left (an exception included), restores IllustrationMode, LaunchedFromWindow,
// LinkPlaybackSave, TextFontBold and ClickMode to what they were, takes the rows' pictures
// away and gives the stage its own background back, disables the stage, hides it again
// when it was hidden before (the album hides it while the editor is open), sets the
// default pointer and makes the program folder the current folder again.
class IllustrationRun {
public:
    IllustrationRun();
    ~IllustrationRun();
    IllustrationRun(const IllustrationRun &) = delete;
    IllustrationRun &operator=(const IllustrationRun &) = delete;

    // Replays the link of row `row` (0-based). The pieces before the last run in turn, a capture point
    // calls `capture` instead; "Stop" or "End" (a lecture's link ends its illustration so)
    // or a piece the engine does not know ends the row, and so does one that a pupil's work
    // may not run: its command word is returned ("" otherwise). The last piece is captured
    // when it is a capture point, else run unless it begins with "Video " or "Call " or is
    // "Hron", "Pers", "Therm" or "Doc". An empty link does nothing.
    QString walkRow(int row, const QString &link, bool withVideo, const CapturePoint &capture);

    // The rows whose links were refused in this run, for the closing message: "" when none,
    // else a sentence naming each row (1-based) with its refused command.
    QString refusedRowsNote() const;

private:
    QStringList m_refusedRows; // "строка 3 — «Jorn»", ...
    bool m_illustrationMode;
    bool m_launchedFromWindow;
    int16_t m_linkPlaybackSave;
    int16_t m_textFontBold;
    int16_t m_clickMode;
    QString m_programFolder;
    bool m_stageWasVisible;
    stage::KeptStageBackground m_background; // shown again at the end
};

} // namespace works
