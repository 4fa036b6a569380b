/*
 * Exercises the button control from outside with Google Test: restoring and saving its properties,
 * laying out caption and picture, painting, and reacting to mouse, keys and focus. The fixture
 * builds a parent widget with a fixed palette and font, and its helpers place buttons on that
 * parent, move the pointer, send keys and collect emitted signals in one shared text log. Tests
 * then read the button's state, compare the log including its order, or grab the widget to an
 * image and compare pixels. Pixel checks depend on the fixed palette, and hover checks on the real
 * cursor position as well as on move events.
 */
#include "controls/tovrelbutton/tovrelbutton.h"
#include "platform/forms/vb.h"
#include "platform/runtime/shellopen.h"
#include "tests/tools/testenv.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>

using tovrel::Picture;
using tovrel::PropertyBag;

namespace {

// Distinct colours for every system colour the button draws with.
const QColor kFace(200, 200, 200);  // button face
const QColor kShadow(128, 0, 0);    // button shadow
// The disabled-caption test depends on this being pure green and the shadow pure dark red: it
// tells the two apart by which channel dominates, even where glyph smoothing has mixed them with
// the grey face.
const QColor kHighlight(0, 255, 0); // button highlight
const QColor kDark(0, 0, 128);      // 3D dark shadow
const QColor kLight(255, 255, 0);   // 3D light
const QColor kText(0, 0, 0);        // button text

// The size is given in pixels, not points, so text measurements do not change with the screen's
// DPI. Layout and image comparisons rely on that.
QFont pinnedFont(int pixelSize = 12)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

// RGB32 carries no alpha, so the pictures made here are opaque and their pixels can be compared
// exactly with the fill colour after drawing.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Buttons are Qt children of host, so host frees those a test does not delete itself. Buttons
// declared on the stack with host as parent are destroyed first and detach themselves from it.
class ButtonTest : public testenv::Test {
public:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 200);
        QPalette pal = host->palette();
        // Qt picks the colour group from the widget's state: a disabled button reads Disabled, and
        // one in a window without activation reads Inactive. Setting the three groups alike keeps
        // expected pixels independent of whether the window manager activates the test window.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Button, kFace);
            pal.setColor(group, QPalette::Dark, kShadow);
            pal.setColor(group, QPalette::Light, kHighlight);
            pal.setColor(group, QPalette::Shadow, kDark);
            pal.setColor(group, QPalette::Midlight, kLight);
            pal.setColor(group, QPalette::ButtonText, kText);
        }
        host->setPalette(pal);
        host->setFont(pinnedFont());
    }
    // The opener installed by the address test captures a local list by reference, so it must not
    // outlive that test. Resetting it here also covers a test body that ends early on a failed
    // assertion.
    void TearDown() override { plat::setUrlOpener(nullptr); }

    // A button as a form places it at run time: restored from a description.
    TovrelButton *make(int w, int h, const QString &caption = QString(), const QString &name = QStringLiteral("Comm"))
    {
        // The parent owns the new button. A test may still delete it directly, since a destroyed
        // child removes itself from its parent.
        auto *b = new TovrelButton(host.get(), name);
        PropertyBag bag;
        // Needed for a usable button: a bag without this key restores a disabled one, which would
        // ignore the clicks and keys the tests send.
        bag.set("Enabled", true);
        // Stored even when empty. Without the key the button would take its name as caption, and
        // the tests that need a bare button would find text on it.
        bag.set("Caption", caption);
        b->readProperties(bag);
        b->setGeometry(10, 10, w, h);
        b->show();
        // A child becomes visible on screen only with its parent, so the first call shows the
        // window. Later calls, or a test that called showHost itself, skip the wait.
        if (!host->isVisible())
            showHost();
        return b;
    }
    void showHost()
    {
        // Showing a window is asynchronous. Waiting until it is exposed ensures that it has a
        // place on the screen before coordinates are mapped and the cursor is moved over it.
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // Records the button's events one per line.
    void record(TovrelButton *b)
    {
        // The handlers append to the fixture's one log, so lines of several recorded buttons would
        // be mixed with nothing to tell them apart. A test that records buttons one after another
        // has to clear the log in between.
        QObject::connect(b, &TovrelButton::Click, [this] { log << "Click"; });
        // The two coordinates are dropped. The line holds the button number and then the shift
        // state, so a right press with Shift reads "MouseDown 2 1".
        QObject::connect(b, &TovrelButton::MouseDown,
                         [this](int bt, int s, float, float) { log << QString("MouseDown %1 %2").arg(bt).arg(s); });
        QObject::connect(b, &TovrelButton::MouseUp,
                         [this](int bt, int s, float, float) { log << QString("MouseUp %1 %2").arg(bt).arg(s); });
        QObject::connect(b, &TovrelButton::MouseIn, [this](int s) { log << QString("MouseIn %1").arg(s); });
        QObject::connect(b, &TovrelButton::MouseOut, [this](int s) { log << QString("MouseOut %1").arg(s); });
        QObject::connect(b, &TovrelButton::KeyDown,
                         [this](int k, int s) { log << QString("KeyDown %1 %2").arg(k).arg(s); });
        QObject::connect(b, &TovrelButton::KeyUp,
                         [this](int k, int s) { log << QString("KeyUp %1 %2").arg(k).arg(s); });
        QObject::connect(b, &TovrelButton::KeyPress, [this](int a) { log << QString("KeyPress %1").arg(a); });
    }
    // Keeps the log's order and matches by prefix: "MouseIn" selects "MouseIn 0" but not "MouseOut
    // 0", while a shorter "Mouse" would select presses and releases too.
    QStringList only(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : log)
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // The pointer goes to a point of w (the cursor and a move event, as a real mouse).
    void moveTo(QWidget *w, QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        // The cursor has to move before the event is sent, because the button's hover timer looks
        // at the real cursor. With the event alone, the next tick could find the pointer elsewhere
        // and end the hover.
        QCursor::setPos(w->mapToGlobal(p));
        // A move event has no button that caused it, hence NoButton; the buttons kept down during
        // a drag go in held. The point may lie outside w, as it does while a pressed widget holds
        // the mouse.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Sends the event straight to w and returns once it is handled, so the button's state can be
    // checked on the next line. An autoRepeat of true imitates the events of a key that is kept
    // down.
    void key(QWidget *w, QEvent::Type type, Qt::Key k, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Only Space and Return carry text here. Other keys, letters included, arrive with an
        // empty string, so a test that needs a typed character has to extend this choice.
        const QString text = k == Qt::Key_Space    ? QStringLiteral(" ")
                             : k == Qt::Key_Return ? QStringLiteral("\r")
                                                   : QString();
        QKeyEvent e(type, k, mods, text, autoRepeat);
        QApplication::sendEvent(w, &e);
    }

    std::unique_ptr<QWidget> host;
    QStringList log;
};

// ---------------------------------------------------------------- properties

TEST_F(ButtonTest, DescriptionWithoutEnabledRestoresDisabled)
{
    struct Case {
        // An invalid variant stands for a description that lacks the key.
        QVariant enabled;
        bool expected;
    };
    // Text is converted as well as real booleans: "True" and "-1", the number Visual Basic uses
    // for True, enable the button, and "0" disables it. The missing key gives false, not the true
    // one might expect of a widget.
    const Case cases[] = {{QVariant(), false},
                          {true, true},
                          {false, false},
                          {QStringLiteral("True"), true},
                          {QStringLiteral("-1"), true},
                          {QStringLiteral("0"), false}};
    for (const Case &c : cases) {
        PropertyBag bag;
        if (c.enabled.isValid())
            bag.set("enabled", c.enabled); // stored descriptions hold keys in lower case
        TovrelButton b(host.get(), "Comm");
        b.readProperties(bag);
        EXPECT_EQ(b.isEnabled(), c.expected) << c.enabled.toString().toStdString();
        // Saving writes "Enabled" only for an enabled button.
        PropertyBag saved;
        b.writeProperties(saved);
        // Saving mirrors restoring: a disabled button leaves the key out, and the missing key
        // brings back a disabled button. Changing one side alone would break the round trip.
        EXPECT_EQ(saved.contains("Enabled"), c.expected);
    }
}

TEST_F(ButtonTest, RestoresATextDescriptionWithoutReportingButTheCursorPicture)
{
    // The file is created as ini/Hand.ico, while the description below asks for INI/HAND.ICO. On a
    // file system that distinguishes case, the button loads it only if the lookup ignores case.
    const QString ico = env.root() + "/ini/Hand.ico";
    QDir().mkpath(env.root() + "/ini");
    QImage cursor(16, 16, QImage::Format_ARGB32);
    cursor.fill(Qt::black);
    ASSERT_TRUE(cursor.save(ico, "ICO"));
    ASSERT_TRUE(solid(24, 12, Qt::red).save(env.root() + "/ini/go.bmp", "BMP"));
    PropertyBag bag;
    bag.set("caption", "Пуск");
    // The text is hexadecimal in the order blue, green, red: 00FF0000 has FF in the blue byte and
    // zero in the others, so it must resolve to pure blue and not to red.
    bag.set("backcolor", "&H00FF0000&"); // blue: red is the low byte
    // As an unsigned 32-bit number this is 80000012 in hexadecimal. The top bit marks a system
    // colour and the low part, 12, is 18 in decimal, so the colour is looked up in the palette
    // when it is resolved.
    bag.set("forecolor", "-2147483630"); // system colour 18
    bag.set("raised", "-1");
    bag.set("enabled", "-1");
    bag.set("mousepointer", "99");
    bag.set("mouseicon", env.root() + "/INI/HAND.ICO"); // found whatever the letter case
    bag.set("picture", env.root() + "/ini/go.bmp");
    bag.set("picturesize", "2");
    TovrelButton b(host.get(), "Comm");
    QStringList reports;
    // Connected before readProperties, so that notifications sent during the restore itself are
    // caught.
    QObject::connect(&b, &TovrelButton::propertyChanged, [&](const QString &k) { reports << k; });
    b.readProperties(bag);
    EXPECT_EQ(reports, QStringList({"MouseIcon"}));
    EXPECT_EQ(b.caption(), "Пуск");
    EXPECT_EQ(b.backColor(), 0xff0000u);
    // The stored number and the resolved colour are checked separately: backColor returns the
    // value as set, and resolve turns it into a colour that can be drawn.
    EXPECT_EQ(b.resolve(b.backColor()), QColor(Qt::blue));
    EXPECT_EQ(b.foreColor(), tovrel::systemColor(tovrel::ColorButtonText));
    EXPECT_EQ(b.resolve(b.foreColor()), kText);
    EXPECT_TRUE(b.raised());
    EXPECT_TRUE(b.isEnabled());
    EXPECT_EQ(b.mouseIcon().kind(), Picture::Kind::Icon);
    // The bitmap cursor needs both entries, the custom pointer value 99 and an icon that loaded.
    EXPECT_EQ(b.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(b.picture().ownSize(), QSize(24, 12));
    // The stored sizes are taken as they are, not recomputed from the picture.
    EXPECT_EQ(QSize(b.pictureWidth(), b.pictureHeight()), QSize(32, 32));
    // A restored button with no hover entry has no hover picture at all, unlike one set up by
    // initNew, whose hover picture is Empty. Saving treats the two differently.
    EXPECT_EQ(b.pictureHover().kind(), Picture::Kind::None);
}

TEST_F(ButtonTest, NewButtonSavesOnlyWhatDiffersFromTheDefaults)
{
    TovrelButton b(host.get(), "Comm");
    b.initNew();
    EXPECT_EQ(b.caption(), "Comm");
    EXPECT_EQ(b.picturePosition(), 1);
    EXPECT_EQ(b.pictureWidth(), 32);
    EXPECT_TRUE(b.showFocusRect());
    EXPECT_TRUE(b.picture().isNone());
    EXPECT_EQ(b.pictureHover().kind(), Picture::Kind::Empty);
    PropertyBag bag;
    // The expected list also fixes the order and the lower-case form of the keys. The value is
    // then read back under "ENABLED", which shows that lookups ignore case.
    b.writeProperties(bag);
    // The caption equals the name, every other value its default; the empty hover picture
    // is not "no picture".
    EXPECT_EQ(bag.keys(), QStringList({"picturehover", "enabled"}));
    EXPECT_EQ(bag.read("ENABLED").toBool(), true);
}

TEST_F(ButtonTest, CaptionEqualToTheNameFollowsTheName)
{
    TovrelButton b(host.get(), "Comm");
    b.initNew();
    b.setCaption("Comm");
    PropertyBag bag;
    b.writeProperties(bag);
    EXPECT_FALSE(bag.contains("Caption"));
    // The bag holds no caption, so the restored button falls back on its own name and shows "Stop"
    // rather than the "Comm" of the button that was saved.
    TovrelButton renamed(host.get(), "Stop");
    renamed.readProperties(bag);
    EXPECT_EQ(renamed.caption(), "Stop");
    b.setCaption("_");
    // Writes into the same bag again. The caption now differs from the name, so this time the key
    // is stored.
    b.writeProperties(bag);
    EXPECT_EQ(bag.read("caption").toString(), "_");
}

// Size 0 gives 16 x 16, size 1 gives 32 x 32, and size 2 follows the picture's own size, with 32 x
// 32 when there is none. Size 2 stays in force after it is set: a later setPicture changes the
// dimensions again, as the 48 x 48 and the final empty picture show.
TEST_F(ButtonTest, PictureSizes)
{
    TovrelButton b(host.get(), "Comm");
    b.initNew();
    auto size = [&] { return QSize(b.pictureWidth(), b.pictureHeight()); };
    b.setPictureSize(2); // no picture: 32 x 32
    EXPECT_EQ(size(), QSize(32, 32));
    b.setPicture(Picture::bitmap(solid(48, 48, Qt::red)));
    EXPECT_EQ(size(), QSize(48, 48));
    b.setPictureSize(0);
    EXPECT_EQ(size(), QSize(16, 16));
    b.setPicture(Picture::bitmap(solid(20, 10, Qt::red))); // sizes 0 and 1 keep the size
    EXPECT_EQ(size(), QSize(16, 16));
    b.setPictureSize(7); // not a size: nothing changes
    EXPECT_EQ(size(), QSize(16, 16));
    // The 20 x 10 picture was set while size 0 was in force and did not count then. Switching to
    // size 2 must fetch its dimensions now.
    b.setPictureSize(2);
    EXPECT_EQ(size(), QSize(20, 10));
    b.setPicture(Picture());
    EXPECT_EQ(size(), QSize(32, 32));
    b.setPictureSize(1);
    EXPECT_EQ(size(), QSize(32, 32));
}

// The kind comes from what the file contains, not from its name: JPEG data called photo.pic loads
// as a bitmap. An empty path and a missing file are different outcomes, the first a success with
// an Empty picture, the second a failure with no picture.
TEST_F(ButtonTest, LoadedPicturesKeepTheirKind)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    const QString ico = env.root() + "/Ico.Ico";
    ASSERT_TRUE(icon.save(ico, "ICO"));
    const QString pic = env.root() + "/photo.pic"; // JPEG data under another extension
    ASSERT_TRUE(solid(8, 6, Qt::blue).save(pic, "JPG"));
    bool ok = false;
    EXPECT_EQ(Picture::load(ico, &ok).kind(), Picture::Kind::Icon);
    EXPECT_EQ(Picture::load(pic, &ok).kind(), Picture::Kind::Bitmap);
    // The success flag is optional and may be left out.
    EXPECT_EQ(Picture::load(pic).ownSize(), QSize(8, 6));
    EXPECT_EQ(Picture::load(QString(), &ok).kind(), Picture::Kind::Empty);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Picture::load(env.root() + "/missing.bmp", &ok).isNone());
    EXPECT_FALSE(ok);
}

