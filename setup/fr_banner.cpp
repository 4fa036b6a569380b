#include "setup/fr_banner.h"

#include "lecture/fr_menu.h"
#include "lecture/keys.h"
#include "platform/forms/screen.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/trace.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "setup/http.h"
#include "setup/online.h"
#include "setup/update.h"
#include "setup/writable_state.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"

#include <QImage>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTextDocument>
#include <algorithm>
#include <cctype>

namespace setup {

namespace {

plat::FormSlot<FR_BannerForm> g_banner;

constexpr int kStripWidth = 936;
constexpr int kStripHeight = 60;
constexpr int kPageSet = 2;                  // the digit in the pages' names
constexpr qsizetype kMaxPageBytes = 1 << 20; // a banner page is small; more is no page

QString decodePage(const QByteArray &bytes)
{
    // The page's own charset when it names one, else the course's code page.
    const std::optional<QStringConverter::Encoding> named = QStringConverter::encodingForHtml(bytes);
    if (named && (bytes.contains("charset") || bytes.contains("CHARSET"))) {
        QStringDecoder decoder(*named);
        return decoder.decode(bytes);
    }
    return plat::fromCp1251(bytes);
}

// How deep the page's elements may nest: a banner has a few levels; the text layout's cost
// grows much faster than the page with the depth (60,000 nested tables in 1 MiB kept the
// program busy for minutes), so a deeper page is no banner and is not shown.
constexpr int kMaxPageDepth = 64;

// The deepest nesting of elements in the page: every tag opens a level but the empty ones
// and those HTML lets stand unclosed; every end tag closes one. A rough count that is
// never below the true depth of the elements that nest.
int pageDepth(const QByteArray &page)
{
    static const QList<QByteArray> unclosed = {"br", "img", "hr",   "meta", "link", "input", "p",      "li",    "dt",
                                               "dd", "col", "area", "base", "wbr",  "param", "source", "option"};
    int depth = 0, deepest = 0;
    const qsizetype n = page.size();
    for (qsizetype i = page.indexOf('<'); i >= 0 && i + 1 < n; i = page.indexOf('<', i + 1)) {
        const char c = page[i + 1];
        if (c == '/') {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)))
            continue; // a comment, a declaration, a stray "<"
        qsizetype end = i + 1;
        while (end < n && std::isalnum(static_cast<unsigned char>(page[end])))
            ++end;
        const QByteArray name = page.mid(i + 1, end - i - 1).toLower();
        const qsizetype close = page.indexOf('>', end);
        const bool selfClosed = close > 0 && page[close - 1] == '/';
        if (selfClosed || unclosed.contains(name))
            continue;
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

} // namespace

BannerView::BannerView(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    document()->setDocumentMargin(0);
}

QVariant BannerView::loadResource(int type, const QUrl &)
{
    // Nothing is loaded; a picture shows as nothing rather than as a broken-image icon.
    if (type == QTextDocument::ImageResource) {
        QImage none(1, 1, QImage::Format_ARGB32);
        none.fill(Qt::transparent);
        return none;
    }
    return QVariant();
}

int NextBannerPage(int16_t &index, const BannerWeightsState &weights, const std::function<double()> &draw)
{
    const int count = weights.Count;
    const int considered = std::min(count, 10);
    bool anyWeight = false;
    for (int i = 1; i <= considered; ++i)
        anyWeight = anyWeight || weights.Weight[size_t(i)] > 0;
    if (!anyWeight)
        return 0;
    for (;;) {
        index = (index < 0 || index >= count) ? int16_t(1) : int16_t(index + 1);
        if (index > 10)
            continue;
        const double r = draw();
        if (r <= weights.Weight[size_t(index)])
            return index;
    }
}

FR_BannerForm::FR_BannerForm()
{
    setName(QStringLiteral("FR_Banner"));
    setBackColor(0x000000);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Move(0, 0, 8976, 1080);

    TimerBanner = new plat::Timer(this);
    TimerBanner->setInterval(60000);
    TimerBanner->onTick = [this] { TimerBanner_Timer(); };

    Banner = new BannerView(this);
    Banner->setObjectName(QStringLiteral("Banner"));
    Banner->setGeometry(0, 0, kStripWidth, kStripHeight);

    Draw = [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) * 100.0; };
    onKeyDown = [](int &keyCode, int) {
        const int code = keyCode;
        keyCode = 0;
        lecture::LectureKeyDown(static_cast<int16_t>(code));
    };
    onLoad = [this] { Form_Load(); };
}

void FR_BannerForm::Form_Load()
{
    setTop(-10000); // parked off screen until the first layout
    QWidget::setVisible(false);
}

void FR_BannerForm::layoutStrip()
{
    const double tx = plat::Screen::TwipsPerPixelX();
    const double ty = plat::Screen::TwipsPerPixelY();
    const double width = kStripWidth * tx;
    const double height = kStripHeight * ty;
    const double screenPixels = plat::Screen::Width() / tx;
    const double left = std::floor((screenPixels - kStripWidth) / 2) * tx;
    const plat::FxLabel &frame = lecture::FR_Photo().PicE(0);
    double top = frame.Top() + frame.Height();
    if (lecture::FR_MenuLoaded() && lecture::FR_Menu().Visible() && top + height > lecture::FR_Menu().Top())
        top = lecture::FR_Menu().Top() - height;
    Move(left, top, width, height);
    Banner->setGeometry(0, 0, kStripWidth, kStripHeight);
}

void FR_BannerForm::TimerBanner_Timer()
{
    if (shell::state().ExchangeMode != 1 || m_acting)
        return;
    if (++BannerTick < 6)
        return;
    BannerTick = 0;
    m_acting = true;
    Hide();
    if (reference::appMinimized() || !IsOnline()) {
        TimerBanner->setEnabled(false);
        BannerTick = 0;
        m_acting = false;
        return;
    }
    layoutStrip();
    const int page = NextBannerPage(BannerIndex, BannerWeights(), Draw);
    if (page > 0)
        Navigate(ExchangeUrl(QStringLiteral("/b%1_%2.html").arg(kPageSet).arg(page)));
    m_acting = false;
}

void FR_BannerForm::Navigate(const QString &url)
{
    QByteArray page;
    HttpCall call;
    call.url = url;
    call.onBlock = [&page](const QByteArray &block) {
        page += block;
        return page.size() <= kMaxPageBytes;
    };
    if (!HttpExchange(call).succeeded())
        return; // nothing arrived: the strip stays hidden until the next action
    if (pageDepth(page) > kMaxPageDepth) {
        plat::trace(plat::TraceTopic::Net, QStringLiteral("banner %1 nests too deep to be shown").arg(url));
        return;
    }
    Banner->setHtml(decodePage(page));
    Banner_DocumentComplete();
}

void FR_BannerForm::Banner_DocumentComplete()
{
    Hide();
    if (!TimerBanner->enabled())
        return;
    TimerBanner->setEnabled(false);
    if (reference::appMinimized())
        return;
    setVisible(true);
    raise();
    plat::DoEvents();
    TimerBanner->setEnabled(true); // the interval starts anew
}

FR_BannerForm &FR_Banner() { return g_banner.get(); }

FR_BannerForm *FR_BannerIfLoaded() { return g_banner.peek(); }

} // namespace setup
