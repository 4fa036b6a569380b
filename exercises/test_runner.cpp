/*
 * Runs a test and turns its outcome into a mark. The request goes into the shared TestState, a
 * window from the installed maker raises the counters there, and the runner pumps messages until
 * TestDone is set. FinishTest then stores the mark, writes the protocol and, on a five, looks for
 * enough fives in the neighbouring paragraphs to award a clip. The awarded clip stays in the
 * common file under PRZ and the journal row until a call with test 0 plays and clears it. The
 * service object at the end hands these functions to the rest of the program.
 */
#include "exercises/test_runner.h"

#include "exercises/check_schemes.h"
#include "exercises/writable_state.h"
#include "services/exercise_services.h"
#include "exercises/paragraph_test_file.h"
#include "exercises/picture_regions.h"
#include "exercises/test_state.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/files/paths.h"
#include "platform/runtime/messages.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/call_levels.h"
#include "script/dispatcher.h"
#include "script/engine_state.h"
#include "script/fatal.h"
#include "script/progress_digits.h"
#include "shell/folders.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "platform/forms/screen.h"
#include "platform/forms/vb.h"
#include "lecture/fr_photo.h"
#include "services/stage_services.h"
#include "journal/journal_state.h"

#include <QDir>
#include <algorithm>

namespace exercises {

namespace {

struct RunnerState {
    TestWindowMaker makeWindow;
};
RunnerState &runner() { return plat::program().part<RunnerState>(); }

// The mark goes into the test's record: the paragraph's own mark, and the entered item's
// tick when the test was entered from the paragraph's contents.
void storeMark(int mark, int test)
{
    // The record is looked up first because Entered decides whether the contents item matters at
    // all. With Entered set, an item outside the record stops the store before anything is
    // written, as it would index past the progress string.
    const lecture::TestRecord record = lecture::TestRecordOf(test);
    const int item = stage::currentContentsItem();
    if (record.Entered && (item < 0 || item >= script::kParagraphRecordLength))
        return;
    lecture::ChangeTestRecord(test, false, [&](QString &progress, int paragraph) {
        // A short record is padded with zeros up to its full length, so that both index 0 and the
        // checked item exist when they are assigned below.
        if (progress.size() < script::kParagraphRecordLength)
            progress += QString(script::kParagraphRecordLength - progress.size(), u'0');
        progress[0] = script::EncodeProgress(mark, paragraph);
        if (record.Entered)
            progress[item] = progress.at(0);
    });
}

// The prize clips of the section in one folder, sorted without regard to case.
QStringList prizeClips(const QString &folder, int section)
{
    QDir dir(plat::resolvePath(plat::joinPath(folder, QStringLiteral("ANEK"))));
    if (!dir.exists())
        return {};
    // The "?" stands for exactly one character, so section 3 finds A3_1.scr but not A3_10.scr. The
    // stage replacement in awardPrize relies on this.
    QStringList names = dir.entryList({QStringLiteral("A%1_?.scr").arg(section)}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

bool hasMarkFive(int paragraph)
{
    QString record;
    // A missing key yields the empty record as default. The first character is decoded with the
    // same paragraph number that storeMark encoded it with.
    shell::ReadUserIni(journal::currentUser(), script::ParagraphKey(paragraph), record, script::EmptyParagraphRecord());
    return !record.isEmpty() && script::DecodeProgress(record.at(0), paragraph) == 5;
}

bool neverVisited(int paragraph)
{
    QString record;
    // An absent key and a stored empty record count alike, since the default read for the first
    // equals the second.
    shell::ReadUserIni(journal::currentUser(), script::ParagraphKey(paragraph), record, script::EmptyParagraphRecord());
    return record == script::EmptyParagraphRecord();
}

// A clip named in the common file is played only as a bare file name of \ANEK\.
bool isBareFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u'/') && !name.contains(u':')
           && !name.contains(QStringLiteral(".."));
}

// Awards a clip when the fives around this test reach the number one stage needs. It returns
// without a word when the section, its clips or the fives are lacking.
void awardPrize(int test)
{
    const shell::ShellState &sh = shell::state();
    const int s = sh.CurrentSection;
    if (s < 1 || s > 9)
        return;
    const int P = lecture::TestRecordOf(test).Paragraph;
    const int F = sh.SectionStart[static_cast<size_t>(s - 1)];
    const int N = sh.SectionStart[static_cast<size_t>(s)];
    if (N <= F)
        return; // a section the course tables lack

    // The work folder's clips replace the program folder's altogether: the two lists are never
    // merged.
    QStringList clips = prizeClips(sh.WorkFolder, s);
    if (clips.isEmpty())
        clips = prizeClips(sh.ProgramFolder, s);
    // The stage is one character of the clip's name: at most nine stages.
    const int count = std::min<int>(static_cast<int>(clips.size()), 9);
    if (count == 0)
        return;
    const QString name = clips.at(count - 1);

    // A one-paragraph section is its own last stage.
    int stage = N - F - 1 == 0 ? count : (P - F) * count / (N - F - 1) + 1;
    if (sh.EditionNumber == 20 && P == 16)
        stage = 1;
    // The division gives one too many at the section's end. With F 1, N 11 and three clips, P 5
    // gives 4 * 3 / 9 + 1 = 2, but P 10 gives 9 * 3 / 9 + 1 = 4, cut to 3.
    stage = std::clamp(stage, 1, count);
    // Each stage takes an equal share of the section's count, rounded down: 10 with three clips
    // needs 3 fives, and never fewer than one.
    const int needed = std::max(1, sh.SectionCount[static_cast<size_t>(s - 1)] / count);

    // The test just passed is the first five. The loop walks outwards from it in both directions,
    // up to `needed` steps each way.
    int found = 1;
    bool last = P == N - 1, sawLast = false, secondLast5 = false;
    int down = P, up = P;
    for (int i = 0; i < needed; ++i) {
        down -= 1;
        if (down >= F) {
            // One unvisited paragraph per step is passed over without breaking the run. That may
            // leave the section, hence the second bound check below.
            if (neverVisited(down))
                down -= 1;
            if (down >= F && hasMarkFive(down))
                ++found;
            else
                down -= 100;
        }
        up += 1;
        if (up < N) {
            if (neverVisited(up))
                up += 1;
            // Set only when the walk stops on the last paragraph. An unvisited one has been
            // stepped over by then and leaves this false.
            if (up == N - 1)
                sawLast = true;
            if (up < N && hasMarkFive(up)) {
                ++found;
                if (up == N - 1)
                    last = true;
                if (up == N - 2)
                    secondLast5 = true;
            } else {
                // A visited paragraph without a five ends this direction: the jump carries the
                // counter past the end of a section of up to 100 paragraphs, as the matching
                // subtraction does downwards.
                up += 100;
            }
        }
    }
    if (found < needed)
        return;
    // Stages before the final one need only the count. The final one also needs a five in the last
    // paragraph, or in the one before it when the walk did not stop on the last.
    if (!(count > stage || last || ((secondLast5 || P == N - 2) && !sawLast)))
        return;

    QString file = name;
    // The stage character sits just before the four-character extension: in A3_1.scr, size 8, it
    // is index 3, and stage 2 makes it A3_2.scr.
    file.replace(file.size() - 5, 1, QString::number(stage));
    const QString key = QStringLiteral("PRZ%1").arg(journal::CurrentJournalRow());
    QString pending;
    shell::ReadCommonValue(key, pending, QString());
    // A clip already pending for this row is not announced a second time.
    if (pending.trimmed() == file)
        return;
    journal::JournalWritten(shell::WriteCommonValue(key, file));
    script::ExecCommand(QStringLiteral("Call \\ANEK\\") + file.left(file.size() - 4));
    script::SetLevelResultAbove(5);
}

void playPendingPrize()
{
    QString row, clip;
    // XYZ holds the journal row last entered, and the row's own PRZ key names the clip.
    shell::ReadCommonValue(QStringLiteral("XYZ"), row, QString());
    const QString key = QStringLiteral("PRZ") + row;
    shell::ReadCommonValue(key, clip, QString());
    if (!isBareFileName(clip) || clip.size() <= 4)
        return;
    if (shell::FindFile(QStringLiteral("\\ANEK\\") + clip).isEmpty())
        return;
    script::CallScript(QStringLiteral("\\ANEK\\") + clip.left(clip.size() - 4));
    // Cleared only after the clip's call returns, which also lets awardPrize give the same clip
    // again.
    journal::JournalWritten(shell::WriteCommonValue(key, QString()));
}

// Adapts the free functions to the service interface. The exercises:: qualifier is needed: a plain
// FinishTest(n) here would find the member and call itself without end.
class Exercises : public ExerciseServices {
public:
    int16_t RunParagraphCheck(int16_t paragraph, float &questions, float &right, const QString &name) override
    {
        int16_t q = 0, r = 0;
        const int16_t done = exercises::RunParagraphCheck(paragraph, q, r, name);
        questions = q;
        right = r;
        return done;
    }
    void FinishTest(int16_t n) override { exercises::FinishTest(n); }
    void LoadHotspot(const QString &file) override { exercises::LoadHotspot(file); }
    void CheckPictureAnswer(const QString &list) override { exercises::CheckPictureAnswer(list); }
    int16_t RegionCount() const override { return pictureRegions().RegionCount; }
    void HideRegionShapes() override { exercises::HideRegionShapes(); }
};

} // namespace

int MarkFor(int questions, int right)
{
    // More points than questions gives a negative error count, which earns a 2 and not a five.
    const int e = questions - right;
    if (e < 0)
        return 2;
    struct Row {
        int fromQuestions, five, four, three; // the most errors for each mark
    };
    // Rows run from the largest test down and the first that fits decides. Three errors in 13
    // questions fall in the row 1, 3, 5 and give a 4; in 12 questions, in the row 1, 2, 4, they
    // give a 3.
    static constexpr Row rows[] = {{36, 2, 5, 8}, {13, 1, 3, 5}, {10, 1, 2, 4}, {0, 0, 1, 2}};
    for (const Row &row : rows) {
        if (questions < row.fromQuestions)
            continue;
        if (e <= row.five)
            return 5;
        if (e <= row.four)
            return 4;
        if (e <= row.three)
            return 3;
        return 2;
    }
    return 2;
}

void setTestWindowMaker(TestWindowMaker maker) { runner().makeWindow = std::move(maker); }

void OpenTestRecords()
{
    TestState &t = testState();
    t.AnswerChecked = false;
    t.Fragments.clear();
    t.TableRegistry.clear();
    t.CrosswordRegistry.clear();
    plat::Screen::setMousePointer(plat::vbHourglass);
    LoadCheckSchemes(t.TestSchemeFile);
    const QString file = t.TestParagraph != 0
                             ? shell::FindFile(QStringLiteral("\\ini\\check%1.ini").arg(t.TestParagraph))
                             : shell::FindFile(t.TestName + QStringLiteral(".ini"));
    const bool found = ReadParagraphTest(file, t.TestParagraph);
    plat::Screen::setMousePointer(plat::vbDefault);
    // The last record is the empty one after the final "?": one record alone asks nothing.
    if (!found || t.TestFragments() < 2)
        script::EndWithMessage(QStringLiteral("Параграф%1 не найден.").arg(t.TestParagraph), plat::vbCritical,
                               QStringLiteral("Контрольные вопросы"));
}

int16_t RunParagraphCheck(int16_t paragraph, int16_t &questions, int16_t &right, const QString &name)
{
    lecture::FR_Photo().setEnabled(false);
    TestState &t = testState();
    // The request and zeroed counters must be in place before the window opens, because its
    // opening reads them through OpenTestRecords.
    t.TestSchemeFile = shell::FindFile(QStringLiteral("\\ini\\check.ini"));
    t.TestName = name;
    t.TestParagraph = paragraph;
    t.TestDone = false;
    t.TestQuestions = 0;
    t.TestRight = 0;
    t.Fragments.clear();

    std::unique_ptr<TestWindow> window = runner().makeWindow ? runner().makeWindow() : nullptr;
    if (!window) {
        t.TestDone = true;
        lecture::FR_Photo().setEnabled(true);
    } else {
        window->Open();
        window->Show();
        plat::Screen::setMousePointer(plat::vbDefault);
        // Open may already have set TestDone, and then the loop never runs. Otherwise DoEvents
        // delivers the input that lets the window finish.
        while (!t.TestDone) {
            plat::DoEvents();
            plat::Sleep(5);
        }
    }
    questions = t.TestQuestions;
    right = t.TestRight;
    return t.TestDone ? -1 : 0; // the done flag as the callers have always read it
}

void FinishTest(int16_t paragraph)
{
    if (paragraph == 0) {
        playPendingPrize();
        return;
    }
    plat::DoEvents();
    int16_t c = 0, r = 0;
    RunParagraphCheck(paragraph, c, r, QString());
    const int mark = MarkFor(c, r);
    script::SetLevelResultAbove(static_cast<int16_t>(mark));
    // storeMark may decline to store, but the protocol line below is written either way.
    storeMark(mark, paragraph);
    const QString result =
        QStringLiteral("Конец тестирования. Оценка - %1. Правильных ответов - %2. Число заданий - %3.")
            .arg(mark)
            .arg(r)
            .arg(c);
    journal::services().WriteProtocol(result);
    // A final test taken outside the lecture's contents (the classroom's examination) has
    // no list to show its mark in: the pupil is told the mark rather than being sent back
    // without a word, and, with nobody logged in, that it was kept nowhere.
    if (paragraph >= 100 && !lecture::TestRecordOf(paragraph).Entered) {
        const QString kept = journal::currentUser().isEmpty()
                                 ? QStringLiteral("\nОценка не записана в журнал: войдите в журнал под своим именем, "
                                                  "чтобы оценка сохранилась.")
                                 : QString();
        plat::MsgBox(result + kept, plat::vbOKOnly | plat::vbInformation);
    }
    if (mark == 5)
        awardPrize(paragraph);
}

namespace {

Exercises &exercisesOfTheProgram()
{
    // Built at the first call, so the registration during static initialization and the later
    // install share one object.
    static Exercises services;
    return services;
}

// exercises::services() serves these while nothing is installed (the start-up installs them with
// the test window).
const bool g_registered =
    (plat::registerDefaultService<ExerciseServices>([]() -> ExerciseServices & { return exercisesOfTheProgram(); }),
     true);

} // namespace

void InstallExerciseServices() { exercises::setServices(&exercisesOfTheProgram()); }

} // namespace exercises
