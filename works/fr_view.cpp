/*
 * Shows a text with its links in a window inside the works frame. RenderText measures the text and
 * stores the result in m_layout, PlaceLabels puts a pool of labels over the linked words, and
 * ShowLabels and FillVisibleText bring the visible part on screen; scrolling shifts the same
 * layout without measuring. A click on a label runs its Tag as a command or moves to another album
 * entry, and a drag carries the label away. File, edit, search and print commands are passed to
 * the editor FR_Script. The window is made once; unloading hides it, and the Loaded flag tells
 * whether it is in use.
 */
#include "works/fr_view.h"

#include "lecture/keys.h"
#include "lecture/choice.h"
#include "lecture/fr_menu.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "platform/fx/fxpointer.h"
#include "reference/album.h"
#include "reference/fr_find.h"
#include "reference/linked_text.h"
#include "services/reference_services.h"
#include "reference/word_search.h"
#include "script/command_line.h"
#include "script/dispatcher.h"
#include "script/player_style.h"
#include "shell/course.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "lecture/fr_photo.h"
#include "stage/illustration.h"
#include "works/fr_script.h"
#include "services/works_services.h"
#include "works/works_state.h"
#include "works/writable_state.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <cmath>

namespace works {

namespace {

using plat::kTwipsPerPixel;
constexpr double kDragDistance = 80; // twips the pointer moves before a label is dragged

// FR_View fills both pointers together, before Load uses the window. As QPointers they turn null
// if Qt deletes the widgets, so the code can test them instead of holding a dangling address.
QPointer<FR_ViewForm> g_view;
QPointer<QMdiSubWindow> g_viewWindow;

// The viewer as loaded now, else nullptr.
FR_ViewForm *loadedViewer() { return g_view && g_view->Loaded ? g_view.data() : nullptr; }

class ViewerSubWindow : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    // The close box unloads the viewer as "&Выход" does.
    void closeEvent(QCloseEvent *event) override
    {
        // An ignored close event keeps the window alive; UnloadViewer then hides it, so the next
        // FR_View finds the same widget.
        event->ignore();
        UnloadViewer();
    }
    // The start-up form follows the viewer's window state.
    void changeEvent(QEvent *event) override
    {
        QMdiSubWindow::changeEvent(event);
        // State changes of a hidden window are not passed on. A return to normal size is not
        // either, as neither branch below matches it.
        if (event->type() != QEvent::WindowStateChange || !isVisible())
            return;
        if (isMinimized())
            shell::FR_R1().setWindowState(plat::vbMinimized);
        else if (isMaximized())
            shell::FR_R1().setWindowState(plat::vbMaximized);
    }
};

// An item of the editor's menus by its name and Index; nullptr when the editor has none.
QAction *editorAction(const QString &name, int index)
{
    // FR_Script() makes the editor on first use, so merely asking for an item loads it. A negative
    // index matches the name alone. The search covers nested children, so items of the editor's
    // submenus are found too.
    for (QAction *a : FR_Script().findChildren<QAction *>())
        if (a->objectName() == name && (index < 0 || a->property("Index").toInt() == index))
            return a;
    return nullptr;
}

void restorePointer() { plat::Screen::setMousePointer(plat::vbDefault); }

} // namespace

FR_ViewForm::FR_ViewForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FR_View"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The form filters its own events, so eventFilter sees a key press before the widget's normal
    // key handling does.
    installEventFilter(this);

    // The menu bar has to exist before the add functions fill it. Nothing is laid out yet:
    // Form_Resize returns until FR_View has set Loaded, by which time makeClient has made the
    // controls.
    Menu = new QMenuBar(this);
    addWorkMenu();
    addEditAndViewMenus();
    addPrintMenu();
    makeClient();
}

// "Работа": the editor's file items, its exports greyed here as there.
void FR_ViewForm::addWorkMenu()
{
    QMenu *work = Menu->addMenu(QStringLiteral("&Работа"));
    // The position in this list is the Index handed to File1_Click, and the separators at 4 and 8
    // use up numbers too. Inserting an entry shifts the commands behind it and the ranges tested
    // below.
    const char *fileItems[] = {"Новая",
                               "Открыть",
                               "Сохранить",
                               "Сохранить как",
                               "-",
                               "Передать работу в MS Word",
                               "Передача иллюстраций в MS PowerPoint",
                               "Передача иллюстраций и видео в PowerPoint",
                               "-",
                               "Пердача всех иллюстраций из альбома в работу"};
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 8) {
            work->addSeparator();
            continue;
        }
        plat::AddMenuItem(*Menu, work, QString::fromUtf8(fileItems[i]), QStringLiteral("File1"), i, [i] {
            // The export items belong to the editor; they act when it offers them.
            if (i >= 5 && i <= 7) {
                // Triggering the editor's own action, rather than calling File1_Click, respects
                // its enabled state; a missing or greyed item does nothing.
                if (QAction *a = editorAction(QStringLiteral("file1"), i); a && a->isEnabled())
                    a->trigger();
                return;
            }
            FR_Script().File1_Click(i);
        });
    }
    // Items the editor does not offer yet are greyed here as there.
    connect(work, &QMenu::aboutToShow, this, [work] {
        // The state is worked out at each opening, since the editor's items may have changed
        // meanwhile. Separators carry no object name, so the name test leaves them out.
        for (QAction *a : work->actions())
            if (const int i = a->property("Index").toInt();
                a->objectName() == QLatin1String("File1") && i >= 5 && i <= 7) {
                const QAction *e = editorAction(QStringLiteral("file1"), i);
                // An item the editor lacks gives a null pointer and so counts as disabled.
                a->setEnabled(e && e->isEnabled());
            }
    });
}

