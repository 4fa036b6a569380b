/*
 * Draws a push button with a caption, a picture and an optional address, and turns Qt input into
 * the events a form handles. Changes to what shows are followed by Refresh, which works out the
 * layout and composes the whole face in m_face; paintEvent only copies that image. Hovering swaps
 * m_picture for the hover picture while m_normalPicture keeps the one to restore. readProperties
 * and writeProperties carry the settings through a PropertyBag, with m_quiet holding back reports
 * and redraws during loading. Code that continues after emitting an event first checks that the
 * button still exists.
 */
#include "controls/tovrelbutton/tovrelbutton.h"

#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/shellopen.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <algorithm>

using tovrel::Picture;
using tovrel::PropertyBag;

namespace {

// Every halving in the layout truncates toward zero (half(-5) = -2); C++ division does.
int half(int n) { return n / 2; }

// Held as int32_t because writeProperties casts its colours to the same type before comparing them
// with these defaults.
const QVariant kDefaultBackColor = QVariant(int32_t(tovrel::systemColor(tovrel::ColorButtonFace)));
const QVariant kDefaultForeColor = QVariant(int32_t(tovrel::systemColor(tovrel::ColorButtonText)));

QVariant pictureValue(const Picture &p) { return QVariant::fromValue(p); }

// A guard for code that goes on after raising an event: a handler may delete the button
// (a form unloads at once).
using Alive = QPointer<TovrelButton>;

} // namespace

TovrelButton::TovrelButton(QWidget *parent, const QString &name)
    : QWidget(parent), m_gFont(new tovrel::ButtonFont(this)), m_overTimer(new plat::Timer(this))
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent covers the widget with m_face, so Qt need not clear the background first; this
    // avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_overTimer->setInterval(10);
    // The timer ends a hover: mouseMoveEvent starts it when the mouse comes in, and overTimerTick
    // stops it once the mouse has gone.
    m_overTimer->onTick = [this] { overTimerTick(); };
    connect(m_gFont, &tovrel::ButtonFont::fontChanged, this, [this] { onFontChanged(); });
}

TovrelButton::~TovrelButton() = default;

// ---------------------------------------------------------------- creation and storage

QFont TovrelButton::ambientFont() const { return parentWidget() ? parentWidget()->font() : QApplication::font(); }

// With a parent, the colour comes from whichever palette role the parent paints its background
// with, not from a fixed one.
uint32_t TovrelButton::ambientBackColor() const
{
    if (!parentWidget())
        return tovrel::systemColor(tovrel::ColorButtonFace);
    const QWidget *p = parentWidget();
    return tovrel::colorValue(p->palette().color(p->backgroundRole()));
}

// Sets up a newly placed button from its surroundings. It does not redraw by itself, and a button
// restored from a bag gets its values from readProperties instead.
void TovrelButton::initNew()
{
    m_pictBackColor = ambientBackColor();
    m_showBorderOnFocus = true;
    m_showFocusRect = true;
    m_drawFont = ambientFont();
    m_gFont->assign(m_drawFont);
    m_caption = ambientDisplayName();
    m_picturePosition = 1;
    m_pictureWidth = 32;
    m_pictureHeight = 32;
    m_pictureSize = 1;
    m_pictureHover = Picture::empty();
    m_normalPicture = Picture::empty();
    m_raised = false;
    m_borderEdged = false;
    m_url.clear();
}