// Values are chosen to differ from the defaults where possible, so a property that loadCopy
// forgets shows up as a failed comparison. A property added to the button needs a line in both
// halves of this test.
TEST_F(ButtonTest, CopyTakesEveryProperty)
{
    TovrelButton *first = make(60, 30, "_", "Comm");
    QFont font = pinnedFont();
    // A fractional point size shows that the size is not rounded to a whole number on its way
    // through the font object and the copy.
    font.setPointSizeF(7.8);
    font.setBold(true);
    first->setButtonFont(font);
    first->setMousePointer(plat::vbCustom);
    first->setRaised(true);
    first->setBorderEdged(true);
    first->setShowFocusRect(false);
    first->setURL("http://example.org/");
    first->setPicturePosition(3);
    first->setPicture(Picture::bitmap(solid(8, 8, Qt::red)));
    first->setPictureHover(Picture::bitmap(solid(8, 8, Qt::blue)));
    first->setForeColor(0x0000ff);
    first->setBackColor(0x123456);
    first->setTag("Pause~~Пауза");
    TovrelButton *copy = first->loadCopy("Comm(1)");
    EXPECT_EQ(copy->parentWidget(), host.get());
    // isVisibleTo asks whether the copy would be seen if host were shown, so it detects a copy
    // that is itself hidden. The caller has to show it, as is done before the images are compared.
    EXPECT_FALSE(copy->isVisibleTo(host.get()));
    EXPECT_EQ(copy->geometry(), first->geometry());
    EXPECT_EQ(copy->tag(), "Pause~~Пауза");
    EXPECT_EQ(copy->caption(), "_");
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->drawingFont(), first->drawingFont());
    EXPECT_EQ(copy->buttonFont().name(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(copy->buttonFont().size(), 7.8);
    EXPECT_TRUE(copy->buttonFont().bold());
    EXPECT_EQ(copy->mousePointer(), 99);
    EXPECT_TRUE(copy->raised());
    EXPECT_TRUE(copy->borderEdged());
    EXPECT_FALSE(copy->showFocusRect());
    EXPECT_EQ(copy->url(), "http://example.org/");
    EXPECT_EQ(copy->picturePosition(), 3);
    EXPECT_EQ(copy->picture(), first->picture());
    EXPECT_EQ(copy->normalPicture(), first->picture());
    EXPECT_EQ(copy->pictureHover(), first->pictureHover());
    EXPECT_EQ(copy->foreColor(), 0x0000ffu);
    EXPECT_EQ(copy->backColor(), 0x123456u);
    copy->show();
    first->clearFocus(); // the focused button shows a deeper frame
    // Compares the painted result too, which catches a value that was copied but not applied. Both
    // buttons lie on the same spot, but grab renders a widget by itself, so the overlap does no
    // harm.
    EXPECT_EQ(copy->grab().toImage(), first->grab().toImage());
}

TEST_F(ButtonTest, FontObjectChangesRepaint)
{
    TovrelButton *b = make(80, 24, "Шрифт");
    QStringList reports;
    QObject::connect(b, &TovrelButton::propertyChanged, [&](const QString &k) { reports << k; });
    const QImage before = b->grab().toImage();
    // Changing the font object in place must reach the button: the drawing font follows and the
    // next image differs, with no call to setButtonFont.
    b->buttonFont().setName("Liberation Serif");
    EXPECT_EQ(b->drawingFont().family(), "Liberation Serif");
    EXPECT_NE(b->grab().toImage(), before);
    b->buttonFont().setBold(true);
    EXPECT_TRUE(b->drawingFont().bold());
    // Setting a whole font copies name, size and styles but not the weight.
    QFont light = pinnedFont();
    light.setWeight(QFont::Light);
    light.setItalic(true);
    // Bold was switched on just before. The new font is Light, which does not count as bold, so
    // the flag is cleared, while its italic style and family are taken over.
    b->setButtonFont(light);
    EXPECT_EQ(b->drawingFont().family(), "Liberation Sans");
    EXPECT_TRUE(b->drawingFont().italic());
    EXPECT_FALSE(b->drawingFont().bold());
    // Three changes were made but one was reported: edits through the font object stay silent, and
    // replacing the whole font sends "Font".
    EXPECT_EQ(reports, QStringList({"Font"}));
}

// ---------------------------------------------------------------- layout

TEST_F(ButtonTest, ShortCaptionIsCentredInTheInnerRectangle)
{
    TovrelButton *b = make(80, 24, "OK");
    const auto in = b->innerRect();
    // Rectangles hold left, top, right and bottom, with right and bottom exclusive. For 80 x 24
    // the inner area keeps 4 pixels free on each side, which leaves 72 x 16; the focus rectangle
    // checked below lies one pixel further out.
    EXPECT_EQ(in, (TovrelButton::Rect{4, 4, 76, 20}));
    const auto cap = b->captionRect();
    EXPECT_GT(cap.width(), 0);
    // Integer division drops the odd pixel: a caption 19 wide gives 4 + 53 / 2 = 30, so the spare
    // pixel ends up on the right.
    EXPECT_EQ(cap.left, 4 + (72 - cap.width()) / 2);
    EXPECT_EQ(cap.top, 4 + (16 - cap.height()) / 2);
    EXPECT_EQ(b->focusRect(), (TovrelButton::Rect{3, 3, 77, 21}));
}

TEST_F(ButtonTest, PictureLeftOfACaptionFortyPixelsWide)
{
    // Find a caption that measures 40 pixels with the pinned font.
    TovrelButton *b = make(100, 40);
    b->setPicture(Picture::bitmap(solid(32, 32, Qt::red)));
    // Text widths depend on the installed font and its rendering, so the test searches sizes and
    // words for a width of exactly 40 instead of assuming one.
    bool found = false;
    // The break below leaves only the loop over the words; the check of found in this condition
    // stops the loop over sizes, so the matching font and caption stay set on the button.
    for (int px = 8; px <= 20 && !found; ++px) {
        b->setButtonFont(pinnedFont(px));
        for (const char *text : {"ab", "abc", "abcd", "Wx", "Wxy", "ok", "Пуск", "Назад"}) {
            b->setCaption(text);
            if (b->captionRect().width() == 40) {
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found);
    // The inner area of 100 x 40 is 92 wide. Picture, gap and caption take 32 + 4 + 40 = 76, half
    // of the remaining 16 is 8, and 4 + 8 = 12. The picture then ends at 44 and the caption runs
    // from 48 to 88.
    EXPECT_EQ(b->pictureRect().left, 12);
    EXPECT_EQ(b->pictureRect().right, 44);
    EXPECT_EQ(b->pictureRect().top, 4 + (32 - 32) / 2);
    EXPECT_EQ(b->captionRect().left, 48);
    EXPECT_EQ(b->captionRect().right, 88);
}

TEST_F(ButtonTest, PicturePositionsFormOneCentredGroup)
{
    TovrelButton *b = make(120, 90, "Text");
    b->setPicture(Picture::bitmap(solid(32, 32, Qt::red)));
    // Positions 0 to 3 put the picture above, left of, right of and below the caption. Along that
    // axis the two are centred as one block with a 4 pixel gap; across it, each is centred by
    // itself.
    for (int pos = 0; pos <= 3; ++pos) {
        b->setPicturePosition(pos);
        const auto pic = b->pictureRect(), cap = b->captionRect(), in = b->innerRect();
        EXPECT_EQ(pic.width(), 32);
        EXPECT_EQ(pic.height(), 32);
        const bool vertical = pos == 0 || pos == 3;
        if (vertical) {
            // Named by their order on screen, so one set of formulas serves both arrangements: for
            // position 0 the picture comes first, for position 3 the caption.
            const auto &first = pos == 0 ? pic : cap, &second = pos == 0 ? cap : pic;
            EXPECT_EQ(second.top, first.bottom + 4) << pos;
            EXPECT_EQ(first.top, in.top + (in.height() - (32 + 4 + cap.height())) / 2) << pos;
            EXPECT_EQ(pic.left, in.left + (in.width() - 32) / 2) << pos;
            EXPECT_EQ(cap.left, in.left + (in.width() - cap.width()) / 2) << pos;
        } else {
            const auto &first = pos == 1 ? pic : cap, &second = pos == 1 ? cap : pic;
            EXPECT_EQ(second.left, first.right + 4) << pos;
            EXPECT_EQ(first.left, in.left + (in.width() - (32 + 4 + cap.width())) / 2) << pos;
            EXPECT_EQ(pic.top, in.top + (in.height() - 32) / 2) << pos;
            EXPECT_EQ(cap.top, in.top + (in.height() - cap.height()) / 2) << pos;
        }
    }
    // Without a caption the picture alone is centred; a too wide group sticks out equally.
    b->setCaption(QString());
    // An empty caption takes its gap away too. The inner area is 112 x 82, so the 32 x 32 picture
    // starts at 4 + 80 / 2 = 44 and 4 + 50 / 2 = 29.
    EXPECT_EQ(b->pictureRect(), (TovrelButton::Rect{44, 29, 76, 61}));
    b->setPicturePosition(1);
    b->setPictureWidth(200);
    b->setCaption("Text");
    // The 204 is the picture's 200 plus the gap. With a caption 24 wide the block is 228, and 4 +
    // (112 - 228) / 2 = -54: the start goes negative instead of being held at the edge, so the
    // block stays centred.
    EXPECT_EQ(b->pictureRect().left, 4 + (112 - (204 + b->captionRect().width())) / 2);
    EXPECT_LT(b->pictureRect().left, 0);
}

TEST_F(ButtonTest, TooSmallGrowsToTenPixels)
{
    // Width and height are raised to the minimum separately, the other side being left alone. Here
    // the small size is set before the button is shown, and below by resizing a visible one.
    TovrelButton *b = make(4, 30);
    EXPECT_EQ(b->size(), QSize(10, 30));
    b->resize(50, 2);
    EXPECT_EQ(b->size(), QSize(50, 10));
}

// ---------------------------------------------------------------- drawing

// Colours at the outer and inner edges of the frame: left, right, top, bottom.
struct Edges {
    QColor outerLeft, innerLeft, innerRight, outerRight, outerTop, outerBottom;
};

// Samples the middle of each side and so avoids the corners, where two differently coloured sides
// meet. For 60 x 30 that means x = 0, 1, 58 and 59 at y = 15. The buttons tested have no caption
// or picture that could reach these pixels.
Edges edgesOf(const QImage &img)
{
    const int w = img.width(), h = img.height(), my = h / 2, mx = w / 2;
    return {img.pixelColor(0, my),     img.pixelColor(1, my), img.pixelColor(w - 2, my),
            img.pixelColor(w - 1, my), img.pixelColor(mx, 0), img.pixelColor(mx, h - 1)};
}

TEST_F(ButtonTest, FramePixels)
{
    showHost();
    struct Case {
        const char *name;
        // The table's functions capture nothing, so the fixture is passed in for those that have
        // to move the pointer.
        std::function<void(ButtonTest *, TovrelButton *)> setup;
        Edges expected;
    };
    const Case cases[] = {
        {"flat", [](ButtonTest *, TovrelButton *) {}, {kFace, kFace, kFace, kFace, kFace, kFace}},
        {"hovered",
         [](ButtonTest *t, TovrelButton *b) {
             t->moveTo(b, {5, 5});
         },
         {kHighlight, kFace, kFace, kShadow, kHighlight, kShadow}},
        {"raised",
         [](ButtonTest *, TovrelButton *b) { b->setRaised(true); },
         {kHighlight, kFace, kFace, kShadow, kHighlight, kShadow}},
        {"pressed",
         [](ButtonTest *, TovrelButton *b) {
             QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
         },
         {kDark, kShadow, kLight, kHighlight, kDark, kHighlight}},
        {"etched",
         [](ButtonTest *, TovrelButton *b) { b->setBorderEdged(true); },
         {kShadow, kHighlight, kShadow, kHighlight, kShadow, kHighlight}},
        {"etched hovered",
         [](ButtonTest *t, TovrelButton *b) {
             b->setBorderEdged(true);
             t->moveTo(b, {5, 5});
         },
         {kDark, kHighlight, kShadow, kHighlight, kDark, kHighlight}},
        {"etched pressed",
         [](ButtonTest *, TovrelButton *b) {
             b->setBorderEdged(true);
             QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
         },
         {kDark, kShadow, kDark, kHighlight, kDark, kHighlight}},
        {"default",
         [](ButtonTest *, TovrelButton *b) { b->setDefault(true); },
         {kHighlight, kFace, kShadow, kDark, kHighlight, kDark}},
        {"focused raised",
         [](ButtonTest *, TovrelButton *b) {
             // Focus deepens a frame but does not create one: the raised button gets the colours
             // of the default button, while the flat button in the next case stays flat.
             b->setRaised(true);
             b->setFocus();
         },
         {kHighlight, kFace, kShadow, kDark, kHighlight, kDark}},
        {"focused flat",
         [](ButtonTest *, TovrelButton *b) { b->setFocus(); },
         {kFace, kFace, kFace, kFace, kFace, kFace}},
    };
    for (const Case &c : cases) {
        auto *b = make(60, 30);
        b->setShowFocusRect(false);
        c.setup(this, b);
        const Edges e = edgesOf(b->grab().toImage());
        EXPECT_EQ(e.outerLeft, c.expected.outerLeft) << c.name;
        EXPECT_EQ(e.innerLeft, c.expected.innerLeft) << c.name;
        EXPECT_EQ(e.innerRight, c.expected.innerRight) << c.name;
        EXPECT_EQ(e.outerRight, c.expected.outerRight) << c.name;
        EXPECT_EQ(e.outerTop, c.expected.outerTop) << c.name;
        EXPECT_EQ(e.outerBottom, c.expected.outerBottom) << c.name;
        // Done in every case, pressed or not, so that no held mouse button carries over into the
        // next one.
        QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
        // The next button is placed at the same position, so this one has to go first, together
        // with its focus and hover state.
        delete b;
    }
}

// The bounding box of the pixels that differ from the face colour inside the frame.
QRect inkBox(const QImage &img)
{
    // Starts as a null rectangle, which uniting with a pixel simply replaces. The result stays
    // empty if nothing was drawn.
    QRect box;
    // Three pixels are skipped on each side, enough to leave out the frame but not the focus
    // rectangle, which starts at 3. Callers therefore switch the focus rectangle off, or its dots
    // would count as ink.
    for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x)
            if (img.pixelColor(x, y) != kFace)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ButtonTest, CaptionAndPictureMoveWhenPressedAndTheFocusRectDoesNot)
{
    showHost();
    TovrelButton *b = make(80, 30, "Go");
    b->setShowFocusRect(false);
    const QRect idle = inkBox(b->grab().toImage());
    ASSERT_FALSE(idle.isEmpty());
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    // The press changes the frame as well, but the box ignores it, so the comparison sees just the
    // content moving one pixel right and down.
    EXPECT_EQ(inkBox(b->grab().toImage()), idle.translated(1, 1));
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});

    // The focus rectangle: every other pixel of (3,3)-(77,27) inverted, nothing moves.
    b->setCaption(QString());
    b->setShowFocusRect(true);
    b->setFocus();
    QImage img = b->grab().toImage();
    const QColor inverted(255 - kFace.red(), 255 - kFace.green(), 255 - kFace.blue());
    // The face value 200 inverts to 55. The sampled points fit a checkerboard in which an even x +
    // y is inverted: 3 + 3 = 6 and 76 + 26 = 102 are, 4 + 3 = 7 is not. Column 77 lies beyond the
    // exclusive right edge.
    EXPECT_EQ(img.pixelColor(3, 3), inverted);
    EXPECT_EQ(img.pixelColor(4, 3), kFace);
    EXPECT_EQ(img.pixelColor(76, 26), inverted);
    EXPECT_EQ(img.pixelColor(77, 26), kFace);
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    img = b->grab().toImage();
    EXPECT_EQ(img.pixelColor(3, 3), inverted);

    // Picture: a red square that moves with the press too.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    b->setShowFocusRect(false);
    b->setPicture(Picture::bitmap(solid(16, 16, Qt::red)));
    b->setPictureSize(0);
    // Read before the press and used for both images. While pressed, the old top left pixel shows
    // the face again and the red begins one pixel further in each direction.
    const auto r = b->pictureRect();
    img = b->grab().toImage();
    EXPECT_EQ(img.pixelColor(r.left, r.top), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(r.left - 1, r.top), kFace);
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    img = b->grab().toImage();
    EXPECT_EQ(img.pixelColor(r.left, r.top), kFace);
    EXPECT_EQ(img.pixelColor(r.left + 1, r.top + 1), QColor(Qt::red));
}