// "Правка" and "Поиск" act on the editor; "Вид" on the viewer itself.
void FR_ViewForm::addEditAndViewMenus()
{
    QMenu *edit = Menu->addMenu(QStringLiteral("Правка"));
    plat::AddMenuItem(*Menu, edit, QStringLiteral("Вырезать\tShift+Del"), QStringLiteral("Edt2"), 0,
                      [] { FR_Script().Cut_Click(); });
    plat::AddMenuItem(*Menu, edit, QStringLiteral("Копировать\tCtrl+Ins"), QStringLiteral("Edt2"), 1,
                      [] { FR_Script().Cop_Click(); });
    plat::AddMenuItem(*Menu, edit, QStringLiteral("Вставить\tShift+Ins"), QStringLiteral("Edt2"), 2,
                      [] { FR_Script().Inser_Click(); });
    plat::AddMenuItem(*Menu, edit, QStringLiteral("Удалить строку"), QStringLiteral("Edt2"), 3,
                      [] { FR_Script().DelLin_Click(); });
    plat::AddMenuItem(*Menu, edit, QStringLiteral("Вставить строку"), QStringLiteral("Edt2"), 4,
                      [] { FR_Script().InsLine_Click(); });
    plat::AddMenuItem(*Menu, nullptr, QStringLiteral("П&оиск"), QStringLiteral("Find"), -1, [] {
        works::services().ShowScript();
        FR_Script().Find_Click();
    });
    QMenu *view = Menu->addMenu(QStringLiteral("&Вид"));
    const char *viewItems[] = {"Прослушать лекцию", "Текст лекции", "Альбом", "-", "Крупнее", "Мельче"};
    for (int i = 0; i < 6; ++i) {
        // The separator keeps number 3, so the font items are 4 and 5 as Lett_Click expects, and
        // this loop leaves m_lett[3] unset.
        if (i == 3) {
            view->addSeparator();
            continue;
        }
        QAction *a = plat::AddMenuItem(*Menu, view, QString::fromUtf8(viewItems[i]), QStringLiteral("Lett"), i,
                                       [this, i] { Lett_Click(i); });
        // The two view items carry the marks that UpdateViewChecks sets.
        a->setCheckable(i == 1 || i == 2);
        m_lett[static_cast<size_t>(i)] = a;
    }
}

// "Печать", the editor's items, and "Выход".
void FR_ViewForm::addPrintMenu()
{
    QMenu *print = Menu->addMenu(QStringLiteral("&Печать"));
    const char *printItems[] = {"Печать текста работы", "Печать работы с иллюстрациями", "-", "Печать текста лекции"};
    for (int i = 0; i < 4; ++i) {
        // Number 2 is left to the separator so that the remaining items match the editor's Prnt
        // indexes 0, 1 and 3.
        if (i == 2) {
            print->addSeparator();
            continue;
        }
        plat::AddMenuItem(*Menu, print, QString::fromUtf8(printItems[i]), QStringLiteral("Prn"), i, [i] {
            if (QAction *a = editorAction(QStringLiteral("Prnt"), i); a && a->isEnabled())
                a->trigger();
        });
    }
    // Printing is the editor's: its items act here once the editor has them.
    connect(print, &QMenu::aboutToShow, this, [print] {
        for (QAction *a : print->actions())
            if (a->objectName() == QLatin1String("Prn")) {
                const QAction *e = editorAction(QStringLiteral("Prnt"), a->property("Index").toInt());
                a->setEnabled(e && e->isEnabled());
            }
    });
    plat::AddMenuItem(*Menu, nullptr, QStringLiteral("&Выход"), QStringLiteral("Exit"), -1, [] { UnloadViewer(); });
}

