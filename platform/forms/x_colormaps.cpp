// On an X display every top-level window of ours that has the screen's own visual takes the
// screen's own colormap. Qt gives each window a colormap it makes for itself; a window
// manager then installs that one while the window has the focus, and screen readers that
// put the screen together from its windows' colormaps (xwd -root, as screenshots of a
// desktop are taken) show such a window black under a window manager, though its pixels
// are there.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

class ScreenColormaps : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
            return false;
        // Asked at the first window: the application object is whole by then.
        if (!m_asked) {
            m_asked = true;
            if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
                m_connection = x11->connection();
        }
        if (m_connection)
            takeScreenColormap(xcb_window_t(w->winId()));
        return false;
    }

private:
    void takeScreenColormap(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!attributes)
            return;
        const xcb_screen_t *screen = screenOf(window);
        if (screen && attributes->visual == screen->root_visual && attributes->colormap != screen->default_colormap) {
            const uint32_t colormap = screen->default_colormap;
            xcb_change_window_attributes(m_connection, window, XCB_CW_COLORMAP, &colormap);
            xcb_flush(m_connection);
        }
        std::free(attributes);
    }

    const xcb_screen_t *screenOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return nullptr;
        const xcb_window_t root = geometry->root;
        std::free(geometry);
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
             xcb_screen_next(&it))
            if (it.data->root == root)
                return it.data;
        return nullptr;
    }

    bool m_asked = false;
    xcb_connection_t *m_connection = nullptr;
};

void keepScreenColormaps()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new ScreenColormaps);
}

} // namespace

// Every program of ours makes its application object first thing: the windows it shows
// afterwards are all seen.
Q_COREAPP_STARTUP_FUNCTION(keepScreenColormaps)
