#include "startprog/display_modes.h"

#include "platform/runtime/program_state.h"
#include "platform/runtime/trace.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <vector>

namespace startprog {

QString DescribeMode(const DisplayMode &m)
{
    return QStringLiteral("%1 x %2 (%3 бит) , частота: %4").arg(m.width).arg(m.height).arg(m.bitsPerPixel).arg(m.frequency);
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

    int setMode(Output &o, RRMode id)
    {
        XRRCrtcInfo *crtc = XRRGetCrtcInfo(m_display, o.resources, o.info->crtc);
        if (!crtc)
            return ChangeFailed;
        const Status status = XRRSetCrtcConfig(m_display, o.resources, o.info->crtc, CurrentTime, crtc->x, crtc->y, id,
                                               crtc->rotation, &o.id, 1);
        XRRFreeCrtcInfo(crtc);
        XSync(m_display, False);
        if (status != RRSetConfigSuccess) {
            plat::trace(plat::TraceTopic::Platform, QStringLiteral("display mode not set (RandR status %1)").arg(status));
            return ChangeFailed;
        }
        return ChangeSuccessful;
    }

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
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 3)))
        return std::make_unique<RandrModes>(display);
    XCloseDisplay(display);
    return nullptr;
}

std::unique_ptr<DisplayModes> makePlatformDisplayModes()
{
    if (QGuiApplication::platformName() == u"xcb") {
        if (auto randr = makeRandrDisplayModes())
            return randr;
    }
    return std::make_unique<CurrentModeOnly>();
}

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
