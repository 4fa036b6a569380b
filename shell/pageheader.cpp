#include "shell/pageheader.h"

#include "platform/print/printer.h"
#include "platform/runtime/runtime.h"
#include "shell/state.h"

#include <algorithm>

namespace shell {

namespace {

// One header line: left text at the left edge, right text flush with the right edge of
// the printable area; when both do not fit, the right text gets a line of its own.
void printSplitLine(plat::Printer &p, const QString &left, const QString &right)
{
    const double gap = p.TextWidth(QStringLiteral("  "));
    const double rightX = p.ScaleWidth() - p.TextWidth(right);
    p.CurrentX = 0;
    p.PrintPart(left);
    if (p.CurrentX + gap > rightX)
        p.Print();
    p.CurrentX = std::max(0.0, rightX);
    p.Print(right);
}

} // namespace

double BodyMargin() { return 3 * plat::printer().TextHeight(QStringLiteral("W")); }

void PrintPageHeader(int16_t &pageCounter, const QString &sectionText)
{
    plat::Printer &p = plat::printer();
    ++pageCounter;
    p.FontSize = 10;
    p.CurrentX = 0;
    p.FontName = shell::state().FontCourier;
    const QString date = plat::runtime().now().date().toString(QStringLiteral("dd.MM.yyyy"));
    printSplitLine(p, shell::state().CourseTitle, QStringLiteral("Стр. ") + QString::number(pageCounter));
    printSplitLine(p, sectionText, date);
    p.Print();
    p.FontName = shell::state().FontTimes;
    p.FontSize = 13;
    p.CurrentX = BodyMargin();
}

} // namespace shell
