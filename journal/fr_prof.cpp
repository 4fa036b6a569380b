#include "journal/fr_prof.h"

#include "journal/writable_state.h"
#include "lecture/keys.h"
#include "journal/fr_log.h"
#include "journal/grade_sheet.h"
#include "services/journal_services.h"
#include "journal/protocol_analysis.h"
#include "journal/teacher_panel.h"
#include "lecture/idle.h"
#include "platform/files/paths.h"
#include "platform/files/regular_files.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/state/program_state.h"
#include "services/reference_services.h"
#include "script/dispatcher.h"
#include "script/player_style.h"
#include "services/setup_services.h"
#include "shell/fr_r1.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "shell/form_scaling.h"
#include "journal/journal_state.h"

#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <cerrno>
#include <unistd.h>

namespace journal {

namespace {

plat::FormSlot<FR_ProfForm> g_panel;

constexpr int32_t kGrey = 0xC0C0C0;

const char16_t *const kEmptyList = u"Список пользователей пуст";
const char16_t *const kSelectFirst = u"Сначала надо выделить одного или нескольких учеников.";
// Stored with its misspelling: pupils and teachers know the message as it is.
const char16_t *const kNoProtocol = u"Нет протокола. Скорее всего, данный пользоватьель еще ни разу не работал.";

QString unreadableProtocolText(const QString &path)
{
    return QStringLiteral("Не удалось прочитать протокол работы ") + plat::shownPath(path) + QLatin1Char('.');
}

void setPanelFont(plat::ControlBase &c)
{
    c.setFontName(QStringLiteral("Arial"));
    c.setFontSize(8.4);
    c.setFontBold(true);
}

// The sizes of the lists' entries by width and text, kept from one opening of the panel to
// the next: a teacher opens it again and again over the same pupils, and each size is a
// text laid out (each opening asks for every entry at two widths, without and with the
// scroll bar). A change of font or style starts them again.
struct EntrySizes {
    QHash<QPair<int, QString>, QSize> bySize;
    QFont font;
    const QStyle *style = nullptr;
};

EntrySizes &entrySizes() { return plat::program().part<EntrySizes>(); }

// Lays an entry out no wider than its list: a long one wraps at its blanks onto further
// lines of the entry, so that every name shows whole without a scroll bar.
class FitWidthDelegate : public QStyledItemDelegate {
public:
    explicit FitWidthDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}
    // The list asks an entry's size at every look at its place (each click asks for all of
    // them), and each answer lays the text out: the sizes are kept (entrySizes).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = m_list->viewport()->width();
        const QString text = index.data(Qt::DisplayRole).toString();
        EntrySizes &kept = entrySizes();
        if (option.font != kept.font || m_list->style() != kept.style || kept.bySize.size() > 4096) {
            kept.bySize.clear();
            kept.font = option.font;
            kept.style = m_list->style();
        }
        const QPair<int, QString> key(width, text);
        if (const auto size = kept.bySize.constFind(key); size != kept.bySize.constEnd())
            return *size;
        return *kept.bySize.insert(key, fitted(option, index, text, width));
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem wrapping(option);
        wrapping.features |= QStyleOptionViewItem::WrapText;
        wrapping.textElideMode = Qt::ElideNone;
        QStyledItemDelegate::paint(painter, wrapping, index);
    }

private:
    QSize fitted(const QStyleOptionViewItem &option, const QModelIndex &index, const QString &text, int width) const
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (size.width() <= width)
            return size;
        // The text's margins as the style gives them to one line.
        const QFontMetrics metrics(option.font);
        const int margins = std::max(0, size.width() - metrics.horizontalAdvance(text));
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, std::max(1, width - margins), 100000), Qt::TextWordWrap, text);
        return QSize(width, size.height() - metrics.height() + wrapped.height());
    }

    QListWidget *m_list;
};

plat::ListBox *pupilList(QWidget *parent, const QString &name, double left, double top)
{
    auto *list = new plat::ListBox(parent);
    list->setName(name);
    list->setMultiSelect(2);
    // A long name wraps within its entry (its whole text in the entry's tooltip as well)
    // rather than running out of sight or being cut.
    list->setTextElideMode(Qt::ElideNone);
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new FitWidthDelegate(list));
    setPanelFont(*list);
    list->Move(left, top, 2745, 5976);
    return list;
}

plat::Frame *frame(QWidget *parent, const QString &name, const QString &caption, double left)
{
    auto *f = new plat::Frame(parent);
    f->setName(name);
    f->setCaption(caption);
    f->setForeColor(0); // the form's own grey fore colour would hide the caption
    setPanelFont(*f);
    f->Move(left, 0, 3000, 6495);
    return f;
}

plat::CommandButton *button(QWidget *parent, const QString &name, const QString &caption, double top)
{
    auto *b = new plat::CommandButton(parent);
    b->setName(name);
    b->setCaption(caption);
    setPanelFont(*b);
    b->Move(6300, top, 3000, 270);
    return b;
}

} // namespace

