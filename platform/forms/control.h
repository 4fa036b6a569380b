#pragma once
// What every form and control of the run time shares: geometry in twips kept exactly
// as written, Tag, Index in a control array, font, colours, the mouse pointer, z-order,
// and the events the program's handlers hang on (std::function members, empty = no
// handler). Key events go first to the form when its KeyPreview is on.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace plat {

class Form;

class ControlBase {
public:
    explicit ControlBase(QWidget *self);
    virtual ~ControlBase();
    ControlBase(const ControlBase &) = delete;
    ControlBase &operator=(const ControlBase &) = delete;

    QWidget *widget() const { return m_self; }
    // The form the control sits on (the form itself for a form); nullptr when none.
    Form *form() const;

    // Geometry in twips, read back exactly as written; pixels = twips / 15, rounded when applied.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width, double height);
    void Move(double left, double top);

    bool Visible() const { return !m_self->isHidden(); }
    // The control's own Enabled (a control on a disabled form still reads True).
    // Visible and Enabled are set with the widget's setVisible and setEnabled.
    bool Enabled() const { return !m_self->testAttribute(Qt::WA_ForceDisabled); }

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    // Element number in a control array, -1 for a plain control.
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QString Name() const { return m_self->objectName(); }
    void setName(const QString &name) { m_self->setObjectName(name); }

    // Font: name, size in points, bold, italic, underline.
    QString FontName() const { return m_fontName; }
    double FontSize() const { return m_self->font().pointSizeF(); }
    bool FontBold() const { return m_self->font().bold(); }
    bool FontItalic() const { return m_self->font().italic(); }
    bool FontUnderline() const { return m_self->font().underline(); }
    void setFontName(const QString &name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);

    // Colours in the 0x00BBGGRR form.
    int32_t ForeColor() const { return m_foreColor; }
    int32_t BackColor() const { return m_backColor; }
    void setForeColor(int32_t color);
    void setBackColor(int32_t color);

    // 0 default, 11 hourglass, 99 the custom cursor of MouseIcon (others: arrow shapes).
    int MousePointer() const { return m_pointer; }
    void setMousePointer(int pointer);
    QImage MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QImage &icon);

    // 0 brings the control above its siblings, 1 sends it to the back.
    void ZOrder(int position = 0);
    // Redraws at once.
    void Refresh();
    void SetFocus();

    // Drag and drop. DragMode 1 (automatic): a left press on the control raises its
    // MouseDown and then starts a drag of it at once; 0 (manual, the default): only
    // Drag(vbBeginDrag) starts one. While a drag runs the mouse takes no other part (no
    // clicks, no MouseMove): the control under it gets DragOver (state vbEnter, vbOver,
    // and vbLeave when the mouse moves off it) and, where the button is let go, DragDrop;
    // both name the dragged control as the source, x and y are twips in the receiver's
    // own frame. A form gets them for the parts of it outside every control. DragDrop
    // returns true when it took the drop; false refuses it, and the layer beeps. A control
    // without a DragDrop handler lets a drop on it pass silently, and so does a drop
    // outside the window. Drag(vbCancelDrag) ends the drag of this control with no drop at
    // all (from any handler, DragOver included: "a drag from the table is cancelled" is
    // `if (dynamic_cast<FxLabel *>(&source)) source.Drag(vbCancelDrag);`); Drag(vbEndDrag)
    // drops it where the mouse is now. The mouse pointer shows the source's DragIcon for
    // the whole drag, changing at once when a handler gives it another.
    int DragMode() const { return m_dragMode; }
    void setDragMode(int mode) { m_dragMode = mode; }
    QCursor DragIcon() const { return m_dragIcon; }
    void setDragIcon(const QCursor &icon);
    void Drag(int action = 1);
    std::function<void(ControlBase &source, double x, double y, int state)> onDragOver;
    std::function<bool(ControlBase &source, double x, double y)> onDragDrop;

    // Events. Mouse coordinates are twips in the control's own frame.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;
    // Setting keyCode (keyAscii) to 0 swallows the key.
    std::function<void(int &keyCode, int shift)> onKeyDown;
    std::function<void(int &keyCode, int shift)> onKeyUp;
    std::function<void(int &keyAscii)> onKeyPress;
    std::function<void()> onChange;

    // Copies what a new control-array element takes from element 0: geometry, font,
    // colours, pointer, Tag, Enabled and the handlers. Controls add their own properties.
    void copyBaseFrom(const ControlBase &other);

    // Used by the event relay.
    bool relayEvent(QObject *watched, QEvent *event);

protected:
    // A control whose Click comes from its own selection logic turns this off.
    void setClickOnRelease(bool on) { m_clickOnRelease = on; }
    // Called after the twips geometry was applied (labels re-measure here).
    virtual void geometryApplied() {}
    virtual void colorsChanged();
    // What Refresh paints: the whole control, or the part of it that draws anything (a
    // control transparent elsewhere changes nothing on screen there).
    virtual QRegion refreshRegion() const;
    // Another widget (an inner editor) whose input belongs to this control.
    void relayFrom(QWidget *inner);
    void applyGeometry();
    // The widget's rectangle for the stored twips (below a caption bar of the form).
    QRect placedRect() const;

    QWidget *m_self;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    int32_t m_foreColor = 0;
    int32_t m_backColor = 0xFFFFFF;

private:
    bool handleKey(QObject *watched, QEvent *event);
    bool handleMouse(QObject *watched, QMouseEvent *event);
    // False for a press the control swallows unseen; a press it takes is remembered.
    bool admitPress(const QMouseEvent &event);
    // Raises the control's handlers for one mouse event at `local` (pixels in the control).
    void raiseMouseEvent(const QMouseEvent &event, QPoint local, const QPointer<QObject> &alive);
    // Keeps the twips geometry with the widget's when something else moved or resized it.
    void followGeometry();
    // Changes the widget's font and lets the control re-measure.
    void changeFont(const std::function<void(QFont &)> &change);
    QString m_tag;
    int m_index = -1;
    QString m_fontName;
    int m_pointer = 0;
    QImage m_mouseIcon;
    bool m_clickOnRelease = true;
    bool m_pressed = false;
    bool m_applying = false;
    int m_dragMode = 0;
    QCursor m_dragIcon{Qt::DragMoveCursor};
};

// The last mouse position seen by any control, in global pixels (shapes ask whether the
// mouse is inside them even when another shape above them got the event).
QPoint lastMousePosition();

// The control being dragged now, else nullptr.
ControlBase *draggedControl();
// The two drag icons of the program: a drop is taken here (Qt's move cursor, also every
// control's DragIcon until it is given another) and a drop is refused here (Qt's
// forbidden cursor).
QCursor dragMoveIcon();
QCursor dragRefusedIcon();

} // namespace plat