void TovrelButton::readProperties(const PropertyBag &bag)
{
    // While m_quiet is set, changeEvent neither reports nor redraws, so setEnabled below cannot
    // draw a half-loaded button. The single Refresh at the end shows the finished state.
    m_quiet = true;
    m_backColor = uint32_t(tovrel::toLong(bag.read("BackColor", kDefaultBackColor)));
    // The picture's backing colour follows the loaded BackColor; DrawPicture fills its scratch
    // image with it before drawing.
    m_pictBackColor = m_backColor;
    m_showFocusRect = tovrel::toBool(bag.read("ShowFocusRect", true));
    m_showBorderOnFocus = tovrel::toBool(bag.read("ShowBorderOnFocus", true));
    m_caption = bag.read("Caption", ambientDisplayName()).toString();
    m_picturePosition = tovrel::toLong(bag.read("PicturePosition", 1));
    m_picture = tovrel::toPicture(bag.read("Picture"));
    m_pictureWidth = tovrel::toLong(bag.read("PictureWidth", 32));
    m_pictureHeight = tovrel::toLong(bag.read("PictureHeight", 32));
    m_pictureSize = tovrel::toLong(bag.read("PictureSize", 1));
    m_drawFont = tovrel::toFont(bag.read("Font"), ambientFont());
    m_gFont->assign(tovrel::toFont(bag.read("Font"), ambientFont()));
    m_pictureHover = tovrel::toPicture(bag.read("PictureHover"));
    // The same key is read a second time for the copy that overTimerTick puts back when a hover
    // ends.
    m_normalPicture = tovrel::toPicture(bag.read("Picture"));
    m_quiet = false;
    setMouseIcon(tovrel::toPicture(bag.read("MouseIcon"))); // the one restore that reports
    // Silence must return before setEnabled, whose change event would otherwise report "Enabled"
    // and redraw too early.
    m_quiet = true;
    // A description without "Enabled" is a disabled button: the key's default is empty.
    setEnabled(tovrel::toBool(bag.read("Enabled")));
    m_mousePointer = int16_t(tovrel::toLong(bag.read("MousePointer", 0)));
    // The cursor depends on both icon and pointer. setMouseIcon already applied it with the old
    // pointer value, so it is applied again now that both are loaded.
    applyCursor();
    m_foreColor = uint32_t(tovrel::toLong(bag.read("ForeColor", kDefaultForeColor)));
    m_raised = tovrel::toBool(bag.read("Raised", false));
    m_borderEdged = tovrel::toBool(bag.read("BorderEdged", false));
    m_url = bag.read("URL", QString()).toString();
    m_quiet = false;
    Refresh();
}

// The defaults here have to match those in readProperties, since a value equal to its default
// leaves no key behind. A changed default on one side alone would alter buttons on their way
// through the bag.
void TovrelButton::writeProperties(PropertyBag &bag) const
{
    bag.write("Caption", m_caption, ambientDisplayName());
    bag.write("PicturePosition", m_picturePosition, 1);
    bag.write("Picture", pictureValue(m_picture), pictureValue(Picture()));
    bag.write("PictureWidth", m_pictureWidth, 32);
    bag.write("PictureHeight", m_pictureHeight, 32);
    bag.write("PictureSize", m_pictureSize, 1);
    bag.write("PictureHover", pictureValue(m_pictureHover), pictureValue(Picture()));
    // The invalid default equals False, so a disabled button stores nothing and an enabled one
    // stores True. That fits the reader, which takes a missing key as disabled.
    bag.write("Enabled", isEnabled(), QVariant());
    bag.write("Font", m_drawFont, ambientFont());
    bag.write("MouseIcon", pictureValue(m_mouseIcon), pictureValue(Picture()));
    bag.write("MousePointer", m_mousePointer, 0);
    bag.write("ShowBorderOnFocus", m_showBorderOnFocus, true);
    bag.write("ShowFocusRect", m_showFocusRect, true);
    bag.write("Raised", m_raised, false);
    bag.write("BorderEdged", m_borderEdged, false);
    bag.write("URL", m_url, QString());
    bag.write("BackColor", int32_t(m_backColor), kDefaultBackColor);
    bag.write("ForeColor", int32_t(m_foreColor), kDefaultForeColor);
}

// Copies the settings by writing them to a temporary bag and reading them into a new button, so a
// property missing from either step is not copied. The copy is a child of the same parent, which
// then owns it; without a parent the caller must delete it.
TovrelButton *TovrelButton::loadCopy(const QString &name) const
{
    auto *copy = new TovrelButton(parentWidget(), name);
    copy->setPalette(palette());
    // User mode is not in the bag. It is set before readProperties so that the Refresh there
    // already draws the right border.
    copy->m_userMode = m_userMode;
    PropertyBag bag;
    writeProperties(bag);
    copy->readProperties(bag);
    copy->setGeometry(geometry());
    copy->setTag(m_tag);
    // The copy stays hidden until the caller shows it.
    copy->hide();
    return copy;
}

// ---------------------------------------------------------------- properties

void TovrelButton::setButtonFont(const QFont &font)
{
    // Weight and character set stay as they are; each attribute announces itself.
    m_gFont->setName(font.family());
    // The setters change m_gFont, not m_drawFont. The face takes up the new font when fontChanged
    // reaches onFontChanged.
    m_gFont->setSize(tovrel::pointSizeOf(font));
    m_gFont->setBold(font.bold());
    m_gFont->setItalic(font.italic());
    m_gFont->setUnderline(font.underline());
    m_gFont->setStrikethrough(font.strikeOut());
    report("Font");
}