TEST_F(ButtonTest, AmpersandUnderlinesInsteadOfShowing)
{
    TovrelButton *b = make(80, 30, "a");
    // Off because its dots would be part of the ink box. Comparing the same letter with and
    // without the mark then keeps the font's own measurements out of the test.
    b->setShowFocusRect(false);
    const QRect plain = inkBox(b->grab().toImage());
    b->setCaption("&a");
    const QRect marked = inkBox(b->grab().toImage());
    EXPECT_EQ(marked.width(), plain.width());   // no "&" drawn
    EXPECT_GT(marked.bottom(), plain.bottom()); // the underline
}

TEST_F(ButtonTest, DisabledLookAndPictureBackground)
{
    TovrelButton *b = make(80, 30, "Go");
    b->setEnabled(false);
    QImage img = b->grab().toImage();
    // Smoothed glyph edges blend with the face: look at the dominant channel.
    bool highlight = false, shadow = false, text = false;
    // The whole image can be scanned because a flat button has no frame that would add highlight
    // or shadow colours. A focus rectangle would add grey 55 pixels that pass for text, but Qt
    // takes the focus from a disabled widget.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Half-blended with the face, the highlight becomes about (100, 228, 100) and still
            // passes. The shadow gives (164, 100, 100), just above the margin of 60, and black
            // text would give a grey of 100, below the limit of 150.
            highlight |= c.green() > c.red() + 60 && c.green() > c.blue() + 60;
            shadow |= c.red() > c.green() + 60 && c.red() > c.blue() + 60;
            text |= c.red() < 150 && c.red() == c.green() && c.green() == c.blue();
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(text);

    // Transparent parts of an icon show the background restored with the button, even
    // after BackColor changed.
    b->setEnabled(true);
    b->setCaption(QString());
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    b->setPicture(Picture::icon(icon));
    b->setPictureSize(0);
    b->setBackColor(0x00ffff); // yellow
    img = b->grab().toImage();
    const auto r = b->pictureRect();
    // The centre of the transparent icon keeps the old face colour, while the pixel at (1, 1),
    // outside the picture, shows that the button itself took the new one.
    EXPECT_EQ(img.pixelColor(r.left + 8, r.top + 8), kFace);
    EXPECT_EQ(img.pixelColor(1, 1), QColor(255, 255, 0));
    // A picture of another kind is a rectangle of that colour; an empty one shows nothing.
    b->setPicture(Picture::other(QSize(10, 10)));
    // Picture size 0 still forces 16 x 16, whatever size the new picture has, so the point taken
    // from the earlier rectangle lies inside it.
    EXPECT_EQ(b->grab().toImage().pixelColor(r.left + 8, r.top + 8), kFace);
    b->setPicture(Picture::empty());
    EXPECT_EQ(b->grab().toImage().pixelColor(r.left + 8, r.top + 8), QColor(255, 255, 0));
}

