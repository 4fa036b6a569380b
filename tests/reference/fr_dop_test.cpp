// The additional-text window: ShowDop reads the panel button's file, FR_Dop lays it out
// with its links, scrolls eight lines a key and stops at the end, prints, and closes;
// driven with real keys and clicks while ShowDop waits.
#include "lecture/writable_state.h"
#include "platform/forms/form.h"
#include "platform/print/printer.h"
#include "lecture/choice.h"
#include "reference/fr_dop.h"
#include "reference/reference_library.h"
#include "reference/writable_state.h"
#include "script/engine_state.h"
#include "script/player_style.h"
#include "lecture/fr_photo.h"
#include "script/writable_state.h"
#include "shell/writable_state.h"
#include "tests/reference/reference_helpers.h"
#include "tests/reference/window_steps.h"
#include "services/works_services.h"
#include "tests/tools/stand_ins.h"
#include "reference/reference_state.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTest>

using namespace reference;

namespace {

// Keeps each editor call as one "file|argument" string, so a single comparison checks both parts.
// A trailing bar means the argument was empty.
struct RecordingWorks : PlaceholderWorks {
    QStringList edited;
    void RunEditor(const QString &file, const QString &argument) override { edited << file + u'|' + argument; }
};

// Each test queues steps with run.push and then calls ShowDop, which waits like a modal window.
// The steps act on the open form from inside that wait, so results they gather are checked after
// ShowDop returns.
class DopWindow : public reftest::ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        env.answers.clear(); // the lecture screen misses the course's mark pictures here
        works::setServices(&works);
        reference::setServices(&referenceLibrary());
        plat::setPrintFolder(env.folder(QStringLiteral("work")));
        plat::setPrintToPdfOnly(true);
        // The copies keep the letter case of their names. section takes the part before the slash,
        // so "zast/boar0000.pic" first gets a folder "zast" in the temporary course.
        for (const char *name : {"zast/boar0000.pic", "ZAST/ARROWUP.PNG", "ZAST/ARROWDN.PNG"}) {
            const QString n = QString::fromLatin1(name);
            QDir().mkpath(env.folder(QStringLiteral("course/") + n.section(u'/', 0, 0)));
            QFile::copy(QStringLiteral(KRONAV_SOURCE_DIR "/demo/course/") + n,
                        env.root() + QStringLiteral("/course/") + n);
        }
        run.install(env, &FR_DopIfOpen);
    }
    // The event hook goes first, so no step can run while the host is being destroyed. The
    // services must be reset because they point at members of this fixture. The panel tag is
    // global, and one test below relies on finding it empty.
    void TearDown() override
    {
        env.clock.onDoEvents = nullptr;
        plat::setPrintFolder(QString());
        works::setServices(nullptr);
        reference::setServices(nullptr);
        script::writableEngine().MenuButtonTag[5].clear();
        plat::destroyHost();
        ReferenceTest::TearDown();
    }
    // The line break after the last line matters: a reader that splits at breaks sees one more,
    // empty line. Fifty lines given here count as 51 in the scrolling test.
    void writeDop(const QStringList &lines)
    {
        env.writeText(QStringLiteral("course/ini/dop1.txt"), lines.join(u'\n') + u'\n');
    }
    // Zero at the start of the text and negative once it has moved up, so scrolling forward makes
    // the value smaller.
    static int offset(FR_DopForm &f) { return f.FXT->propInt(plat::FxProp::TextOffsetY); }
    static void key(FR_DopForm &f, Qt::Key k) { QTest::keyClick(&f, k); }
    static void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(plat::host().grab().toImage().save(dir + u'/' + name));
    }
    RecordingWorks works;
    reftest::WindowSteps<FR_DopForm> run;
};

// 25 links over 50 lines; the 7th link sets the unattended mode, so a click shows.
QStringList longLinkedText()
{
    QStringList lines;
    for (int i = 1; i <= 50; ++i) {
        if (i <= 25) {
            const QString command = i == 7 ? QStringLiteral("NonStop 1") : QStringLiteral("Hron %1").arg(1900 + i);
            lines << QStringLiteral("Строка %1 со <a3%2>ссылкой номер %1</a> в тексте.").arg(i).arg(command);
        } else {
            lines << QStringLiteral("Строка %1 без ссылок.").arg(i);
        }
    }
    return lines;
}

