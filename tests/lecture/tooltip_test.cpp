// The tooltip window of the control panel: idle, pending one second, shown five seconds,
// on the virtual clock; its yellow label takes the size of its text.
#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/fr_help.h"
#include "lecture/fr_menu.h"
#include "lecture/panel.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/script/script_helpers.h"

#include <QDir>
#include <QTest>

using namespace lecture;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using State = FR_HelpForm::State;

class Tooltip : public scripttest::ScriptTest {
protected:
    Tooltip() { shell::writableState().ScaleFactor = 1; }
    ~Tooltip() override { plat::destroyHost(); }
    // A real mouse move over the button (dx moves it within the button).
    static void hover(int button, int dx = 0)
    {
        TovrelButton *b = FR_Menu().Comm(button);
        QTest::mouseMove(b, QPoint(b->width() / 2 + dx, b->height() / 2));
    }
};

TEST_F(Tooltip, PendingOneSecondShownFiveSecondsAndAReHoverDoesNotRestartTheDelay)
{
    ShowControlPanel();
    FR_HelpForm &help = FR_Help();
    EXPECT_EQ(help.state(), State::Idle);
    hover(1);
    EXPECT_EQ(help.state(), State::Pending);
    const QString tip = help.Help->Caption();
    EXPECT_FALSE(tip.isEmpty());
    env.clock.advance(600);
    hover(2);
    hover(1); // another button in between: a new delay from here
    env.clock.advance(300);
    FR_Menu().commMouseMove(1); // the same pending text again: the timer runs on
    env.clock.advance(699);
    EXPECT_EQ(help.state(), State::Pending);
    env.clock.advance(1);
    EXPECT_EQ(help.state(), State::Shown); // 1000 ms after the hover that set the text
    EXPECT_EQ(help.Help->Caption(), tip);
    env.clock.advance(4999);
    EXPECT_EQ(help.state(), State::Shown);
    env.clock.advance(1);
    EXPECT_EQ(help.state(), State::Idle);
    EXPECT_TRUE(help.Help->Caption().isEmpty());

    // The same button after the five seconds: again one second later.
    hover(1, 2);
    env.clock.advance(1000);
    EXPECT_EQ(help.state(), State::Shown);
    // The panel's background hides it at once.
    QTest::mouseMove(FR_Menu().Panel, QPoint(2, 2));
    EXPECT_EQ(help.state(), State::Idle);
    EXPECT_TRUE(help.Help->Caption().isEmpty());
}

TEST_F(Tooltip, AYellowBoldLabelTheSizeOfItsText)
{
    ShowControlPanel();
    hover(1);
    env.clock.advance(1000);
    FR_HelpForm &help = FR_Help();
    ASSERT_EQ(help.state(), State::Shown);
    const plat::Label &label = *help.Help;
    EXPECT_EQ(plat::vbColor(label.BackColor()), QColor(255, 255, 0));
    EXPECT_EQ(label.BackStyle(), 1);
    EXPECT_TRUE(label.FontBold());
    EXPECT_DOUBLE_EQ(label.FontSize(), 8.25);
    EXPECT_EQ(label.font().family(), plat::resolveFontFamily(QStringLiteral("Arial")));
    // Whole pixels rounded up: a width rounded down wraps the last word out of sight.
    EXPECT_DOUBLE_EQ(label.Width(), std::max<double>(shell::GetCaptionWidth(label),
                                                     shell::OneLineLabelSize(label, label.Caption()).width()));
    EXPECT_DOUBLE_EQ(label.Height(), 15 * shell::GetTextHeight(label));
    EXPECT_DOUBLE_EQ(help.Width(), label.Width());
    EXPECT_DOUBLE_EQ(help.Height(), label.Height());
    EXPECT_DOUBLE_EQ(help.Top(), FR_Menu().Top() - help.Height() - 260);
    const QImage shot = plat::host().grab().toImage();
    const QRect r(qRound(help.Left() / 15), qRound(help.Top() / 15), qRound(help.Width() / 15),
                  qRound(help.Height() / 15));
    EXPECT_EQ(shot.pixelColor(r.left() + 1, r.top() + 1), QColor(255, 255, 0));
    const QString dir = QStringLiteral(KRONAV_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    shot.copy(r.adjusted(-60, -40, 60, 80))
        .scaled(r.width() * 3 + 360, r.height() * 3 + 360)
        .save(dir + QStringLiteral("/tooltip.png"));
}

} // namespace
