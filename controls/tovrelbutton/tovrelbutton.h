#pragma once
// TovrelButton: the program's own push button. It draws its whole face itself (caption,
// picture with a hover picture, flat, raised or etched frame, deeper frame when default or
// focused, dotted focus rectangle) and may open a web or mail address when clicked.
//
// A form creates it, then calls exactly one of initNew() (a button placed anew) or
// readProperties(bag) (a button from a saved description: every button at run time).
// Lengths are pixels of the button's own surface. Colours are the run time's colour
// values (codes.h): RGB or a system colour with the top bit set, resolved through the
// widget's palette. Events are Qt signals with the run time's codes for keys (Enter 13,
// Esc 27, Space 32), shift states (1 Shift, 2 Ctrl, 4 Alt) and mouse buttons (1, 2, 4).

#include "controls/tovrelbutton/buttonfont.h"
#include "controls/tovrelbutton/codes.h"
#include "controls/tovrelbutton/picture.h"
#include "controls/tovrelbutton/propertybag.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

class QPainter;
class QShortcut;
namespace plat {
class Timer;
}

class TovrelButton : public QWidget {
    Q_OBJECT
public:
    // A rectangle as the drawing calls take it: right and bottom are edges, not the last
    // pixels, so width = right - left.
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
        bool operator==(const Rect &o) const = default;
    };

    explicit TovrelButton(QWidget *parent = nullptr, const QString &name = QString());
    ~TovrelButton() override;

    // ---- creation, saving and copying ----
    // First placement: the values of a new button; nothing reported or repainted.
    void initNew();
    // Restores a saved description (absent keys give their defaults), then repaints.
    void readProperties(const tovrel::PropertyBag &bag);
    // Saves the description; values equal to their defaults are left out.
    void writeProperties(tovrel::PropertyBag &bag) const;
    // A new button beside this one (same parent) with every property, the geometry and the
    // Tag of this one, hidden, as a control array loads a further element. The copy is
    // neither the default nor the cancel button; signals are not connected.
    TovrelButton *loadCopy(const QString &name) const;

    // ---- methods ----
    void Refresh();
    void GoToURL();

    // ---- properties ---- (Enabled is QWidget's own: setEnabled reports and repaints)
    tovrel::ButtonFont &buttonFont() { return *m_gFont; }
    const tovrel::ButtonFont &buttonFont() const { return *m_gFont; }
    void setButtonFont(const QFont &font);
    // The font the face is drawn in (follows buttonFont()).
    const QFont &drawingFont() const { return m_drawFont; }

    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    tovrel::Picture mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const tovrel::Picture &icon);

    bool showBorderOnFocus() const { return m_showBorderOnFocus; }
    void setShowBorderOnFocus(bool on);
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on);
    bool raised() const { return m_raised; }
    void setRaised(bool on);
    bool borderEdged() const { return m_borderEdged; }
    void setBorderEdged(bool on);
    QString url() const { return m_url; }
    void setURL(const QString &url);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int picturePosition() const { return m_picturePosition; }
    void setPicturePosition(int position);
    // During hover this is the hover picture.
    tovrel::Picture picture() const { return m_picture; }
    void setPicture(const tovrel::Picture &picture);
    int pictureWidth() const { return m_pictureWidth; }
    void setPictureWidth(int width);
    int pictureHeight() const { return m_pictureHeight; }
    void setPictureHeight(int height);
    int pictureSize() const { return m_pictureSize; }
    void setPictureSize(int size);
    tovrel::Picture pictureHover() const { return m_pictureHover; }
    void setPictureHover(const tovrel::Picture &picture);
    uint32_t foreColor() const { return m_foreColor; }
    void setForeColor(uint32_t color);
    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);

    // ---- what the form keeps for a control ----
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    // The form's default button takes Enter, its cancel button Esc, wherever the focus
    // is in the window (except on a focused TovrelButton, which takes Enter itself).
    bool isDefault() const { return m_default; }
    void setDefault(bool on);
    bool isCancel() const { return m_cancel; }
    void setCancel(bool on);
    // The ambient user mode: false while a designer shows the button (design frame).
    bool userMode() const { return m_userMode; }
    void setUserMode(bool on);
    // An access key the form hands over: Enter (13) or Esc (27) clicks an enabled button.
    void accessKey(int keyAscii);

    // ---- state, for the form and for tests ----
    bool isPressed() const { return m_isPressed; }
    bool isHovered() const { return m_isHovered; }
    bool hasFocusState() const { return m_hasFocus; }
    tovrel::Picture normalPicture() const { return m_normalPicture; }
    Rect outerRect() const { return m_outerRect; }
    Rect innerRect() const { return m_innerRect; }
    Rect captionRect() const { return m_captionRect; }
    Rect pictureRect() const { return m_pictureRect; }
    Rect focusRect() const { return m_focusRect; }
    // The composed face.
    const QImage &face() const { return m_face; }
    // The face size, in pixels, at which the caption stands on one line, whole, with its
    // margins and inside the border: what a container that sizes buttons to their
    // captions gives (the caption's width in a font alone leaves no room for either).
    QSize oneLineCaptionSize() const;
    // The caption's extent (without the margins) when the face is `faceWidth` pixels
    // wide: the width and the height of its word-wrapped lines, as the face lays it out.
    QSize captionExtentAt(int faceWidth) const;
    // A colour value resolved with this button's palette.
    QColor resolve(uint32_t color) const { return tovrel::resolveColor(color, palette()); }

