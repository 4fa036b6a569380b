/*
 * Runs one paragraph test in a window: it shows the fragments in order, takes the answers and
 * counts the right ones. Form_Load opens the records and calls ShowFragment until a question waits
 * for the pupil; a click on the ready label goes through invis_Click to CheckAnswer, which judges,
 * reports and moves on. CurrentFragment counts from 1 and is already one ahead while a question is
 * on screen. For a question the controls are hidden, reset, laid out and only then shown. The
 * marks live in the Tags of the answer labels, the scores and the log text in testState().
 */
#include "exercises/check_para.h"

#include "exercises/writable_state.h"
#include "lecture/keys.h"
#include "exercises/answer_report.h"
#include "exercises/crosswrd.h"
#include "exercises/question_markup.h"
#include "exercises/styled_controls.h"
#include "exercises/tables.h"
#include "exercises/test_state.h"
#include "lecture/link_run.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/runtime/runtime.h"
#include "platform/fx/fxpointer.h"
#include "reference/linked_text.h"
#include "script/arguments.h"
#include "script/call_levels.h"
#include "script/dispatcher.h"
#include "shell/delay.h"
#include "shell/folders.h"
#include "shell/layout.h"
#include "shell/state.h"
#include "lecture/fr_photo.h"
#include "stage/illustration.h"
#include "services/stage_services.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace exercises {

namespace {

using plat::FxProp;

plat::FormSlot<CheckParaForm> g_open;

// A top so far above the window that a control left visible there is out of sight.
constexpr double kParked = -10000;

double tppX() { return plat::Screen::TwipsPerPixelX(); }
double tppY() { return plat::Screen::TwipsPerPixelY(); }
int scale() { return shell::state().ScaleFactor; }
// The gap that stands wherever the scheme gives none: 4 design pixels.
double defaultGap() { return scale() * 120.0 / 2.0 * tppX() / plat::kTwipsPerPixel; }

// The measuring label's place, size and caption go to the target, which is wider by the
// room of its mark picture.
void copyLabelLayout(const plat::Label &s, plat::FxLabel &t)
{
    QString caption = s.Caption();
    caption.replace(QStringLiteral("//"), shell::state().LineEndCRLF);
    t.setCaption(caption);
    t.setLeft(s.Left());
    t.setTop(s.Top());
    // TextOffsetX is in pixels and has to be set before this call. With an offset of 20 and 15
    // twips to the pixel the target gets 300 twips more, so its text keeps the width it was
    // measured with.
    t.setWidth(s.Width() + tppX() * t.propInt(FxProp::TextOffsetX));
    t.setHeight(s.Height());
}

// The measuring label at the running top of the rectangle; the top moves past it.
void placeTextInRect(plat::Label &l, double indent, PlaceRect &r, const QString &text, double gap)
{
    // The label sizes itself and wraps, so the width has to be set before the height is read. A
    // top of 600, a text 300 high and a gap of 60 leave the running top at 960.
    l.setLeft(r.Left + indent);
    l.setTop(r.Top);
    l.setWidth(r.Width - indent);
    l.setCaption(text);
    r.Top = static_cast<float>(r.Top + l.Height() + gap);
}

// A fill-in box's text against the alternatives of its Tag, both upper-cased; a Tag that
// begins with "," is one alternative as a whole.
bool blankIsRight(const QString &text, const QString &tag)
{
    // With the tag "cat,dog" a typed "Dog" is right. Nothing is trimmed here, so a blank inside
    // the tag, as in "cat, dog", belongs to the alternative. The leading-comma case lets a gap ask
    // for the comma itself, which the split would lose.
    const QString typed = plat::upperCase(text);
    const QStringList alternatives = tag.startsWith(u',') ? QStringList{tag} : tag.split(u',');
    return std::any_of(alternatives.begin(), alternatives.end(),
                       [&](const QString &a) { return plat::upperCase(a) == typed; });
}

} // namespace