// The lecture text, the link labels laid over it, and its scroll bar.
void FR_ViewForm::makeClient()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    FXText = new plat::FxLabel(Client);
    FXText->setName(QStringLiteral("FXText"));
    FXText->setWordWrap(false);
    FXText->setProp(plat::FxProp::BackStyle, 0);
    // The labels are a fixed pool, reused at each layout: PlaceLabels assigns them afresh, so a
    // label's index says nothing about which link it shows. The handlers capture the index and
    // read the label's current Tag when they run.
    for (int i = 0; i < kViewLabels; ++i) {
        auto *l = new plat::FxLabel(Client);
        l->setName(QStringLiteral("FXPod"));
        l->setIndex(i);
        l->setWordWrap(false);
        // Opaque white: the label covers the joined word ("." and "_") beneath it.
        l->setProp(plat::FxProp::BackStyle, 1);
        l->setProp(plat::FxProp::BackColor, 0xFFFFFF);
        l->setVisible(false);
        l->onClick = [this, i] { Label_Click(i); };
        l->onMouseDown = [this, i](int, int, double x, double y) { labelMouseDown(i, x, y); };
        l->onMouseMove = [this, i](int, int, double x, double y) { labelMouseMove(i, x, y); };
        // Releasing the button ends the press, so later moves over the label cannot start a drag.
        l->onMouseUp = [this](int, int, double, double) { m_dragIndex = -1; };
        FXPod[static_cast<size_t>(i)] = l;
    }
    VScroll1 = new plat::ScrollBar(Qt::Vertical, Client);
    VScroll1->setName(QStringLiteral("VScroll1"));
    // The bar must not take the keyboard, because Esc and F3 are handled by the form's own key
    // filter.
    VScroll1->setFocusPolicy(Qt::NoFocus);
    VScroll1->setVisible(false);
    VScroll1->setWidth(240);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int value) {
        // A value equal to TopLine means the layout already stands there, so there is nothing to
        // shift.
        if (value == m_layout.TopLine)
            return;
        // Scrolling shifts what was laid out; nothing is measured again.
        FXText->setProp(plat::FxProp::DrawSwitch, false);
        ScrollViewLayout(m_layout, value);
        // ShowLabels treats a label with a caption as in use, so the captions are emptied, not
        // just hidden; otherwise links of the former position would reappear.
        for (plat::FxLabel *l : FXPod) {
            l->setVisible(false);
            l->setCaption(QString());
        }
        FXText->setProp(plat::FxProp::DrawSwitch, true);
        if (FXText->Visible()) {
            // With the captions empty this shows just the text and the bar; PlaceLabels then shows
            // the labels it fills. While the text is hidden the layout is shifted but nothing is
            // drawn.
            ShowLabels(true);
            PlaceLabels();
            FillVisibleText();
            FXText->Refresh();
        }
    });
}

void FR_ViewForm::setCaption(const QString &caption)
{
    // The caption is also data: the paragraph and item in view are read back from it by
    // CaptionParagraph and CaptionItem. The window inside the frame needs its own copy of the
    // title, and may not exist yet.
    setWindowTitle(caption);
    if (g_viewWindow)
        g_viewWindow->setWindowTitle(caption);
}

QFont FR_ViewForm::formFont() const
{
    // This is the font the layout is measured in. Measured and drawn widths agree as long as
    // m_formFontSize equals the text label's size, which SyncFontSize and RenderText ensure.
    QFont f = FXText->font();
    f.setPointSizeF(m_formFontSize);
    return f;
}

bool FR_ViewForm::lectureTextShown() const { return worksState().ViewerShows == ViewerContent::LectureText; }

void FR_ViewForm::UpdateViewChecks()
{
    // One of the two marks is set and the other cleared: with the lecture text shown, item 1 is
    // checked and item 2 is not. ScriptEditorIfLoaded is used so that updating marks does not
    // create an editor.
    const bool text = lectureTextShown();
    m_lett[1]->setChecked(text);
    m_lett[2]->setChecked(!text);
    // The editor's "&Вид" shows the same marks.
    if (FR_ScriptForm *editor = ScriptEditorIfLoaded()) {
        for (QAction *a : editor->findChildren<QAction *>())
            if (a->objectName() == QLatin1String("SS1") && a->isCheckable())
                a->setChecked(a->property("Index").toInt() == (text ? 1 : 2));
    }
}

