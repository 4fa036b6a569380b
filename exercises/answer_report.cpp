/*
 * Reacts to a pupil's answer by building script command lines for a clip or the error sound,
 * running them through the dispatcher, and writing wrong answers to the journal's protocol. In a
 * test, a wrong answer can also reset progress digits in the paragraph's record, as the shared
 * fragment comment lists them. The answer text must be in the test state before the call, which
 * empties it at the end.
 */
#include "exercises/answer_report.h"

#include "exercises/test_state.h"
#include "exercises/writable_state.h"
#include "services/journal_services.h"
#include "lecture/choice.h"
#include "platform/state/program_state.h"
#include "platform/runtime/runtime.h"
#include "platform/text/text.h"
#include "script/dispatcher.h"
#include "script/player_style.h"
#include "script/progress_digits.h"
#include "shell/delay.h"
#include "shell/scramble.h"
#include "shell/state.h"

namespace exercises {

AnswerReportState &answerReport() { return plat::program().part<AnswerReportState>(); }

namespace {

const QString kErrorSound = QStringLiteral("Wav \"\\zast\\Error.wav\",0.001");

QString clipLine(const QString &file, int x, int y)
{
    return QStringLiteral("Video \"\\zast\\%1\",%2,%3,35,20,0").arg(file).arg(x).arg(y);
}

bool withClips() { return shell::state().HumorOff != 1 && shell::state().EditionNumber == 20; }

} // namespace

void ReportAnswer(bool right, const QString &picture)
{
    // Lower-casing makes the match ignore case: a name containing "FON3" puts the clip at 196,290,
    // and one with neither mark at 190,-20.
    const QString name = picture.toLower();
    const int x = name.contains(u"fon3") ? 196 : name.contains(u"fon4") ? 390 : 190;
    const int y = name.contains(u"fon3") ? 290 : name.contains(u"fon4") ? 208 : -20;
    const script::PlayerStyle &style = script::playerStyle();
    // Copied by value, since style is a reference to shared state and the frame is changed next.
    const int16_t border = style.BorderWidth, grain = style.Grain;
    script::SetClipFrame(0, 5);

    TestState &t = testState();
    const QString &comment = answerReport().FragmentComment;
    if (!right && t.TestParagraph != 0) {
        // The ticks the comment names come off the paragraph's record as the file holds it.
        lecture::ChangeTestRecord(t.TestParagraph, true, [&](QString &progress, int paragraph) {
            QString line = QStringLiteral("Неверный ответ. ") + t.AnswerLogText;
            if (!comment.isEmpty() && paragraph >= 60) {
                // From paragraph 60 up the comment is only logged; the record stays as it was.
                line += QStringLiteral(" Комментарий: ") + comment;
            } else if (!comment.isEmpty()) {
                line += QStringLiteral(" Сняты \"галочки\": ") + comment;
                if (progress.size() < script::kParagraphRecordLength)
                    progress += QString(script::kParagraphRecordLength - progress.size(), u'0');
                // With "3; 7;x;25", indexes 3 and 7 are reset; "x" fails to parse and 25 is out of
                // range. Index 0 is never written.
                for (const QString &item : comment.split(u';')) {
                    bool ok = false;
                    const int b = item.trimmed().toInt(&ok);
                    if (ok && b >= 1 && b <= 20)
                        progress[b] = script::EncodeProgress(0, paragraph);
                }
            }
            journal::services().WriteProtocol(line);
        });
        script::ExecCommand(withClips() ? clipLine(QStringLiteral("anek6.avi"), x, y) : kErrorSound);
    } else if (!right) {
        script::ExecCommand(kErrorSound);
        shell::Delay(6);
        journal::services().WriteProtocol(QStringLiteral("Неверный ответ при внутрилекционном контроле. ")
                                          + t.AnswerLogText);
    } else if (t.TestParagraph != 0 && withClips()) {
        script::ExecCommand(clipLine(QStringLiteral("anek5.avi"), x, y));
    }
    // Cleared only after both protocol branches have used it, so the next answer starts empty.
    t.AnswerLogText.clear();
    script::SetClipFrame(border, grain);
    plat::DoEvents();
}

} // namespace exercises
