#pragma once
// Forms. Full-screen forms and the small lecture windows are frameless children of one
// full-screen host window, so stacking (ZOrder) is exact on any window manager;
// windowed forms are ordinary top-level windows. A form is loaded on first use (its
// Load handler runs once) and Unload deletes it at once.

#include "platform/forms/black_window.h"
#include "platform/forms/control.h"
#include "platform/forms/vb.h"

#include <QIcon>
#include <functional>
#include <QPointer>
#include <QVector>
#include <QWidget>

namespace plat {

class Form;

// The one full-screen window that holds every full-screen form.
class Host : public BlackWindow {
    Q_OBJECT
public:
    // Shows the host full screen over the whole screen (coverScreen).
    void showHost();
    // Shows the host and waits, a fifth of a second at most, until the window system has
    // it on the screen and it is drawn: black, before the start-up's first text loads the
    // font database (a tenth of a second on an old computer), so that a start is seen at once.
    void showFirstFrame();
    // Iconifies the host, but only where a window manager runs: without one nothing
    // would ever give the window back, and the screen would stay black.
    void minimize();
    void restore();
    bool isMinimizedState() const { return m_minimized; }
    // The forms on the host, bottom to top.
    QVector<Form *> forms() const;
    // The form the keyboard belongs to: the topmost visible and enabled one.
    Form *activeForm() const;

protected:
    void changeEvent(QEvent *event) override;
    // The window manager's close (Alt+F4, a close box) is a request to the program, never
    // the window's end: the active form answers it through its `onWindowClose`, else the
    // handler of `setWindowCloseHandler` does. Gone, the window would leave the program
    // running with nothing on the screen.
    void closeEvent(QCloseEvent *event) override;
    // A key that reaches the host itself (no form has the focus: the focused one was
    // hidden or disabled) goes to the active form, which takes the focus from then on.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend Host &host();
    Host();
    void setMinimizedState(bool on);
    bool m_minimized = false;
};

// Where a key goes that no window of the lecture takes: one that reaches the host while
// no form on it is visible and enabled (a window hid the lecture screen and closed
// without showing it again), or the start-up form behind everything. The lecture's key
// handling installs itself, so F4 still ends the program on a bare screen. The handler
// gets the run-time key code; without one the key is dropped.
void setStrayKeyHandler(std::function<void(int keyCode)> handler);
// Hands a key to that handler; false when none is installed.
bool handleStrayKey(int keyCode);

// What the window manager's close on the host does when the active form does not answer it
// itself: the program's own way out (the lecture's keys install it, as F4). Without one the
// close is refused and the host stays.
void setWindowCloseHandler(std::function<void()> handler);

// The host, created on first use.
Host &host();
// False when the X display runs no window manager (nothing there iconifies a window or
// gives it back); true where one runs or the display is not X.
bool windowManagerRuns();
// Whether the host exists (tests tear down between cases).
bool hostExists();
// Deletes the host and every form on it (tests).
void destroyHost();

// Whether the keyboard is in this widget or one of its children.
bool holdsKeyboard(const QWidget &widget);

class Form : public QWidget, public ControlBase {
    Q_OBJECT
public:
    // Hosted: a frameless child of the host (full-screen forms, the lecture windows);
    // Windowed: an ordinary top-level window.
    enum Kind { Hosted, Windowed };
    explicit Form(Kind kind = Hosted, QWidget *owner = nullptr);
    ~Form() override;
    Kind kind() const { return m_kind; }

    // Runs the Load handler once; Show and Visible load the form first.
    void Load();
    bool isLoaded() const { return m_loaded; }
    // Runs the Unload handler (which may cancel), hides the form and deletes it at once.
    // False when the handler cancelled.
    static bool Unload(Form *form);