void FR_ViewForm::Load()
{
    // Runs at each loading, not just when the form is made. Fonts are set before the window is
    // shown, because showing it triggers the first layout.
    m_dragIndex = -1;
    FXText->setFontName(shell::state().FontArial);
    FXText->setFontBold(true);
    for (plat::FxLabel *l : FXPod) {
        l->setFontName(shell::state().FontArial);
        l->setFontBold(true);
    }
    // The size grows with the square root of the screen width: 9600 twips give 8.25 points, and a
    // screen four times as wide, 38400 twips, gives 16.5. The size is read back from the label
    // afterwards, so what it really took is used.
    FXText->setFontSize(8.25 * std::sqrt(plat::Screen::Width() / 9600.0));
    m_formFontSize = FXText->FontSize();
    SyncFontSize();
    script::ResetPlayerDefaults();
    QMdiArea *area = MDIFrm().Area;
    if (worksState().EditorOpen) {
        // The window leaves the maximized state first, so that the geometry set below takes
        // effect.
        g_viewWindow->showNormal();
        // Half the screen less 495 twips leaves room for the editor: a height of 15360 twips gives
        // 7680 - 495 = 7185 twips, converted to pixels. The result is kept at 60 pixels or more.
        const int h = std::max(60, static_cast<int>(std::lround((plat::Screen::Height() / 2 - 495) / kTwipsPerPixel)));
        g_viewWindow->setGeometry(0, 0, area->width(), h);
    } else {
        g_viewWindow->showMaximized();
    }
}

void FR_ViewForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The client area gets its new size first, because RenderText reads the width and height from
    // it.
    layOutClient();
    Form_Resize();
}

void FR_ViewForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOutClient();
    // Form_Resize does nothing while the form is hidden, so a size change made in that time is
    // caught up here.
    Form_Resize();
}

void FR_ViewForm::ScrollToTop()
{
    // Sets the position without drawing. The next RenderText starts from TopLine, and the blocked
    // signal keeps the scroll handler out.
    m_layout.TopLine = 0;
    const QSignalBlocker quiet(VScroll1);
    VScroll1->setValue(0);
}

void FR_ViewForm::layOutClient()
{
    const int menu = Menu->sizeHint().height();
    Menu->setGeometry(0, 0, width(), menu);
    // A form lower than its menu bar gets a client area of height 0 instead of a negative one.
    Client->setGeometry(0, menu, width(), std::max(0, height() - menu));
}

void FR_ViewForm::Form_Resize()
{
    // Other methods call this as the full redraw, not just after a resize. The order matters:
    // RenderText hides the labels and renews m_layout, PlaceLabels fills them from it, and
    // ShowLabels reveals text, labels and bar.
    if (!isVisible() || !Loaded)
        return;
    RenderText(false);
    PlaceLabels();
    ShowLabels(true);
    restorePointer();
}

void FR_ViewForm::SyncFontSize()
{
    // Qt draws every size, so the form's size and the text label's are equal at once.
    m_formFontSize = FXText->FontSize();
    // Each label is one rounded line pitch high. PlaceLabels passes that height to PlacedAnchors,
    // so this must run after a font change and before labels are placed.
    const double c = std::round(reference::LinePitchOf(formFont()));
    for (plat::FxLabel *l : FXPod) {
        l->setFontSize(FXText->FontSize());
        l->setHeight(c);
    }
}

void FR_ViewForm::RenderText(bool transfer)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    // Text and labels stay hidden from here on; the caller finishes with PlaceLabels and
    // ShowLabels(true). The captions are emptied so that labels the new layout does not need
    // remain hidden.
    ShowLabels(false);
    for (plat::FxLabel *l : FXPod)
        l->setCaption(QString());
    ++m_layoutCount;
    m_formFontSize = FXText->FontSize();
    const QFont font = formFont();
    ViewMeasure measure{reference::MeasureIn(font), reference::LinePitchOf(font)};
    ViewLayoutInput in;
    // The client area is the form below its menu bar: no caption or menu to take off.
    in.formWidth = Client->width() * kTwipsPerPixel;
    in.formHeight = Client->height() * kTwipsPerPixel;
    in.scrollWidth = VScroll1->Width();
    in.menuBarHeight = 0;
    // The old top line is carried into the new layout, so a resize or font change starts from the
    // place being read. It has to be read before m_layout is replaced below.
    in.topLine = m_layout.TopLine;
    in.albumEntry = reference::albumEntry();
    in.lectureText = lectureTextShown();
    // Without search words the callback stays empty, and no word is looked up.
    if (reference::searchQuery().SearchWordCount > 0)
        in.searchHit = [](const QString &word) { return reference::FindWord(word) > 0; };
    in.transfer = transfer;
    m_layout = LayOutViewText(worksState().ViewerText, in, measure);

    FXText->setCaption(QString());
    FXText->Move(m_layout.TextLeft, m_layout.TextTop, std::max(0.0, m_layout.TextWidth),
                 std::max(0.0, m_layout.TextHeight));
    if (m_layout.scrollPlaced) {
        VScroll1->Move(m_layout.ScrollLeft, m_layout.ScrollTop, VScroll1->Width(), m_layout.ScrollHeight);
        // Changing the bar would otherwise call the scroll handler in the middle of the layout.
        // The maximum is set before the value because a scroll bar clamps its value to its current
        // range.
        const QSignalBlocker quiet(VScroll1);
        VScroll1->setMax(m_layout.ScrollMax);
        VScroll1->setLargeChange(m_layout.LargeChange);
        VScroll1->setSmallChange(m_layout.SmallChange);
        VScroll1->setValue(m_layout.ScrollValue);
    }
    if (m_layout.textShown)
        FillVisibleText();

    if (transfer) {
        // The rows go after the last row of the work that holds a text or a link, so
        // nothing the pupil wrote is written over; rows past 1999 are not written.
        FR_ScriptForm &editor = FR_Script();
        // If row 4 is the last one used, three transferred rows go to 5, 6 and 7. Starting at
        // 1998, two fit and the third is dropped.
        const int first = editor.grid().highestUsedRow() + 1;
        for (size_t k = 0; k < m_layout.transferRows.size(); ++k) {
            const int row = first + static_cast<int>(k);
            if (row >= WorkGrid::kShownRows)
                break;
            const ViewTransferRow &r = m_layout.transferRows[k];
            editor.TransferRow(row, r.link, r.text0, r.text1);
        }
    }
}