void TovrelButton::onFontChanged()
{
    m_drawFont = m_gFont->font();
    Refresh();
}

void TovrelButton::setMousePointer(int pointer)
{
    m_mousePointer = int16_t(pointer);
    report("MousePointer");
    applyCursor();
}

void TovrelButton::setMouseIcon(const Picture &icon)
{
    m_mouseIcon = icon;
    if (!m_quiet)
        report("MouseIcon");
    applyCursor();
}

// Chooses the cursor from m_mousePointer. Both the default pointer and a custom pointer without an
// image fall back to unsetCursor, which lets the parent's cursor show through.
void TovrelButton::applyCursor()
{
    if (m_mousePointer == plat::vbDefault) {
        unsetCursor();
    } else if (m_mousePointer == plat::vbCustom) {
        if (m_mouseIcon.image().isNull())
            unsetCursor();
        else
            setCursor(QCursor(QPixmap::fromImage(m_mouseIcon.image())));
    } else {
        setCursor(tovrel::cursorShape(m_mousePointer));
    }
}

// Sets the value, reports it and then redraws, as the setters below for visible properties do.
// Without Refresh the old image in m_face would stay on screen.
void TovrelButton::setShowBorderOnFocus(bool on)
{
    m_showBorderOnFocus = on;
    report("ShowBorderOnFocus");
    Refresh();
}
void TovrelButton::setShowFocusRect(bool on)
{
    m_showFocusRect = on;
    report("ShowFocusRect");
    Refresh();
}
void TovrelButton::setRaised(bool on)
{
    m_raised = on;
    report("Raised");
    Refresh();
}
void TovrelButton::setBorderEdged(bool on)
{
    m_borderEdged = on;
    report("BorderEdged");
    Refresh();
}
// The address is not drawn, so no Refresh is needed; GoToURL reads it at the next click.
void TovrelButton::setURL(const QString &url)
{
    m_url = url;
    report("URL");
}
void TovrelButton::setCaption(const QString &caption)
{
    m_caption = caption;
    report("Caption");
    Refresh();
}
void TovrelButton::setPicturePosition(int position)
{
    m_picturePosition = position;
    report("PicturePosition");
    Refresh();
}
void TovrelButton::setPictureWidth(int width)
{
    m_pictureWidth = width;
    report("PictureWidth");
    Refresh();
}
void TovrelButton::setPictureHeight(int height)
{
    m_pictureHeight = height;
    report("PictureHeight");
    Refresh();
}

void TovrelButton::setPicture(const Picture &picture)
{
    // Both copies are set, so the new picture shows at once, even during a hover, and is still
    // there when the hover ends.
    m_picture = m_normalPicture = picture;
    report("Picture");
    // Size mode 2 follows the picture: a 48 x 20 bitmap sets width 48 and height 20, no picture
    // gives 32 x 32, and an empty picture gives 0 x 0.
    if (m_pictureSize == 2) {
        const QSize own = picture.isNone() ? QSize(32, 32) : picture.ownSize();
        m_pictureWidth = own.width();
        m_pictureHeight = own.height();
    }
    Refresh();
}

void TovrelButton::setPictureSize(int size)
{
    m_pictureSize = size;
    report("PictureSize");
    // Mode 0 gives 16 x 16, mode 1 gives 32 x 32 and mode 2 the picture's own size. With another
    // value the present width and height stay.
    if (size == 0 || size == 1) {
        m_pictureWidth = m_pictureHeight = size == 0 ? 16 : 32;
    } else if (size == 2) {
        const QSize own = m_picture.isNone() ? QSize(32, 32) : m_picture.ownSize();
        m_pictureWidth = own.width();
        m_pictureHeight = own.height();
    }
    Refresh();
}

void TovrelButton::setPictureHover(const Picture &picture)
{
    // Shows from the next time the mouse comes over the button.
    m_pictureHover = picture;
    report("PictureHover");
}

void TovrelButton::setForeColor(uint32_t color)
{
    m_foreColor = color;
    report("ForeColor");
    Refresh();
}
void TovrelButton::setBackColor(uint32_t color)
{
    m_backColor = color;
    report("BackColor");
    Refresh();
}

// Unlike setCancel, this redraws, because DrawBorder gives a default button a heavier frame.
void TovrelButton::setDefault(bool on)
{
    m_default = on;
    updateShortcuts();
    Refresh();
}

