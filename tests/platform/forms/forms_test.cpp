#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "tests/tools/testenv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Each test gets a fresh host.
class FormsTest : public testenv::Test {
protected:
    void TearDown() override { plat::destroyHost(); }
};

TEST_F(FormsTest, ScreenIsTheFixedTestScreen)
{
    EXPECT_EQ(plat::Screen::Width(), 1024 * 15);
    EXPECT_EQ(plat::Screen::Height(), 768 * 15);
    EXPECT_EQ(plat::Screen::TwipsPerPixelX(), 15);
    plat::Form f;
    f.Show();
    EXPECT_EQ(plat::host().geometry(), QRect(0, 0, 1024, 768));
}

TEST_F(FormsTest, GeometryIsKeptInTwipsAsWritten)
{
    plat::Form f;
    f.Move(1234.5, 600, 3000, 1500);
    f.Show();
    EXPECT_EQ(f.Top(), 600);
    EXPECT_EQ(f.Left(), 1234.5);
    EXPECT_EQ(f.geometry(), QRect(82, 40, 200, 100));
    plat::Label l(&f);
    l.setTop(7); // half a pixel, rounded only on the widget
    EXPECT_EQ(l.Top(), 7);
    EXPECT_EQ(l.y(), 0);
}

TEST_F(FormsTest, ZOrderZeroRaisesAFormOnTheHost)
{
    plat::Form a, b;
    a.Show();
    b.Show();
    EXPECT_EQ(plat::host().forms().last(), &b);
    a.ZOrder(0);
    EXPECT_EQ(plat::host().forms().last(), &a);
    a.ZOrder(1);
    EXPECT_EQ(plat::host().forms().first(), &a);
}

TEST_F(FormsTest, MinimiseAndRestoreOfTheHostReachResizeHandlers)
{
    plat::Form photo, menu;
    photo.setWindowState(plat::vbMaximized);
    photo.Show();
    menu.Show();
    std::vector<int> seen;
    photo.onResize = [&] { seen.push_back(photo.WindowState()); };
    menu.onResize = [&] { seen.push_back(10 + menu.WindowState()); };
    photo.setWindowState(plat::vbMinimized);
    EXPECT_TRUE(plat::host().isMinimizedState());
    EXPECT_EQ(seen, (std::vector<int>{1, 11}));
    seen.clear();
    photo.setWindowState(plat::vbMaximized);
    EXPECT_FALSE(plat::host().isMinimizedState());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NE(seen.front() % 10, 1);
    EXPECT_EQ(photo.geometry(), plat::host().rect());
}