void FR_ViewForm::PlaceLabels()
{
    // The n-th anchor returned goes to label n, so PlacedAnchors must give no more than
    // kViewLabels entries. The first label's height stands for all, as SyncFontSize sets them
    // alike.
    const std::vector<int32_t> placed = PlacedAnchors(m_layout, FXPod[0]->Height());
    for (size_t n = 0; n < placed.size(); ++n) {
        const ViewAnchor &a = m_layout.Anchors[static_cast<size_t>(placed[n])];
        plat::FxLabel *l = FXPod[n];
        l->setCaption(a.Caption);
        // The anchor's own position is the fallback when its line is not among ViewLines.
        double left = a.Left, width = a.Width;
        if (a.Line >= 0 && static_cast<size_t>(a.Line) < m_layout.ViewLines.size()) {
            // Over the joined word where the text label draws it, with a pixel to spare
            // each side for the smoothed edges of its first and last letters.
            const QString &line = m_layout.ViewLines[static_cast<size_t>(a.Line)];
            const QFontMetricsF fm(FXText->font());
            // Measuring the line up to the word's start and up to its end keeps the label on the
            // drawn letters. Advances of 20.4 and 61.2 pixels become 19 and 63, a label 44 pixels
            // wide, converted to twips below.
            const double from = std::floor(fm.horizontalAdvance(line.left(a.Column))) - 1;
            const double to = std::ceil(fm.horizontalAdvance(line.left(a.Column + a.Length))) + 1;
            left = FXText->Left() + from * kTwipsPerPixel;
            width = (to - from) * kTwipsPerPixel;
        }
        l->Move(left, a.Top, width, l->Height());
        l->setTag(a.Tag);
        l->setProp(plat::FxProp::MousePointer, a.LabelProp2);
        l->setProp(plat::FxProp::BackColor, static_cast<int>(a.BackColor));
        l->setProp(plat::FxProp::TextColor, static_cast<int>(a.ForeColor));
        // The link look (underline) for what leads somewhere; a search hit is only marked.
        l->setProp(plat::FxProp::LinkLook, a.LabelProp9 != 0 && a.LabelProp2 == plat::kFxLinkPointer);
        l->setVisible(true);
        // Brought to the front, since the label must cover the word drawn by the text label
        // beneath.
        l->ZOrder(0);
    }
}

void FR_ViewForm::ShowLabels(bool show)
{
    FXText->setVisible(show);
    for (plat::FxLabel *l : FXPod) {
        // A caption marks a label as in use; one without stays hidden even when show is true.
        if (!l->Caption().isEmpty()) {
            l->ZOrder(0);
            l->setVisible(show);
        } else {
            l->setVisible(false);
        }
    }
    FXText->setProp(plat::FxProp::DrawSwitch, show);
    // The bar appears from a maximum of 2 upwards; with 0 or 1 it stays hidden.
    VScroll1->setVisible(show && VScroll1->Max() >= 2);
}

void FR_ViewForm::FillVisibleText() { FXText->setCaption(VisibleViewText(m_layout)); }

void FR_ViewForm::Ill2Doc()
{
    if (!worksState().EditorOpen)
        works::services().ShowScript(); // the rows land in a work the pupil sees
    // The transfer is a normal layout that also writes rows to the editor, so the labels have to
    // be placed and shown again afterwards.
    RenderText(true);
    PlaceLabels();
    ShowLabels(true);
    restorePointer();
}

void FR_ViewForm::Lett_Click(int index)
{
    switch (index) {
    case 0:
        ListenLecture();
        break;
    case 1:
    case 2:
        // Either item switches, whichever view shows.
        LKonsp_Click();
        break;
    case 4:
        FontBigger();
        break;
    case 5:
        FontSmaller();
        break;
    default:
        break;
    }
    // Clicking a checkable item flips its mark by itself, even if the view then stays as it was.
    // The marks are therefore set again from the actual state.
    UpdateViewChecks();
}

