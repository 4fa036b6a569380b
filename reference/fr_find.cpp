#include "reference/fr_find.h"

#include "reference/writable_state.h"
#include "stage/fr_pic.h"
#include "reference/reading_window.h"
#include "services/reference_services.h"

#include "services/journal_services.h"
#include "lecture/choice.h"
#include "lecture/fr_menu.h"
#include "reference/linked_text.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/call_levels.h"
#include "script/dispatcher.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "stage/modal_step.h"
#include "stage/screen_pictures.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace reference {

namespace {

plat::FormSlot<FR_FindForm> g_open;

using plat::FxProp;

const QString kSearch = QStringLiteral("Поиск");
const QString kStop = QStringLiteral("Прервать");
const QString kStopTag = QStringLiteral("0");

constexpr int32_t kFieldColor = 0x0049E3FE; // the query box, the lists
constexpr int32_t kLabelColor = 0x80FFFF;
constexpr int kAnekScripts = 30;
constexpr int kListEveryMs = 100; // hits found meanwhile join the list at most this often

double scaleOfFonts() { return shell::state().ScaleFactor * plat::Screen::TwipsPerPixelX() / plat::kTwipsPerPixel; }

plat::FxLabel *captionLabel(QWidget *parent, const QString &name, double left, double top, double width, double height,
                            const QString &caption)
{
    plat::FxLabel *l = ReadingLabel(parent, name, left, top, width, height);
    l->setCaption(caption);
    l->setFontName(QStringLiteral("Arial Cyr"));
    l->setFontBold(true);
    l->setProp(FxProp::TextColor, kLabelColor);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The query box and the lists: hidden, on the pale yellow of the design, bold type.
template <class C>
C *field(QWidget *parent, const QString &name, double left, double top, double width, double height, double points)
{
    auto *c = new C(parent);
    c->setName(name);
    c->Move(left, top, width, height);
    c->setVisible(false);
    c->setBackColor(kFieldColor);
    c->setFontName(QStringLiteral("Arial Cyr"));
    c->setFontSize(points);
    c->setFontBold(true);
    return c;
}

// The option marks: a box, ticked when the option is on.
QImage optionMark(bool on, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x30, 0x00), 1));
    p.setBrush(QColor(0xFE, 0xE3, 0x49));
    p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    if (on) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), std::max(1.5, size / 7.0)));
        p.drawPolyline(QPolygonF(
            {QPointF(size * 0.2, size * 0.5), QPointF(size * 0.42, size * 0.75), QPointF(size * 0.8, size * 0.22)}));
    }
    return img;
}

} // namespace

FR_FindForm::FR_FindForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Find"));
    setVisible(false);
    setKeyPreview(true);
    setBackColor(0);
    setFontName(QStringLiteral("Arial Cyr"));
    setFontSize(7.8);
    setFontBold(true);

    FXPhon = ReadingLabel(this, QStringLiteral("FXPhon"), 390, 1230, 680, 770);
    FXPhon->setVisible(true);
    FXPhon->setProp(FxProp::Notify, true);
    FXPhon->onNotify = [this] { FXPhon->setProp(FxProp::Effect, 0); };
    FXLabel1 =
        captionLabel(this, QStringLiteral("FXLabel1"), 840, 390, 3225, 435, QStringLiteral("Найти слово (фразу)"));
    FXLabel1->setCursor(Qt::ArrowCursor);

    Text1 = field<plat::TextBox>(this, QStringLiteral("Text1"), 600, 870, 3585, 360, 9.6);
    LFind = captionLabel(this, QStringLiteral("LFind"), 5850, 870, 2170, 440, kSearch);
    slsoch =
        captionLabel(this, QStringLiteral("slsoch"), 720, 1350, 3495, 255, QStringLiteral("Искать словосочетание"));
    answ = captionLabel(this, QStringLiteral("answ"), 720, 1650, 3495, 255, QStringLiteral("Найти хотя бы одно слово"));

    List1 = field<plat::ListBox>(this, QStringLiteral("List1"), 600, 2010, 6948, 2184, 6);
    List1->setFontUnderline(true);
    LGoto = captionLabel(this, QStringLiteral("LGoto"), 990, 6330, 2100, 435, QStringLiteral("Переход"));
    LExit = ReadingLabel(this, QStringLiteral("LExit"), 7650, 6300, 2025, 735);
    LExit->setCursor(Qt::PointingHandCursor);

    Abc = field<plat::ListBox>(this, QStringLiteral("Abc"), 9000, 150, 588, 4812, 9.6);

    PicYes = new plat::PictureBox(this);
    PicYes->setName(QStringLiteral("PicYes"));
    PicYes->Move(0, 0, 195, 195);
    PicYes->setVisible(false);
    PicNo = new plat::PictureBox(this);
    PicNo->setName(QStringLiteral("PicNo"));
    PicNo->Move(330, 0, 195, 195);
    PicNo->setVisible(false);

    LFind->onClick = [this] { LFind_Click(); };
    LGoto->onClick = [this] { LGoto_Click(); };
    LExit->onClick = [this] { LExit_Click(); };
    slsoch->onClick = [this] { slsoch_Click(); };
    answ->onClick = [this] { answ_Click(); };
    List1->onDblClick = [this] { List1_DblClick(); };
    Abc->onClick = [this] { Abc_Click(); };
    Text1->onChange = [this] { Text1_Change(); };
    Text1->onKeyPress = [this](int &key) {
        if (key == 13)
            LFind_Click();
    };
    onKeyDown = [this](int &keyCode, int shift) { Form_KeyDown(keyCode, shift); };
    onLoad = [this] { Form_Load(); };
}

