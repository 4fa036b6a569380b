/*
 * Edits a pupil's work as a table of links, text and comments, showing 20 of its rows at a time.
 * m_grid holds the whole work, and the 60 boxes are a window on it that begins at m_topRow: Refill
 * copies the grid into the boxes, and boxChanged carries typing back. m_refilling is raised while
 * the program itself sets a text or the scroll bar, so that this is not taken for the pupil's
 * doing. Row commands change the grid first and then call Refill. FR_Script makes the editor and
 * its window on first use, and UnloadScriptEditor destroys both.
 */
#include "works/fr_script.h"

#include "lecture/keys.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/fx/fxlabel.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "services/reference_services.h"
#include "reference/word_search.h"
#include "script/dispatcher.h"
#include "script/line_filter.h"
#include "shell/folders.h"
#include "shell/linereader.h"
#include "shell/links.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/textutil.h"
#include "lecture/fr_photo.h"
#include "stage/illustration.h"
#include "works/work_files.h"
#include "works/works_frame.h"
#include "works/works_state.h"
#include "works/writable_state.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QGuiApplication>
#include <cmath>

namespace works {

namespace {

constexpr uint32_t kLabelBack = 0xC0C0C0;
constexpr uint32_t kLabelSelected = 0x808080;
constexpr int kNumberWidth = 40;  // 600 twips
constexpr int kHeaderHeight = 20; // 300 twips, the least
constexpr int kMinRowHeight = 40; // 600 twips
constexpr int kScrollWidth = 16;  // 240 twips

// Both pointers turn null by themselves when their objects are deleted, which is how the rest of
// the code learns that the editor is gone.
QPointer<FR_ScriptForm> g_editor;
QPointer<QMdiSubWindow> g_editorWindow;

int screenHeightPx()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // With no screen the height counts as 480, the same height at which the starting type size is
    // exactly 8.25.
    return s ? s->size().height() : 480;
}

// Gets the caption of whatever was dragged: from either kind of label, or else from a property
// named "Caption". A widget without one gives an empty text, and DropOnBox refuses that.
QString sourceCaption(plat::ControlBase &source)
{
    if (auto *l = dynamic_cast<plat::Label *>(source.widget()))
        return l->Caption();
    if (auto *f = dynamic_cast<plat::FxLabel *>(source.widget()))
        return f->Caption();
    return source.widget()->property("Caption").toString();
}

} // namespace

FR_ScriptForm::FR_ScriptForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FR_Script"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this); // Esc and F4 on the form itself

    // The menu and the grid have to exist before applyFont and StartEmptyWork, which go through
    // the labels, the boxes and the scroll bar without checking them.
    makeMenu();
    makeGrid();

    // The pupil's splitter positions; defaults for a guest.
    const QString user = journal::currentUser();
    if (!user.isEmpty()) {
        QString v;
        shell::ReadUserIni(user, QStringLiteral("Splitter1"), v, QStringLiteral("23"));
        // Kept within 1 to 98 per cent, so a damaged or odd value in the pupil's file cannot
        // squeeze a column to nothing.
        m_split1 = std::clamp(static_cast<int>(plat::leadingNumber(v)), 1, 98);
        shell::ReadUserIni(user, QStringLiteral("Splitter2"), v, QStringLiteral("75"));
        m_split2 = std::clamp(static_cast<int>(plat::leadingNumber(v)), 1, 98);
    }
    // The type grows with the square root of the screen's height: 1080 pixels give 8.25 x 1.5 =
    // 12.375.
    m_fontSize = 8.25 * std::sqrt(screenHeightPx() / 480.0);
    applyFont();
    StartEmptyWork();
}