void FR_ViewForm::ListenLecture()
{
    // The lecture text has its item number in the caption; for the album the number comes from the
    // first numbered entry in view.
    const int32_t item = lectureTextShown() ? CaptionItem(caption()) : FirstPP();
    // A paragraph's whole text ("§1. ..." without an item's number) plays the paragraph's
    // own lecture; an album without a numbered entry in view plays nothing.
    const bool wholeParagraph = item <= 0 && lectureTextShown();
    const QString par = reference::DashToUnderscore(CaptionParagraph(caption()));
    if ((item <= 0 && !wholeParagraph) || par.isEmpty())
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    shell::FR_R1().ZOrder(0);
    plat::DoEvents();
    lecture::FR_Menu().Hide();
    if (reference::findOpen())
        if (reference::FR_FindForm *find = reference::FR_FindIfOpen())
            find->Hide();
    // Paragraph 5 with item 3 gives Call \P5\P5.3 before TitleToFileName; the whole paragraph
    // gives Call \P5\P5.
    QString line = QStringLiteral("Call \\P") + par + QStringLiteral("\\P") + par;
    if (!wholeParagraph) {
        line += u'.' + QString::number(item);
        shell::TitleToFileName(line);
    }
    // The lecture plays on the lecture screen, which the album's opening hid.
    PlayOnTheStage([&line] {
        script::ExecCommand(QStringLiteral("Phon \"\\Black.pcx\""));
        lecture::FR_Photo().ZOrder(0);
        // The lecture screen accepts input while the line runs and is disabled afterwards;
        // UnloadViewer enables it again.
        lecture::FR_Photo().setEnabled(true);
        script::ExecCommandLine(line);
        lecture::FR_Photo().setEnabled(false);
    });
    // The viewer may have been unloaded while the lecture played, so it is raised only if still
    // loaded.
    if (g_viewWindow && Loaded) {
        g_viewWindow->raise();
        MDIFrm().Area->setActiveSubWindow(g_viewWindow);
    }
    script::ResetPlayerDefaults();
    restorePointer();
}

void FR_ViewForm::LKonsp_Click()
{
    int32_t item = 0;
    if (!lectureTextShown()) {
        // This is checked before anything is hidden, so a switch that cannot happen leaves the
        // screen untouched.
        item = FirstPP();
        if (item == 0)
            return; // no numbered entry in view: the view stays
    }
    plat::Screen::setMousePointer(plat::vbHourglass);
    for (plat::FxLabel *l : FXPod)
        l->setVisible(false);
    ShowLabels(false);
    FXText->setCaption(QString());
    const QString par = CaptionParagraph(caption());
    if (lectureTextShown()) {
        // The entry to show is set before the album loads. For paragraph 5 the file is
        // \ini\p5.TXT.
        reference::setAlbumEntry(static_cast<int16_t>(CaptionItem(caption())));
        reference::services().LoadAlbum(QStringLiteral("\\ini\\p") + reference::DashToUnderscore(par)
                                        + QStringLiteral(".TXT"));
        RenderText(false);
        PlaceLabels();
        ShowLabels(true);
        restorePointer();
        return;
    }
    // Paragraph 5 and item 3 make the heading #5.3. The number after the # sign, cut to the whole
    // number 5, selects the section the paragraph belongs to.
    const QString heading = u'#' + par + u'.' + QString::number(item);
    const auto section = shell::PartOfParagraph(static_cast<int16_t>(plat::leadingNumber(heading.mid(1))));
    // The loader sets the view's check marks only when it found the heading: after a
    // failed switch the album stays, and so do its marks.
    reference::services().LoadParagraphText(heading, section, 0);
    Form_Resize();
}

void FR_ViewForm::GoToEntry(int32_t entry)
{
    reference::setAlbumEntry(static_cast<int16_t>(entry));
    // Disabled while the entry loads, the viewer hands the keyboard on to the next control
    // of the program's window, under it, which keeps it: the viewer takes it back, or the
    // pupil's Esc and page keys reach nothing.
    const bool hadKeyboard = plat::holdsKeyboard(*this);
    setEnabled(false);
    reference::services().LoadAlbum(reference::lastAlbumFile());
    setEnabled(true);
    if (hadKeyboard)
        setFocus(Qt::OtherFocusReason);
    {
        // The signal is blocked because the handler would shift the layout of the entry just left.
        // With TopLine at 0 the new entry is laid out from its beginning.
        const QSignalBlocker quiet(VScroll1);
        VScroll1->setValue(0);
    }
    m_layout.TopLine = 0;
    RenderText(false);
    // The text itself is still hidden here; the caller shows it with ShowLabels(true).
    PlaceLabels();
}