// Creates all the controls once; the fragments later only move, fill and show them. The array
// sizes are therefore the limits of one question, such as 15 answer rows and 10 links.
CheckParaForm::CheckParaForm() : plat::Form(plat::Form::Hosted)
{
    setName(QStringLiteral("CheckPara"));
    setVisible(false);
    // The form sees a key before the focused control does, so the F4 handler below also works
    // while the pupil types in a gap.
    setKeyPreview(true);
    setBackColor(0xFFFFFF);
    setFontName(QStringLiteral("Arial Cyr"));
    setFontBold(true);
    Move(0, 0, 9600, 7200);

    Phon = new plat::Image(this);
    Phon->setName(QStringLiteral("Phon"));
    Phon->setStretch(true);
    Phon->Move(0, 0, 9600, 7200);
    Phon->onClick = [this] { Form_Click(); };
    Phon->setVisible(false); // shown once a page brings its picture
    Pict = new plat::FxPic(this);
    Pict->setName(QStringLiteral("Pict"));
    Pict->setVisible(false);
    cap = ExerciseLabel(this, QStringLiteral("cap"));
    quest = ExerciseLabel(this, QStringLiteral("quest"));
    for (int i = 0; i < 15; ++i) {
        answ[i] = ExerciseLabel(this, QStringLiteral("answ"), i);
        answ[i]->onClick = [this, i] { answ_Click(i); };
        thermin[i] = new plat::ComboBox(this, 2);
        thermin[i]->setName(QStringLiteral("thermin"));
        thermin[i]->setIndex(i);
        // Sorting means that a term's position in the box says nothing about its number in the
        // fragment, which is why CheckAnswer compares the texts.
        thermin[i]->setSorted(true);
        thermin[i]->setVisible(false);
        thermin[i]->setEnabled(false);
    }
    for (int i = 0; i < 13; ++i) {
        Inp[i] = new plat::TextBox(this);
        Inp[i]->setName(QStringLiteral("Inp"));
        Inp[i]->setIndex(i);
        Inp[i]->setVisible(false);
        Inp[i]->editor()->installEventFilter(this);
    }
    for (int i = 0; i < 10; ++i) {
        FXPod[i] = ExerciseLabel(this, QStringLiteral("FXPod"), i);
        FXPod[i]->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
        FXPod[i]->setProp(FxProp::LinkLook, true);
        // A link of several words stands on its line whole, over its caption's dotted place.
        FXPod[i]->setWordWrap(false);
        FXPod[i]->onClick = [this, i] { FXPod_Click(i); };
    }
    Abc = new plat::ListBox(this);
    Abc->setName(QStringLiteral("Abc"));
    Abc->Move(0, 0, 600, 6000);
    Abc->setVisible(false);
    Abc->onClick = [this] { Abc_Click(); };
    test = new plat::Label(this);
    test->setName(QStringLiteral("test"));
    test->setVisible(false);
    test->setAutoSize(true);
    test->setWordWrap(true);
    invis = ExerciseLabel(this, QStringLiteral("invis"));
    invis->setCaption(QStringLiteral("Ответ готов"));
    invis->setFontBold(true);
    // Dark red on a light ground: readable over any page picture.
    invis->setProp(FxProp::TextColor, 0x0000A0);
    invis->setProp(FxProp::BackStyle, 1);
    invis->setProp(FxProp::BackColor, 0xD8F4FF);
    invis->setProp(FxProp::Alignment, 6);
    invis->setProp(FxProp::MousePointer, plat::kFxLinkPointer);
    // Within the 9600 by 7200 design window this puts the right edge at 9400 and the bottom edge
    // at 7000, leaving 200 twips free on both sides.
    invis->Move(7200, 6600, 2200, 400);
    invis->onClick = [this] { invis_Click(); };

    onClick = [this] { Form_Click(); };
    RefuseStrayCellDrags({this, Phon});
    for (plat::FxLabel *a : answ)
        RefuseStrayCellDrags({a});
    onKeyDown = [](int &keyCode, int) { lecture::QuitOnF4(keyCode); };
    onLoad = [this] { Form_Load(); };
}

