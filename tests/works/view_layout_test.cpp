// The viewer's layout on fixed metrics: every character 100 twips wide, a line 225 twips
// (15 pixels) high, 15 twips a pixel. Lines, anchors, the scroll range, the labels a
// screen gets, the album's headings and the rows of the transfer.

#include "works/view_layout.h"

#include <gtest/gtest.h>

using namespace works;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Width depends on the number of UTF-16 units alone, and a Cyrillic letter is one unit, so
// expected positions can be counted from the text. A real font would make them depend on the
// machine.
const ViewMeasure kMetrics{[](const QString &s) { return 100.0 * s.size(); }, 225};

// A form whose text area holds `lines` lines and is `chars` characters wide.
ViewLayoutInput area(int lines, int chars)
{
    ViewLayoutInput in;
    // The layout takes these 420 twips of width, and the 255 of height below, off again before it
    // fits the text. area(5, 40) is therefore a form of 4420 by 1380 twips and must come back as
    // exactly 5 visible lines.
    in.formWidth = 100.0 * chars + 60 + 120 + 240;
    in.formHeight = 225.0 * lines + 30 + 225;
    return in;
}

ViewLayout lay(const char *text, ViewLayoutInput in = area(20, 80)) { return LayOutViewText(u(text), in, kMetrics); }

} // namespace

TEST(ViewLayout, ACarriageReturnAloneIsOneEmptyLineWithoutLabelOrScrollBar)
{
    const ViewLayout l = lay("\r");
    EXPECT_EQ(l.LineCount, 1);
    EXPECT_EQ(l.ViewLines.at(0), QString());
    EXPECT_EQ(l.AnchorCount(), 0);
    // The scroll range is lines minus visible lines plus one, here 1 - 20 + 1. Only the upper
    // bound is checked, so the test does not fix how far below 2 the value may go.
    EXPECT_LT(l.ScrollMax, 2);
}

TEST(ViewLayout, NLinesCountNPlusOneAndAWindowOfExactlyNLinesScrollsWithMaxTwo)
{
    const char *text = "\rодин\rдва\rтри\rчетыре\rпять\r";
    const ViewLayout exact = lay(text, area(5, 40));
    EXPECT_EQ(exact.LineCount, 6);
    EXPECT_EQ(exact.VisibleLines, 5);
    // The last return opens an empty sixth line, so 6 - 5 + 1 = 2. One more line of height gives 6
    // - 6 + 1 = 1 in the roomy case.
    EXPECT_EQ(exact.ScrollMax, 2);
    EXPECT_TRUE(exact.textShown);
    const ViewLayout roomy = lay(text, area(6, 40));
    EXPECT_EQ(roomy.ScrollMax, 1);
    // Seven returns for six lines: one ends each line, the empty sixth included, and one more
    // closes the whole text.
    EXPECT_EQ(VisibleViewText(roomy), u("один\rдва\rтри\rчетыре\rпять\r\r\r"));
}

TEST(ViewLayout, ALinkIsOneWordWithItsCommaAndItsLabelCoversTheCaption)
{
    const ViewLayout l = lay("\rсм. <a2 Pic1 x.jpg>Московский кремль</a>, далее\r");
    // The blank inside the caption is shown as a point, which keeps the link one unbreakable word;
    // the anchor's Caption below keeps the real blank.
    EXPECT_EQ(l.ViewLines.at(0), u("см. Московский.кремль, далее"));
    ASSERT_EQ(l.AnchorCount(), 1);
    const ViewAnchor &a = l.Anchors.at(0);
    EXPECT_EQ(a.Caption, u("Московский кремль"));
    EXPECT_EQ(a.Tag, u(" Pic1 x.jpg"));
    EXPECT_EQ(a.ForeColor, 0xFF0000u);
    EXPECT_EQ(a.BackColor, 0xFFFFFFu);
    EXPECT_EQ(a.LabelProp2, 21);
    EXPECT_EQ(a.LabelProp9, -1);
    // The edges sit on whole pixels. Four characters and the margin of 60 give 460, which goes up
    // to pixel 31, or 465. The joined word of 17 characters ends at 460 + 1700 = 2160, pixel 144,
    // and 2160 - 465 leaves the width of 1695, without the comma.
    EXPECT_EQ(a.Left, 465);
    EXPECT_EQ(a.Top, 30);
    EXPECT_EQ(a.Width, 1695);
}

