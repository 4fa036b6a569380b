#include "lecture/fr_menu.h"

#include "controls/tovrelbutton/tovrelbutton.h"
#include "lecture/fr_help.h"
#include "lecture/fr_photo.h"
#include "lecture/lecture_clock.h"
#include "lecture/writable_state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "script/engine_state.h"
#include "shell/layout.h"

#include <algorithm>
#include <cmath>

namespace lecture {

namespace {

plat::FormSlot<FR_MenuForm> g_menu;

constexpr double kPanelDesignHeight = 285; // twips at 15 twips per pixel
constexpr double kCommentDesignWidth = 855;

struct ButtonText {
    const char16_t *caption;
    const char16_t *tag;
};
// Captions and the Tags set at load; the reference buttons 3 to 7 get their Tags from
// the script. "X" and the "c" of " c" are Latin letters.
constexpr ButtonText kButtonTexts[FR_MenuForm::kButtons] = {
    {u"_", u"~~Свернуть окно программы"},
    {u"Продолжить", u"~~Продолжение лекции"},
    {u"X", u"~~Возврат в оглавление параграфа"},
    {u"Термины", nullptr},
    {u"Персоналии", nullptr},
    {u"Доп. информация", nullptr},
    {u"Документы", nullptr},
    {u"Хронология", nullptr},
    {u"Конспект", u"~~Вход в альбом и редактор цифровых учебных объектов"},
    {u"Поиск", u"~~Поиск информации по ключевым словам"},
    {u"100%", u"~~Регулировка громкости"},
    {u"9999 c", u"~~Перемотка (время)"},
};
// Left to right from the left edge, and right to left from the right edge.
constexpr int kLeftGroup[] = {1, 8, 9, 3, 4, 6, 7, 5};
constexpr int kRightGroup[] = {2, 0, 11, 10};

} // namespace

FR_MenuForm &FR_Menu() { return g_menu.get(); }

bool FR_MenuLoaded() { return g_menu.loaded(); }

FR_MenuForm::FR_MenuForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Menu"));
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);

    Panel = new plat::FxLabel(this);
    Panel->setName(QStringLiteral("Panel"));
    Panel->setHeight(kPanelDesignHeight);
    Panel->onMouseMove = [](int, int, double, double) {
        HideHelp();
        FR_Help().Help->setCaption(QString());
    };
    // The panel's presses and keys are the lecture's (a right click continues).
    Panel->onMouseDown = [](int button, int, double, double) { PassLectureClick(button); };
    onMouseDown = [](int button, int, double, double) { PassLectureClick(button); };
    onKeyDown = [](int &keyCode, int) { PassLectureKey(keyCode); };

    Comment = new plat::FxLabel(this);
    Comment->setName(QStringLiteral("Comment"));
    Comment->setWidth(kCommentDesignWidth);
    Comment->setVisible(false);

    Cursor1 = new plat::ScrollBar(Qt::Horizontal, this);
    Cursor1->setName(QStringLiteral("Cursor1"));
    Cursor1->setVisible(false);
    Cursor1->onChange = [this] { Cursor1_Change(); };

    auto *first = new TovrelButton(this, QStringLiteral("Comm"));
    first->initNew();
    // The panel's design button was saved without a hover picture: a freshly placed
    // button's empty hover picture would take room beside the caption while the mouse is
    // over it and push the caption out of the button.
    first->setPictureHover(tovrel::Picture());
    first->setCaption(QStringLiteral("_"));
    first->buttonFont().setName(QStringLiteral("Arial"));
    first->buttonFont().setSize(7.8);
    first->buttonFont().setBold(true);
    first->buttonFont().setCharset(204);
    first->setMousePointer(plat::vbCustom);
    first->setRaised(true);
    first->setEnabled(true);
    m_comm[0] = first;

    onLoad = [this] { load(); };
    onResize = [this] {
        if (WindowState() == 1)
            return;
        // A panel laid out while hidden has its size applied when it is next shown or
        // drawn, whatever shows then: a legend or the label the lecture waits on stays
        // over the screen raised here (else the pupil could not click it).
        if (FR_PhotoLoaded())
            FR_Photo().ZOrder(0);
        ZOrder(0);
        if (FR_PhotoLoaded())
            FR_Photo().raiseLegends();
    };
    writableNeighbours().panelWindow = this;
}

FR_MenuForm::~FR_MenuForm()
{
    if (lectureNeighbours().panelWindow == this)
        writableNeighbours().panelWindow = nullptr;
}

void FR_MenuForm::load()
{
    // The buttons 1 to 11 are copies of the design button, as a control array loads them.
    for (int i = 1; i < kButtons; ++i)
        m_comm[size_t(i)] = m_comm[0]->loadCopy(QStringLiteral("Comm"));
    for (int i = 0; i < kButtons; ++i) {
        TovrelButton *b = m_comm[size_t(i)];
        connect(b, &TovrelButton::Click, this, [this, i] { commClick(i); });
        connect(b, &TovrelButton::MouseMove, this, [this, i] { commMouseMove(i); });
        // The buttons are no run-time controls, so the form's key preview misses them.
        connect(b, &TovrelButton::KeyDown, this, [](int keyCode, int) { PassLectureKey(keyCode); });
        if (i > 0)
            b->setCaption(QString::fromUtf16(kButtonTexts[i].caption));
    }
    setLoadTags();
    plat::DoEvents();
    layout();
}