// The menu bar: "Работа", "Правка", "Поиск", "Вид", "Печать", "Выход".
void FR_ScriptForm::makeMenu()
{
    Menu = new QMenuBar(this);
    auto action = [this](QMenu *menu, const QString &text, const QString &name, int index, std::function<void()> run) {
        return plat::AddMenuItem(*Menu, menu, text, name, index, run);
    };
    QMenu *work = Menu->addMenu(QStringLiteral("&Работа"));
    const char *fileItems[] = {"&Новая",
                               "&Открыть",
                               "&Сохранить",
                               "Сохранить &как",
                               "-",
                               "Передача работы в MS Word",
                               "Передача иллюстраций в MS PowerPoint",
                               "Передача иллюстраций и видео в PowerPoint",
                               "-",
                               "Передача всех иллюстаций из альбома в работу"};
    // Separators use up numbers as well, so the index passed to File1_Click is the place in
    // fileItems: the item after the first separator is 5, not 4. A new entry in the middle would
    // shift all that follow it.
    for (int i = 0; i < 10; ++i) {
        const QString text = QString::fromUtf8(fileItems[i]);
        if (text == QLatin1String("-")) {
            work->addSeparator();
            continue;
        }
        action(work, text, QStringLiteral("file1"), i, [this, i] { File1_Click(i); });
    }
    QMenu *edit = Menu->addMenu(QStringLiteral("&Правка"));
    action(edit, QStringLiteral("&Вырезать"), QStringLiteral("Cut"), -1, [this] { Cut_Click(); });
    action(edit, QStringLiteral("&Копировать"), QStringLiteral("Cop"), -1, [this] { Cop_Click(); });
    action(edit, QStringLiteral("Вст&авить"), QStringLiteral("Inser"), -1, [this] { Inser_Click(); });
    action(edit, QStringLiteral("&Удалить строку"), QStringLiteral("DelLin"), -1, [this] { DelLin_Click(); });
    action(edit, QStringLiteral("В&ставить пустую строку"), QStringLiteral("InsLine"), -1, [this] { InsLine_Click(); });
    action(nullptr, QStringLiteral("П&оиск"), QStringLiteral("Find"), -1, [this] { Find_Click(); });
    QMenu *view = Menu->addMenu(QStringLiteral("&Вид"));
    const char *viewItems[] = {"Прослушать лекцию", "Текст лекции", "Альбом", "-", "&Крупнее", "&Мельче"};
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            view->addSeparator();
            continue;
        }
        QAction *a = action(view, QString::fromUtf8(viewItems[i]), QStringLiteral("SS1"), i, [this, i] {
            // Items 4 and 5 change the type of this editor; 0 to 2 are handed to the viewer under
            // the same numbers and do nothing while no viewer is loaded.
            if (i >= 4)
                ChangeFontSize(i == 4);
            else if (ViewerPane *viewer = LoadedViewerPane())
                viewer->Lett_Click(i); // the view modes are the viewer's
        });
        a->setCheckable(i == 1 || i == 2);
    }
    QMenu *print = Menu->addMenu(QStringLiteral("П&ечать"));
    const char *printItems[] = {"Печать &текста работы", "Печать работы с &иллюстрациями", "-", "Печать текста лекции"};
    for (int i = 0; i < 4; ++i) {
        // The separator keeps its number here too, so the last item calls Prnt_Click with 3.
        if (i == 2)
            print->addSeparator();
        else
            action(print, QString::fromUtf8(printItems[i]), QStringLiteral("Prnt"), i, [this, i] { Prnt_Click(i); });
    }
    action(nullptr, QStringLiteral("&Выход"), QStringLiteral("Exit"), -1, [this] { Exit_Click(); });
}

// The grid: the border labels with the column headers on a splitter, the 60 boxes of
// 20 rows by 3 columns, and the scroll bar.
void FR_ScriptForm::makeGrid()
{
    // One array serves three uses: 0 is the corner, 1 to 20 are the row numbers and 21 to 23 the
    // column headers. Only the row numbers answer to the mouse.
    for (int k = 0; k < 24; ++k) {
        auto *b = new plat::Label(this);
        b->setName(QStringLiteral("Border"));
        b->setIndex(k);
        b->setAlignment(Qt::AlignCenter);
        b->setBackColor(kLabelBack);
        b->setFrameShape(QFrame::Box);
        Border[static_cast<size_t>(k)] = b;
        if (k >= 1 && k <= 20)
            b->onMouseDown = [this, k](int, int shift, double, double) { SelectLabel(k, shift); };
    }
    Border[0]->setCaption(QStringLiteral("№"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    const char *headers[] = {"Ссылки", "Текст", "Задания и комментарии"};
    for (int k = 21; k <= 23; ++k) {
        Border[static_cast<size_t>(k)]->setCaption(QString::fromUtf8(headers[k - 21]));
        // The headers are the splitter's panes, so dragging a header's edge sets the column
        // widths; layOutRows copies them to the boxes below.
        Splitter->addWidget(Border[static_cast<size_t>(k)]);
    }
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int, int index) { splitterMoved(index); });

    // Boxes are numbered column by column: box = 20 x column + row on screen. Box 47 is column 2,
    // row 7, and the other methods get both back by dividing by 20.
    for (int i = 0; i < 60; ++i) {
        auto *t = new plat::TextBox(this, true);
        t->setName(QStringLiteral("T"));
        t->setIndex(i);
        T[static_cast<size_t>(i)] = t;
        t->onChange = [this, i] { boxChanged(i); };
        t->onDragDrop = [this, i](plat::ControlBase &source, double, double) {
            return DropOnBox(i, source.Tag(), sourceCaption(source));
        };
        if (i < 20)
            t->onDblClick = [this, i] { DoubleClickBox(i); };
        // The filter sits on the box, on its inner editor and on the viewport, so Esc and F4 are
        // caught whichever of them gets the key.
        t->installEventFilter(this);
        t->editor()->installEventFilter(this);
        if (auto *inner = qobject_cast<QAbstractScrollArea *>(t->editor()))
            inner->viewport()->installEventFilter(this);
    }
    VScroll1 = new plat::ScrollBar(Qt::Vertical, this);
    VScroll1->setName(QStringLiteral("VScroll1"));
    VScroll1->installEventFilter(this);
    // Scrolling refills the boxes from the new top row. The flag lets StartEmptyWork reset the bar
    // without a refill for each step.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] {
        if (!m_refilling)
            Refill();
    });
}

