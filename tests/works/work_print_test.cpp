// The printing of works through the editor's menu "П&ечать", read back from the PDF: the
// text of a work, the work with the stage pictures of its links, and a printer that fails.

#include "script/writable_state.h"
#include "tests/works/illustrated_helpers.h"

#include "services/journal_services.h"
#include "platform/forms/screen.h"
#include "platform/print/printer.h"
#include "script/player_style.h"
#include "services/stage_services.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "works/work_print.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace works;

KRON_FIXED_TEST_SCREEN(1024, 768);

namespace {

using worktest::IllustratedWork;

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The words of page 1 with their top and left edges in points (pdftotext -bbox).
struct Word {
    QString text;
    double x = 0;
    double top = 0;
    double bottom = 0;
};
QList<Word> firstPageWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto m = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        words << Word{w.captured(4), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble()};
    }
    return words;
}
Word find(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return w;
    ADD_FAILURE() << "no word " << text.toStdString();
    return {};
}

// The pictures of a PDF, page by page (pdfimages -list).
QList<int> imagePages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(20000);
    QList<int> pages;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) // two heading lines
        if (const QStringList f = lines[i].simplified().split(u' '); f.size() > 3 && f[2] == QLatin1String("image"))
            pages << f[0].toInt();
    return pages;
}

