#include "journal/fr_jorn.h"

#include "journal/writable_state.h"
#include "lecture/keys.h"
#include "journal/fr_login.h"
#include "journal/fr_user.h"
#include "journal/journal_tips.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "services/setup_services.h"
#include "shell/course.h"
#include "shell/folders.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "journal/journal_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace journal {

namespace {

std::function<void()> g_teacherPanel;

// Another computer wrote to the pupil's protocol less than this many seconds ago.
constexpr double kBusySeconds = 300;
const char16_t *const kBusy =
    u"Кто-то уже работает под данным именем. Если нет, подождите 5 минут и попробуйте начать работу заново.";

QString readUser(const QString &id, const QString &key, const QString &defaultValue)
{
    QString v;
    shell::ReadUserIni(id, key, v, defaultValue);
    return v;
}

// Design pixels of the 640 x 480 journal as twips on the screen now, from the frame's corner.
double designX(double px)
{
    const plat::ControlBase *frame = shell::PictureFrame();
    return (frame ? frame->Left() : 0) + shell::ScaleDesignLength(px * plat::kTwipsPerPixel);
}
double designY(double px)
{
    const plat::ControlBase *frame = shell::PictureFrame();
    return (frame ? frame->Top() : 0) + shell::ScaleDesignLength(px * plat::kTwipsPerPixel);
}

void setPointer(plat::ControlBase &c, int pointer)
{
    // Every fill sets the pointers of all rows and cells: a cursor set again as it is
    // would still be made and sent to the window, each time the journal fills.
    // (CustomCursor: none set, a shape no set cursor reports.)
    const Qt::CursorShape shape =
        c.widget()->testAttribute(Qt::WA_SetCursor) ? c.widget()->cursor().shape() : Qt::CustomCursor;
    if (pointer == plat::vbCustom) {
        // The program's pointer for clickable things is the start-up form's; where it has
        // none, the pointing hand stands for it.
        const QImage icon = shell::FR_R1().Label1->MouseIcon();
        if (c.MousePointer() == pointer && c.MouseIcon().cacheKey() == icon.cacheKey()
            && shape == (icon.isNull() ? Qt::PointingHandCursor : Qt::BitmapCursor))
            return;
        c.setMouseIcon(icon);
        c.setMousePointer(plat::vbCustom);
        if (c.MouseIcon().isNull())
            c.widget()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (c.MousePointer() == pointer && shape == Qt::ArrowCursor)
        return;
    c.setMousePointer(pointer);
    c.widget()->setCursor(Qt::ArrowCursor);
}

plat::Image *zone(QWidget *parent, const QString &name, int index)
{
    auto *z = new plat::Image(parent);
    z->setName(name);
    z->setIndex(index);
    setPointer(*z, plat::vbCustom);
    return z;
}

bool busy() { return plat::Screen::MousePointer() == plat::vbHourglass; }

// A row's caption within `width` pixels: a name too long is cut with "…" before the level
// text, which always stays whole.
QString fittedCaption(const QString &caption, const QFontMetricsF &metrics, double width)
{
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    const qsizetype comma = caption.lastIndexOf(QLatin1String(", "));
    const QString level = comma > 0 ? caption.mid(comma) : QString();
    const QString name = caption.left(caption.size() - level.size());
    return metrics.elidedText(name, Qt::ElideRight, std::max(0.0, width - metrics.horizontalAdvance(level))) + level;
}

} // namespace

void setTeacherPanelHook(std::function<void()> open) { g_teacherPanel = std::move(open); }

FR_JornForm::FR_JornForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("FR_Jorn"));
    setVisible(false);
    setKeyPreview(true);
    setFontName(QStringLiteral("Arial"));
    setFontSize(12);
    setFontBold(true);

    FXPhon = new plat::PictureBox(this);
    FXPhon->setName(QStringLiteral("FXPhon"));
    FXPhon->Move(0, 0, 9600, 7200);
    FXPhon->setForeColor(0xFFFFFF);
    FXPhon->setVisible(false);
    FXPhon->onMouseMove = [this](int, int, double, double) {
        if (!Help->Caption().isEmpty())
            hideTip();
    };
    for (int i = 0; i < kRows; ++i) {
        plat::Image *row = zone(this, QStringLiteral("Uchenik"), i);
        row->Move(0, 0, 3840, 300);
        row->onClick = [this, i] { Uchenik_Click(i); };
        row->onMouseMove = [this, i](int b, int s, double x, double y) { Uchenik_MouseMove(i, b, s, x, y); };
        Uchenik[static_cast<size_t>(i)] = row;
    }
    for (int c = 0; c < kCells; ++c) {
        plat::Image *cell = zone(this, QStringLiteral("Ocenka"), c);
        cell->Move(0, 0, 360, 360);
        cell->onClick = [this, c] { Ocenka_Click(c); };
        cell->onMouseMove = [this, c](int, int, double, double) { Ocenka_MouseMove(c); };
        Ocenka[static_cast<size_t>(c)] = cell;
    }
    LExit = zone(this, QStringLiteral("LExit"), -1);
    LExit->Move(0, 0, 1320, 435);
    LExit->setVisible(false);
    LExit->onClick = [this] { LExit_Click(); };
    ListUsers = new plat::ComboBox(this, 2);
    ListUsers->setName(QStringLiteral("ListUsers"));
    ListUsers->setSorted(true);
    ListUsers->setFontName(QStringLiteral("Arial"));
    ListUsers->setFontSize(15.6);
    ListUsers->setFontBold(true);
    ListUsers->Move(0, 0, 2775, 480);
    ListUsers->setVisible(false);
    ListUsers->onClick = [this] { ListUsers_Click(); };
    Help = new plat::Label(this);
    Help->setName(QStringLiteral("Help"));
    Help->setAutoSize(true);
    Help->setAlignment(2);
    Help->setBackColor(0x00FFFF);
    Help->setFontName(QStringLiteral("Arial Cyr"));
    Help->setFontSize(7.8);
    Help->setFontBold(true);
    Help->setVisible(false);
    // The hint may stand in the free row it names: a click on it is a click on what lies
    // under it (the row), not lost on the hint.
    Help->setAttribute(Qt::WA_TransparentForMouseEvents);
    TimerHelp = new plat::Timer(this);
    TimerHelp->setInterval(500);
    TimerHelp->onTick = [this] {
        Help->ZOrder(0);
        Help->setVisible(true);
        Help->Refresh();
        TimerHelp->setEnabled(false);
    };
    onKeyDown = [this](int &keyCode, int) { Form_KeyDown(keyCode); };
    onResize = [this] { update(); };
    onLoad = [this] { Form_Load(); };
}

