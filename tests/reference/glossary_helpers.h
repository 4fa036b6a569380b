#pragma once
// Fresh glossary state for each test: shell globals with the program folder "course" and
// the work folder "work" under the temporary root, the condition filter at its start, no
// table loaded.

#include "reference/reference_services.h"
#include "reference/term_index.h"
#include "script/line_filter.h"
#include "shell/state.h"
#include "tests/tools/testenv.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace reftest {

class GlossaryTest : public testenv::Test {
protected:
    void SetUp() override
    {
        resetShellState();
        lineFilter().reset();
        shell().ProgramFolder = env.folder(QStringLiteral("course"));
        shell().WorkFolder = env.folder(QStringLiteral("work"));
        termTable() = TermTableState();
        referenceState() = ReferenceState();
    }
    void TearDown() override
    {
        termTable() = TermTableState();
        referenceState() = ReferenceState();
        resetShellState();
    }
    // The course's term file (Windows-1251, CR LF), one line each.
    QString writeTerms(const QStringList &lines)
    {
        return env.writeText(QStringLiteral("course/ini/therm.ini"), lines.join(QLatin1Char('\n')) + u'\n');
    }
    // Moves a file's last-modified time by seconds from now.
    static void setModified(const QString &path, int seconds)
    {
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
    }
};

} // namespace reftest
