#include "exercises/crosswrd.h"

#include "exercises/writable_state.h"
#include "lecture/keys.h"
#include "exercises/answer_report.h"
#include "exercises/styled_controls.h"
#include "exercises/tables.h"
#include "exercises/test_state.h"
#include "lecture/fr_avi.h"
#include "lecture/video.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/trace.h"
#include "platform/fx/fxpointer.h"
#include "script/dispatcher.h"
#include "script/fatal.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/state.h"

#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace exercises {

namespace {

using plat::FxProp;

plat::FormSlot<CrossWrdForm> g_open;

const QString kCrossFile = QStringLiteral("ini\\cross.ini");
constexpr int32_t kYellow = 0x00FFFF; // RGB(255, 255, 0) as 0x00BBGGRR
constexpr int32_t kNumberColor = 0x000000;

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }
int scale() { return shell::state().ScaleFactor; }

QLineEdit *lineOf(plat::TextBox *box) { return static_cast<QLineEdit *>(box->editor()); }

} // namespace

CrossWrdForm::CrossWrdForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("CrossWrd"));
    setVisible(false);
    setBackColor(0xFFFFFF);
    setFontName(QStringLiteral("MS Sans Serif"));
    setFontBold(true);
    Move(0, 0, 9600, 7200);

    Phon = new plat::Image(this);
    Phon->setName(QStringLiteral("Phon"));
    Phon->setStretch(true);
    Phon->Move(0, 0, 9600, 7200);
    Phon->setVisible(false);
    Phon->onClick = [this] { Form_Click(); };
    Pict = new plat::FxPic(this);
    Pict->setName(QStringLiteral("Pict"));
    Pict->setVisible(false);
    cap = ExerciseLabel(this, QStringLiteral("cap"));
    for (int k = 0; k < 2; ++k) {
        define[k] = ExerciseLabel(this, QStringLiteral("define"), k);
        quest[k] = ExerciseLabel(this, QStringLiteral("quest"), k);
    }
    for (int i = 0; i < kMaxCrosswordCells; ++i) {
        plat::TextBox *w = W[i] = new plat::TextBox(this);
        w->setName(QStringLiteral("W"));
        w->setIndex(i);
        w->setVisible(false);
        w->setMaxLength(1);
        w->setBackColor(0xFFFFFF);
        w->setFontName(QStringLiteral("MS Sans Serif"));
        w->setFontBold(true);
        lineOf(w)->setAlignment(Qt::AlignCenter);
        w->onChange = [this, i] { W_Change(i); };
        w->onKeyDown = [this, i](int &keyCode, int shift) { W_KeyDown(i, keyCode, shift); };
        w->editor()->installEventFilter(this);
    }
    for (int n = 0; n <= kMaxCrosswordWords; ++n) {
        L[n] = ExerciseLabel(this, QStringLiteral("L"), n);
        L[n]->setProp(FxProp::TextColor, kNumberColor);
        L[n]->setFontName(QStringLiteral("MS Sans Serif"));
        L[n]->setFontBold(true);
        L[n]->Move(0, 0, 210, 180);
    }
    test = new plat::Label(this);
    test->setName(QStringLiteral("test"));
    test->setVisible(false);
    test->setAutoSize(true);
    test->setWordWrap(true);
    Abc = new plat::ListBox(this);
    Abc->setName(QStringLiteral("Abc"));
    Abc->Move(0, 0, 600, 6000);
    Abc->setVisible(false);
    Abc->onClick = [this] { Abc_Click(); };
    display = new plat::CheckBox(this);
    display->setName(QStringLiteral("display"));
    display->setVisible(false);
    display->onClick = [this] { display_Click(); };
    invis = ExerciseLabel(this, QStringLiteral("invis"));
    invis->setCaption(QStringLiteral("Ответ готов"));
    invis->setFontName(QStringLiteral("Arial"));
    invis->setFontBold(true);
    // Dark red on a light ground, as on the test window's pages.
    invis->setProp(FxProp::TextColor, 0x0000A0);
    invis->setProp(FxProp::BackStyle, 1);
    invis->setProp(FxProp::BackColor, 0xD8F4FF);
    invis->setProp(FxProp::Alignment, 6);
    invis->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    invis->Move(7200, 6600, 2200, 400);
    invis->onClick = [this] { invis_Click(); };

    onClick = [this] { Form_Click(); };
    onKeyDown = [](int &keyCode, int) { lecture::QuitOnF4(keyCode); };
    RefuseStrayCellDrags({this, Phon}); // the crossword has nothing to drag of its own
    onLoad = [this] { Form_Load(); };
    g_open.hold(this);
}

