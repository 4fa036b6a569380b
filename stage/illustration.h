#pragma once
// One script line shown as an illustration outside a lecture: a link in a test question,
// an entry of the album viewer or a row of a pupil's work shows its line on the lecture
// screen over a black background, in the player's default style, and the player's flags
// are restored afterwards. The callers hide or disable their own windows around the call.

#include <QImage>
#include <QString>

namespace stage {

// Where the line comes from. Course content is trusted as the course's own scripts are;
// a pupil's work may only show things.
enum class LineOrigin {
    Course,   // test questions, the album
    PupilWork // the works editor
};

// Runs `line` (one command or a " : " list, without the leading ":") on the next call
// level with IllustrationMode on, and returns when it has finished, including any wait
// the line holds. Afterwards the lecture screen is visible, on top and disabled, the
// lecture is on hold and ClickMode is 1 ("Click False").
//
// A pupil's line may hold only presentation commands (pictures and backgrounds, Text,
// MText, Legenda, Select, Wav, Video, Pause, Time, Wait, Click), the reference windows' openers (Therm,
// Pers, Hron, Doc, Dop, List, Album) and "Call" of a course script by a plain relative path
// (no ":", "..", drive or absolute path), in its commands and in the commands of the links
// its texts carry; any other command word refuses the whole line with a message and
// nothing runs. False when the line was refused.
bool RunCommandInPhoto(const QString &line, LineOrigin origin);

// The first command word of `line` (its commands and the commands of the links its texts
// carry) that a pupil's work may not run; "" when the whole line may run.
QString PupilWorkRefusedWord(const QString &line);

// The lecture screen's own background (its picture and whether it shows), taken when made:
// a line shown as an illustration leaves the black one behind, and the screen the pupil
// goes back to (a section menu on its picture) gets its own again with restore(), drawn
// at once.
class KeptStageBackground {
public:
    KeptStageBackground();
    void restore() const;

private:
    QImage m_picture;
    bool m_shown = false;
};

} // namespace stage