signals:
    void Click();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseIn(int shift);
    void MouseOut(int shift);
    // The container's property-changed notification, with the property's key.
    void propertyChanged(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void report(const QString &key) { emit propertyChanged(key); }
    void pressed(int button, int shift, float x, float y);
    void clickAndGo();
    void overTimerTick();
    bool inside(float x, float y) const;
    void applyCursor();
    void onFontChanged();
    void updateShortcuts();

    // Drawing steps of Refresh.
    void CalcLayout(QPainter &p);
    void MeasureCaption(QPainter &p, int &cw, int &ch);
    void DrawPicture(QPainter &p);
    void DrawFocusRect(QPainter &p);
    void DrawCaption(QPainter &p);
    void DrawBorder(QPainter &p);
    int captionMargin(const QFont &font) const;

    // Ambient properties of the container.
    QString ambientDisplayName() const { return objectName(); }
    QFont ambientFont() const;
    uint32_t ambientBackColor() const;

    tovrel::ButtonFont *m_gFont;
    QFont m_drawFont;
    int m_mousePointer = 0;
    tovrel::Picture m_mouseIcon;
    bool m_showBorderOnFocus = false;
    bool m_showFocusRect = false;
    bool m_raised = false;
    bool m_borderEdged = false;
    QString m_url;
    QString m_caption;
    int m_picturePosition = 0;
    tovrel::Picture m_picture;
    tovrel::Picture m_normalPicture;
    tovrel::Picture m_pictureHover;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_pictureSize = 0;
    uint32_t m_foreColor = tovrel::systemColor(tovrel::ColorButtonText);
    uint32_t m_backColor = tovrel::systemColor(tovrel::ColorButtonFace);
    uint32_t m_pictBackColor = tovrel::systemColor(tovrel::ColorButtonFace);

    bool m_hasFocus = false;
    bool m_isPressed = false;
    bool m_isHovered = false;
    bool m_keyLatch = false;
    int m_lastButton = 0;
    int m_lastShift = 0;
    float m_lastX = 0;
    float m_lastY = 0;

    Rect m_outerRect, m_innerRect, m_captionRect, m_pictureRect, m_focusRect;
    QImage m_face;
    plat::Timer *m_overTimer;

    QString m_tag;
    bool m_default = false;
    bool m_cancel = false;
    bool m_userMode = true;
    bool m_quiet = false; // restoring: no reports
    QShortcut *m_enterKey = nullptr;
    QShortcut *m_enterPadKey = nullptr;
    QShortcut *m_escKey = nullptr;
};