void TovrelButton::setCancel(bool on)
{
    m_cancel = on;
    updateShortcuts();
}

// Brings the window-wide keys in line with m_default and m_cancel. A shortcut is created the first
// time it is needed and afterwards only switched on or off, so repeated calls do not add
// duplicates. The pointer is taken by reference so that the new object lands in the member.
void TovrelButton::updateShortcuts()
{
    auto make = [this](QShortcut *&key, Qt::Key k, int ascii, bool on) {
        if (on && !key)
            key = new QShortcut(
                QKeySequence(k), this, [this, ascii] { accessKey(ascii); }, Qt::WindowShortcut);
        if (key)
            key->setEnabled(on);
    };
    make(m_enterKey, Qt::Key_Return, 13, m_default);
    // Qt treats the main and keypad Enter keys as different keys; both pass 13 to accessKey.
    make(m_enterPadKey, Qt::Key_Enter, 13, m_default);
    make(m_escKey, Qt::Key_Escape, 27, m_cancel);
}

void TovrelButton::setUserMode(bool on)
{
    m_userMode = on;
    Refresh();
}

void TovrelButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Applies to setEnabled from outside, which has no setter of its own here: the change is
        // noticed, reported and drawn at this point.
        if (!m_quiet) {
            report("Enabled");
            Refresh();
        }
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        // The container's ambient properties changed.
        if (!m_quiet)
            Refresh();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- drawing

void TovrelButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Never smaller than 10 pixels (150 twips) either way.
    if (width() < 10 || height() < 10)
        resize(std::max(width(), 10), std::max(height(), 10));
    // Right and bottom are exclusive: at width 100 the outline runs from column 3 to column 96,
    // leaving three pixels free on each side.
    m_focusRect = {3, 3, width() - 3, height() - 3};
    Refresh();
}

void TovrelButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_face);
}

// Rebuilds the complete face from the current members; call it after changing anything visible.
// Layout comes first because the drawing steps use its rectangles. The caption is drawn after the
// focus outline and the border last, so each lies over what came before.
void TovrelButton::Refresh()
{
    // The face is composed off-screen and shown in one step.
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (m_face.size() != size)
        m_face = QImage(size, QImage::Format_RGB32);
    // The old face is wiped fully. DrawFocusRect inverts pixels, so drawing over an earlier
    // outline would erase it instead of renewing it.
    m_face.fill(resolve(m_backColor));
    {
        QPainter p(&m_face);
        // The font must be on the painter before CalcLayout, which measures the caption with the
        // painter's metrics.
        p.setFont(m_drawFont);
        CalcLayout(p);
        DrawPicture(p);
        if (m_hasFocus && m_showFocusRect)
            DrawFocusRect(p);
        DrawCaption(p);
        DrawBorder(p);
    }
    update();
}

// Measured against m_face, so the margin fits the resolution of the image the text is drawn on.
int TovrelButton::captionMargin(const QFont &font) const
{
    // One average character width on each side of the text.
    return QFontMetrics(font, &m_face).averageCharWidth();
}

namespace {

// The caption's metrics as the face draws it: the same font, on an image as the face is.
QFontMetrics faceMetrics(const QFont &font)
{
    static const QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, const_cast<QImage *>(&device));
}

} // namespace

QSize TovrelButton::oneLineCaptionSize() const
{
    // The huge rectangle keeps long text from wrapping. Text of 50 x 13 with an average character
    // width of 6 gives 50 + 12 + 2 + 8 = 72 by 13 + 8 = 21.
    const QFontMetrics fm = faceMetrics(m_drawFont);
    const QRect r =
        fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, m_caption);
    // The inner rectangle leaves 4 pixels at the left and top and 3 (plus the last
    // column) at the right and bottom; the caption keeps one margin each side and the
    // spare pixel the drawing adds.
    return {r.width() + 2 * fm.averageCharWidth() + 2 + 8, r.height() + 8};
}