void FR_ViewForm::changeFont(bool bigger)
{
    FXText->setVisible(false);
    const double a = m_formFontSize;
    double b = a;
    // Normally one step of 10 per cent: 10 points become 11, the label reports 11, and the loop
    // ends. If the label takes another size than asked, further steps follow until one is taken
    // exactly or a limit is reached. Limits are tested before a step, so 21 still grows to 23.1,
    // while 22 stays.
    for (;;) {
        if (bigger ? b >= 22 : b <= 3)
            break;
        if (FXText->FontSize() == m_formFontSize && m_formFontSize != a)
            break;
        b = bigger ? b * 1.1 : b / 1.1;
        m_formFontSize = b;
        FXText->setFontSize(m_formFontSize);
    }
    // Takes over the size the label really has and adjusts the link labels before the text is laid
    // out again.
    SyncFontSize();
    Form_Resize();
    FXText->setVisible(true);
}

void FR_ViewForm::FontBigger() { changeFont(true); }
void FR_ViewForm::FontSmaller() { changeFont(false); }

void FR_ViewForm::Label_Click(int i)
{
    plat::FxLabel *l = FXPod[static_cast<size_t>(i)];
    // The Tag decides what a click does; a label without one, such as a search hit, does nothing.
    // It is copied because loading another entry reassigns the labels.
    const QString tag = l->Tag();
    if (tag.isEmpty())
        return;
    if (!tag.startsWith(QLatin1String("GoLabel"))) {
        PlayOnTheStage([&tag] { stage::RunCommandInPhoto(tag, stage::LineOrigin::Course); });
        // Only a blue link turns red. The mark lasts until PlaceLabels next sets the colours from
        // the layout.
        if (l->propInt(plat::FxProp::TextColor) == static_cast<int>(kViewLinkBlue))
            l->setProp(plat::FxProp::TextColor, static_cast<int>(kViewVisitedRed));
    } else {
        plat::Screen::setMousePointer(plat::vbHourglass);
        // The prefix is seven characters long, so GoLabel12 leads to entry 12.
        GoToEntry(static_cast<int32_t>(plat::leadingNumber(tag.mid(7))));
        // GoToEntry leaves the text hidden, so it is shown here.
        ShowLabels(true);
    }
    restorePointer();
    // The command may have unloaded the viewer; only a loaded one comes back to the front.
    if (g_viewWindow && Loaded) {
        g_viewWindow->raise();
        MDIFrm().Area->setActiveSubWindow(g_viewWindow);
    }
    lecture::ClearPictures();
}

void FR_ViewForm::labelMouseDown(int i, double x, double y)
{
    // Remembers the pressed label and the spot, against which labelMouseMove measures the
    // distance.
    m_dragIndex = i;
    m_dragStartX = x;
    m_dragStartY = y;
}

void FR_ViewForm::labelMouseMove(int i, double x, double y)
{
    if (i != m_dragIndex)
        return;
    // Passing the distance in one direction is enough: 81 twips sideways start a drag, 80 both
    // ways do not.
    if (std::abs(y - m_dragStartY) <= kDragDistance && std::abs(x - m_dragStartX) <= kDragDistance)
        return;
    plat::FxLabel *l = FXPod[static_cast<size_t>(i)];
    // A search hit has no Tag: nothing to carry.
    if (!l->Tag().isEmpty()) {
        l->Drag(plat::vbBeginDrag);
        // Forgetting the press keeps further moves from starting a second drag.
        m_dragIndex = -1;
    }
}

