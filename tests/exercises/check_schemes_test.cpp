/*
 * Writes small ini files into a test folder, has them read into the shared scheme state, and
 * compares the resulting schemes field by field. Single key lines are also applied to a blank
 * fragment, so conversion, scaling and defaults can be checked without a file. Failed reads are
 * judged by the return value, the message shown and the schemes that remain. The styling half
 * needs no file: it runs against a control that records the setters called on it. Scale, folders
 * and schemes are global, so they are set afresh before each test.
 */
#include "exercises/check_schemes.h"
#include "exercises/writable_state.h"
#include "script/writable_state.h"

#include "platform/forms/screen.h"
#include "script/line_filter.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QRegularExpression>

using namespace exercises;

namespace {

// The schemes, the line filter and the shell state are global and would carry over from one test
// to the next, so SetUp puts each back. The scale starts at 1, where lengths come out as written;
// tests that need another scale set it themselves.
class CheckSchemes : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        script::writableLineFilter().reset();
        checkSchemes() = CheckSchemeState{};
        shell::writableState().ProgramFolder = env.folder("course");
        shell::writableState().WorkFolder = env.folder("work");
        shell::writableState().FontArial = QStringLiteral("Liberation Sans");
        shell::writableState().ScaleFactor = 1;
    }
    // Overwrites the same check.ini on each call, with CRLF after each line, and passes on the
    // reader's result. A test may load twice: the second load starts numbering again from scheme
    // 0.
    bool load(const QStringList &lines)
    {
        const QString path = env.writeText(QStringLiteral("course/ini/check.ini"),
                                           lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        return LoadCheckSchemes(path);
    }
    // One key line applied to a fresh fragment.
    TestFragment key(const QString &line, bool *ok = nullptr)
    {
        TestFragment t;
        // Splits at "=", comma and TAB alike, so the first part is the key name and the rest are
        // its values. "RECTANGLE=1,x" becomes RECTANGLE, 1, x.
        const bool r = ApplySchemeKey(line.split(QRegularExpression(QStringLiteral("[=,\t]"))), t);
        if (ok)
            *ok = r;
        return t;
    }
};

TEST_F(CheckSchemes, SchemesAreNumberedByTheOrderOfTheirHeaders)
{
    // The header says 5, yet the scheme lands at index 0: position counts, not the number in the
    // name. Lower case headers and keys are accepted too.
    ASSERT_TRUE(load({"RECTANGLE=1,1,1,1", "[scheme5]", "hidebox=15,30"}));
    ASSERT_EQ(checkSchemes().SchemeCount(), 1);
    EXPECT_EQ(checkSchemes().Schemes[0].HideBoxRect.Top, 30);
    EXPECT_EQ(checkSchemes().Schemes[0].LayoutRect.Left, 0); // before any section: ignored

    // Two schemes come from three scheme headers: "[SCHEMEx]" is the first, "[SCHEME2]" the
    // second, and "[paragraph1]" ends the reading before "[SCHEME]" is reached.
    ASSERT_TRUE(load({"[Default]", "CAPFONTSIZE=10", "RECTANGLE=15", "[SCHEMEx]", "CAPFONTSIZE=12", "[DEFAULT]",
                      "RECTANGLE=30", "[SCHEME2]", "[paragraph1]", "[SCHEME]"}));
    const CheckSchemeState &s = checkSchemes();
    ASSERT_EQ(s.SchemeCount(), 2);
    EXPECT_EQ(s.Schemes[0].CaptionStyle.FontSize, 12);
    EXPECT_EQ(s.Schemes[0].LayoutRect.Left, 30);       // "[DEFAULT]" after a scheme is a key line
    EXPECT_EQ(s.Schemes[1].CaptionStyle.FontSize, 10); // keeps the default, not scheme 1's
    EXPECT_EQ(s.Schemes[1].LayoutRect.Left, 15);
    EXPECT_EQ(s.DefaultScheme.LayoutRect.Left, 15);
}