void FR_ScriptForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    if (g_editorWindow)
        g_editorWindow->setWindowTitle(caption);
}

// Empties the grid and returns scroll position, selection and copied rows to their starting state.
// It asks nothing and saves nothing, so a caller that wants to keep the old work must do so
// beforehand.
void FR_ScriptForm::StartEmptyWork()
{
    m_grid.clear();
    m_typedIn = nullptr; // a new work starts with the keyboard in no box
    worksState().WorkChanged = false;
    worksState().EditorOpen = true;
    m_selStart = m_selEnd = -1;
    // m_clipCount is the index of the last copied row, so -1 stands for nothing copied and 0 for
    // one row.
    m_clipCount = -1;
    paintSelection();
    m_refilling = true;
    VScroll1->setMaximum(100);
    VScroll1->setValue(0);
    m_refilling = false;
    setCaption(kNewWork);
    Refill();
}

// Sets type and colours together: the links column is blue and underlined, the comments column
// red, and the text column keeps its own colour. Row heights are not touched, so a caller that
// changes the size has to fit the rows afterwards.
void FR_ScriptForm::applyFont()
{
    const QString name = shell::state().FontArial;
    for (plat::Label *b : Border) {
        b->setFontName(name);
        b->setFontSize(m_fontSize);
    }
    for (int i = 0; i < 60; ++i) {
        plat::TextBox *t = T[static_cast<size_t>(i)];
        t->setFontName(name);
        t->setFontSize(m_fontSize);
        if (i < 20) {
            t->setFontUnderline(true);
            // Colours are written with blue in the high byte and red in the low one, which is why
            // 0xFF0000 is blue and the plain 238 below is red.
            t->setForeColor(0xFF0000); // blue
        } else if (i >= 40) {
            t->setForeColor(238); // red
        }
    }
}

void FR_ScriptForm::ChangeFontSize(bool bigger)
{
    // Qt shows every size, so one step of 1.1 always changes what the window shows.
    if (bigger ? m_fontSize >= 40 : m_fontSize <= 3)
        return;
    m_fontSize = bigger ? m_fontSize * 1.1 : m_fontSize / 1.1;
    applyFont();
    // The new type wraps differently, so the height of each visible row is measured again before
    // anything is placed.
    for (int v = 0; v < kVisibleRows; ++v)
        fitRowHeight(v);
    layOut();
}

void FR_ScriptForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Places the menu, the corner, the scroll bar and the headers, then the rows. The rows come last
// because they take their columns from the splitter's sizes set here.
void FR_ScriptForm::layOut()
{
    const int menuHeight = Menu->sizeHint().height();
    Menu->setGeometry(0, 0, width(), menuHeight);
    const int header = headerHeight();
    Border[0]->setGeometry(0, menuHeight, kNumberWidth, header);
    const int scrollLeft = width() - kScrollWidth - 8;
    VScroll1->setGeometry(scrollLeft, menuHeight + header, kScrollWidth, std::max(0, height() - menuHeight - header));
    Splitter->setGeometry(kNumberWidth - 1, menuHeight, std::max(30, scrollLeft - kNumberWidth), header);
    // Three panes have two handles between them, and only the rest is shared out.
    const int total = Splitter->width() - 2 * Splitter->handleWidth();
    const int s0 = total * m_split1 / 100;
    // The second share is a part of what the first column leaves, not of the whole. With 1000
    // pixels and shares of 23 and 75 the columns get 230, 770 x 75 / 100 = 577 and the remaining
    // 193, so rounding never loses a pixel.
    const int s1 = (total - s0) * m_split2 / 100;
    Splitter->setSizes({s0, s1, total - s0 - s1});
    layOutRows();
}