void FR_MenuForm::layout()
{
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    const double screenWidth = plat::Screen::Width();
    const double s = screenWidth / tppX / 640.0;
    const auto px = [&](double n) { return n * s * tppX; };
    const auto py = [&](double n) { return n * s * tppY; };

    setLeft(0);
    setWidth(screenWidth);
    Panel->Move(0, 0, screenWidth, Panel->Height());

    Panel->setHeight(kPanelDesignHeight * s);
    setHeight(Panel->Height());
    setTop(plat::Screen::Height() - Height());
    const double height = Panel->Height() - py(4);

    // Each button: its caption's width and 7 design pixels; a caption that would wrap
    // onto lines the button cannot hold ("Доп. информация": two lines that the bar cut
    // at the top and the bottom) gets the width of one line, inside the button's border
    // and margins (a single word never wraps: it runs into the empty margins). The
    // design size of the font, 8 points at 640 pixels, left the two groups running into
    // each other with the fonts here ("Хронология" and "Доп. информация" under the
    // volume and time buttons): the font gets smaller until both groups fit.
    const double room = screenWidth - px(1) - px(2) - px(3) * (kButtons - 1);
    double fontSize = 8 * s * tppX / plat::kTwipsPerPixel;
    for (int attempt = 0; attempt < 8; ++attempt) {
        double total = 0;
        for (int i = 0; i < kButtons; ++i) {
            TovrelButton *b = m_comm[size_t(i)];
            tovrel::ButtonFont &font = b->buttonFont();
            font.setSize(fontSize);
            if (i == 2)
                font.setName(QStringLiteral("Arial"));
            else
                font.setName(s > 1 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));
            if (i != 0 && i != 2)
                b->setBorderEdged(false);
            const tovrel::ButtonFont &f = b->buttonFont();
            double width = shell::GetCaptionWidth(b->caption(), f.name(), f.size(), f.bold(), f.italic()) + px(7);
            const int lines = b->captionExtentAt(int(std::lround(width / tppX))).height();
            if (lines > b->oneLineCaptionSize().height() - 8 && lines > int(std::lround(height / tppY)) - 8)
                width = std::max(width, b->oneLineCaptionSize().width() * tppX);
            m_geo.at(size_t(i)).width = width;
            total += width;
        }
        if (total <= room)
            break;
        fontSize *= std::max(0.5, room / total * 0.98);
    }

    for (int i = 0; i < kButtons; ++i) {
        TovrelButton *b = m_comm[size_t(i)];
        b->raise();
        b->setVisible(true);
        moveComm(i, CommLeft(i), py(2), CommWidth(i), height);
    }

    Comment->setWidth(kCommentDesignWidth * s);
    Comment->setFontName(m_comm[5]->buttonFont().name());
    Comment->setFontSize(m_comm[5]->buttonFont().size());

    double left = px(1);
    for (int i : kLeftGroup) {
        moveComm(i, left, CommTop(i), CommWidth(i), CommHeight(i));
        left += CommWidth(i) + px(3);
    }
    double right = Width() - px(2);
    for (int i : kRightGroup) {
        moveComm(i, right - CommWidth(i), CommTop(i), CommWidth(i), CommHeight(i));
        right = CommLeft(i) - px(3);
    }

    Comment->Move(CommLeft(8), CommTop(5), Comment->Width(), CommHeight(5));
    const double sliderLeft = Comment->Left() + Comment->Width();
    Cursor1->Move(sliderLeft, CommTop(5), 0.97 * (CommLeft(10) - sliderLeft), CommHeight(5));
}

void FR_MenuForm::moveComm(int n, double left, double top, double width, double height)
{
    m_geo.at(size_t(n)) = {left, top, width, height};
    const double tppX = plat::Screen::TwipsPerPixelX();
    const double tppY = plat::Screen::TwipsPerPixelY();
    m_comm.at(size_t(n))->setGeometry(int(std::lround(left / tppX)), int(std::lround(top / tppY)),
                                      int(std::lround(width / tppX)), int(std::lround(height / tppY)));
}

QString FR_MenuForm::CommTag(int n) const { return script::engine().MenuButtonTag.at(size_t(n)); }

void FR_MenuForm::setCommTag(int n, const QString &tag) { script::SetMenuButtonTag(n, tag); }

void FR_MenuForm::setLoadTags()
{
    for (int i = 0; i < kButtons; ++i)
        if (kButtonTexts[i].tag)
            setCommTag(i, QString::fromUtf16(kButtonTexts[i].tag));
}

void FR_MenuForm::applyChosenFonts(const QString &fontArial, int scaleFactor)
{
    for (TovrelButton *b : m_comm) {
        if (b->buttonFont().name() == QLatin1String("Arial"))
            b->buttonFont().setName(fontArial);
        else if (scaleFactor == 1)
            b->buttonFont().setBold(false);
    }
}

void FR_MenuForm::ShowSlider()
{
    for (int i = 3; i <= 9; ++i)
        m_comm[size_t(i)]->setVisible(false);
    Cursor1->setVisible(true);
    Comment->setVisible(true);
}

} // namespace lecture
