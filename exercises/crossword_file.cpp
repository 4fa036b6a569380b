#include "exercises/crossword_file.h"

#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "script/arguments.h"
#include "shell/state.h"

#include <QRegularExpression>
#include <optional>

namespace exercises {

CrosswordFileState &crosswordFile() { return plat::program().part<CrosswordFileState>(); }

namespace {

const QString kCantOpen = QStringLiteral("Couldn't open CrossWord's file.");

QString head(const QString &line) { return plat::upperCase(line.trimmed()); }

// A whole number with blanks around it, within the 16 bits content numbers have.
std::optional<int> wholeNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^ *([+-]?[0-9]+) *$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return n;
}

// The keys a crossword shares with the check schemes.
bool sharedKey(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("FORMPICTURE"),    QStringLiteral("HIDEBOX"),       QStringLiteral("CAPTION"),
        QStringLiteral("CAPFONTBOLD"),    QStringLiteral("CAPFONTITALIC"), QStringLiteral("CAPFONTNAME"),
        QStringLiteral("CAPFONTSIZE"),    QStringLiteral("CAPTEXTCOLOR"),  QStringLiteral("TEXTFONTBOLD"),
        QStringLiteral("TEXTFONTITALIC"), QStringLiteral("TEXTFONTNAME"),  QStringLiteral("TEXTFONTSIZE"),
        QStringLiteral("TEXTCOLOR")};
    return keys.contains(key);
}

// RECTVERT and RECTHORIZ: four lengths, each present one set, the horizontal pixel size
// serving all four.
bool setRect(const QStringList &parts, PlaceRect &r)
{
    float *fields[] = {&r.Left, &r.Top, &r.Width, &r.Height};
    const double factor = shell::state().ScaleFactor * plat::Screen::TwipsPerPixelX() / plat::kTwipsPerPixel;
    for (int i = 1; i <= 4 && i < parts.size(); ++i) {
        bool ok = false;
        const double v = parts.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return false;
        *fields[i - 1] = static_cast<float>(v * factor);
    }
    return true;
}

// OFFSX=n or OFFSY=n: the key exactly as written before the first "=" (a blank makes it
// another key); the value up to the next "=". Nothing when the line is no offset line.
struct Offset {
    bool isOffset = false;
    bool vertical = false; // OFFSY
    std::optional<int> value;
};
Offset offsetLine(const QString &line)
{
    const QStringList parts = SplitFields(line, QStringLiteral("="));
    const QString key = plat::upperCase(parts.at(0));
    Offset o;
    if (key != u"OFFSX" && key != u"OFFSY")
        return o;
    o.isOffset = true;
    o.vertical = key == u"OFFSY";
    o.value = wholeNumber(parts.at(1));
    return o;
}

// Applies one key line, already split (parts[0] the key), to the entry. Keys outside the
// crossword's table are ignored; only blanks are trimmed from a key, so a TAB beside it
// makes such a key.
// False for a format error: a value that is no number where a length or size is due, or
// FORMPICTURE without a value.
bool ApplyCrosswordKey(const QStringList &parts, CrosswordEntry &entry)
{
    if (parts.isEmpty())
        return true;
    // Only blanks are trimmed from the key: a TAB beside it makes an unknown key.
    const QString key = plat::upperCase(script::TrimBlanks(parts.at(0)));
    if (key == u"RECTVERT")
        return setRect(parts, entry.VertRect);
    if (key == u"RECTHORIZ")
        return setRect(parts, entry.HorizRect);
    if (sharedKey(key))
        return ApplySchemeKey(parts, entry.Layout);
    return true; // not a key of the table
}

} // namespace

void ReadCrosswordDefaults(const QString &path)
{
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(kCantOpen, plat::vbCritical);
        return;
    }
    CrosswordEntry &defaults = crosswordFile().DefaultCrosswordEntry;
    bool inDefaults = false;
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return;
        if (r != kDefinitionLine)
            continue; // a broken condition line is passed over
        if (!inDefaults) {
            if (head(line) == u"[DEFAULT]")
                inDefaults = true;
            else if (plat::upperCase(line.left(9)) == u"[CROSSWRD")
                return; // the defaults must come before the first crossword
            continue;
        }
        if (head(line).startsWith(u"[CROSSWRD"))
            return;
        // A key line in error keeps the values it could not set; the window goes on.
        ApplyCrosswordKey(SplitFields(line, kCrosswordKeySeparators), defaults);
    }
}

