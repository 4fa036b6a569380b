#include "exercises/tables.h"

#include "exercises/writable_state.h"
#include "lecture/keys.h"
#include "exercises/answer_report.h"
#include "exercises/styled_controls.h"
#include "exercises/test_state.h"
#include "lecture/fr_avi.h"
#include "lecture/fr_menu.h"
#include "lecture/video.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/mediacore.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/fx/fxpointer.h"
#include "script/arguments.h"
#include "script/dispatcher.h"
#include "script/fatal.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/state.h"

#include <QPointer>

namespace exercises {

namespace {

using plat::FxProp;

plat::FormSlot<TablesForm> g_tables;

constexpr double kParked = -10000;
// The cells' frame: the scale factor in pixels, so that neighbours share one line.
constexpr int kCellFrameProp = 29;

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }
int scale() { return shell::state().ScaleFactor; }

// An effect label draws its frame in the style's colour too.
class StyledFxCell : public StyledFxLabel {
public:
    using StyledFxLabel::StyledFxLabel;
    void setBorderColor(int32_t c) override
    {
        m_l.setProp(FxProp::Border1Color1, c);
        m_l.setProp(FxProp::Border1Color2, c);
    }
};

void applyStyle(plat::FxLabel &l, const TextStyleBlock &b)
{
    StyledFxCell s(l);
    ApplyTextStyle(s, b);
}

// A drop here does nothing but end the drag's pointer.
bool dropIgnored(plat::ControlBase &, double, double)
{
    plat::Screen::setMousePointer(plat::vbDefault);
    return true;
}

} // namespace

TablesForm::TablesForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("Tables"));
    setVisible(false);
    setBackColor(0);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontSize(7.8);
    setFontBold(true);
    Move(0, 0, 9600, 7200);
    drag_ico = {plat::dragMoveIcon(), plat::dragRefusedIcon()};

    Phon = new plat::Image(this);
    Phon->setName(QStringLiteral("Phon"));
    // The picture is the window's own ground: clicks and drags over it are the window's.
    Phon->setAttribute(Qt::WA_TransparentForMouseEvents);
    Pict = new plat::FxPic(this);
    Pict->setName(QStringLiteral("Pict"));
    Pict->setVisible(false);
    test = new plat::Label(this);
    test->setName(QStringLiteral("test"));
    test->setVisible(false);
    test->setWordWrap(true);
    test->setAutoSize(true);
    test->setBorderStyle(1);

    const auto makeCell = [this](const QString &name, int i) {
        plat::FxLabel *c = ExerciseLabel(this, name, i);
        c->setProp(FxProp::BackStyle, 1);
        c->setProp(FxProp::BackColor, 0xFFFFFF);
        c->setProp(FxProp::Alignment, 6);
        c->setProp(FxProp::Border1Style, 1);
        c->setTop(kParked);
        return c;
    };
    for (int i = 0; i < kTableCellRows; ++i) {
        col1[i] = makeCell(QStringLiteral("col1"), i);
        col1[i]->onDragDrop = dropIgnored;
        col2[i] = makeCell(QStringLiteral("col2"), i);
        col3[i] = makeCell(QStringLiteral("col3"), i);
        for (const auto &[dragged, column] : {std::pair{col2[i], u'2'}, std::pair{col3[i], u'3'}}) {
            plat::FxLabel *cell = dragged;
            const QChar digit = column;
            cell->setDragMode(1);
            cell->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
            cell->onMouseDown = [](int, int, double, double) { plat::Screen::setMousePointer(plat::vbSizeNS); };
            cell->onDragOver = [this, cell, digit](plat::ControlBase &source, double, double, int) {
                cellDragOver(*cell, source, digit);
            };
            cell->onDragDrop = [this, cell, digit](plat::ControlBase &source, double, double) {
                return cellDragDrop(*cell, source, digit);
            };
        }
    }
    cap = ExerciseLabel(this, QStringLiteral("cap"));
    cap->onDragDrop = dropIgnored;
    invis = ExerciseLabel(this, QStringLiteral("invis"));
    invis->setCaption(QStringLiteral("Ответ готов"));
    invis->setFontName(QStringLiteral("Arial Cyr"));
    invis->setFontBold(true);
    // As on the test window's pages: dark red on a light ground, readable over any picture.
    invis->setProp(FxProp::TextColor, 0x0000A0);
    invis->setProp(FxProp::BackStyle, 1);
    invis->setProp(FxProp::BackColor, 0xD8F4FF);
    invis->setProp(FxProp::Alignment, 6);
    invis->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    invis->onClick = [this] { invis_Click(); };
    invis->onDragDrop = dropIgnored;

    onClick = [this] { Form_Click(); };
    // Outside every cell a drag ends at once, the cell staying where it was.
    onDragOver = [](plat::ControlBase &source, double, double, int) {
        source.Drag(plat::vbCancelDrag);
        plat::Screen::setMousePointer(plat::vbDefault);
    };
    onDragDrop = [](plat::ControlBase &, double, double) { return false; };
    onKeyDown = [](int &keyCode, int) { lecture::QuitOnF4(keyCode); };
    onLoad = [this] { Form_Load(); };
}