// Page 1 drawn at 72 dpi (a pixel a point).
QImage firstPage(const QString &pdf, const QString &folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The rows of a column of the page whose pixel is near the colour: first and last.
std::pair<int, int> band(const QImage &page, int x, QColor colour)
{
    int first = -1, last = -1;
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50
            && std::abs(c.blue() - colour.blue()) < 50) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

QStringList lines(const QString &page)
{
    QStringList out;
    for (const QString &l : page.split(u'\n'))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

class WorkPrint : public IllustratedWork {
protected:
    void SetUp() override
    {
        IllustratedWork::SetUp();
        env.folder(QStringLiteral("work/USERS"));
        journal::setCurrentUser(QStringLiteral("ivanov"));
        ASSERT_TRUE(shell::WriteUserValue(QStringLiteral("ivanov"), QStringLiteral("UN"), u("Иванов Пётр")));
    }

    // The works opened from a section menu: the lecture screen shows the menu's picture
    // (green) behind them.
    static lecture::FR_PhotoForm &showMenuPicture()
    {
        QImage menuPicture(640, 480, QImage::Format_RGB32);
        menuPicture.fill(kMenuGreen);
        lecture::FR_PhotoForm &photo = lecture::FR_Photo();
        photo.PicE(0).setProp(plat::FxProp::Picture, menuPicture);
        photo.PicE(0).setVisible(true);
        return photo;
    }
    static inline const QColor kMenuGreen{40, 160, 60};
};

TEST_F(WorkPrint, TheTitleLineNamesThePupil)
{
    EXPECT_EQ(WorkTitleLine(), u("              Работа                         Автор: Иванов Пётр\r\n"));
    journal::setCurrentUser(QString());
    EXPECT_EQ(WorkTitleLine(), u("              Работа                         Автор: \r\n"));
}

TEST_F(WorkPrint, TheTextOfAWorkPrintsEachRowAsAParagraphAndALineFeedEndsALine)
{
    row(0, QStringLiteral("Pic1 \\red.bmp"), u("Первая"));
    ed->grid().setCell(0, 0, u("Подпись ссылки"));
    ed->grid().setCell(0, 2, u("Комментарий"));
    row(4, QString(), u("Вторая"));
    row(9, QString(), u("Третья\r\nчетвёртая"));
    menu("Prnt", 0);
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    const QStringList text = lines(pages[0]);
    const qsizetype title = text.indexOf(QRegularExpression(u("^Работа +Автор: Иванов Пётр$")));
    ASSERT_GE(title, 0) << pages[0].toStdString();
    EXPECT_EQ(text.mid(title + 1), (QStringList{u("Первая"), u("Вторая"), u("Третья"), u("четвёртая")}));
    EXPECT_FALSE(pages[0].contains(u("Подпись"))) << "link captions are not printed";
    EXPECT_FALSE(pages[0].contains(u("Комментарий"))) << "comments are not printed";
    const QList<Word> words = firstPageWords(plat::lastPrintFile());
    EXPECT_NEAR(find(words, u("четвёртая")).x, find(words, u("Третья")).x, 0.5)
        << "the line after an LF keeps the margin";
    EXPECT_TRUE(imagePages(plat::lastPrintFile()).isEmpty()) << "the text print runs no link";
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(WorkPrint, AWordWiderThanTheLineGetsALineOfItsOwn)
{
    plat::Printer &p = plat::printer();
    p.FontName = shell::state().FontTimes;
    p.FontSize = 13;
    const int count = static_cast<int>(0.85 * p.Width() / p.TextWidth(u("Ш")));
    const QString wide(count, QChar(u'Ш'));
    row(0, QString(), u("а ") + wide + u(" б"));
    menu("Prnt", 0);
    const QStringList pages = testenv::pdfPages(plat::lastPrintFile());
    ASSERT_EQ(pages.size(), 1);
    const QStringList text = lines(pages[0]);
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text.mid(text.size() - 3), (QStringList{u("а"), wide, u("б")}));
}

TEST_F(WorkPrint, WithIllustrationsEachRowsPictureComesAboveItsTextAndPagesNumberOn)
{
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Первая"));
    row(1, QStringLiteral("Pic1 \\blue.bmp : Legenda \"выход\""), u("Вторая"));
    // An unknown first command: no picture, the rest of the link undone, the text printed.
    row(2, QStringLiteral("Nonsense x : Pic1 \\red.bmp : Select"), u("Безкартинки"));
    row(3, QStringLiteral("Pic1 \\red.bmp : Select"), u("Третья"));
    for (int r = 4; r < 70; ++r)
        row(r, QString(), u("Строка %1").arg(r));
    menu("Prnt", 1);

    const QString pdf = plat::lastPrintFile();
    ASSERT_FALSE(pdf.isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(imagePages(pdf), (QList<int>{1, 1, 2})) << "the third picture does not fit on page 1";
    const QStringList pages = testenv::pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(pages[n - 1].contains(u("Стр. %1").arg(n))) << n;
    const QString all = pages.join(u'\f');
    EXPECT_LT(all.indexOf(u("Вторая")), all.indexOf(u("Безкартинки")));
    EXPECT_LT(all.indexOf(u("Безкартинки")), all.indexOf(u("Третья")));
    EXPECT_TRUE(pages[1].contains(u("Третья")));
    EXPECT_FALSE(pages[1].contains(u("Строка 69"))) << "a text paragraph begins page 3";

    // Page 1: red picture, "Первая", blue picture, "Вторая", top to bottom.
    const QList<Word> words = firstPageWords(pdf);
    const QImage page = firstPage(pdf, env.folder(QStringLiteral("shots")));
    ASSERT_FALSE(page.isNull());
    QDir().mkpath(QStringLiteral(KRONAV_BINARY_DIR "/screenshots"));
    page.save(QStringLiteral(KRONAV_BINARY_DIR "/screenshots/work_print_page1.png"));
    const auto [redTop, redBottom] = band(page, page.width() / 2, QColor(220, 30, 30));
    const auto [blueTop, blueBottom] = band(page, page.width() / 2, QColor(30, 30, 220));
    const Word first = find(words, u("Первая"));
    const Word second = find(words, u("Вторая"));
    ASSERT_GE(redTop, 0);
    ASSERT_GE(blueTop, 0);
    EXPECT_NEAR(redBottom - redTop, 0.8 * page.width() * 3 / 4, 3) << "0.8 of the page wide, 3/4 of that high";
    EXPECT_LE(redBottom, first.top);
    EXPECT_GE(blueTop, first.bottom - 1);
    EXPECT_LE(blueBottom, second.top);
    expectRestored();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(WorkPrint, APrinterThatFailsSaysSoAndRestoresTheStage)
{
    env.writeFile(QStringLiteral("blocker"), "x");
    plat::setPrintFolder(env.root() + QStringLiteral("/blocker/sub"));
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Первая"));
    script::writablePlayerStyle().TextFontBold = 0;
    menu("Prnt", 1);
    EXPECT_EQ(messages().join(u'|').toStdString(), "Текст не удалось напечатать: принтер недоступен.");
    EXPECT_TRUE(plat::lastPrintFile().isEmpty());
    expectRestored();
    EXPECT_FALSE(plat::printer().Failed()) << "the next printout starts afresh";
}

// The works were opened from a section menu: after the illustrated printout the lecture
// screen shows the menu's picture again, not the black background and the last row's
// picture that the printout played.
TEST_F(WorkPrint, AfterAnIllustratedPrintoutTheLectureScreenShowsItsOwnBackgroundAgain)
{
    lecture::FR_PhotoForm &photo = showMenuPicture();
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Первая"));
    menu("Prnt", 1);
    ASSERT_FALSE(plat::lastPrintFile().isEmpty()) << messages().join(u'|').toStdString();
    expectRestored();
    QApplication::processEvents();
    const QImage screen = photo.grab(QRect(0, 0, 640, 480)).toImage(); // the picture frame
    EXPECT_TRUE(worktest::mostly(screen, kMenuGreen)) << "the screen after the printout is not the menu's picture";
    EXPECT_FALSE(photo.PicE(1).Visible()) << "the row's picture stayed";
}

// Without a printer the box that names the PDF comes once the illustrated printout has
// given the lecture screen back: it stands over the menu's picture, not over the black
// background and the last row's picture that the printout played.
TEST_F(WorkPrint, WithoutAPrinterTheBoxAfterAnIllustratedPrintoutStandsOverTheScreenGivenBack)
{
    plat::setPrintToPdfOnly(false);
    plat::setNoPrinter(true);
    lecture::FR_PhotoForm &photo = showMenuPicture();
    row(0, QStringLiteral("Pic1 \\red.bmp : Select"), u("Первая"));
    QImage under;
    bool illustrating = true;
    env.answers.onMessage = [&](const plat::MessageRequest &) {
        QApplication::processEvents();
        under = photo.grab(QRect(0, 0, 640, 480)).toImage();
        illustrating = stage::illustrationMode();
    };
    menu("Prnt", 1);
    env.answers.onMessage = nullptr;
    plat::setNoPrinter(false);
    plat::setPrintToPdfOnly(true);
    ASSERT_EQ(messages(), QStringList{u("Принтер не установлен. Документ записан в файл ") + plat::lastPrintFile()});
    EXPECT_FALSE(illustrating) << "the box came while the printout still played the work's links";
    EXPECT_TRUE(worktest::mostly(under, kMenuGreen)) << "the box stands over the row's picture";
    expectRestored();
}

// On a computer without a printer the printout is a PDF file in the work folder: the pupil
// is told where, once the job has ended. A row whose link the work may not run prints its
// text without a picture, and the closing message names it.
TEST_F(WorkPrint, WithoutAPrinterThePdfsPathIsToldAndARefusedRowIsNamed)
{
    plat::setPrintToPdfOnly(false);
    plat::setNoPrinter(true);
    row(0, QStringLiteral("Pic1 \\red.bmp : Wait 0 : Select"), u("Первая"));
    row(2, QStringLiteral("Jorn : Pic1 \\blue.bmp : Select"), u("Третья"));
    menu("Prnt", 1);
    const QString pdf = plat::lastPrintFile();
    ASSERT_FALSE(pdf.isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), env.folder(QStringLiteral("print")));
    EXPECT_EQ(imagePages(pdf), (QList<int>{1}));
    EXPECT_EQ(
        messages(),
        (QStringList{u("Принтер не установлен. Документ записан в файл ") + pdf,
                     u("Иллюстрации не показаны (команды в работе ученика не выполняются): строка 3 — «Jorn».")}));
    EXPECT_TRUE(testenv::pdfPages(pdf).join(u'\f').contains(u("Третья")));

    // The text alone too; with a printer forced to PDF (the tests' printer) nothing is said.
    menu("Prnt", 0);
    EXPECT_EQ(messages().last(), u("Принтер не установлен. Документ записан в файл ") + plat::lastPrintFile());
    plat::setNoPrinter(false);
    plat::setPrintToPdfOnly(true);
    const qsizetype before = messages().size();
    menu("Prnt", 0);
    EXPECT_EQ(messages().size(), before);
    expectRestored();
}

} // namespace
