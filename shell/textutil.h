#pragma once
// Small text, name and colour helpers shared across the program.

#include <QString>
#include <cstdint>

class QObject;

namespace shell {

// The text with link tags "<aL command>" and their "</a>" removed; captions stay
// (links::stripMarkup).
QString StripLinks(QString text);
// Every blank becomes "." (before measuring a caption); the argument changes too.
QString SpacesToDots(QString &text);
// Every "_" becomes a blank; the argument changes too.
QString UnderscoresToSpaces(QString &text);
// A fragment's command as a file name: the first "." becomes "_", and a long text
// (22 characters or more) loses the second "_". Changes the argument; returns it too.
QString TitleToFileName(QString &text);
// A pupil's name as a Latin file name: Cyrillic letters transliterated, ".", " " and ","
// turned into "_", everything lower-cased.
QString TransliterateName(const QString &name);
// True for script lines that show something: "Select", a legend "Выход" and, when
// includeVideo is not 0, a video.
bool IsIllustratedCommand(const QString &line, int16_t includeVideo);

// a when flag is not 0, else b.
template <typename T> T IIfVar(int flag, const T &a, const T &b) { return flag != 0 ? a : b; }

// The red, green and blue parts of a colour red + 256 * green + 65536 * blue.
void SplitRGB(int32_t colour, int16_t &red, int16_t &green, int16_t &blue);

// Gives the creative-tasks button the colours of editions 19 and 20 (other editions keep
// the designed ones). The button takes its colours as properties named as the outside
// control had them (BackColor, BackColorOver, ... ColorLineUpLeftTwo), each an int
// red + 256 * green + 65536 * blue.
void SetButtonColours(QObject *button);

// A value of the shared common file that is to become part of a path (a script, a pupil
// file): the value when it is a bare number or file name, else "" (a separator or ".."
// would lead out of its folder).
QString BareFileName(const QString &value);

} // namespace shell