void FR_ScriptForm::layOutRows()
{
    int top = Menu->sizeHint().height() + headerHeight() - 1;
    const QList<int> sizes = Splitter->sizes();
    const int handle = Splitter->handleWidth();
    for (int v = 0; v < kVisibleRows; ++v) {
        // A height of 0 means the row has not been measured yet; it takes the least height until
        // fitRowHeight has run.
        const int h = m_rowHeight[static_cast<size_t>(v)] > 0 ? m_rowHeight[static_cast<size_t>(v)] : kMinRowHeight;
        Border[static_cast<size_t>(v + 1)]->setGeometry(0, top, kNumberWidth, h);
        int x = Splitter->x();
        for (int c = 0; c < 3; ++c) {
            // The first two columns take in the width of the handle on their right, so the boxes
            // meet without gaps and still line up with the headers.
            const int w = sizes.value(c) + (c < 2 ? handle : 0);
            T[static_cast<size_t>(20 * c + v)]->setGeometry(x, top, w, h);
            x += w;
        }
        // Each row starts on the last pixel of the one above, so neighbouring frames share one
        // line instead of drawing a double one.
        top += h - 1;
    }
}

int FR_ScriptForm::headerHeight() const
{
    // The captions' own height with the frame: a larger type (a larger screen) is not cut.
    return std::max(kHeaderHeight, QFontMetrics(Border[21]->font()).height() + 6);
}

// Finds the height at which the tallest of the row's three texts fits, within the least height and
// a third of the screen. It only stores the result in m_rowHeight; the caller has to run
// layOutRows to show it.
void FR_ScriptForm::fitRowHeight(int v)
{
    int h = 0;
    for (int c = 0; c < 3; ++c) {
        plat::TextBox *t = T[static_cast<size_t>(20 * c + v)];
        // Laid out as the box lays it out (its frame, its document margin, wrapping at word
        // boundaries or anywhere, a line's full spacing), so the box never scrolls a text
        // whose lines all fit.
        const auto *box = qobject_cast<const QPlainTextEdit *>(t->editor());
        const int frame = box ? box->frameWidth() : 2;
        const qreal margin = box ? box->document()->documentMargin() : 4;
        const QFontMetricsF fm(t->editor()->font());
        // A floor of 20 pixels keeps a box that has no real width yet from wrapping its text into
        // endless lines.
        const qreal width = std::max<qreal>(20, t->width() - 2 * frame - 2 * margin);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const qreal lineHeight = std::max(fm.lineSpacing(), fm.height());
        // Lines are counted only as far as the highest row shows them: a text of a million
        // characters is not laid out whole to learn that it fills the row. A character is at
        // least a pixel wide, so a paragraph's first (shown + 1) x width characters lay out
        // into more lines than the row shows when the whole paragraph does.
        const int shownLines = static_cast<int>(screenHeightPx() / 3 / lineHeight) + 1;
        const qsizetype prefix = qsizetype(shownLines + 1) * static_cast<qsizetype>(std::ceil(width));
        const QString text = t->Text();
        int lines = 0;
        // The comparison includes the end of the text, so an empty text and the empty line after a
        // final line break each get a pass and count as a line.
        for (qsizetype from = 0; from <= text.size() && lines <= shownLines;) {
            qsizetype end = text.indexOf(QLatin1String("\r\n"), from);
            if (end < 0)
                end = text.size();
            QTextLayout layout(text.mid(from, std::min(end - from, prefix)), t->editor()->font());
            from = end + 2;
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid() && lines <= shownLines;
                 line = layout.createLine()) {
                line.setLineWidth(width);
                ++lines;
            }
            layout.endLayout();
        }
        h = std::max(h, static_cast<int>(std::ceil(std::max(1, lines) * lineHeight + 2 * margin)) + 2 * frame + 2);
    }
    // On a screen 1080 pixels high a row may grow to 360; a longer text scrolls inside its box.
    h = std::clamp(h, kMinRowHeight, std::max(kMinRowHeight, screenHeightPx() / 3));
    m_rowHeight[static_cast<size_t>(v)] = h;
}