// ---------------------------------------------------------------- input

TEST_F(ButtonTest, DoubleClickClicksTwice)
{
    showHost();
    TovrelButton *b = make(80, 24, "Go");
    record(b);
    // The platform's order: press, release, double click (the second press), release.
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    QTest::mouseDClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(b->isPressed());
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    // On release the click is reported before MouseUp. Code that handles both signals can rely on
    // that order, and the second press of a double click gives the same three events as the first.
    EXPECT_EQ(log, QStringList({"MouseDown 1 0", "Click", "MouseUp 1 0", "MouseDown 1 0", "Click", "MouseUp 1 0"}));
}

TEST_F(ButtonTest, RightButtonNeverClicks)
{
    showHost();
    TovrelButton *b = make(80, 24, "Go");
    record(b);
    QTest::mousePress(b, Qt::RightButton, Qt::ShiftModifier, {5, 5});
    EXPECT_FALSE(b->isPressed());
    QTest::mouseRelease(b, Qt::RightButton, Qt::ShiftModifier, {5, 5});
    // The middle button, reported as 4, does click. The right button sends just its down and up
    // events and leaves the button looking released.
    QTest::mouseClick(b, Qt::MiddleButton, {}, {5, 5});
    EXPECT_EQ(log, QStringList({"MouseDown 2 1", "MouseUp 2 1", "MouseDown 4 0", "Click", "MouseUp 4 0"}));
}