// Notes which gap got the focus and passes the event on, so the edit box still handles it.
// BlankFocus keeps its value when the focus leaves, and so Abc_Click and FXPod_Click can find the
// gap again.
bool CheckParaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        for (int k = 0; k < 13; ++k)
            if (Inp[k]->editor() == watched)
                BlankFocus = k;
    return plat::Form::eventFilter(watched, event);
}

QImage CheckParaForm::markPicture(bool marked) const
{
    // The box is 16 pixels square at scale 1 and 32 at scale 2. The TextOffsetX of 20 per scale
    // step in choiceLayout is the room for it plus 4 pixels.
    const int s = 16 * scale();
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5 * scale()));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5 * scale(), 1.5 * scale(), s - 3.0 * scale(), s - 3.0 * scale()));
    if (marked) {
        p.setPen(QPen(QColor(0, 120, 0), 2.5 * scale()));
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.22, s * 0.5), QPointF(s * 0.42, s * 0.75), QPointF(s * 0.8, s * 0.25)}));
    }
    return img;
}

void CheckParaForm::Form_Load()
{
    shell::ScaleForm(*this);
    setBackColor(0xFFFFFF); // the page is white where no picture covers it
    shell::FitFormToPicArea(*this);
    // Comes after the fit, because the background takes its size from the fitted form.
    Phon->Move(0, 0, Width(), Height());
    TestState &t = testState();
    t.AnswerChecked = false;
    CurrentFragment = 1;
    ResetFragmentControls();
    OpenTestRecords();
    for (;;) {
        // Code -2 means that an exercise or script has already run to its end, so the loop goes
        // straight to the next fragment. With -1 a question is waiting, and CheckAnswer carries on
        // from the pupil's click.
        const int code = ShowFragment(CurrentFragment);
        if (CurrentFragment > t.TestFragments()) {
            endTest();
            return;
        }
        if (code != -2)
            return;
    }
}

// Gives the lecture screen back, enabled and in front. TestDone also tells the window's Show to
// keep the ready label hidden.
void CheckParaForm::endTest()
{
    lecture::FR_Photo().setEnabled(true);
    lecture::FR_Photo().ZOrder(0);
    TestState &t = testState();
    t.TestDone = true;
    t.AnswerChecked = false;
}

// The counts go to 0 together with the controls. A term question lays out no markup, so without
// this ShowFragmentControls would bring back the links and gaps of the question before.
void CheckParaForm::HideFragmentControls()
{
    quest->setVisible(false);
    cap->setVisible(false);
    for (int k = 0; k < 15; ++k) {
        answ[k]->setProp(FxProp::Picture, QImage());
        answ[k]->setVisible(false);
        thermin[k]->setVisible(false);
        thermin[k]->setEnabled(false);
    }
    LinkCount = 0;
    for (plat::FxLabel *l : FXPod)
        l->setVisible(false);
    BlankCount = 0;
    for (int k = 0; k < 12; ++k)
        Inp[k]->setVisible(false);
    Abc->setVisible(false);
}

// Returns the rows to a neutral state before a layout. The TextOffsetX of 0 is more than looks:
// answ_Click takes it as the sign of a row that cannot be marked, and only choiceLayout raises it
// again.
void CheckParaForm::ResetFragmentControls()
{
    quest->setTop(kParked);
    quest->setVisible(false);
    cap->setTop(kParked);
    cap->setVisible(false);
    for (int k = 0; k < 15; ++k) {
        plat::FxLabel &a = *answ[k];
        a.setProp(FxProp::Picture, QImage());
        a.setProp(FxProp::TextOffsetX, 0);
        a.setProp(FxProp::MousePointer, plat::vbDefault);
        a.setTop(kParked);
        a.setTag(QStringLiteral(" 0"));
        a.setVisible(false);
        thermin[k]->setTop(kParked);
        thermin[k]->Clear();
        thermin[k]->setVisible(false);
    }
    m_placedAnswers.fill(false);
    m_placedCombos.fill(false);
}

