/*
 * Turns the course's paragraph tables in the shell state into journal tip texts; the cell tip
 * appends the disc text only when the course is not laid out on one disc.
 */
#include "journal/journal_tips.h"

#include "shell/course.h"
#include "shell/state.h"

namespace journal {

QString SectionDiscText(int n)
{
    const shell::ShellState &sh = shell::state();
    if (n < 1 || n > 9)
        return QString();
    const int s = sh.SectionStart[static_cast<size_t>(n - 1)];
    // Exclusive end: the next section's first paragraph, hence the - 1 in the tip's range.
    const int e = sh.SectionStart[static_cast<size_t>(n)];
    // D(k): the first paragraph of disc k + 2.
    const auto D = [&](int k) { return k >= 0 && k < 3 ? int(sh.DiscFirstParagraph[static_cast<size_t>(k)]) : 0; };
    const int E = sh.ExtraDiscCount;
    if (e <= D(0))
        return QStringLiteral("Диск 1");
    // Finds the first disc i whose successor starts at or after e. With discs 2 and 3 starting at
    // 20 and 40, s = 15 and e = 25 give discs 1 and 2.
    for (int i = 2; i <= E; ++i) {
        if (D(i - 1) < e)
            continue;
        return s < D(i - 2) ? QStringLiteral("Диски %1 и %2").arg(i - 1).arg(i) : QStringLiteral("Диск %1").arg(i);
    }
    return s < D(E - 1) ? QStringLiteral("Диски %1 и %2").arg(E).arg(E + 1) : QStringLiteral("Диск %1").arg(E + 1);
}

// Needs n in 1..9, as it indexes SectionStart unchecked.
QString SectionCellTip(int n)
{
    const shell::ShellState &sh = shell::state();
    // The tip names the section under the pointer; the section chosen stays as it is.
    QString tip = shell::SectionTitleOf(n) + sh.LineEndCR
                  + QStringLiteral("§%1-%2")
                        .arg(sh.SectionStart[static_cast<size_t>(n - 1)])
                        .arg(sh.SectionStart[static_cast<size_t>(n)] - 1);
    if (!sh.OneDiscLayout)
        tip += sh.LineEndCR + SectionDiscText(n);
    return tip;
}

} // namespace journal
