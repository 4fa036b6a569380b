#pragma once
// Reference library tests: fresh shell, filter and reference state, the program folder
// "course" and the work folder "work" under the test's root; the chronology's text.

#include "reference/chronology.h"
#include "reference/writable_state.h"
#include "script/writable_state.h"
#include "services/reference_services.h"
#include "script/line_filter.h"
#include "shell/state.h"
#include "shell/writable_state.h"
#include "tests/tools/testenv.h"
#include "reference/reference_state.h"

#include <QFile>
#include <QStringList>

namespace reftest {

// Fresh shell, filter and reference state; the program folder "course" and the work
// folder "work" under the test's root.
class ReferenceTest : public testenv::Test {
protected:
    void SetUp() override
    {
        shell::resetShellState();
        script::writableLineFilter().reset();
        shell::writableState().ProgramFolder = env.folder(QStringLiteral("course"));
        shell::writableState().WorkFolder = env.folder(QStringLiteral("work"));
        reference::referenceState() = reference::ReferenceState();
    }
    void TearDown() override
    {
        reference::referenceState() = reference::ReferenceState();
        shell::resetShellState();
    }
};

class ChronoTest : public ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        reference::FreeChronology();
    }
    // Writes the lines (CR LF after each) as the course's chronology text.
    QString writeChronology(const QStringList &lines, const QString &folder = QStringLiteral("course"))
    {
        QString text;
        for (const QString &l : lines)
            text += l + QStringLiteral("\r\n");
        // A new text written within the second of the last one leaves an index as old as
        // it, which counts as current: a fresh text starts without one.
        QFile::remove(env.root() + QStringLiteral("/work/ini/hronolog.ndx"));
        return env.writeText(folder + QStringLiteral("/ini/hronolog.txt"), text);
    }
};

// Line n (1-based) of the standard fixture: a title line, years 1878 to 1915 on lines 2
// to 39, "1917 ..." on line 40, event lines after it ("*abc. ..." on line 52), `total`
// lines in all.
inline QString fixtureLine(int n)
{
    if (n == 1)
        return QStringLiteral("Хронология курса");
    if (n < 40)
        return QString::number(1876 + n) + QStringLiteral(" год");
    if (n == 40)
        return QStringLiteral("1917 Революция");
    if (n == 52)
        return QStringLiteral("*abc. Событие с ключом");
    return QStringLiteral("*%1 марта. Событие номер %1").arg(n);
}

inline QStringList fixtureLines(int total)
{
    QStringList lines;
    for (int n = 1; n <= total; ++n)
        lines << fixtureLine(n);
    return lines;
}

} // namespace reftest
