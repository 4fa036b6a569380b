// What a pupil sees of the lecture stage, looked at in screenshots: script lines run
// through the dispatcher onto the real lecture screen on the virtual clock, and the test
// reads the colours at the place that shows each behaviour (running text, captions and
// the text panel over pictures, shadows under their text, transitions of pictures that go).
#include "tests/stage/stage_helpers.h"

#include "lecture/fr_exit.h"
#include "platform/forms/screen.h"
#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"

#include <QDir>
#include <QTest>
#include <QPainter>
#include <cmath>
#include <functional>
#include <ostream>

using namespace stage;

KRON_FIXED_TEST_SCREEN(1280, 960);

namespace {

using stagetest::StageTest;

class StageScreen : public StageTest {
protected:
    StageScreen()
    {
        // A red picture over the whole frame and a blue background picture.
        writePicture(QStringLiteral("P/red.jpg"), 640, 480);
        QImage blue(640, 480, QImage::Format_RGB32);
        blue.fill(QColor(30, 60, 200));
        blue.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/blue.bmp"), "BMP");
        QImage light(300, 200, QImage::Format_RGB32);
        light.fill(QColor(235, 230, 200));
        light.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/light.bmp"), "BMP");
        lecture::FR_Photo().Show();
    }
    static void run(const QString &line) { script::ExecCommand(line); }
    static QImage shot() { return plat::host().grab().toImage(); }
    static void save(const QImage &img, const QString &name)
    {
        const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Pixels in the rectangle that pass the test.
    static int count(const QImage &img, const QRect &r, const std::function<bool(QColor)> &test)
    {
        int n = 0;
        const QRect in = r & img.rect();
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x)
                n += test(img.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    static bool white(QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; }
    static bool black(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
    static bool red(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }
    static QRect pixels(const plat::ControlBase &c)
    {
        return QRect(qRound(c.Left() / 15), qRound(c.Top() / 15), qRound(c.Width() / 15), qRound(c.Height() / 15));
    }
};

// The words of the lecture (running text, text panel, captions) stay above the pictures
// whatever order the commands come in.
struct WordsCase {
    const char *name;
    QStringList lines;
    std::function<plat::ControlBase &()> words; // the label the words stand on
};

void PrintTo(const WordsCase &c, std::ostream *os) { *os << c.name; }

class WordsOverPictures : public StageScreen, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(WordsOverPictures, StayAboveThePicture)
{
    const WordsCase &c = GetParam();
    for (const QString &line : c.lines)
        run(line);
    plat::Sleep(3000); // every transition has ended
    const QImage img = shot();
    save(img, QStringLiteral("stage_words_over_pictures_") + QString::fromLatin1(c.name));
    const QRect place = pixels(c.words());
    ASSERT_FALSE(place.isEmpty());
    // The red picture lies under the words: white letters and their black shadow show.
    EXPECT_GT(count(img, place, red), 50);
    EXPECT_GT(count(img, place, white), 30);
    EXPECT_GT(count(img, place, black), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Stage, WordsOverPictures,
    ::testing::Values(WordsCase{"running_text_after_a_picture",
                                {"Pic1 \\P\\red.jpg,,0,0,0,0", "MText Бегущая строка над картинкой,100,200,255"},
                                []() -> plat::ControlBase & { return lecture::FR_Photo().F(1); }},
                      WordsCase{"picture_after_staying_running_text",
                                {"MText Бегущая строка под картинкой,100,200,255", "Pic1 \\P\\red.jpg,,0,0,0,0"},
                                []() -> plat::ControlBase & { return lecture::FR_Photo().F(1); }},
                      WordsCase{"picture_after_the_text_panel",
                                {"Text Строка текста на панели,40,40,0,0", "Pic1 \\P\\red.jpg,,0,0,0,0"},
                                []() -> plat::ControlBase & { return lecture::FR_Photo().TLine(1); }},
                      WordsCase{"picture_over_the_caption_of_a_lower_slot",
                                {"Pic1 \\P\\red.jpg,+Подпись первой картинки,0,0,0,0", "Pic2 \\P\\red.jpg,,0,0,0,0"},
                                []() -> plat::ControlBase & { return lecture::FR_Photo().Podpis(1); }}),
    [](const ::testing::TestParamInfo<WordsCase> &info) { return std::string(info.param.name); });

// A white caption on a light picture is readable: its drop shadow shows beside the letters.
TEST_F(StageScreen, ACaptionOnALightPictureHasAVisibleDropShadow)
{
    run(QStringLiteral("Pic1 \\P\\light.bmp,+Подпись на светлой картинке,100,100,0,0,,150"));
    plat::Sleep(2000);
    const QImage img = shot();
    save(img, QStringLiteral("stage_caption_shadow"));
    const QRect place = pixels(lecture::FR_Photo().Podpis(1));
    ASSERT_TRUE(lecture::FR_Photo().Podpis(1).isVisible());
    EXPECT_GT(count(img, place, white), 30);
    EXPECT_GT(count(img, place, black), 30);
}

// The same centred picture shown twice stays on screen (no blink) and costs no extra wait,
// also when its centred frame stands on a half pixel.
TEST_F(StageScreen, RepeatingACentredPictureOnAHalfPixelDoesNotClearIt)
{
    QImage odd(301, 201, QImage::Format_RGB32);
    odd.fill(QColor(200, 40, 40));
    odd.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/odd.bmp"), "BMP");
    const QString line = QStringLiteral("Pic1 \\P\\odd.bmp,,,,22,40");
    run(line);
    plat::Sleep(3000);
    const plat::FxLabel &w = *lecture::FR_Photo().PicW;
    ASSERT_NE(std::fmod(w.Left() / 15, 1.0), 0.0) << "the frame should stand on a half pixel";
    const QPoint middle(qRound((w.Left() + w.Width() / 2) / 15), qRound((w.Top() + w.Height() / 2) / 15));
    const QList<float> first = waits.waits;
    waits.waits.clear();
    QList<QColor> duringWait;
    waits.during = [&](float) { duringWait << shot().pixelColor(middle); };
    run(line);
    ASSERT_FALSE(duringWait.isEmpty());
    for (const QColor &c : duringWait)
        EXPECT_TRUE(red(c)) << c.name().toStdString();
    EXPECT_EQ(waits.waits, first);
}

// A font the machine lacks is reported once a run, not once for every word laid out.
TEST_F(StageScreen, AMissingFontIsReportedOnceANameAndRun)
{
    env.answers.clear();
    run(QStringLiteral("TextFontName No Such Font 123"));
    run(QStringLiteral("Text Одна строка текста"));
    run(QStringLiteral("MText Раз два три четыре пять,0,100,255"));
    run(QStringLiteral("PFontName Another Missing Font"));
    run(QStringLiteral("Pic1 \\P\\red.jpg,+Подпись,0,0,0,0"));
    run(QStringLiteral("Pic2 \\P\\red.jpg,+Подпись,0,0,0,0"));
    EXPECT_EQ(env.answers.texts(), (QStringList{QStringLiteral("Неверное имя шрифта No Such Font 123"),
                                                QStringLiteral("Неверное имя шрифта Another Missing Font")}));
}

// A legend label placed in the frame gets its caption bar above it: the whole label shows
// under the bar, none of it covered.
TEST_F(StageScreen, ALegendLabelAtItsPlaceShowsWholeUnderItsCaptionBar)
{
    run(QStringLiteral("Pic1 \\P\\red.jpg,,0,0,0,0"));
    plat::Sleep(2000);
    QImage seen;
    QRect label;
    env.clock.onDoEvents = [&] {
        lecture::FR_ExitForm *w = lecture::FR_ExitIfLoaded();
        if (!seen.isNull() || !w || !w->Visible() || script::engine().LectureOnHold == 0)
            return;
        seen = shot();
        label = QRect(w->mapTo(&plat::host(), w->Exit->geometry().topLeft()), w->Exit->size());
        QTest::mouseClick(w->Exit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    run(QStringLiteral("Legenda Дальше,100,100"));
    ASSERT_FALSE(seen.isNull());
    save(seen, QStringLiteral("stage_legend_label_in_frame"));
    // The label's black ground reaches its lowest rows; none of the picture shows there.
    const QRect bottom(label.left(), label.bottom() - 2, label.width(), 3);
    EXPECT_EQ(count(seen, bottom, red), 0);
    EXPECT_GT(count(seen, bottom, black), bottom.width() * 2);
    EXPECT_GT(count(seen, label, white), 20); // the text
    // The bar stands above the label.
    const QColor bar = seen.pixelColor(label.center().x(), label.top() - 10);
    EXPECT_GT(bar.blue(), bar.red() + 60) << bar.name().toStdString();
}

// Taking a picture away plays the command's transition: a wipe of a 200-pixel picture by
// 5 pixels every 40 ms takes 1.6 s.
TEST_F(StageScreen, RemovingAPictureWipesItAwayWithItsTransition)
{
    QImage small(200, 150, QImage::Format_RGB32);
    small.fill(QColor(200, 40, 40));
    small.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/small.bmp"), "BMP");
    run(QStringLiteral("Phon \\P\\blue.bmp,,,,0,0"));
    run(QStringLiteral("Pic1 \\P\\small.bmp,,100,100,0,0"));
    plat::Sleep(2000);
    const QRect picture(102, 102, 200, 150); // inside its border bands
    ASSERT_GT(count(shot(), picture, red), 200 * 150 * 9 / 10);
    run(QStringLiteral("Pic1 ,,,,1,40"));
    plat::Sleep(300);
    const QImage early = shot();
    save(early, QStringLiteral("stage_picture_wiped_away"));
    const int left = count(early, picture, red);
    EXPECT_GT(left, 200 * 150 * 7 / 10);
    EXPECT_LT(left, 200 * 150 * 9 / 10);
    plat::Sleep(1400);
    EXPECT_EQ(count(shot(), picture, red), 0);
}

// A new page laid under a frozen screen comes up with the revealing picture's transition:
// a wipe from left to right leaves the old page on the right a second after the reveal.
TEST_F(StageScreen, ANewPageUnderAFrozenScreenComesWithTheRevealingTransition)
{
    QImage green(640, 480, QImage::Format_RGB32);
    green.fill(QColor(40, 180, 60));
    green.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/green.bmp"), "BMP");
    QImage small(200, 150, QImage::Format_RGB32);
    small.fill(QColor(240, 240, 40));
    small.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/yellow.bmp"), "BMP");
    run(QStringLiteral("Phon \\P\\blue.bmp,,,,0,0"));
    plat::Sleep(1000);
    run(QStringLiteral("Phon \\P\\green.bmp,,,,1,-40")); // laid under the frozen page
    plat::Sleep(1000);
    const auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 80; };
    const auto greenish = [](QColor c) { return c.green() > 140 && c.red() < 80 && c.blue() < 100; };
    EXPECT_TRUE(blue(shot().pixelColor(600, 20))); // still the old page
    run(QStringLiteral("Pic2 \\P\\yellow.bmp,,300,300,1,40"));
    plat::Sleep(1000);
    const QImage img = shot();
    save(img, QStringLiteral("stage_new_page_revealed"));
    EXPECT_TRUE(greenish(img.pixelColor(20, 20))) << img.pixelColor(20, 20).name().toStdString();
    EXPECT_TRUE(blue(img.pixelColor(600, 20))) << img.pixelColor(600, 20).name().toStdString();
    plat::Sleep(6000);
    EXPECT_TRUE(greenish(shot().pixelColor(600, 20)));
}

// Hostile style values around a picture: every size stays within what the screen shows,
// a crop that leaves nothing shows and waits nothing, a scale of 0 says what is wrong.
TEST_F(StageScreen, HostileFrameShadowCropAndScaleValues)
{
    QImage small(200, 150, QImage::Format_RGB32);
    small.fill(QColor(200, 40, 40));
    small.save(env.folder(QStringLiteral("course/P")) + QStringLiteral("/small.bmp"), "BMP");
    env.answers.clear();

    run(QStringLiteral("ShadowDropX -32768"));
    run(QStringLiteral("ShadowDropY 32767"));
    run(QStringLiteral("BorderWidth 32767"));
    run(QStringLiteral("Pic1 \\P\\small.bmp,,10,10,0,0"));
    const QImage shown = lecture::FR_Photo().PicE(1).Picture();
    EXPECT_LE(shown.width(), 3 * 640);
    EXPECT_LE(shown.height(), 3 * 480);
    EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
    run(QStringLiteral("ShadowDropX 0"));
    run(QStringLiteral("ShadowDropY 0"));
    run(QStringLiteral("BorderWidth 2"));
    run(QStringLiteral("Pic1 ,,,,0,0"));

    run(QStringLiteral("Crop 32767,32767,32767,32767"));
    const int64_t before = plat::runtime().elapsedMs();
    run(QStringLiteral("Pic2 \\P\\small.bmp,,10,10,0,0"));
    EXPECT_LT(plat::runtime().elapsedMs() - before, 1000);
    EXPECT_FALSE(lecture::FR_Photo().PicE(2).isVisible());
    EXPECT_TRUE(env.answers.texts().isEmpty()) << env.answers.texts().join(u'|').toStdString();
    run(QStringLiteral("Crop 0,0,0,0"));

    run(QStringLiteral("ScalePic 0"));
    run(QStringLiteral("Pic3 \\P\\small.bmp,,10,10,0,0"));
    EXPECT_EQ(
        env.answers.texts(),
        QStringList{QStringLiteral("Картинка /P/small.bmp не показана: масштаб ScalePic 0 должен быть больше нуля")});
    EXPECT_FALSE(lecture::FR_Photo().PicE(3).isVisible());
}

// The text panel's shadow lies under its letters: on a light course background a letter
// stays light all over, also where it crosses the shadow of its neighbours.
TEST_F(StageScreen, TheTextPanelsShadowLiesUnderItsText)
{
    run(QStringLiteral("Phon \\P\\light.bmp,,,,0,0"));
    run(QStringLiteral("Text Город на реке,40,40,1,10"));
    plat::Sleep(3000);
    const QImage img = shot();
    save(img, QStringLiteral("stage_text_shadow"));
    // Where the letters alone would cover the line (drawn here without their shadow).
    const plat::FxLabel &line = lecture::FR_Photo().TLine(1);
    const QRect place = pixels(line);
    QImage letters(place.size(), QImage::Format_ARGB32_Premultiplied);
    letters.fill(Qt::transparent);
    QPainter p(&letters);
    p.setFont(line.font());
    p.setPen(Qt::white);
    p.drawText(letters.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.Caption());
    p.end();
    int covered = 0, dark = 0;
    for (int y = 0; y < letters.height(); ++y) {
        for (int x = 0; x < letters.width(); ++x) {
            if (qAlpha(letters.pixel(x, y)) < 128)
                continue;
            ++covered;
            dark += img.pixelColor(place.topLeft() + QPoint(x, y)).lightness() < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(covered, 100);
    EXPECT_EQ(dark, 0) << "of " << covered;
    EXPECT_GT(count(img, place, black), 30); // the shadow is there
}

} // namespace