TEST_F(FormsTest, KeyPreviewSeesKeysBeforeTheFocusedControl)
{
    plat::Form f;
    f.setKeyPreview(true);
    plat::TextBox box(&f);
    f.Show();
    std::vector<QString> log;
    f.onKeyDown = [&](int &code, int shift) {
        log.push_back(QStringLiteral("form %1/%2").arg(code).arg(shift));
        if (code == plat::vbKeyF5)
            code = 0; // swallowed
    };
    box.onKeyDown = [&](int &code, int shift) { log.push_back(QStringLiteral("box %1/%2").arg(code).arg(shift)); };
    QTest::keyClick(box.editor(), Qt::Key_F3);
    QTest::keyClick(box.editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(box.editor(), Qt::Key_F5);
    // The Shift key itself comes first (16), then Enter with the Shift mask.
    EXPECT_EQ(log, (std::vector<QString>{"form 114/0", "box 114/0", "form 16/1", "box 16/1", "form 13/1", "box 13/1",
                                         "form 116/0"}));
    // Keys still reach the editor itself, once.
    QTest::keyClicks(box.editor(), "ab");
    EXPECT_EQ(box.Text(), "ab");
    // Without preview only the control sees its keys.
    log.clear();
    f.setKeyPreview(false);
    QTest::keyClick(box.editor(), Qt::Key_Escape);
    EXPECT_EQ(log, (std::vector<QString>{"box 27/0"}));
}

TEST_F(FormsTest, KeyPressCanSwallowACharacter)
{
    plat::Form f;
    plat::TextBox box(&f);
    f.Show();
    box.onKeyPress = [](int &ascii) {
        if (ascii == 'x')
            ascii = 0;
    };
    QTest::keyClicks(box.editor(), "axb");
    EXPECT_EQ(box.Text(), "ab");
}

TEST_F(FormsTest, OneMillisecondTimerFiresInsideAPollingLoopAndStopsItself)
{
    plat::Timer t;
    int ticks = 0;
    t.setInterval(1);
    t.onTick = [&] {
        ++ticks;
        t.setEnabled(false);
    };
    t.setEnabled(true);
    EXPECT_TRUE(plat::waitUntil([&] { return ticks > 0; }, 1000, 5));
    plat::Sleep(50);
    plat::DoEvents();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(t.enabled());
}

TEST_F(FormsTest, ComboBoxIndexRaisesClickEvenWhenUnchanged)
{
    plat::Form f;
    plat::ComboBox c(&f);
    int clicks = 0;
    c.onClick = [&] { ++clicks; };
    c.AddItem("one");
    c.AddItem("two");
    c.setListIndex(1);
    c.setListIndex(1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(c.Text(), "two");
    c.setItemData(c.NewIndex(), 42);
    EXPECT_EQ(c.ItemData(1), 42);
}

// A list-only combo's drop-down list is made when the combo is first used, and shows
// the font the combo was given before; later font changes reach it at once.
TEST_F(FormsTest, ComboListTakesTheComboFontWhenFirstOpened)
{
    plat::Form f;
    f.Move(0, 0, 6000, 6000);
    plat::ComboBox combo(&f, 2);
    combo.Move(300, 300, 3000, 400);
    combo.AddItem("one");
    combo.AddItem("two");
    combo.setFontName("Arial");
    combo.setFontSize(20);
    combo.setFontItalic(true);
    f.Show();
    const auto listWindows = [&] {
        int n = 0;
        for (QWidget *w : combo.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            n += w->isWindow();
        return n;
    };
    EXPECT_EQ(listWindows(), 0); // styled, never opened: no list made
    QTest::mouseClick(&combo, Qt::LeftButton);
    ASSERT_EQ(listWindows(), 1);
    EXPECT_TRUE(combo.view()->isVisible());
    EXPECT_EQ(combo.view()->font(), combo.font());
    EXPECT_TRUE(combo.view()->font().italic());
    combo.hidePopup();
    combo.setFontSize(10);
    EXPECT_EQ(combo.view()->font().pointSizeF(), 10);
}

TEST_F(FormsTest, SortedListBoxKeepsItemDataAndClicks)
{
    plat::Form f;
    f.Move(0, 0, 6000, 6000);
    plat::ListBox list(&f);
    list.Move(0, 0, 3000, 3000);
    list.setSorted(true);
    for (const auto &[text, data] : std::vector<std::pair<QString, int>>{{"Вера", 3}, {"анна", 1}, {"Борис", 2}}) {
        list.AddItem(text);
        list.setItemData(list.NewIndex(), data);
    }
    EXPECT_EQ(list.List(0), "анна");
    EXPECT_EQ(list.List(2), "Вера");
    EXPECT_EQ(list.ItemData(1), 2);
    f.Show();
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    const QRect r = list.visualItemRect(list.item(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks, 1);
    list.setListIndex(-1);
    EXPECT_EQ(list.Text(), "");
}

TEST_F(FormsTest, SortedListsOrderRussianNamesWithYoAmongYe)
{
    plat::Form f;
    plat::ListBox list(&f);
    plat::ComboBox combo(&f, 2);
    list.setSorted(true);
    combo.setSorted(true);
    const QStringList names = {"Яковлев", "ёлкин", "Жуков", "Ёжиков", "Ершов", "елисеев", "Дмитриев", "Елисеев"};
    for (const QString &n : names) {
        list.AddItem(n);
        combo.AddItem(n);
    }
    // Equal names without regard to case keep the order they came in.
    const QStringList expected = {"Дмитриев", "Ёжиков", "елисеев", "Елисеев", "ёлкин", "Ершов", "Жуков", "Яковлев"};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.List(i), expected[i]) << i;
        EXPECT_EQ(combo.itemText(i), expected[i]) << i;
    }
}

TEST_F(FormsTest, LabelAutoSizeWordWrapAndLineBreaks)
{
    plat::Form f;
    plat::Label l(&f);
    l.setFontName("Arial");
    l.setFontSize(12);
    l.setAutoSize(true);
    l.setCaption("Short");
    const double oneLine = l.Height();
    const double shortWidth = l.Width();
    l.setCaption("Short\rSecond line");
    EXPECT_NEAR(l.Height(), 2 * oneLine, 15);
    EXPECT_GT(l.Width(), shortWidth);
    EXPECT_EQ(l.Caption(), "Short\rSecond line");
    EXPECT_NEAR(l.Width(), l.TextWidth(l.Caption()), 15);

    l.setWordWrap(true);
    l.setWidth(1200);
    l.setCaption("many words that will not fit on one line of this label");
    EXPECT_EQ(l.Width(), 1200);
    EXPECT_GT(l.Height(), 2 * oneLine);
}

TEST_F(FormsTest, ControlArrayGrowsAsCopiesOfElementZero)
{
    plat::Form f;
    plat::ControlArray<plat::Label> labels;
    auto *first = labels.add(0, new plat::Label(&f));
    first->Move(150, 300, 1500, 450);
    first->setCaption("Пункт");
    first->setTag("Call \\ini\\a");
    first->setFontBold(true);
    std::vector<int> clicked;
    labels.onClick = [&](int i) { clicked.push_back(i); };
    plat::Label *third = labels.Load(3);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->Visible());
    EXPECT_EQ(third->Caption(), "Пункт");
    EXPECT_EQ(third->Tag(), "Call \\ini\\a");
    EXPECT_EQ(third->Width(), 1500);
    EXPECT_TRUE(third->FontBold());
    EXPECT_EQ(third->Index(), 3);
    EXPECT_EQ(labels.UBound(), 3);
    third->setTop(1500);
    third->setVisible(true);
    f.Move(0, 0, 6000, 6000);
    f.Show();
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked, (std::vector<int>{3, 0}));
    labels.Unload(3);
    EXPECT_FALSE(labels.exists(3));
}