FR_ProfForm::FR_ProfForm() : plat::Form(plat::Form::Windowed)
{
    setName(QStringLiteral("FR_Prof"));
    // Fixed single border, no maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setKeyPreview(true);
    setBackColor(kGrey);
    setForeColor(kGrey);
    setPanelFont(*this);
    Move(0, 0, 9444, 6600);

    // The lists lie over their frames as the form's own controls (the frames only draw
    // the border and caption), at the places the frames would give them.
    LogFrame = frame(this, QStringLiteral("LogFrame"), QStringLiteral("Сейчас работают"), 60);
    UserFrame = frame(this, QStringLiteral("UserFrame"), QStringLiteral("Список учеников"), 3120);
    LogList = pupilList(this, QStringLiteral("LogList"), 60 + 120, 240);
    UserList = pupilList(this, QStringLiteral("UserList"), 3120 + 120, 240);
    UL = new plat::ListBox(this);
    UL->setName(QStringLiteral("UL"));
    UL->setVisible(false);
    LView = button(this, QStringLiteral("LView"), QStringLiteral("Просмотр табеля"), 600);
    LPrint = button(this, QStringLiteral("LPrint"), QStringLiteral("Печать табеля"), 960);
    CLog = button(this, QStringLiteral("СLog"), QStringLiteral("Просмотр протокола работы"), 1320);
    AnLOg = button(this, QStringLiteral("AnLOg"), QStringLiteral("Статистика работы ученика"), 1680);
    LDelete = button(this, QStringLiteral("LDelete"), QStringLiteral("Удаление учеников"), 2160);
    FullInstall = button(this, QStringLiteral("FullInstall"), QStringLiteral("Полная установка программы"), 3600);
    LExit = button(this, QStringLiteral("LExit"), QStringLiteral("&Выход"), 6120);

    LView->onClick = [this] { LView_Click(); };
    LPrint->onClick = [this] { LPrint_Click(); };
    CLog->onClick = [this] { CLog_Click(); };
    UserList->onDblClick = [this] { ShowUserLog(*UserList); };
    LogList->onDblClick = [this] { ShowUserLog(*LogList); };
    AnLOg->onClick = [this] { AnLOg_Click(); };
    LDelete->onClick = [this] { LDelete_Click(); };
    FullInstall->onClick = [this] { FullInstall_Click(); };
    LExit->onClick = [this] { LExit_Click(); };
    onKeyDown = [this](int &keyCode, int) {
        if (keyCode == plat::vbKeyEscape) {
            keyCode = 0;
            LExit_Click();
        } else {
            lecture::QuitOnF4(keyCode);
        }
    };
    onLoad = [this] { Form_Load(); };
    onResize = [this] { Form_Resize(); };
    onUnload = [this](int &) { Form_Unload(); };
}

void FR_ProfForm::Form_Load()
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    reference::setAppMinimized(true);
    setIcon(shell::FR_R1().Icon());
    shell::ScaleFormToScreen(*this);
    shell::CenterForm(*this);
    setCaption(shell::state().CourseTitle + QStringLiteral(". Режим преподавателя"));
    FillUserLists();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_ProfForm::FillUserLists()
{
    UserList->Clear();
    LogList->Clear();
    UL->Clear();
    const QList<PanelPupil> pupils = ListPanelPupils(plat::runtime().secondsSinceMidnight());
    for (int i = 0; i < pupils.size(); ++i) {
        const PanelPupil &p = pupils[i];
        UserList->AddItem(p.Text);
        UserList->setItemData(UserList->NewIndex(), i);
        UserList->item(UserList->NewIndex())->setToolTip(p.Text);
        UL->AddItem(p.Id);
        if (p.WorksNow) {
            LogList->AddItem(p.Text);
            LogList->setItemData(LogList->NewIndex(), i);
            LogList->item(LogList->NewIndex())->setToolTip(p.Text);
        }
    }
}

QString FR_ProfForm::idOf(const plat::ListBox &list) const { return UL->List(list.ItemData(list.ListIndex())); }

QStringList FR_ProfForm::SelectedIds() const
{
    QStringList ids;
    for (int i = 0; i < UserList->ListCount(); ++i) {
        if (UserList->Selected(i))
            ids << UL->List(UserList->ItemData(i));
    }
    return ids;
}

void FR_ProfForm::ShowUserLog(plat::ListBox &list)
{
    if (list.ListCount() == 0) {
        plat::MsgBox(QString::fromUtf16(kEmptyList), plat::vbOKOnly);
        return;
    }
    // Entries but none current: the teacher is asked to choose one.
    if (list.ListIndex() < 0) {
        plat::MsgBox(QString::fromUtf16(kSelectFirst), plat::vbOKOnly);
        return;
    }
    const QString path = ProtocolPath(idOf(list));
    // A link, another account's closed file or a folder is no protocol this program wrote:
    // an empty viewer would say the pupil never worked.
    const int fd = plat::openRegularFile(path);
    if (fd < 0) {
        plat::MsgBox(errno == ENOENT ? QString::fromUtf16(kNoProtocol) : unreadableProtocolText(path), plat::vbOKOnly);
        return;
    }
    ::close(fd);
    auto *log = new FR_LogForm(path);
    log->Load();
    log->setCaption(list.Text() + QStringLiteral(". Протокол работы"));
    QPointer<FR_LogForm> alive(log);
    log->Show(1);
    if (alive)
        plat::Form::Unload(log);
}

