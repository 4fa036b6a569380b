#pragma once
// The person file "\ini\person.TXT": which lines open an entry (FindLifeDates) and the one
// order of the person names, shared by the hidden person list and every person window's
// name combo so that a position in one is the same position in the other.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace reference {

// The 1-based position of the blank that opens the life dates of a name line, 0 when the
// line opens no entry. The life dates count only where they open the line's first bracket
// and are closed by "). " on the same line, so a biography sentence that mentions
// " (р." or " (ум." after another bracket, or without the closing "). ", stays text.
int16_t FindLifeDates(const QString &text);

// The order of person names: case-insensitive, as the sorted list box orders; equal names
// keep the order they were added in (callers sort stably).
bool PersonNameLess(const QString &a, const QString &b);

// ---- The person index "\ini\person.ndx" ------------------------------------------------
//
// Plain Windows-1251 text, one line a person in name order: the byte offset at which
// reading for the person starts (decimal), "#", the name, CR LF. The offset is 0 for the
// first person of the file and, for each later one, just past the name line of the person
// before it in the file, so the reader walks over that person's text to the name line.
// Never scrambled; written only into the work folder, atomically.

// The most persons the list holds, as its 16-bit count can: the person file is read up to
// that many names (a longer one is cut at a name line, as the list could show no more), and
// an index that names more was not made by this program and is built anew.
constexpr size_t kMaxPersons = 32767;

struct PersonListItem {
    QString name;
    int32_t offset = 0;
};

// The index file's bytes for the list, in its order.
QByteArray EncodePersonIndex(const std::vector<PersonListItem> &items);
// The items of an index file: a line without "#" is skipped; the name is everything after
// the first "#", the offset the number before it.
std::vector<PersonListItem> DecodePersonIndex(const QByteArray &bytes);

// The person list in name order (PersonNameLess): from the index file when it is no older
// than the person file and every offset lies inside the person file; else read from the
// person file (the filtered line reader, so directives and scrambling apply) and the index
// written anew to WorkFolder + "\ini\person.ndx". No person file to rebuild from: an empty
// list. An index found without its person file is used as it is.
std::vector<PersonListItem> LoadPersonList();

// ---- One entry of the person file --------------------------------------------------------

// Reads the entry of `name` starting at byte `offset` of the person file: forward to the
// first name line of that name, then its continuation lines up to the next name line, a
// line beginning with "'" or the end of the file (whose empty last read is kept as an
// empty paragraph); lines joined with CR. An offset outside the file is not followed: the
// search then starts at the file's beginning, and so does a second search when the name is
// not found after the offset (a list made before the file was edited).
struct PersonEntryRead {
    enum Result { Found, NoFile, NotFound };
    Result result = NoFile;
    QString entry;
    int lifeDates = 0; // FindLifeDates of the name line
};
// The longest entry read: far above any biography a window pages through, and a file whose
// entry runs on for gigabytes (no name line after it) is read no further. A longer entry is
// cut at a whole line, and the trace says so.
constexpr qsizetype kMaxPersonEntryChars = 1 << 18;
PersonEntryRead ReadPersonEntry(const QString &name, int32_t offset);

// An entry taken apart for the person window.
struct PersonEntryParts {
    bool titled = false;          // "). " closes the life dates; without it nothing is shown
    QString title;                // name, life dates and ")"
    bool captionUnclosed = false; // a caption field "(" without its ")"
    QString captions;             // the caption field's text, "+"-separated; "" without one
    QString code;                 // the portrait code, "" without one
    QString text;                 // the biography
};
// `lifeDates` is FindLifeDates of the name line (1-based). The caption field directly
// follows "). "; the portrait code ("P" or "p" or "X4" first) follows that (or "). ") and
// ends at a blank or the line's end; the text is what follows. An unclosed caption field
// is read as no caption field.
PersonEntryParts SplitPersonEntry(const QString &entry, int lifeDates);

// Caption number n (1-based) of a "+"-separated caption field; fewer captions than n
// count on from the first again; "" for an empty field.
QString PortraitCaption(const QString &captions, int number);

} // namespace reference