TEST_F(ButtonTest, KeysAndTheLatch)
{
    struct Step {
        QEvent::Type type;
        Qt::Key key;
        bool autoRepeat;
    };
    const QEvent::Type D = QEvent::KeyPress, U = QEvent::KeyRelease;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int clicks;
    };
    // The first key to go down takes the latch, and a press counts as a click only if no other key
    // holds it. Shift kept down therefore blocks Enter, and releasing Shift frees the latch for
    // Space. Auto-repeated presses and releases of a held key neither free the latch nor click
    // again.
    const Case cases[] = {
        {"space held",
         {{D, Qt::Key_Space, false},
          {U, Qt::Key_Space, true},
          {D, Qt::Key_Space, true},
          {U, Qt::Key_Space, true},
          {D, Qt::Key_Space, true},
          {U, Qt::Key_Space, false}},
         1},
        {"enter", {{D, Qt::Key_Return, false}, {U, Qt::Key_Return, false}}, 1},
        {"shift held then enter",
         {{D, Qt::Key_Shift, false}, {D, Qt::Key_Return, false}, {U, Qt::Key_Return, false}, {U, Qt::Key_Shift, false}},
         0},
        {"shift released, then space",
         {{D, Qt::Key_Shift, false}, {U, Qt::Key_Shift, false}, {D, Qt::Key_Space, false}, {U, Qt::Key_Space, false}},
         1},
        {"letters", {{D, Qt::Key_A, false}, {U, Qt::Key_A, false}}, 0},
    };
    showHost();
    for (const Case &c : cases) {
        TovrelButton *b = make(80, 24, "Go");
        record(b);
        // The previous case's button wrote to the same log, so its lines have to go before clicks
        // are counted.
        log.clear();
        b->setFocus();
        for (const Step &s : c.steps) {
            key(b, s.type, s.key, s.autoRepeat);
            // Enter never shows the button pressed; Space does while held (unless
            // another key holds the latch).
            if (s.key == Qt::Key_Return) {
                EXPECT_FALSE(b->isPressed()) << c.name;
            } else if (s.key == Qt::Key_Space && s.type == D && c.clicks == 1) {
                EXPECT_TRUE(b->isPressed()) << c.name;
            }
        }
        EXPECT_EQ(only("Click").size(), c.clicks) << c.name;
        EXPECT_FALSE(b->isPressed()) << c.name;
        // Starts the next case with a fresh button, free of any latch or focus left by this one.
        delete b;
    }
}