// Shows the part of the grid that begins at the scroll bar's value. The flag stays up for the
// whole pass: without it each setText would come back through boxChanged, mark the work as changed
// and lay the rows out again.
void FR_ScriptForm::Refill()
{
    m_refilling = true;
    VScroll1->setEnabled(false);
    m_topRow = VScroll1->value();
    for (int v = 0; v < kVisibleRows; ++v) {
        const int row = m_topRow + v;
        bool changed = false;
        for (int c = 0; c < 3; ++c) {
            plat::TextBox *t = T[static_cast<size_t>(20 * c + v)];
            const QString text = m_grid.cell(row, c);
            // Boxes that already show the right text are left alone, which keeps their caret in
            // place and spares the row a new measurement.
            if (t->Text() != text) {
                t->setText(text);
                changed = true;
            }
        }
        if (changed || m_rowHeight[static_cast<size_t>(v)] == 0)
            fitRowHeight(v);
        // Rows count from 0 in the grid and from 1 on screen: with m_topRow at 10 the third label
        // reads 13 and stands for row 12.
        Border[static_cast<size_t>(v + 1)]->setCaption(QString::number(m_topRow + v + 1));
        // The hand shows that a double click will do something: either the row has a stored link
        // or its text holds a web address, the same two cases DoubleClickBox looks for.
        const bool link =
            !m_grid.link(row).isEmpty() || m_grid.cell(row, 0).contains(QLatin1String("http://"), Qt::CaseInsensitive);
        T[static_cast<size_t>(v)]->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    layOutRows();
    VScroll1->setEnabled(true);
    m_refilling = false;
}

void FR_ScriptForm::boxChanged(int box)
{
    if (m_refilling)
        return;
    plat::TextBox *t = T[static_cast<size_t>(box)];
    QString text = t->Text();
    if (text.contains(u'~') || text.size() > kMaxWorkCellChars) {
        // "~" separates a record's parts in the file: it never enters a text. A text over
        // the cell's length is cut there, so that every saved work reads back.
        const qsizetype before = text.size();
        text.remove(u'~');
        text.truncate(kMaxWorkCellChars);
        m_refilling = true;
        const int at = t->SelStart();
        t->setText(text);
        // The caret moves back by the number of characters removed. With "ab~cd" and the caret at
        // 3, just behind the "~", the text shrinks from 5 to 4 and the caret goes to 2.
        t->setSelStart(std::clamp(at - int(before - text.size()), 0, int(text.size())));
        m_refilling = false;
    }
    const int v = box % 20;
    worksState().WorkChanged = true;
    // The box number becomes a place in the work: with m_topRow at 10, box 47 writes to row 17,
    // column 2.
    m_grid.setCell(m_topRow + v, box / 20, text);
    fitRowHeight(v);
    layOutRows();
}

void FR_ScriptForm::storeBoxText(int box, const QString &text)
{
    // As typed: the box shows it and the cell keeps it, the row fits it.
    m_refilling = true;
    // The text is set with the flag up and boxChanged is then called by hand, so it is stored
    // once, and also when the box already showed the same text and would report no change.
    T[static_cast<size_t>(box)]->setText(CleanCellText(text));
    m_refilling = false;
    boxChanged(box);
}

// Turns the dragged pixel widths back into the two percentages layOut works from. Widths of 230,
// 577 and 193 give 230 of 1000 = 23 and 577 of 770, rounded to 75.
void FR_ScriptForm::splitterMoved(int index)
{
    const QList<int> s = Splitter->sizes();
    const int total = s.value(0) + s.value(1) + s.value(2);
    if (total <= 0)
        return;
    m_split1 = std::clamp(static_cast<int>(std::lround(s.value(0) * 100.0 / total)), 1, 98);
    const int right = s.value(1) + s.value(2);
    if (right > 0)
        m_split2 = std::clamp(static_cast<int>(std::lround(s.value(1) * 100.0 / right)), 1, 98);
    // A guest has no file to keep them in.
    const QString user = journal::currentUser();
    if (!user.isEmpty())
        // Only a layout: an unwritten one opens as before next time.
        (void)shell::WriteUserValue(user, index == 1 ? QStringLiteral("Splitter1") : QStringLiteral("Splitter2"),
                                    QString::number(index == 1 ? m_split1 : m_split2));
    layOutRows();
}

// The selection is kept as label numbers on screen, not as rows of the work. After scrolling the
// same labels stay dark and stand for other rows.
void FR_ScriptForm::paintSelection()
{
    for (int k = 1; k <= 20; ++k)
        Border[static_cast<size_t>(k)]->setBackColor(
            m_selStart >= 0 && k >= m_selStart && k <= m_selEnd ? kLabelSelected : kLabelBack);
}

// A plain press selects one row; with a modifier key the selection is stretched or cut short. From
// 5 to 5, a press on 3 gives 3 to 5, then one on 8 gives 3 to 8 and one on 6 gives 3 to 6.
// m_selStart never ends up above m_selEnd.
void FR_ScriptForm::SelectLabel(int k, int shift)
{
    if (k < 1 || k > 19)
        return;
    if (shift != 0 && m_selStart >= 0) {
        if (k < m_selStart) {
            m_selEnd = m_selStart;
            m_selStart = k;
        } else {
            m_selEnd = k;
        }
    } else {
        m_selStart = m_selEnd = k;
    }
    paintSelection();
}

// Guards the row commands: it tells the pupil itself, so a caller only has to return when it
// answers true.
bool FR_ScriptForm::nothingSelected()
{
    if (m_selStart >= 0)
        return false;
    plat::MsgBox(QStringLiteral("Строка не выделена"), plat::vbCritical);
    return true;
}

void FR_ScriptForm::Cop_Click()
{
    if (nothingSelected())
        return;
    // Label k stands for row m_topRow + k - 1. The link is copied with the three texts, or a
    // pasted row would look right and open nothing.
    for (int k = m_selStart; k <= m_selEnd; ++k) {
        const auto j = static_cast<size_t>(k - m_selStart);
        for (int c = 0; c < 3; ++c)
            m_clipCells[j][static_cast<size_t>(c)] = m_grid.cell(m_topRow + k - 1, c);
        m_clipLinks[j] = m_grid.link(m_topRow + k - 1);
    }
    // The index of the last copied row, not their number: labels 4 to 6 give 2.
    m_clipCount = m_selEnd - m_selStart;
}

void FR_ScriptForm::Cut_Click()
{
    if (nothingSelected())
        return;
    Cop_Click();
    const int first = m_selStart;
    // DelLin_Click deletes the row at m_selStart, so the loop moves that mark. It goes from the
    // bottom up because a deletion changes the place of the rows below it, and the ones still to
    // go must keep theirs.
    for (int k = m_selEnd; k >= first; --k) {
        m_selStart = k;
        DelLin_Click();
    }
    // Puts back the mark the loop has moved, so the same labels stay selected after the cut.
    m_selStart = first;
    paintSelection();
}

void FR_ScriptForm::DelLin_Click()
{
    if (nothingSelected())
        return;
    m_grid.deleteRow(m_topRow + m_selStart - 1);
    Refill();
    worksState().WorkChanged = true;
}

void FR_ScriptForm::InsLine_Click()
{
    if (nothingSelected())
        return;
    // The row pushed out would be lost without a word.
    const int last = WorkGrid::kShownRows - 1;
    // The link is asked for separately, so a last row that has a link but no text also stops the
    // insertion.
    if (!m_grid.rowEmpty(last) || !m_grid.link(last).isEmpty()) {
        plat::MsgBox(QStringLiteral("Строка вставить нельзя: строка 2000 не пуста."), plat::vbCritical);
        return;
    }
    m_grid.insertRow(m_topRow + m_selStart - 1);
    Refill();
    worksState().WorkChanged = true;
}

void FR_ScriptForm::Inser_Click()
{
    if (nothingSelected())
        return;
    // Fills the selected rows from the copied ones in order and stops at whichever runs out first:
    // three copied rows over five selected fill the first three.
    for (int k = m_selStart; k <= m_selEnd; ++k) {
        const int j = k - m_selStart;
        if (j > m_clipCount)
            break;
        const int t = m_topRow + k - 1;
        // Asked for each filled row by itself. A refusal skips that row together with the copied
        // row meant for it, and the next pair goes on as usual.
        if (!m_grid.rowEmpty(t)
            && plat::MsgBox(QStringLiteral("Выделенная строка - не пустая! Текущее ее содержимое будет заменено. "
                                           "Вставить все равно?"),
                            plat::vbYesNo)
                   != plat::vbYes)
            continue;
        for (int c = 0; c < 3; ++c)
            m_grid.setCell(t, c, m_clipCells[static_cast<size_t>(j)][static_cast<size_t>(c)]);
        m_grid.setLink(t, m_clipLinks[static_cast<size_t>(j)]);
    }
    Refill();
    worksState().WorkChanged = true;
}

// Takes a link dropped from the viewer. In the first column it becomes the row's link with its
// caption as text; in the other two a link to documents is replaced by the text of those
// documents. False means that the drop was refused.
bool FR_ScriptForm::DropOnBox(int box, const QString &tag, const QString &caption)
{
    if (tag.isEmpty() || caption.isEmpty())
        return false; // no link label of the viewer
    const int column = box / 20;
    const int row = m_topRow + box % 20;
    plat::TextBox *t = T[static_cast<size_t>(box)];
    if (column == 0) {
        QString text = caption;
        QString link = tag;
        if (tag.startsWith(QLatin1String("GoLabel"))) {
            // A heading's tag carries its part number after the name. Where no number can be read,
            // the tag itself stays as the link.
            const int n = static_cast<int>(std::nearbyint(plat::leadingNumber(tag.mid(8))));
            if (n != 0) {
                // A heading of the lecture text: the call of its paragraph part.
                const QString viewer = worksState().ViewerCaption;
                const qsizetype dot = viewer.indexOf(u'.');
                // The paragraph's number stands in the viewer's caption between the first
                // character and the first dot. For "§12. ..." and part 3 the link becomes "Call
                // \P12\P12.3".
                const QString p = reference::DashToUnderscore(viewer.mid(1, dot - 1));
                link = QStringLiteral("Call \\P") + p + QStringLiteral("\\P") + p + u'.' + QString::number(n);
                shell::TitleToFileName(link);
                text = viewer.left(dot + 1) + QStringLiteral(" Лекция ") + caption;
            }
        }
        m_grid.setLink(row, link);
        storeBoxText(box, text);
        t->setCursor(Qt::PointingHandCursor);
    } else if (const qsizetype p = tag.indexOf(QLatin1String("Doc ")); p >= 0) {
        // Skips "Doc " and the one character that follows it, so the rest starts with the file's
        // name.
        const QString rest = tag.mid(p + 5);
        const qsizetype q = rest.toLower().indexOf(QLatin1String(".txt"));
        if (q >= 0) {
            const QString file = rest.left(q + 4);
            // The list follows the name behind its closing quote and a comma, quoted or not
            // ("\ini\d.txt","2;5;" and "\ini\d.txt,2;5;" both give ";2;5;").
            qsizetype from = q + 4;
            while (from < rest.size() && (rest[from] == u'"' || rest[from] == u','))
                ++from;
            // The list gets a leading semicolon so that each number stands between two. A search
            // for ";2;" then finds 2 in ";2;5;" but not in ";12;5;".
            const QString ids = u';' + rest.mid(from);
            const int16_t h = shell::OpenTextFile(shell::FindFile(file), 64);
            if (h >= 0) {
                // The cell's text goes only once the documents can be read.
                shell::RewindLineReader(h);
                QString text;
                bool taken = false;
                for (;;) {
                    QString line;
                    script::ReadFilteredLine(h, line);
                    // An empty line alone does not end the reading, since the file may have some
                    // in the middle; the reader must also report its end.
                    if (line.isEmpty() && shell::state().LineReaderAtEnd[static_cast<size_t>(h)])
                        break;
                    if (plat::upperCase(line.left(9)) == QStringLiteral("ДОКУМЕНТ ")) {
                        const int n = static_cast<int>(plat::leadingNumber(line.mid(9)));
                        // A heading line switches the taking on or off for all lines up to the
                        // next heading, and is itself left out of the text.
                        taken = ids.contains(u';' + QString::number(n) + u';');
                        continue;
                    }
                    if (taken && !line.isEmpty())
                        text += shell::StripLinks(line) + QLatin1String("\r\n");
                }
                plat::closeFile(h);
                storeBoxText(box, text);
            }
        }
    }
    worksState().WorkChanged = true;
    plat::Screen::setMousePointer(plat::vbDefault);
    return true;
}

// Opens what the links column points to. A web address in the visible text goes before the stored
// link, and a row with neither does nothing.
void FR_ScriptForm::DoubleClickBox(int box)
{
    if (box >= 20)
        return;
    const int row = m_topRow + box;
    const QString text = m_grid.cell(row, 0);
    const qsizetype http = text.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
    if (http >= 0) {
        // All from the address to the end of the cell is passed on, so words before it do no harm.
        shell::ExecuteLink(text.mid(http));
        return;
    }
    const QString link = m_grid.link(row);
    if (link.isEmpty())
        return;
    // A pupil's work may only show things on the stage.
    PlayOnTheStage([&link] { stage::RunCommandInPhoto(link, stage::LineOrigin::PupilWork); });
    lecture::ClearPictures();
    MDIFrm().ZOrder(0);
    // A maximised editor fills the frame and the viewer would cover it, so the viewer is raised
    // only beside an editor of ordinary size.
    if (QMdiSubWindow *viewer = ViewerWindow(); viewer && !(g_editorWindow && g_editorWindow->isMaximized()))
        viewer->raise();
    plat::Screen::setMousePointer(plat::vbDefault);
}

// Writes a link with its two texts into a row counted from 0 over the whole work, not over the
// screen. The comments column is left as it is, and a row outside the grid is ignored.
void FR_ScriptForm::TransferRow(int row, const QString &link, const QString &text0, const QString &text1)
{
    if (row < 0 || row >= WorkGrid::kRows)
        return;
    m_grid.setLink(row, link);
    m_grid.setCell(row, 0, text0);
    m_grid.setCell(row, 1, text1);
    worksState().WorkChanged = true;
    Refill();
}

void FR_ScriptForm::bringToFront()
{
    if (MDIFrm().Visible())
        MDIFrm().ZOrder(0);
    if (viewerOpen())
        works::services().BringViewerToFront();
    // The viewer, brought back, took the activation and the keyboard: they go back to the
    // editor, which the pupil was working in (else letters typed next went nowhere, and
    // two windows were drawn active).
    if (g_editorWindow) {
        g_editorWindow->raise();
        MDIFrm().Area->setActiveSubWindow(g_editorWindow);
    }
    activateWindow();
    if (!giveKeyboardToTypedIn())
        setFocus(Qt::OtherFocusReason);
}

// Gives the keyboard back to the box that had it last. False when there is none or it cannot take
// it, and the caller then has to find another place for the focus.
bool FR_ScriptForm::giveKeyboardToTypedIn()
{
    if (!m_typedIn || !m_typedIn->isVisible() || !m_typedIn->isEnabled())
        return false;
    // This reason matters: eventFilter does not select a row for it, so the pupil's selection
    // survives the return of the focus.
    m_typedIn->setFocus(Qt::OtherFocusReason);
    return true;
}

// Expects a Qt key code; the F4 check works with the other numbering, so the code is converted for
// it.
void FR_ScriptForm::keyDown(int &keyCode)
{
    if (keyCode == Qt::Key_Escape) {
        keyCode = 0;
        Exit_Click();
    } else {
        lecture::QuitOnF4(plat::vbKeyCode(keyCode));
    }
}

bool FR_ScriptForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F4) {
            keyDown(key);
            // Both keys end here and never reach the box, which would otherwise handle them as
            // well.
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A click on the menu bar or on the form's ground gives Qt's click focus to the form:
        // the box the pupil typed in keeps the keyboard, and typing goes on there after a
        // menu or a question.
        if (watched == this && reason == Qt::MouseFocusReason && giveKeyboardToTypedIn())
            return false;
        for (int i = 0; i < 60; ++i)
            if (T[static_cast<size_t>(i)]->editor() == watched) {
                m_typedIn = T[static_cast<size_t>(i)]->editor();
                // A box taking the focus selects its row as a press on its number would.
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::OtherFocusReason)
                    SelectLabel(i % 20 + 1, 0);
                break;
            }
    }
    return QWidget::eventFilter(watched, event);
}