void FR_JornForm::Form_Load()
{
    setIcon(shell::FR_R1().Icon());
    shell::ScaleForm(*this);
    layOut();
    const shell::ShellState &sh = shell::state();
    for (int n = 1; n <= 9; ++n)
        Ocenka[static_cast<size_t>(JournalCellIndex(0, n))]->setTag(
            sh.SectionStart[static_cast<size_t>(n)] > 0 ? QStringLiteral("5") : QString());
    Refill();
}

void FR_JornForm::layOut()
{
    const shell::ShellState &sh = shell::state();
    const bool old = sh.EditionNumber < 20;
    LExit->Move(designX(520), designY(old ? 415 : 435), shell::ScaleDesignLength(1320),
                shell::ScaleDesignLength(old ? 652.5 : 435));
    FXPhon->setFontSize(9.75 * sh.ScaleFactor);
    Help->setFontSize(8.25 * sh.ScaleFactor);
    if (old)
        FXPhon->setForeColor(0);
    for (int i = 0; i < kRows; ++i) {
        const double top = 80 + 30 * i + (old ? 6 - i : 0);
        Uchenik[static_cast<size_t>(i)]->Move(designX(56), designY(top), shell::ScaleDesignLength(3840),
                                              shell::ScaleDesignLength(300));
        Uchenik[static_cast<size_t>(i)]->setVisible(true);
        for (int j = 0; j < 9; ++j) {
            const double left = old ? 552 - 28.4 * j : 554 - 28.7 * j;
            plat::Image *cell = Ocenka[static_cast<size_t>(9 * i + j)];
            cell->Move(designX(left), designY(top), shell::ScaleDesignLength(360), shell::ScaleDesignLength(360));
            cell->setVisible(true);
        }
    }
    LExit->ZOrder(0);
}