QSize TovrelButton::captionExtentAt(int faceWidth) const
{
    // As MeasureCaption: wrapped to the inner width less one margin each side.
    const QFontMetrics fm = faceMetrics(m_drawFont);
    // At face width 100 and average character width 6 the text wraps at 100 - 8 - 12 = 80, the
    // same as in MeasureCaption. The size returned is the text alone, without margins.
    const int wrap = std::max(faceWidth - 8 - 2 * fm.averageCharWidth(), 1);
    return fm
        .boundingRect(QRect(0, 0, wrap, 1 << 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, m_caption)
        .size();
}

// Places picture and caption inside the inner rectangle and leaves the results in m_pictureRect
// and m_captionRect. When the content is larger than the room, the halved difference is negative
// and it sticks out on both sides.
void TovrelButton::CalcLayout(QPainter &p)
{
    m_outerRect = {0, 0, width() - 1, height() - 1};
    m_innerRect = {4, 4, m_outerRect.right - 3, m_outerRect.bottom - 3};
    const Rect &in = m_innerRect;
    const int IW = in.width(), IH = in.height();
    const int PW = m_pictureWidth, PH = m_pictureHeight;

    if (m_picture.isNone()) {
        // MeasureCaption takes its wrapping width from m_captionRect and then replaces it with the
        // centred text box, so with no picture nothing more is needed.
        m_captionRect = in;
        int cw, ch;
        MeasureCaption(p, cw, ch);
        return;
    }
    // Only the picture is placed; m_captionRect keeps its old value, which does no harm because
    // DrawCaption returns when there is no text.
    if (m_caption.isEmpty()) {
        const int left = in.left + half(IW - PW), top = in.top + half(IH - PH);
        m_pictureRect = {left, top, left + PW, top + PH};
        return;
    }
    // Starting again from the full inner width matters: the rectangle still holds the last,
    // narrower result, and wrapping to that would squeeze the text further with each redraw.
    m_captionRect = in;
    int CW, CH;
    MeasureCaption(p, CW, CH);
    int pl = 0, pt = 0, cl = 0, ct = 0;
    switch (m_picturePosition) {
    case 0: // above
        pl = in.left + half(IW - PW);
        pt = in.top + half(IH - (PH + 4 + CH));
        cl = in.left + half(IW - CW);
        ct = pt + PH + 4;
        break;
    // On a 100 x 40 face the inner area is 92 x 32 from (4, 4). A 32 x 32 picture and a 40 x 13
    // caption take 76 across, so the picture starts at 4 + 8 = 12 and the caption at 12 + 32 + 4 =
    // 48, with its top at 4 + 9 = 13.
    case 1: // left of
        pl = in.left + half(IW - (PW + 4 + CW));
        pt = in.top + half(IH - PH);
        cl = pl + PW + 4;
        ct = in.top + half(IH - CH);
        break;
    case 2: // right of
        cl = in.left + half(IW - (PW + 4 + CW));
        ct = in.top + half(IH - CH);
        pl = cl + CW + 4;
        pt = in.top + half(IH - PH);
        break;
    case 3: // below
        cl = in.left + half(IW - CW);
        ct = in.top + half(IH - (PH + 4 + CH));
        pl = in.left + half(IW - PW);
        pt = ct + CH + 4;
        break;
    default:
        // Another position: the caption stays centred and the picture keeps the place the
        // last valid layout gave it.
        return;
    }
    m_pictureRect = {pl, pt, pl + PW, pt + PH};
    m_captionRect = {cl, ct, cl + CW, ct + CH};
}

void TovrelButton::MeasureCaption(QPainter &p, int &cw, int &ch)
{
    // The text is word-wrapped to the width of the caption rectangle less the margins;
    // the measured extent includes the margins. No text measures 0 x 0.
    cw = ch = 0;
    if (!m_caption.isEmpty()) {
        const int margin = captionMargin(p.font());
        // The caller must have set m_captionRect to the available room. The lower bound of 1 keeps
        // the wrapping width positive on a very narrow button.
        const int wrap = std::max(m_captionRect.width() - 2 * margin, 1);
        const QRect r = p.fontMetrics().boundingRect(
            QRect(0, 0, wrap, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
            m_caption);
        cw = r.width() + 2 * margin;
        ch = r.height();
    }
    const Rect &in = m_innerRect;
    const int left = in.left + half(in.width() - cw), top = in.top + half(in.height() - ch);
    m_captionRect = {left, top, left + cw, top + ch};
}

void TovrelButton::DrawPicture(QPainter &p)
{
    if (m_picture.isNone())
        return;
    Rect target = m_pictureRect;
    // The picture moves one pixel right and down while pressed, as the caption does in
    // DrawCaption.
    if (m_isPressed)
        target = {target.left + 1, target.top + 1, target.right + 1, target.bottom + 1};
    const QSize own = m_picture.ownSize();
    if (own.isEmpty())
        return; // an empty picture: its room stays blank
    // The scratch surface: the picture's own size, cleared to its background colour.
    QImage pict(own, QImage::Format_RGB32);
    const QColor back = resolve(m_pictBackColor);
    pict.fill(back);
    const QImage &image = m_picture.image();
    // A picture with a size but no image leaves the plain background colour in its place.
    if (!image.isNull()) {
        if (isEnabled()) {
            QPainter q(&pict);
            q.drawImage(0, 0, image);
        } else {
            // The disabled look: the picture's dark parts embossed, highlight one pixel
            // right and down under shadow.
            const QColor hi = resolve(tovrel::systemColor(tovrel::ColorButtonHighlight));
            const QColor sh = resolve(tovrel::systemColor(tovrel::ColorButtonShadow));
            // A fixed 32-bit format lets ink() read alpha and colour in the same way for every
            // source image.
            const QImage src = image.convertToFormat(QImage::Format_ARGB32);
            auto ink = [&](int x, int y) {
                const QRgb c = src.pixel(x, y);
                // Ink is at least half opaque and darker than grey 192: black counts, while white,
                // grey 192 and transparent pixels do not.
                return qAlpha(c) >= 128 && qGray(c) < 192;
            };
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    if (ink(x, y) && x + 1 < own.width() && y + 1 < own.height())
                        pict.setPixelColor(x + 1, y + 1, hi);
            // The shadow pass comes second and covers the highlight wherever both fall. A solid
            // dark area ends up all shadow, with highlight showing only along its right and bottom
            // edges.
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    if (ink(x, y))
                        pict.setPixelColor(x, y, sh);
        }
    }
    // The scratch image is stretched here to PictureWidth by PictureHeight, so the embossing above
    // is done at the picture's own size and scaled with it.
    p.drawImage(QRect(target.left, target.top, target.width(), target.height()), pict);
}

void TovrelButton::DrawFocusRect(QPainter &p)
{
    // Every other pixel of the outline inverted; right and bottom edges are exclusive.
    const Rect &r = m_focusRect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    // Combining white with the face by exclusive-or inverts each dot, which keeps the outline
    // visible on light and dark colours. save and restore keep this mode from reaching the
    // caption.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QColor(Qt::white));
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            p.drawPoint(x, y);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both rows are the same, and inverting a dot twice would
        // remove it. The column loop has the same check, and skips the rows already drawn so that
        // corners are not inverted twice.
        if (r.bottom - 1 != r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left)
            dot(r.right - 1, y);
    }
    p.restore();
}

void TovrelButton::DrawCaption(QPainter &p)
{
    if (m_caption.isEmpty())
        return;
    Rect r = m_captionRect;
    if (m_isPressed)
        r = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    // m_captionRect includes the margins, so they are taken off again here to get the width used
    // for wrapping.
    const int margin = captionMargin(p.font());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // One spare pixel each side keeps the lines as they were measured.
    auto draw = [&](int dx, int dy, const QColor &colour) {
        p.setPen(colour);
        p.drawText(QRect(r.left + margin - 1 + dx, r.top + dy, r.width() - 2 * margin + 2, r.height()), flags,
                   m_caption);
    };
    if (isEnabled()) {
        draw(0, 0, resolve(m_foreColor));
    } else {
        // The disabled text is drawn twice, the highlight first and one pixel right and down, so
        // that the shadow text lies on top.
        draw(1, 1, resolve(tovrel::systemColor(tovrel::ColorButtonHighlight)));
        draw(0, 0, resolve(tovrel::systemColor(tovrel::ColorButtonShadow)));
    }
}

// Builds the frame from overlapping outlines in which later calls cover earlier ones, so their
// order decides the result. A box to (W, H) has its right and bottom edges outside the image and
// paints only the top and left; one from (-1, -1) paints only the right and bottom. At width 100
// the last column is 99, so an edge at 100 is cut off.
void TovrelButton::DrawBorder(QPainter &p)
{
    const int W = width(), H = height();
    const QColor shadow = resolve(tovrel::systemColor(tovrel::ColorButtonShadow));
    const QColor highlight = resolve(tovrel::systemColor(tovrel::ColorButtonHighlight));
    const QColor dark = resolve(tovrel::systemColor(tovrel::Color3DDarkShadow));
    const QColor light = resolve(tovrel::systemColor(tovrel::Color3DLight));
    // Box: the outline with both corner pixels included. Line: horizontal or vertical,
    // without its end point. Both are clipped by the image.
    auto box = [&](int x1, int y1, int x2, int y2, const QColor &c) {
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        p.fillRect(QRect(x1, y1, x2 - x1 + 1, 1), c);
        p.fillRect(QRect(x1, y2, x2 - x1 + 1, 1), c);
        p.fillRect(QRect(x1, y1, 1, y2 - y1 + 1), c);
        p.fillRect(QRect(x2, y1, 1, y2 - y1 + 1), c);
    };
    auto line = [&](int x1, int y1, int x2, int y2, const QColor &c) {
        if (y1 == y2 && x2 > x1)
            p.fillRect(QRect(x1, y1, x2 - x1, 1), c);
        else if (x1 == x2 && y2 > y1)
            p.fillRect(QRect(x1, y1, 1, y2 - y1), c);
    };

    // Outside user mode an outline is always drawn, so a flat button can still be seen: highlight
    // at the top and left, shadow at the right and bottom.
    if (!m_userMode) {
        box(0, 0, W - 1, H - 1, shadow);
        box(0, 0, W, H, highlight);
    }
    // At rest this leaves a groove: shadow on the outer top and left, highlight on the outer right
    // and bottom, and the reverse pair one pixel further in.
    if (m_borderEdged) {
        box(0, 0, W - 1, H - 1, shadow);
        box(1, 1, W - 2, H - 2, highlight);
        box(0, 0, W, H, dark);
        box(0, 0, W - 1, H - 1, highlight);
        box(0, 0, W - 2, H - 2, shadow);
        if (m_isPressed) {
            box(1, 1, W - 1, H - 1, shadow);
            box(0, 0, W, H, dark);
            box(-1, -1, W - 1, H - 1, highlight);
            box(2, 2, W - 2, H - 2, dark); // the half-pixel corner rounds to 2
        } else if (m_isHovered || m_hasFocus) {
            line(2, 2, W - 4, 2, highlight);
            line(2, 2, 2, H - 3, highlight);
            box(0, 0, W - 3, H - 3, dark);
        }
        // An edged button has its own looks for pressed, hover and focus, so the plain and default
        // frames below are not laid over it.
        return;
    }
    // The result looks sunken: dark over shadow at the top and left, light and highlight at the
    // right and bottom.
    if (m_isPressed) {
        box(1, 1, W - 1, H - 1, shadow);
        box(0, 0, W - 2, H - 2, light);
        box(0, 0, W, H, dark);
        box(-1, -1, W - 1, H - 1, highlight);
    } else if (m_isHovered || m_raised) {
        box(0, 0, W - 1, H - 1, shadow);
        box(0, 0, W, H, highlight);
    }
    // A default button gets this raised frame in every state. Otherwise it needs a raised button
    // with focus, the focus border switched on and no press.
    if (m_default || (m_raised && m_showBorderOnFocus && m_hasFocus && !m_isPressed)) {
        box(0, 0, W - 2, H - 2, shadow);
        box(0, 0, W, H, highlight);
        box(-1, -1, W - 1, H - 1, dark);
    }
}

// ---------------------------------------------------------------- input

bool TovrelButton::inside(float x, float y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }

// Click comes before the address is opened, so a handler can still change or clear the URL for
// this click. Callers that go on afterwards need their own guard, since the button may be gone on
// return.
void TovrelButton::clickAndGo()
{
    Alive self(this);
    emit Click();
    if (self)
        GoToURL();
}

void TovrelButton::pressed(int button, int shift, float x, float y)
{
    // Kept for a double click, which repeats these arguments; overTimerTick also passes the stored
    // shift state to MouseOut.
    m_lastButton = button;
    m_lastShift = shift;
    m_lastX = x;
    m_lastY = y;
    // Button 2 raises MouseDown but does not press the face; its release does not click either.
    if (button != 2) {
        m_isPressed = true;
        Refresh();
    }
    emit MouseDown(button, shift, x, y);
}

void TovrelButton::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    pressed(tovrel::mouseButtons(e->button()), tovrel::shiftState(e->modifiers()), float(e->position().x()),
            float(e->position().y()));
}

void TovrelButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click: Qt already holds the mouse for this widget
    // until the release, wherever it happens. It presses again with the last press's
    // arguments.
    e->accept();
    pressed(m_lastButton, m_lastShift, m_lastX, m_lastY);
}

void TovrelButton::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const float x = float(e->position().x()), y = float(e->position().y());
    const int shift = tovrel::shiftState(e->modifiers());
    Alive self(this);
    // The first move inside starts the hover. The position must be tested because moves also
    // arrive from outside while a button is held down.
    if (inside(x, y) && !m_isHovered) {
        m_overTimer->setEnabled(true);
        m_isHovered = true;
        if (!m_pictureHover.isNone())
            m_picture = m_pictureHover;
        emit MouseIn(shift);
        if (!self)
            return;
        // Drawn after MouseIn so that changes made by the handler and the hover picture appear
        // together.
        Refresh();
    }
    emit MouseMove(tovrel::mouseButtons(e->buttons()), shift, x, y);
}

void TovrelButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const float x = float(e->position().x()), y = float(e->position().y());
    const int button = tovrel::mouseButtons(e->button());
    const int shift = tovrel::shiftState(e->modifiers());
    // Cleared before the redraw, so the button already looks released while the Click handler
    // runs. For a click the order is Click, the address, then MouseUp.
    m_isPressed = false;
    if (button != 2) {
        Refresh();
        if (inside(x, y)) {
            Alive self(this);
            clickAndGo();
            if (!self)
                return;
        }
    }
    emit MouseUp(button, shift, x, y);
}

