#pragma once
// The plain controls of the run time, thin over Qt widgets, with the original's members
// and events (see ControlBase for what they share).

#include "platform/forms/control.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QVariant>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

namespace plat {

// The timer control is the runtime's timer: Interval, Enabled, onTick (Timer event);
// it runs on the virtual clock in tests. A handler that disables it makes a one-shot.
using Timer = plat::Timer;

// Text with CR, CR LF or LF line breaks as a label shows it.
QString displayLines(const QString &text);

class Label : public QLabel, public ControlBase {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    // AutoSize: the label takes the size of its text (with WordWrap it keeps its width
    // and grows down).
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    // 0 transparent, 1 opaque.
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style);
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // Measuring with the label's font, in twips.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;
    void copyFrom(const Label &other);

protected:
    void geometryApplied() override;
    void colorsChanged() override;

private:
    void fit();
    QString m_caption;
    int m_alignment = 0;
    bool m_autoSize = false;
    bool m_wordWrap = false;
    int m_backStyle = 1;
    int m_borderStyle = 0;
    bool m_fitting = false;
};

// A picture without a background of its own: where it has no picture it is transparent,
// so an Image without a picture serves as a click zone (with a custom pointer).
class Image : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit Image(QWidget *parent = nullptr);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // Loads a picture file; false (and an empty picture) when it cannot be loaded.
    bool LoadPicture(const QString &path);
    // Stretch: the picture fills the control; otherwise the control takes the picture's size.
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);
    void copyFrom(const Image &other);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    // Tells the window whether the picture covers the whole control with opaque pixels.
    void noteOpaque();
    QImage m_picture;
    bool m_stretch = false;
};

// A picture box: a container with a back colour and a picture at its top left corner.
class PictureBox : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    bool LoadPicture(const QString &path);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    double ScaleWidth() const { return pixelsToTwips(width()); }
    double ScaleHeight() const { return pixelsToTwips(height()); }
    void Cls() { setPicture(QImage()); }
    void copyFrom(const PictureBox &other);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();
    QImage m_picture;
    bool m_autoSize = false;
    int m_borderStyle = 0;
};

// List boxes and combo boxes share the item members: AddItem, RemoveItem, Clear, List,
// ListCount, ItemData, NewIndex, Sorted (case-insensitive order as the run time sorts).
class ListBox : public QListWidget, public ControlBase {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
    void AddItem(const QString &text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    QString List(int index) const;
    int ListCount() const { return count(); }
    int32_t ItemData(int index) const;
    void setItemData(int index, int32_t value);
    int NewIndex() const { return m_newIndex; }
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on) { m_sorted = on; }
    // -1 = nothing selected. Setting it raises Click when the selection changes.
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    QString Text() const { return ListIndex() >= 0 ? List(ListIndex()) : QString(); }
    // 0 one entry at a time, 1 simple (a click toggles), 2 extended (Shift and Ctrl).
    int MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(int mode);
    bool Selected(int index) const;
    void setSelected(int index, bool on);
    int SelCount() const;
    void copyFrom(const ListBox &other);

private:
    bool m_sorted = false;
    int m_newIndex = -1;
    int m_multiSelect = 0;
};

class ComboBox : public QComboBox, public ControlBase {
    Q_OBJECT
public:
    // Style 0: text box with a list; 2: list only.
    explicit ComboBox(QWidget *parent = nullptr, int style = 2);
    void AddItem(const QString &text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    QString List(int index) const { return itemText(index); }
    int ListCount() const { return count(); }
    int32_t ItemData(int index) const;
    void setItemData(int index, int32_t value);
    int NewIndex() const { return m_newIndex; }
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on) { m_sorted = on; }
    int ListIndex() const { return currentIndex(); }
    // Raises Click every time, even when the index does not change.
    void setListIndex(int index);
    QString Text() const { return currentText(); }
    void setText(const QString &text);
    void copyFrom(const ComboBox &other);

private:
    bool m_sorted = false;
    int m_newIndex = -1;
    bool m_settingIndex = false;
};

// A text box: one line, or several with MultiLine (given when it is made, as in the
// run time, where MultiLine is fixed at design time). Change fires on every change.
class TextBox : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr, bool multiLine = false);
    bool MultiLine() const { return m_multi != nullptr; }
    QString Text() const;
    void setText(const QString &text);
    int SelStart() const;
    void setSelStart(int position);
    int SelLength() const;
    void setSelLength(int length);
    bool Locked() const { return m_locked; }
    void setLocked(bool on);
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    QString PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString &c);
    // The editor inside (tests type into it).
    QWidget *editor() const;
    void copyFrom(const TextBox &other);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void colorsChanged() override;

private:
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    bool m_locked = false;
    int m_maxLength = 0;
    QString m_passwordChar;
};

