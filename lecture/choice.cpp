#include "lecture/choice.h"

#include "lecture/choice_item.h"
#include "lecture/idle.h"
#include "lecture/writable_state.h"
#include "script/command_line.h"
#include "script/engine_state.h"
#include "script/line_filter.h"
#include "script/player_style.h"
#include "script/progress_digits.h"

#include "services/exercise_services.h"
#include "services/journal_services.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "platform/media/fxsnd.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/fx/fxpointer.h"
#include "services/reference_services.h"
#include "shell/folders.h"
#include "shell/relative_path.h"
#include "shell/fr_r1.h"
#include "shell/state.h"
#include "script/contents_item.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "services/works_services.h"

#include <QFileInfo>

namespace lecture {

const char16_t *const kTickSetLine = u"Работа с подпараграфом закончена. Выставлена \"галочка\".";
const char16_t *const kTickNotSetLine =
    u"Работа с подпараграфом закончена, но \"галочка\" не выставлена, т.к. лекция прослушана не полностью.";

namespace {

constexpr int kTextLines = 48;

plat::FxLabel &line(int i) { return FR_Photo().TLine(i); }

double timeOfDay() { return plat::runtime().secondsSinceMidnight(); }

// A whole number without a decimal part, as the protocol writes numbers.
QString numberText(double v) { return QString::number(v, 'g', 15); }

int paragraphNumber() { return static_cast<int>(plat::leadingNumber(choiceState().CurrentParagraph)); }

// The level above the current one, where the sub-level that ran last left its result;
// none above level 10.
const script::CallLevelEntry *levelAbove()
{
    const int above = script::engine().CallLevel + 1;
    return above >= 0 && above < script::EngineState::kLevels ? &script::engine().CallLevelState[above] : nullptr;
}

// A paragraph item whose level was a lecture itself (it measured a narration), not the
// paragraph's own list: the record of the list being built is not that paragraph's, so
// the lecture heard out marks the paragraph's own record as heard, unless a test has
// given it a mark already. A list with such an item would otherwise never tick it.
bool closeParagraphLecture(const QString &itemText, const script::CallLevelEntry *above, int result)
{
    const script::ContentsItem item = script::ReadContentsItem(itemText);
    if (item.kind != script::ContentsItemKind::Paragraph || !above || above->LectureLength <= 0)
        return false;
    if (result != 1) {
        journal::services().WriteProtocol(QString::fromUtf16(kTickNotSetLine));
        return true;
    }
    const int paragraph = static_cast<int>(plat::leadingNumber(item.key));
    const QString key = script::ParagraphKey(paragraph);
    QString record = script::ReadPupilValue(key, script::EmptyParagraphRecord());
    if (record.isEmpty())
        record = script::EmptyParagraphRecord();
    if (script::DecodeProgress(record.at(0), paragraph) <= 0) {
        record[0] = script::EncodeProgress(1, paragraph);
        script::WritePupilValue(key, record);
    }
    journal::services().WriteProtocol(QString::fromUtf16(kTickSetLine));
    return true;
}

// Closes the item that was chosen on this level when its sub-level has returned.
void closeChosenItem(int n, int result, const QString &itemText)
{
    if (closeParagraphLecture(itemText, levelAbove(), result)) {
        script::SetLevelResultAbove(0);
        return;
    }
    // A paragraph of a section's menu whose level was the paragraph's own list is no
    // sub-paragraph: its lectures wrote their lines as the list closed them, and the list
    // level leaves no result of its own (its "Text" cleared it). A line here would count
    // one lecture twice, or a lecture heard whole as not heard.
    const bool subParagraph = script::ReadContentsItem(itemText).kind != script::ContentsItemKind::Paragraph;
    QString &progress = writableChoiceState().ParagraphProgress;
    if (progress.size() < n + 1 || result <= 0) {
        if (progress.size() >= n + 1 && subParagraph)
            journal::services().WriteProtocol(QString::fromUtf16(kTickNotSetLine));
        return;
    }
    const QChar digit = script::EncodeProgress(result, paragraphNumber());
    progress[n] = digit;
    if (result != 1)
        progress[0] = digit;
    else if (subParagraph)
        journal::services().WriteProtocol(QString::fromUtf16(kTickSetLine));
    if (!(itemText.startsWith(QStringLiteral("§")) && result == 1))
        script::WritePupilValue(script::ParagraphKey(paragraphNumber()), progress);
    script::SetLevelResultAbove(0);
}

// Items that stand for a whole paragraph or a final test show the mark of their own
// record. Returns false for other items (m unchanged).
bool recordMark(const QString &text, int &m)
{
    const script::ContentsItem item = script::ReadContentsItem(text);
    if (item.key.isEmpty())
        return false;
    const int key = static_cast<int>(plat::leadingNumber(item.key));
    const bool sectionStatistic = item.kind != script::ContentsItemKind::CourseTest;

    writableChoiceState().ParagraphProgress.clear();
    writableChoiceState().CurrentParagraph = script::ParagraphKey(key);
    const QString record = script::ReadPupilValue(script::ParagraphKey(key), QStringLiteral("0"));
    m = script::DecodeProgress(record.isEmpty() ? QChar(u'0') : record.at(0), key) - 1;
    writableChoiceState().CurrentParagraph.clear();

    if (m < 1)
        writableChoiceState().SectionMarkCount = -99;
    if (sectionStatistic) {
        writableChoiceState().SectionMarkSum = static_cast<int16_t>(writableChoiceState().SectionMarkSum + m + 1);
        writableChoiceState().SectionMarkCount = static_cast<int16_t>(writableChoiceState().SectionMarkCount + 1);
    }
    return true;
}

void writeSectionMark()
{
    const float mean =
        static_cast<float>(choiceState().SectionMarkSum) / static_cast<float>(choiceState().SectionMarkCount);
    const int value = static_cast<int>(mean + 0.499f);
    const int position = shell::state().CurrentSection;
    if (position < 1)
        return; // no section chosen: there is no place for the mark
    QString marks = script::ReadPupilValue(QStringLiteral("R"), script::DefaultSectionMarks());
    while (marks.size() < position)
        marks += QLatin1Char('0');
    marks[position - 1] = script::EncodeSectionMark(value);
    script::WritePupilValue(QStringLiteral("R"), marks);
}

void endOfList()
{
    ShowTextLabels();
    if (choiceState().SectionMarkCount > 0)
        writeSectionMark();
    journal::services().StoreLastWork();
    writableChoiceState().SectionMarkSum = 0;
    writableChoiceState().SectionMarkCount = 0;
    writableChoiceState().UnfinishedItem = false;
    stage::services().SetLabelsRunState(true);
    FR_Photo().ZOrder(0);
    script::HoldLecture();
    WaitForChoice();
    FR_Photo().PicE(0).setProp(plat::FxProp::Notify, true);
}

} // namespace

ChoiceState &writableChoiceState() { return plat::program().part<ChoiceState>(); }

const ChoiceState &choiceState() { return writableChoiceState(); }

TestRecord TestRecordOf(int test)
{
    const QString &current = choiceState().CurrentParagraph;
    const int entered = static_cast<int>(plat::leadingNumber(current));
    const bool final = test >= 100;
    if (!current.isEmpty() && (!final || entered >= 60))
        return {entered, true};
    return {final ? 60 + test - 100 : test, false};
}

void EnterRecord(const QString &key)
{
    ChoiceState &c = writableChoiceState();
    c.CurrentParagraph = key;
    c.ParagraphProgress = script::ReadPupilValue(key, script::EmptyParagraphRecord());
    c.ParagraphLevel = script::engine().CallLevel;
}

void ChangeTestRecord(int test, bool reread, const std::function<void(QString &record, int paragraph)> &change)
{
    const TestRecord record = TestRecordOf(test);
    const QString key = script::ParagraphKey(record.Paragraph);
    QString own;
    QString &progress = record.Entered ? writableChoiceState().ParagraphProgress : own;
    if (!record.Entered || reread)
        progress = script::ReadPupilValue(key, script::EmptyParagraphRecord());
    change(progress, record.Paragraph);
    script::WritePupilValue(key, progress);
}

void AddSelectItem(const script::CommandArgs &args)
{
    const script::EngineState &e = script::engine();
    script::SetLevelSoundFile(QString()); // after a choice list the narration is not reopened
    if (args[1].isEmpty()) {
        endOfList();
        return;
    }
    plat::Screen::setMousePointer(plat::vbHourglass);
    QString command;
    if (!stage::launchedFromWindow())
        script::ReadScriptLine(command);
    FR_Photo().PicE(0).setProp(plat::FxProp::Notify, false);

    const int n = stage::textLabelCount() + 1;
    if (n > kTextLines) {
        // No text line left for the item; the text panel reports it.
        stage::services().ShowTextPanel(args[1], script::argInt(args[2]), script::argInt(args[3]),
                                        script::argInt(args[4]), script::argInt(args[5]));
        return;
    }
    const script::CallLevelEntry *above = levelAbove();
    const int result = above ? above->LevelResult : 0;
    const QString &text = args[1];

    if (e.level().ChosenItem == n) {
        script::ChooseItem(-1);
        closeChosenItem(n, result, text);
    }

    if (command.startsWith(QStringLiteral("Album ")))
        writableChoiceState().CurrentAlbum = command.mid(6);

    ChoiceItemFacts facts;
    facts.command = command;
    if (!choiceState().ParagraphProgress.isEmpty() && choiceState().ParagraphLevel + 1 == e.CallLevel
        && n < choiceState().ParagraphProgress.size())
        facts.mark = script::DecodeProgress(choiceState().ParagraphProgress.at(n), paragraphNumber()) - 1;
    recordMark(text, facts.mark);
    facts.illustrationMode = stage::illustrationMode();
    facts.numbered = plat::leadingNumber(text) > 0;
    facts.boldItems = script::playerStyle().TextFontBold == 1;
    facts.unfinishedBefore = choiceState().UnfinishedItem;
    facts.pupilLevel = plat::leadingNumber(shell::state().CurrentLevel);
    facts.externSetting = shell::state().ExternSetting;
    facts.scaleFactor = shell::state().ScaleFactor;
    const ChoiceItemLook look = DecideChoiceItem(facts);
    if (look.leavesUnfinished)
        writableChoiceState().UnfinishedItem = true;

    plat::FxLabel &t = line(n);
    t.setTag(look.tag);
    t.setProp(plat::FxProp::Picture, look.markPicture >= 0 ? FR_Photo().POK(look.markPicture).Picture() : QImage());
    t.setProp(plat::FxProp::PicturePlacement, look.placement);
    t.setProp(plat::FxProp::LinkLook, look.clickable);
    t.setProp(plat::FxProp::MousePointer, look.clickable ? plat::kFxLinkPointer : plat::vbDefault);
    t.setProp(plat::FxProp::TextOffsetX, look.textOffsetX);
    stage::services().ShowTextPanel(text, script::argInt(args[2]), script::argInt(args[3]), script::argInt(args[4]),
                                    script::argInt(args[5]));
}

void WaitForChoice()
{
    plat::Screen::setMousePointer(plat::vbDefault);
    const script::EngineState &e = script::engine();
    IdleState &idle = idleState();
    script::ResetLevelWait();
    idle.IdleSince = timeOfDay();
    stage::services().ShowMinimizeLabel();
    // The click that ends the wait may run a whole deeper level inside the event pump; the
    // flag is read on the level current when the pump returns.
    while (!e.level().LevelContinue) {
        if (idle.IdleSince == 0)
            idle.IdleSince = timeOfDay();
        plat::DoEvents();
        plat::Sleep(10);
        CheckIdle();
    }
    EndIdle();
    script::ResetLevelWait();
}

void ShowTextLabels()
{
    const int count = std::min<int>(stage::textLabelCount(), kTextLines);
    for (int i = 1; i <= count; ++i) {
        plat::FxLabel &t = line(i);
        t.setProp(plat::FxProp::CaptureState, 1);
        t.setVisible(true);
        t.setProp(plat::FxProp::DrawSwitch, true);
        plat::DoEvents();
        t.Refresh();
    }
}

void ClearPictures()
{
    FR_PhotoForm &photo = FR_Photo();
    for (int i = 1; i <= 9; ++i) {
        plat::FxLabel *slot = &photo.PicE(i);
        if (slot->Visible()) {
            slot->setVisible(false);
            slot->setProp(plat::FxProp::Picture, QImage());
        }
        stage::forgetPictureZone(i);
    }
    stage::services().HideCaptions();
}

void RunTest(const script::CommandArgs &args)
{
    const double number = script::argNumber(args[1]);
    if (number != 0) {
        // The provisional mark goes to an entered paragraph's item; a test chosen from a
        // section's menu or the classroom has no item (its mark is stored by the test).
        const int c = stage::currentContentsItem();
        QString &progress = writableChoiceState().ParagraphProgress;
        const TestRecord record = TestRecordOf(static_cast<int>(number));
        if (record.Entered && c >= 0 && c < script::kParagraphRecordLength) {
            const int paragraph = record.Paragraph;
            if (progress.size() < script::kParagraphRecordLength)
                progress += QString(script::kParagraphRecordLength - progress.size(), QLatin1Char('0'));
            // A provisional 2: a test left half-way counts as 2.
            progress[c] = script::EncodeProgress(2, paragraph);
            progress[0] = progress.at(c);
            for (int i = 1; i <= c - 1; ++i) {
                const plat::FxLabel &t = line(i);
                const QString caption = t.Caption();
                if (!caption.isEmpty() && caption.at(0) >= QLatin1Char('1') && caption.at(0) <= QLatin1Char('9')
                    && t.FontBold())
                    progress[i] = script::EncodeProgress(1, paragraph);
            }
            script::WritePupilValue(script::ParagraphKey(paragraph), progress);
        }
        QString text;
        if (number < 100)
            text = QStringLiteral("Начало тестирования по §") + numberText(record.Paragraph) + QLatin1Char('.');
        else if (number == 100)
            text = QStringLiteral("Начало итогового тестирования по курсу.");
        else
            text = QStringLiteral("Начало итогового тестирования по разделу ") + numberText(number - 100)
                   + QLatin1Char('.');
        journal::services().WriteProtocol(text);
    }
    exercises::services().FinishTest(script::argInt(args[1]));
}

void RunQuestion(const script::CommandArgs &args)
{
    const script::EngineState &e = script::engine();
    if (shell::state().SoundVolume == 0 || e.IdleDemo != 0)
        return;
    plat::FxSnd &snd = *shell::FR_R1().FXSnd1;
    const script::CallLevelEntry &level = e.level();
    // Hold the narration; the stops below must not reach its status handler.
    snd.setProp(plat::SndProp::StatusNotify, false);
    snd.command(plat::MediaCmd::Pause);
    const QString saved = level.LevelSoundFile;
    script::SetLevelSoundFile(QString());
    script::RaiseLevelSoundPos(snd.prop(plat::SndProp::Position).toInt());
    plat::DoEvents();
    snd.command(plat::MediaCmd::Stop);
    snd.command(plat::MediaCmd::Close);

    bool wrong = false;
    if (shell::state().SkipQuestions != 1) {
        stage::services().SetLabelsRunState(true);
        float questions = 0, right = 0;
        exercises::services().RunParagraphCheck(0, questions, right, args[1]);
        FR_Photo().ZOrder(0);
        FR_Photo().Refresh();
        stage::services().SetLabelsRunState(false);
        plat::DoEvents();
        wrong = questions != right;
    }

    script::SetLevelSoundFile(saved);
    snd.setProp(plat::SndProp::FileName, saved);
    if (!wrong) {
        snd.command(plat::MediaCmd::Open);
        snd.setProp(plat::SndProp::StartPosition, level.LevelSoundPos);
        plat::DoEvents();
        snd.setProp(plat::SndProp::StatusNotify, true);
        snd.command(plat::MediaCmd::PlayFrom);
        script::ReleaseLecture();
        plat::DoEvents();
        return;
    }
    // A wrong answer: the lecture goes back to the replay time and rebuilds its screen.
    // The level's line loop measures the clips and seeks as soon as this command returns.
    script::ResetPlayerDefaults();
    script::SetLevelSoundFile(saved);
    snd.setProp(plat::SndProp::FileName, saved);
    script::SetSeekTarget(script::argSingle(args[2]));
    script::ReleaseLecture();
    plat::DoEvents();
}

void ViewParagraph(const script::CommandArgs &args)
{
    reference::services().LoadParagraphText(args[1], script::argInt(args[2]), script::argLong(args[3]));
    while (works::viewerOpen()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
}

void RunTraining()
{
    stage::services().SetLabelsRunState(true);
    plat::Screen::setMousePointer(plat::vbDefault);
    works::services().ShowTraining();
    FR_Photo().Hide();
    while (works::services().TrainingVisible()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    FR_Photo().Show();
    works::services().UnloadTraining();
    stage::services().SetLabelsRunState(false);
}

namespace {

// "\ini\p1.TXT" gives "p1": the name of the pupil's work on an album outside a paragraph.
QString albumBaseName(const QString &album)
{
    QString name = album.mid(album.lastIndexOf(u'\\') + 1);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    return name.isEmpty() ? QStringLiteral("album") : name;
}

} // namespace

void ShowAlbum(const script::CommandArgs &args)
{
    script::SetClickMode(1);
    reference::setAlbumEntry(1);
    reference::setShowAllLinks(true);

    works::services().SetFrameVisible(false);
    reference::services().LoadAlbum(args[1]);
    works::services().BringViewerToFront();
    works::setViewerOpen(true);
    FR_Photo().Hide();
    stage::services().SetLabelsRunState(true);
    plat::DoEvents();

    const QString &work = args[2];
    if (!work.isEmpty()) {
        works::services().ShowScript();
        if (work != QStringLiteral("0")) {
            QString f = shell::FindFile(work);
            // A work the course names but nobody has written yet is made in the work folder.
            if (f.isEmpty() && !shell::LeavesItsFolder(work))
                f = shell::LocalPath(shell::state().WorkFolder + work);
            works::services().OpenWork(f);
            works::services().MaximizeEditor();
        } else {
            // The pupil's own work for this paragraph; outside a paragraph, for this album.
            QString name = choiceState().CurrentParagraph;
            if (name.isEmpty())
                name = albumBaseName(args[1].isEmpty() ? reference::lastAlbumFile() : args[1]);
            works::services().OpenWork(shell::state().WorkFolder + QStringLiteral("\\USERS\\") + journal::currentUser()
                                       + QLatin1Char('\\') + name + QStringLiteral(".rft"));
        }
    }
    plat::DoEvents();
    plat::Screen::setMousePointer(plat::vbDefault);
    works::services().SetFrameVisible(true);

    while (works::viewerOpen()) {
        plat::DoEvents();
        plat::Sleep(5);
    }
    // The lecture screen was hidden for the album: it comes back with the viewer's close,
    // or the pupil is left before a black screen that takes no click and no key.
    FR_Photo().setEnabled(true);
    FR_Photo().Show();
    reference::setShowAllLinks(false);
    script::CancelScriptJump(); // a Goto or End run from a link of the album does not move the lecture
}

} // namespace lecture