namespace {

// The lines of a section set these for the lines after them.
struct SectionPlace {
    int columnOffset = 0;
    int rowOffset = 0;
    int16_t direction = 0; // of the words after the last heading
    int headings = 0;
};

// The file read up to the header `name`; false when it has none.
bool findSection(DefinitionFile &file, const QString &name)
{
    QString line;
    int16_t r = kDefinitionEnd;
    // A question without a crossword name would otherwise take a line of blanks for its
    // header.
    if (!name.isEmpty())
        while ((r = file.next(line)) != kDefinitionEnd)
            if (r == kDefinitionLine && head(line) == name)
                break;
    return r != kDefinitionEnd;
}

// A line with "=": an offset for the words after it, or a key of the entry. The fault
// that refuses the section, or "".
QString readKeyLine(const QString &line, CrosswordEntry &entry, SectionPlace &at)
{
    const Offset o = offsetLine(line);
    if (!o.isOffset) {
        if (!ApplyCrosswordKey(SplitFields(line, kCrosswordKeySeparators), entry))
            return QStringLiteral("bad key line: ") + line;
        return {};
    }
    if (!o.value)
        return QStringLiteral("offset is no whole number: ") + line;
    (o.vertical ? at.rowOffset : at.columnOffset) = *o.value;
    return {};
}

// A word line "column;row;word;clue": the word's step, within the window and the caps.
// The fault that refuses the section, or "".
QString readWordLine(const QString &line, const QStringList &fields, CrosswordSection &s, const SectionPlace &at)
{
    if (fields.size() < 4)
        return QStringLiteral("word line with fewer than four fields: ") + line;
    const std::optional<int> column = wholeNumber(fields.at(0)), row = wholeNumber(fields.at(1));
    if (!column || !row)
        return QStringLiteral("column or row is no whole number: ") + line;
    CrosswordStep step;
    step.Text = plat::upperCase(fields.at(2));
    if (step.Text.isEmpty())
        return QStringLiteral("empty word: ") + line;
    step.Direction = at.direction;
    step.Column = *column + at.columnOffset;
    step.Row = *row + at.rowOffset;
    step.Clue = fields.at(3);
    // A square outside the window would leave the word unseen and unsolvable.
    const int last = static_cast<int>(step.Text.size()) - 1;
    const int lastColumn = step.Column + (at.direction == 1 ? last : 0);
    const int lastRow = step.Row + (at.direction == 1 ? 0 : last);
    if (step.Column < 0 || step.Row < 0 || lastColumn >= kCrosswordColumns || lastRow >= kCrosswordRows)
        return QStringLiteral("word outside the picture: ") + line;
    ++s.Words;
    s.Letters += static_cast<int>(step.Text.size());
    if (s.Words > kMaxCrosswordWords)
        return QStringLiteral("more than %1 words").arg(kMaxCrosswordWords);
    if (s.Letters > kMaxCrosswordCells)
        return QStringLiteral("more than %1 letters").arg(kMaxCrosswordCells);
    s.Steps.push_back(std::move(step));
    return {};
}

// A line without "=": a heading "[HORIZ]" or "[VERT]", which sets the direction of the
// words after it, or a word. The fault that refuses the section, or "".
QString readStepLine(const QString &line, CrosswordSection &s, SectionPlace &at)
{
    const QStringList fields = SplitFields(line, QStringLiteral(";"));
    const QString first = plat::upperCase(fields.at(0));
    if (first != u"[HORIZ]" && first != u"[VERT]")
        return readWordLine(line, fields, s, at);
    if (++at.headings > kMaxCrosswordHeadings)
        return QStringLiteral("more than %1 headings").arg(kMaxCrosswordHeadings);
    at.direction = first == u"[HORIZ]" ? 1 : 0;
    CrosswordStep step;
    step.kind = CrosswordStep::Heading;
    step.Direction = at.direction;
    step.Before = s.Entry;
    s.Steps.push_back(std::move(step));
    return {};
}

// The section's lines up to the next crossword's header or the end: the fault that
// refuses the section, or "".
QString readSectionLines(DefinitionFile &file, CrosswordSection &s)
{
    SectionPlace at;
    QString line;
    int16_t r = kDefinitionEnd;
    while ((r = file.next(line)) != kDefinitionEnd) {
        if (r != kDefinitionLine)
            return QStringLiteral("bad condition line ") + line;
        if (head(line).startsWith(u"[CROSS"))
            break;
        const QString fault = line.contains(u'=') ? readKeyLine(line, s.Entry, at) : readStepLine(line, s, at);
        if (!fault.isEmpty())
            return fault;
    }
    return s.Words == 0 ? QStringLiteral("no word") : QString();
}

} // namespace

CrosswordSection ReadCrosswordSection(const QString &path, const QString &name)
{
    CrosswordSection s;
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(kCantOpen, plat::vbCritical);
        s.Fault = kCantOpen;
        return s;
    }
    if (!findSection(file, name)) {
        s.Fault = QStringLiteral("no section ") + name;
        return s;
    }
    s.Entry = crosswordFile().DefaultCrosswordEntry;
    s.Entry.Name = name;
    const QString fault = readSectionLines(file, s);
    if (!fault.isEmpty()) {
        // Refused whole: no step of it is shown.
        s.Steps.clear();
        s.Fault = fault;
        return s;
    }
    s.Result = -1;
    return s;
}

} // namespace exercises
