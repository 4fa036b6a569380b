/*
 * Wraps Qt widgets as the controls a form's program works with. Each control is a Qt widget and a
 * ControlBase at once: its setters keep the program's value and pass Qt a translated one, sizes go
 * out in twips through Move or setHeight, and Qt's signals come back as onClick, onChange or
 * onScroll when a handler is set. Controls that take Click from a Qt signal switch off the click
 * on release, so one action does not count twice. Every copyFrom runs copyBaseFrom first and then
 * adds the control's own settings, in an order that matters where a setter resizes or clips.
 */
#include "platform/forms/controls.h"

#include "platform/forms/picture.h"
#include "platform/forms/vb.h"
#include "platform/text/list_order.h"

#include <QAction>
#include <QCollator>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <array>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>

namespace plat {

// Turns CR LF and lone CR into LF, the line break Qt's text layout works with.
QString displayLines(const QString &text)
{
    QString t = text;
    // The pairs must go first: done the other way round, "a\r\nb" would become "a\n\nb" and gain
    // an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

namespace {

// The size of a label's text in pixels: wrapped at wrapWidth, or (wrapWidth 0) its widest
// line by its lines. An auto-sized label fits at every change of its place, width, font
// and caption, and layout code sets those one by one, so the same text is measured again
// and again (each a whole text layout); the last few results are kept. The fonts that
// can be had change when the program adds one: then nothing kept is used again.
QSize measuredText(const QFont &font, const QString &text, int wrapWidth)
{
    struct Measured {
        QString font; // its key: no font object outlives the application
        QString text;
        // Callers pass 0 or more, so the -1 of an unused slot matches no request.
        int wrapWidth = -1;
        QSize size;
    };
    // A ring of eight results: next points at the slot to overwrite, which is the oldest one once
    // the ring is full.
    static std::array<Measured, 8> kept;
    static size_t next = 0;
    // A static initialiser runs once, so the first measurement makes the connection and later ones
    // do not add another.
    static const bool watching = [] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { kept.fill(Measured()); });
        return true;
    }();
    Q_UNUSED(watching);
    // The key leaves out the kerning, the hinting and the fallback families.
    const QString key = font.key() + QLatin1Char(font.kerning() ? 'k' : '-') + QString::number(font.hintingPreference())
                        + font.families().join(QLatin1Char(','));
    for (const Measured &m : kept)
        if (m.wrapWidth == wrapWidth && m.text == text && m.font == key)
            return m.size;
    QFontMetrics fm(font);
    QSize size;
    if (wrapWidth > 0) {
        // The height of 100000 is just ample room, so that the width alone decides where lines
        // break.
        size = fm.boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap, text).size();
    } else {
        // Splitting an empty text still gives one empty line, so an empty caption measures 0 wide
        // and one line high.
        const QStringList lines = text.split(QLatin1Char('\n'));
        int w = 0;
        for (const QString &line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        size = QSize(w, fm.height() * static_cast<int>(lines.size()));
    }
    kept[next] = {key, text, wrapWidth, size};
    next = (next + 1) % kept.size();
    return size;
}

// A sorted list puts a new item after every item that does not sort after it: found by
// bisection over the items in place, so filling a list stays linear in its items.
int sortedPosition(int count, const std::function<QString(int)> &textAt, const QString &text)
{
    // The answer stays within low..high. With A, B, B, C and a new B, mid 2 holds an equal text
    // and moves low to 3, then mid 3 holds C and moves high to 3: the new B goes to 3, after its
    // equals.
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (compareListText(textAt(mid), text) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
} // namespace

// ---------------------------------------------------------------- Label

Label::Label(QWidget *parent) : QLabel(parent), ControlBase(this)
{
    // Without this QLabel guesses the format, and a caption that looks like markup would be
    // rendered as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(0);
    setAutoFillBackground(true);
    // Called here because a virtual call made while the ControlBase part is being constructed
    // cannot reach this class's override.
    colorsChanged();
}

void Label::setCaption(const QString &caption)
{
    // The caption is kept as written, line breaks included; the widget gets the converted text,
    // and that is what fit measures.
    m_caption = caption;
    setText(displayLines(caption));
    fit();
}

void Label::setAlignment(int alignment)
{
    m_alignment = alignment;
    Qt::Alignment a = Qt::AlignTop;
    // 1 is right, 2 is centred, and any other value falls back to left. The text stays at the top
    // in each case.
    a |= alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    QLabel::setAlignment(a);
}

void Label::setAutoSize(bool on)
{
    // Turning it off leaves the label at its present size, since fit then returns at once.
    m_autoSize = on;
    fit();
}

void Label::setWordWrap(bool on)
{
    m_wordWrap = on;
    QLabel::setWordWrap(on);
    fit();
}

void Label::setBackStyle(int style)
{
    m_backStyle = style;
    setAutoFillBackground(style != 0);
    update();
}

void Label::setBorderStyle(int style)
{
    m_borderStyle = style;
    // The frame takes room on all four sides, so an auto-sized label has to be fitted again.
    setFrameStyle(style ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    fit();
}

double Label::TextWidth(const QString &text) const
{
    // Measures in fractions of a pixel and takes the widest line; the label's frame is not counted
    // in.
    QFontMetricsF fm(font());
    double w = 0;
    for (const QString &line : displayLines(text).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return pixelsToTwips(w);
}

double Label::TextHeight(const QString &text) const
{
    QFontMetricsF fm(font());
    // Lines are the breaks plus one, so an empty text is one line high.
    return pixelsToTwips(fm.height() * (displayLines(text).count(QLatin1Char('\n')) + 1));
}

void Label::geometryApplied()
{
    // Fitting changes the geometry itself, which leads back here; the flag stops that from running
    // on without end.
    if (!m_fitting)
        fit();
}

void Label::colorsChanged()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, vbColor(m_foreColor));
    p.setColor(QPalette::Window, vbColor(m_backColor));
    setPalette(p);
    update();
}

void Label::fit()
{
    if (!m_autoSize || m_fitting)
        return;
    // Held for the whole resize, so the geometry change made below does not start another fit.
    m_fitting = true;
    const int frame = frameWidth() * 2;
    if (m_wordWrap) {
        // Keeps its width, grows or shrinks down to the wrapped text.
        const int w = std::max(1, width() - frame);
        // The width is at least 1 because measuredText reads 0 as "do not wrap". A label 100
        // pixels wide with a 1 pixel frame wraps at 98; text 30 pixels high then makes it 32
        // pixels, or 480 twips, high.
        setHeight(pixelsToTwips(measuredText(font(), text(), w).height() + frame));
    } else {
        const QSize size = measuredText(font(), text(), 0);
        // Without wrapping both sides follow the text, while the top left corner stays put,
        // whatever the alignment.
        Move(m_left, m_top, pixelsToTwips(size.width() + frame), pixelsToTwips(size.height() + frame));
    }
    m_fitting = false;
}

void Label::copyFrom(const Label &o)
{
    copyBaseFrom(o);
    setAlignment(o.m_alignment);
    setBackStyle(o.m_backStyle);
    setBorderStyle(o.m_borderStyle);
    // Wrapping has to be set before AutoSize. A new label has no caption yet, and fitting it
    // unwrapped would shrink its width to the frame; the caption would then wrap at that width
    // instead of the copied one.
    setWordWrap(o.m_wordWrap);
    setAutoSize(o.m_autoSize);
    // Comes last, so that the final fit measures the text with the copied frame, wrapping and
    // font.
    setCaption(o.m_caption);
}

// ---------------------------------------------------------------- Image

Image::Image(QWidget *parent) : QWidget(parent), ControlBase(this) {}

void Image::setPicture(const QImage &picture)
{
    m_picture = picture;
    // The size is settled before noteOpaque, which compares the picture with the control. A null
    // picture leaves the size alone and paints nothing.
    fit();
    noteOpaque();
    update();
}

bool Image::LoadPicture(const QString &path)
{
    const PictureFile pf = loadPictureFile(path);
    // The image is set even when the load reports an error; the return value is how the caller
    // learns of that.
    setPicture(pf.image);
    return pf.error == 0;
}

void Image::setStretch(bool on)
{
    m_stretch = on;
    fit();
    noteOpaque();
    update();
}

void Image::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size can uncover part of the control or cover it fully, so the answer is worked out
    // again.
    noteOpaque();
}

void Image::noteOpaque()
{
    // A picture without transparency that covers the control (stretched, or at least its
    // size) paints every pixel: the window then leaves out its ground and the controls under
    // it (a classroom at scale 3 filled 11 MB of ground under its picture at every paint).
    const bool covers = !m_picture.isNull() && !m_picture.hasAlphaChannel()
                        && (m_stretch || (m_picture.width() >= width() && m_picture.height() >= height()));
    // An unstretched picture of 100 by 80 in a control of 100 by 90 leaves ten rows unpainted, so
    // the attribute must be off there or those rows would keep stale pixels. It is touched only
    // when the answer changes.
    if (testAttribute(Qt::WA_OpaquePaintEvent) != covers)
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void Image::fit()
{
    // An unstretched image takes its picture's size: 32 pixels wide becomes 480 twips. A stretched
    // one keeps its own size and scales the picture.
    if (!m_stretch && !m_picture.isNull())
        Move(m_left, m_top, pixelsToTwips(m_picture.width()), pixelsToTwips(m_picture.height()));
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    if (m_stretch)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(0, 0, m_picture);
}

void Image::copyFrom(const Image &o)
{
    copyBaseFrom(o);
    // Set directly and before the picture: setPicture fits, and with stretching still off it would
    // replace the copied size with the picture's own.
    m_stretch = o.m_stretch;
    setPicture(o.m_picture);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget *parent) : QWidget(parent), ControlBase(this)
{
    setAutoFillBackground(true);
    colorsChanged();
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    fit();
    update();
}

bool PictureBox::LoadPicture(const QString &path)
{
    const PictureFile pf = loadPictureFile(path);
    setPicture(pf.image);
    return pf.error == 0;
}

void PictureBox::setAutoSize(bool on)
{
    m_autoSize = on;
    fit();
}

void PictureBox::setBorderStyle(int style)
{
    m_borderStyle = style;
    update();
}

void PictureBox::fit()
{
    if (m_autoSize && !m_picture.isNull()) {
        // One pixel of border on each side: a picture 100 pixels wide gives a control of 102
        // pixels, or 1530 twips.
        const int b = m_borderStyle ? 2 : 0;
        Move(m_left, m_top, pixelsToTwips(m_picture.width() + b), pixelsToTwips(m_picture.height() + b));
    }
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is drawn unscaled and moves in by the border's one pixel, which matches the two
    // pixels fit adds.
    const int b = m_borderStyle ? 1 : 0;
    if (!m_picture.isNull())
        p.drawImage(b, b, m_picture);
    if (b) {
        p.setPen(Qt::black);
        // A one pixel outline reaches one pixel past the rectangle's width and height, so without
        // the adjustment the right and bottom edges would fall outside the control.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PictureBox::copyFrom(const PictureBox &o)
{
    copyBaseFrom(o);
    // Border and AutoSize are stored first without their setters; the fit inside setPicture then
    // applies both at once.
    m_borderStyle = o.m_borderStyle;
    m_autoSize = o.m_autoSize;
    setPicture(o.m_picture);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(QWidget *parent) : QListWidget(parent), ControlBase(this)
{
    setClickOnRelease(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Click follows the current row, so keys and a row set by the program raise it as well as the
    // mouse does.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (onClick)
            onClick();
    });
    // Double clicks come from the relay of the viewport's events (one DblClick a double
    // click; the item signal would raise a second one).
    viewport()->setMouseTracking(false);
    relayFrom(viewport());
}

void ListBox::AddItem(const QString &text, int index)
{
    // A given index wins over sorting and is capped at the end: 10 in a list of 3 items inserts at
    // 3. A negative index means the sorted place, or the end of an unsorted list.
    const int pos = index >= 0 ? std::min(index, count())
                    : m_sorted ? sortedPosition(
                          count(), [this](int i) { return item(i)->text(); }, text)
                               : count();
    auto *it = new QListWidgetItem(text);
    it->setData(Qt::UserRole, 0);
    // Keeps an insertion from raising currentRowChanged, and so Click. The model is an object of
    // its own, so the view still shows the new item.
    const QSignalBlocker block(this);
    insertItem(pos, it);
    m_newIndex = pos;
}

void ListBox::RemoveItem(int index)
{
    // takeItem hands the item over to the caller, so it has to be deleted here. An index out of
    // range does nothing.
    if (index >= 0 && index < count())
        delete takeItem(index);
}

void ListBox::Clear()
{
    // Emptying the list drops the current row, which would otherwise raise Click.
    const QSignalBlocker block(this);
    clear();
    m_newIndex = -1;
}

QString ListBox::List(int index) const
{
    // Qt gives no item for an index out of range; that reads as an empty string here, and as 0 or
    // false in the accessors below.
    auto *it = item(index);
    return it ? it->text() : QString();
}

int32_t ListBox::ItemData(int index) const
{
    auto *it = item(index);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void ListBox::setItemData(int index, int32_t value)
{
    if (auto *it = item(index))
        it->setData(Qt::UserRole, value);
}

// An index out of range clears the current row. Click follows through currentRowChanged, so
// setting the row that is already current raises nothing.
void ListBox::setListIndex(int index) { setCurrentRow(index >= 0 && index < count() ? index : -1); }

void ListBox::setMultiSelect(int mode)
{
    m_multiSelect = mode;
    setSelectionMode(mode == 2   ? QAbstractItemView::ExtendedSelection
                     : mode == 1 ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::SingleSelection);
}

bool ListBox::Selected(int index) const
{
    auto *it = item(index);
    return it && it->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    if (auto *it = item(index))
        it->setSelected(on);
}

int ListBox::SelCount() const { return static_cast<int>(selectedItems().size()); }

void ListBox::copyFrom(const ListBox &o)
{
    // Only settings are taken over; the new element's items are not filled in from the other list.
    copyBaseFrom(o);
    m_sorted = o.m_sorted;
    setMultiSelect(o.m_multiSelect);
}

// ---------------------------------------------------------------- ComboBox

namespace {

// Qt makes a combo box's drop-down list (a popup window with a view of its own) at the
// combo's first font change, to give it the combo's font. A window styles its combos
// when it lays out a page, and most lists are never opened (a term question styles
// fifteen), so a list-only combo keeps its font change back until it is first used: a
// press, a key or the wheel, the only ways its list opens. Until then only what every
// widget does at a font change is done (a repaint, a new size hint); once the list is
// there, font changes reach it at once.
class ListFontOnFirstUse : public QObject {
public:
    // The combo is the parent and so deletes the filter; nobody else needs to hold it.
    explicit ListFontOnFirstUse(QComboBox *combo) : QObject(combo), m_combo(combo) { combo->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_combo)
            return false;
        switch (event->type()) {
        case QEvent::FontChange:
            // Lets through the event this filter sends itself, and all font changes once the list
            // exists.
            if (m_sending || hasList())
                return false;
            // Several changes held back this way need only one event later: the event carries no
            // font, and the combo reads its current one.
            m_pending = true;
            m_combo->updateGeometry();
            m_combo->update();
            // Returning true keeps the event from the combo, which is what puts off making the
            // list.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // The held event is delivered before the press, key or wheel goes on to the combo, so
            // a list opened by it already has the right font.
            if (m_pending) {
                m_pending = false;
                m_sending = true;
                QEvent fontChange(QEvent::FontChange);
                // sendEvent is synchronous and passes through this same filter, hence the flag
                // around it; the event can therefore live on the stack.
                QCoreApplication::sendEvent(m_combo, &fontChange);
                m_sending = false;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The list is the combo's one child window.
    bool hasList() const
    {
        for (QObject *child : m_combo->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow())
                return true;
        return false;
    }
    QComboBox *m_combo;
    bool m_pending = false;
    bool m_sending = false;
};

} // namespace

ComboBox::ComboBox(QWidget *parent, int style) : QComboBox(parent), ControlBase(this)
{
    setClickOnRelease(false);
    setEditable(style == 0);
    // An editable combo gets no filter, so its font changes reach Qt straight away.
    if (style != 0)
        new ListFontOnFirstUse(this);
    // activated reports a choice by the user, also when the same item is picked again.
    // setListIndex raises Click itself, and its flag keeps this handler out meanwhile.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_settingIndex && onClick)
            onClick();
    });
    if (lineEdit()) {
        relayFrom(lineEdit());
        // textEdited reports typing but not text set by the program, so setText raises no Change
        // here, unlike in TextBox.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (onChange)
                onChange();
        });
    }
}

void ComboBox::AddItem(const QString &text, int index)
{
    const int pos = index >= 0 ? std::min(index, count())
                    : m_sorted ? sortedPosition(
                          count(), [this](int i) { return itemText(i); }, text)
                               : count();
    const QSignalBlocker block(this);
    insertItem(pos, text, 0);
    // Qt makes the first item put into an empty combo the current one. An editable combo is set
    // back to no selection; a list-only one keeps that item.
    if (count() == 1 && isEditable())
        setCurrentIndex(-1);
    m_newIndex = pos;
}

void ComboBox::RemoveItem(int index)
{
    const QSignalBlocker block(this);
    removeItem(index);
}

void ComboBox::Clear()
{
    const QSignalBlocker block(this);
    clear();
    m_newIndex = -1;
}

int32_t ComboBox::ItemData(int index) const { return itemData(index).toInt(); }

// The class name is needed: an unqualified call would find this method again and recurse without
// end.
void ComboBox::setItemData(int index, int32_t value) { QComboBox::setItemData(index, value); }

void ComboBox::setListIndex(int index)
{
    m_settingIndex = true;
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    m_settingIndex = false;
    // Raised once per call, after the flag is cleared, even if the index did not change; ListBox
    // raises Click only on a change.
    if (onClick)
        onClick();
}

void ComboBox::setText(const QString &text)
{
    // A list-only combo can show nothing but its items, so a text not found there clears the
    // selection (findText gives -1).
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

void ComboBox::copyFrom(const ComboBox &o)
{
    copyBaseFrom(o);
    // The items and the text are not copied; whether the combo is editable was settled by its
    // constructor.
    m_sorted = o.m_sorted;
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(QWidget *parent, bool multiLine) : QWidget(parent), ControlBase(this)
{
    setClickOnRelease(true);
    QWidget *inner;
    // Exactly one of the two editors is made, for good; the other methods choose their branch by
    // which one exists.
    if (multiLine) {
        m_multi = new QPlainTextEdit(this);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (onChange)
                onChange();
        });
        inner = m_multi;
        // In a QPlainTextEdit the mouse events go to the viewport and the keys to the editor, so
        // both have to be relayed.
        relayFrom(m_multi->viewport());
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(true);
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            if (onChange)
                onChange();
        });
        inner = m_line;
    }
    // Focus given to the outer widget lands in the editor, where the typing happens.
    setFocusProxy(inner);
    relayFrom(inner);
    // Has to wait until the editor exists, because the colours go into the editor's palette.
    colorsChanged();
}

QWidget *TextBox::editor() const { return m_multi ? static_cast<QWidget *>(m_multi) : m_line; }

QString TextBox::Text() const
{
    if (m_multi) // lines as the run time keeps them: CR LF
        return m_multi->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return m_line->text();
}

void TextBox::setText(const QString &text)
{
    if (m_multi) {
        // The reverse of Text: "a\r\nb" goes in as "a\nb" and is read back as "a\r\nb".
        m_multi->setPlainText(displayLines(text));
    } else {
        QString t = text;
        // 0 or less means no limit.
        if (m_maxLength > 0)
            t.truncate(m_maxLength);
        m_line->setText(t);
    }
}

int TextBox::SelStart() const
{
    if (m_multi)
        return m_multi->textCursor().selectionStart();
    // Without a selection QLineEdit reports its start as -1, so the cursor position stands in.
    return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
}

void TextBox::setSelStart(int position)
{
    if (m_multi) {
        QTextCursor c = m_multi->textCursor();
        // QTextCursor refuses a position outside the document, so the value is brought into range
        // first. Setting the position drops any selection, so SelStart has to be set before
        // SelLength.
        c.setPosition(std::clamp(position, 0, static_cast<int>(m_multi->toPlainText().size())));
        m_multi->setTextCursor(c);
    } else {
        m_line->setCursorPosition(position);
    }
}

int TextBox::SelLength() const
{
    if (m_multi) {
        const QTextCursor c = m_multi->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    return static_cast<int>(m_line->selectedText().size());
}

void TextBox::setSelLength(int length)
{
    const int start = SelStart();
    if (m_multi) {
        QTextCursor c = m_multi->textCursor();
        // The first call puts the anchor at the start and the second moves only the cursor: start
        // 2 and length 3 select from 2 to 5. An end past the text is pulled back to its last
        // position.
        c.setPosition(start);
        c.setPosition(std::clamp(start + length, 0, static_cast<int>(m_multi->toPlainText().size())),
                      QTextCursor::KeepAnchor);
        m_multi->setTextCursor(c);
    } else {
        m_line->setSelection(start, length);
    }
}

void TextBox::setLocked(bool on)
{
    m_locked = on;
    if (m_multi)
        m_multi->setReadOnly(on);
    else
        m_line->setReadOnly(on);
}

void TextBox::setMaxLength(int length)
{
    m_maxLength = length;
    // 32767 is QLineEdit's own default limit and stands for "no limit" here.
    if (m_line)
        m_line->setMaxLength(length > 0 ? length : 32767);
}

void TextBox::setPasswordChar(const QString &c)
{
    m_passwordChar = c.left(1);
    if (!m_line)
        return;
    m_line->setEchoMode(c.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    // The box shows the character asked for, not the style's own dot.
    m_line->setStyleSheet(c.isEmpty()
                              ? QString()
                              : QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(c.at(0).unicode()));
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The editor fills the whole control, so the outer widget has no visible area of its own.
    editor()->setGeometry(rect());
}

void TextBox::colorsChanged()
{
    QPalette p = editor() ? editor()->palette() : palette();
    // Editors draw with the Text and Base roles, not with the WindowText and Window roles a label
    // uses.
    p.setColor(QPalette::Text, vbColor(m_foreColor));
    p.setColor(QPalette::Base, vbColor(m_backColor));
    if (editor())
        editor()->setPalette(p);
}

void TextBox::copyFrom(const TextBox &o)
{
    copyBaseFrom(o);
    setLocked(o.m_locked);
    // The limit goes in before the text, so the copied text is held to it.
    setMaxLength(o.m_maxLength);
    setPasswordChar(o.m_passwordChar);
    setText(o.Text());
}

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent), ControlBase(this)
{
    setClickOnRelease(false);
    // Raised by any change of state, including one made through setValue; setting the value it
    // already has raises nothing.
    connect(this, &QCheckBox::stateChanged, this, [this](int) {
        if (onClick)
            onClick();
    });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value)
{
    if (value == 2)
        setTristate(true);
    // 1 checks the box, 2 gives it the partial state, and any other number clears it, matching
    // what Value returns.
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::paintEvent(QPaintEvent *event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QFontMetrics metrics(font());
    // Qt draws the caption on one line. That is kept when it fits, or when there is no height for
    // two lines: at 16 pixels a line, a box 30 high stays on one line and a box 32 high wraps.
    if (metrics.horizontalAdvance(text()) <= textRect.width() || height() < 2 * metrics.height()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    option.text.clear(); // the box and its focus mark alone; the caption is drawn wrapped
    style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, option.palette,
                          isEnabled(), text(), QPalette::WindowText);
}

void CheckBox::copyFrom(const CheckBox &o)
{
    copyBaseFrom(o);
    // The caption is copied, but the checked state is not.
    setText(o.text());
}

// ---------------------------------------------------------------- CommandButton

Frame::Frame(QWidget *parent) : QGroupBox(parent), ControlBase(this) {}

CommandButton::CommandButton(QWidget *parent) : QPushButton(parent), ControlBase(this)
{
    setClickOnRelease(false);
    // Otherwise a push button in a dialog becomes the one Enter presses as soon as it has the
    // focus.
    setAutoDefault(false);
    // clicked covers the mouse, the keyboard and click() alike, which a click on release alone
    // would not.
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

void CommandButton::copyFrom(const CommandButton &o)
{
    copyBaseFrom(o);
    setText(o.text());
}

// ---------------------------------------------------------------- ScrollBar

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent), ControlBase(this)
{
    setClickOnRelease(false);
    setSingleStep(1);
    setPageStep(1);
    applyRange();
    // Reports changes by the user and by the program, except while applyRange holds them back.
    connect(this, &QScrollBar::valueChanged, this, [this](int) {
        if (!m_silent && onChange)
            onChange();
    });
    // Comes while the user drags the slider, so moves made by the program or by the arrows do not
    // raise Scroll.
    connect(this, &QScrollBar::sliderMoved, this, [this](int) {
        if (onScroll)
            onScroll();
    });
}

void ScrollBar::applyRange()
{
    // Qt wants min <= max; a bar with Min above Max runs backwards.
    const int lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    const int old = Value();
    // setRange may pull the value in and signal it halfway through. That signal is held back, and
    // Change is raised once at the end if the value differs: with Min 0 and value 8, a Max of 5
    // gives value 5 and one Change.
    m_silent = true;
    // With Min 10 and Max 0 Qt gets the range 0 to 10, and both the drawing and the controls are
    // turned round, so the Min end stays where the program expects it.
    setInvertedAppearance(m_min > m_max);
    setInvertedControls(m_min > m_max);
    setRange(lo, hi);
    m_silent = false;
    if (Value() != old && onChange)
        onChange();
}

void ScrollBar::setMin(int v)
{
    m_min = v;
    applyRange();
}

void ScrollBar::setMax(int v)
{
    m_max = v;
    applyRange();
}

int ScrollBar::Value() const { return value(); }

// std::clamp needs its lower bound first, and Min may be the larger end, so the two are put in
// order here.
void ScrollBar::setValue(int v) { QScrollBar::setValue(std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max))); }

void ScrollBar::copyFrom(const ScrollBar &o)
{
    copyBaseFrom(o);
    // Both ends are stored before one applyRange; going through the setters would pass through a
    // mixed range that could move the value.
    m_min = o.m_min;
    m_max = o.m_max;
    applyRange();
    setSingleStep(o.singleStep());
    setPageStep(o.pageStep());
    // onScroll belongs to this class and not to ControlBase, so copyBaseFrom does not bring it.
    onScroll = o.onScroll;
}

QAction *AddMenuItem(QMenuBar &bar, QMenu *menu, const QString &text, const QString &name, int index,
                     std::function<void()> run)
{
    // Without a menu the entry goes on the bar itself. The menu or bar owns the action, so the
    // caller must not delete it.
    QAction *a = menu ? menu->addAction(text) : bar.addAction(text);
    a->setObjectName(name);
    // Only an element of a control array gets the property; a negative index leaves it unset.
    if (index >= 0)
        a->setProperty("Index", index);
    // run is called without a test, so it must not be empty: calling an empty std::function
    // throws. With the action as context, the connection ends when the action does.
    QObject::connect(a, &QAction::triggered, a, [run = std::move(run)] { run(); });
    return a;
}

} // namespace plat