void FR_FindForm::Form_Load()
{
    const shell::ShellState &s = shell::state();
    answ->setTag(QStringLiteral("1"));
    shell::ScaleForm(*this);
    const double f = scaleOfFonts();
    slsoch->setFontSize(8.25 * f);
    answ->setFontSize(8.25 * f);
    List1->setFontSize(9.75 * f);
    Text1->setFontSize(9.75 * f);
    FXLabel1->setFontSize(13.5 * f);
    LFind->setFontSize(13.5 * f);
    LGoto->setFontSize(13.5 * f);
    if (s.EditionNumber == 19) {
        FXLabel1->setProp(FxProp::TextColor, 0x10FFFF);
        FXLabel1->setProp(FxProp::Text3D, 7);
    }
    List1->setHeight(4010 * f);
    List1->setWidth(6950 * f);

    // The option marks, sized to the options' type.
    const int mark = std::max(9, static_cast<int>(11 * s.ScaleFactor));
    PicYes->setPicture(optionMark(true, mark));
    PicNo->setPicture(optionMark(false, mark));
    for (plat::FxLabel *option : {slsoch, answ}) {
        option->setProp(FxProp::PicturePlacement, 10);
        option->setProp(FxProp::TextOffsetX, mark + 6);
    }

    shell::FillAbc(*this);
    Abc->setVisible(false);
    Abc->AddItem(QStringLiteral("*"));
    Abc->AddItem(QStringLiteral(" "));
    Abc->AddItem(QStringLiteral("<"));

    answ_Click();
    slsoch_Click();
}

SearchMode FR_FindForm::Mode() const
{
    if (answ->Tag() == QLatin1String("1"))
        return SearchMode::AnyWord;
    if (slsoch->Tag() == QLatin1String("1"))
        return SearchMode::Phrase;
    return SearchMode::AllWords;
}

void FR_FindForm::toggleOption(plat::FxLabel &option, plat::FxLabel &other, void (FR_FindForm::*otherClick)())
{
    const int16_t on = static_cast<int16_t>(1 - plat::textToInt(option.Tag()));
    option.setTag(QString::number(on));
    if (on != 0) {
        option.setProp(FxProp::Picture, PicYes->Picture());
        other.setTag(QStringLiteral("1"));
        (this->*otherClick)();
    } else {
        option.setProp(FxProp::Picture, PicNo->Picture());
    }
}

void FR_FindForm::slsoch_Click() { toggleOption(*slsoch, *answ, &FR_FindForm::answ_Click); }

void FR_FindForm::answ_Click() { toggleOption(*answ, *slsoch, &FR_FindForm::slsoch_Click); }

