/*
 * Reads the scheme part of a definition file into TestFragment records that say where and in what
 * style a question is drawn. LoadCheckSchemes walks the lines, picks the default scheme or the
 * newest one as the target and hands each line, split into fields, to ApplySchemeKey. That
 * function converts the values of the known keys and leaves the font and colour keys to a table of
 * four text blocks. A false result means a value in the wrong format and ends the loading, whereas
 * an unknown key is passed over. The last two functions put a finished place or style on a
 * control.
 */
#include "exercises/check_schemes.h"

#include "exercises/definition_fields.h"
#include "exercises/definition_reader.h"
#include "exercises/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "script/player_style.h"
#include "shell/folders.h"
#include "shell/state.h"
#include "shell/form_scaling.h"

#include <functional>
#include <optional>

namespace exercises {

CheckSchemeState &checkSchemes() { return plat::program().part<CheckSchemeState>(); }

namespace {

// The values of one key line (parts after the key) and how they convert.
class KeyValues {
public:
    // Keeps a reference, so the list has to outlive this object. For the parts RECTANGLE, 10, 20
    // the count is 2: has(2) is true and has(3) false. Ask has() before raw(), which does not
    // check the index itself.
    explicit KeyValues(const QStringList &parts) : m_parts(parts) {}
    int count() const { return static_cast<int>(m_parts.size()) - 1; }
    bool has(int i) const { return i <= count(); } // values count from 1
    const QString &raw(int i) const { return m_parts.at(i); }
    QString text(int i) const { return raw(i).trimmed(); }