void CheckParaForm::ShowFragmentControls()
{
    // Made visible for term questions too, where termLayout never places it: it then still stands
    // at kParked.
    quest->setVisible(true);
    cap->setVisible(true);
    // Placed by the layout, not by Top > 0: an item at the rectangle's top edge (Top 0)
    // is shown as well as judged.
    for (int k = 0; k < 15; ++k) {
        answ[k]->setVisible(m_placedAnswers[k]);
        thermin[k]->setVisible(m_placedCombos[k]);
    }
    // Links and gaps lie over places inside the text of quest, so they have to be raised above it.
    for (int k = 0; k < LinkCount; ++k) {
        FXPod[k]->ZOrder(0);
        FXPod[k]->setVisible(true);
    }
    for (int k = 0; k < BlankCount; ++k) {
        Inp[k]->ZOrder(0);
        Inp[k]->setVisible(true);
    }
    // For pupils who work with the mouse alone, a list of characters stands at the right edge. Its
    // last item "<" is no character to type: Abc_Click takes it as the order to erase one.
    if (shell::state().MouseOnly == 1 && BlankCount > 0) {
        Abc->setTop(0);
        Abc->setLeft(Width() - Abc->Width());
        shell::FillAbc(*this);
        Abc->setVisible(false);
        for (char c = '0'; c <= '9'; ++c)
            Abc->AddItem(QString(QLatin1Char(c)));
        Abc->AddItem(QStringLiteral("<"));
        Abc->setVisible(true);
        Abc->ZOrder(0);
    }
    // Raised last, so that none of the controls raised above can cover it.
    invis->ZOrder(0);
}

QString CheckParaForm::layOutMarkup(const QString &markup)
{
    const shell::ShellState &s = shell::state();
    // The font is changed before the measuring, as the widths and the line height are taken from
    // the font that quest has at that moment.
    if (quest->FontName() == s.FontSansSerif)
        quest->setFontName(s.FontArial);
    const reference::TextMeasure measure = reference::MeasureIn(quest->font());
    MarkupMetrics m;
    m.textWidth = [measure](const QString &text) { return measure(text); };
    m.lineHeight = reference::LinePitchOf(quest->font());
    const MarkupLayout layout = LayoutQuestionMarkup(markup, quest->Left(), quest->Top(), quest->Width(),
                                                     quest->propInt(FxProp::TextOffsetY) * tppY(), tppX(), m);
    for (plat::FxLabel *l : FXPod) {
        l->setVisible(false);
        // A link stands in for a piece of the question's line, so it copies the font and colour of
        // quest.
        l->setFontName(quest->FontName());
        l->setFontSize(quest->FontSize());
        l->setFontBold(quest->FontBold());
        l->setProp(FxProp::TextColor, quest->propInt(FxProp::TextColor));
        l->setHeight(m.lineHeight - s.ScaleFactor * tppX());
    }
    for (int k = 0; k < 12; ++k) {
        Inp[k]->setVisible(false);
        Inp[k]->setFontName(quest->FontName());
        // Nine tenths of the text size and of the line height keep a box inside its line: a line
        // of 300 twips gets a box of 270.
        Inp[k]->setFontSize(0.9 * quest->FontSize());
        Inp[k]->setHeight(0.9 * m.lineHeight);
    }
    // This count and LinkCount below index Inp and FXPod directly, so the layout must not return
    // more places than those arrays hold.
    BlankCount = static_cast<int>(layout.blanks.size());
    for (int k = 0; k < BlankCount; ++k) {
        const MarkupPlace &p = layout.blanks[static_cast<size_t>(k)];
        Inp[k]->setTag(p.tag);
        Inp[k]->Move(p.left, p.top, p.width, Inp[k]->Height());
    }
    if (!layout.overflowTag.isEmpty())
        Inp[12]->setTag(layout.overflowTag);
    LinkCount = static_cast<int>(layout.links.size());
    for (int k = 0; k < LinkCount; ++k) {
        const MarkupPlace &p = layout.links[static_cast<size_t>(k)];
        FXPod[k]->setTag(p.tag);
        FXPod[k]->setCaption(p.caption);
        FXPod[k]->Move(p.left, p.top, p.width, FXPod[k]->Height());
    }
    quest->setCaption(layout.display);
    return layout.display;
}