void TablesForm::Form_Load()
{
    shell::ScaleForm(*this);
    shell::FitFormToPicArea(*this);
    Phon->Move(0, 0, Width(), Height());
    plat::Screen::setMousePointer(plat::vbHourglass);
    ReadTableDefaults(shell::FindFile(QStringLiteral("\\ini\\table.ini")));
    plat::Screen::setMousePointer(plat::vbDefault);
}

void TablesForm::ResetTableRows()
{
    for (int i = 0; i < kTableCellRows; ++i)
        for (plat::FxLabel *c : {col1[i], col2[i], col3[i]}) {
            c->setTop(kParked);
            c->setVisible(false);
        }
}

QSizeF TablesForm::measureCell(const TextStyleBlock &font, double width, const QString &text)
{
    StyledLabel s(*test);
    ApplyTextStyle(s, font);
    test->setWidth(width);
    test->setCaption(text);
    return {test->Width(), test->Height()};
}

namespace {

// A row's cells: captions and tags from the sheet, the style and size of the columns shown.
void fillRow(const std::array<plat::FxLabel *, 3> &row, const TableSheet &sheet, int i, int columns,
             const TextStyleBlock &style)
{
    const double s = scale();
    for (int k = 0; k < 3; ++k) {
        row[k]->setCaption(sheet.Cells[i][k].Caption);
        row[k]->setTag(sheet.Cells[i][k].Tag);
    }
    for (int k = 0; k < columns; ++k) {
        plat::FxLabel &c = *row[k];
        applyStyle(c, style);
        c.setHeight(sheet.RowHeight);
        c.setWidth(sheet.ColWidth[k]);
        c.setProp(static_cast<FxProp>(kCellFrameProp), s);
        c.setProp(FxProp::Border1Width, s);
    }
}

// The sheet's rows laid out from the rectangle's top down, as far as the menu bar leaves
// room; LaidRows counts them.
void layRows(TablesForm &f, const TableEntry &e)
{
    const TableSheet &sheet = f.Sheet;
    const double s = scale();
    const int columns = sheet.ColCount == 3 ? 3 : 2;
    const double menuTop = lecture::FR_Menu().Top();
    double top = e.LayoutRect.Top;
    for (int i = 0; i < sheet.RowCount; ++i) {
        const std::array<plat::FxLabel *, 3> row = {f.col1[i], f.col2[i], f.col3[i]};
        fillRow(row, sheet, i, columns, e.TextStyle);
        // Neighbouring cells overlap by the frame, across and down.
        row[0]->setLeft(e.LayoutRect.Left);
        for (int k = 1; k < columns; ++k)
            row[k]->setLeft(row[k - 1]->Left() + row[k - 1]->Width() - s * tppX());
        for (int k = 0; k < columns; ++k)
            row[k]->setTop(top);
        top += sheet.RowHeight - s * tppY();
        if (row[0]->Top() + row[0]->Height() > menuTop) {
            plat::MsgBox(QStringLiteral("Не хватило высоты прямоугольника."), plat::vbExclamation);
            // The rows from here on are left out, and so not judged: the pupil never
            // sees them and could not put them right.
            for (int k = 0; k < columns; ++k)
                row[k]->setTop(kParked);
            break;
        }
        for (int k = 0; k < columns; ++k) {
            row[k]->ZOrder(0);
            row[k]->setVisible(true);
            row[k]->setDragIcon(f.drag_ico[0]);
        }
        f.LaidRows = i + 1;
    }
}

// The background picture loaded into the hidden holder, at the scale.
void loadFormPicture(TablesForm &f, const QString &file)
{
    const double s = scale();
    f.Pict->setFileName(file);
    f.FormPicturePath = file;
    if (s != 1) {
        f.Pict->setProp(plat::FxPicProp::AutoSize, 2);
        f.Pict->setHeight(f.Pict->FXHeight() * s);
        f.Pict->setWidth(f.Pict->FXWidth() * s);
        f.Pict->setProp(plat::FxPicProp::Capture, 5);
    }
}

// A run of rows with the same first-column text shows one tall cell; the hidden cells
// keep their Tags for the check.
void joinEqualFirstCells(TablesForm &f)
{
    const double s = scale();
    const auto &col1 = f.col1;
    for (int k = 0; k + 1 < f.LaidRows; ++k) {
        if (col1[k]->Caption() != col1[k + 1]->Caption())
            continue;
        col1[k + 1]->setVisible(false);
        for (int j = k; j >= 0; --j)
            if (col1[j]->Visible()) {
                col1[j]->setHeight(col1[j]->Height() + col1[k + 1]->Height() - s * tppY());
                break;
            }
    }
}

// The background picture as the window's ground, and the test page's under it.
void showFormPicture(TablesForm &f)
{
    const QImage picture = f.Pict->Picture();
    f.Phon->Move(0, 0, f.Width(), f.Height());
    f.Phon->setPicture(picture);
    f.Phon->ZOrder(1);
    if (f.GroundBeneath)
        f.GroundBeneath(picture);
}

// The caption and the ready label, placed and shown.
void showCaptionAndReady(TablesForm &f, const TableEntry &e)
{
    PlaceControl(*f.invis, e.HideBoxRect);
    PlaceControl(*f.cap, e.CaptionStyle.Place);
    applyStyle(*f.cap, e.CaptionStyle);
    f.cap->setCaption(e.CaptionStyle.Text);
    f.cap->setVisible(true);
    f.invis->setFontSize(18 * scale() * tppX() / plat::kTwipsPerPixel);
    f.invis->setVisible(true);
}

} // namespace