TEST_F(DopWindow, ALongTextWithTwentyFiveLinksScrollsEightLinesAKeyAndStopsAtItsEnd)
{
    writeDop(longLinkedText());
    // The name is in capitals while the file was written as dop1.txt, so opening it must ignore
    // case. The part after the semicolon is not part of the path, as the DopFile check below
    // shows.
    script::writableEngine().MenuButtonTag[5] = QStringLiteral("\\ini\\DOP1.TXT;~~Бегущая строка");
    std::vector<int> offsets;
    int textHeight = 0;
    run.push([&](FR_DopForm &f) {
        textHeight = f.FXT->height();
        EXPECT_GT(f.Text.size(), 130);
        EXPECT_NEAR(f.FXT->FontSize(), 12, 0.01) << "a long text takes the smaller type";
        EXPECT_EQ(f.LinkCount, 20) << "twenty links of twenty-five become active";
        // The body text holds dots where the link's words had blanks, while the label over it
        // keeps the blanks. Link 25 gets no label but is still in the body.
        EXPECT_TRUE(f.FXT->Caption().contains(QStringLiteral("ссылкой.номер.25")));
        EXPECT_EQ(f.FXPod[0]->Caption(), QStringLiteral("ссылкой номер 1"));
        // Each label lies on the line its word is painted on, and shows its caption whole.
        const QFontMetricsF painted(f.FXT->font());
        const QRectF room(0, 0, 1e6, 1e6);
        // Two lines minus one line gives the distance between lines, free of whatever a single
        // line's height includes. The huge room keeps the text from wrapping.
        const double pitch = painted.boundingRect(room, Qt::TextWordWrap, QStringLiteral("X\nX")).height()
                             - painted.boundingRect(room, Qt::TextWordWrap, QStringLiteral("X")).height();
        // Link i stands on line i counted from zero, so the index serves as the line number too.
        for (int i : {0, 8, 14}) {
            plat::FxLabel *l = f.FXPod[static_cast<size_t>(i)];
            EXPECT_EQ(l->y() - f.FXT->y(), qRound(i * pitch)) << i;
            // A caption that wrapped inside its label would be about two lines high, so a limit of
            // one and a half tells the cases apart.
            EXPECT_LT(QFontMetricsF(l->font())
                          .boundingRect(QRectF(0, 0, l->width(), 1e6), Qt::TextWordWrap, l->Caption())
                          .height(),
                      1.5 * pitch)
                << i;
        }
        EXPECT_TRUE(f.FXPod[0]->isVisible());
        EXPECT_FALSE(f.FXPod[20]->isVisible());
        EXPECT_TRUE(f.BTop->Visible());
        EXPECT_FALSE(f.Back->Visible());
        EXPECT_TRUE(f.LPrint->Visible());
        screenshot(QStringLiteral("dop_window.png"));
        key(f, Qt::Key_PageUp);
        offsets.push_back(offset(f));
        key(f, Qt::Key_PageDown);
        offsets.push_back(offset(f));
        EXPECT_TRUE(f.Back->Visible());
        EXPECT_FALSE(f.FXPod[0]->isVisible()) << "the first link has scrolled out of the text";
        // At eight lines a press, twenty presses cover 160 lines, far past the 51 there are, so
        // the offset read next is the stop itself.
        for (int i = 0; i < 20; ++i)
            key(f, Qt::Key_End);
        offsets.push_back(offset(f));
        key(f, Qt::Key_PageDown);
        offsets.push_back(offset(f));
        screenshot(QStringLiteral("dop_window_end.png"));
        key(f, Qt::Key_PageUp);
        offsets.push_back(offset(f));
        for (int i = 0; i < 20; ++i)
            key(f, Qt::Key_PageUp);
        offsets.push_back(offset(f));
        EXPECT_FALSE(f.Back->Visible());
        EXPECT_TRUE(f.FXPod[0]->isVisible());
        // A link runs its command and takes the visited colour.
        QTest::mouseClick(f.FXPod[6], Qt::LeftButton);
        EXPECT_EQ(f.FXPod[6]->propInt(plat::FxProp::TextColor), 0xBBBBBB);
        // Esc comes last because it ends the wait inside ShowDop.
        key(f, Qt::Key_Escape);
    });
    ShowDop();
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(FR_DopIfOpen(), nullptr);
    EXPECT_EQ(referenceState().DopFile, QStringLiteral("\\ini\\DOP1.TXT"));
    EXPECT_EQ(script::playerSettings().NonStopMode, 1) << "the link's command ran";
    ASSERT_EQ(offsets.size(), 6u);
    EXPECT_EQ(offsets[0], 0) << "nothing before the start";
    // The division drops any remainder, so the equality two lines below also proves that the step
    // was a whole number of lines.
    const int pitch = -offsets[1] / 8;
    EXPECT_GT(pitch, 10);
    EXPECT_EQ(offsets[1], -8 * pitch);
    // 51 lines (the file's 50 and the empty one its end reads as): forward ends when the
    // last one is in view at the bottom.
    EXPECT_EQ(textHeight % pitch, 0);
    // With a pitch of 20 and a box 400 high, the end lies at -(1020 - 400) = -620, and one PageUp
    // from there gives -460.
    EXPECT_EQ(offsets[2], -(51 * pitch - textHeight));
    EXPECT_EQ(offsets[3], offsets[2]) << "no further at the end";
    EXPECT_EQ(offsets[4], offsets[2] + 8 * pitch);
    EXPECT_EQ(offsets[5], 0);
}