CrosswordGeometry CrossWrdForm::geometry() const
{
    CrosswordGeometry g;
    g.Px = tppX();
    g.Py = tppY();
    g.Scale = scale();
    g.NumberHeight = L[1]->Height();
    return g;
}

void CrossWrdForm::Form_Load()
{
    shell::ScaleForm(*this);
    setBackColor(0xFFFFFF);
    shell::FitFormToPicArea(*this);
    Phon->Move(0, 0, Width(), Height());
    plat::Screen::setMousePointer(plat::vbHourglass);
    ReadCrosswordDefaults(shell::FindFile(u'\\' + kCrossFile));
    const double letterSize = 8.25 * scale() * tppY() / plat::kTwipsPerPixel;
    invis->setFontSize(18 * scale() * tppY() / plat::kTwipsPerPixel);
    const CrosswordGeometry g = geometry();
    for (plat::TextBox *w : W) {
        w->setFontSize(letterSize);
        w->setWidth(g.cellWidth());
        w->setHeight(g.cellHeight());
    }
    for (plat::FxLabel *l : L) {
        l->setFontSize(letterSize);
        if (shell::state().EditionNumber != 20)
            l->setProp(FxProp::TextColor, kYellow);
    }
    Abc->setLeft(Width() - Abc->Width());
    Abc->setTop(Height() - Abc->Height());
    plat::Screen::setMousePointer(plat::vbDefault);
}

void CrossWrdForm::showHeading(int direction, const CrosswordEntry &before, PlaceRect &rect)
{
    plat::FxLabel &d = *define[direction];
    StyleLabel(*test, before.Layout.TextStyle);
    test->setCaption(direction == 1 ? QStringLiteral("По горизонтали:") : QStringLiteral("По вертикали:"));
    test->setTop(rect.Top);
    test->setLeft(rect.Left);
    test->setWidth(rect.Width);
    d.setCaption(test->Caption());
    d.setLeft(test->Left());
    d.setTop(test->Top());
    d.setWidth(test->Width());
    d.setHeight(test->Height());
    StyleLabel(d, before.Layout.TextStyle);
    d.setProp(FxProp::LinkLook, true);
    d.setVisible(true);
    quest[direction]->setCaption(QString());
    rect.Top = static_cast<float>(rect.Top + d.Height() + scale() * 120.0 / 2.0 * tppX() / plat::kTwipsPerPixel);
}

void CrossWrdForm::placeWordControls(int firstCell, int number)
{
    const std::vector<CrosswordCell> &cells = Grid.cells();
    for (int i = firstCell; i < Grid.cellCount(); ++i) {
        plat::TextBox &w = *W[i];
        const CrosswordCell &c = cells[static_cast<size_t>(i)];
        w.Move(c.Left, c.Top);
        w.setTag(QString(c.Tag));
        if (i != firstCell)
            w.ZOrder(0);
        w.setVisible(true);
    }
    const CrosswordNumber &n = Grid.numbers()[static_cast<size_t>(number - 1)];
    plat::FxLabel &l = *L[number];
    l.Move(n.Left, n.Top);
    l.ZOrder(0);
    l.setVisible(true);
    l.setCaption(QString::number(number));
}

void CrossWrdForm::display_Click()
{
    Grid = CrosswordGrid(geometry());
    for (plat::FxLabel *l : L)
        l->setTop(0);
    for (plat::TextBox *w : W)
        w->setTop(0);

    const CrosswordSection section = readSection();
    Entry = section.Entry;
    placeSteps(section);
    showGroundAndReady();
}

// The section of the crossword's entry in the crossword file; a section that cannot be read
// ends the program with the file's message.
CrosswordSection CrossWrdForm::readSection() const
{
    const TestState &t = testState();
    const QString name = ExerciseEntry >= 1 && ExerciseEntry <= static_cast<int>(t.CrosswordRegistry.size())
                             ? t.CrosswordRegistry[static_cast<size_t>(ExerciseEntry - 1)].Name
                             : QString();
    plat::Screen::setMousePointer(plat::vbHourglass);
    const CrosswordSection section = ReadCrosswordSection(shell::FindFile(u'\\' + kCrossFile), name);
    plat::Screen::setMousePointer(plat::vbDefault);
    if (section.Result != -1) {
        plat::trace(plat::TraceTopic::Commands, QStringLiteral("crossword %1 refused: %2").arg(name, section.Fault));
        // The Latin "a" in the message is as the program always showed it.
        script::EndWithMessage(QStringLiteral("Ошибкa чтения файла ") + kCrossFile, plat::vbCritical,
                               QStringLiteral("Контрольные вопросы"));
    }
    return section;
}

