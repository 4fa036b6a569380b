#pragma once
// The page layouts of test questions (check schemes, \ini\check.ini): a [DEFAULT] section
// and scheme sections numbered 1, 2, ... in the order of their headers, whatever number
// a header carries. A question copies a scheme and may override single keys with the
// same key lines (ApplySchemeKey). PlaceInRect and ApplyTextStyle put a stored place and
// text style onto a control through the small StyledControl interface, so this file
// knows no widgets.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace exercises {

// A place in twips of the screen.
struct PlaceRect {
    float Left = 0, Top = 0, Width = 0, Height = 0;
};

// One kind of text on a question page.
struct TextStyleBlock {
    QString Text;
    QString Picture;
    PlaceRect Place;
    bool Bold = false;
    bool Italic = false;
    QString FontName;   // already mapped to an installed font
    float FontSize = 0; // points at scale 1
    int32_t ForeColor = 0;
    int32_t FillColor = 0; // combo boxes only
};

constexpr int kMaxAnswers = 15;

// One question or exercise of a test. A scheme is a fragment of which only the layout
// fields (up to DefineWidth) matter; the question fields are filled by the test file.
struct TestFragment {
    QString FormPicture;  // full path of the window's background picture
    QString FloatPicture; // as written; looked up when shown
    PlaceRect FloatRect;
    PlaceRect HideBoxRect; // the "ready" label
    PlaceRect LayoutRect;  // where the question text and the answers are stacked
    float RectDistance = 0;
    TextStyleBlock CaptionStyle;
    TextStyleBlock TextStyle; // its Text is the question text
    TextStyleBlock AnswerStyle;
    TextStyleBlock ComboStyle;
    float ComboDist = 0;
    float DefineDist = 0;
    float DefineWidth = 0;

    int16_t AnswerCount = 0;
    std::array<QString, kMaxAnswers> AnswerTexts{};
    std::array<int16_t, kMaxAnswers> AnswerFlags{};
    int16_t TermCount = 0;
    std::array<QString, kMaxAnswers> Terms{};
    int16_t AskType = 0; // 0 choice, 1 term, 2 crossword, 3 table, 4 script
    int16_t TableIndex = 0;
    int16_t CrosswordIndex = 0;
    QString Remark;
    QString CallTarget;

    QString &QuestionText() { return TextStyle.Text; }
    const QString &QuestionText() const { return TextStyle.Text; }
};

// The loaded schemes: DefaultScheme lives for the program run (only [DEFAULT] lines
// change it); Schemes[k - 1] is scheme k.
struct CheckSchemeState {
    TestFragment DefaultScheme;
    std::vector<TestFragment> Schemes;
    int SchemeCount() const { return static_cast<int>(Schemes.size()); }
};

// The separators of a scheme key line.
inline const QString kSchemeSeparators = QStringLiteral("=,\t");

// Applies one key line, already split (parts[0] the key), to the fragment. Unknown keys
// are ignored. False for a format error: a number value that is no number, or
// FORMPICTURE without a value (the fragment may then hold the values set before).
bool ApplySchemeKey(const QStringList &parts, TestFragment &target);

// Reads the scheme file at the full path into checkSchemes(). A file that cannot be
// opened shows "Couldn't open definition file." and keeps what was loaded before. A
// format error shows "Ошибочный формат:" and the line, and keeps the schemes read so far.
// False after either.
bool LoadCheckSchemes(const QString &path);

// What styling needs of a control.
class StyledControl {
public:
    virtual ~StyledControl() = default;
    virtual void setLeft(double twips) = 0;
    virtual void setTop(double twips) = 0;
    virtual void setWidth(double twips) = 0;
    virtual void setHeight(double twips) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontItalic(bool italic) = 0;
    virtual void setFontName(const QString &name) = 0;
    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0; // the size the font reports
    virtual void setForeColor(int32_t rgb) = 0;
    virtual void setBorderColor(int32_t) {} // controls without a border colour ignore it
};

// Left, top, width and height, in this order.
void PlaceInRect(StyledControl &control, const PlaceRect &rect);
// Bold, italic and name; the size scaled to the screen but never below 7 points; the
// text colour, also as the border colour.
void ApplyTextStyle(StyledControl &control, const TextStyleBlock &block);

} // namespace exercises