void FR_FindForm::Text1_Change()
{
    // The mode matters only for several words.
    const bool several = Text1->Text().contains(u' ');
    slsoch->setVisible(several);
    answ->setVisible(several);
}

void FR_FindForm::Abc_Click()
{
    const int i = Abc->ListIndex();
    if (i < 0)
        return;
    const QString chosen = Abc->List(i);
    QString query = Text1->Text();
    if (chosen == QLatin1String("<")) {
        if (!query.isEmpty())
            query.chop(1);
    } else {
        query += chosen;
    }
    Text1->setText(query);
}

void FR_FindForm::hitAdded(int)
{
    // The first hit shows at once, the next ones at a human pace: each batch of lines lays
    // out and paints the list and its scroll bar again, which for every hit cost more
    // than the search itself.
    if (!m_listedAt.isValid() || m_listedAt.elapsed() >= kListEveryMs)
        listHits();
}

void FR_FindForm::listHits()
{
    if (List1->ListCount() >= hits.HitCount)
        return;
    for (int i = List1->ListCount(); i < hits.HitCount; ++i)
        List1->AddItem(hits.Lines[i]);
    m_listedAt.start();
    List1->setVisible(true);
    LGoto->setVisible(true);
    if (List1->ListIndex() < 0) {
        List1->setListIndex(0);
        LGoto->update();
    }
    List1->update(); // painted at the next pending events, while the search goes on
}

void FR_FindForm::LFind_Click()
{
    if (LFind->Caption() != kSearch) {
        LFind->setTag(kStopTag);
        plat::DoEvents();
        return;
    }
    const QPointer<FR_FindForm> alive(this);
    LFind->setCaption(kStop);
    plat::DoEvents();
    if (!alive)
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    journal::services().WriteProtocol(QStringLiteral("Поиск ") + Text1->Text());

    SearchQuery &query = writableSearchQuery();
    SetSearchQuery(query, Text1->Text(), Mode());
    if (query.SearchWordCount > 0 && LFind->Tag() != kStopTag) {
        List1->setVisible(false);
        LGoto->setVisible(false);
        List1->Clear();
        hits.clear();
        SearchHooks hooks;
        hooks.poll = [alive] {
            plat::DoEvents();
            return !alive || alive->LFind->Tag() == kStopTag;
        };
        hooks.added = [this](int index) { hitAdded(index); };
        m_listedAt.invalidate();
        const SearchEnd end = SearchCourse(query, hits, hooks);
        if (!alive)
            return;
        listHits();
        if (end == SearchEnd::TooManyHits)
            plat::MsgBox(QStringLiteral("Найдено более 1000 вкючений. Поиск прекращен."), plat::vbOKOnly);
    }
    if (!alive)
        return;
    plat::Screen::setMousePointer(plat::vbDefault);
    LFind->setCaption(kSearch);
    if (LFind->Tag() != kStopTag && hits.HitCount == 0)
        plat::MsgBox(
            QStringLiteral("Поисковый образ не найден. Попробуйте его изменить. Например, можно поставить в конце "
                           "слова * (звездочку), чтобы программа искала введенное слово со всеми возможными "
                           "окончаниями, или отключить режим \"Искать cловосочетание\"."),
            plat::vbOKOnly);
    if (alive)
        LFind->setTag(QString());
}

