#include "startprog/display_modes.h"

#include "platform/state/program_state.h"
#include "platform/runtime/trace.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace startprog {

QString DescribeMode(const DisplayMode &m)
{
    return QStringLiteral("%1 x %2 (%3 бит) , частота: %4")
        .arg(m.width)
        .arg(m.height)
        .arg(m.bitsPerPixel)
        .arg(m.frequency);
}

namespace {

// Where no mode can be switched: the screen's current mode is the whole list.
class CurrentModeOnly : public DisplayModes {
public:
    bool current(DisplayMode &mode) override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        const QSize size = screen->size() * screen->devicePixelRatio();
        mode = {size.width(), size.height(), screen->depth(), int(std::lround(screen->refreshRate()))};
        return true;
    }
    bool mode(int n, DisplayMode &mode) override { return n == 0 && current(mode); }
    int change(int, ChangeKind) override { return ChangeFailed; }
};

// The primary output of the X server through RandR (the first connected output with a
// CRTC when none is primary). The list is the output's modes in the server's order.
class RandrModes : public DisplayModes {
public:
    explicit RandrModes(Display *display) : m_display(display) {}
    ~RandrModes() override { XCloseDisplay(m_display); }

    bool current(DisplayMode &mode) override
    {
        Output o;
        if (!open(o))
            return false;
        XRRCrtcInfo *crtc = XRRGetCrtcInfo(m_display, o.resources, o.info->crtc);
        bool found = false;
        if (crtc) {
            found = describe(o.resources, crtc->mode, mode);
            XRRFreeCrtcInfo(crtc);
        }
        close(o);
        return found;
    }

    bool mode(int n, DisplayMode &mode) override
    {
        Output o;
        if (!open(o))
            return false;
        const bool found = n >= 0 && n < o.info->nmode && describe(o.resources, o.info->modes[n], mode);
        close(o);
        return found;
    }

    int change(int n, ChangeKind kind) override
    {
        Output o;
        if (!open(o))
            return ChangeFailed;
        int result = ChangeFailed;
        if (n >= 0 && n < o.info->nmode) {
            // The session's mode is the only one X has: storing it asks nothing more.
            result = kind == ChangeUpdateStore ? ChangeSuccessful : setMode(o, o.info->modes[n]);
        }
        close(o);
        return result;
    }

private:
    struct Output {
        XRRScreenResources *resources = nullptr;
        XRROutputInfo *info = nullptr;
        RROutput id = 0;
    };

    bool open(Output &o)
    {
        const Window root = DefaultRootWindow(m_display);
        o.resources = XRRGetScreenResourcesCurrent(m_display, root);
        if (!o.resources)
            return false;
        const RROutput primary = XRRGetOutputPrimary(m_display, root);
        for (int i = -1; i < o.resources->noutput && !o.info; ++i) {
            const RROutput id = i < 0 ? primary : o.resources->outputs[i];
            if (!id)
                continue;
            XRROutputInfo *info = XRRGetOutputInfo(m_display, o.resources, id);
            if (info && info->connection == RR_Connected && info->crtc && info->nmode > 0) {
                o.info = info;
                o.id = id;
            } else if (info) {
                XRRFreeOutputInfo(info);
            }
        }
        if (!o.info) {
            XRRFreeScreenResources(o.resources);
            o.resources = nullptr;
        }
        return o.info != nullptr;
    }

    static void close(Output &o)
    {
        XRRFreeOutputInfo(o.info);
        XRRFreeScreenResources(o.resources);
    }

    bool describe(const XRRScreenResources *resources, RRMode id, DisplayMode &mode) const
    {
        for (int i = 0; i < resources->nmode; ++i) {
            const XRRModeInfo &m = resources->modes[i];
            if (m.id != id)
                continue;
            const double dots = double(m.hTotal) * double(m.vTotal);
            mode = {int(m.width), int(m.height), DefaultDepth(m_display, DefaultScreen(m_display)),
                    dots > 0 ? int(std::lround(double(m.dotClock) / dots)) : 0};
            return true;
        }
        return false;
    }

