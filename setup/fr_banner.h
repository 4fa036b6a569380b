#pragma once
// FR_Banner: the web banner, a borderless black strip of 936 x 60 pixels below the
// lecture picture (directly above the lecture menu bar when that would overlap it), hosted
// like the lecture's small windows. While the idle handler keeps its timer on (60 s), every
// sixth tick hides the strip, asks IsOnline, lays the strip out and fetches the next page
// "/b2_<i>.html" of the maker's server in a weighted round robin over BannerWeights; a
// page that arrived shows the strip until the next acting tick. A minimised screen or a
// failed online test switches the timer off until the idle handler switches it on again.
//
// The pages are shown as static HTML (QTextBrowser fed by the HTTP layer): no scripts, no
// links followed, nothing else fetched or read (no pictures, no local files). Keys pressed
// on the strip work as on the lecture screens.

#include "platform/forms/form.h"
#include "platform/runtime/runtime.h"

#include <QByteArray>
#include <QTextBrowser>
#include <cstdint>
#include <functional>
#include <random>

namespace setup {

struct BannerWeightsState;

// The browser of the strip: renders what it is given and loads nothing by itself.
class BannerView : public QTextBrowser {
    Q_OBJECT
public:
    explicit BannerView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

// The next page of the weighted round robin: moves `index` on (to 1 past the count or
// from below 0), passes indexes above 10 over, draws r in [0, 100) and takes the index
// when r <= its weight. 0 when no page from 1 to min(count, 10) has a weight above 0.
int NextBannerPage(int16_t &index, const BannerWeightsState &weights, const std::function<double()> &draw);

class FR_BannerForm : public plat::Form {
    Q_OBJECT
public:
    FR_BannerForm();

    plat::Timer *TimerBanner = nullptr;
    BannerView *Banner = nullptr;
    int16_t BannerTick = 0;  // ticks since the last action, 0-6
    int16_t BannerIndex = 0; // the last page chosen

    // Draws r in [0, 100); a generator seeded at random unless SeedBanner fixed it or a
    // test put its own draws here.
    std::function<double()> Draw;
    void SeedBanner(uint32_t seed) { m_random.seed(seed); }

    void TimerBanner_Timer();
    // A page arrived in the browser.
    void Banner_DocumentComplete();
    // Fetches a page into the browser; DocumentComplete when it arrived.
    void Navigate(const QString &url);

private:
    void Form_Load();
    void layoutStrip();
    std::mt19937 m_random{std::random_device{}()};
    bool m_acting = false;
};

FR_BannerForm &FR_Banner();
FR_BannerForm *FR_BannerIfLoaded();

} // namespace setup
