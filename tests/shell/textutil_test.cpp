/*
 * Checks the shell's small text helpers and its colour helpers, mostly with tables of input and
 * expected output. Some helpers return a new text and others change their argument, so the tests
 * for the latter copy the input or look at the variable afterwards. The button colours need more:
 * they depend on the edition in the program state and are set as properties on an object, so that
 * test has a fixture with the property names.
 */
#include "shell/state.h"
#include "shell/textutil.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"

#include <QObject>
#include <QVariant>

using namespace shell;

namespace {

struct TextCase {
    QString in;
    QString out;
};

TEST(TextUtil, StripLinks)
{
    // An opening tag goes together with its own "</a>", and the text between them stays. A ">"
    // outside a tag is ordinary text, and a "</a>" without an opening tag is left where it is.
    const TextCase cases[] = {
        {QStringLiteral("см. <a1 Pers 12>портрет</a> и <a2 Doc 3>указ</a>"), QStringLiteral("см. портрет и указ")},
        {QStringLiteral("5 > 3, <a1 Doc 1>указ</a> >"), QStringLiteral("5 > 3, указ >")},
        {QStringLiteral("нет ссылок</a>"), QStringLiteral("нет ссылок</a>")},
        {QStringLiteral("<a Call \\P1>подпись</a>"), QStringLiteral("подпись")},
        {QStringLiteral("хвост <a1 Doc"), QStringLiteral("хвост <a1 Doc")}, // never closed: kept, and it ends
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripLinks(c.in), c.out) << c.in.toStdString();
}

// Both helpers change the text they are given and return the same result, so each is checked
// twice.
TEST(TextUtil, ReplacementsChangeTheArgument)
{
    QString text = QStringLiteral("Карта мира 1");
    EXPECT_EQ(SpacesToDots(text), QStringLiteral("Карта.мира.1"));
    EXPECT_EQ(text, QStringLiteral("Карта.мира.1"));
    QString title = QStringLiteral("Петр_I_и_реформы");
    EXPECT_EQ(UnderscoresToSpaces(title), QStringLiteral("Петр I и реформы"));
    EXPECT_EQ(title, QStringLiteral("Петр I и реформы"));
}

TEST(TextUtil, TitleToFileName)
{
    // The first dot becomes "_" and later ones stay, as in "a.b.c". "Call \P12_a\Lecture.12" has
    // 22 characters: its dot turns into a second "_", which is then removed, giving "Lecture12".
    // With "Lecturexx.12" the new "_" is the first one and stays.
    const TextCase cases[] = {
        {QStringLiteral("Call \\P12\\P12.3"), QStringLiteral("Call \\P12\\P12_3")},
        {QStringLiteral("Call \\P12\\P12"), QStringLiteral("Call \\P12\\P12")},
        // 22 characters or more: the second "_" goes.
        {QStringLiteral("Call \\P12_a\\Lecture.12"), QStringLiteral("Call \\P12_a\\Lecture12")},
        {QStringLiteral("Call \\P12\\Lecture_x.12"), QStringLiteral("Call \\P12\\Lecture_x12")},
        {QStringLiteral("Call \\P12\\Lecturexx.12"), QStringLiteral("Call \\P12\\Lecturexx_12")},
        {QStringLiteral("a.b.c"), QStringLiteral("a_b.c")},
    };
    for (const auto &c : cases) {
        QString text = c.in;
        TitleToFileName(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

TEST(TextUtil, TransliterateName)
{
    // Letters come out in lower case, and one letter may give several: "Щ" is "shch", "я" is "ia".
    // The hard and soft signs vanish. A blank, a comma or a dot each become one "_", so ", " gives
    // two, while "-", "+" and "№" are kept.
    const TextCase cases[] = {
        {QStringLiteral("Щука-юла, ял"), QStringLiteral("shchuka-ula__ial")},
        {QStringLiteral("Съезд"), QStringLiteral("sezd")},
        {QStringLiteral("Новый ёжик"), QStringLiteral("novyj_ezhik")},
        {QStringLiteral("ЦЧЬЫЭХ"), QStringLiteral("tschyekh")},
        {QStringLiteral("Ivan Petrov 2.B"), QStringLiteral("ivan_petrov_2_b")},
        {QStringLiteral("Ann+№7"), QStringLiteral("ann+№7")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransliterateName(c.in), c.out) << c.in.toStdString();
}

TEST(TextUtil, IsIllustratedCommand)
{
    // "Select" must match exactly, in case and with nothing after it. "LEGENDA" and "VIDEO" match
    // in any case, the first together with the word "выход", the second as a whole word, so
    // "Videos" is refused. Video lines count only when the flag is -1.
    const struct {
        const char16_t *line;
        bool withoutVideo;
        bool withVideo;
    } cases[] = {
        {u"Select", true, true},
        {u"select", false, false},
        {u"Select 1", false, false},
        {u"LEGENDA \"ВыХоД\" 10 20", true, true},
        {u"Legenda \"Далее\"", false, false},
        {u"Video \\V\\1.avi", false, true},
        {u"VIDEO x", false, true},
        {u"Videos", false, false},
        {u"", false, false},
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(IsIllustratedCommand(line, 0), c.withoutVideo) << line.toStdString();
        EXPECT_EQ(IsIllustratedCommand(line, -1), c.withVideo) << line.toStdString();
    }
}

TEST(TextUtil, IIfVarChoosesByFlag)
{
    // -1 is the flag's "true" and picks the first value. The choice works for texts and for
    // numbers alike.
    EXPECT_EQ(IIfVar(-1, QStringLiteral("да"), QStringLiteral("нет")), QStringLiteral("да"));
    EXPECT_EQ(IIfVar(0, 1.5, 2.5), 2.5);
}

TEST(TextUtil, SplitRGB)
{
    // Red is the lowest byte, so 0x00332211 gives 0x11, 0x22, 0x33. Blue is not cut to a byte: it
    // is the whole upper half with its sign, which makes it -1 for -1 and -32768 for 0x80000005.
    const struct {
        int32_t colour;
        int16_t r, g, b;
    } cases[] = {
        {0x00332211, 0x11, 0x22, 0x33},
        {0x00FFFFFF, 255, 255, 255},
        {0, 0, 0, 0},
        {-1, 255, 255, -1},                                // "no colour" still splits
        {static_cast<int32_t>(0x80000005u), 5, 0, -32768}, // a system colour
    };
    for (const auto &c : cases) {
        // No case expects 1, so each of the three results must really be written.
        int16_t r = 1, g = 1, b = 1;
        SplitRGB(c.colour, r, g, b);
        EXPECT_EQ(r, c.r) << c.colour;
        EXPECT_EQ(g, c.g) << c.colour;
        EXPECT_EQ(b, c.b) << c.colour;
    }
}

class ButtonColours : public testenv::Test {
protected:
    // Packs a colour with red in the lowest byte, the layout that SplitRGB takes apart.
    static int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
    // The colour lists below are matched to these names by position, so both must keep the same
    // order and length.
    static constexpr const char *kNames[] = {
        "BackColor",     "BackColorOver",         "BackColorDown",         "ForeColor",          "ForeColorOver",
        "ForeColorDown", "ColorLineDownRightOne", "ColorLineDownRightTwo", "ColorLineUpLeftOne", "ColorLineUpLeftTwo"};
};

TEST_F(ButtonColours, FollowTheEdition)
{
    const struct {
        int16_t edition;
        std::vector<int> colours; // in the order of kNames; empty: left as designed
    } cases[] = {
        {19,
         {rgb(246, 158, 12), rgb(234, 150, 9), rgb(234, 150, 9), 0, 0, 0, rgb(176, 119, 0), rgb(139, 94, 0),
          rgb(249, 168, 0), rgb(255, 177, 17)}},
        {20,
         {rgb(173, 0, 0), rgb(153, 0, 0), rgb(153, 0, 0), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
          rgb(113, 0, 0), rgb(93, 0, 0), rgb(203, 0, 0), rgb(223, 0, 0)}},
        {18, {}},
    };
    for (const auto &c : cases) {
        shell::writableState().EditionNumber = c.edition;
        // A plain object will do: Qt keeps properties that a class does not declare as dynamic
        // ones, under the names given.
        QObject button;
        for (const char *name : kNames)
            button.setProperty(name, 42); // as designed
        SetButtonColours(&button);
        // 42 is none of the colours in the tables, so a property that was skipped for editions 19
        // and 20 shows, as does one changed for edition 18.
        for (size_t i = 0; i < std::size(kNames); ++i)
            EXPECT_EQ(button.property(kNames[i]).toInt(), c.colours.empty() ? 42 : c.colours[i])
                << c.edition << " " << kNames[i];
    }
    // Without a button the call must simply return; reaching the end of the test is the check.
    SetButtonColours(nullptr);
}

} // namespace