TEST(ViewLayout, AnAlbumListsItsTitlesDarkBlueAndLeadsOnlyPastTheShownEntry)
{
    ViewLayoutInput in = area(20, 80);
    in.albumEntry = 1;
    const ViewLayout l = LayOutViewText(u("\r§12.1. Кремль\r§12.2. Собор\r#12.1. Кремль <a2 Pic1 k.jpg>Фото</a>\r"
                                          "Текст записи.\r#12.2. Собор\r"),
                                        in, kMetrics);
    ASSERT_EQ(l.AnchorCount(), 5);
    // One row for each anchor in text order: the two titles, the shown entry's heading, its link,
    // then the next heading. Colours have blue in the high byte, so 0xC00000 is dark blue. Only
    // the shown entry's own heading has no Tag, since it would lead to where the reader already
    // is.
    struct Row {
        const char *caption, *tag;
        uint32_t colour;
        int prop2;
    } rows[] = {{"1. Кремль", "GoLabel 1", 0xC00000, 21},
                {"2. Собор", "GoLabel 2", 0xC00000, 21},
                {"1. Кремль", "", 0, 0},
                {"Фото", " Pic1 k.jpg", 0xFF0000, 21},
                {"2. Собор", "GoLabel 2", 0, 21}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.Anchors[i].Caption, u(rows[i].caption));
        EXPECT_EQ(l.Anchors[i].Tag, u(rows[i].tag));
        EXPECT_EQ(l.Anchors[i].ForeColor, rows[i].colour);
        EXPECT_EQ(l.Anchors[i].LabelProp2, rows[i].prop2);
    }
    EXPECT_EQ(l.ViewLines.at(0), u("1._Кремль"));
    EXPECT_EQ(FirstPP(l.Anchors), 1);
}