    // Sets the output's CRTC to the mode and the X screen to the size the CRTCs then need.
    // RandR keeps every CRTC inside the screen at every step, so a screen that grows grows
    // before the CRTC changes and one that shrinks shrinks after it; when the CRTC refuses,
    // the screen gets its old size back.
    int setMode(Output &o, RRMode id)
    {
        const XRRModeInfo *mode = nullptr;
        for (int i = 0; i < o.resources->nmode && !mode; ++i)
            if (o.resources->modes[i].id == id)
                mode = &o.resources->modes[i];
        XRRCrtcInfo *crtc = XRRGetCrtcInfo(m_display, o.resources, o.info->crtc);
        if (!crtc || !mode) {
            if (crtc)
                XRRFreeCrtcInfo(crtc);
            return ChangeFailed;
        }
        const bool sideways = crtc->rotation & (RR_Rotate_90 | RR_Rotate_270);
        int width = crtc->x + int(sideways ? mode->height : mode->width);
        int height = crtc->y + int(sideways ? mode->width : mode->height);
        for (int i = 0; i < o.resources->ncrtc; ++i) {
            if (o.resources->crtcs[i] == o.info->crtc)
                continue;
            if (XRRCrtcInfo *other = XRRGetCrtcInfo(m_display, o.resources, o.resources->crtcs[i])) {
                if (other->mode) {
                    width = std::max(width, other->x + int(other->width));
                    height = std::max(height, other->y + int(other->height));
                }
                XRRFreeCrtcInfo(other);
            }
        }
        const Window root = DefaultRootWindow(m_display);
        const Size old = screenSize(root);
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        XRRGetScreenSizeRange(m_display, root, &minWidth, &minHeight, &maxWidth, &maxHeight);
        if (width > maxWidth || height > maxHeight) {
            XRRFreeCrtcInfo(crtc);
            plat::trace(
                plat::TraceTopic::Platform,
                QStringLiteral("display mode not set: the screen is at most %1 x %2").arg(maxWidth).arg(maxHeight));
            return ChangeFailed;
        }
        const Size wanted = sized(old, std::max(width, minWidth), std::max(height, minHeight));
        const Size grown = sized(old, std::max(old.width, wanted.width), std::max(old.height, wanted.height));

        XErrors errors(m_display);
        XGrabServer(m_display); // no other client sees the steps between
        resize(root, old, grown);
        bool done = errors.none();
        if (done) {
            done = XRRSetCrtcConfig(m_display, o.resources, o.info->crtc, CurrentTime, crtc->x, crtc->y, id,
                                    crtc->rotation, &o.id, 1)
                       == RRSetConfigSuccess
                   && errors.none();
        }
        resize(root, grown, done ? wanted : old);
        XUngrabServer(m_display);
        XSync(m_display, False);
        XRRFreeCrtcInfo(crtc);
        if (!done) {
            plat::trace(plat::TraceTopic::Platform, QStringLiteral("display mode not set (RandR refused it)"));
            return ChangeFailed;
        }
        return ChangeSuccessful;
    }

    // A screen size in pixels and millimetres.
    struct Size {
        int width, height, widthMm, heightMm;
    };

    // The screen's size as the server has it now: Xlib's own figures change only with the
    // events this connection never reads, so after a switch they would be those of the
    // start. The millimetres follow the density Xlib knows.
    Size screenSize(Window root) const
    {
        Window ignored;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(m_display, root, &ignored, &x, &y, &width, &height, &border, &depth);
        const int screen = DefaultScreen(m_display);
        return sized({DisplayWidth(m_display, screen), DisplayHeight(m_display, screen),
                      DisplayWidthMM(m_display, screen), DisplayHeightMM(m_display, screen)},
                     int(width), int(height));
    }

    // The size in pixels with the millimetres of the old size's density (96 dpi when the
    // server tells none), so that a switch changes no font's size.
    static Size sized(const Size &old, int width, int height)
    {
        const auto mm = [](int pixels, int oldPixels, int oldMm) {
            return oldMm > 0 && oldPixels > 0 ? int(std::lround(double(pixels) * oldMm / oldPixels))
                                              : int(std::lround(pixels * 25.4 / 96));
        };
        return {width, height, mm(width, old.width, old.widthMm), mm(height, old.height, old.heightMm)};
    }

    void resize(Window root, const Size &from, const Size &to)
    {
        if (from.width != to.width || from.height != to.height)
            XRRSetScreenSize(m_display, root, to.width, to.height, to.widthMm, to.heightMm);
    }

    // Catches the X errors of a switch (Xlib would end the program on one): none() syncs
    // and tells whether any came since the last look.
    class XErrors {
    public:
        explicit XErrors(Display *display) : m_display(display) { m_previous = XSetErrorHandler(&XErrors::handle); }
        ~XErrors()
        {
            XSync(m_display, False);
            XSetErrorHandler(m_previous);
        }
        bool none()
        {
            XSync(m_display, False);
            const bool clean = !s_failed;
            s_failed = false;
            return clean;
        }

    private:
        static int handle(Display *, XErrorEvent *)
        {
            s_failed = true;
            return 0;
        }
        static inline bool s_failed = false;
        Display *m_display;
        int (*m_previous)(Display *, XErrorEvent *) = nullptr;
    };

    Display *m_display;
};

struct PlatformModes {
    std::unique_ptr<DisplayModes> modes;
};

} // namespace

std::unique_ptr<DisplayModes> makeRandrDisplayModes(const QByteArray &name)
{
    Display *display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 3)))
        return std::make_unique<RandrModes>(display);
    XCloseDisplay(display);
    return nullptr;
}

namespace {

// The platform's modes: RandR where the application runs on X11 and the server has it,
// else the current mode alone.
std::unique_ptr<DisplayModes> makePlatformDisplayModes()
{
    if (QGuiApplication::platformName() == u"xcb") {
        if (auto randr = makeRandrDisplayModes())
            return randr;
    }
    return std::make_unique<CurrentModeOnly>();
}

} // namespace

DisplayModes &displayModes()
{
    if (DisplayModes *installed = plat::program().part<plat::InstalledService<DisplayModes>>().implementation)
        return *installed;
    static PlatformModes platform;
    if (!platform.modes)
        platform.modes = makePlatformDisplayModes();
    return *platform.modes;
}

void setDisplayModes(DisplayModes *modes) { plat::installService<DisplayModes>(modes); }

} // namespace startprog