class CheckBox : public QCheckBox, public ControlBase {
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    // 0 unchecked, 1 checked, 2 grey. Click fires whenever it changes.
    int Value() const;
    void setValue(int value);
    void copyFrom(const CheckBox &other);

protected:
    // A caption wider than the box wraps onto the next lines where the box is tall enough,
    // as the original's check boxes did, instead of being cut at the right edge.
    void paintEvent(QPaintEvent *event) override;
};

// Horizontal or vertical scroll bar. Min may exceed Max (the bar then runs backwards).
// Change fires when Value changes, by the user or by the program.
class ScrollBar : public QScrollBar, public ControlBase {
    Q_OBJECT
public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void setMin(int v);
    void setMax(int v);
    int Value() const;
    void setValue(int v);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int v) { setPageStep(v); }
    std::function<void()> onScroll;
    void copyFrom(const ScrollBar &other);

private:
    void applyRange();
    int m_min = 0;
    int m_max = 32767;
    bool m_silent = false;
};

// A frame: a bordered box with its caption in the top border. Controls placed over it
// are the form's own (the form scales and finds them as any other).
class Frame : public QGroupBox, public ControlBase {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent = nullptr);
    QString Caption() const { return title(); }
    void setCaption(const QString &caption) { setTitle(caption); }
};

// A push button. Click fires when it is pressed (by the mouse or the space key); which
// key of the form presses the default or the cancel button is the form's business.
class CommandButton : public QPushButton, public ControlBase {
    Q_OBJECT
public:
    explicit CommandButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    void copyFrom(const CommandButton &other);
};

// A control array: element 0 is made with the form; Load(i) adds element i as a copy of
// element 0 (hidden, as the run time makes it), Unload(i) removes it. The array's
// handlers get the element's index.
template <class C> class ControlArray {
public:
    ControlArray() = default;
    ControlArray(const ControlArray &) = delete;
    ControlArray &operator=(const ControlArray &) = delete;

    // Adopts an existing control as element `index` (the design-time elements).
    C *add(int index, C *control)
    {
        control->setIndex(index);
        m_items.insert(index, control);
        wire(control, index);
        return control;
    }
    // Makes element `index` as a copy of element 0 (or the lowest element). Returns the
    // existing element when it is there already.
    C *Load(int index)
    {
        if (C *c = item(index))
            return c;
        C *first = m_items.isEmpty() ? nullptr : m_items.first().data();
        if (!first)
            return nullptr;
        C *c = new C(first->parentWidget());
        c->copyFrom(*first);
        c->setVisible(false);
        return add(index, c);
    }
    void Unload(int index)
    {
        if (C *c = item(index)) {
            m_items.remove(index);
            delete c;
        }
    }
    C *item(int index) const
    {
        auto it = m_items.find(index);
        return it == m_items.end() ? nullptr : it.value().data();
    }
    C *operator[](int index) const { return item(index); }
    C *operator()(int index) const { return item(index); }
    bool exists(int index) const { return item(index) != nullptr; }
    int LBound() const { return m_items.isEmpty() ? 0 : m_items.firstKey(); }
    int UBound() const { return m_items.isEmpty() ? -1 : m_items.lastKey(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    QList<int> indexes() const { return m_items.keys(); }

    std::function<void(int index)> onClick;
    std::function<void(int index)> onDblClick;
    std::function<void(int index, int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int index, int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int index, int button, int shift, double x, double y)> onMouseUp;
    std::function<void(int index, int &keyCode, int shift)> onKeyDown;
    std::function<void(int index)> onChange;
    // Controls with a Notify event (the effect labels).
    std::function<void(int index)> onNotify;

private:
    void wire(C *c, int i)
    {
        c->onClick = [this, i] {
            if (onClick)
                onClick(i);
        };
        c->onDblClick = [this, i] {
            if (onDblClick)
                onDblClick(i);
        };
        c->onMouseDown = [this, i](int b, int s, double x, double y) {
            if (onMouseDown)
                onMouseDown(i, b, s, x, y);
        };
        c->onMouseMove = [this, i](int b, int s, double x, double y) {
            if (onMouseMove)
                onMouseMove(i, b, s, x, y);
        };
        c->onMouseUp = [this, i](int b, int s, double x, double y) {
            if (onMouseUp)
                onMouseUp(i, b, s, x, y);
        };
        c->onKeyDown = [this, i](int &k, int s) {
            if (onKeyDown)
                onKeyDown(i, k, s);
        };
        c->onChange = [this, i] {
            if (onChange)
                onChange(i);
        };
        if constexpr (requires { c->onNotify; })
            c->onNotify = [this, i] {
                if (onNotify)
                    onNotify(i);
            };
    }
    QMap<int, QPointer<C>> m_items;
};

// A menu item as the form's handlers know it: the action is named like the designed menu
// control and carries its Index in a control array (none for index < 0); `run` runs when
// it is chosen. Without `menu` the item sits on the bar itself.
QAction *AddMenuItem(QMenuBar &bar, QMenu *menu, const QString &text, const QString &name, int index,
                     std::function<void()> run);

} // namespace plat