void FR_ProfForm::AnalyzeLog(const QString &id)
{
    // The analysis walks the file's bytes once; a protocol beyond this (cut at each
    // session to 500000 bytes) is no pupil's and is not taken into memory.
    constexpr qint64 kMaxAnalysed = 256 * 1024 * 1024;
    QByteArray bytes;
    bool absent = false;
    const QString path = ProtocolPath(id);
    if (!plat::readRegularFile(path, bytes, kMaxAnalysed, &absent)) {
        // A link, a pipe or an oversized file is no protocol the program wrote: an analysis
        // of nothing would say the pupil never worked.
        plat::MsgBox(absent ? QString::fromUtf16(kNoProtocol) : unreadableProtocolText(path), plat::vbOKOnly);
        return;
    }
    const ProtocolAnalysis analysis = AnalyzeProtocol(bytes);
    auto *log = new FR_LogForm;
    log->Load();
    log->setCaption(QStringLiteral("Результаты анализа протокола работы"));
    log->Log->setText(analysis.Report);
    QPointer<FR_LogForm> alive(log);
    log->Show(1);
    if (alive)
        plat::Form::Unload(log);
}

void FR_ProfForm::LView_Click() { ShowGradeSheet(true, SelectedIds()); }

void FR_ProfForm::LPrint_Click() { ShowGradeSheet(false, SelectedIds()); }

void FR_ProfForm::CLog_Click() { ShowUserLog(*UserList); }

void FR_ProfForm::AnLOg_Click()
{
    if (UL->ListCount() == 0) {
        plat::MsgBox(QString::fromUtf16(kEmptyList), plat::vbOKOnly);
        return;
    }
    if (UserList->ListIndex() < 0) {
        plat::MsgBox(QString::fromUtf16(kSelectFirst), plat::vbOKOnly);
        return;
    }
    AnalyzeLog(idOf(*UserList));
}

void FR_ProfForm::LDelete_Click()
{
    const int n = UserList->SelCount();
    if (n == 0)
        return;
    QString only;
    for (int i = 0; i < UserList->ListCount() && only.isEmpty(); ++i) {
        if (UserList->Selected(i))
            only = UserList->List(i);
    }
    if (plat::MsgBox(DeletionQuestion(n, only), plat::vbYesNo) != plat::vbYes)
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    for (int i = UserList->ListCount() - 1; i >= 0; --i) {
        if (!UserList->Selected(i))
            continue;
        const QString text = UserList->List(i);
        bool working = false;
        for (int w = 0; w < LogList->ListCount() && !working; ++w)
            working = LogList->List(w) == text;
        if (working) {
            plat::MsgBox(QStringLiteral("Пользователя ") + text
                             + QStringLiteral(" удалять нельзя. Он сейчас работает !!!"),
                         plat::vbOKOnly);
            continue;
        }
        if (!DeletePupilFiles(UL->List(UserList->ItemData(i))))
            plat::MsgBox(QStringLiteral("Не удалось удалить ученика ") + text + QLatin1Char('.'), plat::vbOKOnly);
    }
    FillUserLists();
    plat::Screen::setMousePointer(plat::vbDefault);
}

void FR_ProfForm::FullInstall_Click() { setup::services().ShowFullInstallation(); }

// The panel closes by hiding; OpenTeacherPanel, which waits for that, unloads it (a form
// is not deleted inside its own button's click).
void FR_ProfForm::LExit_Click() { Hide(); }

void FR_ProfForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    LExit_Click();
}

void FR_ProfForm::Form_Resize()
{
    if (!isLoaded() || !Visible())
        return;
    if (script::playerSettings().NonStopMode) {
        if (WindowState() != 0)
            setWindowState(0);
        return;
    }
    if (WindowState() == 1) {
        plat::host().minimize();
        return;
    }
    if (plat::hostExists() && plat::host().isMinimizedState())
        plat::host().restore();
    if (isEnabled())
        SetFocus();
    raise();
}

void FR_ProfForm::Form_Unload()
{
    // The journal fills itself again once TeacherPanelOpen is 0 (deleted pupils vanish).
    lecture::StartIdleCount();
    reference::setAppMinimized(false);
    journalState().TeacherPanelOpen = 0;
}

FR_ProfForm *FR_ProfIfOpen() { return g_panel.peek(); }

void OpenTeacherPanel()
{
    auto *panel = new FR_ProfForm;
    g_panel.hold(panel);
    panel->Load();
    panel->Show();
    panel->Refresh();
    plat::waitUntil([&] { return !g_panel.loaded() || g_panel.peek()->isHidden(); });
    g_panel.unload();
    g_panel.hold(nullptr);
    journalState().TeacherPanelOpen = 0;
}

} // namespace journal