TEST(ViewLayout, CasesOfWordsLinksHitsAndLabels)
{
    const auto hit = [](const QString &w) { return w.trimmed() == u("кремль"); };
    struct Case {
        const char *name;
        const char *text;
        int chars;
        bool lecture;
        int anchors;
        int line;          // a display line to look at
        const char *shows; // what it holds
    } cases[] = {
        {"a word wider than the area starts a new line", "\rабвгдежзик\r", 5, false, 0, 1, "абвгдежзик"},
        {"... leaving an empty line before it", "\rабвгдежзик\r", 5, false, 0, 0, ""},
        {"a link glued to a bracket stays text", "\r(<a2 Pic1 x.jpg>кремль</a>)\r", 80, false, 0, 0,
         "(<a2 Pic1 x.jpg>кремль</a>)"},
        {"an unclosed link stays text", "\r<a2 Pic1 x.jpg>кремль\r", 80, false, 0, 0, "<a2 Pic1 x.jpg>кремль"},
        {"a heading without a point is plain words", "\r§Без номера\r", 80, false, 0, 0, "§Без номера"},
        {"search hits in the lecture text, never on a link's word", "\rкремль <a2 Pic1 x.jpg>кремль</a> кремль\r", 80,
         true, 3, 0, "кремль кремль кремль"},
        {"no search hits in an album", "\rкремль <a2 Pic1 x.jpg>кремль</a> кремль\r", 80, false, 1, 0,
         "кремль кремль кремль"},
        {"a link without a command keeps its caption", "\r<a2>Пусто</a>\r", 80, false, 1, 0, "Пусто"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewLayoutInput in = area(20, c.chars);
        in.lectureText = c.lecture;
        // The hit test is set for the album cases too, so what keeps their count at one anchor is
        // lectureText being false and not a missing search.
        in.searchHit = hit;
        const ViewLayout l = LayOutViewText(u(c.text), in, kMetrics);
        EXPECT_EQ(l.AnchorCount(), c.anchors);
        // Trimmed, because the case is about which words stand on the line and not about blanks
        // left at its ends.
        EXPECT_EQ(l.ViewLines.at(static_cast<size_t>(c.line)).trimmed(), u(c.shows));
    }
    // The hits are blue and lead nowhere; the link between them keeps its command; a
    // link without a command has no link look.
    ViewLayoutInput in = area(20, 80);
    in.lectureText = true;
    in.searchHit = hit;
    const ViewLayout hits = LayOutViewText(u("\rкремль <a2 Pic1 x.jpg>кремль</a> кремль\r"), in, kMetrics);
    EXPECT_EQ(hits.Anchors.at(0).Tag, QString());
    EXPECT_EQ(hits.Anchors.at(0).ForeColor, kViewLinkBlue);
    EXPECT_EQ(hits.Anchors.at(0).LabelProp2, 0);
    EXPECT_EQ(hits.Anchors.at(1).Tag, u(" Pic1 x.jpg"));
    const ViewLayout empty = lay("\r<a2>Пусто</a>\r");
    EXPECT_EQ(empty.Anchors.at(0).Tag, QString());
    EXPECT_EQ(empty.Anchors.at(0).LabelProp2, 0);
    EXPECT_EQ(empty.Anchors.at(0).ForeColor, 0u);
}

TEST(ViewLayout, AHundredLinksOnScreenGetTheFirst81Labels)
{
    QString text = QStringLiteral("\r");
    // The number is padded to two digits so that each caption is three characters wide. With its
    // blank a link takes 400 twips, which puts about twenty on a line, and all hundred fit well
    // inside the 40 lines of the form.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("<a2 Pic%1 x.jpg>L%1</a> ").arg(i, 2, 10, QLatin1Char('0'));
    text += u'\r';
    const ViewLayout l = LayOutViewText(text, area(40, 80), kMetrics);
    EXPECT_EQ(l.AnchorCount(), 100);
    const std::vector<int32_t> placed = PlacedAnchors(l, 225);
    // Anchors are not limited in number, labels are: indexes 0 to 80 get one, and the other 19
    // links stay in the layout without a label.
    ASSERT_EQ(placed.size(), 81u);
    EXPECT_EQ(placed.front(), 0);
    EXPECT_EQ(placed.back(), 80);
}

TEST(ViewLayout, ScrollingShiftsTheAnchorsWithoutMeasuringAndKeepsItsPlaceOnTheNextLayout)
{
    QString text = QStringLiteral("\r");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("строка %1 <a2 Pic1 x.jpg>ссылка</a>\r").arg(i);
    ViewLayout l = LayOutViewText(text, area(10, 80), kMetrics);
    ASSERT_EQ(l.ScrollMax, 31 - 10 + 1);
    const int64_t measured = l.measured;
    const int32_t top5 = l.Anchors.at(5).Top;
    ScrollViewLayout(l, 5);
    // The counter of measurements must stand still: scrolling moves the anchors by whole lines and
    // never asks for a text's width.
    EXPECT_EQ(l.measured, measured);
    EXPECT_EQ(l.Anchors.at(5).Top, top5 - 5 * 225);
    EXPECT_EQ(l.Anchors.at(5).Top, 30);
    EXPECT_EQ(PlacedAnchors(l, 225).front(), 5);
    EXPECT_TRUE(VisibleViewText(l).startsWith(u("строка 5 ссылка\r")));

    ViewLayoutInput again = area(10, 80);
    // A new layout starts from the line it is given. A caller that wants to keep the reader's
    // place has to hand the old TopLine on, as here.
    again.topLine = l.TopLine;
    const ViewLayout kept = LayOutViewText(text, again, kMetrics);
    EXPECT_EQ(kept.TopLine, 5);
    EXPECT_EQ(kept.Anchors.at(5).Top, 30);
}

TEST(ViewLayout, TheTransferAtEntryTwoGivesItsTitleThenEveryLinkOfTheText)
{
    ViewLayoutInput in = area(3, 80); // links far out of view are sent too
    in.albumEntry = 2;
    in.transfer = true;
    const ViewLayout l = LayOutViewText(u("\r§12.1. Кремль\r§12.2. Собор\r#12.2. Собор <a2 Pic1 s.jpg>Фасад</a>\r"
                                          "\r\r\r\rвнутри <a2 Pic2 i.jpg>Алтарь</a>\r#12.3. Стена\r"),
                                        in, kMetrics);
    // The title's row and one for each link of entry 2. The second link lies below the three
    // visible lines and still counts, while entry 3 adds nothing.
    ASSERT_EQ(l.transferRows.size(), 3u);
    EXPECT_EQ(l.transferRows[0].link, QString());
    EXPECT_EQ(l.transferRows[0].text1, u("§12.2. Собор"));
    EXPECT_EQ(l.transferRows[1].link, u(" Pic1 s.jpg"));
    EXPECT_EQ(l.transferRows[1].text0, u("Фасад"));
    // text1 is the display line the link stands on, so a heading keeps its joining underscore
    // there, while text0 is the bare caption.
    EXPECT_EQ(l.transferRows[1].text1, u("2._Собор Фасад"));
    EXPECT_EQ(l.transferRows[2].text1, u("внутри Алтарь"));
}

TEST(ViewLayout, TheCaptionGivesParagraphAndItem)
{
    // The paragraph ends at the first point, so a double number such as 3-4 stays whole and the
    // item is the number after it.
    EXPECT_EQ(CaptionParagraph(u("#3-4.3. Реформы (текст лекции)")), u("3-4"));
    EXPECT_EQ(CaptionItem(u("#3-4.3. Реформы (текст лекции)")), 3);
    EXPECT_EQ(CaptionParagraph(u("§12. Москва (альбом)")), u("12"));
    // An empty list of anchors gives 0.
    EXPECT_EQ(FirstPP({}), 0);
}