void FR_JornForm::Refill()
{
    const int fill = ++m_fills;
    JournalData data = FillJournal(script::engine().IdleDemo, [this](int row) { Uchenik_Click(row); });
    if (fill != m_fills)
        return; // the registration asked for by this fill filled the journal again
    m_data = std::move(data);
    applyStates();
    Repaint();
}

void FR_JornForm::applyStates()
{
    for (int r = 1; r < kRows; ++r) {
        const JournalRowData &row = m_data.Rows[static_cast<size_t>(r)];
        plat::Image &u = *Uchenik[static_cast<size_t>(r)];
        u.setTag(row.Caption);
        setPointer(u, row.State == RowState::Active ? plat::vbCustom : plat::vbDefault);
        for (int n = 1; n <= 9; ++n) {
            const JournalCell &cell = row.Cells[static_cast<size_t>(n - 1)];
            plat::Image &o = *Ocenka[static_cast<size_t>(JournalCellIndex(r, n))];
            const bool usable = row.State != RowState::Unreadable;
            o.setTag(usable ? cell.Caption : QString());
            setPointer(o, !usable || cell.State == CellState::EmptyRow ? plat::vbDefault
                          : cell.State == CellState::AbsentSection     ? plat::vbArrow
                                                                       : plat::vbCustom);
        }
    }
}

void FR_JornForm::setBackground(const QImage &picture)
{
    m_background = picture.convertToFormat(QImage::Format_RGB32);
    m_page = QImage();
    m_inked.clear();
    Repaint();
}

QImage &FR_JornForm::cleanPage()
{
    if (m_page.size() != m_background.size()) {
        m_page = m_background.copy();
        m_inked.clear();
        return m_page;
    }
    // The picture box lets go of the page, so that drawing on it copies nothing (a copy of
    // a full-screen picture at every drawing was most of the journal's own time).
    FXPhon->setPicture(QImage());
    const QRect whole = m_page.rect();
    for (const QRect &inked : std::as_const(m_inked)) {
        const QRect r = inked & whole;
        const qsizetype bytes = qsizetype(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(m_page.scanLine(y) + qsizetype(r.left()) * 4,
                        m_background.constScanLine(y) + qsizetype(r.left()) * 4, static_cast<size_t>(bytes));
    }
    m_inked.clear();
    return m_page;
}

QList<FR_JornForm::Ink> FR_JornForm::inksToDraw(const QFont &font)
{
    const auto at = [this](const plat::ControlBase &c) {
        return QPointF((c.Left() - FXPhon->Left()) / plat::kTwipsPerPixel,
                       (c.Top() - FXPhon->Top()) / plat::kTwipsPerPixel);
    };
    QList<Ink> inks;
    for (int i = 0; i < kRows; ++i) {
        plat::Image &row = *Uchenik[static_cast<size_t>(i)];
        if (!row.Tag().isEmpty()) {
            const QString &shown = shownCaption(i, font);
            // The whole name stays readable in the row's tooltip.
            row.setToolTip(shown == row.Tag() ? QString() : row.Tag());
            inks << Ink{
                QRectF(at(row), QSizeF(row.Width() / plat::kTwipsPerPixel, row.Height() / plat::kTwipsPerPixel * 2)),
                shown, false};
        } else {
            row.setToolTip(QString());
        }
        for (int j = 0; j < 9; ++j) {
            const plat::Image &cell = *Ocenka[static_cast<size_t>(9 * i + j)];
            if (cell.Tag().isEmpty())
                continue;
            const QPointF corner =
                at(cell) + QPointF(shell::ScaleDesignLength(5 * plat::kTwipsPerPixel) / plat::kTwipsPerPixel, 0);
            inks << Ink{
                QRectF(corner, QSizeF(cell.Width() / plat::kTwipsPerPixel, cell.Height() / plat::kTwipsPerPixel * 1.5)),
                cell.Tag(), true};
        }
    }
    return inks;
}

const QString &FR_JornForm::shownCaption(int row, const QFont &font)
{
    const plat::Image &u = *Uchenik[static_cast<size_t>(row)];
    FittedCaption &fitted = m_fitted[static_cast<size_t>(row)];
    const double width = u.Width() / plat::kTwipsPerPixel;
    if (fitted.Caption != u.Tag() || fitted.Font != font || fitted.Width != width)
        fitted = {u.Tag(), font, width, fittedCaption(u.Tag(), QFontMetricsF(font), width)};
    return fitted.Shown;
}

void FR_JornForm::Repaint()
{
    if (m_background.isNull())
        return;
    QFont font(plat::resolveFontFamily(QStringLiteral("Arial")));
    font.setBold(true);
    // Points of a 96-dpi screen as pixels of the picture.
    const double pixels = FXPhon->FontSize() * 96.0 / 72.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    QFont markFont = font;
    markFont.setItalic(true);
    markFont.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * 1.5))));
    const QColor ink = shell::state().EditionNumber == 20 ? QColor(Qt::white) : QColor(Qt::black);
    const QList<Ink> inks = inksToDraw(font);
    // The journal filled again with the same rows (the teacher's panel closed, nothing
    // changed) shows the page it has.
    if (inks == m_drawn && font == m_drawnFont && ink == m_drawnColor && m_page.size() == m_background.size()
        && FXPhon->Picture().cacheKey() == m_page.cacheKey())
        return;
    QImage &page = cleanPage();
    QPainter p(&page);
    for (const Ink &text : inks) {
        const QFont &f = text.Mark ? markFont : font;
        p.setFont(f);
        p.setPen(text.Mark ? QColor(255, 0, 0) : ink);
        // A text's ink may reach past the box its lines take (an italic's slant, a smoothed
        // edge): that box grown by the font's size on every side is what the next drawing
        // puts back.
        QRectF lines;
        p.drawText(text.Box, Qt::AlignLeft | Qt::AlignTop, text.Text, &lines);
        const double m = f.pixelSize();
        m_inked << lines.adjusted(-m, -m, m, m).toAlignedRect();
    }
    p.end();
    m_drawn = inks;
    m_drawnFont = font;
    m_drawnColor = ink;
    FXPhon->setPicture(page);
}