TEST_F(DopWindow, AShortTextIsLargeAndPrintsUnderItsParagraph)
{
    writeDop({QStringLiteral("Короткий текст <a3Hron 1900>со ссылкой</a>.")});
    script::writableEngine().MenuButtonTag[5] = QStringLiteral("\\ini\\dop1.txt;");
    // The print heading takes what stands before the hyphen: "12-13.1" prints as §12, which the
    // last checks confirm from both sides.
    lecture::writableChoiceState().CurrentParagraph = QStringLiteral("12-13.1");
    run.push([](FR_DopForm &f) {
        EXPECT_NEAR(f.FXT->FontSize(), 18, 0.01);
        EXPECT_FALSE(f.BTop->Visible());
        EXPECT_FALSE(f.LPrint->Visible()) << "80 characters or fewer: no print label in edition 20";
        key(f, Qt::Key_PageDown);
        EXPECT_EQ(f.FXT->propInt(plat::FxProp::TextOffsetY), 0) << "a text wholly in view does not move";
        EXPECT_FALSE(f.Back->Visible());
        // The label is hidden for so short a text, so its handler is called directly to reach the
        // printing.
        f.LPrint_Click();
        key(f, Qt::Key_F3);
    });
    // The editor's path is this folder followed by the panel's path, giving "W:\ini\dop1.txt".
    shell::writableState().WorkFolder = QStringLiteral("W:");
    ShowDop();
    EXPECT_EQ(works.edited, QStringList{QStringLiteral("W:\\ini\\dop1.txt|")});
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("§12")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("§12-")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Короткий текст со ссылкой."))) << "a link prints as its caption";
}

// No steps are queued, since none of the three calls may open a window: the first has an empty
// tag, the second is suppressed, the third names a missing file.
TEST_F(DopWindow, NothingOpensWithoutATargetWhileSuppressedOrForAMissingFile)
{
    writeDop({QStringLiteral("Текст")});
    ShowDop();
    script::writableEngine().MenuButtonTag[5] = QStringLiteral("\\ini\\dop1.txt");
    script::writableEngine().SuppressInteractive = -1;
    ShowDop();
    // Suppression must be off again, or the third call would return early and no message would
    // appear.
    script::writableEngine().SuppressInteractive = 0;
    EXPECT_TRUE(referenceState().DopFile.isEmpty());
    script::writableEngine().MenuButtonTag[5] = QStringLiteral("\\ini\\nope.txt;~~x");
    ShowDop();
    EXPECT_EQ(env.answers.texts(), QStringList{QStringLiteral("Не найден дополнительный текст /ini/nope.txt")})
        << env.answers.texts().join(u'|').toStdString();
    EXPECT_EQ(FR_DopIfOpen(), nullptr);
}

} // namespace