    // A decimal number, or nothing for a format error.
    std::optional<double> number(int i) const
    {
        bool ok = false;
        // Takes a point as the decimal sign whatever the system's language is; an empty value is a
        // format error too.
        const double v = text(i).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return v;
    }

private:
    const QStringList &m_parts;
};

double scale() { return shell::state().ScaleFactor; }
double px() { return plat::Screen::TwipsPerPixelX(); }
double py() { return plat::Screen::TwipsPerPixelY(); }
// Turns a design length into twips at the current scale. With p equal to kTwipsPerPixel and a
// scale of 2, 100 becomes 200 here and 100 in halfLength.
float length(double v, double p) { return static_cast<float>(v * scale() * p / plat::kTwipsPerPixel); }
float halfLength(double v, double p) { return static_cast<float>(v * scale() / 2.0 * p / plat::kTwipsPerPixel); }
bool flag(const QString &v) { return plat::upperCase(v.trimmed()) == u"TRUE"; }
QString font(const QString &v) { return shell::MapFontName(v.trimmed()); }

// Sets the place fields present among values 1..4 (pyForVertical: top and height use the
// vertical pixel size). False for a value that is no number.
bool setPlace(const KeyValues &v, PlaceRect &r, bool pyForVertical = false)
{
    float *fields[] = {&r.Left, &r.Top, &r.Width, &r.Height};
    // Stops at the first missing value, and the fields after it keep what they had, usually the
    // default scheme's. On a bad value the fields before it are already changed.
    for (int i = 1; i <= 4 && v.has(i); ++i) {
        const std::optional<double> n = v.number(i);
        if (!n)
            return false;
        *fields[i - 1] = length(*n, (pyForVertical && (i == 2 || i == 4)) ? py() : px());
    }
    return true;
}

// Values from `first` on, each trimmed, joined by ", ".
QString joinedText(const KeyValues &v, int first)
{
    // Puts a text back together that the field splitter has cut at its separators; whatever stood
    // there comes back as a comma and one blank.
    QStringList texts;
    for (int i = first; v.has(i); ++i)
        texts << v.text(i);
    return texts.join(QStringLiteral(", "));
}

// A number-valued key: the value converted, or the default when the line has none.
bool setNumber(const KeyValues &v, float &field, const std::function<float(double)> &convert,
               std::optional<float> whenBare)
{
    // A bare key is no error. It sets the default where the caller gives one and otherwise leaves
    // the field alone.
    if (!v.has(1)) {
        if (whenBare)
            field = *whenBare;
        return true;
    }
    const std::optional<double> n = v.number(1);
    if (!n)
        return false;
    field = convert(*n);
    return true;
}

// The font keys shared by the four text blocks: <prefix>FONTBOLD, ...ITALIC, ...NAME,
// ...SIZE and the colour key.
bool applyStyleKey(const QString &key, const QString &prefix, const QString &colorKey, const KeyValues &v,
                   TextStyleBlock &b, bool &matched)
{
    // Two answers go back: matched says whether the key belongs to this block, the return value
    // whether its value could be read. A foreign key gives false and true.
    matched = true;
    if (key == prefix + QStringLiteral("FONTBOLD"))
        b.Bold = v.has(1) && flag(v.raw(1));
    else if (key == prefix + QStringLiteral("FONTITALIC"))
        b.Italic = v.has(1) && flag(v.raw(1));
    else if (key == prefix + QStringLiteral("FONTNAME"))
        b.FontName = v.has(1) ? font(v.raw(1)) : shell::state().FontArial;
    else if (key == prefix + QStringLiteral("FONTSIZE"))
        return setNumber(
            v, b.FontSize, [](double n) { return static_cast<float>(n); }, 8.0f);
    else if (key == colorKey)
        b.ForeColor = v.has(1) ? script::ParseColor(v.raw(1)) : 0;
    else
        matched = false;
    return true;
}

// A font or colour key of one of the text blocks (caption, text, answer, combo).
bool applyBlockKey(const QString &key, const KeyValues &v, TestFragment &t)
{
    struct Block {
        const char16_t *prefix;
        const char16_t *colorKey;
        TextStyleBlock *block;
    };
    // Keys are compared whole, so TEXTCOLOR cannot catch CAPTEXTCOLOR and the order of the blocks
    // does not matter.
    const Block blocks[] = {{u"CAP", u"CAPTEXTCOLOR", &t.CaptionStyle},
                            {u"TEXT", u"TEXTCOLOR", &t.TextStyle},
                            {u"ANSW", u"ANSWTEXTCOLOR", &t.AnswerStyle},
                            {u"COMBO", u"COMBOTEXTCOLOR", &t.ComboStyle}};
    for (const Block &b : blocks) {
        bool matched = false;
        const bool ok =
            applyStyleKey(key, QString::fromUtf16(b.prefix), QString::fromUtf16(b.colorKey), v, *b.block, matched);
        if (matched)
            return ok;
    }
    return true; // not a key of the table
}

} // namespace

bool ApplySchemeKey(const QStringList &parts, TestFragment &t)
{
    if (parts.isEmpty())
        return true;
    const QString key = plat::upperCase(parts.at(0).trimmed());
    const KeyValues v(parts);

    if (key == u"FORMPICTURE") {
        // Unlike most keys, this one must have a value; without it the line counts as a format
        // error.
        if (!v.has(1))
            return false;
        t.FormPicture = shell::FindFile(u'\\' + v.text(1));
        return true;
    }
    if (key == u"FLOATPICTURE") {
        if (!setPlace(v, t.FloatRect))
            return false;
        // The name is stored as written, and ShowFragment looks the file up when it needs it.
        // FORMPICTURE above is looked up at once.
        if (v.has(5))
            t.FloatPicture = v.text(5);
        return true;
    }
    if (key == u"HIDEBOX")
        return setPlace(v, t.HideBoxRect);
    if (key == u"CAPTION") {
        if (!setPlace(v, t.CaptionStyle.Place))
            return false;
        if (v.has(5))
            t.CaptionStyle.Text = joinedText(v, 5);
        return true;
    }
    if (key == u"CAPTEXT") {
        if (v.has(1))
            t.CaptionStyle.Text = joinedText(v, 1);
        return true;
    }
    if (key == u"RECTANGLE")
        return setPlace(v, t.LayoutRect);
    // The bare key gives half of 120 design units, the same length as defaultGap in the test
    // window.
    if (key == u"RECTDISTANCE")
        return setNumber(
            v, t.RectDistance, [](double n) { return halfLength(n, px()); }, halfLength(120, px()));
    if (key == u"TEXTPLACE" || key == u"ANSWPLACE") {
        TextStyleBlock &b = key == u"TEXTPLACE" ? t.TextStyle : t.AnswerStyle;
        if (!setPlace(v, b.Place))
            return false;
        if (v.has(5))
            b.Text = v.text(5);
        return true;
    }
    if (key == u"TEXTPICTURE") {
        t.TextStyle.Picture = v.has(1) ? v.text(1) : QString();
        return true;
    }
    if (key == u"COMBO")
        return setPlace(v, t.ComboStyle.Place, true);
    // A full length, not a half one as for the distances around it. At 0 termLayout lets the
    // height of the definitions set the step between rows.
    if (key == u"COMBODIST")
        return setNumber(
            v, t.ComboDist, [](double n) { return length(n, py()); }, std::nullopt);
    if (key == u"COMBOFILLCOLOR") {
        t.ComboStyle.FillColor = v.has(1) ? script::ParseColor(v.raw(1)) : 0;
        return true;
    }
    if (key == u"DEFINEDIST")
        return setNumber(
            v, t.DefineDist, [](double n) { return halfLength(n, px()); }, halfLength(120, px()));
    // The bare key sets 0, which termLayout takes as no fixed width.
    if (key == u"DEFINEWIDTH")
        return setNumber(
            v, t.DefineWidth, [](double n) { return halfLength(n, py()); }, 0.0f);
    return applyBlockKey(key, v, t);
}

bool LoadCheckSchemes(const QString &path)
{
    CheckSchemeState &s = checkSchemes();
    DefinitionFile file(path);
    if (!file.isOpen()) {
        plat::MsgBox(QStringLiteral("Couldn't open definition file."), plat::vbCritical);
        return false;
    }
    s.Schemes.clear();
    enum { Outside, Default, Scheme } where = Outside;
    QString line;
    for (;;) {
        const int16_t r = file.next(line);
        if (r == kDefinitionEnd)
            return true;
        if (r == kDefinitionLine) {
            const QString head = plat::upperCase(line.trimmed());
            // The paragraphs follow the schemes in the file, so their first heading ends this part
            // as properly as the end of the file does.
            if (head.startsWith(u"[PARAGRAPH"))
                return true;
            if (head.startsWith(u"[SCHEME")) {
                // A new scheme starts as a copy of the defaults read so far, and its own lines
                // then change single fields. The [DEFAULT] block therefore has to stand before the
                // first scheme.
                s.Schemes.push_back(s.DefaultScheme);
                where = Scheme;
                continue;
            }
            if (where == Outside) {
                if (head == u"[DEFAULT]")
                    where = Default;
                continue;
            }
            // Past the check above, where is Default or Scheme, and Scheme is set only after a
            // push_back, so back() has an element.
            TestFragment &target = where == Default ? s.DefaultScheme : s.Schemes.back();
            if (ApplySchemeKey(SplitFields(line, kSchemeSeparators), target))
                continue;
        }
        // Reached by a line with a bad value and by any reader result other than a line or the
        // end. The schemes read up to here stay in the list.
        plat::MsgBox(QStringLiteral("Ошибочный формат:") + line, plat::vbCritical);
        return false;
    }
}

void PlaceInRect(StyledControl &control, const PlaceRect &rect)
{
    control.setLeft(rect.Left);
    control.setTop(rect.Top);
    control.setWidth(rect.Width);
    control.setHeight(rect.Height);
}

void ApplyTextStyle(StyledControl &control, const TextStyleBlock &block)
{
    control.setFontBold(block.Bold);
    control.setFontItalic(block.Italic);
    control.setFontName(block.FontName);
    // The size grows with the scale: 8 becomes 16 at scale 2 when a pixel has kTwipsPerPixel
    // twips. At scale 1 a size of 6 is raised to 7 below.
    const double size =
        shell::state().ScaleFactor * block.FontSize * plat::Screen::TwipsPerPixelX() / plat::kTwipsPerPixel;
    control.setFontSize(size);
    // A size of 0 (no size key) is no font size at all: a control keeps its old one.
    if (size < 7 || control.fontSize() < 7)
        control.setFontSize(7);
    control.setForeColor(block.ForeColor);
    control.setBorderColor(block.ForeColor);
}

} // namespace exercises