FR_ScriptForm *ScriptEditorIfLoaded() { return g_editor.data(); }

QMdiSubWindow *ScriptEditorWindow() { return g_editorWindow.data(); }

namespace {

class EditorWindow : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    // The window's close box is the menu's "&Выход": it may keep the work.
    void closeEvent(QCloseEvent *event) override
    {
        // Refused first, so Qt leaves the window standing; whether it goes is decided by
        // Exit_Click.
        event->ignore();
        if (g_editor)
            g_editor->Exit_Click();
    }
};

} // namespace

FR_ScriptForm &FR_Script()
{
    // Made once and kept until UnloadScriptEditor. The pointer is tested at each call, so a
    // destroyed editor is made anew on the next use.
    if (!g_editor) {
        MDIFrmForm &frame = MDIFrm();
        g_editor = new FR_ScriptForm;
        auto *window = new EditorWindow;
        window->setObjectName(QLatin1String(kEditorWindowName));
        // The window becomes the editor's parent, and deleting the window later takes the editor
        // with it.
        window->setWidget(g_editor);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        frame.Area->addSubWindow(window);
        g_editorWindow = window;
        // The editor set its caption in its constructor, when there was no window to pass it to;
        // setting it again brings it to the title bar.
        g_editor->setCaption(g_editor->caption());
    }
    return *g_editor;
}

// Destroys the editor without a question, so unsaved work has to be dealt with before. The window
// goes before the frame, and the shared state is told last that no editor is open.
void UnloadScriptEditor()
{
    if (g_editorWindow)
        delete g_editorWindow.data();
    UnloadWorksFrame();
    worksState().EditorOpen = false;
}

} // namespace works