void CheckParaForm::choiceLayout(TestFragment &f)
{
    const double gap = f.RectDistance > 0 ? f.RectDistance : defaultGap();
    // The question's box is sized to the text as shown, markup resolved.
    const QString shown = layOutMarkup(f.QuestionText());
    const PlaceRect &tp = f.TextStyle.Place;
    StyleLabel(*test, f.TextStyle);
    // Four zeros mean that the scheme gives the question no place of its own. It then takes the
    // top of the shared rectangle and pushes the answers down.
    if (tp.Left == 0 && tp.Top == 0 && tp.Width == 0 && tp.Height == 0) {
        placeTextInRect(*test, 0, f.LayoutRect, shown, gap);
    } else {
        // The scheme places the question itself: its left, top and width; the height
        // follows the wrapped text, and the answers stack from the rectangle's top.
        PlaceRect own = tp;
        placeTextInRect(*test, 0, own, shown, 0);
    }
    copyLabelLayout(*test, *quest);
    StyleLabel(*quest, f.TextStyle);
    // The first pass gave only the text to measure, while quest was still parked. Now that quest
    // has its real place and font, the second pass puts the gaps and links where they belong.
    layOutMarkup(f.QuestionText());

    for (int i = 0; i < f.AnswerCount && i < 15; ++i) {
        plat::FxLabel &a = *answ[i];
        a.setProp(FxProp::Picture, markPicture(false));
        a.setProp(FxProp::PicturePlacement, 10);
        // Has to precede copyLabelLayout, which widens the row by this offset. It also makes the
        // row answer to clicks.
        a.setProp(FxProp::TextOffsetX, 20 * scale());
        a.setProp(FxProp::MousePointer, plat::kFxLinkPointer);
        a.ZOrder(0);
        StyleLabel(*test, f.AnswerStyle);
        // The running top is the fragment's own LayoutRect.Top, so each row starts below the one
        // before, and the moved top stays in the fragment afterwards.
        placeTextInRect(*test, defaultGap(), f.LayoutRect, f.AnswerTexts[static_cast<size_t>(i)], gap);
        f.LayoutRect.Top = static_cast<float>(f.LayoutRect.Top + f.RectDistance);
        copyLabelLayout(*test, a);
        StyleLabel(a, f.AnswerStyle);
        m_placedAnswers[i] = true;
    }
}

// Each row has a term box at the left and its definition to the right. With a box 3000 wide and a
// distance of 60, the definition starts 3060 into the rectangle; a rectangle of 9000 leaves it
// 5940.
void CheckParaForm::termLayout(TestFragment &f)
{
    const double gap = f.RectDistance > 0 ? f.RectDistance : defaultGap();
    const double d = f.DefineDist > 0 ? f.DefineDist : defaultGap();
    for (int i = 0; i < f.AnswerCount && i < 15; ++i) {
        plat::ComboBox &c = *thermin[i];
        plat::FxLabel &a = *answ[i];
        c.setLeft(f.LayoutRect.Left);
        c.setTop(f.LayoutRect.Top);
        c.setWidth(f.ComboStyle.Place.Width);
        c.setEnabled(true);
        a.setProp(FxProp::MousePointer, plat::vbDefault);
        const TextStyleBlock &b = f.ComboStyle;
        c.setFontBold(b.Bold);
        c.setFontItalic(b.Italic);
        c.setFontName(b.FontName);
        // A scheme without a size would give 0 here, so the size is held at 1 or more.
        c.setFontSize(std::max(1.0, scale() * b.FontSize * tppX() / plat::kTwipsPerPixel));
        c.setForeColor(b.ForeColor);
        c.setBackColor(b.FillColor);
        StyleLabel(*test, f.AnswerStyle);
        placeTextInRect(*test, c.Width() + d, f.LayoutRect, f.AnswerTexts[static_cast<size_t>(i)], gap);
        if (f.DefineWidth > 0)
            test->setWidth(f.DefineWidth);
        copyLabelLayout(*test, a);
        StyleLabel(a, f.AnswerStyle);
        // Without ComboDist the next row starts below the definition's text. With it the rows keep
        // a fixed step: a box at 1000 and a distance of 450 put the next one at 1450, however high
        // the definition is.
        if (f.ComboDist == 0)
            f.LayoutRect.Top = static_cast<float>(f.LayoutRect.Top + f.RectDistance);
        else
            f.LayoutRect.Top = static_cast<float>(c.Top() + f.ComboDist);
        for (int j = 0; j < f.TermCount && j < 15; ++j)
            c.AddItem(f.Terms[static_cast<size_t>(j)]);
        // Nothing is chosen at first, so a box the pupil leaves alone counts as empty.
        c.setListIndex(-1);
        m_placedAnswers[i] = true;
        m_placedCombos[i] = true;
    }
    invis->ZOrder(0);
}