TEST_F(ButtonTest, SpaceShowsPressedUntilReleasedOrFocusLeaves)
{
    showHost();
    TovrelButton *b = make(80, 24, "Go");
    TovrelButton *other = make(80, 24, "Other");
    // The helper puts buttons at one fixed position, so the second has to be moved off the first.
    other->move(10, 100);
    record(b);
    b->setFocus();
    key(b, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(b->isPressed());
    // Space clicks when it goes down, before its own KeyDown and KeyPress are reported, whereas a
    // mouse click waits for the release. 32 is the code of the space character.
    EXPECT_EQ(log, QStringList({"Click", "KeyDown 32 0", "KeyPress 32"}));
    // No key release is sent. Losing the focus alone has to end the pressed state, since the
    // release would go to the other button.
    other->setFocus();
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->hasFocusState());
}

TEST_F(ButtonTest, PressLeaveReleaseOutsideGivesNoClick)
{
    showHost();
    TovrelButton *b = make(80, 24, "Go");
    record(b);
    moveTo(b, {5, 5});
    QTest::mousePress(b, Qt::LeftButton, Qt::ShiftModifier, {5, 5});
    EXPECT_TRUE(b->isPressed());
    const QImage pressedFace = b->grab().toImage();
    moveTo(b, {150, 100}, Qt::LeftButton); // over the form, outside the button
    // Gives the hover timer time to run, so that the state is read after the button has noticed
    // the pointer leaving.
    plat::Sleep(10);
    EXPECT_FALSE(b->isHovered());
    EXPECT_TRUE(b->isPressed()); // still held, but shown released
    EXPECT_EQ(edgesOf(b->grab().toImage()).outerLeft, kFace);
    // The release still goes to the button although the point is outside it, as with a mouse held
    // by the pressed widget. It sends MouseUp without a click, and with no modifier given its
    // shift state is 0, unlike the press.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {150, 100});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(log, QStringList({"MouseIn 0", "MouseDown 1 1", "MouseOut 1", "MouseUp 1 0"}));
    EXPECT_NE(pressedFace, b->grab().toImage());
}

