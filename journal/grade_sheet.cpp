#include "journal/grade_sheet.h"

#include "journal/journal_store.h"
#include "platform/runtime/messages.h"
#include "script/progress_digits.h"
#include "shell/folders.h"
#include "shell/scramble.h"
#include "shell/state.h"
#include "shell/text_printing.h"

namespace journal {

namespace {

// The leading digits of a stored value; 0 when it has none.
int leadingNumber(const QString &value)
{
    int n = 0, i = 0;
    while (i < value.size() && value.at(i) == u' ')
        ++i;
    for (; i < value.size() && value.at(i).isDigit() && n < 100000; ++i)
        n = n * 10 + value.at(i).digitValue();
    return n;
}

QString readKey(const QString &id, const QString &key, const QString &defaultValue)
{
    QString value;
    shell::ReadUserIni(id, key, value, defaultValue);
    return value;
}

} // namespace

QString GradeSheetText(const QStringList &ids)
{
    const QString cr = shell::state().LineEndCR;
    QString sheet;
    for (const QString &id : ids) {
        // The pupil's own mark offsets; the working pupil's MarkShift is left alone.
        const int shift = leadingNumber(readKey(id, QStringLiteral("UM"), QString()));
        QString name = readKey(id, QStringLiteral("UN"), QString());
        AppendLevelText(id, name);
        sheet += name + QStringLiteral(". Последний сеанс: ") + readKey(id, QStringLiteral("LW"), QString()) + cr;
        for (int n = 1; n <= 99; ++n) {
            const QString record = readKey(id, script::ParagraphKey(n), QStringLiteral("0"));
            const int digit = !record.isEmpty() && record.at(0).isDigit() && record.at(0).unicode() < 128
                                  ? record.at(0).digitValue()
                                  : 0;
            const int grade = digit - script::ParagraphMarkOffset(shift, n);
            if (grade > 0)
                sheet += QStringLiteral("§%1  %2       ").arg(n).arg(grade);
        }
        sheet += cr + cr;
    }
    return sheet;
}

void ShowGradeSheet(bool view, const QStringList &ids)
{
    const QString sheet = GradeSheetText(ids);
    if (sheet.isEmpty()) {
        plat::MsgBox(QStringLiteral("Сначала надо выделить одного или нескольких учеников."), plat::vbOKOnly);
        return;
    }
    if (view) {
        plat::MsgBox(sheet, plat::vbOKOnly);
        shell::ChangeToFolder(shell::state().ProgramFolder);
        return;
    }
    // The course's running-text printout: header "Табель" on every page, lines from the
    // margin, words wrapped at a blank; it leaves the program folder current, also when the
    // printer fails (which it reports rather than dropping the sheet unseen).
    shell::PrintRunningText(sheet, QStringLiteral("Табель"), QStringLiteral("Табель"), shell::RunningText::AsWritten);
}

} // namespace journal