class CountingForm : public plat::Form {
public:
    static inline int loads = 0;
    CountingForm()
    {
        onLoad = [] { ++loads; };
        onUnload = [this](int &cancel) { cancel = keep; };
    }
    int keep = 0;
};

TEST_F(FormsTest, FormsLoadOnFirstUseAndUnloadDeletes)
{
    CountingForm::loads = 0;
    plat::FormSlot<CountingForm> slot;
    EXPECT_FALSE(slot.loaded());
    slot->setCaption("Кронавия");
    slot->setCaption("again");
    EXPECT_EQ(CountingForm::loads, 1);
    slot->keep = 1;
    EXPECT_FALSE(slot.unload()); // cancelled
    EXPECT_TRUE(slot.loaded());
    slot->keep = 0;
    EXPECT_TRUE(slot.unload());
    EXPECT_FALSE(slot.loaded());
    slot->Show();
    EXPECT_EQ(CountingForm::loads, 2);

    plat::FormInstances<CountingForm> stack;
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(stack.add(), nullptr);
    EXPECT_EQ(stack.add(), nullptr); // five at most
    plat::Form::Unload(stack.top());
    EXPECT_EQ(stack.count(), 4);
    EXPECT_NE(stack.add(), nullptr);
}

TEST_F(FormsTest, UnloadFromAClickHandlerIsSafe)
{
    auto *f = new plat::Form;
    f->Move(0, 0, 3000, 3000);
    auto *exit = new plat::Label(f);
    exit->Move(0, 0, 1500, 450);
    QPointer<plat::Form> alive(f);
    exit->onClick = [f] { plat::Form::Unload(f); };
    f->Show();
    QTest::mouseClick(exit, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FormsTest, ImageWithoutPictureIsAClickZoneWithCustomPointer)
{
    plat::Form f;
    f.Move(0, 0, 6000, 6000);
    plat::Image zone(&f);
    zone.Move(1500, 1500, 1500, 1500);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    zone.setMouseIcon(icon);
    zone.setMousePointer(plat::vbCustom);
    f.Show();
    int button = 0;
    double x = -1, y = -1;
    zone.onMouseDown = [&](int b, int, double tx, double ty) { button = b, x = tx, y = ty; };
    QTest::mousePress(&zone, Qt::RightButton, {}, QPoint(10, 20));
    EXPECT_EQ(button, plat::vbRightButton);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 300);
    // QTest remembers a button held down for the clicks of later tests.
    QTest::mouseRelease(&zone, Qt::RightButton, {}, QPoint(10, 20));
    EXPECT_EQ(zone.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(zone.MousePointer(), plat::vbCustom);
}

TEST_F(FormsTest, ScrollBarChangeAndRange)
{
    plat::Form f;
    plat::ScrollBar bar(Qt::Vertical, &f);
    bar.setMin(-50);
    bar.setMax(50);
    bar.setSmallChange(10);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    bar.setValue(20);
    bar.setValue(20);
    bar.setValue(500);
    EXPECT_EQ(bar.Value(), 50);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bar.SmallChange(), 10);
}