void TovrelButton::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    const int code = tovrel::keyCode(e);
    const int shift = tovrel::shiftState(e->modifiers());
    Alive self(this);
    // The click is raised before KeyDown and KeyPress, and the guard is checked after each step
    // because any handler may delete the button.
    if (!m_keyLatch) {
        // The first key down takes the latch: a held key (or auto-repeat) clicks once,
        // and Enter or Space pressed while another key is held does not click.
        m_keyLatch = true;
        if (code == 13) {
            clickAndGo();
        } else if (code == 32) {
            // Space keeps the face pressed until the key is released or focus is lost; Enter
            // clicks without a pressed look.
            m_isPressed = true;
            Refresh();
            clickAndGo();
        }
        if (!self)
            return;
    }
    emit KeyDown(code, shift);
    if (!self)
        return;
    const int ascii = tovrel::keyAscii(e);
    // A negative value means the key has no character, so only KeyDown is raised.
    if (ascii >= 0)
        emit KeyPress(ascii);
}

void TovrelButton::keyReleaseEvent(QKeyEvent *e)
{
    e->accept();
    // X11 reports auto-repeat as release and press pairs; the key is still held.
    if (e->isAutoRepeat())
        return;
    const int code = tovrel::keyCode(e);
    if (code == 32) {
        m_isPressed = false;
        Refresh();
    }
    // The real release of any key frees the latch, so the next key down can click again.
    m_keyLatch = false;
    emit KeyUp(code, tovrel::shiftState(e->modifiers()));
}