void TablesForm::loadtable()
{
    Sheet = TableSheet{};
    LaidRows = 0;
    ResetTableRows();

    TestState &t = testState();
    TableEntry none;
    TableEntry &e = CurrentExerciseEntry >= 1 && CurrentExerciseEntry <= static_cast<int>(t.TableRegistry.size())
                        ? t.TableRegistry[static_cast<size_t>(CurrentExerciseEntry - 1)]
                        : none;
    plat::Screen::setMousePointer(plat::vbHourglass);
    const bool ok = ReadTableSection(
        shell::FindFile(QStringLiteral("\\ini\\table.ini")), e, Sheet,
        [this](const TextStyleBlock &f, double w, const QString &text) { return measureCell(f, w, text); });
    plat::Screen::setMousePointer(plat::vbDefault);
    if (!ok) {
        setVisible(false);
        // The "a" of "Ошибкa" is Latin, as the pupils have always seen it.
        script::EndWithMessage(QStringLiteral("Ошибкa чтения файла ini\\table.ini"), plat::vbCritical,
                               QStringLiteral("Контрольные вопросы"));
    }

    layRows(*this, e);
    loadFormPicture(*this, e.FormPicture);
    joinEqualFirstCells(*this);
    showFormPicture(*this);
    showCaptionAndReady(*this, e);

    ZOrder(0);
    invis->ZOrder(0);
    setVisible(true);
    SetFocus();
}