void FR_ViewForm::runEditorOnText()
{
    const QString cap = caption();
    const QString par = CaptionParagraph(cap);
    const auto section = shell::PartOfParagraph(static_cast<int16_t>(plat::leadingNumber(cap.mid(1))));
    if (lectureTextShown()) {
        // The viewer is disabled during the RunEditor call. Afterwards the paragraph is loaded
        // again, so that changes to the file appear.
        setEnabled(false);
        const QString heading = u'#' + par + u'.' + QString::number(CaptionItem(cap));
        works::services().RunEditor(shell::state().WorkFolder + QStringLiteral("\\ini\\R") + QString::number(section)
                                        + QStringLiteral(".TXT"),
                                    QString());
        setEnabled(true);
        plat::Screen::setMousePointer(plat::vbHourglass);
        reference::services().LoadParagraphText(heading, section, 0);
        Form_Resize();
        restorePointer();
        return;
    }
    // The album: the editor opens it at the place in view.
    setEnabled(false);
    const double lineTwips = m_layout.LineHeight * kTwipsPerPixel;
    int32_t last = m_layout.TopLine
                   + (lineTwips > 0 ? static_cast<int32_t>(plat::roundHalfEven(FXText->Height() / lineTwips)) : 0) - 1;
    last = std::min(last, m_layout.LineCount);
    // A first estimate of the place: the lengths of the lines up to the last visible one, plus 2
    // for each. Lines of 10 and 20 characters give 12 + 22 = 34.
    int64_t sum = 0;
    for (int32_t k = 0; k <= last && k < static_cast<int32_t>(m_layout.ViewLines.size()); ++k)
        sum += m_layout.ViewLines[static_cast<size_t>(k)].size() + 2;
    QString find;
    // Looks upwards from the last visible line for a long piece of text to search for. It keeps
    // the longest found and stops once that exceeds 25 characters. In a line with an underscore
    // only the part after the first one counts, with its other underscores turned to spaces.
    for (int32_t k = last; k >= m_layout.TopLine && k >= 0; --k) {
        QString s = m_layout.ViewLines[static_cast<size_t>(k)];
        if (const qsizetype u = s.indexOf(u'_'); u >= 0) {
            s = s.mid(u + 1);
            shell::UnderscoresToSpaces(s);
        }
        if (s.size() > find.size())
            find = s;
        if (find.size() > 25)
            break;
    }
    // Positions count from 1, so a piece that is not found gives 0 and the estimate wins below.
    // The larger of the two is used, and the entry's own offset in the album is added.
    const qsizetype pos = find.isEmpty() ? 1 : worksState().ViewerText.indexOf(find) + 1;
    const int64_t offset = std::max<int64_t>(pos, sum) + reference::AlbumEntryOffset();
    // The works frame and the lecture screen are out of the way while the editor runs; both are
    // shown again below, once the album is reloaded and laid out.
    HideWorksFrame();
    lecture::FR_Photo().Hide();
    works::services().RunEditor(shell::state().WorkFolder + reference::lastAlbumFile(), QString::number(offset));
    plat::Screen::setMousePointer(plat::vbHourglass);
    FXText->setCaption(QString());
    reference::services().LoadAlbum(reference::lastAlbumFile());
    RenderText(false);
    setEnabled(true);
    ShowWorksFrame();
    lecture::FR_Photo().Show();
    PlaceLabels();
    ShowLabels(true);
    restorePointer();
}

void FR_ViewForm::KeyDown(int &keyCode)
{
    // Setting keyCode to 0 tells eventFilter that the key is used up. Other keys are left to
    // QuitOnF4.
    if (keyCode == plat::vbKeyEscape) {
        keyCode = 0;
        UnloadViewer();
    } else if (keyCode == plat::vbKeyF3) {
        keyCode = 0;
        runEditorOnText();
    } else {
        lecture::QuitOnF4(keyCode);
    }
}

bool FR_ViewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        int code = plat::vbKeyCode(static_cast<QKeyEvent *>(event)->key());
        KeyDown(code);
        // Returning true stops a used key here; others go on to the normal handling.
        if (code == 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

FR_ViewForm &FR_View()
{
    // Two separate steps: the widgets are made once, while loading is repeated after each
    // UnloadViewer.
    if (!g_view) {
        MDIFrmForm &frame = MDIFrm();
        g_view = new FR_ViewForm;
        auto *window = new ViewerSubWindow;
        window->setObjectName(QLatin1String(kViewerWindowName));
        window->setWidget(g_view);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        frame.Area->addSubWindow(window);
        g_viewWindow = window;
    }
    if (!g_view->Loaded) {
        // The flag is set before Load, because Load shows the window and Form_Resize lays out
        // nothing while Loaded is false.
        g_view->Loaded = true;
        g_view->Load();
    }
    return *g_view;
}

FR_ViewForm *FR_ViewIfLoaded() { return loadedViewer(); }

void UnloadViewer()
{
    // A second call while already unloaded does nothing, so the close box, Esc and the menu can
    // all lead here.
    if (!loadedViewer())
        return;
    // The window stays made and hidden: unloading it from its own menu or key handler
    // must not delete what is still handling the event.
    g_view->Loaded = false;
    if (g_viewWindow)
        g_viewWindow->hide();
    if (g_view) {
        // The labels are emptied so that the next loading does not begin with links of the old
        // text.
        for (plat::FxLabel *l : g_view->FXPod) {
            l->setVisible(false);
            l->setCaption(QString());
        }
    }
    HideWorksFrame();
    lecture::FR_Photo().setEnabled(true);
    lecture::ClearPictures();
    // The pupil comes back to the lecture screen, drawn and taking keys and clicks: a link
    // played from the viewer left it hidden, and the desktop behind was a black dead end.
    lecture::FR_Photo().Show();
    if (reference::findOpen())
        if (reference::FR_FindForm *find = reference::FR_FindIfOpen()) {
            find->Show();
            find->ZOrder(0);
        }
    // Loaded is already false at this point, so a call that led back here would return at once.
    if (viewerOpen())
        setViewerOpen(false);
}

} // namespace works