// The headings and the words in the order the section gives them, then the two clue lists
// in their rectangles.
void CrossWrdForm::placeSteps(const CrosswordSection &section)
{
    // A heading moves its rectangle's Top below itself; a later key line of the section
    // that sets the rectangle again wins, as it came after.
    struct Moved {
        bool any = false;
        PlaceRect fromFile, moved;
    };
    std::array<Moved, 2> moved;
    auto same = [](const PlaceRect &a, const PlaceRect &b) {
        return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
    };
    for (const CrosswordStep &step : section.Steps) {
        const int k = step.Direction == 1 ? 1 : 0;
        if (step.kind == CrosswordStep::Heading) {
            const PlaceRect fromFile = k == 1 ? step.Before.HorizRect : step.Before.VertRect;
            PlaceRect rect = moved[k].any && same(moved[k].fromFile, fromFile) ? moved[k].moved : fromFile;
            showHeading(k, step.Before, rect);
            moved[k] = {true, fromFile, rect};
            continue;
        }
        const int first = Grid.cellCount();
        Grid.placeWord(step.Text, k, step.Column, step.Row, step.Clue);
        placeWordControls(first, static_cast<int>(Grid.numbers().size()));
        quest[k]->setCaption(Grid.clues(k));
    }
    for (int k : {1, 0}) {
        PlaceRect &rect = k == 1 ? Entry.HorizRect : Entry.VertRect;
        if (moved[k].any && same(moved[k].fromFile, rect))
            rect = moved[k].moved;
        StyleLabel(*quest[k], Entry.Layout.TextStyle);
        PlaceControl(*quest[k], rect);
        quest[k]->setVisible(true);
    }
}

// The background picture (under the test page too), the ready label and the caption; the
// form comes up with the first word's box holding the keyboard.
void CrossWrdForm::showGroundAndReady()
{
    Pict->setFileName(Entry.Layout.FormPicture);
    PicturePath = Entry.Layout.FormPicture;
    const QImage background = Pict->Picture();
    Phon->setPicture(background);
    Phon->setVisible(!background.isNull());
    Phon->ZOrder(1);
    if (GroundBeneath)
        GroundBeneath(background);
    Pict->setVisible(false);

    // A file without HIDEBOX would leave the ready label without a size, and the pupil
    // with no way to hand the crossword in: it keeps its own place then.
    const PlaceRect &box = Entry.Layout.HideBoxRect;
    if (box.Width > 0 && box.Height > 0)
        PlaceControl(*invis, box);
    PlaceControl(*cap, Entry.Layout.CaptionStyle.Place);
    StyleLabel(*cap, Entry.Layout.CaptionStyle);
    cap->setCaption(Entry.Layout.CaptionStyle.Text);

    invis->setVisible(true);
    invis->ZOrder(0);
    setVisible(true);
    ZOrder(0);
    giveFocus(0);
}

void CrossWrdForm::giveFocus(int i)
{
    W[i]->SetFocus();
    W_GotFocus(i); // also where the window does not hold the keyboard yet
}

void CrossWrdForm::W_GotFocus(int i)
{
    if (i != m_movedOnto)
        m_movedOnto = -1;
    CurrentCell = i;
    W[i]->ZOrder(0);
    if (!W[i]->Text().isEmpty())
        lineOf(W[i])->selectAll();
}

void CrossWrdForm::W_Change(int i)
{
    if (m_writing || i >= Grid.cellCount())
        return;
    const CrosswordGrid::Input in = Grid.enter(i, W[i]->Text());
    if (in.rejected) {
        plat::Beep();
        plat::MsgBox(QStringLiteral("При разгадывании кроссворда можно использовать только русские буквы!"),
                     plat::vbExclamation);
    }
    m_writing = true;
    W[i]->setText(in.text);
    for (int j : Grid.twinsOf(i))
        W[j]->setText(in.text);
    m_writing = false;
    if (in.focus < 0)
        return;
    const std::vector<int> twins = Grid.twinsOf(i);
    giveFocus(in.focus);
    m_movedOnto = std::find(twins.begin(), twins.end(), in.focus) != twins.end() ? in.focus : -1;
}

