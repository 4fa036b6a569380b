#include "platform/forms/form.h"
#include "platform/forms/keyboard.h"

#include "platform/runtime/instance.h"

#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"

#include <QFontMetricsF>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

namespace plat {

namespace {
QPointer<Host> g_host;

std::function<void(int)> &strayKeyHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

std::function<void()> &windowCloseHandler()
{
    static std::function<void()> handler;
    return handler;
}

// A client that destroys the host's X window outright (xdotool windowclose, a window
// manager's last resort) asks nothing: the window is gone, and the program ends as its own
// exit does rather than run on with nothing on the screen. The exit runs from the event
// loop: it may ask about a changed work in a box of its own.
class HostWindowGone : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !g_host || !g_host->testAttribute(Qt::WA_WState_Created))
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY
            || reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window
                   != xcb_window_t(g_host->internalWinId()))
            return false;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                if (const std::function<void()> exit = windowCloseHandler())
                    exit();
            },
            Qt::QueuedConnection);
        return false;
    }
};
} // namespace

void setWindowCloseHandler(std::function<void()> handler) { windowCloseHandler() = std::move(handler); }

void setStrayKeyHandler(std::function<void(int keyCode)> handler) { strayKeyHandler() = std::move(handler); }

bool handleStrayKey(int keyCode)
{
    if (!strayKeyHandler() || keyCode == 0)
        return false;
    // A copy: the handler may end the program or install another.
    const std::function<void(int)> handler = strayKeyHandler();
    handler(keyCode);
    return true;
}

Host::Host()
{
    setObjectName(QStringLiteral("KronaviaHost"));
    [[maybe_unused]] static const bool watched = (qApp->installNativeEventFilter(new HostWindowGone), true);
}

Host &host()
{
    if (!g_host)
        g_host = new Host;
    return *g_host;
}

bool hostExists() { return !g_host.isNull(); }

void destroyHost() { delete g_host.data(); }

void Host::showHost()
{
    coverScreen();
    if (m_minimized || isHidden())
        showFullScreen();
    // Without a window manager nobody else gives the window the keyboard.
    activateWindow();
    setMinimizedState(false);
}

void Host::showFirstFrame()
{
    showHost();
    waitUntilDrawn(200);
}

void Host::minimize()
{
    if (!windowManagerRuns())
        return;
    showMinimized();
    setMinimizedState(true);
}

void Host::restore() { showHost(); }

QVector<Form *> Host::forms() const
{
    QVector<Form *> list;
    for (QObject *o : children())
        if (auto *f = dynamic_cast<Form *>(o))
            list << f;
    return list;
}

bool holdsKeyboard(const QWidget &widget)
{
    const QWidget *focused = QApplication::focusWidget();
    return focused && (focused == &widget || widget.isAncestorOf(focused));
}

// A window of its own that closed held the keyboard: the window under it takes it back
// (a modal window still up, which blocks the rest; else the one it was opened over, else
// its owner, else the host). Without a window manager nobody else does, and the X server
// leaves the keys with whatever lies under the pointer or with no window at all.
void giveKeyboardBackFrom(const Form &closed)
{
    QWidget *next = QApplication::activeModalWidget();
    if (!next || !next->isVisible())
        next = closed.m_openedOver;
    if (!next || !next->isVisible())
        next = closed.parentWidget() ? closed.parentWidget()->window() : nullptr;
    if ((!next || !next->isVisible()) && hostExists() && host().isVisible())
        next = &host();
    if (!next || !next->isVisible())
        return;
    next->activateWindow();
    if (next == &host())
        giveKeyboardToActiveForm();
}

void giveKeyboardToActiveForm()
{
    if (!hostExists())
        return;
    Form *f = host().activeForm();
    if (!f)
        return;
    QWidget *inner = f->focusWidget();
    if (inner && inner->isVisible() && inner->isEnabled())
        inner->setFocus(Qt::OtherFocusReason);
    else
        f->setFocus(Qt::OtherFocusReason);
}

Form *Host::activeForm() const
{
    const QVector<Form *> list = forms();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->isVisible() && (*it)->isEnabled())
            return *it;
    return nullptr;
}

