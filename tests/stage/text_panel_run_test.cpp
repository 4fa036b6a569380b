// The text panel and a contents menu through kronrun: the lines running out end the
// program on the first level, and a text block with a menu as a person sees it on two
// screen sizes (build/screenshots/text_panel_menu_<w>x<h>.png).
#include "tests/tools/runner/runner_client.h"

#include "platform/text/text.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes a script of the work folder (Windows-1251, CR LF).
void writeScript(const QTemporaryDir &work, const QString &relative, const QStringList &lines)
{
    const QString path = work.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plat::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QString lines(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("Строка %1").arg(i);
    return out.join(QStringLiteral("//"));
}

TEST(TextPanelRun, TheFortyNinthLineOnTheFirstLevelEndsTheProgramWithThePupilsWork)
{
    QTemporaryDir work;
    writeScript(work, QStringLiteral("P9/Full.SCR"),
                {QStringLiteral("Text \"%1\",40,0").arg(lines(1, 20)),
                 QStringLiteral("Text \"%1\",300,0").arg(lines(21, 40)),
                 QStringLiteral("Text \"а//б//в//г//д//е//ж//з//и\",40,300"), QStringLiteral("Pers Никогда")});
    const runner::RunResult r =
        runner::runScript({QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"),
                           QStringLiteral("--work"), work.path(), QStringLiteral("--script"),
                           QStringLiteral("\\P9\\Full"), QStringLiteral("--limit"), QStringLiteral("120000")});
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    const QStringList boxes = r.starting(QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 1) << all;
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("| Слишком много строк абвгдежзи -> OK"))) << all;
    const qsizetype box = r.find(boxes[0]);
    EXPECT_GT(r.find(QStringLiteral("journal EndUserSession()"), box), box) << all;
    EXPECT_TRUE(r.starting(QStringLiteral("command Pers")).isEmpty()) << all;
}

// White text pixels in the frame's upper part (the text block and the menu stand there).
int textPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y).lightness() > 235)
                ++n;
    return n;
}

TEST(TextPanelRun, ATextBlockAndAContentsMenuOnEveryScreen)
{
    QTemporaryDir work;
    writeScript(
        work, QStringLiteral("P9/Menu.SCR"),
        {QStringLiteral("Phon \\P1\\phon.pic"),
         QStringLiteral("Text \"Город на реке//Город вырос на высоком берегу, там, где малая река впадает "
                        "в большую.\",40,40,1,10"),
         QStringLiteral("Select \"§ 1. Первый параграф. Город на реке\",40,200,1,10"), QStringLiteral("Call \\P1\\P1"),
         QStringLiteral("Select \"§ 2. Второй параграф. Торговые пути\",40,240,1,10"), QStringLiteral("Call \\P2\\P2"),
         QStringLiteral("Select \"Выход\",40,280,1,10"), QStringLiteral("End"), QStringLiteral("Select")});
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        const QString shot = QStringLiteral(KRONAV_BINARY_DIR "/screenshots/text_panel_menu_%1x%2.png")
                                 .arg(screen.width())
                                 .arg(screen.height());
        QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
        QFile::remove(shot);
        // The text takes two lines, so "Выход" is T(5).
        const runner::RunResult r = runner::runScript(
            {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--work"),
             work.path(), QStringLiteral("--script"), QStringLiteral("\\P9\\Menu"), QStringLiteral("--real-stage"),
             QStringLiteral("--do"), QStringLiteral("at 8000 shot ") + shot, QStringLiteral("--do"),
             QStringLiteral("at 8001 click FR_Photo.T(5)"), QStringLiteral("--limit"), QStringLiteral("60000")},
            120000, runner::offscreenScreen(work.path(), screen.width(), screen.height()));
        const std::string all = r.lines.join(u'\n').toStdString();
        EXPECT_EQ(r.exitCode, 0) << all;
        EXPECT_TRUE(r.starting(QStringLiteral("box ")).isEmpty()) << all;
        const qsizetype list = r.find(QStringLiteral("command Select"));
        ASSERT_GE(list, 0) << all;
        EXPECT_GT(r.find(QStringLiteral("action shot ") + shot, list), list) << all;
        EXPECT_GT(r.find(QStringLiteral("journal EndUserSession()"), list), list) << all; // "Выход" ran End
        const QImage img(shot);
        ASSERT_EQ(img.size(), screen);
        // The frame is centred; text stands in its upper left part.
        const int scale = screen.height() >= 960 ? 2 : 1;
        const QRect upper((screen.width() - 640 * scale) / 2 + 40 * scale, 0, 400 * scale, screen.height() / 2);
        EXPECT_GT(textPixels(img, upper), 400 * scale * scale) << screen.width();
    }
}

// Pixels of the classroom's things (the journal, the search, the chronology, the prize,
// the maps): where they show, the menu is drawn over the classroom picture.
int classroomPixels(const QImage &img)
{
    const QColor things[] = {QColor(0x27, 0xae, 0x60), QColor(0x8e, 0x44, 0xad), QColor(0xc0, 0x39, 0x2b),
                             QColor(0xd4, 0xa0, 0x17), QColor(0x2e, 0x86, 0xab)};
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            for (const QColor &t : things)
                if (std::abs(c.red() - t.red()) + std::abs(c.green() - t.green()) + std::abs(c.blue() - t.blue())
                    < 40) {
                    ++n;
                    break;
                }
        }
    return n;
}

// The demo's lecture menu (the classroom's "Учёба") stands on a background of its own,
// not over the classroom's things, which look clickable there and only pause.
TEST(TextPanelRun, TheDemoLectureMenuHasItsOwnBackground)
{
    QTemporaryDir work;
    const QSize screen(1280, 1024);
    const QString shot = QStringLiteral(KRONAV_BINARY_DIR "/screenshots/demo_lecture_menu_1280x1024.png");
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    QFile::remove(shot);
    // "Назад", the fifth item, is T(5) (the empty Text takes T(0)): it ends the menu.
    const runner::RunResult r = runner::runScript(
        {QStringLiteral("--content"), QStringLiteral(KRONAV_SOURCE_DIR "/demo/course"), QStringLiteral("--work"),
         work.path(), QStringLiteral("--script"), QStringLiteral("\\R2"), QStringLiteral("--real-stage"),
         QStringLiteral("--do"), QStringLiteral("at 6000 shot ") + shot, QStringLiteral("--do"),
         QStringLiteral("at 6001 click FR_Photo.T(5)"), QStringLiteral("--limit"), QStringLiteral("60000")},
        120000, runner::offscreenScreen(work.path(), screen.width(), screen.height()));
    const std::string all = r.lines.join(u'\n').toStdString();
    EXPECT_EQ(r.exitCode, 0) << all;
    ASSERT_GE(r.find(QStringLiteral("action shot ") + shot), 0) << all;
    const QImage img(shot);
    ASSERT_EQ(img.size(), screen);
    EXPECT_LT(classroomPixels(img), 50);
    // The menu's items are there, white on the board.
    const QRect items((screen.width() - 1280) / 2 + 80, 0, 800, screen.height() * 2 / 3);
    EXPECT_GT(textPixels(img, items), 1000);
}

} // namespace