// The number goes in as the fragment to show and comes back as the next one. For an exercise or
// script it moves only after the run has ended, for a question before the controls appear. On a
// return of 0 it is unchanged and the old controls are already gone.
int CheckParaForm::ShowFragment(int &number)
{
    HideFragmentControls();
    ResetFragmentControls();
    TestState &t = testState();
    if (number > t.TestFragments())
        return 0;
    TestFragment &f = t.Fragments[static_cast<size_t>(number - 1)];

    Pict->setFileName(QString());
    Pict->setFileName(f.FormPicture);
    // Pict serves here as the loader and Phon takes over the image, sent behind everything else.
    // With an empty file name Phon keeps the ground it had.
    if (!Pict->FileName().isEmpty()) {
        Phon->setPicture(Pict->Picture());
        Phon->setVisible(true);
        Phon->ZOrder(1);
    }
    PlaceControl(*invis, f.HideBoxRect);
    PlaceControl(*cap, f.CaptionStyle.Place);
    StyleLabel(*cap, f.CaptionStyle);
    cap->setCaption(f.CaptionStyle.Text);
    // Set for each fragment shown, so that a question without a remark does not inherit the
    // previous one's.
    answerReport().FragmentComment = f.Remark;
    if (!f.FloatPicture.isEmpty()) {
        PlaceControl(*Pict, f.FloatRect);
        Pict->setProp(plat::FxPicProp::AutoSize, 2); // stretched to its rectangle at every scale
        // From here on Pict holds the floating picture's name, and that is the name CheckAnswer
        // later passes to ReportAnswer.
        Pict->setFileName(shell::FindFile(f.FloatPicture));
        Pict->setVisible(true);
        Pict->ZOrder(0);
    } else {
        Pict->setVisible(false);
    }

    switch (f.AskType) {
    case 0:
        choiceLayout(f);
        break;
    case 1:
        termLayout(f);
        break;
    case 2:
        plat::DoEvents();
        RunCrossword(f.CrosswordIndex, [this](const QImage &ground) { showGround(ground); });
        ++number;
        return -2;
    case 3:
        plat::DoEvents();
        RunTableExercise(f.TableIndex, [this](const QImage &ground) { showGround(ground); });
        ++number;
        return -2;
    case 4:
        plat::Screen::setMousePointer(plat::vbHourglass);
        plat::DoEvents();
        // The lecture screen is enabled just for the length of the script call; otherwise the test
        // holds it disabled until endTest.
        lecture::FR_Photo().setEnabled(true);
        script::CallScript(f.CallTarget);
        lecture::FR_Photo().setEnabled(false);
        ++number;
        return -2;
    default:
        break;
    }
    ++number;
    ShowFragmentControls();
    plat::DoEvents();
    return -1;
}

// Starts the log text anew with the question. This has to happen before CheckAnswer, which may
// append the correct terms to it and later empties the caption of quest.
void CheckParaForm::invis_Click()
{
    setEnabled(false);
    invis->setVisible(false);
    Pict->setVisible(false);
    Abc->setVisible(false);
    QString text = script::TrimBlanks(quest->Caption());
    if (text.endsWith(u'\r'))
        text.chop(1);
    testState().AnswerLogText = QStringLiteral(" Вопрос: ") + text;
    setEnabled(true);
    CheckAnswer();
}

