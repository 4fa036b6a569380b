#pragma once
// Fresh glossary state for each test: shell globals with the program folder "course" and
// the work folder "work" under the temporary root, the condition filter at its start, no
// table loaded.

#include "reference/term_index.h"
#include "reference/writable_state.h"
#include "tests/reference/reference_helpers.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace reftest {

class GlossaryTest : public ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        reference::termTable() = reference::TermTableState();
    }
    void TearDown() override
    {
        reference::termTable() = reference::TermTableState();
        ReferenceTest::TearDown();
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
