// Whether a window manager runs on the X display: the one client that may redirect the
// root window's children (every window manager asks for that, and only one can have it).
#include "platform/forms/form.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace plat {

bool windowManagerRuns()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true; // not X: the platform keeps its windows' ways back itself
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return true;
    xcb_get_window_attributes_reply_t *root =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, screen->root), nullptr);
    if (!root)
        return true;
    const bool redirected = root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    std::free(root);
    return redirected;
}

} // namespace plat