bool TovrelButton::event(QEvent *e)
{
    // A focused button takes Enter itself (its key-down clicks it) before the window's
    // default button sees it as an access key.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Accepting the override tells Qt to deliver the key as an ordinary key press instead
            // of firing a matching shortcut. Escape is not claimed, so it still reaches the cancel
            // button.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// Reached from the default and cancel shortcuts, so the button can be clicked without having
// focus. Codes other than 13 and 27 are ignored.
void TovrelButton::accessKey(int keyAscii)
{
    if (isEnabled() && (keyAscii == 27 || keyAscii == 13))
        clickAndGo();
}

void TovrelButton::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    Refresh();
}

void TovrelButton::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    m_hasFocus = false;
    // The release of a held Space will go to the widget that now has focus, so the pressed look
    // must end here.
    m_isPressed = false;
    Refresh();
}

void TovrelButton::overTimerTick()
{
    // Asks for the topmost widget under the pointer, so a window that covers the button ends the
    // hover as surely as moving away does.
    if (QApplication::widgetAt(QCursor::pos()) == this)
        return;
    m_overTimer->setEnabled(false);
    m_isHovered = false;
    // The normal picture is back before MouseOut is raised, so a handler sees it in place and may
    // replace it before the redraw.
    m_picture = m_normalPicture;
    Alive self(this);
    emit MouseOut(m_lastShift);
    if (!self)
        return;
    Refresh();
    if (m_isPressed) {
        // Shown released while the mouse is away, but still held: coming back shows it
        // pressed again, a release outside ends it without a click.
        m_isPressed = false;
        Refresh();
        m_isPressed = true;
    }
}

void TovrelButton::GoToURL()
{
    // Mail addresses went to the shell's "open", every other address to the container's
    // hyperlink navigation; both are the desktop's handler here, which opens only web and
    // mail addresses, never a program or a local file.
    if (m_url.isEmpty())
        return;
    plat::openUrl(m_url);
}