TEST_F(ButtonTest, ComingBackWhileHeldClicksOnce)
{
    showHost();
    TovrelButton *b = make(80, 24, "Go");
    record(b);
    moveTo(b, {5, 5});
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    moveTo(b, {150, 100}, Qt::LeftButton);
    plat::Sleep(10);
    moveTo(b, {6, 6}, Qt::LeftButton);
    // Coming back resumes the held press instead of starting a new one, so the one release gives
    // one click. The second MouseIn has no matching MouseOut because the pointer ends inside.
    EXPECT_EQ(edgesOf(b->grab().toImage()).outerLeft, kDark); // pressed again
    QTest::mouseRelease(b, Qt::LeftButton, {}, {6, 6});
    EXPECT_EQ(only("MouseIn").size(), 2);
    EXPECT_EQ(only("MouseOut").size(), 1);
    EXPECT_EQ(only("Click").size(), 1);
}

TEST_F(ButtonTest, HoverEndsWithinOneTickAndSwapsThePicture)
{
    showHost();
    TovrelButton *b = make(80, 40, "Go");
    const Picture normal = Picture::bitmap(solid(8, 8, Qt::red));
    const Picture hover = Picture::bitmap(solid(8, 8, Qt::blue));
    b->setPicture(normal);
    b->setPictureHover(hover);
    record(b);
    moveTo(b, {5, 5});
    EXPECT_TRUE(b->isHovered());
    // While hovered, picture returns what is being shown; normalPicture keeps the one that was
    // set, so it can be put back when the hover ends.
    EXPECT_EQ(b->picture(), hover);
    EXPECT_EQ(b->normalPicture(), normal);
    plat::Sleep(35); // the pointer stays: the timer keeps the hover
    EXPECT_TRUE(b->isHovered());
    plat::Sleep(3);
    QCursor::setPos(host->mapToGlobal(QPoint(250, 150))); // leaves without a move event
    // No event told the button that the pointer left, so the end of the hover has to come from its
    // timer looking at the cursor. Within these 9 milliseconds a tick has to occur.
    plat::Sleep(9);
    EXPECT_FALSE(b->isHovered());
    EXPECT_EQ(b->picture(), normal);
    EXPECT_EQ(log, QStringList({"MouseIn 0", "MouseOut 0"}));

    // Without a hover picture the picture stays.
    b->setPictureHover(Picture());
    moveTo(b, {5, 5});
    EXPECT_EQ(b->picture(), normal);
}

