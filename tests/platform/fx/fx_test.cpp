#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxeffects.h"
#include "platform/fx/fxlabel.h"
#include "platform/fx/fxpicture.h"
#include "platform/fx/fxshape.h"
#include "platform/fx/fxpointer.h"
#include "tests/platform/fx/fx_helpers.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QtEndian>
#include <functional>

namespace {

using plat::FxProp;

using fxtest::FxTest;

TEST_F(FxTest, DropShadowIsDrawnAtItsOffset)
{
    auto *l = label(150, 150, 3000, 1200);
    l->setProp(FxProp::TextColor, 0);
    l->setCaption("H");
    const QImage plain = grab(l);
    l->setProp(FxProp::ShadowColor, 255); // red
    l->setProp(FxProp::ShadowX, 3);
    l->setProp(FxProp::ShadowY, 3);
    l->setProp(FxProp::Text3D, 4);
    const QImage shadowed = grab(l);
    int red = 0;
    for (int y = 0; y < shadowed.height(); ++y)
        for (int x = 0; x < shadowed.width(); ++x)
            if (shadowed.pixel(x, y) == qRgb(255, 0, 0)) {
                ++red;
                // Every shadow pixel is the text moved by (3, 3).
                ASSERT_GE(x, 3);
                ASSERT_GE(y, 3);
                EXPECT_EQ(plain.pixel(x - 3, y - 3), qRgb(0, 0, 0)) << x << "," << y;
            }
    EXPECT_GT(red, 20);
}

TEST_F(FxTest, ALongTextScrolledDeepShowsTheSamePixelsAsTheWholeTextDrawn)
{
    auto *l = label(0, 0, 4500, 3000); // 300 x 200 pixels
    l->setFontSize(12);
    l->setProp(FxProp::TextColor, 0);
    l->setProp(FxProp::BackStyle, 1);
    l->setProp(FxProp::BackColor, 0xFFFFFF);
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
        text += QStringLiteral("Строка %1 длинного текста\r").arg(i);
    l->setCaption(text);
    for (int offset : {0, -37, -15013, -40000}) {
        SCOPED_TRACE(offset);
        l->setProp(FxProp::TextOffsetY, offset);
        const QImage shown = grab(l);
        // The whole text, drawn as a painter draws it.
        QImage whole(shown.size(), QImage::Format_RGB32);
        whole.fill(Qt::white);
        QPainter p(&whole);
        p.setFont(l->font());
        p.setPen(Qt::black);
        p.drawText(QRect(0, offset, 1 << 20, whole.height() - offset), Qt::AlignLeft | Qt::AlignTop,
                   QString(text).replace(u'\r', u'\n'));
        p.end();
        int dark = 0, differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                dark += qGray(whole.pixel(x, y)) < 128;
                differ += shown.pixel(x, y) != whole.pixel(x, y);
            }
        EXPECT_GT(dark, 200) << "text shows";
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(FxTest, TransparentKeyShowsTheSiblingBeneath)
{
    plat::Label under(form);
    under.Move(0, 0, 1500, 1500);
    under.setBackColor(255);
    under.setVisible(true);
    auto *l = label(0, 0, 1500, 1500);
    QImage pic(100, 100, QImage::Format_RGB32);
    pic.fill(QColor(0, 255, 0));
    QPainter(&pic).fillRect(0, 0, 50, 100, Qt::blue);
    l->setProp(FxProp::Picture, pic);
    l->setProp(FxProp::TransparentColor, 0x00FF00);
    l->setProp(FxProp::Transparent, true);
    const QImage shot = grab(form);
    EXPECT_EQ(shot.pixel(75, 50), qRgb(255, 0, 0)); // key colour: the red label shows through
    EXPECT_EQ(shot.pixel(25, 50), qRgb(0, 0, 255));
    l->setProp(FxProp::Transparent, false);
    EXPECT_EQ(grab(form).pixel(75, 50), qRgb(0, 255, 0));
}

TEST_F(FxTest, CaptureThreeThenFourTakesWhatLiesBeneath)
{
    plat::Label under(form);
    under.Move(0, 0, 3000, 3000);
    under.setBackColor(255);
    under.setVisible(true);
    auto *l = label(150, 150, 1500, 1500); // transparent back, no caption
    l->setProp(FxProp::CaptureState, 3);
    l->setProp(FxProp::CaptureState, 4);
    const QImage pic = l->Picture();
    ASSERT_EQ(pic.size(), QSize(100, 100));
    EXPECT_EQ(pic.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pic.pixel(99, 99), qRgb(255, 0, 0));
    EXPECT_EQ(l->prop(FxProp::PictureWidth).toDouble(), 1500);
    l->setProp(FxProp::CaptureState, 2);
}

TEST_F(FxTest, CaptureThreeKeepsThePictureUnderTheNextOneUntilTwo)
{
    auto *l = label(0, 0, 1500, 600); // 100 x 40 pixels
    QImage red(20, 20, QImage::Format_RGB32), blue(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    l->setProp(FxProp::Picture, red);
    l->setProp(FxProp::CaptureState, 3);
    l->setProp(FxProp::PictureX, 50);
    l->setProp(FxProp::Picture, blue);
    QImage shot = grab(l);
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(60, 10), qRgb(0, 0, 255));
    l->setProp(FxProp::CaptureState, 2);
    l->Refresh();
    l->setProp(FxProp::Picture, blue); // the next change draws without what was kept
    shot = grab(l);
    EXPECT_NE(shot.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(60, 10), qRgb(0, 0, 255));
}

TEST_F(FxTest, AFramedPictureDrawnInAReusedBufferShowsNoneOfItsOldPixels)
{
    // The frame label's content is drawn into a buffer an earlier draw handed back, cleared
    // only around the opaque picture: neither on screen nor in what capture state 4 makes
    // of it may a pixel of that buffer's old content show.
    const auto seedStore = [](QSize size) {
        QImage old = plat::fxTakeBuffer(size);
        old.fill(qRgb(255, 0, 255));
        plat::fxGiveBackBuffer(old);
    };
    QImage green(80, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    auto *l = label(0, 0, 1500, 600); // 100 x 40 pixels
    l->setProp(FxProp::Border1Width, 2);
    l->setProp(FxProp::Border1Color1, 0xFF0000); // red, blue in VB's BGR order
    l->setProp(FxProp::Border1Color2, 0xFF0000);
    l->setProp(FxProp::Border1Style, 1);
    l->setProp(FxProp::PictureX, 10);
    l->setProp(FxProp::PictureY, 10);
    seedStore(QSize(100, 40));
    l->setProp(FxProp::Picture, green);
    QImage shot = grab(form);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 255));     // the band
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255)); // the form between band and picture
    EXPECT_EQ(shot.pixel(50, 35), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(50, 20), qRgb(0, 255, 0)); // the picture

    // Capture 4 of a frame the picture and the bands cover wholly: no grab, the same bits.
    QImage fills(96, 36, QImage::Format_RGB32);
    fills.fill(Qt::green);
    l->setProp(FxProp::PictureX, 2);
    l->setProp(FxProp::PictureY, 2);
    l->setProp(FxProp::Picture, fills);
    l->setProp(FxProp::CaptureState, 3);
    seedStore(QSize(100, 40));
    l->setProp(FxProp::CaptureState, 4);
    l->setProp(FxProp::CaptureState, 2);
    QImage made = l->Picture();
    ASSERT_EQ(made.size(), QSize(100, 40));
    EXPECT_EQ(made.format(), QImage::Format_RGB32);
    EXPECT_EQ(made.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(made.pixel(1, 39), qRgb(0, 0, 255));
    EXPECT_EQ(made.pixel(50, 20), qRgb(0, 255, 0));
    EXPECT_EQ(made.pixel(2, 2), qRgb(0, 255, 0));

    // Capture 4 of a frame with a gap: the gap is what lies beneath, as before.
    l->setProp(FxProp::PictureX, 10);
    l->setProp(FxProp::PictureY, 10);
    l->setProp(FxProp::Picture, green);
    l->setProp(FxProp::CaptureState, 3);
    seedStore(QSize(100, 40));
    l->setProp(FxProp::CaptureState, 4);
    l->setProp(FxProp::CaptureState, 2);
    made = l->Picture();
    ASSERT_EQ(made.size(), QSize(100, 40));
    EXPECT_EQ(made.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(made.pixel(50, 20), qRgb(0, 255, 0));
    EXPECT_EQ(made.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(FxTest, AFramedPictureDrawnInTheMemoryOfADroppedImageShowsNoneOfItsOldPixels)
{
    // The memory of a large buffer nobody holds any more serves the next one that fits (a
    // slot's old picture, dropped, becomes the frame of the next one): whether the picture
    // and the bands cover the frame wholly or leave a gap, no pixel of what that memory
    // held may show, neither in what capture state 4 makes nor on screen.
    const QRgb old = qRgb(255, 0, 255);
    const QSize frame(400, 200); // 320 KB: large enough to be kept when dropped
    auto *l = label(0, 0, 6000, 3000);
    l->setProp(FxProp::Border1Width, 2);
    l->setProp(FxProp::Border1Color1, 0xFF0000); // red, blue in VB's BGR order
    l->setProp(FxProp::Border1Color2, 0xFF0000);
    l->setProp(FxProp::Border1Style, 1);
    const auto count = [](const QImage &img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    };
    struct Case {
        int inset;      // where the picture's corner lies in the frame
        QRgb betweenAt; // the pixel at (inset - 1, inset - 1): the band or the form beneath
    };
    for (const Case &c : {Case{2, qRgb(0, 0, 255)}, Case{10, qRgb(255, 255, 255)}}) {
        SCOPED_TRACE(c.inset);
        QImage green(frame.width() - 2 * c.inset, frame.height() - 2 * c.inset, QImage::Format_RGB32);
        green.fill(Qt::green);
        {
            QImage dropped = plat::fxTakeBuffer(frame);
            dropped.fill(old); // goes with its last copy, not handed back
        }
        l->setProp(FxProp::PictureX, c.inset);
        l->setProp(FxProp::PictureY, c.inset);
        l->setProp(FxProp::Picture, green);
        l->setProp(FxProp::CaptureState, 3);
        l->setProp(FxProp::CaptureState, 4);
        l->setProp(FxProp::CaptureState, 2);
        const QImage made = l->Picture().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(made.size(), frame);
        EXPECT_EQ(count(made, old), 0);
        EXPECT_EQ(made.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(made.pixel(c.inset - 1, c.inset - 1), c.betweenAt);
        EXPECT_EQ(made.pixel(200, 100), qRgb(0, 255, 0));
        const QImage shot = grab(form);
        EXPECT_EQ(count(shot, old), 0);
        EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(shot.pixel(200, 100), qRgb(0, 255, 0));
    }
}

TEST_F(FxTest, ALabelThatNoLongerFillsItsRectangleLetsTheFormShowAgain)
{
    // A label whose picture covers it opaquely spares the form painting its ground under
    // it; once its picture is smaller (or it starts a transition) the ground shows again
    // on screen, as a grab draws it.
    QImage sky = fxtest::skyPicture(200, 100);
    QImage red(50, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto *l = label(0, 0, 3000, 1500); // 200 x 100 pixels
    l->setProp(FxProp::Picture, sky);
    QWidget &h = plat::host();
    const auto screen = [&h] {
        h.repaint();
        return h.screen()->grabWindow(h.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    plat::DoEvents();
    EXPECT_EQ(screen().pixel(150, 80), sky.pixel(150, 80));
    l->setProp(FxProp::Picture, red);
    plat::DoEvents();
    QImage shown = screen();
    EXPECT_EQ(shown.pixel(150, 80), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shown, h.grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Resized larger than its covering picture: the new part shows the form.
    l->setProp(FxProp::Picture, sky);
    plat::DoEvents();
    l->setProp(FxProp::DrawSwitch, false);
    l->Move(0, 0, 4500, 1500);
    plat::DoEvents();
    shown = screen();
    EXPECT_EQ(shown.pixel(250, 50), qRgb(255, 255, 255));
    EXPECT_EQ(shown, h.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(FxTest, ASlotShownAgainAndRefreshedShowsItsNewPictureAtOnce)
{
    // Refresh paints only the part of a slot that shows a picture (the rest of it is
    // transparent): hidden, given a picture elsewhere and shown again, the slot's old
    // picture is gone and the new one there at once, before any event is handled.
    const auto solid = [](QColor c, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    };
    const QImage sky = fxtest::skyPicture(400, 300);
    auto *ground = label(0, 0, 6000, 4500);
    ground->setProp(FxProp::Picture, sky);
    auto *slot = label(0, 0, 6000, 4500);
    slot->setProp(FxProp::PictureX, 10);
    slot->setProp(FxProp::PictureY, 10);
    slot->setProp(FxProp::Picture, solid(Qt::red, 50, 30));
    QWidget &h = plat::host();
    plat::DoEvents();
    h.repaint();
    slot->setVisible(false);
    plat::DoEvents(); // the screen shows the slot gone
    EXPECT_EQ(h.screen()->grabWindow(h.winId()).toImage().pixel(20, 20), sky.pixel(20, 20));
    slot->setProp(FxProp::PictureX, 200);
    slot->setProp(FxProp::Picture, solid(Qt::blue, 40, 20));
    slot->setVisible(true);
    slot->Refresh();
    const auto screen = [&h] {
        return h.screen()->grabWindow(h.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage shown = screen();
    EXPECT_EQ(shown.pixel(210, 15), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(245, 15), sky.pixel(245, 15));
    plat::DoEvents();
    shown = screen();
    EXPECT_EQ(shown, h.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(FxTest, APictureFillingTheLabelIsSharedAndOneDrawnOverIsNot)
{
    auto *l = label(0, 0, 1500, 600);
    QImage pic(100, 40, QImage::Format_RGB32);
    pic.fill(Qt::green);
    l->setProp(FxProp::Picture, pic);
    EXPECT_EQ(l->shownImage().cacheKey(), pic.cacheKey()); // no second 11 MB at scale 3
    l->setCaption("Text");
    EXPECT_NE(l->shownImage().cacheKey(), pic.cacheKey());
    EXPECT_EQ(l->shownImage().size(), QSize(100, 40));
}

TEST_F(FxTest, TheScreenShowsLabelsLyingOneOverAnotherAsAGrabDoes)
{
    // Slots the size of the form lie one over another. On screen a label leaves out what
    // the labels above it cover opaquely, a grab draws every label whole: both show the
    // same pixels, wherever the labels above are transparent, half transparent or gone.
    const auto solid = [](QColor c, int w, int h, QImage::Format f = QImage::Format_RGB32) {
        QImage img(w, h, f);
        img.fill(c);
        return img;
    };
    const auto place = [this](const QImage &pic, double x, double y) {
        auto *l = label(0, 0, 6000, 4500);
        l->setProp(FxProp::PictureX, x);
        l->setProp(FxProp::PictureY, y);
        l->setProp(FxProp::Picture, pic);
        return l;
    };
    place(fxtest::skyPicture(400, 300), 0, 0);                                   // fills its label
    place(solid(Qt::red, 120, 90), 40, 30);                                      // a part, opaque
    place(solid(QColor(0, 255, 0, 128), 80, 60, QImage::Format_ARGB32), 70, 50); // half transparent
    auto *over = place(solid(Qt::blue, 60, 50), 50.5, 35);                       // half a pixel: drawn, not shared
    auto *cover = place(solid(Qt::yellow, 100, 70), 150, 100);                   // opaque, over all the rest
    const auto screen = [] {
        QWidget &h = plat::host();
        h.repaint();
        return h.screen()->grabWindow(h.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        plat::DoEvents();
        const QImage shown = screen();
        const QImage drawn = plat::host().grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_EQ(shown, drawn);
        if (step == 0) {
            EXPECT_EQ(shown.pixel(200, 130), qRgb(255, 255, 0)); // the top label covers the others there
            cover->setProp(FxProp::PictureX, 20);                // moved: what lay under it shows again
        } else {
            over->setVisible(false);
        }
    }
}

TEST_F(FxTest, AnInstantDrawAfterACaptureShowsWhatTheLayersBelowShowNow)
{
    // Two slots the size of the form: the upper one is revealed with a capture taken just
    // after its draw (the picture command's order), the lower one then gets another
    // picture, and the upper one is drawn again at once in an update area elsewhere (as a
    // clearing does). The screen shows the lower slot's new picture, not the capture's.
    const auto solid = [](QColor c, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    };
    auto *lower = label(0, 0, 6000, 4500);
    lower->setProp(FxProp::PictureX, 20);
    lower->setProp(FxProp::PictureY, 20);
    lower->setProp(FxProp::Picture, solid(Qt::red, 100, 80));
    auto *upper = label(0, 0, 6000, 4500);
    upper->setProp(FxProp::PictureX, 200);
    upper->setProp(FxProp::PictureY, 150);
    upper->setProp(FxProp::Picture, solid(Qt::blue, 60, 40));
    upper->setProp(FxProp::DrawSwitch, true);
    upper->setProp(FxProp::CaptureState, 2);
    upper->setProp(FxProp::CaptureState, 1);
    plat::DoEvents();
    lower->setProp(FxProp::Picture, solid(Qt::green, 100, 80));
    upper->setProp(FxProp::UpdateArea, 1); // over a corner of the upper slot's own picture
    upper->setProp(FxProp::UpdateX, 240);
    upper->setProp(FxProp::UpdateY, 20);
    upper->setProp(FxProp::UpdateWidth, 100);
    upper->setProp(FxProp::UpdateHeight, 150);
    upper->setProp(FxProp::DrawSwitch, true);
    plat::DoEvents();
    QWidget &h = plat::host();
    h.repaint();
    const QImage shown = h.screen()->grabWindow(h.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(60, 60), qRgb(0, 255, 0));   // the lower slot's new picture
    EXPECT_EQ(shown.pixel(220, 170), qRgb(0, 0, 255)); // the upper slot's own picture stays,
    EXPECT_EQ(shown.pixel(250, 160), qRgb(0, 0, 255)); // inside the area too
    EXPECT_EQ(shown.pixel(320, 40), qRgb(255, 255, 255));
    EXPECT_EQ(shown, h.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(FxTest, DrawSwitchFalseKeepsTheShownImage)
{
    auto *l = label(0, 0, 3000, 900);
    l->setCaption("One");
    const QImage before = grab(l);
    l->setProp(FxProp::DrawSwitch, false);
    l->setCaption("Two words");
    l->setProp(FxProp::BackStyle, 1);
    EXPECT_EQ(grab(l), before);
    l->setProp(FxProp::DrawSwitch, true);
    EXPECT_NE(grab(l), before);
}

TEST_F(FxTest, AHiddenLabelThatLetGoOfItsImageShowsTheSamePixelsWhenShownAgain)
{
    // A caption over a picture on a ground of its own, and a caption over a picture that
    // covers part of the label: both are drawn again from their properties.
    auto *framed = label(0, 0, 3000, 1500);
    framed->setProp(FxProp::BackStyle, 1);
    framed->setProp(FxProp::BackColor, 0x40C0F0);
    framed->setProp(FxProp::Picture, fxtest::skyPicture(120, 60));
    framed->setProp(FxProp::PictureX, 30);
    framed->setProp(FxProp::PictureY, 20);
    framed->setCaption("Glossary");
    auto *placed = label(0, 1800, 3000, 1500);
    placed->setProp(FxProp::Picture, fxtest::skyPicture(80, 40));
    placed->setProp(FxProp::PictureX, 10);
    placed->setProp(FxProp::PictureY, 10);
    const QImage before = grab(form);
    form->setVisible(false);
    framed->forgetShownImage();
    placed->forgetShownImage();
    form->setVisible(true);
    EXPECT_EQ(grab(form), before);
    EXPECT_EQ(grab(framed), grab(form).copy(framed->geometry()));
}

TEST_F(FxTest, AHiddenLabelKeepsTheImageItShowsWhileItsDrawSwitchIsOffOrATransitionWaits)
{
    // What it shows is then not what its properties would draw now, or is what the next
    // transition starts from.
    auto *frozen = label(0, 0, 3000, 900);
    frozen->setCaption("One");
    auto *waiting = label(0, 1200, 3000, 900);
    waiting->setCaption("Three");
    waiting->setProp(FxProp::Effect, 2); // the new image comes in from the right
    waiting->setProp(FxProp::Speed, 10);
    waiting->setProp(FxProp::Step, 10);
    const QImage before = grab(form);
    frozen->setProp(FxProp::DrawSwitch, false);
    frozen->setCaption("Two words");
    form->setVisible(false);
    frozen->forgetShownImage();
    waiting->forgetShownImage();
    form->setVisible(true);
    EXPECT_EQ(grab(form).copy(frozen->geometry()), before.copy(frozen->geometry()));
    waiting->setCaption("Four");
    plat::Sleep(40); // 80 of the 200 pixels: the caption's start is still the old one
    ASSERT_TRUE(waiting->transitionRunning());
    const QRect oldSide(waiting->x(), waiting->y(), 100, waiting->height());
    EXPECT_EQ(grab(form).copy(oldSide), before.copy(oldSide));
}

TEST_F(FxTest, PendingTransitionDrawsAtOnceAndNotifiesLater)
{
    auto *l = label(0, 0, 3000, 900);
    int notified = 0, captions = 0;
    l->onNotify = [&] {
        ++notified;
        l->setProp(FxProp::Notify, false);
        l->setProp(FxProp::DrawSwitch, false);
    };
    l->onCaptionChanged = [&] { ++captions; };
    l->setProp(FxProp::DrawSwitch, false);
    l->setCaption("Новый");
    EXPECT_EQ(captions, 1);
    l->setProp(FxProp::Speed, 5);
    l->setProp(FxProp::Effect, 44);
    l->setProp(FxProp::Notify, true);
    l->setProp(FxProp::DrawSwitch, true);
    EXPECT_EQ(l->propInt(FxProp::Effect), 44);
    EXPECT_EQ(notified, 0); // only once events run
    plat::DoEvents();
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(l->prop(FxProp::DrawSwitch).toBool());
    plat::DoEvents();
    EXPECT_EQ(notified, 1);
}

TEST_F(FxTest, BorderBandsKeepWholePixelsAndDrawInside)
{
    auto *l = label(0, 0, 300, 300);
    l->setProp(FxProp::Border1Width, 2.5);
    EXPECT_EQ(l->propInt(FxProp::Border1Width), 2);
    l->setProp(FxProp::Border1Width, 3.5);
    EXPECT_EQ(l->propInt(FxProp::Border1Width), 4);
    l->setProp(FxProp::Border1Width, 1);
    l->setProp(FxProp::Border1Color1, 255);
    l->setProp(FxProp::Border1Color2, 255);
    l->setProp(FxProp::Border1Style, 2);
    l->setProp(FxProp::Border2Width, 1);
    l->setProp(FxProp::Border2Color1, 0xFF0000);
    l->setProp(FxProp::Border2Color2, 0xFF0000);
    l->setProp(FxProp::Border2Style, 1);
    const QImage shot = grab(l);
    EXPECT_EQ(shot.pixel(0, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(1, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255)); // the form beneath
}

TEST_F(FxTest, MouseEventsGiveButtonAndTwips)
{
    auto *l = label(0, 0, 3000, 900);
    int button = 0, clicks = 0;
    double x = 0;
    l->onMouseDown = [&](int b, int, double tx, double) { button = b, x = tx; };
    l->onClick = [&] { ++clicks; };
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(button, 1);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(clicks, 1);
    l->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FxTest, FxPicReportsLoadsAndNaturalSize)
{
    plat::FxPic pic(form);
    pic.setProp(plat::FxPicProp::FileName, env.root() + "/missing.pic");
    EXPECT_EQ(pic.prop(plat::FxPicProp::FileName).toString(), "");
    EXPECT_EQ(pic.prop(plat::FxPicProp::FXError).toInt(), -1);
    EXPECT_TRUE(pic.Picture().isNull());

    // Course pictures are JPEG data whatever their extension.
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    const QString path = env.root() + "/A1.pic";
    ASSERT_TRUE(img.save(path, "JPG"));
    pic.setProp(plat::FxPicProp::FileName, path);
    EXPECT_EQ(pic.FileName(), path);
    EXPECT_EQ(pic.FXError(), 0);
    EXPECT_EQ(pic.FXWidth(), 4800);
    EXPECT_EQ(pic.FXHeight(), 3600);
    EXPECT_EQ(pic.prop(plat::FxPicProp::IFilesize).toLongLong(), QFileInfo(path).size());
    EXPECT_EQ(pic.Width(), 4800); // AutoSize 1: the control takes the picture's size

    pic.setProp(plat::FxPicProp::AutoSize, 2);
    pic.setWidth(2400);
    pic.setHeight(1800);
    pic.setProp(plat::FxPicProp::Capture, 5);
    EXPECT_EQ(pic.Picture().size(), QSize(160, 120));
    EXPECT_EQ(pic.FXWidth(), 4800);
    EXPECT_EQ(pic.FXHeight(), 3600);

    // Reset and empty.
    pic.setProp(plat::FxPicProp::Picture, QImage());
    EXPECT_EQ(pic.FileName(), "");
    EXPECT_TRUE(pic.Picture().isNull());

    // A file that is no picture: an error, the control empty.
    const QString junk = env.writeFile("junk.pic", "not a picture");
    pic.setProp(plat::FxPicProp::FileName, junk);
    EXPECT_EQ(pic.FileName(), "");
    EXPECT_NE(pic.FXError(), 0);
}

TEST_F(FxTest, FxImageLoadsByContentAndReportsDepth)
{
    plat::FxImage image(form);
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString path = env.root() + "/mark.jpg"; // PNG data under another name
    ASSERT_TRUE(img.save(path, "PNG"));
    image.setProp(plat::FxImageProp::FileName, path);
    EXPECT_EQ(image.prop(plat::FxImageProp::Error).toInt(), 0);
    EXPECT_EQ(image.prop(plat::FxImageProp::ImageWidth).toDouble(), 300);
    EXPECT_EQ(image.prop(plat::FxImageProp::ImageHeight).toDouble(), 150);
    EXPECT_EQ(image.prop(plat::FxImageProp::ColorDepth).toInt(), 24);
    image.setProp(plat::FxImageProp::SizeMode, 2);
    image.Move(0, 0, 600, 300);
    image.setProp(plat::FxImageProp::CaptureMode, 5);
    EXPECT_EQ(image.Picture().size(), QSize(40, 20));
}

TEST(Pictures, PcxFixtureDecodesToItsPixels)
{
    const plat::PictureFile pf = plat::loadPictureFile(KRONAV_FIXTURES_DIR "/fx/tiny.pcx");
    ASSERT_EQ(pf.error, 0) << pf.errorText.toStdString();
    EXPECT_EQ(pf.depth, 8);
    ASSERT_EQ(pf.image.size(), QSize(4, 2));
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0);
    const std::vector<QRgb> expected{red, red, red, green, blue, black, black, black};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pf.image.pixel(i % 4, i / 4), expected[i]) << i;
    // A cut-off file is refused, not half decoded.
    QFile f(KRONAV_FIXTURES_DIR "/fx/tiny.pcx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plat::decodePcx(f.readAll().left(130)).isNull());
}

TEST(Pictures, HeaderColourDepths)
{
    QByteArray bmp(54, '\0');
    bmp[0] = 'B', bmp[1] = 'M', bmp[28] = 8;
    EXPECT_EQ(plat::headerColorDepth(bmp), 8);
    QByteArray gif("GIF89a\x01\x00\x01\x00\xF3", 11);
    EXPECT_EQ(plat::headerColorDepth(gif), 4);
}

// A region file with one triangle numbered 5 (and a square numbered 7 before it).
QByteArray regionFile()
{
    QByteArray d(271, '\0');
    d.replace(0, 7, "HOTSPOT");
    auto put16 = [&](QByteArray &b, int at, int v) { qToLittleEndian<qint16>(static_cast<qint16>(v), b.data() + at); };
    put16(d, 7, 2);
    put16(d, 11, 640);
    put16(d, 13, 480);
    auto region = [&](int number, const std::vector<QPoint> &pts) {
        QByteArray r(40 + 4 * static_cast<int>(pts.size()), '\0');
        put16(r, 32, number);
        put16(r, 38, static_cast<int>(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            put16(r, 40 + 4 * static_cast<int>(i), pts[i].x());
            put16(r, 42 + 4 * static_cast<int>(i), pts[i].y());
        }
        d += r;
    };
    region(7, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    region(5, {{20, 20}, {80, 20}, {20, 80}});
    return d;
}

TEST_F(FxTest, ShapeShowsARegionAndKnowsWhenTheMouseIsInside)
{
    const QString path = env.writeFile("region.tmp", regionFile());
    plat::FxShape shape(form);
    shape.setProp(plat::FxShapeProp::Shape, 16);
    shape.setProp(plat::FxShapeProp::RegionFile, path);
    shape.setProp(plat::FxShapeProp::RegionNumber, 5);
    shape.setProp(plat::FxShapeProp::FillColor, 0xFFFFFF);
    shape.Move(0, 0, 1500, 1500);
    shape.setVisible(true);
    shape.Command(plat::kFxShapeRedraw);
    QFile::remove(path); // the shape has read what it needs
    EXPECT_EQ(shape.outline().size(), 3);

    QTest::mouseMove(&shape, QPoint(30, 30));
    EXPECT_TRUE(shape.prop(plat::FxShapeProp::MouseInside).toBool());
    QTest::mouseMove(&shape, QPoint(75, 75));
    EXPECT_FALSE(shape.prop(plat::FxShapeProp::MouseInside).toBool());

    int downs = 0;
    shape.onMouseDown = [&](int, int, double, double) {
        ++downs;
        shape.setProp(plat::FxShapeProp::FillColor, 255);
    };
    QTest::mouseClick(&shape, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(shape.prop(plat::FxShapeProp::FillColor).toInt(), 255);
    const QImage shot = grab(&shape);
    const QRgb inside = shot.pixel(30, 30);
    EXPECT_GT(qRed(inside), qGreen(inside)); // tinted red
    EXPECT_EQ(shot.pixel(70, 70), qRgb(255, 255, 255));

    QPolygon none;
    EXPECT_FALSE(plat::readRegionOutline(env.root() + "/nothing.tmp", 5, none));
    EXPECT_FALSE(plat::readRegionOutline(env.writeFile("short.tmp", "HOT"), 5, none));
}

// What the shape composes of a blue picture of w x h pixels in a control of the given
// size (twips), with the properties `setUp` gives it.
QImage composedShape(QWidget *form, int w, int h, double width, double height,
                     const std::function<void(plat::FxShape &)> &setUp)
{
    plat::FxShape composer(form);
    QImage pic(w, h, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    composer.Move(0, 0, width, height);
    setUp(composer);
    composer.setProp(plat::FxShapeProp::Picture, pic);
    for (int state : {3, 4, 2})
        composer.setProp(plat::FxShapeProp::CaptureState, state);
    return composer.prop(plat::FxShapeProp::Picture).value<QImage>();
}

TEST_F(FxTest, ShapeComposesDropShadowBorderAndPicture)
{
    const QImage out = composedShape(form, 10, 10, 150, 150, [](plat::FxShape &s) {
        s.setProp(plat::FxShapeProp::Shape, 0);
        s.setProp(plat::FxShapeProp::ShadowColor, 0x808080);
        s.setProp(plat::FxShapeProp::ShadowX, 3);
        s.setProp(plat::FxShapeProp::ShadowY, 3);
    });
    ASSERT_EQ(out.size(), QSize(13, 13));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(12, 12), qRgb(128, 128, 128));
    EXPECT_EQ(qAlpha(out.pixel(12, 0)), 0); // outside picture and shadow: the stage shows through
}

TEST_F(FxTest, ARoundShapesBandsFollowItsOutline)
{
    const QImage out = composedShape(form, 40, 20, 600, 300, [](plat::FxShape &s) {
        s.setProp(plat::FxShapeProp::Shape, 1);
        s.setProp(plat::FxShapeProp::Border1Width, 2);
        s.setProp(plat::FxShapeProp::Border1Style, 1);
        s.setProp(plat::FxShapeProp::Border1Color1, 0x0000FF); // red
        s.setProp(plat::FxShapeProp::Border1Color2, 0x0000FF);
    });
    ASSERT_EQ(out.size(), QSize(44, 24));
    EXPECT_GT(qRed(out.pixel(0, 12)), 200); // the band at the outline's left end (antialiased)
    EXPECT_GT(qRed(out.pixel(22, 0)), 200); // and at its top
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);  // no straight band in the corner
    EXPECT_EQ(out.pixel(22, 12), qRgb(0, 0, 255));
}

TEST_F(FxTest, ScreenshotOfAHostWithLabelsAndPictures)
{
    form->Move(0, 0, 9600, 7200);
    form->setBackColor(0);
    const QImage sky = fxtest::skyPicture(200, 120);
    auto *picture = label(600, 600, 200 * 15 + 90, 120 * 15 + 90);
    picture->setProp(FxProp::Picture, sky);
    picture->setProp(FxProp::PictureX, 3);
    picture->setProp(FxProp::PictureY, 3);
    for (auto [id, v] : std::vector<std::pair<FxProp, int>>{{FxProp::Border1Width, 3},
                                                            {FxProp::Border1Color1, 0xFFFFFF},
                                                            {FxProp::Border1Color2, 0x808080},
                                                            {FxProp::Border1Style, 1}})
        picture->setProp(id, v);
    auto *title = label(600, 3000, 8400, 900);
    title->setFontSize(22);
    title->setCaption(QStringLiteral("Кронавия: §1 Древняя Русь"));
    title->setProp(FxProp::TextColor, 0x00FFFF);
    title->setProp(FxProp::ShadowColor, 0x404040);
    title->setProp(FxProp::Text3D, 6);
    title->setProp(FxProp::BlockDepth, 3);
    auto *item = label(600, 4000, 6000, 600);
    item->setFontSize(14);
    item->setCaption(QStringLiteral("1. Первый пункт\r2. Второй пункт"));
    item->setProp(FxProp::TextColor, 0xFFFFFF);
    item->setProp(FxProp::LinkLook, true);
    plat::DoEvents();
    const QImage shot = plat::host().grab().toImage();
    ASSERT_TRUE(fxtest::saveScreenshot(shot, "fx_host.png"));
    EXPECT_EQ(shot.size(), QSize(1024, 768));
}

} // namespace