void Host::keyPressEvent(QKeyEvent *event)
{
    if (Form *f = activeForm()) {
        f->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(f, event);
        return;
    }
    if (handleStrayKey(vbKeyCode(event->key()))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Host::keyReleaseEvent(QKeyEvent *event)
{
    if (Form *f = activeForm()) {
        QCoreApplication::sendEvent(f, event);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void Host::setMinimizedState(bool on)
{
    if (m_minimized == on)
        return;
    m_minimized = on;
    for (Form *f : forms())
        f->hostStateChanged();
}

void Host::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        setMinimizedState(windowState() & Qt::WindowMinimized);
    QWidget::changeEvent(event);
}

void Host::closeEvent(QCloseEvent *event)
{
    event->ignore();
    // Copies: the answer may end the program, unload the form or install another handler.
    Form *f = activeForm();
    const std::function<void()> answer = f && f->onWindowClose ? f->onWindowClose : windowCloseHandler();
    if (answer)
        answer();
}

Form::Form(Kind kind, QWidget *owner)
    : QWidget(kind == Hosted ? &host() : owner, kind == Hosted ? Qt::Widget : Qt::Window), ControlBase(this),
      m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    m_backColor = 0xF0F0F0; // the system's button face
    colorsChanged();
    QWidget::setVisible(false);
}

Form::~Form() { plat::unregisterWindow(kFormWindowClass, m_caption); }

void Form::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (onLoad)
        onLoad();
}

bool Form::Unload(Form *form)
{
    if (!form || form->m_unloading)
        return true;
    int cancel = 0;
    form->m_unloading = true;
    QPointer<Form> alive(form);
    if (form->m_loaded && form->onUnload)
        form->onUnload(cancel);
    if (!alive)
        return true;
    form->m_unloading = false;
    if (cancel)
        return false;
    const bool hadKeyboard = !form->isWindow() && holdsKeyboard(*form);
    const bool wasActiveWindow = form->isWindow() && form->isVisible() && form->isActiveWindow();
    form->QWidget::setVisible(false);
    if (wasActiveWindow)
        giveKeyboardBackFrom(*form);
    delete form;
    if (hadKeyboard)
        giveKeyboardToActiveForm();
    return true;
}

void Form::setVisible(bool on)
{
    if (!on && isVisible() && !isWindow() && holdsKeyboard(*this)) {
        // Qt would pass the focus on along its chain, to whatever widget comes next (the
        // lecture screen under a stack of windows): the window now on top takes it.
        QWidget::setVisible(false);
        giveKeyboardToActiveForm();
        return;
    }
    if (!on && m_kind == Windowed && isVisible() && isActiveWindow()) {
        QWidget::setVisible(false);
        giveKeyboardBackFrom(*this);
        return;
    }
    if (on) {
        Load();
        if (m_kind == Hosted) {
            Host &h = host();
            if (h.isHidden())
                h.showHost();
            fitToHost();
        }
    }
    QWidget::setVisible(on);
}

void Form::Show(int modal)
{
    const bool modalWindow = modal && m_kind == Windowed && !isVisible();
    if (m_kind == Windowed && !isVisible()) {
        QWidget *under = QApplication::activeWindow();
        m_openedOver = under != this ? under : nullptr;
    }
    // A modal form blocks every other window of the program until it closes, as a dialog
    // does: clicks outside it do nothing and the keyboard stays in it, so the lecture and
    // the scripts waiting under it cannot run on. A window manager, told the form is
    // modal, keeps it above the full-screen host when the host is clicked.
    if (modalWindow)
        setWindowModality(Qt::ApplicationModal);
    setVisible(true);
    raise();
    if (m_kind == Windowed)
        activateWindow();
    if (!focusWidget()) {
        // A window of its own opens with the keyboard in its first control, as a dialog
        // does, and not in the bare form: a pupil types into the first box at once, and
        // Esc reaches it, even where no window manager hands out the focus.
        if (m_kind != Windowed || !focusNextPrevChild(true))
            setFocus(Qt::ActiveWindowFocusReason);
    }
    if (onActivate)
        onActivate();
    if (modal) {
        QPointer<Form> self(this);
        waitUntil([&] { return !self || self->isHidden(); });
        // Shown again later without modality, it blocks nothing.
        if (self && modalWindow)
            self->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide() { setVisible(false); }

void Form::setCaption(const QString &caption)
{
    // A titled form is a window other programs can find by class and title.
    if (caption != m_caption) {
        unregisterWindow(kFormWindowClass, m_caption);
        registerWindow(kFormWindowClass, caption);
    }
    const bool bar = CaptionBarShown();
    m_caption = caption;
    setWindowTitle(caption);
    if (bar != CaptionBarShown())
        placeControls();
    if (m_kind == Hosted && (m_state == vbMaximized))
        host().setWindowTitle(caption);
}

int Form::WindowState() const
{
    if (m_kind == Hosted && hostExists() && host().isMinimizedState())
        return vbMinimized;
    if (m_kind == Windowed) {
        const Qt::WindowStates s = windowState();
        if (s & Qt::WindowMinimized)
            return vbMinimized;
        if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return vbMaximized;
        return vbNormal;
    }
    return m_state;
}

void Form::setWindowState(int state)
{
    if (m_kind == Windowed) {
        QWidget::setWindowState(state == vbMinimized   ? Qt::WindowMinimized
                                : state == vbMaximized ? Qt::WindowMaximized
                                                       : Qt::WindowNoState);
        return;
    }
    if (state == vbMinimized) {
        host().minimize();
        return;
    }
    const bool wasMinimized = host().isMinimizedState();
    const int old = m_state;
    m_state = state == vbMaximized ? vbMaximized : vbNormal;
    if (m_state != old && m_state == vbMaximized)
        fitToHost();
    if (wasMinimized)
        host().restore();
}

void Form::fitToHost()
{
    if (m_kind != Hosted || m_state != vbMaximized)
        return;
    const QRect r(QPoint(0, 0), host().size());
    if (geometry() != r)
        setGeometry(r); // the stored twips follow through the event relay
}

void Form::hostStateChanged()
{
    if (onResize)
        onResize();
}

double Form::TextWidth(const QString &text) const
{
    QFontMetricsF fm(font());
    double w = 0;
    for (const QString &line :
         QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return pixelsToTwips(w);
}

double Form::TextHeight(const QString &text) const
{
    QFontMetricsF fm(font());
    const qsizetype lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).count(QLatin1Char('\n')) + 1;
    return pixelsToTwips(fm.height() * lines);
}

void Form::setCaptionBarWhenTitled(bool on)
{
    const bool bar = CaptionBarShown();
    m_captionBar = on;
    if (bar != CaptionBarShown())
        placeControls();
}

int Form::clientTopPixels() const
{
    return CaptionBarShown() ? static_cast<int>(kCaptionBarTwips / kTwipsPerPixel) : 0;
}

void Form::placeControls()
{
    for (QObject *o : children())
        if (auto *c = dynamic_cast<ControlBase *>(o))
            c->Move(c->Left(), c->Top(), c->Width(), c->Height());
    update();
}

void Form::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!CaptionBarShown())
        return;
    // The caption bar of a window with a fixed single border, in the classic colours.
    QPainter p(this);
    const QRect bar(0, 0, width(), clientTopPixels());
    QLinearGradient shade(bar.topLeft(), bar.topRight());
    shade.setColorAt(0, QColor(0x00, 0x00, 0x80));
    shade.setColorAt(1, QColor(0x10, 0x84, 0xD0));
    p.fillRect(bar, shade);
    QFont f = font();
    f.setPointSizeF(8);
    f.setBold(true);
    f.setUnderline(false);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (onResize && !(m_kind == Hosted && hostExists() && host().isMinimizedState()))
        onResize();
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_kind == Windowed && event->type() == QEvent::WindowStateChange && onResize)
        onResize();
}

void Form::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (onGotFocus)
        onGotFocus();
}

void Form::colorsChanged()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, vbColor(m_backColor));
    p.setColor(QPalette::WindowText, vbColor(m_foreColor));
    setPalette(p);
    update();
}

void Form::geometryApplied()
{
    // Geometry written by the program takes a hosted form out of the maximised state.
    if (m_kind == Hosted)
        m_state = vbNormal;
}

} // namespace plat
