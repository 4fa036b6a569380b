// The web banner: the weighted round robin, the timer that acts every sixth tick, the
// strip's place on the screen and what it shows, against a loopback server.

#include "lecture/fr_menu.h"
#include "platform/forms/form.h"
#include "services/reference_services.h"
#include "setup/fr_banner.h"
#include "setup/online_setup.h"
#include "setup/update.h"
#include "setup/writable_state.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "tests/setup/net_helpers.h"
#include "tests/tools/caption_ink.h"
#include "tests/tools/stand_ins.h"

#include <QDir>
#include <QElapsedTimer>
#include <deque>

using namespace setup;

using nettest::NetTest;
using nettest::Route;

namespace {

std::function<double()> draws(std::deque<double> values)
{
    auto queue = std::make_shared<std::deque<double>>(std::move(values));
    return [queue] {
        const double r = queue->empty() ? 99.0 : queue->front();
        if (!queue->empty())
            queue->pop_front();
        return r;
    };
}

BannerWeightsState weights(std::initializer_list<int16_t> list)
{
    BannerWeightsState w;
    w.Count = int16_t(list.size());
    int i = 1;
    for (int16_t v : list)
        w.Weight[size_t(i++)] = v;
    return w;
}

class BannerTest : public NetTest {
protected:
    BannerTest()
    {
        setup::setServices(&services);
        server.route(QStringLiteral("/test.html"), Route{404, "probe"});
        for (int i = 1; i <= 3; ++i)
            server.route(
                QStringLiteral("/b2_%1.html").arg(i),
                Route{200, "<html><body bgcolor=\"#ff0000\">Banner " + QByteArray::number(i) + "</body></html>"});
        // The lecture picture at the top left, 640 x 480 pixels.
        lecture::FR_Photo().PicE(0).Move(0, 0, 640 * 15, 480 * 15);
        lecture::FR_Photo().Show();
    }
    // Runs the timer for one action (six ticks).
    void act() { env.clock.advance(360000); }
    QStringList pages() const { return server.paths().filter(QStringLiteral("/b2_")); }
    OnlineSetupWithoutInstaller services;
};

} // namespace

TEST(BannerChoiceTest, WeightsMakeAWeightedRoundRobin)
{
    const struct {
        BannerWeightsState weights;
        std::deque<double> draws;
        std::vector<int> pages;
    } cases[] = {
        {weights({100, 0, 50}), {37, 10, 70, 20, 0, 30}, {1, 1, 2, 3}},
        {weights({0, 0}), {}, {0}},
        {BannerWeightsState{}, {}, {0}},
        // Above ten: read, passed over without a draw.
        {BannerWeightsState{12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}}, {}, {10, 10}},
    };
    for (const auto &c : cases) {
        int16_t index = 0;
        const auto draw = draws(c.draws);
        std::vector<int> got;
        for (size_t i = 0; i < c.pages.size(); ++i)
            got.push_back(NextBannerPage(index, c.weights, draw));
        EXPECT_EQ(got, c.pages);
    }
}

TEST_F(BannerTest, TheTimerActsEverySixthTickAndShowsThePagesInTurn)
{
    BannerWeights() = weights({100, 0, 50});
    FR_Banner().Draw = draws({37, 10, 70, 20, 0, 30});
    setup::services().SetBannerTimer(true);
    env.clock.advance(359000);
    EXPECT_TRUE(server.paths().isEmpty());
    env.clock.advance(1000);
    EXPECT_EQ(server.paths(), (QStringList{QStringLiteral("/test.html"), QStringLiteral("/b2_1.html")}));
    EXPECT_TRUE(FR_Banner().isVisible());
    EXPECT_TRUE(FR_Banner().TimerBanner->enabled());
    act();
    act();
    act();
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("/b2_1.html"), QStringLiteral("/b2_1.html"),
                                    QStringLiteral("/b2_2.html"), QStringLiteral("/b2_3.html")}));
    EXPECT_TRUE(FR_Banner().Banner->toPlainText().contains(QStringLiteral("Banner 3")));
}