TEST_F(ButtonTest, EnterAndEscAsAccessKeys)
{
    showHost();
    auto *edit = new QLineEdit(host.get());
    edit->setGeometry(10, 150, 100, 20);
    edit->show();
    TovrelButton *ok = make(80, 24, "OK");
    TovrelButton *cancel = make(80, 24, "Cancel");
    cancel->move(100, 10);
    ok->setDefault(true);
    cancel->setCancel(true);
    int okClicks = 0, cancelClicks = 0;
    QObject::connect(ok, &TovrelButton::Click, [&] { ++okClicks; });
    QObject::connect(cancel, &TovrelButton::Click, [&] { ++cancelClicks; });
    edit->setFocus();
    // The keys go to the edit field, yet the default button answers Enter and the cancel button
    // Escape. The parent is a plain QWidget, so the default-button handling of QDialog plays no
    // part in this.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 1);
    // A focused button takes Enter itself.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 2);
    // A disabled button takes no access key.
    ok->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Calls the handler directly with 13, the carriage return code, so the disabled state is
    // tested there as well as through the key typed into the field.
    ok->accessKey(13);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(ButtonTest, ClickOpensOnlyWebAndMailAddresses)
{
    QStringList opened;
    // Collects addresses instead of starting a browser or mail program. Returning true reports the
    // opening as successful.
    plat::setUrlOpener([&](const QString &u) {
        opened << u;
        return true;
    });
    struct Case {
        const char *url;
        bool opens;
    };
    // The scheme is compared without regard to case, so "MAILTO:" opens too. Local paths, file
    // addresses, script schemes and an empty address lead to no call of the opener, though the
    // button is clicked just the same.
    const Case cases[] = {
        {"mailto:teacher@school.ru", true},  {"http://example.org/", true},  {"https://example.org/a?b=1", true},
        {"MAILTO:teacher@school.ru", true},  {"file:///etc/passwd", false},  {"/bin/sh", false},
        {"C:\\Windows\\notepad.exe", false}, {"javascript:alert(1)", false}, {"", false}};
    TovrelButton *b = make(80, 24, "Go");
    for (const Case &c : cases) {
        opened.clear();
        b->setURL(c.url);
        // Clicks through the access key, which needs no pointer or focus.
        b->accessKey(13);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
    // A click handler may delete the button (a form unloading): nothing runs after it.
    b->setURL("http://example.org/");
    opened.clear();
    // The handler destroys the button while its own signal is still being sent. The address is
    // opened after Click, so the button has to notice that it is gone and touch none of its
    // members; the empty list shows that the opening was skipped.
    QObject::connect(b, &TovrelButton::Click, b, [b] { delete b; });
    b->accessKey(13);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