void CheckParaForm::CheckAnswer()
{
    TestState &t = testState();
    // Judged once, and only a question that has been shown (a click can reach the window
    // before its first question).
    if (t.AnswerChecked || CurrentFragment < 2 || CurrentFragment - 2 >= t.TestFragments()) {
        plat::Beep();
        return;
    }
    ++t.TestQuestions;
    // Set before events are processed and the answer is reported, so another click arriving
    // meanwhile only beeps and is not counted.
    t.AnswerChecked = true;
    // ShowFragment has already moved the number on: with the first question on screen
    // CurrentFragment is 2, which gives index 0.
    const TestFragment &f = t.Fragments[static_cast<size_t>(CurrentFragment - 2)];
    bool right = true;
    if (f.AskType == 1) {
        for (int k = 0; k < f.AnswerCount && k < 15; ++k) {
            // In a term question the flag is the number of the correct term, counted from 1: a 3
            // means Terms[2]. A flag outside 1 to 15 gives an empty term, and the box then has to
            // be left empty.
            const int flag = f.AnswerFlags[static_cast<size_t>(k)];
            const QString term = flag >= 1 && flag <= 15 ? f.Terms[static_cast<size_t>(flag - 1)] : QString();
            if (plat::upperCase(script::TrimBlanks(thermin[k]->Text())) != plat::upperCase(script::TrimBlanks(term))) {
                right = false;
                t.AnswerLogText += QStringLiteral(" Термин: ") + term;
            }
        }
    } else if (f.AskType == 0) {
        for (int k = 0; k < f.AnswerCount && k < 15; ++k) {
            // In a choice question the flags are the expected marks. For 0, 1, 0 only the second
            // row may be marked; a missing mark and a superfluous one are equally wrong.
            if (plat::textToInt(answ[k]->Tag()) != f.AnswerFlags[static_cast<size_t>(k)])
                right = false;
            answ[k]->setTag(QStringLiteral(" 0"));
        }
        // The gaps are looked at only while the marks are right, and one wrong gap fails the whole
        // question.
        for (int k = 0; k < BlankCount && right; ++k)
            if (!blankIsRight(Inp[k]->Text(), Inp[k]->Tag()))
                right = false;
    }
    if (right)
        ++t.TestRight;
    plat::DoEvents();
    ReportAnswer(right, Pict->FileName());

    while (CurrentFragment < t.TestFragments()) {
        script::ExecCommand(QStringLiteral("Video"));
        // On the first pass this is the question just judged. After an exercise has run it is that
        // exercise, whose AskType is not 0, so no rows are touched.
        const TestFragment &before = t.Fragments[static_cast<size_t>(CurrentFragment - 2)];
        if (before.AskType == 0)
            for (int k = 0; k < before.AnswerCount && k < 15; ++k)
                answ[k]->setProp(FxProp::Picture, QImage());
        t.AnswerChecked = false;
        quest->setCaption(QString());
        for (int k = 0; k < 12; ++k) {
            Inp[k]->setVisible(false);
            Inp[k]->setText(QString());
            // The old tags go before ShowFragment, which writes the new alternatives into them;
            // cleared afterwards, the gaps would have nothing to be judged by.
            Inp[k]->setTag(QString());
        }
        const int code = ShowFragment(CurrentFragment);
        invis->setFontSize(scale() * 18 * tppX() / plat::kTwipsPerPixel);
        invis->setVisible(true);
        ZOrder(0);
        if (code != -2)
            return;
    }
    script::ExecCommand(QStringLiteral("Video"));
    quest->setCaption(QString());
    endTest();
}