namespace {

// Logs a pupil in as a section entry does: the previous pupil's work ends, a pupil working
// elsewhere (LOG within 300 s, today) is turned away with the message, the password is asked
// (FR_Login), the journal fetched, and MarkShift and CurrentLevel are the pupil's. False
// when the pupil was turned away or gave no right password.
bool LogInPupil(const QString &id)
{
    if (id == currentUser())
        return true;
    journal::services().EndUserSession();
    const QString log = readUser(id, QStringLiteral("LOG"), QStringLiteral("0")).trimmed();
    if (StampIsRecent(log, readUser(id, QStringLiteral("LOGDATE"), QString()), plat::runtime().secondsSinceMidnight(),
                      kBusySeconds)) {
        plat::Screen::setMousePointer(plat::vbDefault);
        plat::MsgBox(QString::fromUtf16(kBusy), plat::vbOKOnly);
        return false;
    }
    const QString stored = readUser(id, QStringLiteral("PA"), QString());
    QString password;
    if (!stored.isEmpty() && !AskPupilPassword(id, stored, &password))
        return false;
    setCurrentUser(id);
    setup::services().FetchJournal(password);
    // The pupil's marks are read and written with the pupil's own offsets and level.
    bool ok = false;
    const int month = readUser(id, QStringLiteral("UM"), QString()).trimmed().toInt(&ok);
    setMarkShift(static_cast<int16_t>(ok ? month : 0));
    const QString level = readUser(id, QStringLiteral("UR"), QString());
    if (!level.isEmpty())
        shell::ChooseLevel(level.left(1));
    return true;
}

} // namespace

bool LogInRowPupil()
{
    QString row, id;
    shell::ReadCommonValue(QStringLiteral("XYZ"), row, QString());
    bool ok = false;
    const int r = row.trimmed().toInt(&ok);
    if (!ok || r < 1 || r >= FR_JornForm::kRows)
        return true;
    shell::ReadCommonValue(QStringLiteral("U%1").arg(r), id, QString());
    if (id.isEmpty() || !IsBarePupilId(id))
        return true;
    if (!LogInPupil(id))
        return false;
    journalState().JournalRow = static_cast<int16_t>(r);
    return true;
}