int CrossWrdForm::cellTaking(int i, const QString &typed)
{
    // The focus stands on the twin of the square just filled, so the pupil may go on along
    // either word: the same letter again goes on along the twin's word (the eventFilter),
    // another letter is the next one of that word, and the square keeps its letter.
    if (i != m_movedOnto)
        return i;
    const QString letter = CrosswordGrid::normalised(typed);
    if (!CrosswordGrid::acceptable(letter) || letter == W[i]->Text())
        return i;
    const int next = Grid.nextFocus(i);
    if (next < 0)
        return i;
    giveFocus(next);
    return next;
}

void CrossWrdForm::W_KeyDown(int i, int &keyCode, int)
{
    lecture::QuitOnF4(keyCode); // as in the test and table windows
    if (keyCode != plat::vbKeyF1)
        return;
    keyCode = 0;
    W[i]->setText(W[i]->Tag());
}

void CrossWrdForm::Abc_Click()
{
    const QString letter = Abc->Text();
    if (!letter.isEmpty() && CurrentCell >= 0 && CurrentCell < kMaxCrosswordCells)
        W[cellTaking(CurrentCell, letter)]->setText(letter);
}

void CrossWrdForm::invis_Click()
{
    invis->setVisible(false);
    testState().AnswerLogText = QStringLiteral(" Кроссворд.");
    CheckCrossword();
}

void CrossWrdForm::CheckCrossword()
{
    TestState &t = testState();
    if (t.AnswerChecked)
        return;
    t.AnswerChecked = true;
    const bool solved = Grid.solved();
    if (solved) {
        t.TestRight += 3;
        t.TestQuestions += 3;
    } else {
        t.TestQuestions += 1;
    }
    plat::DoEvents();
    ReportAnswer(solved, PicturePath);
    plat::DoEvents();
    script::ExecCommand(QStringLiteral("Video"));
    // Hidden here; whoever waits for the window unloads it once this handler is over.
    ZOrder(1);
    setVisible(false);
    t.AnswerChecked = false;
}

void CrossWrdForm::Form_Click()
{
    shell::Delay(0.05f);
    lecture::FR_AviForm &avi = lecture::FR_Avi();
    if (lecture::IsPlaying(avi.Video)) {
        avi.Video->command(1); // close the reaction clip
        plat::DoEvents();
        avi.Video_Notify();
    }
    // The click took the keyboard from the cells: the pupil types on in the current one.
    if (isVisible() && CurrentCell >= 0 && CurrentCell < Grid.cellCount())
        giveFocus(CurrentCell);
}

bool CrossWrdForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) {
        for (int i = 0; i < Grid.cellCount(); ++i) {
            if (W[i]->editor() != watched)
                continue;
            if (event->type() == QEvent::FocusIn) {
                W_GotFocus(i);
            } else {
                // A letter typed on a filled cell replaces it, however the cell got the
                // focus (a click puts the cursor behind the letter).
                const auto *key = static_cast<QKeyEvent *>(event);
                if (key->text().isEmpty() || !key->text().at(0).isPrint() || W[i]->Text().isEmpty())
                    break;
                if (const int taking = cellTaking(i, key->text()); taking != i) {
                    W[taking]->setText(key->text());
                    return true;
                }
                if (CrosswordGrid::normalised(key->text()) == W[i]->Text()) {
                    // The letter the cell already shows changes no text, yet the pupil
                    // goes on along the word (a word ending on a crossing hands the
                    // focus to its twin, which already holds the letter).
                    const int next = Grid.nextFocus(i);
                    if (next >= 0)
                        giveFocus(next);
                    return true;
                }
                lineOf(W[i])->selectAll();
            }
            break;
        }
    }
    return plat::Form::eventFilter(watched, event);
}

CrossWrdForm *CrossWrdIfOpen() { return g_open.peek(); }

CrossWrdForm &OpenCrossword(int16_t entry, std::function<void(const QImage &)> groundBeneath)
{
    plat::Screen::setMousePointer(plat::vbHourglass);
    CrossWrdForm *form = g_open.loaded() ? g_open.peek() : new CrossWrdForm;
    form->Load();
    form->ExerciseEntry = entry;
    form->GroundBeneath = std::move(groundBeneath);
    form->display->setValue(1 - form->display->Value());
    shell::FillAbc(*form);
    form->ZOrder(0);
    plat::DoEvents();
    return *form;
}

void RunCrossword(int16_t entry, std::function<void(const QImage &)> groundBeneath)
{
    QPointer<CrossWrdForm> form = &OpenCrossword(entry, std::move(groundBeneath));
    while (form && form->isVisible()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    if (form)
        plat::Form::Unload(form.data());
}

} // namespace exercises