TEST_F(FormsTest, CheckBoxValueRaisesClick)
{
    plat::Form f;
    plat::CheckBox box(&f);
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    box.setValue(1);
    EXPECT_EQ(box.Value(), 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormsTest, ScreenPointerFontsClipboardAndBeep)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    EXPECT_EQ(plat::Screen::MousePointer(), plat::vbHourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    plat::Screen::setMousePointer(plat::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QStringList fonts = plat::Screen::Fonts();
    for (const char *name : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"})
        EXPECT_TRUE(fonts.contains(name)) << name;
    EXPECT_EQ(plat::resolveFontFamily("Arial Cyr"), "Liberation Sans");
    EXPECT_EQ(plat::resolveFontFamily("Times New Roman Cyr"), "Liberation Serif");
    EXPECT_EQ(plat::resolveFontFamily("Courier New"), "Liberation Mono");

    plat::Clipboard::SetText("Текст");
    EXPECT_EQ(plat::Clipboard::GetText(), "Текст");
    const int beeps = plat::beepCount();
    plat::Beep();
    EXPECT_EQ(plat::beepCount(), beeps + 1);
}

TEST(VbNumbers, KeysColoursAndButtons)
{
    const std::vector<std::pair<int, int>> keys{
        {Qt::Key_Escape, 27}, {Qt::Key_Return, 13},   {Qt::Key_Enter, 13}, {Qt::Key_Space, 32}, {Qt::Key_Backspace, 8},
        {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},   {Qt::Key_Home, 36},  {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},     {Qt::Key_Right, 39},    {Qt::Key_Down, 40},  {Qt::Key_F1, 112},   {Qt::Key_F5, 116},
        {Qt::Key_A, 65},      {Qt::Key_Z, 90},        {Qt::Key_5, 53}};
    for (const auto &[qt, vb] : keys)
        EXPECT_EQ(plat::vbKeyCode(qt), vb) << qt;
    EXPECT_EQ(plat::vbShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(plat::vbButton(Qt::MiddleButton), 4);
    EXPECT_EQ(plat::vbColor(255), QColor(255, 0, 0));
    EXPECT_EQ(plat::vbColorValue(QColor(0, 0, 255)), 0xFF0000);
}

} // namespace

// One press is one MouseDown: a press that comes round again to the form beneath (Qt hands
// an unaccepted press on to the parent) does not act twice, and a disabled form takes none.
TEST_F(FormsTest, APressActsOnceAndNotOnADisabledForm)
{
    plat::Form f;
    f.Move(0, 0, 6000, 6000);
    plat::Image picture(&f);
    picture.Move(1500, 1500, 1500, 1500);
    f.Show();
    QStringList downs;
    picture.onMouseDown = [&](int, int, double, double) { downs << QStringLiteral("picture"); };
    f.onMouseDown = [&](int, int, double, double) { downs << QStringLiteral("form"); };

    QTest::mousePress(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    // The same press as it would reach the form when bubbling up.
    const QPoint global = picture.mapToGlobal(QPoint(10, 10));
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(f.mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    again.setTimestamp(static_cast<quint64>(QTest::lastMouseTimestamp)); // the press's own time
    QApplication::sendEvent(&f, &again);
    QTest::mouseRelease(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(downs, QStringList{QStringLiteral("picture")});

    QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(5, 5)); // a new press on the form
    EXPECT_EQ(downs, (QStringList{QStringLiteral("picture"), QStringLiteral("form")}));

    f.setEnabled(false);
    QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(downs.size(), 2);
}

// The keyboard stays with the program's active form: when the focused form goes away
// (hidden, or disabled while a choice runs), the next key still reaches the topmost form
// that can take it, through the host window as the keyboard delivers it.
TEST_F(FormsTest, KeysReachTheActiveFormWhenTheFocusedOneWentAway)
{
    plat::Form below, chooser;
    below.setKeyPreview(true);
    QStringList keys;
    below.onKeyDown = [&](int &code, int) { keys << QStringLiteral("below %1").arg(code); };
    below.Show();
    chooser.Show();
    chooser.setFocus();
    chooser.Hide();          // the choice is taken and its list goes
    plat::host().setFocus(); // as a window with no focused form receives the keys itself
    QWindow *window = plat::host().windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_F4);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("below 115"), QStringLiteral("below 27")}));
    EXPECT_EQ(plat::host().focusWidget(), &below);
    // A disabled form is passed over: the key is a stray one (the lecture's handler, which
    // the program wires at start, would end the program here; a recording one stands in).
    QStringList stray;
    plat::setStrayKeyHandler([&](int code) { stray << QStringLiteral("stray %1").arg(code); });
    below.setEnabled(false);
    plat::host().setFocus();
    QTest::keyClick(window, Qt::Key_F4);
    plat::setStrayKeyHandler(nullptr);
    EXPECT_EQ(keys.size(), 2);
    EXPECT_EQ(stray, QStringList{QStringLiteral("stray 115")});
}

namespace {

// A click at the middle of a control, as the window system delivers it to the window the
// control lies in (so it meets whatever blocks that window).
void clickAsTheScreenDoes(QWidget &control)
{
    QWindow *window = control.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, control.mapTo(control.window(), control.rect().center()));
}

// A key as the keyboard delivers it: to the window that has the keyboard.
void typeAsTheKeyboardDoes(char key)
{
    QWindow *window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, key);
}