void TablesForm::cellDragOver(plat::FxLabel &, plat::ControlBase &source, QChar digit)
{
    const QString tag = source.Tag();
    if (tag.startsWith(digit))
        source.setDragIcon(drag_ico[0]);
    else if (!tag.isEmpty() && QStringLiteral("123").contains(tag.at(0)))
        source.setDragIcon(drag_ico[1]);
}

bool TablesForm::cellDragDrop(plat::FxLabel &cell, plat::ControlBase &source, QChar digit)
{
    plat::Screen::setMousePointer(plat::vbDefault);
    auto *from = dynamic_cast<plat::FxLabel *>(&source);
    if (!from || !source.Tag().startsWith(digit))
        return false; // refused: the layer beeps
    const QString caption = cell.Caption();
    cell.setCaption(from->Caption());
    from->setCaption(caption);
    const QString tag = cell.Tag();
    cell.setTag(from->Tag());
    from->setTag(tag);
    return true;
}

void TablesForm::invis_Click()
{
    invis->setVisible(false);
    testState().AnswerLogText = QStringLiteral(" Таблица: ") + script::TrimBlanks(cap->Caption());
    CheckTable();
}

void TablesForm::CheckTable()
{
    TestState &t = testState();
    if (t.AnswerChecked)
        return;
    t.AnswerChecked = true;
    ++t.TestQuestions; // one question per table, whatever its rows
    bool right = true;
    for (int i = 0; i < LaidRows; ++i) {
        if (i >= Sheet.AnswerRowCount()) {
            // A row without its key: the file is broken, the pupil is not to blame. The
            // test goes on with the table counted as not right.
            plat::MsgBox(QStringLiteral("Ошибки в структуре файла."), plat::vbCritical);
            t.AnswerLogText.clear();
            finishCheck();
            return;
        }
        QString join = col1[i]->Tag() + col2[i]->Tag();
        if (Sheet.ColCount == 3)
            join += col3[i]->Tag();
        if (join != Sheet.RowAnswer[static_cast<size_t>(i)]) {
            right = false;
            break;
        }
    }
    if (right)
        ++t.TestRight;
    plat::DoEvents();
    QPointer<TablesForm> alive(this);
    ReportAnswer(right, FormPicturePath);
    if (!alive)
        return;
    finishCheck();
}

void TablesForm::finishCheck()
{
    ZOrder(1);
    setVisible(false);
    plat::DoEvents();
    script::ExecCommand(QStringLiteral("Video"));
    testState().AnswerChecked = false;
}

void TablesForm::Form_Click()
{
    shell::Delay(0.05f);
    lecture::FR_AviForm *avi = lecture::FR_AviIfLoaded();
    if (!avi || !lecture::IsPlaying(avi->Video))
        return;
    avi->Video->command(plat::MediaCmd::Close);
    plat::DoEvents();
    if ((avi = lecture::FR_AviIfLoaded()))
        avi->Video_Notify();
}

TablesForm &Tables() { return g_tables.get(); }

void UnloadTables() { g_tables.unload(); }

void RunTableExercise(int entry, std::function<void(const QImage &)> groundBeneath)
{
    plat::DoEvents();
    TablesForm &w = Tables();
    w.CurrentExerciseEntry = entry;
    w.GroundBeneath = std::move(groundBeneath);
    plat::Screen::setMousePointer(plat::vbHourglass);
    w.setVisible(true);
    w.loadtable();
    plat::DoEvents();
    const QPointer<TablesForm> alive(&w);
    while (alive && alive->Visible()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
}

namespace {

// The other exercise windows take no drops: a table cell dragged over them (an effect
// label, the only thing the exercises drag) stops being dragged and stays where it was.
void CancelStrayCellDrag(plat::ControlBase &source)
{
    if (dynamic_cast<plat::FxLabel *>(&source))
        source.Drag(plat::vbCancelDrag);
}

} // namespace

void RefuseStrayCellDrags(std::initializer_list<plat::ControlBase *> controls)
{
    for (plat::ControlBase *c : controls)
        c->onDragOver = [](plat::ControlBase &source, double, double, int) { CancelStrayCellDrag(source); };
}

} // namespace exercises