void FR_FindForm::LGoto_Click()
{
    const int i = List1->ListIndex();
    if (i < 0 || i >= hits.HitCount)
        return;
    const QPointer<FR_FindForm> alive(this);
    const QString line = List1->List(i);
    if (line.startsWith(u'§') && !line.contains(QStringLiteral(" Документ "))) {
        plat::Screen::setMousePointer(plat::vbHourglass);
        goAway();
        // The item ends at the line's first blank, so no " : " can reach the command line;
        // a comma, a quote or "~~" in it would shift or cut the arguments, and the heading
        // is found from its offset by any beginning of it.
        QString item = line.mid(1, line.indexOf(u' ') - 1);
        static const QRegularExpression cut(QStringLiteral(",|\"|~~"));
        if (const qsizetype at = item.indexOf(cut); at >= 0)
            item.truncate(at);
        script::CallScript(
            QStringLiteral(":ViewPar #%1,%2,%3").arg(item).arg(hits.HitSection[i]).arg(hits.HitPosition[i]));
        if (!alive)
            return;
        comeBack();
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    // The control panel stays as the search found it (disabled under it, when the search
    // came from the panel), as under the window the hit opens.
    const bool overPausedLecture = lecture::FR_MenuLoaded() && lecture::FR_Menu().Visible();
    goAway();
    // The stored command runs as its commands, never split inside the course's text.
    for (const QString &command : HitCommandParts(hits.HitCommands[i]))
        if (script::ExecCommand(command))
            break;
    if (!alive)
        return;
    comeBack();
    // The pictures a hit's window left go; those of a paused lecture under the search are
    // the pupil's screen to come back to.
    if (!overPausedLecture)
        lecture::ClearPictures();
}

void FR_FindForm::goAway()
{
    m_keyboard = plat::holdsKeyboard(*this) ? QApplication::focusWidget() : nullptr;
    setVisible(false);
}

void FR_FindForm::comeBack()
{
    // The hit's window left the lecture screen (or its own kept window) on top: the search
    // comes back over it and takes the keyboard, so Esc closes the search and nothing else.
    // The lecture-text viewer, gone, leaves it with the bare window: the hit list (or the
    // query box) that had it takes it back, and the arrow keys move in the list again.
    setVisible(true);
    ComeToFront(*this);
    if (m_keyboard && m_keyboard->isVisible() && m_keyboard->isEnabled())
        m_keyboard->setFocus(Qt::OtherFocusReason);
}

void FR_FindForm::List1_DblClick()
{
    const QPointer<FR_FindForm> alive(this);
    LGoto_Click();
    plat::DoEvents();
    if (alive)
        ZOrder(0);
}

void FR_FindForm::LExit_Click()
{
    LFind->setTag(kStopTag);
    LExit->setTag(kStopTag);
}

void FR_FindForm::Form_KeyDown(int &keyCode, int shift)
{
    switch (keyCode) {
    case 27:
        LExit_Click();
        break;
    case 115:
        script::QuitProgram();
    case 116:
        if (shift == 1)
            RunAnekDemo();
        break;
    default:
        break;
    }
}

void FR_FindForm::RunAnekDemo()
{
    const QPointer<FR_FindForm> alive(this);
    goAway();
    const QString folder = shell::LocalPath(shell::state().ProgramFolder + QStringLiteral("\\ANEK"));
    QStringList names = QDir(folder).entryList({QStringLiteral("*.SCR")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    names = names.mid(0, kAnekScripts);
    for (const QString &name : names) {
        script::CallScript(QStringLiteral("\\ANEK\\") + name.left(name.size() - 4));
        if (!alive)
            return;
    }
    comeBack();
}

FR_FindForm *FR_FindIfOpen() { return g_open.peek(); }

void ShowFind()
{
    const shell::ShellState &s = shell::state();
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    setFindOpen(true);
    auto *form = new FR_FindForm;
    g_open.hold(form);
    form->Load();
    form->FXPhon->setProp(FxProp::CaptureState, 1);
    stage::LoadZastPicture(QStringLiteral("lupa.pic"));
    plat::FxPic &holder = *stage::FR_Pic().FXPic1;
    form->ZOrder(0);
    form->setVisible(true);
    form->FXPhon->setProp(FxProp::Effect, 35); // vertical blinds
    form->FXPhon->setProp(FxProp::Step, 5 * s.ScaleFactor);
    form->FXPhon->setProp(FxProp::Speed, 1);
    form->FXPhon->setProp(FxProp::Picture, holder.Picture());
    plat::DoEvents();
    if (g_open.peek() == form) {
        form->LExit->setVisible(true);
        form->LFind->setVisible(true);
        form->FXLabel1->setVisible(true);
        form->Text1->setVisible(true);
        if (s.MouseOnly == 1)
            form->Abc->setVisible(true);
        form->FXPhon->setProp(FxProp::CaptureState, 2);
        form->Text1->SetFocus();
    }
    holder.setFileName(QString());
    FR_FindForm *window = g_open.peek();
    stage::RunFormModal(window);
    setFindOpen(false);
    plat::DoEvents();
}

} // namespace reference