TEST_F(BannerTest, NoWeightsOrAMinimisedScreenShowNothing)
{
    // Count 0: the probe, but no page.
    setup::services().SetBannerTimer(true);
    act();
    EXPECT_EQ(server.paths(), QStringList{QStringLiteral("/test.html")});
    EXPECT_FALSE(FR_Banner().isVisible());

    // A minimised screen: the next action hides the strip and stops the timer.
    BannerWeights() = weights({100});
    act();
    ASSERT_TRUE(FR_Banner().isVisible());
    reference::setAppMinimized(true);
    act();
    EXPECT_FALSE(FR_Banner().isVisible());
    EXPECT_FALSE(FR_Banner().TimerBanner->enabled());
    EXPECT_EQ(pages().size(), 1);

    // Offline: the timer stops too, until the idle handler starts it again.
    reference::setAppMinimized(false);
    setup::services().SetBannerTimer(true);
    setSetting(QStringLiteral("ExchangeHost"), nettest::deadHost());
    act();
    EXPECT_FALSE(FR_Banner().TimerBanner->enabled());
}

TEST_F(BannerTest, TheStripSitsCentredBelowThePictureOrAboveAnOverlappingMenuBar)
{
    BannerWeights() = weights({100});
    const struct {
        const char *what;
        bool menu;
        int menuTopPx;
        int topPx;
    } cases[] = {{"no menu bar", false, 0, 480},
                 {"menu bar below the strip", true, 700, 480},
                 {"overlapping menu bar", true, 500, 440}};
    for (const auto &c : cases) {
        if (c.menu) {
            lecture::FR_Menu().Show();
            lecture::FR_Menu().setTop(c.menuTopPx * 15.0);
        } else if (lecture::FR_MenuLoaded()) {
            lecture::FR_Menu().Hide();
        }
        setup::services().SetBannerTimer(true);
        act();
        ASSERT_TRUE(FR_Banner().isVisible()) << c.what;
        EXPECT_EQ(FR_Banner().geometry(), QRect(44, c.topPx, 936, 60)) << c.what;
    }
}

TEST_F(BannerTest, TheStripShowsThePageOnScreen)
{
    BannerWeights() = weights({100});
    setup::services().SetBannerTimer(true);
    act();
    ASSERT_TRUE(FR_Banner().isVisible());
    const QImage shot = plat::host().grab().toImage();
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/banner_strip.png"));
    const QRect strip(44, 480, 936, 60);
    // The page's red fills the strip but for its text; nothing red above or below it.
    EXPECT_GT(testink::nearPixels(shot, QColor(255, 0, 0), 8, strip), 936 * 60 * 8 / 10);
    EXPECT_EQ(testink::nearPixels(shot, QColor(255, 0, 0), 8, QRect(0, 540, 1024, 100)), 0);
    EXPECT_EQ(testink::nearPixels(shot, QColor(255, 0, 0), 8, QRect(0, 380, 1024, 100)), 0);

    // The end of idling hides it.
    setup::services().SetBannerTimer(false);
    setup::services().HideBanner();
    EXPECT_FALSE(FR_Banner().isVisible());
}

// A page nested deeper than any banner is not laid out at all (60,000 nested tables kept
// the program busy for minutes); a picture in a page shows as nothing, never as a
// broken-image icon.
TEST_F(BannerTest, ADeeplyNestedPageIsNotShownAndPicturesShowNothing)
{
    QByteArray deep = "<html><body>";
    for (int i = 0; i < 60000; ++i)
        deep += "<table><tr><td>";
    deep += "x</body></html>";
    server.route(QStringLiteral("/b2_1.html"), Route{200, deep});
    server.route(QStringLiteral("/b2_2.html"),
                 Route{200, "<html><body bgcolor=\"#ff0000\"><img src=\"a.png\" width=\"200\" height=\"50\">"
                            "<img src=\"http://elsewhere/b.gif\"></body></html>"});
    BannerWeights() = weights({100});
    setup::services().SetBannerTimer(true);
    QElapsedTimer clock;
    clock.start();
    act();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(FR_Banner().isVisible());

    BannerWeights() = weights({0, 100});
    act();
    ASSERT_TRUE(FR_Banner().isVisible());
    const QImage shot = plat::host().grab().toImage();
    EXPECT_EQ(testink::nearPixels(shot, QColor(255, 0, 0), 8, QRect(44, 480, 936, 60)), 936 * 60);
}