// A window of its own with a button and a box, in its place on the screen.
struct Dialog {
    explicit Dialog(double left) : box(&form), button(&form)
    {
        form.Move(left, 1500, 4500, 3000);
        box.Move(300, 300, 3000, 400);
        button.Move(300, 1200, 1500, 400);
    }
    plat::Form form{plat::Form::Windowed};
    plat::TextBox box; // first: it takes the keyboard when the form opens
    plat::CommandButton button;
};

} // namespace

// A form shown modally takes the program's input until it closes: a click on a control of
// the lecture screen under it does nothing, a key sent to that screen goes nowhere, and
// the keyboard stays in the modal form; when it closes, the screen takes clicks again.
TEST_F(FormsTest, AModalFormKeepsClicksAndKeysFromTheFormsUnderIt)
{
    plat::Form below;
    below.Move(0, 0, 15000, 11000);
    plat::CommandButton belowButton(&below);
    belowButton.Move(300, 6000, 1500, 400);
    below.setKeyPreview(true);
    QStringList events;
    belowButton.onClick = [&] { events << QStringLiteral("below clicked"); };
    below.onKeyDown = [&](int &code, int) { events << QStringLiteral("below key %1").arg(code); };
    below.Show();
    plat::host().activateWindow();

    Dialog dialog(1500);
    dialog.button.onClick = [&] { events << QStringLiteral("dialog clicked"); };
    QTimer::singleShot(0, [&] {
        clickAsTheScreenDoes(belowButton);
        QTest::keyClick(plat::host().windowHandle(), Qt::Key_Escape);
        typeAsTheKeyboardDoes('w');
        clickAsTheScreenDoes(dialog.button);
        dialog.form.Hide();
    });
    dialog.form.Show(1);
    EXPECT_EQ(events, QStringList{QStringLiteral("dialog clicked")});
    EXPECT_EQ(dialog.box.Text(), QStringLiteral("w"));

    clickAsTheScreenDoes(belowButton);
    EXPECT_EQ(events.last(), QStringLiteral("below clicked"));
}