TEST_F(CheckSchemes, KeyValuesConvertAsTheTableSays)
{
    shell::writableState().ScaleFactor = 2;
    // RECTDISTANCE is taken as written even at scale 2, while RECTANGLE doubles from 120 to 240.
    EXPECT_EQ(key("RECTDISTANCE=120").RectDistance, 120);
    EXPECT_EQ(key("RECTANGLE=120").LayoutRect.Left, 240);
    EXPECT_EQ(key("RECTDISTANCE").RectDistance, 120); // the default of a bare key
    EXPECT_EQ(key("DEFINEDIST").DefineDist, 120);
    // Blanks around the key name and its case do not matter. The fourth number is the height: 60
    // at scale 2 gives 120.
    EXPECT_EQ(key(" combo = 15,30,45,60").ComboStyle.Place.Height, 120);
    shell::writableState().ScaleFactor = 1;

    // The first four values are the place; what follows is trimmed and joined again with ", ",
    // whichever separator stood there.
    const TestFragment caption = key("CAPTION=1,2,3,4,a ,b\t c= d");
    EXPECT_EQ(caption.CaptionStyle.Text, u"a, b, c, d");
    EXPECT_EQ(caption.CaptionStyle.Place.Height, 4);
    // Numbers left out at the end stay 0 and are no error.
    const TestFragment two = key("CAPTION=15,30");
    EXPECT_EQ(two.CaptionStyle.Place.Top, 30);
    EXPECT_EQ(two.CaptionStyle.Place.Width, 0);
    EXPECT_EQ(key("CAPTEXT=only").CaptionStyle.Text, u"only");
    // Unlike CAPTION, TEXTPLACE takes one text field only, trimmed; later fields are lost.
    EXPECT_EQ(key("TEXTPLACE=1,2,3,4, Вопрос ,dropped").TextStyle.Text, u"Вопрос");

    EXPECT_EQ(key("CAPFONTSIZE").CaptionStyle.FontSize, 8);
    EXPECT_EQ(key("OTHER").CaptionStyle.FontSize, 0);
    EXPECT_EQ(key("CAPFONTNAME").CaptionStyle.FontName, shell::state().FontArial);
    EXPECT_EQ(key("TEXTCOLOR=#FF0000").TextStyle.ForeColor, 0x0000FF); // kept as BGR like every colour
    struct Flag {
        const char *line;
        bool value;
    };
    // Only the word "true" switches a flag on, in either case and with blanks around it; "1" or a
    // bare key gives false.
    for (const Flag &f : {Flag{"CAPFONTBOLD=true", true}, Flag{"CAPFONTBOLD= TRUE ", true},
                          Flag{"CAPFONTBOLD=1", false}, Flag{"CAPFONTBOLD", false}})
        EXPECT_EQ(key(QString::fromLatin1(f.line)).CaptionStyle.Bold, f.value) << f.line;

    // A bare CAPFONTSIZE takes its default, but "CAPFONTSIZE=" has an empty value and fails.
    // FORMPICTURE has no default, so its bare key fails as well.
    for (const char *bad : {"CAPFONTSIZE=", "RECTANGLE=1,x", "FORMPICTURE", "COMBODIST=a"}) {
        bool ok = true;
        key(QString::fromLatin1(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

TEST_F(CheckSchemes, AFormatErrorKeepsTheSchemesReadSoFar)
{
    EXPECT_FALSE(load({"[SCHEME1]", "HIDEBOX=1,2,3,4", "[SCHEME2]", "CAPFONTSIZE=", "[SCHEME3]"}));
    // The second scheme counts because its header was read before the bad line; "[SCHEME3]" after
    // it is never reached.
    EXPECT_EQ(checkSchemes().SchemeCount(), 2);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Ошибочный формат:CAPFONTSIZE=")});
    EXPECT_EQ(env.answers.records().at(0).request.icon(), plat::vbCritical);
}

TEST_F(CheckSchemes, AMissingFileKeepsWhatWasLoaded)
{
    // The good load comes first, so that the failed one has something it could wrongly clear.
    ASSERT_TRUE(load({"[SCHEME1]"}));
    EXPECT_FALSE(LoadCheckSchemes(env.root() + QStringLiteral("/none.ini")));
    EXPECT_EQ(checkSchemes().SchemeCount(), 1);
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Couldn't open definition file.")});
}

// A control that records what styling set.
struct Recorded : StyledControl {
    QStringList calls;
    double size = 0;
    void setLeft(double v) override { calls << QStringLiteral("L%1").arg(v); }
    void setTop(double v) override { calls << QStringLiteral("T%1").arg(v); }
    void setWidth(double v) override { calls << QStringLiteral("W%1").arg(v); }
    void setHeight(double v) override { calls << QStringLiteral("H%1").arg(v); }
    void setFontBold(bool b) override { calls << QStringLiteral("bold%1").arg(b); }
    void setFontItalic(bool b) override { calls << QStringLiteral("italic%1").arg(b); }
    void setFontName(const QString &n) override { calls << n; }
    // Kept as a number and left out of calls, so that tests compare the size directly and
    // fontSize() can return it.
    void setFontSize(double s) override { size = s; }
    double fontSize() const override { return size; }
    void setForeColor(int32_t c) override { calls << QStringLiteral("fore%1").arg(c); }
    void setBorderColor(int32_t c) override { calls << QStringLiteral("border%1").arg(c); }
};

TEST_F(CheckSchemes, StylingPlacesInOrderAndKeepsFontsReadable)
{
    Recorded r;
    PlaceInRect(r, PlaceRect{1, 2, 3, 4});
    EXPECT_EQ(r.calls, (QStringList{"L1", "T2", "W3", "H4"}));

    TextStyleBlock b;
    // At scale 1 a size of 4 is below the least size and is raised to 7. At scale 3 a size of 8
    // becomes 24.
    b.FontSize = 4;
    b.Bold = true;
    b.FontName = QStringLiteral("Liberation Serif");
    b.ForeColor = 255;
    ApplyTextStyle(r, b);
    EXPECT_EQ(r.size, 7);
    EXPECT_TRUE(r.calls.contains(QStringLiteral("bold1")));
    // The block has no border colour of its own here: the border receives ForeColor, 255.
    EXPECT_TRUE(r.calls.contains(QStringLiteral("border255")));
    shell::writableState().ScaleFactor = 3;
    b.FontSize = 8;
    ApplyTextStyle(r, b);
    EXPECT_EQ(r.size, 24);
}

} // namespace