    // Shows the form above its siblings (modal 1: polls until it is hidden again; a
    // window of its own shown so blocks clicks and keys to every other window of the
    // program meanwhile, and the newest such window is the one that works).
    void Show(int modal = 0);
    void Hide();
    bool Visible() const { return !isHidden(); }
    void setVisible(bool on) override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // A small lecture window with a fixed single border: while its Caption is not empty
    // the layer draws a caption bar of kCaptionBarTwips at its top, inside its Height,
    // and its controls sit below the bar. Off for other forms.
    static constexpr double kCaptionBarTwips = 300;
    void setCaptionBarWhenTitled(bool on);
    bool CaptionBarShown() const { return m_captionBar && !m_caption.isEmpty(); }
    // Pixels from the form's top to where its controls' Top 0 lies.
    int clientTopPixels() const;
    QIcon Icon() const { return windowIcon(); }
    void setIcon(const QIcon &icon) { setWindowIcon(icon); }

    // 0 normal, 1 minimised, 2 maximised. For a full-screen form minimising and
    // restoring go through the host, and every form on it gets its Resize.
    int WindowState() const;
    void setWindowState(int state);

    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Inner size in twips.
    double ScaleWidth() const { return pixelsToTwips(width()); }
    double ScaleHeight() const { return pixelsToTwips(height()); }
    // Measuring with the form's font, in twips.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    std::function<void()> onLoad;
    std::function<void(int &cancel)> onUnload;
    std::function<void()> onResize;
    std::function<void()> onActivate;
    std::function<void()> onGotFocus;
    // A hosted form's answer to the window manager's close on the host while it is the
    // active form (the works frame leaves as its editor's "Выход" does); unset, the close
    // goes to the handler of setWindowCloseHandler.
    std::function<void()> onWindowClose;

    // Used by the host when it is minimised or restored.
    void hostStateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void colorsChanged() override;
    void geometryApplied() override;

private:
    void fitToHost();
    // Places the controls again (after the caption bar came or went).
    void placeControls();
    Kind m_kind;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_keyPreview = false;
    bool m_captionBar = false;
    int m_state = 0;
    QString m_caption;
    // The window that had the keyboard when this window of its own was shown: it takes
    // the keyboard back when this one closes.
    QPointer<QWidget> m_openedOver;
    friend void giveKeyboardBackFrom(const Form &closed);
};

// A form kind used as one global instance: loaded on first use, gone after Unload,
// loaded anew by the next use. The one way to hold the single open form of a kind.
template <class F> class FormSlot {
public:
    F *operator->() { return &get(); }
    F &get()
    {
        if (!m_form) {
            m_form = new F;
            m_form->Load();
        }
        return *m_form;
    }
    bool loaded() const { return !m_form.isNull(); }
    // The form when loaded, else nullptr (no load).
    F *peek() const { return m_form.data(); }
    bool unload() { return m_form ? Form::Unload(m_form.data()) : true; }
    // Holds a form its caller made (with arguments, or set up before its Load) as the one of
    // its kind; nullptr holds none. The slot forgets a form that is deleted.
    void hold(F *form) { m_form = form; }

private:
    QPointer<F> m_form;
};

// Forms that exist several times at once (the stacked reference windows): up to
// `limit` live instances; unloaded ones drop out.
template <class F, int limit = 5> class FormInstances {
public:
    // A new loaded instance, or nullptr when `limit` are open.
    template <class... Args> F *add(Args &&...args)
    {
        prune();
        if (m_forms.size() >= limit)
            return nullptr;
        F *f = new F(std::forward<Args>(args)...);
        m_forms.push_back(f);
        f->Load();
        return f;
    }
    int count()
    {
        prune();
        return static_cast<int>(m_forms.size());
    }
    F *at(int i)
    {
        prune();
        return i >= 0 && i < m_forms.size() ? m_forms[i].data() : nullptr;
    }
    F *top()
    {
        prune();
        return m_forms.isEmpty() ? nullptr : m_forms.last().data();
    }

private:
    void prune()
    {
        m_forms.removeIf([](const QPointer<F> &p) { return p.isNull(); });
    }
    QVector<QPointer<F>> m_forms;
};

} // namespace plat