bool FR_JornForm::cellEnterable(int index) const
{
    if (index < 9 || index >= kCells)
        return false;
    const JournalRowData &row = m_data.Rows[static_cast<size_t>(index / 9)];
    if (row.State == RowState::Unreadable)
        return false;
    return row.Cells[static_cast<size_t>(8 - index % 9)].State == CellState::Enterable;
}

void FR_JornForm::Ocenka_Click(int index)
{
    if (!cellEnterable(index))
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    JournalState &js = journalState();
    const shell::ShellState &sh = shell::state();
    const int row = index / 9;
    const int section = 9 - index % 9;
    js.JournalRow = static_cast<int16_t>(row);
    shell::ChooseSection(static_cast<int16_t>(section));
    QString id;
    shell::ReadCommonValue(QStringLiteral("U%1").arg(row), id, QString());
    if (id.isEmpty() || !IsBarePupilId(id)) {
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    if (!SamePupil(id, m_data.Rows[static_cast<size_t>(row)].Id)) {
        // Another computer changed the row since the journal showed it: the pupil who
        // clicked is not the one it holds now. The journal shows the rows as they are.
        hideTip();
        Refill();
        plat::Screen::setMousePointer(plat::vbDefault);
        return;
    }
    if (id != currentUser()) {
        if (!LogInPupil(id))
            return;
    } else {
        // The pupil comes back from a section: its session ends here, and the entry below
        // opens one of its own. The statistics count a session from its entry to its end,
        // and an entry inside an open session as one that broke off.
        journal::services().WriteProtocol(QStringLiteral("Конец работы"));
        journal::services().WriteProtocol(QString());
        setCurrentUser(id);
    }
    journal::services().WriteProtocol(plat::runtime().now().date().toString(QStringLiteral("dd.MM.yyyy"))
                                      + QStringLiteral(" Вход в раздел ") + QString::number(section));
    JournalWritten(shell::WriteCommonValue(QStringLiteral("XYZ"), QString::number(row))
                   && shell::WriteCommonValue(QStringLiteral("RAZ%1").arg(row), QString::number(section)));

    // The guide character introduces each section once.
    QString seen = readUser(id, QStringLiteral("XYZ"), QStringLiteral("0000000000"));
    while (seen.size() < section)
        seen += QLatin1Char('0');
    const QString intro = QStringLiteral("\\TELVO\\A%1").arg(section);
    if (seen.at(section - 1) == QLatin1Char('0') && sh.HumorOff != 1
        && !shell::FindFile(intro + QStringLiteral(".scr")).isEmpty()) {
        seen[section - 1] = QLatin1Char('1');
        JournalWritten(shell::WriteUserValue(id, QStringLiteral("XYZ"), seen));
        lecture::FR_Photo().setVisible(true);
        setVisible(false);
        script::ExecCommand(QStringLiteral("Call ") + intro);
    }
    plat::Screen::setMousePointer(plat::vbHourglass);
    LExit->setTag(QStringLiteral("Call \\R%1").arg(section));
}

void FR_JornForm::Uchenik_Click(int index)
{
    if (index < 0 || index >= kRows)
        return;
    journal::services().EndUserSession();
    if (index == 0) {
        plat::Screen::setMousePointer(plat::vbHourglass);
        Uchenik[0]->setEnabled(false);
        JournalState &js = journalState();
        js.TeacherPanelOpen = 1;
        if (g_teacherPanel)
            g_teacherPanel();
        else
            js.TeacherPanelOpen = 0; // no panel yet: nothing to wait for
        while (journalState().TeacherPanelOpen == 1) {
            plat::DoEvents();
            plat::Sleep(5);
        }
        Uchenik[0]->setEnabled(true);
        plat::Screen::setMousePointer(plat::vbDefault);
        // Pupils deleted meanwhile free rows: as when the journal opens, the registration
        // hint points at the first free row, never left at a place the panel changed.
        hideTip();
        Refill();
        PointToFirstFreeRow();
        return;
    }
    const JournalRowData &row = m_data.Rows[static_cast<size_t>(index)];
    if (row.State != RowState::Active)
        return;
    if (Uchenik[static_cast<size_t>(index)]->Tag().isEmpty()) {
        journalState().JournalRow = static_cast<int16_t>(index);
        auto *user = new FR_UserForm;
        user->onRegistered = [this] {
            hideTip();
            Refill();
        };
        user->Load();
        plat::Screen::setMousePointer(plat::vbDefault);
        QPointer<FR_JornForm> self(this);
        user->Show(1);
        plat::Form::Unload(user);
        if (self)
            setVisible(true);
        return;
    }
    // A named row offers the pupils in no row; its own entry changes nothing.
    ListUsers->Clear();
    const plat::Image &u = *Uchenik[static_cast<size_t>(index)];
    ListUsers->Move(u.Left(), u.Top(), u.Width(), ListUsers->Height());
    for (int e = 0; e < m_data.ListUsers.size(); ++e) {
        ListUsers->AddItem(m_data.ListUsers[e].Caption);
        ListUsers->setItemData(ListUsers->NewIndex(), e);
    }
    ListUsers->AddItem(u.Tag());
    ListUsers->setItemData(ListUsers->NewIndex(), -1);
    ListUsers->setTag(QString::number(index));
    ListUsers->setText(u.Tag());
    ListUsers->ZOrder(0);
    ListUsers->setVisible(true);
}

void FR_JornForm::ListUsers_Click()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    ListUsers->setVisible(false);
    const int chosen = ListUsers->ListIndex();
    const int entry = chosen >= 0 ? ListUsers->ItemData(chosen) : -1;
    const int row = ListUsers->Tag().toInt();
    if (entry >= 0 && entry < m_data.ListUsers.size())
        PlaceReplacement(m_data.ListUsers[entry], row);
    ListUsers->Clear();
    Refill();
    Refresh();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_JornForm::hideTip()
{
    TimerHelp->setEnabled(false);
    Help->setVisible(false);
    Help->setCaption(QString());
}

void FR_JornForm::placeTip(const QString &text, double left, double top)
{
    Help->setVisible(false);
    Help->setCaption(text);
    const double right = FXPhon->Left() + FXPhon->Width(), bottom = FXPhon->Top() + FXPhon->Height();
    if (top + Help->Height() > bottom)
        top = bottom - Help->Height();
    if (left + Help->Width() > right)
        left = right - Help->Width();
    Help->Move(left, top);
    TimerHelp->setEnabled(false);
    TimerHelp->setEnabled(true);
}

void FR_JornForm::Ocenka_MouseMove(int index)
{
    if (busy())
        return;
    if (!cellEnterable(index)) {
        hideTip();
        return;
    }
    journalState().JournalRow = static_cast<int16_t>(index / 9);
    const QString text = SectionCellTip(9 - index % 9);
    if (Help->Caption() == text)
        return;
    const plat::Image &cell = *Ocenka[static_cast<size_t>(index)];
    placeTip(text, cell.Left() - 150, cell.Top() + cell.Height() + 300);
}

void FR_JornForm::Uchenik_MouseMove(int index, int, int, double x, double y)
{
    if (busy() || index <= 0 || index >= kRows)
        return;
    if (m_data.Rows[static_cast<size_t>(index)].State != RowState::Active)
        return;
    const plat::Image &row = *Uchenik[static_cast<size_t>(index)];
    const bool empty = row.Tag().isEmpty();
    const QString text = empty ? QStringLiteral("Регистрация нового ученика") : QStringLiteral("Замена ученика");
    if (Help->Caption() == text)
        return;
    double top = row.Top() + row.Height() + 300;
    if (empty && x == 0 && y == 0) {
        // Pointing at the free row itself: inside its band, between the page's grid lines
        // (just below the row it lay on the line under it).
        Help->setCaption(text);
        top = row.Top() + (row.Height() - Help->Height()) / 2;
    }
    placeTip(text, row.Left(), top);
}

void FR_JornForm::PointToFirstFreeRow()
{
    for (int row = 1; row < kRows; ++row) {
        if (Uchenik[static_cast<size_t>(row)]->Tag().isEmpty()) {
            Uchenik_MouseMove(row);
            return;
        }
    }
}

void FR_JornForm::LExit_Click()
{
    journal::services().EndUserSession();
    LExit->setTag(QStringLiteral("1"));
}

void FR_JornForm::Form_KeyDown(int &keyCode)
{
    if (keyCode == plat::vbKeyEscape) {
        LExit_Click();
    } else {
        lecture::QuitOnF4(keyCode);
    }
}

} // namespace journal