// Turns the mark over: the Tag goes from " 0" to " 1" or back, and the picture follows it.
// CheckAnswer reads the Tag, never the picture.
void CheckParaForm::answ_Click(int index)
{
    plat::FxLabel &a = *answ[index];
    if (a.propInt(FxProp::TextOffsetX) <= 0)
        return;
    const bool marked = plat::textToInt(a.Tag()) == 0;
    a.setTag(marked ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    a.setProp(FxProp::Picture, markPicture(marked));
}

void CheckParaForm::Abc_Click()
{
    const QString item = Abc->Text();
    // The character goes to the gap that last had the focus, or to the first one if none had it
    // yet.
    plat::TextBox &box = *Inp[std::clamp(BlankFocus, 0, 12)];
    if (item == u"<") {
        if (!box.Text().isEmpty())
            box.setText(box.Text().left(box.Text().size() - 1));
    } else {
        box.setText(box.Text() + item);
    }
}

void CheckParaForm::FXPod_Click(int index)
{
    const QString tag = FXPod[index]->Tag();
    if (tag.isEmpty())
        return;
    plat::Screen::setMousePointer(plat::vbHourglass);
    plat::DoEvents();
    stage::setLaunchedFromWindow(true);
    stage::setIllustrationMode(true);
    // The test is exact in case and blank: a tag with "Call " in front runs as a link on the
    // lecture screen, and one that starts otherwise runs as a command.
    if (!tag.startsWith(QStringLiteral("Call "))) {
        stage::RunCommandInPhoto(tag, stage::LineOrigin::Course);
    } else {
        shell::Delay(0.5f);
        lecture::FR_Photo().ZOrder(0);
        lecture::FR_Photo().setEnabled(true);
        lecture::LinkRunOptions options = lecture::kWindowLinkRun;
        lecture::RunLink(tag, options);
        // The test keeps the lecture screen disabled until it ends.
        lecture::FR_Photo().setEnabled(false);
    }
    ZOrder(0);
    // The window the link opened had the keyboard and, gone, left it nowhere: the gap the
    // pupil typed into last takes it back, and the letters go on there.
    if (plat::TextBox &gap = *Inp[std::clamp(BlankFocus, 0, 12)]; gap.isVisible() && gap.isEnabled())
        gap.SetFocus();
    // These undo the two settings made before the link ran; a new early return between them would
    // leave both switched on.
    stage::setLaunchedFromWindow(false);
    stage::setIllustrationMode(false);
    plat::Screen::setMousePointer(plat::vbDefault);
}

void CheckParaForm::Form_Click()
{
    // A reaction clip still playing is cut short.
    shell::Delay(0.05f);
    script::ExecCommand(QStringLiteral("Video"));
}

CheckParaForm *CheckParaIfOpen() { return g_open.peek(); }

void CheckParaForm::showGround(const QImage &ground)
{
    Phon->setPicture(ground);
    // A null image hides the background, and the white form shows instead.
    Phon->setVisible(!ground.isNull());
}

namespace {

class CheckParaWindow : public TestWindow {
public:
    ~CheckParaWindow() override
    {
        UnloadTables();
        // The pointer turns null by itself if the form has been destroyed elsewhere, so it is not
        // unloaded twice.
        if (m_form)
            plat::Form::Unload(m_form.data());
    }
    void Open() override
    {
        m_form = new CheckParaForm;
        // Done before Load, which may already run exercises and scripts: they can then find the
        // form through CheckParaIfOpen.
        g_open.hold(m_form);
        m_form->invis->setFontSize(scale() * 18 * tppX() / plat::kTwipsPerPixel);
        m_form->Load();
    }
    void Show() override
    {
        if (!m_form)
            return;
        m_form->setVisible(true);
        m_form->ZOrder(0);
        m_form->invis->ZOrder(0);
        // The test may have run to its end during Load; there is then nothing left to confirm.
        m_form->invis->setVisible(!testState().TestDone);
        m_form->SetFocus();
    }

private:
    QPointer<CheckParaForm> m_form;
};

} // namespace

std::unique_ptr<TestWindow> MakeCheckParaWindow() { return std::make_unique<CheckParaWindow>(); }

void InstallExercises()
{
    InstallExerciseServices();
    setTestWindowMaker(MakeCheckParaWindow);
}

} // namespace exercises