// Modal forms opened one over the other: the newest takes the clicks and the keys, the
// one under it none until the newest closes.
TEST_F(FormsTest, OfModalFormsOneOverTheOtherTheNewestWorks)
{
    plat::Form below;
    below.Show();
    Dialog outer(1500), inner(7500);
    QStringList events;
    outer.button.onClick = [&] { events << QStringLiteral("outer clicked"); };
    inner.button.onClick = [&] { events << QStringLiteral("inner clicked"); };
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            clickAsTheScreenDoes(outer.button);
            typeAsTheKeyboardDoes('i');
            clickAsTheScreenDoes(inner.button);
            inner.form.Hide();
        });
        inner.form.Show(1);
        QCoreApplication::processEvents(); // the window system hands the keyboard back
        typeAsTheKeyboardDoes('o');
        clickAsTheScreenDoes(outer.button);
        outer.form.Hide();
    });
    outer.form.Show(1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("inner clicked"), QStringLiteral("outer clicked")}));
    EXPECT_EQ(inner.box.Text(), QStringLiteral("i"));
    EXPECT_EQ(outer.box.Text(), QStringLiteral("o"));
}

// A picture control that covers its whole rectangle with opaque pixels (stretched, or at
// least its size) tells the window so, which then leaves out its ground under it; where
// the picture has transparency or leaves part of the control bare, the form's ground shows.
TEST_F(FormsTest, APictureControlCoversTheFormOnlyWhereItsPicturePaints)
{
    QImage opaque(20, 10, QImage::Format_RGB32);
    opaque.fill(qRgb(0, 0, 255));
    QImage halfClear(20, 10, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            halfClear.setPixel(x, y, qRgb(0, 0, 255));
    struct Case {
        const char *what;
        QImage picture;
        bool stretch;
        bool opaque;
        QRgb left, right; // near the control's top left corner; in its right half
    };
    const QRgb blue = qRgb(0, 0, 255), ground = qRgb(255, 0, 0);
    const Case cases[] = {
        {"an opaque picture stretched", opaque, true, true, blue, blue},
        {"a picture half transparent", halfClear, true, false, blue, ground},
        {"an opaque picture narrower than the control", opaque, false, false, blue, ground},
        {"no picture", QImage(), true, false, ground, ground},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        plat::Form f;
        f.Move(0, 0, 3000, 3000);
        f.setBackColor(0x0000FF); // red, in VB's BGR order
        plat::Image picture(&f);
        picture.setStretch(c.stretch);
        picture.setPicture(c.picture);
        picture.Move(0, 0, 1200, 300); // 80 x 20 pixels, wider than a picture at its size
        f.Show();
        EXPECT_EQ(picture.testAttribute(Qt::WA_OpaquePaintEvent), c.opaque);
        const QImage shot = f.grab().toImage();
        EXPECT_EQ(shot.pixel(5, 5), c.left);
        EXPECT_EQ(shot.pixel(60, 10), c.right);
        EXPECT_EQ(shot.pixel(40, 40), ground); // below the control
    }
}
